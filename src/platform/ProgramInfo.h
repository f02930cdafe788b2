#pragma once
#include <QString>
#include <iosfwd>

// Where the running program lives, as the platform services report it.
namespace programinfo {

// The folder that holds the program file, without a trailing separator unless it is the root
// ("/"), where the folder text itself ends in one.
QString folder();

// The program file's name without its extension, the last one only ("tz58306").
QString executableName();

// The platform's executable suffix: empty here, where Windows has ".exe".
inline QString executableSuffix() { return QString(); }

// folder + one separator (none when the folder ends in one) + name.
QString pathInFolder(const QString& fileName);

}  // namespace programinfo

// The program's title: the caption of every box that names no title of its own, and the name
// before each line the program writes on standard error.
inline QString programTitle() { return QStringLiteral("tz58306"); }

// Writes one line for the user to `err` (standard error, in the program), after the program's
// title ("tz58306: using the simulated adapter"), and flushes it.
void writeErrorLine(std::ostream& err, const QString& line);
