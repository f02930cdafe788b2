/*
 * Checks that WindowTimer emits Timer only while it is enabled with a positive interval, keeps its
 * enabled state through an interval of 0, and accepts only intervals from 0 to 65535, keeping the
 * old interval when it refuses one.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/WindowTimer.h"

TEST(WindowTimer, TicksOnlyWhileEnabledWithAPositiveInterval) {
    WindowTimer t;
    QSignalSpy ticks(&t, &WindowTimer::Timer);

    // Setting an interval does not start the timer: 80 ms would leave room for about four 20 ms
    // ticks.
    t.setInterval(20);
    QTest::qWait(80);
    EXPECT_EQ(ticks.count(), 0) << "a disabled timer ticked";

    t.setEnabled(true);
    // The waits allow up to 5 s so a slow machine does not fail the test; two ticks show
    // repetition, not just a single shot.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 5000));

    // Interval 0 on a running timer: it stays enabled but must not fire (a bare QTimer would
    // fire on every pass of the event loop).
    t.setInterval(0);
    EXPECT_TRUE(t.isEnabled());
    ticks.clear();
    QTest::qWait(80);
    EXPECT_EQ(ticks.count(), 0);

    t.setInterval(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 5000))
        << "did not resume after the interval became positive again";

    t.setEnabled(false);
    ticks.clear();
    QTest::qWait(80);
    EXPECT_EQ(ticks.count(), 0);
}

TEST(WindowTimer, EnablingWithIntervalZeroDoesNotTick) {
    WindowTimer t;
    QSignalSpy ticks(&t, &WindowTimer::Timer);
    t.setInterval(0);
    t.setEnabled(true);
    QTest::qWait(80);
    EXPECT_EQ(ticks.count(), 0);
}

TEST(WindowTimer, IntervalOutsideTheToolkitRangeIsRefused) {
    struct Case {
        int ms;
        bool taken;
    };
    const Case cases[] = {{0, true},   {1, true},      {65535, true},
                          {-1, false}, {65536, false}, {100000, false}};
    for (const Case& c : cases) {
        WindowTimer t;
        // 777 is the earlier value that a refused interval must leave in place; each case uses a
        // fresh timer so no earlier case affects it.
        t.setInterval(777);
        EXPECT_EQ(t.setInterval(c.ms), c.taken) << c.ms;
        EXPECT_EQ(t.interval(), c.taken ? c.ms : 777) << c.ms;
    }
}
