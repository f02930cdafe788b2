// SMBus words as two bytes, SMBus blocks and commands, the plug-in open, and the two operations
// that do not reach the adapter.
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"
#include "platform/Dialogs.h"
#include "platform/ProgramInfo.h"

using namespace autoconv;

// Splits the word from ReadSMBusWord_ into its bytes: 0x12AB gives yMSData 0x12 and yLSData 0xAB.
// On a nonzero result both bytes keep their old values, while nTargetAddr is still passed through
// by reference.
std::int32_t frmUSB::ReadSMBusWord(std::uint8_t ySubCommand, std::uint8_t& yMSData,
                                   std::uint8_t& yLSData, std::int16_t& nTargetAddr) {
    std::int16_t word = 0;
    const std::int32_t result = ReadSMBusWord_(ySubCommand, word, nTargetAddr);
    if (result == 0) {
        // Going through the unsigned type keeps the bit pattern, so a word of -1 (0xFFFF) gives
        // 0xFF and 0xFF.
        const auto bits = std::uint16_t(word);
        yMSData = std::uint8_t(bits >> 8);
        yLSData = std::uint8_t(bits & 0xFF);
    }
    return result;
}

// Uses kDefaultTargetAddr; the address the call may write back lands in a local and is dropped.
std::int32_t frmUSB::ReadSMBusWord(std::uint8_t ySubCommand, std::uint8_t& yMSData,
                                   std::uint8_t& yLSData) {
    std::int16_t target = kDefaultTargetAddr;
    return ReadSMBusWord(ySubCommand, yMSData, yLSData, target);
}

std::int32_t frmUSB::WriteSMBusWord(std::uint8_t ySubCommand, std::uint8_t yMSData,
                                    std::uint8_t yLSData, std::int16_t nTargetAddr) {
    // The bytes 0x12 and 0xAB make 0x12AB; a high byte of 0x80 or more gives a negative word, so
    // 0xFF and 0x00 give -256. The shift works on a promoted int, so it cannot overflow.
    const auto word = std::int16_t(std::uint16_t(yMSData << 8 | yLSData));
    return WriteSMBusWord_(ySubCommand, word, nTargetAddr);
}

std::int32_t frmUSB::ReadSMBusBlock_(std::uint8_t ySubCommand, ByteArray& yResponse,
                                     std::int16_t& nLen, std::int16_t& nTargetAddr) {
    AutomationValue response(yResponse), len(nLen), target(nTargetAddr);
    // The sub-command goes by value, widened to 16 bits; the response, the length and the target
    // go by reference.
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(ySubCommand)),
                                    AutomationArg::byRef(response), AutomationArg::byRef(len),
                                    AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kSMBusBlockRead, args));
    unbox(len, nLen);
    unbox(target, nTargetAddr);
    // The bytes are copied whatever the result, and nothing is logged here.
    ByteArray bytes;
    // copyInto fills yResponse only when takeBytes returned 0; otherwise the count from takeBytes
    // becomes the result when the control itself reported 0.
    std::int16_t copied = takeBytes(response, nLen, bytes);
    if (copied == 0) copied = copyInto(bytes, yResponse);
    // A control failure says more than data that would not fit.
    return result != 0 ? result : copied;
}

std::int32_t frmUSB::ReadSMBusBlock_(std::uint8_t ySubCommand, ByteArray& yResponse,
                                     std::int16_t& nLen) {
    // Uses the default target; the address the call may write back is dropped.
    std::int16_t target = kDefaultTargetAddr;
    return ReadSMBusBlock_(ySubCommand, yResponse, nLen, target);
}

std::int32_t frmUSB::ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse,
                                    std::int16_t& nTargetAddr, std::int16_t& nReturnStrType) {
    // Cleared first, so a failed read leaves the string empty.
    sResponse.clear();
    // The control gets a 129-byte zeroed buffer and a count of 0, and here the sub-command goes by
    // reference as well.
    AutomationValue command{std::int16_t(ySubCommand)}, buffer(ByteArray(129, 0)),
        count(std::int16_t(0)), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byRef(command), AutomationArg::byRef(buffer),
                                    AutomationArg::byRef(count), AutomationArg::byRef(target)};
    const std::int16_t called = resultWord(invoke(dispid::kSMBusBlockRead, args));
    unbox(target, nTargetAddr);
    std::int16_t n = 0;
    unbox(count, n);
    ByteArray bytes;
    // The text is added only when bytesRead, given the control's word, the buffer and the count,
    // returns 0.
    const std::int16_t result = bytesRead(called, buffer, n, bytes);
    // A type of 0 gives hex text and 1 gives Latin-1 characters; any other type leaves sResponse
    // empty while the result can still be 0.
    if (result == 0 && nReturnStrType == 0) sResponse += hexBytes(bytes);
    // Characters: one per byte in the 8-bit code page (Latin-1 here).
    if (result == 0 && nReturnStrType == 1)
        sResponse += QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                         qsizetype(bytes.size()));
    return finish(result, false, [&] {
        // Starts as the caller's sub-command and then takes the one the control may have changed.
        std::int16_t shown = ySubCommand;
        unbox(command, shown);
        return QStringLiteral("ReadSMBusBlock(") + hex16(shown) + ")";
    });
}

std::int32_t frmUSB::ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse,
                                    std::int16_t& nTargetAddr) {
    // Type 0 asks for the bytes as hex text.
    std::int16_t type = 0;
    return ReadSMBusBlock(ySubCommand, sResponse, nTargetAddr, type);
}

std::int32_t frmUSB::ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse) {
    std::int16_t target = kDefaultTargetAddr;
    return ReadSMBusBlock(ySubCommand, sResponse, target);
}

bool frmUSB::OpenFirstUsedDevice() {
    // Started as a plug-in, the host has the adapter open already; no list is asked for.
    AutomationValue name(QStringLiteral("dummy"));
    std::vector<AutomationArg> args{AutomationArg::byRef(name)};
    // Only -1 counts as a failure; any other result means the device is open. On failure the
    // message is shown under the program's title.
    if (resultWord(invoke(dispid::kOpenByName, args)) != -1) return true;
    dialogs().message(QStringLiteral("Could not open device!Make sure that this plugin is started "
                                     "from KLX. Or you may have started KLX by ignoring errors!"),
                      programTitle());
    return false;
}

std::int32_t frmUSB::WriteSMBusBlock(std::int16_t nCommand, ByteArray& DataArray,
                                     std::int16_t iNumBytes, std::int16_t nTargetAddr) {
    AutomationValue command(nCommand), data(DataArray), numBytes(iNumBytes), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byRef(command), AutomationArg::byRef(data),
                                    AutomationArg::byRef(numBytes), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kSMBusBlockWrite, args));
    // Copied back because the control received the caller's array by reference and may have
    // changed it.
    unbox(data, DataArray);  // the control had the caller's array itself
    // Writes pass true to finish, where the reads in this file pass false.
    return finish(result, true, [&] {
        std::int16_t shownCommand = nCommand, shownCount = iNumBytes;
        unbox(command, shownCommand);
        unbox(numBytes, shownCount);
        return QStringLiteral("WriteSMBusBlock(") + hex16(shownCommand) + ",...," +
               hex16(shownCount) + ")";
    });
}

std::int32_t frmUSB::WriteSMBusCommand(std::int16_t nCommand, std::int16_t nTargetAddr) {
    AutomationValue command(nCommand), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byRef(command), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kSMBusCommand, args));
    // The target went by reference but is not read back.
    return finish(result, true, [&] {
        std::int16_t shown = nCommand;
        unbox(command, shown);
        return QStringLiteral("WriteSMBusCommand(") + hex16(shown) + ")";
    });
}

// Records only whether port 1 was asked for: 0, 2 or any other number makes m_bPortOne false. The
// adapter is not called.
void frmUSB::SelectUA3310Port(std::int16_t& nPortNum) { m_bPortOne = nPortNum == 1; }

// The index is ignored; the caller's default is always returned.
std::int32_t frmUSB::GetColor(std::int32_t /*nColorIdx*/, std::int32_t nDefaultColor) {
    return nDefaultColor;
}
