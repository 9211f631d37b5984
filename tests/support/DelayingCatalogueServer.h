#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

// A catalogue server for the stress run, on 127.0.0.1 with a port the system
// picks. Each request waits a random few milliseconds before its answer, so
// loads overlap and end in varying order. The bodies come from a catalogue
// maker the test hands in; the server logs what it sent and when, so the test
// can tell which rows must be in the list. One thread serves everything.
class DelayingCatalogueServer final
{
public:
    using Clock = std::chrono::steady_clock;

    struct Catalogue
    {
        std::string body;
        std::vector<std::string> keptIds; // the rows a reader makes of it, in order
    };
    // Called on the server's thread with the request path and, for each path,
    // how many requests for it came before; nothing gives 404. Must not touch
    // anything the test's thread changes.
    using Maker = std::function<std::optional<Catalogue>(std::string_view path, int earlier)>;

    struct Served
    {
        std::string path;
        std::vector<std::string> keptIds;
        Clock::time_point sendingFrom; // no byte of the answer left before this
    };

    DelayingCatalogueServer(Maker maker, std::uint64_t seed, std::chrono::milliseconds maxDelay);
    ~DelayingCatalogueServer();

    DelayingCatalogueServer(const DelayingCatalogueServer&) = delete;
    DelayingCatalogueServer& operator=(const DelayingCatalogueServer&) = delete;

    std::string Url(std::string_view path) const;

    std::vector<Served> ServedSoFar() const;
    // Connections accepted and not yet closed.
    int Open() const;

private:
    struct Connection;

    void Accept();
    void Read(const std::shared_ptr<Connection>& connection);
    void Answer(const std::shared_ptr<Connection>& connection);
    void Close(const std::shared_ptr<Connection>& connection);

    Maker maker_;
    std::mt19937_64 random_; // server thread only
    std::chrono::milliseconds maxDelay_;

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::vector<Served> served_;
    std::map<std::string, int> requests_; // per path
    int open_ = 0;

    std::thread thread_;
};
