#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A zip archive written to a stream one entry at a time, each entry deflated by
// zlib as its bytes come, so that an entry of any size costs no more memory
// than a small one. Each entry's local header is written ahead of its data
// and given its checksum and sizes once the entry ends (the stream must allow
// seeking, as a regular file's does).
//
// An entry and the whole archive stay within 4 GiB, the classic zip format's
// limit: past it Failed() is set and Close() refuses, rather than writing the
// ZIP64 records that some readers still lack.
class ZipArchive final
{
public:
    // Writes from where `out` stands; `out` outlives the archive.
    explicit ZipArchive(std::ostream& out);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Starts an entry named `name` (a relative path with '/' separators),
    // compressed at zlib's `level` (1 fastest ... 9 smallest); ends the open
    // entry first.
    void Begin(std::string_view name, int level);
    void Write(std::string_view bytes);
    // Begin(), Write(), End() in one.
    void Add(std::string_view name, std::string_view bytes, int level);
    void End();

    // Ends the open entry, writes the central directory and flushes the
    // stream. True when all of it was written.
    bool Close();

    // A write failed, or the archive grew past the format's limit.
    bool Failed() const { return failed_; }
    bool TooLarge() const { return tooLarge_; }

private:
    struct Entry
    {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t headerOffset = 0;
        std::uint64_t dataOffset = 0; // where its deflated bytes start
    };
    struct Deflater;

    void Deflate(std::string_view bytes, bool finish);
    void FlushOut();
    void Put(std::string_view bytes);
    void CheckLimit(std::uint64_t value);

    std::ostream& file_;
    std::uint64_t start_ = 0;  // where the archive starts in the stream
    std::uint64_t offset_ = 0; // bytes written so far
    std::vector<Entry> entries_;
    std::unique_ptr<Deflater> deflater_; // the open entry's, if one is open
    std::vector<char> out_;              // deflated bytes on their way to the file
    std::size_t outUsed_ = 0;            // how many of out_ hold them
    bool failed_ = false;
    bool tooLarge_ = false;
    bool closed_ = false;
};
