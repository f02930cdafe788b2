// The argument reader both adapter controls take their operations' arguments through: what each
// kind of argument accepts at its edges, whatever type or passing the caller chose.
#include <gtest/gtest.h>

#include <functional>

#include "adapter/AutomationArgs.h"

namespace {

using Check = std::function<bool(const AutomationArgs&, std::int32_t&)>;

// Each Check calls one reader of AutomationArgs on argument 0, so a single table can test every
// kind of argument.
const Check kByte = [](const AutomationArgs& a, std::int32_t& out) { return a.byte(0, out); };
const Check kWord = [](const AutomationArgs& a, std::int32_t& out) { return a.word(0, out); };
const Check kBlockCount = [](const AutomationArgs& a, std::int32_t& out) {
    return a.blockCount(0, out);
};
const Check kOneTo255 = [](const AutomationArgs& a, std::int32_t& out) {
    return a.integer(0, 1, 255, out);
};
const Check kAnyInteger = [](const AutomationArgs& a, std::int32_t& out) {
    return a.integer(0, out);
};

TEST(AutomationArgs, IntegersAreTakenWithinTheirKindsRangeAndOfAnyIntegerType) {
    struct Case {
        const char* label;
        Check check;
        AutomationValue value;
        bool accepted;
    };
    // The cases sit in pairs on each side of a range edge: bytes 0..255, words -32768..65535 so
    // that both signed and unsigned readings fit, block counts 0..kBlockBufferSize, and 1..255 for
    // the bounded integer. Text, an empty value and byte arrays are refused even by the unbounded
    // integer reader.
    const Case cases[] = {
        {"ByteLowest", kByte, std::int16_t(0), true},
        {"ByteHighest", kByte, std::int32_t(255), true},
        {"ByteAsAByte", kByte, std::uint8_t(255), true},
        {"ByteBelow", kByte, std::int16_t(-1), false},
        {"ByteAbove", kByte, std::int16_t(256), false},
        {"WordSignedLowest", kWord, std::int16_t(-32768), true},
        {"WordUnsignedHighest", kWord, std::int32_t(65535), true},
        {"WordBelow", kWord, std::int32_t(-32769), false},
        {"WordAbove", kWord, std::int32_t(65536), false},
        {"BlockCountNone", kBlockCount, std::int16_t(0), true},
        {"BlockCountTheWholeBuffer", kBlockCount, std::int16_t(kBlockBufferSize), true},
        {"BlockCountOneMore", kBlockCount, std::int16_t(kBlockBufferSize + 1), false},
        {"BlockCountNegative", kBlockCount, std::int16_t(-1), false},
        {"BoundsLowest", kOneTo255, std::uint8_t(1), true},
        {"BoundsBelow", kOneTo255, std::uint8_t(0), false},
        {"AnyIntegerLowest", kAnyInteger, std::int32_t(INT32_MIN), true},
        {"TextIsNoInteger", kAnyInteger, QStringLiteral("5"), false},
        {"EmptyIsNoInteger", kAnyInteger, AutomationValue(), false},
        {"BytesAreNoInteger", kAnyInteger, ByteArray{5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // By value and by reference alike: by reference the caller's variable is what counts.
        AutomationValue variable = c.value;
        for (const auto& args : {std::vector<AutomationArg>{AutomationArg::byVal(c.value)},
                                 std::vector<AutomationArg>{AutomationArg::byRef(variable)}}) {
            // 12345 is a sentinel: a refusal must leave the output untouched, and an acceptance
            // must write the value as toInt gives it.
            std::int32_t out = 12345;
            EXPECT_EQ(c.check(AutomationArgs(args), out), c.accepted);
            EXPECT_EQ(out, c.accepted ? c.value.toInt() : 12345) << "refused leaves it as it was";
        }
    }
}

TEST(AutomationArgs, AMissingArgumentFitsNothing) {
    AutomationValue variable(std::int16_t(1));
    const std::vector<AutomationArg> two{AutomationArg::byVal(std::int16_t(1)),
                                         AutomationArg::byRef(variable)};
    const AutomationArgs args(two);
    std::int32_t out = 0;
    // With two arguments count(2) holds and count(3) does not; an empty list passes count(0).
    EXPECT_TRUE(args.count(2));
    EXPECT_FALSE(args.count(3));
    EXPECT_TRUE(args.byte(1, out));
    // Index 2 is past both arguments, so every reader refuses it, byRef is false and text gives an
    // empty string.
    EXPECT_FALSE(args.byte(2, out));
    EXPECT_FALSE(args.integer(2, out));
    EXPECT_FALSE(args.byRef(2));
    EXPECT_FALSE(args.bytes(2, 0));
    EXPECT_TRUE(args.text(2).isEmpty());

    const std::vector<AutomationArg> none;
    EXPECT_TRUE(AutomationArgs(none).count(0));
    EXPECT_FALSE(AutomationArgs(none).word(0, out));
}

TEST(AutomationArgs, ByReferenceArgumentsReachTheCallersVariable) {
    AutomationValue variable(std::int16_t(3)), name{QStringLiteral("i2c-1")};
    const std::vector<AutomationArg> mixed{AutomationArg::byVal(std::int16_t(3)),
                                           AutomationArg::byRef(variable),
                                           AutomationArg::byRef(name)};
    const AutomationArgs args(mixed);
    EXPECT_FALSE(args.byRef(0));
    EXPECT_TRUE(args.byRef(1));
    EXPECT_EQ(args.text(2), QStringLiteral("i2c-1"));
    // Argument 1 holds a number, so text gives an empty string rather than converting it.
    EXPECT_TRUE(args.text(1).isEmpty()) << "no text";

    // Writing through ref(1) changes `variable`, and later reads see the new value, not the one
    // the argument was built with.
    args.ref(1) = std::int32_t(70000);
    EXPECT_EQ(variable, AutomationValue(std::int32_t(70000)));
    std::int32_t out = 0;
    // 70000 is above the word range's top of 65535, so word refuses it while the unbounded integer
    // reader takes it.
    EXPECT_FALSE(args.word(1, out)) << "read again through the variable";
    EXPECT_TRUE(args.integer(1, out));
    EXPECT_EQ(out, 70000);
}

TEST(AutomationArgs, BytesAreTheFirstCountElementsWhenThereAreThatMany) {
    AutomationValue array(AutomationArray{std::int16_t(1), std::int32_t(255), std::int16_t(7)});
    const std::vector<AutomationArg> given{AutomationArg::byRef(array),
                                           AutomationArg::byVal(ByteArray{9, 8})};
    const AutomationArgs args(given);
    // An array that mixes 16- and 32-bit integers gives its first `count` elements as bytes, 255
    // included.
    EXPECT_EQ(args.bytes(0, 2), (ByteArray{1, 255}));
    EXPECT_EQ(args.bytes(0, 3), (ByteArray{1, 255, 7}));
    // Asking for 4 of 3 elements fails instead of giving a shorter result; the same holds at 3 for
    // the two-byte array.
    EXPECT_FALSE(args.bytes(0, 4));
    EXPECT_EQ(args.bytes(1, 2), (ByteArray{9, 8}));
    EXPECT_FALSE(args.bytes(1, 3));
}

}  // namespace
