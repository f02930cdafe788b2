#pragma once
#include <QDateTime>
#include <QString>

// The program's version numbers and the texts of its version block.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString fileDescription;
    QString comments;
    QString legalCopyright;
};

// What the program takes from the machine it runs on besides the dialogs and the adapter: the
// clock, sleeping, where and under which name it runs, its version, the system's date format.
// The system implementation is the program's own; the wiring installs it, tests install a
// scripted one.
class PlatformServices {
  public:
    virtual ~PlatformServices() = default;

    // The local date and time now.
    virtual QDateTime now() = 0;
    // The local time of day in seconds since midnight, finer than milliseconds, so that a wait
    // late in the day is not cut short by rounding.
    virtual double secondsSinceMidnight() = 0;
    // Blocks the thread for the given milliseconds (window events wait meanwhile); zero or a
    // negative count returns at once.
    virtual void sleep(int milliseconds) = 0;

    // The folder that holds the program file, without a trailing separator unless it is the root
    // ("/"), where the folder text itself ends in one.
    virtual QString programFolder() = 0;
    // The program file's name without its extension, the last one only ("tz58306").
    virtual QString executableName() = 0;

    // Compiled in from the build.
    virtual ProgramVersion version() = 0;
    // The system's short date format as POSIX conversions ("%m/%d/%y").
    virtual QString shortDateFormat() = 0;
};

// The services in use: the installed ones (platform/Services.h), or the system implementation
// while none are.
PlatformServices& platform();
// The system implementation.
PlatformServices& systemPlatform();
