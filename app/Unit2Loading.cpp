#include "Unit2.h"

#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include "AnsiText.h"
#include "AnsiTextQt.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "HandlerGuard.h"
#include "LabeledEdit.h"
#include "ListRefreshThrottle.h"
#include "ListView.h"
#include "LocalCatalogue.h"
#include "ModelThread.h"
#include "RzLabel.h"
#include "ViewFlags.h"

namespace {

// Each command disables only its own button, so a farm and a pasture load can
// run at the same time; both fill the one list. A catalogue file named in the
// address box is looked at on the worker before the list is emptied (the
// worker's BeginFileFill empties it), so that one that cannot be opened
// leaves the list as it was.
void StartLoad(TForm2& form, QPushButton& button, CatalogueKind kind)
{
    button.setEnabled(false);
    const QString typed = form.LabeledEdit9->text();
    if (kind == CatalogueKind::Farm) {
        // A file is named by the box's own text: a name may hold any character.
        if (const std::optional<std::string> file = LocalCatalogueFile(typed.toStdString())) {
            new TModelThread(form.Gate(), PathFromUtf8(*file),
                             std::optional(kind)); // runs at once and deletes itself
            return;
        }
    }
    form.ListModel->clear();
    StripeSuits = true;
    // An address to fetch goes out in code page 936.
    new TModelThread(form.Gate(), ToAnsi(typed), kind); // runs at once and deletes itself
}

QPushButton& LoadButton(TForm2& form, CatalogueKind kind)
{
    return *(kind == CatalogueKind::Farm ? form.Button37 : form.Button1);
}

// The files a drag carries when it carries files of this machine and nothing
// else; none for any other drag (text for an edit box, a web address).
std::vector<QString> DraggedFiles(const QMimeData* data)
{
    std::vector<QString> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(url.toLocalFile());
    }
    return files;
}

} // namespace

void TForm2::Button37Click()
{
    StartLoad(*this, *Button37, CatalogueKind::Farm);
}

void TForm2::Button1Click()
{
    StartLoad(*this, *Button1, CatalogueKind::Pasture);
}

void TForm2::PumpMessages()
{
    // Runs everything posted so far, a worker's queued hand-off included, so a
    // reader that becomes due while another one pumps runs to its end here.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm2::AppendRow(CatalogueRow row)
{
    if (listThrottle_ == nullptr)
        listThrottle_ = new ListRefreshThrottle(*ListView1);
    listThrottle_->RowAppended();
    ListModel->appendRow(std::move(row));
}

std::size_t TForm2::RowCount() const
{
    return static_cast<std::size_t>(ListModel->rowCount());
}

void TForm2::SetStatistics(const std::string& caption)
{
    RzLabel1->setText(FromAnsi(caption));
}

void TForm2::EnableLoadButton(CatalogueKind kind)
{
    LoadButton(*this, kind).setEnabled(true);
}

bool TForm2::BeginFileFill(CatalogueKind kind, bool claimButton)
{
    QPushButton& button = LoadButton(*this, kind);
    if (claimButton) {
        if (!button.isEnabled())
            return false;
        button.setEnabled(false);
    }
    ListModel->clear();
    StripeSuits = true;
    return true;
}

void TForm2::ReportUnopenableFile(const std::string& message, std::optional<CatalogueKind> button)
{
    if (button)
        EnableLoadButton(*button);
    TApplication::HandleException(std::make_exception_ptr(std::runtime_error(Utf8ToAnsi(message))));
}

// The drop is the worker's to read: which kind it is shows only in its text.
// While both loads are under way nothing could take it, so the drag is
// refused from the start.
void TForm2::FormDragDrop(const std::filesystem::path& file)
{
    new TModelThread(Gate(), file, std::nullopt); // runs at once and deletes itself
}

// Every control of the window passes a drag of files to the window, the edit
// boxes too, which would otherwise take the file's name as text: a catalogue
// dropped anywhere on the window opens. Other drags keep their own way.
void TForm2::acceptFileDrops()
{
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<QString> files = DraggedFiles(drop->mimeData());
    if (files.empty())
        return QWidget::eventFilter(watched, event);
    // A copy, never a move: a file manager deletes the file it was told has
    // been moved.
    const Qt::DropAction action =
        (drop->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction;
    const bool takeable = files.size() == 1 && (drop->possibleActions() & action) &&
                          (Button37->isEnabled() || Button1->isEnabled());
    if (!takeable) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(action);
    drop->accept();
    if (type == QEvent::Drop)
        RunHandler([&] { FormDragDrop(std::filesystem::path(files.front().toStdU16String())); });
    return true;
}
