#pragma once

#include <cstdint>

// The most bytes one catalogue may hold, however it comes: a download's body,
// a file, a device, a pipe or standard input. No catalogue comes near it (a
// real one is about 1 MB); a source beyond it is no catalogue, and reading it
// would only fill the memory. velkor-catalogue's --max-size moves it for one
// run. The number is a macro only so that the help can print it as text.
#define VELKOR_CATALOGUE_LIMIT_MIB 512
#define VELKOR_LIMIT_TEXT_(number) #number
#define VELKOR_LIMIT_TEXT(number) VELKOR_LIMIT_TEXT_(number)
// "512M", as --max-size takes it.
#define VELKOR_CATALOGUE_LIMIT_TEXT VELKOR_LIMIT_TEXT(VELKOR_CATALOGUE_LIMIT_MIB) "M"

inline constexpr std::uint64_t kCatalogueLimit = std::uint64_t{VELKOR_CATALOGUE_LIMIT_MIB} << 20;
