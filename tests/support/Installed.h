#pragma once
// Scoped installers for the program's outside interfaces: each installs an implementation for the
// life of the object and puts back what was installed before, also when a failed assertion ends
// the test early.
#include "platform/Dialogs.h"
#include "platform/PlatformServices.h"

template <typename Service, Service* (*install)(Service*), Service& (*systemOne)()>
class ScopedInstall {
  public:
    explicit ScopedInstall(Service& s) : m_previous(install(&s)) {}
    ~ScopedInstall() { install(m_previous); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

    // What was installed before: what the installed implementation stands in front of.
    Service& previous() const { return m_previous ? *m_previous : systemOne(); }

  private:
    Service* m_previous;
};

using ScopedDialogs = ScopedInstall<Dialogs, setDialogs, qtDialogs>;
using ScopedPlatform = ScopedInstall<PlatformServices, setPlatform, systemPlatform>;
