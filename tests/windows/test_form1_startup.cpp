/*
 * Tests the main window's start-up: how it reads the register file and the INI file, builds rows
 * from them, opens the adapter through a scripted control, lays out its controls and menus, and
 * closes. Form1Startup gives each test a temporary program folder and points the scripted platform
 * at it. Startup builds one Form1 against scripted dialogs and a scripted adapter, then runs
 * Form_Load. Each test writes its files first, then builds a Startup, then checks the messages,
 * the rows, nSMBAddr and which adapter calls were made. ShippedFiles copies the shipped data files
 * and runs the window against the simulated adapter.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "adapter/AdapterLink.h"
#include "adapter/DispIds.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "platform/Failure.h"
#include "platform/Twips.h"
#include "registers/BitButton.h"
#include "registers/Reg1.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/SpecialFiles.h"
#include "windows/DefinitionReader.h"
#include "windows/Form1.h"
#include "windows/modSettings.h"

namespace {

// The whole message expected when no adapter is found; tests compare it in full, not by prefix.
const QString kNotFound = QStringLiteral(
    "UA3310/UA3320 not found! Please close this program, then connect an UA3310/UA3320 and "
    "restart.");
// What row 0 shows before any record is applied to it. Whenever start-up stops before the first
// record, row 0 must still match these texts.
const QString kInitialTitle = QStringLiteral("Charge Option (Addr 0x12)");
const QString kInitialBit0Tip =
    QStringLiteral("Charge Inhibit 0: Enable Charge; 1: Inhibit Charge");

// A program folder of the test's own, with the files each case writes into it.
class Form1Startup : public ::testing::Test {
  protected:
    // Form_Load reads its files from machine.folder, so this must be set before any Startup is
    // built.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        machine.folder = dir.path();
    }

    // Truncate lets a case in a loop replace an earlier case's content. An ASSERT failure here
    // only leaves this helper; the test itself goes on.
    void write(const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void writeRegisters(const QByteArray& content) {
        write(QStringLiteral("Registers.txt"), content);
    }
    // A missing file is no error, so loops can call this in every case.
    void remove(const QString& name) { QFile::remove(dir.filePath(name)); }

    QTemporaryDir dir;
    ScriptedPlatform machine;
};

// One start of the window against scripted dialogs and a scripted adapter control.
struct Startup {
    // The window is not handed these dialogs, yet its messages show up in them. form is declared
    // last, so it is destroyed first, while the dialogs and the adapter script still exist.
    ScriptedDialogs dialogs;
    ScriptedAdapter adapter;
    modSettings settings;
    AboutOpener about;
    std::unique_ptr<Form1> form;

    // With an adapter present, the list call answers with out value 1 set to 1 and out value 2 set
    // to a name, and open-by-name returns 0. Without one, neither reply is scripted, and start-up
    // ends with the not-found message.
    explicit Startup(bool adapterPresent = true) {
        if (adapterPresent) {
            ControlScript::Reply list;
            list.outs[1] = AutomationValue(std::int32_t(1));
            list.outs[2] = AutomationValue(QStringLiteral("UA3320-1"));
            adapter.script().reply(dispid::kListFree, list);
            adapter.script().replyResult(dispid::kOpenByName, std::int16_t(0));
        }
        form = std::make_unique<Form1>(adapter.link(), settings, about);
        form->Form_Load();
    }
    // True once any open-by-name call was made, whatever it returned. adapterTouched is true once
    // any call at all reached the control.
    bool opened() const { return !adapter.m_script->callsTo(dispid::kOpenByName).empty(); }
    bool adapterTouched() const { return !adapter.m_script->calls.empty(); }
    std::size_t rows() const { return rowsOf(*form).size(); }
    Reg1* row(int i) const { return rowOf(*form, i); }
};

// Checks every part of row 0 that a record would change: title, address 0, writable, "hex" unit,
// hidden user value box, note, bit 0 tip and empty tag.
void expectInitialRow0(const Startup& run) {
    Reg1* r = run.row(0);
    EXPECT_EQ(r->Caption(), kInitialTitle);
    EXPECT_EQ(r->Address(), 0);
    EXPECT_FALSE(r->ReadOnly());
    EXPECT_EQ(r->Unit(), QStringLiteral("hex"));
    EXPECT_FALSE(userValueBox(*r)->isVisibleTo(r));
    EXPECT_EQ(r->Note(), QStringLiteral("Set to 8.128 A Maximum"));
    EXPECT_EQ(bitButton(*r, 0)->toolTip(), kInitialBit0Tip);
    EXPECT_EQ(tagOf(*run.row(0)), QString());
}

// The INI file sets a different address, yet nSMBAddr stays 0. The missing register file stops
// start-up before the INI file is read and before any adapter call.
TEST_F(Form1Startup, MissingRegisterFileStopsBeforeIniAndAdapter) {
    write(QStringLiteral("tz58306.ini"), "[Settings]\nSMBAddr=40\n");
    Startup run;
    EXPECT_EQ(run.dialogs.messages(),
              std::vector<QString>{QStringLiteral("File Registers.txt : File not found")});
    EXPECT_EQ(run.rows(), 1u);
    expectInitialRow0(run);
    EXPECT_EQ(run.settings.nSMBAddr, 0);
    EXPECT_FALSE(run.adapterTouched());
}

// Empty files and comment-only files give no record, so no message and row 0 unchanged. Start-up
// still goes on to the default address 36 and opens the adapter.
TEST_F(Form1Startup, FilesWithoutRegisterRecordsBuildNoRow) {
    for (const char* content : {"", "#a,b,c,d,e\n", "# one,two\n#,x,y\n", "#c1,,,,\r\n#c2,,,,"}) {
        SCOPED_TRACE(content);
        writeRegisters(content);
        Startup run;
        EXPECT_TRUE(run.dialogs.messages().empty());
        EXPECT_EQ(run.rows(), 1u);
        expectInitialRow0(run);
        EXPECT_TRUE(run.opened());
        EXPECT_EQ(run.settings.nSMBAddr, 36);
    }
}

// A record takes five items and counts them across line ends. "#short,x" is only two, so its
// record takes three more items from the next line. Row1's write flag 0 makes it read-only.
TEST_F(Form1Startup, ShortCommentLineShiftsTheRecords) {
    // The comment takes "a", "b" and "c" of the second line; "Row0" begins the first row.
    writeRegisters("#short,x\na,b,c,Row0,18,,,1\nRow1,19,,,0\n");
    Startup run;
    EXPECT_TRUE(run.dialogs.messages().empty());
    ASSERT_EQ(run.rows(), 2u);
    EXPECT_EQ(run.row(0)->Caption(), QStringLiteral("Row0"));
    EXPECT_EQ(run.row(0)->Address(), 18);
    EXPECT_FALSE(run.row(0)->ReadOnly());
    EXPECT_EQ(run.row(1)->Caption(), QStringLiteral("Row1"));
    EXPECT_EQ(run.row(1)->Address(), 19);
    EXPECT_TRUE(run.row(1)->ReadOnly());
}

// Quotes keep the comma inside a title. A record with an empty title still builds a row, and
// "&H14" gives 20.
TEST_F(Form1Startup, QuotedAndEmptyTitles) {
    writeRegisters("\"Charge, fast\",&H14,,,1\n,5,,,1\n");
    Startup run;
    ASSERT_EQ(run.rows(), 2u);
    EXPECT_EQ(run.row(0)->Caption(), QStringLiteral("Charge, fast"));
    EXPECT_EQ(run.row(0)->Address(), 0x14);
    EXPECT_EQ(run.row(1)->Caption(), QString());  // an empty title is no comment
    EXPECT_EQ(run.row(1)->Address(), 5);
    EXPECT_TRUE(run.opened());
}

// "&H" and "&h" both mean hex. 18.5 gives 18 and 19.5 gives 20, so halves go to the even
// neighbour. 300 and -5 are taken as they stand.
TEST_F(Form1Startup, AddressItems) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"&H12", 18}, {"&h12", 18}, {"18", 18}, {"18.5", 18},
        {"19.5", 20}, {"300", 300}, {"-5", -5},
    };
    QByteArray content;
    // Every case is its own record with title R and write flag 1, so row i holds case i.
    for (const auto& [item, value] : cases) content += QByteArray("R,") + item + ",,,1\n";
    writeRegisters(content);
    Startup run;
    EXPECT_TRUE(run.dialogs.messages().empty());
    ASSERT_EQ(run.rows(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(run.row(int(i))->Address(), cases[i].second);
    }
    EXPECT_TRUE(run.opened());
}

// The row is made and titled before its address fails. So there are two rows, and row 1 keeps the
// initial look apart from its caption. 40000 fails here while 300 passes above. The adapter is
// never opened.
TEST_F(Form1Startup, BadAddressFailsAfterTheRowIsTitled) {
    for (const char* item : {"0x12", "40000", "abc"}) {
        SCOPED_TRACE(item);
        writeRegisters(QByteArray("A,1,,,1\nBad,") + item + ",Current,X|Y,0\nC,3,,,1\n");
        Startup run;
        ASSERT_EQ(run.dialogs.messages().size(), 1u);
        EXPECT_TRUE(run.dialogs.messages()[0].startsWith(
            QStringLiteral("File Registers.txt : line 2, item 2 \"%1\" is no 16-bit number")
                .arg(QString::fromLatin1(item))))
            << run.dialogs.messages()[0].toStdString();
        ASSERT_EQ(run.rows(), 2u);  // "C" is never read
        Reg1* bad = run.row(1);
        EXPECT_TRUE(bad->isVisibleTo(run.form.get()));
        EXPECT_EQ(bad->Caption(), QStringLiteral("Bad"));
        EXPECT_EQ(bad->Address(), 0);
        EXPECT_FALSE(bad->ReadOnly());
        EXPECT_EQ(bad->Unit(), QStringLiteral("hex"));
        EXPECT_FALSE(userValueBox(*bad)->isVisibleTo(bad));
        EXPECT_EQ(bitButton(*bad, 0)->toolTip(), kInitialBit0Tip);
        EXPECT_EQ(tagOf(*run.row(1)), QString());
        EXPECT_FALSE(run.opened());
    }
}

// The quoted " 1 " counts as writable while "01" and "1.0" do not, so the flag is not read as a
// number. An empty flag, "yes" and "0" all give read-only.
TEST_F(Form1Startup, WriteFlags) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"\" 1 \"", false}, {"1", false}, {"01", true}, {"1.0", true},
        {"yes", true},      {"", true},   {"0", true},
    };
    QByteArray content;
    for (const auto& [flag, readOnly] : cases) content += QByteArray("R,1,,,") + flag + "\n";
    writeRegisters(content);
    Startup run;
    ASSERT_EQ(run.rows(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(run.row(int(i))->ReadOnly(), cases[i].second);
        // The write button shows exactly on writable rows.
        EXPECT_EQ(writeButton(*run.row(int(i)))->isVisibleTo(run.row(int(i))), !cases[i].second);
    }
}

// Only "Current" gives mA and only "Voltage" gives mV; "current" in lower case stays hex. Any
// non-empty type shows the user value box with "0" and becomes the row's tag. An empty type hides
// the box.
TEST_F(Form1Startup, RegisterTypesUnitsAndBitTexts) {
    struct Case {
        const char* type;
        const char* unit;
        bool userValueShown;
    };
    const std::vector<Case> cases = {
        {"Current", "mA", true}, {"Voltage", "mV", true}, {"current", "hex", true},
        {"Other", "hex", true},  {"", "hex", false},
    };
    QByteArray content;
    for (const Case& c : cases) content += QByteArray("R,1,") + c.type + ",A|B,1\n";
    content += "Plain,2,,,1\n";
    writeRegisters(content);
    Startup run;
    ASSERT_EQ(run.rows(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        Reg1* r = run.row(int(i));
        EXPECT_EQ(tagOf(*run.row(int(i))), QString::fromLatin1(cases[i].type));
        EXPECT_EQ(r->Unit(), QString::fromLatin1(cases[i].unit));
        EXPECT_EQ(userValueBox(*r)->isVisibleTo(r), cases[i].userValueShown);
        EXPECT_EQ(r->UserValue(), cases[i].userValueShown ? QStringLiteral("0") : QString());
        EXPECT_EQ(r->Note(), QString());
        // "A|B" names bits 0 and 1 only. Bit 2 keeps the same tip as on the plain row, and any
        // record clears the note.
        EXPECT_EQ(bitButton(*r, 0)->toolTip(), QStringLiteral("A"));
        EXPECT_EQ(bitButton(*r, 1)->toolTip(), QStringLiteral("B"));
        EXPECT_EQ(bitButton(*r, 2)->toolTip(),
                  bitButton(*run.row(int(cases.size())), 2)->toolTip());
    }
    EXPECT_EQ(bitButton(*run.row(int(cases.size())), 0)->toolTip(), kInitialBit0Tip);
}

// A missing file, key or section each leave the default 36. Section and key names match in any
// case, CR LF endings are read, and 32767 is the largest value accepted.
TEST_F(Form1Startup, SmbAddressFromTheIniFile) {
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no INI file
        int expected;
    };
    const std::vector<Case> cases = {
        {"no INI file", nullptr, 36},
        {"key missing", "[Settings]\nOther=5\n", 36},
        {"section missing", "[Other]\nSMBAddr=40\n", 36},
        {"names in other case", "[settings]\nsmbaddr=40\n", 40},
        {"largest value", "[Settings]\r\nSMBAddr=32767\r\n", 32767},
    };
    writeRegisters("A,1,,,1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the INI file it does not want, so an earlier case's file never carries
        // over.
        if (c.ini)
            write(QStringLiteral("tz58306.ini"), c.ini);
        else
            remove(QStringLiteral("tz58306.ini"));
        Startup run;
        EXPECT_TRUE(run.dialogs.messages().empty());
        EXPECT_EQ(run.settings.nSMBAddr, c.expected);
        EXPECT_EQ(run.row(0)->Caption(), QStringLiteral("A"));
        EXPECT_TRUE(run.opened());
    }
}

// 32768 already fails, so the value must fit a signed 16-bit range. The failure comes before any
// record: nSMBAddr stays 0, row 0 keeps its initial look, and the adapter is untouched.
TEST_F(Form1Startup, SmbAddressBeyond16BitsFailsBeforeAnyRecord) {
    writeRegisters("A,1,,,1\n");
    for (const char* value : {"40000", "32768", "99999999999"}) {
        SCOPED_TRACE(value);
        write(QStringLiteral("tz58306.ini"), QByteArray("[Settings]\nSMBAddr=") + value + "\n");
        Startup run;
        ASSERT_EQ(run.dialogs.messages().size(), 1u);
        EXPECT_EQ(run.dialogs.messages()[0],
                  QStringLiteral("File Registers.txt : the SMBAddr value %1 in tz58306.ini does "
                                 "not fit 16 bits")
                      .arg(QString::fromLatin1(value)));
        EXPECT_EQ(run.settings.nSMBAddr, 0);
        EXPECT_EQ(run.rows(), 1u);
        expectInitialRow0(run);
        EXPECT_FALSE(run.adapterTouched());
    }
}

// A pipe or a device in the place of "Registers.txt" or of the INI file is refused at once, never
// waited on: the failure path runs with a message that says so.
TEST_F(Form1Startup, ARegisterFileOrIniThatIsAPipeOrADeviceFailsAtOnce) {
    struct Case {
        const char* name;
        const char* file;
        const char* node;  // "fifo", or the device numbers "char 1,3"
        const char* message;
    };
    // A refused register file reads as a failed open. A refused INI file gets its own name as a
    // second prefix.
    const Case cases[] = {
        {"register file is a pipe", "Registers.txt", "fifo",
         "File Registers.txt : File cannot be opened (Not a regular file)"},
        {"register file is the null device", "Registers.txt", "char 1,3",
         "File Registers.txt : File cannot be opened (Not a regular file)"},
        {"INI is a pipe", "tz58306.ini", "fifo",
         "File Registers.txt : tz58306.ini : Not a regular file"},
        {"INI is the null device", "tz58306.ini", "char 1,3",
         "File Registers.txt : tz58306.ini : Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRegisters("A,1,,,1\n");
        // The INI file is removed so that only this case's node is special. The old path is
        // removed so makeNode finds it free.
        remove(QStringLiteral("tz58306.ini"));
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile::remove(path);
        const std::string node = c.node;
        if (!makeNode(path, node)) {
            EXPECT_NE(node, "fifo") << "the system refuses to make a pipe";
            continue;  // no right to make device nodes here: the other cases still run
        }
        QElapsedTimer clock;
        clock.start();
        // The start-up runs inside the rescue's scope, while its results are checked after the
        // scope ends. rescued() tells whether the rescue had to free a blocked open.
        std::optional<Startup> run;
        bool rescued = false;
        {
            PipeRescue rescue(path);
            run.emplace();
            rescued = rescue.rescued();
        }
        EXPECT_FALSE(rescued) << "it waited on the pipe";
        // Under one second, so nothing waited for the node.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(run->dialogs.messages(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_EQ(run->rows(), 1u);
        expectInitialRow0(*run);
        EXPECT_EQ(run->settings.nSMBAddr, 0);
        EXPECT_FALSE(run->adapterTouched());
        EXPECT_EQ(nodeAt(path), node);
        // The next case writes Registers.txt again; if a pipe were still in its place, that write
        // would block.
        QFile::remove(path);
    }
}

// Rows stack 1215 twips apart from a top of 720 and a left of 240. Row 3, for example, starts at
// 720 + 1215·3 = 4365 twips. The header line is a five-item comment record.
TEST_F(Form1Startup, NineRecordsStackTheRows) {
    QByteArray content = "#Title,Address,Type,Bits,Write\n";
    for (int i = 0; i < 9; ++i) content += QByteArray("Row") + QByteArray::number(i) + ",1,,,1\n";
    writeRegisters(content);
    Startup run;
    // The window is shown so that isVisible and the final geometry can be checked.
    run.form->show();
    ASSERT_EQ(run.rows(), 9u);
    const QSize size = run.row(0)->size();
    EXPECT_EQ(size, QSize(twips(11415), twips(1215)));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        Reg1* r = run.row(i);
        EXPECT_EQ(r->Caption(), QStringLiteral("Row%1").arg(i));
        EXPECT_TRUE(r->isVisible());
        EXPECT_EQ(r->parentWidget(), run.form->centralWidget());
        EXPECT_EQ(r->geometry(),
                  QRect(twips(240), twips(720 + 1215 * i), size.width(), size.height()));
    }
    // Rows 0 to 7 lie inside the client area; row 8 is cut by its bottom edge.
    const int clientHeight = run.form->centralWidget()->height();
    // The window's client area holds eight rows whole; the ninth row crosses its bottom edge.
    EXPECT_LE(run.row(7)->geometry().bottom(), clientHeight);
    EXPECT_LT(run.row(8)->geometry().top(), clientHeight);
    EXPECT_GT(run.row(8)->geometry().bottom(), clientHeight);
}

// The cases are a two-item record, a blank line and an unclosed quote. The incomplete record
// builds no row, and the rows before it stay. nSMBAddr is already 36, so the INI file was read
// before the records. Start-up stops before the adapter step.
TEST_F(Form1Startup, FileEndingInsideARecordKeepsTheRowsBuilt) {
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"A,1,,,1\nB,2\n", {QStringLiteral("A")}},
        {"A,1,,,1\n\n", {QStringLiteral("A")}},
        {"A,1,,,1\nB,2,,,1\n\"C,3,,,1\n", {QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const auto& [content, titles] : cases) {
        SCOPED_TRACE(content);
        writeRegisters(content);
        Startup run;
        ASSERT_EQ(run.dialogs.messages().size(), 1u);
        EXPECT_TRUE(run.dialogs.messages()[0].startsWith(QStringLiteral("File Registers.txt : ")));
        QStringList built;
        for (Reg1* r : rowsOf(*run.form)) built << r->Caption();
        EXPECT_EQ(built, titles);
        EXPECT_EQ(run.settings.nSMBAddr, 36);
        EXPECT_FALSE(run.adapterTouched());
    }
}

// Apart from the one not-found message, start-up completes, and no open call is ever made.
TEST_F(Form1Startup, AdapterNotFoundLeavesAWorkingWindow) {
    writeRegisters("A,&H14,,,1\n");
    Startup run(false);
    EXPECT_EQ(run.dialogs.messages(), std::vector<QString>{kNotFound});
    EXPECT_TRUE(run.adapter.script().callsTo(dispid::kOpenByName).empty());

    // A read now reports what the control answers, four attempts at the stored address.
    run.dialogs.clear();
    // One failing answer per attempt. All four fail, and the failure is reported once.
    for (int i = 0; i < 4; ++i)
        run.adapter.script().replyResult(dispid::kReadWord, std::int16_t(5));
    run.row(0)->Read();
    EXPECT_EQ(run.dialogs.messages(), std::vector<QString>{QStringLiteral("Read ERROR 5")});
    const auto reads = run.adapter.script().callsTo(dispid::kReadWord);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].args.at(0).toInt(), 0x14);
    EXPECT_EQ(reads[0].args.at(2).toInt(), 36);
}

// Built by hand rather than through Startup, so the list call can raise an error. The error text
// gets the register file prefix, row 0 keeps record A, and no open is tried.
TEST_F(Form1Startup, FailureRaisedWhileOpeningTheAdapterTakesTheFailurePath) {
    writeRegisters("A,1,,,1\n");
    ScriptedDialogs dialogs;
    ScriptedAdapter adapter;
    ControlScript::Reply list;
    list.raise = QStringLiteral("Adapter driver missing");
    adapter.script().reply(dispid::kListFree, list);
    modSettings settings;
    AboutOpener about;
    Form1 form(adapter.link(), settings, about);
    form.Form_Load();
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{QStringLiteral("File Registers.txt : Adapter driver missing")});
    EXPECT_EQ(rowOf(form, 0)->Caption(), QStringLiteral("A"));
    EXPECT_TRUE(adapter.script().callsTo(dispid::kOpenByName).empty());
}

// A normal close makes exactly one more call, the close, after list and open. It leaves no control
// instance alive and shows no dialog.
TEST_F(Form1Startup, ClosingTheWindowClosesOnlyTheAdapter) {
    writeRegisters("A,1,,,1\n");
    {
        Startup run;
        run.form->show();
        EXPECT_TRUE(run.form->close());
        EXPECT_EQ(run.adapter.script().dispIds(),
                  (std::vector<int>{dispid::kListFree, dispid::kOpenByName, dispid::kClose}));
        EXPECT_EQ(run.adapter.script().instancesAlive, 0);
        EXPECT_TRUE(run.dialogs.shown.empty());
    }
    // After a start-up failure before the adapter step, the close still makes and ends one.
    remove(QStringLiteral("Registers.txt"));
    Startup run;
    run.form->show();
    EXPECT_TRUE(run.form->close());
    // With no list or open before it, the close is the only call, on the one instance made.
    EXPECT_EQ(run.adapter.script().dispIds(), std::vector<int>{dispid::kClose});
    EXPECT_EQ(run.adapter.script().instancesMade, 1);
    EXPECT_EQ(run.adapter.script().instancesAlive, 0);
}

// An error raised by the close call is shown without a prefix. The window still closes and hides.
TEST_F(Form1Startup, AControlThatRaisesOnCloseDoesNotStopTheClose) {
    writeRegisters("A,1,,,1\n");
    Startup run;
    run.form->show();
    ControlScript::Reply fails;
    fails.raise = QStringLiteral("Adapter unplugged");
    run.adapter.script().reply(dispid::kClose, fails);
    EXPECT_TRUE(run.form->close());
    EXPECT_FALSE(run.form->isVisible());
    EXPECT_EQ(run.dialogs.messages(), std::vector<QString>{QStringLiteral("Adapter unplugged")});
}

// An empty register file leaves only row 0, so the window's own controls are what is checked.
TEST_F(Form1Startup, WindowControlsAndMenus) {
    writeRegisters("");
    Startup run;
    Form1& f = *run.form;
    const Form1Controls u = ui(f);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Registers"));
    EXPECT_EQ(f.centralWidget()->size(), QSize(twips(13425), twips(10845)));

    struct Control {
        QWidget* w;
        QRect twipsRect;
        const char* text;
        bool shown;
    };
    const std::vector<Control> controls = {
        {u.Check1, {11880, 240, 735, 975}, "Test mode", false},
        {u.Log, {11880, 1320, 1215, 375}, "&Start Log (Read)", true},
        {u.LogTime, {11880, 1800, 615, 285}, "10", true},
        {u.Label1, {12480, 1800, 615, 255}, "seconds", true},
        {u.RefreshWrite, {11880, 2280, 1215, 375}, "&Refresh Time (Write)", true},
        {u.RefreshTime, {11880, 2760, 615, 285}, "10", true},
        {u.Label2, {12480, 2760, 615, 255}, "seconds", true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.text);
        const QRect& t = c.twipsRect;
        // The twips conversion is applied to each of x, y, width and height separately.
        EXPECT_EQ(c.w->geometry(),
                  QRect(twips(t.x()), twips(t.y()), twips(t.width()), twips(t.height())));
        EXPECT_EQ(c.w->isVisible(), c.shown);
        QString text;
        // The text comes from whichever widget kind matches; a widget of another kind gives an
        // empty text.
        if (auto* b = qobject_cast<QAbstractButton*>(c.w)) text = b->text();
        if (auto* e = qobject_cast<QLineEdit*>(c.w)) text = e->text();
        if (auto* l = qobject_cast<QLabel*>(c.w)) text = l->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(u.Log->isChecked());
    EXPECT_FALSE(u.RefreshWrite->isChecked());
    // Each seconds box takes two digits. Both timers start off with a 10 000 ms interval, matching
    // the box value of 10.
    EXPECT_EQ(u.LogTime->maxLength(), 2);
    EXPECT_EQ(u.RefreshTime->maxLength(), 2);
    for (WindowTimer* t : {u.tmrLog, u.tmrRefresh}) {
        EXPECT_FALSE(t->isEnabled());
        EXPECT_EQ(t->interval(), 10000);
    }
    EXPECT_EQ(keptLogInterval(f, run.dialogs), 10);
    EXPECT_EQ(keptRefreshInterval(f, run.dialogs), 10);

    // Tab order: row 0's controls, then Log, LogTime, RefreshWrite, RefreshTime.
    std::vector<QWidget*> chain;
    // Walks the focus chain from row 0 until it comes back to row 0, keeping only widgets that
    // take Tab focus.
    QWidget* w = rowOf(f, 0);
    do {
        if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != rowOf(f, 0));
    // A widget missing from the chain gets chain.size(); that is how the check on Check1 below
    // works.
    auto at = [&](QWidget* x) { return std::find(chain.begin(), chain.end(), x) - chain.begin(); };
    const auto rowRead = at(readButton(*rowOf(f, 0)));
    EXPECT_LT(rowRead, at(u.Log));
    EXPECT_EQ(at(u.LogTime), at(u.Log) + 1);
    EXPECT_EQ(at(u.RefreshWrite), at(u.LogTime) + 1);
    EXPECT_EQ(at(u.RefreshTime), at(u.RefreshWrite) + 1);
    EXPECT_EQ(at(u.Check1), std::ptrdiff_t(chain.size()));  // takes no focus

    struct Item {
        QMenu* menu;
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
        bool on;
    };
    // The hidden items are the log and refresh items and their intervals; no item starts checked.
    const std::vector<Item> items = {
        {u.mnuActions, u.mnuReadAll, "&Read All Registers", QKeySequence(Qt::CTRL | Qt::Key_R),
         true},
        {u.mnuActions, u.mnuWriteAll, "&Write All Registers", QKeySequence(Qt::CTRL | Qt::Key_W),
         true},
        {u.mnuActions, u.mnuReadLog, "&Log Read data", {}, false},
        {u.mnuActions, u.mnuKeepRefreshing, "&Keep refreshing (write)", {}, false},
        {u.mnuSettings, u.mnuExport, "&Export", {}, true},
        {u.mnuSettings, u.mnuImport, "&Import", {}, true},
        {u.mnuSettings, u.mnuReadLogInterval, "&Log interval (Read)", {}, false},
        {u.mnuSettings, u.mnuWriteLogInterval, "&Refresh Interval (Write)", {}, false},
        {u.mnuSettings, u.mnuSMBAddr, "&SMB Address...", {}, true},
        {u.mnuOptions, u.mnuI2COnSMB, "&I2C", {}, true},
        {u.mnuHelp, u.mnuHelpAbout, "&About", {}, true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        ASSERT_NE(i.action, nullptr);
        EXPECT_TRUE(i.menu->actions().contains(i.action));
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.shortcut);
        EXPECT_EQ(i.action->isVisible(), i.on);
        EXPECT_FALSE(i.action->isChecked());
    }
    // The menu titles in the menu bar, in order.
    QStringList menuTitles;
    for (QAction* a : f.menuBar()->actions()) menuTitles << a->text();
    EXPECT_EQ(menuTitles, (QStringList{QStringLiteral("&Actions"), QStringLiteral("&Settings"),
                                       QStringLiteral("&Options"), QStringLiteral("&Help")}));
}

TEST_F(Form1Startup, ControlsReachTheirHandlers) {
    writeRegisters("Opt,&H12,,,1\nCur,&H14,Current,,1\n");
    Startup run;
    Form1& f = *run.form;
    const Form1Controls u = ui(f);

    // A row's completed read reaches the window with the row's index: the current row shows
    // its word 0x0640 as 1600 mA.
    ControlScript::Reply word;
    // 0x0640 is 1600, the number the current row shows. Row 0 has no type, so its user value stays
    // empty.
    word.outs[1] = AutomationValue(std::int16_t(0x0640));
    run.adapter.script().reply(dispid::kReadWord, word);
    rowOf(f, 1)->Read();
    EXPECT_EQ(rowOf(f, 1)->UserValue(), QStringLiteral("1600"));
    EXPECT_EQ(rowOf(f, 0)->UserValue(), QString());

    // The menu item reads every row.
    const std::size_t before = run.adapter.script().callsTo(dispid::kReadWord).size();
    u.mnuReadAll->trigger();
    const auto reads = run.adapter.script().callsTo(dispid::kReadWord);
    ASSERT_EQ(reads.size(), before + 2);
    EXPECT_EQ(reads[before].args.at(0).toInt(), 0x12);
    EXPECT_EQ(reads[before + 1].args.at(0).toInt(), 0x14);

    // A seconds box sets its timer's interval as it changes.
    u.LogTime->setText(QStringLiteral("5"));
    // The boxes hold seconds and the timers take milliseconds: 5 becomes 5000.
    EXPECT_EQ(u.tmrLog->interval(), 5000);
    u.RefreshTime->setText(QStringLiteral("2"));
    EXPECT_EQ(u.tmrRefresh->interval(), 2000);

    // A click on the log box offers to start logging; declining leaves it off and unchecked.
    run.dialogs.yesNoAnswers = {false, false};
    // Both queued answers are no, whatever number of yes/no questions the click asks.
    u.Log->click();
    EXPECT_GE(run.dialogs.count(ScriptedDialogs::Shown::YesNo), 1);
    EXPECT_EQ(run.dialogs.shown.at(0).text,
              QStringLiteral("Press yes to Start Logging. Press No to leave alone."));
    EXPECT_FALSE(u.Log->isChecked());
    EXPECT_FALSE(u.tmrLog->isEnabled());
}

TEST_F(Form1Startup, CommonDialogOffersTheNameChosenLast) {
    writeRegisters("");
    Startup run;
    const QString filter = QStringLiteral("Log file(*.txt)|*.txt");
    // The answers are used in order, one per show: a pick, a cancel, a pick, a cancel.
    run.dialogs.fileAnswers = {QStringLiteral("/tmp/a.txt"), std::nullopt,
                               QStringLiteral("/tmp/b.txt"), std::nullopt};
    CommonDialog* CommonDialog1 = ui(*run.form).CommonDialog1;
    EXPECT_EQ(CommonDialog1->show(Dialogs::FileMode::Save, QStringLiteral("T"), filter),
              std::optional<QString>(QStringLiteral("/tmp/a.txt")));
    EXPECT_EQ(CommonDialog1->show(Dialogs::FileMode::Open, QStringLiteral("U"), filter),
              std::nullopt);
    EXPECT_EQ(CommonDialog1->show(Dialogs::FileMode::Open, QStringLiteral("V"), filter),
              std::optional<QString>(QStringLiteral("/tmp/b.txt")));
    // The name kept after the last pick is the one the next dialog offers.
    CommonDialog1->show(Dialogs::FileMode::Open, QStringLiteral("W"), filter);
    ASSERT_EQ(run.dialogs.shown.size(), 4u);
    EXPECT_EQ(run.dialogs.shown[0].file.initialName, QString());
    EXPECT_EQ(run.dialogs.shown[1].file.initialName,
              QStringLiteral("/tmp/a.txt"));  // kept after a pick
    EXPECT_EQ(run.dialogs.shown[2].file.initialName,
              QStringLiteral("/tmp/a.txt"));  // Cancel changes nothing
    EXPECT_EQ(run.dialogs.shown[1].file.mode, Dialogs::FileMode::Open);
    EXPECT_EQ(run.dialogs.shown[1].file.title, QStringLiteral("U"));
    EXPECT_EQ(run.dialogs.shown[1].file.filter, filter);
    EXPECT_EQ(run.dialogs.shown[3].file.initialName, QStringLiteral("/tmp/b.txt"));
}

// The files that ship beside the program, read by the window against the simulated adapter.
class ShippedFiles : public Form1Startup {
  protected:
    // The data folder is found from this source file's own path, so the copies come from the
    // source tree wherever the test runs. The folder is fresh, so every copy must succeed.
    void SetUp() override {
        Form1Startup::SetUp();
        const QDir data(
            QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("../../data")));
        for (const char* name : {"Registers.txt", "TestRegisters.txt", "tz58306.ini"}) {
            const QString n = QString::fromLatin1(name);
            ASSERT_TRUE(QFile::copy(data.filePath(n), dir.filePath(n))) << name;
        }
    }

    // Reads records of the given item count and keeps only the ones that are not comments.
    std::vector<DefinitionRecord> records(const char* name, int items) {
        std::vector<DefinitionRecord> out;
        DefinitionReader r = DefinitionReader::open(dir.filePath(QString::fromLatin1(name)), items);
        while (!r.atEnd()) {
            DefinitionRecord rec = r.readRecord();
            if (!rec.isComment()) out.push_back(rec);
        }
        return out;
    }
};

// Each mask marks the bits a typed register uses. For 0x1FC0, bits 6 to 12 are set, so bits 0–5
// and 13–15 must be named RSVD and the others must not be. For 0x7FF0, bits 4 to 14 are used.
TEST_F(ShippedFiles, RegisterMapIsWellFormed) {
    const auto regs = records("Registers.txt", 5);
    ASSERT_FALSE(regs.empty());
    EXPECT_EQ(regs[0].items[0], QStringLiteral("Charge Option (Addr 0x12)"));
    EXPECT_EQ(regs[0].number(1), 0x12);
    int current = 0, voltage = 0, readOnly = 0;
    for (const DefinitionRecord& r : regs) {
        SCOPED_TRACE(r.items[0].toStdString());
        const int address = r.number(1);
        EXPECT_TRUE(address >= 0 && address <= 255);
        const QStringList bits = r.items[3].split(QLatin1Char('|'));
        EXPECT_EQ(bits.size(), 16);
        int mask = -1;
        // The comma operator sets the mask and counts the kind in one statement; untyped registers
        // keep a mask of -1 and skip the bit check.
        if (r.items[2] == QLatin1String("Current")) mask = 0x1FC0, ++current;
        if (r.items[2] == QLatin1String("Voltage")) mask = 0x7FF0, ++voltage;
        if (!r.writable(4)) ++readOnly;
        for (int i = 0; mask >= 0 && i < bits.size(); ++i)
            EXPECT_EQ(bits[i] == QLatin1String("RSVD"), !(mask >> i & 1)) << "bit " << i;
    }
    EXPECT_GE(current, 1);
    EXPECT_GE(voltage, 1);
    EXPECT_GE(readOnly, 1);

    // Test register records have four items; only their address item is checked to parse.
    const auto tests = records("TestRegisters.txt", 4);
    ASSERT_FALSE(tests.empty());
    for (const DefinitionRecord& r : tests) EXPECT_NO_THROW(r.number(1));
}

// The simulated adapter comes through the same AdapterLink as the scripted one. The shipped files
// give no message and an address of 36, and the rows follow the records in order.
TEST_F(ShippedFiles, WindowStartsAndReadsTheSimulatedChip) {
    ScriptedDialogs dialogs;
    AdapterLink simulated(SimulatedAdapter::factory());
    modSettings settings;
    AboutOpener about;
    Form1 form(simulated, settings, about);
    form.Form_Load();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(settings.nSMBAddr, 36);

    const auto regs = records("Registers.txt", 5);
    ASSERT_EQ(rowsOf(form).size(), regs.size());
    for (std::size_t i = 0; i < regs.size(); ++i) {
        EXPECT_EQ(rowOf(form, i)->Caption(), regs[i].items[0]);
        EXPECT_EQ(rowOf(form, i)->Address(), regs[i].number(1));
    }

    // Every row reads a value from the simulated chip; a writable row writes one back.
    ui(form).mnuReadAll->trigger();
    EXPECT_TRUE(dialogs.messages().empty());
    for (Reg1* r : rowsOf(form)) EXPECT_FALSE(r->Value().isEmpty()) << r->Caption().toStdString();
    // The value is written, the row is cleared to 0, then read back; getting 1234 shows that the
    // simulated chip kept the write.
    Reg1* option = rowOf(form, 0);
    option->setValue(QStringLiteral("1234"));
    option->WriteReg();
    option->setValue(QStringLiteral("0"));
    option->Read();
    EXPECT_EQ(option->Value(), QStringLiteral("1234"));
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
