// The one rule for every file the program opens: a regular file, or a clear refusal at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "platform/FileWrite.h"
#include "platform/IniFile.h"
#include "platform/PlainFile.h"
#include "support/ChildProcess.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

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
// filling the machine's memory.
std::string isolated(const std::function<std::string()>& fn) {
    return inChild([&] { return outcomeOf(fn); });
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

    // A reader in pieces (the definition files, the import) says what a refusal was in its words.
    const std::string folderNotOpened =
        "failed: File cannot be opened (" + isDirectory.toStdString() + ")";
    const std::string missingNotFound = "failed: File not found";
    const std::string notRegularNotOpened = "failed: File cannot be opened (Not a regular file)";

    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;  // nullptr: nothing is made
        std::string read, readInPieces, append, writeTarget, ini;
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
        {"missing", nullptr, missingRefused, missingNotFound, "appended", "passes", "36"},
        {"folder", [](const QString& p) { return QDir().mkdir(p); }, folderRefused, folderNotOpened,
         folderRefused, folderRefused, "36"},
        {"pipe", makeFifo, kNotRegular, notRegularNotOpened, kNotRegular, kNotRegular, kNotRegular},
        {"null device (1,3)", device(3), kNotRegular, notRegularNotOpened, kNotRegular, kNotRegular,
         kNotRegular},
        {"zero device (1,5)", device(5), kNotRegular, notRegularNotOpened, kNotRegular, kNotRegular,
         kNotRegular},
        {"socket", makeSocket, kNotRegular, notRegularNotOpened, kNotRegular, kNotRegular,
         kNotRegular},
        {"link to a regular file", link("target.ini", regular), "opened", "22 bytes", "appended",
         "passes", "40"},
        {"link to a pipe", link("target.fifo", makeFifo), kNotRegular, notRegularNotOpened,
         kNotRegular, kNotRegular, kNotRegular},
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
        EXPECT_EQ(isolated([&] {
                      QFile f;
                      plainfile::openToRead(f, path);
                      return std::to_string(f.readAll().size()) + " bytes";
                  }),
                  c.readInPieces);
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

// A name that turns from a regular file into a pipe between the look at it and the opening, as a
// log file can: opening a pipe that no one reads fails ("No such device or address"), and what the
// user is told is what stands there, as when the pipe is there from the start. Another thread
// keeps putting a file and a pipe in the name's place, each in one step, while the log is written.
TEST(PlainFile, ANameThatTurnsIntoAPipeWhileItIsOpenedIsNotARegularFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.txt");
    ASSERT_NO_FATAL_FAILURE(writeBytes(path, ""));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray file = QFile::encodeName(dir.filePath("file.tmp"));
    const QByteArray pipe = QFile::encodeName(dir.filePath("pipe.tmp"));
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            ::close(::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            ::rename(file.constData(), name.constData());
            ::mkfifo(pipe.constData(), 0644);
            ::rename(pipe.constData(), name.constData());
            ++swaps;
        }
    });
    std::set<std::string> outcomes;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5000 && clock.elapsed() < 3000; ++i) {
        outcomes.insert(outcomeOf([&] {
            filewrite::appendWhole(path, "x");
            return std::string("appended");
        }));
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps, 100);
    EXPECT_EQ(outcomes, (std::set<std::string>{"appended", kNotRegular}));
}
