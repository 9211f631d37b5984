#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace boost::asio {
class io_context;
}

// A scriptable HTTP server for tests, on 127.0.0.1 with a port the system
// picks. Each accepted connection gets one scripted Answer: raw bytes, sent in
// steps with delays, so that malformed and slow answers are as easy as good
// ones. It records the exact bytes of every request head it reads. One thread
// of its own serves all connections, so a slow answer holds up no other.
class LoopbackServer final
{
public:
    enum class Ending
    {
        Close, // orderly close after the last step
        Reset, // abortive close (RST) after the last step
        Hold,  // keep the connection open, silent, until the server stops
    };

    struct Step
    {
        std::chrono::milliseconds delay{0}; // waited before the bytes go out
        std::shared_ptr<const std::string> bytes;
    };

    struct Answer
    {
        bool readRequest = true; // read the request head before the first step
        std::vector<Step> steps;
        Ending ending = Ending::Close;

        // The bytes at once, then an orderly close.
        static Answer Raw(std::string bytes);
        // Each byte in a step of its own, `perByte` apart.
        static Answer Trickle(std::string_view bytes, std::chrono::milliseconds perByte);
        // Reads the request and never answers.
        static Answer Silent();
        // Closes right after accepting, without reading anything.
        static Answer CloseAtOnce();

        Answer& Then(std::string bytes, std::chrono::milliseconds delay = {});
        Answer& Then(std::shared_ptr<const std::string> bytes, std::chrono::milliseconds delay = {});
        Answer& EndWith(Ending how);
    };

    // Answers a connection that finds the queue empty, from its request head
    // (connection index counted from 0 in accept order).
    using Handler = std::function<Answer(std::size_t index, std::string_view request)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string Url(std::string_view target = "/") const;

    // Answers for the coming connections, first in, first used.
    void Enqueue(Answer answer);
    void SetHandler(Handler handler);

    // The request head read on each connection so far, in accept order; "" for
    // a connection whose answer did not read one.
    std::vector<std::string> Requests() const;
    std::size_t Connections() const;
    // Waits until `count` request heads have been read; false on timeout.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    class Connection;
    friend class Connection;

    void Accept();
    bool NextAnswer(Answer& answer);
    Answer HandlerAnswer(std::size_t index, std::string_view request);
    void Record(std::size_t index, std::string request);

    std::unique_ptr<boost::asio::io_context> io_;
    struct Listener;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::vector<Answer> queue_;
    std::size_t queueFront_ = 0;
    Handler handler_;
    std::vector<std::string> requests_;
    std::size_t headsRead_ = 0;

    std::thread thread_;
};
