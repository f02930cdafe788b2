#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// One line of the read log: its time stamp, its fields, the clock it reads, and its way into the
// file.
namespace logline {

// The local date and time now, from the platform services.
QDateTime now();

// The locale's general date-and-time text to the second: short date, a blank, the long time
// without a time zone; the date alone when the time is exactly midnight.
QString timeStamp(const QDateTime& when, const QLocale& locale = QLocale::system());

// `stamp`, then every field, each followed by ",", and CR LF.
QString line(const QString& stamp, const QStringList& fields);

// Appends `line` to the file at `path`, creating the file when it does not exist, and closes it
// again. A line goes in whole or not at all: when a write stops part-way the file is cut back to
// the size it had before, so the next line does not follow a fragment. Raises Failure with the
// system's reason when the file cannot be opened, written or closed.
void append(const QString& path, const QByteArray& line);

}  // namespace logline
