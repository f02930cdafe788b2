// SMBus words as two bytes, SMBus blocks and commands, the plug-in open, port and colour.
#include "AdapterTestUtil.h"
#include "support/ScriptedDialogs.h"

namespace {

// Moves the byte array into an automation value, for scripted replies and expected arguments
// alike.
AutomationValue bytes(ByteArray b) { return AutomationValue(std::move(b)); }

TEST_F(AdapterTest, WordAsTwoBytesSplitsAndJoinsTheSixteenBitPattern) {
    // -1790 is the 16-bit pattern 0xF902, so ms takes the high byte 0xF9 and ls the low byte 0x02.
    reply(2, w(0), {{1, w(-1790)}});  // F902
    std::uint8_t ms = 0, ls = 0;
    std::int16_t target = 0x24;
    EXPECT_EQ(usb().ReadSMBusWord(0x15, ms, ls, target), 0);
    EXPECT_EQ(ms, 0xF9);
    EXPECT_EQ(ls, 0x02);

    // A nonzero result leaves ms and ls as they were, even though slot 1 holds 0x1111.
    reply(2, w(3), {{1, w(0x1111)}});
    EXPECT_EQ(usb().ReadSMBusWord(0x15, ms, ls), 3);
    EXPECT_EQ(ms, 0xF9);  // unchanged after a failed read
    EXPECT_EQ(ls, 0x02);
    // The second read gave no target, so the default 23 went as argument 2.
    EXPECT_EQ(script().callsTo(2).at(1).args.at(2), w(23));

    // The write joins the two bytes into one word: 0xF9 and 0x02 become -1790, and 0x00 and 0x7F
    // become 0x007F.
    EXPECT_EQ(usb().WriteSMBusWord(0x15, 0xF9, 0x02, 0x24), 0);
    EXPECT_EQ(usb().WriteSMBusWord(0x15, 0x00, 0x7F, 0x24), 0);
    const auto writes = script().callsTo(1);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].args, (std::vector<AutomationValue>{w(0x15), w(-1790), w(0x24)}));
    EXPECT_EQ(writes[1].args.at(1), w(0x007F));
}

TEST_F(AdapterTest, BlockAsTextFollowsTheReturnType) {
    struct Case {
        std::int16_t type;
        QString expected;
    };
    // For type 1 the text has one character per byte, 0x00 included.
    const QString chars = QString(QChar(0x0A)) + QChar(0x00) + QChar(0xFF);
    for (const Case& c : {Case{0, QStringLiteral("0A00FF")}, Case{1, chars}, Case{2, QString()}}) {
        // Four bytes come back but slot 2 gives a count of 3, so 0x44 never reaches the text. Type
        // 0 writes two uppercase hex digits per byte, and type 2 leaves the text empty.
        reply(4, w(0), {{1, bytes({0x0A, 0x00, 0xFF, 0x44})}, {2, w(3)}});
        QString text = QStringLiteral("old");
        std::int16_t target = 0x24, type = c.type;
        EXPECT_EQ(usb().ReadSMBusBlock(0x23, text, target, type), 0);
        EXPECT_EQ(text, c.expected) << c.type;
    }
    // Whatever the return type, the control gets a 129-byte zero buffer and a count of 0, with all
    // four arguments by reference.
    const auto call = script().callsTo(4).at(0);
    EXPECT_EQ(call.args,
              (std::vector<AutomationValue>{w(0x23), bytes(ByteArray(129, 0)), w(0), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, true, true, true}));
}

TEST_F(AdapterTest, BlockAsTextIsEmptyForNoBytesAndForAFailure) {
    usb().EnableErrorLog();
    QString text = QStringLiteral("old");
    // With no reply the count stays 0, so the old text is cleared rather than kept.
    EXPECT_EQ(usb().ReadSMBusBlock(0x23, text), 0);  // count stays 0
    EXPECT_TRUE(text.isEmpty());

    text = QStringLiteral("old");
    reply(4, w(12), {{1, bytes({1})}, {2, w(1)}});
    EXPECT_EQ(usb().ReadSMBusBlock(0x2B, text), 12);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 12 in ReadSMBusBlock(2B)")));

    // A count of 130 against two returned bytes gives kCountDoesNotFit instead of reading past the
    // array, and the text is still cleared.
    reply(4, w(0), {{1, bytes({1, 2})}, {2, w(130)}});  // beyond the array it returned
    EXPECT_EQ(usb().ReadSMBusBlock(0x2B, text), adaptercodes::kCountDoesNotFit);
    EXPECT_TRUE(text.isEmpty());
}

// The caller's array goes by value, yet the returned bytes are copied back up to the returned
// count. A count of 2 replaces 1 and 2 with 7 and 8 and keeps 3 and 4, and len becomes 2 although
// the result is 5.
TEST_F(AdapterTest, RawBlockReadCopiesTheCountWhateverTheResultAndLogsNothing) {
    usb().EnableErrorLog();
    ByteArray response{1, 2, 3, 4};
    std::int16_t len = 3, target = 0x24;
    reply(4, w(5), {{1, bytes({7, 8, 9, 10})}, {2, w(2)}});

    EXPECT_EQ(usb().ReadSMBusBlock_(0x40, response, len, target), 5);

    EXPECT_EQ(response, (ByteArray{7, 8, 3, 4}));
    EXPECT_EQ(len, 2);
    EXPECT_FALSE(QFile::exists(logPath()));
    const auto call = script().callsTo(4).at(0);
    EXPECT_EQ(call.args,
              (std::vector<AutomationValue>{w(0x40), bytes({1, 2, 3, 4}), w(3), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{false, true, true, true}));
}

TEST_F(AdapterTest, RawBlockReadNeverWritesPastTheCallersArray) {
    ByteArray response{1, 2};
    std::int16_t len = 2;
    reply(4, w(0), {{1, bytes({7, 8, 9})}, {2, w(3)}});
    // Three bytes cannot fit the caller's two-byte array, so nothing is copied.
    EXPECT_EQ(usb().ReadSMBusBlock_(0x40, response, len), adaptercodes::kCountDoesNotFit);
    EXPECT_EQ(response, (ByteArray{1, 2}));
    // A control failure is reported as such, even when its count would not fit either.
    reply(4, w(5), {{1, bytes({7, 8, 9})}, {2, w(3)}});
    EXPECT_EQ(usb().ReadSMBusBlock_(0x40, response, len), 5);
    EXPECT_EQ(response, (ByteArray{1, 2}));
}

// The block write returns status 2, asked after the control's 0, and logs CheckForError before its
// own line. The command's -3 is returned and logged without a status call, as the dispId order 3,
// 13, 11 shows.
TEST_F(AdapterTest, BlockWriteAndCommandAreWriteTypeWithTheirDetailTexts) {
    usb().EnableErrorLog();
    ByteArray data{0xA1, 0xA2, 0xA3, 0xA4};
    reply(3, w(0), {{1, bytes({0xB1, 0xB2, 0xB3, 0xB4})}});
    reply(13, w(2));
    EXPECT_EQ(usb().WriteSMBusBlock(0x08, data, 4, 0x24), 2);
    EXPECT_EQ(data, (ByteArray{0xB1, 0xB2, 0xB3, 0xB4}));  // the control had the array itself
    const auto block = script().callsTo(3).at(0);
    EXPECT_EQ(block.args,
              (std::vector<AutomationValue>{w(8), bytes({0xA1, 0xA2, 0xA3, 0xA4}), w(4), w(0x24)}));
    EXPECT_EQ(block.byRef, (std::vector<bool>{true, true, true, true}));

    reply(11, w(-3));
    EXPECT_EQ(usb().WriteSMBusCommand(0x5E), -3);
    const auto command = script().callsTo(11).at(0);
    // The command sends the default target 23 as its second argument.
    EXPECT_EQ(command.args, (std::vector<AutomationValue>{w(0x5E), w(23)}));
    EXPECT_EQ(command.byRef, (std::vector<bool>{true, true}));
    EXPECT_EQ(script().dispIds(), (std::vector<int>{3, 13, 11}));

    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 2 in CheckForError()")));
    // The detail shows address 8 and count 4, with the data elided.
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 2 in WriteSMBusBlock(8,...,4)")));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" -3 in WriteSMBusCommand(5E)")));
}

TEST_F(AdapterTest, OpenFirstUsedDeviceShowsItsMessageOnlyWhenNotOpened) {
    ScriptedDialogs dialogs;
    for (int result : {0, 2}) {
        // Results 0 and 2 both count as opened and show no dialog.
        reply(5, w(result));
        EXPECT_TRUE(usb().OpenFirstUsedDevice()) << result;
    }
    EXPECT_TRUE(dialogs.shown.empty());

    // -1 gives false and shows one message box, titled with the plugin's name.
    reply(5, w(-1));
    EXPECT_FALSE(usb().OpenFirstUsedDevice());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Shown::Message);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Could not open device!Make sure that this plugin is started from "
                             "KLX. Or you may have started KLX by ignoring errors!"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("tz58306"));

    EXPECT_EQ(script().dispIds(), (std::vector<int>{5, 5, 5}));  // no list first
    for (const auto& call : script().callsTo(5)) {
        EXPECT_EQ(call.args,
                  (std::vector<AutomationValue>{AutomationValue(QStringLiteral("dummy"))}));
        EXPECT_TRUE(call.byRef.at(0));
    }
}

TEST_F(AdapterTest, PortAndColourNeverReachTheAdapter) {
    // The port passed by reference comes back unchanged for 1, 2 and 1 again.
    for (std::int16_t selected : {1, 2, 1}) {
        std::int16_t port = selected;
        usb().SelectUA3310Port(port);
        EXPECT_EQ(port, selected);
    }

    // GetColor returns its second argument whatever the first is.
    EXPECT_EQ(usb().GetColor(0, 0xFF), 0xFF);
    EXPECT_EQ(usb().GetColor(-5, 0x80FF80), 0x80FF80);
    EXPECT_TRUE(script().calls.empty());
    EXPECT_EQ(script().instancesMade, 0);

    // No operation reads the port flag: a transfer after the selection goes out exactly as one
    // from an adapter window that never had a port selected.
    ScriptedAdapter fresh;
    // adapter is the fixture's own, whose port was selected above. Both adapters make the same
    // read and write, so their call lists can be compared entry by entry.
    for (ScriptedAdapter* a : {&adapter, &fresh}) {
        std::int16_t data = 0, target = 0x24;
        a->usb().ReadSMBusWord_(0x12, data, target);
        EXPECT_EQ(a->usb().WriteSMBusWord_(0x12, 0x1234, 0x24), 0);
    }
    const auto& selected = script().calls;
    const auto& untouched = fresh.script().calls;
    ASSERT_EQ(selected.size(), untouched.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
        EXPECT_EQ(selected[i].dispId, untouched[i].dispId) << i;
        EXPECT_EQ(selected[i].args, untouched[i].args) << i;
        EXPECT_EQ(selected[i].byRef, untouched[i].byRef) << i;
    }
}

}  // namespace
