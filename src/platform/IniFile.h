#pragma once
#include <QString>
#include <cstdint>

// Reads an integer from a private-profile (INI) file the way the Windows call does:
// - section and key compare without regard to case, blanks around names and values are dropped;
// - the first section of that name is searched, and the first entry of the key in it is taken;
// - a missing or unreadable file, a missing section or key, or a key with an empty value gives
//   `defaultValue`;
// - otherwise the value is the decimal number its text begins with (optional sign, then digits);
//   a text that begins with no number gives 0;
// - lines may end in CR LF, LF or a lone CR; a UTF-8 byte-order mark at the start is skipped.
// The result is the 32-bit value the call returns; callers that keep it in 16 bits check the range
// themselves (read it as std::int32_t for the sign). A number beyond 32 bits gives INT32_MAX or
// INT32_MIN, never a wrapped-around value that could pass such a range check.
std::uint32_t getPrivateProfileInt(const QString& section, const QString& key,
                                   std::int32_t defaultValue, const QString& filePath);
