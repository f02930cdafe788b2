/*
 * Converts between automation values and the adapter window's typed data. Result codes are checked
 * into 16-bit words, and by-reference outputs are unboxed only when they fit. Returned arrays
 * become byte vectors along with a fault, which takeBytes maps to the window's own codes.
 * bytesRead joins a control result with taking the bytes, and the hex helpers format values for
 * the detail texts.
 */
#include "adapter/AutomationConvert.h"

#include <algorithm>

#include "adapter/AdapterCodes.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "platform/Word16.h"

namespace autoconv {

std::int16_t resultWord(const AutomationValue& result) {
    // A missing or non-integer result throws rather than being read as 0, because toInt would give
    // 0 for it.
    if (!result.isInteger())
        throw Failure(QStringLiteral("The adapter control returned no result code."));
    const std::int32_t x = result.toInt();
    // An integer that fits only as an unsigned word, such as a 32-bit 40000, is refused here
    // rather than wrapped.
    if (!word16::fitsSigned(x))
        throw Failure(QStringLiteral("The adapter control returned the result %1, which is outside "
                                     "the 16-bit range of a result code.")
                          .arg(x));
    return static_cast<std::int16_t>(x);
}

void unbox(const AutomationValue& v, std::int16_t& out) {
    // An integer outside the signed 16-bit range is dropped silently, and the caller's variable
    // keeps its old value.
    if (v.isInteger() && word16::fitsSigned(v.toInt())) out = static_cast<std::int16_t>(v.toInt());
}

void unbox(const AutomationValue& v, std::int32_t& out) {
    if (v.isInteger()) out = v.toInt();
}

void unbox(const AutomationValue& v, QString& out) {
    if (auto p = std::get_if<QString>(&v.v)) out = *p;
}

void unbox(const AutomationValue& v, ByteArray& out) {
    if (auto p = std::get_if<ByteArray>(&v.v)) {
        out = *p;
        return;
    }
    // A generic array is converted only when every element is a byte; a single bad element leaves
    // out unchanged.
    if (std::holds_alternative<AutomationArray>(v.v)) {
        const auto n = int(std::get<AutomationArray>(v.v).size());
        if (auto bytes = bytesOf(v, n)) out = std::move(*bytes);
    }
}

std::optional<ByteArray> bytesOf(const AutomationValue& v, int count, BytesFault* fault) {
    auto fail = [fault](BytesFault f) -> std::optional<ByteArray> {
        if (fault) *fault = f;
        return std::nullopt;
    };
    if (fault) *fault = BytesFault::None;
    // A negative count is treated as 0: a count of -5 asks for no bytes and succeeds on any array.
    const std::size_t n = count > 0 ? std::size_t(count) : 0;
    if (auto p = std::get_if<ByteArray>(&v.v)) {
        // A longer array is cut to its first n elements. A 4-byte array asked for 6 fails as
        // TooShort, which takeBytes reports as kCountDoesNotFit.
        if (p->size() < n) return fail(BytesFault::TooShort);
        return ByteArray(p->begin(), p->begin() + std::ptrdiff_t(n));
    }
    if (auto p = std::get_if<AutomationArray>(&v.v)) {
        if (p->size() < n) return fail(BytesFault::TooShort);
        ByteArray out;
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const AutomationValue& e = (*p)[i];
            if (!e.isInteger() || e.toInt() < 0 || e.toInt() > 255)
                return fail(BytesFault::NotBytes);
            out.push_back(static_cast<std::uint8_t>(e.toInt()));
        }
        return out;
    }
    // No array at all: fine only when nothing is asked for.
    if (n == 0) return ByteArray();
    return fail(BytesFault::NotBytes);
}

std::int16_t takeBytes(const AutomationValue& v, int count, ByteArray& out) {
    BytesFault fault = BytesFault::None;
    auto bytes = bytesOf(v, count, &fault);
    // TooShort maps to kCountDoesNotFit; NotBytes, which covers a missing array or a bad element,
    // maps to kNotByteData.
    if (!bytes)
        return fault == BytesFault::TooShort ? adaptercodes::kCountDoesNotFit
                                             : adaptercodes::kNotByteData;
    out = std::move(*bytes);
    return 0;
}

std::int16_t bytesRead(std::int16_t result, const AutomationValue& v, int count, ByteArray& out) {
    return result != 0 ? result : takeBytes(v, count, out);
}

std::int16_t copyInto(const ByteArray& bytes, ByteArray& callerArray) {
    // The caller's array is never resized; when it is larger, its elements beyond bytes.size()
    // keep their old values.
    if (bytes.size() > callerArray.size()) return adaptercodes::kCountDoesNotFit;
    std::copy(bytes.begin(), bytes.end(), callerArray.begin());
    return 0;
}

QString hex8(std::uint8_t v) { return QString::number(v, 16).toUpper(); }
QString hex16(std::int16_t v) { return numtext::hexValText(v); }
// The cast to unsigned gives the 32-bit two's complement, so -1 shows as FFFFFFFF.
QString hex32(std::int32_t v) { return QString::number(std::uint32_t(v), 16).toUpper(); }

QString hexBytes(const ByteArray& bytes) {
    QString s;
    s.reserve(qsizetype(bytes.size()) * 2);
    // Each byte is padded to two digits, so 10 becomes "0A" and the bytes stay aligned in pairs.
    for (std::uint8_t b : bytes) s += QString::number(b, 16).toUpper().rightJustified(2, u'0');
    return s;
}

}  // namespace autoconv
