#include "platform/FileWrite.h"

#include <QFile>

#include "platform/Failure.h"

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
    QFile file(path);
    // Unbuffered, so that a failing write is seen here and not in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Failure(file.errorString());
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
