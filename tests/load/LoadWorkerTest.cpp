// The load worker against a stand-in target: what reaches the target, and
// that a worker whose target has gone neither touches it nor stays behind.

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "AnsiText.h"
#include "CatalogueReader.h"
#include "CatalogueTarget.h"
#include "CatalogueTexts.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "TestFiles.h"
#include "TestRows.h"
#include "ViewFlags.h"

namespace {

// Outlives the target, so a test can tell whether anything reached it late.
struct TargetLog
{
    std::vector<std::string> ids;
    std::vector<std::string> captions;
    std::vector<CatalogueKind> enabled;
    std::vector<std::string> unopenable;
};

class FakeTarget final : public CatalogueTarget
{
public:
    explicit FakeTarget(TargetLog& log) : log_(log) {}

    void PumpMessages() override { QCoreApplication::processEvents(); }
    void AppendRow(CatalogueRow row) override { log_.ids.push_back(row.cells[CatalogueRow::Id]); }
    std::size_t RowCount() const override { return log_.ids.size(); }
    void SetStatistics(const std::string& caption) override { log_.captions.push_back(AnsiToUtf8(caption)); }
    void EnableLoadButton(CatalogueKind kind) override { log_.enabled.push_back(kind); }
    bool BeginFileFill(CatalogueKind, bool) override
    {
        log_.ids.clear();
        return true;
    }
    void ReportUnopenableFile(const std::string& message, std::optional<CatalogueKind>) override
    {
        log_.unopenable.push_back(message);
    }

private:
    TargetLog& log_;
};

} // namespace

class LoadWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Every worker frees itself once its run has ended.
        QTRY_COMPARE(TModelThread::LiveCount(), 0);
    }

    void farmLoadFillsTheTarget()
    {
        LoopbackServer server;
        server.Serve("/farm.xml", FarmCatalogue(100, 9));
        TargetLog log;
        FakeTarget target(log);
        FarmShown = false;

        new TModelThread(target.Gate(), server.Url("/farm.xml"), CatalogueKind::Farm);

        QTRY_COMPARE(log.enabled.size(), std::size_t{1});
        QCOMPARE(log.enabled.front(), CatalogueKind::Farm);
        QCOMPARE(log.ids, Ids(100, 9));
        QCOMPARE(log.captions, std::vector<std::string>{"统计：共2套"});
        QVERIFY(FarmShown);
    }

    void pastureLoadFetchesThePastureAddress()
    {
        LoopbackServer server;
        server.Serve("/mcitem.txt", PastureCatalogue(3000, 4));
        TModelThread::SetPastureAddress(server.Url("/mcitem.txt"));
        TargetLog log;
        FakeTarget target(log);
        FarmShown = true;

        // The address box's text plays no part in a pasture load.
        new TModelThread(target.Gate(), server.Url("/farm.xml"), CatalogueKind::Pasture);

        QTRY_COMPARE(log.enabled, std::vector<CatalogueKind>{CatalogueKind::Pasture});
        QCOMPARE(log.ids, Ids(3000, 4));
        QCOMPARE(log.captions, std::vector<std::string>{"统计：共1套"});
        QCOMPARE(server.Requested("/farm.xml"), 0);
        QVERIFY(!FarmShown);
    }

    void failedLoadsGiveNoRows_data()
    {
        QTest::addColumn<CatalogueKind>("kind");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("farm address answered 404")
            << CatalogueKind::Farm << QByteArray("/missing") << QByteArray();
        QTest::newRow("pasture address answered 404")
            << CatalogueKind::Pasture << QByteArray("/missing") << QByteArray();
        QTest::newRow("farm address not an address") << CatalogueKind::Farm << QByteArray("") << QByteArray();
        // One bad continuation byte among well-formed records rejects the whole body.
        QByteArray malformed = QByteArray::fromStdString(FarmCatalogue(1, 8));
        malformed.replace("house 5", "house \xE6\x41");
        QTest::newRow("farm body with malformed UTF-8")
            << CatalogueKind::Farm << QByteArray("/farm.xml") << malformed;
    }

    void failedLoadsGiveNoRows()
    {
        QFETCH(CatalogueKind, kind);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        if (!body.isEmpty())
            server.Serve(path.toStdString(), body.toStdString());
        const std::string address = path.isEmpty() ? std::string() : server.Url(path.toStdString());
        TModelThread::SetPastureAddress(address);
        TargetLog log;
        FakeTarget target(log);

        new TModelThread(target.Gate(), address, kind);

        QTRY_COMPARE(log.enabled, std::vector<CatalogueKind>{kind});
        QVERIFY(log.ids.empty());
        QCOMPARE(log.captions, std::vector<std::string>{"统计：共0套"});
    }

    void targetGoneDuringTheDownload()
    {
        LoopbackServer server;
        server.Serve("/farm.xml", FarmCatalogue(1, 8));
        server.Hold("/farm.xml");
        TargetLog log;
        auto target = std::make_unique<FakeTarget>(log);

        new TModelThread(target->Gate(), server.Url("/farm.xml"), CatalogueKind::Farm);
        QTRY_COMPARE(server.Requested("/farm.xml"), 1);
        target.reset();
        server.Release("/farm.xml");

        QTRY_COMPARE(TModelThread::LiveCount(), 0);
        QVERIFY(log.ids.empty());
        QVERIFY(log.enabled.empty());
    }

    void targetGoneCancelsOnlyItsOwnDownloads()
    {
        LoopbackServer server;
        server.Serve("/farm.xml", FarmCatalogue(1, 8));
        server.Hold("/farm.xml");
        TargetLog goneLog;
        TargetLog stayingLog;
        auto gone = std::make_unique<FakeTarget>(goneLog);
        FakeTarget staying(stayingLog);

        new TModelThread(gone->Gate(), server.Url("/farm.xml"), CatalogueKind::Farm);
        new TModelThread(staying.Gate(), server.Url("/farm.xml"), CatalogueKind::Farm);
        QTRY_COMPARE(server.Requested("/farm.xml"), 2);
        gone.reset();

        // Nothing answers yet and the fetcher's own limits are far longer:
        // only the cancel can have ended the first worker.
        QTRY_COMPARE_WITH_TIMEOUT(TModelThread::LiveCount(), 1, 5000);
        QVERIFY(stayingLog.enabled.empty());
        server.Release("/farm.xml");
        QTRY_COMPARE(stayingLog.enabled, std::vector<CatalogueKind>{CatalogueKind::Farm});
        QCOMPARE(stayingLog.ids, Ids(1, 8));
        QVERIFY(goneLog.ids.empty());
        QVERIFY(goneLog.enabled.empty());
    }

    void targetGoneWithTheHandOffQueued()
    {
        LoopbackServer server;
        server.Serve("/farm.xml", FarmCatalogue(1, 8));
        TargetLog log;
        auto target = std::make_unique<FakeTarget>(log);

        new TModelThread(target->Gate(), server.Url("/farm.xml"), CatalogueKind::Farm);
        // No events run here, so the worker's hand-off can only queue up and
        // wait; destroying the target must drop it and let the worker go.
        for (int waited = 0; server.Answered("/farm.xml") == 0 && waited < 5000; waited += 10)
            QTest::qSleep(10);
        QTest::qSleep(200);
        target.reset();

        QTRY_COMPARE(TModelThread::LiveCount(), 0);
        QVERIFY(log.ids.empty());
        QVERIFY(log.enabled.empty());
    }

    // A file's bytes stand where a download's body stands: the farm text is
    // converted, and a dropped file's kind is the one its text shows.
    void fileLoadsFillTheTarget_data()
    {
        QTest::addColumn<bool>("farmText");
        QTest::addColumn<bool>("typed"); // a farm file named in the address box, else dropped
        QTest::addColumn<CatalogueKind>("loaded");

        QTest::newRow("typed farm file") << true << true << CatalogueKind::Farm;
        QTest::newRow("dropped farm file") << true << false << CatalogueKind::Farm;
        QTest::newRow("dropped pasture file") << false << false << CatalogueKind::Pasture;
    }

    void fileLoadsFillTheTarget()
    {
        QFETCH(bool, farmText);
        QFETCH(bool, typed);
        QFETCH(CatalogueKind, loaded);
        QTemporaryDir folder;
        const std::filesystem::path file = QDir(folder.path()).filesystemPath() / "catalogue";
        WriteFile(file, farmText ? FarmCatalogue(100, 9) : PastureCatalogue(3000, 4));
        TargetLog log;
        FakeTarget target(log);
        FarmShown = !farmText;

        new TModelThread(target.Gate(), file, typed ? std::optional(CatalogueKind::Farm) : std::nullopt);

        QTRY_COMPARE(log.enabled, std::vector<CatalogueKind>{loaded});
        QCOMPARE(log.ids, farmText ? Ids(100, 9) : Ids(3000, 4));
        QCOMPARE(FarmShown.load(), farmText);
        QVERIFY(log.unopenable.empty());
    }

    // A file that cannot be opened reaches the target as its reason alone:
    // no fill, no button.
    void unopenableFileIsReported()
    {
        QTemporaryDir folder;
        TargetLog log;
        FakeTarget target(log);

        new TModelThread(target.Gate(), QDir(folder.path()).filesystemPath() / "missing.xml",
                         std::optional(CatalogueKind::Farm));

        QTRY_COMPARE(log.unopenable.size(), std::size_t{1});
        QVERIFY(log.unopenable.front().find("missing.xml") != std::string::npos);
        QTRY_COMPARE(TModelThread::LiveCount(), 0);
        QVERIFY(log.enabled.empty());
        QVERIFY(log.captions.empty());
    }
};

QTEST_GUILESS_MAIN(LoadWorkerTest)
#include "LoadWorkerTest.moc"
