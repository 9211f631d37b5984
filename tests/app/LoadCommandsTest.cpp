// The two load commands in the window, end to end against a loopback catalogue
// server: what the list, the caption and the buttons show, loads that overlap,
// and closing the program while a load is under way.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "CatalogueTexts.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "RzLabel.h"
#include "TestRows.h"
#include "Unit2.h"
#include "ViewFlags.h"
#include "WindowTestBase.h"

namespace {

std::vector<std::string> operator+(std::vector<std::string> front, const std::vector<std::string>& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// Blocks the test's thread without running its events.
void WaitUntilAnswered(const LoopbackServer& server, const std::string& path)
{
    for (int waited = 0; server.Answered(path) == 0 && waited < 10'000; waited += 5)
        QTest::qSleep(5);
}

// Notes what describe() says at the moment a button becomes enabled.
class EnableWatch final : public QObject
{
public:
    EnableWatch(QPushButton& button, std::function<QString()> describe) : describe_(std::move(describe))
    {
        button.installEventFilter(this);
    }

    QString seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && static_cast<QWidget*>(watched)->isEnabled())
            seen = describe_();
        return false;
    }

private:
    std::function<QString()> describe_;
};

// `lines` Set-Cookie2 lines of 6,000 new cookies each, named from `prefix`.
std::string CookieLines(char prefix, int lines)
{
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += "Set-Cookie2: ";
        for (int i = 0; i < 6000; ++i)
            text.append(i == 0 ? "" : ",")
                .append(1, prefix)
                .append(std::to_string(line * 6000 + i))
                .append("=");
        text += "\r\n";
    }
    return text;
}

// What a hostile server answers the farm request, on one connection after
// another; each answer goes on for far longer than the program waits for its
// workers, unless the fetch is cancelled.
std::vector<LoopbackServer::Answer> HostileAnswers(const QString& kind)
{
    using Answer = LoopbackServer::Answer;
    using namespace std::chrono_literals;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::vector<Answer> answers;
    if (kind == "cookie flood") {
        // Redirects that lengthen the path to about 800 KB, then one that sets
        // 18,000 cookies there, then interim answers full of cookies without end.
        for (int i = 0; i < 14; ++i)
            answers.push_back(Answer::Raw(
                "HTTP/1.1 302 Found\r\nLocation: " + std::string(60'000, static_cast<char>('a' + i)) +
                "/next\r\n" + (i == 13 ? CookieLines('A', 3) : std::string()) + "Content-Length: 0\r\n\r\n"));
        const auto interim =
            std::make_shared<const std::string>("HTTP/1.1 100 Continue\r\n" + CookieLines('z', 5) + "\r\n");
        Answer endless = Answer::Raw(interim);
        for (int i = 0; i < 20'000; ++i)
            endless.Then(interim);
        answers.push_back(endless.EndWith(LoopbackServer::Ending::Hold));
        return answers;
    }
    Answer answer = Answer::Raw(kind == "long chunk line" ? chunked + "5;"
                                : kind == "trailer flood" ? chunked + "5\r\nhello\r\n0\r\n"
                                                          : std::string("HTTP/1.1 200 OK\r\n"));
    for (int i = 0; i < 6000; ++i) {
        if (kind == "long chunk line")
            answer.Then(std::string(40, 'x'), 10ms);
        else if (kind == "trailer flood")
            answer.Then("X-Trailer-" + std::to_string(i) + ": filler\r\n", 10ms);
        else
            answer.Then("X", 10ms);
    }
    answers.push_back(answer.EndWith(LoopbackServer::Ending::Hold));
    return answers;
}

constexpr int kFarmFirst = 1;
constexpr int kPastureFirst = 900'001;

// The program's own start and end, driven from a separate process so that the
// test sees how the process ends: "hanging" closes the window while the farm
// download waits for an answer that never comes; "filling" closes it while the
// farm reader fills the list; "file:<path>" closes it once that file exists,
// which the test creates when the server has come to the point it wants. It
// prints how many rows the list held and, once the application object has
// gone, how many workers outlived it.
int RunProgram(std::string_view mode, const char* farmAddress)
{
    int argc = 1;
    char name[] = "LoadCommandsTest";
    char* argv[] = {name, nullptr};
    {
        TApplication application(argc, argv);
        TForm2 Form2;
        Form2.show();
        Form2.LabeledEdit9->setText(QString::fromUtf8(farmAddress));
        Form2.Button37->click();
        QTimer watch;
        if (mode == "hanging") {
            QTimer::singleShot(300, &Form2, &QWidget::close);
        } else if (mode.starts_with("file:")) {
            const QString path = QString::fromUtf8(mode.substr(5).data(), static_cast<int>(mode.size() - 5));
            QObject::connect(&watch, &QTimer::timeout, &Form2, [&Form2, path] {
                if (QFile::exists(path))
                    Form2.close();
            });
            watch.start(10);
        } else {
            QObject::connect(Form2.ListModel, &QAbstractItemModel::rowsInserted, &Form2, [&Form2] {
                if (Form2.ListModel->rowCount() == 1)
                    QMetaObject::invokeMethod(&Form2, &QWidget::close, Qt::QueuedConnection);
            });
        }
        application.exec();
        std::printf("rows %d\n", Form2.ListModel->rowCount());
    }
    std::printf("workers %d\n", TModelThread::LiveCount());
    return 0;
}

// Runs the program above to its end; what it prints on standard error is kept
// for the report.
// With `closeWhen`, the program runs in the "file:" mode, and its window is
// closed as soon as `closeWhen` is true.
QByteArray RunProgramToEnd(const QString& mode, const std::string& farmAddress, QByteArray& errors,
                           const std::function<bool()>& closeWhen = {})
{
    // A name of plain ASCII: the application's name, QTemporaryDir's default,
    // is Chinese, and the child takes its arguments in the ANSI code page on
    // Windows, where it would reach it as question marks.
    QTemporaryDir closeDir(QDir::tempPath() + QStringLiteral("/LoadCommandsTest-XXXXXX"));
    const QString closeFile = closeDir.filePath(QStringLiteral("close"));
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--program"), closeWhen ? "file:" + closeFile : mode,
                   QString::fromStdString(farmAddress)});
    if (closeWhen) {
        for (int waited = 0; program.state() != QProcess::NotRunning && !closeWhen() && waited < 60'000;
             waited += 10)
            program.waitForFinished(10);
        QFile(closeFile).open(QIODevice::WriteOnly);
    }
    // Far longer than the program's own wait for its workers, for slow sanitizer runs.
    if (!program.waitForFinished(60'000)) {
        program.kill();
        program.waitForFinished();
        errors = "did not end\n" + program.readAllStandardError();
        return {};
    }
    errors = program.readAllStandardError();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        errors += "\nexit status " + QByteArray::number(program.exitStatus()) + ", code " +
                  QByteArray::number(program.exitCode());
    // The C runtime on Windows ends the printed lines with CR LF.
    return program.readAllStandardOutput().replace("\r\n", "\n").trimmed();
}

// A sanitizer's report or Qt's complaint about a thread outliving the
// application, in what the program wrote to standard error.
bool ReportsAFault(const QByteArray& errors)
{
    return errors.contains("Sanitizer") || errors.contains("runtime error") || errors.contains("QThread") ||
           errors.contains("exit status") || errors.contains("did not end");
}

} // namespace

class LoadCommandsTest : public WindowTestBase
{
    Q_OBJECT

protected:
    void windowShown() override
    {
        server = std::make_unique<LoopbackServer>();
        TModelThread::SetPastureAddress(server->Url("/mcitem.txt"));
        form->LabeledEdit9->setText(QString::fromStdString(server->Url("/farm.xml")));
    }

    // The server goes first, so that a download still under way ends, then
    // every worker is waited for.
    void windowGone() override
    {
        server.reset();
        QTRY_COMPARE(TModelThread::LiveCount(), 0);
    }

private slots:
    void farmLoadFillsTheListInCatalogueOrder()
    {
        server->Serve("/farm.xml", FarmCatalogue(1000, 10));
        form->AppendRow(MakeRow({.id = "1", .suitSeries = "old"}));
        StripeSuits = false;

        QTest::mouseClick(form->Button37, Qt::LeftButton);

        QVERIFY(!form->Button37->isEnabled());
        QVERIFY(form->Button1->isEnabled());
        QCOMPARE(form->ListModel->rowCount(), 0);
        QVERIFY(StripeSuits);
        QTRY_VERIFY(form->Button37->isEnabled());
        QCOMPARE(ListIds(*form), Ids(1000, 10));
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共2套"));
        // The suit series arrives as UTF-8 and is kept as code page 936.
        QCOMPARE(AnsiToUtf8(form->ListModel->row(0).cells[CatalogueRow::SuitSeries]), std::string("春天"));
        QVERIFY(FarmShown);
    }

    void theListCatchesUpWithItsRows()
    {
        server->Serve("/farm.xml", FarmCatalogue(kFarmFirst, 600));

        QTest::mouseClick(form->Button37, Qt::LeftButton);
        QTRY_VERIFY(form->Button37->isEnabled());

        // Painting and layout were held back during the fill; both resume.
        QTRY_VERIFY(form->ListView1->updatesEnabled());
        QTRY_VERIFY(form->ListView1->verticalScrollBar()->maximum() > 500);
        form->ListView1->scrollToBottom();
        QTRY_COMPARE(form->ListView1->rowAt(form->ListView1->viewport()->height() - 2), 599);
    }

    void pastureLoadFetchesTheFixedAddress()
    {
        server->Serve("/mcitem.txt", PastureCatalogue(kPastureFirst, 8));
        form->LabeledEdit9->clear();

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QVERIFY(!form->Button1->isEnabled());
        QVERIFY(form->Button37->isEnabled());
        QTRY_VERIFY(form->Button1->isEnabled());
        QCOMPARE(ListIds(*form), Ids(kPastureFirst, 8));
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共2套"));
        QVERIFY(!FarmShown);
    }

    void failedLoadsLeaveAnEmptyList_data()
    {
        QTest::addColumn<bool>("farm");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("body");

        QByteArray malformed = QByteArray::fromStdString(FarmCatalogue(1, 8));
        malformed.replace("house 5", "house \xE6\x41");
        QTest::newRow("farm body with malformed UTF-8") << true << QString() << malformed;
        QTest::newRow("farm address refused") << true << QStringLiteral("refused") << QByteArray();
        QTest::newRow("farm address empty") << true << QStringLiteral("empty") << QByteArray();
        QTest::newRow("pasture address answered 404") << false << QString() << QByteArray();
    }

    void failedLoadsLeaveAnEmptyList()
    {
        QFETCH(bool, farm);
        QFETCH(QString, address);
        QFETCH(QByteArray, body);
        if (!body.isEmpty())
            server->Serve("/farm.xml", body.toStdString());
        if (address == "refused") {
            const auto closed = std::make_unique<LoopbackServer>();
            form->LabeledEdit9->setText(QString::fromStdString(closed->Url("/farm.xml")));
        } else if (address == "empty") {
            form->LabeledEdit9->clear();
        }
        form->AppendRow(MakeRow({.id = "1", .suitSeries = "old"}));
        QPushButton* button = farm ? form->Button37 : form->Button1;

        QTest::mouseClick(button, Qt::LeftButton);

        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(form->ListModel->rowCount(), 0);
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共0套"));
    }

    void addressIsTakenAtTheClick()
    {
        server->Serve("/farm.xml", FarmCatalogue(1, 4));
        server->Serve("/other.xml", FarmCatalogue(500, 4));
        server->Hold("/farm.xml");

        QTest::mouseClick(form->Button37, Qt::LeftButton);
        form->LabeledEdit9->setText(QString::fromStdString(server->Url("/other.xml")));
        // Disabled until its reader has run: a second click starts nothing.
        QTest::mouseClick(form->Button37, Qt::LeftButton);
        QTRY_COMPARE(server->Requested("/farm.xml"), 1);
        server->Release("/farm.xml");

        QTRY_VERIFY(form->Button37->isEnabled());
        QCOMPARE(ListIds(*form), Ids(1, 4));
        QCOMPARE(server->Requested("/other.xml"), 0);
        QCOMPARE(server->Requested("/farm.xml"), 1);
    }

    void theDownloadEndingFirstFillsFirst()
    {
        server->Serve("/farm.xml", FarmCatalogue(kFarmFirst, 12));
        server->Serve("/mcitem.txt", PastureCatalogue(kPastureFirst, 8));
        server->Hold("/farm.xml");

        QTest::mouseClick(form->Button37, Qt::LeftButton);
        QTRY_COMPARE(server->Requested("/farm.xml"), 1);
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QTRY_VERIFY(form->Button1->isEnabled());
        QVERIFY(!form->Button37->isEnabled());
        QCOMPARE(ListIds(*form), Ids(kPastureFirst, 8));
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共2套"));

        server->Release("/farm.xml");
        QTRY_VERIFY(form->Button37->isEnabled());
        QCOMPARE(ListIds(*form), Ids(kPastureFirst, 8) + Ids(kFarmFirst, 12));
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共5套"));
        // The pasture worker started last.
        QVERIFY(!FarmShown);
    }

    void aReaderDueWhileAnotherPumpsRunsInside()
    {
        constexpr int farmRows = 4000;
        server->Serve("/farm.xml", FarmCatalogue(kFarmFirst, farmRows));
        server->Serve("/mcitem.txt", PastureCatalogue(kPastureFirst, 8));
        server->Hold("/mcitem.txt");
        // Let the pasture download end while the farm reader is on its way.
        connect(form->ListModel, &QAbstractItemModel::rowsInserted, this, [&] {
            if (form->ListModel->rowCount() != 50)
                return;
            server->Release("/mcitem.txt");
            WaitUntilAnswered(*server, "/mcitem.txt");
        });
        EnableWatch pastureEnded(*form->Button1, [&] {
            return (form->Button37->isEnabled() ? "farm ended, " : "farm filling, ") + form->RzLabel1->text();
        });

        QTest::mouseClick(form->Button37, Qt::LeftButton);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTRY_VERIFY(form->Button37->isEnabled() && form->Button1->isEnabled());

        const std::vector<std::string> ids = ListIds(*form);
        QCOMPARE(ids.size(), std::size_t{farmRows + 8});
        const auto block = std::find(ids.begin(), ids.end(), std::to_string(kPastureFirst));
        QVERIFY(block != ids.end());
        const int before = static_cast<int>(block - ids.begin());
        QVERIFY2(before >= 50 && before < farmRows, "the pasture rows stand among the farm rows");
        QCOMPARE(ids, Ids(kFarmFirst, before) + Ids(kPastureFirst, 8) +
                          Ids(kFarmFirst + before, farmRows - before));
        // The pasture reader ended first; the farm reader's caption counts both.
        QCOMPARE(pastureEnded.seen, QStringLiteral("farm filling, 统计：共%1套").arg((before + 8) / 4));
        QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共1002套"));
    }

    void pastureClickWhileTheFarmReaderFills()
    {
        // The held pasture download has to outlast the whole farm fill, and the
        // fetcher gives up on a silent server after 30 s: a short catalogue
        // keeps the fill far below that even on a loaded machine under
        // ThreadSanitizer, where 4,000 rows once took longer.
        constexpr int farmRows = 400;
        server->Serve("/farm.xml", FarmCatalogue(kFarmFirst, farmRows));
        server->Serve("/mcitem.txt", PastureCatalogue(kPastureFirst, 8));
        server->Hold("/mcitem.txt");

        QTest::mouseClick(form->Button37, Qt::LeftButton);
        bool clicked = false;
        std::string lastRowBeforeTheClick;
        connect(form->ListModel, &QAbstractItemModel::rowsInserted, this, [&] {
            if (form->ListModel->rowCount() < 50 || std::exchange(clicked, true))
                return;
            // Handled at the reader's next pump, like a real click.
            QMetaObject::invokeMethod(
                form.get(), [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }, Qt::QueuedConnection);
        });
        connect(form->ListModel, &QAbstractItemModel::modelAboutToBeReset, this,
                [&] { lastRowBeforeTheClick = form->ListModel->rows().back().cells[CatalogueRow::Id]; });

        QTRY_VERIFY(form->Button37->isEnabled());
        QVERIFY(!form->Button1->isEnabled());
        QVERIFY(!lastRowBeforeTheClick.empty());
        const int next = std::stoi(lastRowBeforeTheClick) + 1;
        const std::vector<std::string> remainingFarmRows = Ids(next, kFarmFirst + farmRows - next);
        QCOMPARE(ListIds(*form), remainingFarmRows);

        server->Release("/mcitem.txt");
        QTRY_VERIFY(form->Button1->isEnabled());
        QCOMPARE(ListIds(*form), remainingFarmRows + Ids(kPastureFirst, 8));
    }

    // The worker of a load cancelled by the window's going ends while the
    // program ends: the program waits for it, so nothing of it is left once
    // the application object has gone, and the sanitizers have nothing to say.
    void closingWhileADownloadHangsEndsTheProgram()
    {
        server->Hold("/farm.xml");

        QByteArray errors;
        // The server never answers and the fetcher's own limits are far longer
        // than the program's wait: the program has to end without the download.
        const QByteArray printed =
            RunProgramToEnd(QStringLiteral("hanging"), server->Url("/farm.xml"), errors);
        QVERIFY2(!ReportsAFault(errors), errors.constData());
        QCOMPARE(printed, QByteArray("rows 0\nworkers 0"));
        QCOMPARE(server->Requested("/farm.xml"), 1);
    }

    // A hostile server keeps the fetch busy (parsing cookies, reading a chunk
    // line or trailer that never ends, waiting on a header that trickles in)
    // far beyond the program's wait: the window's going cancels it, and the
    // worker ends within that wait.
    void closingDuringAHostileAnswerEndsTheProgram_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"cookie flood", "long chunk line", "trailer flood", "trickled headers"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void closingDuringAHostileAnswerEndsTheProgram()
    {
        QFETCH(QString, kind);
        const std::vector<LoopbackServer::Answer> answers = HostileAnswers(kind);
        for (const LoopbackServer::Answer& answer : answers)
            server->Enqueue(answer);

        // Closed once the last answer (for the cookie flood, the one before,
        // which sets the cookies) has been under way for a moment.
        const std::size_t due = kind == "cookie flood" ? answers.size() - 1 : answers.size();
        QElapsedTimer sinceDue;
        QByteArray errors;
        const QByteArray printed = RunProgramToEnd({}, server->Url("/farm.xml"), errors, [&] {
            if (server->Connections() < due)
                return false;
            if (!sinceDue.isValid())
                sinceDue.start();
            return sinceDue.elapsed() >= 100;
        });
        QVERIFY2(!ReportsAFault(errors), errors.constData());
        QCOMPARE(printed, QByteArray("rows 0\nworkers 0"));
        QVERIFY(server->Connections() >= 1);
    }

    void closingDuringAFillLetsItFinish()
    {
        server->Serve("/farm.xml", FarmCatalogue(kFarmFirst, 2000));

        QByteArray errors;
        const QByteArray printed =
            RunProgramToEnd(QStringLiteral("filling"), server->Url("/farm.xml"), errors);
        QVERIFY2(!ReportsAFault(errors), errors.constData());
        QCOMPARE(printed, QByteArray("rows 2000\nworkers 0"));
    }

private:
    std::unique_ptr<LoopbackServer> server;
};

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--program")
        return RunProgram(argv[2], argv[3]);
    TApplication application(argc, argv);
    LoadCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LoadCommandsTest.moc"
