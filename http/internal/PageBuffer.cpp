#include "PageBuffer.h"

#include <algorithm>

#include "LargePages.h"

namespace {

constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 32 * 1024 * 1024;

// An empty string with room for `size` bytes, none of them touched yet. For a
// body of many megabytes the page faults of first touch cost more than the
// transfer, so the room asks for large pages.
std::string Reserved(std::size_t size)
{
    std::string block;
    block.reserve(size);
    AdviseLargePages(block.data(), block.capacity());
    return block;
}

} // namespace

void PageBuffer::Append(const char* data, std::size_t size)
{
    size_ += size;
    while (size > 0) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            const std::size_t held = size_ - size;
            const std::size_t allowed = limit_ > held ? limit_ - held : 0;
            const std::size_t room = std::min(std::clamp(size_, kFirstBlock, kLargestBlock), allowed);
            blocks_.push_back(Reserved(std::max(room, size)));
        }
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
