#include "adapter/I2cDevAdapter.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include "adapter/AdapterCodes.h"
#include "adapter/AutomationArgs.h"
#include "adapter/DispIds.h"
#include "platform/ProgramInfo.h"

using namespace adaptercodes;
using Bytes = std::vector<std::uint8_t>;

namespace {

const QString kSysClass = QStringLiteral("/sys/class/i2c-dev/");
constexpr std::size_t kSMBusBlockMax = I2C_SMBUS_BLOCK_MAX;

constexpr const char* kOsif = "RobotFuzz Open Source InterFace, OSIF";

// How a driver carries what the control sends, from its source.
struct DriverWays {
    const char* driver = "";  // as sysfs names it: the last part of the device's driver link
    // What it takes in one I2C_RDWR: the longest message of a transfer of one message, write and
    // read, and the longest write and read of a write-then-read; 0: no limit of its own. Beyond
    // them the kernel answers EINVAL or EOPNOTSUPP; here they get kI2cAdapterCannot before the
    // bus.
    std::size_t write = 0, read = 0, combinedWrite = 0, combinedRead = 0;
    // The data bytes of an SMBus block that its own SMBus block read brings back as the device
    // sent them (0: none), and that its own SMBus block write takes.
    std::size_t smbusBlockRead = kSMBusBlockMax, smbusBlockWrite = kSMBusBlockMax;
    // Its plain I2C transfer honours I2C_M_RECV_LEN, so the SMBus block read that the I2C core
    // builds from it reads the count byte and exactly that many.
    bool recvLen = false;
};

// The drivers of USB-to-I2C bridges, the buses the program may open untold. A bus of any other
// driver on USB belongs to something else (a TV tuner's demodulator, a webcam's sensor, a
// laptop's camera bridge), where a default Read All would write to whatever sits at the charger's
// address. Each of these gives ENODEV only for its USB device gone away, or never (i2c-tiny-usb,
// the OSIF).
constexpr DriverWays kBridges[] = {
    // Silicon Labs CP2112 (hid-cp2112): cp2112_i2c_xfer takes one HID report each way;
    // cp2112_xfer reads an SMBus block as 32 bytes, the count byte among them.
    {.driver = "cp2112",
     .write = 61,
     .read = 512,
     .combinedWrite = 16,
     .combinedRead = 512,
     .smbusBlockRead = 31},
    // Microchip MCP2221/MCP2221A (hid-mcp2221): mcp_smbus_xfer never issues an SMBus block read;
    // mcp_smbus_write takes at most 32 bytes after the command, the count byte among them.
    {.driver = "mcp2221", .smbusBlockRead = 0, .smbusBlockWrite = 31},
    // FTDI FT260 (hid-ft260): its quirks table; ft260_smbus_xfer reads block[0] + 1 bytes of the
    // zeroed block i2c-dev hands it, the count byte alone.
    {.driver = "ft260", .combinedWrite = 2, .smbusBlockRead = 0},
    // i2c-tiny-usb: usb_xfer reads a message as long as it says, I2C_M_RECV_LEN or not, and turns
    // every failed USB transfer, an unplug's too, into EIO: it gives no ENODEV.
    {.driver = "i2c-tiny-usb", .smbusBlockRead = 0},
    // Diolan U2C-12 (i2c-diolan-u2c): diolan_usb_xfer honours I2C_M_RECV_LEN.
    {.driver = "i2c-diolan-u2c", .recvLen = true},
    // Diolan DLN-2, the I2C part of its USB device (i2c-dln2): its quirks table, 256 bytes a
    // message; dln2_i2c_xfer reads a message as long as it says.
    {.driver = "dln2-i2c",
     .write = 256,
     .read = 256,
     .combinedWrite = 256,
     .combinedRead = 256,
     .smbusBlockRead = 0},
    // RobotFuzz OSIF (i2c-robotfuzz-osif): osif_xfer reads a message as long as it says and gives
    // EREMOTEIO for every failure, an unplug's too: no ENODEV.
    {.driver = kOsif, .smbusBlockRead = 0},
    // WCH CH341, with its I2C driver from outside the kernel tree (i2c-ch341-usb 1.0.0):
    // ch341_i2c_transfer sends a message and its commands in one 32-byte USB packet, refusing a
    // longer message with EIO, so the kernel's SMBus block write, one message, takes 24 bytes.
    {.driver = "i2c-ch341-usb",
     .write = 26,
     .read = 26,
     .combinedWrite = 27,
     .combinedRead = 26,
     .smbusBlockRead = 0,
     .smbusBlockWrite = 24},
};
// Any other driver, or none known: taken at its word.
constexpr DriverWays kOtherDriver{};

const DriverWays& waysOf(const QString& driver) {
    for (const auto& ways : kBridges)
        if (driver == QLatin1String(ways.driver)) return ways;
    return kOtherDriver;
}

// Where a driver's errno means something else than the kernel's convention for it
// (Documentation/i2c/fault-codes.rst).
struct DriverAnswer {
    const char* driver;
    int error;
    std::int16_t code;
};
constexpr DriverAnswer kDriverAnswers[] = {
    {"mcp2221", EAGAIN, kI2cBusBusy},  // its I2C engine is busy, not arbitration lost
    // cp2112_raw_event: the status "idle" after a request, which was not carried out; its lost
    // arbitration is EIO.
    {"cp2112", EAGAIN, kI2cBusError},
    // _dln2_transfer and osif_xfer: every fault that the adapter reports, a device that does not
    // answer among them.
    {"dln2-i2c", EREMOTEIO, kI2cBusError},
    {kOsif, EREMOTEIO, kI2cBusError},
};

// `head` followed by `tail`, in one buffer of the right size.
Bytes joined(std::initializer_list<std::uint8_t> head, const Bytes& tail) {
    Bytes out(head.size() + tail.size(), 0);
    std::copy(head.begin(), head.end(), out.begin());
    std::copy(tail.begin(), tail.end(), out.begin() + std::ptrdiff_t(head.size()));
    return out;
}

// Leaves `bytes` in elements 0.. of a by-reference buffer: in place when it is a byte array, which
// grows when it is too short; a new byte array when it holds anything else.
void putBytes(AutomationValue& buffer, const Bytes& bytes) {
    auto* array = std::get_if<ByteArray>(&buffer.v);
    if (!array) {
        buffer = ByteArray(bytes.size(), 0);
        array = std::get_if<ByteArray>(&buffer.v);
    } else if (array->size() < bytes.size()) {
        array->resize(bytes.size(), 0);
    }
    std::copy(bytes.begin(), bytes.end(), array->begin());
}

// All of it zero: the kernel copies the whole union in and out for block transfers.
i2c_smbus_data blankData() {
    i2c_smbus_data data;
    std::memset(&data, 0, sizeof data);
    return data;
}

// The code of a failed transfer's errno while the adapter is still there, as `driver` means it.
std::int16_t codeOfErrno(int error, const QString& driver) {
    for (const auto& answer : kDriverAnswers)
        if (answer.error == error && driver == QLatin1String(answer.driver)) return answer.code;
    switch (error) {
        case ENXIO:      // no acknowledge of the address (most drivers)
        case EREMOTEIO:  // no acknowledge of a byte
        case ENODEV:     // i2c-stub, for an address without a chip
            return kI2cNoAcknowledge;
        case ETIMEDOUT:
            return kI2cTimeout;
        case EAGAIN:
            return kI2cArbitrationLost;
        case EBUSY:  // from a transfer: the bus stayed busy
            return kI2cBusBusy;
        case EIO:
        case ESHUTDOWN:  // the adapter is suspended
            return kI2cBusError;
        case EPROTO:
        case EBADMSG:  // a wrong packet error code
            return kI2cProtocolError;
        case EOPNOTSUPP:
            return kI2cDriverRefused;
        default:
            return kI2cOtherError;
    }
}

// "i2c-12" -> 12.
std::optional<int> busNumber(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^i2c-(\\d{1,9})$"));
    const auto m = form.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// Whether a resolved sysfs device path runs through a USB host controller's root hub ("usb1").
bool liesUnderUsb(const QString& devicePath) {
    static const QRegularExpression rootHub(QStringLiteral("^usb\\d+$"));
    const QStringList parts = devicePath.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& part) { return rootHub.match(part).hasMatch(); });
}

std::string lastPart(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The driver of the device an adapter belongs to: the nearest device above the adapter's own
// sysfs device (an adapter is never bound to a driver itself) whose driver link resolves.
QString driverOf(I2cDevSystem& system, std::string dir) {
    for (auto cut = dir.rfind('/'); cut != std::string::npos && cut > 0; cut = dir.rfind('/')) {
        dir.resize(cut);
        if (const auto driver = system.resolvePath(dir + "/driver"))
            return QString::fromStdString(lastPart(*driver));
    }
    return QString();
}

bool within(std::size_t length, std::size_t limit) { return limit == 0 || length <= limit; }

// Whether the driver's limits let the messages through.
bool fitsLimits(const DriverWays& limits, const i2c_msg* msgs, std::uint32_t count) {
    const bool combined = count == 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool read = msgs[i].flags & I2C_M_RD;
        const std::size_t limit = combined ? (read ? limits.combinedRead : limits.combinedWrite)
                                           : (read ? limits.read : limits.write);
        if (!within(msgs[i].len, limit)) return false;
    }
    return true;
}

// "i2c-5" and its sysfs name as one adapter name without commas, the list's separator.
QString listedName(I2cDevSystem& system, const QString& bus) {
    const auto text = system.readText((kSysClass + bus + QStringLiteral("/name")).toStdString());
    const QString name = text ? QString::fromStdString(*text).trimmed() : QString();
    if (name.isEmpty()) return bus;
    return bus + u' ' + QString(name).replace(u',', u';');
}

QString whatToDo(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return QStringLiteral(
                "add your user to the group i2c (sudo usermod -aG i2c $USER, then log in again) "
                "or install a udev rule that gives you access to /dev/i2c-*");
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return QStringLiteral(
                "plug the adapter in and load the i2c-dev module (sudo modprobe i2c-dev)");
        default:
            return QStringLiteral(
                "check that the adapter is plugged in and that you may use it (group i2c or a "
                "udev rule)");
    }
}

}  // namespace

bool I2cDevAdapter::isBridgeDriver(const QString& driver) {
    return &waysOf(driver) != &kOtherDriver;
}

std::vector<I2cDevAdapter::Bus> I2cDevAdapter::usbBuses(I2cDevSystem& system) {
    std::vector<std::pair<int, Bus>> found;
    for (const std::string& entry : system.listFolder(kSysClass.toStdString())) {
        const QString bus = QString::fromStdString(entry);
        const auto number = busNumber(bus);
        if (!number) continue;
        const auto device =
            system.resolvePath((kSysClass + bus + QStringLiteral("/device")).toStdString());
        if (!device || !liesUnderUsb(QString::fromStdString(*device))) continue;
        const QString driver = driverOf(system, *device);
        found.push_back({*number, Bus{bus, listedName(system, bus), driver}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Bus> buses;
    for (auto& f : found) buses.push_back(std::move(f.second));
    return buses;
}

I2cDevAdapter::I2cDevAdapter(std::shared_ptr<I2cDevSystem> system, std::ostream& err,
                             QString onlyAdapter)
    : m_system(std::move(system)), m_err(err), m_onlyAdapter(std::move(onlyAdapter)) {}

I2cDevAdapter::~I2cDevAdapter() { close(); }

AutomationValue I2cDevAdapter::invoke(int dispId, std::vector<AutomationArg>& args) {
    const AutomationArgs in(args);
    switch (dispId) {
        case dispid::kListFree:
            return list(in);
        case dispid::kOpenByName:
            return open(in);
        case dispid::kClose:
            close();
            return std::int16_t(0);
        case dispid::kErrorStatus:
            return m_lastStatus;
        default:
            m_lastStatus = transfer(dispId, in);
            return m_lastStatus;
    }
}

std::int16_t I2cDevAdapter::list(const AutomationArgs& args) {
    if (!args.byRef(1) || !args.byRef(2)) return kI2cBadArgument;
    QStringList names;
    if (!m_onlyAdapter.isEmpty()) {
        if (m_fd < 0) names << m_onlyAdapter;
    } else {
        for (const Bus& bus : usbBuses(*m_system))
            if (bus.bridge() && QStringLiteral("/dev/") + bus.name != m_openPath)
                names << bus.listedName;
    }
    args.ref(1) = std::int32_t(names.size());
    args.ref(2) = names.join(u',');
    return 0;
}

std::int16_t I2cDevAdapter::open(const AutomationArgs& args) {
    close();
    const QString name = args.text(0);
    QString path = name;
    if (!name.startsWith(u'/')) {
        // "i2c-N", or "i2c-N" with the name the list gives it, which must still be that bus's.
        const QString bus = name.section(u' ', 0, 0);
        const bool withListedName = bus.size() < name.size();
        if (!busNumber(bus) || (withListedName && listedName(*m_system, bus) != name)) {
            say(QStringLiteral("cannot open the adapter \"%1\": there is no i2c-dev bus of this "
                               "name; name one as i2c-N or /dev/i2c-N")
                    .arg(name));
            return -1;
        }
        path = QStringLiteral("/dev/") + bus;
    }
    const QString shown = path == name ? path : QStringLiteral("\"%1\" (%2)").arg(name, path);

    const int fd = m_system->open(path.toStdString(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        say(QStringLiteral("cannot open the adapter %1: %2; %3")
                .arg(shown, QString::fromLocal8Bit(std::strerror(-fd)), whatToDo(-fd)));
        return -1;
    }
    unsigned long functionality = 0;
    const int r = m_system->ioctl(fd, I2C_FUNCS, reinterpret_cast<unsigned long>(&functionality));
    if (r < 0) {
        m_system->close(fd);
        say(QStringLiteral("cannot open the adapter %1: it is no i2c-dev bus (%2); name a "
                           "/dev/i2c-N")
                .arg(shown, QString::fromLocal8Bit(std::strerror(-r))));
        return -1;
    }
    m_fd = fd;
    m_openPath = path;
    m_functionality = functionality;
    m_device = -1;
    m_lastStatus = 0;
    // The bus's place in sysfs, by the name of the device file it is (a link such as a udev
    // alias leads to it).
    const std::string file =
        lastPart(m_system->resolvePath(path.toStdString()).value_or(path.toStdString()));
    if (busNumber(QString::fromStdString(file))) {
        m_deviceLink = kSysClass.toStdString() + file + "/device";
        m_adapterDevice = m_system->resolvePath(m_deviceLink);
        if (m_adapterDevice) m_driver = driverOf(*m_system, *m_adapterDevice);
    }
    return 0;
}

void I2cDevAdapter::close() {
    if (m_fd >= 0) m_system->close(m_fd);  // nothing to do about a failure on the way out
    m_fd = -1;
    m_openPath.clear();
    m_functionality = 0;
    m_device = -1;
    m_deviceLink.clear();
    m_adapterDevice.reset();
    m_driver.clear();
    m_gone = false;
}

void I2cDevAdapter::say(const QString& line) const { writeErrorLine(m_err, line); }

std::int16_t I2cDevAdapter::transfer(int dispId, const AutomationArgs& args) {
    using Operation = std::int16_t (I2cDevAdapter::*)(const AutomationArgs&);
    static constexpr std::pair<int, Operation> kOperations[] = {
        {dispid::kWriteWord, &I2cDevAdapter::writeWord},
        {dispid::kReadWord, &I2cDevAdapter::readWord},
        {dispid::kSMBusBlockWrite, &I2cDevAdapter::writeSMBusBlock},
        {dispid::kSMBusBlockRead, &I2cDevAdapter::readSMBusBlock},
        {dispid::kSMBusCommand, &I2cDevAdapter::sendCommand},
        {dispid::kI2CMulti, &I2cDevAdapter::i2cMulti},
        {dispid::kI2CWriteReadWithCmd, &I2cDevAdapter::writeRead},
        {dispid::kI2CBlockReadWithCmd, &I2cDevAdapter::readBlockWithCmd},
        {dispid::kI2CBlockWriteWithCmd, &I2cDevAdapter::writeBlockWithCmd},
        {dispid::kI2CBlockReadNoCmd, &I2cDevAdapter::readBlockNoCmd},
        {dispid::kI2CBlockReadAt, &I2cDevAdapter::readBlockAt},
        {dispid::kI2CBlockWriteAt, &I2cDevAdapter::writeBlockAt},
    };
    const Operation operation = operationFor(dispId, kOperations);
    // One-wire, GPIO, the adapter's delay, version and characteristics, flash and S-record
    // programming: things of the UA3310/UA3320 adapter alone.
    if (!operation) return kI2cNotSupported;
    return (this->*operation)(args);
}

std::int16_t I2cDevAdapter::reach(const AutomationArgs& args, std::size_t target,
                                  std::uint16_t& device) const {
    std::int32_t address = 0;
    if (!args.integer(target, address)) return kI2cBadArgument;
    if (address < 0 || address > 255) return kI2cBadTarget;
    if (m_fd < 0) return m_gone ? kI2cUnplugged : kI2cNoAdapterOpen;
    device = std::uint16_t(address >> 1);  // the read/write bit is the kernel's business
    return 0;
}

bool I2cDevAdapter::offers(unsigned long functionality) const {
    return (m_functionality & functionality) == functionality;
}

bool I2cDevAdapter::adapterGone() const {
    if (m_adapterDevice) return m_system->resolvePath(m_deviceLink) != m_adapterDevice;
    return !m_system->resolvePath(m_openPath.toStdString());
}

std::int16_t I2cDevAdapter::failure(int error, bool settingAddress) {
    // A bridge's ENODEV says that its USB device went away, even while sysfs still shows the bus:
    // the USB core marks a device gone before it unbinds the device's drivers.
    if ((error == ENODEV && isBridgeDriver(m_driver)) || adapterGone()) {
        // The kernel cannot finish removing an adapter while a file on it is open: let it go now.
        close();
        m_gone = true;
        return kI2cUnplugged;
    }
    if (settingAddress && error == EBUSY) return kI2cAddressBusy;
    return codeOfErrno(error, m_driver);
}

std::int16_t I2cDevAdapter::setAddress(std::uint16_t device) {
    if (device == m_device) return 0;
    // I2C_SLAVE rather than I2C_SLAVE_FORCE: a device that a kernel driver has claimed (a sensor,
    // an EEPROM) is refused with EBUSY instead of having our transfers interleaved with the
    // driver's. A charger chip on a USB adapter has no driver, so this costs nothing there.
    const int r = m_system->ioctl(m_fd, I2C_SLAVE, device);
    if (r < 0) return failure(-r, true);  // the kernel keeps the address it had
    m_device = device;
    return 0;
}

std::int16_t I2cDevAdapter::smbus(std::uint16_t device, std::uint8_t readWrite,
                                  std::uint8_t command, std::uint32_t size, i2c_smbus_data* data) {
    if (const auto code = setAddress(device)) return code;
    i2c_smbus_ioctl_data request{readWrite, command, size, data};
    const int r = m_system->ioctl(m_fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request));
    return r < 0 ? failure(-r, false) : std::int16_t(0);
}

std::int16_t I2cDevAdapter::i2c(std::uint16_t device, i2c_msg* msgs, std::uint32_t count) {
    if (!fitsLimits(waysOf(m_driver), msgs, count)) return kI2cAdapterCannot;
    // The messages carry their own address and the kernel checks none of them: the same check
    // as for SMBus keeps a device that a kernel driver owns out of reach on this path too.
    if (const auto code = setAddress(device)) return code;
    i2c_rdwr_ioctl_data request{msgs, count};
    const int r = m_system->ioctl(m_fd, I2C_RDWR, reinterpret_cast<unsigned long>(&request));
    return r < 0 ? failure(-r, false) : std::int16_t(0);
}

std::int16_t I2cDevAdapter::i2cWriteRead(std::uint16_t device, const Bytes& bytes, Bytes& in,
                                         std::size_t readCount) {
    Bytes out = bytes;  // the message takes a writable buffer
    i2c_msg msgs[2];
    std::uint32_t n = 0;
    if (!out.empty() || readCount == 0)
        msgs[n++] = i2c_msg{device, 0, std::uint16_t(out.size()), out.data()};
    if (readCount > 0) {
        in.assign(readCount, 0);
        msgs[n++] = i2c_msg{device, I2C_M_RD, std::uint16_t(readCount), in.data()};
    }
    return i2c(device, msgs, n);
}

// Each transfer below takes the SMBus transfer that carries it when the bus offers one; blocks and
// transfers that SMBus cannot carry take a combined I2C transfer when the bus speaks plain I2C.
// I2C blocks take the combined I2C transfer whenever the bus speaks plain I2C: drivers carry their
// own SMBus I2C-block transfers less faithfully than plain I2C (the MCP2221's block read never
// issues the read), and SMBus block reads take it too (smbusBlockRead). A bus that offers neither
// gets kI2cAdapterCannot and nothing is sent. (The kernel emulates the SMBus transfers on a bus
// that speaks plain I2C, so word and byte transfers need no second way.)

std::int16_t I2cDevAdapter::readWord(const AutomationArgs& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (!args.count(3) || !args.byte(0, command) || !args.byRef(1)) return kI2cBadArgument;
    if (const auto code = reach(args, 2, device)) return code;
    if (!offers(I2C_FUNC_SMBUS_READ_WORD_DATA)) return kI2cAdapterCannot;
    i2c_smbus_data data = blankData();
    if (const auto code =
            smbus(device, I2C_SMBUS_READ, std::uint8_t(command), I2C_SMBUS_WORD_DATA, &data))
        return code;
    args.ref(1) = std::int16_t(data.word);
    return 0;
}

std::int16_t I2cDevAdapter::writeWord(const AutomationArgs& args) {
    std::int32_t command = 0, word = 0;
    std::uint16_t device = 0;
    if (!args.count(3) || !args.byte(0, command) || !args.word(1, word)) return kI2cBadArgument;
    if (const auto code = reach(args, 2, device)) return code;
    if (!offers(I2C_FUNC_SMBUS_WRITE_WORD_DATA)) return kI2cAdapterCannot;
    i2c_smbus_data data = blankData();
    data.word = std::uint16_t(word);
    return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_WORD_DATA, &data);
}

std::int16_t I2cDevAdapter::readSMBusBlock(const AutomationArgs& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.byte(0, command) || !args.byRef(1) || !args.byRef(2))
        return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    Bytes block;
    if (const auto code = smbusBlockRead(device, std::uint8_t(command), block)) return code;
    putBytes(args.ref(1), block);
    args.ref(2) = std::int16_t(block.size());
    return 0;
}

// The device says how many bytes follow. The bridge drivers carry their own SMBus block reads
// wrongly or not at all, and the I2C core's, built from plain I2C, needs a driver that honours
// I2C_M_RECV_LEN: elsewhere on a bus that speaks plain I2C the block is one write-then-read of the
// command and of the count byte with the most a block holds behind it (as much as the driver
// reads at once), of which the count's worth is kept. Otherwise, or where the driver refuses that
// write-then-read (a CP2112 of the first revision), it is the SMBus block read, as far as the
// driver brings it back as sent.
std::int16_t I2cDevAdapter::smbusBlockRead(std::uint16_t device, std::uint8_t command,
                                           Bytes& block) {
    const DriverWays& ways = waysOf(m_driver);
    std::int16_t refused = kI2cAdapterCannot;
    if (offers(I2C_FUNC_I2C) && !ways.recvLen) {
        const std::size_t length = ways.combinedRead == 0
                                       ? kSMBusBlockMax + 1
                                       : std::min(kSMBusBlockMax + 1, ways.combinedRead);
        Bytes in;
        refused = i2cWriteRead(device, {command}, in, length);
        if (refused == 0) {
            if (in[0] > kSMBusBlockMax) return kI2cProtocolError;
            // The device sent more than the driver reads at once.
            if (in[0] >= length) return kI2cAdapterCannot;
            block.assign(in.begin() + 1, in.begin() + 1 + in[0]);
            return 0;
        }
        if (refused != kI2cDriverRefused) return refused;
    }
    if (!offers(I2C_FUNC_SMBUS_READ_BLOCK_DATA) || ways.smbusBlockRead == 0) return refused;
    i2c_smbus_data data = blankData();
    if (const auto code = smbus(device, I2C_SMBUS_READ, command, I2C_SMBUS_BLOCK_DATA, &data))
        return code;
    const std::size_t n = data.block[0];
    if (n > kSMBusBlockMax) return kI2cProtocolError;
    // The device sent more than the driver brings back.
    if (n > ways.smbusBlockRead) return kI2cAdapterCannot;
    block.assign(data.block + 1, data.block + 1 + n);
    return 0;
}

std::int16_t I2cDevAdapter::writeSMBusBlock(const AutomationArgs& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    // The count travels as one byte, and an SMBus block holds at least one.
    if (!args.count(4) || !args.byte(0, command) || !args.integer(2, 1, 255, count))
        return kI2cBadArgument;
    const auto bytes = args.bytes(1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    if (bytes->size() <= waysOf(m_driver).smbusBlockWrite &&
        offers(I2C_FUNC_SMBUS_WRITE_BLOCK_DATA)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(bytes->size());
        std::copy(bytes->begin(), bytes->end(), data.block + 1);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_BLOCK_DATA, &data);
    }
    if (offers(I2C_FUNC_I2C)) {
        Bytes none;
        return i2cWriteRead(device, joined({std::uint8_t(command), std::uint8_t(count)}, *bytes),
                            none, 0);
    }
    return kI2cAdapterCannot;
}

std::int16_t I2cDevAdapter::sendCommand(const AutomationArgs& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (!args.count(2) || !args.byte(0, command)) return kI2cBadArgument;
    if (const auto code = reach(args, 1, device)) return code;
    // The command code alone: an SMBus "send byte".
    if (!offers(I2C_FUNC_SMBUS_WRITE_BYTE)) return kI2cAdapterCannot;
    return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_BYTE, nullptr);
}

std::int16_t I2cDevAdapter::i2cMulti(const AutomationArgs& args) {
    std::int32_t operation = 0, address = 0, value = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.integer(0, operation)) return kI2cBadArgument;
    if (operation == dispid::kI2CWriteByte) {
        if (!args.byte(2, address) || !args.byte(3, value)) return kI2cBadArgument;
        if (const auto code = reach(args, 1, device)) return code;
        if (!offers(I2C_FUNC_SMBUS_WRITE_BYTE_DATA)) return kI2cAdapterCannot;
        i2c_smbus_data data = blankData();
        data.byte = std::uint8_t(value);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(address), I2C_SMBUS_BYTE_DATA, &data);
    }
    if (operation == dispid::kI2CReadByte) {
        if (!args.byte(2, address) || !args.byRef(3)) return kI2cBadArgument;
        if (const auto code = reach(args, 1, device)) return code;
        if (!offers(I2C_FUNC_SMBUS_READ_BYTE_DATA)) return kI2cAdapterCannot;
        i2c_smbus_data data = blankData();
        if (const auto code =
                smbus(device, I2C_SMBUS_READ, std::uint8_t(address), I2C_SMBUS_BYTE_DATA, &data))
            return code;
        args.ref(3) = std::int16_t(data.byte);
        return 0;
    }
    // Power and wire control belong to the UA3310/UA3320 adapter; a bus has neither.
    return kI2cNotSupported;
}

std::int16_t I2cDevAdapter::writeRead(const AutomationArgs& args) {
    std::int32_t command = 0, writeCount = 0, readCount = 0;
    std::uint16_t device = 0;
    if (!args.count(6) || !args.byte(0, command) || !args.blockCount(1, writeCount) ||
        !args.blockCount(2, readCount) || !args.byRef(3) || !args.byRef(4))
        return kI2cBadArgument;
    const auto bytes = args.bytes(3, writeCount);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args, 5, device)) return code;
    Bytes in;
    i2c_smbus_data data = blankData();
    if (writeCount == 2 && readCount == 2 && offers(I2C_FUNC_SMBUS_PROC_CALL)) {
        // Two bytes out and two back after a repeated start: an SMBus process call.
        data.word = std::uint16_t((*bytes)[0] | (*bytes)[1] << 8);
        if (const auto code =
                smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_PROC_CALL, &data))
            return code;
        in = {std::uint8_t(data.word & 0xFF), std::uint8_t(data.word >> 8)};
    } else if (writeCount == 0 && readCount >= 1) {
        if (const auto code =
                readI2cBlock(device, std::uint8_t(command), std::size_t(readCount), in))
            return code;
    } else if (offers(I2C_FUNC_I2C)) {
        if (const auto code = i2cWriteRead(device, joined({std::uint8_t(command)}, *bytes), in,
                                           std::size_t(readCount)))
            return code;
    } else {
        return kI2cAdapterCannot;
    }
    putBytes(args.ref(3), in);
    args.ref(4) = std::int16_t(in.size());
    return 0;
}

std::int16_t I2cDevAdapter::readI2cBlock(std::uint16_t device, std::uint8_t command,
                                         std::size_t count, Bytes& in) {
    const bool smbusCarries = count <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_READ_I2C_BLOCK);
    if (offers(I2C_FUNC_I2C)) {
        const auto code = i2cWriteRead(device, {command}, in, count);
        // A driver may refuse the write-then-read and still carry the SMBus form: a CP2112 of
        // the first revision has no repeated start for plain I2C.
        if (code != kI2cDriverRefused || !smbusCarries) return code;
    } else if (!smbusCarries) {
        return kI2cAdapterCannot;
    }
    i2c_smbus_data data = blankData();
    data.block[0] = std::uint8_t(count);
    if (const auto code = smbus(device, I2C_SMBUS_READ, command, I2C_SMBUS_I2C_BLOCK_DATA, &data))
        return code;
    // A driver may return fewer bytes than asked for, never more.
    if (data.block[0] > count) return kI2cProtocolError;
    in.assign(data.block + 1, data.block + 1 + data.block[0]);
    return 0;
}

std::int16_t I2cDevAdapter::readBlockWithCmd(const AutomationArgs& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.byte(0, command) || !args.byRef(1) || !args.byRef(2) ||
        !args.blockCount(2, count))
        return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    if (count == 0) return 0;  // nothing asked for: the bus is left alone
    Bytes in;
    if (const auto code = readI2cBlock(device, std::uint8_t(command), std::size_t(count), in))
        return code;
    putBytes(args.ref(1), in);
    args.ref(2) = std::int16_t(in.size());
    return 0;
}

std::int16_t I2cDevAdapter::writeBlockWithCmd(const AutomationArgs& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.byte(0, command) || !args.blockCount(2, count))
        return kI2cBadArgument;
    const auto bytes = args.bytes(1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    return writeI2cBlock(device, std::uint8_t(command), *bytes);
}

std::int16_t I2cDevAdapter::writeI2cBlock(std::uint16_t device, std::uint8_t command,
                                          const Bytes& bytes) {
    if (offers(I2C_FUNC_I2C)) {
        Bytes none;
        return i2cWriteRead(device, joined({command}, bytes), none, 0);
    }
    if (bytes.size() <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_WRITE_I2C_BLOCK)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.block + 1);
        return smbus(device, I2C_SMBUS_WRITE, command, I2C_SMBUS_I2C_BLOCK_DATA, &data);
    }
    return kI2cAdapterCannot;
}

std::int16_t I2cDevAdapter::readBlockNoCmd(const AutomationArgs& args) {
    std::int32_t count = 0;
    std::uint16_t device = 0;
    if (!args.count(3) || !args.byRef(0) || !args.byRef(1) || !args.blockCount(1, count))
        return kI2cBadArgument;
    if (const auto code = reach(args, 2, device)) return code;
    if (count == 0) return 0;
    Bytes in;
    if (count == 1 && offers(I2C_FUNC_SMBUS_READ_BYTE)) {
        // One byte without a command code: an SMBus "receive byte".
        i2c_smbus_data data = blankData();
        if (const auto code = smbus(device, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data)) return code;
        in = {data.byte};
    } else if (offers(I2C_FUNC_I2C)) {
        if (const auto code = i2cWriteRead(device, {}, in, std::size_t(count))) return code;
    } else {
        return kI2cAdapterCannot;
    }
    putBytes(args.ref(0), in);
    args.ref(1) = std::int16_t(in.size());
    return 0;
}

// A 16-bit word address goes out high byte first, as I2C EEPROMs of more than 256 bytes take it.

std::int16_t I2cDevAdapter::readBlockAt(const AutomationArgs& args) {
    std::int32_t wordAddress = 0, count = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.word(0, wordAddress) || !args.byRef(1) || !args.byRef(2) ||
        !args.blockCount(2, count))
        return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    const auto at = std::uint16_t(wordAddress);
    Bytes in;
    if (count > 0) {
        // SMBus has no transfer that writes two bytes and then reads.
        if (!offers(I2C_FUNC_I2C)) return kI2cAdapterCannot;
        if (const auto code = i2cWriteRead(device, {std::uint8_t(at >> 8), std::uint8_t(at & 0xFF)},
                                           in, std::size_t(count)))
            return code;
    }
    putBytes(args.ref(1), in);
    return 0;
}

std::int16_t I2cDevAdapter::writeBlockAt(const AutomationArgs& args) {
    std::int32_t wordAddress = 0, count = 0;
    std::uint16_t device = 0;
    if (!args.count(4) || !args.word(0, wordAddress) || !args.blockCount(2, count))
        return kI2cBadArgument;
    const auto bytes = args.bytes(1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args, 3, device)) return code;
    const auto at = std::uint16_t(wordAddress);
    // The high address byte as the command code and the low one leading the block: the same
    // bytes on the wire.
    return writeI2cBlock(device, std::uint8_t(at >> 8), joined({std::uint8_t(at & 0xFF)}, *bytes));
}
