// The window and velkor-catalogue list the same rows: a load by the window's
// own worker (fetch, conversion, reader, as on a click) and the command, both
// on the sample catalogues served from loopback. After the download both take
// the one path of CatalogueSteps.h; this holds the whole of it, from the fetch
// to the rows, end to end.

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "AnsiText.h"
#include "CatalogueCommand.h"
#include "CatalogueTarget.h"
#include "CommandOutcome.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "TestFiles.h"

namespace {

// Rows from a TModelThread reach this target through its gate and are kept in arrival order. The
// test writes them out with TsvLine and compares them with the lines CommandRows takes from the
// command's output, so both sides are compared as text, row by row and in order.
class RowTarget final : public CatalogueTarget
{
public:
    void PumpMessages() override { QCoreApplication::processEvents(); }
    void AppendRow(CatalogueRow row) override { rows.push_back(std::move(row)); }
    std::size_t RowCount() const override { return rows.size(); }
    void SetStatistics(const std::string&) override {}
    // Ends the test's wait. A file that cannot be opened brings no such call, so that wait would
    // time out.
    void EnableLoadButton(CatalogueKind) override { done = true; }
    bool BeginFileFill(CatalogueKind, bool) override { return true; }
    void ReportUnopenableFile(const std::string&, std::optional<CatalogueKind>) override {}

    std::vector<CatalogueRow> rows;
    bool done = false;
};

// A row as the command's tsv output writes it.
std::string TsvLine(const CatalogueRow& row)
{
    std::string line;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        if (i != 0)
            line += '\t';
        // Converting comes before escaping: in UTF-8 every byte of a multi-byte character is 0x80
        // or above, so none can pass for a tab or a backslash, as a trail byte of a double-byte
        // code page can.
        for (const char c : AnsiToUtf8(row.cells[i])) {
            switch (c) {
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            // Doubled so that a backslash followed by t in a cell stays distinct from an escaped
            // tab.
            case '\\':
                line += "\\\\";
                break;
            default:
                line += c;
            }
        }
    }
    return line;
}

std::vector<std::string> CommandRows(const std::vector<std::string>& args)
{
    const Outcome outcome = RunCommand(args);
    // A failure is only logged; the row count in the test is what then fails.
    if (outcome.exitCode != kExitSuccess)
        qWarning("velkor-catalogue: exit %d, %s", outcome.exitCode, outcome.err.c_str());
    std::vector<std::string> lines;
    std::istringstream text(outcome.out);
    std::string line;
    // On empty output this read fails, the loop below ends at once and the result is empty.
    std::getline(text, line); // the header
    while (std::getline(text, line))
        lines.push_back(line);
    return lines;
}

} // namespace

class CatalogueCommandAgreementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        server_.Serve("/data.xml", ReadFile(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"));
        server_.Serve("/mcitem.txt", ReadFile(VELKOR_SAMPLES_DIR "/mcitem.txt"));
        // A pasture load takes its address from here, not from the one given to the constructor.
        TModelThread::SetPastureAddress(server_.Url("/mcitem.txt"));
    }

    void windowAndCommandListTheSameRows_data()
    {
        QTest::addColumn<CatalogueKind>("kind");
        QTest::addColumn<bool>("dropped"); // the window reads the sample file, as a drop has it
        QTest::newRow("farm") << CatalogueKind::Farm << false;
        QTest::newRow("pasture") << CatalogueKind::Pasture << false;
        QTest::newRow("farm file dropped") << CatalogueKind::Farm << true;
        QTest::newRow("pasture file dropped") << CatalogueKind::Pasture << true;
    }

    void windowAndCommandListTheSameRows()
    {
        QFETCH(CatalogueKind, kind);
        QFETCH(bool, dropped);
        const bool farm = kind == CatalogueKind::Farm;

        RowTarget target;
        // A dropped file comes without a kind, so the worker must tell it from the text. The
        // worker frees itself after its run, hence no delete.
        if (dropped)
            new TModelThread(target.Gate(),
                             std::filesystem::path(farm ? VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"
                                                        : VELKOR_SAMPLES_DIR "/mcitem.txt"),
                             std::nullopt);
        else
            new TModelThread(target.Gate(), server_.Url("/data.xml"), kind);
        // The wait runs the event loop, without which the worker's hand-off would stay queued.
        QTRY_VERIFY_WITH_TIMEOUT(target.done, 30'000);
        QTRY_COMPARE(TModelThread::LiveCount(), 0);
        // Two empty lists would agree as well, so a real load is required first.
        QVERIFY(target.rows.size() > 100);

        std::vector<std::string> window;
        for (const CatalogueRow& row : target.rows)
            window.push_back(TsvLine(row));
        const std::string address = farm ? server_.Url("/data.xml") : server_.Url("/mcitem.txt");
        const std::vector<std::string> command = CommandRows({farm ? "farm" : "pasture", address});
        // Compared first because a mismatch here prints both counts, while the check below only
        // says that the lists differ.
        QCOMPARE(command.size(), window.size());
        QVERIFY(command == window);
    }

private:
    LoopbackServer server_;
};

QTEST_GUILESS_MAIN(CatalogueCommandAgreementTest)
#include "CatalogueCommandAgreementTest.moc"
