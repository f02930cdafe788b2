#include "tools/frmI2COnSMB.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <limits>

#include "adapter/AdapterLink.h"
#include "adapter/frmUSB.h"
#include "platform/ControlNames.h"
#include "platform/Dialogs.h"
#include "platform/NumericText.h"
#include "platform/ShownFailure.h"
#include "platform/Twips.h"
#include "platform/ValidateOnLeave.h"
#include "platform/Word16.h"
#include "tools/Utils.h"

namespace {

// Time the chip gets after a block write before its status is asked.
constexpr float kWriteSettleSeconds = 0.3f;

const QString kDataMessage = QStringLiteral("Please enter valid hexadecimal values for Data.");

// The hourglass over the window and its button switched off while a transfer runs; both are put
// back on every way out, unless the window is gone by then. A button switched off hands its focus
// on to the next control (the command box, its text selected, after Read), where the user's next
// key would land; the button that had the focus gets it back, unless the user has put the focus
// somewhere else meanwhile (during the wait after a write).
class BusyGuard {
  public:
    BusyGuard(QWidget* window, QWidget* button) : m_window(window), m_button(button) {
        m_window->setCursor(Qt::WaitCursor);
        m_hadFocus = m_window->focusWidget() == m_button;
        m_button->setEnabled(false);
        m_handedTo = m_window->focusWidget();
    }
    ~BusyGuard() {
        if (m_window) m_window->unsetCursor();
        if (!m_button) return;
        m_button->setEnabled(true);
        if (m_hadFocus && m_window && m_window->focusWidget() == m_handedTo.data())
            m_button->setFocus(Qt::OtherFocusReason);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_button;
    bool m_hadFocus = false;
    QPointer<QWidget> m_handedTo;  // where the focus went when the button was switched off
};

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

    Label3 = placed<QLabel>(this, QStringLiteral("All Values in hexadecimal(No prefix)."), 120, 555,
                            3135, 255);
    Label1[8] = placed<QLabel>(this, QStringLiteral("I2C Address"), 3600, 555, 1095, 255);
    txtI2CAddr = placed<QLineEdit>(this, QStringLiteral("12"), 4680, 540, 375, 285);
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label1[8], txtI2CAddr})
        w->setFont(bold);

    Frame1[1] = placed<QGroupBox>(this, QStringLiteral("Read I2C Data Block"), 120, 840, 5175, 735);
    Label1[1] = placed<QLabel>(Frame1[1], QStringLiteral("I2C Command"), 120, 340, 1095, 255);
    txtCmd2 = placed<QLineEdit>(Frame1[1], QStringLiteral("00"), 1320, 340, 375, 285);
    Label1[2] = placed<QLabel>(Frame1[1], QStringLiteral("Read Data Size"), 1800, 345, 1215, 255);
    txtSz2 = placed<QLineEdit>(Frame1[1], QStringLiteral("02"), 3000, 340, 375, 285);
    cmdRead = placed<QPushButton>(Frame1[1], QStringLiteral("&Read Data"), 3960, 240, 1095, 375);

    Frame1[3] =
        placed<QGroupBox>(this, QStringLiteral("Write I2C Data Block"), 120, 1680, 5175, 735);
    Label1[4] = placed<QLabel>(Frame1[3], QStringLiteral("I2C Command"), 120, 340, 1095, 255);
    txtCmd4 = placed<QLineEdit>(Frame1[3], QStringLiteral("00"), 1320, 340, 375, 285);
    Label1[5] = placed<QLabel>(Frame1[3], QStringLiteral("Data Block"), 2040, 240, 495, 375);
    Label1[5]->setWordWrap(true);
    txtWrBlk4 = placed<QPlainTextEdit>(Frame1[3], QStringLiteral("00"), 2520, 240, 1335, 405);
    txtWrBlk4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtWrBlk4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the box like any other; Enter starts a new line.
    txtWrBlk4->setTabChangesFocus(true);
    cmdWrite = placed<QPushButton>(Frame1[3], QStringLiteral("&Wri&te Data"), 3960, 240, 1095, 375);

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
    ValidateOnLeave* leave = ValidateOnLeave::install(txtI2CAddr, [this] {
        if (m_closed) return true;
        bool cancel = false;
        txtI2CAddr_Validate(cancel);
        return !cancel;
    });
    // An access key presses its button without moving the focus; the address must be valid all
    // the same.
    leave->coverAccessKeys({cmdRead, cmdWrite});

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

bool frmI2COnSMB::ValidateHexField(QString& sText, const QString& sFieldName) {
    if (IsHexValue(sText)) return true;
    dialogs().message(QStringLiteral("Please enter a valid hex value for '") + sFieldName +
                      QStringLiteral("'."));
    return false;
}

std::optional<std::int32_t> frmI2COnSMB::fieldInRange(const QString& sText,
                                                      const QString& sFieldName, std::int32_t min,
                                                      std::int32_t max) {
    const auto n = numtext::hexFieldNumber(sText);
    if (n && *n >= min && *n <= max) return n;
    dialogs().message(QStringLiteral("The value for '") + sFieldName +
                      QStringLiteral("' is out of range."));
    return std::nullopt;
}

std::optional<std::int32_t> frmI2COnSMB::wordField(const QString& sText,
                                                   const QString& sFieldName) {
    return fieldInRange(sText, sFieldName, word16::kMin, word16::kMax);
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
    const auto size = wordField(txtSz2->text(), Label1[2]->text());
    if (!size) return;
    const auto address = wordField(txtI2CAddr->text(), Label1[8]->text());
    if (!address) return;

    BusyGuard busy(this, cmdRead);
    std::int16_t nSize = std::int16_t(*size);
    std::int16_t nAddr = std::int16_t(*address);
    QString sResponse;
    const auto result = resultOrShown([&] {
        return m_adapter.usb().ReadI2CBlockOnSMB(std::uint8_t(*command), nSize, sResponse, nAddr);
    });
    if (!result) return;
    if (*result != 0) {
        dialogs().message(QStringLiteral("Failed Read Data with (decimal) error code : ") +
                          QString::number(*result));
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
    // A data block holds at most as many bytes as the transfer buffer.
    ByteArray buffer(kBlockBufferSize, 0);
    std::int16_t nCount = 0;
    QString sDigits = sData;
    if (!HexToBytes(sDigits, buffer, nCount)) {
        // An even number of digits is refused only when the bytes do not fit the buffer.
        if (sDigits.size() % 2 == 0)
            dialogs().message(QStringLiteral("Please enter at most %1 bytes for '%2'.")
                                  .arg(QString::number(kBlockBufferSize), Label1[5]->text()));
        else
            dialogs().message(kDataMessage);
        return;
    }

    const auto command = wordField(txtCmd4->text(), Label1[4]->text());
    if (!command) return;
    const auto address = wordField(txtI2CAddr->text(), Label1[8]->text());
    if (!address) return;

    // The wait below lets the user close this window; after it, only a window that is still
    // open finishes the job.
    QPointer<frmI2COnSMB> self(this);
    BusyGuard busy(this, cmdWrite);
    std::int16_t nAddr = std::int16_t(*address);
    auto result = resultOrShown([&] {
        return m_adapter.usb().WriteI2CBlockOnSMB(std::int16_t(*command), nCount, buffer, nAddr);
    });
    if (!result) return;
    WaitSeconds(kWriteSettleSeconds);
    if (!self || self->m_closed) return;
    if (*result == 0) result = resultOrShown([this] { return m_adapter.usb().CheckForError(); });
    if (!result) return;
    if (*result != 0)
        dialogs().message(QStringLiteral("Failed Write Block with (decimal) error code : ") +
                          QString::number(*result));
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
