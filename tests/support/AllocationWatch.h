#pragma once

#include <cstddef>

// Linking velkor_allocation_watch into a program replaces the global
// operator new/delete with ones that remember the largest single request, so a
// test can tell whether some input made the code under test ask for a block
// larger than the input itself could justify, and the most memory held at
// once, so that it can tell whether many small blocks added up to too much.
namespace AllocationWatch {

// Starts a new watch: the largest request is forgotten, and the memory held
// now becomes the base the peak is counted from.
void Reset();
std::size_t Largest();
// The most memory held at once since Reset, beyond what was held then; every
// thread of the program counts.
std::size_t PeakAboveReset();

} // namespace AllocationWatch
