#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// A value that carries its own type, as the adapter control's dispatch interface passes it.
struct AutomationValue;
using AutomationArray = std::vector<AutomationValue>;
using ByteArray = std::vector<std::uint8_t>;
// The transfer buffer of the block operations holds elements 0 to 256.
inline constexpr int kBlockBufferSize = 257;

struct AutomationValue {
    std::variant<std::monostate, std::uint8_t, std::int16_t, std::int32_t, QString, ByteArray,
                 AutomationArray>
        v;

    AutomationValue() = default;
    AutomationValue(std::uint8_t x) : v(x) {}
    AutomationValue(std::int16_t x) : v(x) {}
    AutomationValue(std::int32_t x) : v(x) {}
    AutomationValue(const QString& x) : v(x) {}
    AutomationValue(ByteArray x) : v(std::move(x)) {}
    AutomationValue(AutomationArray x) : v(std::move(x)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v); }
    bool isInteger() const {
        return std::holds_alternative<std::uint8_t>(v) || std::holds_alternative<std::int16_t>(v) ||
               std::holds_alternative<std::int32_t>(v);
    }
    // The integer held (byte, word or long); 0 for anything else.
    std::int32_t toInt() const {
        if (auto p = std::get_if<std::uint8_t>(&v)) return *p;
        if (auto p = std::get_if<std::int16_t>(&v)) return *p;
        if (auto p = std::get_if<std::int32_t>(&v)) return *p;
        return 0;
    }
    QString toText() const {
        if (auto p = std::get_if<QString>(&v)) return *p;
        return QString();
    }
    bool operator==(const AutomationValue& o) const { return v == o.v; }
};

// One argument of a control operation: by value, or by reference to a variable of the caller
// (`ref` set), which the control may change.
struct AutomationArg {
    AutomationValue value;
    AutomationValue* ref = nullptr;

    static AutomationArg byVal(AutomationValue x) { return AutomationArg{std::move(x), nullptr}; }
    static AutomationArg byRef(AutomationValue& var) {
        return AutomationArg{AutomationValue(), &var};
    }
    bool isByRef() const { return ref != nullptr; }
    const AutomationValue& get() const { return ref ? *ref : value; }
};

// The adapter access control, reached only through numbered dispatch operations. A control may
// raise a failure (an exception) instead of returning a result.
class AdapterControl {
  public:
    virtual ~AdapterControl() = default;
    virtual AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) = 0;
};

// Makes the control instance each time the adapter window needs a new one. The wiring of the run
// chooses it (the simulated adapter by default); tests pass one that makes scripted controls.
using AdapterControlFactory = std::function<std::unique_ptr<AdapterControl>()>;
