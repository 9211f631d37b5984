#include "PageFetch.h"

#include "CookieStore.h"

#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <limits>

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
constexpr std::size_t kReadSize = 256 * 1024;

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

std::string_view View(boost::beast::string_view text)
{
    return {text.data(), text.size()};
}

} // namespace

PageFetch::PageFetch(asio::io_context& io, CookieStore& cookies, const HttpLimits& limits)
    : io_(io), cookies_(cookies), limits_(limits), resolver_(io), connectTimer_(io)
{}

std::optional<std::string> PageFetch::Run(const HttpAddress& address)
{
    address_ = address;
    Connect();
    io_.run();
    return std::move(result_);
}

void PageFetch::Connect()
{
    // Also catches a redirect to another scheme, https among them.
    if (!address_.IsHttp())
        return End();
    // The system's lookup cannot be interrupted, so its time limit stops the
    // whole context rather than waiting for the resolver to give up.
    connectTimer_.expires_after(limits_.connect);
    connectTimer_.async_wait([this](const error_code& error) {
        if (!error)
            End();
    });
    resolving_ = true;
    resolver_.async_resolve(address_.HostToResolve(), std::to_string(address_.port),
                            tcp::resolver::numeric_service,
                            [this](const error_code& error, const tcp::resolver::results_type& endpoints) {
                                resolving_ = false;
                                OnResolved(error, endpoints);
                            });
}

void PageFetch::OnResolved(const error_code& error, const tcp::resolver::results_type& endpoints)
{
    if (error)
        return End();
    stream_.emplace(io_);
    stream_->async_connect(endpoints, [this](const error_code& connectError, const tcp::endpoint&) {
        OnConnected(connectError);
    });
}

void PageFetch::OnConnected(const error_code& error)
{
    if (error)
        return End();
    connectTimer_.cancel();

    // Fields go out in the order they are set, and Beast adds none of its own
    // to a GET without body.
    request_ = {};
    request_.method(http::verb::get);
    request_.target(address_.target);
    request_.version(11);
    request_.set(http::field::content_type, "application/x-www-form-urlencoded");
    request_.set(http::field::host, address_.HostField());
    request_.set(http::field::accept, "text/html, */*");
    request_.set(http::field::accept_encoding, "identity");
    request_.set(http::field::user_agent, kUserAgent);
    if (const std::string cookie = cookies_.HeaderFor(address_.host, address_.Path()); !cookie.empty())
        request_.set(http::field::cookie, cookie);

    stream_->expires_after(limits_.idle);
    http::async_write(*stream_, request_,
                      [this](const error_code& writeError, std::size_t) { OnWritten(writeError); });
}

void PageFetch::OnWritten(const error_code& error)
{
    if (error)
        return End();
    headerDeadline_ = asio::steady_timer::clock_type::now() + limits_.header;
    buffer_.clear();
    NewParser();
    ReadMore();
}

void PageFetch::ReadMore()
{
    const auto now = asio::steady_timer::clock_type::now();
    auto expiry = now + limits_.idle;
    if (!headerTaken_) {
        // Checked here too: a server that keeps sending never lets a read time out.
        if (now >= headerDeadline_)
            return End();
        expiry = std::min(expiry, headerDeadline_);
    }
    stream_->expires_at(expiry);
    stream_->async_read_some(buffer_.prepare(kReadSize),
                             [this](const error_code& error, std::size_t bytes) { OnRead(error, bytes); });
}

void PageFetch::OnRead(const error_code& error, std::size_t bytes)
{
    if (error == asio::error::eof) {
        // The end of the connection ends a body without length; anywhere else
        // the answer was cut short.
        error_code parseError;
        if (!parser_->got_some())
            return End();
        parser_->put_eof(parseError);
        if (parseError)
            return End();
        return Parse();
    }
    if (error)
        return End();
    buffer_.commit(bytes);
    Parse();
}

void PageFetch::Parse()
{
    for (;;) {
        if (parser_->is_header_done() && !headerTaken_) {
            if (!TakeHeader())
                return;
            continue;
        }
        if (parser_->is_done())
            return Succeed(parser_->get().body().Take());
        if (buffer_.size() == 0)
            return ReadMore();

        error_code error;
        const std::size_t used = parser_->put(buffer_.data(), error);
        buffer_.consume(used);
        if (error == http::error::need_more)
            return ReadMore();
        if (error)
            return End();
        if (used == 0 && !parser_->is_done() && (headerTaken_ || !parser_->is_header_done()))
            return ReadMore();
    }
}

bool PageFetch::TakeHeader()
{
    headerTaken_ = true;
    StoreCookies();
    const auto& answer = parser_->get();
    const unsigned status = answer.result_int();

    if (status / 100 == 1) {
        // An interim answer: the real one follows on the same connection and
        // within the same header time limit. No protocol switch is offered.
        if (status == 101) {
            End();
            return false;
        }
        NewParser();
        return true;
    }
    if (const auto location = answer.find(http::field::location); location != answer.end()) {
        Redirect(View(location->value()));
        return false;
    }
    if (status / 100 != 2) {
        // A failing status, and a redirect status that names no place to go.
        End();
        return false;
    }
    parser_->eager(true);
    return true;
}

void PageFetch::StoreCookies()
{
    const auto& answer = parser_->get();
    const std::string_view path = address_.Path();
    for (auto [it, end] = answer.equal_range(http::field::set_cookie); it != end; ++it)
        cookies_.Store(View(it->value()), address_.host, path);
    for (auto [it, end] = answer.equal_range(http::field::set_cookie2); it != end; ++it)
        cookies_.Store2(View(it->value()), address_.host, path);
}

void PageFetch::Redirect(std::string_view location)
{
    if (++redirects_ >= kRedirectLimit)
        return End();
    auto next = address_.Follow(location);
    if (!next)
        return End();
    address_ = std::move(*next);
    // The redirect's body is dropped together with its connection.
    stream_->close();
    Connect();
}

void PageFetch::NewParser()
{
    parser_.emplace();
    parser_->header_limit(kHeaderBytes);
    // No size limit of our own; PageBody keeps what arrives, not what is
    // announced. (Beast 1.74 compares the length with an empty limit as if it
    // were zero, so "none" has to be spelt as the largest value.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    headerTaken_ = false;
}

void PageFetch::Succeed(std::string body)
{
    result_ = std::move(body);
    End();
}

void PageFetch::End()
{
    io_.stop();
}
