// Files of several GiB: "Registers.txt" at start-up, "TestRegisters.txt" in the test-register
// window and a settings file to import are read in memory that does not follow their size, and
// each goes on past the huge part as it does with any other file. Every file holds a hole of
// 3 GiB (read back as zero bytes) between a few records or lines, made sparse in the test's own
// folder. Each case runs in a child with a limit on its address space, under which reading a
// whole file or a whole line into memory fails, and measures how far the child's peak memory grows.
// Under AddressSanitizer no such limit can be set (see ChildProcess.h): there the cases run without
// it, and say so, and everything else is checked as anywhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "registers/Reg1.h"
#include "registers/Reg2.h"
#include "support/ChildProcess.h"
#include "support/Form1Fixture.h"
#include "support/RegisterControls.h"
#include "windows/DefinitionReader.h"
#include "windows/Form2.h"

namespace {

constexpr qint64 kHole = qint64(3) << 30;

// A folder for the huge files: a hole costs nothing on a memory file system, while on a disk its
// first reading fills the page cache with gigabytes of zeros.
QString hugeFolderTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (!shm.isDir() || !shm.isWritable()) return QString();
    return QDir(shm.filePath()).filePath(QStringLiteral("tz-huge-XXXXXX"));
}

// Writes `head`, a hole of kHole bytes and `tail` to `path`.
void writeSparse(const QString& path, const QByteArray& head, const QByteArray& tail) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(head), head.size());
    ASSERT_TRUE(f.seek(head.size() + kHole));
    ASSERT_EQ(f.write(tail), tail.size());
}

// Texts for an outcome, joined by " | "; a long one as its length.
std::string joined(const QStringList& texts) {
    std::string out;
    for (const QString& t : texts) {
        if (!out.empty()) out += " | ";
        out += t.size() <= 64 ? t.toStdString() : "<" + std::to_string(t.size()) + " characters>";
    }
    return out;
}

std::string messagesOf(const ScriptedDialogs& dlg) {
    QStringList texts;
    for (const QString& m : dlg.messages()) texts << m;
    return joined(texts);
}

class HugeFiles : public Form1Fixture {
  protected:
    void SetUp() override { ASSERT_TRUE(huge.isValid()); }

    // Runs `fn` in a child under the limits of these cases and gives the fields of its outcome,
    // with the growth of its peak memory in MiB as "growth" and the whole outcome as "outcome".
    std::map<std::string, std::string> measured(const std::function<std::string()>& fn) {
        if (!kAddressSpaceCanBeLimited)
            std::cout << "[   NOTE   ] no limit on the address space under AddressSanitizer, which "
                         "reserves terabytes of it for its shadow memory\n";
        ChildLimits limits;
        limits.seconds = 120;
        const std::string outcome = inChild(
            [&] {
                std::string out;
                const std::size_t growth = peakGrowth([&] { out = fn(); });
                return out + "\ngrowth=" + std::to_string(growth >> 20);
            },
            limits);
        auto fields = outcomeFields(outcome);
        fields["outcome"] = outcome;
        return fields;
    }
    // The bound on the growth in MiB while a definition file is read: what a reader keeps of one
    // item, as bytes and as text (two bytes a character), a row's copy of it and room for the
    // rest, however large the file.
    static std::size_t flatMiB() {
        return sanitizedBound(std::size_t(6 * DefinitionReader::kItemBytes)) >> 20;
    }
    // The same while a settings file is imported: a line keeps no more than a few hundred bytes.
    static std::size_t importFlatMiB() { return sanitizedBound(std::size_t(16) << 20) >> 20; }

    QTemporaryDir huge{hugeFolderTemplate()};
};

// The field `name` of an outcome; without one, the whole outcome.
std::string field(const std::map<std::string, std::string>& out, const std::string& name) {
    const auto it = out.find(name);
    return it != out.end() ? it->second : "no " + name + " in: " + out.at("outcome");
}

// A title of 3 GiB between two records: its row keeps the first DefinitionReader::kItemBytes of
// it, and the record after it is read as any other.
TEST_F(HugeFiles, StartUpReadsAHugeRegisterFileAndBuildsTheRowsAfterIt) {
    ASSERT_NO_FATAL_FAILURE(load(""));  // a run with its adapter scripted as for any start-up
    ASSERT_NO_FATAL_FAILURE(
        writeSparse(huge.filePath("Registers.txt"), "A,1,,,1\r\n\"", "\",2,,,1\r\nC,3,,,1\r\n"));
    machine.folder = huge.path();
    // Made here: a child makes no first window, whose set-up may wait on threads that a fork
    // does not copy.
    form = std::make_unique<Form1>(adapter.link(), settings, about);
    const auto out = measured([&] {
        form->Form_Load();
        QStringList captions;
        for (const Reg1* row : rowsOf(*form)) captions << row->Caption();
        return "rows=" + joined(captions) + "\nmessages=" + messagesOf(dlg);
    });
    EXPECT_EQ(field(out, "rows"), "A | <16777216 characters> | C");
    EXPECT_EQ(field(out, "messages"), "") << "no failure, and the adapter opened";
    EXPECT_LT(std::stoul("0" + field(out, "growth")), flatMiB()) << field(out, "growth");
}

TEST_F(HugeFiles, TheTestRegisterWindowReadsAHugeFileAndBuildsTheColumnsAfterIt) {
    ASSERT_NO_FATAL_FAILURE(writeSparse(huge.filePath("TestRegisters.txt"), "T1,1,,a|b\r\n\"",
                                        "\",2,,x\r\nT3,3,,y\r\n"));
    machine.folder = huge.path();
    Form2 window(adapter.link(), settings);
    const auto out = measured([&] {
        window.Form_Load();
        QStringList captions;
        for (const Reg2* column : columnsOf(window)) captions << column->Caption();
        return "columns=" + joined(captions) + "\nmessages=" + messagesOf(dlg);
    });
    EXPECT_EQ(field(out, "columns"), "T1 | <16777216 characters> | T3");
    EXPECT_EQ(field(out, "messages"), "");
    EXPECT_LT(std::stoul("0" + field(out, "growth")), flatMiB()) << field(out, "growth");
}

// A line of 3 GiB without a line end: the row takes what the line means (the word 12), the rows
// after it take their lines, and the user values typed before stay.
TEST_F(HugeFiles, AnImportReadsAHugeLineToItsEndAndGoesOnWithTheNext) {
    ASSERT_NO_FATAL_FAILURE(
        load("CHG,&H14,Current,,1\r\nVOLT,&H15,Voltage,,1\r\nSTAT,&H16,,,0\r\n"));
    for (int i = 0; i < 3; ++i) row(i).setValue(QStringLiteral("FFFF"));
    row(0).setUserValue(QStringLiteral("500"));
    row(1).setUserValue(QStringLiteral("16000"));
    const QString path = huge.filePath("settings.txt");
    ASSERT_NO_FATAL_FAILURE(writeSparse(path, "7\r\n12", "\r\nF902\r\n"));
    dlg.fileAnswers.push_back(path);
    const auto out = measured([&] {
        ui(*form).mnuImport->trigger();
        QStringList values, userValues;
        for (const Reg1* r : rowsOf(*form)) values << r->Value();
        userValues << row(0).UserValue() << row(1).UserValue();
        return "values=" + joined(values) + "\nuser values=" + joined(userValues) +
               "\nmessages=" + messagesOf(dlg);
    });
    EXPECT_EQ(field(out, "values"), "7 | 12 | F902");
    EXPECT_EQ(field(out, "user values"), "500 | 16000");
    EXPECT_EQ(field(out, "messages"), "");
    EXPECT_LT(std::stoul("0" + field(out, "growth")), importFlatMiB()) << field(out, "growth");
}

}  // namespace
