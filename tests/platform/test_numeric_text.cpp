/*
 * Tests the numtext conversions between text and numbers. hexValText and hexValRead convert 16-bit
 * words to and from hex. roundHalfEven rounds halves to the even neighbour. numberItem16 reads
 * decimal or &H text into 16 bits. typedNumber follows a locale's decimal separator. leadingNumber
 * and hexFieldNumber read whatever number leads a string. Strict readers raise a Failure whose
 * description ("Type mismatch" or "Overflow") failureOf returns for comparison, while
 * leadingNumber and hexFieldNumber return a value for any input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/Failure.h"
#include "platform/NumericText.h"

using namespace numtext;

namespace {

// The description of the Failure `f` raises, or "no failure".
template <typename F>
QString failureOf(F f) {
    // Only Failure is caught. Any other exception leaves the test and is reported by gtest as an
    // error.
    try {
        f();
    } catch (const Failure& e) {
        return e.description();
    }
    // Returned when the call completes, so a missing failure shows as an ordinary mismatch.
    return QStringLiteral("no failure");
}

}  // namespace

// Negative words are written as their 16-bit pattern: -1790 is 65536 - 1790 = 63746, which is
// F902.
TEST(HexValText, WritesSixteenBitsUnsignedUpperCaseWithoutLeadingZeros) {
    const struct {
        int word;
        const char* text;
    } cases[] = {{-1790, "F902"}, {-1, "FFFF"}, {-32768, "8000"}, {32767, "7FFF"},
                 {18, "12"},      {0, "0"},     {0xABC, "ABC"},   {1, "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(hexValText(static_cast<std::int16_t>(c.word)), QString::fromLatin1(c.text))
            << c.word;
}

// Spaces, tabs and line feeds between digits are skipped, and reading stops at the first other
// character, so "0x12" reads only "0". Four digits are a 16-bit pattern, so F902 gives -1790, and
// extra leading zeros are accepted.
TEST(HexValRead, ReadsLeadingHexDigitsAsSignedWord) {
    const struct {
        const char* text;
        int word;
    } cases[] = {
        {"F902", -1790},  {"f902", -1790}, {"8000", -32768}, {"7FFF", 32767}, {"FFFF", -1},
        {"12", 18},       {"12G", 18},     {"0x12", 0},      {"", 0},         {"G12", 0},
        {" 12", 18},      {"1 2", 18},     {"\t1\n2", 18},   {"00012", 18},   {"0000000000012", 18},
        {"07FFF", 32767}, {"0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexValRead(QString::fromLatin1(c.text)), c.word) << c.text;
}

// Unlike a line feed, a carriage return ends the digits, so only "1" is read.
TEST(HexValRead, CarriageReturnIsNotIgnoredAndEndsTheDigits) {
    EXPECT_EQ(hexValRead(QStringLiteral("1\r2")), 1);
}

// With more than four digits the value must fit as a positive word: "07FFF" reads, but "08000" and
// "0FFFF" fail, although "8000" alone gives -32768.
TEST(HexValRead, MoreThanFourDigitsBeyondSixteenBitsIsOverflow) {
    for (const char* text : {"10000", "12345", "0FFFF", "08000", "FFFFFFFF", "123456789ABCDEF01"})
        EXPECT_EQ(failureOf([&] { hexValRead(QString::fromLatin1(text)); }), "Overflow") << text;
}

// All 65536 words must survive text and back. ASSERT stops at the first failure instead of
// reporting thousands.
TEST(HexValRead, RoundTripsEveryWord) {
    for (int w = -32768; w <= 32767; ++w) {
        const auto word = static_cast<std::int16_t>(w);
        ASSERT_EQ(hexValRead(hexValText(word)), word) << w;
    }
}

// The case just below 2.5 must round down, not be taken as a half. Infinity passes through
// unchanged.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in, out;
    } cases[] = {{0.5, 0},         {1.5, 2},   {2.5, 2},   {3.5, 4},
                 {-0.5, 0},        {-1.5, -2}, {-2.5, -2}, {0.4, 0},
                 {0.6, 1},         {18.5, 18}, {19.5, 20}, {-2.6, -3},
                 {32767.5, 32768}, {7, 7},     {-7, -7},   {2.4999999999999996, 2}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isinf(roundHalfEven(std::numeric_limits<double>::infinity())));
}

// The fraction is rounded half-even, so 12.5 gives 12, 13.5 gives 14, and -32768.5 stays -32768.
TEST(NumberItem16, DecimalTextWithBlanksAndRoundedFraction) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"5000", 5000},     {" 5000 ", 5000},
        {"\t12\t", 12},     {"-5", -5},
        {"+7", 7},          {"12.5", 12},
        {"13.5", 14},       {".5", 0},
        {"1.", 1},          {"0", 0},
        {"32767", 32767},   {"-32768", -32768},
        {"32767.4", 32767}, {"-32768.5", -32768},
        {"0012", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberItem16(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The range is checked after rounding: 32767.5 rounds to 32768 and overflows, and -32768.6 rounds
// to -32769. Inner blanks, exponents and commas are type mismatches.
TEST(NumberItem16, DecimalNoNumberIsTypeMismatchAndOutOfRangeIsOverflow) {
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"", "Type mismatch"},      {"   ", "Type mismatch"},
        {"abc", "Type mismatch"},   {"12abc", "Type mismatch"},
        {"1 2", "Type mismatch"},   {".", "Type mismatch"},
        {"-", "Type mismatch"},     {"1e3", "Type mismatch"},
        {"1,000", "Type mismatch"}, {"1.2.3", "Type mismatch"},
        {"12,5", "Type mismatch"},  {"32768", "Overflow"},
        {"32767.5", "Overflow"},    {"-32769", "Overflow"},
        {"-32768.6", "Overflow"},   {"99999999999999999999999999", "Overflow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { numberItem16(QString::fromLatin1(c.text)); }),
                  QString::fromLatin1(c.failure))
            << c.text;
}

// Only the given locale's decimal separator is accepted, and a group separator is not, so "1.000"
// is 1 in English and a mismatch in German. The result is not limited to 16 bits, as 99999 shows,
// but 400 digits overflow.
TEST(TypedNumber, TakesTheDecimalSeparatorOfTheLocaleGiven) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char* text;
        double english;  // NAN: a type mismatch
        double german;
    } cases[] = {
        {"64.5", 64.5, NAN}, {"64,5", NAN, 64.5}, {".5", 0.5, NAN},   {",5", NAN, 0.5},
        {"2.", 2, NAN},      {"2,", NAN, 2},      {" -3 ", -3, -3},   {"+16", 16, 16},
        {"\t12\t", 12, 12},  {"1.000", 1, NAN},   {"1,000", NAN, 1},  {"1.000,5", NAN, NAN},
        {"1.2.3", NAN, NAN}, {"1,2,3", NAN, NAN}, {"", NAN, NAN},     {".", NAN, NAN},
        {",", NAN, NAN},     {"-", NAN, NAN},     {"1e3", NAN, NAN},  {"12a", NAN, NAN},
        {"1 2", NAN, NAN},   {"--1", NAN, NAN},   {"&H10", NAN, NAN}, {"99999", 99999, 99999},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        for (const auto& [locale, expected] :
             {std::pair{english, c.english}, std::pair{german, c.german}}) {
            // Names the locale and text in any failure from the inner loop.
            SCOPED_TRACE(locale.name().toStdString() + " \"" + c.text + "\"");
            if (std::isnan(expected))
                EXPECT_EQ(failureOf([&] { typedNumber(text, locale); }), "Type mismatch");
            else
                EXPECT_EQ(typedNumber(text, locale), expected);
        }
    }
    EXPECT_EQ(failureOf([&] { typedNumber(QString(400, QLatin1Char('9')), english); }), "Overflow");
}

// Up to four &H digits form a 16-bit pattern, so &HFFFF is -1. Leading zeros are allowed while the
// value fits.
TEST(NumberItem16, DecimalOrAmpersandHHex) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"18", 18},        {"&H12", 18},    {"&h12", 18},       {"18.5", 18},   {"19.5", 20},
        {"300", 300},      {"-5", -5},      {" 18 ", 18},       {"&HFFFF", -1}, {"&H8000", -32768},
        {"&H7FFF", 32767}, {"&H00012", 18}, {"-32768", -32768}, {"&Hff", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberItem16(QString::fromLatin1(c.text)), c.value) << c.text;
}

// &H0FFFF overflows just as plain "0FFFF" does in hexValRead. Octal &O text and a blank after &H
// are not accepted here.
TEST(NumberItem16, AnyOtherTextOrOutOfRangeFails) {
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"0x12", "Type mismatch"},  {"", "Type mismatch"},    {"&H", "Type mismatch"},
        {"&H12G", "Type mismatch"}, {"12G", "Type mismatch"}, {"&O17", "Type mismatch"},
        {"&H 12", "Type mismatch"}, {"abc", "Type mismatch"}, {"1e2", "Type mismatch"},
        {"32768", "Overflow"},      {"-32769", "Overflow"},   {"&H10000", "Overflow"},
        {"&H0FFFF", "Overflow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { numberItem16(QString::fromLatin1(c.text)); }),
                  QString::fromLatin1(c.failure))
            << c.text;
}

// leadingNumber never fails: text with no number gives 0. Blanks anywhere are skipped, so "& h 1
// 2" is 18. Hex takes four digits as 16 bits and five to eight as 32 bits, so &hFFFFFFFF is -1
// while &h10000 is 65536. Nine digits give 0, even with leading zeros. Decimals may carry a
// fraction and exponent, and a comma ends the number.
TEST(LeadingNumber, HexOctalAndDecimalPrefixes) {
    // Prompt answers arrive here after "0x" and "0X" have been replaced by "&h".
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"&h12", 18},
        {"&H12", 18},
        {"12", 12},
        {"&h7FFF", 32767},
        {"&h8000", -32768},
        {"&hFFFF", -1},
        {"&h10000", 65536},
        {"&h0FFFF", 65535},
        {"&h00012", 18},
        {"&hFFFFFFFF", -1},
        {"&h7FFFFFFF", 2147483647},
        {"&h80000000", -2147483648.0},
        {"&h1G", 1},
        {"&h", 0},
        {"1&h12", 1},
        {"&h123456789", 0},
        {"&h000000012", 0},
        {"&o17", 15},
        {"&O777", 511},
        {"&o8", 0},
        {"&o77777777", 16777215},
        {"&o123456701", 0},
        {"&x12", 0},
        {"&", 0},
        {"1.5", 1.5},
        {"2.5", 2.5},
        {"0.4", 0.4},
        {"32767.5", 32767.5},
        {"-5", -5},
        {"+5", 5},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E-1", 0.1},
        {"2e", 2},
        {"2e+", 2},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {" 1 2 ", 12},
        {"\t4\n0", 40},
        {"- 5", -5},
        {"& h 1 2", 18},
        {"1,5", 1},
        {"0x12", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The same width rule as leadingNumber's hex, without a prefix: more than eight digits give
// nullopt. Digits after the first non-hex character are not counted, so "12345678G9" still fits.
TEST(HexFieldNumber, DigitCountsDecideTheWidthAndOnlyBlanksAndLineFeedsAreSkipped) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"", 0},
        {"G1", 0},
        {"12", 18},
        {"7FFF", 32767},
        {"8000", -32768},
        {"FFFF", -1},
        {"0FFFF", 65535},
        {"10000", 65536},
        {"7FFFFFFF", 2147483647},
        {"FFFFFFFF", -1},
        {"123456789", std::nullopt},
        {"000000012", std::nullopt},
        {"12345678G9", 0x12345678},
        {" 1\t2\n", 18},
        {"1 2 3 4 5", 0x12345},
        {"12G4", 18},
        {"\r12", 0},  // a carriage return is no blank: it ends the digits
        {"1\r2", 1},
        {"&H12", 0},  // no prefix is read
        {"-1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexFieldNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Out-of-range decimals become infinity or zero instead of raising a Failure.
TEST(LeadingNumber, HugeDecimalsGiveInfinityAndTinyOnesZero) {
    EXPECT_EQ(leadingNumber(QStringLiteral("1e99999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber(QStringLiteral("-1e400")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber(QStringLiteral("1e-99999")), 0.0);
    EXPECT_EQ(leadingNumber(QStringLiteral("0.0001e-400")), 0.0);
}
