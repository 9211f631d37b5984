#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An answer's body while it arrives: blocks that grow with what has arrived,
// never with what the answer announces, joined into one text at the end. New
// blocks are never copied while they fill, so a large body is written to fresh
// memory only twice: once on arrival, once into the result.
class PageBuffer final
{
public:
    // The most the body will be allowed to hold: no block gets room beyond it.
    // Keeping to it is the parser's business.
    void SetLimit(std::size_t limit) { limit_ = limit; }
    void Append(const char* data, std::size_t size);
    std::size_t Size() const { return size_; }
    // The whole body as one text; the buffer is empty afterwards.
    std::string Take();

private:
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};
