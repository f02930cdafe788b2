/*
 * Supplies the real clock, sleeping, program location, version and date format behind
 * PlatformServices. platform() returns the services installed in installedServices() when there
 * are any, otherwise the single SystemPlatform that systemPlatform() builds on first use.
 */
#include "platform/PlatformServices.h"

#include <langinfo.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <thread>

#include "VersionInfo.h"
#include "platform/Services.h"

namespace {

class SystemPlatform final : public PlatformServices {
  public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
    double secondsSinceMidnight() override {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        // Adding the local UTC offset turns epoch seconds into local seconds, so the remainder of
        // 86400 is the time of the local day, fraction kept; an offset of 3600 at exactly midnight
        // UTC gives 3600.
        const double seconds = std::chrono::duration<double>(sinceEpoch).count() +
                               QDateTime::currentDateTime().offsetFromUtc();
        return std::fmod(seconds, 86400.0);
    }
    void sleep(int milliseconds) override {
        // Zero or a negative count returns at once without sleeping.
        if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    QString programFolder() override { return QCoreApplication::applicationDirPath(); }
    QString executableName() override {
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    }
    ProgramVersion version() override {
        return {versioninfo::kMajor,
                versioninfo::kMinor,
                versioninfo::kRevision,
                QString::fromUtf8(versioninfo::kFileDescription),
                QString::fromUtf8(versioninfo::kComments),
                QString::fromUtf8(versioninfo::kLegalCopyright)};
    }
    // The C library's date pattern for the current LC_TIME locale, such as "%m/%d/%y", not a Qt
    // format.
    QString shortDateFormat() override { return QString::fromLocal8Bit(nl_langinfo(D_FMT)); }
};

}  // namespace

PlatformServices& systemPlatform() {
    static SystemPlatform p;
    return p;
}

PlatformServices& platform() {
    PlatformServices* installed = installedServices().platform;
    return installed ? *installed : systemPlatform();
}
