// The i2c-dev adapter control against a fake kernel at the system-call boundary, mostly through
// the adapter window as the program drives it, so that the argument shapes the window passes are
// the ones the control unpacks.
#include <gtest/gtest.h>
#include <linux/i2c-dev.h>

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <numeric>
#include <sstream>

#include "adapter/AdapterCodes.h"
#include "adapter/AdapterLink.h"
#include "adapter/I2cDevAdapter.h"
#include "adapter/frmUSB.h"
#include "support/FakeI2cKernel.h"

namespace {

using namespace adaptercodes;
using Kernel = FakeI2cKernel;

constexpr std::uint16_t kChip = 0x12;  // the charger chip, target 36 in the 8-bit form
constexpr int kSMBusBus = 9;           // speaks the SMBus transfers alone
constexpr int kI2cBus = 10;            // speaks plain I2C and the SMBus transfers emulated on it

std::string usbDevice(const std::string& port, int bus) {
    return "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + port + "/" + port +
           ":1.0/0003:10C4:EA90.0001/i2c-" + std::to_string(bus);
}

QStringList listed(AdapterControl& control) {
    AutomationValue count(std::int32_t(0)), names{QString()};
    std::vector<AutomationArg> args{AutomationArg::byVal(std::int32_t(16)),
                                    AutomationArg::byRef(count), AutomationArg::byRef(names)};
    control.invoke(7, args);
    const QStringList list = names.toText().split(u',', Qt::SkipEmptyParts);
    EXPECT_EQ(count.toInt(), list.size());
    return list;
}

int openByName(AdapterControl& control, const QString& name) {
    AutomationValue text(name);
    std::vector<AutomationArg> args{AutomationArg::byRef(text)};
    return control.invoke(5, args).toInt();
}

ByteArray pattern(int n, int seed) {
    ByteArray bytes(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) bytes[std::size_t(i)] = std::uint8_t(seed + 7 * i);
    return bytes;
}

class I2cDevTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kernel
            ->addBus(kSMBusBus, "SMBus Bridge, rev 2", usbDevice("1-2", kSMBusBus),
                     Kernel::kSMBusOnly)
            .chips[kChip] = Kernel::registerChip();
        kernel
            ->addBus(kI2cBus, "i2c-tiny-usb at bus 001 device 004", usbDevice("1-3", kI2cBus),
                     Kernel::kPlainI2c)
            .chips[kChip] = Kernel::registerChip();
        // The computer's own buses: a chipset SMBus, a graphics card's, a USB-C controller's.
        kernel->addBus(0, "SMBus I801 adapter at efa0",
                       "/sys/devices/pci0000:00/0000:00:1f.4/i2c-0", Kernel::kSMBusOnly);
        kernel->addBus(3, "AMDGPU DM i2c hw bus 1",
                       "/sys/devices/pci0000:00/0000:00:08.1/0000:05:00.0/i2c-3",
                       Kernel::kPlainI2c);
        kernel->addBus(4, "usb-c pd", "/sys/devices/platform/usb-c-pd.0/i2c-4", Kernel::kPlainI2c);
        useBus(QString());
    }

    // The window's controls offer `only` as their one adapter (none: the USB buses).
    void useBus(const QString& only) {
        auto k = kernel;
        auto* e = &err;
        link = std::make_unique<AdapterLink>(
            [k, e, only] { return std::make_unique<I2cDevAdapter>(k, *e, only); });
    }
    void openWindowOn(int bus) {
        useBus(QStringLiteral("i2c-%1").arg(bus));
        ASSERT_TRUE(usb().OpenFirstFreeDevice());
    }
    frmUSB& usb() { return link->usb(); }
    Kernel::Chip& chip(int bus, std::uint16_t address = kChip) {
        return kernel->bus(bus).chips.at(address);
    }

    std::shared_ptr<Kernel> kernel = std::make_shared<Kernel>();
    std::ostringstream err;
    std::unique_ptr<AdapterLink> link;
    std::int16_t target = 36;
};

TEST_F(I2cDevTest, ListsTheUsbBusesInBusOrderWithoutCommasAndNotTheOneItHasOpen) {
    I2cDevAdapter control(kernel, err);
    const QStringList both{QStringLiteral("i2c-9 SMBus Bridge; rev 2"),
                           QStringLiteral("i2c-10 i2c-tiny-usb at bus 001 device 004")};
    EXPECT_EQ(listed(control), both);

    ASSERT_EQ(openByName(control, both[1]), 0);
    EXPECT_EQ(listed(control), QStringList{both[0]});
    ASSERT_EQ(openByName(control, QStringLiteral("i2c-3")), 0);  // the first is closed on the way
    EXPECT_EQ(listed(control), both);
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-3"});
    EXPECT_EQ(err.str(), "");
}

TEST_F(I2cDevTest, OpensAnyBusByItsNameOrPathAndNothingElse) {
    kernel->addHiddenBus("/dev/i2c-container", Kernel::kPlainI2c);
    struct Case {
        const char* name;
        std::string opened;  // empty: refused before any system call
    } cases[] = {
        {"i2c-10 i2c-tiny-usb at bus 001 device 004", "/dev/i2c-10"},
        {"i2c-3", "/dev/i2c-3"},
        {"i2c-3 AMDGPU DM i2c hw bus 1", "/dev/i2c-3"},
        {"/dev/i2c-0", "/dev/i2c-0"},
        {"/dev/i2c-container", "/dev/i2c-container"},
        {"i2c-9 SMBus Bridge, rev 2", ""},  // not the listed form
        {"i2c-9 Another adapter", ""},      // a name the bus no longer has
        {"dummy", ""},
        {"", ""},
        {"i2c-", ""},
        {"i2c-3x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<Kernel>(*kernel);
        std::ostringstream lines;
        {
            I2cDevAdapter control(fresh, lines);
            const int result = openByName(control, QString::fromUtf8(c.name));
            const std::string text = lines.str();
            if (c.opened.empty()) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(fresh->calls, 0);
                EXPECT_EQ(text.rfind("tz58306: cannot open the adapter \"", 0), 0u) << text;
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(fresh->openPaths(), std::vector<std::string>{c.opened});
                EXPECT_EQ(text, "");
            }
        }
        EXPECT_EQ(fresh->openFiles(), 0);  // the control closes what it opened
    }
}

TEST_F(I2cDevTest, ABusThatCannotBeOpenedGivesMinusOneAndOneLineSayingWhyAndWhatToDo) {
    kernel->addHiddenBus("/dev/i2c-odd", 0).notI2cDev = true;
    kernel->bus(kSMBusBus).denied = true;
    struct Case {
        const char* name;
        std::vector<std::string> said;
    } cases[] = {
        {"i2c-9 SMBus Bridge; rev 2",
         {"\"i2c-9 SMBus Bridge; rev 2\" (/dev/i2c-9): Permission denied",
          "sudo usermod -aG i2c $USER", "udev rule"}},
        {"/dev/i2c-77", {"/dev/i2c-77: No such file or directory", "modprobe i2c-dev"}},
        {"/dev/i2c-odd", {"/dev/i2c-odd", "no i2c-dev bus", "Inappropriate ioctl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream lines;
        I2cDevAdapter control(kernel, lines);
        EXPECT_EQ(openByName(control, QString::fromUtf8(c.name)), -1);
        const std::string text = lines.str();
        EXPECT_EQ(text.rfind("tz58306: cannot open the adapter ", 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        for (const auto& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << text;
        EXPECT_EQ(kernel->openFiles(), 0);
    }
    // The start-up takes the first adapter listed, and reports that it could not.
    EXPECT_FALSE(usb().OpenFirstFreeDevice());
}

TEST_F(I2cDevTest, StartUpOpensTheFirstUsbAdapterAndRegisterWordsRoundTrip) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-9"});

    EXPECT_EQ(usb().WriteSMBusWord_(0x14, -1790, target), 0);
    EXPECT_EQ(chip(kSMBusBus).word(0x14), 0xF902);
    std::int16_t word = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);
    EXPECT_EQ(word, -1790);

    chip(kSMBusBus).setWord(0xFF, 0x5830);
    std::uint8_t high = 0, low = 0;
    EXPECT_EQ(usb().ReadSMBusWord(0xFF, high, low, target), 0);
    EXPECT_EQ(high, 0x58);
    EXPECT_EQ(low, 0x30);
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(I2cDevTest, WordsAndBlocksMeetInSmbusByteOrderOnBothKindsOfBus) {
    for (int bus : {kSMBusBus, kI2cBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        EXPECT_EQ(usb().WriteSMBusWord_(0x20, 0x1122, target), 0);
        EXPECT_EQ(usb().WriteSMBusWord_(0x21, 0x3344, target), 0);
        std::int16_t n = 4;
        QString text;
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x20, n, text, target), 0);
        EXPECT_EQ(text, QStringLiteral("22114433"));  // register c low, high, then c + 1

        ByteArray block{0xAA, 0xBB, 0xCC};
        std::int16_t count = 3;
        EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x30, count, block, target), 0);
        std::int16_t word = 0;
        EXPECT_EQ(usb().ReadSMBusWord_(0x30, word, target), 0);
        EXPECT_EQ(std::uint16_t(word), 0xBBAA);
        EXPECT_EQ(chip(bus).word(0x31) & 0xFF, 0xCC);
    }
}

TEST_F(I2cDevTest, BlocksWithACommandCodeInBothDirectionsUpToWhatTheBusCarries) {
    struct Case {
        int bus;
        int count;
        int result;
        unsigned long request;  // the one ioctl each transfer takes; 0 = none
    } cases[] = {
        {kSMBusBus, 1, 0, I2C_SMBUS},
        {kSMBusBus, 32, 0, I2C_SMBUS},
        {kSMBusBus, 33, kI2cAdapterCannot, 0},
        {kSMBusBus, 256, kI2cAdapterCannot, 0},
        {kI2cBus, 5, 0, I2C_SMBUS},
        {kI2cBus, 32, 0, I2C_SMBUS},
        {kI2cBus, 33, 0, I2C_RDWR},
        {kI2cBus, 256, 0, I2C_RDWR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << ", " << c.count << " bytes");
        openWindowOn(c.bus);
        std::int16_t warmUp = 0;
        ASSERT_EQ(usb().ReadSMBusWord_(0, warmUp, target), 0);  // the address is set now
        auto before = kernel->ioctls;
        const auto memoryBefore = chip(c.bus).memory;

        ByteArray data = pattern(c.count, c.count);
        std::int16_t count = std::int16_t(c.count);
        EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x08, count, data, target), c.result);
        ByteArray response(257, 0);
        std::int16_t asked = std::int16_t(c.count);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x08, asked, response, target), c.result);

        auto delta = [&](unsigned long request) {
            return kernel->ioctls[request] - before[request];
        };
        if (c.result == 0) {
            EXPECT_EQ(asked, c.count);
            EXPECT_EQ(ByteArray(response.begin(), response.begin() + c.count), data);
            // The chip stores the block from its register 0x08 on, byte 16 of its memory.
            EXPECT_TRUE(std::equal(data.begin(), data.end(), chip(c.bus).memory.begin() + 16));
            EXPECT_EQ(delta(c.request), 2);
        } else {
            EXPECT_EQ(response, ByteArray(257, 0));
            EXPECT_EQ(chip(c.bus).memory, memoryBefore);
        }
        for (unsigned long request : {I2C_SMBUS, I2C_RDWR, I2C_SLAVE})
            if (request != c.request) {
                EXPECT_EQ(delta(request), 0) << request;
            }
        usb().CloseDevice();
    }
}

TEST_F(I2cDevTest, ShortBlockReadsGiveTheCountTheDeviceReturned) {
    openWindowOn(kSMBusBus);
    Kernel::Chip& c = chip(kSMBusBus);
    c.maxBlockRead = 5;
    std::iota(c.memory.begin(), c.memory.end(), std::uint8_t(0));
    std::int16_t n = 10;
    QString text;
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x01, n, text, target), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(text, QStringLiteral("0203040506"));
    // A driver that reports more than it was asked for is not believed.
    c.claimedBlockCount = 255;
    n = 10;
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x01, n, text, target), kI2cProtocolError);
    EXPECT_EQ(text, QString());
    c.claimedBlockCount = -1;

    // An SMBus block read returns the count the device sends.
    ByteArray three{0x0A, 0x00, 0xFF};
    EXPECT_EQ(usb().WriteSMBusBlock(0x40, three, 3, target), 0);
    EXPECT_EQ(usb().ReadSMBusBlock(0x40, text, target), 0);
    EXPECT_EQ(text, QStringLiteral("0A00FF"));
    // A device that claims more than an SMBus block holds breaks the protocol.
    c.smbusBlockCount[0x41] = 40;
    EXPECT_EQ(usb().ReadSMBusBlock(0x41, text, target), kI2cProtocolError);
    EXPECT_EQ(text, QString());
}

TEST_F(I2cDevTest, EveryErrnoOfAFailedTransferMapsToItsCode) {
    const struct {
        int error;
        int code;
    } cases[] = {
        {ENXIO, kI2cNoAcknowledge},
        {EREMOTEIO, kI2cNoAcknowledge},
        {ETIMEDOUT, kI2cTimeout},
        {EAGAIN, kI2cArbitrationLost},
        {ENODEV, kI2cUnplugged},
        {ESHUTDOWN, kI2cUnplugged},
        {EIO, kI2cBusError},
        {EPROTO, kI2cProtocolError},
        {EOPNOTSUPP, kI2cDriverRefused},
        {EBUSY, kI2cAddressBusy},
        {EINVAL, kI2cOtherError},
        {EMSGSIZE, kI2cOtherError},
    };
    for (int bus : {kSMBusBus, kI2cBus}) {
        openWindowOn(bus);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << ", errno " << c.error);
            kernel->bus(bus).failWith = c.error;
            std::int16_t word = 7;
            EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), c.code);
            EXPECT_EQ(word, 7);
            EXPECT_EQ(usb().CheckForError(), c.code);
            EXPECT_EQ(usb().WriteSMBusWord_(0x14, 1, target), c.code);
            // Beyond 32 bytes on the plain-I2C bus: the combined transfer maps the same way.
            std::int16_t n = bus == kI2cBus ? 40 : 4;
            ByteArray response(257, 0);
            EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x14, n, response, target), c.code);
            kernel->bus(bus).failWith = 0;
            EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);
            EXPECT_EQ(usb().CheckForError(), 0);
        }
    }
}

TEST_F(I2cDevTest, AnAddressAKernelDriverOwnsIsLeftAloneAndTriedAgainNextTime) {
    openWindowOn(kSMBusBus);
    kernel->bus(kSMBusBus).driverClaimed.insert(kChip);
    std::int16_t word = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), kI2cAddressBusy);
    EXPECT_EQ(kernel->ioctls[I2C_SMBUS], 0);
    kernel->bus(kSMBusBus).driverClaimed.clear();  // the user unbound the driver
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);
}

TEST_F(I2cDevTest, AnUnplugMidRunGivesACodeOnEveryTransferAndAFreshListFindsTheAdapterAgain) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    chip(kSMBusBus).setWord(0x15, 0x3070);
    std::int16_t word = 0;
    ASSERT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);

    kernel->unplug(kSMBusBus);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), kI2cUnplugged);
    EXPECT_EQ(usb().WriteSMBusWord_(0x15, 1, target), kI2cUnplugged);
    EXPECT_EQ(usb().CheckForError(), kI2cUnplugged);
    std::int16_t n = 4;
    QString text;
    EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x15, n, text, target), kI2cUnplugged);
    // Another target sets the address first, and that fails the same way.
    std::int16_t elsewhere = 0x30;
    EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, elsewhere), kI2cUnplugged);
    usb().CloseDevice();
    EXPECT_EQ(kernel->openFiles(), 0);

    kernel->replug(kSMBusBus, 11);
    I2cDevAdapter control(kernel, err);
    const QStringList again = listed(control);
    ASSERT_TRUE(again.contains(QStringLiteral("i2c-11 SMBus Bridge; rev 2")))
        << again.join('|').toStdString();
    EXPECT_FALSE(again.join(',').contains(QStringLiteral("i2c-9")));
    useBus(QStringLiteral("i2c-11 SMBus Bridge; rev 2"));
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);
    EXPECT_EQ(word, 0x3070);
}

TEST_F(I2cDevTest, TheTargetIsTheEightBitFormWithItsLowBitIgnored) {
    openWindowOn(kSMBusBus);
    chip(kSMBusBus).setWord(0x01, 0x0102);
    struct Case {
        std::int16_t target;
        int result;
        int device;
    } cases[] = {{36, 0, 0x12},
                 {37, 0, 0x12},
                 {38, kI2cNoAcknowledge, 0x13},
                 {0, kI2cNoAcknowledge, 0},
                 {255, kI2cNoAcknowledge, 0x7F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::int16_t word = 0, t = c.target;
        EXPECT_EQ(usb().ReadSMBusWord_(0x01, word, t), c.result);
        EXPECT_EQ(kernel->lastSlave, c.device);
        if (c.result == 0) {
            EXPECT_EQ(word, 0x0102);
        }
    }

    // The block operations' default target 0x17 and 0x16 both reach the device at 0x0B.
    kernel->bus(kSMBusBus).chips[0x0B].memory[0x10] = 0x5A;
    for (bool byDefault : {true, false}) {
        std::int16_t n = 1, t = 0x16;
        QString text;
        EXPECT_EQ(byDefault ? usb().ReadI2CBlockOnSMB(0x08, n, text)
                            : usb().ReadI2CBlockOnSMB(0x08, n, text, t),
                  0);
        EXPECT_EQ(text, QStringLiteral("5A"));
        EXPECT_EQ(kernel->lastSlave, 0x0B);
    }
}

TEST_F(I2cDevTest, ATargetOutsideTheByteRangeIsRefusedWithoutTouchingTheBus) {
    openWindowOn(kI2cBus);
    for (std::int16_t bad :
         {std::int16_t(-1), std::int16_t(256), std::int16_t(0x7FFF), std::int16_t(-32768)}) {
        SCOPED_TRACE(bad);
        const int callsBefore = kernel->calls;
        std::int16_t word = 0, t = bad, n = 40;
        QString text;
        ByteArray data = pattern(40, 1);
        EXPECT_EQ(usb().ReadSMBusWord_(0x01, word, t), kI2cBadTarget);
        EXPECT_EQ(usb().WriteSMBusWord_(0x01, 1, bad), kI2cBadTarget);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x01, n, text, t), kI2cBadTarget);
        EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x01, n, data, t), kI2cBadTarget);
        EXPECT_EQ(usb().EEWrite(bad, 1, 2), kI2cBadTarget);
        EXPECT_EQ(kernel->calls, callsBefore);
    }
}

TEST_F(I2cDevTest, OneIoctlPerTransferWhileTheAddressStays) {
    openWindowOn(kSMBusBus);
    auto callsFor = [&](auto&& transfer) {
        const int before = kernel->calls;
        transfer();
        return kernel->calls - before;
    };
    std::int16_t word = 0, other = 0x30;
    EXPECT_EQ(callsFor([&] { usb().ReadSMBusWord_(0x14, word, target); }), 2);  // address first
    EXPECT_EQ(callsFor([&] {
                  for (int i = 0; i < 100; ++i) usb().ReadSMBusWord_(std::uint8_t(i), word, target);
              }),
              100);
    EXPECT_EQ(callsFor([&] { usb().WriteSMBusWord_(0x14, 5, target); }), 1);
    EXPECT_EQ(callsFor([&] { usb().ReadSMBusWord_(0x14, word, other); }), 2);
    EXPECT_EQ(callsFor([&] { usb().ReadSMBusWord_(0x14, word, target); }), 2);

    // A combined I2C transfer carries its address in its messages.
    openWindowOn(kI2cBus);
    const int addressesSet = kernel->ioctls[I2C_SLAVE];
    std::int16_t n = 100;
    QString text;
    EXPECT_EQ(callsFor([&] { usb().ReadI2CBlockOnSMB(0x00, n, text, target); }), 1);
    EXPECT_EQ(callsFor([&] { usb().ReadI2CBlockOnSMB(0x00, n, text, other); }), 1);
    EXPECT_EQ(kernel->ioctls[I2C_SLAVE], addressesSet);
}

TEST_F(I2cDevTest, SMBusBlocksAndTheBareCommand) {
    for (int bus : {kSMBusBus, kI2cBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        ByteArray three{0x01, 0x02, 0x03};
        EXPECT_EQ(usb().WriteSMBusBlock(0x40, three, 3, target), 0);
        EXPECT_EQ(chip(bus).word(0x40), 0x0201);
        QString text;
        // Reading one needs the count the device sends, which plain I2C cannot take in here.
        EXPECT_EQ(usb().ReadSMBusBlock(0x40, text, target),
                  bus == kSMBusBus ? 0 : kI2cAdapterCannot);
        EXPECT_EQ(text, bus == kSMBusBus ? QStringLiteral("010203") : QString());
        // Beyond 32 bytes: only as plain I2C, with its count byte.
        ByteArray many = pattern(40, 3);
        EXPECT_EQ(usb().WriteSMBusBlock(0x50, many, 40, target),
                  bus == kI2cBus ? 0 : kI2cAdapterCannot);
        if (bus == kI2cBus) {
            EXPECT_EQ(chip(bus).memory[0xA0], 40);
            EXPECT_EQ(chip(bus).memory[0xA1], many[0]);
        }

        chip(bus).pointer = 0;
        EXPECT_EQ(usb().WriteSMBusCommand(0x33, target), 0);
        EXPECT_EQ(chip(bus).pointer, 0x66u);
        EXPECT_EQ(usb().WriteSMBusCommand(0x33, 0x44), kI2cNoAcknowledge);
    }
}

TEST_F(I2cDevTest, WriteThenReadTakesTheSmbusEquivalentWhereOneExists) {
    struct Case {
        std::int16_t writeCount, readCount;
        const char* smbusOnly;  // nullptr: not supported there
        const char* plainI2c;
    } cases[] = {
        {2, 2, "EFBE", "EFBE"},          // an SMBus process call: the word after the one written
        {0, 4, "1122EFBE", "1122EFBE"},  // an I2C block read
        {1, 1, nullptr, "22"},           // one byte written, the next read
        {3, 0, nullptr, ""},
    };
    for (const auto& c : cases) {
        for (int bus : {kSMBusBus, kI2cBus}) {
            SCOPED_TRACE(testing::Message()
                         << c.writeCount << " out, " << c.readCount << " in, bus " << bus);
            openWindowOn(bus);
            chip(bus).setWord(0x21, 0xBEEF);
            std::int16_t out = c.writeCount, in = c.readCount;
            ByteArray data{0x11, 0x22, 0x33};
            QString text = QStringLiteral(">");
            const char* expected = bus == kSMBusBus ? c.smbusOnly : c.plainI2c;
            EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x20, out, in, data, text, target),
                      expected ? 0 : kI2cAdapterCannot);
            EXPECT_EQ(text, QStringLiteral(">") + QString::fromLatin1(expected ? expected : ""));
            if (expected && c.writeCount >= 2) {
                EXPECT_EQ(chip(bus).word(0x20), 0x2211);
            }
        }
    }
}

TEST_F(I2cDevTest, BlockReadWithoutCommandCode) {
    for (int bus : {kSMBusBus, kI2cBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        chip(bus).setWord(0x05, 0xA55A);
        for (std::int16_t want : {1, 2}) {
            chip(bus).pointer = 10;
            std::int16_t n = want;
            QString text;
            const bool carried = want == 1 || bus == kI2cBus;  // one byte: an SMBus receive byte
            EXPECT_EQ(usb().ReadI2CBlockNoCmdOnSMB(n, text, target),
                      carried ? 0 : kI2cAdapterCannot);
            EXPECT_EQ(text, carried ? QStringLiteral("5AA5").left(2 * want) : QString());
        }
    }
}

TEST_F(I2cDevTest, BlocksAtAWordAddressAndEepromBytes) {
    for (int bus : {kSMBusBus, kI2cBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        kernel->bus(bus).chips[0x50] = Kernel::eeprom4k();
        kernel->bus(bus).chips[0x51] = Kernel::eeprom256();
        std::int16_t eeprom = 0xA0, at = 0x0123, size = 4;
        ByteArray data{0xDE, 0xAD, 0xBE, 0xEF};
        // Writing fits an I2C block whose command code is the high address byte.
        EXPECT_EQ(usb().I2CWriteBlock(at, size, data, eeprom), 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), chip(bus, 0x50).memory.begin() + 0x123));
        QString text;
        EXPECT_EQ(usb().I2CReadBlock(at, size, text, eeprom),
                  bus == kI2cBus ? 0 : kI2cAdapterCannot);
        EXPECT_EQ(text, bus == kI2cBus ? QStringLiteral("DEADBEEF") : QString());
        // With the low address byte, 31 bytes fill an SMBus block.
        for (std::int16_t n : {31, 32, 40}) {
            SCOPED_TRACE(n);
            ByteArray many = pattern(n, n);
            size = n;
            const bool carried = bus == kI2cBus || n <= 31;
            EXPECT_EQ(usb().I2CWriteBlock(at, size, many, eeprom), carried ? 0 : kI2cAdapterCannot);
            EXPECT_EQ(chip(bus, 0x50).memory[0x123], carried ? many[0] : 31);
        }

        // EEPROM bytes at the 8-bit address 0xA2, the device at 0x51.
        EXPECT_EQ(usb().EEWrite(0xA2, 0x10, 0x55), 0);
        EXPECT_EQ(chip(bus, 0x51).memory[0x10], 0x55);
        std::int16_t read = 0;
        EXPECT_EQ(usb().EERead(0xA2, 0x10, read), 0);
        EXPECT_EQ(read, 0x55);
        EXPECT_EQ(usb().EERead(0xA2, 0x11, read), 0);
        EXPECT_EQ(read, 0xFF);
    }
}

TEST_F(I2cDevTest, WhatOnlyTheUA33x0AdapterCanDoIsNotSupportedAndNothingIsSent) {
    I2cDevAdapter control(kernel, err);
    ASSERT_EQ(openByName(control, QStringLiteral("i2c-10")), 0);
    const int callsBefore = kernel->calls;
    for (int id : {14, 15, 21, 23, 26, 28, 29, 30, 31, 33, 38, 42, 43, 44, 99}) {
        SCOPED_TRACE(id);
        std::vector<AutomationArg> none;
        EXPECT_EQ(control.invoke(id, none).toInt(), kI2cNotSupported);
    }
    // I2C power and wire control, and an operation number the multi-operation does not know.
    for (std::int32_t operation : {0, 3, 7}) {
        SCOPED_TRACE(operation);
        AutomationValue unused(std::int16_t(0));
        std::vector<AutomationArg> args{
            AutomationArg::byVal(operation), AutomationArg::byVal(std::int16_t(1)),
            AutomationArg::byVal(std::int16_t(0)), AutomationArg::byRef(unused)};
        EXPECT_EQ(control.invoke(12, args).toInt(), kI2cNotSupported);
    }
    std::vector<AutomationArg> none;
    EXPECT_EQ(control.invoke(13, none).toInt(), kI2cNotSupported);
    EXPECT_EQ(kernel->calls, callsBefore);
}

TEST_F(I2cDevTest, NothingIsSentBeforeAnAdapterIsOpenOrAfterItIsClosed) {
    std::int16_t word = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), kI2cNoAdapterOpen);
    EXPECT_EQ(usb().CheckForError(), kI2cNoAdapterOpen);
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(usb().CheckForError(), 0);
    usb().CloseDevice();
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), kI2cNoAdapterOpen);
    EXPECT_EQ(kernel->ioctls[I2C_SMBUS], 0);
    EXPECT_EQ(kernel->openFiles(), 0);
}

// The fake's own checks, which the tests above rely on to prove the control's packing.
TEST(FakeI2cKernel, RefusesRequestsPackedOtherwiseThanTheKernelTakesThem) {
    auto kernel = std::make_shared<Kernel>();
    kernel->addBus(1, "bus", usbDevice("1-1", 1), Kernel::kPlainI2c).chips[kChip] =
        Kernel::registerChip();
    const int fd = kernel->open("/dev/i2c-1", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(kernel->ioctl(fd, I2C_SLAVE, kChip), 0);
    auto smbus = [&](std::uint8_t rw, std::uint32_t size, int length, bool withData = true) {
        i2c_smbus_data data{};
        data.block[0] = std::uint8_t(length);
        i2c_smbus_ioctl_data request{rw, 0, size, withData ? &data : nullptr};
        return kernel->ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request));
    };
    std::uint8_t buf[2] = {};
    auto rdwr = [&](std::uint16_t addr, std::uint16_t flags, std::uint16_t len, std::uint32_t n) {
        i2c_msg msgs[43];
        for (auto& m : msgs) m = i2c_msg{addr, flags, len, buf};
        i2c_rdwr_ioctl_data request{msgs, n};
        return kernel->ioctl(fd, I2C_RDWR, reinterpret_cast<unsigned long>(&request));
    };
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_WORD_DATA, 0), 0);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, 9, 0), -EINVAL);
    EXPECT_EQ(smbus(2, I2C_SMBUS_WORD_DATA, 0), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_WORD_DATA, 0, false), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_I2C_BLOCK_DATA, 0), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_I2C_BLOCK_DATA, 33), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_WRITE, I2C_SMBUS_I2C_BLOCK_DATA, 33), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_WRITE, I2C_SMBUS_BLOCK_DATA, 33), -EINVAL);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_BLOCK_DATA, 0), -EOPNOTSUPP);  // not offered
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 1), 1);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 0), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 43), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 8193, 1), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RECV_LEN, 2, 1), -EINVAL);
    EXPECT_EQ(rdwr(0xA0, I2C_M_RD, 2, 1), -EINVAL);  // an 8-bit address where 7 bits go
    EXPECT_EQ(kernel->ioctl(fd, I2C_SLAVE, 0x80), -EINVAL);
    EXPECT_EQ(kernel->ioctl(fd, I2C_FUNCS, 0), -EFAULT);
}

// The real system calls, on a machine that may have no adapter at all.
TEST(I2cDevOnThisMachine, ListsOnlyBusesOnUsbAndSaysWhyAPathDoesNotOpen) {
    auto system = linuxI2cDevSystem();
    for (const auto& bus : I2cDevAdapter::usbBuses(*system)) {
        const auto device =
            system->resolvePath("/sys/class/i2c-dev/" + bus.name.toStdString() + "/device");
        ASSERT_TRUE(device.has_value());
        EXPECT_NE(device->find("/usb"), std::string::npos) << *device;
    }
    I2cDevAdapter control(system, std::cerr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(openByName(control, QStringLiteral("/dev/i2c-tz58306-none")), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tz58306: cannot open the adapter /dev/i2c-tz58306-none: No such file or directory; "
              "plug the adapter in and load the i2c-dev module (sudo modprobe i2c-dev)\n");
}

}  // namespace
