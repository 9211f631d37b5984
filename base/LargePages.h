#pragma once

#include <cstddef>

// Asks for the whole large pages within [data, data + size) to be backed by
// large pages (transparent huge pages on Linux; elsewhere nothing happens).
// Fresh memory is handed out a page at a time on first touch: for a buffer of
// many megabytes those faults cost more than filling it, on virtual machines
// many times more, and large pages cut their number by a factor of 512. Only
// advice: without it the buffer works the same, just slower.
void AdviseLargePages(void* data, std::size_t size) noexcept;
