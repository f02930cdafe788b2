/*
 * Keeps a hex box and sixteen bit buttons showing one 16-bit word. ValToBits pushes a word into
 * the buttons; each button's state change calls chkChargeOption_Click, which recolours that bit
 * and, outside a redraw, rewrites the hex box through BitsToHexVal. While ValToBits runs,
 * m_redrawing defers that rewrite to one BitsToHexVal at its end, and only when some button
 * changed. Read fetches the word through regaccess and emits ReadCompleted with the hex text;
 * Write sends the word parsed back from the hex box.
 */
#include "registers/Reg1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "platform/ControlNames.h"
#include "platform/Hourglass.h"
#include "platform/NumericText.h"
#include "platform/Twips.h"
#include "platform/ValidateOnLeave.h"
#include "registers/BitButton.h"
#include "registers/BitColours.h"
#include "registers/RegisterAccess.h"
#include "registers/ReservedBit.h"
#include "registers/TitleFrame.h"

namespace {

// One tool tip per bit, index 0 being the lowest bit; setBitDescription may replace them.
const char* const kInitialToolTips[Reg1::kBits] = {
    "Charge Inhibit 0: Enable Charge; 1: Inhibit Charge",
    "ACOC 0: disable; 1: 3.33x",
    "Boost Mode Indication (Read Only) 0: Not in boost mode; 1: In boost mode",
    "Boost Mode 0: Disable; 1: Enable",
    "AC adapter present 0: not present ACDET < 2.4V; 1: present ACDET > 2.4V",
    "IOUT Selection 0: Adapter Current; 1: Charge Current",
    "Learn 0: Disable; 1: Enable",
    "IFAULT_LO 0: 135mV; 1: 230mV;",
    "IFAULT_HI 0: disable; 1: 750mV",
    "EMI PWM Frequency 0: Disable; 1: Enable",
    "EMI PWM Frequency 0: -18%; 1: +18%",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the two BAT texts are split for width.
    "BAT depletion 00: 59.19% (2.486V); 01: 62.65% (2.631V); 10: 66.55% (2.795V); 11: 70.97% "
    "(2.981V)",
    "BAT depletion 00: 59.19% (2.486V); 01: 62.65% (2.631V); 10: 66.55% (2.795V); 11: 70.97% "
    "(2.981V)",
    "Watchdog timer 00: disable; 01: 44s; 10: 88s; 11: 175s",
    "Watchdog timer 00: disable; 01: 44s; 10: 88s; 11: 175s",
    "ACOK next time delay 0: 150ms; 1: 1.3s",
};

}  // namespace

// buildControls must run first: UserControl_Initialize reaches the buttons and boxes it creates.
Reg1::Reg1(RegisterContext chip, QWidget* parent) : QWidget(parent), m_chip(std::move(chip)) {
    buildControls();
    UserControl_Initialize();
}

void Reg1::buildControls() {
    // Example: 11295 twips at 15 a pixel round to 753 pixels wide, and 1215 to 81 high.
    resize(twips(11295), twips(1215));

    Frame1 = new TitleFrame(this);
    place(Frame1, 0, 0, 11295, 1215);
    Frame1->setCaption(QStringLiteral("Charge Option (Addr 0x12)"));

    for (int i = 0; i < kBits; ++i) {
        // The handler ignores the state it is given and reads it back from the button; each lambda
        // carries its own bit index.
        auto* b = new BitButton([this, i](BitButton::State) { chkChargeOption_Click(i); }, Frame1);
        // Bit 0 sits rightmost at 7440 twips and each higher bit 480 further left, so bit 15 lands
        // at 240; buttons are 495 wide, so neighbours overlap by 15 twips, one pixel.
        place(b, 7440 - 480 * i, 360, 495, 495);
        b->setToolTip(QString::fromUtf8(kInitialToolTips[i]));
        b->setObjectName(controlName("chkChargeOption", i));
        chkChargeOption[i] = b;
    }

    txtVal = new QLineEdit(Frame1);
    // Four characters, one per hex digit of a 16-bit word.
    txtVal->setMaxLength(4);
    place(txtVal, 8040, 360, 735, 285);
    // Neither box ever refuses the move.
    ValidateOnLeave::install(txtVal, [this] {
        txtVal_Validate();
        return true;
    });

    lblHex = new QLabel(QStringLiteral("hex"), Frame1);
    place(lblHex, 8760, 360, 495, 255);

    txtUserValue = new QLineEdit(Frame1);
    txtUserValue->setMaxLength(5);
    place(txtUserValue, 8040, 720, 735, 285);
    txtUserValue->hide();
    ValidateOnLeave::install(txtUserValue, [this] {
        txtUserValue_Validate();
        return true;
    });

    lblUnit = new QLabel(QStringLiteral("hex"), Frame1);
    place(lblUnit, 8760, 720, 495, 255);
    lblUnit->hide();

    cmdRead = new QPushButton(QStringLiteral("Read"), Frame1);
    place(cmdRead, 9240, 240, 615, 375);
    connect(cmdRead, &QPushButton::clicked, this, &Reg1::cmdRead_Click);

    cmdWrite = new QPushButton(QStringLiteral("Write"), Frame1);
    place(cmdWrite, 9240, 720, 615, 375);
    connect(cmdWrite, &QPushButton::clicked, this, &Reg1::cmdWrite_Click);

    lblAddr = new QLabel(QStringLiteral("Label1"), Frame1);
    place(lblAddr, 7200, 960, 615, 135);
    lblAddr->hide();

    lblNotes = new QLabel(QStringLiteral("Set to 8.128 A Maximum"), Frame1);
    place(lblNotes, 9960, 120, 1335, 975);
    lblNotes->setWordWrap(true);
    QFont bold = lblNotes->font();
    bold.setBold(true);
    lblNotes->setFont(bold);
    QPalette red = lblNotes->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblNotes->setPalette(red);
    lblNotes->hide();

    nameControls({{Frame1, "Frame1"},
                  {txtVal, "txtVal"},
                  {lblHex, "lblHex"},
                  {txtUserValue, "txtUserValue"},
                  {lblUnit, "lblUnit"},
                  {cmdRead, "cmdRead"},
                  {cmdWrite, "cmdWrite"},
                  {lblAddr, "lblAddr"},
                  {lblNotes, "lblNotes"}});
}

void Reg1::setCaption(const QString& sName) { Frame1->setCaption(sName); }
QString Reg1::Caption() const { return Frame1->caption(); }

void Reg1::setUnit(const QString& sName) { lblUnit->setText(sName); }
QString Reg1::Unit() const { return lblUnit->text(); }

void Reg1::setValue(const QString& sName) {
    // The box shows the text first, so a text beyond 16 bits is on view when the set fails.
    txtVal->setText(sName);
    const std::int16_t word = numtext::hexValRead(sName);
    ValToBits(word);
    // A longer text loses characters in the box ("00012" shows "0001"). When the bits already
    // showed the word, the redraw left that cut text, which spells another word: show the word.
    if (numtext::hexValRead(txtVal->text()) != word) BitsToHexVal();
}
QString Reg1::Value() const { return txtVal->text(); }

void Reg1::setNote(const QString& sName) { lblNotes->setText(sName); }
QString Reg1::Note() const { return lblNotes->text(); }

// ReadOnly reads the Write button's hidden state back rather than a stored flag.
void Reg1::setReadOnly(bool bReadOnly) { cmdWrite->setHidden(bReadOnly); }
bool Reg1::ReadOnly() const { return cmdWrite->isHidden(); }

// The user value box and its unit label start hidden; setting a value shows both, and nothing here
// hides them again.
void Reg1::setUserValue(const QString& sValue) {
    txtUserValue->setText(sValue);
    txtUserValue->show();
    lblUnit->show();
}
QString Reg1::UserValue() const { return txtUserValue->text(); }

void Reg1::setAddress(std::int16_t nAddr) {
    m_address = nAddr;
    lblAddr->setText(QString::number(nAddr));
}
// Before any setAddress this answers 0, while reads and writes still find no address in m_address.
std::int16_t Reg1::Address() const { return m_address.value_or(0); }

// An empty description leaves every tool tip. Otherwise the '|' fields go to bits 0 upward: "A|B"
// changes only bits 0 and 1, and fields past sixteen are ignored. A field's reserved mark takes
// effect at the next ValToBits.
void Reg1::setBitDescription(const QString& sName) {
    if (sName.isEmpty()) return;
    const QStringList elements = sName.split(QLatin1Char('|'));
    for (int i = 0; i < kBits && i < elements.size(); ++i) {
        chkChargeOption[i]->setToolTip(elements[i]);
        m_reserved[i] = isReservedBit(elements[i]);
    }
}

void Reg1::Read() { cmdRead_Click(); }
void Reg1::WriteReg() { cmdWrite_Click(); }

QString Reg1::BitsToHexVal() {
    // Bit i adds 1 << i; bits 0 and 4 set give 0x0011. The sum is passed as a signed word, so with
    // bit 15 set it is negative.
    std::uint16_t sum = 0;
    for (int i = 0; i < kBits; ++i)
        if (chkChargeOption[i]->state() == BitButton::State::Set) sum |= std::uint16_t(1u << i);
    const QString s = numtext::hexValText(static_cast<std::int16_t>(sum));
    setHexText(s);
    return s;
}

void Reg1::setHexText(const QString& s) {
    // QLineEdit::setText clears the undo history and moves the cursor even for an equal text, so
    // an equal text is left alone.
    if (txtVal->text() != s) txtVal->setText(s);
}

void Reg1::chkChargeOption_Click(int Index) {
    BitButton* b = chkChargeOption[Index];
    // A grayed button keeps the caption "0" in grey; this step does not look at m_reserved, so a
    // clicked reserved bit takes the set or clear colour until the next ValToBits.
    if (b->state() == BitButton::State::Set) {
        b->setCaption(QStringLiteral("1"));
        b->setColour(bitcolours::set());
    } else {
        b->setCaption(QStringLiteral("0"));
        b->setColour(b->state() == BitButton::State::Grayed ? bitcolours::gray()
                                                            : bitcolours::clear());
    }
    // During ValToBits only the flag is noted, and the redraw writes the hex text once at its end.
    if (m_redrawing)
        m_bitsChanged = true;
    else
        BitsToHexVal();
}

void Reg1::cmdRead_Click() {
    Hourglass hourglass;
    // The boxes are emptied before the access, so a refused or failed read leaves them empty with
    // the buttons unchanged and emits nothing.
    setHexText(QString());
    txtUserValue->setText(QString());
    // A read refused for its address leaves the row as a failed read does.
    const auto code = regaccess::commandCode(m_address, QStringLiteral("Read"));
    if (!code) return;
    std::int16_t word = 0;
    if (!regaccess::readWord(m_chip, *code, word)) return;
    setHexText(numtext::hexValText(word));
    ValToBits(word);
    // The signal carries the box's text as it stands after ValToBits, which may have rewritten it
    // to the canonical text.
    const QString copy = txtVal->text();
    emit ReadCompleted(copy);
}

void Reg1::ValToBits(std::int16_t nVal) {
    m_redrawing = true;
    // Reset here so that only the changes made by this redraw count.
    m_bitsChanged = false;
    // Taken unsigned so bit 15 reads as a plain bit: -1 gives 0xFFFF, all sixteen set.
    const auto bits = static_cast<std::uint16_t>(nVal);
    for (int i = 0; i < kBits; ++i) {
        BitButton* b = chkChargeOption[i];
        const bool one = (bits >> i) & 1u;
        // setState runs chkChargeOption_Click only when the state really changes. The caption and
        // colour are set again after it, so a reserved bit ends grey even after that step painted
        // it set or clear.
        b->setState(one ? BitButton::State::Set : BitButton::State::Clear);
        b->setCaption(one ? QStringLiteral("1") : QStringLiteral("0"));
        if (m_reserved[i])
            b->setColour(bitcolours::gray());
        else
            b->setColour(one ? bitcolours::set() : bitcolours::clear());
    }
    m_redrawing = false;
    // A redraw that changed a button leaves the canonical text of the word; one that changed
    // nothing leaves the text exactly as it was.
    if (m_bitsChanged) BitsToHexVal();
}

void Reg1::cmdWrite_Click() {
    // The address is checked before the hourglass, so a refused write shows no busy cursor.
    const auto code = regaccess::commandCode(m_address, QStringLiteral("Write"));
    if (!code) return;
    Hourglass hourglass;
    // Writes whatever the hex box holds now, not the buttons; leaving the box or a redraw brings
    // the two into agreement.
    regaccess::writeWord(m_chip, *code, numtext::hexValRead(txtVal->text()));
}

void Reg1::txtUserValue_Validate() {
    const QString copy = txtUserValue->text();
    emit UserValueChanged(copy);
}

// Leaving the hex box parses it and redraws the buttons; the box text is rewritten only if some
// bit changed.
void Reg1::txtVal_Validate() { ValToBits(numtext::hexValRead(txtVal->text())); }

void Reg1::UserControl_Initialize() {
    // Each button is already Grayed from its member's initial state, so setState returns at once
    // and no click step runs here.
    for (BitButton* b : chkChargeOption) {
        b->setColour(bitcolours::gray());
        b->setCaption(QStringLiteral("0"));
        b->setState(BitButton::State::Grayed);
    }
    txtVal->setText(QString());
    txtUserValue->setText(QString());
}
