// The copy commands end to end on a real X server: the window runs on an Xvfb
// of the test's own, xdotool double-clicks a row and picks a popup item, and
// xclip reads the CLIPBOARD selection that the window now owns.

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "ChildStatus.h"
#include "ListView.h"
#include "RzStatusPane.h"
#include "TestRows.h"
#include "Unit2.h"
#include "WindowTestBase.h"

namespace {

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// An Xvfb of this test's own on a display number the server picks itself; it
// ends with the object, or with this process should that end abnormally.
// Whoever owns one must close every connection to it first.
class VirtualDisplay final
{
public:
    enum class State
    {
        Missing,
        Failed,
        Running
    };

    VirtualDisplay()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        FileDescriptor reading(ends[0]);
        FileDescriptor writing(ends[1]);
        std::string fd = std::to_string(writing.get());
        std::vector<std::string> arguments{"Xvfb", "-displayfd",  fd,          "-screen",
                                           "0",    "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0)
            return;
        if (pid_ == 0) {
#ifdef __linux__
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::close(reading.get());
            ::execvp(argv[0], argv.data());
            ::_exit(errno == ENOENT ? kExitMissing : kExitFailed);
        }
        writing.reset();

        // The server writes its display number once it takes connections.
        std::string number;
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            pollfd ready{reading.get(), POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                break;
            char byte = 0;
            if (::read(reading.get(), &byte, 1) != 1 || byte == '\n')
                break;
            number += byte;
        }
        if (!number.empty()) {
            name_ = ":" + number;
            state_ = State::Running;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (ExitCodeOf(status) == kExitMissing)
                state_ = State::Missing;
        }
    }

    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    State state() const
    {
        return state_;
    }
    const std::string& name() const
    {
        return name_;
    }

private:
    static constexpr int kExitMissing = 127;
    static constexpr int kExitFailed = 126;

    pid_t pid_ = -1;
    State state_ = State::Failed;
    std::string name_;
};

VirtualDisplay::State displayState = VirtualDisplay::State::Failed;

// Runs a tool to its end while the window keeps handling its events: xclip
// waits for the window to hand over the selection.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        qWarning("%s did not start", qPrintable(program));
        return false;
    }
    const QDeadlineTimer deadline(15000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        qWarning("%s did not end", qPrintable(program));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString X11Clipboard()
{
    QByteArray text;
    if (!RunTool(QStringLiteral("xclip"),
                 {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, &text))
        return QStringLiteral("<xclip failed>");
    return QString::fromUtf8(text);
}

// Moves the pointer to a point of a window and clicks there.
bool Click(QWidget* window, QPoint at, int button, int count)
{
    return RunTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
                    QStringLiteral("80"), QString::number(button)});
}

} // namespace

class ListClipboardX11Test : public WindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copiesReachTheX11Clipboard();

private:
    std::unique_ptr<TForm2> makeWindow() override;
};

void ListClipboardX11Test::initTestCase()
{
    if (displayState == VirtualDisplay::State::Missing)
        QSKIP("Xvfb is not installed");
    QVERIFY2(displayState == VirtualDisplay::State::Running, "Xvfb did not start");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

std::unique_ptr<TForm2> ListClipboardX11Test::makeWindow()
{
    auto window = WindowTestBase::makeWindow();
    for (const char* id : {"10005", "10004", "10003", "10002", "10001", "10006"}) {
        const std::string suit = std::string(id) == "10001" ? Utf8ToAnsi("农场套装") : "suit";
        window->AppendRow(
            MakeRow({.id = id, .suitSeries = suit, .typeName = "-", .price = "100", .experience = "5"}));
    }
    return window;
}

void ListClipboardX11Test::copiesReachTheX11Clipboard()
{
    QTableView* list = form->ListView1;
    const auto rowPoint = [&](int position) {
        const QRect cell = list->visualRect(form->ListModel->index(position, CatalogueRow::ItemName));
        return list->viewport()->mapTo(form.get(), cell.center());
    };

    // A double-click on the row at position 2.
    QVERIFY(Click(form.get(), rowPoint(2), 1, 2));
    QTRY_COMPARE(form->RzStatusPane1->text(), QStringLiteral("ID(10003)已经复制到剪贴板"));
    QCOMPARE(X11Clipboard(), QStringLiteral("10003"));

    // A right click selects the row at position 4 and opens the menu; its first
    // item copies the suit series, Chinese text included.
    QVERIFY(Click(form.get(), rowPoint(4), 3, 1));
    QTRY_VERIFY(form->PopupMenu2->isVisible());
    QVERIFY(form->N2->isEnabled());
    QVERIFY(Click(form->PopupMenu2, form->PopupMenu2->actionGeometry(form->N2).center(), 1, 1));
    QTRY_COMPARE(form->RzStatusPane1->text(), QStringLiteral("套装名称(农场套装)已经复制到剪贴板"));
    QCOMPARE(X11Clipboard(), QStringLiteral("农场套装"));
}

int main(int argc, char** argv)
{
    // Declared first, so the application has closed its connection when the
    // server goes.
    VirtualDisplay display;
    displayState = display.state();
    if (displayState == VirtualDisplay::State::Running) {
        qputenv("DISPLAY", display.name().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    ListClipboardX11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListClipboardX11Test.moc"
