#pragma once
// The controls of a register row (Reg1) and of a test-register column (Reg2), found by their
// names, for tests that click, type into and read them.
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <vector>

#include "registers/BitButton.h"
#include "registers/Reg1.h"
#include "registers/Reg2.h"
#include "support/FindChild.h"

// Both kinds.
inline QGroupBox* frame(const QWidget& reg) { return child<QGroupBox>(reg, "Frame1"); }
inline QLineEdit* hexBox(const QWidget& reg) { return child<QLineEdit>(reg, "txtVal"); }
inline QLabel* addressLabel(const QWidget& reg) { return child<QLabel>(reg, "lblAddr"); }
inline QPushButton* readButton(const QWidget& reg) { return child<QPushButton>(reg, "cmdRead"); }
inline QPushButton* writeButton(const QWidget& reg) { return child<QPushButton>(reg, "cmdWrite"); }

// The register row.
inline BitButton* bitButton(const Reg1& row, int i) {
    return child<BitButton>(row, "chkChargeOption", i);
}
inline QLineEdit* userValueBox(const Reg1& row) { return child<QLineEdit>(row, "txtUserValue"); }
inline QLabel* unitLabel(const Reg1& row) { return child<QLabel>(row, "lblUnit"); }
inline QLabel* hexLabel(const Reg1& row) { return child<QLabel>(row, "lblHex"); }
inline QLabel* noteLabel(const Reg1& row) { return child<QLabel>(row, "lblNotes"); }

// The test-register column.
inline QCheckBox* bitBox(const Reg2& col, int i) {
    return child<QCheckBox>(col, "chkTestMode0", i);
}

// The columns of the test-register window, element 0 first, and one of them.
inline std::vector<Reg2*> columnsOf(const QWidget& window) {
    std::vector<Reg2*> columns;
    while (auto* col = window.findChild<Reg2*>(controlName("Reg2_i", int(columns.size()))))
        columns.push_back(col);
    return columns;
}
inline Reg2* columnOf(const QWidget& window, int index) {
    return child<Reg2>(window, "Reg2_i", index);
}
inline QLabel* prefixLabel(const Reg2& col) { return child<QLabel>(col, "Label47"); }
