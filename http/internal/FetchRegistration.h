#pragma once

namespace boost::asio {
class io_context;
}

class FetchCancel;

// Ties the io_context of one fetch in progress to the fetcher's FetchCancel,
// from construction to destruction: cancelling stops the context, and a
// context registered with a token already cancelled is stopped at once.
class FetchRegistration final
{
public:
    // Without a token (nullptr) nothing is registered.
    FetchRegistration(boost::asio::io_context& io, FetchCancel* cancel);
    ~FetchRegistration();
    FetchRegistration(const FetchRegistration&) = delete;
    FetchRegistration& operator=(const FetchRegistration&) = delete;

private:
    friend class FetchCancel;

    void Stop() noexcept;

    boost::asio::io_context& io_;
    FetchCancel* const cancel_;
    FetchRegistration* previous_ = nullptr;
    FetchRegistration* next_ = nullptr;
};
