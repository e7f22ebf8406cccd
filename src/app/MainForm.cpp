#include "MainForm.h"

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "RadioGroup.h"
#include "StockRow.h"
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

QLabel* makeShadow(QWidget* parent, int left, int top) {
    auto* shadow = new QLabel(parent);
    shadow->setGeometry(left, top, 81, 36);
    shadow->setAutoFillBackground(true);
    return shadow;
}

// "Show" and "Auto" were drawn in the window-text colour, which is black in a light scheme; a
// dark scheme's would be light on sky blue, so every caption is black.
LabelButton* makeLabelButton(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new LabelButton(parent);
    label->setGeometry(left, top, 81, 36);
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
    Label8 = makeShadow(window, 193, 83);
    Label6 = makeShadow(window, 191, 26);
    Label4 = makeShadow(window, 106, 83);
    Label4->hide();
    Label2 = makeShadow(window, 104, 26);

    Label1 = makeLabelButton(window, QStringLiteral("Add"), 102, 24);
    Label3 = makeLabelButton(window, QStringLiteral("Show"), 104, 81);
    Label3->hide();
    Label5 = makeLabelButton(window, QStringLiteral("COM"), 189, 24);
    Label7 = makeLabelButton(window, QStringLiteral("Auto"), 191, 81);

    Image2 = new QLabel(window);
    Image2->setGeometry(306, 141, 225, 20);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ListView1 = new QTreeWidget(window);
    ListView1->setGeometry(8, 143, 263, 257);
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
    RG1->setGeometry(9, 67, 80, 54);
    RG1->setItemIndex(0);

    LE1 = new LabeledEdit(QStringLiteral("股票代码"), window);
    LE1->setGeometry(9, 36, 80, 21);
    LE1->setText(QStringLiteral("600010"));
    fixFieldColours(LE1, kCream);

    StatusBar1 = new QStatusBar(window);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 406, 544, 19);

    Button1 = new QPushButton(QStringLiteral("打开"), window);
    Button1->setGeometry(306, 375, 75, 25);
    Button2 = new QPushButton(QStringLiteral("发送"), window);
    Button2->setGeometry(461, 375, 75, 25);

    Edit2 = makeEdit(window, QRect(306, 167, 225, 21), QStringLiteral("0123456789"));
    fixFieldColours(Edit2, kCream);

    Memo1 = new QPlainTextEdit(window);
    Memo1->setGeometry(306, 206, 226, 155);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMaximumBlockCount(kLogLines);
    Memo1->setTabChangesFocus(true);

    // The name box's text is black as it is drawn for the device; its field is the white of a
    // light scheme's edits, so that the text stays readable under a dark one. Its font, the Song
    // face, is the window's to apply (TForm2::applyNameFont).
    Edit1 = makeEdit(window, QRect(306, 111, 121, 24), QStringLiteral("Tickerlum"));
    fixFieldColours(Edit1, kWhite);

    setupTabOrder();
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
