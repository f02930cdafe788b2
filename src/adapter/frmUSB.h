#pragma once
#include <QString>
#include <cstdint>
#include <memory>

#include "adapter/AdapterControl.h"

// The adapter window: the only code that talks to the adapter control. One object serves the
// run; the control instance exists only between the first operation that needs it and
// CloseDevice. Results follow one convention: 0 = success, else the control's code widened
// with its sign.
class frmUSB {
public:
    // The one object, created by its first caller.
    static frmUSB& instance();
    // Back to "no object" (tests only).
    static void resetForTests();

    static constexpr std::int16_t kDefaultTargetAddr = 0x17;

    // Public operations in slot order (the remaining ones are added in that order as they land).
    bool OpenFirstFreeDevice();
    void CloseDevice();
    void EnableErrorLog();
    void LogError(std::int32_t nErrNo, const QString& sErrDetail);
    void DisableErrorLog();
    void ClearErrorLog();
    std::int32_t ReadSMBusWord_(std::uint8_t ySmbCommand, std::int16_t& nData,
                                std::int16_t& nTargetAddr);
    std::int32_t WriteSMBusWord_(std::uint8_t ySubCommand, std::int16_t nWord,
                                 std::int16_t nTargetAddr = kDefaultTargetAddr);
    std::int16_t CheckForError();

private:
    frmUSB();
    AdapterControl& control();  // creates the window and control instance on need

    QString m_sErrLogFile;
    bool m_bPortOne = false;
    std::unique_ptr<AdapterControl> m_control;
};
