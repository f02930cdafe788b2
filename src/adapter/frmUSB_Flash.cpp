// Mass-erase permission, S-record and flash programming: passed to the control, which handles the
// files and blocks itself.
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"

using autoconv::resultWord;
using autoconv::unbox;

namespace {

// Builds "Name(dataStart,instrStart,...,dataSize,...,instrSize)" in decimal, with "..." in place
// of each block.
QString flashDetail(const char* name, std::int32_t dataStart, std::int32_t instrStart,
                    std::int32_t dataSize, std::int32_t instrSize) {
    return QLatin1String(name) + "(" + QString::number(dataStart) + "," +
           QString::number(instrStart) + ",...," + QString::number(dataSize) + ",...," +
           QString::number(instrSize) + ")";
}

// True for either of the two array alternatives a value may hold; shareArrayBack relies on it.
bool isArray(const AutomationValue& v) {
    return std::holds_alternative<ByteArray>(v.v) || std::holds_alternative<AutomationArray>(v.v);
}

// Gives the element count of either alternative and 0 for any non-array value, so an empty array
// and a scalar both count as 0.
std::size_t arraySize(const AutomationValue& v) {
    if (auto p = std::get_if<ByteArray>(&v.v)) return p->size();
    if (auto p = std::get_if<AutomationArray>(&v.v)) return p->size();
    return 0;
}

// A block handed over by value still shares its array with the caller: what the control wrote
// into the array's elements is the caller's. A control that put something else in the argument
// replaced only its own value, which the caller never sees.
void shareArrayBack(const AutomationValue& passed, AutomationValue& caller) {
    // All three conditions must hold: the caller's block is an array, the control left the same
    // alternative, and the element count is unchanged. For example, a 256-byte ByteArray the
    // control filled is copied back, while a 128-element array or an integer in its place leaves
    // the caller's block as it was.
    if (isArray(caller) && passed.v.index() == caller.v.index() &&
        arraySize(passed) == arraySize(caller))
        caller = passed;
}

}  // namespace

// nAllow goes by value, so the caller's variable never changes despite the reference parameter;
// the control's result is discarded, and nothing is returned or logged.
void frmUSB::MassEraseOption(std::int16_t& nAllow) {
    std::vector<AutomationArg> args{AutomationArg::byVal(nAllow)};
    invoke(dispid::kMassEraseOption, args);
}

AutomationValue frmUSB::ProgramFromSrecWithCfg(QString& sSrecFile, QString& sBcfgFile,
                                               QString& sPCfgFile) {
    // Each path is boxed and passed by reference so that the control may rewrite it; the three
    // unbox calls below then copy the control's strings back to the caller.
    AutomationValue srec(sSrecFile), bcfg(sBcfgFile), pcfg(sPCfgFile);
    std::vector<AutomationArg> args{AutomationArg::byRef(srec), AutomationArg::byRef(bcfg),
                                    AutomationArg::byRef(pcfg)};
    // A control result outside 16 bits makes resultWord raise Failure here, before any unbox runs,
    // so the caller's strings then stay exactly as passed.
    const std::int16_t result = resultWord(invoke(dispid::kProgramSrecWithCfg, args));
    unbox(srec, sSrecFile);
    unbox(bcfg, sBcfgFile);
    unbox(pcfg, sPCfgFile);
    // The detail names only the S-record file, read after unbox, so it shows the path the control
    // left.
    logged(result, [&] { return QStringLiteral("ProgramFromSrecWithCfg(") + sSrecFile + ")"; });
    // The code goes back wrapped as a 16-bit value, not as the widened 32-bit result the other
    // operations return.
    return AutomationValue(result);
}

AutomationValue frmUSB::ProgramFromSrecWithCfg(QString& sSrecFile, QString& sBcfgFile) {
    // A missing product configuration goes as an empty string; whatever the control writes into
    // this local is dropped.
    QString pcfg;
    return ProgramFromSrecWithCfg(sSrecFile, sBcfgFile, pcfg);
}

AutomationValue frmUSB::ProgramFromSrecWithCfg(QString& sSrecFile) {
    QString bcfg;
    // Chains to the two-argument form, so both configuration files go as empty locals.
    return ProgramFromSrecWithCfg(sSrecFile, bcfg);
}

AutomationValue frmUSB::ProgramSrec(QString& sSrecFile, std::int16_t nProtocol,
                                    std::int32_t nPlatform) {
    // Protocol and platform go by reference but are never unboxed, so any change the control makes
    // to them is lost; only the S-record path comes back.
    AutomationValue srec(sSrecFile), protocol(nProtocol), platform(nPlatform);
    std::vector<AutomationArg> args{AutomationArg::byRef(srec), AutomationArg::byRef(protocol),
                                    AutomationArg::byRef(platform)};
    const std::int16_t result = resultWord(invoke(dispid::kProgramSrec, args));
    unbox(srec, sSrecFile);
    logged(result, [&] { return QStringLiteral("ProgramSrec(") + sSrecFile + ")"; });
    return AutomationValue(result);
}

AutomationValue frmUSB::ReadSrec(QString& sSrecFile, std::int16_t nProtocol,
                                 std::int32_t nPlatform) {
    AutomationValue srec(sSrecFile), protocol(nProtocol), platform(nPlatform);
    // The constant 0 in the second slot moves protocol and platform to the third and fourth
    // positions, so this call's layout differs from ProgramSrec's three-argument one.
    std::vector<AutomationArg> args{AutomationArg::byRef(srec),
                                    AutomationArg::byVal(std::int16_t(0)),
                                    AutomationArg::byRef(protocol), AutomationArg::byRef(platform)};
    const std::int16_t result = resultWord(invoke(dispid::kReadSrec, args));
    unbox(srec, sSrecFile);
    logged(result, [&] { return QStringLiteral("ReadSrec(") + sSrecFile + ")"; });
    return AutomationValue(result);
}

AutomationValue frmUSB::ProgramFlash(std::int32_t& nDataFlashStartAddr,
                                     std::int32_t& nInstrFlashStartAddr,
                                     AutomationValue& pDataFlashBlock, std::int32_t& nDataFlashSz,
                                     std::int32_t& nRsvdDataFlashSz,
                                     AutomationValue& pInstrFlashBlock, std::int32_t& nInstrFlashSz,
                                     std::int16_t& nTargetAddress) {
    AutomationValue dataStart(nDataFlashStartAddr), instrStart(nInstrFlashStartAddr),
        dataBlock(pDataFlashBlock), dataSize(nDataFlashSz), rsvdSize(nRsvdDataFlashSz),
        instrBlock(pInstrFlashBlock), instrSize(nInstrFlashSz), target(nTargetAddress);
    // The blocks go as full copies, dropped after the call: the caller's blocks never change.
    std::vector<AutomationArg> args{
        AutomationArg::byRef(dataStart), AutomationArg::byRef(instrStart),
        AutomationArg::byRef(dataBlock), AutomationArg::byRef(dataSize),
        AutomationArg::byRef(rsvdSize),  AutomationArg::byRef(instrBlock),
        AutomationArg::byRef(instrSize), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kProgramFlash, args));
    // Every boxed scalar comes back to the caller, while the two block arguments, dataBlock and
    // instrBlock, are not unboxed.
    unbox(dataStart, nDataFlashStartAddr);
    unbox(instrStart, nInstrFlashStartAddr);
    unbox(dataSize, nDataFlashSz);
    unbox(rsvdSize, nRsvdDataFlashSz);
    unbox(instrSize, nInstrFlashSz);
    unbox(target, nTargetAddress);
    // The detail leaves out the reserved data flash size and the target. For example, data start
    // 0, instruction start 4096, data size 256 and instruction size 512 give
    // "ProgramFlash(0,4096,...,256,...,512)".
    logged(result, [&] {
        return flashDetail("ProgramFlash", nDataFlashStartAddr, nInstrFlashStartAddr, nDataFlashSz,
                           nInstrFlashSz);
    });
    return AutomationValue(result);
}

AutomationValue frmUSB::ProgramFlash(std::int32_t& nDataFlashStartAddr,
                                     std::int32_t& nInstrFlashStartAddr,
                                     AutomationValue& pDataFlashBlock, std::int32_t& nDataFlashSz,
                                     std::int32_t& nRsvdDataFlashSz,
                                     AutomationValue& pInstrFlashBlock,
                                     std::int32_t& nInstrFlashSz) {
    // The default address sits in a local so that the reference overload can write into it without
    // reaching the caller.
    std::int16_t target = kDefaultTargetAddr;
    return ProgramFlash(nDataFlashStartAddr, nInstrFlashStartAddr, pDataFlashBlock, nDataFlashSz,
                        nRsvdDataFlashSz, pInstrFlashBlock, nInstrFlashSz, target);
}

AutomationValue frmUSB::ReadFlash(std::int32_t& nDataFlashStartAddr,
                                  std::int32_t& nInstrFlashStartAddr, AutomationValue& varDFBlock,
                                  std::int32_t& nDataFlashSz, AutomationValue& varIFBlock,
                                  std::int32_t& nInstrFlashSz, std::int16_t& nTargetAddress) {
    // Only the scalars are boxed; the two blocks go by value in the argument list below.
    AutomationValue dataStart(nDataFlashStartAddr), instrStart(nInstrFlashStartAddr),
        dataSize(nDataFlashSz), instrSize(nInstrFlashSz), target(nTargetAddress);
    std::vector<AutomationArg> args{
        AutomationArg::byRef(dataStart),  AutomationArg::byRef(instrStart),
        AutomationArg::byVal(varDFBlock), AutomationArg::byRef(dataSize),
        AutomationArg::byVal(varIFBlock), AutomationArg::byRef(instrSize),
        AutomationArg::byRef(target)};
    // If invoke or resultWord throws, neither block is shared back and no scalar is unboxed.
    const std::int16_t result = resultWord(invoke(dispid::kReadFlash, args));
    // The indices 2 and 4 must match the block positions in args above; with any other index, the
    // wrong value would be compared and shared back into the caller's block.
    shareArrayBack(args[2].value, varDFBlock);
    shareArrayBack(args[4].value, varIFBlock);
    unbox(dataStart, nDataFlashStartAddr);
    unbox(instrStart, nInstrFlashStartAddr);
    unbox(dataSize, nDataFlashSz);
    unbox(instrSize, nInstrFlashSz);
    unbox(target, nTargetAddress);
    logged(result, [&] {
        return flashDetail("ReadFlash", nDataFlashStartAddr, nInstrFlashStartAddr, nDataFlashSz,
                           nInstrFlashSz);
    });
    return AutomationValue(result);
}

AutomationValue frmUSB::ReadFlash(std::int32_t& nDataFlashStartAddr,
                                  std::int32_t& nInstrFlashStartAddr, AutomationValue& varDFBlock,
                                  std::int32_t& nDataFlashSz, AutomationValue& varIFBlock,
                                  std::int32_t& nInstrFlashSz) {
    // Same default-address handling as the seven-argument ProgramFlash.
    std::int16_t target = kDefaultTargetAddr;
    return ReadFlash(nDataFlashStartAddr, nInstrFlashStartAddr, varDFBlock, nDataFlashSz,
                     varIFBlock, nInstrFlashSz, target);
}
