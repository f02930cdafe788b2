#include "windows/SettingsFile.h"

#include <QFileDevice>
#include <QSaveFile>

#include "platform/Failure.h"

namespace settingsfile {

QByteArray compose(const QStringList& values) {
    QByteArray out;
    for (const QString& v : values) {
        out += v.toLatin1();
        out += "\r\n";
    }
    return out;
}

void save(const QString& path, const QStringList& values) {
    QSaveFile file(path);
    const QByteArray data = compose(values);
    // Unbuffered, so that a short write shows in write()'s count instead of vanishing in a flush.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QString reason;
    if (ok && file.write(data) != data.size()) {
        ok = false;
        // A short write (disk full, size limit) sets no error of its own.
        if (file.error() == QFileDevice::NoError)
            reason = QStringLiteral("not every byte was written");
    }
    if (ok) ok = file.commit();
    if (!ok) {
        if (reason.isEmpty()) reason = file.errorString();
        throw Failure(QStringLiteral("File cannot be written (%1)").arg(reason));
    }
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
    if (!file.exists()) throw Failure(QStringLiteral("File not found"));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("File cannot be opened (%1)").arg(file.errorString()));
}

}  // namespace settingsfile
