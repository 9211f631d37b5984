#include "Application.h"

#include <utility>

#include <QEventLoop>
#include <QHelpEvent>
#include <QIcon>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include "AnsiTextQt.h"
#include "ModelThread.h"
#include "Resources.h"

namespace {

// The platform's defaults until FormCreate sets the window's own.
int hintPause = 500;
int hintHidePause = 2500;

TApplication::ErrorBox& ReplacedErrorBox()
{
    static TApplication::ErrorBox box;
    return box;
}

void ShowModalErrorBox(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// Qt takes the wait before a tooltip from the application style.
class HintStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return hintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The title captions the application's message boxes. It is not set as the
    // display name: Qt would append that to every window caption on X11.
    setApplicationName(QStringLiteral("Velkor农牧场装饰助手"));
    setDesktopFileName(QStringLiteral("velkor-help"));
    setStyle(new HintStyle);
    LoadResources();
    // The interface is Chinese whatever the user's locale, Qt's own texts
    // (edit menus, the error box's button) included; installed before any
    // window exists, so every menu and box is built with them.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral(":/translations/qt_zh_CN.qm")))
        installTranslator(qtTexts);
    QIcon programIcon;
    for (const int size : {16, 24, 32, 48})
        programIcon.addFile(QStringLiteral(":/icons/program-%1.png").arg(size), QSize(size, size));
    setWindowIcon(programIcon);
}

TApplication::~TApplication()
{
    WaitForLoads();
}

// When the window goes, its loads' downloads are cancelled and their hand-offs
// dropped, so their workers end within moments, but each worker's end still
// comes back to this thread, which deletes it. A thread that ends while the
// application object is being torn down posts into an event queue and a
// dispatcher on their way out, and Qt wants every thread done before that
// object goes. A worker still busy after the grace period (converting a huge
// text) is left to the process's end, which nothing else waits for.
void TApplication::WaitForLoads()
{
    QTimer grace;
    grace.setSingleShot(true);
    grace.start(kLoadGrace);
    while (TModelThread::LiveCount() > 0 && grace.isActive())
        processEvents(QEventLoop::WaitForMoreEvents);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (event->type() == QEvent::ToolTip && showHint(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

// Shows the hint of the nearest widget that has one, for the application's own
// display time; Qt's own choice grows with the text's length.
bool TApplication::showHint(QObject* receiver, QEvent* event)
{
    if (!receiver->isWidgetType())
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    for (auto* widget = static_cast<QWidget*>(receiver); widget; widget = widget->parentWidget()) {
        if (!widget->toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, hintHidePause);
            return true;
        }
        if (widget->isWindow())
            break;
    }
    return false;
}

std::string TApplication::ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        std::string message;
        try {
            std::rethrow_exception(std::move(error));
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
        const QString caption = QApplication::applicationDisplayName();
        const QString text = FromAnsi(ErrorBoxText(message));
        if (ReplacedErrorBox())
            ReplacedErrorBox()(caption, text);
        else
            ShowModalErrorBox(caption, text);
    } catch (...) {
        // Reporting must not fail the dispatch it protects.
    }
}

TApplication::ErrorBox TApplication::SetErrorBox(ErrorBox box)
{
    return std::exchange(ReplacedErrorBox(), std::move(box));
}

void TApplication::SetHintTiming(int hintPauseMs, int hintHidePauseMs)
{
    hintPause = hintPauseMs;
    hintHidePause = hintHidePauseMs;
}

int TApplication::HintPause()
{
    return hintPause;
}

int TApplication::HintHidePause()
{
    return hintHidePause;
}
