#include "platform/Services.h"

#include <utility>

namespace {
// What dialogs() and platform() answer from; set only through installServices().
Services g_installed;
}  // namespace

Services installServices(const Services& services) { return std::exchange(g_installed, services); }

Services installedServices() { return g_installed; }
