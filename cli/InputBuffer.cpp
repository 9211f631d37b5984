/*
 * Owns one block of raw memory that grows on request and passes from buffer to buffer by moving.
 * The block comes from mmap on Linux and from the standard allocator elsewhere; both need its
 * exact size to free it, so `data_` and `capacity_` must change together.
 */
#include "InputBuffer.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "LargePages.h"

namespace {

char* Allocate(std::size_t size)
{
#ifdef __linux__
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, not null.
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    AdviseLargePages(memory, size);
    return static_cast<char*>(memory);
#else
    return std::allocator<char>().allocate(size);
#endif
}

void Free(char* memory, std::size_t size) noexcept
{
#ifdef __linux__
    munmap(memory, size);
#else
    std::allocator<char>().deallocate(memory, size);
#endif
}

} // namespace

InputBuffer::~InputBuffer()
{
    Release();
}

InputBuffer::InputBuffer(InputBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0))
{}

InputBuffer& InputBuffer::operator=(InputBuffer&& other) noexcept
{
    // Without this check a self-move would free the block it is meant to keep.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

char* InputBuffer::Grow(std::size_t capacity, std::size_t keep)
{
    if (capacity <= capacity_)
        return data_;
    // Allocated before the old block is released, so a throw leaves the buffer as it was. `keep`
    // must not exceed the old capacity, and earlier pointers into the buffer end here.
    char* const grown = Allocate(capacity);
    if (keep != 0)
        std::memcpy(grown, data_, keep);
    Release();
    data_ = grown;
    capacity_ = capacity;
    return data_;
}

void InputBuffer::Release() noexcept
{
    if (data_ != nullptr)
        Free(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}
