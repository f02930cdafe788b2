/*
 * Tests for the Form2 window, which turns the records of TestRegisters.txt into side-by-side Reg2
 * columns of sixteen named bit boxes. Each test writes the file into the fixture's temporary
 * folder, then load() builds a Form2 on the scripted adapter link and settings and runs Form_Load.
 * Results are read back through the column helpers, the messages shown by the scripted dialogs,
 * and the calls recorded by the adapter script. A failing file produces one message starting with
 * "File TestRegisters.txt : ". Columns built before the failing record remain, and a read goes to
 * the adapter only when a column's own read button is clicked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "adapter/DispIds.h"
#include "platform/Twips.h"
#include "registers/Reg2.h"
#include "registers/RegisterTestUtil.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"
#include "windows/Form2.h"
#include "windows/modSettings.h"

namespace {

// Collects the texts of all 16 bit boxes in order, so a column's names can be compared as a whole
// with regtest::kTestRegisterNames.
QStringList names(const Reg2* col) {
    QStringList out;
    for (int i = 0; i < 16; ++i) out << bitBox(*col, i)->text();
    return out;
}

// The design column as it is before any record reaches it.
void expectUntouched(const Reg2* col) {
    EXPECT_EQ(col->Caption(), "0x01 Test Mode 0");
    EXPECT_EQ(names(col), regtest::kTestRegisterNames);
    EXPECT_EQ(addressLabel(*col)->text(), "") << "no address";
    EXPECT_FALSE(writeButton(*col)->isHidden());
    // The first slot sits at 120 twips from the left and 720 from the top, and every column is
    // 2535 wide and 7215 tall.
    EXPECT_EQ(col->geometry(), QRect(twips(120), twips(720), twips(2535), twips(7215)));
}

class Form2Test : public ::testing::Test {
  protected:
    // Pointing the scripted platform's folder at the temporary directory makes writeFile put the
    // file where the window looks. An invalid directory stops the test before anything is written.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        machine.folder = dir.path();
    }

    void writeFile(const QByteArray& content) {
        writeBytes(dir.filePath("TestRegisters.txt"), content);
    }
    // Each call replaces any earlier form with a fresh one, so a test that loads in a loop starts
    // every pass from the design column.
    void load() {
        form = std::make_unique<Form2>(adapter.link(), settings);
        form->Form_Load();
    }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ScriptedAdapter adapter;
    ScriptedDialogs dlg;
    modSettings settings;
    std::unique_ptr<Form2> form;
};

// Construction alone must build the single design column and call nothing on the adapter. The
// 40-by-40 corner is compared with a plain widget of the same size to show that a background is
// drawn.
TEST_F(Form2Test, WindowHasItsCaptionSizeAndBackground) {
    Form2 w(adapter.link(), settings);
    EXPECT_EQ(w.windowTitle(), "Test registers");
    EXPECT_EQ(w.size(), QSize(twips(16425), twips(9270)));
    ASSERT_EQ(columnsOf(w).size(), 1u);
    expectUntouched(columnOf(w, 0));

    QWidget plain;
    plain.resize(w.size());
    const QImage drawn = w.grab(QRect(0, 0, 40, 40)).toImage();
    const QImage bare = plain.grab(QRect(0, 0, 40, 40)).toImage();
    EXPECT_NE(drawn, bare) << "the window paints a picture of its own";
    EXPECT_TRUE(dlg.shown.empty());
    EXPECT_TRUE(adapter.script().calls.empty()) << "creating the window reads nothing";
}

// The &H10 and &h12 addresses give 16 and 18, showing the prefix is accepted in either case, while
// 17 is plain decimal. The comment line has four items, so it is skipped whole.
TEST_F(Form2Test, RecordsBecomeColumnsSideBySideAndCommentsAreSkipped) {
    writeFile(
        "\"Reg A\",&H10,,\"a0|a1\"\n"
        "#between, 1, 2, 3\n"
        "\"Reg B\",17,unused,\"b0\"\n"
        "\"Reg C\",&h12,1,\"c0|c1|c2\"\n");  // "1" in the unused item is no write flag
    load();

    EXPECT_TRUE(dlg.shown.empty());
    ASSERT_EQ(columnsOf(*form).size(), 3u);
    const struct {
        const char* title;
        int address;
        int left;
        const char* bit0;
    } expected[] = {
        {"Reg A", 0x10, 120, "a0"}, {"Reg B", 17, 2655, "b0"}, {"Reg C", 0x12, 5190, "c0"}};
    for (int k = 0; k < 3; ++k) {
        const Reg2* col = columnOf(*form, k);
        EXPECT_EQ(col->Caption(), expected[k].title);
        EXPECT_EQ(col->Address(), expected[k].address) << k;
        EXPECT_EQ(col->geometry(),
                  QRect(twips(expected[k].left), twips(720), twips(2535), twips(7215)))
            << k;
        EXPECT_FALSE(col->isHidden()) << k;
        EXPECT_EQ(bitBox(*col, 0)->text(), expected[k].bit0);
        EXPECT_FALSE(col->ReadOnly()) << "no record carries a write flag: " << k;
        EXPECT_TRUE(writeButton(*col)->isHidden());
    }
    EXPECT_EQ(bitBox(*columnOf(*form, 0), 1)->text(), "a1");
    // Only as many boxes as names are listed get renamed, so box 2 of Reg A keeps its design name.
    EXPECT_EQ(bitBox(*columnOf(*form, 0), 2)->text(), "TMOD_DAC")
        << "boxes past the list keep names";
    // Before any read, a column shows an undecided box and an empty value.
    EXPECT_EQ(bitBox(*columnOf(*form, 1), 15)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(columnOf(*form, 2)->Value(), "");
    EXPECT_TRUE(adapter.script().calls.empty());
}

TEST_F(Form2Test, EmptyOrCommentOnlyFileLeavesTheDesignColumn) {
    // Neither the empty file nor two four-item comment lines yields a record, and neither case
    // counts as an error.
    for (const char* content : {"", "#one,2,3,4\n# two,,,\n"}) {
        writeFile(content);
        load();
        EXPECT_TRUE(dlg.shown.empty()) << content;
        ASSERT_EQ(columnsOf(*form).size(), 1u);
        expectUntouched(columnOf(*form, 0));
    }
}

TEST_F(Form2Test, MissingFileIsReportedAndLeavesTheDesignColumn) {
    // No file is written here, so the message must carry the prefix and then a reason of its own.
    load();
    ASSERT_EQ(int(dlg.messages().size()), 1);
    EXPECT_TRUE(dlg.messages()[0].startsWith("File TestRegisters.txt : "));
    EXPECT_GT(dlg.messages()[0].size(), QString("File TestRegisters.txt : ").size());
    ASSERT_EQ(columnsOf(*form).size(), 1u);
    expectUntouched(columnOf(*form, 0));
}

// A pipe or a device in the place of the file is refused at once, never waited on.
TEST_F(Form2Test, APipeOrADeviceIsReportedAtOnceAndLeavesTheDesignColumn) {
    const QString path = dir.filePath("TestRegisters.txt");
    // Each node kind is created in place of the file. PipeRescue lives only across load, so it can
    // free a load that blocks on the pipe; "rescued" then records that the load waited.
    for (const std::string node : {"fifo", "char 1,3"}) {
        SCOPED_TRACE(node);
        QFile::remove(path);
        // Only the pipe must be creatable, while the device node may be refused without failing
        // the test.
        if (!makeNode(path, node)) {
            EXPECT_NE(node, "fifo") << "the system refuses to make a pipe";
            continue;  // no right to make device nodes here: the other cases still run
        }
        dlg.clear();
        QElapsedTimer clock;
        clock.start();
        bool rescued = false;
        {
            PipeRescue rescue(path);
            load();
            rescued = rescue.rescued();
        }
        EXPECT_FALSE(rescued) << "it waited on the pipe";
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(dlg.messages(),
                  std::vector<QString>{
                      "File TestRegisters.txt : File cannot be opened (Not a regular file)"});
        ASSERT_EQ(columnsOf(*form).size(), 1u);
        expectUntouched(columnOf(*form, 0));
        // The node is left in place, so reporting it must not remove or replace it.
        EXPECT_EQ(nodeAt(path), node);
    }
}

// "twelve" is no number, so Reg B fails after its caption is set, and Reg C is never read.
TEST_F(Form2Test, BadAddressStopsTheLoadAfterTheTitle) {
    writeFile(
        "\"Reg A\",1,,\"a0\"\n"
        "\"Reg B\",twelve,,\"b0\"\n"
        "\"Reg C\",3,,\"c0\"\n");
    load();

    ASSERT_EQ(int(dlg.messages().size()), 1);
    EXPECT_TRUE(dlg.messages()[0].startsWith("File TestRegisters.txt : "));
    ASSERT_EQ(columnsOf(*form).size(), 2u) << "the records after it are not read";
    const Reg2* bad = columnOf(*form, 1);
    EXPECT_EQ(bad->Caption(), "Reg B");
    EXPECT_EQ(addressLabel(*bad)->text(), "") << "no address";
    EXPECT_EQ(names(bad), regtest::kTestRegisterNames);
    EXPECT_TRUE(bad->ReadOnly()) << "Write is set after the address, so it was never reached";
    EXPECT_EQ(bad->x(), twips(2655));
}

TEST_F(Form2Test, AddressBeyondSixteenBitsFails) {
    // 40000 is above 32767, the largest signed 16-bit value. The caption is still set while the
    // address stays blank.
    writeFile("\"Reg A\",40000,,\"a0\"\n");
    load();
    ASSERT_EQ(int(dlg.messages().size()), 1);
    EXPECT_TRUE(dlg.messages()[0].startsWith("File TestRegisters.txt : "));
    EXPECT_EQ(columnOf(*form, 0)->Caption(), "Reg A");
    EXPECT_EQ(addressLabel(*columnOf(*form, 0))->text(), "");
}

TEST_F(Form2Test, OneItemCommentLineShiftsTheRecords) {
    // The comment record takes "Reg A", &H10 and the empty item; the next record then starts
    // with the bit names and meets "Reg B" as its address.
    writeFile(
        "#header\n"
        "\"Reg A\",&H10,,\"a0|a1\"\n"
        "\"Reg B\",&H11,,\"b0\"\n");
    load();

    // The shifted record takes "a0|a1" as its caption and then fails on "Reg B" as an address.
    ASSERT_EQ(columnsOf(*form).size(), 1u);
    EXPECT_EQ(columnOf(*form, 0)->Caption(), "a0|a1");
    ASSERT_EQ(int(dlg.messages().size()), 1);
    EXPECT_TRUE(dlg.messages()[0].startsWith("File TestRegisters.txt : "));
}

// The blank last line starts a record that cannot be completed, so both earlier columns stay fully
// built next to one message.
TEST_F(Form2Test, EmptyLastLineFailsAfterEveryCompleteRecord) {
    writeFile(
        "\"Reg A\",1,,\"a0\"\n"
        "\"Reg B\",2,,\"b0\"\n"
        "\n");
    load();

    ASSERT_EQ(columnsOf(*form).size(), 2u);
    EXPECT_EQ(columnOf(*form, 1)->Caption(), "Reg B");
    EXPECT_EQ(columnOf(*form, 1)->Address(), 2);
    EXPECT_EQ(bitBox(*columnOf(*form, 1), 0)->text(), "b0");
    ASSERT_EQ(int(dlg.messages().size()), 1);
    EXPECT_TRUE(dlg.messages()[0].startsWith("File TestRegisters.txt : "));
}

TEST_F(Form2Test, ColumnReadsItsRegisterThroughItsOwnButton) {
    writeFile("\"Reg A\",1,,\"a0\"\n\"Reg B\",&H22,,\"b0\"\n");
    load();
    ControlScript::Reply r;
    // Out parameter 1 of call 2 returns 0x0102, and the column shows it as "102", in hex without a
    // prefix.
    r.outs[1] = AutomationValue(std::int16_t(0x0102));
    adapter.script().reply(2, r);

    readButton(*columnOf(*form, 1))->click();

    // One call per click carries the column's own address, 0x22, as its first argument, and the
    // other column stays unread.
    ASSERT_EQ(adapter.script().callsTo(2).size(), 1u);
    EXPECT_EQ(adapter.script().callsTo(2)[0].args[0].toInt(), 0x22);
    EXPECT_EQ(columnOf(*form, 1)->Value(), "102");
    EXPECT_EQ(columnOf(*form, 0)->Value(), "");
}

TEST_F(Form2Test, ColumnsReadAtTheAddressInTheSettingsAtTheMomentOfTheRead) {
    writeFile("\"Reg A\",1,,\"a0\"\n\"Reg B\",2,,\"b0\"\n");
    // The settings object is shared with the form, so changing nSMBAddr between clicks changes the
    // third argument of the next read, 0x24 and then 0x16.
    settings.nSMBAddr = 0x24;
    load();
    readButton(*columnOf(*form, 1))->click();
    settings.nSMBAddr = 0x16;  // as the main window's "SMB Address" item changes it
    readButton(*columnOf(*form, 0))->click();

    const auto reads = adapter.script().callsTo(dispid::kReadWord);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].args[0].toInt(), 2);
    EXPECT_EQ(reads[0].args[2].toInt(), 0x24);
    EXPECT_EQ(reads[1].args[0].toInt(), 1);
    EXPECT_EQ(reads[1].args[2].toInt(), 0x16);
}

}  // namespace
