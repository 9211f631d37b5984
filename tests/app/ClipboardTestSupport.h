#pragma once

#include <QString>

// The clipboard as another program would paste from it: the CF_TEXT bytes on
// Windows (read back through the code page) and its Unicode text and locale,
// the desktop clipboard's text elsewhere.
#ifdef _WIN32
#include <string>

#include "AnsiTextQt.h"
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
    return FromAnsi(ClipboardAnsiText());
}

// What a program that pastes Unicode reads: CF_UNICODETEXT, which Windows
// makes out of CF_TEXT when a copy puts none of its own.
inline QString ClipboardUnicodeText()
{
    if (!OpenClipboard(nullptr))
        return QStringLiteral("<clipboard busy>");
    QString text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            text = QString::fromUtf16(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The locale the clipboard's text is in (CF_LOCALE); 0 when it has none.
inline LCID ClipboardLocale()
{
    if (!OpenClipboard(nullptr))
        return 0;
    LCID locale = 0;
    if (HANDLE data = GetClipboardData(CF_LOCALE)) {
        if (const auto* value = static_cast<const LCID*>(GlobalLock(data))) {
            locale = *value;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return locale;
}

inline void SetClipboardText(const QString& text)
{
    PutOnClipboard(ToAnsi(text));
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
