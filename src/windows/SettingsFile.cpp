#include "windows/SettingsFile.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Failure.h"
#include "platform/FileWrite.h"
#include "platform/PlainFile.h"

namespace settingsfile {

QByteArray compose(const QStringList& values) {
    QByteArray out;
    for (const QString& v : values) {
        out += v.toLatin1();
        out += "\r\n";
    }
    return out;
}

namespace {

Failure cannotWrite(const QString& reason) {
    return Failure(QStringLiteral("File cannot be written (%1)").arg(reason));
}

void writeAllTo(QFileDevice& file, const QByteArray& data) {
    try {
        filewrite::writeAll(file, data);
    } catch (const Failure& f) {
        throw cannotWrite(f.description());
    }
}

}  // namespace

void save(const QString& path, const QStringList& values) {
    // A pipe or a device is neither replaced by a file nor opened (which could wait for ever).
    try {
        plainfile::checkWriteTarget(path);
    } catch (const plainfile::Refusal& r) {
        throw cannotWrite(r.description());
    }
    const QByteArray data = compose(values);
    // Unbuffered, so that a failing write is seen here and not in a later flush.
    const auto mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    QSaveFile replacement(path);
    if (replacement.open(mode)) {
        writeAllTo(replacement, data);
        if (!replacement.commit()) throw cannotWrite(replacement.errorString());
        return;
    }
    // The replacement is made beside the file, which a folder that takes no new file refuses;
    // an existing file that may be written is then written in place.
    QFile inPlace(path);
    if (!QFileInfo(path).isFile() || !inPlace.open(mode | QIODevice::Truncate))
        throw cannotWrite(replacement.errorString());
    writeAllTo(inPlace, data);  // emptied first: lines written before a failure stay
    inPlace.close();
    if (inPlace.error() != QFileDevice::NoError) throw cannotWrite(inPlace.errorString());
}

QString LineReader::next() {
    QByteArray line;
    char c = 0;
    bool any = false;
    while (m_device.getChar(&c)) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // CR LF is one line end; a lone CR ends the line by itself.
            char n = 0;
            if (m_device.peek(&n, 1) == 1 && n == '\n') m_device.getChar(&n);
            break;
        }
        line += c;
    }
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    if (file && file->error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("File cannot be read (%1)").arg(file->errorString()));
    if (!any) throw Failure(QStringLiteral("Input past end of file"));
    return QString::fromLatin1(line);
}

void openForReading(QFile& file) {
    try {
        plainfile::openForReading(file, file.fileName());
    } catch (const plainfile::Refusal& r) {
        if (r.problem() == plainfile::Problem::Missing)
            throw Failure(QStringLiteral("File not found"));
        throw Failure(QStringLiteral("File cannot be opened (%1)").arg(r.description()));
    }
}

}  // namespace settingsfile
