#pragma once
#include <linux/i2c.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/I2cDevSystem.h"

// A kernel with i2c-dev buses, at the system-call boundary of the i2c-dev adapter control. It
// answers the sysfs listing (/sys/class/i2c-dev/i2c-N/name and .../device), opens /dev paths,
// and reads every ioctl's argument structure the way the kernel does, refusing what the kernel
// refuses (EINVAL for a wrong size, direction, length, flag or message count, EFAULT for a
// missing pointer, EOPNOTSUPP for a transfer the bus's functionality lacks), so that a control
// that packs its requests wrongly fails against it.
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
        // The byte count the chip gives an SMBus block read at a command code: the count of the
        // last SMBus block written there, else 2.
        std::map<int, int> smbusBlockCount;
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

    struct Bus {
        std::string name;        // the sysfs name, without its line feed
        std::string devicePath;  // where /sys/class/i2c-dev/i2c-N/device leads
        unsigned long functionality = 0;
        bool inSysfs = true;     // false: reachable only by its device path, as in a container
        bool present = true;     // false: unplugged
        bool denied = false;     // opening fails with EACCES
        bool notI2cDev = false;  // a device that answers no i2c-dev ioctl
        std::map<std::uint16_t, Chip> chips;    // by 7-bit address
        std::set<std::uint16_t> driverClaimed;  // I2C_SLAVE gives EBUSY there
        int failWith = 0;                       // while not 0, every transfer fails with it
    };

    // Functionality of a bus that speaks plain I2C and the SMBus transfers the kernel emulates
    // on it, and of one that speaks the SMBus transfers alone.
    static constexpr unsigned long kPlainI2c = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
    static constexpr unsigned long kSMBusOnly = I2C_FUNC_SMBUS_EMUL_ALL;

    // /dev/i2c-N, listed in sysfs.
    Bus& addBus(int number, const std::string& name, const std::string& devicePath,
                unsigned long functionality);
    // A device path that sysfs does not list.
    Bus& addHiddenBus(const std::string& path, unsigned long functionality);
    Bus& bus(int number) { return m_buses.at(devPath(number)); }
    Bus& bus(const std::string& path) { return m_buses.at(path); }
    // Pulled out: gone from sysfs, cannot be opened, every call on an open file gives ENODEV.
    void unplug(int number);
    // Plugged back in; the kernel gives it a new bus number, its chips keep their contents.
    Bus& replug(int oldNumber, int newNumber);

    // System calls made (open, close, ioctl), and ioctls by request.
    int calls = 0;
    std::map<unsigned long, int> ioctls;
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
    int smbus(Bus& bus, const File& file, unsigned long arg);
    int rdwr(Bus& bus, unsigned long arg);
    // The bus entry of a sysfs path below /sys/class/i2c-dev, with what follows its name.
    Bus* sysfsBus(const std::string& path, std::string& rest);

    std::map<std::string, Bus> m_buses;  // by device path
    std::map<int, File> m_files;
    int m_nextFd = 3;
};
