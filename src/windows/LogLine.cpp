#include "windows/LogLine.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/Failure.h"
#include "platform/FileWrite.h"
#include "platform/PlatformServices.h"

namespace logline {

namespace {

// The locale's long time format without its time-zone field ("h:mm:ss AP t" -> "h:mm:ss AP");
// quoted literals are kept as they are.
QString longTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    // Brackets that held only the zone, then the blanks it leaves behind.
    out.remove(QRegularExpression(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]")));
    return out.simplified();
}

}  // namespace

QDateTime now() { return platform().now(); }

QString timeStamp(const QDateTime& when, const QLocale& locale) {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime t = when.time();
    const QTime toTheSecond(t.hour(), t.minute(), t.second());
    if (toTheSecond == QTime(0, 0, 0)) return date;
    return date + QLatin1Char(' ') +
           locale.toString(toTheSecond, longTimeFormatWithoutZone(locale));
}

QString line(const QString& stamp, const QStringList& fields) {
    QString out = stamp + QLatin1Char(',');
    for (const QString& f : fields) out += f + QLatin1Char(',');
    return out + QStringLiteral("\r\n");
}

void append(const QString& path, const QByteArray& line) { filewrite::appendWhole(path, line); }

}  // namespace logline
