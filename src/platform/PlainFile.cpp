#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plainfile {

namespace {

// The reason given for a pipe, a device or a socket.
QString notRegularReason() { return QStringLiteral("Not a regular file"); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Refusal refusalFor(int error) {
    if (error == ENOENT || error == ENOTDIR) return Refusal(Problem::Missing, systemReason(error));
    // Only a pipe without a reader, a device without its driver or a socket refuses an open so:
    // the name was turned into one after it was examined.
    if (error == ENXIO || error == ENODEV) return Refusal(Problem::NotRegular, notRegularReason());
    return Refusal(Problem::CannotOpen, systemReason(error));
}

// Raises Refusal unless `st` describes a regular file.
void requireRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return;
    if (S_ISDIR(st.st_mode)) throw Refusal(Problem::Folder, systemReason(EISDIR));
    throw Refusal(Problem::NotRegular, notRegularReason());
}

// Opens `path` with `flags` and hands the descriptor to `file` in `mode`. The name is examined
// first, so that a pipe or a device is never opened (opening one may act on it); the open itself
// does not wait (a pipe's other end), and the descriptor is examined again, since the name may have
// changed in between.
void openChecked(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        requireRegular(st);
    else if (!(flags & O_CREAT) || errno != ENOENT)
        throw refusalFor(errno);

    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) throw refusalFor(errno);
    try {
        if (::fstat(fd, &st) != 0) throw refusalFor(errno);
        requireRegular(st);
        // Reads and writes of a regular file never wait; the flag goes all the same.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        if (!file.open(fd, mode, QFileDevice::AutoCloseHandle))
            throw Refusal(Problem::CannotOpen, file.errorString());
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace

void openForReading(QFile& file, const QString& path) {
    openChecked(file, path, O_RDONLY, QIODevice::ReadOnly);
}

Failure openingFailure(const Refusal& refusal) {
    if (refusal.problem() == Problem::Missing) return Failure(QStringLiteral("File not found"));
    return Failure(QStringLiteral("File cannot be opened (%1)").arg(refusal.description()));
}

Failure readingFailure(const QString& reason) {
    return Failure(QStringLiteral("File cannot be read (%1)").arg(reason));
}

void openToRead(QFile& file, const QString& path) {
    try {
        // Its readers read in pieces of their own, which a buffer would only copy (and take and
        // give back its memory for each).
        openChecked(file, path, O_RDONLY, QIODevice::ReadOnly | QIODevice::Unbuffered);
    } catch (const Refusal& r) {
        throw openingFailure(r);
    }
}

void openForAppending(QFile& file, const QString& path) {
    openChecked(file, path, O_WRONLY | O_APPEND | O_CREAT,
                QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void checkWriteTarget(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) requireRegular(st);
}

}  // namespace plainfile
