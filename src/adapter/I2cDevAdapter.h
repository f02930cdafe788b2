#pragma once
#include <QString>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "adapter/AdapterControl.h"
#include "adapter/I2cDevSystem.h"

struct i2c_msg;
union i2c_smbus_data;

// The adapter control for a USB-to-SMBus adapter that Linux drives as an i2c-dev bus
// (/dev/i2c-N: CP2112, MCP2221, FT260, i2c-tiny-usb, CH341 and others).
//
// Listing (7) offers the i2c-dev buses that sit on USB, each as "i2c-N <its sysfs name>" with
// commas turned into ";" so that the list stays comma-separated. Opening (5) takes a listed name,
// the name of any i2c-dev bus ("i2c-3"), or a device path opened as given ("/dev/i2c-3"), so a
// bus that is not on USB is only ever opened when named. A bus that cannot be opened gives -1
// and one line on the error stream saying why and what to do.
//
// Target addresses are the 8-bit form (read/write bit included, which is ignored): 0x24 reaches
// the device at 0x12, and 0x16 and 0x17 both reach 0x0B. Each transfer is one kernel call; the
// device address is set only when it changes. Results are 0 or a code of AdapterCodes.h; 13
// reports the result of the last transfer. Nothing here retries or sleeps: the longest a
// transfer takes is the kernel driver's own time-out.
class I2cDevAdapter : public AdapterControl {
  public:
    struct Bus {
        QString name;        // "i2c-5"
        QString listedName;  // "i2c-5 CP2112 SMBus Bridge on hidraw0"
    };
    // The i2c-dev buses whose device lies under a USB device, by bus number.
    static std::vector<Bus> usbBuses(I2cDevSystem& system);

    // `onlyAdapter`: when not empty, the one free adapter listed is that name, whatever the buses
    // (an adapter the user named); else the USB buses are listed.
    explicit I2cDevAdapter(std::shared_ptr<I2cDevSystem> system, std::ostream& err,
                           QString onlyAdapter = QString());
    ~I2cDevAdapter() override;
    I2cDevAdapter(const I2cDevAdapter&) = delete;
    I2cDevAdapter& operator=(const I2cDevAdapter&) = delete;

    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) override;

  private:
    std::int16_t list(std::vector<AutomationArg>& args);
    std::int16_t open(std::vector<AutomationArg>& args);
    void close();
    std::int16_t transfer(int dispId, std::vector<AutomationArg>& args);

    std::int16_t readWord(std::vector<AutomationArg>& args);
    std::int16_t writeWord(std::vector<AutomationArg>& args);
    std::int16_t readSMBusBlock(std::vector<AutomationArg>& args);
    std::int16_t writeSMBusBlock(std::vector<AutomationArg>& args);
    std::int16_t sendCommand(std::vector<AutomationArg>& args);
    std::int16_t i2cMulti(std::vector<AutomationArg>& args);
    std::int16_t writeRead(std::vector<AutomationArg>& args);
    std::int16_t readBlockWithCmd(std::vector<AutomationArg>& args);
    std::int16_t writeBlockWithCmd(std::vector<AutomationArg>& args);
    std::int16_t readBlockNoCmd(std::vector<AutomationArg>& args);
    std::int16_t readBlockAt(std::vector<AutomationArg>& args);
    std::int16_t writeBlockAt(std::vector<AutomationArg>& args);

    // The device address (7 bits) of a target argument, after the checks every transfer makes
    // before it touches the bus: 0 or the code that stops it.
    std::int16_t reach(const AutomationArg& target, std::uint16_t& device) const;
    bool offers(unsigned long functionality) const;
    // One SMBus transfer, with the device address set first when it changed.
    std::int16_t smbus(std::uint16_t device, std::uint8_t readWrite, std::uint8_t command,
                       std::uint32_t size, i2c_smbus_data* data);
    // One combined plain-I2C transfer; each message carries its own address.
    std::int16_t i2c(i2c_msg* msgs, std::uint32_t count);
    // A write of `bytes` as one message, then a read of `readCount` bytes into `in` when it is
    // not 0, as one combined transfer.
    std::int16_t i2cWriteRead(std::uint16_t device, const std::vector<std::uint8_t>& bytes,
                              std::vector<std::uint8_t>& in, std::size_t readCount);
    void say(const QString& line) const;

    std::shared_ptr<I2cDevSystem> m_system;
    std::ostream& m_err;
    QString m_onlyAdapter;
    int m_fd = -1;
    QString m_openPath;
    unsigned long m_functionality = 0;
    int m_device = -1;  // the device address the kernel has for m_fd; -1 = none set yet
    std::int16_t m_lastStatus = 0;
};
