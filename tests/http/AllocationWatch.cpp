#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Kept in a file of its own so that no caller sees new and delete inlined down
// to malloc and free.
namespace {
std::atomic<std::size_t> largest{0};
}

void* operator new(std::size_t size)
{
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void AllocationWatch::Reset()
{
    largest = 0;
}

std::size_t AllocationWatch::Largest()
{
    return largest;
}
