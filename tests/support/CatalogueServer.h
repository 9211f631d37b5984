#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

// A catalogue server for the load tests: listens on 127.0.0.1
// on a port the system picks, answers each GET once and closes the
// connection. A held path keeps its requests waiting, unanswered, until the
// test releases it or the server is destroyed; unknown paths get 404. Runs on
// a thread of its own so that it answers whatever the test's thread is doing.
class CatalogueServer final
{
public:
    CatalogueServer();
    ~CatalogueServer();

    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    std::string Url(std::string_view path) const;

    void Serve(const std::string& path, std::string body);
    void Hold(const std::string& path);
    // Answers the waiting requests of a held path and stops holding it.
    void Release(const std::string& path);

    // Requests received and answers fully written, per path.
    int Requests(const std::string& path) const;
    int Answered(const std::string& path) const;

private:
    struct Connection;

    void Accept();
    void Read(const std::shared_ptr<Connection>& connection);
    void Answer(const std::shared_ptr<Connection>& connection);

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::vector<std::shared_ptr<Connection>>> held_;
    std::map<std::string, int> requests_;
    std::map<std::string, int> answered_;

    std::thread thread_;
};
