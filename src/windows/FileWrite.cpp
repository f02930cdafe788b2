/*
 * Repeats the write from the first untaken byte until all are in.
 */
#include "windows/FileWrite.h"

#include "platform/Failure.h"

namespace filewrite {

void writeAll(QFileDevice& file, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        // Zero also throws, so the loop cannot spin.
        if (n <= 0) throw Failure(file.errorString());
        done += n;
    }
}

}  // namespace filewrite
