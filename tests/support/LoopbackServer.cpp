#include "LoopbackServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = boost::asio::ip::tcp;

namespace {

// A request head longer than this is recorded cut off; the answer goes out anyway.
constexpr std::size_t kHeadLimit = 1 << 20;

} // namespace

LoopbackServer::Answer LoopbackServer::Answer::Raw(std::string bytes)
{
    Answer answer;
    answer.Then(std::move(bytes));
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::Trickle(std::string_view bytes,
                                                       std::chrono::milliseconds perByte)
{
    Answer answer;
    for (char byte : bytes)
        answer.Then(std::string(1, byte), perByte);
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::Silent()
{
    Answer answer;
    answer.ending = Ending::Hold;
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::CloseAtOnce()
{
    Answer answer;
    answer.readRequest = false;
    return answer;
}

LoopbackServer::Answer& LoopbackServer::Answer::Then(std::string bytes, std::chrono::milliseconds delay)
{
    return Then(std::make_shared<const std::string>(std::move(bytes)), delay);
}

LoopbackServer::Answer& LoopbackServer::Answer::Then(std::shared_ptr<const std::string> bytes,
                                                     std::chrono::milliseconds delay)
{
    steps.push_back(Step{delay, std::move(bytes)});
    return *this;
}

LoopbackServer::Answer& LoopbackServer::Answer::EndWith(Ending how)
{
    ending = how;
    return *this;
}

struct LoopbackServer::Listener
{
    explicit Listener(asio::io_context& io)
        : acceptor(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0))
    {}

    tcp::acceptor acceptor;
    // Connections told to hold stay here until the server stops.
    std::vector<std::shared_ptr<Connection>> held;
};

class LoopbackServer::Connection final : public std::enable_shared_from_this<Connection>
{
public:
    Connection(LoopbackServer& server, tcp::socket socket, std::size_t index)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()), index_(index)
    {}

    void Start()
    {
        scripted_ = server_.NextAnswer(answer_);
        if (!scripted_ || answer_.readRequest)
            ReadHead();
        else
            Send(0);
    }

private:
    void ReadHead()
    {
        socket_.async_read_some(asio::buffer(chunk_),
                                [self = shared_from_this()](const error_code& error, std::size_t bytes) {
                                    self->OnHeadRead(error, bytes);
                                });
    }

    void OnHeadRead(const error_code& error, std::size_t bytes)
    {
        if (!error) {
            const std::size_t searchFrom = request_.size() < 3 ? 0 : request_.size() - 3;
            request_.append(chunk_.data(), bytes);
            if (request_.find("\r\n\r\n", searchFrom) == std::string::npos && request_.size() < kHeadLimit)
                return ReadHead();
        }
        server_.Record(index_, request_);
        if (!scripted_)
            answer_ = server_.HandlerAnswer(index_, request_);
        Send(0);
    }

    void Send(std::size_t step)
    {
        if (step == answer_.steps.size())
            return Finish();
        const Step& next = answer_.steps[step];
        if (next.delay.count() <= 0)
            return Write(step);
        timer_.expires_after(next.delay);
        timer_.async_wait([self = shared_from_this(), step](const error_code& error) {
            if (!error)
                self->Write(step);
        });
    }

    void Write(std::size_t step)
    {
        const auto& bytes = answer_.steps[step].bytes;
        asio::async_write(socket_, asio::buffer(bytes->data(), bytes->size()),
                          [self = shared_from_this(), step](const error_code& error, std::size_t) {
                              if (error)
                                  return self->Close();
                              self->Send(step + 1);
                          });
    }

    void Finish()
    {
        error_code ignored;
        switch (answer_.ending) {
        case Ending::Close:
            // Read until the client closes, so that nothing unread turns the
            // close into a reset that could throw away the answer in flight.
            socket_.shutdown(tcp::socket::shutdown_send, ignored);
            return Drain();
        case Ending::Reset:
            socket_.set_option(asio::socket_base::linger(true, 0), ignored);
            return Close();
        case Ending::Hold:
            server_.listener_->held.push_back(shared_from_this());
            return;
        }
    }

    void Drain()
    {
        socket_.async_read_some(asio::buffer(chunk_),
                                [self = shared_from_this()](const error_code& error, std::size_t) {
                                    if (error)
                                        return self->Close();
                                    self->Drain();
                                });
    }

    void Close()
    {
        error_code ignored;
        socket_.close(ignored);
    }

    LoopbackServer& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    const std::size_t index_;
    bool scripted_ = false;
    Answer answer_;
    std::string request_;
    std::array<char, 16 * 1024> chunk_{};
};

LoopbackServer::LoopbackServer()
    : io_(std::make_unique<asio::io_context>(1)), listener_(std::make_unique<Listener>(*io_)),
      port_(listener_->acceptor.local_endpoint().port())
{
    Accept();
    thread_ = std::thread([this] { io_->run(); });
}

LoopbackServer::~LoopbackServer()
{
    io_->stop();
    thread_.join();
    listener_.reset();
}

std::string LoopbackServer::Url(std::string_view target) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void LoopbackServer::Enqueue(Answer answer)
{
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(answer));
}

void LoopbackServer::SetHandler(Handler handler)
{
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<std::string> LoopbackServer::Requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::Connections() const
{
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, timeout, [&] { return headsRead_ >= count; });
}

void LoopbackServer::Accept()
{
    listener_->acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
        if (error)
            return;
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            index = requests_.size();
            requests_.emplace_back();
        }
        std::make_shared<Connection>(*this, std::move(socket), index)->Start();
        Accept();
    });
}

bool LoopbackServer::NextAnswer(Answer& answer)
{
    const std::lock_guard lock(mutex_);
    if (queueFront_ == queue_.size())
        return false;
    answer = std::move(queue_[queueFront_++]);
    return true;
}

LoopbackServer::Answer LoopbackServer::HandlerAnswer(std::size_t index, std::string_view request)
{
    Handler handler;
    {
        const std::lock_guard lock(mutex_);
        handler = handler_;
    }
    // Without a handler the connection is simply closed.
    return handler ? handler(index, request) : Answer{};
}

void LoopbackServer::Record(std::size_t index, std::string request)
{
    {
        const std::lock_guard lock(mutex_);
        requests_[index] = std::move(request);
        ++headsRead_;
    }
    recorded_.notify_all();
}
