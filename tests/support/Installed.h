#pragma once
// Scoped installers for the program's outside interfaces: each installs an implementation for the
// life of the object, through the one installer, and puts back what was installed before, also
// when a failed assertion ends the test early. Each keeps to its own service: the other one stays
// as it is installed.
#include "platform/Dialogs.h"
#include "platform/PlatformServices.h"
#include "platform/Services.h"

template <typename Service, Service* Services::*slot, Service& (*systemOne)()>
class ScopedInstall {
  public:
    explicit ScopedInstall(Service& s) : m_previous(swap(&s)) {}
    ~ScopedInstall() { swap(m_previous); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

    // What was installed before: what the installed implementation stands in front of.
    Service& previous() const { return m_previous ? *m_previous : systemOne(); }

  private:
    // Installs `s` in this installer's place and returns what stood there.
    static Service* swap(Service* s) {
        Services services = installedServices();
        Service* before = services.*slot;
        services.*slot = s;
        installServices(services);
        return before;
    }

    Service* m_previous;
};

using ScopedDialogs = ScopedInstall<Dialogs, &Services::dialogs, qtDialogs>;
using ScopedPlatform = ScopedInstall<PlatformServices, &Services::platform, systemPlatform>;
