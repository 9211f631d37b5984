#pragma once

#include <QString>

// The clipboard as another program would paste from it: the CF_TEXT bytes on
// Windows (read back through the code page), the desktop clipboard's text
// elsewhere.
#ifdef _WIN32
#include <string>

#include "AnsiText.h"
#include "ClipboardWindows.h"

inline std::string ClipboardAnsiText()
{
    if (!OpenClipboard(nullptr))
        return "<clipboard busy>";
    std::string bytes;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
            bytes = text;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

inline QString ClipboardText()
{
    return QString::fromStdString(AnsiToUtf8(ClipboardAnsiText()));
}

inline void SetClipboardText(const QString& text)
{
    PutOnClipboard(Utf8ToAnsi(text.toStdString()));
}
#else
#include <QClipboard>
#include <QGuiApplication>

inline QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

inline void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
#endif
