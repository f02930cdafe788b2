/*
 * Fixed numbers that choose the adapter control's operation: I2cDevAdapter::invoke handles list,
 * open, close and error status itself, sends the I2C and SMBus ones through transfer's table, and
 * answers kI2cNotSupported for any other number.
 */
#pragma once

// Dispatch identifiers of the adapter control's operations.
namespace dispid {

constexpr int kWriteWord = 1;
constexpr int kReadWord = 2;
constexpr int kSMBusBlockWrite = 3;
constexpr int kSMBusBlockRead = 4;
constexpr int kOpenByName = 5;
constexpr int kClose = 6;
constexpr int kListFree = 7;
constexpr int kSMBusCommand = 11;
constexpr int kI2CMulti = 12;
// Returns the code of the last transfer without using the bus; opening an adapter resets it to 0.
constexpr int kErrorStatus = 13;
constexpr int kOneWireWrite = 14;
constexpr int kOneWireRead = 15;
constexpr int kI2CWriteReadWithCmd = 16;
constexpr int kI2CBlockReadWithCmd = 17;
constexpr int kI2CBlockWriteWithCmd = 18;
constexpr int kI2CBlockReadNoCmd = 19;
constexpr int kProgramSrecWithCfg = 21;
constexpr int kWait = 23;
constexpr int kI2CBlockReadAt = 24;
constexpr int kI2CBlockWriteAt = 25;
constexpr int kVersion = 26;
constexpr int kProgramFlash = 28;
constexpr int kReadFlash = 29;
constexpr int kGPIOWrite = 30;
constexpr int kGPIORead = 31;
constexpr int kMassEraseOption = 33;
constexpr int kProgramSrec = 38;
constexpr int kReadSrec = 42;
constexpr int kKelmCharacteristic = 43;
constexpr int kOcxCharacteristic = 44;

// Operation numbers of the I2C multi-operation (kI2CMulti).
constexpr int kI2CPower = 0;
// i2cMulti reads these numbers from its first argument: write byte and read byte become SMBus
// byte-data transfers, while power and wire control answer kI2cNotSupported.
constexpr int kI2CWriteByte = 1;
constexpr int kI2CReadByte = 2;
constexpr int kI2CWireControl = 3;

}  // namespace dispid
