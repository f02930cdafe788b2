/*
 * Checks the arguments of one control operation by index, reading a by-reference argument through
 * to the caller's variable. Each typed check is integer() narrowed to its own range.
 */
#include "adapter/AutomationArgs.h"

#include <limits>

#include "adapter/AutomationConvert.h"
#include "platform/Word16.h"

bool AutomationArgs::integer(std::size_t i, std::int32_t lo, std::int32_t hi,
                             std::int32_t& out) const {
    // A missing index or a non-integer fails before any range test, and out is left as it was.
    if (i >= m_args.size() || !m_args[i].get().isInteger()) return false;
    const std::int32_t x = m_args[i].get().toInt();
    if (x < lo || x > hi) return false;
    out = x;
    return true;
}

bool AutomationArgs::integer(std::size_t i, std::int32_t& out) const {
    return integer(i, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), out);
}

bool AutomationArgs::byte(std::size_t i, std::int32_t& out) const {
    return integer(i, 0, std::numeric_limits<std::uint8_t>::max(), out);
}

bool AutomationArgs::word(std::size_t i, std::int32_t& out) const {
    // The range runs from the signed minimum to the unsigned maximum, so both spellings of a word
    // with its top bit set are accepted.
    return integer(i, word16::kMin, word16::kUnsignedMax, out);
}

bool AutomationArgs::blockCount(std::size_t i, std::int32_t& out) const {
    // The upper bound is inclusive: 257 passes, 258 fails.
    return integer(i, 0, kBlockBufferSize, out);
}

std::optional<ByteArray> AutomationArgs::bytes(std::size_t i, std::int32_t count) const {
    if (i >= m_args.size()) return std::nullopt;
    return autoconv::bytesOf(m_args[i].get(), count);
}

QString AutomationArgs::text(std::size_t i) const {
    return i < m_args.size() ? m_args[i].get().toText() : QString();
}
