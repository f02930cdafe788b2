#include "platform/FileWrite.h"

#include <QFile>

#include "platform/Failure.h"
#include "platform/PlainFile.h"

namespace filewrite {

void writeAll(QFileDevice& file, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) throw Failure(file.errorString());
        done += n;
    }
}

void appendWhole(const QString& path, const QByteArray& data) {
    QFile file;
    plainfile::openForAppending(file, path);  // a pipe or a device is refused, never opened
    const qint64 before = file.size();
    try {
        writeAll(file, data);
    } catch (const Failure&) {
        file.resize(before);  // shrinking needs no room, and no size limit stops it
        throw;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) throw Failure(file.errorString());
}

}  // namespace filewrite
