// Settings file export and import of the main window.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "registers/Reg1.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"
#include "windows/Form1.h"
#include "windows/SettingsFile.h"

namespace {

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

// Lines longer than the reader keeps whole, among short ones, with every kind of line end, in a
// file many times larger than what the reader looks at in one piece: a short line comes back as it
// stands, a long one as a short text that a row takes alike (the same first four characters in
// its hex box, the same word for its bits, or the same overflow).
TEST(SettingsLineReader, ALongLineComesBackShortWithTheMeaningItHasForARow) {
    const auto meaning = [](const QString& s) {
        std::string word;
        try {
            word = std::to_string(numtext::hexValRead(s));
        } catch (const Failure& f) {
            word = f.description().toStdString();
        }
        return s.left(4).toStdString() + " / " + word;
    };
    // A line is a few runs: zeros, blanks, significant digits, a character that ends the word,
    // anything after it; long runs of each.
    std::mt19937 random(26);
    const auto run = [&]() -> QByteArray {
        const int length = random() % 4 == 0 ? int(random() % 70000) : int(random() % 6);
        switch (random() % 5) {
            case 0:
                return QByteArray(length, '0');
            case 1:
                return QByteArray(length, random() % 2 ? ' ' : '\t');
            case 2:
                return QByteArray("1aF9").left(1 + int(random() % 4));
            case 3:
                return "x";
            default:
                return QByteArray(length, 'F');
        }
    };
    const char* const ends[] = {"\r\n", "\n", "\r"};
    std::vector<QByteArray> lines;
    QByteArray file;
    for (int i = 0; i < 300; ++i) {
        QByteArray line;
        for (int n = 1 + int(random() % 5); n > 0; --n) line += run();
        lines.push_back(line);
        // An empty line ends with CR LF: after a lone CR, its LF would join that CR.
        file += line + (line.isEmpty() ? ends[0] : ends[random() % 3]);
    }
    QBuffer buf;
    buf.setData(file);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    settingsfile::LineReader reader(buf);
    int longLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const QString whole = QString::fromLatin1(lines[i]);
        const QString got = reader.next();
        if (whole.size() <= settingsfile::LineReader::kWholeLine) {
            EXPECT_EQ(got, whole);
            continue;
        }
        ++longLines;
        EXPECT_EQ(meaning(got), meaning(whole));
        EXPECT_LE(got.size(), settingsfile::LineReader::kWholeLine + 16);
    }
    EXPECT_GT(longLines, 50);
    EXPECT_THROW(reader.next(), Failure);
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

// ---- the window's Export and Import ----------------------------------------------------------

// Takes away the right to make a new file in `path` for as long as it lives, also from root:
// root passes permission checks through CAP_DAC_OVERRIDE, which this thread gives up meanwhile
// (it stays permitted, so it comes back afterwards). Files already there stay writable.
class FolderThatTakesNoNewFile {
  public:
    explicit FolderThatTakesNoNewFile(const QString& path) : m_path(path) {
        QFile::setPermissions(path, kReadAndSearch);
        if (syscall(SYS_capget, &m_header, m_caps) != 0) return;
        __user_cap_data_struct reduced[2] = {m_caps[0], m_caps[1]};
        reduced[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        m_restore = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FolderThatTakesNoNewFile() {
        if (m_restore) syscall(SYS_capset, &m_header, m_caps);
        QFile::setPermissions(m_path, kReadAndSearch | QFileDevice::WriteOwner);
    }
    // Whether a new file really is refused there.
    bool refusesNewFiles() const {
        QFile probe(m_path + "/probe");
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.remove();
        return false;
    }

  private:
    static constexpr QFileDevice::Permissions kReadAndSearch =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QString m_path;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_caps[2]{};
    bool m_restore = false;
};

// A main window with three rows: a "Current" row, a "Voltage" row and a read-only plain row.
class SettingsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBytes(dir.filePath("Registers.txt"),
                   "CHG,&H14,Current,,1\r\nVOLT,&H15,Voltage,,1\r\nSTAT,&H16,,,0\r\n");
        machine.folder = dir.path();
        form = std::make_unique<Form1>(adapter.link(), settings, about);
        form->Form_Load();
        ASSERT_EQ(rowsOf(*form).size(), 3u);
        dialogs.clear();
        callsAfterLoad = adapter.script().calls.size();
    }
    void TearDown() override { form.reset(); }

    void setValues(const QStringList& values) {
        for (int i = 0; i < values.size(); ++i) rowOf(*form, i)->setValue(values[i]);
    }
    QStringList values() const {
        QStringList out;
        for (const Reg1* r : rowsOf(*form)) out << r->Value();
        return out;
    }
    void exportTo(const QString& path) {
        dialogs.fileAnswers.push_back(path);
        ui(*form).mnuExport->trigger();
    }
    void importFrom(const QString& path) {
        dialogs.fileAnswers.push_back(path);
        ui(*form).mnuImport->trigger();
    }
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ScriptedAdapter adapter;
    ScriptedDialogs dialogs;
    modSettings settings;
    AboutOpener about;
    std::unique_ptr<Form1> form;
    std::size_t callsAfterLoad = 0;
};

TEST_F(SettingsWindow, ExportOfNeverReadRowsGivesOneEmptyLinePerRow) {
    const QString path = dir.filePath("out.txt");
    exportTo(path);
    EXPECT_EQ(fileBytes(path), QByteArray("\r\n\r\n\r\n"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto& shown = dialogs.shown[0];
    EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::File);
    EXPECT_EQ(shown.file.mode, Dialogs::FileMode::Save);
    EXPECT_EQ(shown.file.title, "Select File...");
    EXPECT_EQ(shown.file.filter, "Settings file(*.txt)|*.txt");
}

TEST_F(SettingsWindow, ExportThenImportRestoresEveryValueWithoutTouchingTheAdapter) {
    const QString path = dir.filePath("s.txt");
    writeBytes(path, QByteArray(64, 'x'));  // an earlier, longer file is replaced
    setValues({"1FC0", "F902", "7"});
    exportTo(path);
    EXPECT_EQ(fileBytes(path), QByteArray("1FC0\r\nF902\r\n7\r\n"));

    setValues({"1", "2", "3"});
    importFrom(path);
    EXPECT_EQ(values(), (QStringList{"1FC0", "F902", "7"}));

    EXPECT_EQ(adapter.script().calls.size(), callsAfterLoad);
    EXPECT_TRUE(dialogs.messages().empty());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].file.mode, Dialogs::FileMode::Open);
    EXPECT_EQ(dialogs.shown[1].file.title, "Select File...");
    EXPECT_EQ(dialogs.shown[1].file.filter, "Settings file(*.txt)|*.txt");
    EXPECT_EQ(dialogs.shown[1].file.initialName, path);  // the name chosen last is offered again
}

TEST_F(SettingsWindow, ImportSetsRowsFromLinesAsTheyStand) {
    struct Case {
        const char* name;
        QStringList before;
        QByteArray file;
        QStringList after;
        bool pastEnd;  // the import ends with the end-of-file message
    };
    // A row whose bits already show a line's word keeps the line's text in its hex box.
    const std::vector<Case> cases = {
        {"fewer lines than rows", {"1", "2", "3"}, "A\r\nB\r\n", {"A", "B", "3"}, true},
        {"empty file", {"1", "2", "3"}, "", {"1", "2", "3"}, true},
        {"more lines than rows", {"1", "2", "3"}, "A\r\nB\r\nC\r\nD\r\nE", {"A", "B", "C"}, false},
        {"lower case, blanks, empty line",
         {"AB", "12", "0"},
         "ab\r\n 1 2\r\n\r\n",
         {"ab", " 1 2", ""},
         false},
        // Where the bits show another word, the row redraws them from the line's word and then
        // shows that word's own text: an empty line is the word 0.
        {"lines reach the bits",
         {"FFFF", "FFFF", "FFFF"},
         "ab\r\n\r\n 1 2\r\n",
         {"AB", "0", "12"},
         false},
        {"lf line ends", {"1", "2", "3"}, "A\nB\nC\n", {"A", "B", "C"}, false},
        {"lone cr line ends", {"1", "2", "3"}, "A\rB\rC", {"A", "B", "C"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        const QString path = dir.filePath("in.txt");
        writeBytes(path, c.file);
        setValues(c.before);
        importFrom(path);
        EXPECT_EQ(values(), c.after);
        if (c.pastEnd)
            EXPECT_EQ(dialogs.messages(), std::vector<QString>{path + " : Input past end of file"});
        else
            EXPECT_TRUE(dialogs.messages().empty());
    }
    EXPECT_EQ(adapter.script().calls.size(), callsAfterLoad);
}

TEST_F(SettingsWindow, ImportStopsAtAValueBeyondSixteenBits) {
    QString overflow;
    try {
        Reg1 probe(adapter.registerContext());
        probe.setValue("10000");
    } catch (const Failure& f) {
        overflow = f.description();
    }
    ASSERT_FALSE(overflow.isEmpty());

    const QString path = dir.filePath("in.txt");
    writeBytes(path, "A\r\n10000\r\nC\r\n");
    setValues({"1", "2", "3"});
    importFrom(path);
    EXPECT_EQ(values(), (QStringList{"A", "1000", "3"}));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{path + " : " + overflow});
}

TEST_F(SettingsWindow, ImportLeavesTheUserValuesOfTypedRows) {
    rowOf(*form, 0)->setUserValue("500");
    rowOf(*form, 1)->setUserValue("16000");
    const QString path = dir.filePath("in.txt");
    writeBytes(path, "1FC0\r\n4B00\r\n7\r\n");
    importFrom(path);
    EXPECT_EQ(values(), (QStringList{"1FC0", "4B00", "7"}));
    EXPECT_EQ(rowOf(*form, 0)->UserValue(), "500");
    EXPECT_EQ(rowOf(*form, 1)->UserValue(), "16000");
}

TEST_F(SettingsWindow, FileFailuresNameThePathAndChangeNothing) {
    const QString folder = dir.filePath("sub");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    struct Case {
        const char* name;
        bool import;
        QString path;
        QString description;  // start of the text after "path : "
    };
    const std::vector<Case> cases = {
        {"import of a missing file", true, dir.filePath("none.txt"), "File not found"},
        {"import of a folder", true, folder, "File cannot be opened ("},
        {"export into a missing folder", false, dir.filePath("no/s.txt"),
         "File cannot be written ("},
        {"export onto a folder", false, folder, "File cannot be written ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        setValues({"1", "2", "3"});
        c.import ? importFrom(c.path) : exportTo(c.path);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_TRUE(dialogs.messages()[0].startsWith(c.path + " : " + c.description))
            << dialogs.messages()[0].toStdString();
        EXPECT_EQ(values(), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(filesInDir(), QStringList{"Registers.txt"});
    }
}

// A pipe or a device is no settings file: export neither replaces the node with a file nor opens
// it (a pipe with no reader would hold the window), and import does not wait on a pipe with no
// writer. Each says so at once and leaves the node and the rows as they were.
TEST_F(SettingsWindow, ExportAndImportRefuseAPipeOrADeviceAtOnceAndLeaveItAsItIs) {
    struct Case {
        const char* name;
        bool import;
        const char* node;  // "fifo", or the device numbers "char 1,3"
    };
    const Case cases[] = {
        {"export onto a pipe", false, "fifo"},
        {"export onto the null device", false, "char 1,3"},
        {"export onto the zero device", false, "char 1,5"},
        {"import from a pipe", true, "fifo"},
        {"import from the null device", true, "char 1,3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("node%1.txt").arg(++n));
        const std::string node = c.node;
        if (!makeNode(path, node)) {
            EXPECT_NE(node, "fifo") << "the system refuses to make a pipe";
            continue;  // no right to make device nodes here: the other cases still run
        }
        dialogs.clear();
        setValues({"1", "2", "3"});
        QElapsedTimer clock;
        clock.start();
        bool rescued = false;
        {
            PipeRescue rescue(path);
            c.import ? importFrom(path) : exportTo(path);
            rescued = rescue.rescued();
        }
        EXPECT_FALSE(rescued) << "it waited on the pipe";
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(dialogs.messages(),
                  std::vector<QString>{
                      path + (c.import ? " : File cannot be opened (Not a regular file)"
                                       : " : File cannot be written (Not a regular file)")});
        EXPECT_EQ(nodeAt(path), node);
        EXPECT_EQ(values(), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(filesInDir(), QStringList{"Registers.txt"}) << "no replacement left behind";
        EXPECT_EQ(adapter.script().calls.size(), callsAfterLoad);
    }
}

TEST_F(SettingsWindow, AnExportThatFailsPartwayLeavesTheEarlierFileByteForByte) {
    const QString path = dir.filePath("s.txt");
    const QByteArray earlier = "1\r\n2\r\n3\r\n";
    writeBytes(path, earlier);
    setValues({"1234", "ABCD", "5678"});
    {
        FileSizeLimit limit(8);
        exportTo(path);
    }
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{path + " : File cannot be written (" +
                                   QString::fromLocal8Bit(std::strerror(EFBIG)) + ")"});
    EXPECT_EQ(fileBytes(path), earlier);
    EXPECT_EQ(filesInDir(), (QStringList{"Registers.txt", "s.txt"}));
}

// No replacement can be made beside the file there, so an existing file is written in place; a
// write cut short still names the system's reason and leaves the lines written before it.
TEST_F(SettingsWindow, ExportIntoAFolderThatTakesNoNewFile) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString folder = dir.filePath("ro");
    const QString path = folder + "/s.txt";
    const QByteArray earlier = "1\r\n2\r\n3\r\n";
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    struct Case {
        const char* name;
        bool exists;
        rlim_t limit;  // 0: none
        QByteArray after;
        QString message;  // empty: none
    };
    const std::vector<Case> cases = {
        {"existing file", true, 0, "1234\r\nABCD\r\n5678\r\n", ""},
        {"write cut short", true, 8, "1234\r\nAB",
         path + " : File cannot be written (" + tooLarge + ")"},
        {"no file yet", false, 0, "<cannot open>", path + " : File cannot be written ("},
    };
    setValues({"1234", "ABCD", "5678"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        QFile::remove(path);
        if (c.exists) writeBytes(path, earlier);
        {
            FolderThatTakesNoNewFile readOnly(folder);
            if (!readOnly.refusesNewFiles()) GTEST_SKIP() << "this system lets a new file in";
            std::optional<FileSizeLimit> limit;
            if (c.limit) limit.emplace(c.limit);
            exportTo(path);
        }
        EXPECT_EQ(fileBytes(path), c.after);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages().empty());
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_TRUE(dialogs.messages()[0].startsWith(c.message))
                << dialogs.messages()[0].toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  c.exists ? QStringList{"s.txt"} : QStringList{});
    }
}

// A read-only file in a folder that takes no new file: the save can neither replace the file nor
// write it in place, and the message gives the system's reason for the file, naming its path once.
// A user without root's rights meets it: the file's rights then refuse it before the save is
// tried, which root's rights pass. So the export runs in a child that gives them up.
TEST_F(SettingsWindow, ExportOntoAReadOnlyFileInAReadOnlyFolderNamesThePathOnce) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString folder = dir.filePath("ro");
    const QString path = folder + "/s.txt";
    const QByteArray earlier = "1\r\n2\r\n3\r\n";
    writeBytes(path, earlier);
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto searchable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path, readable));
    ASSERT_TRUE(QFile::setPermissions(folder, readable | searchable));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readable | searchable | QFileDevice::WriteOwner));
    setValues({"1234", "ABCD", "5678"});
    dialogs.fileAnswers.push_back(path);
    const std::string shown = inChild([&] {
        const uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            return std::string("cannot give up root's rights");
        ui(*form).mnuExport->trigger();
        std::string out;
        for (const QString& m : dialogs.messages()) out += m.toStdString() + "\n";
        return out;
    });
    QFile::setPermissions(folder, readable | searchable | QFileDevice::WriteOwner);
    EXPECT_EQ(shown, (path + " : File cannot be written (" +
                      QString::fromLocal8Bit(std::strerror(EACCES)) + ")\n")
                         .toStdString());
    EXPECT_EQ(fileBytes(path), earlier);
}

TEST_F(SettingsWindow, TheLogAndSettingsRolesShareTheNameChosenLast) {
    const QString settings = dir.filePath("s.txt");
    const QString log = dir.filePath("log.txt");
    exportTo(settings);
    dialogs.yesNoAnswers = {true};
    dialogs.fileAnswers = {log};
    ui(*form).Log->click();  // starts logging to the chosen file
    importFrom(settings);

    ASSERT_EQ(dialogs.count(ScriptedDialogs::Shown::File), 3);
    std::vector<ScriptedDialogs::Shown> files;
    for (const auto& d : dialogs.shown)
        if (d.kind == ScriptedDialogs::Shown::File) files.push_back(d);
    EXPECT_EQ(files[1].file.filter, "Log file(*.txt)|*.txt");
    EXPECT_EQ(files[1].file.initialName, settings);  // offered after the export
    EXPECT_EQ(files[2].file.filter, "Settings file(*.txt)|*.txt");
    EXPECT_EQ(files[2].file.initialName, log);  // offered after the log file was chosen
}

TEST_F(SettingsWindow, CancelShowsNothingAndChangesNothing) {
    setValues({"1", "2", "3"});
    dialogs.fileAnswers = {std::nullopt, std::nullopt};
    ui(*form).mnuExport->trigger();
    ui(*form).mnuImport->trigger();
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::File), 2);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(values(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(filesInDir(), QStringList{"Registers.txt"});
}

}  // namespace
