#pragma once
#include <cstdint>

// The SMBus address the tz58306 charger answers at (0x24): the program's address unless
// "tz58306.ini" names another, and the address of the simulated board's chip.
inline constexpr std::int16_t kChargerSmbAddr = 36;

// The target the adapter window's EEPROM byte operations address (0xA0), and the address of the
// simulated board's EEPROM.
inline constexpr std::int16_t kEepromTargetAddr = 0xA0;
