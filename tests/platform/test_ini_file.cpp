/*
 * Tests getPrivateProfileInt, which looks up a key in a section of an INI file and returns a
 * ProfileInt holding the number as 32 bits and the value's text as written. The fixture writes
 * given bytes to a file in a temporary directory and reads key SMBAddr of section Settings with
 * default 36. Together the cases pin down line endings, name case, blanks, comments, quotes,
 * clamping, byte-order marks, the text cut-off and memory use on a huge file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/IniFile.h"

namespace {

// Each test gets its own QTemporaryDir, and write always uses the same file name with Truncate, so
// every call replaces the previous content.
class IniFileTest : public ::testing::Test {
  protected:
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("tz58306.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    // A default of 36 lets a case tell "key found but no number" (0) apart from "key not used"
    // (36).
    ProfileInt read(const QByteArray& content) {
        return getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36,
                                    write(content));
    }
    // The value field is compared with unsigned literals elsewhere, so reading its 32 bits as
    // int32 recovers negatives: -5 comes back as -5.
    std::int32_t smbAddr(const QByteArray& content) {
        return static_cast<std::int32_t>(read(content).value);
    }
    QTemporaryDir dir;
};

}  // namespace

// Each case is a whole file and the number expected from it. Text after the leading digits is
// ignored, so "36abc" reads 36 by parsing, while "abc" gives 0 rather than the default. Values
// past 32 bits are clamped: 4294967332 would wrap to 36, but must come back as INT32_MAX.
TEST_F(IniFileTest, FindsKeyWithWindowsNameAndLineRules) {
    const struct {
        const char* content;
        std::int32_t value;
    } cases[] = {
        {"[Settings]\r\nSMBAddr=18\r\n", 18},
        {"[Settings]\nSMBAddr=18", 18},        // LF, no final line end
        {"[Settings]\rSMBAddr=18\r", 18},      // lone CR
        {"[settings]\r\nsmbaddr=18\r\n", 18},  // case of names
        {"[SETTINGS]\r\nSMBADDR=18\r\n", 18},
        {"  [ Settings ]  \r\n  SMBAddr  =  18  \r\n", 18},  // blanks around names and values
        {"\t[Settings]\r\n\tSMBAddr\t=\t18\t\r\n", 18},
        {"[Other]\r\nSMBAddr=5\r\n[Settings]\r\nSMBAddr=18\r\n", 18},
        {"[Settings]\r\nOther=5\r\nSMBAddr=18\r\nSMBAddr=19\r\n", 18},  // first entry wins
        {"; comment\r\n\r\n[Settings]\r\n; SMBAddr=5\r\nSMBAddr=18\r\n", 18},
        {"\xEF\xBB\xBF[Settings]\r\nSMBAddr=18\r\n", 18},  // byte-order mark skipped
        {"[Settings]\r\nSMBAddr=-5\r\n", -5},
        {"[Settings]\r\nSMBAddr=+7\r\n", 7},
        {"[Settings]\r\nSMBAddr=40000\r\n", 40000},
        {"[Settings]\r\nSMBAddr=36abc\r\n", 36},  // leading digits only
        {"[Settings]\r\nSMBAddr=18.9\r\n", 18},
        {"[Settings]\r\nSMBAddr=0x24\r\n", 0},  // decimal only
        {"[Settings]\r\nSMBAddr=abc\r\n", 0},   // no number: 0, not the default
        {"[Settings]\r\nSMBAddr=- 5\r\n", 0},
        {"[Settings]\r\nSMBAddr=a=5\r\n", 0},                  // value runs from the first "="
        {"[Settings]\r\nSMBAddr=99999999999\r\n", INT32_MAX},  // held, not wrapped
        {"[Settings]\r\nSMBAddr=4294967332\r\n", INT32_MAX},
        {"[Settings]\r\nSMBAddr=-99999999999\r\n", INT32_MIN},
        {"[Settings]\r\nSMBAddr=2147483647\r\n", INT32_MAX},
        {"[Settings]\r\nSMBAddr=-2147483648\r\n", INT32_MIN},
        {"[Settings]\r\nSMBAddr=\"40\"\r\n", 40},  // a pair of quotes is dropped
        {"[Settings]\r\nSMBAddr='40'\r\n", 40},
        {"[Settings]\r\nSMBAddr= \"-5\" \r\n", -5},
        {"[Settings]\r\nSMBAddr=\"40\r\n", 0},  // no pair: the quote is text
        {"[Settings]\r\nSMBAddr=\"40'\r\n", 0},
        {"[Settings]\r\nSMBAddr=\"\r\n", 0},
        {"[Settings]\r\nSMBAddr=\"4\"0\"\r\n", 4},
    };
    // Streaming the content into the failure message shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(smbAddr(c.content), c.value) << c.content;
}

// Every case here must return the default 36. Unlike repeated keys, where the first entry wins, a
// repeated section is not searched again.
TEST_F(IniFileTest, MissingPiecesGiveTheDefault) {
    const char* cases[] = {
        "",
        "SMBAddr=18\r\n",                              // key outside any section
        "[Other]\r\nSMBAddr=18\r\n",                   // no such section
        "[Settings]\r\nSMBAddress=18\r\nAddr=18\r\n",  // no such key
        "[Settings]\r\n[Other]\r\nSMBAddr=18\r\n",     // key belongs to the next section
        "[Settings]\r\nSMBAddr=\r\n",                  // empty value
        "[Settings]\r\nSMBAddr=   \r\n",
        "[Settings]\r\nSMBAddr\r\n",                          // no "="
        "[Settings]\r\nSMBAddr=\"\"\r\n",                     // empty between quotes
        "[Settings]\r\n=18\r\nSMBAddr\r\n",                   // no key name
        "[Settings]\r\nX=1\r\n[Settings]\r\nSMBAddr=18\r\n",  // only the first section counts
    };
    for (const char* content : cases) EXPECT_EQ(smbAddr(content), 36) << content;
}

// A directory path cannot be read as a file and must also fall back to the default.
TEST_F(IniFileTest, MissingOrUnreadableFileGivesTheDefault) {
    EXPECT_EQ(getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36,
                                   dir.filePath(QStringLiteral("missing.ini")))
                  .value,
              36u);
    EXPECT_EQ(
        getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36, dir.path())
            .value,
        36u);
    // A negative default comes back as the same 32 bits.
    EXPECT_EQ(static_cast<std::int32_t>(
                  getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), -3,
                                       dir.filePath(QStringLiteral("missing.ini")))
                      .value),
              -3);
}

// A leading byte-order mark decides how the bytes are decoded. Without one, UTF-16 is read as
// 8-bit text, and its zero bytes keep the names from matching, so the default comes back.
TEST_F(IniFileTest, ByteOrderMarkNamesTheEncoding) {
    const QString content = QStringLiteral("[Settings]\r\nSMBAddr=40\r\n");
    // The encoder writes no mark of its own, so each case prepends the mark bytes itself.
    auto encoded = [&](QStringConverter::Encoding e) {
        QStringEncoder encoder(e);
        return QByteArray(encoder(content));
    };
    const struct {
        const char* name;
        QByteArray bytes;
        std::int32_t value;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + content.toUtf8(), 40},
        {"UTF-16 LE", "\xFF\xFE" + encoded(QStringConverter::Utf16LE), 40},
        {"UTF-16 BE", "\xFE\xFF" + encoded(QStringConverter::Utf16BE), 40},
        {"UTF-16 LE, names in other case",
         "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE)(
                          QStringLiteral("[settings]\nsmbaddr=\"-7\"\n")),
         -7},
        // Without a mark the file is 8-bit text, where these names are not found.
        {"UTF-16 LE without a mark", encoded(QStringConverter::Utf16LE), 36},
    };
    for (const auto& c : cases) EXPECT_EQ(smbAddr(c.bytes), c.value) << c.name;
}

// The text field is the value trimmed, with one matching pair of quotes removed, not the clamped
// number. It is empty when the default was taken. Longer than 64 characters, it is cut to 64
// followed by an ellipsis, whether or not quotes surrounded it.
TEST_F(IniFileTest, TextIsTheValueAsTheFileHasIt) {
    const struct {
        QByteArray value;
        QString text;
    } cases[] = {
        {"99999999999", QStringLiteral("99999999999")},  // not the number it is held to
        {"-99999999999", QStringLiteral("-99999999999")},
        {"  00040000abc  ", QStringLiteral("00040000abc")},
        {"\"40000\"", QStringLiteral("40000")},
        {"\"40000", QStringLiteral("\"40000")},
        {"", QString()},  // the default was taken
        {QByteArray(200, '9'), QString(64, u'9') + QChar(0x2026)},
        {'"' + QByteArray(200, '9') + '"', QString(64, u'9') + QChar(0x2026)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read("[Settings]\r\nSMBAddr=" + c.value + "\r\n").text, c.text) << c.value.data();
}

// The Other section's "Key=" line runs through the 100 MiB of zero bytes added by resize, so a
// reader that held the file, or even that one line, in memory would fail the limit below.
TEST_F(IniFileTest, LargeFileIsReadInLittleMemory) {
    // 100 MB of other contents before the section; the sparse part costs no disk.
    const QString path = dir.filePath(QStringLiteral("tz58306.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Other]\r\nKey=");
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
        // resize does not move the write position, so it is set to the new end before the Settings
        // section is appended.
        ASSERT_TRUE(f.seek(f.size()));
        f.write("\r\n[Settings]\r\nSMBAddr=40\r\n");
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const ProfileInt got =
        getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36, path);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(got.value, 40u);
    // ru_maxrss counts kilobytes on Linux, so the peak may grow by less than 32 MiB, well under
    // the file's size.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "peak grew by so many KiB";
}
