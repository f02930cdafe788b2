// Mass-erase permission, S-record and flash programming.
#include "AdapterTestUtil.h"

namespace {

// Wraps a byte array or UTF-8 text as an AutomationValue, to compare with the recorded arguments.
AutomationValue bytes(ByteArray b) { return AutomationValue(std::move(b)); }
AutomationValue text(const char* s) { return AutomationValue(QString::fromUtf8(s)); }

// Operation 33 gets the value as a word by value. Its long answer is not a word, yet nothing is
// thrown. No status is asked either.
TEST_F(AdapterTest, MassEraseOptionPassesTheValueAndIgnoresTheAnswer) {
    std::int16_t allow = 1;
    reply(33, l(100000));  // no word, yet nothing is reported
    usb().MassEraseOption(allow);
    const auto call = script().callsTo(33).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{w(1)}));
    EXPECT_FALSE(call.byRef.at(0));
    EXPECT_EQ(script().dispIds(), (std::vector<int>{33}));
}

// ProgramFromSrecWithCfg passes the path and two configuration texts, all by reference, and gives
// empty texts for those left out. Its result 0 writes no entry.
TEST_F(AdapterTest, SrecOperationsPassTheirArgumentsAndLogThePath) {
    usb().EnableErrorLog();
    QString srec = QStringLiteral("C:/fw/app.s19");
    EXPECT_EQ(usb().ProgramFromSrecWithCfg(srec), w(0));
    const auto cfg = script().callsTo(21).at(0);
    EXPECT_EQ(cfg.args, (std::vector<AutomationValue>{text("C:/fw/app.s19"), text(""), text("")}));
    EXPECT_EQ(cfg.byRef, (std::vector<bool>{true, true, true}));
    QString bcfg = QStringLiteral("b.cfg");
    EXPECT_EQ(usb().ProgramFromSrecWithCfg(srec, bcfg), w(0));
    EXPECT_EQ(script().callsTo(21).at(1).args,
              (std::vector<AutomationValue>{text("C:/fw/app.s19"), text("b.cfg"), text("")}));

    // ProgramSrec passes the path, a word and a long, all by reference. A non-zero result is
    // logged with only the path.
    reply(38, w(4));
    EXPECT_EQ(usb().ProgramSrec(srec, 2, 70000), w(4));
    const auto program = script().callsTo(38).at(0);
    EXPECT_EQ(program.args, (std::vector<AutomationValue>{text("C:/fw/app.s19"), w(2), l(70000)}));
    EXPECT_EQ(program.byRef, (std::vector<bool>{true, true, true}));

    reply(42, w(-1));
    // ReadSrec passes a word 0 by value as its second argument, ahead of the word and the long.
    EXPECT_EQ(usb().ReadSrec(srec, 2, 70000), w(-1));
    const auto read = script().callsTo(42).at(0);
    EXPECT_EQ(read.args,
              (std::vector<AutomationValue>{text("C:/fw/app.s19"), w(0), w(2), l(70000)}));
    EXPECT_EQ(read.byRef, (std::vector<bool>{true, false, true, true}));

    EXPECT_TRUE(script().callsTo(13).empty());
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 4 in ProgramSrec(C:/fw/app.s19)")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" -1 in ReadSrec(C:/fw/app.s19)")));
}

// ProgramFlash gives operation 28 copies of both blocks. The handler's change to the data bytes
// and its replacement of argument 5 therefore never reach dataArg or instrArg.
TEST_F(AdapterTest, ProgramFlashSendsCopiesAndLeavesTheCallersBlocksAlone) {
    usb().EnableErrorLog();
    const AutomationValue dataBlock = bytes({1, 2, 3});
    const AutomationValue instrBlock(AutomationArray{bytes({4}), w(5)});
    AutomationValue dataArg = dataBlock, instrArg = instrBlock;
    script().handler = [](int, std::vector<AutomationArg>& args) {
        std::get<ByteArray>(args[2].ref->v)[0] = 0xFF;  // the control scribbles on what it got
        *args[5].ref = w(0);
        return w(3);
    };
    std::int32_t dataStart = 4096, instrStart = 16384, dataSize = 2048, rsvd = 256,
                 instrSize = 32768;
    std::int16_t target = 0x0B;

    EXPECT_EQ(usb().ProgramFlash(dataStart, instrStart, dataArg, dataSize, rsvd, instrArg,
                                 instrSize, target),
              w(3));

    EXPECT_EQ(dataArg, dataBlock);
    EXPECT_EQ(instrArg, instrBlock);
    const auto call = script().callsTo(28).at(0);
    EXPECT_EQ(call.args, (std::vector<AutomationValue>{l(4096), l(16384), dataBlock, l(2048),
                                                       l(256), instrBlock, l(32768), w(0x0B)}));
    EXPECT_EQ(call.byRef, std::vector<bool>(8, true));
    EXPECT_TRUE(script().callsTo(13).empty());
    ASSERT_EQ(logLines().size(), 1);
    // Blocks show as "..." in the detail text; the addresses and sizes show in decimal.
    EXPECT_TRUE(logLines()[0].endsWith(
        QStringLiteral(" 3 in ProgramFlash(4096,16384,...,2048,...,32768)")));
}

// Empty blocks and zero values still reach the control. The result is a word 0, the target
// defaults to 23, and nothing is logged.
TEST_F(AdapterTest, SuccessfulProgrammingReturnsAWordZeroAndLogsNothing) {
    usb().EnableErrorLog();
    AutomationValue block;
    std::int32_t a = -1, b = 0, c = 0, d = 0, e = 0;
    const AutomationValue result = usb().ProgramFlash(a, b, block, c, d, block, e);
    EXPECT_EQ(result, w(0));
    EXPECT_EQ(script().callsTo(28).at(0).args.at(7), w(23));
    EXPECT_FALSE(QFile::exists(logPath()));
}

// ReadFlash passes both blocks by value, at argument indexes 2 and 4. The byte data written into
// index 2 comes back in dataBlock. Assigning a new value at index 4 leaves instrBlock as it was.
TEST_F(AdapterTest, ReadFlashSharesTheCallersArraysWithTheControl) {
    usb().EnableErrorLog();
    AutomationValue dataBlock = bytes({0, 0}), instrBlock = w(7);
    script().handler = [](int, std::vector<AutomationArg>& args) {
        std::get<ByteArray>(args[2].value.v) = ByteArray{0xDE, 0xAD};  // into the shared array
        args[4].value = bytes({1});  // a new value of its own: the caller keeps its number
        return w(-4);
    };
    std::int32_t dataStart = -16, instrStart = 0, dataSize = 2, instrSize = 1;

    EXPECT_EQ(usb().ReadFlash(dataStart, instrStart, dataBlock, dataSize, instrBlock, instrSize),
              w(-4));

    EXPECT_EQ(dataBlock, bytes({0xDE, 0xAD}));
    EXPECT_EQ(instrBlock, w(7));
    const auto call = script().callsTo(29).at(0);
    EXPECT_EQ(call.byRef, (std::vector<bool>{true, true, false, true, false, true, true}));
    EXPECT_EQ(call.args.at(6), w(23));
    ASSERT_EQ(logLines().size(), 1);
    // The result -4 is logged with the start addresses and sizes in decimal and the blocks as
    // "...".
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" -4 in ReadFlash(-16,0,...,2,...,1)")));
}

}  // namespace
