/*
 * Tests a register column of sixteen bit check boxes with Read and Write buttons and a four-digit
 * hex box. A scripted adapter records each read and write call and answers with replies queued
 * before the click, and the dialog stub records each message and whether the wait cursor was up
 * when it appeared. A read sets the boxes and the hex text from the word. Box clicks and check
 * states rebuild the hex text, while Write sends the word parsed from the hex text and leaves the
 * boxes alone.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/Twips.h"
#include "registers/Reg2.h"
#include "registers/RegisterTestUtil.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"

namespace {

using namespace regtest;

// The boxes from bit 15 down to 0: '1' checked, '0' unchecked, '-' grayed.
std::string boxStates(const Reg2& col) {
    std::string s;
    for (int i = 15; i >= 0; --i) {
        const Qt::CheckState st = bitBox(col, i)->checkState();
        s += st == Qt::Checked ? '1' : st == Qt::Unchecked ? '0' : '-';
    }
    return s;
}

// The colours drawn for the boxes from bit 15 down to 0: 'g' green, 'r' red, 's' silver.
std::string boxColours(Reg2& col) {
    return drawnBitColours(col, [&](int i) { return bitBox(col, i); });
}

// Captions in bit order from 0 to 15, the reverse of boxStates and boxColours, so it compares
// directly with kTestRegisterNames and its index is the bit number.
QStringList captions(const Reg2& col) {
    QStringList out;
    for (int i = 0; i < 16; ++i) out << bitBox(col, i)->text();
    return out;
}

class Reg2Test : public ::testing::Test {
  protected:
    // 0x24 and 1 are the values the read and write tests expect in the call arguments [2] and [0].
    void SetUp() override {
        adapter.settings.nSMBAddr = 0x24;
        col.setAddress(1);
    }
    // Each test must end with the wait cursor taken down, including when an error dialog was shown
    // while it was up.
    void TearDown() override {
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "pointer not restored";
    }
    void replyRead(std::int32_t result, std::int16_t word = 0) {
        regtest::replyRead(adapter, result, word);
    }
    // The reply is queued before the click because the adapter answers the call from its queue.
    void read(std::int16_t word) {
        replyRead(0, word);
        readButton(col)->click();
    }
    std::vector<ControlScript::Call> reads() { return adapter.script().callsTo(kOpReadWord); }
    std::vector<ControlScript::Call> writes() { return adapter.script().callsTo(kOpWriteWord); }

    // Declared before col, so it is constructed first, because col is built from its register
    // context and members initialise in declaration order.
    ScriptedAdapter adapter;
    CursorDialogs dlg;
    Reg2 col{adapter.registerContext()};
};

TEST_F(Reg2Test, NewColumnIsLaidOutGrayedWithItsNames) {
    // Bit boxes stack upward 360 twips apart with bit 0 lowest: bit 0 sits at 5760, bit 7 at 3240
    // and bit 15 at 360.
    EXPECT_EQ(frame(col)->geometry(), QRect(twips(120), 0, twips(2205), twips(6900)));
    for (int i : {0, 7, 15})
        EXPECT_EQ(bitBox(col, i)->geometry(),
                  QRect(twips(120), twips(5760 - 360 * i), twips(2100), twips(255)))
            << "bit " << i;
    EXPECT_EQ(readButton(col)->geometry(), QRect(twips(120), twips(6120), twips(735), twips(255)));
    EXPECT_EQ(writeButton(col)->geometry(), QRect(twips(120), twips(6480), twips(735), twips(255)));
    EXPECT_EQ(prefixLabel(col)->geometry(), QRect(twips(900), twips(6555), twips(165), twips(255)));
    EXPECT_EQ(hexBox(col)->geometry(), QRect(twips(1080), twips(6480), twips(735), twips(285)));

    EXPECT_EQ(bitBox(col, 0)->font().family(), "Microsoft Sans Serif");
    EXPECT_EQ(bitBox(col, 15)->font().pointSizeF(), 8.25);
    EXPECT_EQ(col.Caption(), "0x01 Test Mode 0");
    EXPECT_EQ(prefixLabel(col)->text(), "0x");
    const QFontMetrics prefix(prefixLabel(col)->font());
    EXPECT_LE(prefix.horizontalAdvance("0x"), prefixLabel(col)->contentsRect().width());
    EXPECT_LE(prefix.boundingRect("0x").right(), prefixLabel(col)->contentsRect().right())
        << "the ink of \"x\" ends inside the label";
    EXPECT_EQ(readButton(col)->text(), "Read");
    EXPECT_EQ(writeButton(col)->text(), "Write");
    EXPECT_EQ(captions(col), kTestRegisterNames);
    EXPECT_EQ(boxStates(col), "----------------");
    EXPECT_EQ(boxColours(col), "ssssssssssssssss");
    EXPECT_EQ(col.Value(), "");
    EXPECT_EQ(hexBox(col)->maxLength(), 4);
    EXPECT_TRUE(col.ReadOnly()) << "Write is shown at first";
    EXPECT_TRUE(addressLabel(col)->isHidden());
    // A column that was never given an address reports 0, unlike col, which SetUp set to 1.
    Reg2 fresh{adapter.registerContext()};
    EXPECT_EQ(fresh.Address(), 0);
}

TEST_F(Reg2Test, ReadTurnsEveryGrayedBoxCheckedOrUnchecked) {
    const struct {
        std::int16_t word;
        const char* hex;
        const char* states;
        const char* colours;
    } cases[] = {
        {0x00A5, "A5", "0000000010100101", "rrrrrrrrgrgrrgrg"},
        {-32768, "8000", "1000000000000000", "grrrrrrrrrrrrrrr"},
        {0, "0", "0000000000000000", "rrrrrrrrrrrrrrrr"},
        {-1, "FFFF", "1111111111111111", "gggggggggggggggg"},
    };
    for (const auto& c : cases) {
        read(c.word);
        EXPECT_EQ(col.Value(), c.hex) << c.word;
        EXPECT_EQ(boxStates(col), c.states) << c.word;
        EXPECT_EQ(boxColours(col), c.colours) << c.word;
    }
    // Every read goes to column address 1 (args[0]) on SMBus address 0x24 (args[2]).
    ASSERT_EQ(reads().size(), 4u);
    EXPECT_EQ(reads()[0].args[0].toInt(), 1);
    EXPECT_EQ(reads()[0].args[2].toInt(), 0x24);
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(Reg2Test, ExactRsvdBoxesAreGreyAfterEveryReadAndColouredByAClick) {
    // Only captions that are exactly "RSVD" count as reserved. Here that is bits 0 and 3; "rsvd"
    // and " RSVD" do not.
    col.setBitDescription("RSVD|rsvd| RSVD|RSVD");  // bits 0 and 3 reserved
    EXPECT_EQ(boxColours(col), "ssssssssssssssss");
    read(0x0009);  // bits 0 and 3 are 1
    // The colour strings run from bit 15 down, so the 's' at positions 12 and 15 are bits 3 and 0.
    EXPECT_EQ(boxColours(col), "rrrrrrrrrrrrsrrs");
    EXPECT_EQ(boxStates(col), "0000000000001001") << "a reserved box keeps its state";
    read(0x0000);
    EXPECT_EQ(boxColours(col), "rrrrrrrrrrrrsrrs");

    // A click colours a reserved box like any other, and the next read greys it again.
    bitBox(col, 0)->click();
    EXPECT_EQ(boxColours(col).back(), 'g');
    EXPECT_EQ(col.Value(), "1");
    read(0x0001);
    EXPECT_EQ(boxColours(col).back(), 's');
}

TEST_F(Reg2Test, FailedReadKeepsTextAndBoxes) {
    read(0x1234);
    // Each reply of 3 makes the column try the read again. After three of them, the fourth reply
    // (9) ends the click as an error, giving four reads for one click and five in all.
    replyRead(3);
    replyRead(3);
    replyRead(3);
    replyRead(9);
    readButton(col)->click();
    EXPECT_EQ(reads().size(), 5u);
    EXPECT_EQ(dlg.texts(), QStringList{"Read ERROR 9"});
    EXPECT_EQ(dlg.hourglassAtMessage, std::vector<bool>{true});
    EXPECT_EQ(col.Value(), "1234");
    EXPECT_EQ(boxStates(col), "0001001000110100");

    // The same three retries followed by a success give the new value with no new message.
    replyRead(3);
    replyRead(3);
    replyRead(3);
    replyRead(0, 7);
    readButton(col)->click();
    EXPECT_EQ(reads().size(), 9u);
    EXPECT_EQ(col.Value(), "7");
    EXPECT_EQ(dlg.texts().size(), 1);
}

TEST_F(Reg2Test, BitDescriptionRenamesBoxesFromBitZero) {
    // An empty description leaves every default name in place.
    col.setBitDescription("");
    EXPECT_EQ(captions(col), kTestRegisterNames);

    col.setBitDescription("A|B");
    QStringList expected = kTestRegisterNames;
    expected[0] = "A";
    expected[1] = "B";
    EXPECT_EQ(captions(col), expected);

    // An empty field blanks that bit's caption instead of keeping its default name.
    col.setBitDescription("X||Z");
    expected[0] = "X";
    expected[1] = "";
    expected[2] = "Z";
    EXPECT_EQ(captions(col), expected);

    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QString("n%1").arg(i);
    // Names past the sixteenth are dropped.
    col.setBitDescription(twenty.join('|'));
    EXPECT_EQ(captions(col), twenty.mid(0, 16));
    EXPECT_EQ(boxColours(col), "ssssssssssssssss") << "renaming recolours nothing";
}

TEST_F(Reg2Test, ValueSetsOnlyTheTextAndWriteSendsItsWord) {
    read(0x0101);
    col.setValue("12");
    EXPECT_EQ(col.Value(), "12");
    EXPECT_EQ(boxStates(col), "0000000100000001");
    // The hex box holds at most four characters, so "12345" is cut to "1234".
    col.setValue("12345");
    EXPECT_EQ(col.Value(), "1234");

    const struct {
        const char* text;
        int word;
    } cases[] = {{"12", 0x12}, {"", 0}, {"12G4", 0x12}, {"F902", -1790}, {" 8", 8}};
    for (const auto& c : cases) {
        // The recorded calls are cleared so that writes()[0] belongs to this case.
        adapter.script().calls.clear();
        col.setValue(c.text);
        writeButton(col)->click();
        ASSERT_EQ(writes().size(), 1u) << c.text;
        EXPECT_EQ(writes()[0].args[0].toInt(), 1);
        EXPECT_EQ(writes()[0].args[1].toInt(), c.word) << c.text;
        EXPECT_EQ(writes()[0].args[2].toInt(), 0x24);
        EXPECT_EQ(col.Value(), c.text);
        EXPECT_EQ(boxStates(col), "0000000100000001") << "a write changes no box";
    }
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(Reg2Test, FailedWriteShowsItsCode) {
    adapter.script().replyResult(kOpWriteWord, std::int16_t(4));
    col.setValue("5");
    writeButton(col)->click();
    // A failed write is sent once and not tried again, unlike a read that gets result 3.
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(dlg.texts(), QStringList{"Write ERROR 4"});
    EXPECT_EQ(dlg.hourglassAtMessage, std::vector<bool>{true});
    EXPECT_EQ(col.Value(), "5");
}

TEST_F(Reg2Test, CheckedBoxesMakeTheHexTextAndGrayedCountZero) {
    bitBox(col, 15)->setCheckState(Qt::Checked);
    // The grayed boxes count as 0 when the hex text is rebuilt, so checking bit 15 alone gives
    // "8000".
    EXPECT_EQ(col.Value(), "8000") << "the grayed boxes count 0";
    bitBox(col, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(col.Value(), "8001");
    for (int i = 1; i < 15; ++i) bitBox(col, i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(col.Value(), "8001");
    EXPECT_EQ(boxColours(col), "grrrrrrrrrrrrrrg");
    EXPECT_EQ(col.BitsToHexVal(), "8001");

    Reg2 fresh{adapter.registerContext()};
    // Called on a new column, BitsToHexVal also sets its text: Value is "" until then (as the
    // first test shows) and "0" after.
    EXPECT_EQ(fresh.BitsToHexVal(), "0");
    EXPECT_EQ(fresh.Value(), "0");
}

TEST_F(Reg2Test, CaptionIsKeptWholeAndItsTitleFitsTheFrame) {
    const struct {
        QString caption;
        bool whole;
    } cases[] = {{"0x01 Test Mode 0", true}, {"0x02 " + QString(3000, 'M'), false}};
    for (const auto& c : cases) {
        col.setCaption(c.caption);
        expectTitleFits(frame(col), c.caption, col.Caption(), c.whole);
    }
}

// The flag works inverted to its name: false hides Write and true shows it.
TEST_F(Reg2Test, ReadOnlyTrueShowsWrite) {
    col.setReadOnly(false);
    EXPECT_TRUE(writeButton(col)->isHidden());
    EXPECT_FALSE(col.ReadOnly());
    col.setReadOnly(true);
    EXPECT_FALSE(writeButton(col)->isHidden());
    EXPECT_TRUE(col.ReadOnly());
}

TEST_F(Reg2Test, AddressUnsetOrOutsideAByteReachesNoAdapter) {
    col.setValue("3");
    // 300 does not fit in a byte, so neither read nor write reaches the adapter. The error message
    // names the address instead.
    col.setAddress(300);
    EXPECT_EQ(col.Address(), 300);
    EXPECT_EQ(addressLabel(col)->text(), "300");
    readButton(col)->click();
    writeButton(col)->click();
    // Address 0 counts as unset, and its messages say "not set".
    Reg2 unset{adapter.registerContext()};
    readButton(unset)->click();
    writeButton(unset)->click();

    EXPECT_TRUE(adapter.script().calls.empty());
    const QStringList m = dlg.texts();
    ASSERT_EQ(m.size(), 4);
    EXPECT_TRUE(m[0].startsWith("Read ERROR") && m[0].contains("300")) << m[0].toStdString();
    EXPECT_TRUE(m[1].startsWith("Write ERROR") && m[1].contains("300")) << m[1].toStdString();
    EXPECT_TRUE(m[2].startsWith("Read ERROR") && m[2].contains("not set")) << m[2].toStdString();
    EXPECT_TRUE(m[3].startsWith("Write ERROR") && m[3].contains("not set"));
    EXPECT_EQ(col.Value(), "3");
}

TEST_F(Reg2Test, FailureRaisedByTheAdapterIsShown) {
    read(0x0003);
    ControlScript::Reply r;
    // The scripted adapter raises this text instead of returning a result. The column shows it in
    // a message and keeps its old value.
    r.raise = "adapter unplugged";
    adapter.script().reply(kOpReadWord, r);
    readButton(col)->click();
    EXPECT_EQ(reads().size(), 2u);
    ASSERT_EQ(dlg.texts().size(), 1);
    EXPECT_TRUE(dlg.texts()[0].contains("adapter unplugged"));
    EXPECT_EQ(col.Value(), "3");
}

// The whole box takes the click: the check mark, and the coloured bar right of the caption too.
TEST(Reg2Click, ClickingABoxTogglesItAndAGrayedOneTurnsChecked) {
    // Each place tries a point on the check mark or on the part of the box to the right of its
    // caption text.
    enum Place { Mark, FarEndOfBar, BarTopCorner, BarJustAfterCaption };
    const struct {
        const char* name;
        Place place;
    } places[] = {
        {"on the check mark", Mark},
        {"far end of the bar", FarEndOfBar},
        {"bar, top right corner", BarTopCorner},
        {"bar, just after the caption", BarJustAfterCaption},
    };
    const struct {
        Qt::CheckState state;
        const char* colours;
        const char* hex;
    } clicks[] = {
        {Qt::Checked, "sssssssssssgssss", "10"},
        {Qt::Unchecked, "sssssssssssrssss", "0"},
        {Qt::Checked, "sssssssssssgssss", "10"},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        // Each place gets its own adapter, dialogs and column, so the clicks of one place do not
        // carry into the next.
        ScriptedAdapter adapter;
        ScriptedDialogs dlg;
        Reg2 col{adapter.registerContext()};
        // Real mouse clicks need the window on screen before they can land on the box.
        col.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&col));
        QCheckBox* box = bitBox(col, 4);
        // Past the end of the caption's text the box is only its coloured bar.
        const int captionEnd = twips(300) + box->fontMetrics().horizontalAdvance(box->text());
        ASSERT_LT(captionEnd + 2, box->width() - 1);
        const int w = box->width(), h = box->height();
        const QPoint at = p.place == Mark           ? QPoint(twips(120), h / 2)
                          : p.place == FarEndOfBar  ? QPoint(w - 1, h / 2)
                          : p.place == BarTopCorner ? QPoint(w - 1, 0)
                                                    : QPoint(captionEnd + 2, h - 1);
        // From grayed, clicks cycle between checked and unchecked only and never go back to
        // grayed. For bit 4, the colour sits at position 11 and the hex text is 1 << 4 = "10".
        for (const auto& c : clicks) {
            QTest::mouseClick(box, Qt::LeftButton, {}, at);
            EXPECT_EQ(box->checkState(), c.state);
            EXPECT_EQ(boxColours(col), c.colours);
            EXPECT_EQ(col.Value(), c.hex);
        }
        EXPECT_EQ(bitBox(col, 5)->checkState(), Qt::PartiallyChecked) << "other boxes stay grayed";
        EXPECT_TRUE(adapter.script().calls.empty()) << "a click writes nothing";
    }
}

}  // namespace
