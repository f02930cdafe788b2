#pragma once
#include <cstdint>
#include <functional>

class AdapterLink;

// What a register row or column is given to reach the chip: the adapter link of the run and the
// chip's SMBus target address, asked for at the moment of each access (the user may change it
// between two accesses).
struct RegisterContext {
    AdapterLink& adapter;
    std::function<std::int16_t()> smbAddress;
};
