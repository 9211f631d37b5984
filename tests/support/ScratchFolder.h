#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary one for a test's or a
// benchmark's files, named `prefix` and a random number, removed with all it
// holds when the object goes.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(path_);
    }

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // `name` in UTF-8, as the tests' literals are; a narrow path would be read
    // in the ANSI code page on Windows.
    std::filesystem::path File(const std::string& name) const
    {
        return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
    }

private:
    std::filesystem::path path_;
};
