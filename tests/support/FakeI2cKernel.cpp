#include "support/FakeI2cKernel.h"

#include <linux/i2c-dev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const std::string kClassDir = "/sys/class/i2c-dev";

// The functionality a bus needs for an SMBus transfer of `size` in direction `readWrite`.
unsigned long needed(std::uint32_t size, std::uint8_t readWrite) {
    const bool rd = readWrite == I2C_SMBUS_READ;
    switch (size) {
        case I2C_SMBUS_QUICK:
            return I2C_FUNC_SMBUS_QUICK;
        case I2C_SMBUS_BYTE:
            return rd ? I2C_FUNC_SMBUS_READ_BYTE : I2C_FUNC_SMBUS_WRITE_BYTE;
        case I2C_SMBUS_BYTE_DATA:
            return rd ? I2C_FUNC_SMBUS_READ_BYTE_DATA : I2C_FUNC_SMBUS_WRITE_BYTE_DATA;
        case I2C_SMBUS_WORD_DATA:
            return rd ? I2C_FUNC_SMBUS_READ_WORD_DATA : I2C_FUNC_SMBUS_WRITE_WORD_DATA;
        case I2C_SMBUS_PROC_CALL:
            return I2C_FUNC_SMBUS_PROC_CALL;
        case I2C_SMBUS_BLOCK_DATA:
            return rd ? I2C_FUNC_SMBUS_READ_BLOCK_DATA : I2C_FUNC_SMBUS_WRITE_BLOCK_DATA;
        case I2C_SMBUS_BLOCK_PROC_CALL:
            return I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
        default:  // the two I2C block sizes
            return rd ? I2C_FUNC_SMBUS_READ_I2C_BLOCK : I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
    }
}

bool knownSize(std::uint32_t size) {
    return size <= I2C_SMBUS_I2C_BLOCK_DATA;  // QUICK (0) to I2C_BLOCK_DATA (8), all valid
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

FakeI2cKernel::Bus& FakeI2cKernel::addBus(int number, const std::string& name,
                                          const std::string& devicePath,
                                          unsigned long functionality) {
    Bus& b = m_buses[devPath(number)];
    b = Bus{};
    b.name = name;
    b.devicePath = devicePath;
    b.functionality = functionality;
    return b;
}

FakeI2cKernel::Bus& FakeI2cKernel::addHiddenBus(const std::string& path,
                                                unsigned long functionality) {
    Bus& b = m_buses[path];
    b = Bus{};
    b.functionality = functionality;
    b.inSysfs = false;
    return b;
}

void FakeI2cKernel::unplug(int number) { bus(number).present = false; }

FakeI2cKernel::Bus& FakeI2cKernel::replug(int oldNumber, int newNumber) {
    Bus copy = bus(oldNumber);
    copy.present = true;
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
    return m_files.erase(fd) ? 0 : -EBADF;
}

int FakeI2cKernel::ioctl(int fd, unsigned long request, unsigned long arg) {
    ++calls;
    ++ioctls[request];
    const auto f = m_files.find(fd);
    if (f == m_files.end()) return -EBADF;
    Bus& b = m_buses.at(f->second.path);
    if (!b.present) return -ENODEV;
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
            return smbus(b, f->second, arg);
        case I2C_RDWR:
            return rdwr(b, arg);
        default:
            return -ENOTTY;
    }
}

int FakeI2cKernel::smbus(Bus& b, const File& file, unsigned long arg) {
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
    if ((b.functionality & needed(size, rw)) == 0) return -EOPNOTSUPP;
    if (b.failWith) return -b.failWith;
    const auto c = b.chips.find(file.address);
    if (c == b.chips.end()) return -ENXIO;
    Chip& chip = c->second;
    const std::uint8_t cmd = request.command;
    const bool rd = rw == I2C_SMBUS_READ;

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
                const auto n = chip.smbusBlockCount.count(cmd) ? chip.smbusBlockCount[cmd] : 2;
                if (n > I2C_SMBUS_BLOCK_MAX) return -EPROTO;
                chip.write({cmd});
                const auto r = chip.read(std::size_t(n));
                data.block[0] = std::uint8_t(n);
                std::copy(r.begin(), r.end(), data.block + 1);
            } else {
                // The count byte is the protocol's, not the chip's data.
                std::vector<std::uint8_t> out{cmd};
                out.reserve(1 + data.block[0]);
                out.insert(out.end(), data.block + 1, data.block + 1 + data.block[0]);
                chip.write(out);
                chip.smbusBlockCount[cmd] = data.block[0];
            }
            break;
        case I2C_SMBUS_I2C_BLOCK_DATA:
            if (rd) {
                const std::size_t n = std::min<std::size_t>(data.block[0], chip.maxBlockRead);
                chip.write({cmd});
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
    if (usesData && (rd || size == I2C_SMBUS_PROC_CALL)) std::memcpy(request.data, &data, dataSize);
    return 0;
}

int FakeI2cKernel::rdwr(Bus& b, unsigned long arg) {
    if (!arg) return -EFAULT;
    const auto& request = *reinterpret_cast<const i2c_rdwr_ioctl_data*>(arg);
    if (!request.msgs || request.nmsgs == 0 || request.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS)
        return -EINVAL;
    for (std::uint32_t i = 0; i < request.nmsgs; ++i) {
        const i2c_msg& m = request.msgs[i];
        if (m.len > 8192 || m.addr > 0x7F || (m.flags & ~I2C_M_RD)) return -EINVAL;
        if (m.len && !m.buf) return -EFAULT;
    }
    if ((b.functionality & I2C_FUNC_I2C) == 0) return -EOPNOTSUPP;
    if (b.failWith) return -b.failWith;
    for (std::uint32_t i = 0; i < request.nmsgs; ++i) {
        const i2c_msg& m = request.msgs[i];
        const auto c = b.chips.find(m.addr);
        if (c == b.chips.end()) return -ENXIO;
        if (m.flags & I2C_M_RD) {
            const auto r = c->second.read(m.len);
            std::copy(r.begin(), r.end(), m.buf);
        } else {
            c->second.write(std::vector<std::uint8_t>(m.buf, m.buf + m.len));
        }
    }
    return int(request.nmsgs);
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
    std::vector<std::string> names;
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir != kClassDir) return names;
    for (const auto& [devicePath, b] : m_buses)
        if (b.inSysfs && b.present) names.push_back(devicePath.substr(std::string("/dev/").size()));
    return names;
}

std::optional<std::string> FakeI2cKernel::readText(const std::string& path) {
    std::string rest;
    const Bus* b = sysfsBus(path, rest);
    if (!b || rest != "/name") return std::nullopt;
    return b->name + "\n";
}

std::optional<std::string> FakeI2cKernel::resolvePath(const std::string& path) {
    std::string rest;
    const Bus* b = sysfsBus(path, rest);
    if (!b || rest != "/device") return std::nullopt;
    return b->devicePath;
}
