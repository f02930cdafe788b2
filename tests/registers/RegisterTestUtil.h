#pragma once
// Shared helpers of the register-row, test-register and test-register window tests (header only;
// each test file is its own executable).
#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <string>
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

// The colour drawn over most of `area` of `image`: the background of a bit button or box, which
// its caption, frame and check mark cover only in part.
inline QColor drawnColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > best) best = it.value(), most = it.key();
    return QColor(most);
}

// The colours drawn for the bits from 15 down to 0, as letters (see colourLetter), in `image`, a
// picture of `host`.
template <typename BitWidget>
std::string bitColoursIn(const QImage& image, const QWidget& host, BitWidget bit) {
    std::string s;
    for (int i = 15; i >= 0; --i) {
        const QWidget* w = bit(i);
        s += colourLetter(drawnColour(image, QRect(w->mapTo(&host, QPoint(0, 0)), w->size())));
    }
    return s;
}

// The same from one picture of `host` as it is drawn now.
template <typename BitWidget>
std::string drawnBitColours(QWidget& host, BitWidget bit) {
    return bitColoursIn(host.grab().toImage(), host, bit);
}

// A frame given `caption`, kept whole as `kept`, shows a title drawn inside the frame: the whole
// caption when `whole`, else the caption's beginning, across most of the frame, and an ellipsis.
inline void expectTitleFits(const QGroupBox* frame, const QString& caption, const QString& kept,
                            bool whole) {
    EXPECT_EQ(kept.size(), caption.size());
    EXPECT_TRUE(kept == caption) << "the caption is kept whole";
    const QString shown = frame->title();
    const int width = QFontMetrics(frame->font()).horizontalAdvance(shown);
    EXPECT_LE(width, frame->width()) << "title drawn " << width << " px wide";
    if (whole) {
        EXPECT_EQ(shown, caption);
        return;
    }
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.left(80).toStdString();
    EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown) << "no character is cut in half";
    EXPECT_TRUE(caption.startsWith(shown.chopped(1)));
    EXPECT_GT(width, frame->width() * 3 / 4) << "the title is cut no shorter than it must be";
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
