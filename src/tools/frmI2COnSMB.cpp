#include "tools/frmI2COnSMB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <exception>
#include <limits>

#include "adapter/AdapterLink.h"
#include "adapter/frmUSB.h"
#include "platform/ControlNames.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Twips.h"
#include "tools/Utils.h"

namespace {

// A data block holds at most this many bytes: the write buffer has elements 0 to 256.
constexpr int kWriteBufferSize = 257;
// Time the chip gets after a block write before its status is asked.
constexpr float kWriteSettleSeconds = 0.3f;

const QString kDataMessage = QStringLiteral("Please enter valid hexadecimal values for Data.");

// The hourglass over the window and its button switched off while a transfer runs; both are put
// back on every way out, unless the window is gone by then.
class BusyGuard {
  public:
    BusyGuard(QWidget* window, QWidget* button) : m_window(window), m_button(button) {
        m_window->setCursor(Qt::WaitCursor);
        m_button->setEnabled(false);
    }
    ~BusyGuard() {
        if (m_window) m_window->unsetCursor();
        if (m_button) m_button->setEnabled(true);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_button;
};

// A failure the adapter raises instead of returning a code: tell the user and go on.
void showFailure(const std::exception& e) {
    if (auto f = dynamic_cast<const Failure*>(&e))
        dialogs().message(f->description());
    else
        dialogs().message(QString::fromLocal8Bit(e.what()));
}

bool isValueSkipped(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

}  // namespace

frmI2COnSMB::frmI2COnSMB(AdapterLink& adapter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_adapter(adapter) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("I2C Commands on SMBus Wires"));
    // Nothing in the window reacts to its size.
    setFixedSize(twips(5445), twips(2790));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    // The font that stands in for it here is wider; narrowed, the captions fit their boxes.
    f.setStretch(82);
    setFont(f);
    buildControls();
    txtI2CAddr->setFocus(Qt::OtherFocusReason);
}

void frmI2COnSMB::buildControls() {
    QFont bold = font();
    bold.setBold(true);

    Label3 = new QLabel(QStringLiteral("All Values in hexadecimal(No prefix)."), this);
    Label3->setFont(bold);
    place(Label3, 120, 555, 3135, 255);
    Label1[8] = new QLabel(QStringLiteral("I2C Address"), this);
    Label1[8]->setFont(bold);
    place(Label1[8], 3600, 555, 1095, 255);
    txtI2CAddr = new QLineEdit(QStringLiteral("12"), this);
    txtI2CAddr->setFont(bold);
    place(txtI2CAddr, 4680, 540, 375, 285);

    Frame1[1] = new QGroupBox(QStringLiteral("Read I2C Data Block"), this);
    place(Frame1[1], 120, 840, 5175, 735);
    Label1[1] = new QLabel(QStringLiteral("I2C Command"), Frame1[1]);
    place(Label1[1], 120, 340, 1095, 255);
    txtCmd2 = new QLineEdit(QStringLiteral("00"), Frame1[1]);
    place(txtCmd2, 1320, 340, 375, 285);
    Label1[2] = new QLabel(QStringLiteral("Read Data Size"), Frame1[1]);
    place(Label1[2], 1800, 345, 1215, 255);
    txtSz2 = new QLineEdit(QStringLiteral("02"), Frame1[1]);
    place(txtSz2, 3000, 340, 375, 285);
    cmdRead = new QPushButton(QStringLiteral("&Read Data"), Frame1[1]);
    place(cmdRead, 3960, 240, 1095, 375);

    Frame1[3] = new QGroupBox(QStringLiteral("Write I2C Data Block"), this);
    place(Frame1[3], 120, 1680, 5175, 735);
    Label1[4] = new QLabel(QStringLiteral("I2C Command"), Frame1[3]);
    place(Label1[4], 120, 340, 1095, 255);
    txtCmd4 = new QLineEdit(QStringLiteral("00"), Frame1[3]);
    place(txtCmd4, 1320, 340, 375, 285);
    Label1[5] = new QLabel(QStringLiteral("Data Block"), Frame1[3]);
    place(Label1[5], 2040, 240, 495, 375);
    Label1[5]->setWordWrap(true);
    txtWrBlk4 = new QPlainTextEdit(QStringLiteral("00"), Frame1[3]);
    place(txtWrBlk4, 2520, 240, 1335, 405);
    txtWrBlk4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtWrBlk4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the box like any other; Enter starts a new line.
    txtWrBlk4->setTabChangesFocus(true);
    cmdWrite = new QPushButton(QStringLiteral("&Wri&te Data"), Frame1[3]);
    place(cmdWrite, 3960, 240, 1095, 375);

    // The read frame has no free place as wide as this box, so it sits below the frames, where
    // it covers nothing.
    DataDisplay = new QLineEdit(this);
    DataDisplay->setReadOnly(true);
    place(DataDisplay, 120, 2460, 735, 285);

    // No box limits its length (a line edit would cut at 32767 characters): a field padded with
    // blanks must keep its digits.
    for (QLineEdit* e : {txtI2CAddr, txtCmd2, txtSz2, txtCmd4, DataDisplay})
        e->setMaxLength(std::numeric_limits<int>::max());

    for (QPushButton* b : {cmdRead, cmdWrite}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }

    setTabOrder(txtI2CAddr, cmdRead);
    setTabOrder(cmdRead, txtCmd2);
    setTabOrder(txtCmd2, txtSz2);
    setTabOrder(txtSz2, txtWrBlk4);
    setTabOrder(txtWrBlk4, txtCmd4);
    setTabOrder(txtCmd4, cmdWrite);
    setTabOrder(cmdWrite, DataDisplay);

    connect(cmdRead, &QPushButton::clicked, this, [this] { cmdRead_Click(); });
    connect(cmdWrite, &QPushButton::clicked, this, [this] { cmdWrite_Click(); });
    connect(txtI2CAddr, &QLineEdit::textChanged, this, [this] { txtI2CAddr_Change(); });
    txtI2CAddr->installEventFilter(this);

    for (int i : {1, 2, 4, 5, 8}) Label1[i]->setObjectName(controlName("Label1", i));
    for (int i : {1, 3}) Frame1[i]->setObjectName(controlName("Frame1", i));
    nameControls({{Label3, "Label3"},
                  {txtI2CAddr, "txtI2CAddr"},
                  {txtCmd2, "txtCmd2"},
                  {txtSz2, "txtSz2"},
                  {cmdRead, "cmdRead"},
                  {DataDisplay, "DataDisplay"},
                  {txtCmd4, "txtCmd4"},
                  {txtWrBlk4, "txtWrBlk4"},
                  {cmdWrite, "cmdWrite"}});
}

std::optional<std::int32_t> frmI2COnSMB::fieldNumber(const QString& sText) {
    std::uint32_t value = 0;
    int digits = 0;
    for (QChar c : sText) {
        if (isValueSkipped(c)) continue;
        if (!IsHexDigit(QString(c))) break;
        if (++digits > 8) return std::nullopt;
        value = value * 16 + std::uint32_t(QString(c).toUInt(nullptr, 16));
    }
    if (digits <= 4) return std::int16_t(std::uint16_t(value));
    return std::int32_t(value);
}

bool frmI2COnSMB::ValidateHexField(QString& sText, const QString& sFieldName) {
    if (IsHexValue(sText)) return true;
    dialogs().message(QStringLiteral("Please enter a valid hex value for '") + sFieldName +
                      QStringLiteral("'."));
    return false;
}

std::optional<std::int32_t> frmI2COnSMB::fieldInRange(const QString& sText,
                                                      const QString& sFieldName, std::int32_t min,
                                                      std::int32_t max) {
    const auto n = fieldNumber(sText);
    if (n && *n >= min && *n <= max) return n;
    dialogs().message(QStringLiteral("The value for '") + sFieldName +
                      QStringLiteral("' is out of range."));
    return std::nullopt;
}

void frmI2COnSMB::cmdRead_Click() {
    QString sCheck = txtCmd2->text();
    if (!ValidateHexField(sCheck, Label1[1]->text())) return;
    sCheck = txtSz2->text();
    if (!ValidateHexField(sCheck, Label1[2]->text())) return;
    txtCmd2->setText(PadLeftZeros(txtCmd2->text(), 2));
    txtSz2->setText(PadLeftZeros(txtSz2->text(), 2));

    const auto command = fieldInRange(txtCmd2->text(), Label1[1]->text(), 0, 255);
    if (!command) return;
    const auto size = fieldInRange(txtSz2->text(), Label1[2]->text(), -32768, 32767);
    if (!size) return;
    const auto address = fieldInRange(txtI2CAddr->text(), Label1[8]->text(), -32768, 32767);
    if (!address) return;

    BusyGuard busy(this, cmdRead);
    std::int16_t nSize = std::int16_t(*size);
    std::int16_t nAddr = std::int16_t(*address);
    QString sResponse;
    std::int32_t result = 0;
    try {
        result = m_adapter.usb().ReadI2CBlockOnSMB(std::uint8_t(*command), nSize, sResponse, nAddr);
    } catch (const std::exception& e) {
        showFailure(e);
        return;
    }
    if (result != 0) {
        dialogs().message(QStringLiteral("Failed Read Data with (decimal) error code : ") +
                          QString::number(result));
        return;
    }
    if (sResponse.isEmpty()) sResponse = QStringLiteral("Read 0 bytes!");
    DataDisplay->setText(sResponse);
}

void frmI2COnSMB::cmdWrite_Click() {
    QString sCheck = txtCmd4->text();
    if (!ValidateHexField(sCheck, Label1[4]->text())) return;
    txtCmd4->setText(PadLeftZeros(txtCmd4->text(), 2));

    const QString sData = txtWrBlk4->toPlainText();
    if (!IsHexBlock(sData)) {
        dialogs().message(kDataMessage);
        return;
    }
    ByteArray buffer(kWriteBufferSize, 0);
    std::int16_t nCount = 0;
    QString sDigits = sData;
    if (!HexToBytes(sDigits, buffer, nCount)) {
        // An even number of digits is refused only when the bytes do not fit the buffer.
        if (sDigits.size() % 2 == 0)
            dialogs().message(QStringLiteral("Please enter at most 257 bytes for '") +
                              Label1[5]->text() + QStringLiteral("'."));
        else
            dialogs().message(kDataMessage);
        return;
    }

    const auto command = fieldInRange(txtCmd4->text(), Label1[4]->text(), -32768, 32767);
    if (!command) return;
    const auto address = fieldInRange(txtI2CAddr->text(), Label1[8]->text(), -32768, 32767);
    if (!address) return;

    // The wait below lets the user close this window; after it, only a window that is still
    // open finishes the job.
    QPointer<frmI2COnSMB> self(this);
    BusyGuard busy(this, cmdWrite);
    std::int16_t nAddr = std::int16_t(*address);
    std::int32_t result = 0;
    try {
        result = m_adapter.usb().WriteI2CBlockOnSMB(std::int16_t(*command), nCount, buffer, nAddr);
    } catch (const std::exception& e) {
        showFailure(e);
        return;
    }
    WaitSeconds(kWriteSettleSeconds);
    if (!self || self->m_closed) return;
    if (result == 0) {
        try {
            result = m_adapter.usb().CheckForError();
        } catch (const std::exception& e) {
            showFailure(e);
            return;
        }
    }
    if (result != 0)
        dialogs().message(QStringLiteral("Failed Write Block with (decimal) error code : ") +
                          QString::number(result));
}

void frmI2COnSMB::txtI2CAddr_Change() {
    QString sCheck = txtI2CAddr->text();
    if (!IsHexValue(sCheck))
        dialogs().message(QStringLiteral("Please enter a valid Hexadecimal value."));
}

void frmI2COnSMB::txtI2CAddr_Validate(bool& Cancel) {
    QString sCheck = txtI2CAddr->text();
    if (IsHexValue(sCheck)) return;
    dialogs().message(QStringLiteral("Please enter a valid Hexadecimal value for 'I2C Address'."));
    Cancel = true;
}

bool frmI2COnSMB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtI2CAddr && event->type() == QEvent::FocusOut && !m_closed) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move to another control of this window is checked; switching windows is not.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        QWidget* target = QApplication::focusWidget();
        if (!target || target == txtI2CAddr || target->window() != this) return false;
        bool cancel = false;
        txtI2CAddr_Validate(cancel);
        if (cancel) {
            m_refusedTarget = reason == Qt::MouseFocusReason ? target : nullptr;
            txtI2CAddr->setFocus(Qt::OtherFocusReason);
            // The press that moved the focus follows at once; nothing later may be swallowed.
            QTimer::singleShot(0, this, [this] { m_refusedTarget = nullptr; });
        }
        return false;
    }
    if (watched == cmdRead || watched == cmdWrite) {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) &&
            watched == m_refusedTarget) {
            m_refusedTarget = nullptr;
            return true;
        }
        // An access key presses the button without moving the focus first; the address box
        // must be left in a valid state all the same.
        if (t == QEvent::Shortcut && QApplication::focusWidget() == txtI2CAddr) {
            bool cancel = false;
            txtI2CAddr_Validate(cancel);
            return cancel;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmI2COnSMB::closeEvent(QCloseEvent* event) {
    m_closed = true;
    QWidget::closeEvent(event);
}

void frmI2COnSMB::paintEvent(QPaintEvent*) {
    // The banner strip across the top of the client area.
    QPainter p(this);
    QLinearGradient g(0, 0, 857, 0);
    g.setColorAt(0.0, QColor(0x00, 0x20, 0x60));
    g.setColorAt(1.0, QColor(0x40, 0x90, 0xD0));
    p.fillRect(QRect(0, 0, 857, 34), g);
}
