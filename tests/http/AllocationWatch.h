#pragma once

#include <cstddef>

// Linking AllocationWatch.cpp into a test program replaces the global
// operator new/delete with ones that remember the largest single request, so a
// test can tell whether some input made the code under test ask for a block
// larger than the input itself could justify.
namespace AllocationWatch {

void Reset();
std::size_t Largest();

} // namespace AllocationWatch
