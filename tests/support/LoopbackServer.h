#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace boost::asio {
class io_context;
}

// The scriptable HTTP server of every test, fuzz target and benchmark that
// fetches, on 127.0.0.1 with a port the system picks. One thread of its own
// serves all connections, so a slow answer holds up no other and the server
// answers whatever the test's thread is doing.
//
// Each connection gets one Answer: raw bytes, sent in steps with delays, so
// that malformed and slow answers are as easy as good ones. It is chosen, in
// this order, from
//   1. the queue of scripted answers (Enqueue), first in, first used;
//   2. the handler (SetHandler), from the request head;
//   3. the served paths: 200 with the body given to Serve, 404 for the rest;
//      a held path keeps its requests waiting until Release.
// An answer is taken once the request head has arrived (at accept for one that
// reads no request), so a connection that closes without sending a byte, such
// as one a fetch gave up while the system was still connecting it, uses none.
//
// It records what it received: the exact bytes of every request head, counts
// per path, and which connections are still open.
class LoopbackServer final
{
public:
    enum class Ending
    {
        Close, // orderly close after the last step, once the client has hung up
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
        static Answer Raw(std::shared_ptr<const std::string> bytes);
        // 200 with the body and its length, and "Connection: close".
        static Answer Ok(std::string_view body);
        static Answer NotFound();
        // Each byte in a step of its own, `perByte` apart.
        static Answer Trickle(std::string_view bytes, std::chrono::milliseconds perByte);
        // Reads the request and never answers.
        static Answer Silent();
        // Closes right after accepting, without reading anything.
        static Answer CloseAtOnce();

        Answer& Then(std::string bytes, std::chrono::milliseconds delay = {});
        Answer& Then(std::shared_ptr<const std::string> bytes, std::chrono::milliseconds delay = {});
        Answer& EndWith(Ending how);
        // Waits `delay` before the first byte goes out.
        Answer& After(std::chrono::milliseconds delay);
    };

    // Answers a request that finds the queue empty: `index` counts the
    // requests taken before it, from 0. Runs on the server's thread, and is
    // never copied, so it may keep state of its own.
    using Handler = std::function<Answer(std::size_t index, std::string_view request)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string Url(std::string_view target = "/") const;

    // --- Scripting ----------------------------------------------------------
    void Enqueue(Answer answer);
    // An empty handler removes it.
    void SetHandler(Handler handler);
    // Catalogue serving by path (the request target as it stands).
    void Serve(const std::string& path, std::string body);
    void Hold(const std::string& path);
    // Answers the waiting requests of a held path and stops holding it.
    void Release(const std::string& path);

    // --- What it received ---------------------------------------------------
    // The request heads in the order their answers were chosen; "" for an
    // answer that read none.
    std::vector<std::string> Requests() const;
    // Connections accepted, answered or not.
    std::size_t Connections() const;
    // Waits until `count` requests have been taken; false on timeout.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Requests for a path, and answers to it written out in full.
    int Requested(const std::string& path) const;
    int Answered(const std::string& path) const;
    // Connections accepted and not yet closed.
    int Open() const;
    // Waits until every connection accepted so far is closed and gone, so that
    // nothing of one fetch is still allocated when the next begins.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

    // Drops the requests and counts recorded so far, for long runs.
    void Forget();

    // The target of a request head ("GET <target> HTTP/1.1"); "" when it has none.
    static std::string_view TargetOf(std::string_view request);

private:
    class Connection;
    friend class Connection;
    struct Listener;

    void Accept();
    // For a connection just accepted: the queue's first answer when it reads no request.
    bool AnswerAtAccept(Answer& answer);
    // False when the request's path is held: the connection then waits in `held_`.
    bool ChooseAnswer(const std::shared_ptr<Connection>& connection, std::string_view request,
                      Answer& answer);
    Answer PathAnswer(const std::string& path) const;
    void Opened();
    void Closed();
    void Completed(const std::string& path);

    std::unique_ptr<boost::asio::io_context> io_;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Answer> queue_;
    std::size_t queueFront_ = 0;
    std::shared_ptr<Handler> handler_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::vector<std::shared_ptr<Connection>>> held_;
    std::vector<std::string> requests_;
    std::map<std::string, int> requested_;
    std::map<std::string, int> answered_;
    std::size_t connections_ = 0;
    int open_ = 0;

    std::thread thread_;
};
