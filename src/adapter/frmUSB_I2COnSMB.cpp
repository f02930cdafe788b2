// I2C block transfers on the SMBus wires.
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"

using namespace autoconv;

namespace {
// The transfer buffer every read hands to the control, all zero.
AutomationValue freshBuffer() { return AutomationValue(ByteArray(kBlockBufferSize, 0)); }
}  // namespace

std::int16_t frmUSB::readI2CBlockWithCmd(std::uint8_t nCommand, std::int16_t& nRetLen,
                                         std::int16_t& nTargetAddr, ByteArray& bytes) {
    // Each read starts from a zero-filled buffer of kBlockBufferSize bytes, and the command goes
    // by value, widened to 16 bits.
    AutomationValue buffer = freshBuffer(), retLen(nRetLen), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(nCommand)),
                                    AutomationArg::byRef(buffer), AutomationArg::byRef(retLen),
                                    AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CBlockReadWithCmd, args));
    unbox(retLen, nRetLen);
    unbox(target, nTargetAddr);
    // The byte count comes from nRetLen as the control left it, so a count larger than the buffer
    // yields the window's code instead of bytes.
    return bytesRead(result, buffer, nRetLen, bytes);
}

std::int32_t frmUSB::ReadI2CBlockOnSMB_(std::uint8_t nCommand, std::int16_t& nRetLen,
                                        ByteArray& yResponse, std::int16_t& nTargetAddr) {
    ByteArray bytes;
    std::int16_t result = readI2CBlockWithCmd(nCommand, nRetLen, nTargetAddr, bytes);
    // yResponse changes only when both the read and the size check in copyInto succeed.
    if (result == 0) result = copyInto(bytes, yResponse);
    return finish(result, false,
                  [&] { return QStringLiteral("ReadI2CBlockOnSMB_(") + hex8(nCommand) + ")"; });
}

std::int32_t frmUSB::ReadI2CBlockOnSMB_(std::uint8_t nCommand, std::int16_t& nRetLen,
                                        ByteArray& yResponse) {
    std::int16_t target = kDefaultTargetAddr;
    return ReadI2CBlockOnSMB_(nCommand, nRetLen, yResponse, target);
}

std::int32_t frmUSB::ReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nRetLen,
                                       QString& sResponse, std::int16_t& nTargetAddr) {
    ByteArray bytes;
    const std::int16_t result = readI2CBlockWithCmd(nCommand, nRetLen, nTargetAddr, bytes);
    // Clearing comes after the control call here, so if the call throws, sResponse keeps its
    // earlier content, unlike I2CReadBlock, which clears first.
    sResponse.clear();
    if (result == 0) sResponse += hexBytes(bytes);
    return finish(result, false,
                  [&] { return QStringLiteral("ReadI2CBlockOnSMB(") + hex8(nCommand) + ")"; });
}

std::int32_t frmUSB::ReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nRetLen,
                                       QString& sResponse) {
    std::int16_t target = kDefaultTargetAddr;
    return ReadI2CBlockOnSMB(nCommand, nRetLen, sResponse, target);
}

std::int32_t frmUSB::WriteReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nWriteLen,
                                            std::int16_t& nLenToRead, ByteArray& WriteDataArray,
                                            QString& sResponse, std::int16_t& nTargetAddr) {
    auto detail = [&] {
        return QStringLiteral("WriteReadI2CBlockOnSMB(") + hex8(nCommand) + "," + hex16(nWriteLen) +
               "," + hex16(nLenToRead) + ")";
    };
    // The bytes to write must come from the caller's array and fit the transfer buffer.
    if (nWriteLen < 0 || nWriteLen > kBlockBufferSize ||
        std::size_t(nWriteLen) > WriteDataArray.size())
        return logged(adaptercodes::kCountDoesNotFit, detail);

    // The write buffer is always full size and zero-padded. For example, nWriteLen 3 with a 5-byte
    // array copies bytes 0 to 2, and the rest stay 0.
    ByteArray toWrite(kBlockBufferSize, 0);
    std::copy(WriteDataArray.begin(), WriteDataArray.begin() + nWriteLen, toWrite.begin());
    // count starts at 0 and is where the control reports how many bytes it read. The count used
    // below comes from there, not from nLenToRead.
    AutomationValue buffer(std::move(toWrite)), writeLen(nWriteLen), lenToRead(nLenToRead),
        count(std::int16_t(0)), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(nCommand)),
                                    AutomationArg::byRef(writeLen),
                                    AutomationArg::byRef(lenToRead),
                                    AutomationArg::byRef(buffer),
                                    AutomationArg::byRef(count),
                                    AutomationArg::byRef(target)};
    const std::int16_t called = resultWord(invoke(dispid::kI2CWriteReadWithCmd, args));
    unbox(writeLen, nWriteLen);
    unbox(lenToRead, nLenToRead);
    unbox(target, nTargetAddr);
    std::int16_t n = 0;
    // n stays 0 if the control leaves count at 0, so a successful call then yields no bytes.
    unbox(count, n);
    ByteArray bytes;
    const std::int16_t result = bytesRead(called, buffer, n, bytes);
    // Unlike ReadI2CBlockOnSMB, sResponse is not cleared: the new hex is appended after any
    // earlier text, and on failure the text stays as it was.
    if (result == 0) sResponse += hexBytes(bytes);
    return finish(result, false, detail);
}

std::int32_t frmUSB::WriteReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nWriteLen,
                                            std::int16_t& nLenToRead, ByteArray& WriteDataArray,
                                            QString& sResponse) {
    std::int16_t target = kDefaultTargetAddr;
    return WriteReadI2CBlockOnSMB(nCommand, nWriteLen, nLenToRead, WriteDataArray, sResponse,
                                  target);
}

std::int32_t frmUSB::WriteI2CBlockOnSMB(std::int16_t nCommand, std::int16_t& iNumBytes,
                                        ByteArray& DataArray, std::int16_t& nTargetAddr) {
    // The control gets the caller's array itself and the caller's count; the command code is our
    // own copy.
    AutomationValue command(nCommand), data(DataArray), numBytes(iNumBytes), target(nTargetAddr);
    // The command goes by reference but is never unboxed into nCommand, which is a by-value
    // parameter. Only the log detail reads the command back.
    std::vector<AutomationArg> args{AutomationArg::byRef(command), AutomationArg::byRef(data),
                                    AutomationArg::byRef(numBytes), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kI2CBlockWriteWithCmd, args));
    // unbox writes the control's version of the array back into DataArray, so the caller sees
    // whatever the control did to the elements.
    unbox(data, DataArray);
    unbox(numBytes, iNumBytes);
    unbox(target, nTargetAddr);
    return finish(result, true, [&] {
        std::int16_t shown = nCommand;
        // The detail shows the command as the control left it, and reads it only when the detail
        // is built.
        unbox(command, shown);
        return QStringLiteral("WriteI2CBlockOnSMB(") + hex16(shown) + ",...," + hex16(iNumBytes) +
               ")";
    });
}

std::int32_t frmUSB::WriteI2CBlockOnSMB(std::int16_t nCommand, std::int16_t& iNumBytes,
                                        ByteArray& DataArray) {
    std::int16_t target = kDefaultTargetAddr;
    return WriteI2CBlockOnSMB(nCommand, iNumBytes, DataArray, target);
}

std::int32_t frmUSB::ReadI2CBlockNoCmdOnSMB(std::int16_t& nRetLen, QString& sResponse,
                                            std::int16_t& nTargetAddr) {
    // This read has no command byte, so the control gets three arguments: the zero-filled buffer,
    // the length and the target.
    AutomationValue buffer = freshBuffer(), retLen(nRetLen), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byRef(buffer), AutomationArg::byRef(retLen),
                                    AutomationArg::byRef(target)};
    const std::int16_t called = resultWord(invoke(dispid::kI2CBlockReadNoCmd, args));
    unbox(retLen, nRetLen);
    unbox(target, nTargetAddr);
    ByteArray bytes;
    // The byte count comes from nRetLen as the control left it, and on success the hex is appended
    // without clearing earlier text.
    const std::int16_t result = bytesRead(called, buffer, nRetLen, bytes);
    if (result == 0) sResponse += hexBytes(bytes);
    // The detail carries no argument values, so an entry from this read does not show the length
    // or the target.
    return finish(result, false, [] { return QStringLiteral("ReadI2CBlockNoCmdOnSMB()"); });
}

std::int32_t frmUSB::ReadI2CBlockNoCmdOnSMB(std::int16_t& nRetLen, QString& sResponse) {
    // A local default, as in the other short forms, so the caller never sees the control's change
    // to it.
    std::int16_t target = kDefaultTargetAddr;
    return ReadI2CBlockNoCmdOnSMB(nRetLen, sResponse, target);
}
