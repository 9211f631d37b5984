#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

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

// A control whose press handler fails, as a handler meeting a bad cell does.
class FailingWidget final : public QWidget
{
public:
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("Cannot open clipboard"); }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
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
    shown.clear();
    TApplication::SetErrorBox([this](const QString& caption, const QString& text) { shown.push_back({caption, text}); });
}

void ErrorBoxTest::cleanup()
{
    TApplication::SetErrorBox({});
}

void ErrorBoxTest::fullStopRule_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty message gets nothing") << QByteArray() << QByteArray();
    QTest::newRow("ends in a full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("ends in an exclamation mark") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("ends in a comma, below the stop") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("ends in a letter") << QByteArray("Cannot open clipboard") << QByteArray("Cannot open clipboard.");
    QTest::newRow("ends in an apostrophe") << QByteArray("'-' is not a valid integer value'")
                                          << QByteArray("'-' is not a valid integer value'");
    QTest::newRow("ends in a slash, just above the stop") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit") << QByteArray("code 5") << QByteArray("code 5.");
    QTest::newRow("ends in a Chinese character") << QByteArray("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA")
                                                 << QByteArray("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA.");
}

void ErrorBoxTest::fullStopRule()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(TApplication::ErrorBoxText(message.toStdString())), expected);
}

void ErrorBoxTest::escapedErrorReachesTheBoxAndTheProgramGoesOn()
{
    FailingWidget widget;
    widget.resize(50, 50);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].caption, QStringLiteral("Velkor农牧场装饰助手"));
    QCOMPARE(shown[0].text, QStringLiteral("Cannot open clipboard."));

    // The program carries on: the next events are handled as usual.
    QTest::keyClick(&widget, Qt::Key_A);
    QCOMPARE(widget.keys, 1);
    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(shown.size(), std::size_t{2});
}

void ErrorBoxTest::handlerErrorIsShownWhereItsEventWasDispatched_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("invalid integer from a sort") << 0 << QStringLiteral("'-' is not a valid integer value.");
    QTest::newRow("Chinese message") << 1 << QStringLiteral("无法打开.");
    QTest::newRow("not a standard exception") << 2 << QString();
}

void ErrorBoxTest::handlerErrorIsShownWhereItsEventWasDispatched()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        RunHandler([&] {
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
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0].text, expected);
    QCOMPARE(shown[0].caption, QStringLiteral("Velkor农牧场装饰助手"));
}

void ErrorBoxTest::boxIsAModalStopBoxWithOk()
{
    TApplication::SetErrorBox({});
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->windowTitle(), QStringLiteral("Velkor农牧场装饰助手"));
        QCOMPARE(box->text(), QStringLiteral("Cannot open clipboard."));
        QVERIFY(box->isModal());
        box->button(QMessageBox::Ok)->click();
    });
    RunHandler([] { throw std::runtime_error("Cannot open clipboard"); });
    QVERIFY(seen);
}

VELKOR_WINDOW_TEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
