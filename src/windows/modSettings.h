#pragma once
#include <cstdint>

// Program-wide settings.
namespace modSettings {
// The chip's SMBus target address: 0 until start-up reads it, changed for the run by the
// "SMB Address" menu item, read by every register read and write at the moment of the access.
inline std::int16_t nSMBAddr = 0;
}  // namespace modSettings
