#include "main.h"

#include "AppTitle.h"
#include "BandPacker.h"
#include "CommSettingsDialog.h"
#include "DisplaySequence.h"
#include "EComm32Error.h"
#include "ErrorBox.h"
#include "FetchQuote.h"
#include "Gbk.h"
#include "LabelButton.h"
#include "LabeledEdit.h"
#include "LogCategories.h"
#include "MessageBox.h"
#include "NameRenderer.h"
#include "PortLossReporter.h"
#include "QuoteService.h"
#include "RadioGroup.h"
#include "StockRow.h"
#include "TextBuffer.h"
#include "WindowColours.h"
#include "WindowSizer.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTreeWidget>
#include <memory>

TForm2* Form2 = nullptr;

int16_t nextRowId = 0;
int32_t rotationCount = 0;
int32_t rotationIndex = 0;
QByteArray textMessage;
BandBuffer topBand{};
int32_t topBandLength = 0;
BandBuffer bottomBand{};
int32_t bottomBandLength = 0;
TextBuffer textBuffer{};
int32_t textLength = 0;
int32_t sendStep = 0;
bool ackReceived = false;

namespace {

// The three display messages of the shared state.
SequenceMessages sharedMessages() {
    return {{textBuffer, textLength}, {topBand, topBandLength}, {bottomBand, bottomBandLength}};
}

} // namespace

TForm2::TForm2(QObject* Owner) : QWidget(nullptr), quoteBase_(quoteBaseAddress()) {
    Q_UNUSED(Owner); // the application owns the window and destroys it when the loop ends
    setupUi(this);
    sizer_ = new WindowSizer(this, kNarrowedWindow);
    errors_ =
        new ErrorReporter(this, IdHTTP1, [this](const QString& text) { setStatusText(text); });
    portLoss_ = new PortLossReporter(
        ZvCommDevice1, [this](const QString& text) { errors_->report(text); },
        [this](const QString& text) { setStatusText(text); }, this);
    wireEvents();

    FormCreate(this);
}

TForm2::~TForm2() = default;

void TForm2::wireEvents() {
    // Every event runs guarded: an error that escapes its operation is shown in the error box.
    auto guard = [this](void (TForm2::*handler)(QObject*), QObject* sender) {
        return [this, handler, sender] { runGuarded([&] { (this->*handler)(sender); }); };
    };
    connect(Label1, &LabelButton::clicked, this, guard(&TForm2::Label1Click, Label1));
    connect(Label3, &LabelButton::clicked, this, guard(&TForm2::Label3Click, Label3));
    connect(Label5, &LabelButton::clicked, this, guard(&TForm2::Label5Click, Label5));
    connect(Label7, &LabelButton::clicked, this, guard(&TForm2::Label7Click, Label7));
    // A double click anywhere in the list counts, as on the rows themselves.
    ListView1->viewport()->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, guard(&TForm2::Button1Click, Button1));
    connect(Button2, &QPushButton::clicked, this, guard(&TForm2::Button2Click, Button2));
    // Qt does not deliver a timer's tick again while the slot of its last tick still runs, and a
    // tick may wait for a quote or sit under a box. Each tick therefore runs from a posted call:
    // the timer's own event ends at once, and its next tick comes inside that wait or box.
    connect(Timer1, &QTimer::timeout, this, guard(&TForm2::Timer1Timer, Timer1),
            Qt::QueuedConnection);
    connect(Timer2, &QTimer::timeout, this, guard(&TForm2::Timer2Timer, Timer2),
            Qt::QueuedConnection);
    connect(Timer3, &QTimer::timeout, this, guard(&TForm2::Timer3Timer, Timer3),
            Qt::QueuedConnection);

    using Press = void (TForm2::*)(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int);
    auto wirePress = [this](LabelButton* label, Press down, Press up) {
        connect(label, &LabelButton::mouseDown, this,
                [this, label, down](Qt::MouseButton b, Qt::KeyboardModifiers s, QPoint p) {
                    (this->*down)(label, b, s, p.x(), p.y());
                });
        connect(label, &LabelButton::mouseUp, this,
                [this, label, up](Qt::MouseButton b, Qt::KeyboardModifiers s, QPoint p) {
                    (this->*up)(label, b, s, p.x(), p.y());
                });
    };
    wirePress(Label1, &TForm2::Label1MouseDown, &TForm2::Label1MouseUp);
    wirePress(Label3, &TForm2::Label3MouseDown, &TForm2::Label3MouseUp);
    wirePress(Label5, &TForm2::Label5MouseDown, &TForm2::Label5MouseUp);
    wirePress(Label7, &TForm2::Label7MouseDown, &TForm2::Label7MouseUp);
}

QString TForm2::statusText() const {
    return StatusBar1->currentMessage();
}

void TForm2::setStatusText(const QString& text) {
    StatusBar1->showMessage(text);
}

void TForm2::runGuarded(const std::function<void()>& work) {
    catchErrors(work, [this](const QString& text) { errors_->report(text); });
}

void TForm2::reportPortLossUnattended() {
    portLoss_->setUnattended(true);
}

void TForm2::setSuccessText(const QString& text) {
    const QString& notice = portLoss_->standingNotice();
    setStatusText(notice.isEmpty() ? text : notice);
}

// Start-up narrows the window to its user panel: only the panel and the status bar stay in view.
void TForm2::FormCreate(QObject* Sender) {
    Q_UNUSED(Sender);
    sizer_->narrow();
}

void TForm2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window's own palette is the scheme's by now; the children's fixed roles stay.
    if (event->type() == QEvent::PaletteChange)
        followSchemeColours(palette());
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        runGuarded([this] { ListView1DblClick(ListView1); });
    return QWidget::eventFilter(watched, event);
}

void TForm2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    clientResized(size());
}

// Press effect: a pressed label moves 3 pixels down, then 3 to the right, over its shadow.
static void pressLabel(QWidget* label) {
    label->move(label->x(), label->y() + 3);
    label->move(label->x() + 3, label->y());
}

static void releaseLabel(QWidget* label) {
    label->move(label->x(), label->y() - 3);
    label->move(label->x() - 3, label->y());
}

void TForm2::Label1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    pressLabel(Label1);
}
void TForm2::Label1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    releaseLabel(Label1);
}
void TForm2::Label3MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    pressLabel(Label3);
}
void TForm2::Label3MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    releaseLabel(Label3);
}
void TForm2::Label5MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    pressLabel(Label5);
}
void TForm2::Label5MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    releaseLabel(Label5);
}
void TForm2::Label7MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    pressLabel(Label7);
}
void TForm2::Label7MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    releaseLabel(Label7);
}

// Handlers whose work arrives with the quotes, display and serial parts.

// Show: draws the name box into the device picture, packs the two band messages, takes the text
// message, and starts the display sequence. Nothing is sent from here.
void TForm2::Label3Click(QObject*) {
    applyNameFont();
    Image2->resize(kNameBitmapWidth, kNameBitmapHeight);
    renderName(nameBitmap_, Edit1->text(), Edit1->font());
    Image2->setPixmap(QPixmap::fromImage(nameBitmap_));
    const SequenceMessages messages = sharedMessages();
    packBands(nameBitmap_, messages.top, messages.bottom);
    copyTextMessage(textMessage, messages.text);
    startSequence(sendStep, ackReceived);
    // Enabling a running timer leaves its period running on.
    if (!Timer2->isActive())
        Timer2->start();
}

// "Add": fetches the quote of the typed code and appends a stock row.
void TForm2::Label1Click(QObject*) {
    const QString code = LE1->text();
    if (code.isEmpty())
        return;
    const int exchange = RG1->itemIndex();
    if (exchange < 0)
        return;
    addStockRow(stockKey(exchange, code));
}

QuoteOutcome TForm2::addStockRow(const QByteArray& key) {
    QuoteFields fields;
    const QuoteOutcome outcome = fetchQuote(IdHTTP1, quoteBase_, key, kAddMinimumLength, fields,
                                            [this](const QString& text) { setStatusText(text); });
    if (outcome != QuoteOutcome::Fields)
        return outcome;
    // The row is filled before it joins the list, so a figure that is not a number leaves neither
    // a half-filled row nor a used-up id behind.
    auto row = std::make_unique<QTreeWidgetItem>();
    writeQuoteFigures(fields, kAddedPercentSign, [&row](StockColumn column, const QString& text) {
        setRowCell(row.get(), column, text);
    });
    setRowCell(row.get(), StockColumn::Id, QString::number(nextRowId));
    nextRowId = static_cast<int16_t>(nextRowId + 1); // wraps to -32768 after 32767
    setRowCell(row.get(), StockColumn::Key, fromGbk(key));
    alignStockRow(row.get());
    ListView1->addTopLevelItem(row.release());
    setSuccessText(QStringLiteral("获取数据成功，请查看"));
    return outcome;
}

// "Auto": starts the rotation over the rows there are now, with one tick at once.
void TForm2::Label7Click(QObject*) {
    if (!ZvCommDevice1.fGetActive())
        showMessageBox(this, kAppTitle, QStringLiteral("请先设置并连接串口!"), MessageIcon::None);
    startRotation();
}

void TForm2::startRotation() {
    rotationCount = ListView1->topLevelItemCount();
    if (rotationCount == 0)
        return;
    // Enabling a running timer leaves its period running on.
    if (!Timer3->isActive())
        Timer3->start();
    rotationIndex = 0;
    Timer3Timer(this);
}

// One rotation tick: shows one row and refreshes the quote of the row the next tick shows.
void TForm2::Timer3Timer(QObject*) {
    if (rotationCount <= 0)
        return;
    if (rotationIndex >= rotationCount)
        rotationIndex = 0;
    const QTreeWidgetItem* shown = ListView1->topLevelItem(rotationIndex);
    Edit1->setText(rowCell(shown, StockColumn::Name));
    textMessage = rotationTextMessage(rowCell(shown, StockColumn::PreviousClose),
                                      rowCell(shown, StockColumn::CurrentPrice),
                                      rowCell(shown, StockColumn::PercentChange));
    ++rotationIndex;
    Label3Click(this);

    if (rotationIndex >= rotationCount)
        rotationIndex = 0;
    // The row is taken now: the answer goes to the row whose key was requested, whatever
    // rotationIndex names when it arrives.
    QTreeWidgetItem* refreshed = ListView1->topLevelItem(rotationIndex);
    // A tick that comes due while refreshes wait (a quote service slower than the period) runs
    // inside their wait and refreshes its own row, unless that row's refresh is one of them: an
    // older answer returning later could overwrite the newer one. The time-out of every request
    // ends each wait, so the nesting stays within one level per row.
    if (refreshesWaiting_.contains(refreshed))
        return;
    refreshesWaiting_.insert(refreshed);
    const auto done = qScopeGuard([this, refreshed] { refreshesWaiting_.remove(refreshed); });

    QuoteFields fields;
    if (fetchQuote(IdHTTP1, quoteBase_, toGbk(rowCell(refreshed, StockColumn::Key)),
                   kRotationMinimumLength, fields,
                   [this](const QString& text) { setStatusText(text); }) != QuoteOutcome::Fields)
        return;
    // Name and price go in first: when the change cannot be worked out, the row shows the new
    // price beside its old change until the next good refresh, and the error box says why.
    writeQuoteFigures(fields, kRefreshedPercentSign,
                      [refreshed](StockColumn column, const QString& text) {
                          setRowCell(refreshed, column, text);
                      });
    setSuccessText(QStringLiteral("获取数据成功"));
}

// Double click: the first selected row's name and short text message wait for the next Show.
void TForm2::ListView1DblClick(QObject*) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        if (!row->isSelected())
            continue;
        Edit1->setText(rowCell(row, StockColumn::Name));
        textMessage = shortTextMessage(rowCell(row, StockColumn::PreviousClose),
                                       rowCell(row, StockColumn::CurrentPrice),
                                       rowCell(row, StockColumn::PercentChange));
        return;
    }
}

// "COM": opens the port (asking for settings when that fails) and puts the current name on the
// device at once: both bands straight away, then the display sequence.
void TForm2::Label5Click(QObject*) {
    try {
        ZvCommDevice1.fSetActive(true);
    } catch (const EComm32Error& error) {
        showMessageBox(this, kAppTitle,
                       QStringLiteral("ZvCommDevice1: ") + QString::fromUtf8(error.what()),
                       MessageIcon::None);
        SettingsDialog(ZvCommDevice1, this, true);
    }
    greetDevice();
}

void TForm2::greetDevice() {
    if (ZvCommDevice1.fGetActive()) {
        setLabelBackground(Label5, kRed);
        Label3Click(this);
        Button2Click(this);
    } else {
        setLabelBackground(Label5, kSkyBlue);
    }
}

// "打开": opens the port, through the settings dialog when that fails. It never closes the port.
void TForm2::Button1Click(QObject*) {
    try {
        ZvCommDevice1.fSetActive(true);
        Button1->setText(QStringLiteral("关闭串口"));
        return;
    } catch (const EComm32Error&) {
        // The dialog is the answer to a port that did not open; its text is not shown here.
    }
    if (SettingsDialog(ZvCommDevice1, this, true)) {
        Button1->setText(QStringLiteral("关闭串口"));
    } else {
        showMessageBox(this, kAppTitle, QStringLiteral("请确认串口是否有效"), MessageIcon::None);
        Button1->setText(QStringLiteral("打开串口"));
    }
}

// "发送": both band messages at once, outside the sequence. Results are not needed: a closed
// port or a full queue simply sends nothing.
void TForm2::Button2Click(QObject*) {
    const int top = ZvCommDevice1.WritePackage(
        topBand.data(), static_cast<unsigned long>(std::max(topBandLength, 0)));
    const int bottom = ZvCommDevice1.WritePackage(
        bottomBand.data(), static_cast<unsigned long>(std::max(bottomBandLength, 0)));
    qCDebug(lcDisplay, "both bands at once: %d and %d bytes taken", top, bottom);
}

// Receive poll: logs every package the device sent and lets the sequence go on.
void TForm2::Timer1Timer(QObject*) {
    drainReceived(
        [this](void* buffer, int32_t size) {
            return ZvCommDevice1.ReadPackage(buffer, static_cast<unsigned long>(size));
        },
        [this](const QString& line) {
            qCDebug(lcDisplay, "answer %s", qPrintable(line));
            Memo1->appendPlainText(line);
        },
        ackReceived);
}

// Sequence stepper: writes the next display message once the device has answered the last one.
void TForm2::Timer2Timer(QObject*) {
    const SequenceAction action = stepSequence(sendStep, ackReceived);
    if (action == SequenceAction::Stop) {
        Timer2->stop();
        return;
    }
    const std::span<const uint8_t> message = sequenceMessage(action, sharedMessages());
    if (message.empty())
        return;
    const int taken =
        ZvCommDevice1.WritePackage(message.data(), static_cast<unsigned long>(message.size()));
    qCDebug(lcDisplay, "%s message: %zu bytes, %d taken",
            action == SequenceAction::WriteText      ? "text"
            : action == SequenceAction::WriteTopBand ? "top band"
                                                     : "bottom band",
            message.size(), taken);
}
