/*
 * Implements the I2cDevSystem table with the real POSIX calls. Open, close and ioctl pass straight
 * through and turn a failure into a negative errno read right after the call. The sysfs helpers
 * use opendir and readdir, a bounded read, and realpath. Callers reach it only through
 * linuxI2cDevSystem, as a shared pointer to the interface.
 */
#include "adapter/I2cDevSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Reads errno, so it must run right after the failing call. An errno of 0 becomes EIO, so a
// failure never comes back as 0, which callers take as success.
int failed() { return -(errno ? errno : EIO); }

class LinuxI2cDevSystem : public I2cDevSystem {
  public:
    int open(const std::string& path, int flags) override {
        const int fd = ::open(path.c_str(), flags);
        return fd >= 0 ? fd : failed();
    }

    int close(int fd) override { return ::close(fd) == 0 ? 0 : failed(); }

    int ioctl(int fd, unsigned long request, unsigned long arg) override {
        const int r = ::ioctl(fd, request, arg);
        return r >= 0 ? r : failed();
    }

    std::vector<std::string> listFolder(const std::string& path) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(path.c_str());
        if (!dir) return names;
        // Null from readdir ends the loop both at the end of the folder and on an error, so an
        // error just gives a shorter list.
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

    std::optional<std::string> readText(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        std::string text;
        char buf[256];
        ssize_t n = 0;
        // A sysfs attribute is one page at most; a bound keeps a strange file from running on.
        while (text.size() < 4096 && (n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, std::size_t(n));
        ::close(fd);
        // A read error discards any text already read, so a partial attribute is never returned; a
        // loop stopped by the size bound has n > 0 and keeps its text.
        if (n < 0) return std::nullopt;
        return text;
    }

    std::optional<std::string> resolvePath(const std::string& path) override {
        char resolved[PATH_MAX];
        // The buffer is PATH_MAX long, as realpath requires; a missing path component makes it
        // fail.
        if (!::realpath(path.c_str(), resolved)) return std::nullopt;
        return std::string(resolved);
    }
};

}  // namespace

std::shared_ptr<I2cDevSystem> linuxI2cDevSystem() { return std::make_shared<LinuxI2cDevSystem>(); }
