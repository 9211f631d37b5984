#include "ZipArchive.h"

#include <limits>

#include <zlib.h>

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
// Version 2.0: deflate, the least a reader must understand.
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDeflated = 8;
// Every entry dated 1980-01-01 00:00, the format's first day: the same rows
// make the same file.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
// Where a local header's checksum and sizes sit, filled in once its entry ends.
constexpr std::uint64_t kLocalSizesOffset = 14;
constexpr std::uint64_t kClassicLimit = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max();
// zlib's output goes to the file in blocks of this size.
constexpr std::size_t kOutBlock = 256 * 1024;

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutZeros(std::string& out, std::size_t count)
{
    out.append(count, '\0');
}

} // namespace

struct ZipArchive::Deflater
{
    z_stream stream{};
    bool ready = false;

    explicit Deflater(int level)
    {
        // Raw deflate: the zip headers carry the checksum zlib's wrapper would.
        ready = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

ZipArchive::ZipArchive(std::ostream& out) : file_(out)
{
    // Offsets count from where the archive starts; a stream that cannot tell
    // where it stands cannot be sought back to a header either.
    const std::streamoff start = file_.tellp();
    failed_ = !file_ || start < 0;
    start_ = failed_ ? 0 : static_cast<std::uint64_t>(start);
    out_.resize(kOutBlock);
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::CheckLimit(std::uint64_t value)
{
    if (value > kClassicLimit) {
        tooLarge_ = true;
        failed_ = true;
    }
}

void ZipArchive::Put(std::string_view bytes)
{
    if (failed_)
        return;
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    offset_ += bytes.size();
    failed_ = !file_;
    CheckLimit(offset_);
}

void ZipArchive::Begin(std::string_view name, int level)
{
    End();
    if (failed_)
        return;
    if (entries_.size() == kMaxEntries) {
        tooLarge_ = failed_ = true;
        return;
    }
    deflater_ = std::make_unique<Deflater>(level);
    if (!deflater_->ready) {
        failed_ = true;
        return;
    }
    Entry& entry = entries_.emplace_back();
    entry.name = name;
    entry.headerOffset = offset_;

    std::string header;
    PutLittleEndian(header, kLocalHeaderSignature, 4);
    PutLittleEndian(header, kVersion, 2);
    PutLittleEndian(header, 0, 2); // flags: sizes in the header, a name in ASCII
    PutLittleEndian(header, kDeflated, 2);
    PutLittleEndian(header, kDosTime, 2);
    PutLittleEndian(header, kDosDate, 2);
    PutZeros(header, 12); // checksum and sizes, filled in by End()
    PutLittleEndian(header, name.size(), 2);
    PutLittleEndian(header, 0, 2); // no extra field
    header += name;
    Put(header);
    entry.dataOffset = offset_;
}

void ZipArchive::Write(std::string_view bytes)
{
    if (failed_ || deflater_ == nullptr || bytes.empty())
        return;
    Entry& entry = entries_.back();
    // zlib counts in 32 bits; hand it the bytes in pieces it can count.
    constexpr std::size_t kPiece = 1u << 30;
    for (std::size_t at = 0; at < bytes.size() && !failed_; at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        entry.crc = static_cast<std::uint32_t>(
            crc32(entry.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
        entry.size += piece.size();
        CheckLimit(entry.size);
        Deflate(piece, false);
    }
}

void ZipArchive::Deflate(std::string_view bytes, bool finish)
{
    z_stream& stream = deflater_->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        if (failed_)
            return;
        stream.next_out = reinterpret_cast<Bytef*>(out_.data() + outUsed_);
        stream.avail_out = static_cast<uInt>(out_.size() - outUsed_);
        const int result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        outUsed_ = out_.size() - stream.avail_out;
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        if (outUsed_ == out_.size()) {
            FlushOut();
            continue;
        }
        // Output room was left over: zlib took all the input it was given,
        // and when finishing, wrote its last block.
        if (!finish || result == Z_STREAM_END)
            return;
        failed_ = true; // finishing with room to spare, yet no end
        return;
    }
}

void ZipArchive::FlushOut()
{
    Put(std::string_view(out_.data(), outUsed_));
    outUsed_ = 0;
}

void ZipArchive::End()
{
    if (deflater_ == nullptr)
        return;
    Deflate({}, true);
    deflater_.reset();
    FlushOut();
    Entry& entry = entries_.back();
    entry.compressedSize = offset_ - entry.dataOffset;
    if (failed_)
        return;

    std::string sizes;
    PutLittleEndian(sizes, entry.crc, 4);
    PutLittleEndian(sizes, entry.compressedSize, 4);
    PutLittleEndian(sizes, entry.size, 4);
    file_.seekp(static_cast<std::streamoff>(start_ + entry.headerOffset + kLocalSizesOffset));
    file_.write(sizes.data(), static_cast<std::streamsize>(sizes.size()));
    file_.seekp(static_cast<std::streamoff>(start_ + offset_));
    failed_ = !file_;
}

void ZipArchive::Add(std::string_view name, std::string_view bytes, int level)
{
    Begin(name, level);
    Write(bytes);
    End();
}

bool ZipArchive::Close()
{
    if (closed_)
        return !failed_;
    closed_ = true;
    End();
    const std::uint64_t directoryOffset = offset_;
    std::string directory;
    for (const Entry& entry : entries_) {
        PutLittleEndian(directory, kCentralHeaderSignature, 4);
        PutLittleEndian(directory, kVersion, 2); // made by: MS-DOS attributes, version 2.0
        PutLittleEndian(directory, kVersion, 2);
        PutLittleEndian(directory, 0, 2);
        PutLittleEndian(directory, kDeflated, 2);
        PutLittleEndian(directory, kDosTime, 2);
        PutLittleEndian(directory, kDosDate, 2);
        PutLittleEndian(directory, entry.crc, 4);
        PutLittleEndian(directory, entry.compressedSize, 4);
        PutLittleEndian(directory, entry.size, 4);
        PutLittleEndian(directory, entry.name.size(), 2);
        PutZeros(directory, 2 + 2 + 2 + 2 + 4); // extra, comment, disk, attributes
        PutLittleEndian(directory, entry.headerOffset, 4);
        directory += entry.name;
    }
    Put(directory);
    std::string end;
    PutLittleEndian(end, kEndSignature, 4);
    PutZeros(end, 4); // this disk, the directory's disk
    PutLittleEndian(end, entries_.size(), 2);
    PutLittleEndian(end, entries_.size(), 2);
    PutLittleEndian(end, directory.size(), 4);
    PutLittleEndian(end, directoryOffset, 4);
    PutLittleEndian(end, 0, 2); // no comment
    Put(end);
    file_.flush();
    failed_ = failed_ || !file_;
    return !failed_;
}
