// A catalogue file opened in the window: dropped anywhere on it, or named in
// the address box by its path or its file address. The drops are Qt Test's
// drag events sent to the window's controls, as a file manager's drag reaches
// them.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "AnsiText.h"
#include "CatalogueModel.h"
#include "CatalogueTexts.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "LocalCatalogue.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "RzLabel.h"
#include "TestFiles.h"
#include "TestRows.h"
#include "Unit2.h"
#include "ViewFlags.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

namespace {

constexpr int kFarmFirst = 1000;
constexpr int kPastureFirst = 900'001;
// Letters of other languages and an emoji, none of them in code page 936.
const QString kBeyondCp936 = QStringLiteral("ñö 😀 한글");

QString Reason(std::errc error)
{
    return QString::fromStdString(std::make_error_code(error).message());
}

// What the error box shows for a file that cannot be opened.
QString UnopenableText(const QString& file, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2.").arg(QDir::toNativeSeparators(file), reason);
}

} // namespace

class FileLoadTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropsLoadTheCatalogueOfTheirKind_data();
    void dropsLoadTheCatalogueOfTheirKind();
    void unopenableDropsShowTheErrorBox_data();
    void unopenableDropsShowTheErrorBox();
    void twoFilesAtOnceAreRefused();
    void aDropOfAKindUnderWayIsRefused();
    void otherDragsKeepTheirWay();
    void addressBoxNamesAFile_data();
    void addressBoxNamesAFile();
    void addressBoxNamesAnUnopenableFile();

private:
    void windowShown() override;
    QString path(const QString& name) const { return folder.filePath(name); }
    // Sends a drag of `urls` over `target` and, where it is taken, its drop;
    // true when the drop was taken, as a copy.
    bool drop(QWidget* target, const QList<QUrl>& urls);

    QTemporaryDir folder;
    std::unique_ptr<LoopbackServer> server;
};

void FileLoadTest::initTestCase()
{
    QVERIFY(folder.isValid());
    WriteFile(QDir(folder.path()).filesystemPath() / "farm.xml", FarmCatalogue(kFarmFirst, 8));
    WriteFile(QDir(folder.path()).filesystemPath() / "mcitem.txt", PastureCatalogue(kPastureFirst, 4));
    // A Chinese name, as players keep them, reached by its wide name on Windows.
    WriteFile(QDir(folder.path()).filesystemPath() / PathFromUtf8("农场_v_252.xml"),
              FarmCatalogue(kFarmFirst, 8));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.xml")));
    // A folder whose name code page 936 cannot hold.
    QVERIFY(QDir(folder.path()).mkdir(kBeyondCp936));
    WriteFile(QDir(folder.path()).filesystemPath() / PathFromUtf8(kBeyondCp936.toStdString()) / "farm.xml",
              FarmCatalogue(kFarmFirst, 8));
}

void FileLoadTest::windowShown()
{
    server = std::make_unique<LoopbackServer>();
    TModelThread::SetPastureAddress(server->Url("/mcitem.txt"));
    // A row of an earlier load: a load empties the list, a refused one keeps it.
    form->AppendRow(MakeRow({.id = "1", .suitSeries = "old"}));
}

bool FileLoadTest::drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    // A file manager offers a move too: taking it would delete the file.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return move.isAccepted() && dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

void FileLoadTest::dropsLoadTheCatalogueOfTheirKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("on"); // the control under the pointer

    QTest::newRow("farm file on the list") << "farm.xml"
                                           << "list";
    QTest::newRow("farm file with a Chinese name on the window") << "农场_v_252.xml"
                                                                 << "window";
    QTest::newRow("pasture file on the address box") << "mcitem.txt"
                                                     << "address box";
    QTest::newRow("pasture file on the combined-ID box") << "mcitem.txt"
                                                         << "combined-ID box";
}

void FileLoadTest::dropsLoadTheCatalogueOfTheirKind()
{
    QFETCH(QString, file);
    QFETCH(QString, on);
    const bool farm = file != "mcitem.txt";
    QWidget* target = on == "list"              ? form->ListView1->viewport()
                      : on == "address box"     ? static_cast<QWidget*>(form->LabeledEdit9)
                      : on == "combined-ID box" ? static_cast<QWidget*>(form->LabeledEdit1)
                                                : static_cast<QWidget*>(form.get());
    const QString address = form->LabeledEdit9->text();
    FarmShown = !farm;
    StripeSuits = false;

    QVERIFY(drop(target, {QUrl::fromLocalFile(path(file))}));

    QPushButton* button = farm ? form->Button37 : form->Button1;
    QTRY_COMPARE(TModelThread::LiveCount(), 0);
    QVERIFY(button->isEnabled());
    QCOMPARE(ListIds(*form), farm ? Ids(kFarmFirst, 8) : Ids(kPastureFirst, 4));
    QCOMPARE(form->RzLabel1->text(), farm ? QStringLiteral("统计：共2套") : QStringLiteral("统计：共1套"));
    if (farm) // converted from UTF-8, as a download is
        QCOMPARE(AnsiToUtf8(form->ListModel->row(0).cells[CatalogueRow::SuitSeries]), std::string("春天"));
    QCOMPARE(FarmShown.load(), farm);
    QVERIFY(StripeSuits);
    // The boxes took no text from the drag.
    QCOMPARE(form->LabeledEdit9->text(), address);
    QCOMPARE(form->LabeledEdit1->text(), QString());
}

void FileLoadTest::unopenableDropsShowTheErrorBox_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.xml" << Reason(std::errc::no_such_file_or_directory);
    QTest::newRow("a folder") << "folder.xml" << Reason(std::errc::is_a_directory);
#ifndef _WIN32
    // The system's administrator reads every file.
    if (geteuid() != 0)
        QTest::newRow("no permission") << "refused.xml" << Reason(std::errc::permission_denied);
#endif
}

void FileLoadTest::unopenableDropsShowTheErrorBox()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    if (file == "refused.xml") {
        WriteFile(QDir(folder.path()).filesystemPath() / "refused.xml", FarmCatalogue(1, 4));
        QFile::setPermissions(path(file), {});
    }
    const QString caption = form->RzLabel1->text();

    QVERIFY(drop(form.get(), {QUrl::fromLocalFile(path(file))}));

    QTRY_COMPARE(errorBoxes().size(), qsizetype{1});
    QCOMPARE(takeErrorBoxes(), QStringList{UnopenableText(path(file), reason)});
    QTRY_COMPARE(TModelThread::LiveCount(), 0);
    QCOMPARE(ListIds(*form), std::vector<std::string>{"1"});
    QCOMPARE(form->RzLabel1->text(), caption);
    QVERIFY(form->Button37->isEnabled() && form->Button1->isEnabled());
}

void FileLoadTest::twoFilesAtOnceAreRefused()
{
    QVERIFY(
        !drop(form.get(), {QUrl::fromLocalFile(path("farm.xml")), QUrl::fromLocalFile(path("mcitem.txt"))}));
    QVERIFY(!drop(form->LabeledEdit9,
                  {QUrl::fromLocalFile(path("farm.xml")), QUrl::fromLocalFile(path("farm.xml"))}));

    QCOMPARE(TModelThread::LiveCount(), 0);
    QCOMPARE(ListIds(*form), std::vector<std::string>{"1"});
    QVERIFY(form->LabeledEdit9->text().startsWith("http"));
}

// As a click on the disabled button does nothing, a drop of that kind is
// refused while its load is under way; the other kind's drop is taken.
void FileLoadTest::aDropOfAKindUnderWayIsRefused()
{
    server->Serve("/farm.xml", FarmCatalogue(1, 4));
    server->Hold("/farm.xml");
    form->LabeledEdit9->setText(QString::fromStdString(server->Url("/farm.xml")));
    QTest::mouseClick(form->Button37, Qt::LeftButton);
    QTRY_COMPARE(server->Requested("/farm.xml"), 1);

    QVERIFY(drop(form.get(), {QUrl::fromLocalFile(path("farm.xml"))}));
    // The dropped file's worker ends once the file has shown its kind.
    QTRY_COMPARE(TModelThread::LiveCount(), 1);
    QCOMPARE(ListIds(*form), std::vector<std::string>{});
    QVERIFY(!form->Button37->isEnabled());

    QVERIFY(drop(form.get(), {QUrl::fromLocalFile(path("mcitem.txt"))}));
    QTRY_COMPARE(ListIds(*form), Ids(kPastureFirst, 4));
    QTRY_COMPARE(TModelThread::LiveCount(), 1);
    QVERIFY(form->Button1->isEnabled());

    // Both kinds under way: nothing could take a drop.
    server->Serve("/mcitem.txt", PastureCatalogue(kPastureFirst, 4));
    server->Hold("/mcitem.txt");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!drop(form.get(), {QUrl::fromLocalFile(path("mcitem.txt"))}));

    server->Release("/farm.xml");
    server->Release("/mcitem.txt");
    QTRY_VERIFY(form->Button37->isEnabled() && form->Button1->isEnabled());
    // A load enables its button from inside its hand-off, while its worker
    // is still in its run; the worker is deleted only after that run ends.
    QTRY_COMPARE(TModelThread::LiveCount(), 0);
    QCOMPARE(ListIds(*form).size(), std::size_t{8});
}

// A web address or a text dragged onto a box is the box's, as before.
void FileLoadTest::otherDragsKeepTheirWay()
{
    QMimeData data;
    data.setText(QStringLiteral("1001,1002"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->LabeledEdit1, &enter);
    QVERIFY(enter.isAccepted());

    QVERIFY(!drop(form.get(), {QUrl(QStringLiteral("http://127.0.0.1/farm.xml"))}));
    QCOMPARE(TModelThread::LiveCount(), 0);
    QCOMPARE(ListIds(*form), std::vector<std::string>{"1"});
}

void FileLoadTest::addressBoxNamesAFile_data()
{
    QTest::addColumn<QString>("typed");

    const QString farm = QDir::toNativeSeparators(folder.filePath(QStringLiteral("farm.xml")));
    const QString chinese = QDir::toNativeSeparators(folder.filePath(QStringLiteral("农场_v_252.xml")));
    QTest::newRow("absolute path") << farm;
    QTest::newRow("absolute path with a Chinese name") << chinese;
    QTest::newRow("path in quotes, as Explorer copies it") << "\"" + farm + "\"";
    QTest::newRow("file address")
        << QUrl::fromLocalFile(folder.filePath(QStringLiteral("farm.xml"))).toString();
    QTest::newRow("file address with the name escaped") << QString::fromLatin1(
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("农场_v_252.xml"))).toEncoded());
    // Named by the box's own text, not by its code page 936 form.
    const QString beyond = folder.filePath(kBeyondCp936 + QStringLiteral("/farm.xml"));
    QTest::newRow("absolute path outside code page 936") << QDir::toNativeSeparators(beyond);
    QTest::newRow("file address outside code page 936") << QUrl::fromLocalFile(beyond).toString();
    QTest::newRow("file address outside code page 936, escaped")
        << QString::fromLatin1(QUrl::fromLocalFile(beyond).toEncoded());
}

void FileLoadTest::addressBoxNamesAFile()
{
    QFETCH(QString, typed);
    form->LabeledEdit9->setText(typed);
    StripeSuits = false;

    QTest::mouseClick(form->Button37, Qt::LeftButton);

    QVERIFY(!form->Button37->isEnabled());
    QTRY_VERIFY(form->Button37->isEnabled());
    QCOMPARE(ListIds(*form), Ids(kFarmFirst, 8));
    QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计：共2套"));
    QVERIFY(FarmShown);
    QVERIFY(StripeSuits);
    QCOMPARE(server->Requests().size(), std::size_t{0});
}

void FileLoadTest::addressBoxNamesAnUnopenableFile()
{
    const QString missing = QDir::toNativeSeparators(folder.filePath(QStringLiteral("missing.xml")));
    form->LabeledEdit9->setText(missing);

    QTest::mouseClick(form->Button37, Qt::LeftButton);

    QTRY_COMPARE(errorBoxes().size(), qsizetype{1});
    QCOMPARE(takeErrorBoxes(),
             QStringList{UnopenableText(missing, Reason(std::errc::no_such_file_or_directory))});
    QTRY_VERIFY(form->Button37->isEnabled());
    QCOMPARE(ListIds(*form), std::vector<std::string>{"1"});
    QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计："));
}

VELKOR_WINDOW_TEST_MAIN(FileLoadTest)
#include "FileLoadTest.moc"
