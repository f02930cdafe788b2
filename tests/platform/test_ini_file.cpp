#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/IniFile.h"

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("tz58306.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    std::int32_t smbAddr(const QByteArray& content) {
        return static_cast<std::int32_t>(getPrivateProfileInt(
            QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36, write(content)));
    }
    QTemporaryDir dir;
};

}  // namespace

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
    };
    for (const auto& c : cases) EXPECT_EQ(smbAddr(c.content), c.value) << c.content;
}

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
        "[Settings]\r\nX=1\r\n[Settings]\r\nSMBAddr=18\r\n",  // only the first section counts
    };
    for (const char* content : cases) EXPECT_EQ(smbAddr(content), 36) << content;
}

TEST_F(IniFileTest, MissingOrUnreadableFileGivesTheDefault) {
    EXPECT_EQ(getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36,
                                   dir.filePath(QStringLiteral("missing.ini"))),
              36u);
    EXPECT_EQ(
        getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), 36, dir.path()),
        36u);
    // A negative default comes back as the same 32 bits.
    EXPECT_EQ(static_cast<std::int32_t>(
                  getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"), -3,
                                       dir.filePath(QStringLiteral("missing.ini")))),
              -3);
}
