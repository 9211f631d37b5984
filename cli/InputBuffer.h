#pragma once

#include <cstddef>
#include <string_view>

#include "LocalCatalogue.h"

// Memory for a whole catalogue read from a file or standard input, grown as
// the reading needs. It asks for large pages (AdviseLargePages): a 50 MB
// catalogue otherwise costs some 13,000 page faults, which on a virtual
// machine take several times longer than reading the bytes.
class InputBuffer final : public CatalogueMemory
{
public:
    InputBuffer() = default;
    ~InputBuffer();
    InputBuffer(InputBuffer&& other) noexcept;
    InputBuffer& operator=(InputBuffer&& other) noexcept;
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

    // Room for at least `capacity` bytes, the first `keep` of them kept.
    // Throws std::bad_alloc.
    char* Grow(std::size_t capacity, std::size_t keep) override;

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }

private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
};
