// The built-in simulated adapter, through the adapter window as the program uses it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "adapter/AdapterCodes.h"
#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"

namespace {

using namespace adaptercodes;

// Each test gets a board of its own; the controls the window makes all talk to it.
class SimulatedAdapterTest : public ::testing::Test {
  protected:
    // Every test call goes through the link's adapter window, so all the controls it makes share
    // the fixture's board.
    frmUSB& usb() { return link.usb(); }

    // Registers, EEPROM bytes and power settings live on this shared board, not in a control, so
    // they outlast a close and reopen and are seen by any other control built on the same pointer.
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    // Declared after `board` because members initialise in declaration order, and the factory
    // needs the board to exist already.
    AdapterLink link{SimulatedAdapter::factory(board)};
    // 36 is 0x24, the address that answers; the tests use 35 and 0x25 as addresses that get
    // kSimNoAnswer.
    std::int16_t chip = 36;
};

TEST_F(SimulatedAdapterTest, RegisterWordsAreStoredAndReadBackAtTheChipsAddress) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    // -1790 checks that a negative 16-bit word survives the round trip; as unsigned it is 0xF902.
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, -1790, chip), 0);
    std::int16_t data = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, chip), 0);
    EXPECT_EQ(data, -1790);

    EXPECT_EQ(usb().ReadSMBusWord_(0xFF, data, chip), 0);  // a power-on value
    EXPECT_EQ(data, 0x5830);

    std::int16_t elsewhere = 35;
    data = 7;
    // On a refused read the output word is left as it was, so 7 stays 7.
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, elsewhere), kSimNoAnswer);
    EXPECT_EQ(data, 7);
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, 1, 35), kSimNoAnswer);
    // CheckForError reports the last transfer's failure until a successful transfer sets it back
    // to 0.
    EXPECT_EQ(usb().CheckForError(), kSimNoAnswer);
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, chip), 0);
    EXPECT_EQ(usb().CheckForError(), 0);
    EXPECT_EQ(data, -1790);
}

// The open state gates every transfer, but the word 0x0800 written before CloseDevice is still
// there after reopening, because it is kept on the board.
TEST_F(SimulatedAdapterTest, NothingAnswersWithoutAnOpenAdapterAndTheChipKeepsItsRegisters) {
    std::int16_t data = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, data, chip), kSimNoAdapterOpen);
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(usb().WriteSMBusWord_(0x14, 0x0800, chip), 0);

    usb().CloseDevice();
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, data, chip), kSimNoAdapterOpen);
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, data, chip), 0);
    EXPECT_EQ(data, 0x0800);
}

// Drives a raw control on the same board by dispatch id: 7 lists the free adapters into count and
// names, and 5 opens by name. The wrong name gives -1 and the listed name gives 0. After that the
// list is empty, since its one adapter is taken.
TEST_F(SimulatedAdapterTest, ListsItsAdapterOnlyWhileItIsFree) {
    SimulatedAdapter control(board);
    AutomationValue count(std::int32_t(0)), names{QString()};
    std::vector<AutomationArg> list{AutomationArg::byVal(std::int32_t(16)),
                                    AutomationArg::byRef(count), AutomationArg::byRef(names)};
    // After this call names holds adapterName(), and the open below reuses that same value as its
    // argument.
    control.invoke(7, list);
    EXPECT_EQ(count.toInt(), 1);
    EXPECT_EQ(names.toText(), SimulatedAdapter::adapterName());

    AutomationValue wrong{QStringLiteral("dummy")};
    std::vector<AutomationArg> openWrong{AutomationArg::byRef(wrong)};
    EXPECT_EQ(control.invoke(5, openWrong).toInt(), -1);
    std::vector<AutomationArg> open{AutomationArg::byRef(names)};
    EXPECT_EQ(control.invoke(5, open).toInt(), 0);
    control.invoke(7, list);
    EXPECT_EQ(count.toInt(), 0);
}

// EEPROM bytes live at device 0xA0 only. Device 0xA2 gets no answer, and a write given 0x100 is
// refused with kSimBadArgument. The I2C power and wire settings are stored on the board as passed.
TEST_F(SimulatedAdapterTest, EepromBytesRoundTripAtTheEepromOnly) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    std::int16_t addr = 0x10, data = 0x55, readData = 0, unused = 0;
    EXPECT_EQ(usb().EEWriteByte(addr, data), 0);
    EXPECT_EQ(usb().EEReadByte(addr, unused, readData), 0);
    EXPECT_EQ(readData, 0x55);
    EXPECT_EQ(usb().EERead(0xA0, 0x11, readData), 0);
    EXPECT_EQ(readData, 0xFF);  // erased
    EXPECT_EQ(usb().EERead(0xA2, 0x10, readData), kSimNoAnswer);
    EXPECT_EQ(usb().EEWrite(0xA0, 0x100, 1), kSimBadArgument);

    std::uint8_t on = 1, wires = 3;
    EXPECT_EQ(usb().I2CPower(on), 0);
    EXPECT_EQ(usb().I2CWireControl(wires), 0);
    EXPECT_EQ(board->i2cPower, 1);
    EXPECT_EQ(board->i2cWireControl, 3);
}

// A control of its own on the test's board, opened, for what the adapter window does not show
// apart: the transfer's own result and the error status asked after it.
class RawChip {
  public:
    // Opens on construction with dispatch 5 and the adapter's own name, so every method can
    // transfer at once; the open's result is not checked.
    explicit RawChip(std::shared_ptr<SimulatedBoard> board) : m_control(std::move(board)) {
        AutomationValue name{SimulatedAdapter::adapterName()};
        std::vector<AutomationArg> open{AutomationArg::byRef(name)};
        m_control.invoke(5, open);
    }
    // Dispatch 18, with command, bytes, count and target all by reference. It returns the
    // transfer's own result, which can be 0 while the status afterwards reports
    // kSimReadOnlyRegister.
    std::int16_t blockWrite(int command, ByteArray bytes, int count) {
        AutomationValue cmd{std::int16_t(command)}, data{std::move(bytes)}, n{std::int16_t(count)},
            target{kChip};
        std::vector<AutomationArg> args{AutomationArg::byRef(cmd), AutomationArg::byRef(data),
                                        AutomationArg::byRef(n), AutomationArg::byRef(target)};
        return result(18, args);
    }
    // Dispatch 1 writes one word; the command goes by value, the word and target by reference.
    std::int16_t wordWrite(int command, std::int16_t word) {
        AutomationValue data(word), target(kChip);
        std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(command)),
                                        AutomationArg::byRef(data), AutomationArg::byRef(target)};
        return result(1, args);
    }
    // The register word as a word read gives it; -1 when the read is refused.
    std::int32_t word(int command) {
        AutomationValue data(std::int16_t(0)), target(kChip);
        std::vector<AutomationArg> args{AutomationArg::byVal(std::int16_t(command)),
                                        AutomationArg::byRef(data), AutomationArg::byRef(target)};
        // Dispatch 2 reads into data. A refused read becomes -1, which no 16-bit word can equal,
        // so any word comparison then fails.
        if (result(2, args) != 0) return -1;
        // Widened through uint16 so that a word such as 0xF902 compares as 63746, not as a
        // negative number.
        return std::uint16_t(data.toInt());
    }
    // Dispatch 13, with no arguments, returns the error status. The block-write test shows that
    // asking twice gives the same value and that a following read resets it to 0.
    std::int16_t status() {
        std::vector<AutomationArg> none;
        return result(13, none);
    }

  private:
    static constexpr std::int16_t kChip = SimulatedBoard::kChipTarget;
    // Narrows the dispatch result to int16, the width the window's operations return.
    std::int16_t result(int dispId, std::vector<AutomationArg>& args) {
        return std::int16_t(m_control.invoke(dispId, args).toInt());
    }
    SimulatedAdapter m_control;
};

// Gives bytes 1, 2, ..., n, wrapping at 256. For n = 257 the last byte is 1, because 257 does not
// fit in a uint8 and becomes 1.
ByteArray countingBytes(int n) {
    ByteArray bytes(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) bytes[std::size_t(i)] = std::uint8_t(i + 1);
    return bytes;
}

// Block reads give consecutive registers as two uppercase hex digits per byte, each word low byte
// first. `full` reads registers 00 to 80 word by word in that same format, to serve as the
// expected text of a 257-byte read from 00.
TEST_F(SimulatedAdapterTest, BlockReadsShowTheRegistersLowByteFirst) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    ASSERT_EQ(usb().WriteSMBusWord_(0x00, 0x1234, chip), 0);
    ASSERT_EQ(usb().WriteSMBusWord_(0x80, std::int16_t(0xBEEF), chip), 0);
    const QString full = [&] {
        QString t;
        for (int r = 0; r <= 0x80; ++r) {
            std::int16_t w = 0;
            usb().ReadSMBusWord_(std::uint8_t(r), w, chip);
            t += QStringLiteral("%1%2")
                     .arg(std::uint16_t(w) & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(std::uint16_t(w) >> 8, 2, 16, QLatin1Char('0'))
                     .toUpper();
        }
        // Registers 00 to 80 are 129 words, or 516 digits; dropping the last two digits leaves 257
        // bytes.
        return t.left(514);  // 257 bytes end on the low byte of register 80
    }();
    ASSERT_TRUE(full.endsWith(QStringLiteral("EF")));

    struct Case {
        const char* label;
        std::uint8_t command;
        std::int16_t count;
        std::int32_t result;
        QString text;
    };
    // Register 15 holds 0x3070 (text 7030) and register 14 holds 0x0400. A read of 3 bytes from 14
    // ends on 70, the low byte of 15. A read from FF gives 5830 and then wraps to register 00,
    // which holds the 1234 written above. A failed read leaves the text empty.
    const Case cases[] = {
        {"OneRegister", 0x15, 2, 0, QStringLiteral("7030")},
        {"TwoRegisters", 0x14, 4, 0, QStringLiteral("00047030")},
        {"EndsOnALowByte", 0x14, 3, 0, QStringLiteral("000470")},
        {"RunsPastFFToRegister00", 0xFF, 4, 0, QStringLiteral("30583412")},
        {"NoByte", 0x15, 0, 0, QString()},
        {"AsManyAsTheWindowsAllow", 0x00, 257, 0, full},
        {"OneMore", 0x00, 258, kSimBadArgument, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // retLen goes in as the byte count asked for and must come back unchanged on success.
        std::int16_t retLen = c.count;
        QString text = QStringLiteral("old");
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(c.command, retLen, text, chip), c.result);
        EXPECT_EQ(text.toStdString(), c.text.toStdString());
        if (c.result == 0) {
            EXPECT_EQ(retLen, c.count);
        }
    }
    std::int16_t retLen = 2, other = 0x25;
    QString text;
    // Block reads at any address but the chip's get no answer; 0x25 stands for one of them here.
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x15, retLen, text, other), kSimNoAnswer);
}

// A fresh board per case keeps the writes apart. A block write returns 0 even when it skips FE and
// FF, and only the status shows the refusal. A write from FF lands bytes 3 and 4 in register 00 as
// 0x0403. 257 bytes reach the low byte of register 80 (0x0001) and leave its high byte 0. Too many
// bytes, or a count beyond the array, fail in both result and status and write nothing.
TEST(SimulatedChip, BlockWritesReachTheRegistersAndSpareTheIdRegisters) {
    struct Case {
        const char* label;
        std::uint8_t command;
        ByteArray bytes;
        int count;  // bytes to write; -1 for all of them
        std::int16_t result;
        std::int16_t status;
        std::map<int, std::uint16_t> words;  // register words afterwards, by command code
    };
    const Case cases[] = {
        {"OneRegister", 0x12, {0x34, 0x12}, -1, 0, 0, {{0x12, 0x1234}, {0x13, 0}}},
        {"TwoRegisters",
         0x14,
         {0x00, 0x08, 0x00, 0x31},
         -1,
         0,
         0,
         {{0x14, 0x0800}, {0x15, 0x3100}}},
        {"EndsOnALowByte", 0x14, {0xC0, 0x07, 0x40}, -1, 0, 0, {{0x14, 0x07C0}, {0x15, 0x3040}}},
        {"ManufacturerId", 0xFE, {0x12, 0x34}, -1, 0, kSimReadOnlyRegister, {{0xFE, 0x0054}}},
        {"DeviceIdAlone", 0xFF, {0x00, 0x00}, -1, 0, kSimReadOnlyRegister, {{0xFF, 0x5830}}},
        {"RunsIntoTheIds",
         0xFD,
         {1, 2, 3, 4, 5, 6},
         -1,
         0,
         kSimReadOnlyRegister,
         {{0xFD, 0x0201}, {0xFE, 0x0054}, {0xFF, 0x5830}}},
        {"RunsPastFFToRegister00",
         0xFF,
         {1, 2, 3, 4},
         -1,
         0,
         kSimReadOnlyRegister,
         {{0xFF, 0x5830}, {0x00, 0x0403}}},
        {"AsManyAsTheWindowsAllow",
         0x00,
         countingBytes(257),
         -1,
         0,
         0,
         {{0x00, 0x0201}, {0x7F, 0x00FF}, {0x80, 0x0001}}},
        {"OneMore", 0x00, countingBytes(258), -1, kSimBadArgument, kSimBadArgument, {{0x00, 0}}},
        {"CountBeyondTheArray", 0x12, {1, 2}, 3, kSimBadArgument, kSimBadArgument, {{0x12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RawChip chip(std::make_shared<SimulatedBoard>());
        // -1 means the whole array; CountBeyondTheArray asks for 3 bytes of a 2-byte array.
        const int count = c.count < 0 ? int(c.bytes.size()) : c.count;
        EXPECT_EQ(chip.blockWrite(c.command, c.bytes, count), c.result);
        EXPECT_EQ(chip.status(), c.status);
        EXPECT_EQ(chip.status(), c.status) << "asking again changes nothing";
        for (auto [command, word] : c.words) EXPECT_EQ(chip.word(command), word) << command;
        // The word reads above all succeed, so the status is back to 0.
        EXPECT_EQ(chip.status(), 0) << "the read that followed";
    }
}

// On the raw control a word write to FE or FF returns 0, and only the status reports
// kSimReadOnlyRegister; the register keeps its power-on word. Register FD just below is writable
// and clears the status. The same write through the window returns kSimReadOnlyRegister itself.
TEST(SimulatedChip, WordWritesToTheIdRegistersAreAcceptedAndThenReported) {
    for (const auto& [command, word] : {std::pair{0xFE, 0x0054}, std::pair{0xFF, 0x5830}}) {
        SCOPED_TRACE(command);
        auto board = std::make_shared<SimulatedBoard>();
        RawChip chip(board);
        EXPECT_EQ(chip.wordWrite(command, 0x1111), 0);
        EXPECT_EQ(chip.status(), kSimReadOnlyRegister);
        EXPECT_EQ(chip.word(command), word);
        EXPECT_EQ(chip.wordWrite(0xFD, 0x1111), 0);  // the register below is writable
        EXPECT_EQ(chip.status(), 0);
        EXPECT_EQ(chip.word(0xFD), 0x1111);

        // As a register row writes: the write's result is the status.
        AdapterLink link(SimulatedAdapter::factory(board));
        ASSERT_TRUE(link.usb().OpenFirstFreeDevice());
        EXPECT_EQ(link.usb().WriteSMBusWord_(std::uint8_t(command), 0x2222, 0x24),
                  kSimReadOnlyRegister);
        EXPECT_EQ(chip.word(command), word);
    }
}

// Each operation's answer with no adapter open and then with the adapter open: one it does not
// emulate is that whether an adapter is open or not, and an emulated one needs the adapter.
TEST_F(SimulatedAdapterTest, VersionAndUnsupportedOperations) {
    // version and revision are checked against the adapter's constants only after the open pass
    // has filled them.
    std::int16_t version = 0, revision = 0;
    ByteArray block{1, 2};
    std::int16_t wordAddr = 0, size = 2;
    QString text;
    const struct {
        const char* label;
        std::function<std::int32_t()> call;
        std::int32_t noneOpen, open;
    } cases[] = {
        {"version", [&] { return usb().GetUA3310Version(version, revision); }, kSimNoAdapterOpen,
         0},
        {"GPIO write", [&] { return usb().GPIOWrite(1, 1); }, kSimNotSupported, kSimNotSupported},
        {"SMBus command", [&] { return usb().WriteSMBusCommand(1, chip); }, kSimNotSupported,
         kSimNotSupported},
        // An SMBus block write: none is emulated, and one of no byte does not fit the operation,
        // as on every adapter control.
        {"SMBus block write", [&] { return usb().WriteSMBusBlock(0x08, block, 2, chip); },
         kSimNotSupported, kSimNotSupported},
        {"SMBus block write of no byte",
         [&] { return usb().WriteSMBusBlock(0x08, block, 0, chip); }, kSimBadArgument,
         kSimBadArgument},
        {"I2C block read", [&] { return usb().I2CReadBlock(wordAddr, size, text, chip); },
         kSimNotSupported, kSimNotSupported},
    };
    // Each case runs once before the open, so every operation answers with the adapter closed as
    // well.
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.noneOpen) << c.label << ", none open";
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.open) << c.label << ", open";
    EXPECT_EQ(version, SimulatedAdapter::kVersion);
    EXPECT_EQ(revision, SimulatedAdapter::kRevision);
}

}  // namespace
