#pragma once

#include "AnswerFraming.h"
#include "FetchFailure.h"
#include "FetchReasons.h"
#include "HttpAddress.h"
#include "HttpLimits.h"
#include "PageBody.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CookieStore;

// The requests of one GetPage, redirects included, as a chain of asynchronous
// steps on an io_context that the caller runs on its own thread. Every ending,
// good or bad, stops the context; stopping it from outside (a FetchCancel, or
// the resolver outliving its time limit) ends the fetch without a result.
class PageFetch final
{
public:
    PageFetch(boost::asio::io_context& io, CookieStore& cookies, const HttpLimits& limits);
    ~PageFetch();
    PageFetch(const PageFetch&) = delete;
    PageFetch& operator=(const PageFetch&) = delete;

    // The final body, or nothing when the fetch failed or was stopped. When it
    // returns, no socket operation of the fetch is in flight any more.
    std::optional<std::string> Run(const HttpAddress& address);

    // Why Run gave nothing: failure None when the fetch succeeded or was
    // stopped from outside before it came to an end of its own.
    const FetchError& Error() const { return error_; }

    // True when the fetch ended while name resolution was still running: the
    // context then cannot be destroyed before the system's lookup returns.
    bool Resolving() const { return resolving_; }

private:
    using Parser = boost::beast::http::response_parser<PageBody>;
    using Clock = boost::asio::steady_timer::clock_type;

    // One request on its connection and the answers to it: set afresh once
    // the request has gone out.
    struct Exchange
    {
        Clock::time_point headerDeadline;
        bool answerArrived = false; // any byte of an answer
        // Whether the read in flight ends at the header time limit rather than the idle one.
        bool headerLimitNext = false;
    };

    // What the fetch has learnt of one answer, interim answers included: a
    // fresh one for each.
    struct Answer
    {
        bool emptyLinePassed = false; // before the status line
        bool statusLineChecked = false;
        bool headerTaken = false; // the final answer's header, the body under way
        // A limit of ours that made the parser's error: it says what failed.
        std::optional<FetchReason> overrun;
        AnswerFraming::ChunkFramingScan chunkScan;
    };

    // The steps, in the protocol's order.
    void Connect();
    void OnResolved(const boost::system::error_code& error,
                    const boost::asio::ip::tcp::resolver::results_type& endpoints);
    void OnConnected(const boost::system::error_code& error);
    // Throws when the request cannot be held (a field beyond Beast's length).
    void BuildRequest();
    void OnWritten(const boost::system::error_code& error);
    void ReadMore();
    void OnRead(const boost::system::error_code& error, std::size_t bytes);
    void Parse();

    // The parts of an answer, as Parse meets them. Those that return false
    // have ended the fetch, or found it stopped from outside.
    void NewAnswer();
    bool CheckStatusLine();
    bool TakeHeader();
    bool StoreCookies();
    void Redirect(std::string_view location);
    bool ChunkFramingWithinLimits();
    std::size_t Put(boost::asio::const_buffer bytes, boost::system::error_code& error);
    std::string_view Pending() const;
    bool HeaderTimeIsUp() const;

    // The endings.
    void Succeed(std::string body);
    void Fail(FetchReason reason);
    void Fail(FetchFailure failure, std::string text);
    void FailAnswer(const boost::system::error_code& error);
    void End();
    void Settle() noexcept;
    // The completion of a socket operation: uncounts it, and runs the step unless
    // the fetch is settling. The operation is counted once it has started (no
    // completion runs before that: the context runs on this thread only).
    template <class Step> auto SocketStep(Step step);

    boost::asio::io_context& io_;
    CookieStore& cookies_;
    const HttpLimits limits_;

    HttpAddress address_;
    int redirects_ = 0;
    bool resolving_ = false;
    bool connecting_ = false; // from the lookup's start to the connection made
    bool settling_ = false;
    int socketOperations_ = 0; // connects, writes and reads started and not yet come back
    Exchange exchange_;
    Answer answer_;

    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer connectTimer_;
    std::optional<boost::beast::tcp_stream> stream_;
    boost::beast::http::request<boost::beast::http::empty_body> request_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    // Looks at every chunk line the parser takes; held here, as the parser
    // keeps only a reference.
    std::function<void(std::uint64_t, boost::beast::string_view, boost::system::error_code&)> chunkHeader_;
    std::optional<std::string> result_;
    FetchError error_;
};
