// The window's Windows pieces against the system itself: the copy commands'
// CF_TEXT bytes and Unicode text, a clipboard that another program holds or
// that refuses the copy, and the community link through the shell's "open".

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
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueRow.h"
#include "ClipboardTestSupport.h"
#include "ClipboardWindows.h"
#include "ListView.h"
#include "RzStatusPane.h"
#include "TestRows.h"
#include "Unit2.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

namespace {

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

// A clipboard that refuses one format and takes the others.
template <UINT refused> HANDLE WINAPI RefuseClipboardData(UINT format, HANDLE memory)
{
    if (format != refused)
        return SetClipboardData(format, memory);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

ClipboardDataSetter RefusingSetter(UINT refused)
{
    switch (refused) {
    case CF_TEXT:
        return &RefuseClipboardData<CF_TEXT>;
    case CF_UNICODETEXT:
        return &RefuseClipboardData<CF_UNICODETEXT>;
    default:
        return &RefuseClipboardData<CF_LOCALE>;
    }
}

constexpr LCID kChinesePrc = 0x0804;
constexpr WORD kEnglishUs = 0x0409;

WORD InputLanguage()
{
    return LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
}

} // namespace

class WindowsPlatformTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void copiesPlaceTheCellBytesAsText();
    void copiesPasteAsChineseUnderAnEnglishInputLanguage();
    void aClipboardHeldElsewhereGivesTheErrorBoxAndNoStatus();
    void aRefusedFormatGivesTheSameError_data();
    void aRefusedFormatGivesTheSameError();
    void openLinkHandsTheAddressToTheShell();

private:
    void windowShown() override;
    void selectRow(int position);
};

void WindowsPlatformTest::windowShown()
{
    SetClipboardText(QStringLiteral("before"));
    form->AppendRow(
        MakeRow({.id = "10001", .suitSeries = Utf8ToAnsi("农场套装"), .itemName = Utf8ToAnsi("稻草人·秋")}));
    form->AppendRow(MakeRow({.id = "10002", .suitSeries = "other", .itemName = "other"}));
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
}

// Windows makes Unicode out of CF_TEXT with the code page of the input
// language active at the copy: under an English keyboard the Chinese names
// would paste as mojibake, unless the copy brings its own Unicode text.
void WindowsPlatformTest::copiesPasteAsChineseUnderAnEnglishInputLanguage()
{
    const HKL previous = GetKeyboardLayout(0);
    const auto restore = qScopeGuard([previous] { ActivateKeyboardLayout(previous, 0); });
    QVERIFY(LoadKeyboardLayoutW(L"00000409", KLF_ACTIVATE) != nullptr);
    QCOMPARE(InputLanguage(), kEnglishUs);

    selectRow(0);
    form->N2Click();
    QCOMPARE(ClipboardUnicodeText(), QStringLiteral("农场套装"));
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()),
             QByteArray::fromStdString(Utf8ToAnsi("农场套装")));
    QCOMPARE(ClipboardLocale(), kChinesePrc);
    form->N3Click();
    QCOMPARE(ClipboardUnicodeText(), QStringLiteral("稻草人·秋"));
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()),
             QByteArray::fromStdString(Utf8ToAnsi("稻草人·秋")));
    QCOMPARE(ClipboardLocale(), kChinesePrc);
    form->ListView1DblClick();
    QCOMPARE(ClipboardUnicodeText(), QStringLiteral("10001"));
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()), QByteArray("10001"));
}

// Through the menu item's binding, where an escaping error reaches the box.
void WindowsPlatformTest::aClipboardHeldElsewhereGivesTheErrorBoxAndNoStatus()
{
    selectRow(1);
    {
        const ClipboardHolder holder;
        QVERIFY(holder.holds());
        form->N2->trigger();
        QCOMPARE(takeErrorBoxes(), QStringList{QStringLiteral("Cannot open clipboard.")});
        QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
    }
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
    // Once it is free again, the same command goes through.
    form->N2->trigger();
    QCOMPARE(ClipboardText(), QStringLiteral("other"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("套装名称(other)已经复制到剪贴板"));
}

// After EmptyClipboard the old text is gone; a refusal of any of the copy's
// formats must still reach the user as the error box, never as a success
// status, and leaves no half of the copy on the clipboard.
void WindowsPlatformTest::aRefusedFormatGivesTheSameError_data()
{
    QTest::addColumn<uint>("refused");
    QTest::newRow("text") << uint{CF_TEXT};
    QTest::newRow("Unicode text") << uint{CF_UNICODETEXT};
    QTest::newRow("locale") << uint{CF_LOCALE};
}

void WindowsPlatformTest::aRefusedFormatGivesTheSameError()
{
    QFETCH(uint, refused);
    try {
        PutOnClipboard("10001", RefusingSetter(refused));
        QFAIL("a refused copy was reported as copied");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot open clipboard"));
    }
    QVERIFY(!IsClipboardFormatAvailable(CF_TEXT));
    QVERIFY(!IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The clipboard was closed on the way out and takes the next text.
    PutOnClipboard("10003");
    QCOMPARE(QByteArray::fromStdString(ClipboardAnsiText()), QByteArray("10003"));
    QCOMPARE(ClipboardUnicodeText(), QStringLiteral("10003"));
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
