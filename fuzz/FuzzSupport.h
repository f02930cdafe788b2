#pragma once
// Small helpers the fuzz targets share: turning input bytes into text and a check that makes a
// broken rule a finding.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A broken rule is a finding: say which and stop, so that libFuzzer keeps the input.
inline void check(bool ok, const char* rule) {
    if (ok) return;
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
}

// Text as a user types it or a file holds it. The first byte picks the reading of the rest:
// an even byte reads it as 8-bit characters (every byte one character), an odd one as UTF-16
// code units, lone surrogates included.
inline QString textFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return QString();
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    if (data[0] % 2 == 0) return QString::fromLatin1(rest, qsizetype(n));
    QString s(qsizetype(n / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < n / 2; ++i)
        s[qsizetype(i)] =
            QChar(char16_t(std::uint8_t(rest[2 * i]) | std::uint8_t(rest[2 * i + 1]) << 8));
    return s;
}

}  // namespace fuzz
