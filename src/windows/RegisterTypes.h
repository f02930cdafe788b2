#pragma once
#include <QString>
#include <cstdint>

// The register types of "Registers.txt" that convert between the register word and a user value
// in a unit: the user value is the word limited to `minimum`..`maximum` and masked with `mask`.
struct RegisterType {
    const char* keyword;  // the type item of a record, compared exactly and case-sensitively
    const char* unit;     // shown beside the user value
    std::int32_t minimum;
    std::int32_t maximum;
    std::int16_t mask;
};

inline constexpr RegisterType kRegisterTypes[] = {
    {"Current", "mA", 0, 8128, 0x1FC0},
    {"Voltage", "mV", 0, 19200, 0x7FF0},
};

// The type a record's type item names, or nullptr for a row without conversion.
inline const RegisterType* registerType(const QString& keyword) {
    for (const RegisterType& t : kRegisterTypes)
        if (keyword == QLatin1String(t.keyword)) return &t;
    return nullptr;
}
