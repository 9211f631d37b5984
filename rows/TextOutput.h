#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// What the text formats share: their output gathered in a buffer of its own
// and handed to the stream in large pieces, and a catalogue cell made UTF-8.
class TextOutput
{
public:
    // `out` outlives the output.
    explicit TextOutput(std::ostream& out);

    // Where the text goes; RowDone() after each row hands it on once enough
    // has gathered.
    std::string& Text() { return buffer_; }
    void RowDone();
    // Hands on the rest and flushes the stream: "" once all of it is written,
    // otherwise the failure's line.
    std::string Finish();

private:
    void Drain();

    std::ostream& out_;
    std::string buffer_;
};

// A catalogue cell (code page 936) as UTF-8: `ansi` itself when it is ASCII,
// as most cells (numbers) are, which code page 936 keeps as they are; else
// its conversion, held in `converted`.
std::string_view CatalogueCellUtf8(std::string_view ansi, std::string& converted);
