#pragma once
// What Read All, Write All and the two timed jobs of the main window share.
#include <vector>

#include "registers/Reg1.h"

// Marks a bulk action as running for the life of the object.
class BusyFlag {
  public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

  private:
    bool& m_flag;
};

// The rows report their own failures; the loop goes on with the next row.
inline void readAllRows(const std::vector<Reg1*>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->Read();
}
