#pragma once
#include <QString>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/AdapterControl.h"
#include "adapter/I2cDevSystem.h"

class AutomationArgs;
struct i2c_msg;
union i2c_smbus_data;

// The adapter control for a USB-to-SMBus adapter that Linux drives as an i2c-dev bus
// (/dev/i2c-N: CP2112, MCP2221, FT260, i2c-tiny-usb, CH341 and others).
//
// Listing (7) offers the i2c-dev buses of USB-to-I2C bridges (the buses whose device's kernel
// driver is one of the bridge drivers below), each as "i2c-N <its sysfs name>" with commas turned
// into ";" so that the list stays comma-separated. Other buses on USB (a TV tuner's, a webcam's)
// and the computer's own are never listed: opening (5) takes a listed name, the name of any
// i2c-dev bus ("i2c-3"), or a device path opened as given ("/dev/i2c-3"), so those are only ever
// opened when named. A bus that cannot be opened gives -1 and one line on the error stream saying
// why and what to do.
//
// Target addresses are the 8-bit form (read/write bit included, which is ignored): 0x24 reaches
// the device at 0x12, and 0x16 and 0x17 both reach 0x0B. Each transfer is one kernel call; the
// device address is set (I2C_SLAVE, which refuses an address a kernel driver owns) whenever it
// changes, for plain I2C transfers too, although they carry their own address. Results are 0 or a
// code of AdapterCodes.h; 13 reports the result of the last transfer. What an errno means depends
// on the driver that answered, and each transfer takes the way that the open bus's driver carries
// faithfully (an SMBus block read, say, as plain I2C on a bridge whose own SMBus block read loses
// bytes). The adapter is gone when a bridge driver gives ENODEV, or when a transfer failed and
// sysfs no longer shows the bus. Nothing here retries or sleeps: the longest a transfer takes is
// the kernel driver's own time-out.
class I2cDevAdapter : public AdapterControl {
  public:
    struct Bus {
        QString name;        // "i2c-5"
        QString listedName;  // "i2c-5 CP2112 SMBus Bridge on hidraw0"
        QString driver;      // the kernel driver of the device the bus belongs to; empty: none
        // That driver is a USB-to-I2C bridge's.
        bool bridge() const { return isBridgeDriver(driver); }
    };
    // The i2c-dev buses whose device lies under a USB device, by bus number.
    static std::vector<Bus> usbBuses(I2cDevSystem& system);
    // Whether `driver` drives a USB-to-I2C bridge, a bus the program may open untold.
    static bool isBridgeDriver(const QString& driver);

    // `onlyAdapter`: when not empty, the one free adapter listed is that name, whatever the buses
    // (an adapter the user named); else the USB-to-I2C bridges are listed.
    explicit I2cDevAdapter(std::shared_ptr<I2cDevSystem> system, std::ostream& err,
                           QString onlyAdapter = QString());
    ~I2cDevAdapter() override;
    I2cDevAdapter(const I2cDevAdapter&) = delete;
    I2cDevAdapter& operator=(const I2cDevAdapter&) = delete;

    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) override;

  private:
    std::int16_t list(const AutomationArgs& args);
    std::int16_t open(const AutomationArgs& args);
    void close();
    std::int16_t transfer(int dispId, const AutomationArgs& args);

    std::int16_t readWord(const AutomationArgs& args);
    std::int16_t writeWord(const AutomationArgs& args);
    std::int16_t readSMBusBlock(const AutomationArgs& args);
    std::int16_t writeSMBusBlock(const AutomationArgs& args);
    std::int16_t sendCommand(const AutomationArgs& args);
    std::int16_t i2cMulti(const AutomationArgs& args);
    std::int16_t writeRead(const AutomationArgs& args);
    std::int16_t readBlockWithCmd(const AutomationArgs& args);
    std::int16_t writeBlockWithCmd(const AutomationArgs& args);
    std::int16_t readBlockNoCmd(const AutomationArgs& args);
    std::int16_t readBlockAt(const AutomationArgs& args);
    std::int16_t writeBlockAt(const AutomationArgs& args);

    // The device address (7 bits) of the target address in argument `target`, after the checks
    // every transfer makes before it touches the bus: 0 or the code that stops it.
    std::int16_t reach(const AutomationArgs& args, std::size_t target, std::uint16_t& device) const;
    bool offers(unsigned long functionality) const;
    // I2C_SLAVE when the device address changes: 0 or the code of its failure.
    std::int16_t setAddress(std::uint16_t device);
    // One SMBus transfer, with the device address set first when it changed.
    std::int16_t smbus(std::uint16_t device, std::uint8_t readWrite, std::uint8_t command,
                       std::uint32_t size, i2c_smbus_data* data);
    // One combined plain-I2C transfer to `device`, refused before the bus when the driver is known
    // not to take it.
    std::int16_t i2c(std::uint16_t device, i2c_msg* msgs, std::uint32_t count);
    // A write of `bytes` as one message, then a read of `readCount` bytes into `in` when it is
    // not 0, as one combined transfer.
    std::int16_t i2cWriteRead(std::uint16_t device, const std::vector<std::uint8_t>& bytes,
                              std::vector<std::uint8_t>& in, std::size_t readCount);
    // An SMBus block read: the bytes the device sent, into `block`.
    std::int16_t smbusBlockRead(std::uint16_t device, std::uint8_t command,
                                std::vector<std::uint8_t>& block);
    // An I2C block read with a command code, into `in`.
    std::int16_t readI2cBlock(std::uint16_t device, std::uint8_t command, std::size_t count,
                              std::vector<std::uint8_t>& in);
    // An I2C block write with a command code: plain I2C where the bus speaks it, else the SMBus
    // I2C-block form for up to 32 bytes.
    std::int16_t writeI2cBlock(std::uint16_t device, std::uint8_t command,
                               const std::vector<std::uint8_t>& bytes);
    // The code of a failed kernel call. When the adapter has left sysfs, its device file is
    // closed and every later transfer gives kI2cUnplugged without a system call.
    std::int16_t failure(int error, bool settingAddress);
    bool adapterGone() const;
    void say(const QString& line) const;

    std::shared_ptr<I2cDevSystem> m_system;
    std::ostream& m_err;
    QString m_onlyAdapter;
    int m_fd = -1;
    QString m_openPath;
    unsigned long m_functionality = 0;
    int m_device = -1;  // the device address the kernel has for m_fd; -1 = none set yet
    std::int16_t m_lastStatus = 0;
    // Where the open bus's sysfs device link led when it was opened (/sys/class/i2c-dev/i2c-N/
    // device, the link itself in m_deviceLink); nullopt when sysfs does not show the bus, as in a
    // container, and then the device file's own path tells whether the adapter is still there. A
    // node made by hand there outlives the adapter: the control then cannot tell the unplug.
    std::string m_deviceLink;
    std::optional<std::string> m_adapterDevice;
    QString m_driver;     // the open bus's kernel driver; empty when unknown
    bool m_gone = false;  // the open adapter was unplugged: its file is closed
};
