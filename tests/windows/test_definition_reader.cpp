/*
 * Checks DefinitionReader, which splits bytes into records of a set number of comma-separated
 * items, and the record helpers that read comment marks, write flags and numbers. readAll drives
 * the reader as the windows do: it calls readRecord until atEnd and keeps the records read before
 * any Failure. The cases cover line ends and quoting, UTF-8 with a Latin-1 fallback and a skipped
 * byte order mark, and the line each record begins on. They also cover failure messages, a large
 * file read in pieces, items longer than kItemBytes, and open on a missing path, a folder and a
 * real file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/Failure.h"
#include "support/TestFiles.h"
#include "windows/DefinitionReader.h"

namespace {

using Records = std::vector<QStringList>;

struct Outcome {
    Records records;
    QString failure;  // empty when the whole text was read
};

// Reads records the way the windows do, until the end or the first failure.
Outcome readAll(const QByteArray& content, int itemsPerRecord = 5) {
    Outcome out;
    DefinitionReader reader(content, itemsPerRecord);
    try {
        while (!reader.atEnd()) out.records.push_back(reader.readRecord().items);
    } catch (const Failure& f) {
        out.failure = f.description();
    }
    return out;
}

// Builds an expected item list from UTF-8 literals.
QStringList L(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items) out << QString::fromUtf8(s);
    return out;
}

struct Case {
    const char* name;
    QByteArray content;
    Records records;
};

TEST(DefinitionReader, ItemsAndRecords) {
    // A line end ends an item just as a comma does, and a record ends only when its item count is
    // full, so lines and records need not line up. In the Latin-1 rows the byte B5 becomes U+00B5,
    // which L is given as its UTF-8 bytes C2 B5.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"no line end at the end", "a,b,c,d,e", {L({"a", "b", "c", "d", "e"})}},
        {"CR LF",
         "a,b,c,d,e\r\nf,g,h,i,j\r\n",
         {L({"a", "b", "c", "d", "e"}), L({"f", "g", "h", "i", "j"})}},
        {"LF",
         "a,b,c,d,e\nf,g,h,i,j\n",
         {L({"a", "b", "c", "d", "e"}), L({"f", "g", "h", "i", "j"})}},
        {"lone CR",
         "a,b,c,d,e\rf,g,h,i,j\r",
         {L({"a", "b", "c", "d", "e"}), L({"f", "g", "h", "i", "j"})}},
        {"record spread over lines", "a,b\nc\nd,e\n", {L({"a", "b", "c", "d", "e"})}},
        {"sixth item begins the next record",
         "a,b,c,d,e,f,g,h,i,j\n",
         {L({"a", "b", "c", "d", "e"}), L({"f", "g", "h", "i", "j"})}},
        {"short comment line takes items of the next",
         "#c,x\na,b,c,d,e,f,g,h\n",
         {L({"#c", "x", "a", "b", "c"}), L({"d", "e", "f", "g", "h"})}},
        {"blanks before and after unquoted items",
         "  a,\t b ,c  ,d\t,  e  \n",
         {L({"a", "b", "c", "d", "e"})}},
        {"quoted items keep commas and blanks",
         "\"x, y\",\" 1 \",\"\",  \"d\"  ,e\n",
         {L({"x, y", " 1 ", "", "d", "e"})}},
        {"text after a closing quote is dropped",
         "\"ab\"cd,2,3,4,5\n",
         {L({"ab", "2", "3", "4", "5"})}},
        {"quoted item across a line end", "\"a\nb\",2,3,4,5\n", {L({"a\nb", "2", "3", "4", "5"})}},
        {"empty items", ",,,,\n", {L({"", "", "", "", ""})}},
        {"an empty line is an empty item", "a,b,c,d\n\n", {L({"a", "b", "c", "d", ""})}},
        {"a comma at the very end opens one more item", "a,b,c,d,", {L({"a", "b", "c", "d", ""})}},
        {"UTF-8",
         "\xc2\xb5"
         "A,1,,,1\n",
         {L({"\xc2\xb5"
             "A",
             "1", "", "", "1"})}},
        {"Latin-1 when not UTF-8",
         "\xb5"
         "A,1,,,1\n",
         {L({"\xc2\xb5"
             "A",
             "1", "", "", "1"})}},
        {"byte order mark skipped", "\xef\xbb\xbf#a,b,c,d,e\n", {L({"#a", "b", "c", "d", "e"})}},
        // One byte that is no UTF-8 makes the file Latin-1; the mark still goes.
        {"byte order mark in a Latin-1 file",
         "\xef\xbb\xbfReg,1,,\xb5,1\n",
         {L({"Reg", "1", "", "\xc2\xb5", "1"})}},
        {"byte order mark before a comment in a Latin-1 file",
         "\xef\xbb\xbf#\xb5,b,c,d,e\n",
         {L({"#\xc2\xb5", "b", "c", "d", "e"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = readAll(c.content);
        EXPECT_EQ(out.failure, QString());
        EXPECT_EQ(out.records, c.records);
    }
}

TEST(DefinitionReader, RecordsBeforeAFailureAreDelivered) {
    struct FailCase {
        const char* name;
        QByteArray content;
        std::size_t recordsBefore;
        const char* failure;
    };
    // One line end after the last record ends the file cleanly; an empty line, blanks or a comma
    // after it opens a new record with one item, and the file ending there fails, naming that
    // record's first line.
    const std::vector<FailCase> cases = {
        {"fewer items at the end", "a,b,c,d,e\nf,g\n", 1,
         "The file ends inside a record: the record that begins on line 2 has 2 of its 5 items"},
        {"empty line after the last record", "a,b,c,d,e\n\n", 1,
         "The file ends inside a record: the record that begins on line 2 has 1 of its 5 items"},
        {"blanks after the last record", "a,b,c,d,e\n  ", 1,
         "The file ends inside a record: the record that begins on line 2 has 1 of its 5 items"},
        {"trailing comma after a full record", "a,b,c,d,e,", 1,
         "The file ends inside a record: the record that begins on line 1 has 1 of its 5 items"},
        {"quote never closed", "a,b,c,d,e\n\"f,g,h,i,j\n", 1,
         "The quoted item that begins on line 2 has no closing double quote"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = readAll(c.content);
        EXPECT_EQ(out.records.size(), c.recordsBefore);
        EXPECT_EQ(out.failure, QString::fromUtf8(c.failure));
    }
}

TEST(DefinitionReader, FourItemRecordsAndLineNumbers) {
    DefinitionReader reader("a,1\n,\"x|y\"\n\n#c,2,,\"q\nr\"\nb,&H10,u", 4);
    std::vector<int> lines;
    Records records;
    while (!reader.atEnd()) {
        const DefinitionRecord r = reader.readRecord();
        lines.push_back(r.line);
        records.push_back(r.items);
    }
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], L({"a", "1", "", "x|y"}));
    EXPECT_EQ(records[1], L({"", "#c", "2", ""}));
    EXPECT_EQ(records[2], L({"q\nr", "b", "&H10", "u"}));
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 4}));
}

TEST(DefinitionReader, CommentAndWriteFlag) {
    DefinitionRecord r;
    // Only a '#' as the very first character marks a comment; a leading blank or an empty first
    // item does not.
    r.items = L({"#x", "1", "", "", " 1 "});
    EXPECT_TRUE(r.isComment());
    r.items[0] = QStringLiteral(" #x");
    EXPECT_FALSE(r.isComment());
    r.items[0] = QString();
    EXPECT_FALSE(r.isComment());

    // The flag holds only for 1 with nothing but spaces around it, so "01", "1.0" and a leading
    // tab do not count, and an index past the items gives false.
    const std::vector<std::pair<const char*, bool>> flags = {
        {" 1 ", true},  {"1", true}, {"01", false},  {"1.0", false},
        {"yes", false}, {"", false}, {"1 1", false}, {"\t1", false},
    };
    for (const auto& [text, writable] : flags) {
        SCOPED_TRACE(text);
        r.items[4] = QString::fromUtf8(text);
        EXPECT_EQ(r.writable(4), writable);
    }
    EXPECT_FALSE(r.writable(5));  // a record without a write flag
}

TEST(DefinitionReader, NumberItems) {
    DefinitionRecord r;
    r.line = 7;
    // &H or &h reads hex; decimals round halves to the even neighbour, 18.5 to 18 and 19.5 to 20;
    // 40000 and -32769 lie outside 16 bits and fail.
    const std::vector<std::pair<const char*, int>> good = {
        {"&H12", 18}, {"&h12", 18}, {"18", 18}, {"18.5", 18},
        {"19.5", 20}, {"300", 300}, {"-5", -5}, {"32767", 32767},
    };
    for (const auto& [text, value] : good) {
        SCOPED_TRACE(text);
        r.items = L({"t", text});
        EXPECT_EQ(r.number(1), value);
    }
    for (const char* text : {"0x12", "abc", "", "40000", "-32769"}) {
        SCOPED_TRACE(text);
        r.items = L({"t", text});
        try {
            r.number(1);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            // Index 1 is reported as item 2; only the start of the message, up to the bracket that
            // holds the reason, is checked.
            EXPECT_TRUE(f.description().startsWith(
                QStringLiteral("line 7, item 2 \"%1\" is no 16-bit number (")
                    .arg(QString::fromUtf8(text))))
                << f.description().toStdString();
        }
    }
}

// Records of every shape in a file many times larger than what the reader takes in one piece,
// items of every length among them, so that items, quotes, blanks and line ends (CR LF too) fall
// across the ends of pieces: each record reads back with its items and the line it begins on.
TEST(DefinitionReader, RecordsReadBackWhereverThePiecesOfTheFileEnd) {
    // A fixed seed makes the file the same on every run.
    std::mt19937 random(26);
    const auto text = [&](const char* alphabet, int length) {
        QByteArray out;
        const auto n = std::strlen(alphabet);
        for (int i = 0; i < length; ++i) out += alphabet[random() % n];
        return out;
    };
    // One item in eight runs up to 69999 bytes and the rest are 0 to 8, so both long items and
    // dense clusters of separators fall across piece ends.
    const auto length = [&] {
        return random() % 8 == 0 ? int(random() % 70000) : int(random() % 9);
    };
    const char* const ends[] = {"\r\n", "\n", "\r"};
    QByteArray file;
    Records expected;
    std::vector<int> expectedLines;
    int line = 1;
    for (int r = 0; r < 120; ++r) {
        expectedLines.push_back(line);
        QStringList items;
        for (int k = 0; k < 5; ++k) {
            file += QByteArray(int(random() % 3), ' ');
            QByteArray item;
            if (random() % 3 == 0) {
                // Quoted: commas, blanks and line ends inside; anything after it is dropped.
                item = text("ab ,\t\r\n", length());
                // Zero to two of x, y and a double quote follow the closing quote; the reader
                // drops them, so the expected item is the quoted text alone.
                file += '"' + item + '"' + text("xy\"", int(random() % 3));
                // The line count moves on by each LF and each CR, with a CR LF counted once:
                // "\r\n\r" adds 1 + 2 - 1 = 2.
                line += int(item.count('\n') + item.count('\r') - item.count("\r\n"));
            } else {
                // Trimmed because the reader drops blanks around an unquoted item; '#' and '&'
                // inside a record are kept as plain text.
                item = text("ab#&1 ", length()).trimmed();
                file += item + QByteArray(int(random() % 3), '\t');
            }
            items << QString::fromLatin1(item);
            // The separator after the item; the last record ends with the file.
            if (r == 119 && k == 4) break;
            if (random() % 2) {
                file += ',';
            } else {
                file += ends[random() % 3];
                ++line;
            }
        }
        expected.push_back(items);
    }
    // More than twenty of the 64 KiB pieces the next test relies on, so piece ends land in many
    // places.
    ASSERT_GT(file.size(), 20 * 64 * 1024);
    DefinitionReader reader(file, 5);
    Records records;
    std::vector<int> lines;
    while (!reader.atEnd()) {
        const DefinitionRecord rec = reader.readRecord();
        records.push_back(rec.items);
        lines.push_back(rec.line);
    }
    EXPECT_EQ(records, expected);
    EXPECT_EQ(lines, expectedLines);
}

// A CR LF whose CR is the last byte of a piece is one line end, outside quotes and inside them.
TEST(DefinitionReader, ACrLfSplitBetweenTwoPiecesIsOneLineEnd) {
    const qsizetype piece = 64 * 1024;
    // "a,b,c,d," is 8 bytes, so 8 + (piece - 9) puts the CR at piece - 1; the quoted case has 9
    // bytes before its run for the same result.
    const QByteArray outside = "a,b,c,d," + QByteArray(piece - 9, 'x') + "\r\nf,g,h,i,j";
    const QByteArray inside = "a,b,c,d,\"" + QByteArray(piece - 10, 'x') + "\r\ny\"\nf,g,h,i,j";
    ASSERT_EQ(outside.indexOf('\r'), piece - 1);
    ASSERT_EQ(inside.indexOf('\r'), piece - 1);
    const std::vector<std::pair<QByteArray, std::vector<int>>> cases = {{outside, {1, 2}},
                                                                        {inside, {1, 3}}};
    for (const auto& [content, expected] : cases) {
        DefinitionReader reader(content, 5);
        std::vector<int> lines;
        while (!reader.atEnd()) lines.push_back(reader.readRecord().line);
        EXPECT_EQ(lines, expected);
    }
}

// An item that runs on beyond what a reader keeps: it keeps its beginning and is read to its end.
// A number is never taken from what is left of one, while blanks after an item that is not quoted
// are no part of it, however many.
TEST(DefinitionReader, AnItemBeyondTheBoundKeepsItsBeginningAndGivesNoNumber) {
    const qsizetype bound = DefinitionReader::kItemBytes;
    const QByteArray e = "\xC3\xA9";  // UTF-8 of U+00E9
    QByteArray content;
    content.reserve(5 * bound);
    // Item 0 has bound + 5 bytes and is cut; item 1 is 12 and then bound + 3 blanks, which are not
    // cut; item 2 loses its final 1 to the cut; item 3, a and then é pairs, has 1 + bound bytes
    // and is cut; item 4 is 1 and bound blanks, not cut.
    content += QByteArray(bound + 5, 'T');              // a title
    content += ",12" + QByteArray(bound + 3, ' ');      // blanks after a number
    content += ",\"" + QByteArray(bound, '0') + "1\"";  // a number's far digit
    content += ",a" + e.repeated(bound / 2);            // a character across the bound
    content += ",1" + QByteArray(bound, ' ') + "\n";    // blanks after a write flag
    DefinitionReader reader(content, 5);
    const DefinitionRecord r = reader.readRecord();
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(r.cut, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(r.items[0].size(), bound);
    EXPECT_EQ(r.number(1), 12);
    try {
        r.number(2);
        ADD_FAILURE() << "a number from a cut item";
    } catch (const Failure& f) {
        // The message shows only the first 64 characters of the cut item and an ellipsis, and
        // gives the bound as its reason.
        EXPECT_EQ(f.description(), "line 1, item 3 \"" + QString(64, QLatin1Char('0')) +
                                       QChar(0x2026) + "\" is no 16-bit number (longer than " +
                                       QString::number(bound) + " bytes)");
    }
    // Cut in the middle of a character: the character goes whole.
    EXPECT_EQ(r.items[3], "a" + QString(bound / 2 - 1, QChar(0xE9)));
    EXPECT_TRUE(r.writable(4));
}

TEST(DefinitionReader, OpenReadsTheFileOrSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Registers.txt"));

    // A missing path fails with a fixed text; a folder at the path fails with the system's EISDIR
    // text in brackets.
    try {
        DefinitionReader::open(path, 5);
        ADD_FAILURE() << "missing file opened";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), QStringLiteral("File not found"));
    }

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Registers.txt")));
    try {
        DefinitionReader::open(path, 5);
        ADD_FAILURE() << "folder opened";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(),
                  "File cannot be opened (" + QString::fromLocal8Bit(std::strerror(EISDIR)) + ")");
    }
    // The folder is removed so that the file can be written at the same path.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Registers.txt")));

    ASSERT_NO_FATAL_FAILURE(writeBytes(path, "a,&H12,,,1\r\n"));
    DefinitionReader reader = DefinitionReader::open(path, 5);
    ASSERT_FALSE(reader.atEnd());
    const DefinitionRecord r = reader.readRecord();
    EXPECT_EQ(r.items, L({"a", "&H12", "", "", "1"}));
    // &H12 reads as 18, as in NumberItems.
    EXPECT_EQ(r.number(1), 18);
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
