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

#include "AnsiText.h"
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

namespace {

constexpr const char* kFarmAddress = VELKOR_FARM_ADDRESS;
constexpr const char* kCommunityAddress = VELKOR_COMMUNITY_ADDRESS;

constexpr int kListRowHeight = 18;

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
    QDesktopServices::openUrl(QUrl(QString::fromStdString(AnsiToUtf8(address)), QUrl::TolerantMode));
#endif
}

TForm2::LinkOpener& linkOpener()
{
    static TForm2::LinkOpener opener;
    return opener;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
    LoadResources();
    buildControls();
    bindEvents();
    RunHandler([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::buildControls()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Velkor农牧场装饰助手 - Morvane社区"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/window.png")));
    resize(587, 489);
    setFont(windowFont());
    QPalette facePalette = palette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);

    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->add(QPixmap(QStringLiteral(":/images/house.png")));

    RzPageControl1 = new TRzPageControl(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setGeometry(2, 2, 583, 466);
    TabSheet6 = new QWidget;
    TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
    RzPageControl1->addTab(TabSheet6, QStringLiteral("农牧场装饰"));
    RzPageControl1->setCurrentIndex(0);

    RzLabel1 = new TRzLabel(TabSheet6);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setGeometry(438, 4, 36, 12);
    QPalette navy = RzLabel1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    RzLabel1->setPalette(navy);
    RzLabel1->setFont(windowFont());
    RzLabel1->setText(QStringLiteral("统计："));

    LabeledEdit9 = new TLabeledEdit(TabSheet6);
    LabeledEdit9->setObjectName(QStringLiteral("LabeledEdit9"));
    LabeledEdit9->EditLabel->setObjectName(QStringLiteral("LabeledEdit9Label"));
    LabeledEdit9->setGeometry(4, 22, 351, 20);
    LabeledEdit9->setLabelCaption(QStringLiteral("数据地址"));
    LabeledEdit9->setText(QString::fromStdString(AnsiToUtf8(kFarmAddress)));
    LabeledEdit9->setCursorPosition(0);

    ListModel = new CatalogueModel(this);
    ListModel->setObjectName(QStringLiteral("ListModel"));
    ListModel->setRowImage(ImageList1->icon(0));

    auto* list = new TListView(TabSheet6);
    ListView1 = list;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(4, 48, 571, 369);
    QFont listFont = windowFont();
    ListView1->setFont(listFont);
    QPalette listPalette = ListView1->palette();
    listPalette.setColor(QPalette::Text, Qt::black);
    ListView1->setPalette(listPalette);
    ListView1->setModel(ListModel);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->setTabKeyNavigation(false);
    ListView1->setWordWrap(false);
    ListView1->setIconSize(QSize(ImageList1->width(), ImageList1->height()));
    ListView1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setToolTip(QStringLiteral("双击复制ID号"));
    QHeaderView* rows = ListView1->verticalHeader();
    rows->hide();
    // Fixed, uniform row heights keep appends of many rows cheap.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kListRowHeight);
    QHeaderView* header = ListView1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // The header belongs to the list: its right click opens the list's menu.
    header->setContextMenuPolicy(Qt::CustomContextMenu);

    Button37 = new QPushButton(QStringLiteral("获取农场"), TabSheet6);
    Button37->setObjectName(QStringLiteral("Button37"));
    Button37->setGeometry(362, 18, 61, 25);

    Button1 = new QPushButton(QStringLiteral("获取牧场"), TabSheet6);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(428, 18, 61, 25);

    // Enter presses the button that has the focus, and no button is the
    // window's default.
    for (QPushButton* button : {Button37, Button1}) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }

    LabeledEdit1 = new TLabeledEdit(TabSheet6);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->EditLabel->setObjectName(QStringLiteral("LabeledEdit1Label"));
    LabeledEdit1->setGeometry(4, 420, 569, 20);
    LabeledEdit1->setToolTip(QStringLiteral("ID组合串(适用于Velkor自定义应用的参数堆中)"));

    RzStatusBar1 = new TRzStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));

    RzStatusPane1 = new TRzStatusPane(RzStatusBar1);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setGeometry(0, 0, 455, TRzStatusBar::kBarHeight);
    RzStatusPane1->setText(QStringLiteral("Ver Beta2"));

    RzStatusPane2 = new TRzStatusPane(RzStatusBar1);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    RzStatusPane2->setGeometry(455, 0, 134, TRzStatusBar::kBarHeight);
    RzStatusPane2->setText(QStringLiteral("2009.03 Morvane制作"));
    RzStatusPane2->setCursor(Qt::PointingHandCursor);
    RzStatusPane2->setToolTip(QStringLiteral("Morvane官方社区"));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setAttribute(Qt::WA_WindowPropagation); // the window's font
    N2 = PopupMenu2->addAction(QStringLiteral("复制套装名称"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu2->addAction(QStringLiteral("复制单品名称"));
    N3->setObjectName(QStringLiteral("N3"));
    ID1 = PopupMenu2->addAction(QStringLiteral("组合选中项的ID串到下框"));
    ID1->setObjectName(QStringLiteral("ID1"));

    RzMenuController1 = new TRzMenuController(this);
    RzMenuController1->setObjectName(QStringLiteral("RzMenuController1"));
    RzMenuController1->attachMenus();

    setTabOrder(LabeledEdit9, ListView1);
    setTabOrder(ListView1, Button37);
    setTabOrder(Button37, Button1);
    setTabOrder(Button1, LabeledEdit1);
    LabeledEdit9->setFocus();
}

void TForm2::bindEvents()
{
    connect(Button37, &QPushButton::clicked, this, [this] { RunHandler([this] { Button37Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
        RunHandler([this, logicalIndex] { ListView1ColumnClick(logicalIndex); });
    });
    connect(static_cast<TListView*>(ListView1), &TListView::dblClick, this,
            [this] { RunHandler([this] { ListView1DblClick(); }); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(position));
    });
    QHeaderView* header = ListView1->horizontalHeader();
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& position) {
        PopupMenu2->popup(header->viewport()->mapToGlobal(position));
    });
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { RunHandler([this] { PopupMenu2Popup(); }); });
    connect(N2, &QAction::triggered, this, [this] { RunHandler([this] { N2Click(); }); });
    connect(N3, &QAction::triggered, this, [this] { RunHandler([this] { N3Click(); }); });
    connect(ID1, &QAction::triggered, this, [this] { RunHandler([this] { ID1Click(); }); });
    connect(RzStatusPane2, &TRzStatusPane::clicked, this,
            [this] { RunHandler([this] { RzStatusPane2Click(); }); });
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
