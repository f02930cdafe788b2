// One-wire, the adapter's wait and version, GPIO and the two characteristics.
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"
#include "platform/PlatformServices.h"

using autoconv::hex16;
using autoconv::hex32;
using autoconv::resultWord;
using autoconv::unbox;

// Shared by the one-wire read and write: all three values go by reference, so the control may
// change any of them, and each is copied back into the caller's variables after the call.
std::int16_t frmUSB::oneWire(int dispId, std::int32_t& eType, std::int16_t& nOneWireCmd,
                             std::int16_t& nWord) {
    AutomationValue type(eType), command(nOneWireCmd), word(nWord);
    std::vector<AutomationArg> args{AutomationArg::byRef(type), AutomationArg::byRef(command),
                                    AutomationArg::byRef(word)};
    const std::int16_t result = resultWord(invoke(dispId, args));
    unbox(type, eType);
    unbox(command, nOneWireCmd);
    unbox(word, nWord);
    return result;
}

std::int32_t frmUSB::ReadOneWire(std::int32_t& eType, std::int16_t& nOneWireCmd,
                                 std::int16_t& nWord) {
    // The text given to finish names the type and the command but not nWord, which the read may
    // have changed.
    const std::int16_t result = oneWire(dispid::kOneWireRead, eType, nOneWireCmd, nWord);
    return finish(result, false, [&] {
        return QStringLiteral("ReadOneWire(") + hex32(eType) + hex16(nOneWireCmd) + ")";
    });
}

std::int32_t frmUSB::WriteOneWire(std::int32_t& eType, std::int16_t& nOneWireCmd,
                                  std::int16_t& nWord) {
    const std::int16_t result = oneWire(dispid::kOneWireWrite, eType, nOneWireCmd, nWord);
    // Sent without asking the status afterwards.
    return finish(result, false, [&] {
        return QStringLiteral("WriteOneWire(") + hex32(eType) + hex16(nOneWireCmd) + hex16(nWord) +
               ")";
    });
}

// The wait time goes by value; the status returned comes from CheckForError rather than from the
// call's result.
std::int32_t frmUSB::Delay(std::int32_t nTime_ms) {
    std::vector<AutomationArg> args{AutomationArg::byVal(nTime_ms)};
    invoke(dispid::kWait, args);  // its result is not read: the status tells
    return logged(CheckForError(),
                  [&] { return QStringLiteral("Delay(") + hex32(nTime_ms) + ")"; });
}

// Returns the control's 16-bit word itself rather than going through finish. The version and the
// revision are copied back whatever the result, and only a nonzero result is passed to LogError.
std::int16_t frmUSB::GetUA3310Version(std::int16_t& nVersion, std::int16_t& nRevision) {
    AutomationValue version(nVersion), revision(nRevision);
    std::vector<AutomationArg> args{AutomationArg::byRef(version), AutomationArg::byRef(revision)};
    const std::int16_t result = resultWord(invoke(dispid::kVersion, args));
    unbox(version, nVersion);
    unbox(revision, nRevision);
    if (result != 0) LogError(result, QStringLiteral("GetUA3310Version()"));
    return result;
}

// Mask and value go by reference but are never read back, and the word is returned widened to 32
// bits with no error check.
std::int32_t frmUSB::GPIOWrite(std::int16_t nMask, std::int16_t nValue) {
    AutomationValue mask(nMask), value(nValue);
    std::vector<AutomationArg> args{AutomationArg::byRef(mask), AutomationArg::byRef(value)};
    return resultWord(invoke(dispid::kGPIOWrite, args));
}

// Only the value is copied back; any change the control makes to the mask stays local.
std::int32_t frmUSB::GPIORead(std::int16_t nMask, std::int16_t& nValue) {
    AutomationValue mask(nMask), value(nValue);
    std::vector<AutomationArg> args{AutomationArg::byRef(mask), AutomationArg::byRef(value)};
    const std::int16_t result = resultWord(invoke(dispid::kGPIORead, args));
    unbox(value, nValue);
    return result;
}

AutomationValue frmUSB::SetKelmCharacteristic1(std::int16_t nMask, std::int16_t& nValue) {
    // The value goes first and the mask second, the reverse of the parameters' order.
    AutomationValue value(nValue), mask(nMask);
    std::vector<AutomationArg> args{AutomationArg::byRef(value), AutomationArg::byRef(mask)};
    const std::int16_t controlCode = resultWord(invoke(dispid::kKelmCharacteristic, args));
    unbox(value, nValue);
    // The USB chip needs this long to take the new characteristic, whatever the control said.
    platform().sleep(150);
    // A zero control code gives CheckForError's status; any other code is passed to LogError and
    // returned as it is.
    if (controlCode == 0) return AutomationValue(CheckForError());
    // Starts as the caller's mask, then takes the mask the control may have changed, so the error
    // text shows what the control ended with.
    std::int16_t shownMask = nMask;
    unbox(mask, shownMask);
    LogError(controlCode, QStringLiteral("SetKelmCharacteristic1( Mask=") + hex16(shownMask) +
                              ",Val=" + hex16(nValue) + ")");
    return AutomationValue(controlCode);
}

// Both values go by value, widened to 32 bits, so nValue is never written back; there is no wait
// and no error check here.
AutomationValue frmUSB::SetOcxCharacteristic1(std::int16_t nMask, std::int16_t& nValue) {
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int32_t(nValue)),
                                    AutomationArg::byVal(std::int32_t(nMask))};
    return AutomationValue(resultWord(invoke(dispid::kOcxCharacteristic, args)));
}
