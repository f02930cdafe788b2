#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The pieces of one line of the read log: its time stamp, its fields, and the clock it reads.
namespace logline {

// The local date and time now, from the platform services.
QDateTime now();

// The locale's general date-and-time text to the second: short date, a blank, the long time
// without a time zone; the date alone when the time is exactly midnight.
QString timeStamp(const QDateTime& when, const QLocale& locale = QLocale::system());

// `stamp`, then every field, each followed by ",", and CR LF.
QString line(const QString& stamp, const QStringList& fields);

}  // namespace logline
