#pragma once

#include <string>
#include <string_view>

class QString;

// The crossing between the program's code page 936 bytes (catalogue cells,
// captions, addresses) and Qt's text, one function each way (AnsiText.h).

// Bytes that form no code page 936 character show as U+FFFD.
QString FromAnsi(std::string_view ansi);

// "" when the text holds a character that code page 936 lacks.
std::string ToAnsi(const QString& text);
