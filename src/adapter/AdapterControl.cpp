/*
 * Keeps one process-wide control factory and makes controls from it, falling back to a plain
 * SimulatedAdapter while no factory, or an empty one, is installed.
 */
#include "adapter/AdapterControl.h"

#include "adapter/SimulatedAdapter.h"

namespace {
AdapterControlFactory& installedFactory() {
    static AdapterControlFactory factory;
    return factory;
}
}  // namespace

void setAdapterControlFactory(AdapterControlFactory factory) {
    installedFactory() = std::move(factory);
}

std::unique_ptr<AdapterControl> makeAdapterControl() {
    if (const auto& factory = installedFactory()) return factory();
    return std::make_unique<SimulatedAdapter>();
}
