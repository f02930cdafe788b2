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
// outside 0..255, a byte count outside the array handed over or beyond 257, or an SMBus block
// write of no byte.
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

// Codes of the i2c-dev adapter control (a USB-to-SMBus adapter driven through Linux's
// /dev/i2c-N). A failed kernel call gives the code of its errno; the errno itself is not passed
// on, since its numbers would clash with the adapter's own codes. What an errno means depends on
// the driver that answered it, so some codes name the drivers that use an errno otherwise.

// A transfer was asked for while no bus is open.
constexpr std::int16_t kI2cNoAdapterOpen = 3001;
// The arguments do not fit the operation: wrong number or type, a command code, byte address or
// data byte outside 0..255, a byte count outside 0..257 or beyond the array handed over, or an
// SMBus block write of no byte (an SMBus block holds 1 to 255). Nothing is sent.
constexpr std::int16_t kI2cBadArgument = 3002;
// The target address is outside 0..255 (the 8-bit form, read/write bit included). No bus is
// touched.
constexpr std::int16_t kI2cBadTarget = 3003;
// An operation only the UA3310/UA3320 adapter itself can do: one-wire, GPIO, the adapter's delay,
// characteristics, flash and S-record programming, the adapter's version, I2C power and wire
// control. A Linux i2c-dev bus has no equivalent.
constexpr std::int16_t kI2cNotSupported = 3004;
// Not supported by this adapter: its driver does not offer the transfer (the bus's functionality
// lacks it), a block beyond the SMBus limit of 32 bytes on a bus that does not speak plain I2C,
// or a plain I2C transfer beyond what the driver takes at once (CP2112: a write of more than 61
// bytes, or a write-then-read writing more than 16; FT260: a write-then-read writing more than 2;
// DLN-2: more than 256 bytes either way; CH341: a message of more than 26 bytes, 27 before a
// read). Nothing is sent. Also an SMBus block read longer than the driver reads at once: 32 bytes
// on a CP2112 of the first revision, whose driver brings back only 31, over 25 on a CH341.
constexpr std::int16_t kI2cAdapterCannot = 3005;
// No acknowledge: no device answered at the address, or it refused a byte (ENXIO, EREMOTEIO, and
// ENODEV from a bus that is still there: i2c-stub's answer for an address without a chip).
// Drivers that cannot tell a missing device from other faults give 3007 (CP2112) or 3010 (FT260,
// DLN-2, RobotFuzz OSIF).
constexpr std::int16_t kI2cNoAcknowledge = 3006;
// The transfer did not end within the driver's time-out (ETIMEDOUT). A CP2112 reports a device
// that does not answer this way too.
constexpr std::int16_t kI2cTimeout = 3007;
// Another master took the bus: arbitration lost (EAGAIN; not from an MCP2221, 3015, nor from a
// CP2112, 3010).
constexpr std::int16_t kI2cArbitrationLost = 3008;
// The adapter is gone: a USB bridge's driver gave ENODEV, which it gives only for a device that
// went away, even while sysfs still shows the bus; or a transfer failed and the bus has left
// sysfs (/sys/class/i2c-dev/i2c-N), whatever errno the driver gave. The device file is closed at
// once, so that the kernel can finish removing the adapter, and every transfer gives this without
// a system call until an adapter is opened again.
constexpr std::int16_t kI2cUnplugged = 3009;
// An input/output error on the bus or on the USB link (EIO), or a suspended adapter (ESHUTDOWN).
// An FT260 reports every bus fault this way, a device that does not answer included, and so do a
// DLN-2 and a RobotFuzz OSIF (their EREMOTEIO); a CP2112 its lost arbitration, and a request it
// reports itself idle after, not carried out (its EAGAIN).
constexpr std::int16_t kI2cBusError = 3010;
// The device broke the protocol, e.g. a block count beyond 32 (EPROTO) or a wrong packet error
// code (EBADMSG).
constexpr std::int16_t kI2cProtocolError = 3011;
// The adapter's driver refused the transfer when it was tried (EOPNOTSUPP), although the bus's
// functionality offers it.
constexpr std::int16_t kI2cDriverRefused = 3012;
// A kernel driver owns the device at this address, so it is left alone: setting the address
// (I2C_SLAVE) gave EBUSY. Checked on every way to the device, plain I2C transfers included.
constexpr std::int16_t kI2cAddressBusy = 3013;
// Any other error of the kernel call.
constexpr std::int16_t kI2cOtherError = 3014;
// The bus stayed busy longer than the driver waits for it: EBUSY from a transfer (the SMBus host
// of the computer's chipset), or the MCP2221's I2C engine busy (its EAGAIN). A device holding the
// clock low, or another master, keeps it so.
constexpr std::int16_t kI2cBusBusy = 3015;

}  // namespace adaptercodes
