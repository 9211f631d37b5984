/*
 * Both directions pass through UTF-8, the form AnsiText.h and QString share.
 */
#include "AnsiTextQt.h"

#include <QString>

#include "AnsiText.h"

QString FromAnsi(std::string_view ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string ToAnsi(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}
