/*
 * Serves one fixed answer over loopback with asynchronous handlers that run on a single thread.
 * Accept hands a socket to a Connection, which reads the request head, writes the answer, drains
 * the client and, in Finish, starts the next Accept. The other threads share only the answer and
 * the count of open connections with it, both guarded by the mutex.
 */
#include "ReplayServer.h"

#include <array>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// A client that neither sends its request nor hangs up is cut off after this.
constexpr std::chrono::seconds kConnectionLimit{5};
constexpr std::size_t kRequestLimit = 64 * 1024;

} // namespace

// Constructing the acceptor also binds and listens, so the port chosen for 0 can be read straight
// afterwards.
struct ReplayServer::Listener
{
    explicit Listener(asio::io_context& io)
        : acceptor(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
    {}
    tcp::acceptor acceptor;
};

// Kept alive by its pending handlers, each holding a shared pointer. When the last one is gone the
// destructor lowers the count that WaitUntilIdle watches, which is later than Finish.
class ReplayServer::Connection final : public std::enable_shared_from_this<Connection>
{
public:
    Connection(ReplayServer& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor())
    {
        const std::lock_guard lock(server_.mutex_);
        ++server_.open_;
    }

    ~Connection()
    {
        const std::lock_guard lock(server_.mutex_);
        if (--server_.open_ == 0)
            server_.idle_.notify_all();
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Start()
    {
        // The timer is set once, so the limit covers the whole connection, not each read.
        // Cancelling it arrives here as an error and is ignored.
        timer_.expires_after(kConnectionLimit);
        timer_.async_wait([self = shared_from_this()](const error_code& error) {
            if (!error)
                self->Finish();
        });
        ReadRequest();
    }

private:
    void ReadRequest()
    {
        socket_.async_read_some(asio::buffer(chunk_),
                                [self = shared_from_this()](const error_code& error, std::size_t n) {
                                    if (error)
                                        return self->Finish();
                                    self->request_.append(self->chunk_.data(), n);
                                    // Searches all bytes so far, because the blank line may be
                                    // split between two reads.
                                    if (self->request_.find("\r\n\r\n") != std::string::npos)
                                        return self->Answer();
                                    if (self->request_.size() > kRequestLimit)
                                        return self->Finish();
                                    self->ReadRequest();
                                });
    }

    void Answer()
    {
        // The write does not own its bytes; holding the pointer here keeps them alive if SetAnswer
        // swaps the answer meanwhile.
        answer_ = server_.Answer();
        asio::async_write(socket_, asio::buffer(*answer_),
                          [self = shared_from_this()](const error_code& error, std::size_t) {
                              if (error)
                                  return self->Finish();
                              error_code ignored;
                              self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                              self->Drain();
                          });
    }

    // Whatever the client still sends is read and dropped until it closes:
    // closing with unread bytes would reset the connection.
    void Drain()
    {
        socket_.async_read_some(asio::buffer(chunk_),
                                [self = shared_from_this()](const error_code& error, std::size_t) {
                                    if (error)
                                        return self->Finish();
                                    self->Drain();
                                });
    }

    void Finish()
    {
        // Closing the socket makes a pending read fail and call Finish again. Without the flag
        // that would start a second Accept, and two connections could be open at once.
        if (finished_)
            return;
        finished_ = true;
        timer_.cancel();
        error_code ignored;
        socket_.close(ignored);
        server_.Accept();
    }

    ReplayServer& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::array<char, 4096> chunk_{};
    std::string request_;
    std::shared_ptr<const std::string> answer_;
    bool finished_ = false;
};

ReplayServer::ReplayServer()
    : io_(std::make_unique<asio::io_context>(1)), listener_(std::make_unique<Listener>(*io_)),
      answer_(std::make_shared<const std::string>())
{
    // Accept comes before the thread starts, since run() returns at once when it has no work.
    port_ = listener_->acceptor.local_endpoint().port();
    Accept();
    thread_ = std::thread([this] { io_->run(); });
}

ReplayServer::~ReplayServer()
{
    io_->stop();
    thread_.join();
}

void ReplayServer::SetAnswer(std::string answer)
{
    // The string is built before the lock is taken. A connection fetches its answer only once its
    // request head is complete.
    auto shared = std::make_shared<const std::string>(std::move(answer));
    const std::lock_guard lock(mutex_);
    answer_ = std::move(shared);
}

bool ReplayServer::WaitUntilIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return open_ == 0; });
}

std::shared_ptr<const std::string> ReplayServer::Answer() const
{
    const std::lock_guard lock(mutex_);
    return answer_;
}

void ReplayServer::Accept()
{
    listener_->acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
        if (error)
            return Accept();
        // Start calls shared_from_this, so a shared pointer must already own the connection.
        std::make_shared<Connection>(*this, std::move(socket))->Start();
    });
}
