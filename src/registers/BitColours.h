#pragma once
#include <QColor>

// The colours of a register bit, shared by the register row and the test-register column.
namespace bitcolours {
inline QColor set() { return QColor(0x80, 0xFF, 0x80); }    // light green: the bit is 1
inline QColor clear() { return QColor(0xFF, 0x80, 0x80); }  // light red: the bit is 0
inline QColor gray() { return QColor(0xC0, 0xC0, 0xC0); }   // silver: never read, or reserved
}  // namespace bitcolours
