#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The few system calls the i2c-dev adapter control makes, behind one small table so that tests
// can put a fake kernel in their place. Failures come back kernel style, as a negative errno,
// never through the global errno.
class I2cDevSystem {
  public:
    virtual ~I2cDevSystem() = default;

    // A file descriptor (>= 0) or -errno.
    virtual int open(const std::string& path, int flags) = 0;
    // 0 or -errno.
    virtual int close(int fd) = 0;
    // The kernel's answer (>= 0) or -errno. `arg` is the ioctl's one argument as the kernel takes
    // it: a plain number, or the address of the structure the request works on.
    virtual int ioctl(int fd, unsigned long request, unsigned long arg) = 0;

    // The sysfs listing. The names of the entries of a folder, without "." and ".."; none when the
    // folder cannot be read.
    virtual std::vector<std::string> listFolder(const std::string& path) = 0;
    // A small text file's contents; nullopt when it cannot be read.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    // The path with every symbolic link resolved; nullopt when it does not exist.
    virtual std::optional<std::string> resolvePath(const std::string& path) = 0;
};

// The real system calls.
std::shared_ptr<I2cDevSystem> linuxI2cDevSystem();
