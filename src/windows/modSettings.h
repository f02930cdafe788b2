#pragma once
#include <cstdint>

// The program's settings for the run: one object, made by the wiring and handed to the windows,
// which hand it on to their rows.
struct modSettings {
    // The chip's SMBus target address: 0 until start-up reads it, changed for the run by the
    // "SMB Address" menu item, read by every register read and write at the moment of the access.
    std::int16_t nSMBAddr = 0;
};
