// The adapter window's life, opening the adapter, the result convention, the error log and the
// register-word transfers, against the scripted control.
#include <cerrno>
#include <cstring>
#include <functional>

#include "AdapterTestUtil.h"
#include "platform/Failure.h"
#include "support/FileSizeLimit.h"

namespace {

struct OpenCase {
    const char* label;
    int count;
    const char* names;
    int openResult;
    bool opens;              // operation 5 is called
    const char* openedName;  // the name it gets
    bool expected;
};

class OpenFirstFreeDeviceTest : public AdapterTest,
                                public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFirstFreeDeviceTest, ListsThenOpensTheFirstName) {
    const OpenCase& c = GetParam();
    // Operation 7 answers 0 and writes the case's count into its argument 1 and the
    // comma-separated names into its argument 2. Operation 5 answers with the case's open result.
    reply(7, w(0), {{1, l(c.count)}, {2, AutomationValue(QString::fromUtf8(c.names))}});
    reply(5, w(c.openResult));

    EXPECT_EQ(usb().OpenFirstFreeDevice(), c.expected);

    const auto list = script().callsTo(7);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].args.size(), 3u);
    // The list call gets the long 16 by value, then the count and the names text by reference.
    EXPECT_EQ(list[0].args[0], l(16));
    EXPECT_EQ(list[0].byRef, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(list[0].args[1], l(0));  // count starts at 0
    EXPECT_EQ(list[0].args[2], AutomationValue(QString()));

    const auto open = script().callsTo(5);
    // A count of zero or below ends the search before any open, as NoneFree and NegativeCount
    // show.
    if (!c.opens) {
        EXPECT_TRUE(open.empty());
        return;
    }
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0].args.size(), 1u);
    EXPECT_TRUE(open[0].byRef[0]);
    // The open gets the text before the first comma. "A,B" gives "A", ",X" gives an empty name,
    // and a name with no comma, such as "UA3320 #1", passes whole.
    EXPECT_EQ(open[0].args[0].toText(), QString::fromUtf8(c.openedName));
}

// Open results 0 and 3 both count as opened, while -1 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFirstFreeDeviceTest,
    ::testing::Values(OpenCase{"NoneFree", 0, "A", 0, false, "", false},
                      OpenCase{"NegativeCount", -1, "A", 0, false, "", false},
                      OpenCase{"TwoNames", 2, "A,B", 0, true, "A", true},
                      OpenCase{"NoComma", 1, "UA3320 #1", 0, true, "UA3320 #1", true},
                      OpenCase{"LeadingComma", 1, ",X", 0, true, "", true},
                      OpenCase{"ResultThreeIsOpen", 1, "A", 3, true, "A", true},
                      OpenCase{"MinusOneIsNotOpen", 1, "A", -1, true, "A", false}),
    [](const auto& info) { return std::string(info.param.label); });

// The control answers the word -1 and writes 0x1234 into the data argument. The 32-bit result
// keeps the sign, so it is -1 and not 65535.
TEST_F(AdapterTest, ReadWordPassesCommandDataAndTargetAndWidensTheResult) {
    reply(2, w(-1), {{1, w(0x1234)}});  // the 16-bit pattern 0xFFFF
    std::int16_t data = 7, target = 0x24;

    EXPECT_EQ(usb().ReadSMBusWord_(0xC3, data, target), -1);

    const auto calls = script().callsTo(2);
    ASSERT_EQ(calls.size(), 1u);
    // The command goes by value; the data and the target go by reference, each as a 16-bit word.
    EXPECT_EQ(calls[0].args, (std::vector<AutomationValue>{w(0xC3), w(7), w(0x24)}));
    EXPECT_EQ(calls[0].byRef, (std::vector<bool>{false, true, true}));
    // A failed read leaves nData as the control left it.
    EXPECT_EQ(data, 0x1234);
    EXPECT_TRUE(script().callsTo(13).empty());  // a read asks no status
}

// With the target left out, the third argument is the word 23.
TEST_F(AdapterTest, ReadWordWithoutTargetAddressesTarget23) {
    reply(2, w(0), {{1, w(-1790)}});
    std::int16_t data = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data), 0);
    EXPECT_EQ(data, -1790);
    EXPECT_EQ(script().callsTo(2).at(0).args.at(2), w(23));
}

// A long 65535 and an empty value are both not a word, and each throws Failure. An error raised
// inside the control reaches the caller as Failure, with the control's text as its description.
TEST_F(AdapterTest, ResultsThatAreNoWordReachTheCallerAsFailures) {
    std::int16_t data = 0, target = 0x24;
    reply(2, l(65535));
    EXPECT_THROW(usb().ReadSMBusWord_(1, data, target), Failure);
    reply(2, AutomationValue());
    EXPECT_THROW(usb().ReadSMBusWord_(1, data, target), Failure);
    ControlScript::Reply raised;
    raised.raise = QStringLiteral("device removed");
    // Operation 1, the word write, raises instead of answering.
    script().reply(1, raised);
    try {
        usb().WriteSMBusWord_(1, 2, 0x24);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), QStringLiteral("device removed"));
    }
}

TEST_F(AdapterTest, WriteWordPassesOwnCopiesAndAsksTheStatusAfterAnAcceptedWrite) {
    usb().EnableErrorLog();
    // The control tries to change the by-reference word; the caller's value is passed by value
    // and the detail text shows what the control left.
    reply(1, w(0), {{1, w(-1)}});
    reply(13, w(5));

    EXPECT_EQ(usb().WriteSMBusWord_(0x12, 0x0102, 0x24), 5);

    // The write answers 0, which counts as accepted, so operation 13 is asked for the status. Its
    // 5 becomes the write's result.
    EXPECT_EQ(script().dispIds(), (std::vector<int>{1, 13}));
    const auto write = script().callsTo(1).at(0);
    EXPECT_EQ(write.args, (std::vector<AutomationValue>{w(0x12), w(0x0102), w(0x24)}));
    EXPECT_EQ(write.byRef, (std::vector<bool>{false, true, true}));
    // CheckForError logs its own non-zero status first. The write then logs the same code, with
    // command and data in hex and no leading zeros.
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 5 in CheckForError()"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 5 in WriteSMBusWord_(12,FFFF)")))
        << log[1].toStdString();
}

// A non-zero write answer is returned as it is, and no status is asked. The data -1 logs as FFFF.
TEST_F(AdapterTest, WriteWordReturnsARejectedWriteWithoutAskingTheStatus) {
    usb().EnableErrorLog();
    reply(1, w(4));
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, -1, 0x24), 4);
    EXPECT_TRUE(script().callsTo(13).empty());
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 4 in WriteSMBusWord_(12,FFFF)")));
}

// Default replies give 0 from both the write and the status. The target defaults to 23, and a zero
// result creates no log file.
TEST_F(AdapterTest, WriteWordWithGoodStatusReturnsZeroAndLogsNothing) {
    usb().EnableErrorLog();
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, 5), 0);
    EXPECT_EQ(script().callsTo(1).at(0).args.at(2), w(23));
    EXPECT_EQ(script().callsTo(13).size(), 1u);
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(AdapterTest, CheckForErrorWidensAndLogsItsOwnText) {
    usb().EnableErrorLog();
    reply(13, w(-2));
    // The word status -2 is widened with its sign kept, and the entry shows it signed.
    EXPECT_EQ(usb().CheckForError(), -2);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" -2 in CheckForError()")));
    // An entry starts with the date and time.
    EXPECT_TRUE(
        QDateTime::fromString(log[0].left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
}

// In each case one control operation answers 9. The call must return 9 and add exactly the listed
// entries, whose argument texts run hex values together without separators.
TEST_F(AdapterTest, FailingTransfersLogTheirOwnDetailTexts) {
    struct Case {
        const char* label;
        int dispId;  // the control operation that fails with 9
        std::function<std::int32_t(frmUSB&)> run;
        QStringList log;  // entries this call adds, in order
    };
    // Address 0x10 with size 2 logs as "102", and -2 with 2 as "FFFE2". EERead goes through
    // I2CReadByte, so both layers log, the inner one first.
    const Case cases[] = {
        {"ReadWord",
         2,
         [](frmUSB& u) {
             std::int16_t data = 0;
             return u.ReadSMBusWord_(0xC3, data);
         },
         {QStringLiteral("ReadSMBusWord_(C3)")}},
        {"RawI2CBlockWithCommand",
         17,
         [](frmUSB& u) {
             std::int16_t len = 1;
             ByteArray response(4);
             return u.ReadI2CBlockOnSMB_(0x3C, len, response);
         },
         {QStringLiteral("ReadI2CBlockOnSMB_(3C)")}},
        {"RawI2CBlockAtWordAddress",
         24,
         [](frmUSB& u) {
             std::int16_t wordAddr = 0x10, size = 2;
             ByteArray response(4);
             return u.I2CReadBlock_(wordAddr, size, response);
         },
         {QStringLiteral("I2CReadBlock_(102)")}},
        {"I2CBlockWrite",
         25,
         [](frmUSB& u) {
             std::int16_t wordAddr = -2, size = 2;
             ByteArray data(2);
             return u.I2CWriteBlock(wordAddr, size, data);
         },
         {QStringLiteral("I2CWriteBlock(FFFE2)")}},
        {"Power",
         12,
         [](frmUSB& u) {
             std::uint8_t on = 1;
             return u.I2CPower(on);
         },
         {QStringLiteral("I2CPower(1)")}},
        {"WireControl",
         12,
         [](frmUSB& u) {
             std::uint8_t wires = 0x83;
             return u.I2CWireControl(wires);
         },
         {QStringLiteral("I2CWireControl(83)")}},
        {"EepromRead",
         12,
         [](frmUSB& u) {
             std::int16_t readData = 0;
             return u.EERead(0xA2, 0x30, readData);
         },
         {QStringLiteral("I2CReadByte(30)"), QStringLiteral("EERead(A230)")}},
        {"SrecWithConfiguration",
         21,
         [](frmUSB& u) {
             QString srec = QStringLiteral("a.s19");
             // ProgramFromSrecWithCfg returns an AutomationValue, which is turned into an int
             // here.
             return u.ProgramFromSrecWithCfg(srec).toInt();
         },
         {QStringLiteral("ProgramFromSrecWithCfg(a.s19)")}},
    };
    usb().EnableErrorLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The file is removed before each case, so the counted entries belong to that case alone.
        QFile::remove(logPath());
        reply(c.dispId, w(9));
        EXPECT_EQ(c.run(usb()), 9);
        const QStringList log = logLines();
        ASSERT_EQ(log.size(), c.log.size());
        for (int i = 0; i < log.size(); ++i)
            EXPECT_TRUE(log[i].endsWith(QStringLiteral(" 9 in ") + c.log[i]))
                << log[i].toStdString();
    }
    EXPECT_TRUE(script().callsTo(13).empty());  // no write was accepted, so no status was asked
}

// The control is made on the first need and reused for later calls. CloseDevice calls operation 6
// and releases it. The next call makes a second instance.
TEST_F(AdapterTest, ControlLivesUntilCloseDeviceAndIsMadeAgainOnTheNextNeed) {
    EXPECT_EQ(script().instancesMade, 0);  // the object alone makes no control
    std::int16_t data = 0, target = 0x24;
    usb().ReadSMBusWord_(1, data, target);
    usb().ReadSMBusWord_(2, data, target);
    EXPECT_EQ(script().instancesMade, 1);

    usb().CloseDevice();
    EXPECT_EQ(script().callsTo(6).size(), 1u);
    EXPECT_EQ(script().instancesAlive, 0);

    reply(2, w(9), {{1, w(0x55)}});
    EXPECT_EQ(usb().ReadSMBusWord_(3, data, target), 9);
    EXPECT_EQ(data, 0x55);
    EXPECT_EQ(script().instancesMade, 2);
    EXPECT_EQ(script().calls.back().instance, 2);
    EXPECT_TRUE(script().callsTo(5).empty());  // nothing reopens the adapter
}

// LogError writes only while logging is enabled and only for non-zero codes. Each entry ends with
// " <code> in <text>".
TEST_F(AdapterTest, LogErrorWritesOnlyNonZeroCodesWhileOn) {
    usb().LogError(5, QStringLiteral("while off"));
    EXPECT_FALSE(QFile::exists(logPath()));
    usb().EnableErrorLog();
    usb().LogError(0, QStringLiteral("zero"));
    EXPECT_FALSE(QFile::exists(logPath()));
    usb().LogError(-7, QStringLiteral("X(1)"));
    usb().LogError(8, QStringLiteral("Y()"));
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" -7 in X(1)")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" 8 in Y()")));
    usb().DisableErrorLog();
    usb().LogError(9, QStringLiteral("off again"));
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(AdapterTest, LogErrorThatCannotOpenTheFileReachesTheCaller) {
    // Opening the log file fails because a folder holds its name. LogError passes that failure up
    // as Failure.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("CommErr.log")));  // a folder in its place
    usb().EnableErrorLog();
    EXPECT_THROW(usb().LogError(3, QStringLiteral("Z()")), Failure);
}

// FileSizeLimit caps the file at its present size plus room bytes, so the next entry cannot be
// written whole. The resulting Failure describes the path, " : " and the EFBIG message.
TEST_F(AdapterTest, LogErrorThatCannotWriteItsEntryRaisesAndLeavesTheFileAsItWas) {
    usb().EnableErrorLog();
    usb().LogError(1, QStringLiteral("A()"));
    usb().LogError(2, QStringLiteral("B()"));
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));

    // Room for none of the entry, and room for a fragment of it.
    for (const rlim_t room : {rlim_t(0), rlim_t(10)}) {
        SCOPED_TRACE(room);
        {
            // With a room of 0 none of the entry fits, and with 10 only a fragment does. In both
            // cases the file must keep exactly its earlier bytes.
            FileSizeLimit full(rlim_t(before.size()) + room);
            try {
                usb().LogError(3, QStringLiteral("C()"));
                ADD_FAILURE() << "a lost entry raised nothing";
            } catch (const Failure& f) {
                EXPECT_EQ(f.description(), logPath() + QStringLiteral(" : ") + reason);
            }
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    // The next entry starts a line of its own.
    usb().LogError(4, QStringLiteral("D()"));
    const QStringList log = logLines();
    // Only A, B and D are in the file; each attempt at C left nothing behind.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" 4 in D()"))) << log[2].toStdString();
    EXPECT_TRUE(
        QDateTime::fromString(log[2].left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
}

TEST_F(AdapterTest, ClearErrorLogWhileOffDeletesTheFileAndLeavesLoggingOff) {
    usb().EnableErrorLog();
    usb().LogError(1, QStringLiteral("old"));
    usb().DisableErrorLog();
    ASSERT_TRUE(QFile::exists(logPath()));

    // ClearErrorLog deletes the file without turning logging on. A second clear, with no file
    // present, raises nothing.
    usb().ClearErrorLog();
    EXPECT_FALSE(QFile::exists(logPath()));
    usb().ClearErrorLog();  // no file: nothing to report
    usb().LogError(2, QStringLiteral("still off"));
    EXPECT_FALSE(QFile::exists(logPath()));
}

// Clearing while logging is on removes the old entries but keeps logging on, so the new entry
// becomes the only line.
TEST_F(AdapterTest, ClearErrorLogWhileOnKeepsLoggingOn) {
    usb().EnableErrorLog();
    usb().LogError(1, QStringLiteral("old"));
    usb().ClearErrorLog();
    EXPECT_FALSE(QFile::exists(logPath()));
    usb().LogError(2, QStringLiteral("new"));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral(" 2 in new")));
}

}  // namespace
