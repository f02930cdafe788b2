#pragma once
// Pipes and device nodes a test makes in its own folder, and what stands at a name before and
// after. Never a node of the machine: a device node made here with the numbers of /dev/null (1,3)
// or /dev/zero (1,5) behaves as those do, and goes with the test's folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

// Makes a pipe (FIFO) at `path`; false when the system refuses.
inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Makes a character device node with the given numbers at `path`; false when the system refuses
// (making device nodes needs root's right to do so).
inline bool makeCharDevice(const QString& path, unsigned major, unsigned minor) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, makedev(major, minor)) == 0;
}

// Makes the node `node` names at `path`: "fifo", or a character device as "char 1,3"; false when
// the system refuses. Only a device may be refused, where the right to make one is missing.
inline bool makeNode(const QString& path, const std::string& node) {
    unsigned major = 0, minor = 0;
    if (node == "fifo") return makeFifo(path);
    if (std::sscanf(node.c_str(), "char %u,%u", &major, &minor) == 2)
        return makeCharDevice(path, major, minor);
    return false;
}

// What stands at `path` itself (a link is not followed): "missing", "fifo", "char 1,5",
// "folder", "link", "socket", or "file" with its size ("file 12").
inline std::string nodeAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISCHR(st.st_mode))
        return "char " + std::to_string(major(st.st_rdev)) + "," +
               std::to_string(minor(st.st_rdev));
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISREG(st.st_mode)) return "file " + std::to_string(st.st_size);
    return "other";
}

// For as long as it lives, frees whoever waits on the pipe at `path`: when the pipe has been left
// alone for `patience`, it is opened for reading and writing, which lets a reader or a writer that
// waits in open() go on, drained for a moment and closed again, so that the reader reads the end
// of the file and the writer's next write fails. A test that the code must not wait on a pipe then
// fails with what came out instead of hanging; `rescued()` says whether it had to step in.
class PipeRescue {
  public:
    explicit PipeRescue(const QString& path,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(2000))
        : m_path(QFile::encodeName(path).toStdString()), m_patience(patience) {
        // A write into a pipe closed by the rescue raises SIGPIPE, which would end the test.
        m_oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        m_thread = std::thread([this] { run(); });
    }
    ~PipeRescue() {
        m_stop = true;
        m_thread.join();
        std::signal(SIGPIPE, m_oldPipeHandler);
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    bool rescued() const { return m_rescued; }

  private:
    void run() {
        using namespace std::chrono;
        auto quiet = steady_clock::now();
        while (!m_stop) {
            std::this_thread::sleep_for(milliseconds(10));
            if (steady_clock::now() - quiet < m_patience) continue;
            const int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_rescued = true;
                char buf[4096];
                for (int i = 0; i < 20; ++i) {
                    while (::read(fd, buf, sizeof buf) > 0) {
                    }
                    std::this_thread::sleep_for(milliseconds(10));
                }
                ::close(fd);
            }
            quiet = steady_clock::now();
        }
    }

    std::string m_path;
    std::chrono::milliseconds m_patience;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_rescued{false};
    void (*m_oldPipeHandler)(int) = nullptr;
    std::thread m_thread;
};
