// One-wire, the adapter's wait and version, GPIO and the two characteristics.
#include "AdapterTestUtil.h"

namespace {

// Records the sleeps asked for instead of waiting; the other services stay as they were.
class SleepRecorder {
  public:
    // The lambda captures this, so the recorder must outlive any adapter call that may sleep;
    // sleeps is declared before machine, so it exists before the lambda can run.
    SleepRecorder() {
        machine.sleeper = [this](int ms) { sleeps.push_back(ms); };
    }
    std::vector<int> sleeps;

  private:
    ScriptedPlatform machine;
};

// Status operation 13 is never called. The log shows type -1 as its 32-bit pattern FFFFFFFF,
// followed by 33 and 1234.
TEST_F(AdapterTest, OneWirePassesTheCallersVariablesAndNeverAsksTheStatus) {
    usb().EnableErrorLog();
    std::int32_t type = -1;
    std::int16_t command = 0x33, word = 0x1234;
    // With no reply scripted for 14 the call gives 0, and a 0 writes no log line, so the log below
    // holds only two.
    EXPECT_EQ(usb().WriteOneWire(type, command, word), 0);
    reply(14, w(5));
    EXPECT_EQ(usb().WriteOneWire(type, command, word), 5);
    EXPECT_TRUE(script().callsTo(13).empty());
    const auto write = script().callsTo(14).at(0);
    EXPECT_EQ(write.args, (std::vector<AutomationValue>{l(-1), w(0x33), w(0x1234)}));
    EXPECT_EQ(write.byRef, (std::vector<bool>{true, true, true}));

    // Reply slot 2 is written back into word, the caller's own variable.
    reply(15, w(6), {{2, w(0x0BAD)}});
    EXPECT_EQ(usb().ReadOneWire(type, command, word), 6);
    EXPECT_EQ(word, 0x0BAD);  // what the control left

    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 5 in WriteOneWire(FFFFFFFF331234)")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 6 in ReadOneWire(FFFFFFFF33)")));
}

// Delay's result comes from status call 13 made after control call 23, and the control's 5 is
// ignored. An unscripted status of 0 writes no log.
TEST_F(AdapterTest, DelayReportsTheStatusNotTheControlResult) {
    usb().EnableErrorLog();
    reply(23, w(5));
    EXPECT_EQ(usb().Delay(255), 0);
    EXPECT_FALSE(QFile::exists(logPath()));
    const auto call = script().callsTo(23).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{l(255)}));
    EXPECT_FALSE(call.byRef.at(0));

    reply(23, l(100000));  // not read, so not a failure either
    reply(13, w(6));
    // Status 6 is logged twice: first by CheckForError, then by Delay, with 255 shown as FF.
    EXPECT_EQ(usb().Delay(255), 6);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 6 in CheckForError()")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 6 in Delay(FF)")));
}

TEST_F(AdapterTest, VersionComesBackInTheCallersVariables) {
    usb().EnableErrorLog();
    reply(26, w(0), {{0, w(3)}, {1, w(14)}});
    std::int16_t version = 0, revision = 0;
    EXPECT_EQ(usb().GetUA3310Version(version, revision), 0);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(revision, 14);
    EXPECT_EQ(script().callsTo(26).at(0).byRef, (std::vector<bool>{true, true}));

    // A failing code is returned unchanged and logged once, with no arguments in its detail.
    reply(26, w(-2));
    const std::int16_t code = usb().GetUA3310Version(version, revision);
    EXPECT_EQ(code, -2);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" -2 in GetUA3310Version()")));
}

// GPIOWrite passes its two values by reference, and GPIORead takes slot 1 back as value. The
// nonzero results 7 and 8 come back with no status call and no log file.
TEST_F(AdapterTest, GpioPassesOwnCopiesAndNeverLogs) {
    usb().EnableErrorLog();
    reply(30, w(7), {{0, w(0)}, {1, w(0)}});
    EXPECT_EQ(usb().GPIOWrite(0x0F, 0x05), 7);
    const auto write = script().callsTo(30).at(0);
    EXPECT_EQ(write.args, (std::vector<AutomationValue>{w(0x0F), w(0x05)}));
    EXPECT_EQ(write.byRef, (std::vector<bool>{true, true}));

    reply(31, w(8), {{0, w(0)}, {1, w(0x0A)}});
    std::int16_t value = 0;
    EXPECT_EQ(usb().GPIORead(0x0F, value), 8);
    EXPECT_EQ(value, 0x0A);
    EXPECT_EQ(script().callsTo(31).at(0).byRef, (std::vector<bool>{true, true}));
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(script().callsTo(13).empty());
}

TEST_F(AdapterTest, KelmCharacteristicPassesValueFirstSleepsAndChecksOnlyAnAcceptedCall) {
    struct Case {
        int control;
        int status;
        int expected;
        int statusAsked;
        QStringList log;
    };
    // A control result of 0 makes the status reply the result and asks the status once. A nonzero
    // control result is returned and logged without asking the status.
    const Case cases[] = {
        {0, 0, 0, 1, {}},
        {0, 6, 6, 1, {QStringLiteral(" 6 in CheckForError()")}},
        {3, 0, 3, 0, {QStringLiteral(" 3 in SetKelmCharacteristic1( Mask=10,Val=1)")}},
    };
    for (const Case& c : cases) {
        // Traces control and status as one number, for example 3 and 0 as 300.
        SCOPED_TRACE(c.control * 100 + c.status);
        // Each case gets a fresh adapter and recorder so that earlier calls and sleeps stay out.
        // The shared log file is removed for the same reason.
        ScriptedAdapter adapter;
        SleepRecorder sleeper;
        QFile::remove(logPath());
        adapter.usb().EnableErrorLog();
        ControlScript& s = adapter.script();
        ControlScript::Reply r;
        r.result = w(c.control);
        s.reply(43, r);
        s.replyResult(13, w(c.status));

        std::int16_t value = 1;
        const AutomationValue result = adapter.usb().SetKelmCharacteristic1(0x10, value);

        EXPECT_EQ(result, w(c.expected));
        // Each case sleeps 150 ms exactly once, whatever the control answered.
        EXPECT_EQ(sleeper.sleeps, (std::vector<int>{150}));
        const auto call = s.callsTo(43).at(0);
        // The value goes first and the mask second, both as words by reference.
        EXPECT_EQ(call.args, (std::vector<AutomationValue>{w(1), w(0x10)}));
        EXPECT_EQ(call.byRef, (std::vector<bool>{true, true}));
        EXPECT_EQ(int(s.callsTo(13).size()), c.statusAsked);
        const QStringList log = logLines();
        ASSERT_EQ(log.size(), c.log.size());
        for (int i = 0; i < log.size(); ++i)
            EXPECT_TRUE(log[i].endsWith(c.log[i])) << log[i].toStdString();
    }
}

// Both arguments go as longs by value. The control's -5 is returned without a log line or a status
// call.
TEST_F(AdapterTest, OcxCharacteristicPassesLongsByValueAndNeverLogs) {
    usb().EnableErrorLog();
    reply(44, w(-5));
    std::int16_t value = -1;
    EXPECT_EQ(usb().SetOcxCharacteristic1(0x10, value), w(-5));
    const auto call = script().callsTo(44).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{l(-1), l(0x10)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{false, false}));
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(script().callsTo(13).empty());
}

}  // namespace
