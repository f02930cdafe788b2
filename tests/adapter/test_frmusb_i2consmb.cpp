// I2C block transfers with and without a command code on the SMBus wires.
#include "AdapterTestUtil.h"

namespace {

using adaptercodes::kCountDoesNotFit;
using adaptercodes::kNotByteData;

// Wraps a byte array as an AutomationValue for replies and comparisons.
AutomationValue bytes(ByteArray b) { return AutomationValue(std::move(b)); }

// ReadI2CBlockOnSMB gives operation 17 a new 257-byte zero buffer by reference, with the command
// by value. The control leaves three bytes and count 2, so the text holds two bytes and retLen
// becomes 2.
TEST_F(AdapterTest, ReadI2CBlockAsTextPassesAFreshBufferAndReportsTheCount) {
    reply(17, w(0), {{1, bytes({0x12, 0x0A, 0x77})}, {2, w(2)}});
    std::int16_t retLen = 3, target = 0x24;
    QString text = QStringLiteral("old");

    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x81, retLen, text, target), 0);

    EXPECT_EQ(text, QStringLiteral("120A"));
    EXPECT_EQ(retLen, 2);
    const auto call = script().callsTo(17).at(0);
    EXPECT_EQ(call.args,
              (std::vector<AutomationValue>{w(0x81), bytes(ByteArray(257, 0)), w(3), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{false, true, true, true}));
}

// The handler sees zeros on both calls. After two reads the text is "EE", not "EEEE", so this form
// replaces the text rather than appending.
TEST_F(AdapterTest, EveryReadStartsFromAZeroBuffer) {
    // The control writes into the buffer it gets; the next read must not see those bytes.
    script().handler = [](int, std::vector<AutomationArg>& args) {
        auto& buf = std::get<ByteArray>(args[1].ref->v);
        EXPECT_EQ(buf, ByteArray(257, 0));
        buf[0] = 0xEE;
        return w(0);
    };
    std::int16_t len = 1;
    QString text;
    usb().ReadI2CBlockOnSMB(1, len, text);
    usb().ReadI2CBlockOnSMB(1, len, text);
    EXPECT_EQ(text, QStringLiteral("EE"));
    EXPECT_EQ(script().callsTo(17).at(0).args.at(3), w(23));  // target left out
}

// Result 7 empties the held text and logs command 3C. A successful read with count 0 also gives
// empty text.
TEST_F(AdapterTest, FailedOrEmptyReadLeavesTheTextEmpty) {
    usb().EnableErrorLog();
    reply(17, w(7), {{1, bytes({0x41})}, {2, w(1)}});
    std::int16_t len = 1, target = 0x24;
    QString text = QStringLiteral("held");
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x3C, len, text, target), 7);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 7 in ReadI2CBlockOnSMB(3C)")));

    text = QStringLiteral("held");
    reply(17, w(0), {{2, w(0)}});
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x3C, len, text, target), 0);
    EXPECT_TRUE(text.isEmpty());
}

// The raw form copies len bytes, here 2, and leaves the rest of the caller's array. Result 4
// leaves the whole array as it was.
TEST_F(AdapterTest, RawBlockReadCopiesOnlyTheCountAndOnlyOnSuccess) {
    ByteArray response{9, 9, 9, 9};
    std::int16_t len = 2, target = 0x24;
    reply(17, w(0), {{1, bytes({1, 2, 3})}});
    EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x10, len, response, target), 0);
    EXPECT_EQ(response, (ByteArray{1, 2, 9, 9}));

    reply(17, w(4), {{1, bytes({5, 5, 5})}});
    EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x10, len, response, target), 4);
    EXPECT_EQ(response, (ByteArray{1, 2, 9, 9}));
}

// What the control leaves, the count, the caller's array size, and what each form gives. The
// caller's array starts as 0x5A bytes, so a copy of the control's zeros shows.
struct FitCase {
    const char* label;
    AutomationValue buffer;  // left in the buffer argument (empty: the control keeps ours)
    // count is the value the control leaves at argument 2; len must hold it after the raw read.
    int count;
    std::size_t callerSize;
    std::int32_t rawResult;
    ByteArray rawAfter;  // the caller's array afterwards; empty: unchanged
    std::int32_t textResult;
    QString text;
};

// Each FitCase runs CopiesOnlyWhatFitsBothArrays once.
class BlockReadFitTest : public AdapterTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BlockReadFitTest, CopiesOnlyWhatFitsBothArrays) {
    const FitCase& c = GetParam();
    auto outs = std::map<int, AutomationValue>{{2, w(c.count)}};
    if (!c.buffer.isEmpty()) outs[1] = c.buffer;
    // The same reply is queued twice, once for the raw read and once for the text read.
    reply(17, w(0), outs);
    reply(17, w(0), outs);
    const ByteArray before(c.callerSize, 0x5A);
    ByteArray response = before;
    std::int16_t len = 1;
    QString text = QStringLiteral("x");

    EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x20, len, response), c.rawResult);
    EXPECT_EQ(len, c.count);
    EXPECT_EQ(response, c.rawAfter.empty() ? before : c.rawAfter);

    // The text form has no caller array to overflow, only the control's.
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x20, len, text), c.textResult);
    EXPECT_EQ(text, c.text);
}

// A count of 258 passes the 257-byte buffer, so both forms fail. Count 4 fails only against the
// 2-byte caller array, and the text still shows four zero bytes. Elements 0x10 and long 0xFF
// become bytes, while 256 and a text value are not byte data.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadFitTest,
    ::testing::Values(
        FitCase{"FitsExactly",
                {},
                257,
                257,
                0,
                ByteArray(257, 0),
                0,
                QStringLiteral("00").repeated(257)},
        FitCase{"BeyondTheBuffer", {}, 258, 300, kCountDoesNotFit, {}, kCountDoesNotFit, {}},
        FitCase{
            "CallerArrayTooSmall", {}, 4, 2, kCountDoesNotFit, {}, 0, QStringLiteral("00000000")},
        FitCase{"NegativeCountCopiesNothing", {}, -3, 2, 0, {}, 0, {}},
        FitCase{"ReplacedByShorterArray",
                bytes({1, 2, 3}),
                5,
                8,
                kCountDoesNotFit,
                {},
                kCountDoesNotFit,
                {}},
        FitCase{"ReplacedByElementArray", AutomationValue(AutomationArray{w(0x10), l(0xFF)}), 2, 3,
                0, ByteArray{0x10, 0xFF, 0x5A}, 0, QStringLiteral("10FF")},
        FitCase{"ElementNotAByte",
                AutomationValue(AutomationArray{w(0x10), w(256)}),
                2,
                2,
                kNotByteData,
                {},
                kNotByteData,
                {}},
        FitCase{"NoArray",
                AutomationValue(QStringLiteral("AB")),
                1,
                2,
                kNotByteData,
                {},
                kNotByteData,
                {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Operation 16 gets the first writeLen bytes in a 257-byte zero buffer. Command goes by value,
// then writeLen, toRead, the buffer, a zero word and the target by reference. The count at index
// 4, here 1, picks the read bytes appended as hex.
TEST_F(AdapterTest, WriteReadSendsTheLeadingBytesAndAppendsWhatItReads) {
    usb().EnableErrorLog();
    reply(16, w(0), {{3, bytes({0x01, 0x02})}, {4, w(1)}});
    std::int16_t writeLen = 2, toRead = 1, target = 0x24;
    ByteArray data{0xC1, 0xC2};
    QString text = QStringLiteral("AB");

    EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x05, writeLen, toRead, data, text, target), 0);
    EXPECT_EQ(text, QStringLiteral("AB01"));

    ByteArray sent(257, 0);
    sent[0] = 0xC1;
    sent[1] = 0xC2;
    const auto call = script().callsTo(16).at(0);
    EXPECT_EQ(call.args,
              (std::vector<AutomationValue>{w(5), w(2), w(1), bytes(sent), w(0), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{false, true, true, true, true, true}));

    // Result 3 keeps the text and logs command, write length and read count separated by commas.
    reply(16, w(3));
    EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x05, writeLen, toRead, data, text, target), 3);
    EXPECT_EQ(text, QStringLiteral("AB01"));  // kept on failure
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 3 in WriteReadI2CBlockOnSMB(5,2,1)")));
}

// A write length over the caller's array (3 of 2), over the 257-byte buffer (258), or below zero
// is refused. The control is not called and the text is kept.
TEST_F(AdapterTest, WriteReadRefusesWriteLengthsOutsideTheArrays) {
    struct Case {
        int writeLen;
        std::size_t arraySize;
    };
    for (const Case c : {Case{3, 2}, Case{258, 300}, Case{-1, 4}}) {
        std::int16_t writeLen = std::int16_t(c.writeLen), toRead = 1;
        ByteArray data(c.arraySize, 0x11);
        QString text = QStringLiteral("AB");
        EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(1, writeLen, toRead, data, text), kCountDoesNotFit)
            << c.writeLen;
        EXPECT_EQ(text, QStringLiteral("AB"));
    }
    EXPECT_TRUE(script().callsTo(16).empty());
}

// WriteI2CBlockOnSMB passes every argument by reference, the array included. An accepted write is
// followed by a status request.
TEST_F(AdapterTest, WriteI2CBlockHandsOverTheArrayAndAsksTheStatus) {
    usb().EnableErrorLog();
    std::int16_t count = 4, target = 0x24;
    ByteArray data{1, 2, 3, 4};

    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x08, count, data, target), 0);
    EXPECT_EQ(script().dispIds(), (std::vector<int>{18, 13}));
    const auto call = script().callsTo(18).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{w(8), bytes({1, 2, 3, 4}), w(4), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, true, true, true}));

    reply(13, w(9));
    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x08, count, data, target), 9);
    reply(18, w(6));
    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x08, count, data, target), 6);
    EXPECT_EQ(script().callsTo(13).size(), 2u);  // not asked after the rejected write
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 3);
    // Entry 0 is CheckForError's own line for status 9. Result 6 from the write is logged without
    // any status being asked.
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 9 in WriteI2CBlockOnSMB(8,...,4)")));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" 6 in WriteI2CBlockOnSMB(8,...,4)")));
}

// Operation 19 gets the zero buffer at index 0, the count at index 1 and the target. Two bytes are
// appended as hex to the existing "CD".
TEST_F(AdapterTest, ReadWithoutCommandAppendsAndLogsAnEmptyArgumentList) {
    usb().EnableErrorLog();
    reply(19, w(0), {{0, bytes({0xFF, 0x00})}, {1, w(2)}});
    std::int16_t len = 2, target = 0x24;
    QString text = QStringLiteral("CD");
    EXPECT_EQ(usb().ReadI2CBlockNoCmdOnSMB(len, text, target), 0);
    EXPECT_EQ(text, QStringLiteral("CDFF00"));
    const auto call = script().callsTo(19).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{bytes(ByteArray(257, 0)), w(2), w(0x24)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, true, true}));

    // Result -1 keeps the text, and the entry has an empty argument list because there is no
    // command.
    reply(19, w(-1));
    EXPECT_EQ(usb().ReadI2CBlockNoCmdOnSMB(len, text), -1);
    EXPECT_EQ(text, QStringLiteral("CDFF00"));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" -1 in ReadI2CBlockNoCmdOnSMB()")));
}

}  // namespace
