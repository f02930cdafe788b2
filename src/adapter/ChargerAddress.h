#pragma once
#include <cstdint>

// The SMBus address the tz58306 charger answers at (0x24): the program's address unless
// "tz58306.ini" names another, and the address of the simulated board's chip.
inline constexpr std::int16_t kChargerSmbAddr = 36;
