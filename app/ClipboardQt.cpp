/*
 * Decodes the bytes first, since Qt's clipboard takes Unicode text.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "AnsiTextQt.h"

void PutOnClipboard(const std::string& ansi)
{
    QGuiApplication::clipboard()->setText(FromAnsi(ansi));
}
