// IsHexBlock and HexToBytes on any text into the I2C window's 257-byte buffer: nothing is
// written past the buffer, the text keeps its digits alone, a refused block leaves the buffer and
// the count as they were, and an accepted one holds exactly the digit pairs.
#include <QString>
#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "tools/Utils.h"

namespace {

constexpr std::size_t kBufferSize = 257;  // the I2C window's data buffer
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::int16_t kCountUntouched = -12345;

bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// The input's text; an input whose first byte has bit 1 set is repeated to about 70000
// characters, past the 32767 that the routines take.
QString blockText(const std::uint8_t* data, std::size_t size) {
    QString text = fuzz::textFrom(data, size);
    if (size > 0 && (data[0] & 2) && !text.isEmpty()) {
        const qsizetype times = 70000 / text.size() + 1;
        text = text.repeated(std::min<qsizetype>(times, 70000));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString original = blockText(data, size);
    QString digits;
    for (QChar c : original)
        if (!isSeparator(c)) digits += c;
    const bool allHex =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return digitValue(c) >= 0; });

    QString text = original;
    fuzz::check(IsHexBlock(text) == allHex, "IsHexBlock disagrees with the digits");
    fuzz::check(text == original, "IsHexBlock changed the text");

    // On the heap and exactly 257 long, so that a write past its end is caught.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kBufferSize]);
    std::fill_n(buffer.get(), kBufferSize, kUntouched);
    std::int16_t count = kCountUntouched;
    const bool ok = HexToBytes(text, std::span<std::uint8_t>(buffer.get(), kBufferSize), count);

    fuzz::check(text == digits, "HexToBytes did not leave the digits alone in the text");
    const bool fits = digits.size() % 2 == 0 && digits.size() / 2 <= qsizetype(kBufferSize) &&
                      digits.size() <= 32767;
    if (!ok) {
        fuzz::check(count == kCountUntouched, "a refused block changed the count");
        fuzz::check(std::all_of(buffer.get(), buffer.get() + kBufferSize,
                                [](std::uint8_t b) { return b == kUntouched; }),
                    "a refused block changed the buffer");
        if (allHex) fuzz::check(!fits, "a block of hex digit pairs that fits was refused");
        return 0;
    }
    fuzz::check(fits, "a block that does not fit the buffer was taken");
    fuzz::check(count == digits.size() / 2, "the count is not the number of pairs");
    if (!allHex) return 0;  // not hex: only the limits hold
    for (qsizetype k = 0; k < count; ++k)
        fuzz::check(buffer[k] == digitValue(digits[2 * k]) * 16 + digitValue(digits[2 * k + 1]),
                    "a byte differs from its digit pair");
    fuzz::check(std::all_of(buffer.get() + count, buffer.get() + kBufferSize,
                            [](std::uint8_t b) { return b == kUntouched; }),
                "bytes past the block changed");
    return 0;
}
