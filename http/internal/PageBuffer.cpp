#include "PageBuffer.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 32 * 1024 * 1024;

// Fresh memory is handed out a page at a time on first touch; for a body of
// many megabytes those faults cost more than the transfer, on virtual machines
// many times more. Large pages cut their number by a factor of 512.
void PreferLargePages([[maybe_unused]] char* data, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (size < 2 * kLargePage)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

// An empty string with room for `size` bytes, none of them touched yet.
std::string Reserved(std::size_t size)
{
    std::string block;
    block.reserve(size);
    PreferLargePages(block.data(), block.capacity());
    return block;
}

} // namespace

void PageBuffer::Append(const char* data, std::size_t size)
{
    size_ += size;
    while (size > 0) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity())
            blocks_.push_back(Reserved(std::clamp(size_, kFirstBlock, kLargestBlock)));
        std::string& block = blocks_.back();
        const std::size_t taken = std::min(size, block.capacity() - block.size());
        block.append(data, taken);
        data += taken;
        size -= taken;
    }
}

std::string PageBuffer::Take()
{
    std::string whole = Reserved(size_);
    for (const std::string& block : blocks_)
        whole += block;
    blocks_.clear();
    size_ = 0;
    return whole;
}
