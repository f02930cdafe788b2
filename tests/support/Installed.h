#pragma once
// Scoped installers for the program's outside interfaces: each installs an implementation for the
// life of the object and puts back what was installed before, also when a failed assertion ends
// the test early.
#include "platform/Dialogs.h"
#include "platform/PlatformServices.h"

class ScopedDialogs {
  public:
    explicit ScopedDialogs(Dialogs& d) : m_previous(setDialogs(&d)) {}
    ~ScopedDialogs() { setDialogs(m_previous); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

  private:
    Dialogs* m_previous;
};

class ScopedPlatform {
  public:
    explicit ScopedPlatform(PlatformServices& p) : m_previous(setPlatform(&p)) {}
    ~ScopedPlatform() { setPlatform(m_previous); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    // What was installed before: what the installed implementation stands in front of.
    PlatformServices& previous() const { return m_previous ? *m_previous : systemPlatform(); }

  private:
    PlatformServices* m_previous;
};
