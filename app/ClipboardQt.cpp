#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "AnsiText.h"

void PutOnClipboard(const std::string& ansi)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(AnsiToUtf8(ansi)));
}
