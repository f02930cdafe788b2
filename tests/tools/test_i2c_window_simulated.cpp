// The I2C tool window on the program's simulated chip, used as a user uses it: typing into its
// boxes and pressing its buttons.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "adapter/AdapterCodes.h"
#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "support/ScriptedDialogs.h"
#include "support/ToolControls.h"
#include "tools/frmI2COnSMB.h"

namespace {

// Dispatch ids that resultsOf picks out of the noted calls; the tests treat the first as the block
// write and the second as the query of the chip's error status.
constexpr int kBlockWrite = 18;
constexpr int kErrorStatus = 13;

// The simulated adapter, with each operation and its result noted on the way.
class NotedChip : public AdapterControl {
  public:
    // Every chip the link's factory makes wraps the one shared board, so what the window writes is
    // what registerWord reads back; m_noted refers to the fixture's vector, which must outlive the
    // chip.
    NotedChip(std::shared_ptr<SimulatedBoard> board, std::vector<std::pair<int, int>>& noted)
        : m_chip(std::move(board)), m_noted(noted) {}
    // Forwards the call unchanged, then notes its id with the result as an int, so noted keeps the
    // calls in the order they were made.
    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) override {
        AutomationValue result = m_chip.invoke(dispId, args);
        m_noted.emplace_back(dispId, result.toInt());
        return result;
    }

  private:
    SimulatedAdapter m_chip;
    std::vector<std::pair<int, int>>& m_noted;
};

class I2CWindowOnSimulatedChip : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(link.usb().OpenFirstFreeDevice());  // as the main window's start-up
        w = new frmI2COnSMB(link);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        type(ui(*w).txtI2CAddr, QStringLiteral("24"));  // where the chip answers
        // Clearing last drops the calls made while opening the device and typing the address, so
        // each test sees only the calls its own steps cause.
        noted.clear();
    }
    // The QPointer is null if the window was already deleted, and deleting null does nothing.
    void TearDown() override { delete w.data(); }

    // Replaces a box's text by typing, as the user does.
    static void type(QWidget* box, const QString& text) {
        // Select-all then Delete empties the box first, so the typed text replaces what was there
        // instead of adding to it.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Each newline in the text is typed as a Return key press between two lines.
            if (i > 0) QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
    }
    // What the display shows after the read.
    std::string read(const QString& command, const QString& size) {
        type(ui(*w).txtCmd2, command);
        type(ui(*w).txtSz2, size);
        QTest::mouseClick(ui(*w).cmdRead, Qt::LeftButton);
        return ui(*w).DataDisplay->text().toStdString();
    }
    void write(const QString& command, const QString& data) {
        type(ui(*w).txtCmd4, command);
        type(ui(*w).txtWrBlk4, data);
        QTest::mouseClick(ui(*w).cmdWrite, Qt::LeftButton);
    }
    // The result of each call of `dispId` since the last clear.
    std::vector<int> resultsOf(int dispId) const {
        std::vector<int> out;
        for (auto [id, result] : noted)
            if (id == dispId) out.push_back(result);
        return out;
    }
    // Reads a word straight through the link rather than the window, and fails the test unless the
    // read returns 0.
    std::int16_t registerWord(std::uint8_t command) {
        std::int16_t word = 0, target = SimulatedBoard::kChipTarget;
        EXPECT_EQ(link.usb().ReadSMBusWord_(command, word, target), 0);
        return word;
    }

    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    std::vector<std::pair<int, int>> noted;
    // The link builds its chip through this factory, which captures this; board and noted are
    // declared above it, so they are built before it.
    AdapterLink link{[this] { return std::make_unique<NotedChip>(board, noted); }};
    ScriptedDialogs dlg;
    QPointer<frmI2COnSMB> w;
};

TEST_F(I2CWindowOnSimulatedChip, BlocksShowAndChangeTheRegistersLowByteFirst) {
    // The display lists bytes low first: register 0x15 holds 0x3070 and shows "7030". Writing C0
    // 07 00 31 at 0x14 then fills two registers in turn, 0x14 with 0x07C0 and 0x15 with 0x3100.
    EXPECT_EQ(read(QStringLiteral("15"), QStringLiteral("2")), "7030");
    EXPECT_EQ(registerWord(0x15), 0x3070);

    write(QStringLiteral("14"), QStringLiteral("C0 07\n00 31"));
    EXPECT_EQ(registerWord(0x14), 0x07C0);
    EXPECT_EQ(registerWord(0x15), 0x3100);
    EXPECT_EQ(read(QStringLiteral("15"), QStringLiteral("2")), "0031");

    // As long a block as the window takes.
    QString digits;
    // 257 bytes, byte i being (i+1) mod 256: 01 02 … FF 00 01. Register 0x00 takes 01 02 as
    // 0x0201, 0x7F takes FF 00 as 0x00FF, and the last byte, 01, lands as the low byte of 0x80.
    for (int i = 0; i < 257; ++i)
        digits += QStringLiteral("%1").arg((i + 1) % 256, 2, 16, QChar(u'0'));
    write(QStringLiteral("00"), digits);
    EXPECT_EQ(resultsOf(kBlockWrite).back(), 0);
    EXPECT_EQ(registerWord(0x00), 0x0201);
    EXPECT_EQ(registerWord(0x7F), 0x00FF);
    EXPECT_EQ(registerWord(0x80), 0x0001);
    // gtest evaluates the streamed message, front() included, only when the check fails, that is
    // only when shown is not empty.
    EXPECT_TRUE(dlg.shown.empty()) << dlg.shown.front().text.toStdString();
}

TEST_F(I2CWindowOnSimulatedChip, ABlockWriteToAnIdRegisterIsAcceptedThenReportedFailed) {
    write(QStringLiteral("FE"), QStringLiteral("12 34"));

    // The block write itself returns 0; the refusal shows only in the error status read after it,
    // which the window reports in one message while leaving the write button usable.
    EXPECT_EQ(resultsOf(kBlockWrite), std::vector<int>{0}) << "the transfer accepted the write";
    // Asserted first so that front() below is never called on an empty vector.
    ASSERT_FALSE(resultsOf(kErrorStatus).empty());
    EXPECT_EQ(resultsOf(kErrorStatus).front(), adaptercodes::kSimReadOnlyRegister);
    EXPECT_EQ(
        dlg.messages(),
        std::vector<QString>{QStringLiteral("Failed Write Block with (decimal) error code : ") +
                             QString::number(adaptercodes::kSimReadOnlyRegister)});
    EXPECT_TRUE(ui(*w).cmdWrite->isEnabled());
    EXPECT_EQ(read(QStringLiteral("FE"), QStringLiteral("2")), "5400")
        << "the ID register kept its word";
}

}  // namespace
