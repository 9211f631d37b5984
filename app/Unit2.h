#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QVariant>
#include <QWidget>

#include "CatalogueTarget.h"

class QAction;
class QMenu;
class QPushButton;
class CatalogueModel;
class ListRefreshThrottle;
struct CatalogueRow;
class TImageList;
class TLabeledEdit;
class TListView;
class TRzLabel;
class TRzMenuController;
class TRzPageControl;
class TRzStatusBar;
class TRzStatusPane;

namespace Ui {
class Form2;
}

// The program's one window: the catalogue page with the address box, the load
// buttons, the list and the combined-ID box, and the status bar below it. The
// controls, their places, captions and tab order are the Designer form
// Unit2.ui; the window keeps uic's class to itself and lists the form's
// controls below under their design names, bound once when the form has been
// set up. What a form cannot hold is made in code: the popup menu, the menu
// styler, the image list and the list's rows. The controls are public so that
// the handlers and the tests reach them; Qt parent ownership frees them with
// the window. The view state lives in ViewFlags.h.
//
// The handlers are split by subject: the load commands and the message pump in
// Unit2Loading.cpp, the list commands in Unit2ListCommands.cpp, the rest here.
class TForm2 : public QWidget, public CatalogueTarget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

private:
    // Declared before the controls, which are bound from it.
    const std::unique_ptr<Ui::Form2> ui_;

public:
    // The form's controls, in the form's order.
    TRzPageControl* const RzPageControl1;
    QWidget* const TabSheet6;
    TRzLabel* const RzLabel1;
    TLabeledEdit* const LabeledEdit9;
    TListView* const ListView1;
    // Enter presses whichever of the two buttons has the focus; neither is the
    // window's default button (autoDefault on, default off in the form).
    QPushButton* const Button37;
    QPushButton* const Button1;
    TLabeledEdit* const LabeledEdit1;
    TRzStatusBar* const RzStatusBar1;
    TRzStatusPane* const RzStatusPane1;
    TRzStatusPane* const RzStatusPane2;
    // The popup menu's items; the form holds them, PopupMenu2 owns them.
    QAction* const N2;
    QAction* const N3;
    QAction* const ID1;

    QMenu* PopupMenu2; // holds the form's actions N2, N3 and ID1
    TRzMenuController* RzMenuController1;
    TImageList* ImageList1;
    CatalogueModel* ListModel; // the rows of ListView1

    // Runs once, at the end of construction, before the first show.
    void FormCreate();

    // Load commands and the message pump (Unit2Loading.cpp).
    void Button37Click();
    void Button1Click();
    void PumpMessages() override;

    // What the loads fill, on the user-interface thread (Unit2Loading.cpp).
    void AppendRow(CatalogueRow row) override;
    std::size_t RowCount() const override;
    void SetStatistics(const std::string& caption) override; // code page 936
    void EnableLoadButton(CatalogueKind kind) override;
    bool BeginFileFill(CatalogueKind kind, bool claimButton) override;
    void ReportUnopenableFile(const std::string& message, std::optional<CatalogueKind> button) override;

    // One file dropped anywhere on the window: loaded as a farm catalogue when
    // its text holds the farm item text, else as a pasture catalogue
    // (Unit2Loading.cpp).
    void FormDragDrop(const std::filesystem::path& file);

    // List behaviour (Unit2ListCommands.cpp). Columns are data positions.
    void ListView1ColumnClick(int column);
    // The order a header click gives: negative when item1 belongs above item2.
    int ListView1Compare(const CatalogueRow& item1, const CatalogueRow& item2) const;
    QVariant ListView1CustomDrawItem(int position); // a QColor or an empty QVariant
    void ListView1DblClick();
    void PopupMenu2Popup();
    void N2Click();
    void N3Click();
    void ID1Click();
    void ShowStatus(const std::string& text); // code page 936; the one way into RzStatusPane1

    // The community link.
    void RzStatusPane2Click();
    void OpenLink(const std::string& address);

    // Hands an address to the system's opener; tests replace it so that no
    // browser starts. An empty function restores the system's. Returns the
    // previous one.
    using LinkOpener = std::function<void(QWidget* owner, const std::string& address)>;
    static LinkOpener SetLinkOpener(LinkOpener opener);

    // Top-left corner that centres a window of the given frame size on the
    // desktop, never left of or above the desktop's own corner.
    static QPoint CentredPosition(const QRect& desktop, const QSize& window);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void completeControls();
    void bindEvents();
    void acceptFileDrops();
    // The slot for one of the handlers above: it runs the handler so that an
    // error escaping it reaches the error box (HandlerGuard.h).
    template <class... Args> auto handler(void (TForm2::*method)(Args...));

    bool centred_ = false;
    ListRefreshThrottle* listThrottle_ = nullptr; // owned by ListView1; made by the first appended row
};
