#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// A file that rows are saved to, by one rule for every format. An existing
// file is replaced, not written over: the new content goes to a partial file
// of a short name of its own in the same folder, which takes the file's name
// in one step once whole, so a failed, abandoned or interrupted write (Ctrl-C,
// SIGTERM) leaves the old file as it was and nothing beside it. The file that
// takes its place keeps the old one's permissions (and owner and group where
// the user may set them); a new file gets the usual mode of a new file. A
// link is written through to the file it names and stays a link. A device or
// a pipe (/dev/null, a FIFO) is written in place, unless the format must seek.
// Refused, each with the system's reason: a folder, a file the user may not
// write, a folder the partial cannot be made in.
//
// Open, write to Stream(), then Commit(); destruction without a commit
// discards what was written.
class OutputFile final
{
public:
    // `path` in UTF-8. `seekable`: the format goes back over what it wrote
    // (a workbook), which only a file allows.
    OutputFile(std::string_view path, bool seekable);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // "" while all is well; otherwise why the file could not be opened or
    // the first write failed, as the system words it ("Permission denied",
    // "No space left on device").
    std::string Failure() const;

    // Where the content goes; a stream that takes nothing when the file is
    // not open or a write has failed.
    std::ostream& Stream();

    // Puts everything written in place: "" when done, otherwise the reason of
    // the first failure (Failure()'s, or the replacing's), and the old file
    // stands as it was. Once only.
    std::string Commit();

private:
    class Target;
    std::unique_ptr<Target> target_;
    std::string failure_;
    std::ostream refusing_{nullptr}; // a stream with no buffer takes nothing
};
