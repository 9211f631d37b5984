#include "Unit2.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#endif

#include "AnsiTextQt.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "HandlerGuard.h"
#include "ImageList.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "Resources.h"
#include "RzLabel.h"
#include "RzMenuController.h"
#include "RzPageControl.h"
#include "RzStatusBar.h"
#include "RzStatusPane.h"
#include "VelkorConfig.h"
#include "ViewFlags.h"
#include "ui_Unit2.h"

namespace {

constexpr const char* kFarmAddress = VELKOR_FARM_ADDRESS;
constexpr const char* kCommunityAddress = VELKOR_COMMUNITY_ADDRESS;

// A sizeable frame without a maximize button.
constexpr Qt::WindowFlags kWindowKind = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

constexpr int kColumnWidths[] = {44, 108, 62, 108, 62, 62, 80};

// The window's face at 12 pixels. Where it is missing (anywhere but Chinese
// Windows) a Song face of the same metrics stands in: AR PL UMing CN has
// 6-pixel digits and periods and a 12-pixel text height, as 宋体 has, so the
// columns show as much text as they were laid out for. The Hei faces after it
// give the glyphs it lacks; nothing renders as boxes.
//
// 宋体 is drawn without smoothing, from the bitmaps the face carries for small
// sizes where it has them: crisp, as the platform draws it.
QFont windowFont()
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"),
                                   {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Sans SC")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void openWithSystem(QWidget* owner, const std::string& address)
{
#ifdef _WIN32
    const HWND window = owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
    ShellExecuteA(window, "open", address.c_str(), "", "", SW_HIDE);
#else
    (void)owner;
    QDesktopServices::openUrl(QUrl(FromAnsi(address), QUrl::TolerantMode));
#endif
}

TForm2::LinkOpener& linkOpener()
{
    static TForm2::LinkOpener opener;
    return opener;
}

// The form's pictures come from the program's resources, which are loaded
// before the form is set up.
std::unique_ptr<Ui::Form2> SetUpForm(QWidget& window)
{
    LoadResources();
    auto form = std::make_unique<Ui::Form2>();
    form->setupUi(&window);
    return form;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, kWindowKind), ui_(SetUpForm(*this)), RzPageControl1(ui_->RzPageControl1),
      TabSheet6(ui_->TabSheet6), RzLabel1(ui_->RzLabel1), LabeledEdit9(ui_->LabeledEdit9),
      ListView1(ui_->ListView1), Button37(ui_->Button37), Button1(ui_->Button1),
      LabeledEdit1(ui_->LabeledEdit1), RzStatusBar1(ui_->RzStatusBar1), RzStatusPane1(ui_->RzStatusPane1),
      RzStatusPane2(ui_->RzStatusPane2), N2(ui_->N2), N3(ui_->N3), ID1(ui_->ID1)
{
    completeControls();
    bindEvents();
    acceptFileDrops();
    RunHandler([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

// The form holds the controls; here is what it cannot: the window's
// pixel-sized face (a form records fonts in points), the button-face ground
// taken from the style, the address compiled into the program, the image
// list, the list's rows and columns, and the popup menu with its styler.
void TForm2::completeControls()
{
    setFont(windowFont());
    QPalette facePalette = palette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);
    // The statistics label and the list carry faces of their own, the window's.
    RzLabel1->setFont(windowFont());
    ListView1->setFont(windowFont());

    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->add(QPixmap(QStringLiteral(":/images/house.png")));

    // The attached labels are made by their boxes.
    LabeledEdit9->EditLabel->setObjectName(QStringLiteral("LabeledEdit9Label"));
    LabeledEdit1->EditLabel->setObjectName(QStringLiteral("LabeledEdit1Label"));
    // A screen reader names a box after its label; the combined-ID box has an
    // empty one, and its hint says what the box holds.
    LabeledEdit1->setAccessibleName(LabeledEdit1->toolTip());
    LabeledEdit9->setText(FromAnsi(kFarmAddress));
    LabeledEdit9->setCursorPosition(0);

    ListModel = new CatalogueModel(this);
    ListModel->setObjectName(QStringLiteral("ListModel"));
    ListModel->setRowImage(ImageList1->icon(0));
    ListView1->setModel(ListModel);
    ListView1->setIconSize(QSize(ImageList1->width(), ImageList1->height()));
    // Fixed, uniform row heights keep appends of many rows cheap.
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = ListView1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // The header belongs to the list: its right click opens the list's menu.
    header->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setAttribute(Qt::WA_WindowPropagation); // the window's font
    // The menu owns its items, as the form's popup menu does.
    for (QAction* item : {N2, N3, ID1}) {
        item->setParent(PopupMenu2);
        PopupMenu2->addAction(item);
    }

    RzMenuController1 = new TRzMenuController(this);
    RzMenuController1->setObjectName(QStringLiteral("RzMenuController1"));
    RzMenuController1->attachMenus();

    LabeledEdit9->setFocus();
}

template <class... Args> auto TForm2::handler(void (TForm2::*method)(Args...))
{
    return [this, method](Args... args) { RunHandler([&] { (this->*method)(args...); }); };
}

void TForm2::bindEvents()
{
    connect(Button37, &QPushButton::clicked, this, handler(&TForm2::Button37Click));
    connect(Button1, &QPushButton::clicked, this, handler(&TForm2::Button1Click));
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            handler(&TForm2::ListView1ColumnClick));
    connect(ListView1, &TListView::dblClick, this, handler(&TForm2::ListView1DblClick));
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(position));
    });
    QHeaderView* header = ListView1->horizontalHeader();
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& position) {
        PopupMenu2->popup(header->viewport()->mapToGlobal(position));
    });
    connect(PopupMenu2, &QMenu::aboutToShow, this, handler(&TForm2::PopupMenu2Popup));
    connect(N2, &QAction::triggered, this, handler(&TForm2::N2Click));
    connect(N3, &QAction::triggered, this, handler(&TForm2::N3Click));
    connect(ID1, &QAction::triggered, this, handler(&TForm2::ID1Click));
    connect(RzStatusPane2, &TRzStatusPane::clicked, this, handler(&TForm2::RzStatusPane2Click));
    ListModel->setRowBackground([this](int position) { return ListView1CustomDrawItem(position); });
}

void TForm2::FormCreate()
{
    TApplication::SetHintTiming(70, 9000);
    FarmShown = false;
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* display = screen())
        move(CentredPosition(display->virtualGeometry(), frameGeometry().size()));
}

QPoint TForm2::CentredPosition(const QRect& desktop, const QSize& window)
{
    const int left = desktop.left() + desktop.width() / 2 - window.width() / 2;
    const int top = desktop.top() + desktop.height() / 2 - window.height() / 2;
    return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}

void TForm2::RzStatusPane2Click()
{
    OpenLink(kCommunityAddress);
}

void TForm2::OpenLink(const std::string& address)
{
    if (address.empty())
        return;
    if (const LinkOpener& opener = linkOpener())
        opener(this, address);
    else
        openWithSystem(this, address);
}

TForm2::LinkOpener TForm2::SetLinkOpener(LinkOpener opener)
{
    return std::exchange(linkOpener(), std::move(opener));
}
