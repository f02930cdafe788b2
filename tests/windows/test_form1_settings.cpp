// Settings file export and import of the main window.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <vector>

#include "platform/Failure.h"
#include "windows/SettingsFile.h"

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<cannot open>");
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// ---- line reading ----------------------------------------------------------------------------

struct LineCase {
    const char* name;
    QByteArray data;
    std::vector<QString> lines;  // all lines the file holds, in order
};

TEST(SettingsLineReader, SplitsEveryLineEndAndStopsAtTheEnd) {
    const std::vector<LineCase> cases = {
        {"crlf", "12\r\nABCD\r\n", {"12", "ABCD"}},
        {"lf", "12\nABCD\n", {"12", "ABCD"}},
        {"lone cr", "12\rABCD\r", {"12", "ABCD"}},
        {"last line without end", "12\r\nABCD", {"12", "ABCD"}},
        {"mixed ends", "1\r\n2\n3\r4", {"1", "2", "3", "4"}},
        {"cr then crlf is two ends", "1\r\r\n2", {"1", "", "2"}},
        {"lf then cr is two ends", "1\n\r2", {"1", "", "2"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"blanks and case kept", " a b \r\n\tf902\r\n", {" a b ", "\tf902"}},
        {"8-bit byte", "\xe9\r\n", {QString(QChar(0xe9))}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buf;
        buf.setData(c.data);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        settingsfile::LineReader reader(buf);
        for (const auto& expected : c.lines) EXPECT_EQ(reader.next(), expected);
        try {
            reader.next();
            ADD_FAILURE() << "no failure after the last line";
        } catch (const Failure& f) {
            EXPECT_EQ(f.description(), "Input past end of file");
        }
    }
}

TEST(SettingsLineReader, ReadsNoFurtherThanTheLinesAsked) {
    QBuffer buf;
    buf.setData("1\r\n2\r\n3\r\n");
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    settingsfile::LineReader reader(buf);
    EXPECT_EQ(reader.next(), "1");
    EXPECT_EQ(reader.next(), "2");
    EXPECT_EQ(buf.pos(), 6);
}

// ---- saving ------------------------------------------------------------------------------------

TEST(SettingsSave, WritesEveryValueWithCrLfAndReplacesAnEarlierFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    writeBytes(path, QByteArray(100, 'x'));
    settingsfile::save(path, {"", "12", "F902", ""});
    EXPECT_EQ(fileBytes(path), QByteArray("\r\n12\r\nF902\r\n\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.txt"});
}

// Limits the size of any file this process writes, for as long as it lives; works for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(SettingsSave, AWriteThatFailsPartwayLeavesTheEarlierFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    const QByteArray earlier = "1\r\n2\r\n";
    writeBytes(path, earlier);
    try {
        FileSizeLimit limit(8);
        settingsfile::save(path, {"1234", "ABCD", "5678"});
        ADD_FAILURE() << "the save reported success";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), "File cannot be written (not every byte was written)");
    }
    EXPECT_EQ(fileBytes(path), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.txt"});
}

}  // namespace
