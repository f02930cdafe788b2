#pragma once
#include <QString>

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
