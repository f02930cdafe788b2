#pragma once
#include <QString>

// A bit whose description is exactly "RSVD" (the whole text, same case) is reserved: a redraw from
// a word paints it gray whatever its value.
inline bool isReservedBit(const QString& description) {
    return description == QLatin1String("RSVD");
}
