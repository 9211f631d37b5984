#include "PageFetch.h"

#include "CookieStore.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using boost::system::error_code;
using tcp = boost::asio::ip::tcp;

namespace {

// The 15th redirect answer of one fetch ends it, so at most 14 are followed.
constexpr int kRedirectLimit = 15;
// Status line and header lines of one answer; also bounds what a Set-Cookie can
// make the cookie store hold. A chunk line and the trailer section have limits
// of their own (AnswerFraming), the kept body HttpLimits::body.
constexpr std::uint32_t kHeaderBytes = 256 * 1024;
// A header that sets cookies is looked at for a cancel and its time limit
// between its Set-Cookie lines every so many lines.
constexpr std::size_t kCookieLinesBetweenChecks = 64;
constexpr std::size_t kReadSize = 256 * 1024;

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

std::string_view View(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

// Short English words for a failed connection, the same on every platform
// (the system's own messages are not).
std::string ConnectionText(const error_code& error)
{
    if (error == asio::error::connection_refused)
        return "connection refused";
    if (error == asio::error::connection_reset || error == asio::error::broken_pipe)
        return "connection reset";
    if (error == asio::error::connection_aborted)
        return "connection aborted";
    if (error == asio::error::timed_out)
        return "connection timed out";
    if (error == asio::error::host_unreachable)
        return "host unreachable";
    if (error == asio::error::network_unreachable || error == asio::error::network_down)
        return "network unreachable";
    if (error == asio::error::eof)
        return "connection closed";
    return error.message();
}

// The parser's own errors that have a reason of their own.
std::optional<FetchReason> ParseReason(const error_code& error)
{
    if (error == http::error::bad_version || error == http::error::bad_status ||
        error == http::error::bad_reason)
        return FetchReason::UnreadableStatusLine;
    if (error == http::error::bad_field || error == http::error::bad_value ||
        error == http::error::bad_obs_fold || error == http::error::bad_line_ending)
        return FetchReason::MalformedHeaderLine;
    if (error == http::error::bad_content_length)
        return FetchReason::BadContentLength;
    if (error == http::error::bad_transfer_encoding)
        return FetchReason::BadTransferEncoding;
    if (error == http::error::bad_chunk || error == http::error::bad_chunk_extension)
        return FetchReason::BadChunk;
    if (error == http::error::partial_message)
        return FetchReason::AnswerCutShort;
    if (error == http::error::body_limit)
        return FetchReason::BodyTooLarge;
    return std::nullopt;
}

} // namespace

PageFetch::PageFetch(asio::io_context& io, CookieStore& cookies, const HttpLimits& limits)
    : io_(io), cookies_(cookies), limits_(limits), resolver_(io), connectTimer_(io)
{
    // A chunk line that arrives whole in one read is seen here; one that
    // arrives in pieces is also bounded while it waits for its end.
    chunkHeader_ = [this](std::uint64_t, beast::string_view extensions, error_code& error) {
        if (extensions.size() > AnswerFraming::kChunkLineBytes) {
            answer_.overrun = FetchReason::ChunkLineTooLong;
            error = http::error::bad_chunk_extension;
        }
    };
}

PageFetch::~PageFetch()
{
    Settle();
}

std::optional<std::string> PageFetch::Run(const HttpAddress& address)
{
    address_ = address;
    Connect();
    io_.run();
    Settle();
    // A failed body goes now, not with the fetch.
    parser_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return std::move(result_);
}

// Windows carries out a socket's reads itself and only reports them through
// the context, so a read still in flight when the context stopped may go on
// filling buffer_ after it. The fetch's buffers may go only once every socket
// operation has come back; closing the socket brings them back at once, as
// aborted, and their steps then do nothing.
void PageFetch::Settle() noexcept
{
    settling_ = true;
    try {
        connectTimer_.cancel();
        if (stream_)
            stream_->close();
        while (socketOperations_ > 0) {
            // A cancel from another thread may stop the context meanwhile.
            io_.restart();
            io_.run_one();
        }
    } catch (...) {
        // Only the system's own failures get here; the socket is closed by then.
    }
}

template <class Step> auto PageFetch::SocketStep(Step step)
{
    // Constrained, so that overloads which tell handlers apart by their
    // arguments (a single endpoint or a range to connect) can still do so.
    return [ this, step = std::move(step) ]<class... Results>(
        const Results&... results) requires std::invocable<const Step&, const Results&...>
    {
        --socketOperations_;
        if (!settling_)
            step(results...);
    };
}

// Resolve, then connect, both within the connect time limit.
void PageFetch::Connect()
{
    // Also catches a redirect to another scheme, https among them.
    if (!address_.IsHttp())
        return Fail(FetchReason::RedirectNotHttp);
    // The system's lookup cannot be interrupted, so its time limit stops the
    // whole context rather than waiting for the resolver to give up.
    connectTimer_.expires_after(limits_.connect);
    connecting_ = true;
    connectTimer_.async_wait([this](const error_code& error) {
        // A timer that ran out just as the connection came about has its
        // completion queued already; the cancel in OnConnected comes too late
        // to turn it into an abort, so only the phase tells that it lost.
        if (error || settling_ || !connecting_)
            return;
        Fail(resolving_ ? FetchReason::LookupTimeLimit : FetchReason::ConnectTimeLimit);
    });
    resolving_ = true;
    resolver_.async_resolve(address_.HostToResolve(), std::to_string(address_.port),
                            tcp::resolver::numeric_service,
                            [this](const error_code& error, const tcp::resolver::results_type& endpoints) {
                                resolving_ = false;
                                if (!settling_)
                                    OnResolved(error, endpoints);
                            });
}

void PageFetch::OnResolved(const error_code& error, const tcp::resolver::results_type& endpoints)
{
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again)
        return Fail(FetchReason::HostNotFound);
    if (error == asio::error::no_data)
        return Fail(FetchReason::HostWithoutAddress);
    if (error)
        return Fail(FetchFailure::NameLookup, "name lookup failed: " + error.message());
    stream_.emplace(io_);
    stream_->async_connect(endpoints,
                           SocketStep([this](const error_code& connectError, const tcp::endpoint&) {
                               OnConnected(connectError);
                           }));
    ++socketOperations_;
}

void PageFetch::OnConnected(const error_code& error)
{
    if (error)
        return Fail(FetchFailure::Connect, ConnectionText(error));
    connecting_ = false;
    connectTimer_.cancel();

    try {
        BuildRequest();
    } catch (const std::bad_alloc&) {
        return Fail(FetchReason::OutOfMemory);
    } catch (const std::exception&) {
        // Beast holds a field's length in 16 bits: a host name that a
        // redirect made that long cannot be sent.
        return Fail(FetchReason::AddressTooLong);
    }

    stream_->expires_after(limits_.idle);
    http::async_write(*stream_, request_, SocketStep([this](const error_code& writeError, std::size_t) {
        OnWritten(writeError);
    }));
    ++socketOperations_;
}

// Fields go out in the order they are set, and Beast adds none of its own to
// a GET without body.
void PageFetch::BuildRequest()
{
    request_ = {};
    request_.method(http::verb::get);
    request_.target(address_.target);
    request_.version(11);
    request_.set(http::field::content_type, "application/x-www-form-urlencoded");
    request_.set(http::field::host, address_.HostField());
    request_.set(http::field::accept, "text/html, */*");
    request_.set(http::field::accept_encoding, "identity");
    request_.set(http::field::user_agent, kUserAgent);
    // The store's cookies may add up to more than one field holds; it gives
    // no more than that.
    if (const std::string cookie = cookies_.HeaderFor(address_.host, address_.Path(), address_.port);
        !cookie.empty())
        request_.set(http::field::cookie, cookie);
}

void PageFetch::OnWritten(const error_code& error)
{
    if (error == beast::error::timeout)
        return Fail(FetchReason::IdleTimeLimit);
    if (error)
        return Fail(FetchFailure::Connect, ConnectionText(error));
    exchange_ = {.headerDeadline = Clock::now() + limits_.header};
    buffer_.clear();
    NewAnswer();
    ReadMore();
}

void PageFetch::ReadMore()
{
    auto expiry = Clock::now() + limits_.idle;
    exchange_.headerLimitNext = false;
    if (!answer_.headerTaken) {
        // Checked here too: a server that keeps sending never lets a read time out.
        if (HeaderTimeIsUp())
            return Fail(FetchReason::HeaderTimeLimit);
        exchange_.headerLimitNext = exchange_.headerDeadline < expiry;
        expiry = std::min(expiry, exchange_.headerDeadline);
    }
    stream_->expires_at(expiry);
    stream_->async_read_some(
        buffer_.prepare(kReadSize),
        SocketStep([this](const error_code& error, std::size_t bytes) { OnRead(error, bytes); }));
    ++socketOperations_;
}

void PageFetch::OnRead(const error_code& error, std::size_t bytes)
{
    if (error == asio::error::eof) {
        // The end of the connection ends a body without length; anywhere else
        // the answer was cut short.
        if (!exchange_.answerArrived)
            return Fail(FetchReason::ClosedBeforeAnswer);
        if (!parser_->got_some())
            return Fail(FetchReason::AnswerCutShort);
        error_code parseError;
        parser_->put_eof(parseError);
        if (parseError)
            return FailAnswer(parseError);
        return Parse();
    }
    if (error == beast::error::timeout)
        return Fail(exchange_.headerLimitNext ? FetchReason::HeaderTimeLimit : FetchReason::IdleTimeLimit);
    if (error)
        return Fail(exchange_.answerArrived ? FetchFailure::Framing : FetchFailure::Connect,
                    ConnectionText(error));
    exchange_.answerArrived = true;
    buffer_.commit(bytes);
    Parse();
}

// What has arrived goes to the parser in the answer's order: its status line
// looked at first, its header taken once whole (interim answers one after
// another), then its body until done. Between the parser's steps the fetch
// looks at the bytes the parser waits on.
void PageFetch::Parse()
{
    for (;;) {
        if (!answer_.headerTaken) {
            // Interim answers already in the buffer are taken without a read
            // in between, so a cancel from outside (which stops the context,
            // but cannot interrupt a running step) and the header's time are
            // looked at before each of them.
            if (io_.stopped())
                return;
            if (HeaderTimeIsUp())
                return Fail(FetchReason::HeaderTimeLimit);
            if (parser_->is_header_done()) {
                if (!TakeHeader())
                    return;
                continue;
            }
        }
        if (parser_->is_done())
            return Succeed(parser_->get().body().Take());
        if (!answer_.statusLineChecked) {
            // The parser must see the start line only once it is in its final form.
            if (!CheckStatusLine())
                return;
            if (!answer_.statusLineChecked)
                return ReadMore();
        }
        if (buffer_.size() == 0)
            return ReadMore();

        error_code error;
        const std::size_t used = Put(buffer_.data(), error);
        buffer_.consume(used);
        if (used > 0)
            answer_.chunkScan = {};
        if (error && error != http::error::need_more)
            return FailAnswer(error);
        if (error == http::error::need_more ||
            (used == 0 && !parser_->is_done() && (answer_.headerTaken || !parser_->is_header_done()))) {
            if (answer_.headerTaken && parser_->chunked() && !ChunkFramingWithinLimits())
                return;
            return ReadMore();
        }
    }
}

void PageFetch::NewAnswer()
{
    answer_ = {};
    parser_.emplace();
    parser_->header_limit(kHeaderBytes);
    // The body's cap applies once the header shows the answer is the one kept:
    // a redirect's or a failing answer's length must not fail the fetch for the
    // wrong reason. PageBody keeps what arrives, not what is announced. (Beast
    // 1.74 compares the length with an empty limit as if it were zero, so
    // "none" has to be spelt as the largest value.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->on_chunk_header(chunkHeader_);
}

// Beast insists on the blank between the status code and the reason, even
// where the reason is empty. A status line that ends right after its code is
// given to the parser with that blank, in a copy, and passed over in the
// buffer; the parser takes a start line on its own. The buffer starts with the
// answer's first line here: earlier answers (interim ones) have been consumed
// whole, and a redirect starts on a fresh connection.
bool PageFetch::CheckStatusLine()
{
    using Kind = AnswerFraming::StatusLineStart::Kind;
    const auto start = AnswerFraming::ReadStatusLineStart(Pending(), answer_.emptyLinePassed);
    if (start.emptyLine > 0) {
        answer_.emptyLinePassed = true;
        buffer_.consume(start.emptyLine);
    }
    if (start.kind == Kind::NeedMore)
        return true;
    answer_.statusLineChecked = true;
    if (start.kind == Kind::AsItStands)
        return true;
    const auto repaired = AnswerFraming::RepairedStatusLine(Pending());
    error_code error;
    const std::size_t used = Put(asio::buffer(repaired), error);
    if (error && error != http::error::need_more) {
        FailAnswer(error);
        return false;
    }
    if (used != repaired.size()) {
        Fail(FetchReason::UnreadableStatusLine);
        return false;
    }
    buffer_.consume(AnswerFraming::kBareStatusLine);
    return true;
}

bool PageFetch::TakeHeader()
{
    const auto& answer = parser_->get();
    const unsigned status = answer.result_int();

    if (status / 100 == 1) {
        // An interim answer: the real one follows on the same connection and
        // within the same header time limit. No protocol switch is offered.
        // Its cookies are not kept: a server could send any number of such
        // answers, each with its own cookies, before the one that counts.
        if (status == 101) {
            Fail(FetchFailure::Status, "HTTP status 101");
            return false;
        }
        NewAnswer();
        return true;
    }
    if (!StoreCookies())
        return false;
    if (const auto location = answer.find(http::field::location); location != answer.end()) {
        Redirect(View(location->value()));
        return false;
    }
    if (status / 100 != 2) {
        // A failing status, and a redirect status that names no place to go.
        Fail(FetchFailure::Status, "HTTP status " + std::to_string(status));
        return false;
    }
    // The one body that is kept: refused at once when it announces more than
    // it may hold, ended as soon as it grows past that otherwise.
    if (const auto length = parser_->content_length(); length && *length > limits_.body) {
        Fail(FetchReason::BodyTooLarge);
        return false;
    }
    parser_->body_limit(limits_.body);
    parser_->get().body().SetLimit(static_cast<std::size_t>(
        std::min<std::uint64_t>(limits_.body, std::numeric_limits<std::size_t>::max())));
    parser_->eager(true);
    answer_.headerTaken = true;
    return true;
}

bool PageFetch::StoreCookies()
{
    const auto& answer = parser_->get();
    const auto setCookies = answer.equal_range(http::field::set_cookie);
    const auto setCookies2 = answer.equal_range(http::field::set_cookie2);
    if (setCookies.first == setCookies.second && setCookies2.first == setCookies2.second)
        return true;

    // A header may hold tens of thousands of cookies, one Set-Cookie2 line
    // thousands: a cancel and the header's time limit are looked at within
    // lines as well as between them.
    const auto goOn = [this] { return !io_.stopped() && !HeaderTimeIsUp(); };
    const auto stopped = [this] {
        if (!io_.stopped())
            Fail(FetchReason::HeaderTimeLimit);
        return false;
    };
    // The host lowered and the default path worked out once for all cookies.
    const CookieStore::Origin origin(address_.host, address_.Path(), address_.port);
    std::size_t lines = 0;
    for (auto [it, end] = setCookies; it != end; ++it) {
        if (++lines % kCookieLinesBetweenChecks == 0 && !goOn())
            return stopped();
        cookies_.Store(View(it->value()), origin);
    }
    const std::function<bool()> check = goOn;
    for (auto [it, end] = setCookies2; it != end; ++it) {
        if (!goOn() || !cookies_.Store2(View(it->value()), origin, check))
            return stopped();
    }
    return goOn() || stopped();
}

void PageFetch::Redirect(std::string_view location)
{
    if (++redirects_ >= kRedirectLimit)
        return Fail(FetchReason::TooManyRedirects);
    auto next = address_.Follow(location);
    if (!next)
        return Fail(FetchReason::UnusableLocation);
    address_ = std::move(*next);
    // The redirect's body is dropped together with its connection.
    stream_->close();
    Connect();
}

// The parser has the header of a chunked answer and waits for more.
bool PageFetch::ChunkFramingWithinLimits()
{
    using enum AnswerFraming::ChunkFraming;
    switch (answer_.chunkScan.Check(Pending())) {
    case WithinLimits:
        return true;
    case LineTooLong:
        Fail(FetchReason::ChunkLineTooLong);
        break;
    case UnclosedQuote:
        Fail(FetchReason::BadChunk);
        break;
    case TrailerTooLarge:
        Fail(FetchReason::TrailerTooLarge);
        break;
    }
    return false;
}

std::size_t PageFetch::Put(asio::const_buffer bytes, error_code& error)
{
    try {
        return parser_->put(bytes, error);
    } catch (const std::length_error&) {
        // Beast keeps a header line's size in 16 bits and throws beyond that,
        // well below the limit on the whole header; a trailer line too.
        if (answer_.headerTaken)
            answer_.overrun = FetchReason::TrailerTooLarge;
        error = http::error::header_limit;
        return 0;
    }
}

std::string_view PageFetch::Pending() const
{
    const auto bytes = buffer_.data();
    return {static_cast<const char*>(bytes.data()), bytes.size()};
}

// The status line and header block of the answer under way have had their
// time. Every step of the header's phase asks, however the bytes come.
bool PageFetch::HeaderTimeIsUp() const
{
    return Clock::now() >= exchange_.headerDeadline;
}

void PageFetch::Succeed(std::string body)
{
    result_ = std::move(body);
    End();
}

void PageFetch::Fail(FetchReason reason)
{
    const auto [failure, text] = Describe(reason);
    Fail(failure, std::string(text));
}

void PageFetch::Fail(FetchFailure failure, std::string text)
{
    error_ = {failure, std::move(text)};
    End();
}

void PageFetch::FailAnswer(const error_code& error)
{
    if (answer_.overrun)
        return Fail(*answer_.overrun);
    // Beast counts a trailer section against what the header left of its limit.
    if (error == http::error::header_limit)
        return Fail(answer_.headerTaken ? FetchReason::TrailerTooLarge : FetchReason::HeaderTooLarge);
    if (const auto reason = ParseReason(error))
        return Fail(*reason);
    Fail(FetchFailure::Framing, "malformed answer: " + error.message());
}

void PageFetch::End()
{
    io_.stop();
}
