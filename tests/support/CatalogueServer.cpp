/*
 * Answers HTTP requests from a table of bodies, with all network work on one background thread.
 * Each connection goes from Accept to Read and then to Answer, or waits in held_ until Release
 * passes it on. The test's thread shares the maps with the handlers, so both sides take mutex_
 * around them. The handlers capture this, which is why the destructor ends the thread before the
 * members go.
 */
#include "CatalogueServer.h"

#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

// Owned by shared pointers in the pending handlers or in held_, so the socket and both buffers
// outlive the operations that use them.
struct CatalogueServer::Connection
{
    explicit Connection(asio::io_context& io) : socket(io) {}

    tcp::socket socket;
    asio::streambuf request;
    std::string path;
    std::string response;
};

CatalogueServer::CatalogueServer() : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    port_ = acceptor_.local_endpoint().port();
    // Queued before the thread starts, because run() returns at once when the context has no work.
    Accept();
    thread_ = std::thread([this] { io_.run(); });
}

CatalogueServer::~CatalogueServer()
{
    // Makes run() return without waiting for open connections; the join then ensures that no
    // handler touches members being destroyed.
    io_.stop();
    thread_.join();
}

std::string CatalogueServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void CatalogueServer::Serve(const std::string& path, std::string body)
{
    const std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
}

void CatalogueServer::Hold(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    // Holding a path again keeps the requests that already wait on it.
    held_.try_emplace(path);
}

void CatalogueServer::Release(const std::string& path)
{
    // Posted so that the answers start on the server's thread; Release itself may return before
    // they are sent.
    asio::post(io_, [this, path] {
        std::vector<std::shared_ptr<Connection>> waiting;
        {
            const std::lock_guard lock(mutex_);
            auto found = held_.find(path);
            if (found == held_.end())
                return;
            // Taken out under the lock but answered after it, since Answer locks the same
            // non-recursive mutex. The body is looked up only then, so one served during the hold
            // is used.
            waiting = std::move(found->second);
            held_.erase(found);
        }
        for (const auto& connection : waiting)
            Answer(connection);
    });
}

int CatalogueServer::Requests(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

int CatalogueServer::Answered(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = answered_.find(path);
    return found == answered_.end() ? 0 : found->second;
}

void CatalogueServer::Accept()
{
    auto connection = std::make_shared<Connection>(io_);
    acceptor_.async_accept(connection->socket, [this, connection](const boost::system::error_code& error) {
        if (error)
            return;
        Read(connection);
        // Each accept takes one connection, so the next is queued here; after an error none is.
        Accept();
    });
}

void CatalogueServer::Read(const std::shared_ptr<Connection>& connection)
{
    asio::async_read_until(connection->socket, connection->request, "\r\n\r\n",
                           [this, connection](const boost::system::error_code& error, std::size_t) {
                               if (error)
                                   return;
                               std::string head(asio::buffers_begin(connection->request.data()),
                                                asio::buffers_end(connection->request.data()));
                               // "GET <path> HTTP/1.1"
                               const auto first = head.find(' ');
                               // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives
                               // "/a". With no space at all both searches give npos, and the path
                               // stays empty.
                               const auto second = head.find(' ', first + 1);
                               if (first != std::string::npos && second != std::string::npos)
                                   connection->path = head.substr(first + 1, second - first - 1);
                               {
                                   const std::lock_guard lock(mutex_);
                                   // Counted before the held check, so a test can see that a
                                   // request has arrived while it still waits.
                                   ++requests_[connection->path];
                                   if (auto held = held_.find(connection->path); held != held_.end()) {
                                       // From here held_ keeps the connection alive, as this
                                       // handler is about to end.
                                       held->second.push_back(connection);
                                       return;
                                   }
                               }
                               Answer(connection);
                           });
}

void CatalogueServer::Answer(const std::shared_ptr<Connection>& connection)
{
    {
        const std::lock_guard lock(mutex_);
        const auto body = bodies_.find(connection->path);
        if (body == bodies_.end())
            connection->response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            connection->response =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body->second.size()) +
                "\r\nConnection: close\r\n\r\n" + body->second;
    }
    // asio::buffer only refers to the bytes, so the response lives in the connection, which the
    // handler holds until the write is done.
    asio::async_write(connection->socket, asio::buffer(connection->response),
                      [this, connection](const boost::system::error_code& error, std::size_t) {
                          boost::system::error_code ignored;
                          connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
                          if (error)
                              return;
                          const std::lock_guard lock(mutex_);
                          // Reached only after the whole response was written; a 404 counts as
                          // well.
                          ++answered_[connection->path];
                      });
}
