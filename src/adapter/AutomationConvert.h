#pragma once
#include <QString>
#include <cstdint>
#include <optional>

#include "adapter/AdapterControl.h"

// Conversions between automation values and the typed variables of the adapter window.
namespace autoconv {

// The control's result taken as a 16-bit signed integer. A result that is no integer, or an
// integer outside -32768..32767, raises Failure: it is not a result code the program can trust.
std::int16_t resultWord(const AutomationValue& result);

// Puts what the control left in a by-reference argument back into the caller's typed variable.
// The control is expected to keep the variable's type; a value that does not fit it (another type,
// an integer out of range) leaves the variable unchanged rather than storing a corrupted value.
void unbox(const AutomationValue& v, std::int16_t& out);
void unbox(const AutomationValue& v, std::int32_t& out);
void unbox(const AutomationValue& v, QString& out);
void unbox(const AutomationValue& v, ByteArray& out);

// Elements 0..count-1 of an array the control returned, as bytes. nullopt when the value holds no
// array, holds fewer elements, or an element is no integer in 0..255. A count of 0 or less gives
// no bytes.
enum class BytesFault { None, TooShort, NotBytes };
std::optional<ByteArray> bytesOf(const AutomationValue& v, int count, BytesFault* fault = nullptr);

// Takes elements 0..count-1 of an array the control returned into `out`: 0, or the adapter
// window's code for data that do not fit (adaptercodes::kCountDoesNotFit, kNotByteData), in which
// case `out` is untouched.
std::int16_t takeBytes(const AutomationValue& v, int count, ByteArray& out);

// The step every read with a result convention shares: a control result other than 0 is
// returned as it is and nothing is taken; after a 0 the bytes are taken as takeBytes does.
std::int16_t bytesRead(std::int16_t result, const AutomationValue& v, int count, ByteArray& out);

// Copies `bytes` into the caller's array at indices 0.. without resizing it: 0, or
// adaptercodes::kCountDoesNotFit (nothing copied) when the array is too small.
std::int16_t copyInto(const ByteArray& bytes, ByteArray& callerArray);

// Hex as the detail texts show it: upper-case digits, no leading zeros; a negative value shows
// the two's complement of its width.
QString hex8(std::uint8_t v);
QString hex16(std::int16_t v);
QString hex32(std::int32_t v);

// Bytes as two upper-case hex digits each, run together ("0A00FF").
QString hexBytes(const ByteArray& bytes);

}  // namespace autoconv
