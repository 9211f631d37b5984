#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace boost::asio {
class io_context;
}

// An HTTP server on 127.0.0.1 (port chosen by the system) that answers every
// connection with the same raw bytes: it reads the request head, sends the
// answer, closes its sending side and waits for the client to hang up, so the
// answer is never cut short by a reset. One connection at a time, on a thread
// of its own.
class ReplayServer final
{
public:
    ReplayServer();
    ~ReplayServer();
    ReplayServer(const ReplayServer&) = delete;
    ReplayServer& operator=(const ReplayServer&) = delete;

    std::uint16_t Port() const { return port_; }

    // The answer for connections accepted from now on.
    void SetAnswer(std::string answer);

    // Waits until every connection accepted so far is closed and gone, so
    // that nothing of one fetch is still allocated when the next begins.
    // False when that takes longer than `limit`.
    bool WaitUntilIdle(std::chrono::milliseconds limit);

private:
    struct Listener;
    class Connection;

    void Accept();
    std::shared_ptr<const std::string> Answer() const;

    std::unique_ptr<boost::asio::io_context> io_;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::shared_ptr<const std::string> answer_;
    int open_ = 0; // connections accepted and not yet destroyed

    std::thread thread_;
};
