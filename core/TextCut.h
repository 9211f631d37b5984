#pragma once

// Small text helpers the catalogue readers are built from. Texts are code page
// 936 byte strings; positions and lengths count bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Returns the text between the first `start` marker and the first `end` marker
// behind it, and consumes `buffer` up to and including the end marker. A missing
// start marker returns "" and leaves the buffer alone; a missing end marker
// returns "" and removes the start marker plus end.size() - 1 further bytes.
// Markers never match on the trail byte of a double-byte character. The buffer
// is a view that only its front leaves, and the result a view into the same
// text: a catalogue is cut without copying it. Readers that cut with the same
// markers again and again prepare them once (MarkerCut.h, FieldCut.h).
std::string_view CutBetween(std::string_view& buffer, std::string_view start, std::string_view end);

// Replaces every occurrence of oldPattern (ASCII letters matched without regard
// to case, never starting on a trail byte), left to right, without rescanning
// replaced text. A zero byte ends the search.
std::string ReplaceText(std::string_view source, std::string_view oldPattern, std::string_view newPattern);

// The integer conversion used by the field conversions and the numeric sort
// keys: leading spaces, one sign, decimal or "$"/"x"/"0x" hexadecimal, nothing
// after the last digit, 32-bit range. The text ends at its first zero byte.
std::optional<std::int32_t> StrToInt(std::string_view text);

// Replaces every occurrence of `pattern` with nothing, as ReplaceText does,
// over the text's own bytes: what follows an occurrence moves forward, the
// bytes before the first stay where they are. Gives the text's new length.
std::size_t EraseTextInPlace(std::span<char> text, std::string_view pattern);

// Seconds to whole days as decimal text, or "-".
std::string ValidDays(std::string_view seconds);

// Room for any validity's days: "-2147483648" is 11 bytes.
using DaysText = std::array<char, 11>;

// The same, written into `room`; the view points there or at a fixed text.
std::string_view ValidDays(std::string_view seconds, DaysText& room);

// Type code to the type name shown in the list, or "-".
std::string FarmTypeName(std::string_view code);
std::string PastureTypeName(std::string_view code);

// The same as views of fixed texts, which live as long as the program.
std::string_view FarmTypeNameText(std::string_view code);
std::string_view PastureTypeNameText(std::string_view code);
