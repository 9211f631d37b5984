#include "PageFetch.h"

#include "CookieStore.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <array>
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
// make the cookie store hold.
constexpr std::uint32_t kHeaderBytes = 256 * 1024;
// Beast bounds neither a chunk line nor the trailer section: both get limits
// of the header block's order. The body's own is HttpLimits::body.
constexpr std::size_t kChunkLineBytes = 256 * 1024;
constexpr std::size_t kTrailerBytes = 256 * 1024;
// A header that sets cookies is looked at for a cancel and its time limit
// between its Set-Cookie lines every so many lines.
constexpr std::size_t kCookieLinesBetweenChecks = 64;
constexpr std::size_t kReadSize = 256 * 1024;

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

// "HTTP/1.1 200" and its line end: a status line whose code ends the line.
constexpr std::size_t kBareStatusLine = 14;
constexpr std::size_t kBareStatusCodeEnd = 12;

std::string_view View(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "HTTP/d.d ddd" right before CRLF: the code is readable (the number after
// the first blank), only the blank before the empty reason is missing.
bool IsBareStatusLine(std::string_view start)
{
    return start.size() >= kBareStatusLine && start.starts_with("HTTP/") && IsDigit(start[5]) &&
           start[6] == '.' && IsDigit(start[7]) && start[8] == ' ' && IsDigit(start[9]) &&
           IsDigit(start[10]) && IsDigit(start[11]) && start.substr(kBareStatusCodeEnd, 2) == "\r\n";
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

// The quotes of a chunk line's extensions close within the line. Beast reads
// a quoted extension value across the line end, to the end of what has
// arrived, and would wait for the quote to close.
bool QuotesCloseInLine(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!quoted) {
            quoted = line[i] == '"';
        } else if (line[i] == '\\') {
            ++i;
            if (i == line.size())
                return false;
        } else if (line[i] == '"') {
            quoted = false;
        }
    }
    return !quoted;
}

std::string LookupText(const error_code& error)
{
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again)
        return "host not found";
    if (error == asio::error::no_data)
        return "host has no address";
    return "name lookup failed: " + error.message();
}

} // namespace

PageFetch::PageFetch(asio::io_context& io, CookieStore& cookies, const HttpLimits& limits)
    : io_(io), cookies_(cookies), limits_(limits), resolver_(io), connectTimer_(io)
{
    // A chunk line that arrives whole in one read is seen here; one that
    // arrives in pieces is also bounded while it waits for its end.
    chunkHeader_ = [this](std::uint64_t, beast::string_view extensions, error_code& error) {
        if (extensions.size() > kChunkLineBytes) {
            chunkLineTooLong_ = true;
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

void PageFetch::Connect()
{
    // Also catches a redirect to another scheme, https among them.
    if (!address_.IsHttp())
        return Fail(FetchFailure::RedirectLimit, "redirect to an address that is not http");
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
        if (resolving_)
            return Fail(FetchFailure::NameLookup, "name lookup time limit");
        Fail(FetchFailure::Connect, "connect time limit");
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
    if (error)
        return Fail(FetchFailure::NameLookup, LookupText(error));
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
        return Fail(FetchFailure::Other, "out of memory");
    } catch (const std::exception&) {
        // Beast holds a field's length in 16 bits: a host name that a
        // redirect made that long cannot be sent.
        return Fail(FetchFailure::BadAddress, "address too long to send");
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
        return Fail(FetchFailure::TimeLimit, "idle time limit");
    if (error)
        return Fail(FetchFailure::Connect, ConnectionText(error));
    headerDeadline_ = asio::steady_timer::clock_type::now() + limits_.header;
    answerArrived_ = false;
    buffer_.clear();
    NewParser();
    ReadMore();
}

void PageFetch::ReadMore()
{
    const auto now = asio::steady_timer::clock_type::now();
    auto expiry = now + limits_.idle;
    headerLimitNext_ = false;
    if (!headerTaken_) {
        // Checked here too: a server that keeps sending never lets a read time out.
        if (now >= headerDeadline_)
            return Fail(FetchFailure::TimeLimit, "header time limit");
        headerLimitNext_ = headerDeadline_ < expiry;
        expiry = std::min(expiry, headerDeadline_);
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
        if (!answerArrived_)
            return Fail(FetchFailure::Connect, "connection closed before an answer");
        if (!parser_->got_some())
            return Fail(FetchFailure::Framing, "answer cut short");
        error_code parseError;
        parser_->put_eof(parseError);
        if (parseError)
            return FailAnswer(parseError);
        return Parse();
    }
    if (error == beast::error::timeout)
        return Fail(FetchFailure::TimeLimit, headerLimitNext_ ? "header time limit" : "idle time limit");
    if (error)
        return Fail(answerArrived_ ? FetchFailure::Framing : FetchFailure::Connect, ConnectionText(error));
    answerArrived_ = true;
    buffer_.commit(bytes);
    Parse();
}

void PageFetch::Parse()
{
    for (;;) {
        if (!headerTaken_ && !HeaderPhaseGoesOn())
            return;
        if (parser_->is_header_done() && !headerTaken_) {
            if (!TakeHeader())
                return;
            continue;
        }
        if (parser_->is_done())
            return Succeed(parser_->get().body().Take());
        if (!statusLineChecked_) {
            // The parser must see the start line only once it is in its final form.
            if (!RepairStatusLine())
                return;
            if (!statusLineChecked_)
                return ReadMore();
        }
        if (buffer_.size() == 0)
            return ReadMore();

        error_code error;
        const std::size_t used = Put(buffer_.data(), error);
        buffer_.consume(used);
        if (used > 0) {
            framingScanned_ = 0;
            framingLineEnd_.reset();
        }
        if (error && error != http::error::need_more)
            return FailAnswer(error);
        if (error == http::error::need_more ||
            (used == 0 && !parser_->is_done() && (headerTaken_ || !parser_->is_header_done()))) {
            if (headerTaken_ && parser_->chunked() && !ChunkFramingWithinLimits())
                return;
            return ReadMore();
        }
    }
}

// The parser has the header of a chunked answer and waits for more: the
// buffer holds one chunk line not yet ended, or the last chunk's line and a
// trailer section not yet ended, each after the line end of the chunk before.
// Only what arrived since the last look is searched, so a line that trickles
// in costs no more than one that comes at once.
bool PageFetch::ChunkFramingWithinLimits()
{
    const auto bytes = buffer_.data();
    const std::string_view pending(static_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t lineStart = pending.starts_with("\r\n") ? 2 : 0;
    if (!framingLineEnd_) {
        const std::size_t from = std::max(lineStart, framingScanned_ > 0 ? framingScanned_ - 1 : 0);
        const auto end = pending.find("\r\n", from);
        if (end == std::string_view::npos) {
            framingScanned_ = pending.size();
            if (pending.size() - lineStart > kChunkLineBytes) {
                Fail(FetchFailure::HeaderTooLarge, "chunk line too long");
                return false;
            }
            return true;
        }
        framingLineEnd_ = end;
        if (!QuotesCloseInLine(pending.substr(lineStart, end - lineStart))) {
            Fail(FetchFailure::Framing, "bad chunk");
            return false;
        }
    }
    // A whole chunk line, and the parser still waits: the last chunk's, whose
    // trailer section has not ended yet.
    if (pending.size() - (*framingLineEnd_ + 2) > kTrailerBytes) {
        Fail(FetchFailure::HeaderTooLarge, "trailer too large");
        return false;
    }
    return true;
}

// Interim answers already in the buffer are taken one after another without
// a read in between, so the header's time limit and a cancel from outside
// (which stops the context, but cannot interrupt a running step) are looked at
// before each of them too.
bool PageFetch::HeaderPhaseGoesOn()
{
    if (io_.stopped())
        return false;
    if (asio::steady_timer::clock_type::now() >= headerDeadline_) {
        Fail(FetchFailure::TimeLimit, "header time limit");
        return false;
    }
    return true;
}

std::size_t PageFetch::Put(asio::const_buffer bytes, error_code& error)
{
    try {
        return parser_->put(bytes, error);
    } catch (const std::length_error&) {
        // Beast keeps a header line's size in 16 bits and throws beyond that,
        // well below the limit on the whole header; a trailer line too.
        if (headerTaken_)
            trailerTooLarge_ = true;
        error = http::error::header_limit;
        return 0;
    }
}

// Beast insists on the blank between the status code and the reason, even
// where the reason is empty. A status line that ends right after its code is
// given to the parser with that blank, in a copy, and passed over in the
// buffer; the parser takes a start line on its own. The buffer starts with the
// answer's first line here: earlier answers (interim ones) have been consumed
// whole, and a redirect starts on a fresh connection.
bool PageFetch::RepairStatusLine()
{
    const auto bytes = buffer_.data();
    std::string_view start(static_cast<const char*>(bytes.data()), bytes.size());
    // One empty line before a status line is passed over, as a reader of a
    // start line should: some servers end an interim answer with one line end
    // too many.
    if (!emptyLineSkipped_) {
        if (start == "\r")
            return true;
        if (start.starts_with("\r\n")) {
            emptyLineSkipped_ = true;
            buffer_.consume(2);
            start.remove_prefix(2);
        }
    }
    if (start.size() < kBareStatusLine && start.find("\r\n") == std::string_view::npos)
        return true;
    statusLineChecked_ = true;
    if (!IsBareStatusLine(start))
        return true;
    std::array<char, kBareStatusLine + 1> repaired{};
    const auto code = start.substr(0, kBareStatusCodeEnd);
    std::copy(code.begin(), code.end(), repaired.begin());
    std::copy_n(" \r\n", 3, repaired.begin() + kBareStatusCodeEnd);
    error_code error;
    const std::size_t used = Put(asio::buffer(repaired), error);
    if (error && error != http::error::need_more) {
        FailAnswer(error);
        return false;
    }
    if (used != repaired.size()) {
        Fail(FetchFailure::Framing, "unreadable status line");
        return false;
    }
    buffer_.consume(kBareStatusLine);
    return true;
}

bool PageFetch::TakeHeader()
{
    headerTaken_ = true;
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
        NewParser();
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
        Fail(FetchFailure::BodyTooLarge, "body too large");
        return false;
    }
    parser_->body_limit(limits_.body);
    parser_->get().body().SetLimit(static_cast<std::size_t>(
        std::min<std::uint64_t>(limits_.body, std::numeric_limits<std::size_t>::max())));
    parser_->eager(true);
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
    const auto goOn = [this] {
        return !io_.stopped() && asio::steady_timer::clock_type::now() < headerDeadline_;
    };
    const auto stopped = [this] {
        if (!io_.stopped())
            Fail(FetchFailure::TimeLimit, "header time limit");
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
        return Fail(FetchFailure::RedirectLimit, "too many redirects");
    auto next = address_.Follow(location);
    if (!next)
        return Fail(FetchFailure::RedirectLimit, "unusable redirect location");
    address_ = std::move(*next);
    // The redirect's body is dropped together with its connection.
    stream_->close();
    Connect();
}

void PageFetch::NewParser()
{
    parser_.emplace();
    parser_->header_limit(kHeaderBytes);
    // The body's cap applies once the header shows the answer is the one kept:
    // a redirect's or a failing answer's length must not fail the fetch for the
    // wrong reason. PageBody keeps what arrives, not what is announced. (Beast
    // 1.74 compares the length with an empty limit as if it were zero, so
    // "none" has to be spelt as the largest value.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->on_chunk_header(chunkHeader_);
    headerTaken_ = false;
    statusLineChecked_ = false;
    emptyLineSkipped_ = false;
    chunkLineTooLong_ = false;
    trailerTooLarge_ = false;
    framingScanned_ = 0;
    framingLineEnd_.reset();
}

void PageFetch::Succeed(std::string body)
{
    result_ = std::move(body);
    End();
}

void PageFetch::Fail(FetchFailure failure, std::string text)
{
    error_ = {failure, std::move(text)};
    End();
}

void PageFetch::FailAnswer(const error_code& error)
{
    if (chunkLineTooLong_)
        return Fail(FetchFailure::HeaderTooLarge, "chunk line too long");
    if (trailerTooLarge_)
        return Fail(FetchFailure::HeaderTooLarge, "trailer too large");
    if (error == http::error::header_limit)
        return Fail(FetchFailure::HeaderTooLarge, "header too large");
    const char* text = nullptr;
    if (error == http::error::bad_version || error == http::error::bad_status ||
        error == http::error::bad_reason)
        text = "unreadable status line";
    else if (error == http::error::bad_field || error == http::error::bad_value ||
             error == http::error::bad_obs_fold || error == http::error::bad_line_ending)
        text = "malformed header line";
    else if (error == http::error::bad_content_length)
        text = "bad Content-Length";
    else if (error == http::error::bad_transfer_encoding)
        text = "bad Transfer-Encoding";
    else if (error == http::error::bad_chunk || error == http::error::bad_chunk_extension)
        text = "bad chunk";
    else if (error == http::error::partial_message)
        text = "answer cut short";
    else if (error == http::error::body_limit)
        return Fail(FetchFailure::BodyTooLarge, "body too large");
    if (text == nullptr)
        return Fail(FetchFailure::Framing, "malformed answer: " + error.message());
    Fail(FetchFailure::Framing, text);
}

void PageFetch::End()
{
    io_.stop();
}
