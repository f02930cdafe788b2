#pragma once
#include <QDateTime>
#include <QString>

// What the running program knows of itself.
namespace programinfo {

// The folder that holds the program file, without a trailing separator unless it is the root.
QString folder();
// Tests run the program's code against a folder of their own; an empty text restores the real one.
void setFolderForTests(const QString& folder);

// The program file's name without its extension ("tz58306").
QString executableName();
void setExecutableNameForTests(const QString& name);

// The platform's executable suffix: empty here, where Windows has ".exe".
inline QString executableSuffix() { return QString(); }

// folder + one separator (none when the folder ends in one) + name.
QString pathInFolder(const QString& fileName);

int versionMajor();
int versionMinor();
int versionRevision();
QString fileDescription();
QString comments();
QString legalCopyright();

}  // namespace programinfo
