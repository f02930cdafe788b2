/*
 * Drives one register row through a scripted adapter and scripted dialogs, checking layout, reads,
 * writes, bit colours, captions and focus handling. Each test sets up replies in the adapter's
 * script first, then calls the row, then checks the calls the script recorded, the message boxes
 * shown and what the row now shows. Read and write calls carry the register address first and the
 * fixture's SMBus address third. Most tests run on an unparented row. The window fixture at the
 * end puts the row in an active window so that mouse clicks, focus changes and paint events really
 * happen.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/Failure.h"
#include "platform/Twips.h"
#include "registers/Reg1.h"
#include "registers/RegisterTestUtil.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"

namespace {

using namespace regtest;

// The bits from 15 down to 0: '1' set, '0' clear, '-' grayed. Checks on the way that every
// caption matches its state ("1" only when set).
std::string bitStates(const Reg1& row) {
    std::string s;
    for (int i = 15; i >= 0; --i) {
        const BitButton* b = bitButton(row, i);
        // A grayed bit is neither Set nor Clear, so it shows as '-' and its caption is still
        // checked against "0".
        const char c = b->state() == BitButton::State::Set     ? '1'
                       : b->state() == BitButton::State::Clear ? '0'
                                                               : '-';
        EXPECT_EQ(b->caption(), c == '1' ? "1" : "0") << "caption of bit " << i;
        s += c;
    }
    return s;
}

// The colours drawn for the bits from 15 down to 0: 'g' green (set), 'r' red (clear), 's' silver.
std::string bitColours(Reg1& row) {
    // The lambda lets the shared helper find each bit button in the row by its index.
    return drawnBitColours(row, [&](int i) { return bitButton(row, i); });
}

// Every test gets a fresh adapter, dialog recorder and row. The row is built from the adapter's
// context, so it must be declared after the adapter.
class Reg1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The SMBus address 0x24 and register address 0x12 are what the call checks below expect
        // as the third and first arguments.
        adapter.settings.nSMBAddr = 0x24;
        row.setAddress(0x12);
    }
    void TearDown() override {
        // Every read or write that puts up the hourglass must take it down again, even when it
        // fails or throws.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "pointer not restored";
    }

    void replyRead(std::int32_t result, std::int16_t word = 0) {
        regtest::replyRead(adapter, result, word);
    }
    // Queues a reply that makes the next call to dispId throw a failure carrying `description`,
    // rather than return a result code.
    void replyRaise(int dispId, const QString& description) {
        ControlScript::Reply r;
        r.raise = description;
        adapter.script().reply(dispId, r);
    }
    // Only the calls the script recorded under the read or write dispatch ID; calls to the
    // error-status query are left out.
    std::vector<ControlScript::Call> reads() { return adapter.script().callsTo(kOpReadWord); }
    std::vector<ControlScript::Call> writes() { return adapter.script().callsTo(kOpWriteWord); }

    ScriptedAdapter adapter;
    CursorDialogs dlg;
    Reg1 row{adapter.registerContext()};
};

TEST_F(Reg1Test, NewRowIsLaidOutAndGrayed) {
    struct Place {
        const char* name;
        QWidget* w;
        int l, t, wd, h;
    };
    // Expected places in twips, checked after twips() converts them to pixels, relative to the
    // row.
    const Place places[] = {
        {"frame", frame(row), 0, 0, 11295, 1215},
        {"hex box", hexBox(row), 8040, 360, 735, 285},
        {"hex label", hexLabel(row), 8760, 360, 495, 255},
        {"user value", userValueBox(row), 8040, 720, 735, 285},
        {"unit", unitLabel(row), 8760, 720, 495, 255},
        {"Read", readButton(row), 9240, 240, 615, 375},
        {"Write", writeButton(row), 9240, 720, 615, 375},
        {"address", addressLabel(row), 7200, 960, 615, 135},
        {"note", noteLabel(row), 9960, 120, 1335, 975},
        {"bit 15", bitButton(row, 15), 240, 360, 495, 495},
        {"bit 0", bitButton(row, 0), 7440, 360, 495, 495},
    };
    for (const Place& p : places) {
        const QRect r(p.w->mapTo(&row, QPoint(0, 0)), p.w->size());
        EXPECT_EQ(r, QRect(twips(p.l), twips(p.t), twips(p.wd), twips(p.h))) << p.name;
    }
    // The bits are spaced 480 twips apart with bit 0 on the right. For example, bit 15 sits at
    // 7440 - 480 * 15 = 240 twips, the same x as in the table above.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bitButton(row, i)->x(), twips(7440 - 480 * i)) << "bit " << i;

    EXPECT_EQ(row.Caption(), "Charge Option (Addr 0x12)");
    EXPECT_EQ(row.Unit(), "hex");
    EXPECT_EQ(row.Note(), "Set to 8.128 A Maximum");
    EXPECT_EQ(row.Value(), "");
    EXPECT_EQ(row.UserValue(), "");
    EXPECT_EQ(readButton(row)->text(), "Read");
    EXPECT_EQ(writeButton(row)->text(), "Write");
    EXPECT_EQ(hexLabel(row)->text(), "hex");
    EXPECT_FALSE(row.ReadOnly());
    EXPECT_TRUE(userValueBox(row)->isHidden());
    EXPECT_TRUE(unitLabel(row)->isHidden());
    EXPECT_TRUE(addressLabel(row)->isHidden());
    EXPECT_TRUE(noteLabel(row)->isHidden());
    EXPECT_EQ(hexBox(row)->maxLength(), 4);
    EXPECT_EQ(userValueBox(row)->maxLength(), 5);
    // A new row has no word yet, so every bit is grayed and drawn silver.
    EXPECT_EQ(bitStates(row), "----------------");
    EXPECT_EQ(bitColours(row), "ssssssssssssssss");
    const char* const batDepletion =
        "BAT depletion 00: 59.19% (2.486V); 01: 62.65% (2.631V); 10: 66.55% (2.795V); "
        "11: 70.97% (2.981V)";
    const char* const watchdog = "Watchdog timer 00: disable; 01: 44s; 10: 88s; 11: 175s";
    const char* const toolTips[16] = {
        "Charge Inhibit 0: Enable Charge; 1: Inhibit Charge",
        "ACOC 0: disable; 1: 3.33x",
        "Boost Mode Indication (Read Only) 0: Not in boost mode; 1: In boost mode",
        "Boost Mode 0: Disable; 1: Enable",
        "AC adapter present 0: not present ACDET < 2.4V; 1: present ACDET > 2.4V",
        "IOUT Selection 0: Adapter Current; 1: Charge Current",
        "Learn 0: Disable; 1: Enable",
        "IFAULT_LO 0: 135mV; 1: 230mV;",
        "IFAULT_HI 0: disable; 1: 750mV",
        "EMI PWM Frequency 0: Disable; 1: Enable",
        "EMI PWM Frequency 0: -18%; 1: +18%",
        batDepletion,
        batDepletion,
        watchdog,
        watchdog,
        "ACOK next time delay 0: 150ms; 1: 1.3s",
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bitButton(row, i)->toolTip(), toolTips[i]) << "bit " << i;

    // A second row is built with no setAddress call, to show the defaults of an address that was
    // never set.
    Reg1 fresh{adapter.registerContext()};
    EXPECT_EQ(fresh.Address(), 0);
    EXPECT_EQ(addressLabel(fresh)->text(), "Label1");
}

TEST_F(Reg1Test, SuccessfulReadShowsWordBitsAndRaisesOneEvent) {
    QStringList names(16, QString("n"));
    // Only bits 3 and 15 are named exactly "RSVD", so only they should draw silver after the read.
    names[3] = names[15] = "RSVD";  // bit 3 is clear, bit 15 set
    row.setBitDescription(names.join('|'));
    row.setUserValue("77");
    bool hourglassInHandler = false;
    QStringList events;
    QObject::connect(&row, &Reg1::ReadCompleted, [&](const QString& s) {
        hourglassInHandler = hourglassShown();
        events << s;
    });
    // -1790 as a 16-bit word is 65536 - 1790 = 63746 = 0xF902.
    replyRead(0, -1790);

    row.Read();

    EXPECT_EQ(row.Value(), "F902");
    EXPECT_EQ(bitStates(row), "1111100100000010");
    // Bits 15 and 3 are drawn silver whatever their state. The other bits are green where the word
    // F902 has a 1 and red where it has a 0.
    EXPECT_EQ(bitColours(row), "sggggrrgrrrrsrgr");
    EXPECT_EQ(events, QStringList{"F902"});
    EXPECT_TRUE(hourglassInHandler);
    // A successful read clears the user value text, and its box stays visible.
    EXPECT_EQ(row.UserValue(), "");
    EXPECT_FALSE(userValueBox(row)->isHidden());
    ASSERT_EQ(reads().size(), 1u);
    const auto call = reads()[0];
    EXPECT_EQ(call.args[0].toInt(), 0x12);
    // The word comes back through the by-reference second argument.
    EXPECT_TRUE(call.byRef[1]);
    EXPECT_EQ(call.args[2].toInt(), 0x24);
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(Reg1Test, ReadWritesCanonicalHexText) {
    const struct {
        std::int16_t word;
        const char* hex;
    } cases[] = {{0, "0"}, {18, "12"}, {-1, "FFFF"}, {-32768, "8000"}, {32767, "7FFF"}};
    for (const auto& c : cases) {
        replyRead(0, c.word);
        row.Read();
        EXPECT_EQ(row.Value(), c.hex) << c.word;
    }
}

TEST_F(Reg1Test, ThreeFailuresThenSuccessIsASuccess) {
    QSignalSpy spy(&row, &Reg1::ReadCompleted);
    // Any nonzero result counts as a failed attempt. Three failures followed by a zero result is
    // still inside the four attempts a read gets.
    replyRead(5);
    replyRead(6);
    replyRead(7);
    replyRead(0, 18);

    row.Read();

    EXPECT_EQ(reads().size(), 4u);
    EXPECT_TRUE(dlg.shown.empty());
    EXPECT_EQ(row.Value(), "12");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Reg1Test, FourFailuresShowTheLastCodeAndKeepTheBits) {
    replyRead(0, 0x00F0);
    row.Read();
    row.setUserValue("240");
    QSignalSpy spy(&row, &Reg1::ReadCompleted);
    replyRead(1);
    replyRead(2);
    replyRead(3);
    // The fourth failure ends the read, and its code -7 is the one reported. The fifth reply is
    // queued only to prove that no fifth attempt is made.
    replyRead(-7);
    replyRead(0, 0x0F00);  // a fifth attempt would succeed

    row.Read();

    EXPECT_EQ(reads().size(), 5u);  // one for the first read, four for this one
    EXPECT_EQ(dlg.texts(), QStringList{"Read ERROR -7"});
    EXPECT_EQ(dlg.shown[0].title, "");  // the program's title
    EXPECT_EQ(dlg.hourglassAtMessage, std::vector<bool>{true});
    // A failed read clears the hex and user value text but leaves the bits as the earlier read of
    // 0x00F0 set them.
    EXPECT_EQ(row.Value(), "");
    EXPECT_EQ(row.UserValue(), "");
    EXPECT_EQ(bitStates(row), "0000000011110000");
    EXPECT_EQ(bitColours(row), "rrrrrrrrggggrrrr");
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(Reg1Test, WriteRegSendsTheWordOfTheHexText) {
    const struct {
        const char* text;
        int word;
    } cases[] = {{"", 0}, {"F902", -1790}, {"12G", 18}, {"0x12", 0}, {" 12", 18}, {"f", 15}};
    for (const auto& c : cases) {
        adapter.script().calls.clear();
        hexBox(row)->setText(c.text);
        row.WriteReg();
        ASSERT_EQ(writes().size(), 1u) << c.text;
        const auto call = writes()[0];
        EXPECT_EQ(call.args[0].toInt(), 0x12);
        EXPECT_EQ(call.args[1].toInt(), c.word) << c.text;
        EXPECT_EQ(call.args[2].toInt(), 0x24);
        EXPECT_EQ(row.Value(), c.text) << "the hex text stays as typed";
        EXPECT_EQ(bitStates(row), "----------------") << "a write redraws nothing";
    }
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(Reg1Test, FailedWriteIsShownOnceWithItsCode) {
    const struct {
        int writeResult;
        int status;
        const char* message;
    } cases[] = {{4, 0, "Write ERROR 4"}, {0, 5, "Write ERROR 5"}, {-1, 0, "Write ERROR -1"}};
    for (const auto& c : cases) {
        adapter.script().calls.clear();
        dlg.clear();
        dlg.hourglassAtMessage.clear();
        adapter.script().replyResult(kOpWriteWord, std::int16_t(c.writeResult));
        adapter.script().replyResult(kOpErrorStatus, std::int16_t(c.status));
        row.setValue("A5");

        row.WriteReg();

        EXPECT_EQ(writes().size(), 1u) << c.message;
        EXPECT_EQ(dlg.texts(), QStringList{c.message});
        EXPECT_EQ(dlg.hourglassAtMessage, std::vector<bool>{true});
        EXPECT_EQ(row.Value(), "A5");
        // Unused replies are dropped, so a leftover error status cannot carry over into the next
        // case.
        adapter.script().replies.clear();
    }
}

TEST_F(Reg1Test, BitDescriptionSetsToolTipsFromBitZero) {
    const QString bit2 = bitButton(row, 2)->toolTip();

    // An empty description leaves the default tooltips as they were.
    row.setBitDescription("");
    EXPECT_EQ(bitButton(row, 0)->toolTip(), "Charge Inhibit 0: Enable Charge; 1: Inhibit Charge");

    // Entries map from bit 0 upward. Bits the list does not reach keep their current tooltips.
    row.setBitDescription("A|B");
    EXPECT_EQ(bitButton(row, 0)->toolTip(), "A");
    EXPECT_EQ(bitButton(row, 1)->toolTip(), "B");
    EXPECT_EQ(bitButton(row, 2)->toolTip(), bit2);
    EXPECT_EQ(bitButton(row, 15)->toolTip(), "ACOK next time delay 0: 150ms; 1: 1.3s");

    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QString("d%1").arg(i);
    // Entries past bit 15 are ignored.
    row.setBitDescription(twenty.join('|'));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bitButton(row, i)->toolTip(), twenty[i]);

    // Empty entries clear their tooltips, and bits past the third entry keep "d3" and the rest
    // from the list before.
    row.setBitDescription("x||");
    EXPECT_EQ(bitButton(row, 1)->toolTip(), "");
    EXPECT_EQ(bitButton(row, 2)->toolTip(), "");
    EXPECT_EQ(bitButton(row, 3)->toolTip(), "d3");
    EXPECT_EQ(bitColours(row), "ssssssssssssssss") << "setting descriptions redraws nothing";
}

TEST_F(Reg1Test, OnlyExactRsvdIsSilverAndAClickRepaintsIt) {
    // Bits 0..3 are set by the word F; only bit 3 is reserved by its exact text.
    row.setBitDescription(" RSVD|rsvd|RSVD |RSVD|RSVD");  // bit 4 reserved and clear
    // The match is exact: " RSVD", "rsvd" and "RSVD " do not count as reserved. Bits 3 and 4 do,
    // whether set or clear.
    row.setValue("F");
    EXPECT_EQ(bitColours(row), "rrrrrrrrrrrssggg");
    EXPECT_EQ(bitStates(row), "0000000000001111");

    bitButton(row, 3)->click();
    bitButton(row, 4)->click();
    // Clicking toggles a reserved bit and then draws its state colour rather than silver. Bit 3
    // goes clear (red) and bit 4 goes set (green), giving 1 + 2 + 4 + 16 = 0x17.
    EXPECT_EQ(bitColours(row), "rrrrrrrrrrrgrggg");
    EXPECT_EQ(row.Value(), "17");

    replyRead(0, 0x0018);
    row.Read();
    // Redrawing after a read makes the reserved bits 3 and 4 silver again.
    EXPECT_EQ(bitColours(row), "rrrrrrrrrrrssrrr");
    EXPECT_EQ(bitStates(row), "0000000000011000");
}

TEST_F(Reg1Test, ValueSetRedrawsAndRewritesTheTextOnlyWhenABitChanged) {
    QStringList texts;
    QObject::connect(hexBox(row), &QLineEdit::textChanged, [&](const QString& s) { texts << s; });

    row.setValue("0");
    row.setValue("f902");
    EXPECT_EQ(row.Value(), "F902");
    EXPECT_EQ(bitStates(row), "1111100100000010");

    // The word is the same as before, so the lowercase text is left as typed.
    row.setValue("f902");
    EXPECT_EQ(row.Value(), "f902") << "no bit changed, so the text stays as given";

    // The word changes, so the text is rewritten without its leading zeros.
    row.setValue("0012");
    EXPECT_EQ(row.Value(), "12");
    EXPECT_EQ(bitStates(row), "0000000000010010");

    row.setValue("0");
    texts.clear();
    // With a maximum length of 4, the box shows "0001" first. The text is then rewritten to the
    // canonical hex of the whole five-character value.
    row.setValue("00012");
    EXPECT_EQ(texts.value(0), "0001") << "the box first shows the first four characters";
    EXPECT_EQ(row.Value(), "12");

    row.setValue("12G");
    EXPECT_EQ(row.Value(), "12G") << "same word, no bit changed";
    // Going to 7 first makes "12G" a change of bits, so this time it is rewritten to "12".
    row.setValue("7");
    row.setValue("12G");
    EXPECT_EQ(row.Value(), "12");
}

// A five-character text is shown as the canonical hex of the word it spells. A four-character text
// that matches the current word stays as typed. Either way WriteReg sends that word.
TEST_F(Reg1Test, LongValueShowsAndWritesTheWordItSpells) {
    const struct {
        const char* before;  // the word the bits show first
        const char* text;
        const char* shown;
        int written;
    } cases[] = {
        {"0", "00012", "12", 0x12},  {"12", "00012", "12", 0x12},
        {"A5", "000A5", "A5", 0xA5}, {"12", "0012", "0012", 0x12},
        {"12", "12G", "12G", 0x12},  {"7FFF", "07FFF", "7FFF", 0x7FFF},
    };
    for (const auto& c : cases) {
        adapter.script().calls.clear();
        row.setValue(c.before);
        row.setValue(c.text);
        EXPECT_EQ(row.Value(), c.shown) << c.before << " then " << c.text;
        row.WriteReg();
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].args[1].toInt(), c.written) << c.before << " then " << c.text;
    }
}

TEST_F(Reg1Test, ValueBeyondSixteenBitsFailsAfterShowingFourCharacters) {
    row.setValue("A5");
    for (const char* text : {"12345", "10000"}) {
        try {
            // Both texts are above 0xFFFF, so setValue throws a Failure described as "Overflow".
            row.setValue(text);
            ADD_FAILURE() << text << " was taken";
        } catch (const Failure& f) {
            EXPECT_EQ(f.description(), "Overflow") << text;
        }
        // By the time of the throw the box has already taken the first four characters, but no bit
        // has been changed.
        EXPECT_EQ(row.Value(), QString(text).left(4));
        EXPECT_EQ(bitStates(row), "0000000010100101") << "the bits keep their state";
    }
}

TEST_F(Reg1Test, UserValueShowsBoxAndUnitForGood) {
    row.setUserValue("0");
    EXPECT_EQ(row.UserValue(), "0");
    EXPECT_FALSE(userValueBox(row)->isHidden());
    EXPECT_FALSE(unitLabel(row)->isHidden());
    EXPECT_EQ(unitLabel(row)->text(), "hex");

    row.setUnit("mA");
    EXPECT_EQ(row.Unit(), "mA");
    // The user value box holds at most five characters.
    row.setUserValue("123456");
    EXPECT_EQ(row.UserValue(), "12345");

    // A read empties the user value but does not hide the box or the unit once they have been
    // shown.
    replyRead(0, 5);
    row.Read();
    EXPECT_EQ(row.UserValue(), "");
    EXPECT_FALSE(userValueBox(row)->isHidden());
    EXPECT_FALSE(unitLabel(row)->isHidden());

    // A row whose user value was never set keeps its unit hidden.
    Reg1 other{adapter.registerContext()};
    other.setUnit("mV");
    EXPECT_TRUE(unitLabel(other)->isHidden()) << "setting the unit does not show it";
}

TEST_F(Reg1Test, ReadOnlyHidesWriteButStillReadsAndWrites) {
    row.setReadOnly(true);
    EXPECT_TRUE(row.ReadOnly());
    EXPECT_TRUE(writeButton(row)->isHidden());

    replyRead(0, 3);
    row.Read();
    EXPECT_EQ(row.Value(), "3");
    // Read-only only hides the Write button. WriteReg still sends the word that was read.
    row.WriteReg();
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].args[1].toInt(), 3);

    row.setReadOnly(false);
    EXPECT_FALSE(row.ReadOnly());
    EXPECT_FALSE(writeButton(row)->isHidden());
}

TEST_F(Reg1Test, CaptionIsKeptWholeAndItsTitleFitsTheFrame) {
    QString pairs;
    // 1000 characters outside the BMP, each stored as a surrogate pair, so the title must not be
    // cut between the two halves.
    for (int i = 0; i < 1000; ++i) pairs += QString::fromUcs4(U"\U0001F50B");
    const struct {
        QString caption;
        bool whole;
    } cases[] = {
        {"Charge Option (Addr 0x12)", true},
        {"Input Current" + QString(2000, ' ') + "(Addr 0x3F)", false},
        {QString(5000, 'W'), false},
        {"Reg " + pairs, false},
    };
    for (const auto& c : cases) {
        row.setCaption(c.caption);
        expectTitleFits(frame(row), c.caption, row.Caption(), c.whole);
    }
}

TEST_F(Reg1Test, NoteAndCaptionAreKeptAndTheNoteStaysHidden) {
    row.setCaption("Charge Current (Addr 0x14)");
    row.setNote("Check limits");
    EXPECT_EQ(row.Caption(), "Charge Current (Addr 0x14)");
    EXPECT_EQ(frame(row)->title(), "Charge Current (Addr 0x14)");
    EXPECT_EQ(row.Note(), "Check limits");
    EXPECT_TRUE(noteLabel(row)->isHidden());
}

// Addresses outside 0..255, and an address that was never set, are refused before any adapter
// call. Each refusal shows a message naming the address or saying it is not set.
TEST_F(Reg1Test, AddressOutsideAByteOrUnsetReachesNoAdapter) {
    row.setAddress(-5);
    EXPECT_EQ(row.Address(), -5);
    EXPECT_EQ(addressLabel(row)->text(), "-5");

    row.setValue("12");
    row.setUserValue("18");
    QSignalSpy completed(&row, &Reg1::ReadCompleted);
    row.Read();
    // A refused read clears the text and raises no event, as a failed read does.
    EXPECT_EQ(row.Value(), "") << "a refused read leaves the row as a failed read does";
    EXPECT_EQ(row.UserValue(), "");
    EXPECT_EQ(bitStates(row), "0000000000010010") << "the bits keep their state";
    row.WriteReg();
    row.setAddress(256);
    row.Read();
    Reg1 unset{adapter.registerContext()};
    unset.setValue("12");
    unset.Read();
    unset.WriteReg();

    // None of the five refused calls reached the script.
    EXPECT_TRUE(adapter.script().calls.empty());
    const QStringList m = dlg.texts();
    ASSERT_EQ(m.size(), 5);
    EXPECT_TRUE(m[0].startsWith("Read ERROR") && m[0].contains("-5")) << m[0].toStdString();
    EXPECT_TRUE(m[1].startsWith("Write ERROR") && m[1].contains("-5")) << m[1].toStdString();
    EXPECT_TRUE(m[2].contains("256")) << m[2].toStdString();
    EXPECT_TRUE(m[3].startsWith("Read ERROR") && m[3].contains("not set")) << m[3].toStdString();
    EXPECT_TRUE(m[4].startsWith("Write ERROR") && m[4].contains("not set"));
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(unset.Value(), "");

    // 255 is the top of the byte range and is accepted.
    row.setAddress(255);
    replyRead(0, 1);
    row.Read();
    ASSERT_EQ(reads().size(), 1u);
    EXPECT_EQ(reads()[0].args[0].toInt(), 255);
}

TEST_F(Reg1Test, FailureRaisedByTheAdapterIsShownAndTheRowGoesOn) {
    QSignalSpy spy(&row, &Reg1::ReadCompleted);
    row.setValue("3");
    // A thrown failure is reported with its description in place of a result code.
    replyRaise(kOpReadWord, "adapter unplugged");
    row.Read();
    // A throw is not retried as a failed result is. One attempt ends the read.
    EXPECT_EQ(reads().size(), 1u) << "a raised failure ends the attempts";
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(row.Value(), "");
    EXPECT_EQ(bitStates(row), "0000000000000011");

    replyRaise(kOpWriteWord, "adapter unplugged");
    row.WriteReg();

    const QStringList m = dlg.texts();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith("Read ERROR") && m[0].contains("adapter unplugged"));
    EXPECT_TRUE(m[1].startsWith("Write ERROR") && m[1].contains("adapter unplugged"));
    EXPECT_EQ(dlg.hourglassAtMessage, (std::vector<bool>{true, true}));

    // After both failures the row still reads normally.
    replyRead(0, 9);
    row.Read();
    EXPECT_EQ(row.Value(), "9");
}

TEST_F(Reg1Test, BitsToHexValOnANewRowIsZero) {
    // The word of a grayed row is 0, and asking for it also writes "0" into the hex box.
    EXPECT_EQ(row.BitsToHexVal(), "0");
    EXPECT_EQ(row.Value(), "0");
}

TEST_F(Reg1Test, ProgramSettingTheSameStateRunsNoClickSteps) {
    row.setValue("1");
    hexBox(row)->setText("01");
    // Bit 0 is already set, so setting it again runs no click steps, and the text "01" stays.
    bitButton(row, 0)->setState(BitButton::State::Set);
    EXPECT_EQ(row.Value(), "01") << "no change, no click steps";
    // A real change of state runs the click steps, rewriting the text and painting the bit red.
    bitButton(row, 0)->setState(BitButton::State::Clear);
    EXPECT_EQ(row.Value(), "0");
    EXPECT_EQ(bitColours(row).back(), 'r');
}

// A row in a window, driven by the mouse and the keyboard focus.
class Reg1WindowTest : public Reg1Test {
  protected:
    // The row goes into an active window with a second line edit below it, so that focus can be
    // moved away from the row's boxes.
    void SetUp() override {
        Reg1Test::SetUp();
        row.setParent(&window);
        row.show();
        other = new QLineEdit(&window);
        other->move(0, twips(1300));
        window.resize(row.width(), row.height() + 60);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        // The window is destroyed before the base fixture's row. Unparenting the row keeps the
        // window from deleting it too.
        row.setParent(nullptr);
        Reg1Test::TearDown();
    }
    // Focus goes into `from` and then to the other box. The focus-out is what makes the row act on
    // its box.
    void leave(QWidget* from) {
        from->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(from->hasFocus());
        other->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(other->hasFocus());
    }

    QWidget window;
    QLineEdit* other = nullptr;
};

// Clicking a bit writes its new word into the hex box and recolours the bit, but calls no adapter.
TEST_F(Reg1WindowTest, ClickingABitOfARowShowingZeroShowsThatBit) {
    row.setValue("0");
    QTest::mouseClick(bitButton(row, 4), Qt::LeftButton);
    EXPECT_EQ(row.Value(), "10");
    EXPECT_EQ(bitStates(row), "0000000000010000");
    EXPECT_EQ(bitColours(row), "rrrrrrrrrrrgrrrr");

    QTest::mouseClick(bitButton(row, 4), Qt::LeftButton);
    EXPECT_EQ(row.Value(), "0");
    EXPECT_EQ(bitColours(row), "rrrrrrrrrrrrrrrr");
    EXPECT_TRUE(adapter.script().calls.empty()) << "a click writes nothing";
}

// Clicking a grayed bit sets it and gives only that bit a state. The other bits stay grayed and
// silver.
TEST_F(Reg1WindowTest, ClickingAGrayedBitSetsIt) {
    QTest::mouseClick(bitButton(row, 15), Qt::LeftButton);
    EXPECT_EQ(row.Value(), "8000");
    EXPECT_EQ(bitStates(row), "1---------------");
    EXPECT_EQ(bitColours(row), "gsssssssssssssss");
}

// Focus-out from the hex box redraws the bits from the typed text and rewrites the text in
// canonical form.
TEST_F(Reg1WindowTest, LeavingTheHexBoxRedrawsTheBits) {
    row.setValue("0");
    hexBox(row)->setText("f902");
    leave(hexBox(row));
    EXPECT_EQ(bitStates(row), "1111100100000010");
    EXPECT_EQ(row.Value(), "F902");
    EXPECT_TRUE(adapter.script().calls.empty());
}

TEST_F(Reg1WindowTest, LeavingTheUserValueBoxRaisesTheEventEveryTime) {
    QStringList events;
    QObject::connect(&row, &Reg1::UserValueChanged, [&](const QString& s) { events << s; });
    row.setUserValue("100");
    leave(userValueBox(row));
    // Leaving twice raises the event twice, even though the value has not changed.
    leave(userValueBox(row));
    EXPECT_EQ(events, (QStringList{"100", "100"}));
}

TEST_F(Reg1WindowTest, VisibleBitRepaintsAfterEveryChange) {
    struct PaintCounter : QObject {
        int paints = 0;
        // Counts paint events and returns false, so each paint still goes on to the button.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    BitButton* b = bitButton(row, 0);
    b->installEventFilter(&counter);
    // Lets the first paint happen before counting starts.
    QCoreApplication::processEvents();

    for (const char* value : {"1", "0", "1"}) {
        counter.paints = 0;
        row.setValue(value);
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1) << "no repaint after the value " << value;
        // Samples a pixel on the left edge at half height, where the background colour shows
        // rather than the caption.
        EXPECT_EQ(b->grab().toImage().pixelColor(2, b->height() / 2),
                  QString(value) == "1" ? QColor(0x80, 0xFF, 0x80) : QColor(0xFF, 0x80, 0x80));
    }
}

}  // namespace
