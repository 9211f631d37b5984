/*
 * Runs a small HTTP server on one background thread, where each accepted connection goes through a
 * chain of asynchronous steps: read the head, wait a random delay, ask the maker for a body, write
 * the answer and close. The handlers hold the connection by shared pointer, which keeps its
 * socket, timer and buffers alive from step to step. The mutex guards the log, the per-path counts
 * and the open count, because the test's thread may read the log and the open count meanwhile.
 */
#include "DelayingCatalogueServer.h"

#include <utility>

#include <boost/asio/buffers_iterator.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct DelayingCatalogueServer::Connection
{
    explicit Connection(asio::io_context& io) : socket(io), delay(io) {}

    tcp::socket socket;
    asio::steady_timer delay;
    asio::streambuf request;
    // The asynchronous write only refers to these bytes, so they live here and not in a local of
    // Answer.
    std::string response;
    bool closed = false;
};

DelayingCatalogueServer::DelayingCatalogueServer(Maker maker, std::uint64_t seed,
                                                 std::chrono::milliseconds maxDelay)
    : maker_(std::move(maker)), random_(seed), maxDelay_(maxDelay),
      acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    port_ = acceptor_.local_endpoint().port();
    // Queued before the thread starts, since run() returns at once when the io_context has no
    // work.
    Accept();
    thread_ = std::thread([this] { io_.run(); });
}

DelayingCatalogueServer::~DelayingCatalogueServer()
{
    // Handlers still pending are not run after this; the join has to finish before the members
    // they use are destroyed.
    io_.stop();
    thread_.join();
}

std::string DelayingCatalogueServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<DelayingCatalogueServer::Served> DelayingCatalogueServer::ServedSoFar() const
{
    const std::lock_guard lock(mutex_);
    return served_;
}

int DelayingCatalogueServer::Open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

void DelayingCatalogueServer::Accept()
{
    auto connection = std::make_shared<Connection>(io_);
    acceptor_.async_accept(connection->socket, [this, connection](const error_code& error) {
        if (error)
            return;
        {
            const std::lock_guard lock(mutex_);
            ++open_;
        }
        Read(connection);
        Accept();
    });
}

void DelayingCatalogueServer::Read(const std::shared_ptr<Connection>& connection)
{
    asio::async_read_until(connection->socket, connection->request, "\r\n\r\n",
                           [this, connection](const error_code& error, std::size_t) {
                               if (error)
                                   return Close(connection);
                               // Both ends are included: a maxDelay of 5 ms gives 0 to 5.
                               const auto delay = std::uniform_int_distribution<int>(
                                   0, static_cast<int>(maxDelay_.count()))(random_);
                               connection->delay.expires_after(std::chrono::milliseconds(delay));
                               connection->delay.async_wait([this, connection](const error_code& waitError) {
                                   if (waitError)
                                       return Close(connection);
                                   Answer(connection);
                               });
                           });
}

void DelayingCatalogueServer::Answer(const std::shared_ptr<Connection>& connection)
{
    const std::string head(asio::buffers_begin(connection->request.data()),
                           asio::buffers_end(connection->request.data()));
    // "GET <path> HTTP/1.1"
    const auto first = head.find(' ');
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4. With
    // no space at all, npos + 1 wraps to 0, this search fails too and the path stays empty.
    const auto second = head.find(' ', first + 1);
    std::string path;
    if (first != std::string::npos && second != std::string::npos)
        path = head.substr(first + 1, second - first - 1);

    int earlier = 0;
    {
        const std::lock_guard lock(mutex_);
        // Gives the count before this request: 0 for the first, 1 for the second.
        earlier = requests_[path]++;
    }
    std::optional<Catalogue> catalogue = maker_(path, earlier);
    if (catalogue) {
        connection->response =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(catalogue->body.size()) +
            "\r\nConnection: close\r\n\r\n" + catalogue->body;
        const std::lock_guard lock(mutex_);
        // Logged before the write starts, so the time is a lower bound and a client that has the
        // answer finds its entry. A 404 is not logged.
        served_.push_back({path, std::move(catalogue->keptIds), Clock::now()});
    } else {
        connection->response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    asio::async_write(connection->socket, asio::buffer(connection->response),
                      [this, connection](const error_code&, std::size_t) { Close(connection); });
}

void DelayingCatalogueServer::Close(const std::shared_ptr<Connection>& connection)
{
    // Makes a repeated call harmless, so that open_ drops once per connection.
    if (std::exchange(connection->closed, true))
        return;
    error_code ignored;
    connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
    connection->socket.close(ignored);
    const std::lock_guard lock(mutex_);
    --open_;
}
