// A soak run of the main window on the simulated adapter: logging and refreshing together at
// intervals of a few milliseconds for a few hundred ticks each, started and stopped through the
// window's own check boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <vector>

#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "platform/NumericText.h"
#include "registers/Reg1.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/TestFiles.h"
#include "windows/Form1.h"
#include "windows/LogLine.h"
#include "windows/modSettings.h"

namespace {

// Command codes of the rows in "Registers.txt" order, and which of them are writable.
struct RowSpec {
    std::uint8_t code;
    bool writable;
};
const RowSpec kRows[] = {{0x12, true},  {0x14, true}, {0x15, true},  {0x3F, true},
                         {0x20, false}, {0x21, true}, {0xFE, false}, {0xFF, false}};
const QByteArray kRegisters =
    "#Title,Address,Type,Bits,Writable\r\n"
    "Option,&H12,,\"RSVD|b1|RSVD\",1\r\n"
    "Charge Current,&H14,Current,,1\r\n"
    "Charge Voltage,&H15,Voltage,,1\r\n"
    "Input Current,&H3F,Current,,1\r\n"
    "Status,&H20,Flags,,0\r\n"
    "Spare,&H21,,,1\r\n"
    "Manufacturer,&HFE,,,0\r\n"
    "Device,&HFF,,,0\r\n";

constexpr int kTicks = 300;  // at least this many ticks of each timer

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(
            writeBytes(dir.filePath(QStringLiteral("Registers.txt")), kRegisters));
        machine.folder = dir.path();
        // One clock reading per log line; each a second after the one before.
        machine.clock = [this] { return stamps.emplace_back(start.addSecs(stamps.size())); };
    }
    void TearDown() override { form.reset(); }

    // The word each writable row's text spells.
    std::int16_t wordOf(const Reg1* row) { return numtext::hexValRead(row->Value()); }
    std::array<std::int16_t, 256>& chip() { return board->registers; }

    // Gives every writable row a word its register does not hold, so that the next refresh
    // shows whether it reached the chip.
    void changeWritableRows() {
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            if (!kRows[i].writable) continue;
            const auto next = static_cast<std::int16_t>(chip()[kRows[i].code] + 0x0101 * (i + 1));
            rows[i]->setValue(numtext::hexValText(next));
        }
    }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ScriptedDialogs dlg;
    // The program's own simulated adapter, on a board of the test's own.
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    AdapterLink simulated{SimulatedAdapter::factory(board)};
    modSettings settings;
    AboutOpener about;
    std::unique_ptr<Form1> form;
    std::vector<Reg1*> rows;
    const QDateTime start{QDate(2025, 6, 30), QTime(23, 58, 0)};  // the run passes midnight
    std::vector<QDateTime> stamps;
};

TEST_F(Soak, LoggingAndRefreshingTogetherLogEveryTickAndWriteEveryRow) {
    // Read-only registers hold words that no write may change.
    const std::map<std::uint8_t, std::int16_t> readOnlyWords = {
        {0x20, 0x0055}, {0xFE, 0x0054}, {0xFF, 0x5830}};
    for (auto [code, word] : readOnlyWords) chip()[code] = word;

    form = std::make_unique<Form1>(simulated, settings, about);
    form->Form_Load();
    ASSERT_TRUE(dlg.shown.empty()) << "start-up on the simulated adapter showed a dialog";
    rows = rowsOf(*form);
    ASSERT_EQ(rows.size(), std::size(kRows));
    const Form1Controls u = ui(*form);

    // Checked after the window's own handling of each tick, which is connected first.
    int logTicks = 0, refreshTicks = 0, writesMissed = 0;
    std::vector<QByteArray> expectedLines;
    std::map<std::uint8_t, std::int16_t> lastWritten;
    QObject::connect(u.tmrRefresh, &WindowTimer::Timer, [&] {
        ++refreshTicks;
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            if (!kRows[i].writable) continue;
            const std::int16_t word = wordOf(rows[i]);
            if (chip()[kRows[i].code] != word) ++writesMissed;
            lastWritten[kRows[i].code] = word;
        }
        changeWritableRows();
    });
    QObject::connect(u.tmrLog, &WindowTimer::Timer, [&] {
        ++logTicks;
        // The tick has just read every row; its line holds what the rows show now.
        QByteArray line = logline::timeStamp(stamps.back()).toLocal8Bit() + ',';
        for (const Reg1* row : rows) line += row->Value().toLatin1() + ',';
        expectedLines.push_back(line + "\r\n");
        changeWritableRows();
    });
    changeWritableRows();

    const QString logPath = dir.filePath(QStringLiteral("soak.txt"));
    dlg.yesNoAnswers = {true, true};
    dlg.fileAnswers = {logPath};
    u.Log->click();
    u.RefreshWrite->click();
    ASSERT_TRUE(u.tmrLog->isEnabled() && u.tmrRefresh->isEnabled());
    ASSERT_TRUE(u.tmrLog->setInterval(3));
    ASSERT_TRUE(u.tmrRefresh->setInterval(2));

    const bool enough =
        QTest::qWaitFor([&] { return logTicks >= kTicks && refreshTicks >= kTicks; }, 40000);
    dlg.yesNoAnswers = {true, true};
    u.Log->click();
    u.RefreshWrite->click();
    ASSERT_TRUE(enough) << logTicks << " log and " << refreshTicks << " refresh ticks";
    EXPECT_FALSE(u.tmrLog->isEnabled() || u.Log->isChecked());
    EXPECT_FALSE(u.tmrRefresh->isEnabled() || u.RefreshWrite->isChecked());
    const int logTicksAtStop = logTicks, refreshTicksAtStop = refreshTicks;
    QTest::qWait(30);
    EXPECT_EQ(logTicks, logTicksAtStop) << "logging went on after the stop";
    EXPECT_EQ(refreshTicks, refreshTicksAtStop) << "refreshing went on after the stop";

    EXPECT_TRUE(dlg.messages().empty()) << dlg.messages().front().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";
    EXPECT_EQ(writesMissed, 0) << "of " << refreshTicks << " refresh ticks";

    // Exactly the expected line for every log tick, in order, and nothing else.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    ASSERT_EQ(int(stamps.size()), logTicks) << "not one clock reading per log line";
    ASSERT_EQ(int(expectedLines.size()), logTicks);
    EXPECT_EQ(content.count("\r\n"), logTicks);
    QByteArray expected;
    for (const QByteArray& line : expectedLines) expected += line;
    EXPECT_EQ(content, expected);
    // Well-formed: the tick's stamp, then one field of one to four upper-case hex digits per
    // row, each followed by a comma (no read failed).
    const QRegularExpression field(QStringLiteral("^[0-9A-F]{1,4}$"));
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_EQ(lines.size(), logTicks + 1);
    for (int k = 0; k < logTicks; ++k) {
        const QByteArray stamp = logline::timeStamp(stamps[k]).toLocal8Bit() + ',';
        ASSERT_TRUE(lines[k].startsWith(stamp) && lines[k].endsWith(",\r")) << k;
        const QList<QByteArray> fields = lines[k].mid(stamp.size()).chopped(2).split(',');
        ASSERT_EQ(fields.size(), qsizetype(std::size(kRows))) << k;
        for (const QByteArray& f : fields)
            EXPECT_TRUE(field.match(QString::fromLatin1(f)).hasMatch()) << k << ": " << f.data();
    }

    // Read back through the adapter window: the writable registers hold the last words
    // written, the read-only ones what they held before the run.
    for (const RowSpec& r : kRows) {
        std::int16_t word = 0;
        std::int16_t target = settings.nSMBAddr;
        ASSERT_EQ(simulated.usb().ReadSMBusWord_(r.code, word, target), 0);
        const std::int16_t want = r.writable ? lastWritten.at(r.code) : readOnlyWords.at(r.code);
        EXPECT_EQ(word, want) << "register " << int(r.code);
    }
}

}  // namespace
