#include "platform/ProgramInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "VersionInfo.h"

namespace programinfo {
namespace {
QString& folderOverride() {
    static QString s;
    return s;
}
QString& nameOverride() {
    static QString s;
    return s;
}
}  // namespace

QString folder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setFolderForTests(const QString& f) { folderOverride() = f; }

QString executableName() {
    if (!nameOverride().isEmpty()) return nameOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setExecutableNameForTests(const QString& name) { nameOverride() = name; }

QString pathInFolder(const QString& fileName) {
    const QString f = folder();
    if (f.endsWith(QLatin1Char('/'))) return f + fileName;
    return f + QLatin1Char('/') + fileName;
}

int versionMajor() { return versioninfo::kMajor; }
int versionMinor() { return versioninfo::kMinor; }
int versionRevision() { return versioninfo::kRevision; }
QString fileDescription() { return QString::fromUtf8(versioninfo::kFileDescription); }
QString comments() { return QString::fromUtf8(versioninfo::kComments); }
QString legalCopyright() { return QString::fromUtf8(versioninfo::kLegalCopyright); }

}  // namespace programinfo
