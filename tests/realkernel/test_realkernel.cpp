// The i2c-dev control on a real Linux kernel, beside i2c-tools on the same bus. Runs only inside
// the guest that tests/realkernel/run.sh boots: /dev/i2c-0 is i2c-stub's bus, with chips at 0x12
// (the charger, target 36), 0x0B (the block operations' target 0x16/0x17) and 0x50 (an EEPROM,
// target 0xA0); at24 is loaded but bound to nothing until a test binds it. i2c-stub speaks SMBus
// alone, so every plain-I2C path is refused here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <cstdint>
#include <functional>
#include <sstream>

#include "adapter/AdapterChoice.h"
#include "adapter/AdapterCodes.h"
#include "adapter/AdapterLink.h"
#include "adapter/frmUSB.h"
#include "app/Application.h"
#include "support/Form1Fixture.h"
#include "support/RegisterControls.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"

namespace {

using namespace adaptercodes;

// The i2c-dev node of i2c-stub's bus: the link opens it, and openOnTheBus counts descriptors whose
// link target is exactly this path.
const QString kBus = QStringLiteral("/dev/i2c-0");
// The sysfs folder of bus 0, ending in a separator so BoundEeprom can append new_device and
// delete_device to it.
const QString kSysBus = QStringLiteral("/sys/bus/i2c/devices/i2c-0/");
// The limit for each wait on an outside process: its start, its end, and the end after a kill.
constexpr int kToolTimeoutMs = 20000;

QString textOf(const QString& path) {
    // An unreadable file gives a marker naming the path instead of an empty string, so the
    // bus-name assertion shows where it looked.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The bus this program may write to: i2c-stub's, never a machine's own SMBus with its memory
// modules' EEPROMs at 0x50.
QString busName() { return textOf(QStringLiteral("/sys/class/i2c-dev/i2c-0/name")); }

struct ToolRun {
    int exit = -1;  // -1: did not start or did not end in time
    QString out, err;
};

// Starts a program and waits for it. If it does not start, exit stays -1 and err holds Qt's
// reason. If it overruns, it is killed and also gives -1. If it crashes, exit is -1 but its output
// is still collected.
ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(kToolTimeoutMs)) {
        r.err = p.errorString();
        return r;
    }
    if (!p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        p.waitForFinished(kToolTimeoutMs);
        r.err = QStringLiteral("did not end within %1 ms").arg(kToolTimeoutMs);
        return r;
    }
    // A crashed process has no meaningful exit code, so it is treated as a failure in the same way
    // as the other cases.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// Hex with a 0x prefix and at least two lower-case digits, as i2c-tools takes it: 18 gives 0x12,
// 0x41a0 stays four digits because the width is only a minimum.
QString hex(int value) { return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')); }

// i2c-tools on bus 0 without questions: i2cset DEVICE ARGS..., i2cget DEVICE ARGS...
ToolRun i2cset(int device, const QStringList& args) {
    // -y skips i2c-tools' confirmation question, 0 is the bus number of /dev/i2c-0, and the chip
    // address follows in hex.
    return run(QStringLiteral("i2cset"), QStringList{"-y", "0", hex(device)} + args);
}
ToolRun i2cget(int device, const QStringList& args) {
    return run(QStringLiteral("i2cget"), QStringList{"-y", "0", hex(device)} + args);
}

// Widens each byte to int so written data compares directly with the numbers toolRead returns.
std::vector<int> toNumbers(const ByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// i2c-tools writes, which must work.
void toolSet(int device, const QStringList& args) {
    const ToolRun r = i2cset(device, args);
    EXPECT_EQ(r.exit, 0) << "i2cset " << hex(device).toStdString() << ' '
                         << args.join(u' ').toStdString() << ": " << r.err.toStdString();
}
// What i2c-tools reads, which must work: every "0x.." number i2cget printed, in order (-1 for a
// word that is none).
std::vector<int> toolRead(int device, const QStringList& args) {
    const ToolRun r = i2cget(device, args);
    EXPECT_EQ(r.exit, 0) << "i2cget " << hex(device).toStdString() << ' '
                         << args.join(u' ').toStdString() << ": " << r.err.toStdString();
    std::vector<int> out;
    for (const QString& word : r.out.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        // A word without the 0x prefix, or not hex after it, becomes -1, so stray output shows up
        // as a mismatch instead of being dropped: "0xab" gives 171.
        const int n = word.startsWith(QStringLiteral("0x")) ? word.mid(2).toInt(&ok, 16) : -1;
        out.push_back(ok ? n : -1);
    }
    return out;
}
int toolWord(int device, int command) {
    const auto n = toolRead(device, {hex(command), "w"});
    // A word or byte read prints exactly one number; nothing or several give -1, which matches no
    // register value.
    return n.size() == 1 ? n[0] : -1;
}
int toolByte(int device, int command) {
    const auto n = toolRead(device, {hex(command), "b"});
    return n.size() == 1 ? n[0] : -1;
}
std::vector<int> toolI2cBlock(int device, int command, int count) {
    // Mode i with a count is an I2C block read of that many bytes; mode s below is an SMBus block
    // read, whose length comes from the chip.
    return toolRead(device, {hex(command), "i", QString::number(count)});
}
std::vector<int> toolSMBusBlock(int device, int command) {
    return toolRead(device, {hex(command), "s"});
}
// A receive byte: no command code.
std::vector<int> toolReceiveByte(int device) { return toolRead(device, {}); }

ByteArray pattern(int n, int seed) {
    ByteArray bytes(std::size_t(n), 0);
    // Byte i is seed + 37*i truncated to 8 bits, so neighbouring bytes differ and different seeds
    // give different blocks: pattern(3, 5) is 5, 42, 79.
    for (int i = 0; i < n; ++i) bytes[std::size_t(i)] = std::uint8_t(seed + 37 * i);
    return bytes;
}
QStringList hexWords(const ByteArray& bytes) {
    QStringList words;
    for (auto b : bytes) words << hex(b);
    return words;
}
QString hexText(const ByteArray& bytes) {
    QString text;
    // Upper-case hex pairs with no separator, the text form the block reads produce: bytes 0x0a,
    // 0xff give "0AFF".
    for (auto b : bytes) text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// How many descriptors of process `pid` ("self" for this one) are open on the bus.
int openOnTheBus(const QString& pid) {
    // Each entry in /proc/PID/fd is a link to what that descriptor has open; QDir::System is
    // needed to list links to device nodes, which are neither plain files nor folders.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int n = 0;
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == kBus) ++n;
    return n;
}

class RealKernel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stops before any write unless bus 0's sysfs name is i2c-stub's, because the tests write
        // freely to whatever answers at 0x12, 0x0B and 0x50.
        ASSERT_EQ(busName(), QStringLiteral("SMBus stub driver"))
            << "these tests write to /dev/i2c-0 and run only on the i2c-stub bus of the guest "
               "that tests/realkernel/run.sh boots";
        // err holds what chooseAdapterControl reported while the fixture was being built. TearDown
        // closes the device, so each test opens the bus again from scratch.
        ASSERT_TRUE(usb().OpenFirstFreeDevice()) << err.str();
    }
    void TearDown() override { usb().CloseDevice(); }

    // Every transfer in these tests goes through the frmUSB that the chosen AdapterLink holds.
    frmUSB& usb() { return link.usb(); }

    std::ostringstream err;
    // The program's own choice for --adapter /dev/i2c-0.
    AdapterLink link{chooseAdapterControl(AdapterOptions{false, kBus}, err, linuxI2cDevSystem())};
    // Targets are 8-bit addresses, the 7-bit chip address shifted left: 36 is 0x12 shifted, 0x16
    // is 0x0B shifted, and the EEPROM's 0xA0 is 0x50 shifted.
    std::int16_t charger = 36;        // the device at 0x12
    std::int16_t blockTarget = 0x16;  // the device at 0x0B
};

TEST_F(RealKernel, RegisterWordsMatchI2cToolsBothWays) {
    const struct {
        std::uint8_t command;
        std::uint16_t word;
    } cases[] = {{0x00, 0x0000}, {0x12, 0x0001}, {0x14, 0x7FFF},
                 {0x3F, 0x8000}, {0x80, 0xF902}, {0xFF, 0xFFFF}};
    // The cases include 0x7FFF and 0x8000 on either side of the sign bit, and all ones, because
    // the int16_t forms carry the word as a signed value.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "register " << int(c.command) << ", word " << c.word);
        // i2c-tools writes, the window reads: the word and its two bytes.
        toolSet(0x12, {hex(c.command), hex(c.word), "w"});
        std::int16_t word = 0;
        // ReadSMBusWord_ returns the whole word as int16_t; ReadSMBusWord below splits it into its
        // high and low byte.
        EXPECT_EQ(usb().ReadSMBusWord_(c.command, word, charger), 0);
        EXPECT_EQ(std::uint16_t(word), c.word);
        std::uint8_t high = 0, low = 0;
        EXPECT_EQ(usb().ReadSMBusWord(c.command, high, low, charger), 0);
        EXPECT_EQ(high, c.word >> 8);
        EXPECT_EQ(low, c.word & 0xFF);

        // The window writes, i2c-tools reads.
        const auto other = std::uint16_t(~c.word);
        // The complement differs from c.word in every bit, so a write that did nothing would fail
        // the i2c-tools read that follows.
        EXPECT_EQ(usb().WriteSMBusWord_(c.command, std::int16_t(other), charger), 0);
        EXPECT_EQ(toolWord(0x12, c.command), other);
        EXPECT_EQ(usb().WriteSMBusWord(c.command, c.word >> 8, c.word & 0xFF, charger), 0);
        EXPECT_EQ(toolWord(0x12, c.command), c.word);
    }
    // CheckForError gives the code of the most recent transfer; 0 after the loop means the last
    // transfer left no error.
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(RealKernel, BytesAndEepromBytesMatchI2cToolsBothWays) {
    // The EEPROM at 0xA0 (the device at 0x50).
    std::int16_t at = 0x10, value = 0x55, read = 0;
    // The EEPROM calls take no target: they reach the chip at 0x50, offset at, as i2c-tools
    // confirms.
    EXPECT_EQ(usb().EEWriteByte(at, value), 0);
    EXPECT_EQ(toolByte(0x50, 0x10), 0x55);
    toolSet(0x50, {"0x11", "0xaa", "b"});
    at = 0x11;
    EXPECT_EQ(usb().EEReadByte(at, value, read), 0);
    EXPECT_EQ(read, 0xAA);
    // Any device address, its read/write bit ignored.
    EXPECT_EQ(usb().EEWrite(0xA1, 0xFF, 0x01), 0);
    EXPECT_EQ(toolByte(0x50, 0xFF), 0x01);
    EXPECT_EQ(usb().EERead(0xA0, 0xFF, read), 0);
    EXPECT_EQ(read, 0x01);

    // Bytes at the charger.
    at = 0x20;
    value = 0x5A;
    EXPECT_EQ(usb().I2CWriteByte(at, value, charger), 0);
    EXPECT_EQ(toolByte(0x12, 0x20), 0x5A);
    toolSet(0x12, {"0x21", "0xa5", "b"});
    at = 0x21;
    EXPECT_EQ(usb().I2CReadByte(at, read, charger), 0);
    EXPECT_EQ(read, 0xA5);
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(RealKernel, I2cBlocksMatchI2cToolsBothWays) {
    // 1 and 32 are the smallest and largest I2C block the bus carries (33 is refused in a later
    // test); 2 and 31 sit just inside those limits.
    for (int count : {1, 2, 31, 32}) {
        SCOPED_TRACE(count);
        // The window writes, i2c-tools reads.
        ByteArray data = pattern(count, count);
        std::int16_t n = std::int16_t(count);
        EXPECT_EQ(usb().WriteI2CBlockOnSMB(0x40, n, data, blockTarget), 0);
        EXPECT_EQ(toolI2cBlock(0x0B, 0x40, count), toNumbers(data));

        // i2c-tools writes, the window reads it in each form.
        const ByteArray other = pattern(count, 200 + count);
        // The I2C block write in i2c-tools: command 0x80, the bytes in hex, then mode i.
        toolSet(0x0B, QStringList{hex(0x80)} + hexWords(other) + QStringList{"i"});
        n = std::int16_t(count);
        QString text = QStringLiteral("stale");
        // ReadI2CBlockOnSMB replaces "stale" with the hex of the bytes and leaves the number read
        // in n.
        EXPECT_EQ(usb().ReadI2CBlockOnSMB(0x80, n, text, blockTarget), 0);
        EXPECT_EQ(n, count);
        EXPECT_EQ(text, hexText(other));
        n = std::int16_t(count);
        // Only the first count bytes are compared; the rest of the 257 are not looked at.
        ByteArray raw(257, 0);
        EXPECT_EQ(usb().ReadI2CBlockOnSMB_(0x80, n, raw), 0);  // the default target, 0x17
        EXPECT_EQ(ByteArray(raw.begin(), raw.begin() + count), other);
        std::int16_t out = 0, in = std::int16_t(count);
        ByteArray none;
        text = QStringLiteral(">");
        // With out at 0 and no bytes to send, this is a plain read. Its hex is appended after the
        // ">" already in text, whereas ReadI2CBlockOnSMB replaced "stale".
        EXPECT_EQ(usb().WriteReadI2CBlockOnSMB(0x80, out, in, none, text, blockTarget), 0);
        EXPECT_EQ(text, QStringLiteral(">") + hexText(other));
    }
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(RealKernel, SmbusBlocksMatchI2cToolsBothWays) {
    for (int count : {1, 3, 32}) {
        SCOPED_TRACE(count);
        ByteArray data = pattern(count, 5 + count);
        // WriteSMBusBlock takes the byte count separately from the buffer.
        EXPECT_EQ(usb().WriteSMBusBlock(0x50, data, std::int16_t(count), blockTarget), 0);
        EXPECT_EQ(toolSMBusBlock(0x0B, 0x50), toNumbers(data));

        const ByteArray other = pattern(count, 100 + count);
        toolSet(0x0B, QStringList{hex(0x51)} + hexWords(other) + QStringList{"s"});
        QString text = QStringLiteral("stale");
        EXPECT_EQ(usb().ReadSMBusBlock(0x51, text, blockTarget), 0);
        EXPECT_EQ(text, hexText(other));
        ByteArray raw(64, 0);
        std::int16_t n = 0;
        // ReadSMBusBlock_ sets n to the count the chip sent. ASSERT stops the test there so the
        // slice below is never taken with a wrong count.
        EXPECT_EQ(usb().ReadSMBusBlock_(0x51, raw, n, blockTarget), 0);
        ASSERT_EQ(n, count);
        EXPECT_EQ(ByteArray(raw.begin(), raw.begin() + count), other);
    }
    EXPECT_EQ(usb().CheckForError(), 0);
}

TEST_F(RealKernel, TheBareCommandAndAByteWithoutCommandMatchI2cTools) {
    // i2c-stub keeps a pointer that a send byte sets and a receive byte reads and advances.
    toolSet(0x12, {"0x30", "0xab", "b"});
    toolSet(0x12, {"0x31", "0xcd", "b"});
    // WriteSMBusCommand sends only the command byte, which moves i2c-stub's pointer to 0x30, so
    // the next receive byte gets 0xab.
    EXPECT_EQ(usb().WriteSMBusCommand(0x30, charger), 0);
    EXPECT_EQ(toolReceiveByte(0x12), std::vector<int>{0xAB});

    // An i2cset with only a command byte is a send byte, moving the pointer to 0x31; a one-byte
    // read without a command then gets 0xcd.
    toolSet(0x12, {"0x31"});
    std::int16_t n = 1;
    QString text = QStringLiteral(">");
    EXPECT_EQ(usb().ReadI2CBlockNoCmdOnSMB(n, text, charger), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(text, QStringLiteral(">CD"));
}

TEST_F(RealKernel, AMissingChipGivesNoAcknowledgeAndTheChipAnswersRightAfter) {
    // A known word in the charger's register 0x15 lets each case show that the bus still reaches
    // the charger right after a failed transfer.
    toolSet(0x12, {"0x15", "0x41a0", "w"});
    const ToolRun none = i2cget(0x30, {"0x15", "w"});
    // i2c-tools is checked first, so a stray chip at 0x30 would show up here and not as a failure
    // of the program's own code.
    EXPECT_NE(none.exit, 0) << "i2c-tools finds no chip at 0x30 either";
    const struct {
        const char* what;
        std::function<int()> transfer;
    } cases[] = {{"word read",
                  [&] {
                      // Target 0x60 is the 7-bit 0x30, where no chip sits; the write case uses
                      // 0x61, the same address with the read bit set.
                      std::int16_t word = 0, target = 0x60;
                      return usb().ReadSMBusWord_(0x15, word, target);
                  }},
                 {"word write", [&] { return usb().WriteSMBusWord_(0x15, 1, 0x61); }},
                 {"I2C block read",
                  [&] {
                      std::int16_t n = 4, target = 0x60;
                      QString text;
                      return usb().ReadI2CBlockOnSMB(0x15, n, text, target);
                  }},
                 {"EEPROM byte", [&] {
                      std::int16_t read = 0;
                      // 0xA4 is the 7-bit 0x52, where no chip sits.
                      return usb().EERead(0xA4, 0x00, read);
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The missing acknowledge is returned and kept for CheckForError; the charger read that
        // follows succeeds and clears it back to 0.
        EXPECT_EQ(c.transfer(), kI2cNoAcknowledge);
        EXPECT_EQ(usb().CheckForError(), kI2cNoAcknowledge);
        std::int16_t word = 0;
        EXPECT_EQ(usb().ReadSMBusWord_(0x15, word, charger), 0);
        EXPECT_EQ(word, 0x41A0);
        EXPECT_EQ(usb().CheckForError(), 0);
    }
}

// at24 bound to the EEPROM at 0x50 for the scope, as a machine whose kernel found it would have it.
class BoundEeprom {
  public:
    // Registers a 24c02 at 0x50 through new_device and waits up to 10 s, in 50 ms steps, for its
    // driver link to appear. A timeout is not reported here; the test's check on the link catches
    // it.
    BoundEeprom() {
        write(QStringLiteral("new_device"), "24c02 0x50");
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(driver()) && t.elapsed() < 10000) QThread::msleep(50);
    }
    // delete_device removes the device again so the address is free for the code after the scope
    // and for later tests.
    ~BoundEeprom() { write(QStringLiteral("delete_device"), "0x50"); }
    // Copying is deleted: a copy would send delete_device a second time when it is destroyed.
    BoundEeprom(const BoundEeprom&) = delete;
    BoundEeprom& operator=(const BoundEeprom&) = delete;

    static QString driver() { return QStringLiteral("/sys/bus/i2c/devices/0-0050/driver"); }

  private:
    static void write(const QString& file, const char* line) {
        QFile f(kSysBus + file);
        // ASSERT inside this void helper only returns from the helper; the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
        EXPECT_GT(f.write(line), 0) << f.errorString().toStdString();
    }
};

TEST_F(RealKernel, AnAddressTheEepromDriverOwnsIsLeftAloneUntilTheDriverGoes) {
    // 0x3c is written while no driver owns the address; the sysfs read further down checks that
    // this byte is still there.
    toolSet(0x50, {"0x00", "0x3c", "b"});
    std::int16_t word = 0, read = 0, at = 0, value = 0x77;
    ASSERT_EQ(usb().ReadSMBusWord_(0x00, word, charger), 0);  // the address set is 0x12 now
    {
        BoundEeprom bound;
        ASSERT_EQ(QFileInfo(BoundEeprom::driver()).symLinkTarget().section(u'/', -1),
                  QStringLiteral("at24"));
        const ToolRun tool = i2cget(0x50, {"0x00", "b"});
        EXPECT_NE(tool.exit, 0);
        EXPECT_TRUE(tool.err.contains(QStringLiteral("busy"))) << tool.err.toStdString();

        // Both the read and the write are refused with kI2cAddressBusy, matching i2c-tools'
        // "busy", while at24 owns 0x50.
        EXPECT_EQ(usb().EEReadByte(at, value, read), kI2cAddressBusy);
        EXPECT_EQ(usb().EEWriteByte(at, value), kI2cAddressBusy);
        EXPECT_EQ(usb().CheckForError(), kI2cAddressBusy);
        // The driver's own view of the EEPROM: nothing of ours reached it.
        QFile eeprom(QStringLiteral("/sys/bus/i2c/devices/0-0050/eeprom"));
        ASSERT_TRUE(eeprom.open(QIODevice::ReadOnly));
        // The first byte as at24 reads it is still 0x3c, so the refused write of 0x77 never
        // reached the chip.
        EXPECT_EQ(eeprom.read(1), QByteArray(1, char(0x3C)));
        // The other chips are not in the driver's way.
        EXPECT_EQ(usb().ReadSMBusWord_(0x00, word, charger), 0);
    }
    // The destructor has run; once the driver link is gone, the address answers again with the
    // byte from before.
    ASSERT_FALSE(QFileInfo::exists(BoundEeprom::driver()));
    EXPECT_EQ(usb().EEReadByte(at, value, read), 0);
    EXPECT_EQ(read, 0x3C);
}

TEST_F(RealKernel, WhatTheBusCannotCarryIsRefusedBeforeAnythingIsSent) {
    // Fills the 32 bytes from 0xC0 with a known pattern. The check after the loop that they are
    // unchanged shows that none of the refused transfers sent anything.
    toolSet(0x0B, QStringList{"0xc0"} + hexWords(pattern(32, 9)) + QStringList{"i"});
    const std::vector<int> before = toolI2cBlock(0x0B, 0xC0, 32);
    const struct {
        const char* what;
        int code;
        std::function<int()> transfer;
    } cases[] = {
        {"an SMBus block of no bytes", kI2cBadArgument,
         [&] {
             // A count of zero is refused as a bad argument even though the buffer holds four
             // bytes.
             ByteArray none(4, 0);
             return usb().WriteSMBusBlock(0xC0, none, 0, blockTarget);
         }},
        {"an SMBus block of 33 bytes", kI2cAdapterCannot,
         [&] {
             // 33 is one byte more than an SMBus block carries, so it is refused as beyond the
             // adapter instead of being cut short.
             ByteArray many = pattern(33, 1);
             return usb().WriteSMBusBlock(0xC0, many, 33, blockTarget);
         }},
        {"an I2C block write of 33 bytes", kI2cAdapterCannot,
         [&] {
             ByteArray many = pattern(33, 1);
             std::int16_t n = 33;
             return usb().WriteI2CBlockOnSMB(0xC0, n, many, blockTarget);
         }},
        {"an I2C block read of 33 bytes", kI2cAdapterCannot,
         [&] {
             std::int16_t n = 33;
             QString text;
             return usb().ReadI2CBlockOnSMB(0xC0, n, text, blockTarget);
         }},
        {"two bytes out and two back (a process call, which i2c-stub lacks)", kI2cAdapterCannot,
         [&] {
             std::int16_t out = 2, in = 2;
             ByteArray two{1, 2};
             QString text;
             return usb().WriteReadI2CBlockOnSMB(0xC0, out, in, two, text, blockTarget);
         }},
        {"two bytes without a command code", kI2cAdapterCannot,
         [&] {
             std::int16_t n = 2;
             QString text;
             return usb().ReadI2CBlockNoCmdOnSMB(n, text, blockTarget);
         }},
        {"a block read at a 16-bit word address", kI2cAdapterCannot,
         [&] {
             // A 16-bit word address needs two address bytes before the data, which i2c-stub,
             // speaking SMBus alone, cannot carry.
             std::int16_t at = 0x00C0, n = 4;
             QString text;
             return usb().I2CReadBlock(at, n, text, blockTarget);
         }},
        {"a block of 32 bytes at a 16-bit word address", kI2cAdapterCannot,
         [&] {
             std::int16_t at = 0x00C0, n = 32;
             ByteArray many = pattern(32, 1);
             return usb().I2CWriteBlock(at, n, many, blockTarget);
         }},
        {"a target beyond 255", kI2cBadTarget,
         [&] { return usb().WriteSMBusWord_(0xC0, 1, 0x116); }},
        {"I2C power, which only the UA3310/UA3320 has", kI2cNotSupported,
         [&] {
             std::uint8_t on = 1;
             return usb().I2CPower(on);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case returns its code, and the same code is kept for CheckForError.
        EXPECT_EQ(c.transfer(), c.code);
        EXPECT_EQ(usb().CheckForError(), c.code);
    }
    EXPECT_EQ(toolI2cBlock(0x0B, 0xC0, 32), before);
    // A block i2c-stub never had written is one its driver refuses when it is asked.
    QString text = QStringLiteral("stale");
    // 0xC8 was never written as an SMBus block, so the kernel refuses the read. The result is
    // kI2cDriverRefused, and text is emptied rather than left as "stale".
    EXPECT_EQ(usb().ReadSMBusBlock(0xC8, text, blockTarget), kI2cDriverRefused);
    EXPECT_EQ(text, QString());
    const ToolRun refused = i2cget(0x0B, {"0xc8", "s"});
    EXPECT_NE(refused.exit, 0);
}

// The program's own wiring for --adapter /dev/i2c-0: the main window reads and writes the chip,
// and says what went wrong at an address with no chip.
TEST_F(RealKernel, TheMainWindowReadsAndWritesTheChipThroughTheBus) {
    const struct {
        int command;
        int word;
    } words[] = {{0x12, 0x1234}, {0x14, 0x0FC0}, {0x15, 0x41A0},
                 {0x3F, 0x0800}, {0xFE, 0x0040}, {0xFF, 0x5830}};
    for (const auto& w : words) toolSet(0x12, {hex(w.command), hex(w.word), "w"});
    // Counted before the Application starts, so the +1 below is the window's own descriptor,
    // alongside the one the fixture already holds.
    const int openBefore = openOnTheBus(QStringLiteral("self"));

    std::ostringstream lines;
    Application app(AdapterOptions{false, kBus}, lines);
    ScriptedPlatform machine;
    machine.folder = QStringLiteral(TZ_PROGRAM_DIR);  // "Registers.txt" and "tz58306.ini"
    // ScriptedDialogs answers input boxes from inputAnswers and records messages instead of
    // showing them.
    ScriptedDialogs dlg;
    app.start();
    QPointer<Form1> main;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form1*>(w)) main = f;
    ASSERT_FALSE(main.isNull());
    EXPECT_EQ(openOnTheBus(QStringLiteral("self")), openBefore + 1);

    ui(*main).mnuReadAll->trigger();
    const auto rows = rowsOf(*main);
    ASSERT_EQ(rows.size(), std::size(words));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(hexBox(*rows[i])->text(), QString::number(words[i].word, 16).toUpper()) << i;

    // Bit 0 of the first row, then its Write button.
    QTest::mouseClick(bitButton(*rows[0], 0), Qt::LeftButton);
    // Clicking bit 0 turned 0x1234 into 0x1235; Write sends the word, and i2c-tools reads it back
    // from the chip.
    QTest::mouseClick(writeButton(*rows[0]), Qt::LeftButton);
    EXPECT_EQ(toolWord(0x12, 0x12), 0x1235);
    // gtest evaluates the streamed message only when the check fails, so shown[0] is read only
    // when the list is not empty.
    EXPECT_TRUE(dlg.shown.empty()) << dlg.shown[0].text.toStdString();

    // An SMBus address with no chip behind it, then the charger's again.
    dlg.inputAnswers = {QStringLiteral("0x60"), QStringLiteral("0x24")};
    // The first answer, 0x60, points the window at an address with no chip, so the Read shows
    // exactly one message with the error code.
    ui(*main).mnuSMBAddr->trigger();
    QTest::mouseClick(readButton(*rows[0]), Qt::LeftButton);
    const auto shown = dlg.messages();
    EXPECT_EQ(QStringList(shown.begin(), shown.end()).join(u'|').toStdString(), "Read ERROR 3006");
    dlg.clear();
    // The second answer, 0x24, is the charger's 36 again; the read shows the word written above
    // and no message.
    ui(*main).mnuSMBAddr->trigger();
    QTest::mouseClick(readButton(*rows[0]), Qt::LeftButton);
    EXPECT_EQ(hexBox(*rows[0])->text(), QStringLiteral("1235"));
    EXPECT_EQ(dlg.count(ScriptedDialogs::Shown::Message), 0);

    // Closing the window closes the bus.
    main->close();
    // The window's deletion is posted, so deferred deletes are delivered now, before the QPointer
    // and the descriptor count are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(openOnTheBus(QStringLiteral("self")), openBefore);
}

// The program itself, started as a user starts it.
TEST_F(RealKernel, TheProgramOpensTheBusItIsNamedOrSaysWhyNot) {
    const struct {
        QString bus;
        QString said;
        int open;
    } cases[] = {
        {kBus, QStringLiteral("tz58306: using the adapter \"/dev/i2c-0\" (--adapter)\n"), 1},
        {QStringLiteral("/dev/i2c-7"),
         QStringLiteral("tz58306: using the adapter \"/dev/i2c-7\" (--adapter)\n"
                        "tz58306: cannot open the adapter /dev/i2c-7: No such file or "
                        "directory; plug the adapter in and load the i2c-dev module (sudo "
                        "modprobe i2c-dev)\n"),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus.toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run its window with no display attached.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TZ_PROGRAM_DIR "/tz58306"), {"--adapter", c.bus});
        ASSERT_TRUE(program.waitForStarted(kToolTimeoutMs)) << program.errorString().toStdString();
        const QString pid = QString::number(program.processId());
        // Up and waiting: its window shown, or its message box about the adapter.
        QString said;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && program.state() == QProcess::Running &&
               (!said.contains(c.said.section(u'\n', -2)) || openOnTheBus(pid) < c.open)) {
            program.waitForReadyRead(200);
            said += QString::fromUtf8(program.readAllStandardError());
        }
        // Half a second more, so a line arriving after the awaited one still shows up in the
        // comparison.
        QThread::msleep(500);  // nothing more comes
        said += QString::fromUtf8(program.readAllStandardError());
        // In both cases the program is still running: it either has its window up or is waiting on
        // its message about the adapter.
        EXPECT_EQ(program.state(), QProcess::Running);
        // Its own lines; Qt may add its warnings.
        QString own;
        for (const QString& line : said.split(u'\n'))
            if (line.startsWith(QStringLiteral("tz58306: "))) own += line + u'\n';
        EXPECT_EQ(own, c.said) << said.toStdString();
        EXPECT_EQ(openOnTheBus(pid), c.open);
        // terminate() asks the program to quit; the wait confirms it ended before the next case
        // starts another copy.
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(kToolTimeoutMs));
    }
}

}  // namespace
