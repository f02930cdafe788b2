// The one rule for every file the program opens: a regular file, or a clear refusal at once.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "platform/FileWrite.h"
#include "platform/IniFile.h"
#include "platform/PlainFile.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

#if defined(__SANITIZE_ADDRESS__)
#define TZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TZ_ASAN 1
#endif
#endif

namespace {

std::string problemName(plainfile::Problem p) {
    switch (p) {
        case plainfile::Problem::Missing:
            return "missing";
        case plainfile::Problem::Folder:
            return "folder";
        case plainfile::Problem::NotRegular:
            return "not regular";
        case plainfile::Problem::CannotOpen:
            return "cannot open";
    }
    return "?";
}

// What `fn` came to: its own outcome, or how it was refused.
std::string outcomeOf(const std::function<std::string()>& fn) {
    try {
        return fn();
    } catch (const plainfile::Refusal& r) {
        return "refused, " + problemName(r.problem()) + ": " + r.description().toStdString();
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

// Runs `fn` in a child process that gets a few seconds and a bounded amount of memory, so that
// code that waits on a pipe or reads a device without end fails the test instead of hanging it or
// filling the machine's memory. Returns the outcome, or "hung" / "stopped by signal N".
std::string isolated(const std::function<std::string()>& fn) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(out[0]);
        ::alarm(3);
#ifndef TZ_ASAN
        // The address space it has now and half a gigabyte more.
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages > 0) {
            const rlim_t bytes =
                rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 29);
            rlimit lim{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &lim);
        }
#endif
        const std::string result = outcomeOf(fn);
        if (::write(out[1], result.data(), result.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[512];
    ssize_t n = 0;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) result.append(buf, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM
                   ? "hung"
                   : "stopped by signal " + std::to_string(WTERMSIG(status));
    return result;
}

bool makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof addr.sun_path)) return ::close(fd), false;
    std::copy(name.begin(), name.end(), addr.sun_path);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);  // the socket's name stays in the folder
    return ok;
}

const char* const kNotRegular = "refused, not regular: Not a regular file";

}  // namespace

// Each reader and writer against each kind of name. The pipe has no one at its other end, so
// opening it waits for ever; the zero device never ends; the null device takes any bytes and
// gives none. All of them are refused at once and stay as they were.
TEST(PlainFile, OnlyARegularFileIsOpenedAndEverythingElseIsRefusedAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString isDirectory = QString::fromLocal8Bit(std::strerror(EISDIR));
    const std::string folderRefused = "refused, folder: " + isDirectory.toStdString();
    const std::string missingRefused =
        "refused, missing: " + QString::fromLocal8Bit(std::strerror(ENOENT)).toStdString();

    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;  // nullptr: nothing is made
        std::string read, readWhole, append, writeTarget, ini;
    };
    const auto regular = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly) && f.write("[Settings]\nSMBAddr=40\n") == 22;
    };
    const auto link = [&](const char* target, std::function<bool(const QString&)> make) {
        return [=](const QString& p) {
            const QString t = folder + "/" + target;
            return make(t) && QFile::link(t, p);
        };
    };
    const auto device = [](unsigned minor) {
        return [=](const QString& p) { return makeCharDevice(p, 1, minor); };
    };
    const std::vector<Case> cases = {
        {"regular file", regular, "opened", "22 bytes", "appended", "passes", "40"},
        {"missing", nullptr, missingRefused, missingRefused, "appended", "passes", "36"},
        {"folder", [](const QString& p) { return QDir().mkdir(p); }, folderRefused, folderRefused,
         folderRefused, folderRefused, "36"},
        {"pipe", makeFifo, kNotRegular, kNotRegular, kNotRegular, kNotRegular, kNotRegular},
        {"null device (1,3)", device(3), kNotRegular, kNotRegular, kNotRegular, kNotRegular,
         kNotRegular},
        {"zero device (1,5)", device(5), kNotRegular, kNotRegular, kNotRegular, kNotRegular,
         kNotRegular},
        {"socket", makeSocket, kNotRegular, kNotRegular, kNotRegular, kNotRegular, kNotRegular},
        {"link to a regular file", link("target.ini", regular), "opened", "22 bytes", "appended",
         "passes", "40"},
        {"link to a pipe", link("target.fifo", makeFifo), kNotRegular, kNotRegular, kNotRegular,
         kNotRegular, kNotRegular},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + QString::number(++made) + ".txt";
        if (c.make && !c.make(path)) {
            // Only device nodes may be refused, where the right to make them is missing.
            EXPECT_NE(std::string(c.name).find("device"), std::string::npos) << "cannot make it";
            continue;
        }
        const std::string before = nodeAt(path);
        const bool regularOrMissing = before == "missing" || before.rfind("file", 0) == 0 ||
                                      (before == "link" && c.read == "opened");
        EXPECT_EQ(isolated([&] {
                      QFile f;
                      plainfile::openForReading(f, path);
                      return std::string(f.isOpen() ? "opened" : "not open");
                  }),
                  c.read);
        EXPECT_EQ(
            isolated([&] { return std::to_string(plainfile::readWhole(path).size()) + " bytes"; }),
            c.readWhole);
        EXPECT_EQ(isolated([&] {
                      return std::string(
                          getPrivateProfileInt("Settings", "SMBAddr", 36, path).value == 40 ? "40"
                                                                                            : "36");
                  }),
                  c.ini);
        EXPECT_EQ(isolated([&] {
                      plainfile::checkWriteTarget(path);
                      return std::string("passes");
                  }),
                  c.writeTarget);
        EXPECT_EQ(isolated([&] {
                      filewrite::appendWhole(path, "x");
                      return std::string("appended");
                  }),
                  c.append);
        if (!regularOrMissing) {
            EXPECT_EQ(nodeAt(path), before) << "the name was changed";
        }
    }
}

// A regular file the system does not let us open: the refusal gives the system's reason, and the
// INI read takes its default as for a missing file. Root's right to pass permission checks is
// given up in the child that tries.
TEST(PlainFile, ARegularFileTheSystemRefusesGivesItsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.ini");
    ASSERT_NO_FATAL_FAILURE(writeBytes(path, "[Settings]\nSMBAddr=40\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const auto withoutOverride = [](std::function<std::string()> fn) {
        return [fn] {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2]{};
            if (::syscall(SYS_capget, &header, caps) == 0) {
                for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                    caps[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
                ::syscall(SYS_capset, &header, caps);
            }
            return fn();
        };
    };
    EXPECT_EQ(
        isolated(withoutOverride([&] {
            QFile f;
            plainfile::openForReading(f, path);
            return std::string("opened");
        })),
        "refused, cannot open: " + QString::fromLocal8Bit(std::strerror(EACCES)).toStdString());
    EXPECT_EQ(isolated(withoutOverride([&] {
                  return std::to_string(
                      std::int32_t(getPrivateProfileInt("Settings", "SMBAddr", 36, path).value));
              })),
              "36");
}
