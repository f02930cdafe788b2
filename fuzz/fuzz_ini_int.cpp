// The private-profile integer read on any INI file contents: a file that does not name the key
// gives the default; a section of our own after any such contents is found and read; the value
// is what its decimal digits say, held to 32 bits, and its text is the one in the file.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringDecoder>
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

ProfileInt read(std::int32_t defaultValue) {
    return getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), defaultValue,
                                iniPath());
}

std::int32_t readSmbAddr(std::int32_t defaultValue) {
    return static_cast<std::int32_t>(read(defaultValue).value);
}

bool startsWithUtf16Mark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The file's text as a reader that knows the byte-order marks sees it.
QString decoded(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (startsWithUtf16Mark(bytes)) {
        QStringDecoder d(bytes[0] == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringDecoder::Flag::ConvertInitialBom);
        return d(bytes.mid(2));
    }
    return QString::fromLatin1(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    writeFile(bytes);
    const std::int32_t first = readSmbAddr(36);
    fuzz::check(readSmbAddr(36) == first, "two reads of one file differ");

    const QString folded = decoded(bytes).toCaseFolded();
    if (!folded.contains(QLatin1String("smbaddr"))) {
        fuzz::check(first == 36, "a file without the key did not give the default");
        fuzz::check(readSmbAddr(-1) == -1, "a file without the key did not give the default");
        fuzz::check(read(36).text.isEmpty(), "a file without the key gave a value text");
    }

    // Contents that hold no section of that name cannot hide one that follows them. (Our section
    // is written in 8-bit text, so it can follow only contents read as such.)
    if (!folded.contains(QLatin1String("settings")) && !startsWithUtf16Mark(bytes)) {
        // The digits of the input's first bytes, negative when the first byte is odd.
        std::int64_t n = 0;
        for (std::size_t i = 0; i < size && i < 12; ++i) n = n * 10 + data[i] % 10;
        if (size > 0 && data[0] % 2) n = -n;
        writeFile(bytes + "\r\n[Settings]\r\nSMBAddr=" + QByteArray::number(n) + "\r\n");
        const std::int64_t expected = std::clamp<std::int64_t>(
            n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        const ProfileInt got = read(36);
        fuzz::check(static_cast<std::int32_t>(got.value) == expected,
                    "a key after other contents read wrongly");
        fuzz::check(got.text == QString::number(n), "the value text is not the file's");
    }
    return 0;
}
