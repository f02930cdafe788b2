/*
 * Defines a namespace-level SMBus address variable that starts at 0.
 */
#include "windows/modSettings.h"

namespace modSettings {
std::int16_t nSMBAddr = 0;
}
