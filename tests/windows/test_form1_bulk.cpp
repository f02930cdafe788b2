// Typed register values and Read All / Write All of the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <vector>

#include "adapter/DispIds.h"
#include "platform/Failure.h"
#include "registers/RegisterTestUtil.h"
#include "support/Form1Fixture.h"

namespace {

// The window on a scripted adapter whose reads answer from `chip` and fail with -7 elsewhere.
class BulkForm : public Form1Fixture {
  protected:
    std::vector<int> commandsOf(int dispId) const {
        std::vector<int> out;
        for (const auto& c : adapter.m_script->callsTo(dispId)) out.push_back(c.args[0].toInt());
        return out;
    }
};

const QByteArray kTypedRows =
    "Charge Current,20,Current,,1\r\n"
    "Charge Voltage,21,Voltage,,1\r\n"
    "Lower case,22,current,,1\r\n"
    "Plain,23,,,1\r\n"
    "Empty Current,24,Current,,1\r\n";

TEST(AdjustValueToMinMaxMask, LimitsThenMasks) {
    struct Case {
        const char* value;
        std::int32_t min, max;
        std::int16_t mask;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"5000", 0, 8128, 0x1FC0, 4992},
        {"9000", 0, 8128, 0x1FC0, 8128},
        {"-5", 0, 8128, 0x1FC0, 0},
        {"100", 0, 8128, 0x1FC0, 64},
        {"63", 0, 8128, 0x1FC0, 0},
        {"20000", 0, 19200, 0x7FF0, 19200},
        {"12345", 0, 19200, 0x7FF0, 12336},
        {"12.5", 0, 19200, 0x7FF0, 0},
        // Rounded half to even before the mask, not cut: 63.5 -> 64, 64.5 -> 64, 127.5 -> 128.
        {"63.5", 0, 8128, 0x1FC0, 64},
        {"64.5", 0, 8128, 0x1FC0, 64},
        {"127.5", 0, 8128, 0x1FC0, 128},
        {" 8128 ", 0, 8128, 0x1FC0, 8128},
        {"+16", 0, 19200, 0x7FF0, 16},
        {".9", 0, 19200, 0x7FF0, 0},
        // Beyond 16 bits is still a number: it is limited, not refused.
        {"99999", 0, 19200, 0x7FF0, 19200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Form1::AdjustValueToMinMaxMask(localNumber(c.value), c.min, c.max, c.mask),
                  c.expected)
            << c.value;
}

TEST(AdjustValueToMinMaxMask, TextThatIsNoNumberIsRefused) {
    for (const char* text : {"", "  ", "abc", "12a", "1e3", "1,5", "--1", "."})
        EXPECT_THROW(Form1::AdjustValueToMinMaxMask(localNumber(text), 0, 8128, 0x1FC0), Failure)
            << '"' << text << '"';
}

TEST_F(BulkForm, LeavingTheUserValueConvertsTypedRowsWithoutWriting) {
    ASSERT_NO_FATAL_FAILURE(load(kTypedRows));
    struct Case {
        int row;
        const char* typed;
        const char* userValue;
        const char* value;
    };
    const Case cases[] = {
        {0, "5000", "4992", "1380"},
        {0, "9000", "8128", "1FC0"},
        {0, "-5", "0", "0"},
        {0, "100", "64", "40"},
        {0, "63", "0", "0"},
        {1, "20000", "19200", "4B00"},
        {1, "12345", "12336", "3030"},
        {1, "12.5", "0", "0"},
        // Just above the maximum the mask alone would keep a step too high (19216 & 7FF0 is
        // 19216) or fall to zero (8192 & 1FC0 is 0): the limit must come first.
        {1, "19199", "19184", "4AF0"},
        {1, "19200", "19200", "4B00"},
        {1, "19201", "19200", "4B00"},
        {1, "19215", "19200", "4B00"},
        {1, "19216", "19200", "4B00"},
        {1, "19217", "19200", "4B00"},
        {1, "19232", "19200", "4B00"},
        {1, "19248", "19200", "4B00"},
        {1, "19263", "19200", "4B00"},
        {1, "19264", "19200", "4B00"},
        {1, "19265", "19200", "4B00"},
        {1, "19215.5", "19200", "4B00"},
        {0, "8129", "8128", "1FC0"},
        {0, "8191", "8128", "1FC0"},
        {0, "8192", "8128", "1FC0"},
    };
    for (const Case& c : cases) {
        Reg1& r = row(c.row);
        r.setValue(QStringLiteral("7"));
        r.setUserValue(localNumber(c.typed));
        emit r.UserValueChanged(r.UserValue());
        EXPECT_EQ(r.UserValue(), c.userValue) << c.typed;
        EXPECT_EQ(r.Value(), c.value) << c.typed;
    }
    EXPECT_TRUE(adapter.script().calls.empty()) << "the chip was accessed";
}

TEST_F(BulkForm, UserValueThatIsNoNumberOrOnAnUntypedRowChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(load(kTypedRows));
    struct Case {
        int row;
        const char* typed;
    };
    // Empty is what a failed read leaves behind; the focus passing through must not zero the row.
    const Case cases[] = {{0, ""}, {0, "abc"}, {1, "1e4"}, {2, "5000"}, {3, "5000"}};
    for (const Case& c : cases) {
        Reg1& r = row(c.row);
        r.setValue(QStringLiteral("1234"));
        r.setUserValue(QString::fromLatin1(c.typed));
        emit r.UserValueChanged(r.UserValue());
        EXPECT_EQ(r.Value(), "1234") << c.row << " " << c.typed;
        EXPECT_EQ(r.UserValue(), c.typed) << c.row << " " << c.typed;
    }
}

// Under a German locale the boxes the user types into take the comma as the decimal separator,
// while a definition file and the prompt answers keep the point on every machine.
TEST_F(BulkForm, EachPlaceReadsTheDecimalSeparatorItsOwnWay) {
    struct GermanLocale {
        GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanLocale() { QLocale::setDefault(QLocale::system()); }
    } german;
    ASSERT_NO_FATAL_FAILURE(load("Charge Current,21.5,Current,,1\r\n"));
    EXPECT_EQ(row(0).Address(), 22);

    Reg1& r = row(0);
    const struct {
        const char* typed;
        const char* userValue;
        const char* value;
    } typedCases[] = {{"64,5", "64", "40"}, {"127,5", "128", "80"}, {"64.5", "64.5", "7"}};
    for (const auto& c : typedCases) {
        r.setValue(QStringLiteral("7"));
        r.setUserValue(QString::fromLatin1(c.typed));
        emit r.UserValueChanged(r.UserValue());
        EXPECT_EQ(r.UserValue(), c.userValue) << c.typed;
        EXPECT_EQ(r.Value(), c.value) << c.typed;
    }

    ui(*form).LogTime->setText(QStringLiteral(",5"));
    EXPECT_EQ(ui(*form).tmrLog->interval(), 500);
    ui(*form).LogTime->setText(QStringLiteral(".5"));
    EXPECT_EQ(ui(*form).tmrLog->interval(), 500) << "a point is no separator here";

    dlg.inputAnswers = {QStringLiteral("1,5")};
    ui(*form).mnuReadLogInterval->trigger();
    EXPECT_EQ(keptLogInterval(*form, dlg), 1);
    dlg.inputAnswers = {QStringLiteral("2.5")};
    ui(*form).mnuReadLogInterval->trigger();
    EXPECT_EQ(keptLogInterval(*form, dlg), 2);
}

TEST_F(BulkForm, ReadAllShowsTheWordReadAsUserValueOfTypedRowsOnly) {
    ASSERT_NO_FATAL_FAILURE(load(kTypedRows));
    chip = {
        {20, std::int16_t(0x1FC5)}, {21, std::int16_t(0x8000)}, {22, 0x40}, {23, 0x40}, {24, 0}};
    row(0).setUserValue(QStringLiteral("8133"));  // same number before: still shown after the read
    ui(*form).mnuReadAll->trigger();
    EXPECT_EQ(row(0).Value(), "1FC5");
    EXPECT_EQ(row(0).UserValue(), "8133") << "reading neither limits nor masks";
    EXPECT_EQ(row(1).Value(), "8000");
    EXPECT_EQ(row(1).UserValue(), "-3276") << "-32768 in a five-character box";
    EXPECT_EQ(row(2).Value(), "40");
    EXPECT_EQ(row(2).UserValue(), "") << "no conversion for another type";
    EXPECT_EQ(row(3).UserValue(), "");
    // Zero read into the emptied box: the box still shows it, though "" also reads as 0.
    EXPECT_EQ(row(4).Value(), "0");
    EXPECT_EQ(row(4).UserValue(), "0");
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(BulkForm, ReadAllWithEveryReadFailingStillVisitsEveryRowInOrder) {
    ASSERT_NO_FATAL_FAILURE(
        load("A,5,Current,,1\r\n"
             "B,3,,,0\r\n"
             "C,9,Voltage,,1\r\n"));
    row(0).setUserValue(QStringLiteral("64"));
    ui(*form).mnuReadAll->trigger();
    const std::vector<int> fourEach = {5, 5, 5, 5, 3, 3, 3, 3, 9, 9, 9, 9};
    EXPECT_EQ(commandsOf(dispid::kReadWord), fourEach);
    EXPECT_EQ(dlg.messages(), (std::vector<QString>(3, QStringLiteral("Read ERROR -7"))));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row(i).Value(), "") << i;
        EXPECT_EQ(row(i).UserValue(), "") << i;
    }
}

TEST_F(BulkForm, WriteAllSkipsReadOnlyRowsAndWritesAnEmptyValueAsZero) {
    ASSERT_NO_FATAL_FAILURE(
        load("A,5,Current,,1\r\n"
             "B,3,,,0\r\n"
             "C,9,,,\" 1 \"\r\n"
             "D,7,,,1\r\n"));
    row(0).setValue(QStringLiteral("1380"));
    row(1).setValue(QStringLiteral("FFFF"));
    row(3).setValue(QStringLiteral("F902"));
    ASSERT_EQ(row(2).Value(), "");
    ui(*form).mnuWriteAll->trigger();
    const auto writes = adapter.script().callsTo(dispid::kWriteWord);
    ASSERT_EQ(writes.size(), 3u);
    const std::pair<int, int> expected[] = {{5, 0x1380}, {9, 0}, {7, -1790}};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].args[0].toInt(), expected[i].first) << i;
        EXPECT_EQ(writes[i].args[1].toInt(), expected[i].second) << i;
    }
    EXPECT_TRUE(dlg.shown.empty());
}

// Rows below the client area take no repaint requests while they are out of view (the window does
// not scroll); a row the user brings into view by making the window taller shows on the screen the
// word read while it was out of view.
TEST_F(BulkForm, ARowBroughtIntoViewShowsTheWordReadWhileItWasOutOfView) {
    QByteArray file;
    for (int i = 0; i < 12; ++i) {
        file += "R" + QByteArray::number(i) + "," + QByteArray::number(0x20 + i) + ",,,1\r\n";
        chip[0x20 + i] = std::int16_t(0x00FF + i);
    }
    ASSERT_NO_FATAL_FAILURE(load(file));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Reg1& last = row(11);
    ASSERT_GT(last.y(), form->centralWidget()->height()) << "the last row is in view already";

    ui(*form).mnuReadAll->trigger();
    QCoreApplication::processEvents();
    form->resize(form->width(), form->height() + 4 * last.height());
    QCoreApplication::processEvents();

    ASSERT_LT(last.geometry().bottom(), form->centralWidget()->height());
    const QImage onScreen = form->screen()->grabWindow(form->winId()).toImage();
    const QWidget& host = *form->window();
    EXPECT_EQ(regtest::bitColoursIn(onScreen, host, [&](int i) { return bitButton(last, i); }),
              "rrrrrrrgrrrrgrgr");  // 0x010A
    EXPECT_TRUE(dlg.shown.empty());
}

}  // namespace
