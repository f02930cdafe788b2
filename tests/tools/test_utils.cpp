/*
 * Checks the hex text helpers, zero padding and the timed wait against tables of inputs, printing
 * each input when its case fails. The hex checks pin down which characters count as digits and as
 * blanks, whether the text passed in is changed, and that HexToBytes leaves buffer and count alone
 * when it refuses. The first wait tests install a scripted time of day in ScriptedPlatform, so
 * every clock reading WaitSeconds takes is recorded and the step size and the midnight wrap are
 * set by the test. The last two use the real clock and Qt timers to show that events run during
 * the wait.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <vector>

#include "support/ScriptedPlatform.h"
#include "tools/Utils.h"

namespace {

// The neighbours of each range test its ends: ':' after '9', '@' before 'A', '`' before 'a', and G
// and g after F and f. An empty text has no first character and is refused.
TEST(UtilsHexDigit, OnlyTheFirstCharacterCounts) {
    struct Case {
        const char16_t* text;
        bool hex;
    };
    const Case cases[] = {
        {u"7", true},
        {u"a", true},
        {u"F", true},
        {u"f", true},
        {u"0", true},
        {u"9", true},
        {u"G", false},
        {u":", false},
        {u"x", false},
        {u"1Z", true},
        {u"Z1", false},
        {u"@", false},
        {u"`", false},
        {u"g", false},
        {u"", false},
        // A fullwidth digit or letter is no hex digit of ours.
        {u"\uFF21", false},
        {u"\uFF11", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHexDigit(QString::fromUtf16(c.text)), c.hex)
            << QString::fromUtf16(c.text).toStdString();
}

// Spaces at both ends are cut from the argument itself; a tab is neither cut nor a digit, so
// "12\t" is refused and kept. An empty or all-space text counts as hex and ends up empty.
TEST(UtilsHexValue, TrimsBlanksAtTheEndsOnly) {
    struct Case {
        const char* in;
        bool hex;
        const char* after;
    };
    const Case cases[] = {
        {" 1f ", true, "1f"},    {"", true, ""},
        {"   ", true, ""},       {"1 2", false, "1 2"},
        {"0x12", false, "0x12"}, {"12\t", false, "12\t"},
        {"\t12", false, "\t12"}, {"  0aB9 ", true, "0aB9"},
        {"12G", false, "12G"},
    };
    for (const auto& c : cases) {
        QString s = QString::fromLatin1(c.in);
        EXPECT_EQ(IsHexValue(s), c.hex) << c.in;
        EXPECT_EQ(s, QString::fromLatin1(c.after)) << c.in;
    }
}

// Space, tab, CR and LF may sit anywhere and the digit count may be odd; comparing with the copy
// shows the argument is never changed.
TEST(UtilsHexBlock, SeparatorsAllowedAndTextKept) {
    struct Case {
        const char* in;
        bool hex;
    };
    const Case cases[] = {
        {"01 02", true}, {"01\r\n0A", true}, {"123", true},   {"", true},        {" \t\r\n", true},
        {"0G", false},   {"01,02", false},   {"0x01", false}, {"01\v02", false},
    };
    for (const auto& c : cases) {
        const QString s = QString::fromLatin1(c.in);
        QString copy = s;
        EXPECT_EQ(IsHexBlock(copy), c.hex) << c.in;
        EXPECT_EQ(copy, s) << c.in;
    }
}

TEST(UtilsHexToBytes, ReadsPairsAndStripsTheText) {
    QString s = QStringLiteral("01 02\r\n0a");
    std::array<std::uint8_t, 257> buf{};
    // buf[3] and count are preset so the checks show that count is overwritten while bytes past
    // the last one written are left alone.
    buf[3] = 0x77;
    std::int16_t count = -5;
    ASSERT_TRUE(HexToBytes(s, buf, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(buf[2], 10);
    EXPECT_EQ(buf[3], 0x77) << "elements past the last byte keep what they held";
    EXPECT_EQ(s, QStringLiteral("01020a"));

    QString mixed = QStringLiteral("fF\tA0 9b");
    ASSERT_TRUE(HexToBytes(mixed, buf, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buf[0], 255);
    EXPECT_EQ(buf[1], 0xA0);
    EXPECT_EQ(buf[2], 0x9B);
}

TEST(UtilsHexToBytes, RefusedInputLeavesBufferAndCount) {
    struct Case {
        QString text;
        const char* why;
    };
    // "01 2" holds three digits once the blank is dropped; ten digits make five bytes, one more
    // than the buffer holds.
    const Case cases[] = {
        {QStringLiteral("123"), "odd number of digits"},
        {QStringLiteral("01 2"), "odd after the drop"},
        {QString(2 * 5, u'1'), "five bytes for a buffer of four"},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 4> buf = {9, 9, 9, 9};
        std::int16_t count = 42;
        QString s = c.text;
        EXPECT_FALSE(HexToBytes(s, buf, count)) << c.why;
        EXPECT_EQ(count, 42) << c.why;
        EXPECT_EQ(buf, (std::array<std::uint8_t, 4>{9, 9, 9, 9})) << c.why;
    }
}

TEST(UtilsHexToBytes, FillsABufferExactlyAndTakesAnEmptyText) {
    std::vector<std::uint8_t> buf(257, 0);
    std::int16_t count = 0;
    // 514 digits make 257 bytes, exactly the buffer's size, which is accepted; an empty text then
    // gives true with count 0.
    QString full = QString(2 * 257, u'A');
    ASSERT_TRUE(HexToBytes(full, buf, count));
    EXPECT_EQ(count, 257);
    EXPECT_EQ(buf[256], 0xAA);

    QString empty;
    count = 7;
    ASSERT_TRUE(HexToBytes(empty, buf, count));
    EXPECT_EQ(count, 0);
}

TEST(UtilsPadLeftZeros, PadsButNeverShortens) {
    struct Case {
        const char* in;
        std::int16_t width;
        const char* out;
    };
    // A width at or below the text's length, zero or negative leaves the text as it is, and a
    // leading space counts as a character.
    const Case cases[] = {
        {"5", 2, "05"},  {"", 2, "00"},  {"123", 2, "123"}, {"5", 0, "5"},
        {" 5", 2, " 5"}, {"5", -3, "5"}, {"ab", 4, "00ab"}, {"", 0, ""},
    };
    for (const auto& c : cases) {
        const std::int16_t width = c.width;
        EXPECT_EQ(PadLeftZeros(QString::fromLatin1(c.in), width), QString::fromLatin1(c.out))
            << c.in << " width " << c.width;
        // The width passed in comes back unchanged.
        EXPECT_EQ(width, c.width);
    }
}

// A clock that moves on by `step` seconds at every reading and wraps at midnight; after
// `limit` readings it jumps far ahead so that a wait that misses its way out still ends.
struct SteppingClock {
    double now;
    double step;
    int limit = 2000;
    std::vector<double> readings;

    double operator()() {
        // The far value is returned without being recorded, so a wait that needed it leaves
        // readings at limit, which the tests assert against.
        if (int(readings.size()) >= limit) return 1e9;
        const double t = now;
        readings.push_back(t);
        now += step;
        if (now >= 86400.0) now -= 86400.0;
        return t;
    }
};

class UtilsWait : public ::testing::Test {
  protected:
    // Installs `clock` by reference so the test can read what was read.
    void install(SteppingClock& clock) {
        // The lambda holds the test's local clock by reference, so the clock must outlive every
        // WaitSeconds call made in the test.
        machine.timeOfDay = [&clock] { return clock(); };
    }
    ScriptedPlatform machine;
};

TEST_F(UtilsWait, WaitsAtLeastTheClockTime) {
    SteppingClock clock{100.0, 0.05, 2000, {}};
    install(clock);
    const float seconds = 0.3f;
    WaitSeconds(seconds);
    ASSERT_LT(int(clock.readings.size()), clock.limit);
    // 0.3f widened to double lies slightly above 0.3, so the end falls a little past 100.3; the
    // reading near 100.30 can still fall short, and the one near 100.35 reaches it.
    const double end = 100.0 + double(seconds);
    EXPECT_GE(clock.readings.back(), end);
    // It returned at the first check after the end was reached, not later.
    const auto late = std::count_if(clock.readings.begin(), clock.readings.end(),
                                    [end](double t) { return t >= end; });
    EXPECT_LE(late, 2);
}

TEST_F(UtilsWait, EndsAtMidnight) {
    // From 86399.85 in steps of 0.02, the eighth step passes midnight and the clock reads about
    // 0.01, well before 0.3 s have gone by, so the wait has to end when it sees the clock wrap.
    SteppingClock clock{86399.85, 0.02, 2000, {}};
    install(clock);
    const float seconds = 0.3f;
    WaitSeconds(seconds);
    ASSERT_LT(int(clock.readings.size()), clock.limit) << "the wait ran on past midnight";
    EXPECT_LT(clock.readings.back(), 1.0);
    // It ended in the first check that saw the clock past midnight.
    const auto afterMidnight = std::count_if(clock.readings.begin(), clock.readings.end(),
                                             [](double t) { return t < 1.0; });
    EXPECT_LE(afterMidnight, 2);
}

TEST_F(UtilsWait, RealClockAndEventsHandledMeanwhile) {
    bool fired = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    const float seconds = 0.3f;
    WaitSeconds(seconds);
    // The upper bound leaves room for scheduling delay; the 50 ms timer can only have fired if
    // WaitSeconds processed events.
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_TRUE(fired) << "a timer due during the wait must run inside it";
}

TEST_F(UtilsWait, ZeroOrLessHandlesPendingEventsOnce) {
    // Both a zero and a negative time must return at once and still let a timer that is already
    // due run.
    for (float seconds : {0.0f, -1.0f}) {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        WaitSeconds(seconds);
        EXPECT_TRUE(fired) << seconds;
        EXPECT_LT(elapsed.elapsed(), 200) << seconds;
    }
}

}  // namespace
