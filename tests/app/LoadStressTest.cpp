// Random interleavings of farm and pasture loads with the list's commands:
// clicks on both load buttons, header clicks, selections, double-clicks, the
// popup's commands and ID joins, fired at random moments, so many of them run
// inside a reader's message pumps. The server answers after random short
// delays. After every round, once the loads have settled, the list must hold
// exactly the rows the readers appended since the last clear, each once; both
// buttons must be enabled and the caption must count the rows. Some rounds end
// by closing the window while downloads and hand-offs are still under way.
//
// The seed is printed at the start; VELKOR_STRESS_SEED replays a run and
// VELKOR_STRESS_ACTIONS sets how many actions it takes in all.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "Application.h"
#include "CatalogueModel.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "RzLabel.h"
#include "Unit2.h"
#include "WindowTestMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// IDs say which load a row came from: farm load L owns 1 + 300 L onwards;
// the k-th pasture request of window generation g owns PastureBase + 1000000 g
// + 300 k onwards. All stay within 32 bits, so numeric sorts work on them.
constexpr int kRowsPerLoadLimit = 300;
constexpr std::int64_t PastureBase = 1'000'000'000;

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

struct LoadPath
{
    int generation = 0;
    bool farm = false;
    long number = 0; // farm: the load number; pasture: unused
};

// "/g<generation>/farm/<number>.xml" or "/g<generation>/mcitem.txt".
std::optional<LoadPath> ParsePath(std::string_view path)
{
    LoadPath parsed;
    int used = 0;
    const std::string text(path);
    if (std::sscanf(text.c_str(), "/g%d/farm/%ld.xml%n", &parsed.generation, &parsed.number, &used) == 2 &&
        used == static_cast<int>(text.size())) {
        parsed.farm = true;
        return parsed;
    }
    used = 0;
    if (std::sscanf(text.c_str(), "/g%d/mcitem.txt%n", &parsed.generation, &used) == 1 &&
        used == static_cast<int>(text.size()))
        return parsed;
    return std::nullopt;
}

struct Catalogue
{
    std::string body;
    std::vector<std::string> keptIds; // the rows a reader makes of it, in order
};

// A catalogue the server sent, and from when: no byte of it left before `sendingFrom`.
struct Served
{
    std::string path;
    std::vector<std::string> keptIds;
    Clock::time_point sendingFrom;
};

// A catalogue for one request, the same for the same seed and request. Some
// records fall to a skip rule, some validities are "0" (shown as "-", which a
// numeric sort refuses), and a few loads fail altogether.
std::optional<Catalogue> MakeCatalogue(std::uint64_t seed, std::string_view path, int earlier)
{
    const std::optional<LoadPath> load = ParsePath(path);
    if (!load)
        return std::nullopt;
    std::mt19937_64 random(seed ^ (static_cast<std::uint64_t>(load->generation) << 40) ^
                           (static_cast<std::uint64_t>(load->number) << 8) ^
                           static_cast<std::uint64_t>(earlier) ^ (load->farm ? 0x5A5A'0000'0000'0000ull : 0));
    const auto percent = [&random] { return std::uniform_int_distribution<int>(0, 99)(random); };
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    const int fate = percent();
    if (fate < 4)
        return std::nullopt; // 404
    const int records = percent() < 5 ? pick(150, kRowsPerLoadLimit - 1) : pick(0, 40);
    const std::int64_t first = load->farm ? 1 + std::int64_t{kRowsPerLoadLimit} * load->number
                                          : PastureBase + std::int64_t{1'000'000} * load->generation +
                                                std::int64_t{kRowsPerLoadLimit} * earlier;

    Catalogue catalogue;
    std::string& body = catalogue.body;
    body =
        load->farm ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data><item_info>{\"item_info\": [" : "[";
    for (int r = 0; r < records; ++r) {
        const std::string id = std::to_string(first + r);
        const bool freeItem = percent() < 8;
        const bool noExperience = percent() < 8;
        const std::string price = freeItem ? "0" : std::to_string(pick(1, 90'000));
        const std::string exp = noExperience ? "0" : std::to_string(pick(1, 500));
        const std::string valid = percent() < 25 ? "0" : std::to_string(86'400 * pick(1, 90));
        if (load->farm) {
            // Suit series as UTF-8, Chinese among them: the farm text is converted.
            const char* desc = percent() < 50 ? "\xE6\x98\xA5\xE5\xA4\xA9" : "Summer";
            body += "{\"FBPrice\": 0, \"desc\": \"" + std::string(desc) + "\", \"exp\": " + exp +
                    ", \"id\": " + id + ", \"name\": \"item " + id + "\", \"price\": " + price +
                    ", \"type\": " + std::to_string(pick(1, 5)) + ", \"valid\": " + valid + "}, ";
        } else {
            // The pasture text is taken as code page 936 as it stands.
            const char* desc = percent() < 50 ? "\xC4\xC1\xB3\xA1" : "Ranch";
            body += "{\"itemId\":" + id + ",\"itemName\":\"Fence " + id + "\",\"itemDesc\":\"" + desc +
                    "\",\"itemType\":" + (percent() < 50 ? "101" : "102") + ",\"itemValidTime\":" + valid +
                    ",\"price\":" + price + ",\"exp\":" + exp + ",\"level\":1},";
        }
        if (!freeItem && !noExperience)
            catalogue.keptIds.push_back(id);
    }
    body += load->farm ? "]}</item_info></data>\n" : "]";
    if (load->farm && fate < 8) {
        // One malformed UTF-8 sequence: the conversion gives nothing at all.
        body.insert(body.size() / 2, "\xE6\x41");
        catalogue.keptIds.clear();
    }
    return catalogue;
}

bool IsKnownErrorText(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^'[^']*' is not a valid integer value\\.$"));
    return integer.match(text).hasMatch() || text == QStringLiteral("Cannot open clipboard.");
}

} // namespace

class LoadStressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        seed = EnvironmentNumber("VELKOR_STRESS_SEED", std::random_device{}());
        totalActions = static_cast<int>(EnvironmentNumber("VELKOR_STRESS_ACTIONS", 400));
        std::printf("LoadStressTest: seed %llu, %d actions (VELKOR_STRESS_SEED=%llu replays this run)\n",
                    static_cast<unsigned long long>(seed), totalActions,
                    static_cast<unsigned long long>(seed));
        std::fflush(stdout);
        random.seed(seed);
        QApplication::setQuitOnLastWindowClosed(false);
        previousErrorBox = TApplication::SetErrorBox(
            [this](const QString&, const QString& text) { errorTexts.push_back(text); });
        // Each answer waits a random few milliseconds, so loads overlap and
        // end in varying order. The handler runs on the server's thread alone.
        server = std::make_unique<LoopbackServer>();
        server->SetHandler([this, catalogueSeed = seed, delays = std::mt19937_64(seed ^ 0xC0FFEE),
                            earlierRequests =
                                std::map<std::string, int>()](std::size_t, std::string_view request) mutable {
            const std::string path(LoopbackServer::TargetOf(request));
            const std::chrono::milliseconds delay(std::uniform_int_distribution<int>(0, 15)(delays));
            std::optional<Catalogue> catalogue = MakeCatalogue(catalogueSeed, path, earlierRequests[path]++);
            if (!catalogue)
                return LoopbackServer::Answer::NotFound().After(delay);
            auto answer = LoopbackServer::Answer::Ok(catalogue->body).After(delay);
            const std::lock_guard lock(servedMutex);
            served.push_back({path, std::move(catalogue->keptIds), Clock::now() + delay});
            return answer;
        });
    }

    void cleanupTestCase()
    {
        form.reset();
        QTRY_COMPARE_WITH_TIMEOUT(TModelThread::LiveCount(), 0, 30'000);
        server.reset();
        TApplication::SetErrorBox(previousErrorBox);
    }

    void everyRowOnceWhateverTheOrderOfEvents()
    {
        OpenWindow();
        int rounds = 0;
        while (actionsDone < totalActions) {
            ++rounds;
            const int actions = std::min(Pick(5, 30), totalActions - actionsDone);
            RunActions(actions);
            if (QTest::currentTestFailed())
                return;
            if (Percent() < 8) {
                CloseWhileLoading();
                if (QTest::currentTestFailed())
                    return;
                OpenWindow();
                continue;
            }
            QTRY_VERIFY_WITH_TIMEOUT(Settled(), 60'000);
            CheckSettledList();
            if (QTest::currentTestFailed()) {
                std::printf("LoadStressTest: failed in round %d after %d actions, seed %llu\n", rounds,
                            actionsDone, static_cast<unsigned long long>(seed));
                return;
            }
        }
        std::printf(
            "LoadStressTest: %d actions in %d rounds; %d farm and %d pasture loads started, %zu catalogues "
            "served, %d rows checked, %d header clicks, %zu error boxes, %d windows closed while loading\n",
            actionsDone, rounds, farmLoads, pastureLoads, ServedSoFar().size(), rowsChecked, headerClicks,
            errorTexts.size(), windowsClosed);
    }

private:
    std::vector<Served> ServedSoFar()
    {
        const std::lock_guard lock(servedMutex);
        return served;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    int Percent() { return Pick(0, 99); }

    void OpenWindow()
    {
        ++generation;
        form = std::make_unique<TForm2>();
        // Checks every change of the list model against Qt's model rules; owned by the form.
        new QAbstractItemModelTester(form->ListModel, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     form.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TModelThread::SetPastureAddress(server->Url("/g" + std::to_string(generation) + "/mcitem.txt"));
        lastClear = Clock::now();
        loadsThisWindow = 0;
    }

    // Closes the window at the top level, never inside a reader, as the
    // program does: downloads may still run and hand-offs may be queued.
    void CloseWhileLoading()
    {
        // Lets downloads end and their workers queue their hand-offs unserved.
        QTest::qSleep(Pick(0, 25));
        form.reset();
        ++windowsClosed;
        QTRY_COMPARE_WITH_TIMEOUT(TModelThread::LiveCount(), 0, 30'000);
        QTRY_COMPARE_WITH_TIMEOUT(server->Open(), 0, 30'000);
    }

    void RunActions(int count)
    {
        remaining = count;
        ScheduleNext();
        QTRY_VERIFY_WITH_TIMEOUT(remaining == 0, 120'000);
    }

    void ScheduleNext()
    {
        if (remaining == 0)
            return;
        QTimer::singleShot(std::chrono::milliseconds(Pick(0, 4)), form.get(), [this] {
            --remaining;
            ++actionsDone;
            Act();
            ScheduleNext();
        });
    }

    // One random action. It may run inside a reader's message pump.
    void Act()
    {
        const int roll = Percent();
        if (roll < 18)
            ClickLoad(true);
        else if (roll < 36)
            ClickLoad(false);
        else if (roll < 56)
            ClickHeader(Pick(0, CatalogueRow::kColumnCount - 1));
        else if (roll < 70)
            SelectSomeRows();
        else if (roll < 80)
            DoubleClickRow();
        else if (roll < 92)
            UsePopup();
        else
            form->ID1->trigger();
    }

    void ClickLoad(bool farm)
    {
        QPushButton* button = farm ? form->Button37 : form->Button1;
        if (farm) {
            const long number = ++farmNumber;
            form->LabeledEdit9->setText(QString::fromStdString(
                server->Url("/g" + std::to_string(generation) + "/farm/" + std::to_string(number) + ".xml")));
        }
        if (!button->isEnabled()) {
            // A disabled button starts nothing and leaves the list alone.
            const int before = form->ListModel->rowCount();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(form->ListModel->rowCount(), before);
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isEnabled());
        QCOMPARE(form->ListModel->rowCount(), 0);
        lastClear = Clock::now();
        ++loadsThisWindow;
        ++(farm ? farmLoads : pastureLoads);
    }

    void ClickHeader(int column)
    {
        ++headerClicks;
        QHeaderView* header = form->ListView1->horizontalHeader();
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        if (left >= 0 && left + width / 2 < header->viewport()->width())
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(left + width / 2, header->height() / 2));
        else
            emit header->sectionClicked(column);
    }

    void SelectSomeRows()
    {
        const int rows = form->ListModel->rowCount();
        QItemSelectionModel* selection = form->ListView1->selectionModel();
        selection->clearSelection();
        for (int n = Pick(0, 4); n > 0 && rows > 0; --n)
            selection->select(form->ListModel->index(Pick(0, rows - 1), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void DoubleClickRow()
    {
        const int rows = form->ListModel->rowCount();
        if (rows == 0)
            return;
        const QModelIndex index = form->ListModel->index(Pick(0, rows - 1), 0);
        form->ListView1->scrollTo(index);
        const QRect place = form->ListView1->visualRect(index);
        if (place.isValid())
            QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, place.center());
    }

    void UsePopup()
    {
        emit form->PopupMenu2->aboutToShow();
        // The popup's handler pumps messages: the window may be busy elsewhere now.
        const int roll = Percent();
        if (roll < 40)
            form->N2->trigger();
        else if (roll < 80)
            form->N3->trigger();
        else
            form->ID1->trigger();
    }

    bool Settled() const
    {
        return form->Button37->isEnabled() && form->Button1->isEnabled() && TModelThread::LiveCount() == 0 &&
               server->Open() == 0;
    }

    void CheckSettledList()
    {
        const std::vector<CatalogueRow>& rows = form->ListModel->rows();
        std::set<std::string> present;
        for (const CatalogueRow& row : rows)
            QVERIFY2(present.insert(row.cells[CatalogueRow::Id]).second,
                     qPrintable(QStringLiteral("row %1 is in the list twice")
                                    .arg(QString::fromStdString(row.cells[CatalogueRow::Id]))));

        // Which served catalogue each row came from.
        const std::string prefix = "/g" + std::to_string(generation) + "/";
        std::map<std::string, std::size_t> owner;
        std::vector<Served> servedHere;
        for (auto& catalogue : ServedSoFar()) {
            if (catalogue.path.rfind(prefix, 0) != 0)
                continue;
            for (const std::string& id : catalogue.keptIds)
                owner[id] = servedHere.size();
            servedHere.push_back(std::move(catalogue));
        }
        for (const std::string& id : present)
            QVERIFY2(owner.count(id) == 1, qPrintable(QStringLiteral("row %1 was never served in this window")
                                                          .arg(QString::fromStdString(id))));

        // A clear removes every row and a reader appends in catalogue order, so
        // what is left of one catalogue is its tail. A catalogue whose answer
        // left the server after the last clear was read whole after it.
        for (const auto& catalogue : servedHere) {
            const std::vector<std::string>& kept = catalogue.keptIds;
            std::size_t shown = 0;
            for (const std::string& id : kept)
                shown += present.count(id);
            for (std::size_t i = kept.size() - shown; i < kept.size(); ++i)
                QVERIFY2(present.count(kept[i]) == 1,
                         qPrintable(QStringLiteral("rows of %1 are missing from the middle of its tail")
                                        .arg(QString::fromStdString(catalogue.path))));
            if (catalogue.sendingFrom > lastClear)
                QVERIFY2(shown == kept.size(),
                         qPrintable(QStringLiteral("%1 of %2 rows of %3 are in the list")
                                        .arg(shown)
                                        .arg(kept.size())
                                        .arg(QString::fromStdString(catalogue.path))));
        }

        if (loadsThisWindow > 0)
            QCOMPARE(form->RzLabel1->text(),
                     QStringLiteral("统计：共%1套").arg(static_cast<qsizetype>(rows.size() / 4)));
        for (const QString& text : errorTexts)
            QVERIFY2(IsKnownErrorText(text), qPrintable(QStringLiteral("unexpected error box: ") + text));
        rowsChecked += static_cast<int>(rows.size());
    }

    std::uint64_t seed = 0;
    int totalActions = 0;
    std::mt19937_64 random;
    std::mutex servedMutex;
    std::vector<Served> served; // by the server's thread, under servedMutex
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<TForm2> form;
    TApplication::ErrorBox previousErrorBox;
    std::vector<QString> errorTexts;

    int generation = 0;
    long farmNumber = 0;
    int remaining = 0;
    int actionsDone = 0;
    int loadsThisWindow = 0;
    Clock::time_point lastClear;

    int farmLoads = 0;
    int pastureLoads = 0;
    int headerClicks = 0;
    int rowsChecked = 0;
    int windowsClosed = 0;
};

VELKOR_WINDOW_TEST_MAIN(LoadStressTest)

#include "LoadStressTest.moc"
