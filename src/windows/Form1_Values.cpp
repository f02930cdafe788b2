// Typed register values, Read All and Write All of the main window.
#include <QScopedValueRollback>

#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "platform/Word16.h"
#include "registers/Reg1.h"
#include "windows/BulkRows.h"
#include "windows/Form1.h"
#include "windows/RegisterTypes.h"

// ---- Typed values, Read All, Write All ----

void Form1::mnuReadAll_Click() {
    // A tick arriving while a message box of a running bulk action is open must not nest.
    if (m_bulkBusy) return;
    QScopedValueRollback busy(m_bulkBusy, true);
    readAllRows(Reg1_i);
}

void Form1::mnuWriteAll_Click() {
    if (m_bulkBusy) return;
    QScopedValueRollback busy(m_bulkBusy, true);
    // Each row reports its own failure; the loop goes on with the next row.
    for (Reg1* row : Reg1_i)
        if (!row->ReadOnly()) row->WriteReg();
}

void Form1::Reg1_i_ReadCompleted(int Index, const QString& /*sValue*/) {
    if (Index < 0 || std::size_t(Index) >= Reg1_i.size()) return;
    if (!registerType(RowTag(Index))) return;
    Reg1* row = Reg1_i[Index];
    // The hex box holds at most four digits, which always make a word.
    const std::int16_t word = numtext::hexValRead(row->Value());
    const double shown = numtext::leadingNumber(row->UserValue());
    // Reading neither limits nor masks: the user value shows the word as it is.
    if (row->UserValue().isEmpty() || shown != word) row->setUserValue(QString::number(word));
}

void Form1::Reg1_i_UserValueChanged(int Index, const QString& sUserValue) {
    if (Index < 0 || std::size_t(Index) >= Reg1_i.size()) return;
    const RegisterType* type = registerType(RowTag(Index));
    if (!type) return;
    std::int16_t n = 0;
    try {
        n = AdjustValueToMinMaxMask(sUserValue, type->minimum, type->maximum, type->mask);
    } catch (const Failure&) {
        return;  // empty or no number: the row stays as it was
    }
    Reg1* row = Reg1_i[Index];
    row->setUserValue(QString::number(n));
    row->setValue(numtext::hexValText(n));
}

std::int16_t Form1::AdjustValueToMinMaxMask(const QString& sValue, std::int32_t sMin,
                                            std::int32_t sMax, std::int16_t nMask) {
    double v = numtext::roundHalfEven(numtext::typedNumber(sValue));
    if (v < sMin) v = sMin;
    if (v > sMax) v = sMax;
    const std::int32_t masked = static_cast<std::int32_t>(v) & std::int32_t(nMask);
    if (!word16::fitsSigned(masked)) throw Failure(QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(masked);
}
