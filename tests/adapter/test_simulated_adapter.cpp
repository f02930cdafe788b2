// The built-in simulated adapter, through the adapter window as the program uses it.
#include <gtest/gtest.h>

#include "adapter/AdapterCodes.h"
#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "app/Application.h"

namespace {

using namespace adaptercodes;

// Each test gets a board of its own; the controls the window makes all talk to it.
class SimulatedAdapterTest : public ::testing::Test {
  protected:
    frmUSB& usb() { return link.usb(); }

    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    AdapterLink link{SimulatedAdapter::factory(board)};
    std::int16_t chip = 36;
};

TEST_F(SimulatedAdapterTest, RegisterWordsAreStoredAndReadBackAtTheChipsAddress) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, -1790, chip), 0);
    std::int16_t data = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, chip), 0);
    EXPECT_EQ(data, -1790);

    EXPECT_EQ(usb().ReadSMBusWord_(0xFF, data, chip), 0);  // a power-on value
    EXPECT_EQ(data, 0x5830);

    std::int16_t elsewhere = 35;
    data = 7;
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, elsewhere), kSimNoAnswer);
    EXPECT_EQ(data, 7);
    EXPECT_EQ(usb().WriteSMBusWord_(0x12, 1, 35), kSimNoAnswer);
    EXPECT_EQ(usb().CheckForError(), kSimNoAnswer);
    EXPECT_EQ(usb().ReadSMBusWord_(0x12, data, chip), 0);
    EXPECT_EQ(usb().CheckForError(), 0);
    EXPECT_EQ(data, -1790);
}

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

TEST_F(SimulatedAdapterTest, ListsItsAdapterOnlyWhileItIsFree) {
    SimulatedAdapter control(board);
    AutomationValue count(std::int32_t(0)), names{QString()};
    std::vector<AutomationArg> list{AutomationArg::byVal(std::int32_t(16)),
                                    AutomationArg::byRef(count), AutomationArg::byRef(names)};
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

TEST_F(SimulatedAdapterTest, I2CBlocksWithACommandCodeShareOneByteMemory) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    ByteArray data{0x12, 0x0A, 0xFF};
    std::int16_t count = 3;
    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0xFE, count, data, chip), 0);

    std::int16_t retLen = 4;
    QString text;
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0xFE, retLen, text, chip), 0);
    EXPECT_EQ(text, QStringLiteral("120AFF00"));  // wraps after 255 into untouched memory
    EXPECT_EQ(retLen, 4);

    count = 4;  // more than the array holds
    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0, count, data, chip), kSimBadArgument);
    std::int16_t other = 0x25;
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0, retLen, text, other), kSimNoAnswer);
}

TEST_F(SimulatedAdapterTest, VersionAndUnsupportedOperations) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    std::int16_t version = 0, revision = 0;
    EXPECT_EQ(usb().GetUA3310Version(version, revision), 0);
    EXPECT_EQ(version, SimulatedAdapter::kVersion);
    EXPECT_EQ(revision, SimulatedAdapter::kRevision);
    EXPECT_EQ(usb().GPIOWrite(1, 1), kSimNotSupported);
    EXPECT_EQ(usb().WriteSMBusCommand(1, chip), kSimNotSupported);
    std::int16_t wordAddr = 0, size = 2;
    QString text;
    EXPECT_EQ(usb().I2CReadBlock(wordAddr, size, text, chip), kSimNotSupported);
}

TEST(DefaultAdapterControl, IsTheSimulatedAdapter) {
    const auto control = Application::defaultControlFactory()();
    EXPECT_NE(dynamic_cast<SimulatedAdapter*>(control.get()), nullptr);
}

}  // namespace
