#pragma once

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Clipboard.h"

// The step that hands each format's memory to the clipboard, SetClipboardData
// itself unless a test stands in a refusal.
using ClipboardDataSetter = HANDLE(WINAPI*)(UINT format, HANDLE memory);

void PutOnClipboard(const std::string& ansi, ClipboardDataSetter setData);

// The window that opens the clipboard and owns what is placed there: a
// message-only window of the program's own, so that the copy does not depend
// on the main window's handle.
HWND ClipboardOwnerWindow();
