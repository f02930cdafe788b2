#include "platform/IniFile.h"

#include <QFile>
#include <QStringList>
#include <limits>
#include <optional>

#include "platform/Blanks.h"

namespace {

// The text of `key` in the first section named `section`, or nothing.
std::optional<QString> profileString(const QString& content, const QString& section,
                                     const QString& key) {
    QString normalized = content;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    const QStringView wantedSection = trimmedBlanks(section);
    const QStringView wantedKey = trimmedBlanks(key);
    bool inSection = false;
    for (const QString& raw : lines) {
        const QStringView line = trimmedBlanks(raw);
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QStringView name = trimmedBlanks(line.mid(1, close < 0 ? -1 : close - 1));
            if (inSection) return std::nullopt;  // the first section of that name had no such key
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (trimmedBlanks(line.left(eq)).compare(wantedKey, Qt::CaseInsensitive) == 0)
            return trimmedBlanks(line.mid(eq + 1)).toString();
    }
    return std::nullopt;
}

// The decimal number a value text begins with, held to the 32-bit range.
std::int32_t leadingInteger(const QString& text) {
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        negative = text[pos++] == QLatin1Char('-');
    qint64 value = 0;
    const qint64 limit = negative ? -qint64(std::numeric_limits<std::int32_t>::min())
                                  : qint64(std::numeric_limits<std::int32_t>::max());
    for (; pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9');
         ++pos) {
        value = value * 10 + (text[pos].unicode() - u'0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::uint32_t getPrivateProfileInt(const QString& section, const QString& key,
                                   std::int32_t defaultValue, const QString& filePath) {
    const auto fallback = static_cast<std::uint32_t>(defaultValue);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);

    // Names are plain ASCII; any 8-bit code page reads them the same.
    const std::optional<QString> value = profileString(QString::fromLatin1(bytes), section, key);
    if (!value || value->isEmpty()) return fallback;
    return static_cast<std::uint32_t>(leadingInteger(*value));
}
