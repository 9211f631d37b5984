#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "LocalCatalogue.h"

// A file's bytes as they stand; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The bytes of a file named by a UTF-8 path (说明.txt), which Windows opens by
// its wide name; "" when it cannot be read.
inline std::string ReadUtf8NamedFile(std::string_view path)
{
    return ReadFile(PathFromUtf8(path));
}

// Writes `text` as the whole of a file.
inline void WriteFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
