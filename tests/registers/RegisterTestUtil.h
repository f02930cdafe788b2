#pragma once
// Shared helpers of the register-row, test-register and test-register window tests (header only;
// each test file is its own executable).
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "support/RegisterControls.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"

namespace regtest {

// Dispatch IDs of the control's word transfers, as the tests see them in the script.
constexpr int kOpWriteWord = 1;
constexpr int kOpReadWord = 2;
constexpr int kOpErrorStatus = 13;

inline bool hourglassShown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Records whether the hourglass was on when each message box came up.
struct CursorDialogs : ScriptedDialogs {
    std::vector<bool> hourglassAtMessage;
    void message(const QString& text, const QString& title) override {
        hourglassAtMessage.push_back(hourglassShown());
        ScriptedDialogs::message(text, title);
    }
    QStringList texts() const {
        const auto m = messages();
        return QStringList(m.begin(), m.end());
    }
};

// A bit colour as one letter: 'g' green (set), 'r' red (clear), 's' silver, '?' anything else.
inline char colourLetter(const QColor& c) {
    return c == QColor(0x80, 0xFF, 0x80)   ? 'g'
           : c == QColor(0xFF, 0x80, 0x80) ? 'r'
           : c == QColor(0xC0, 0xC0, 0xC0) ? 's'
                                           : '?';
}

// The next read of a word answers `result` and leaves `word` in the out-parameter.
inline void replyRead(ScriptedAdapter& adapter, std::int32_t result, std::int16_t word = 0) {
    ControlScript::Reply r;
    r.result = AutomationValue(static_cast<std::int16_t>(result));
    r.outs[1] = AutomationValue(word);
    adapter.script().reply(kOpReadWord, r);
}

// The bit names a new test-register column shows, bit 0 first.
inline const QStringList kTestRegisterNames = {
    "TMOD_SBS",    "SPARE",    "TMOD_DAC",       "TMOD_QUIET",    "TMOD_TSHUT", "TM_SPEEDUP",
    "SPARE",       "TMOD_HIZ", "en_dg_byp",      "en_soft_trim",  "en_ext_clk", "TMOD_IBAT",
    "TMOD_LINREG", "TMOD_BG",  "TMOD_LOCKED[0]", "TMOD_LOCKED[1]"};

}  // namespace regtest
