// The number rules of register texts, typed values, prompts and definition items on any text,
// checked against each other: the readers fail only with Failure, and where two of them accept the
// same text they agree; words survive the trip to text and back; half-to-even rounding stays within
// a half and picks the even neighbour on a tie.
#include <cmath>
#include <cstring>
#include <limits>

#include "FuzzSupport.h"
#include "platform/Blanks.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"

namespace {

template <typename F>
auto orFailure(F f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const Failure& failure) {
        fuzz::check(failure.description() == QLatin1String("Type mismatch") ||
                        failure.description() == QLatin1String("Overflow"),
                    "a number failure that is neither a type mismatch nor an overflow");
        return std::nullopt;
    }
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

void roundingRules(double x) {
    const double r = numtext::roundHalfEven(x);
    if (!std::isfinite(x)) return;
    fuzz::check(std::isfinite(r) && r == std::floor(r), "rounding gives no whole number");
    const double distance = std::fabs(r - x);
    fuzz::check(distance <= 0.5, "rounding moves by more than a half");
    if (distance == 0.5) fuzz::check(std::fmod(r, 2.0) == 0.0, "a tie not rounded to even");
}

void wordRoundTrip(std::int16_t w) {
    const QString text = numtext::hexValText(w);
    fuzz::check(!text.isEmpty() && text.size() <= 4, "a word's text is not one to four digits");
    fuzz::check(text == QLatin1String("0") || text[0] != QLatin1Char('0'),
                "a word's text has a leading zero");
    fuzz::check(text == text.toUpper(), "a word's text is not upper case");
    fuzz::check(numtext::hexValRead(text) == w, "a word's text reads back as another word");
    fuzz::check(numtext::hexValRead(text.toLower()) == w, "lower-case digits read differently");
    fuzz::check(numtext::numberItem16(QStringLiteral("&H") + text) == w, "&H item differs");
    fuzz::check(numtext::leadingNumber(QStringLiteral("&h") + text) == w, "&h prompt differs");
    fuzz::check(numtext::numberItem16(QString::number(w)) == w, "decimal item differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 2) wordRoundTrip(static_cast<std::int16_t>(data[0] | data[1] << 8));
    if (size >= 8) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        roundingRules(x);
    }

    const QString text = fuzz::textFrom(data, size);

    // Never fails, whatever the text.
    const double leading = numtext::leadingNumber(text);
    fuzz::check(!std::isnan(leading), "a leading number that is no number");

    const auto word = orFailure([&] { return numtext::hexValRead(text); });
    const auto item = orFailure([&] { return numtext::numberItem16(text); });

    const QString t = trimmedBlanks(text).toString();
    const bool hexForm =
        t.size() >= 2 && t[0] == QLatin1Char('&') && t[1].toUpper() == QLatin1Char('H');
    // A decimal item is also the number the text begins with, rounded.
    if (item && !hexForm)
        fuzz::check(numtext::roundHalfEven(leading) == *item,
                    "a decimal item differs from the rounded leading number");
    // A typed number in a locale with "." is a decimal item's text before rounding; in German
    // the same text with "," reads the same.
    const auto typed = orFailure([&] { return numtext::typedNumber(text, QLocale::c()); });
    if (item && !hexForm)
        fuzz::check(typed && numtext::roundHalfEven(*typed) == *item, "typed differs");
    if (!text.contains(QLatin1Char(','))) {
        QString comma = text;
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        const auto german = orFailure([&] {
            return numtext::typedNumber(comma, QLocale(QLocale::German, QLocale::Germany));
        });
        fuzz::check(typed.has_value() == german.has_value() && (!typed || *typed == *german),
                    "a typed number reads differently with the German separator");
    }
    // A number item in "&H" form of up to eight digits is also the text's leading number.
    if (item && hexForm && t.size() <= 10)
        fuzz::check(leading == *item, "an &H item differs from the leading number");
    // Up to four hex digits and nothing else: the register text and the &H item agree.
    if (word && !t.isEmpty() && t.size() <= 4 && std::all_of(t.begin(), t.end(), isHexDigit))
        fuzz::check(numtext::numberItem16(QStringLiteral("&H") + t) == *word,
                    "a register text differs from its &H item");
    return 0;
}
