#include "MainForm.h"

#include "AfterFirstPaint.h"
#include "AppTitle.h"
#include "DisplayProtocol.h"
#include "LabelButton.h"
#include "LabeledEdit.h"
#include "LogCategories.h"
#include "NameFont.h"
#include "RadioGroup.h"
#include "WindowColours.h"
#include "WindowFonts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

constexpr int kStatusBarHeight = 19;

struct ColumnDesign {
    const char16_t* caption;
    int width;
    int minimum;
    int maximum; // 0: none
    Qt::Alignment alignment;
};

constexpr ColumnDesign kColumns[] = {
    {u"id", 30, 30, 30, Qt::AlignLeft},           {u"代码", 100, 80, 0, Qt::AlignHCenter},
    {u"股票名称", 125, 125, 0, Qt::AlignHCenter}, {u"cur_val", 1, 1, 1, Qt::AlignHCenter},
    {u"cur_per", 1, 1, 1, Qt::AlignHCenter},      {u"start_val", 1, 1, 1, Qt::AlignLeft},
};
static_assert(std::size(kColumns) == kStockColumnCount, "one design per stock column");

QLabel* makeShadow(QWidget* parent, const QRect& geometry) {
    auto* shadow = new QLabel(parent);
    shadow->setGeometry(geometry);
    shadow->setAutoFillBackground(true);
    return shadow;
}

// "Show" and "Auto" were drawn in the window-text colour, which is black in a light scheme; a
// dark scheme's would be light on sky blue, so every caption is black.
LabelButton* makeLabelButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* label = new LabelButton(parent);
    label->setGeometry(geometry);
    label->setText(caption);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setFont(labelButtonFont());
    fixLabelColours(label, kSkyBlue);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QRect& geometry, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setGeometry(geometry);
    return edit;
}

// Keeps a list-view column between its designed minimum and maximum width.
void clampColumn(QHeaderView* header, int column, int width) {
    const ColumnDesign& design = kColumns[column];
    int clamped = std::max(width, design.minimum);
    if (design.maximum > 0)
        clamped = std::min(clamped, design.maximum);
    if (clamped != width)
        header->resizeSection(column, clamped);
}

} // namespace

void MainForm::setupUi(QWidget* window) {
    window->setWindowTitle(kAppTitle);
    window->setFont(windowFont());
    // The title bar has the system menu and the minimise and maximise boxes. The border cannot
    // be dragged: the window's sizer sees to that, as it narrows the window.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint);
    window->resize(kDesignedClientWidth, kDesignedClientHeight);

    Label8 = makeShadow(window, kLabel8Geometry);
    Label6 = makeShadow(window, kLabel6Geometry);
    Label4 = makeShadow(window, kLabel4Geometry);
    Label4->hide();
    Label2 = makeShadow(window, kLabel2Geometry);

    Label1 = makeLabelButton(window, QStringLiteral("Add"), kLabel1Geometry);
    Label3 = makeLabelButton(window, QStringLiteral("Show"), kLabel3Geometry);
    Label3->hide();
    Label5 = makeLabelButton(window, QStringLiteral("COM"), kLabel5Geometry);
    Label7 = makeLabelButton(window, QStringLiteral("Auto"), kLabel7Geometry);

    Image2 = new QLabel(window);
    Image2->setGeometry(kImage2Geometry);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ListView1 = new QTreeWidget(window);
    ListView1->setGeometry(kListView1Geometry);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setExpandsOnDoubleClick(false);
    ListView1->setMinimumHeight(50);
    ListView1->setFont(listFont());
    ListView1->setAutoFillBackground(true);
    fixFieldColours(ListView1, kCream);
    ListView1->setColumnCount(std::size(kColumns));
    QHeaderView* header = ListView1->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setSectionsMovable(false);
    QStringList captions;
    for (const ColumnDesign& column : kColumns)
        captions << QString::fromUtf16(column.caption);
    ListView1->setHeaderLabels(captions);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        header->resizeSection(i, kColumns[i].width);
        ListView1->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }
    QObject::connect(header, &QHeaderView::sectionResized, window,
                     [header](int column, int, int width) { clampColumn(header, column, width); });

    RG1 = new RadioGroup(QStringLiteral("证交所"), {QStringLiteral("沪市"), QStringLiteral("深市")},
                         window);
    RG1->setGeometry(kRG1Geometry);
    RG1->setItemIndex(0);

    LE1 = new LabeledEdit(QStringLiteral("股票代码"), window);
    LE1->setGeometry(kLE1Geometry);
    LE1->setText(QStringLiteral("600010"));
    fixFieldColours(LE1, kCream);

    StatusBar1 = new QStatusBar(window);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, kDesignedClientHeight - kStatusBarHeight, kDesignedClientWidth,
                            kStatusBarHeight);

    Button1 = new QPushButton(QStringLiteral("打开"), window);
    Button1->setGeometry(kButton1Geometry);
    Button2 = new QPushButton(QStringLiteral("发送"), window);
    Button2->setGeometry(kButton2Geometry);

    Edit2 = makeEdit(window, kEdit2Geometry, QStringLiteral("0123456789"));
    fixFieldColours(Edit2, kCream);

    Memo1 = new QPlainTextEdit(window);
    Memo1->setGeometry(kMemo1Geometry);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMaximumBlockCount(kLogLines);
    Memo1->setTabChangesFocus(true);

    // The name box's text is black as it is drawn for the device; its field is the white of a
    // light scheme's edits, so that the text stays readable under a dark one. Its font, the Song
    // face, waits (applyNameFont).
    Edit1 = makeEdit(window, kEdit1Geometry, QStringLiteral("Tickerlum"));
    fixFieldColours(Edit1, kWhite);

    setupTabOrder();
    followSchemeColours(window->palette());
    setupSerialComponent();
    createTimers(window);
    runAfterFirstPaint(window, [this] { applyNameFont(); });
}

void MainForm::setupSerialComponent() {
    // As the component was placed on the form: port "COM3" at 9600 baud, frames delimited by
    // head and tail, the frame bytes zero. The port stays closed.
    ZvCommDevice1.setPortNo(3);
    ZvCommDevice1.setPortName(QStringLiteral("COM3"));
    ZvCommDevice1.setBaud(9600);
    ZvCommDevice1.setPackageType(kDisplayPackageType);
    ZvCommDevice1.FrameSettings().fSetFrameHead(0);
    ZvCommDevice1.FrameSettings().fSetFrameTail(0);
    ZvCommDevice1.FrameSettings().fSetFrameCtrl(0);

    // Then the display's frame format replaces the zeros, and the package mode goes on: reads
    // and writes go through the package channel, which opening the port starts.
    ZvCommDevice1.FrameSettings().fSetFrameHead(kDisplayFrameFormat.FrameHead);
    ZvCommDevice1.FrameSettings().fSetFrameTail(kDisplayFrameFormat.FrameTail);
    ZvCommDevice1.FrameSettings().fSetFrameCtrl(kDisplayFrameFormat.FrameCtrl);
    ZvCommDevice1.FrameSettings().fSetDblFrMark(kDisplayFrameFormat.DoubleFrameMark);
    ZvCommDevice1.setPackageSize(kDisplayFrameFormat.PackageSize);
    ZvCommDevice1.fSetUsePackage(true);
}

void MainForm::createTimers(QWidget* window) {
    Timer1 = new QTimer(window);
    Timer1->setInterval(kReceivePollPeriod);
    Timer2 = new QTimer(window);
    Timer2->setInterval(kSequenceStepPeriod);
    Timer3 = new QTimer(window);
    Timer3->setInterval(kRotationPeriod);
    // A coarse timer may fire up to 5 % late or early; the rotation keeps its period exactly.
    Timer3->setTimerType(Qt::PreciseTimer);
    // Enabled from creation: it ticks as soon as the event loop runs.
    Timer1->start();
}

void MainForm::followSchemeColours(const QPalette& scheme) {
    // The desktop colour has no role of its own on Linux; the palette's dark shade plays it.
    for (QLabel* shadow : {Label8, Label6, Label4, Label2})
        setLabelBackground(shadow, scheme.color(QPalette::Dark));
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, scheme.color(QPalette::Button));
    Memo1->setPalette(memo);
}

void MainForm::clientResized(QSize size) {
    // The status bar is attached to the bottom edge at the full client width.
    StatusBar1->setGeometry(0, size.height() - StatusBar1->height(), size.width(),
                            StatusBar1->height());
    if (size.width() > kTechnicalPanelLeft)
        applyNameFont();
}

// The name box lies in the technical panel, out of view until the window is widened, so finding
// its Song face (some 8 % of the instructions the program ran before its first picture) waits
// until that picture is out. Whatever needs the face first applies it: Show, a widening, or the
// end of that wait.
void MainForm::applyNameFont() {
    if (nameFontApplied_)
        return;
    nameFontApplied_ = true;
    const NameFontResolution nameFont = installNameFont();
    Edit1->setFont(nameBoxFont());
    if (nameFont.songFace)
        return;
    qCWarning(lcDisplay,
              "no Song (Ming) face installed (fonts-arphic-uming); names are drawn "
              "in %s and may look broken on the device",
              qPrintable(nameFont.family));
    // A text already in the status bar came after this one would have at start, and stays.
    if (StatusBar1->currentMessage().isEmpty())
        StatusBar1->showMessage(
            QStringLiteral("未找到宋体字库，名称以 %1 显示").arg(nameFont.family));
}

void MainForm::setupTabOrder() {
    QWidget* order[] = {ListView1, RG1->item(0), RG1->item(1), LE1,  Button1,
                        Button2,   Edit2,        Memo1,        Edit1};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainForm::alignStockRow(QTreeWidgetItem* row) {
    for (const ColumnDesign& column : kColumns)
        row->setTextAlignment(int(&column - kColumns), column.alignment | Qt::AlignVCenter);
}

QString MainForm::rowCell(const QTreeWidgetItem* row, StockColumn column) {
    return row->text(int(column));
}

void MainForm::setRowCell(QTreeWidgetItem* row, StockColumn column, const QString& text) {
    row->setText(int(column), text);
}
