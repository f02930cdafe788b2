// Plain I2C transfers: blocks at a word address, single bytes, power and wire control, and the
// EEPROM byte access built on them.
#include "adapter/AutomationConvert.h"
#include "adapter/ChargerAddress.h"
#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"

using namespace autoconv;

namespace {
// Appends the word address and the block size in hex16's form, back to back with no separator
// between them.
QString blockDetail(const char* name, std::int16_t wordAddr, std::int16_t blockSize) {
    return QLatin1String(name) + "(" + hex16(wordAddr) + hex16(blockSize) + ")";
}
}  // namespace

std::int16_t frmUSB::readI2CBlockAt(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                    std::int16_t& nTargetAddress, ByteArray& bytes) {
    // data starts empty, and the control fills it by reference.
    AutomationValue wordAddr(nWordAddr), data, blockSize(nBlockSize), target(nTargetAddress);
    std::vector<AutomationArg> args{AutomationArg::byRef(wordAddr), AutomationArg::byRef(data),
                                    AutomationArg::byRef(blockSize), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CBlockReadAt, args));
    unbox(wordAddr, nWordAddr);
    unbox(blockSize, nBlockSize);
    unbox(target, nTargetAddress);
    // bytesRead takes the block size as unboxed, that is, the count the control left rather than
    // the one requested, and gives the window's own code when those bytes do not fit.
    return bytesRead(result, data, nBlockSize, bytes);
}

std::int32_t frmUSB::I2CReadBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                  QString& sResponse, std::int16_t& nTargetAddress) {
    sResponse.clear();  // earlier content never survives, not even a failure
    ByteArray bytes;
    const std::int16_t result = readI2CBlockAt(nWordAddr, nBlockSize, nTargetAddress, bytes);
    // Hex text is appended only on success, so after any failure sResponse is empty.
    if (result == 0) sResponse += hexBytes(bytes);
    // false marks a read-type transfer, so finish skips the write-status check.
    return finish(result, false,
                  [&] { return blockDetail("I2CReadBlock", nWordAddr, nBlockSize); });
}

std::int32_t frmUSB::I2CReadBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                  QString& sResponse) {
    // A local default so that the control's changes to the target never reach the caller.
    std::int16_t target = kDefaultTargetAddr;
    return I2CReadBlock(nWordAddr, nBlockSize, sResponse, target);
}

std::int32_t frmUSB::I2CReadBlock_(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                   ByteArray& yResponse, std::int16_t& nTargetAddress) {
    ByteArray bytes;
    // On failure, yResponse is left untouched, because copyInto runs only after a successful read.
    std::int16_t result = readI2CBlockAt(nWordAddr, nBlockSize, nTargetAddress, bytes);
    if (result == 0) result = copyInto(bytes, yResponse);  // in place, never resized
    return finish(result, false,
                  [&] { return blockDetail("I2CReadBlock_", nWordAddr, nBlockSize); });
}

std::int32_t frmUSB::I2CReadBlock_(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                   ByteArray& yResponse) {
    std::int16_t target = kDefaultTargetAddr;
    return I2CReadBlock_(nWordAddr, nBlockSize, yResponse, target);
}

std::int32_t frmUSB::I2CWriteBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                   ByteArray& DataArray, std::int16_t& nTargetAddress) {
    AutomationValue wordAddr(nWordAddr), blockSize(nBlockSize), target(nTargetAddress);
    // DataArray is boxed into a fresh by-value argument, so the caller's array never changes, even
    // though the parameter is a reference.
    std::vector<AutomationArg> args{AutomationArg::byRef(wordAddr),
                                    AutomationArg::byVal(AutomationValue(DataArray)),
                                    AutomationArg::byRef(blockSize), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CBlockWriteAt, args));
    unbox(wordAddr, nWordAddr);
    unbox(blockSize, nBlockSize);
    unbox(target, nTargetAddress);
    // true makes finish run the status check for a write-type transfer.
    return finish(result, true,
                  [&] { return blockDetail("I2CWriteBlock", nWordAddr, nBlockSize); });
}

std::int32_t frmUSB::I2CWriteBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                   ByteArray& DataArray) {
    std::int16_t target = kDefaultTargetAddr;
    return I2CWriteBlock(nWordAddr, nBlockSize, DataArray, target);
}

// Wire control and power share the one multi-purpose dispatch id, kI2CMulti, with the operation
// number first. nData is widened to 16 bits and goes by value, so the caller's byte never changes;
// the third argument is always 0.
std::int32_t frmUSB::i2cPowerLike(std::int32_t operationNumber, const char* name,
                                  std::uint8_t& nData) {
    AutomationValue unused(std::int16_t(0));  // the control's fourth argument, not read afterwards
    std::vector<AutomationArg> args{
        AutomationArg::byVal(operationNumber), AutomationArg::byVal(std::int16_t(nData)),
        AutomationArg::byVal(std::int16_t(0)), AutomationArg::byRef(unused)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CMulti, args));
    // hex8 shows the byte exactly as it was sent.
    return finish(result, true, [&] { return QLatin1String(name) + "(" + hex8(nData) + ")"; });
}

std::int32_t frmUSB::I2CWireControl(std::uint8_t& nData) {
    return i2cPowerLike(dispid::kI2CWireControl, "I2CWireControl", nData);
}

std::int32_t frmUSB::I2CPower(std::uint8_t& nData) {
    return i2cPowerLike(dispid::kI2CPower, "I2CPower", nData);
}

std::int32_t frmUSB::I2CWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData,
                                  std::int16_t& nTargetAddress) {
    AutomationValue target(nTargetAddress), addr(nAddr), data(nWriteData);
    // The byte write also goes through kI2CMulti with its operation number first. The control's
    // order is target, address, data, which differs from this method's parameter order.
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int32_t(dispid::kI2CWriteByte)),
                                    AutomationArg::byRef(target), AutomationArg::byRef(addr),
                                    AutomationArg::byRef(data)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CMulti, args));
    unbox(target, nTargetAddress);
    unbox(addr, nAddr);
    unbox(data, nWriteData);
    // The detail is built from the values the control left after the unbox calls.
    return finish(result, true, [&] {
        return QStringLiteral("I2CWriteByte(") + hex16(nAddr) + hex16(nWriteData) + ")";
    });
}

std::int32_t frmUSB::I2CWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData) {
    std::int16_t target = kDefaultTargetAddr;
    return I2CWriteByte(nAddr, nWriteData, target);
}

std::int32_t frmUSB::I2CReadByte(std::int16_t& nAddr, std::int16_t& nReadData,
                                 std::int16_t& nTargetAddress) {
    AutomationValue target(nTargetAddress), addr(nAddr), data(nReadData);
    // The incoming value of nReadData is also sent. Afterwards, it holds whatever the control put
    // in the data argument.
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int32_t(dispid::kI2CReadByte)),
                                    AutomationArg::byRef(target), AutomationArg::byRef(addr),
                                    AutomationArg::byRef(data)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CMulti, args));
    unbox(target, nTargetAddress);
    unbox(addr, nAddr);
    unbox(data, nReadData);
    // The detail shows only the address, not the byte read.
    return finish(result, false,
                  [&] { return QStringLiteral("I2CReadByte(") + hex16(nAddr) + ")"; });
}

std::int32_t frmUSB::I2CReadByte(std::int16_t& nAddr, std::int16_t& nReadData) {
    std::int16_t target = kDefaultTargetAddr;
    return I2CReadByte(nAddr, nReadData, target);
}

std::int32_t frmUSB::EEPower(std::int16_t& nData) {
    // The detail is shared by the refusal path below and by the I2CPower path.
    auto detail = [&] { return QStringLiteral("EEPower(") + hex16(nData) + ")"; };
    // Only a byte can be handed on; anything else is refused instead of being cut to 8 bits.
    if (nData < 0 || nData > 255) return logged(adaptercodes::kNotByteData, detail);
    // The range check above makes this cast exact: for example, 200 stays 200, while 300 never
    // reaches this line.
    std::uint8_t data = std::uint8_t(nData);
    // I2CPower runs its own finish step first, and its result is then handed to logged with the
    // EEPower detail.
    return logged(I2CPower(data), detail);
}

std::int32_t frmUSB::EEWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData) {
    // The EEPROM address comes from ChargerAddress.h rather than the 0x17 default, and it sits in
    // a local, so the control's changes to it stay here.
    std::int16_t target = kEepromTargetAddr;
    // nAddr and nWriteData are the caller's own variables, so the control's changes to them reach
    // the caller.
    const std::int32_t result = I2CWriteByte(nAddr, nWriteData, target);
    return logged(result, [&] {
        return QStringLiteral("EEWriteByte(") + hex16(nAddr) + hex16(nWriteData) + ")";
    });
}

std::int32_t frmUSB::EEWrite(std::int16_t nDeviceAddress, std::int16_t nAddr,
                             std::int16_t nWriteData) {
    // All three values are by-value copies here, so the control's changes to the address, the data
    // and the device address stay local.
    const std::int32_t result = I2CWriteByte(nAddr, nWriteData, nDeviceAddress);
    return logged(result, [&] {
        return QStringLiteral("EEWrite(") + hex16(nDeviceAddress) + hex16(nAddr) +
               hex16(nWriteData) + ")";
    });
}

std::int32_t frmUSB::EEReadByte(std::int16_t& nAddr, std::int16_t& nWriteData,
                                std::int16_t& nReadData) {
    std::int16_t target = kEepromTargetAddr;
    // nWriteData is never sent; it appears only in the log detail, while the read uses nAddr and
    // fills nReadData.
    const std::int32_t result = I2CReadByte(nAddr, nReadData, target);
    return logged(result, [&] {
        return QStringLiteral("EEReadByte(") + hex16(nAddr) + hex16(nWriteData) + ")";
    });
}

std::int32_t frmUSB::EERead(std::int16_t nDeviceAddress, std::int16_t nAddr,
                            std::int16_t& nReadData) {
    // Only nReadData reaches the caller, because the device address and the byte address are local
    // copies.
    const std::int32_t result = I2CReadByte(nAddr, nReadData, nDeviceAddress);
    return logged(result, [&] {
        return QStringLiteral("EERead(") + hex16(nDeviceAddress) + hex16(nAddr) + ")";
    });
}
