#pragma once
#include <linux/i2c.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/I2cDevSystem.h"

// A kernel with i2c-dev buses, at the system-call boundary of the i2c-dev adapter control.
//
// i2c-dev and the I2C core answer as they do: the ioctls' argument structures are read the way
// the kernel reads them (EINVAL for a wrong size, direction, length, flag or message count, EFAULT
// for a missing pointer), so a control that packs its requests wrongly fails here; I2C_SMBUS does
// no functionality check (the request goes to the driver, which refuses with EOPNOTSUPP what it
// does not carry, and the core then builds it from plain I2C messages when the driver takes them);
// I2C_RDWR does no busy check (only I2C_SLAVE refuses an address a kernel driver owns); an
// adapter's quirks are checked before its driver sees the messages.
//
// Each bus answers as its kernel driver does, from the driver's source (the table in driver()):
// its functionality, its errno for a device that does not answer and for each bus fault, what it
// refuses before the bus, and its faults.
//
// Unplugging a USB adapter goes as in the kernel: the USB core marks the device gone, and every
// transfer through a descriptor still open fails with the driver's errno for a USB device that has
// gone; its bus leaves sysfs and its device file goes as its driver is unbound, which may lag
// behind; the removal (i2c_del_adapter, which waits until every reference to the adapter is
// dropped) finishes only when the last such descriptor is closed.
//
// The chips keep the memory model below whatever the driver (i2c-stub's word array is not
// modelled).
class FakeI2cKernel : public I2cDevSystem {
  public:
    // A device behind an address pointer that the first bytes of every write set; the bytes after
    // them are stored from there on, and reads return bytes from there on.
    struct Chip {
        // 1: a command code c points at byte c * stride. 2: a 16-bit word address, high byte
        // first, points at that byte.
        int addressBytes = 1;
        int stride = 2;
        std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(512, 0);
        std::size_t pointer = 0;
        // The chip keeps what the wire brings: an SMBus block is its count byte and its data, and
        // an SMBus block read sends the byte at the command code as the count, then that many.
        // The command codes an SMBus block was written to (i2c-stub answers a read only there).
        std::set<int> smbusBlocksWritten;
        // The most bytes an I2C block read through the SMBus interface returns; a larger request
        // comes back short, as some drivers do.
        std::size_t maxBlockRead = 32;
        // A faulty driver's I2C block read: the count it reports whatever it read (-1: none).
        int claimedBlockCount = -1;

        // The 16-bit register at command code c of a chip with stride 2: low byte first.
        std::uint16_t word(int c) const;
        void setWord(int c, std::uint16_t w);
        void write(const std::vector<std::uint8_t>& bytes);
        std::vector<std::uint8_t> read(std::size_t n);
    };
    // A register chip (a command code per 16-bit register) and two EEPROMs.
    static Chip registerChip() { return Chip{}; }
    static Chip eeprom256() { return eeprom(1, 256); }
    static Chip eeprom4k() { return eeprom(2, 4096); }

    static Chip eeprom(int addressBytes, std::size_t size) {
        Chip c;
        c.addressBytes = addressBytes;
        c.stride = 1;
        c.memory.assign(size, 0xFF);  // erased
        return c;
    }

    // What goes wrong on a bus; each driver reports it with an errno of its own. AdapterIdle: the
    // adapter answers the status request after a transfer request as idle, no transfer under way
    // (the request was not carried out).
    enum class Fault { None, BusBusy, ArbitrationLost, Timeout, AdapterIdle };

    // How a driver's own SMBus block read goes.
    enum class SmbusBlockRead {
        Whole,           // the count byte, then that many bytes
        First32Bytes,    // 32 bytes, the count byte among them (hid-cp2112: cp2112_xfer)
        HandedInLength,  // block[0] + 1 bytes, block[0] as handed in: i2c-dev hands a zeroed
                         // block, so the count byte alone (hid-ft260: ft260_smbus_xfer)
        NotIssued,       // the command goes out, the read never does; the block comes back as
                         // handed in (hid-mcp2221: mcp_smbus_xfer)
    };

    // How a kernel driver answers, from its source.
    struct Driver {
        std::string name;       // as sysfs names it (its driver link); empty: the adapter has none
        std::string subsystem;  // where sysfs lists it: "hid", "usb", "pci"
        unsigned long functionality = 0;     // what I2C_FUNCS reports
        bool smbusXfer = false;              // carries SMBus transfers itself ...
        std::set<std::uint32_t> smbusSizes;  // ... of these sizes (EOPNOTSUPP for the others)
        bool masterXfer = false;             // carries plain I2C transfers (I2C_RDWR)
        // Its errno for a device that does not answer, for each fault, and for a transfer after
        // its USB device was pulled out; 0: it has no such fault.
        int noAnswer = ENXIO;
        int busBusy = 0, arbitrationLost = 0, timeout = 0, adapterIdle = 0;
        int gone = 0;
        // What it refuses before the bus: an SMBus block write and an SMBus I2C-block write of no
        // byte (0: sent as they are).
        int emptySMBusBlockWrite = 0;
        int emptyI2cBlockWrite = 0;
        // The most bytes after the command its own SMBus writes take, an SMBus block's count byte
        // included (0: what i2c-dev lets through); EINVAL beyond.
        int smbusWriteMax = 0;
        // A plain I2C transfer it does not take: more than two messages, or two that are not a
        // write and then a read of one address (EOPNOTSUPP); a message longer than these, alone
        // or in a write-then-read (0: any), or a read of no byte (0: taken), with the errno given.
        bool writeThenReadOnly = false;
        bool repeatedStart = true;  // false: two messages refused (EOPNOTSUPP)
        std::uint16_t maxWrite = 0, maxRead = 0, maxCombinedWrite = 0, maxCombinedRead = 0;
        int tooLong = 0;
        int emptyRead = 0;
        // A lone write's length taken as one byte, before the limit (256 bytes are none).
        bool byteWriteLength = false;
        // It checks no acknowledge: a write to an address without a device succeeds, a read gives
        // what the bus's pull-ups make of it, 0xFF bytes.
        bool acksUnchecked = false;
        // Its plain I2C transfer honours I2C_M_RECV_LEN: the count byte, 1 to 32 (else EPROTO),
        // then that many. Without it such a message reads the one byte its length says.
        bool recvLen = false;
        // Its SMBus block read; its SMBus I2C-block read never issues the read either (the block
        // comes back as handed in); its SMBus block read answers only a block written there
        // before (EOPNOTSUPP).
        SmbusBlockRead smbusBlockRead = SmbusBlockRead::Whole;
        bool i2cBlockReadNotIssued = false;
        bool smbusBlockReadNeedsWrite = false;
    };
    // The drivers modelled: "i801_smbus" (a chipset's SMBus host), "i2c-stub", the USB-to-I2C
    // bridges "cp2112", "mcp2221", "ft260", "i2c-tiny-usb", "i2c-diolan-u2c", "dln2-i2c",
    // kOsifDriver (the RobotFuzz OSIF) and "i2c-ch341-usb" (the CH341's, outside the kernel tree),
    // "em28xx" (a TV tuner's bus), "amdgpu" (a graphics card's bus, bit-banged).
    static Driver driver(const std::string& key);
    static constexpr const char* kOsifDriver = "RobotFuzz Open Source InterFace, OSIF";

    struct Bus {
        std::string name;        // the sysfs name, without its line feed
        std::string devicePath;  // where /sys/class/i2c-dev/i2c-N/device leads
        Driver driver;
        unsigned long functionality = 0;  // the driver's, unless a test changes it
        bool inSysfs = true;     // false: reachable only by its device path, as in a container
        bool present = true;     // false: gone from sysfs and /dev
        bool usbGone = false;    // unplugged: its transfers fail with the driver's errno for it
        bool denied = false;     // opening fails with EACCES
        bool notI2cDev = false;  // a device that answers no i2c-dev ioctl
        std::map<std::uint16_t, Chip> chips;    // by 7-bit address
        std::set<std::uint16_t> driverClaimed;  // I2C_SLAVE gives EBUSY there
        Fault fault = Fault::None;              // while set, every transfer meets it
        int failWith = 0;                       // while not 0, every transfer fails with it
    };

    // /dev/i2c-N, listed in sysfs, on a bus of the driver `driverKey` (see driver()).
    Bus& addBus(int number, const std::string& name, const std::string& devicePath,
                const std::string& driverKey);
    // A device path that sysfs does not list.
    Bus& addHiddenBus(const std::string& path, const std::string& driverKey);
    Bus& bus(int number) { return m_buses.at(devPath(number)); }
    Bus& bus(const std::string& path) { return m_buses.at(path); }
    // Pulled out: a descriptor open on it stays, and transfers through it fail with the driver's
    // errno for it. The bus leaves sysfs and /dev at once, or with `sysfsLags` only once no
    // descriptor holds it: the window in which the USB core has marked the device gone and not
    // yet unbound its drivers, held open.
    void unplug(int number, bool sysfsLags = false);
    // Whether the kernel has finished removing an unplugged bus: no descriptor refers to it.
    bool removalFinished(int number) const;
    // Plugged back in once its removal has finished; the kernel gives it a new bus number, its
    // chips keep their contents.
    Bus& replug(int oldNumber, int newNumber);

    // System calls made (open, close, ioctl), and ioctls by request.
    int calls = 0;
    std::map<unsigned long, int> ioctls;
    // Look-ups of sysfs and of device paths (listFolder, readText, resolvePath).
    int lookups = 0;
    // The device address the last I2C_SLAVE set; -1 before any.
    int lastSlave = -1;
    int openFiles() const { return int(m_files.size()); }
    // The paths of the open files.
    std::vector<std::string> openPaths() const;

    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, unsigned long arg) override;
    std::vector<std::string> listFolder(const std::string& path) override;
    std::optional<std::string> readText(const std::string& path) override;
    std::optional<std::string> resolvePath(const std::string& path) override;

    static std::string devPath(int number) { return "/dev/i2c-" + std::to_string(number); }

  private:
    struct File {
        std::string path;
        std::uint16_t address = 0;  // as the kernel starts a new client
    };
    // i2c-dev's part of the two transfer ioctls.
    int smbusIoctl(Bus& bus, const File& file, unsigned long arg);
    int rdwrIoctl(Bus& bus, unsigned long arg);
    // The core and the driver: an SMBus transfer (the driver's own, else built from plain I2C
    // messages), and a plain I2C transfer.
    int smbusTransfer(Bus& bus, std::uint16_t address, std::uint8_t readWrite, std::uint8_t command,
                      std::uint32_t size, i2c_smbus_data& data);
    int driverSmbus(Bus& bus, std::uint16_t address, std::uint8_t readWrite, std::uint8_t command,
                    std::uint32_t size, i2c_smbus_data& data);
    // A driver's own SMBus block read, the command sent.
    static int smbusBlockRead(SmbusBlockRead way, Chip& chip, i2c_smbus_data& data);
    int emulatedSmbus(Bus& bus, std::uint16_t address, std::uint8_t readWrite, std::uint8_t command,
                      std::uint32_t size, i2c_smbus_data& data);
    int i2cTransfer(Bus& bus, i2c_msg* msgs, std::uint32_t count);
    // The errno of whatever keeps the bus from working now (unplugged, a fault); 0: nothing.
    static int trouble(const Bus& bus);
    // Whether a descriptor is open on the device file `path`.
    bool held(const std::string& path) const;
    // The bus entry of a sysfs path below /sys/class/i2c-dev, with what follows its name.
    Bus* sysfsBus(const std::string& path, std::string& rest);

    std::map<std::string, Bus> m_buses;  // by device path
    std::map<int, File> m_files;
    int m_nextFd = 3;
};
