#pragma once
// Read All and the read-log tick of the main window both read every row with readAllRows; Write
// All, which the refresh tick runs, writes the rows itself.
#include <vector>

#include "registers/Reg1.h"

// The rows report their own failures; the loop goes on with the next row.
inline void readAllRows(const std::vector<Reg1*>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->Read();
}
