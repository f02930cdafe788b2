/*
 * Builds a sixteen-bit register column inside a titled frame and keeps its check boxes, hex text
 * and the chip in step. The constructor builds the controls and wires each box to
 * chkTestMode0_Click. Only after that does it set the starting state, so that state already passes
 * through the click handler. A box click recolours that box and rewrites the hex text from every
 * box. Read fills the hex text and the boxes from the chip, and Write sends the hex text as typed.
 * The address stored by setAddress is the command code both buttons pass to regaccess, which
 * refuses an address never set.
 */
#include "registers/Reg2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "platform/ControlNames.h"
#include "platform/Hourglass.h"
#include "platform/NumericText.h"
#include "platform/Twips.h"
#include "registers/BitBox.h"
#include "registers/BitColours.h"
#include "registers/RegisterAccess.h"
#include "registers/ReservedBit.h"
#include "registers/TitleFrame.h"

namespace {

// Starting texts of the boxes, indexed by bit: element 0 labels bit 0, the lowest box.
const char* const kInitialNames[Reg2::kBits] = {
    "TMOD_SBS",    "SPARE",    "TMOD_DAC",       "TMOD_QUIET",     "TMOD_TSHUT", "TM_SPEEDUP",
    "SPARE",       "TMOD_HIZ", "en_dg_byp",      "en_soft_trim",   "en_ext_clk", "TMOD_IBAT",
    "TMOD_LINREG", "TMOD_BG",  "TMOD_LOCKED[0]", "TMOD_LOCKED[1]",
};

}  // namespace

Reg2::Reg2(RegisterContext chip, QWidget* parent) : QWidget(parent), m_chip(std::move(chip)) {
    buildControls();
    UserControl_Initialize();
}

void Reg2::buildControls() {
    resize(twips(2535), twips(7215));

    Frame1 = new TitleFrame(this);
    place(Frame1, 120, 0, 2205, 6900);
    Frame1->setCaption(QStringLiteral("0x01 Test Mode 0"));

    QFont boxFont(QStringLiteral("Microsoft Sans Serif"));
    boxFont.setPointSizeF(8.25);
    for (int i = 0; i < kBits; ++i) {
        auto* box = new BitBox(QString::fromLatin1(kInitialNames[i]), Frame1);
        // Each bit sits 360 above the one before: bit 0 has top 5760, bit 15 has top 5760 - 15 *
        // 360 = 360, so bit 15 is highest.
        place(box, 120, 5760 - 360 * i, 2100, 255);
        box->setFont(boxFont);
        // Capturing i by value gives each box its own index. The signal also fires when code calls
        // setCheckState and the state changes, so Read and the starting state also run this
        // handler.
        connect(box, &QCheckBox::stateChanged, this, [this, i] { chkTestMode0_Click(i); });
        box->setObjectName(controlName("chkTestMode0", i));
        chkTestMode0[i] = box;
    }

    cmdRead = new QPushButton(QStringLiteral("Read"), Frame1);
    place(cmdRead, 120, 6120, 735, 255);
    connect(cmdRead, &QPushButton::clicked, this, &Reg2::cmdRead_Click);

    cmdWrite = new QPushButton(QStringLiteral("Write"), Frame1);
    place(cmdWrite, 120, 6480, 735, 255);
    connect(cmdWrite, &QPushButton::clicked, this, &Reg2::cmdWrite_Click);

    Label47 = new QLabel(QStringLiteral("0x"), Frame1);
    place(Label47, 900, 6555, 165, 255);
    // The font that stands in for the column's here is wider; narrowed, "0x" fits its box.
    QFont prefixFont(QStringLiteral("MS Sans Serif"));
    prefixFont.setPointSizeF(8.25);
    prefixFont.setStretch(75);
    Label47->setFont(prefixFont);

    txtVal = new QLineEdit(Frame1);
    // Four hex digits hold the sixteen bits.
    txtVal->setMaxLength(4);
    place(txtVal, 1080, 6480, 735, 285);

    // The address as decimal text, as the column's design keeps it; never shown. The number is
    // read from m_address, which also knows an address never set.
    lblAddr = new QLabel(this);
    place(lblAddr, 120, 6960, 735, 255);
    lblAddr->hide();

    nameControls({{Frame1, "Frame1"},
                  {cmdRead, "cmdRead"},
                  {cmdWrite, "cmdWrite"},
                  {Label47, "Label47"},
                  {txtVal, "txtVal"},
                  {lblAddr, "lblAddr"}});
}

void Reg2::setCaption(const QString& sName) { Frame1->setCaption(sName); }
QString Reg2::Caption() const { return Frame1->caption(); }

void Reg2::setValue(const QString& sName) { txtVal->setText(sName); }
QString Reg2::Value() const { return txtVal->text(); }

void Reg2::setReadOnly(bool bReadOnly) { cmdWrite->setVisible(bReadOnly); }
bool Reg2::ReadOnly() const { return !cmdWrite->isHidden(); }

void Reg2::setAddress(std::int16_t nAddr) {
    m_address = nAddr;
    lblAddr->setText(QString::number(nAddr));
}
// An address never set reads as 0 here, while Read and Write still refuse it through m_address.
std::int16_t Reg2::Address() const { return m_address.value_or(0); }

void Reg2::setBitDescription(const QString& sName) {
    // An empty text leaves every box's label as it was.
    if (sName.isEmpty()) return;
    const QStringList elements = sName.split(QLatin1Char('|'));
    // Element i labels bit i: "A|B" relabels bits 0 and 1 and leaves bits 2 to 15; elements past
    // the sixteenth are ignored.
    for (int i = 0; i < kBits && i < elements.size(); ++i) chkTestMode0[i]->setText(elements[i]);
}

QString Reg2::BitsToHexVal() {
    std::uint16_t sum = 0;
    for (int i = 0; i < kBits; ++i)
        if (chkTestMode0[i]->checkState() == Qt::Checked) sum |= std::uint16_t(1u << i);
    const QString s = numtext::hexValText(static_cast<std::int16_t>(sum));
    txtVal->setText(s);
    return s;
}

void Reg2::chkTestMode0_Click(int Index) {
    const Qt::CheckState s = chkTestMode0[Index]->checkState();
    chkTestMode0[Index]->setColour(s == Qt::Checked            ? bitcolours::set()
                                   : s == Qt::PartiallyChecked ? bitcolours::gray()
                                                               : bitcolours::clear());
    // The hex text is rebuilt from all sixteen boxes on every change, not just from this bit.
    BitsToHexVal();
}

void Reg2::cmdRead_Click() {
    const auto code = regaccess::commandCode(m_address, QStringLiteral("Read"));
    // No address, or one outside a byte: the user has been told and nothing is read.
    if (!code) return;
    Hourglass hourglass;
    std::int16_t word = 0;
    // A failed read returns before any control changes, so the old hex text and boxes stay.
    if (!regaccess::readWord(m_chip, *code, word)) return;
    txtVal->setText(numtext::hexValText(word));
    const auto bits = static_cast<std::uint16_t>(word);
    for (int i = 0; i < kBits; ++i) {
        const bool one = (bits >> i) & 1u;
        // Each box whose state changes fires the click handler, which recolours it and rewrites
        // the hex text from the boxes. Boxes not yet reached already match the word when this
        // happens, so the hex text still ends as the word's.
        chkTestMode0[i]->setCheckState(one ? Qt::Checked : Qt::Unchecked);
        chkTestMode0[i]->setColour(one ? bitcolours::set() : bitcolours::clear());
        // Checked after the set or clear colour so that a box labelled "RSVD" ends gray whatever
        // its bit.
        if (isReservedBit(chkTestMode0[i]->text())) chkTestMode0[i]->setColour(bitcolours::gray());
    }
}

void Reg2::cmdWrite_Click() {
    const auto code = regaccess::commandCode(m_address, QStringLiteral("Write"));
    if (!code) return;
    Hourglass hourglass;
    // The hex text is sent as typed; the boxes are not consulted, so they may differ from what is
    // written.
    regaccess::writeWord(m_chip, *code, numtext::hexValRead(txtVal->text()));
}

void Reg2::UserControl_Initialize() {
    for (int i = 0; i < kBits; ++i) {
        chkTestMode0[i]->setColour(bitcolours::gray());
        // Boxes start unchecked, so each call here changes the state and fires the click handler,
        // which repaints the box gray and writes the hex of the checked boxes.
        chkTestMode0[i]->setCheckState(Qt::PartiallyChecked);
    }
    // Cleared last: the click handlers fired by the loop above have already written the hex of 0
    // into the box.
    txtVal->setText(QString());
}
