// Life of the adapter window, the result convention, the error log and the register words.
#include "adapter/frmUSB.h"

#include <QDateTime>
#include <QFile>

#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "platform/Failure.h"
#include "platform/FailureText.h"
#include "platform/FileWrite.h"
#include "platform/PlatformServices.h"
#include "platform/ProgramInfo.h"

using autoconv::hex16;
using autoconv::hex8;
using autoconv::resultWord;
using autoconv::unbox;

frmUSB::frmUSB(AdapterControlFactory makeControl) : m_makeControl(std::move(makeControl)) {
    Form_Initialize();
}

// The creation handler: the port flag starts false, logging off; no adapter is opened here.
void frmUSB::Form_Initialize() { m_bPortOne = false; }

// The window exists exactly while its control instance does, so the control stands for both.
AdapterControl& frmUSB::control() {
    // The control is made on the first call and again after CloseDevice drops it, so each open
    // after a close works on a fresh instance from the factory.
    if (!Tulvane1) Tulvane1 = m_makeControl();
    return *Tulvane1;
}

AutomationValue frmUSB::invoke(int dispId, std::vector<AutomationArg>& args) {
    return control().invoke(dispId, args);
}

std::int32_t frmUSB::finish(std::int16_t result, bool writeType,
                            const std::function<QString()>& detail) {
    // A refused transfer keeps its own code. Only a write that the control accepted also asks for
    // the error status, so an accepted write that the device still flags (such as a read-only
    // register) comes back nonzero.
    std::int32_t errNo = result;
    if (writeType && errNo == 0) errNo = CheckForError();
    return logged(errNo, detail);
}

std::int32_t frmUSB::logged(std::int32_t result, const std::function<QString()>& detail) {
    // The detail text is built only when there is an error to log, so a successful call formats
    // nothing.
    if (result != 0) LogError(result, detail());
    return result;
}

bool frmUSB::OpenFirstFreeDevice() {
    AutomationValue count(std::int32_t(0));
    AutomationValue names{QString()};
    std::vector<AutomationArg> list{AutomationArg::byVal(std::int32_t(16)),
                                    AutomationArg::byRef(count), AutomationArg::byRef(names)};
    invoke(dispid::kListFree, list);
    // A count that is not an integer is taken as no free adapter.
    if (!count.isInteger() || count.toInt() < 1) return false;

    const QString all = names.toText();
    const qsizetype comma = all.indexOf(u',');
    // The names come back as one comma-separated string, and only the first is opened. For
    // example, "i2c-3 A,i2c-7 B" opens "i2c-3 A".
    AutomationValue name{comma < 0 ? all : all.left(comma)};
    std::vector<AutomationArg> open{AutomationArg::byRef(name)};
    // Only -1 counts as a failed open; any other result counts as opened.
    return resultWord(invoke(dispid::kOpenByName, open)) != -1;
}

void frmUSB::CloseDevice() {
    std::vector<AutomationArg> none;
    invoke(dispid::kClose, none);
    // Close goes through the control first, so it can release the adapter before the instance is
    // destroyed.
    Tulvane1.reset();
}

void frmUSB::EnableErrorLog() { m_sErrLogFile = programinfo::pathInFolder("CommErr.log"); }

void frmUSB::LogError(std::int32_t nErrNo, const QString& sErrDetail) {
    // Logging is off while the path is empty, and a result of 0 never logs.
    if (nErrNo == 0 || m_sErrLogFile.isEmpty()) return;
    const QByteArray line = (platform().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                             QStringLiteral(" error %1 in %2\n").arg(nErrNo).arg(sErrDetail))
                                .toUtf8();
    try {
        filewrite::appendWhole(m_sErrLogFile, line);
    } catch (const Failure& f) {
        // A failed append becomes a Failure whose text names the log file.
        throw Failure(fileFailureText(m_sErrLogFile, f.description()));
    }
}

void frmUSB::DisableErrorLog() { m_sErrLogFile.clear(); }

void frmUSB::ClearErrorLog() {
    // The path exists only while logging is on, so logging is switched on just for the removal and
    // then off again, which leaves the on/off state as it was.
    const bool wasOff = m_sErrLogFile.isEmpty();
    if (wasOff) EnableErrorLog();
    QFile::remove(m_sErrLogFile);  // a missing file or a refusal is of no concern here
    if (wasOff) DisableErrorLog();
}

std::int32_t frmUSB::ReadSMBusWord_(std::uint8_t ySmbCommand, std::int16_t& nData,
                                    std::int16_t& nTargetAddr) {
    // The caller's values are boxed, and after the call they are unboxed back, so the caller sees
    // the word read and any target the control changed.
    AutomationValue data(nData), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(ySmbCommand)),
                                    AutomationArg::byRef(data), AutomationArg::byRef(target)};
    const AutomationValue result = invoke(dispid::kReadWord, args);
    unbox(data, nData);
    unbox(target, nTargetAddr);
    return finish(resultWord(result), false,
                  [&] { return QStringLiteral("ReadSMBusWord_(") + hex8(ySmbCommand) + ")"; });
}

std::int32_t frmUSB::ReadSMBusWord_(std::uint8_t ySmbCommand, std::int16_t& nData) {
    // The default target is a local copy, so a target changed by the control is not passed back.
    std::int16_t target = kDefaultTargetAddr;
    return ReadSMBusWord_(ySmbCommand, nData, target);
}

std::int32_t frmUSB::WriteSMBusWord_(std::uint8_t ySubCommand, std::int16_t nWord,
                                     std::int16_t nTargetAddr) {
    // References to our own copies: the caller's variables never change.
    AutomationValue word(nWord), target(nTargetAddr);
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(ySubCommand)),
                                    AutomationArg::byRef(word), AutomationArg::byRef(target)};
    const std::int16_t result = resultWord(invoke(dispid::kWriteWord, args));
    // The logged word starts as nWord and takes whatever the control left in the boxed copy.
    return finish(result, true, [&] {
        std::int16_t shown = nWord;
        unbox(word, shown);
        return QStringLiteral("WriteSMBusWord_(") + hex8(ySubCommand) + "," + hex16(shown) + ")";
    });
}

std::int16_t frmUSB::CheckForError() {
    std::vector<AutomationArg> none;
    // The status is logged here under "CheckForError()", and then logged again by finish when
    // finish called it.
    const std::int16_t status = resultWord(invoke(dispid::kErrorStatus, none));
    if (status != 0) LogError(status, QStringLiteral("CheckForError()"));
    return status;
}
