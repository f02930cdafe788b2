// The i2c-dev adapter control against a fake kernel at the system-call boundary, mostly through
// the adapter window as the program drives it, so that the argument shapes the window passes are
// the ones the control unpacks. The fake's buses answer as their kernel drivers do.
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
using Fault = Kernel::Fault;

constexpr std::uint16_t kChip = 0x12;  // the charger chip, target 36 in the 8-bit form
constexpr int kI801Bus = 0;            // the chipset's SMBus host: SMBus alone
constexpr int kTunerBus = 6;           // a TV tuner's bus on USB: no bridge
constexpr int kStubBus = 9;            // i2c-stub: SMBus alone
constexpr int kTinyBus = 10;           // i2c-tiny-usb: plain I2C, SMBus built by the kernel
constexpr int kCp2112Bus = 11;         // the USB-to-I2C bridges with HID drivers
constexpr int kMcp2221Bus = 12;
constexpr int kFt260Bus = 13;
constexpr int kDiolanBus = 14;  // and the other bridges: plain I2C, SMBus built by the kernel
constexpr int kDln2Bus = 15;
constexpr int kOsifBus = 16;
constexpr int kCh341Bus = 17;  // the CH341's driver from outside the kernel tree
// A bus of every kind, each with the chip at kChip.
constexpr int kEveryKind[] = {kStubBus,  kI801Bus,   kTinyBus, kCp2112Bus, kMcp2221Bus,
                              kFt260Bus, kDiolanBus, kDln2Bus, kOsifBus,   kCh341Bus};

const std::string kUsbPort = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-";

// A bus whose adapter belongs to a USB interface (i2c-tiny-usb, em28xx) or to a device below one
// (the HID device of a HID bridge, the DLN-2's I2C platform device).
std::string onUsbInterface(int port, int bus) {
    const std::string p = kUsbPort + std::to_string(port);
    return p + "/" + p.substr(p.rfind('/') + 1) + ":1.0/i2c-" + std::to_string(bus);
}
std::string below(int port, const std::string& hid, int bus) {
    const std::string p = kUsbPort + std::to_string(port);
    return p + "/" + p.substr(p.rfind('/') + 1) + ":1.0/" + hid + "/i2c-" + std::to_string(bus);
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
        // The computer's own buses and a tuner's, then the adapters.
        kernel->addBus(kI801Bus, "SMBus I801 adapter at efa0",
                       "/sys/devices/pci0000:00/0000:00:1f.4/i2c-0", "i801_smbus");
        kernel->addBus(3, "AMDGPU DM i2c hw bus 1",
                       "/sys/devices/pci0000:00/0000:00:08.1/0000:05:00.0/i2c-3", "amdgpu");
        kernel->addBus(kTunerBus, "em28xx #0", onUsbInterface(1, kTunerBus), "em28xx");
        kernel->addBus(kStubBus, "SMBus stub driver", "/sys/devices/i2c-9", "i2c-stub");
        kernel->addBus(kTinyBus, "i2c-tiny-usb at bus 001 device 004", onUsbInterface(3, kTinyBus),
                       "i2c-tiny-usb");
        kernel->addBus(kCp2112Bus, "CP2112 SMBus Bridge on hidraw0",
                       below(4, "0003:10C4:EA90.0001", kCp2112Bus), "cp2112");
        kernel->addBus(kMcp2221Bus, "MCP2221 usb-i2c bridge",
                       below(5, "0003:04D8:00DD.0002", kMcp2221Bus), "mcp2221");
        kernel->addBus(kFt260Bus, "FT260 usb-i2c bridge on hidraw2",
                       below(6, "0003:0403:6030.0003", kFt260Bus), "ft260");
        kernel->addBus(kDiolanBus, "i2c-diolan-u2c at bus 001 device 008",
                       onUsbInterface(7, kDiolanBus), "i2c-diolan-u2c");
        kernel->addBus(kDln2Bus, "dln2-i2c-1-8:1.0-0", below(8, "dln2-i2c.1.auto", kDln2Bus),
                       "dln2-i2c");
        kernel->addBus(kOsifBus, "OSIF at bus 001 device 010", onUsbInterface(9, kOsifBus),
                       Kernel::kOsifDriver);
        kernel->addBus(kCh341Bus, "i2c-ch341-usb at bus 001 device 011",
                       onUsbInterface(10, kCh341Bus), "i2c-ch341-usb");
        for (int bus : {3, kTunerBus}) kernel->bus(bus).chips[kChip] = Kernel::registerChip();
        for (int bus : kEveryKind) kernel->bus(bus).chips[kChip] = Kernel::registerChip();
        useBus(QString());
    }

    // The window's controls offer `only` as their one adapter (none: the USB bridges).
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
    // The ioctls of `request` a piece of work makes.
    template <typename Work>
    int ioctlsFor(unsigned long request, Work&& work) {
        const int before = kernel->ioctls[request];
        work();
        return kernel->ioctls[request] - before;
    }

    std::shared_ptr<Kernel> kernel = std::make_shared<Kernel>();
    std::ostringstream err;
    std::unique_ptr<AdapterLink> link;
    std::int16_t target = 36;
};

TEST_F(I2cDevTest, ListsTheUsbBridgesInBusOrderWithoutCommasAndNotTheOneItHasOpen) {
    kernel->bus(kFt260Bus).name = "FT260 usb-i2c bridge, port 2";  // the driver's to choose
    I2cDevAdapter control(kernel, err);
    const QStringList bridges{QStringLiteral("i2c-10 i2c-tiny-usb at bus 001 device 004"),
                              QStringLiteral("i2c-11 CP2112 SMBus Bridge on hidraw0"),
                              QStringLiteral("i2c-12 MCP2221 usb-i2c bridge"),
                              QStringLiteral("i2c-13 FT260 usb-i2c bridge; port 2"),
                              QStringLiteral("i2c-14 i2c-diolan-u2c at bus 001 device 008"),
                              QStringLiteral("i2c-15 dln2-i2c-1-8:1.0-0"),
                              QStringLiteral("i2c-16 OSIF at bus 001 device 010"),
                              QStringLiteral("i2c-17 i2c-ch341-usb at bus 001 device 011")};
    EXPECT_EQ(listed(control), bridges);  // not the tuner's bus, though it is on USB

    ASSERT_EQ(openByName(control, bridges[1]), 0);
    QStringList others = bridges;
    others.removeAt(1);
    EXPECT_EQ(listed(control), others);
    ASSERT_EQ(openByName(control, QStringLiteral("i2c-6")), 0);  // the first is closed on the way
    EXPECT_EQ(listed(control), bridges);
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-6"});
    EXPECT_EQ(err.str(), "");

    // Every bus on USB, each with its driver.
    QStringList all;
    for (const auto& bus : I2cDevAdapter::usbBuses(*kernel))
        all << bus.name + u' ' + bus.driver +
                   (bus.bridge() ? QStringLiteral(" bridge") : QString());
    EXPECT_EQ(all,
              (QStringList{"i2c-6 em28xx", "i2c-10 i2c-tiny-usb bridge", "i2c-11 cp2112 bridge",
                           "i2c-12 mcp2221 bridge", "i2c-13 ft260 bridge",
                           "i2c-14 i2c-diolan-u2c bridge", "i2c-15 dln2-i2c bridge",
                           "i2c-16 RobotFuzz Open Source InterFace, OSIF bridge",
                           "i2c-17 i2c-ch341-usb bridge"}));
}

TEST_F(I2cDevTest, OpensAnyBusByItsNameOrPathAndNothingElse) {
    kernel->addHiddenBus("/dev/i2c-container", "i2c-tiny-usb");
    struct Case {
        const char* name;
        std::string opened;  // empty: refused before any system call
    } cases[] = {
        {"i2c-10 i2c-tiny-usb at bus 001 device 004", "/dev/i2c-10"},
        {"i2c-3", "/dev/i2c-3"},
        {"i2c-3 AMDGPU DM i2c hw bus 1", "/dev/i2c-3"},
        {"i2c-6", "/dev/i2c-6"},  // a bus that is no bridge's, when named
        {"/dev/i2c-0", "/dev/i2c-0"},
        {"/dev/i2c-container", "/dev/i2c-container"},
        {"i2c-11 CP2112 SMBus Bridge, rev 2", ""},  // a name the bus does not have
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
    kernel->addHiddenBus("/dev/i2c-odd", "i2c-tiny-usb").notI2cDev = true;
    kernel->bus(kTinyBus).denied = true;
    struct Case {
        const char* name;
        std::vector<std::string> said;
    } cases[] = {
        {"i2c-10 i2c-tiny-usb at bus 001 device 004",
         {"\"i2c-10 i2c-tiny-usb at bus 001 device 004\" (/dev/i2c-10): Permission denied",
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

TEST_F(I2cDevTest, StartUpOpensTheFirstUsbBridgeAndRegisterWordsRoundTrip) {
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-10"});

    EXPECT_EQ(usb().WriteSMBusWord_(0x14, -1790, target), 0);
    EXPECT_EQ(chip(kTinyBus).word(0x14), 0xF902);
    std::int16_t word = 0;
    EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);
    EXPECT_EQ(word, -1790);

    chip(kTinyBus).setWord(0xFF, 0x5830);
    std::uint8_t high = 0, low = 0;
    EXPECT_EQ(usb().ReadSMBusWord(0xFF, high, low, target), 0);
    EXPECT_EQ(high, 0x58);
    EXPECT_EQ(low, 0x30);
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(I2cDevTest, WordsAndBlocksMeetInSmbusByteOrderOnEveryKindOfBus) {
    for (int bus : kEveryKind) {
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
        {kStubBus, 1, 0, I2C_SMBUS},
        {kStubBus, 32, 0, I2C_SMBUS},
        {kStubBus, 33, kI2cAdapterCannot, 0},
        {kStubBus, 257, kI2cAdapterCannot, 0},
        // A bus that speaks plain I2C carries I2C blocks that way, the I2C window's 257 bytes too.
        {kTinyBus, 5, 0, I2C_RDWR},
        {kTinyBus, 32, 0, I2C_RDWR},
        {kTinyBus, 33, 0, I2C_RDWR},
        {kTinyBus, 257, 0, I2C_RDWR},
        {kMcp2221Bus, 32, 0, I2C_RDWR},
        {kMcp2221Bus, 257, 0, I2C_RDWR},
        {kFt260Bus, 257, 0, I2C_RDWR},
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

TEST_F(I2cDevTest, I2cBlocksOnAnMcp2221TakeItsPlainI2cWayAndComeBackWhole) {
    // Its SMBus I2C-block read would never issue the read.
    openWindowOn(kMcp2221Bus);
    chip(kMcp2221Bus).setWord(0x20, 0x0405);
    chip(kMcp2221Bus).setWord(0x21, 0x0607);
    std::int16_t n = 4;
    QString text;
    EXPECT_EQ(
        ioctlsFor(I2C_SMBUS, [&] { EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x20, n, text, target), 0); }),
        0);
    EXPECT_EQ(text, QStringLiteral("05040706"));
    EXPECT_EQ(n, 4);
    // A write-then-read without bytes to write is the same read.
    std::int16_t none = 0, three = 3;
    ByteArray unused(1, 0);
    text = QString();
    EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x20, none, three, unused, text, target), 0);
    EXPECT_EQ(text, QStringLiteral("050407"));
    // Its SMBus I2C-block write of no byte is EINVAL; plain I2C sends the command code alone.
    ByteArray empty;
    std::int16_t zero = 0;
    chip(kMcp2221Bus).pointer = 0;
    EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x33, zero, empty, target), 0);
    EXPECT_EQ(chip(kMcp2221Bus).pointer, 0x66u);
}

TEST_F(I2cDevTest, WhatACp2112OrFt260DoesNotTakeIsRefusedBeforeTheBus) {
    struct Case {
        const char* what;
        int bus;
        int writeCount, readCount;  // a write-then-read; readCount -1: a block write
        int result;
    } cases[] = {
        // The CP2112 writes at most 61 bytes at once, and at most 16 before a read.
        {"60 bytes after the command code", kCp2112Bus, 60, -1, 0},
        {"61 bytes after the command code", kCp2112Bus, 61, -1, kI2cAdapterCannot},
        {"the command code and 15 bytes, then a read", kCp2112Bus, 15, 4, 0},
        {"the command code and 16 bytes, then a read", kCp2112Bus, 16, 4, kI2cAdapterCannot},
        {"the command code, then 257 bytes read", kCp2112Bus, 0, 257, 0},
        // The FT260 writes at most 2 bytes before a read, as much as it likes alone.
        {"the command code and a byte, then a read", kFt260Bus, 1, 4, 0},
        {"the command code and 2 bytes, then a read", kFt260Bus, 2, 4, kI2cAdapterCannot},
        {"257 bytes after the command code", kFt260Bus, 257, -1, 0},
        // ... and a CP2112 takes a lone write's length as one byte: 256 would write none.
        {"255 bytes after the command code", kCp2112Bus, 255, -1, kI2cAdapterCannot},
        // The DLN-2 takes 256 bytes a message, each message on its own.
        {"255 bytes after the command code", kDln2Bus, 255, -1, 0},
        {"256 bytes after the command code", kDln2Bus, 256, -1, kI2cAdapterCannot},
        {"the command code, then 256 bytes read", kDln2Bus, 0, 256, 0},
        {"the command code, then 257 bytes read", kDln2Bus, 0, 257, kI2cAdapterCannot},
        // The CH341 sends a message and its commands in one 32-byte packet.
        {"25 bytes after the command code", kCh341Bus, 25, -1, 0},
        {"26 bytes after the command code", kCh341Bus, 26, -1, kI2cAdapterCannot},
        {"the command code, then 26 bytes read", kCh341Bus, 0, 26, 0},
        {"the command code, then 27 bytes read", kCh341Bus, 0, 27, kI2cAdapterCannot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWindowOn(c.bus);
        std::int16_t warmUp = 0;
        ASSERT_EQ(usb().ReadSMBusWord_(0, warmUp, target), 0);
        ByteArray data = pattern(c.writeCount, 1);
        std::int16_t writeCount = std::int16_t(c.writeCount), readCount = std::int16_t(c.readCount);
        QString text;
        const int calls = kernel->calls;
        const int result =
            c.readCount < 0
                ? usb().WriteI2CBlockOnSMB(0x08, writeCount, data, target)
                : usb().WriteReadI2CBlockOnSMB(0x08, writeCount, readCount, data, text, target);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(kernel->calls - calls, c.result == 0 ? 1 : 0);
        usb().CloseDevice();
    }

    // A CP2112 of the first revision has no write-then-read; its SMBus I2C-block read is
    // taken instead, as far as it goes.
    openWindowOn(kCp2112Bus);
    kernel->bus(kCp2112Bus).driver.repeatedStart = false;
    chip(kCp2112Bus).setWord(0x20, 0x0405);
    for (std::int16_t count : {4, 33}) {
        SCOPED_TRACE(count);
        std::int16_t n = count;
        QString text;
        const int smbus = ioctlsFor(I2C_SMBUS, [&] {
            EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x20, n, text, target),
                      count <= 32 ? 0 : kI2cDriverRefused);
        });
        EXPECT_EQ(smbus, count <= 32 ? 1 : 0);
        EXPECT_EQ(text.left(4), count <= 32 ? QStringLiteral("0504") : QString());
    }
    usb().CloseDevice();

    // The SMBus process call needs no plain I2C on the CP2112, and the FT260 has none.
    for (int bus : {kCp2112Bus, kFt260Bus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        std::int16_t two = 2, twoBack = 2;
        ByteArray word{0x11, 0x22};
        QString text;
        EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x20, two, twoBack, word, text, target),
                  bus == kCp2112Bus ? 0 : kI2cAdapterCannot);
        usb().CloseDevice();
    }
}

// Every bus gives an SMBus block as the device sent it, whatever its driver makes of its own
// SMBus block read, or refuses it.
TEST_F(I2cDevTest, AnSmbusBlockReadGivesTheBytesTheDeviceSentOnEveryBus) {
    for (int bus : kEveryKind) {
        for (int count : {1, 25, 31, 32, 40}) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << ", " << count << " bytes");
            openWindowOn(bus);
            // The block at command code 0x40: its count, its bytes, then bytes of no block.
            Kernel::Chip& c = chip(bus);
            std::fill(c.memory.begin() + 0x80, c.memory.begin() + 0x80 + 64, 0xEE);
            c.memory[0x80] = std::uint8_t(count);
            const ByteArray block = pattern(count, count);
            std::copy(block.begin(), block.end(), c.memory.begin() + 0x81);
            c.smbusBlocksWritten.insert(0x40);  // i2c-stub reads only a block written before

            // The CH341's driver reads 26 bytes at once: a count byte and 25.
            const int result = count > 32                       ? kI2cProtocolError
                               : bus == kCh341Bus && count > 25 ? kI2cAdapterCannot
                                                                : 0;
            QString text;
            EXPECT_EQ(usb().ReadSMBusBlock(0x40, text, target), result);
            QString expected;
            if (result == 0)
                for (std::uint8_t byte : block)
                    expected += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
            EXPECT_EQ(text, expected);
            usb().CloseDevice();
        }
    }

    // A CP2112 of the first revision has no write-then-read; its own SMBus block read brings 31
    // bytes back as sent, and a 32nd as a zero, which is refused.
    openWindowOn(kCp2112Bus);
    kernel->bus(kCp2112Bus).driver.repeatedStart = false;
    for (int count : {31, 32}) {
        SCOPED_TRACE(count);
        Kernel::Chip& c = chip(kCp2112Bus);
        c.memory[0x80] = std::uint8_t(count);
        std::fill(c.memory.begin() + 0x81, c.memory.begin() + 0x81 + count, 0x5A);
        ByteArray response(129, 0);
        std::int16_t n = 0, t = target;
        EXPECT_EQ(usb().ReadSMBusBlock_(0x40, response, n, t), count <= 31 ? 0 : kI2cAdapterCannot);
        EXPECT_EQ(ByteArray(response.begin(), response.begin() + n), ByteArray(n, 0x5A));
        EXPECT_EQ(n, count <= 31 ? count : 0);
    }
}

// An SMBus block write that a driver's own SMBus write does not take goes as plain I2C, or is
// refused before the bus where that does not take it either.
TEST_F(I2cDevTest, AnSmbusBlockWriteReachesTheDeviceOrIsRefusedBeforeTheBus) {
    for (int bus : kEveryKind) {
        for (int count : {24, 25, 31, 32}) {
            SCOPED_TRACE(testing::Message() << "bus " << bus << ", " << count << " bytes");
            openWindowOn(bus);
            // The CH341's driver sends 26 bytes at once: the command code, the count and 24.
            const bool carried = bus != kCh341Bus || count <= 24;
            const auto before = chip(bus).memory;
            ByteArray data = pattern(count, 9);
            EXPECT_EQ(usb().WriteSMBusBlock(0x40, data, std::int16_t(count), target),
                      carried ? 0 : kI2cAdapterCannot);
            const auto& memory = chip(bus).memory;
            if (carried) {
                EXPECT_EQ(memory[0x80], count);
                EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 0x81));
            } else {
                EXPECT_EQ(memory, before);
            }
            usb().CloseDevice();
        }
    }
}

TEST_F(I2cDevTest, ShortBlockReadsGiveTheCountTheDeviceReturned) {
    openWindowOn(kStubBus);
    Kernel::Chip& c = chip(kStubBus);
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
    // A device that claims more than an SMBus block holds breaks the protocol: the driver's EPROTO.
    c.memory[0x82] = 40;
    c.smbusBlocksWritten.insert(0x41);
    EXPECT_EQ(usb().ReadSMBusBlock(0x41, text, target), kI2cProtocolError);
    EXPECT_EQ(text, QString());
}

// The same trouble, as each driver reports it, reaches the user as the same code where the
// driver tells it apart; a device that does not answer leaves the adapter open.
TEST_F(I2cDevTest, EachDriversAnswerMeansWhatThatDriverMeansByIt) {
    const struct {
        int bus;
        Fault fault;  // None: no device answers at the address
        const char* meaning;
        int code;
    } cases[] = {
        {kStubBus, Fault::None, "i2c-stub: no chip there (ENODEV)", kI2cNoAcknowledge},
        {kI801Bus, Fault::None, "i801: the address not acknowledged (ENXIO)", kI2cNoAcknowledge},
        {kI801Bus, Fault::BusBusy, "i801: the host stayed busy (EBUSY)", kI2cBusBusy},
        {kI801Bus, Fault::ArbitrationLost, "i801: arbitration lost (EAGAIN)", kI2cArbitrationLost},
        {kI801Bus, Fault::Timeout, "i801: transaction time-out (ETIMEDOUT)", kI2cTimeout},
        {kTinyBus, Fault::None, "i2c-tiny-usb: the address not acknowledged (ENXIO)",
         kI2cNoAcknowledge},
        {kTinyBus, Fault::Timeout, "i2c-tiny-usb: any failed USB transfer (EIO)", kI2cBusError},
        {kCp2112Bus, Fault::None, "CP2112: a NAK, reported as a time-out (ETIMEDOUT)", kI2cTimeout},
        {kCp2112Bus, Fault::BusBusy, "CP2112: busy through its status requests (ETIMEDOUT)",
         kI2cTimeout},
        {kCp2112Bus, Fault::ArbitrationLost, "CP2112: any other error (EIO)", kI2cBusError},
        {kCp2112Bus, Fault::AdapterIdle, "CP2112: idle, the request not carried out (EAGAIN)",
         kI2cBusError},
        {kMcp2221Bus, Fault::None, "MCP2221: the address not acknowledged (ENXIO)",
         kI2cNoAcknowledge},
        {kMcp2221Bus, Fault::BusBusy, "MCP2221: its I2C engine busy (EAGAIN)", kI2cBusBusy},
        {kMcp2221Bus, Fault::Timeout, "MCP2221: time-out (ETIMEDOUT)", kI2cTimeout},
        {kFt260Bus, Fault::None, "FT260: every bus error (EIO)", kI2cBusError},
        {kFt260Bus, Fault::BusBusy, "FT260: every bus error (EIO)", kI2cBusError},
        {kFt260Bus, Fault::Timeout, "FT260: no answer in time (ETIMEDOUT)", kI2cTimeout},
        {kDiolanBus, Fault::None, "Diolan U2C: the address not acknowledged (ENXIO)",
         kI2cNoAcknowledge},
        {kDiolanBus, Fault::Timeout, "Diolan U2C: its time-out (ETIMEDOUT)", kI2cTimeout},
        {kDln2Bus, Fault::None, "DLN-2: every fault it reports (EREMOTEIO)", kI2cBusError},
        {kDln2Bus, Fault::Timeout, "DLN-2: no response in time (ETIMEDOUT)", kI2cTimeout},
        {kOsifBus, Fault::None, "OSIF: every failure (EREMOTEIO)", kI2cBusError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meaning);
        openWindowOn(c.bus);
        chip(c.bus).setWord(0x14, 0x0400);
        kernel->bus(c.bus).fault = c.fault;
        std::int16_t elsewhere = c.fault == Fault::None ? 0x60 : target, word = 7;
        EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, elsewhere), c.code);
        EXPECT_EQ(word, 7);
        EXPECT_EQ(usb().CheckForError(), c.code);
        EXPECT_EQ(usb().WriteSMBusWord_(0x14, 1, elsewhere), c.code);
        if (kernel->bus(c.bus).functionality & I2C_FUNC_I2C) {  // the plain-I2C way too
            std::int16_t n = 40;
            ByteArray response(257, 0);
            EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x14, n, response, elsewhere), c.code);
        }
        kernel->bus(c.bus).fault = Fault::None;
        EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);  // the adapter is still open
        EXPECT_EQ(word, 0x0400);
        usb().CloseDevice();
    }
}

TEST_F(I2cDevTest, OtherErrnosGiveTheCodeOfWhatTheyMean) {
    const struct {
        int error;
        const char* meaning;
        int code;
    } cases[] = {
        {EREMOTEIO, "a byte not acknowledged", kI2cNoAcknowledge},
        {EPROTO, "the device broke the protocol", kI2cProtocolError},
        {EBADMSG, "a wrong packet error code", kI2cProtocolError},
        {EOPNOTSUPP, "the driver refused what its functionality offers", kI2cDriverRefused},
        {ESHUTDOWN, "a suspended adapter, still in sysfs", kI2cBusError},
        {EINVAL, "anything else", kI2cOtherError},
        {EMSGSIZE, "anything else", kI2cOtherError},
    };
    openWindowOn(kTinyBus);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meaning);
        kernel->bus(kTinyBus).failWith = c.error;
        std::int16_t word = 7, n = 40;
        ByteArray response(257, 0);
        EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), c.code);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x14, n, response, target), c.code);
        kernel->bus(kTinyBus).failWith = 0;
        EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), 0);
    }
}

TEST_F(I2cDevTest, AnAddressAKernelDriverOwnsIsLeftAloneOnEveryWayAndTriedAgainNextTime) {
    openWindowOn(kTinyBus);
    kernel->bus(kTinyBus).driverClaimed.insert(kChip);
    std::int16_t word = 0, n = 40, writeCount = 1, readCount = 2, at = 0, size = 4;
    ByteArray data(40, 0);
    QString text;
    auto everyWay = [&](int code) {
        EXPECT_EQ(usb().ReadSMBusWord_(0x14, word, target), code);
        EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x14, n, data, target), code);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x14, n, text, target), code);
        EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x14, writeCount, readCount, data, text, target),
                  code);
        EXPECT_EQ(usb().I2CReadBlock(at, size, text, target), code);
    };
    const int transfers = kernel->ioctls[I2C_SMBUS] + kernel->ioctls[I2C_RDWR];
    everyWay(kI2cAddressBusy);
    EXPECT_EQ(kernel->ioctls[I2C_SMBUS] + kernel->ioctls[I2C_RDWR], transfers);
    kernel->bus(kTinyBus).driverClaimed.clear();  // the user unbound the driver
    everyWay(0);
}

TEST_F(I2cDevTest, AnUnplugClosesTheFileAtOnceAndTheAdapterIsFoundAgainWhenPluggedBackIn) {
    for (int bus : {kTinyBus, kCp2112Bus, kMcp2221Bus, kFt260Bus, kDiolanBus, kDln2Bus, kOsifBus,
                    kCh341Bus}) {
        SCOPED_TRACE(bus);
        useBus(QString());
        I2cDevAdapter lister(kernel, err);
        const QString name = listed(lister).filter(QStringLiteral("i2c-%1 ").arg(bus)).value(0);
        useBus(name);
        ASSERT_TRUE(usb().OpenFirstFreeDevice());
        chip(bus).setWord(0x15, 0x3070);
        std::int16_t word = 0;
        ASSERT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);

        // Whatever errno the driver gives, the bus has left sysfs: the file is let go, so that
        // the kernel can finish removing the adapter.
        kernel->unplug(bus);
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), kI2cUnplugged);
        EXPECT_TRUE(kernel->removalFinished(bus));
        EXPECT_EQ(kernel->openFiles(), 0);

        // From then on the answer needs nothing of the kernel.
        const int calls = kernel->calls, lookups = kernel->lookups;
        std::int16_t n = 40, elsewhere = 0x30;
        QString text;
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), kI2cUnplugged);
        EXPECT_EQ(usb().WriteSMBusWord_(0x15, 1, target), kI2cUnplugged);
        EXPECT_EQ(usb().CheckForError(), kI2cUnplugged);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x15, n, text, target), kI2cUnplugged);
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, elsewhere), kI2cUnplugged);
        EXPECT_EQ(kernel->calls, calls);
        EXPECT_EQ(kernel->lookups, lookups);
        usb().CloseDevice();

        // Plugged in again: a new bus number, which a fresh list finds.
        const int again = bus + 20;
        kernel->replug(bus, again);
        I2cDevAdapter control(kernel, err);
        const QStringList names = listed(control);
        ASSERT_EQ(names.filter(QStringLiteral("i2c-%1 ").arg(again)).size(), 1)
            << names.join('|').toStdString();
        EXPECT_TRUE(names.filter(QStringLiteral("i2c-%1 ").arg(bus)).isEmpty());
        useBus(names.filter(QStringLiteral("i2c-%1 ").arg(again)).value(0));
        ASSERT_TRUE(usb().OpenFirstFreeDevice());
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);
        EXPECT_EQ(word, 0x3070);
        usb().CloseDevice();
    }
}

// The USB core marks a device gone before it unbinds the device's drivers; meanwhile a bridge's
// transfers fail with ENODEV and sysfs still shows the bus. Unless the file goes then, the
// kernel's removal of the adapter waits for a transfer that may never come.
TEST_F(I2cDevTest, ABridgesEnodevIsAnUnplugWhileSysfsStillShowsTheBus) {
    for (int bus : {kCp2112Bus, kMcp2221Bus, kFt260Bus, kDiolanBus, kDln2Bus, kCh341Bus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        std::int16_t word = 0;
        ASSERT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);
        kernel->unplug(bus, /*sysfsLags=*/true);
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), kI2cUnplugged);
        EXPECT_TRUE(kernel->removalFinished(bus));
        const int calls = kernel->calls;
        std::int16_t n = 4;
        QString text;
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x15, n, text, target), kI2cUnplugged);
        EXPECT_EQ(kernel->calls, calls);
        usb().CloseDevice();
    }
}

TEST_F(I2cDevTest, AnUnplugOfABusOpenedByAPathSysfsDoesNotShowEndsWhenItsFileGoes) {
    Kernel::Bus& hidden = kernel->addHiddenBus("/dev/i2c-container", "cp2112");
    hidden.chips[kChip] = Kernel::registerChip();
    useBus(QStringLiteral("/dev/i2c-container"));
    ASSERT_TRUE(usb().OpenFirstFreeDevice());
    std::int16_t word = 0;
    ASSERT_EQ(usb().ReadSMBusWord_(0x15, word, target), 0);
    hidden.present = false;
    EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, target), kI2cUnplugged);
    EXPECT_EQ(kernel->openFiles(), 0);
}

TEST_F(I2cDevTest, TheTargetIsTheEightBitFormWithItsLowBitIgnored) {
    openWindowOn(kStubBus);
    chip(kStubBus).setWord(0x01, 0x0102);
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
    kernel->bus(kStubBus).chips[0x0B].memory[0x10] = 0x5A;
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
    openWindowOn(kTinyBus);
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
    for (int bus : {kStubBus, kTinyBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        auto callsFor = [&](auto&& transfer) {
            const int before = kernel->calls;
            transfer();
            return kernel->calls - before;
        };
        std::int16_t word = 0, other = 0x30, n = 20;
        QString text;
        EXPECT_EQ(callsFor([&] { usb().ReadSMBusWord_(0x14, word, target); }), 2);  // address first
        EXPECT_EQ(callsFor([&] {
                      for (int i = 0; i < 100; ++i)
                          usb().ReadSMBusWord_(std::uint8_t(i), word, target);
                  }),
                  100);
        EXPECT_EQ(callsFor([&] { usb().WriteSMBusWord_(0x14, 5, target); }), 1);
        EXPECT_EQ(callsFor([&] { usb().ReadI2CBlockOnSMB(0x00, n, text, target); }), 1);
        EXPECT_EQ(callsFor([&] { usb().ReadSMBusWord_(0x14, word, other); }), 2);
        // A plain I2C transfer carries its address, and still sets it when it changes.
        EXPECT_EQ(callsFor([&] { usb().ReadI2CBlockOnSMB(0x00, n, text, target); }), 2);
    }
}

TEST_F(I2cDevTest, SMBusBlocksAndTheBareCommand) {
    for (int bus : {kStubBus, kTinyBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        ByteArray three{0x01, 0x02, 0x03};
        EXPECT_EQ(usb().WriteSMBusBlock(0x40, three, 3, target), 0);
        // The wire carries the count before the data.
        EXPECT_EQ(chip(bus).word(0x40), 0x0103);
        EXPECT_EQ(chip(bus).word(0x41), 0x0302);
        QString text;
        EXPECT_EQ(usb().ReadSMBusBlock(0x40, text, target), 0);
        EXPECT_EQ(text, QStringLiteral("010203"));
        // Beyond 32 bytes: only as plain I2C, with its count byte.
        ByteArray many = pattern(40, 3);
        EXPECT_EQ(usb().WriteSMBusBlock(0x50, many, 40, target),
                  bus == kTinyBus ? 0 : kI2cAdapterCannot);
        if (bus == kTinyBus) {
            EXPECT_EQ(chip(bus).memory[0xA0], 40);
            EXPECT_EQ(chip(bus).memory[0xA1], many[0]);
        }
        // An SMBus block holds at least one byte: none is refused before the bus (i2c-stub
        // would answer EINVAL, the kernel's own SMBus on plain I2C would send it).
        const auto writes = kernel->ioctls;
        EXPECT_EQ(usb().WriteSMBusBlock(0x60, three, 0, target), kI2cBadArgument);
        EXPECT_EQ(kernel->ioctls, writes);

        chip(bus).pointer = 0;
        EXPECT_EQ(usb().WriteSMBusCommand(0x33, target), 0);
        EXPECT_EQ(chip(bus).pointer, 0x66u);
        EXPECT_EQ(usb().WriteSMBusCommand(0x33, 0x44), kI2cNoAcknowledge);
    }
}

TEST_F(I2cDevTest, WriteThenReadTakesTheSmbusEquivalentWhereOneExists) {
    struct Case {
        std::int16_t writeCount, readCount;
        // The text read on i2c-stub, i2c-tiny-usb and a CP2112; nullptr: not supported there.
        const char* expected[3];
    } cases[] = {
        // The word after the one written: an SMBus process call where the bus has one.
        {2, 2, {nullptr, "EFBE", "EFBE"}},
        // An I2C block read.
        {0, 4, {"1122EFBE", "1122EFBE", "1122EFBE"}},
        {1, 1, {nullptr, "22", "22"}},  // one byte written, the next read
        {3, 0, {nullptr, "", ""}},
    };
    const int buses[] = {kStubBus, kTinyBus, kCp2112Bus};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message()
                         << c.writeCount << " out, " << c.readCount << " in, bus " << buses[i]);
            openWindowOn(buses[i]);
            chip(buses[i]).setWord(0x20, 0x2211);
            chip(buses[i]).setWord(0x21, 0xBEEF);
            std::int16_t out = c.writeCount, in = c.readCount;
            ByteArray data{0x55, 0x66, 0x77};
            QString text = QStringLiteral(">");
            const char* expected = c.expected[i];
            EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x20, out, in, data, text, target),
                      expected ? 0 : kI2cAdapterCannot);
            EXPECT_EQ(text, QStringLiteral(">") + QString::fromLatin1(expected ? expected : ""));
            if (expected && c.writeCount >= 2) {
                EXPECT_EQ(chip(buses[i]).word(0x20), 0x6655);
            }
        }
    }
}

TEST_F(I2cDevTest, BlockReadWithoutCommandCode) {
    for (int bus : {kStubBus, kTinyBus}) {
        SCOPED_TRACE(bus);
        openWindowOn(bus);
        chip(bus).setWord(0x05, 0xA55A);
        for (std::int16_t want : {1, 2}) {
            chip(bus).pointer = 10;
            std::int16_t n = want;
            QString text;
            const bool carried = want == 1 || bus == kTinyBus;  // one byte: an SMBus receive byte
            EXPECT_EQ(usb().ReadI2CBlockNoCmdOnSMB(n, text, target),
                      carried ? 0 : kI2cAdapterCannot);
            EXPECT_EQ(text, carried ? QStringLiteral("5AA5").left(2 * want) : QString());
        }
    }
}

TEST_F(I2cDevTest, BlocksAtAWordAddressAndEepromBytes) {
    for (int bus : {kStubBus, kTinyBus}) {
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
                  bus == kTinyBus ? 0 : kI2cAdapterCannot);
        EXPECT_EQ(text, bus == kTinyBus ? QStringLiteral("DEADBEEF") : QString());
        // With the low address byte, 31 bytes fill an SMBus block.
        for (std::int16_t n : {31, 32, 40}) {
            SCOPED_TRACE(n);
            ByteArray many = pattern(n, n);
            size = n;
            const bool carried = bus == kTinyBus || n <= 31;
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

// The fake's own likeness to the kernel, which the tests above rely on.
TEST(FakeI2cKernel, RefusesRequestsPackedOtherwiseThanTheKernelTakesThem) {
    auto kernel = std::make_shared<Kernel>();
    kernel->addBus(1, "bus", onUsbInterface(1, 1), "i2c-tiny-usb").chips[kChip] =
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
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 1), 1);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 0), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 43), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 8193, 1), -EINVAL);
    EXPECT_EQ(rdwr(kChip, I2C_M_RECV_LEN, 2, 1), -EINVAL);
    EXPECT_EQ(rdwr(0xA0, I2C_M_RD, 2, 1), -EINVAL);       // the fake's guard: an 8-bit address
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 0, 1), -EOPNOTSUPP);  // its quirks: no read of no byte
    EXPECT_EQ(kernel->ioctl(fd, I2C_SLAVE, 0x80), -EINVAL);
    EXPECT_EQ(kernel->ioctl(fd, I2C_FUNCS, 0), -EFAULT);

    // No functionality check on I2C_SMBUS: a size the bus does not offer still goes out, here
    // built from plain I2C by the core, and the driver's answer comes back (i2c-tiny-usb reads
    // the count byte alone).
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_BLOCK_DATA, 0), 0);
    // No address check on I2C_RDWR: only I2C_SLAVE refuses an address a kernel driver owns.
    kernel->bus(1).driverClaimed.insert(kChip);
    EXPECT_EQ(rdwr(kChip, I2C_M_RD, 2, 1), 1);
    EXPECT_EQ(kernel->ioctl(fd, I2C_SLAVE, kChip), -EBUSY);

    // Unplugged: the descriptor stays valid and the removal waits for it.
    kernel->unplug(1);
    EXPECT_EQ(smbus(I2C_SMBUS_READ, I2C_SMBUS_WORD_DATA, 0), -EIO);
    EXPECT_EQ(kernel->open("/dev/i2c-1", 0), -ENOENT);
    EXPECT_TRUE(kernel->listFolder("/sys/class/i2c-dev").empty());
    EXPECT_FALSE(kernel->removalFinished(1));
    EXPECT_THROW(kernel->replug(1, 2), std::logic_error);
    kernel->close(fd);
    EXPECT_TRUE(kernel->removalFinished(1));
}

// i2c-stub answers for itself; what its functionality says is all it emulates.
TEST(FakeI2cKernel, ModelsI2cStubAsTheRealKernelStageLoadsIt) {
    auto kernel = std::make_shared<Kernel>();
    Kernel::Bus& stub = kernel->addBus(0, "SMBus stub driver", "/sys/devices/i2c-0", "i2c-stub");
    stub.chips[kChip] = Kernel::registerChip();
    EXPECT_EQ(stub.functionality & I2C_FUNC_I2C, 0u);
    const int fd = kernel->open("/dev/i2c-0", 0);
    ASSERT_EQ(kernel->ioctl(fd, I2C_SLAVE, 0x30), 0);
    i2c_smbus_data data{};
    i2c_smbus_ioctl_data request{I2C_SMBUS_READ, 0, I2C_SMBUS_WORD_DATA, &data};
    EXPECT_EQ(kernel->ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)), -ENODEV);
    ASSERT_EQ(kernel->ioctl(fd, I2C_SLAVE, kChip), 0);
    request = {I2C_SMBUS_WRITE, 0, I2C_SMBUS_BLOCK_DATA, &data};
    EXPECT_EQ(kernel->ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)), -EINVAL);
    request = {I2C_SMBUS_READ, 0, I2C_SMBUS_BLOCK_DATA, &data};
    EXPECT_EQ(kernel->ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)),
              -EOPNOTSUPP);  // no block written there before
    std::uint8_t buf[1] = {};
    i2c_msg msg{kChip, I2C_M_RD, 1, buf};
    i2c_rdwr_ioctl_data rdwr{&msg, 1};
    EXPECT_EQ(kernel->ioctl(fd, I2C_RDWR, reinterpret_cast<unsigned long>(&rdwr)), -EOPNOTSUPP);
    kernel->close(fd);
}

// The bridges' own transfers as their drivers carry them, faults included: the tests above rely
// on the fake being no kinder than the drivers.
TEST(FakeI2cKernel, CarriesEachBridgesOwnSmbusBlocksAsItsDriverDoes) {
    const struct {
        std::string driver;
        int count;   // the block the device holds
        int given;   // the count the driver gives
        int asSent;  // of the bytes it gives, the leading ones the device sent; the rest are 0
    } cases[] = {
        {"cp2112", 3, 3, 3},
        {"cp2112", 32, 32, 31},     // 32 bytes read, the count byte among them
        {"ft260", 3, 3, 0},         // the count byte alone
        {"mcp2221", 3, 0, 0},       // the read never issued
        {"i2c-tiny-usb", 3, 3, 0},  // the kernel's block read: I2C_M_RECV_LEN not honoured
        {"dln2-i2c", 3, 3, 0},
        {Kernel::kOsifDriver, 3, 3, 0},
        {"i2c-diolan-u2c", 32, 32, 32},  // I2C_M_RECV_LEN honoured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver + ", " + std::to_string(c.count));
        auto kernel = std::make_shared<Kernel>();
        Kernel::Chip& chip = kernel->addBus(1, "bus", onUsbInterface(1, 1), c.driver).chips[kChip] =
            Kernel::registerChip();
        chip.memory[0x80] = std::uint8_t(c.count);
        std::iota(chip.memory.begin() + 0x81, chip.memory.begin() + 0x81 + c.count,
                  std::uint8_t(0xA0));
        const int fd = kernel->open("/dev/i2c-1", 0);
        ASSERT_EQ(kernel->ioctl(fd, I2C_SLAVE, kChip), 0);
        i2c_smbus_data data{};
        i2c_smbus_ioctl_data request{I2C_SMBUS_READ, 0x40, I2C_SMBUS_BLOCK_DATA, &data};
        ASSERT_EQ(kernel->ioctl(fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)), 0);
        EXPECT_EQ(data.block[0], c.given);
        for (int i = 1; i <= c.given; ++i)
            EXPECT_EQ(data.block[i], i <= c.asSent ? 0xA0 + i - 1 : 0) << i;
        kernel->close(fd);
    }

    auto kernel = std::make_shared<Kernel>();
    kernel->addBus(1, "mcp", onUsbInterface(1, 1), "mcp2221").chips[kChip] = Kernel::registerChip();
    kernel->addBus(2, "cp", onUsbInterface(2, 2), "cp2112").chips[kChip] = Kernel::registerChip();
    kernel->addBus(3, "diolan", onUsbInterface(3, 3), "i2c-diolan-u2c").chips[kChip] =
        Kernel::registerChip();
    auto onBus = [&](int bus) {
        const int fd = kernel->open(Kernel::devPath(bus), 0);
        EXPECT_EQ(kernel->ioctl(fd, I2C_SLAVE, kChip), 0);
        return fd;
    };
    // mcp_smbus_write takes at most 32 bytes after the command: a block of 31 and its count.
    const int mcp = onBus(1);
    for (int count : {31, 32}) {
        i2c_smbus_data data{};
        data.block[0] = std::uint8_t(count);
        i2c_smbus_ioctl_data request{I2C_SMBUS_WRITE, 0x40, I2C_SMBUS_BLOCK_DATA, &data};
        EXPECT_EQ(kernel->ioctl(mcp, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)),
                  count == 31 ? 0 : -EINVAL);
    }
    // cp2112_i2c_write_req takes a write's length as one byte: 256 bytes go as none.
    const int cp = onBus(2);
    std::vector<std::uint8_t> bytes(256, 0x77);
    i2c_msg write{kChip, 0, 256, bytes.data()};
    i2c_rdwr_ioctl_data rdwr{&write, 1};
    EXPECT_EQ(kernel->ioctl(cp, I2C_RDWR, reinterpret_cast<unsigned long>(&rdwr)), 1);
    EXPECT_EQ(kernel->bus(2).chips.at(kChip).memory, Kernel::registerChip().memory);
    // diolan_usb_xfer refuses a block count of 0 or beyond 32.
    const int diolan = onBus(3);
    for (std::uint8_t count : {0, 33}) {
        kernel->bus(3).chips.at(kChip).memory[0x80] = count;
        i2c_smbus_data data{};
        i2c_smbus_ioctl_data request{I2C_SMBUS_READ, 0x40, I2C_SMBUS_BLOCK_DATA, &data};
        EXPECT_EQ(kernel->ioctl(diolan, I2C_SMBUS, reinterpret_cast<unsigned long>(&request)),
                  -EPROTO);
    }
    // ch341_i2c_transfer looks at no acknowledge: nothing at 0x30, and the read succeeds.
    kernel->addBus(4, "ch341", onUsbInterface(4, 4), "i2c-ch341-usb");
    const int ch341 = kernel->open(Kernel::devPath(4), 0);
    std::uint8_t in[2] = {};
    i2c_msg read{0x30, I2C_M_RD, 2, in};
    rdwr = {&read, 1};
    EXPECT_EQ(kernel->ioctl(ch341, I2C_RDWR, reinterpret_cast<unsigned long>(&rdwr)), 1);
    EXPECT_EQ(in[0] & in[1], 0xFF);
    for (int fd : {mcp, cp, diolan, ch341}) kernel->close(fd);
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
