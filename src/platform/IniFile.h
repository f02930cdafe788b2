#pragma once
#include <QString>
#include <cstdint>

// What the private-profile integer read found.
struct ProfileInt {
    // The 32-bit value the call returns; read it as std::int32_t for the sign.
    std::uint32_t value = 0;
    // The entry's value as the file has it (blanks around it and a pair of quotes dropped), for
    // messages about it; empty when the default was taken. A very long value is cut, marked "…".
    QString text;
};

// Reads an integer from a private-profile (INI) file the way the Windows call does:
// - section and key compare without regard to case, blanks around names and values are dropped;
// - the first section of that name is searched, and the first entry of the key in it is taken;
// - a value enclosed in a pair of double or single quotes loses the quotes;
// - a missing or unreadable file (a folder too), a missing section or key, or a key with an empty
//   value gives `defaultValue`;
// - a pipe, a device or a socket at `filePath` is refused at once, never opened:
//   plainfile::Refusal ("Not a regular file");
// - otherwise the value is the decimal number its text begins with (optional sign, then digits);
//   a text that begins with no number gives 0;
// - lines may end in CR LF, LF or a lone CR;
// - a file that starts with a byte-order mark is UTF-8, UTF-16 LE or UTF-16 BE as the mark says;
//   without one it is 8-bit text.
// The file is read as a stream, only as far as the answer needs, in bounded memory.
// Callers that keep the value in 16 bits check the range themselves. A number beyond 32 bits gives
// INT32_MAX or INT32_MIN, never a wrapped-around value that could pass such a range check.
ProfileInt getPrivateProfileInt(const QString& section, const QString& key,
                                std::int32_t defaultValue, const QString& filePath);
