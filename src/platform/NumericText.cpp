#include "platform/NumericText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Blanks.h"
#include "platform/Failure.h"
#include "platform/Word16.h"

namespace numtext {
namespace {

Failure typeMismatch() { return Failure(QStringLiteral("Type mismatch")); }
Failure overflow() { return Failure(QStringLiteral("Overflow")); }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int octalDigitValue(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'7') ? u - u'0' : -1;
}

// Number of leading characters of `s` that spell a decimal number (optional sign, digits, "."
// with digits, and with `allowExponent` an exponent); 0 when it begins with none.
qsizetype decimalPrefixLength(QStringView s, bool allowExponent) {
    qsizetype pos = 0;
    if (pos < s.size() && (s[pos] == QLatin1Char('+') || s[pos] == QLatin1Char('-'))) ++pos;
    qsizetype digits = 0;
    while (pos < s.size() && isDigit(s[pos])) ++pos, ++digits;
    if (pos < s.size() && s[pos] == QLatin1Char('.')) {
        qsizetype p = pos + 1;
        while (p < s.size() && isDigit(s[p])) ++p, ++digits;
        if (digits > 0) pos = p;
    }
    if (digits == 0) return 0;
    if (allowExponent && pos < s.size() &&
        (s[pos] == QLatin1Char('e') || s[pos] == QLatin1Char('E'))) {
        qsizetype p = pos + 1;
        if (p < s.size() && (s[p] == QLatin1Char('+') || s[p] == QLatin1Char('-'))) ++p;
        const qsizetype expStart = p;
        while (p < s.size() && isDigit(s[p])) ++p;
        if (p > expStart) pos = p;
    }
    return pos;
}

// Takes a leading sign off `s`; true when it was "-".
bool takeSign(QStringView& s) {
    if (s.isEmpty() || (s[0] != QLatin1Char('+') && s[0] != QLatin1Char('-'))) return false;
    const bool negative = s[0] == QLatin1Char('-');
    s = s.mid(1);
    return negative;
}

// The value of a text that decimalPrefixLength accepted whole. Always "." as the separator,
// independent of the process locale.
double decimalValue(QStringView number) {
    const bool negative = takeSign(number);
    const std::string ascii = number.toLatin1().toStdString();
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                           std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the order of magnitude, which is the
        // position of the first significant digit plus the exponent.
        long long magnitude = 0;
        bool seenPoint = false, seenSignificant = false;
        qsizetype i = 0;
        for (; i < number.size(); ++i) {
            const QChar c = number[i];
            if (c == QLatin1Char('.')) {
                seenPoint = true;
            } else if (isDigit(c)) {
                if (!seenSignificant && c != QLatin1Char('0')) seenSignificant = true;
                if (seenSignificant && !seenPoint) ++magnitude;
                if (!seenSignificant && seenPoint) --magnitude;
            } else {
                break;
            }
        }
        long long exponent = 0;
        if (i < number.size()) {  // the exponent part
            ++i;
            bool expNegative = false;
            if (i < number.size() &&
                (number[i] == QLatin1Char('+') || number[i] == QLatin1Char('-')))
                expNegative = number[i++] == QLatin1Char('-');
            for (; i < number.size(); ++i) {
                exponent = exponent * 10 + (number[i].unicode() - u'0');
                if (exponent > 1'000'000'000LL) break;
            }
            if (expNegative) exponent = -exponent;
        }
        value = (seenSignificant && magnitude + exponent > 0)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return negative ? -value : value;
}

// The unsigned value of a run of digits of the given base, or nothing when it exceeds `limit`.
template <typename DigitValue>
bool digitsValue(QStringView digits, int base, DigitValue digitValue, quint64 limit,
                 quint64& value) {
    value = 0;
    for (QChar c : digits) {
        value = value * base + digitValue(c);
        if (value > limit) return false;
    }
    return true;
}

// Hex digits that all belong to the number: one to four give the signed 16-bit word, more give
// the value of all of them, which must fit in 0..7FFF.
std::int16_t hexDigitsToWord(QStringView digits) {
    quint64 value = 0;
    const quint64 limit = digits.size() <= 4 ? word16::kUnsignedMax : word16::kMax;
    if (!digitsValue(digits, 16, hexDigitValue, limit, value)) throw overflow();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// How many characters at the start of `s` are digits.
template <typename DigitValue>
qsizetype leadingDigits(QStringView s, DigitValue digitValue) {
    qsizetype n = 0;
    while (n < s.size() && digitValue(s[n]) >= 0) ++n;
    return n;
}

// The number the digits of `base` at the start of `s` spell, up to the first other character:
// none gives 0, one to four the signed 16-bit value, five to eight the signed 32-bit value; more
// than eight have no value.
template <typename DigitValue>
std::optional<std::int32_t> shortOrLongNumber(QStringView s, int base, DigitValue digitValue) {
    const qsizetype n = leadingDigits(s, digitValue);
    if (n > 8) return std::nullopt;
    quint64 value = 0;
    digitsValue(s.left(n), base, digitValue, 0xFFFFFFFFull, value);
    if (n <= 4) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int16_t roundedToInt16(double value) {
    const double rounded = roundHalfEven(value);
    if (!word16::fitsSigned(rounded)) throw overflow();
    return static_cast<std::int16_t>(rounded);
}

std::int16_t wholeDecimal16(QStringView s) {
    if (s.isEmpty() || decimalPrefixLength(s, false) != s.size()) throw typeMismatch();
    return roundedToInt16(decimalValue(s));
}

// Digits, one decimal separator `point` and digits, as "."-separated ASCII for decimalValue; an
// empty text when `s` is not of that form or holds no digit.
QString withPointAsDot(QStringView s, QStringView point) {
    QString out;
    qsizetype digits = 0;
    bool seenPoint = false;
    for (qsizetype i = 0; i < s.size();) {
        if (isDigit(s[i])) {
            out += s[i++];
            ++digits;
        } else if (!seenPoint && s.mid(i).startsWith(point)) {
            out += QLatin1Char('.');
            i += point.size();
            seenPoint = true;
        } else {
            return QString();
        }
    }
    return digits > 0 ? out : QString();
}

}  // namespace

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

QString hexValText(std::int16_t word) {
    return QString::number(static_cast<std::uint16_t>(word), 16).toUpper();
}

std::int16_t hexValRead(const QString& text) {
    const QString s = withoutAny(text, isBlankOrLineFeed);
    const qsizetype n = leadingDigits(s, hexDigitValue);
    if (n == 0) return 0;
    return hexDigitsToWord(QStringView(s).left(n));
}

std::optional<std::int32_t> hexFieldNumber(const QString& text) {
    return shortOrLongNumber(withoutAny(text, isBlankOrLineFeed), 16, hexDigitValue);
}

double roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double typedNumber(const QString& text, const QLocale& locale) {
    QStringView s = trimmedBlanks(text);
    const bool negative = takeSign(s);
    const QString point = locale.decimalPoint();
    const QString number = withPointAsDot(s, point);
    if (number.isEmpty()) throw typeMismatch();
    const double value = decimalValue(number);
    if (!std::isfinite(value)) throw overflow();
    return negative ? -value : value;
}

std::int16_t numberItem16(const QString& text) {
    const QStringView s = trimmedBlanks(text);
    if (s.size() >= 2 && s[0] == QLatin1Char('&') &&
        (s[1] == QLatin1Char('H') || s[1] == QLatin1Char('h'))) {
        const QStringView digits = s.mid(2);
        if (digits.isEmpty()) throw typeMismatch();
        for (QChar c : digits)
            if (hexDigitValue(c) < 0) throw typeMismatch();
        return hexDigitsToWord(digits);
    }
    return wholeDecimal16(s);
}

double leadingNumber(const QString& text) {
    const QString s = withoutAny(text, isBlankOrLineFeed);
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        const bool hex = kind == QLatin1Char('H');
        if (hex || kind == QLatin1Char('O')) {
            const int base = hex ? 16 : 8;
            auto digitValue = hex ? hexDigitValue : octalDigitValue;
            return shortOrLongNumber(QStringView(s).mid(2), base, digitValue).value_or(0);
        }
    }
    const qsizetype n = decimalPrefixLength(s, true);
    return n == 0 ? 0.0 : decimalValue(QStringView(s).left(n));
}

}  // namespace numtext
