#pragma once
#include <QString>
#include <cstdint>

// Reads an integer from a private-profile (INI) file the way the Windows call does: section and
// key compare without regard to case; a missing file, section or key gives `defaultValue`; the
// value is the number its text begins with. The result is the unsigned 32-bit value the call
// returns; callers that keep it in 16 bits check the range themselves.
std::uint32_t getPrivateProfileInt(const QString& section, const QString& key,
                                   std::int32_t defaultValue, const QString& filePath);
