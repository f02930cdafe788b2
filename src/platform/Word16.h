#pragma once
#include <cstdint>
#include <limits>

// The range of a 16-bit word, as a register word, a target address or a prompt's answer takes it:
// signed, or, where an operation also takes the unsigned spelling, up to its unsigned maximum.
namespace word16 {
constexpr std::int32_t kMin = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kUnsignedMax = std::numeric_limits<std::uint16_t>::max();

// Whether `value` is a signed 16-bit number.
template <typename T>
constexpr bool fitsSigned(T value) {
    return value >= T(kMin) && value <= T(kMax);
}
}  // namespace word16
