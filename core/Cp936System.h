#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The system's own code page 936 conversion, asked one character at a time
// while the encoder and decoder tables are built: the C library's iconv, or on
// Windows the system's code page functions. One source file per platform
// defines it; the rules for what the tables keep live in the tables.
class Cp936System final
{
public:
    // Throws std::runtime_error when the system has no code page 936.
    Cp936System();
    ~Cp936System();
    Cp936System(const Cp936System&) = delete;
    Cp936System& operator=(const Cp936System&) = delete;

    // The code page's own bytes for a code unit; nothing when it has none.
    std::optional<std::string> exact(char16_t unit) const;
    // What the system's standard conversion writes for a unit the code page
    // lacks: its look-alike, possibly several characters; nothing when it would
    // write the default character.
    std::optional<std::string> lookAlike(char16_t unit) const;
    // The code unit of one byte or one byte pair; nothing when the bytes are no
    // character.
    std::optional<char16_t> decode(std::string_view bytes) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
