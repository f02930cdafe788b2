/*
 * Tests the I2C-over-SMBus tool window against a scripted adapter that records each automation
 * call by dispatch id and answers it from queued replies or from a handler. The I2CWindow fixture
 * opens the window on its own, shown and active, and finds its controls by name. Tests type into
 * the fields, press Read or Write, then check the arguments sent (command, buffer, size, address),
 * the display and the dialogs that the scripted dialogs recorded. A write that succeeds is
 * followed by a status query, a wait of at least 300 ms in which events keep running, and a second
 * status query; several tests act during that wait. I2CWindowFromMenu opens the window through the
 * main window's menu and checks that at most one is open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "adapter/frmUSB.h"
#include "platform/Failure.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ToolControls.h"
#include "tools/frmI2COnSMB.h"
#include "windows/Form1.h"

namespace {

// Dispatch ids under which the scripted control records calls and keys its replies.
constexpr int kBlockRead = 17;
constexpr int kBlockWrite = 18;
constexpr int kErrorStatus = 13;

// Shown on each edit that leaves the address box not hexadecimal.
const QString kAddrChangeMsg = QStringLiteral("Please enter a valid Hexadecimal value.");
// Shown when the focus tries to leave the address box while its text is not hexadecimal.
const QString kAddrLeaveMsg =
    QStringLiteral("Please enter a valid Hexadecimal value for 'I2C Address'.");
const QString kDataMsg = QStringLiteral("Please enter valid hexadecimal values for Data.");

// Arguments and results are compared as 16-bit words, so the command FFFF is expected as -1.
AutomationValue word(int v) { return AutomationValue(std::int16_t(v)); }

// The buffer held by a value, or an empty one when the value holds something else, so a wrong type
// fails the size check.
ByteArray bytesOf(const AutomationValue& v) {
    if (auto p = std::get_if<ByteArray>(&v.v)) return *p;
    return {};
}

// Runs pending deleteLater deletions so that QPointers to closed windows read null.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class I2CWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Created without a parent, as the menu opens it too.
        w = new frmI2COnSMB(adapter.link());
        ctl = std::make_unique<I2CWindowControls>(*w);
        w->show();
        w->activateWindow();
        // The focus tests need the window active; if it never becomes active, the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override {
        // The QPointer reads null when the window closed and deleted itself, and then nothing is
        // deleted twice.
        if (w) delete w.data();
        // Also runs any deletions the closing tests left pending.
        flushDeletes();
    }

    // The next block read answers with `result` and, on success, the bytes given.
    void replyRead(std::int16_t result, const ByteArray& bytes = {}) {
        ControlScript::Reply r;
        r.result = word(result);
        // Out-parameter 1 gets a 257-byte buffer with the given bytes first and zeros after;
        // out-parameter 2 gets their count, so {0x01, 0xAB} gives 2.
        ByteArray buffer(257, 0);
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        r.outs[1] = AutomationValue(buffer);
        r.outs[2] = word(int(bytes.size()));
        adapter.script().reply(kBlockRead, r);
    }

    ScriptedAdapter adapter;
    ScriptedDialogs dlg;
    QPointer<frmI2COnSMB> w;
    std::unique_ptr<I2CWindowControls> ctl;  // the window's controls
};

TEST_F(I2CWindow, OpensWithInitialTextsAndFocusInTheAddressBox) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("I2C Commands on SMBus Wires"));
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(ctl->txtI2CAddr->text(), QStringLiteral("12"));
    EXPECT_EQ(ctl->txtCmd2->text(), QStringLiteral("00"));
    EXPECT_EQ(ctl->txtSz2->text(), QStringLiteral("02"));
    EXPECT_EQ(ctl->txtCmd4->text(), QStringLiteral("00"));
    EXPECT_EQ(ctl->txtWrBlk4->toPlainText(), QStringLiteral("00"));
    EXPECT_TRUE(ctl->DataDisplay->text().isEmpty());
    EXPECT_TRUE(ctl->DataDisplay->isReadOnly());
    // The focus starts in the address box, so the first Tab below lands on cmdRead.
    EXPECT_EQ(QApplication::focusWidget(), ctl->txtI2CAddr);
    EXPECT_TRUE(dlg.shown.empty());

    // Tab visits the controls in their designed order and comes round again.
    const QWidget* order[] = {ctl->cmdRead, ctl->txtCmd2,  ctl->txtSz2,      ctl->txtWrBlk4,
                              ctl->txtCmd4, ctl->cmdWrite, ctl->DataDisplay, ctl->txtI2CAddr};
    // Eight Tabs go round once; the last one lands back on the address box.
    for (const QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
}

TEST_F(I2CWindow, ControlsCarryTheirCaptionsFontsAndFrames) {
    struct Case {
        const QWidget* control;
        QString caption;
        bool bold;
        const QWidget* frame;  // nullptr: directly on the window
    };
    const Case cases[] = {
        {ctl->Label3, "All Values in hexadecimal(No prefix).", true, nullptr},
        {ctl->Label1[8], "I2C Address", true, nullptr},
        {ctl->txtI2CAddr, "12", true, nullptr},
        {ctl->Frame1[1], "Read I2C Data Block", false, nullptr},
        {ctl->Label1[1], "I2C Command", false, ctl->Frame1[1]},
        {ctl->txtCmd2, "00", false, ctl->Frame1[1]},
        {ctl->Label1[2], "Read Data Size", false, ctl->Frame1[1]},
        {ctl->txtSz2, "02", false, ctl->Frame1[1]},
        {ctl->cmdRead, "&Read Data", false, ctl->Frame1[1]},
        {ctl->Frame1[3], "Write I2C Data Block", false, nullptr},
        {ctl->Label1[4], "I2C Command", false, ctl->Frame1[3]},
        {ctl->txtCmd4, "00", false, ctl->Frame1[3]},
        {ctl->Label1[5], "Data Block", false, ctl->Frame1[3]},
        {ctl->txtWrBlk4, "00", false, ctl->Frame1[3]},
        {ctl->cmdWrite, "&Wri&te Data", false, ctl->Frame1[3]},
    };
    // Reads each control's caption where its type keeps it; a group box's caption is its title.
    for (const Case& c : cases) {
        QString text;
        if (auto l = qobject_cast<const QLabel*>(c.control)) text = l->text();
        if (auto e = qobject_cast<const QLineEdit*>(c.control)) text = e->text();
        if (auto b = qobject_cast<const QPushButton*>(c.control)) text = b->text();
        if (auto g = qobject_cast<const QGroupBox*>(c.control)) text = g->title();
        if (auto t = qobject_cast<const QPlainTextEdit*>(c.control)) text = t->toPlainText();
        EXPECT_EQ(text, c.caption);
        EXPECT_EQ(c.control->font().bold(), c.bold) << c.caption.toStdString();
        EXPECT_EQ(c.control->parentWidget(), c.frame ? c.frame : w.data())
            << c.caption.toStdString();
    }
    EXPECT_EQ(ctl->DataDisplay->font().bold(), false);
    EXPECT_EQ(w->findChild<QMenuBar*>(), nullptr) << "its menus are switched off";
}

TEST_F(I2CWindow, EveryCaptionFitsItsBox) {
    // Measured with the font each control draws with, against the room it draws in. A label that
    // wraps must fit each of its lines; one that does not, its one line.
    for (const QLabel* l : {ctl->Label3, ctl->Label1[8], ctl->Label1[1], ctl->Label1[2],
                            ctl->Label1[4], ctl->Label1[5]}) {
        // contentsRect leaves out the margins, so it is the room the text is drawn in.
        const QRect room = l->contentsRect();
        const QFontMetrics fm(l->font());
        const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        // A wrapping label's bounding rect may grow downward, so only its width is compared.
        const QRect drawn = fm.boundingRect(room, flags, l->text());
        EXPECT_LE(drawn.width(), room.width()) << l->text().toStdString();
        if (!l->wordWrap()) {
            EXPECT_LE(drawn.height(), room.height()) << l->text().toStdString();
        }
    }
    for (const QPushButton* b : {ctl->cmdRead, ctl->cmdWrite}) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        // The style's contents rect is the button minus bevel and margins; TextShowMnemonic
        // measures the caption without the drawn ampersands.
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QSize needed = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text());
        EXPECT_LE(needed.width(), room.width()) << b->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << b->text().toStdString();
    }
    for (const QGroupBox* g : {ctl->Frame1[1], ctl->Frame1[3]}) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        // Only the title's rectangle must lie inside the group box.
        const QRect title =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        EXPECT_TRUE(g->rect().contains(title)) << g->title().toStdString();
    }
}

TEST_F(I2CWindow, DataDisplayCoversNoOtherControl) {
    // Both rectangles are mapped into window coordinates, so controls inside the frames compare
    // correctly.
    const QRect display(ctl->DataDisplay->mapTo(w, QPoint(0, 0)), ctl->DataDisplay->size());
    const QWidget* others[] = {ctl->Label3,    ctl->Label1[8], ctl->txtI2CAddr, ctl->Frame1[1],
                               ctl->Frame1[3], ctl->txtCmd2,   ctl->txtSz2,     ctl->cmdRead};
    for (const QWidget* o : others) {
        const QRect r(o->mapTo(w, QPoint(0, 0)), o->size());
        EXPECT_FALSE(display.intersects(r)) << o->metaObject()->className();
    }
    EXPECT_TRUE(w->rect().contains(display));
}

TEST_F(I2CWindow, ReadPadsTheFieldsAndShowsTheBytes) {
    // Command "5" is padded to "05" and an empty size to "00" before sending; the address text
    // "12" is read as hex, 0x12 = 18.
    ctl->txtCmd2->setText(QStringLiteral("5"));
    ctl->txtSz2->setText(QString());
    replyRead(0);
    ctl->cmdRead->click();
    EXPECT_EQ(ctl->txtCmd2->text(), QStringLiteral("05"));
    EXPECT_EQ(ctl->txtSz2->text(), QStringLiteral("00"));
    // Argument order: 0 command, 1 buffer, 2 size, 3 address.
    const auto calls = adapter.script().callsTo(kBlockRead);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], word(5));
    EXPECT_EQ(calls[0].args[2], word(0));
    EXPECT_EQ(calls[0].args[3], word(0x12));
    // A read of zero bytes shows a notice instead of hex.
    EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("Read 0 bytes!"));

    replyRead(0, {0x01, 0xAB});
    ctl->txtSz2->setText(QStringLiteral("2"));
    ctl->cmdRead->click();
    // Each byte shows as two uppercase hex digits, run together: 0x01 and 0xAB give "01AB".
    EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("01AB"));
    EXPECT_TRUE(dlg.shown.empty());
    EXPECT_TRUE(ctl->cmdRead->isEnabled());
}

TEST_F(I2CWindow, ReadCommandWithALeadingBlankKeepsItsBlank) {
    // The text stays " 5" as typed, while the value sent is 5.
    ctl->txtCmd2->setText(QStringLiteral(" 5"));
    ctl->txtI2CAddr->setText(QString());
    replyRead(0, {0x10});
    ctl->cmdRead->click();
    EXPECT_EQ(ctl->txtCmd2->text(), QStringLiteral(" 5"));
    const auto calls = adapter.script().callsTo(kBlockRead);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], word(5));
    EXPECT_EQ(calls[0].args[3], word(0)) << "an empty address box sends address 0";
    EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("10"));
}

TEST_F(I2CWindow, FieldsHaveNoLengthLimit) {
    // 40000 blanks exceed QLineEdit's default limit of 32767 characters, which would cut the text;
    // the kept sizes 40001 and 40002 show that no limit applies.
    const QString blanks(40000, u' ');
    ctl->txtCmd2->setText(blanks + "5");
    ctl->txtSz2->setText(blanks + "1");
    ctl->txtI2CAddr->setText(blanks + "24");
    replyRead(0, {0x33});
    ctl->cmdRead->click();
    EXPECT_EQ(ctl->txtCmd2->text().size(), 40001);
    EXPECT_EQ(ctl->txtI2CAddr->text().size(), 40002);
    const auto calls = adapter.script().callsTo(kBlockRead);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], word(5));
    EXPECT_EQ(calls[0].args[2], word(1));
    EXPECT_EQ(calls[0].args[3], word(0x24));

    // The write's command box likewise keeps all 40001 characters.
    ctl->txtCmd4->setText(blanks + "7");
    ctl->cmdWrite->click();
    EXPECT_EQ(ctl->txtCmd4->text().size(), 40001);
    const auto writes = adapter.script().callsTo(kBlockWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].args[0], word(7));
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(I2CWindow, RefusedReadFieldsSendNothing) {
    struct Case {
        const char* cmd;
        const char* size;
        const char* addr;
        const char* message;
        const char* cmdAfter;  // a refusal by the hex check pads nothing
    };
    // The cases follow the order of the checks. The hex check of every field comes first and pads
    // nothing, so "0x5" with a bad size still names the command. The range checks come after the
    // command is padded, so a bad size or address leaves "05". For a read, a command of 100 or
    // more is out of range.
    const Case cases[] = {
        {"0x5", "1", "12", "Please enter a valid hex value for 'I2C Command'.", "0x5"},
        {"0x5", "1 0", "12", "Please enter a valid hex value for 'I2C Command'.", "0x5"},
        {"5", "1 0", "12", "Please enter a valid hex value for 'Read Data Size'.", "5"},
        {"100", "1", "12", "The value for 'I2C Command' is out of range.", "100"},
        {"FFFF", "1", "12", "The value for 'I2C Command' is out of range.", "FFFF"},
        {"5", "10000", "12", "The value for 'Read Data Size' is out of range.", "05"},
        {"5", "0FFFF", "12", "The value for 'Read Data Size' is out of range.", "05"},
        {"5", "123456789", "12", "The value for 'Read Data Size' is out of range.", "05"},
        {"5", "1", "12345", "The value for 'I2C Address' is out of range.", "05"},
    };
    for (const auto& c : cases) {
        // A refused read must leave this text alone.
        ctl->DataDisplay->setText(QStringLiteral("kept"));
        ctl->txtCmd2->setText(QString::fromLatin1(c.cmd));
        ctl->txtSz2->setText(QString::fromLatin1(c.size));
        ctl->txtI2CAddr->setText(QString::fromLatin1(c.addr));
        dlg.clear();
        ctl->cmdRead->click();
        ASSERT_EQ(dlg.messages().size(), 1u) << c.cmd << "/" << c.size << "/" << c.addr;
        EXPECT_EQ(dlg.messages()[0], QString::fromLatin1(c.message));
        EXPECT_TRUE(dlg.shown[0].title.isEmpty()) << "the program's title";
        EXPECT_EQ(ctl->txtCmd2->text(), QString::fromLatin1(c.cmdAfter));
        EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("kept"));
        EXPECT_TRUE(ctl->cmdRead->isEnabled());
    }
    // None of the nine cases reaches the adapter.
    EXPECT_TRUE(adapter.script().callsTo(kBlockRead).empty());
}

TEST_F(I2CWindow, FailedReadKeepsTheDisplayAndRestoresTheWindow) {
    ctl->DataDisplay->setText(QStringLiteral("01AB"));
    bool busyDuringRead = false;
    // Every call is answered with -1; during the read, the handler notes whether the button is
    // disabled and the wait cursor set.
    adapter.script().handler = [&](int dispId, std::vector<AutomationArg>&) {
        if (dispId == kBlockRead)
            busyDuringRead = !ctl->cmdRead->isEnabled() && w->cursor().shape() == Qt::WaitCursor;
        return word(-1);
    };
    ctl->cmdRead->click();
    EXPECT_TRUE(busyDuringRead);
    ASSERT_EQ(dlg.messages().size(), 1u);
    // The code is shown in decimal.
    EXPECT_EQ(dlg.messages()[0], QStringLiteral("Failed Read Data with (decimal) error code : -1"));
    EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("01AB"));
    EXPECT_TRUE(ctl->cmdRead->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(I2CWindow, ControlFailureIsShownAndTheWindowRecovers) {
    // A reply with raise set makes the call fail with that text, which the window then shows as
    // its message.
    ControlScript::Reply raise;
    raise.raise = QStringLiteral("Automation error");
    adapter.script().reply(kBlockRead, raise);
    adapter.script().reply(kBlockWrite, raise);
    ctl->cmdRead->click();
    ctl->cmdWrite->click();
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{QStringLiteral("Automation error"),
                                                    QStringLiteral("Automation error")}));
    EXPECT_TRUE(ctl->cmdRead->isEnabled());
    EXPECT_TRUE(ctl->cmdWrite->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(I2CWindow, AStatusQueryThatRaisesAfterTheWaitIsShownInsteadOfACode) {
    // Replies for one id are used in the order queued: the first status query gets 0, the second
    // raises.
    adapter.script().replyResult(kErrorStatus, word(0));  // the write's own status check
    ControlScript::Reply raise;
    raise.raise = QStringLiteral("Automation error");
    adapter.script().reply(kErrorStatus, raise);  // the window's query after the wait
    ctl->cmdWrite->click();
    EXPECT_EQ(adapter.script().callsTo(kErrorStatus).size(), 2u);
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{QStringLiteral("Automation error")}));
    EXPECT_TRUE(ctl->cmdWrite->isEnabled());
}

TEST_F(I2CWindow, WriteSendsTheDataBlock) {
    struct Case {
        const char* cmd;
        QString data;
        const char* addr;
        int sentCmd;
        ByteArray sent;
        int sentAddr;
    };
    // A write command accepts values up to FFFF, sent as a 16-bit word: "100" goes as 256 and
    // "FFFF" as -1. Blanks, tabs and line breaks around digit pairs are skipped, and 514 digits
    // fill all 257 bytes.
    const Case cases[] = {
        {"5", QStringLiteral("01 02\n0a"), "12", 5, {1, 2, 10}, 0x12},
        {"100", QStringLiteral("ff"), "12", 256, {255}, 0x12},
        {"FFFF", QStringLiteral("\t7F \n"), "12", -1, {0x7F}, 0x12},
        {"0", QString(), "", 0, {}, 0},
        {"1", QString(2 * 257, u'5'), "7FFF", 1, ByteArray(257, 0x55), 0x7FFF},
    };
    for (const auto& c : cases) {
        adapter.script().calls.clear();
        ctl->txtCmd4->setText(QString::fromLatin1(c.cmd));
        ctl->txtWrBlk4->setPlainText(c.data);
        ctl->txtI2CAddr->setText(QString::fromLatin1(c.addr));
        ctl->cmdWrite->click();
        const auto calls = adapter.script().callsTo(kBlockWrite);
        ASSERT_EQ(calls.size(), 1u) << c.cmd;
        EXPECT_EQ(calls[0].args[0], word(c.sentCmd)) << c.cmd;
        const ByteArray buffer = bytesOf(calls[0].args[1]);
        // The buffer is always 257 bytes; argument 2 tells how many of them are used.
        ASSERT_EQ(buffer.size(), 257u) << c.cmd;
        EXPECT_TRUE(std::equal(c.sent.begin(), c.sent.end(), buffer.begin())) << c.cmd;
        EXPECT_EQ(calls[0].args[2], word(int(c.sent.size()))) << c.cmd;
        EXPECT_EQ(calls[0].args[3], word(c.sentAddr)) << c.cmd;
        EXPECT_EQ(ctl->txtWrBlk4->toPlainText(), c.data) << "the data box keeps its text";
    }
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(I2CWindow, RefusedWritesSendNothing) {
    struct Case {
        const char* cmd;
        QString data;
        const char* addr;
        const char* message;
        const char* cmdAfter;
    };
    // The digit count must be even, so "123" and "7" are refused, and a comma is no separator. 516
    // digits make 258 bytes, one over the limit. A refused data block or address leaves the
    // command already padded to "05".
    const Case cases[] = {
        {"0x5", QStringLiteral("01"), "12", "Please enter a valid hex value for 'I2C Command'.",
         "0x5"},
        {"5", QStringLiteral("123"), "12", "Please enter valid hexadecimal values for Data.", "05"},
        // One digit is an odd number of digits too, not a byte and not an empty block.
        {"5", QStringLiteral("7"), "12", "Please enter valid hexadecimal values for Data.", "05"},
        {"5", QStringLiteral("\t7 \n"), "12", "Please enter valid hexadecimal values for Data.",
         "05"},
        {"5", QStringLiteral("01,02"), "12", "Please enter valid hexadecimal values for Data.",
         "05"},
        {"5", QString(2 * 258, u'A'), "12", "Please enter at most 257 bytes for 'Data Block'.",
         "05"},
        {"10000", QStringLiteral("01"), "12", "The value for 'I2C Command' is out of range.",
         "10000"},
        {"5", QStringLiteral("01"), "0FFFF", "The value for 'I2C Address' is out of range.", "05"},
    };
    for (const auto& c : cases) {
        ctl->txtCmd4->setText(QString::fromLatin1(c.cmd));
        ctl->txtWrBlk4->setPlainText(c.data);
        ctl->txtI2CAddr->setText(QString::fromLatin1(c.addr));
        dlg.clear();
        ctl->cmdWrite->click();
        ASSERT_EQ(dlg.messages().size(), 1u) << c.cmd;
        EXPECT_EQ(dlg.messages()[0], QString::fromLatin1(c.message));
        EXPECT_EQ(ctl->txtCmd4->text(), QString::fromLatin1(c.cmdAfter));
        EXPECT_EQ(ctl->txtWrBlk4->toPlainText(), c.data);
        EXPECT_TRUE(ctl->cmdWrite->isEnabled());
        EXPECT_TRUE(adapter.script().callsTo(kBlockWrite).empty()) << c.data.toStdString();
    }
}

TEST_F(I2CWindow, WriteStatusIsAskedAfterTheWait) {
    QElapsedTimer clock;
    clock.start();
    qint64 writeReturned = -1;
    qint64 lastStatusAsked = -1;
    int statusCalls = 0;
    adapter.script().handler = [&](int dispId, std::vector<AutomationArg>&) {
        if (dispId == kBlockWrite) writeReturned = clock.elapsed();
        if (dispId == kErrorStatus) {
            lastStatusAsked = clock.elapsed();
            // The write's own status query finds nothing; the one after the wait finds 5.
            return word(++statusCalls == 1 ? 0 : 5);
        }
        return word(0);
    };
    bool busyDuringWait = false;
    // Fires 100 ms in, inside the wait, to sample the button and the cursor.
    QTimer::singleShot(100, w, [&] {
        busyDuringWait = !ctl->cmdWrite->isEnabled() && w->cursor().shape() == Qt::WaitCursor;
    });
    ctl->cmdWrite->click();
    EXPECT_TRUE(busyDuringWait);
    ASSERT_EQ(statusCalls, 2);
    // The second status query comes at least 300 ms after the write returned.
    EXPECT_GE(lastStatusAsked - writeReturned, 300);
    ASSERT_EQ(dlg.messages().size(), 1u);
    EXPECT_EQ(dlg.messages()[0],
              QStringLiteral("Failed Write Block with (decimal) error code : 5"));
    EXPECT_TRUE(ctl->cmdWrite->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(I2CWindow, AFailedWriteIsReportedWithItsCode) {
    adapter.script().replyResult(kBlockWrite, word(9));
    QElapsedTimer elapsed;
    elapsed.start();
    ctl->cmdWrite->click();
    EXPECT_GE(elapsed.elapsed(), 300) << "the wait comes whatever the result";
    EXPECT_EQ(
        dlg.messages(),
        (std::vector<QString>{QStringLiteral("Failed Write Block with (decimal) error code : 9")}));
    // A write that returns non-zero skips both status queries and reports its own code.
    EXPECT_TRUE(adapter.script().callsTo(kErrorStatus).empty());
}

TEST_F(I2CWindow, ReadDuringTheWriteWaitRunsWhole) {
    replyRead(0, {0x42});
    // Clicked 50 ms into the write's wait.
    QTimer::singleShot(50, w, [&] { ctl->cmdRead->click(); });
    ctl->cmdWrite->click();
    EXPECT_EQ(ctl->DataDisplay->text(), QStringLiteral("42"));
    // The read runs whole between the write's first and second status queries.
    EXPECT_EQ(adapter.script().dispIds(),
              (std::vector<int>{kBlockWrite, kErrorStatus, kBlockRead, kErrorStatus}));
    EXPECT_TRUE(ctl->cmdRead->isEnabled());
    EXPECT_TRUE(ctl->cmdWrite->isEnabled());
}

TEST_F(I2CWindow, ClosingDuringTheWriteWaitEndsTheWrite) {
    // Queued status answers: 0 for the write's own query, and 5 for the query after the wait,
    // which must never be asked.
    adapter.script().replyResult(kErrorStatus, word(0));
    adapter.script().replyResult(kErrorStatus, word(5));
    // Closes the window 100 ms into the wait.
    QTimer::singleShot(100, w, [&] { w->close(); });
    // Pressed with the mouse, as the user does: the button may be gone when its press ends.
    QTest::mouseClick(ctl->cmdWrite, Qt::LeftButton);
    flushDeletes();
    // The window deleted itself, so TearDown skips it.
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(adapter.script().callsTo(kErrorStatus).size(), 1u)
        << "no status query for a window that is gone";
    // The queued error 5 is never shown.
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(I2CWindow, AddressBoxComplainsWhileTypingAndKeepsTheFocus) {
    ctl->txtI2CAddr->clear();
    // Typing "0x12" into the empty box: "0" is hex, while "0x", "0x1" and "0x12" are not, so the
    // change message comes three times and the text stays as typed.
    QTest::keyClicks(ctl->txtI2CAddr, QStringLiteral("0x12"));
    EXPECT_EQ(ctl->txtI2CAddr->text(), QStringLiteral("0x12"));
    EXPECT_EQ(dlg.messages(), (std::vector<QString>(3, kAddrChangeMsg)));

    dlg.clear();
    QTest::keyClick(ctl->txtI2CAddr, Qt::Key_Tab);
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{kAddrLeaveMsg}));
    EXPECT_EQ(QApplication::focusWidget(), ctl->txtI2CAddr);

    // A click on a button is a move too: refused, and the button does not act.
    dlg.clear();
    QTest::mouseClick(ctl->cmdRead, Qt::LeftButton);
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{kAddrLeaveMsg}));
    EXPECT_EQ(QApplication::focusWidget(), ctl->txtI2CAddr);
    EXPECT_TRUE(adapter.script().calls.empty());

    // Its access key likewise.
    dlg.clear();
    // Alt+W is the Write button's access key; the wait gives a write, had one started, time to
    // reach the adapter.
    QTest::keyClick(ctl->txtI2CAddr, Qt::Key_W, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{kAddrLeaveMsg}));
    EXPECT_TRUE(adapter.script().calls.empty());
    // The key typed no "w" into the box.
    EXPECT_EQ(ctl->txtI2CAddr->text(), QStringLiteral("0x12"));

    // Once the text is hex again the focus moves on without a word.
    dlg.clear();
    ctl->txtI2CAddr->setText(QStringLiteral("24"));
    QTest::keyClick(ctl->txtI2CAddr, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ctl->cmdRead);
    EXPECT_TRUE(dlg.shown.empty());
}

// The button is switched off while its transfer runs, which hands the focus on to the next
// control; afterwards the button has it again, so the next key cannot overwrite a field.
TEST_F(I2CWindow, TheFocusGoesBackToThePressedButton) {
    enum class Press { Mouse, TabThenSpace };
    struct Case {
        const char* name;
        bool read;
        Press press;
        std::int16_t result;
    };
    const Case cases[] = {
        {"read, mouse", true, Press::Mouse, 0},
        {"read, keys", true, Press::TabThenSpace, 0},
        {"failed read, keys", true, Press::TabThenSpace, -1},
        {"write, mouse", false, Press::Mouse, 0},
        {"write, keys", false, Press::TabThenSpace, 0},
        {"failed write, keys", false, Press::TabThenSpace, 9},
    };
    QWindow* window = w->windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.clear();
        adapter.script().calls.clear();
        QPushButton* button = c.read ? ctl->cmdRead : ctl->cmdWrite;
        const int op = c.read ? kBlockRead : kBlockWrite;
        // Two replies are queued because each case presses the button twice, once here and once
        // with Space below.
        for (int i = 0; i < 2; ++i) {
            if (c.read)
                replyRead(c.result, {0x5A});
            else
                adapter.script().replyResult(kBlockWrite, word(c.result));
        }
        if (c.press == Press::Mouse) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            // The field before the button in the tab order, then Tab onto the button.
            (c.read ? static_cast<QWidget*>(ctl->txtI2CAddr) : ctl->txtCmd4)->setFocus();
            QTest::keyClick(window, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(window, Qt::Key_Space);
        }
        ASSERT_EQ(adapter.script().callsTo(op).size(), 1u);
        // Only a failing transfer shows a message.
        EXPECT_EQ(dlg.messages().size(), c.result ? 1u : 0u);
        // The focus is back on the button once the transfer has re-enabled it.
        EXPECT_EQ(QApplication::focusWidget(), button);

        // The next key goes to the button: a digit changes no field, Space presses it again.
        QTest::keyClick(window, Qt::Key_7);
        EXPECT_EQ(ctl->txtCmd2->text(), QStringLiteral("00"));
        EXPECT_EQ(ctl->txtSz2->text(), QStringLiteral("02"));
        EXPECT_EQ(ctl->txtCmd4->text(), QStringLiteral("00"));
        EXPECT_EQ(ctl->txtI2CAddr->text(), QStringLiteral("12"));
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_EQ(adapter.script().callsTo(op).size(), 2u);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
}

// Where the user puts the focus during the wait after a write, it stays.
TEST_F(I2CWindow, AFocusMovedDuringTheWriteWaitStaysWhereTheUserPutIt) {
    QWindow* window = w->windowHandle();
    ctl->txtCmd4->setFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ctl->cmdWrite);
    // Clicks into the data box 100 ms into the write's wait; the test expects the focus to stay
    // there after the write ends.
    QTimer::singleShot(100, w,
                       [&] { QTest::mouseClick(ctl->txtWrBlk4->viewport(), Qt::LeftButton); });
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_EQ(adapter.script().callsTo(kBlockWrite).size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), ctl->txtWrBlk4);
}

// Opening from the main window's menu: one window at most, texts kept while it is open.
class I2CWindowFromMenu : public ::testing::Test {
  protected:
    // Deletes every I2C window the menu left open, visible or not, then runs pending deletions.
    void TearDown() override {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<frmI2COnSMB*>(t)) delete t;
        flushDeletes();
    }
    // Only visible windows count, so a closed window that still awaits deletion is left out.
    static std::vector<frmI2COnSMB*> openWindows() {
        std::vector<frmI2COnSMB*> out;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmI2COnSMB*>(t); f && f->isVisible()) out.push_back(f);
        return out;
    }

    ScriptedAdapter adapter;
    ScriptedDialogs dlg;
    modSettings settings;
    AboutOpener about;
    // Declared last, so the adapter, settings and opener outlive it.
    Form1 form{adapter.link(), settings, about};
};

TEST_F(I2CWindowFromMenu, ReopeningKeepsOrResetsTheTexts) {
    ui(form).mnuI2COnSMB->trigger();
    // The first trigger opens one parentless window.
    auto open = openWindows();
    ASSERT_EQ(open.size(), 1u);
    QPointer<frmI2COnSMB> first = open[0];
    EXPECT_EQ(first->parentWidget(), nullptr);
    ui(*first).txtCmd2->setText(QStringLiteral("7F"));

    // A second trigger while the window is open reuses it and keeps its edited text.
    ui(form).mnuI2COnSMB->trigger();
    open = openWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], first.data());
    EXPECT_EQ(ui(*first).txtCmd2->text(), QStringLiteral("7F"));

    // Closing deletes the window once deferred deletions run; the next trigger builds a new one
    // with the default "00".
    first->close();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ui(form).mnuI2COnSMB->trigger();
    open = openWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(ui(*open[0]).txtCmd2->text(), QStringLiteral("00"));
}

TEST_F(I2CWindowFromMenu, ReopeningDuringTheWaitOfAClosedWindowMakesANewOne) {
    ui(form).mnuI2COnSMB->trigger();
    QPointer<frmI2COnSMB> first = openWindows().at(0);
    QPointer<frmI2COnSMB> second;
    // Runs 100 ms into the write's wait: it closes the first window and opens again, which must
    // give a second, visible window rather than the closing one.
    QTimer::singleShot(100, &form, [&] {
        first->close();
        ui(form).mnuI2COnSMB->trigger();
        auto open = openWindows();
        if (open.size() == 1) second = open[0];
    });
    // click() returns only when the write and its wait have ended.
    ui(*first).cmdWrite->click();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    // The new window's Write button is enabled, since no transfer of its own has run.
    EXPECT_TRUE(ui(*second).cmdWrite->isEnabled());
}

}  // namespace
