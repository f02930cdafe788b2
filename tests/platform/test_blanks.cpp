/*
 * Checks that trimmedBlanks strips spaces and tabs, and trimmedSpaces strips spaces only, and only
 * at the two ends; inner text, line ends and no-break spaces stay.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/Blanks.h"

// An all-space input ends empty under both, while a lone tab survives trimmedSpaces.
TEST(Blanks, TrimOnlyTheEndsAndOnlyTheirOwnCharacters) {
    const struct {
        const char16_t* text;
        const char16_t* withoutBlanks;
        const char16_t* withoutSpaces;
    } cases[] = {
        {u"", u"", u""},
        {u"  ", u"", u""},
        {u"\t", u"", u"\t"},
        {u" \t1 \t", u"1", u"\t1 \t"},
        {u"  1  ", u"1", u"1"},
        {u"a b\tc", u"a b\tc", u"a b\tc"},  // inside stays
        {u"\n1\r", u"\n1\r", u"\n1\r"},     // line ends are no blanks
        {u"\u00A01\u00A0", u"\u00A01\u00A0", u"\u00A01\u00A0"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(trimmedBlanks(text).toString(), QString::fromUtf16(c.withoutBlanks))
            << text.toStdString();
        EXPECT_EQ(trimmedSpaces(text).toString(), QString::fromUtf16(c.withoutSpaces))
            << text.toStdString();
    }
}
