/*
 * Serves scripted HTTP answers from one background thread. Accept wraps each socket in a
 * Connection, which reads a request head, has the server choose an Answer, sends its steps one
 * after another and then ends as the Answer says. Handlers hold the Connection by shared pointer,
 * so it lives until its last handler or holding list lets go, and its constructor and destructor
 * keep the open count. Connections are driven on the server's thread alone, while the scripts and
 * records that tests touch from other threads are guarded by the mutex.
 */
#include "LoopbackServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <utility>

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = boost::asio::ip::tcp;

namespace {

// A request head longer than this is taken cut off; the answer goes out anyway.
constexpr std::size_t kHeadLimit = 1 << 20;

} // namespace

LoopbackServer::Answer LoopbackServer::Answer::Raw(std::string bytes)
{
    Answer answer;
    answer.Then(std::move(bytes));
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::Raw(std::shared_ptr<const std::string> bytes)
{
    Answer answer;
    answer.Then(std::move(bytes));
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::Ok(std::string_view body)
{
    // The length counts the body's bytes: "ok" gives Content-Length: 2.
    std::string bytes =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    bytes += body;
    return Raw(std::move(bytes));
}

LoopbackServer::Answer LoopbackServer::Answer::NotFound()
{
    return Raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// The delay comes before each byte, the first included: "ab" at 10 ms makes two steps and takes at
// least 20 ms.
LoopbackServer::Answer LoopbackServer::Answer::Trickle(std::string_view bytes,
                                                       std::chrono::milliseconds perByte)
{
    Answer answer;
    for (char byte : bytes)
        answer.Then(std::string(1, byte), perByte);
    return answer;
}

// Having no steps, it goes from Send(0) straight to Finish and is not counted by Answered.
LoopbackServer::Answer LoopbackServer::Answer::Silent()
{
    Answer answer;
    answer.ending = Ending::Hold;
    return answer;
}

// With readRequest false, AnswerAtAccept hands this out before any head is read, provided it is at
// the front of the queue.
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

// Replaces the first step's delay rather than adding to it. An answer without steps gets an empty
// one to carry the delay, so that even a bare close can be put off.
LoopbackServer::Answer& LoopbackServer::Answer::After(std::chrono::milliseconds delay)
{
    if (steps.empty())
        steps.push_back(Step{delay, std::make_shared<const std::string>()});
    else
        steps.front().delay = delay;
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
    // The timer takes its executor from the member socket_, which is declared and so initialised
    // before it; the parameter has been moved from by then.
    Connection(LoopbackServer& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor())
    {
        server_.Opened();
    }

    // The open count follows the object, not the socket, so it falls only when no handler or list
    // refers to the connection any more.
    ~Connection() { server_.Closed(); }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Start()
    {
        if (server_.AnswerAtAccept(answer_))
            return Send(0);
        ReadHead();
    }

    // A held request's answer, once its path is released.
    void AnswerWith(Answer answer)
    {
        answer_ = std::move(answer);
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
            // The blank line may be split between two reads, so the search goes back 3 bytes. With
            // 100 bytes ending in "\r\n\r" and then "\n" arriving, it starts at 97 and finds the
            // end there.
            const std::size_t searchFrom = request_.size() < 3 ? 0 : request_.size() - 3;
            request_.append(chunk_.data(), bytes);
            if (request_.find("\r\n\r\n", searchFrom) == std::string::npos && request_.size() < kHeadLimit)
                return ReadHead();
        }
        // Closed before it said anything: no request, so no answer is used up.
        if (request_.empty())
            return Close();
        // Kept for Completed, which is called after the last step, when the request is long past.
        path_ = TargetOf(request_);
        // When this returns false the connection starts nothing more: the server's held_ list
        // keeps it alive until Release calls AnswerWith.
        if (server_.ChooseAnswer(shared_from_this(), request_, answer_))
            Send(0);
    }

    // Sends the steps from this index on, taking turns with Write, which comes back with step + 1.
    // An index equal to the number of steps means all are out; only an answer that had steps
    // counts as completed.
    void Send(std::size_t step)
    {
        if (step == answer_.steps.size()) {
            if (!answer_.steps.empty())
                server_.Completed(path_);
            return Finish();
        }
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
        // The buffer points into the shared string, which answer_ keeps alive through the captured
        // self until the write is done.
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
            // A linger time of zero makes close() drop unsent data and send a reset instead of the
            // orderly end.
            socket_.set_option(asio::socket_base::linger(true, 0), ignored);
            return Close();
        case Ending::Hold:
            // This reference is what keeps the socket open once no handler is pending. It is added
            // on the server's thread and released after the join, so it needs no lock.
            server_.listener_->held.push_back(shared_from_this());
            return;
        }
    }

    // Throws away whatever arrives until the client closes or the read fails; a client that does
    // neither keeps the connection open.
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
    Answer answer_;
    std::string request_;
    std::string path_;
    std::array<char, 16 * 1024> chunk_{};
};

LoopbackServer::LoopbackServer()
    : io_(std::make_unique<asio::io_context>(1)), listener_(std::make_unique<Listener>(*io_)),
      port_(listener_->acceptor.local_endpoint().port())
{
    // Gives run() its first work; without it the thread would end at once.
    Accept();
    thread_ = std::thread([this] { io_->run(); });
}

// Stops the thread first, so that nothing else touches the connections, then frees them in stages.
// The io_context goes last because sockets and timers need it, and destroying it also drops the
// pending handlers with the connections they hold.
LoopbackServer::~LoopbackServer()
{
    io_->stop();
    thread_.join();
    // Connections report their end to the server: let them go while it is whole.
    std::map<std::string, std::vector<std::shared_ptr<Connection>>> held;
    {
        const std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    // Done outside the lock: each Connection's destructor calls Closed, which takes the same mutex
    // and would deadlock.
    held.clear();
    listener_.reset();
    io_.reset();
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
    // Shared so that ChooseAnswer can take a reference and call the handler unlocked, even if it
    // is replaced during the call.
    auto shared = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
    const std::lock_guard lock(mutex_);
    handler_ = std::move(shared);
}

void LoopbackServer::Serve(const std::string& path, std::string body)
{
    const std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
}

void LoopbackServer::Hold(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    // Leaves a path that is already held as it is, with its waiting connections.
    held_.try_emplace(path);
}

void LoopbackServer::Release(const std::string& path)
{
    // Posted because connections may only be driven on the server's thread; the call therefore
    // returns before the answers go out.
    asio::post(*io_, [this, path] {
        std::vector<std::shared_ptr<Connection>> waiting;
        {
            const std::lock_guard lock(mutex_);
            auto found = held_.find(path);
            if (found == held_.end())
                return;
            waiting = std::move(found->second);
            // Removed before answering, so later requests for the path are answered directly. The
            // body is looked up only now, so one given to Serve while the requests waited is used.
            held_.erase(found);
        }
        for (const auto& connection : waiting)
            connection->AnswerWith(PathAnswer(path));
    });
}

std::vector<std::string> LoopbackServer::Requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::Connections() const
{
    const std::lock_guard lock(mutex_);
    return connections_;
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // True at once if enough are recorded already. Forget clears the list, so the count starts
    // again after it.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

int LoopbackServer::Requested(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = requested_.find(path);
    return found == requested_.end() ? 0 : found->second;
}

int LoopbackServer::Answered(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = answered_.find(path);
    return found == answered_.end() ? 0 : found->second;
}

int LoopbackServer::Open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

bool LoopbackServer::WaitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // A connection ended with Hold stays open until the server is destroyed, so after one this can
    // only time out.
    return changed_.wait_for(lock, timeout, [&] { return open_ == 0; });
}

// Connection counts and queued answers stay. The index given to a handler is the length of
// requests_, so it starts again at 0.
void LoopbackServer::Forget()
{
    const std::lock_guard lock(mutex_);
    requests_.clear();
    requested_.clear();
    answered_.clear();
}

std::string_view LoopbackServer::TargetOf(std::string_view request)
{
    const auto first = request.find(' ');
    if (first == std::string_view::npos)
        return {};
    // Stopping at a line end too lets a request line without a version work. In "GET /next
    // HTTP/1.1" the ends are 3 and 9, giving the 5 characters from 4. The result is a view into
    // `request`.
    const auto second = request.find_first_of(" \r\n", first + 1);
    if (second == std::string_view::npos)
        return {};
    return request.substr(first + 1, second - first - 1);
}

void LoopbackServer::Accept()
{
    listener_->acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
        // Cancelling the accept ends the loop; after other errors it goes on with the next
        // connection.
        if (error == asio::error::operation_aborted)
            return;
        if (!error) {
            {
                const std::lock_guard lock(mutex_);
                ++connections_;
            }
            std::make_shared<Connection>(*this, std::move(socket))->Start();
        }
        Accept();
    });
}

bool LoopbackServer::AnswerAtAccept(Answer& answer)
{
    {
        const std::lock_guard lock(mutex_);
        // Only the front of the queue is looked at, so an answer that reads no request waits its
        // turn behind those that do.
        if (queueFront_ == queue_.size() || queue_[queueFront_].readRequest)
            return false;
        answer = std::move(queue_[queueFront_++]);
        // An empty entry keeps the recorded requests in step with the answers used.
        requests_.emplace_back();
    }
    changed_.notify_all();
    return true;
}

bool LoopbackServer::ChooseAnswer(const std::shared_ptr<Connection>& connection, std::string_view request,
                                  Answer& answer)
{
    const std::string path(TargetOf(request));
    std::shared_ptr<Handler> handler;
    std::size_t index = 0;
    bool chosen = true;
    bool byPath = false;
    {
        // The index, the record and the choice share one lock, so the order in Requests matches
        // the order in which scripted answers are used.
        const std::lock_guard lock(mutex_);
        index = requests_.size();
        requests_.emplace_back(request);
        ++requested_[path];
        if (queueFront_ < queue_.size()) {
            answer = std::move(queue_[queueFront_++]);
        } else if (handler_) {
            // Only the pointer is taken here. The call comes after the lock is released, so the
            // handler may use the server's own locking methods; PathAnswer also takes the mutex
            // itself.
            handler = handler_;
        } else if (auto held = held_.find(path); held != held_.end()) {
            held->second.push_back(connection);
            chosen = false;
        } else {
            byPath = true;
        }
    }
    changed_.notify_all();
    if (handler)
        answer = (*handler)(index, request);
    else if (byPath)
        answer = PathAnswer(path);
    return chosen;
}

LoopbackServer::Answer LoopbackServer::PathAnswer(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto body = bodies_.find(path);
    return body == bodies_.end() ? Answer::NotFound() : Answer::Ok(body->second);
}

void LoopbackServer::Opened()
{
    const std::lock_guard lock(mutex_);
    ++open_;
}

void LoopbackServer::Closed()
{
    {
        const std::lock_guard lock(mutex_);
        --open_;
    }
    // Wakes WaitUntilIdle, which checks the count again under the lock.
    changed_.notify_all();
}

void LoopbackServer::Completed(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    ++answered_[path];
}
