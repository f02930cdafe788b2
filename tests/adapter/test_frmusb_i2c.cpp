// Plain I2C block and byte transfers, power and wire control, and the EEPROM operations.
#include "AdapterTestUtil.h"

namespace {

using adaptercodes::kCountDoesNotFit;
using adaptercodes::kNotByteData;

// Wraps a byte array as an AutomationValue for replies and comparisons.
AutomationValue bytes(ByteArray b) { return AutomationValue(std::move(b)); }

// The control leaves a mixed array and the size 3. Only the first three elements are turned into
// text, each as two hex digits: 5, byte 0xAB and long 0 give "05AB00".
TEST_F(AdapterTest, BlockReadAsTextReadsTheBlockSizeAfterTheCall) {
    reply(24, w(0),
          {{1, AutomationValue(
                   AutomationArray{w(5), AutomationValue(std::uint8_t(0xAB)), l(0), w(9)})},
           {2, w(3)}});
    std::int16_t wordAddr = 0x100, size = 4, target = 0x50;
    QString text = QStringLiteral("old");

    EXPECT_EQ(usb().I2CReadBlock(wordAddr, size, text, target), 0);

    EXPECT_EQ(text, QStringLiteral("05AB00"));
    EXPECT_EQ(size, 3);
    const auto call = script().callsTo(24).at(0);
    // I2CReadBlock passes an empty value for the data, whatever text the caller held, and all four
    // arguments go by reference.
    EXPECT_EQ(call.args,
              (std::vector<AutomationValue>{w(0x100), AutomationValue(), w(4), w(0x50)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, true, true, true}));
}

// Size 0 gives empty text. Result 7 also empties the text, even though the control left bytes, and
// logs address 0x10 and size 2 as "102".
TEST_F(AdapterTest, BlockReadAsTextIsEmptyForSizeZeroAndAfterAFailure) {
    usb().EnableErrorLog();
    std::int16_t wordAddr = 0x10, size = 0;
    QString text = QStringLiteral("old");
    EXPECT_EQ(usb().I2CReadBlock(wordAddr, size, text), 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(script().callsTo(24).at(0).args.at(3), w(23));

    text = QStringLiteral("old");
    size = 2;
    reply(24, w(7), {{1, bytes({1, 2})}});
    EXPECT_EQ(usb().I2CReadBlock(wordAddr, size, text), 7);
    EXPECT_TRUE(text.isEmpty());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 7 in I2CReadBlock(102)")));
}

// I2CReadBlock_ copies the control's first size bytes into the caller's array only on result 0,
// and only when both arrays hold that many. Otherwise the 0xEE fill stays.
TEST_F(AdapterTest, RawBlockReadFillsInPlaceOnlyWhatFits) {
    struct Case {
        const char* label;
        int controlResult;
        AutomationValue data;
        int size;
        std::size_t callerSize;
        std::int32_t expected;
        ByteArray after;
    };
    // Fills copies 2 of 3 bytes and leaves the third 0xEE. CallerTooSmall asks 3 bytes of a 2-byte
    // array, and ControlShort asks 2 when the control left 1. An element -1 or an empty value is
    // not byte data.
    const Case cases[] = {
        {"Fills", 0, bytes({1, 2, 3}), 2, 3, 0, {1, 2, 0xEE}},
        {"ControlFailed", 7, bytes({1, 2, 3}), 2, 3, 7, {0xEE, 0xEE, 0xEE}},
        {"CallerTooSmall", 0, bytes({1, 2, 3}), 3, 2, kCountDoesNotFit, {0xEE, 0xEE}},
        {"ControlShort", 0, bytes({1}), 2, 3, kCountDoesNotFit, {0xEE, 0xEE, 0xEE}},
        {"NotBytes",
         0,
         AutomationValue(AutomationArray{w(1), w(-1)}),
         2,
         3,
         kNotByteData,
         {0xEE, 0xEE, 0xEE}},
        {"Nothing", 0, AutomationValue(), 1, 3, kNotByteData, {0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        reply(24, w(c.controlResult), {{1, c.data}, {2, w(c.size)}});
        ByteArray response(c.callerSize, 0xEE);
        std::int16_t wordAddr = 0, size = 1;
        EXPECT_EQ(usb().I2CReadBlock_(wordAddr, size, response), c.expected) << c.label;
        EXPECT_EQ(response, c.after) << c.label;
    }
}

// The block write passes the array by value and the rest by reference, with target 23. An accepted
// write returns the status 4. The rejected 9 returns without a second status call.
TEST_F(AdapterTest, BlockWriteHandsTheArrayByValueAndAsksTheStatus) {
    std::int16_t wordAddr = 0x20, size = 2;
    ByteArray data{0x11, 0x22};
    reply(13, w(4));
    EXPECT_EQ(usb().I2CWriteBlock(wordAddr, size, data), 4);
    const auto call = script().callsTo(25).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{w(0x20), bytes({0x11, 0x22}), w(2), w(23)}));
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, false, true, true}));

    reply(25, w(9));
    EXPECT_EQ(usb().I2CWriteBlock(wordAddr, size, data), 9);
    EXPECT_EQ(script().callsTo(13).size(), 1u);
}

// All four byte operations use operation 12. Its first argument is a long that selects the action:
// 0 power, 3 wires, 1 byte write and 2 byte read.
TEST_F(AdapterTest, ByteOperationsPassTheirOperationNumberFirst) {
    std::uint8_t power = 1, wires = 0x83;
    EXPECT_EQ(usb().I2CPower(power), 0);
    EXPECT_EQ(usb().I2CWireControl(wires), 0);
    std::int16_t addr = 0x10, data = 0x55, target = 0x50;
    EXPECT_EQ(usb().I2CWriteByte(addr, data, target), 0);
    reply(12, w(0), {{3, w(0x3C)}});
    std::int16_t readData = 0;
    EXPECT_EQ(usb().I2CReadByte(addr, readData), 0);
    EXPECT_EQ(readData, 0x3C);

    const auto calls = script().callsTo(12);
    ASSERT_EQ(calls.size(), 4u);
    // Power and wire control pass their byte as a word, then two zero words, and only the last
    // argument goes by reference.
    EXPECT_EQ(calls[0].args, (std::vector<AutomationValue>{l(0), w(1), w(0), w(0)}));
    EXPECT_EQ(calls[0].byRef, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(calls[1].args, (std::vector<AutomationValue>{l(3), w(0x83), w(0), w(0)}));
    // The byte write passes target, address and data. The byte read passes the default target 23,
    // the address, and a 0 at index 3, where the read value comes back.
    EXPECT_EQ(calls[2].args, (std::vector<AutomationValue>{l(1), w(0x50), w(0x10), w(0x55)}));
    EXPECT_EQ(calls[2].byRef, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(calls[3].args, (std::vector<AutomationValue>{l(2), w(23), w(0x10), w(0)}));
    // Power, wires and the byte write ask the status; the byte read does not.
    EXPECT_EQ(script().dispIds(), (std::vector<int>{12, 13, 12, 13, 12, 13, 12}));
}

// The failed read returns 8 and still copies the 0x99 the control left. It asks no status and logs
// address 7F.
TEST_F(AdapterTest, FailedByteReadLeavesWhatTheControlLeft) {
    usb().EnableErrorLog();
    reply(12, w(8), {{3, w(0x99)}});
    std::int16_t addr = 0x7F, readData = 1;
    EXPECT_EQ(usb().I2CReadByte(addr, readData), 8);
    EXPECT_EQ(readData, 0x99);
    EXPECT_TRUE(script().callsTo(13).empty());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 8 in I2CReadByte(7F)")));
}

// EEWriteByte and EEReadByte address target 160 through the plain byte operations. Each layer logs
// the same code, after CheckForError's own entry for the write.
TEST_F(AdapterTest, EepromByteOperationsAddressTheirTargetAndLogAgain) {
    usb().EnableErrorLog();
    std::int16_t addr = 0x10, data = 0x55;
    reply(13, w(4));
    EXPECT_EQ(usb().EEWriteByte(addr, data), 4);
    const auto write = script().callsTo(12).at(0);
    EXPECT_EQ(write.args, (std::vector<AutomationValue>{l(1), w(160), w(16), w(85)}));

    std::int16_t readData = 0, writeData = 0x77;
    reply(12, w(6), {{3, w(0x42)}});
    EXPECT_EQ(usb().EEReadByte(addr, writeData, readData), 6);
    EXPECT_EQ(readData, 0x42);
    // EEReadByte sends a 0 data word rather than writeData, though its entry shows address 10
    // followed by 77.
    EXPECT_EQ(script().callsTo(12).at(1).args,
              (std::vector<AutomationValue>{l(2), w(160), w(16), w(0)}));

    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 4 in CheckForError()")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 4 in I2CWriteByte(1055)")));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" 4 in EEWriteByte(1055)")));
    EXPECT_TRUE(log[3].endsWith(QStringLiteral(" 6 in I2CReadByte(10)")));
    EXPECT_TRUE(log[4].endsWith(QStringLiteral(" 6 in EEReadByte(1077)")));
}

// EERead and EEWrite put their own device address, here 0xA2 or 162, in place of 160.
TEST_F(AdapterTest, EepromOperationsWithADeviceAddressUseIt) {
    usb().EnableErrorLog();
    std::int16_t readData = 0;
    reply(12, w(0), {{3, w(0xA5)}});
    EXPECT_EQ(usb().EERead(0xA2, 0x30, readData), 0);
    EXPECT_EQ(readData, 0xA5);
    EXPECT_EQ(script().callsTo(12).at(0).args,
              (std::vector<AutomationValue>{l(2), w(162), w(0x30), w(0)}));

    reply(12, w(0), {{1, w(0)}, {2, w(0)}});  // the control changes its arguments
    reply(13, w(1));
    EXPECT_EQ(usb().EEWrite(0xA4, 0x31, 0x66), 1);
    // The recorded arguments are those sent, while the entry shows address 0 and data 66, which
    // the control left.
    EXPECT_EQ(script().callsTo(12).at(1).args,
              (std::vector<AutomationValue>{l(1), w(0xA4), w(0x31), w(0x66)}));
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" 1 in EEWrite(0066)")));  // values after the call
}

// EEPower refuses -1 and 256 before calling the control. The last entry shows 256 in hex as 100.
TEST_F(AdapterTest, EEPowerHandsOnOnlyAByte) {
    usb().EnableErrorLog();
    for (std::int16_t value : {std::int16_t(-1), std::int16_t(256)}) {
        std::int16_t data = value;
        EXPECT_EQ(usb().EEPower(data), kNotByteData) << value;
    }
    EXPECT_TRUE(script().calls.empty());
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral(" 2002 in EEPower(100)")));

    // 255 is the largest accepted value, and it goes out as power action 0.
    std::int16_t data = 255;
    EXPECT_EQ(usb().EEPower(data), 0);
    EXPECT_EQ(script().callsTo(12).at(0).args,
              (std::vector<AutomationValue>{l(0), w(255), w(0), w(0)}));
}

}  // namespace
