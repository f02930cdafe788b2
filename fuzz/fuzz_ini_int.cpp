// The private-profile integer read on any INI file contents: a file that does not name the key
// gives the default; a section of our own after any such contents is found and read; the value
// is what its decimal digits say, held to 32 bits.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <limits>

#include "FuzzSupport.h"
#include "platform/IniFile.h"

namespace {

QString iniPath() {
    static const QString path = QDir::temp().filePath(
        QStringLiteral("tz-fuzz-ini-%1.ini").arg(QString::number(::getpid())));
    return path;
}

void writeFile(const QByteArray& bytes) {
    QFile f(iniPath());
    fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the INI file");
    fuzz::check(f.write(bytes) == bytes.size(), "cannot write the INI file");
    f.close();
}

std::int32_t readSmbAddr(std::int32_t defaultValue) {
    return static_cast<std::int32_t>(getPrivateProfileInt(
        QStringLiteral("Settings"), QStringLiteral("SMBAddr"), defaultValue, iniPath()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    writeFile(bytes);
    const std::int32_t first = readSmbAddr(36);
    fuzz::check(readSmbAddr(36) == first, "two reads of one file differ");

    const QByteArray lower = bytes.toLower();
    if (!lower.contains("smbaddr")) {
        fuzz::check(first == 36, "a file without the key did not give the default");
        fuzz::check(readSmbAddr(-1) == -1, "a file without the key did not give the default");
    }

    // Contents that hold no section of that name cannot hide one that follows them.
    if (!lower.contains("settings")) {
        // The digits of the input's first bytes, negative when the first byte is odd.
        std::int64_t n = 0;
        for (std::size_t i = 0; i < size && i < 12; ++i) n = n * 10 + data[i] % 10;
        if (size > 0 && data[0] % 2) n = -n;
        writeFile(bytes + "\r\n[Settings]\r\nSMBAddr=" + QByteArray::number(n) + "\r\n");
        const std::int64_t expected = std::clamp<std::int64_t>(
            n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        fuzz::check(readSmbAddr(36) == expected, "a key after other contents read wrongly");
    }
    return 0;
}
