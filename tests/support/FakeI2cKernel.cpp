#include "support/FakeI2cKernel.h"

#include <linux/i2c-dev.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

const std::string kClassDir = "/sys/class/i2c-dev";

bool knownSize(std::uint32_t size) {
    return size <= I2C_SMBUS_I2C_BLOCK_DATA;  // QUICK (0) to I2C_BLOCK_DATA (8), all valid
}

std::string parentOf(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::uint16_t FakeI2cKernel::Chip::word(int c) const {
    return std::uint16_t(memory[std::size_t(2 * c)] | memory[std::size_t(2 * c + 1)] << 8);
}

void FakeI2cKernel::Chip::setWord(int c, std::uint16_t w) {
    memory[std::size_t(2 * c)] = std::uint8_t(w & 0xFF);
    memory[std::size_t(2 * c + 1)] = std::uint8_t(w >> 8);
}

void FakeI2cKernel::Chip::write(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < std::size_t(addressBytes)) return;
    pointer = addressBytes == 1 ? std::size_t(bytes[0]) * std::size_t(stride)
                                : std::size_t(bytes[0] << 8 | bytes[1]);
    for (std::size_t i = std::size_t(addressBytes); i < bytes.size(); ++i)
        memory[pointer++ % memory.size()] = bytes[i];
}

std::vector<std::uint8_t> FakeI2cKernel::Chip::read(std::size_t n) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(memory[pointer++ % memory.size()]);
    return out;
}

FakeI2cKernel::Driver FakeI2cKernel::driver(const std::string& key) {
    const std::set<std::uint32_t> smbusSizes{
        I2C_SMBUS_QUICK,     I2C_SMBUS_BYTE,       I2C_SMBUS_BYTE_DATA,
        I2C_SMBUS_WORD_DATA, I2C_SMBUS_BLOCK_DATA, I2C_SMBUS_I2C_BLOCK_DATA,
    };
    Driver d;
    d.name = key;
    if (key == "i801_smbus") {
        // i2c-i801: the SMBus host of an Intel chipset, SMBus alone. A block of no byte is
        // refused as outside 1..32 (EPROTO); "SMBus is busy, can't use it!" is EBUSY.
        d.subsystem = "pci";
        d.functionality = I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BYTE_DATA |
                          I2C_FUNC_SMBUS_WORD_DATA | I2C_FUNC_SMBUS_BLOCK_DATA |
                          I2C_FUNC_SMBUS_I2C_BLOCK;
        d.smbusXfer = true;
        d.smbusSizes = smbusSizes;
        d.noAnswer = ENXIO;
        d.busBusy = EBUSY;
        d.arbitrationLost = EAGAIN;
        d.timeout = ETIMEDOUT;
        d.emptySMBusBlockWrite = d.emptyI2cBlockWrite = EPROTO;
    } else if (key == "i2c-stub") {
        // i2c-stub: chips emulated at the SMBus level. Its functionality parameter is masked
        // with what it emulates, so even functionality=0xffffffff reports no plain I2C; no chip
        // at an address is ENODEV; a block write of no byte is EINVAL. Its adapter has no parent
        // device, hence no driver in sysfs.
        d.name.clear();
        d.functionality = I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BYTE_DATA |
                          I2C_FUNC_SMBUS_WORD_DATA | I2C_FUNC_SMBUS_I2C_BLOCK |
                          I2C_FUNC_SMBUS_BLOCK_DATA;
        d.smbusXfer = true;
        d.smbusSizes = smbusSizes;
        d.noAnswer = ENODEV;
        d.emptySMBusBlockWrite = EINVAL;
        d.smbusBlockReadNeedsWrite = true;
    } else if (key == "cp2112") {
        // hid-cp2112: its transfer status (cp2112_raw_event) reports a NAK as a time-out
        // (ETIMEDOUT), a bus that stays busy through its ten status requests as ETIMEDOUT too
        // (cp2112_xfer, cp2112_i2c_xfer), the status "idle" as EAGAIN, any other error, lost
        // arbitration among them, as EIO. Plain I2C (cp2112_i2c_xfer): one message or a
        // write-then-read of one address, the latter not on the chip's first revision (no
        // repeated start there); a write of at most 61 bytes, its length taken as one byte
        // (cp2112_i2c_write_req), a read of 1 to 512, a write-then-read writing at most 16 (EINVAL
        // beyond). Its SMBus block read asks for I2C_SMBUS_BLOCK_MAX bytes, the count byte among
        // them (cp2112_xfer), so a block of 32 loses its last byte.
        d.subsystem = "hid";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BYTE_DATA |
                          I2C_FUNC_SMBUS_WORD_DATA | I2C_FUNC_SMBUS_BLOCK_DATA |
                          I2C_FUNC_SMBUS_I2C_BLOCK | I2C_FUNC_SMBUS_PROC_CALL |
                          I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
        d.smbusXfer = true;
        d.smbusSizes = {I2C_SMBUS_BYTE,           I2C_SMBUS_BYTE_DATA,  I2C_SMBUS_WORD_DATA,
                        I2C_SMBUS_PROC_CALL,      I2C_SMBUS_BLOCK_DATA, I2C_SMBUS_I2C_BLOCK_DATA,
                        I2C_SMBUS_BLOCK_PROC_CALL};
        d.masterXfer = true;
        d.noAnswer = ETIMEDOUT;
        d.busBusy = ETIMEDOUT;
        d.arbitrationLost = EIO;
        d.timeout = ETIMEDOUT;
        d.adapterIdle = EAGAIN;
        d.gone = ENODEV;  // its HID output report to a USB device that has gone
        d.writeThenReadOnly = true;
        d.maxWrite = 61;
        d.maxRead = 512;
        d.maxCombinedWrite = 16;
        d.maxCombinedRead = 512;
        d.tooLong = EINVAL;
        d.emptyRead = EINVAL;
        d.byteWriteLength = true;
        d.smbusBlockRead = SmbusBlockRead::First32Bytes;
    } else if (key == "mcp2221") {
        // hid-mcp2221: a NAK is ENXIO, its I2C engine busy EAGAIN, a time-out ETIMEDOUT, other
        // engine states EIO (mcp_get_i2c_eng_state, mcp2221_raw_event). mcp_smbus_xfer: its SMBus
        // block and I2C-block reads send the command and then only collect data, the read is
        // never issued; its SMBus block and I2C-block writes of no byte are EINVAL, and
        // mcp_smbus_write refuses more than 32 bytes after the command (EINVAL), so an SMBus
        // block of 32 with its count byte. Plain I2C (mcp_i2c_xfer): one message of any length,
        // or a write-then-read of one address.
        d.subsystem = "hid";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_READ_BLOCK_DATA |
                          I2C_FUNC_SMBUS_BLOCK_PROC_CALL |
                          (I2C_FUNC_SMBUS_EMUL & ~I2C_FUNC_SMBUS_PEC);
        d.smbusXfer = true;
        d.smbusSizes = smbusSizes;
        d.smbusSizes.insert({I2C_SMBUS_PROC_CALL, I2C_SMBUS_BLOCK_PROC_CALL});
        d.masterXfer = true;
        d.noAnswer = ENXIO;
        d.busBusy = EAGAIN;
        d.arbitrationLost = EIO;
        d.timeout = ETIMEDOUT;
        d.gone = ENODEV;
        d.emptySMBusBlockWrite = d.emptyI2cBlockWrite = EINVAL;
        d.smbusWriteMax = I2C_SMBUS_BLOCK_MAX;
        d.writeThenReadOnly = true;
        d.smbusBlockRead = SmbusBlockRead::NotIssued;
        d.i2cBlockReadNotIssued = true;
    } else if (key == "ft260") {
        // hid-ft260: every bus error (a NAK, arbitration lost, a busy bus) ends as EIO
        // (ft260_hid_output_report_check_status); a read that gets no answer in time is ETIMEDOUT
        // (ft260_i2c_read). Its quirks table: a write-then-read of one address whose write is at
        // most 2 bytes (EOPNOTSUPP from the I2C core). Its SMBus block read reads block[0] + 1
        // bytes (ft260_smbus_xfer) of the zeroed block i2c-dev hands it: the count byte alone.
        d.subsystem = "hid";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_QUICK |
                          I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                          I2C_FUNC_SMBUS_BLOCK_DATA | I2C_FUNC_SMBUS_I2C_BLOCK;
        d.smbusXfer = true;
        d.smbusSizes = smbusSizes;
        d.masterXfer = true;
        d.noAnswer = EIO;
        d.busBusy = EIO;
        d.arbitrationLost = EIO;
        d.timeout = ETIMEDOUT;
        d.gone = ENODEV;
        d.writeThenReadOnly = true;
        d.maxCombinedWrite = 2;
        d.tooLong = EOPNOTSUPP;
        d.smbusBlockRead = SmbusBlockRead::HandedInLength;
    } else if (key == "i2c-tiny-usb") {
        // i2c-tiny-usb: plain I2C alone (usb_xfer), the SMBus transfers built by the kernel; a
        // NAK of the address is ENXIO, every failed USB transfer (an unplug, a time-out) EIO. A
        // message is read as long as it says, I2C_M_RECV_LEN or not. Its quirks table refuses a
        // read of no byte.
        d.subsystem = "usb";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;  // what its firmware reports
        d.masterXfer = true;
        d.noAnswer = ENXIO;
        d.busBusy = EIO;
        d.arbitrationLost = EIO;
        d.timeout = EIO;
        d.gone = EIO;
        d.emptyRead = EOPNOTSUPP;
    } else if (key == "i2c-diolan-u2c") {
        // i2c-diolan-u2c: plain I2C alone (diolan_usb_xfer), which honours I2C_M_RECV_LEN, so
        // the kernel's SMBus block read comes back whole; a NAK of the address is ENXIO, of a
        // data byte EIO, the adapter's time-out ETIMEDOUT (diolan_usb_transfer); a failed USB
        // transfer gives its own errno, ENODEV once the device has gone.
        d.subsystem = "usb";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL | I2C_FUNC_SMBUS_READ_BLOCK_DATA |
                          I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
        d.masterXfer = true;
        d.noAnswer = ENXIO;
        d.arbitrationLost = EIO;
        d.timeout = ETIMEDOUT;
        d.gone = ENODEV;
        d.recvLen = true;
    } else if (key == "dln2-i2c") {
        // i2c-dln2, the I2C part of the DLN-2's USB device (a platform device below its USB
        // interface): plain I2C alone, and dln2_i2c_xfer sends each message on its own, a stop
        // after each, so a write-then-read is two transfers. Its quirks table: at most 256
        // bytes a message (EOPNOTSUPP from the I2C core). Every fault the adapter reports comes
        // back as EREMOTEIO, a response that does not come in time as ETIMEDOUT, and a transfer
        // once the device has gone as ENODEV (_dln2_transfer). Its functionality offers no
        // SMBus block transfers.
        d.subsystem = "platform";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BYTE_DATA |
                          I2C_FUNC_SMBUS_WORD_DATA | I2C_FUNC_SMBUS_BLOCK_PROC_CALL |
                          I2C_FUNC_SMBUS_I2C_BLOCK;
        d.masterXfer = true;
        d.noAnswer = d.busBusy = d.arbitrationLost = EREMOTEIO;
        d.timeout = ETIMEDOUT;
        d.gone = ENODEV;
        d.maxWrite = d.maxRead = d.maxCombinedWrite = d.maxCombinedRead = 256;
        d.tooLong = EOPNOTSUPP;
    } else if (key == kOsifDriver) {
        // i2c-robotfuzz-osif: plain I2C alone, each message on its own with a stop after it
        // (osif_xfer); every failure, a NAK as much as a failed USB transfer or an unplug, is
        // EREMOTEIO.
        d.subsystem = "usb";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
        d.masterXfer = true;
        d.noAnswer = d.busBusy = d.arbitrationLost = d.timeout = d.gone = EREMOTEIO;
    } else if (key == "i2c-ch341-usb") {
        // i2c-ch341-usb 1.0.0, outside the kernel tree: plain I2C alone (ch341_i2c_transfer),
        // each message and its commands in one 32-byte USB packet, so at most 26 bytes in the
        // last message and 27 in one before it (EIO beyond); no acknowledge is looked at; a failed
        // USB transfer gives its own errno (ch341_usb_transfer), ENODEV once the device has gone.
        d.subsystem = "usb";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
        d.masterXfer = true;
        d.acksUnchecked = true;
        d.maxWrite = d.maxRead = d.maxCombinedRead = 26;
        d.maxCombinedWrite = 27;
        d.tooLong = EIO;
        d.gone = ENODEV;
    } else if (key == "em28xx" || key == "amdgpu") {
        // Plain I2C buses that are no bridge's: an em28xx TV tuner's, a graphics card's.
        d.subsystem = key == "em28xx" ? "usb" : "pci";
        d.functionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
        d.masterXfer = true;
        d.noAnswer = ENXIO;
        d.gone = ENODEV;
    } else {
        throw std::invalid_argument("no such driver in the fake kernel: " + key);
    }
    return d;
}

FakeI2cKernel::Bus& FakeI2cKernel::addBus(int number, const std::string& name,
                                          const std::string& devicePath,
                                          const std::string& driverKey) {
    Bus& b = m_buses[devPath(number)];
    b = Bus{};
    b.name = name;
    b.devicePath = devicePath;
    b.driver = driver(driverKey);
    b.functionality = b.driver.functionality;
    return b;
}

FakeI2cKernel::Bus& FakeI2cKernel::addHiddenBus(const std::string& path,
                                                const std::string& driverKey) {
    Bus& b = m_buses[path];
    b = Bus{};
    b.driver = driver(driverKey);
    b.functionality = b.driver.functionality;
    b.inSysfs = false;
    return b;
}

void FakeI2cKernel::unplug(int number, bool sysfsLags) {
    Bus& b = bus(number);
    b.usbGone = true;
    if (!sysfsLags || !held(devPath(number))) b.present = false;
}

bool FakeI2cKernel::held(const std::string& path) const {
    return std::any_of(m_files.begin(), m_files.end(),
                       [&](const auto& f) { return f.second.path == path; });
}

bool FakeI2cKernel::removalFinished(int number) const {
    const std::string path = devPath(number);
    return m_buses.at(path).usbGone && !held(path);
}

FakeI2cKernel::Bus& FakeI2cKernel::replug(int oldNumber, int newNumber) {
    // The hub's work waits in i2c_del_adapter until then: the device is not seen again before.
    if (!removalFinished(oldNumber))
        throw std::logic_error("the kernel is still waiting for the old adapter to be released");
    Bus copy = bus(oldNumber);
    copy.present = true;
    copy.usbGone = false;
    copy.fault = Fault::None;
    copy.failWith = 0;
    // The same USB port, the new bus below it.
    const auto cut = copy.devicePath.rfind("/i2c-");
    if (cut != std::string::npos)
        copy.devicePath = copy.devicePath.substr(0, cut) + "/i2c-" + std::to_string(newNumber);
    return m_buses[devPath(newNumber)] = std::move(copy);
}

std::vector<std::string> FakeI2cKernel::openPaths() const {
    std::vector<std::string> paths;
    for (const auto& [fd, file] : m_files) paths.push_back(file.path);
    return paths;
}

int FakeI2cKernel::open(const std::string& path, int) {
    ++calls;
    const auto b = m_buses.find(path);
    if (b == m_buses.end() || !b->second.present) return -ENOENT;
    if (b->second.denied) return -EACCES;
    m_files[m_nextFd] = File{path};
    return m_nextFd++;
}

int FakeI2cKernel::close(int fd) {
    ++calls;
    const auto f = m_files.find(fd);
    if (f == m_files.end()) return -EBADF;
    const std::string path = f->second.path;
    m_files.erase(f);
    // The last reference to an unplugged adapter gone: its removal finishes, sysfs lets it go.
    if (Bus& b = m_buses.at(path); b.usbGone && !held(path)) b.present = false;
    return 0;
}

int FakeI2cKernel::ioctl(int fd, unsigned long request, unsigned long arg) {
    ++calls;
    ++ioctls[request];
    const auto f = m_files.find(fd);
    if (f == m_files.end()) return -EBADF;
    // An unplugged adapter lives on while this descriptor holds it: the ioctls still reach it.
    Bus& b = m_buses.at(f->second.path);
    if (b.notI2cDev) return -ENOTTY;
    switch (request) {
        case I2C_FUNCS:
            if (!arg) return -EFAULT;
            *reinterpret_cast<unsigned long*>(arg) = b.functionality;
            return 0;
        case I2C_SLAVE:
        case I2C_SLAVE_FORCE:
            if (arg > 0x7F) return -EINVAL;
            if (request == I2C_SLAVE && b.driverClaimed.count(std::uint16_t(arg))) return -EBUSY;
            f->second.address = std::uint16_t(arg);
            lastSlave = int(arg);
            return 0;
        case I2C_SMBUS:
            return smbusIoctl(b, f->second, arg);
        case I2C_RDWR:
            return rdwrIoctl(b, arg);
        default:
            return -ENOTTY;
    }
}

int FakeI2cKernel::smbusIoctl(Bus& b, const File& file, unsigned long arg) {
    if (!arg) return -EFAULT;
    const auto& request = *reinterpret_cast<const i2c_smbus_ioctl_data*>(arg);
    std::uint32_t size = request.size;
    const std::uint8_t rw = request.read_write;
    if (!knownSize(size)) return -EINVAL;
    if (rw != I2C_SMBUS_READ && rw != I2C_SMBUS_WRITE) return -EINVAL;
    const bool usesData = !(size == I2C_SMBUS_QUICK || (size == I2C_SMBUS_BYTE && rw == 0));
    if (usesData && !request.data) return -EINVAL;
    // The kernel works on its own copy of as much of the union as the transfer uses, copied in
    // for writes, process calls and I2C block reads (which say their length in block[0]) and
    // back out after a successful read or process call.
    const std::size_t dataSize = (size == I2C_SMBUS_BYTE || size == I2C_SMBUS_BYTE_DATA) ? 1
                                 : (size == I2C_SMBUS_WORD_DATA || size == I2C_SMBUS_PROC_CALL)
                                     ? 2
                                     : sizeof(i2c_smbus_data);
    i2c_smbus_data data;
    std::memset(&data, 0, sizeof data);
    if (usesData && (rw == I2C_SMBUS_WRITE || size == I2C_SMBUS_PROC_CALL ||
                     size == I2C_SMBUS_BLOCK_PROC_CALL || size == I2C_SMBUS_I2C_BLOCK_DATA))
        std::memcpy(&data, request.data, dataSize);
    if (size == I2C_SMBUS_I2C_BLOCK_BROKEN) {
        size = I2C_SMBUS_I2C_BLOCK_DATA;
        if (rw == I2C_SMBUS_READ) data.block[0] = I2C_SMBUS_BLOCK_MAX;
    }
    const bool blockLength =
        size == I2C_SMBUS_I2C_BLOCK_DATA || (size == I2C_SMBUS_BLOCK_DATA && rw == I2C_SMBUS_WRITE);
    if (blockLength && data.block[0] > I2C_SMBUS_BLOCK_MAX) return -EINVAL;
    if (size == I2C_SMBUS_I2C_BLOCK_DATA && rw == I2C_SMBUS_READ && data.block[0] == 0)
        return -EINVAL;
    // No look at the bus's functionality: the driver answers for itself.
    const int r = smbusTransfer(b, file.address, rw, request.command, size, data);
    if (r < 0) return r;
    if (usesData && (rw == I2C_SMBUS_READ || size == I2C_SMBUS_PROC_CALL))
        std::memcpy(request.data, &data, dataSize);
    return 0;
}

int FakeI2cKernel::smbusTransfer(Bus& b, std::uint16_t address, std::uint8_t rw,
                                 std::uint8_t command, std::uint32_t size, i2c_smbus_data& data) {
    if (b.driver.smbusXfer) {
        const int r = driverSmbus(b, address, rw, command, size, data);
        // What the driver does not carry the core builds from plain I2C messages, if it can.
        if (r != -EOPNOTSUPP || !b.driver.masterXfer) return r;
    }
    return emulatedSmbus(b, address, rw, command, size, data);
}

int FakeI2cKernel::trouble(const Bus& b) {
    if (b.usbGone || !b.present) return b.driver.gone;
    switch (b.fault) {
        case Fault::BusBusy:
            return b.driver.busBusy;
        case Fault::ArbitrationLost:
            return b.driver.arbitrationLost;
        case Fault::Timeout:
            return b.driver.timeout;
        case Fault::AdapterIdle:
            return b.driver.adapterIdle;
        case Fault::None:
            break;
    }
    return b.failWith;
}

int FakeI2cKernel::driverSmbus(Bus& b, std::uint16_t address, std::uint8_t rw, std::uint8_t cmd,
                               std::uint32_t size, i2c_smbus_data& data) {
    const Driver& d = b.driver;
    if (!d.smbusSizes.count(size)) return -EOPNOTSUPP;
    const bool rd = rw == I2C_SMBUS_READ;
    if (!rd && data.block[0] == 0) {
        if (size == I2C_SMBUS_BLOCK_DATA && d.emptySMBusBlockWrite) return -d.emptySMBusBlockWrite;
        if (size == I2C_SMBUS_I2C_BLOCK_DATA && d.emptyI2cBlockWrite) return -d.emptyI2cBlockWrite;
    }
    // An SMBus block write carries its count byte after the command.
    if (!rd && size == I2C_SMBUS_BLOCK_DATA && d.smbusWriteMax &&
        data.block[0] + 1 > d.smbusWriteMax)
        return -EINVAL;
    if (const int e = trouble(b)) return -e;
    const auto c = b.chips.find(address);
    if (c == b.chips.end()) return -d.noAnswer;
    Chip& chip = c->second;

    switch (size) {
        case I2C_SMBUS_QUICK:
            break;
        case I2C_SMBUS_BYTE:
            if (rd)
                data.byte = chip.read(1)[0];
            else
                chip.write({cmd});
            break;
        case I2C_SMBUS_BYTE_DATA:
            if (rd) {
                chip.write({cmd});
                data.byte = chip.read(1)[0];
            } else {
                chip.write({cmd, data.byte});
            }
            break;
        case I2C_SMBUS_WORD_DATA:
        case I2C_SMBUS_PROC_CALL: {
            // Low byte first on the wire.
            if (rd && size == I2C_SMBUS_WORD_DATA) {
                chip.write({cmd});
            } else {
                chip.write({cmd, std::uint8_t(data.word & 0xFF), std::uint8_t(data.word >> 8)});
                if (size != I2C_SMBUS_PROC_CALL) break;
            }
            const auto r = chip.read(2);
            data.word = std::uint16_t(r[0] | r[1] << 8);
            break;
        }
        case I2C_SMBUS_BLOCK_DATA:
            if (rd) {
                if (d.smbusBlockReadNeedsWrite && !chip.smbusBlocksWritten.count(cmd))
                    return -EOPNOTSUPP;
                chip.write({cmd});
                if (const int e = smbusBlockRead(d.smbusBlockRead, chip, data)) return e;
            } else {
                // The count byte goes on the wire before the data.
                std::vector<std::uint8_t> out{cmd};
                out.reserve(2 + data.block[0]);
                out.insert(out.end(), data.block, data.block + 1 + data.block[0]);
                chip.write(out);
                chip.smbusBlocksWritten.insert(cmd);
            }
            break;
        case I2C_SMBUS_I2C_BLOCK_DATA:
            if (rd) {
                const std::size_t n = std::min<std::size_t>(data.block[0], chip.maxBlockRead);
                chip.write({cmd});
                if (d.i2cBlockReadNotIssued) break;
                const auto r = chip.read(n);
                data.block[0] =
                    std::uint8_t(chip.claimedBlockCount < 0 ? int(n) : chip.claimedBlockCount);
                std::copy(r.begin(), r.end(), data.block + 1);
            } else {
                std::vector<std::uint8_t> out{cmd};
                out.reserve(1 + data.block[0]);
                out.insert(out.end(), data.block + 1, data.block + 1 + data.block[0]);
                chip.write(out);
            }
            break;
        default:
            return -EOPNOTSUPP;
    }
    return 0;
}

int FakeI2cKernel::smbusBlockRead(SmbusBlockRead way, Chip& chip, i2c_smbus_data& data) {
    std::vector<std::uint8_t> r;
    switch (way) {
        case SmbusBlockRead::NotIssued:
            return 0;
        case SmbusBlockRead::HandedInLength:
            r = chip.read(std::size_t(data.block[0]) + 1);
            break;
        case SmbusBlockRead::First32Bytes:
            r = chip.read(I2C_SMBUS_BLOCK_MAX);
            break;
        case SmbusBlockRead::Whole:
            r = chip.read(1);
            if (r[0] > I2C_SMBUS_BLOCK_MAX) return -EPROTO;
            for (const std::uint8_t byte : chip.read(r[0])) r.push_back(byte);
            break;
    }
    std::copy(r.begin(), r.end(), data.block);
    return 0;
}

int FakeI2cKernel::emulatedSmbus(Bus& b, std::uint16_t address, std::uint8_t rw, std::uint8_t cmd,
                                 std::uint32_t size, i2c_smbus_data& data) {
    // As the I2C core builds them: a write of the command and the data, then for a read a read
    // of the answer.
    std::uint8_t out[I2C_SMBUS_BLOCK_MAX + 3] = {cmd};
    std::uint8_t in[I2C_SMBUS_BLOCK_MAX + 2] = {};
    i2c_msg msgs[2] = {{address, 0, 1, out}, {address, I2C_M_RD, 0, in}};
    bool rd = rw == I2C_SMBUS_READ;
    std::uint32_t count = rd ? 2 : 1;
    switch (size) {
        case I2C_SMBUS_QUICK:
            msgs[0].len = 0;
            msgs[0].flags = rd ? I2C_M_RD : 0;
            count = 1;
            break;
        case I2C_SMBUS_BYTE:
            if (rd) {
                msgs[0].flags = I2C_M_RD;
                count = 1;
            }
            break;
        case I2C_SMBUS_BYTE_DATA:
            if (rd) {
                msgs[1].len = 1;
            } else {
                msgs[0].len = 2;
                out[1] = data.byte;
            }
            break;
        case I2C_SMBUS_WORD_DATA:
        case I2C_SMBUS_PROC_CALL:
            if (size == I2C_SMBUS_PROC_CALL) {
                rd = true;
                count = 2;
            }
            if (rd) msgs[1].len = 2;
            if (!rd || size == I2C_SMBUS_PROC_CALL) {
                msgs[0].len = 3;
                out[1] = std::uint8_t(data.word & 0xFF);
                out[2] = std::uint8_t(data.word >> 8);
            }
            break;
        case I2C_SMBUS_BLOCK_DATA:
            if (rd) {
                msgs[1].flags |= I2C_M_RECV_LEN;
                msgs[1].len = 1;
            } else {
                msgs[0].len = std::uint16_t(data.block[0] + 2);
                if (msgs[0].len > I2C_SMBUS_BLOCK_MAX + 2) return -EINVAL;
                std::copy(data.block, data.block + data.block[0] + 1, out + 1);
            }
            break;
        case I2C_SMBUS_I2C_BLOCK_DATA:
            if (data.block[0] > I2C_SMBUS_BLOCK_MAX) return -EINVAL;
            if (rd) {
                msgs[1].len = data.block[0];
            } else {
                msgs[0].len = std::uint16_t(data.block[0] + 1);
                std::copy(data.block + 1, data.block + 1 + data.block[0], out + 1);
            }
            break;
        default:
            return -EOPNOTSUPP;
    }
    const int r = i2cTransfer(b, msgs, count);
    if (r < 0) return r;
    if (!rd) return 0;
    switch (size) {
        case I2C_SMBUS_BYTE:
            data.byte = out[0];
            break;
        case I2C_SMBUS_BYTE_DATA:
            data.byte = in[0];
            break;
        case I2C_SMBUS_WORD_DATA:
        case I2C_SMBUS_PROC_CALL:
            data.word = std::uint16_t(in[0] | in[1] << 8);
            break;
        case I2C_SMBUS_I2C_BLOCK_DATA:
            std::copy(in, in + data.block[0], data.block + 1);
            break;
        case I2C_SMBUS_BLOCK_DATA:
            if (in[0] > I2C_SMBUS_BLOCK_MAX) return -EPROTO;
            std::copy(in, in + in[0] + 1, data.block);
            break;
        default:
            break;
    }
    return 0;
}

int FakeI2cKernel::rdwrIoctl(Bus& b, unsigned long arg) {
    if (!arg) return -EFAULT;
    const auto& request = *reinterpret_cast<const i2c_rdwr_ioctl_data*>(arg);
    if (!request.msgs || request.nmsgs == 0 || request.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS)
        return -EINVAL;
    for (std::uint32_t i = 0; i < request.nmsgs; ++i) {
        const i2c_msg& m = request.msgs[i];
        if (m.len > 8192) return -EINVAL;
        // Stricter than the kernel, which hands any address and flag to the driver: the control
        // sends 7-bit addresses and plain reads and writes only, so anything else is its mistake.
        if (m.addr > 0x7F || (m.flags & ~I2C_M_RD)) return -EINVAL;
        if (m.len && !m.buf) return -EFAULT;
    }
    // No look at the addresses: a device a kernel driver owns is reached as well.
    return i2cTransfer(b, request.msgs, request.nmsgs);
}

int FakeI2cKernel::i2cTransfer(Bus& b, i2c_msg* msgs, std::uint32_t count) {
    const Driver& d = b.driver;
    if (!d.masterXfer) return -EOPNOTSUPP;  // "I2C level transfers not supported"
    // The adapter's quirks and the driver's own checks, before anything goes out.
    if (d.writeThenReadOnly &&
        (count > 2 || (count == 2 && ((msgs[0].flags & I2C_M_RD) || !(msgs[1].flags & I2C_M_RD) ||
                                      msgs[0].addr != msgs[1].addr))))
        return -EOPNOTSUPP;
    if (count > 1 && !d.repeatedStart) return -EOPNOTSUPP;
    std::vector<std::uint16_t> lengths;
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool rd = msgs[i].flags & I2C_M_RD;
        const std::uint16_t length = d.byteWriteLength && count == 1 && !rd
                                         ? std::uint16_t(msgs[i].len & 0xFF)
                                         : msgs[i].len;
        const std::uint16_t limit = count == 2 ? (rd ? d.maxCombinedRead : d.maxCombinedWrite)
                                               : (rd ? d.maxRead : d.maxWrite);
        if (limit && length > limit) return -d.tooLong;
        if (rd && length == 0 && d.emptyRead) return -d.emptyRead;
        lengths.push_back(length);
    }
    if (const int e = trouble(b)) return -e;
    for (std::uint32_t i = 0; i < count; ++i) {
        i2c_msg& m = msgs[i];
        const auto c = b.chips.find(m.addr);
        if (c == b.chips.end()) {
            if (!d.acksUnchecked) return -d.noAnswer;
            if (m.flags & I2C_M_RD) std::fill(m.buf, m.buf + m.len, 0xFF);
            continue;
        }
        Chip& chip = c->second;
        if (!(m.flags & I2C_M_RD)) {
            chip.write(std::vector<std::uint8_t>(m.buf, m.buf + lengths[i]));
        } else if ((m.flags & I2C_M_RECV_LEN) && d.recvLen) {
            // The count byte, then as many as it says; the message grows by them.
            const std::uint8_t n = chip.read(1)[0];
            if (n == 0 || n > I2C_SMBUS_BLOCK_MAX) return -EPROTO;
            m.buf[0] = n;
            const auto r = chip.read(n);
            std::copy(r.begin(), r.end(), m.buf + 1);
            m.len = std::uint16_t(m.len + n);
        } else {
            const auto r = chip.read(m.len);
            std::copy(r.begin(), r.end(), m.buf);
        }
    }
    return int(count);
}

FakeI2cKernel::Bus* FakeI2cKernel::sysfsBus(const std::string& path, std::string& rest) {
    const std::string prefix = kClassDir + "/";
    if (path.rfind(prefix, 0) != 0) return nullptr;
    const std::string tail = path.substr(prefix.size());
    const auto slash = tail.find('/');
    const std::string entry = tail.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : tail.substr(slash);
    const auto b = m_buses.find("/dev/" + entry);
    if (b == m_buses.end() || !b->second.inSysfs || !b->second.present) return nullptr;
    return &b->second;
}

std::vector<std::string> FakeI2cKernel::listFolder(const std::string& path) {
    ++lookups;
    std::vector<std::string> names;
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir != kClassDir) return names;
    for (const auto& [devicePath, b] : m_buses)
        if (b.inSysfs && b.present) names.push_back(devicePath.substr(std::string("/dev/").size()));
    return names;
}

std::optional<std::string> FakeI2cKernel::readText(const std::string& path) {
    ++lookups;
    std::string rest;
    const Bus* b = sysfsBus(path, rest);
    if (!b || rest != "/name") return std::nullopt;
    return b->name + "\n";
}

std::optional<std::string> FakeI2cKernel::resolvePath(const std::string& path) {
    ++lookups;
    // A device file resolves to itself while it is there.
    if (const auto b = m_buses.find(path); b != m_buses.end())
        return b->second.present ? std::optional<std::string>(path) : std::nullopt;
    // The driver link of the device an adapter belongs to.
    for (const auto& [devicePath, b] : m_buses)
        if (b.present && !b.driver.name.empty() && path == parentOf(b.devicePath) + "/driver")
            return "/sys/bus/" + b.driver.subsystem + "/drivers/" + b.driver.name;
    std::string rest;
    const Bus* b = sysfsBus(path, rest);
    if (!b || rest != "/device") return std::nullopt;
    return b->devicePath;
}
