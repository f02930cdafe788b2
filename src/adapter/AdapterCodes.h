#pragma once
#include <cstdint>

// Result codes that do not come from a hardware adapter, kept in one place so that a code a user
// reports can be told apart from the adapter's own. They are shown to the user in decimal like any
// other result code.
namespace adaptercodes {

// Codes of the simulated adapter (the program's built-in control when no other is installed).

// A transfer was asked for while no adapter is open (OpenFirstFreeDevice not called or failed,
// or the adapter was closed since).
constexpr std::int16_t kSimNoAdapterOpen = 1001;
// No chip answered at the target address: the simulated board has the charger chip at 36 (0x24)
// and an EEPROM at 160 (0xA0), nothing else.
constexpr std::int16_t kSimNoAnswer = 1002;
// The simulated adapter does not emulate this operation (or this operation number of the
// I2C multi-operation).
constexpr std::int16_t kSimNotSupported = 1003;
// The arguments do not fit the operation: wrong number or type, a register or byte address
// outside 0..255, a byte count outside the array handed over or beyond 257.
constexpr std::int16_t kSimBadArgument = 1004;

// Error status of the simulated chip (reported by the error-status operation, not by the
// transfer, which accepted the write).

// The write reached a read-only register of the chip (the manufacturer or device ID register);
// that register kept its word, the other registers of the write were written.
constexpr std::int16_t kSimReadOnlyRegister = 1005;

// Codes of the adapter window itself, returned instead of copying data that would not fit.

// A byte count does not fit the array it refers to: the caller's array is too small for it, the
// array the control returned holds fewer elements, or a write length is outside 0..257. Nothing
// is copied.
constexpr std::int16_t kCountDoesNotFit = 2001;
// The control returned data that are not bytes (no array, or an element outside 0..255), or a
// byte parameter holds a value outside 0..255. Nothing is copied or sent.
constexpr std::int16_t kNotByteData = 2002;

}  // namespace adaptercodes
