#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "platform/PlatformServices.h"
#include "support/Installed.h"

// Test double for the platform services, installed for its life. Each service answers from its
// field when that is set and otherwise from the services installed before it (the system at the
// bottom), so a double that only records sleeps keeps the program folder of an outer one.
class ScriptedPlatform : public PlatformServices {
  public:
    std::function<QDateTime()> clock;   // now()
    std::function<double()> timeOfDay;  // secondsSinceMidnight()
    std::function<void(int)> sleeper;   // sleep(): called instead of waiting
    std::optional<QString> folder;      // programFolder()
    std::optional<QString> executable;  // executableName()
    std::optional<ProgramVersion> programVersion;
    std::optional<QString> dateFormat;  // shortDateFormat()

    QDateTime now() override { return clock ? clock() : below().now(); }
    double secondsSinceMidnight() override {
        return timeOfDay ? timeOfDay() : below().secondsSinceMidnight();
    }
    void sleep(int milliseconds) override {
        if (sleeper)
            sleeper(milliseconds);
        else
            below().sleep(milliseconds);
    }
    QString programFolder() override { return folder ? *folder : below().programFolder(); }
    QString executableName() override {
        return executable ? *executable : below().executableName();
    }
    ProgramVersion version() override {
        return programVersion ? *programVersion : below().version();
    }
    QString shortDateFormat() override {
        return dateFormat ? *dateFormat : below().shortDateFormat();
    }

  private:
    PlatformServices& below() const { return m_installed.previous(); }

    ScopedPlatform m_installed{*this};
};
