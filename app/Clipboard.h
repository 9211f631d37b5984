#pragma once

#include <string>

// Replaces the whole clipboard with one text given in the ANSI code page (936).
// Throws std::runtime_error("Cannot open clipboard") when the clipboard cannot
// be opened or does not take the text; the caller then shows no status.
// One source file per platform defines it: ClipboardWindows.cpp places the
// bytes themselves as CF_TEXT, with the text they show as CF_UNICODETEXT and
// Chinese (PRC) as CF_LOCALE beside them; ClipboardQt.cpp gives the desktop's
// Unicode clipboard the text they show.
void PutOnClipboard(const std::string& ansi);
