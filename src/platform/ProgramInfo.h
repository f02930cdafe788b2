#pragma once
#include <QDateTime>
#include <QString>

// What the running program knows of itself.
namespace programinfo {

// The folder that holds the program file, without a trailing separator unless it is the root
// ("/"), where the folder text itself ends in one.
QString folder();
// Tests run the program's code against a folder of their own; an empty text restores the real one.
void setFolderForTests(const QString& folder);

// The program file's name without its extension, the last one only ("tz58306").
QString executableName();
// An empty text restores the real one.
void setExecutableNameForTests(const QString& name);

// The platform's executable suffix: empty here, where Windows has ".exe".
inline QString executableSuffix() { return QString(); }

// folder + one separator (none when the folder ends in one) + name.
QString pathInFolder(const QString& fileName);

// The program's version and the texts of its version block, compiled in from the build.
int versionMajor();
int versionMinor();
int versionRevision();
QString fileDescription();
QString comments();
QString legalCopyright();

}  // namespace programinfo
