#pragma once

#include <cstdint>

namespace boost::asio {
class io_context;
}

// Ties the io_context of one fetch in progress to TMyHttp::CancelAll, from
// construction to destruction. CancelAll stops every registered context, and
// also one whose fetch began before the call but registers after it.
class FetchRegistration final
{
public:
    // Read when the fetch begins, before its context exists.
    static std::uint64_t CurrentGeneration();
    static void CancelAll();

    FetchRegistration(boost::asio::io_context& io, std::uint64_t generationAtStart);
    ~FetchRegistration();
    FetchRegistration(const FetchRegistration&) = delete;
    FetchRegistration& operator=(const FetchRegistration&) = delete;

private:
    boost::asio::io_context& io_;
    FetchRegistration* previous_ = nullptr;
    FetchRegistration* next_ = nullptr;
};
