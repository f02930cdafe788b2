#include "adapter/I2cDevAdapter.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "adapter/AdapterCodes.h"
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"
#include "platform/Dialogs.h"

using namespace adaptercodes;
using Bytes = std::vector<std::uint8_t>;

namespace {

const QString kSysClass = QStringLiteral("/sys/class/i2c-dev/");
constexpr std::size_t kSMBusBlockMax = I2C_SMBUS_BLOCK_MAX;
// The longest block one operation moves, as the adapter window's 257-element buffers allow.
constexpr std::int32_t kMaxBlock = 256;

// Argument i as an integer within [lo, hi]; false when it is missing or does not fit.
bool intIn(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t lo, std::int32_t hi,
           std::int32_t& out) {
    if (i >= args.size() || !args[i].get().isInteger()) return false;
    out = args[i].get().toInt();
    return out >= lo && out <= hi;
}
bool byteIn(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intIn(args, i, 0, 255, out);
}
// A 16-bit word in either spelling: signed, or the unsigned 16-bit pattern.
bool wordIn(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intIn(args, i, -32768, 65535, out);
}
bool countIn(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intIn(args, i, 0, kMaxBlock, out);
}
bool refAt(const std::vector<AutomationArg>& args, std::size_t i) {
    return i < args.size() && args[i].isByRef();
}
std::optional<Bytes> bytesIn(const std::vector<AutomationArg>& args, std::size_t i, int count) {
    if (i >= args.size()) return std::nullopt;
    return autoconv::bytesOf(args[i].get(), count);
}

// Leaves `bytes` in elements 0.. of a by-reference buffer: in place when it is a byte array, which
// grows when it is too short; a new byte array when it holds anything else.
void putBytes(AutomationValue& buffer, const std::uint8_t* bytes, std::size_t n) {
    auto* array = std::get_if<ByteArray>(&buffer.v);
    if (!array) {
        buffer = ByteArray(n, 0);
        array = std::get_if<ByteArray>(&buffer.v);
    } else if (array->size() < n) {
        array->resize(n, 0);
    }
    std::copy(bytes, bytes + n, array->begin());
}
void putBytes(AutomationValue& buffer, const Bytes& bytes) {
    putBytes(buffer, bytes.data(), bytes.size());
}

// All of it zero: the kernel copies the whole union in and out for block transfers.
i2c_smbus_data blankData() {
    i2c_smbus_data data;
    std::memset(&data, 0, sizeof data);
    return data;
}

std::int16_t codeOfErrno(int err) {
    switch (err) {
        case ENXIO:
        case EREMOTEIO:
            return kI2cNoAcknowledge;
        case ETIMEDOUT:
            return kI2cTimeout;
        case EAGAIN:
            return kI2cArbitrationLost;
        case ENODEV:
        case ESHUTDOWN:  // what the USB core answers for a device that has gone
            return kI2cUnplugged;
        case EIO:
            return kI2cBusError;
        case EPROTO:
            return kI2cProtocolError;
        case EOPNOTSUPP:
            return kI2cDriverRefused;
        case EBUSY:
            return kI2cAddressBusy;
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

std::vector<I2cDevAdapter::Bus> I2cDevAdapter::usbBuses(I2cDevSystem& system) {
    std::vector<std::pair<int, Bus>> found;
    for (const std::string& entry : system.listFolder(kSysClass.toStdString())) {
        const QString bus = QString::fromStdString(entry);
        const auto number = busNumber(bus);
        if (!number) continue;
        const auto device =
            system.resolvePath((kSysClass + bus + QStringLiteral("/device")).toStdString());
        if (!device || !liesUnderUsb(QString::fromStdString(*device))) continue;
        found.push_back({*number, Bus{bus, listedName(system, bus)}});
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
    switch (dispId) {
        case dispid::kListFree:
            return list(args);
        case dispid::kOpenByName:
            return open(args);
        case dispid::kClose:
            close();
            return std::int16_t(0);
        case dispid::kErrorStatus:
            return m_lastStatus;
        default:
            m_lastStatus = transfer(dispId, args);
            return m_lastStatus;
    }
}

std::int16_t I2cDevAdapter::list(std::vector<AutomationArg>& args) {
    if (!refAt(args, 1) || !refAt(args, 2)) return kI2cBadArgument;
    QStringList names;
    if (!m_onlyAdapter.isEmpty()) {
        if (m_fd < 0) names << m_onlyAdapter;
    } else {
        for (const Bus& bus : usbBuses(*m_system))
            if (QStringLiteral("/dev/") + bus.name != m_openPath) names << bus.listedName;
    }
    *args[1].ref = std::int32_t(names.size());
    *args[2].ref = names.join(u',');
    return 0;
}

std::int16_t I2cDevAdapter::open(std::vector<AutomationArg>& args) {
    close();
    const QString name = args.empty() ? QString() : args[0].get().toText();
    QString path = name;
    if (!name.startsWith(u'/')) {
        // "i2c-N", or "i2c-N" with the name the list gives it, which must still be that bus's.
        static const QRegularExpression form(QStringLiteral("^(i2c-\\d{1,9})( .*)?$"));
        const auto m = form.match(name);
        const QString bus = m.captured(1);
        if (!m.hasMatch() || (m.hasCaptured(2) && listedName(*m_system, bus) != name)) {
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
    return 0;
}

void I2cDevAdapter::close() {
    if (m_fd >= 0) m_system->close(m_fd);  // nothing to do about a failure on the way out
    m_fd = -1;
    m_openPath.clear();
    m_functionality = 0;
    m_device = -1;
}

void I2cDevAdapter::say(const QString& line) const {
    m_err << programTitle().toStdString() << ": " << line.toStdString() << '\n' << std::flush;
}

std::int16_t I2cDevAdapter::transfer(int dispId, std::vector<AutomationArg>& args) {
    switch (dispId) {
        case dispid::kWriteWord:
            return writeWord(args);
        case dispid::kReadWord:
            return readWord(args);
        case dispid::kSMBusBlockWrite:
            return writeSMBusBlock(args);
        case dispid::kSMBusBlockRead:
            return readSMBusBlock(args);
        case dispid::kSMBusCommand:
            return sendCommand(args);
        case dispid::kI2CMulti:
            return i2cMulti(args);
        case dispid::kI2CWriteReadWithCmd:
            return writeRead(args);
        case dispid::kI2CBlockReadWithCmd:
            return readBlockWithCmd(args);
        case dispid::kI2CBlockWriteWithCmd:
            return writeBlockWithCmd(args);
        case dispid::kI2CBlockReadNoCmd:
            return readBlockNoCmd(args);
        case dispid::kI2CBlockReadAt:
            return readBlockAt(args);
        case dispid::kI2CBlockWriteAt:
            return writeBlockAt(args);
        default:
            // One-wire, GPIO, the adapter's delay, version and characteristics, flash and
            // S-record programming: things of the UA3310/UA3320 adapter alone.
            return kI2cNotSupported;
    }
}

std::int16_t I2cDevAdapter::reach(const AutomationArg& target, std::uint16_t& device) const {
    if (!target.get().isInteger()) return kI2cBadArgument;
    const std::int32_t address = target.get().toInt();
    if (address < 0 || address > 255) return kI2cBadTarget;
    if (m_fd < 0) return kI2cNoAdapterOpen;
    device = std::uint16_t(address >> 1);  // the read/write bit is the kernel's business
    return 0;
}

bool I2cDevAdapter::offers(unsigned long functionality) const {
    return (m_functionality & functionality) == functionality;
}

std::int16_t I2cDevAdapter::smbus(std::uint16_t device, std::uint8_t readWrite,
                                  std::uint8_t command, std::uint32_t size, i2c_smbus_data* data) {
    if (device != m_device) {
        // I2C_SLAVE rather than I2C_SLAVE_FORCE: a device that a kernel driver has claimed (a
        // sensor, an EEPROM) is refused with EBUSY instead of having our transfers interleaved
        // with the driver's. A charger chip on a USB adapter has no driver, so this costs nothing
        // there.
        const int r = m_system->ioctl(m_fd, I2C_SLAVE, device);
        if (r < 0) return codeOfErrno(-r);  // the kernel keeps the address it had
        m_device = device;
    }
    i2c_smbus_ioctl_data request{readWrite, command, size, data};
    const int r = m_system->ioctl(m_fd, I2C_SMBUS, reinterpret_cast<unsigned long>(&request));
    return r < 0 ? codeOfErrno(-r) : std::int16_t(0);
}

std::int16_t I2cDevAdapter::i2c(i2c_msg* msgs, std::uint32_t count) {
    i2c_rdwr_ioctl_data request{msgs, count};
    const int r = m_system->ioctl(m_fd, I2C_RDWR, reinterpret_cast<unsigned long>(&request));
    return r < 0 ? codeOfErrno(-r) : std::int16_t(0);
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
    return i2c(msgs, n);
}

// Each transfer below takes the SMBus transfer that carries it when the bus offers one; blocks and
// transfers that SMBus cannot carry take a combined I2C transfer when the bus speaks plain I2C.
// A bus that offers neither gets kI2cAdapterCannot and nothing is sent. (The kernel emulates the
// SMBus transfers on a bus that speaks plain I2C, so word and byte transfers need no second way.)

std::int16_t I2cDevAdapter::readWord(std::vector<AutomationArg>& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (args.size() != 3 || !byteIn(args, 0, command) || !refAt(args, 1)) return kI2cBadArgument;
    if (const auto code = reach(args[2], device)) return code;
    if (!offers(I2C_FUNC_SMBUS_READ_WORD_DATA)) return kI2cAdapterCannot;
    i2c_smbus_data data = blankData();
    if (const auto code =
            smbus(device, I2C_SMBUS_READ, std::uint8_t(command), I2C_SMBUS_WORD_DATA, &data))
        return code;
    *args[1].ref = std::int16_t(data.word);
    return 0;
}

std::int16_t I2cDevAdapter::writeWord(std::vector<AutomationArg>& args) {
    std::int32_t command = 0, word = 0;
    std::uint16_t device = 0;
    if (args.size() != 3 || !byteIn(args, 0, command) || !wordIn(args, 1, word))
        return kI2cBadArgument;
    if (const auto code = reach(args[2], device)) return code;
    if (!offers(I2C_FUNC_SMBUS_WRITE_WORD_DATA)) return kI2cAdapterCannot;
    i2c_smbus_data data = blankData();
    data.word = std::uint16_t(word);
    return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_WORD_DATA, &data);
}

std::int16_t I2cDevAdapter::readSMBusBlock(std::vector<AutomationArg>& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !byteIn(args, 0, command) || !refAt(args, 1) || !refAt(args, 2))
        return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    // The device says how many bytes follow, so only the SMBus transfer can read it.
    if (!offers(I2C_FUNC_SMBUS_READ_BLOCK_DATA)) return kI2cAdapterCannot;
    i2c_smbus_data data = blankData();
    if (const auto code =
            smbus(device, I2C_SMBUS_READ, std::uint8_t(command), I2C_SMBUS_BLOCK_DATA, &data))
        return code;
    const std::size_t n = data.block[0];
    if (n > kSMBusBlockMax) return kI2cProtocolError;
    putBytes(*args[1].ref, data.block + 1, n);
    *args[2].ref = std::int16_t(n);
    return 0;
}

std::int16_t I2cDevAdapter::writeSMBusBlock(std::vector<AutomationArg>& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    // The count travels as one byte.
    if (args.size() != 4 || !byteIn(args, 0, command) || !intIn(args, 2, 0, 255, count))
        return kI2cBadArgument;
    const auto bytes = bytesIn(args, 1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    if (bytes->size() <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_WRITE_BLOCK_DATA)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(bytes->size());
        std::copy(bytes->begin(), bytes->end(), data.block + 1);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_BLOCK_DATA, &data);
    }
    if (offers(I2C_FUNC_I2C)) {
        Bytes out{std::uint8_t(command), std::uint8_t(count)}, none;
        out.reserve(out.size() + bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
        return i2cWriteRead(device, out, none, 0);
    }
    return kI2cAdapterCannot;
}

std::int16_t I2cDevAdapter::sendCommand(std::vector<AutomationArg>& args) {
    std::int32_t command = 0;
    std::uint16_t device = 0;
    if (args.size() != 2 || !byteIn(args, 0, command)) return kI2cBadArgument;
    if (const auto code = reach(args[1], device)) return code;
    // The command code alone: an SMBus "send byte".
    if (!offers(I2C_FUNC_SMBUS_WRITE_BYTE)) return kI2cAdapterCannot;
    return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_BYTE, nullptr);
}

std::int16_t I2cDevAdapter::i2cMulti(std::vector<AutomationArg>& args) {
    std::int32_t operation = 0, address = 0, value = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !intIn(args, 0, INT32_MIN, INT32_MAX, operation))
        return kI2cBadArgument;
    if (operation == dispid::kI2CWriteByte) {
        if (!byteIn(args, 2, address) || !byteIn(args, 3, value)) return kI2cBadArgument;
        if (const auto code = reach(args[1], device)) return code;
        if (!offers(I2C_FUNC_SMBUS_WRITE_BYTE_DATA)) return kI2cAdapterCannot;
        i2c_smbus_data data = blankData();
        data.byte = std::uint8_t(value);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(address), I2C_SMBUS_BYTE_DATA, &data);
    }
    if (operation == dispid::kI2CReadByte) {
        if (!byteIn(args, 2, address) || !refAt(args, 3)) return kI2cBadArgument;
        if (const auto code = reach(args[1], device)) return code;
        if (!offers(I2C_FUNC_SMBUS_READ_BYTE_DATA)) return kI2cAdapterCannot;
        i2c_smbus_data data = blankData();
        if (const auto code =
                smbus(device, I2C_SMBUS_READ, std::uint8_t(address), I2C_SMBUS_BYTE_DATA, &data))
            return code;
        *args[3].ref = std::int16_t(data.byte);
        return 0;
    }
    // Power and wire control belong to the UA3310/UA3320 adapter; a bus has neither.
    return kI2cNotSupported;
}

std::int16_t I2cDevAdapter::writeRead(std::vector<AutomationArg>& args) {
    std::int32_t command = 0, writeCount = 0, readCount = 0;
    std::uint16_t device = 0;
    if (args.size() != 6 || !byteIn(args, 0, command) || !countIn(args, 1, writeCount) ||
        !countIn(args, 2, readCount) || !refAt(args, 3) || !refAt(args, 4))
        return kI2cBadArgument;
    const auto bytes = bytesIn(args, 3, writeCount);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args[5], device)) return code;
    Bytes in;
    i2c_smbus_data data = blankData();
    if (writeCount == 0 && readCount >= 1 && std::size_t(readCount) <= kSMBusBlockMax &&
        offers(I2C_FUNC_SMBUS_READ_I2C_BLOCK)) {
        data.block[0] = std::uint8_t(readCount);
        if (const auto code = smbus(device, I2C_SMBUS_READ, std::uint8_t(command),
                                    I2C_SMBUS_I2C_BLOCK_DATA, &data))
            return code;
        if (data.block[0] > readCount) return kI2cProtocolError;
        in.assign(data.block + 1, data.block + 1 + data.block[0]);
    } else if (writeCount == 2 && readCount == 2 && offers(I2C_FUNC_SMBUS_PROC_CALL)) {
        // Two bytes out and two back after a repeated start: an SMBus process call.
        data.word = std::uint16_t((*bytes)[0] | (*bytes)[1] << 8);
        if (const auto code =
                smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_PROC_CALL, &data))
            return code;
        in = {std::uint8_t(data.word & 0xFF), std::uint8_t(data.word >> 8)};
    } else if (offers(I2C_FUNC_I2C)) {
        Bytes out{std::uint8_t(command)};
        out.reserve(out.size() + bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
        if (const auto code = i2cWriteRead(device, out, in, std::size_t(readCount))) return code;
    } else {
        return kI2cAdapterCannot;
    }
    putBytes(*args[3].ref, in);
    *args[4].ref = std::int16_t(in.size());
    return 0;
}

std::int16_t I2cDevAdapter::readBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !byteIn(args, 0, command) || !refAt(args, 1) || !refAt(args, 2) ||
        !countIn(args, 2, count))
        return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    if (count == 0) return 0;  // nothing asked for: the bus is left alone
    Bytes in;
    if (std::size_t(count) <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_READ_I2C_BLOCK)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(count);
        if (const auto code = smbus(device, I2C_SMBUS_READ, std::uint8_t(command),
                                    I2C_SMBUS_I2C_BLOCK_DATA, &data))
            return code;
        // A driver may return fewer bytes than asked for, never more.
        if (data.block[0] > count) return kI2cProtocolError;
        in.assign(data.block + 1, data.block + 1 + data.block[0]);
    } else if (offers(I2C_FUNC_I2C)) {
        if (const auto code = i2cWriteRead(device, {std::uint8_t(command)}, in, std::size_t(count)))
            return code;
    } else {
        return kI2cAdapterCannot;
    }
    putBytes(*args[1].ref, in);
    *args[2].ref = std::int16_t(in.size());
    return 0;
}

std::int16_t I2cDevAdapter::writeBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t command = 0, count = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !byteIn(args, 0, command) || !countIn(args, 2, count))
        return kI2cBadArgument;
    const auto bytes = bytesIn(args, 1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    if (bytes->size() <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_WRITE_I2C_BLOCK)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(bytes->size());
        std::copy(bytes->begin(), bytes->end(), data.block + 1);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(command), I2C_SMBUS_I2C_BLOCK_DATA,
                     &data);
    }
    if (offers(I2C_FUNC_I2C)) {
        Bytes out{std::uint8_t(command)}, none;
        out.reserve(out.size() + bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
        return i2cWriteRead(device, out, none, 0);
    }
    return kI2cAdapterCannot;
}

std::int16_t I2cDevAdapter::readBlockNoCmd(std::vector<AutomationArg>& args) {
    std::int32_t count = 0;
    std::uint16_t device = 0;
    if (args.size() != 3 || !refAt(args, 0) || !refAt(args, 1) || !countIn(args, 1, count))
        return kI2cBadArgument;
    if (const auto code = reach(args[2], device)) return code;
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
    putBytes(*args[0].ref, in);
    *args[1].ref = std::int16_t(in.size());
    return 0;
}

// A 16-bit word address goes out high byte first, as I2C EEPROMs of more than 256 bytes take it.

std::int16_t I2cDevAdapter::readBlockAt(std::vector<AutomationArg>& args) {
    std::int32_t wordAddress = 0, count = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !wordIn(args, 0, wordAddress) || !refAt(args, 1) || !refAt(args, 2) ||
        !countIn(args, 2, count))
        return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    const auto at = std::uint16_t(wordAddress);
    Bytes in;
    if (count > 0) {
        // SMBus has no transfer that writes two bytes and then reads.
        if (!offers(I2C_FUNC_I2C)) return kI2cAdapterCannot;
        if (const auto code = i2cWriteRead(device, {std::uint8_t(at >> 8), std::uint8_t(at & 0xFF)},
                                           in, std::size_t(count)))
            return code;
    }
    putBytes(*args[1].ref, in);
    return 0;
}

std::int16_t I2cDevAdapter::writeBlockAt(std::vector<AutomationArg>& args) {
    std::int32_t wordAddress = 0, count = 0;
    std::uint16_t device = 0;
    if (args.size() != 4 || !wordIn(args, 0, wordAddress) || !countIn(args, 2, count))
        return kI2cBadArgument;
    const auto bytes = bytesIn(args, 1, count);
    if (!bytes) return kI2cBadArgument;
    if (const auto code = reach(args[3], device)) return code;
    const auto at = std::uint16_t(wordAddress);
    // The high address byte as the command code and the low one leading the block: the same
    // bytes on the wire.
    if (bytes->size() + 1 <= kSMBusBlockMax && offers(I2C_FUNC_SMBUS_WRITE_I2C_BLOCK)) {
        i2c_smbus_data data = blankData();
        data.block[0] = std::uint8_t(bytes->size() + 1);
        data.block[1] = std::uint8_t(at & 0xFF);
        std::copy(bytes->begin(), bytes->end(), data.block + 2);
        return smbus(device, I2C_SMBUS_WRITE, std::uint8_t(at >> 8), I2C_SMBUS_I2C_BLOCK_DATA,
                     &data);
    }
    if (offers(I2C_FUNC_I2C)) {
        Bytes out{std::uint8_t(at >> 8), std::uint8_t(at & 0xFF)}, none;
        out.reserve(out.size() + bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
        return i2cWriteRead(device, out, none, 0);
    }
    return kI2cAdapterCannot;
}
