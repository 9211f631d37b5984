#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Kept in a file of its own so that no caller sees new and delete inlined down
// to malloc and free.
namespace {

// Each block carries its size in front of it, so that delete knows what it
// gives back; the front keeps the block aligned as malloc's own.
constexpr std::size_t kFront = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                               : sizeof(std::size_t);

std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void RaiseTo(std::atomic<std::size_t>& mark, std::size_t value)
{
    std::size_t seen = mark.load(std::memory_order_relaxed);
    while (value > seen && !mark.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

} // namespace

void* operator new(std::size_t size)
{
    RaiseTo(largest, size);
    auto* block = static_cast<unsigned char*>(std::malloc(size + kFront));
    if (block == nullptr)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    RaiseTo(peak, held.fetch_add(size, std::memory_order_relaxed) + size);
    return block + kFront;
}

void operator delete(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(memory) - kFront;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    held.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void AllocationWatch::Reset()
{
    largest = 0;
    base = held.load();
    peak = base.load();
}

std::size_t AllocationWatch::Largest()
{
    return largest;
}

std::size_t AllocationWatch::PeakAboveReset()
{
    const std::size_t top = peak.load();
    const std::size_t from = base.load();
    return top > from ? top - from : 0;
}
