// The window's Windows pieces against the system itself: the copy commands'
// CF_TEXT bytes, a clipboard that another program holds or that refuses the
// text, and the community link through the shell's "open".

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueRow.h"
#include "ClipboardTestSupport.h"
#include "ClipboardWindows.h"
#include "ListTestSupport.h"
#include "RzStatusPane.h"
#include "Unit2.h"
#include "WindowTestMain.h"

namespace {

CatalogueRow Row(std::string id, std::string suit, std::string item)
{
    return CatalogueRow{{std::move(id), std::move(suit), "type", std::move(item), "1", "1", "30"}};
}

// Another program's hold on the clipboard: a thread of its own opens it and
// keeps it open until the object goes.
class ClipboardHolder final
{
public:
    ClipboardHolder()
        : thread_([this] {
              const bool opened = OpenClipboard(nullptr) != 0;
              std::unique_lock lock(mutex_);
              opened_ = opened;
              state_ = State::Holding;
              changed_.notify_all();
              changed_.wait(lock, [this] { return state_ == State::Releasing; });
              if (opened)
                  CloseClipboard();
          })
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ == State::Holding; });
    }
    ~ClipboardHolder()
    {
        {
            const std::lock_guard lock(mutex_);
            state_ = State::Releasing;
        }
        changed_.notify_all();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool holds() const
    {
        const std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    enum class State
    {
        Starting,
        Holding,
        Releasing
    };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Starting;
    bool opened_ = false;
    std::thread thread_;
};

HANDLE WINAPI RefuseClipboardData(UINT, HANDLE)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

} // namespace

class WindowsPlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesPlaceTheCellBytesAsText();
    void aClipboardHeldElsewhereGivesTheErrorBoxAndNoStatus();
    void aRefusedTextGivesTheSameError();
    void openLinkHandsTheAddressToTheShell();

private:
    void selectRow(int position);

    std::unique_ptr<TForm2> form;
    QStringList shown;
};

void WindowsPlatformTest::init()
{
    ResetViewFlags();
    CollectErrorBoxes(shown);
    SetClipboardText(QStringLiteral("before"));
    form = std::make_unique<TForm2>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->AppendRow(Row("10001", Utf8ToAnsi("农场套装"), Utf8ToAnsi("稻草人·秋")));
    form->AppendRow(Row("10002", "other", "other"));
}

void WindowsPlatformTest::cleanup()
{
    form.reset();
    TApplication::SetErrorBox({});
    TForm2::SetLinkOpener({});
}

void WindowsPlatformTest::selectRow(int position)
{
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(position, 0),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
}

// The bytes of the cell, code page 936 as the list holds them, and nothing
// converted on the way.
void WindowsPlatformTest::copiesPlaceTheCellBytesAsText()
{
    selectRow(0);
    form->N2Click();
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()),
             QByteArray::fromStdString(Utf8ToAnsi("农场套装")));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("套装名称(农场套装)已经复制到剪贴板"));
    form->N3Click();
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()),
             QByteArray::fromStdString(Utf8ToAnsi("稻草人·秋")));
    form->ListView1DblClick();
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()), QByteArray("10001"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("ID(10001)已经复制到剪贴板"));
    QVERIFY(IsClipboardFormatAvailable(CF_TEXT));
    QCOMPARE(shown, QStringList{});
}

// Through the menu item's binding, where an escaping error reaches the box.
void WindowsPlatformTest::aClipboardHeldElsewhereGivesTheErrorBoxAndNoStatus()
{
    selectRow(1);
    {
        const ClipboardHolder holder;
        QVERIFY(holder.holds());
        form->N2->trigger();
        QCOMPARE(shown, QStringList{QStringLiteral("Cannot open clipboard.")});
        QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
    }
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
    // Once it is free again, the same command goes through.
    form->N2->trigger();
    QCOMPARE(ClipboardText(), QStringLiteral("other"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("套装名称(other)已经复制到剪贴板"));
}

// After EmptyClipboard the text is gone; a refusal to take the new one must
// still reach the user as the error box, never as a success status.
void WindowsPlatformTest::aRefusedTextGivesTheSameError()
{
    try {
        PutOnClipboard("10001", &RefuseClipboardData);
        QFAIL("a refused text was reported as copied");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot open clipboard"));
    }
    // The clipboard was closed on the way out and takes the next text.
    PutOnClipboard("10003");
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()), QByteArray("10003"));
}

// The shell's "open" of a batch file, standing in for a web address: the
// file runs and leaves its mark, so the address reached ShellExecuteA.
void WindowsPlatformTest::openLinkHandsTheAddressToTheShell()
{
    // An ASCII path: the address goes to the shell in the ANSI code page, and
    // the default temporary name would carry the program's Chinese title.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velkor-open-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString mark = QDir::toNativeSeparators(dir.filePath(QStringLiteral("opened.txt")));
    const QString script = dir.filePath(QStringLiteral("open.bat"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("@echo opened> \"%1\"\r\n").arg(mark).toLocal8Bit());
    file.close();

    TForm2::SetLinkOpener({});
    form->OpenLink(QDir::toNativeSeparators(script).toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20000);
}

VELKOR_WINDOW_TEST_MAIN(WindowsPlatformTest)

#include "WindowsPlatformTest.moc"
