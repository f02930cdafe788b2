#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "adapter/AdapterControl.h"

// The arguments of one control operation, read as the operation takes them. A by-reference
// argument is read through to the caller's variable. Each check is false when the argument is
// missing or does not fit, and leaves `out` as it was; the control answers that with its own code.
class AutomationArgs {
  public:
    explicit AutomationArgs(const std::vector<AutomationArg>& args) : m_args(args) {}
    // It keeps a reference to the arguments: a temporary list would be gone before it is read.
    explicit AutomationArgs(std::vector<AutomationArg>&&) = delete;

    // Exactly n arguments.
    bool count(std::size_t n) const { return m_args.size() == n; }

    // Argument i as an integer within [lo, hi], or as any integer.
    bool integer(std::size_t i, std::int32_t lo, std::int32_t hi, std::int32_t& out) const;
    bool integer(std::size_t i, std::int32_t& out) const;
    // 0 to 255.
    bool byte(std::size_t i, std::int32_t& out) const;
    // A 16-bit word in either spelling: signed, or the unsigned 16-bit pattern.
    bool word(std::size_t i, std::int32_t& out) const;
    // A count of bytes a block operation moves: 0 to what the transfer buffer holds.
    bool blockCount(std::size_t i, std::int32_t& out) const;

    // Whether argument i is passed by reference, so that the operation can give something back.
    bool byRef(std::size_t i) const { return i < m_args.size() && m_args[i].isByRef(); }
    // The caller's variable behind by-reference argument i (byRef(i) must hold).
    AutomationValue& ref(std::size_t i) const { return *m_args[i].ref; }

    // Elements 0..count-1 of argument i as bytes; nullopt when it is missing or they are not
    // there as bytes (see autoconv::bytesOf).
    std::optional<ByteArray> bytes(std::size_t i, std::int32_t count) const;
    // The text of argument i; empty when it is missing or holds no text.
    QString text(std::size_t i) const;

  private:
    const std::vector<AutomationArg>& m_args;
};

// The operation a control's table of (dispatch ID, operation) gives for `dispId`; nullptr when
// the control has none for it.
template <typename Operation, std::size_t N>
Operation operationFor(int dispId, const std::pair<int, Operation> (&table)[N]) {
    for (const auto& [id, operation] : table)
        if (id == dispId) return operation;
    return nullptr;
}
