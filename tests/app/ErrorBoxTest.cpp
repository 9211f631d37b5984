/*
 * Checks how an error thrown by an event or click handler becomes an error box, and that the
 * program carries on afterwards. For most of the tests init() replaces the box with a callback
 * that records caption and text in `shown`, so nothing waits for a user. The last test removes
 * that callback to inspect the real message box. Errors take two routes: escaping from an object's
 * event() during dispatch, or thrown inside RunHandler() by a widget's slot.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AnsiText.h"
#include "Application.h"
#include "HandlerGuard.h"
#include "SortKeys.h"
#include "WindowTestMain.h"

namespace {

struct Shown
{
    QString caption;
    QString text;
};

// An object whose event handler fails, as a handler meeting a bad cell does.
// (A plain object: Qt's own widget code is built without exceptions, so an
// error unwinding through its mouse handling would skip its clean-up; the
// window's handlers are run through RunHandler for that reason.)
class FailingObject final : public QObject
{
public:
    static constexpr QEvent::Type kFailing = QEvent::User;
    static constexpr QEvent::Type kWorking = static_cast<QEvent::Type>(QEvent::User + 1);

    // Counts kWorking events, which shows whether events still arrive after a failure.
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == kFailing)
            throw std::runtime_error("Cannot open clipboard");
        if (event->type() == kWorking) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class ErrorBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullStopRule_data();
    void fullStopRule();
    void escapedErrorReachesTheBoxAndTheProgramGoesOn();
    void handlerErrorIsShownWhereItsEventWasDispatched_data();
    void handlerErrorIsShownWhereItsEventWasDispatched();
    void boxIsAModalStopBoxWithOk();

private:
    std::vector<Shown> shown;
};

void ErrorBoxTest::init()
{
    // The test object serves all its tests, so records left by an earlier one would upset the
    // counts.
    shown.clear();
    TApplication::SetErrorBox([this](const QString& caption, const QString& text) {
        shown.push_back({caption, text});
    });
}

void ErrorBoxTest::cleanup()
{
    // The callback captures this object, so it is taken out again after each test. An empty
    // function brings back the built-in box.
    TApplication::SetErrorBox({});
}

// The rows pin down one comparison: a stop is added when the last byte is greater than '.', which
// is 0x2E. So ',' (0x2C) and the apostrophe (0x27) get none, while '/' (0x2F) and '5' (0x35) do.
void ErrorBoxTest::fullStopRule_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty message gets nothing") << QByteArray() << QByteArray();
    QTest::newRow("ends in a full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("ends in an exclamation mark") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("ends in a comma, below the stop") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("ends in a letter")
        << QByteArray("Cannot open clipboard") << QByteArray("Cannot open clipboard.");
    QTest::newRow("ends in an apostrophe")
        << QByteArray("'-' is not a valid integer value'") << QByteArray("'-' is not a valid integer value'");
    QTest::newRow("ends in a slash, just above the stop") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit") << QByteArray("code 5") << QByteArray("code 5.");
    // The last byte is 0xAA: 170 unsigned, but -86 as a signed char, which would fall below the
    // stop. The expected stop therefore needs an unsigned comparison.
    QTest::newRow("ends in a Chinese character")
        << QByteArray("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA") << QByteArray("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA.");
}

void ErrorBoxTest::fullStopRule()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    // The messages travel as QByteArray, since code page 936 bytes would not survive being read as
    // UTF-8.
    QCOMPARE(QByteArray::fromStdString(TApplication::ErrorBoxText(message.toStdString())), expected);
}

void ErrorBoxTest::escapedErrorReachesTheBoxAndTheProgramGoesOn()
{
    FailingObject target;

    // Both events are queued before either is delivered, so the second is waiting when the first
    // one throws. postEvent() takes ownership, hence the heap allocation.
    QCoreApplication::postEvent(&target, new QEvent(FailingObject::kFailing));
    QCoreApplication::postEvent(&target, new QEvent(FailingObject::kWorking));
    QCoreApplication::sendPostedEvents(&target);
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].caption, QStringLiteral("Velkor农牧场装饰助手"));
    QCOMPARE(shown[0].text, QStringLiteral("Cannot open clipboard."));
    // The program carries on: the event queued behind the failing one is handled.
    QCOMPARE(target.handled, 1);

    // sendEvent() delivers at once and does not take ownership, so an event on the stack will do.
    // This covers direct dispatch, and shows that a second error is reported too.
    QEvent again(FailingObject::kFailing);
    QCoreApplication::sendEvent(&target, &again);
    QCOMPARE(shown.size(), std::size_t{2});
}

void ErrorBoxTest::handlerErrorIsShownWhereItsEventWasDispatched_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("invalid integer from a sort") << 0 << QStringLiteral("'-' is not a valid integer value.");
    QTest::newRow("Chinese message") << 1 << QStringLiteral("无法打开.");
    // A thrown int carries no message, so the box still appears but its text is empty, without
    // even a stop.
    QTest::newRow("not a standard exception") << 2 << QString();
}

void ErrorBoxTest::handlerErrorIsShownWhereItsEventWasDispatched()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        // RunHandler() sits inside the slot, so the error is dealt with before control returns to
        // Qt's mouse handling.
        RunHandler([&] {
            // Counted before the throw, so a click whose handler fails still shows up in the
            // total.
            ++clicks;
            if (kind == 0)
                throw InvalidInteger("-");
            if (kind == 1)
                throw std::runtime_error("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA");
            throw 42;
        });
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click shows that the button still works after its handler has failed once.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0].text, expected);
    QCOMPARE(shown[0].caption, QStringLiteral("Velkor农牧场装饰助手"));
}

void ErrorBoxTest::boxIsAModalStopBoxWithOk()
{
    // Drops the recorder that init() installed, so that the real box opens.
    TApplication::SetErrorBox({});
    bool seen = false;
    // Queued before the error is raised, because the modal box blocks RunHandler() in its own
    // event loop. The timer fires inside that loop, while the box is open.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // On failure this returns from the lambda only, so `seen` stays false and the check at the
        // end reports it as well.
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // Qt's own text for the button, in Chinese like the rest of the interface.
        QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Velkor农牧场装饰助手"));
        QCOMPARE(box->text(), QStringLiteral("Cannot open clipboard."));
        QVERIFY(box->isModal());
        // Closing the box ends its event loop and lets RunHandler() return.
        box->button(QMessageBox::Ok)->click();
    });
    RunHandler([] { throw std::runtime_error("Cannot open clipboard"); });
    QVERIFY(seen);
}

VELKOR_WINDOW_TEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
