#pragma once

#include "FetchFailure.h"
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
    bool HeaderPhaseGoesOn();
    // False when a chunk line or the trailer section waiting for its end
    // ended the fetch.
    bool ChunkFramingWithinLimits();
    std::size_t Put(boost::asio::const_buffer bytes, boost::system::error_code& error);
    // False when the status line ended the fetch.
    bool RepairStatusLine();
    bool TakeHeader();
    // False when the fetch was stopped from outside meanwhile.
    bool StoreCookies();
    void Redirect(std::string_view location);
    void NewParser();
    void Succeed(std::string body);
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
    bool headerTaken_ = false;
    bool statusLineChecked_ = false;
    bool emptyLineSkipped_ = false; // before the current answer's status line
    bool chunkLineTooLong_ = false;
    bool trailerTooLarge_ = false;
    // What ChunkFramingWithinLimits has searched of the bytes waiting in the
    // buffer: how far without finding a line end, and where the line ends.
    std::size_t framingScanned_ = 0;
    std::optional<std::size_t> framingLineEnd_;
    bool answerArrived_ = false; // any byte on the current connection
    // Whether the read in flight ends at the header time limit rather than the idle one.
    bool headerLimitNext_ = false;
    boost::asio::steady_timer::time_point headerDeadline_;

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
