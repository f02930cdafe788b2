// Periodic refresh and read logging of the main window, and the read log's line format.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "adapter/AdapterLink.h"
#include "adapter/DispIds.h"
#include "adapter/SimulatedAdapter.h"
#include "support/FileSizeLimit.h"
#include "support/Form1Fixture.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"
#include "windows/LogLine.h"

namespace {

// The prompts are compared with the shown box text verbatim, so each constant must match the
// window's wording exactly, including the lower-case "refreshing" in the stop text, which differs
// from the start text.
const QString kStartLog = QStringLiteral("Press yes to Start Logging. Press No to leave alone.");
const QString kStopLog = QStringLiteral("Press yes to Stop Logging. Press No to leave alone.");
const QString kStartRefresh =
    QStringLiteral("Press yes to Start Refreshing. Press No to leave alone.");
const QString kStopRefresh =
    QStringLiteral("Press yes to Stop refreshing. Press No to leave alone.");

// The texts and titles of the Yes/No boxes shown, in order.
std::vector<QString> yesNoTexts(const ScriptedDialogs& d) {
    // Only Yes/No entries are collected; file dialogs and message boxes in the same record are
    // skipped, so a test can check the prompts apart from the other dialogs.
    std::vector<QString> out;
    for (const auto& s : d.shown)
        if (s.kind == ScriptedDialogs::Shown::YesNo) {
            // Checked as a non-fatal expectation, so a wrong title is reported but the texts are
            // still returned for the caller's own comparison.
            EXPECT_EQ(s.title, "Logging");
            out.push_back(s.text);
        }
    return out;
}

// ---- the line and its time stamp -----------------------------------------------------------

TEST(LogLine, TimeStampIsShortDateAndLongTimeWithoutZoneAndDateAloneAtMidnight) {
    struct Case {
        const char* locale;
        QTime time;
        const char* expected;
    };
    // One fixed day in every case, so the cases differ only in locale and time of day.
    const QDate day(2024, 3, 5);
    // The two en_US midnight cases differ only in milliseconds: 00:00:00.400 still gives the date
    // alone, so the midnight rule looks at whole seconds. de_DE shows a 24-hour time with no
    // AM/PM, and the C locale gives its own long forms.
    const Case cases[] = {
        {"en_US", QTime(14, 7, 9), "3/5/24 2:07:09 PM"},
        {"en_US", QTime(0, 0, 1), "3/5/24 12:00:01 AM"},
        {"en_US", QTime(0, 0, 0), "3/5/24"},
        {"en_US", QTime(0, 0, 0, 400), "3/5/24"},  // midnight to the second
        {"de_DE", QTime(23, 59, 59, 999), "05.03.24 23:59:59"},
        {"C", QTime(9, 30, 0), "5 Mar 2024 09:30:00"},
    };
    // Each case passes its own QLocale, so the result does not depend on the locale of the machine
    // running the test; milliseconds are printed because two cases differ only there.
    for (const Case& c : cases)
        EXPECT_EQ(
            logline::timeStamp(QDateTime(day, c.time), QLocale(QString::fromLatin1(c.locale))),
            c.expected)
            << c.locale << " " << c.time.toString("HH:mm:ss.zzz").toStdString();
}

TEST(LogLine, EveryFieldEndsInACommaAndTheLineInCrLf) {
    // Every field, empty ones included, is followed by a comma, so a failed read shows as two
    // commas in a row; with no fields the line is the stamp, one comma and CRLF.
    EXPECT_EQ(logline::line("S", {"1A", "", "FF"}), "S,1A,,FF,\r\n");
    EXPECT_EQ(logline::line("S", {}), "S,\r\n");
}

// ---- a main window on a scripted adapter ---------------------------------------------------

class LoggingForm : public Form1Fixture {
  protected:
    // Clicks `box` with fresh records, answering its Yes/No boxes and file dialogs in order.
    void click(QCheckBox* box, std::deque<bool> yesNo,
               std::deque<std::optional<QString>> files = {}) {
        // The record is cleared first, so counts and texts checked after the click come from this
        // click alone; the Yes/No and file answers are used up in the order the window asks.
        dlg.clear();
        dlg.yesNoAnswers = std::move(yesNo);
        dlg.fileAnswers = std::move(files);
        // click() toggles the box and sends its signals as a mouse click would, so the handler
        // sees the box already turned over.
        box->click();
    }
    // Triggers the hidden menu item `item` as the menu would, answering like `click`.
    void trigger(QAction* item, std::deque<bool> yesNo,
                 std::deque<std::optional<QString>> files = {}) {
        dlg.clear();
        dlg.yesNoAnswers = std::move(yesNo);
        dlg.fileAnswers = std::move(files);
        // trigger() on a checkable action flips its check mark before the handler runs, like
        // choosing it from the menu.
        item->trigger();
    }
    // A job's timer, the check mark of its menu item and its box all show `running`.
    static ::testing::AssertionResult jobShows(const WindowTimer* timer, const QAction* mark,
                                               const QCheckBox* box, bool running) {
        // All three must agree with `running`; on a mismatch each state is printed, so the message
        // shows which of the three drifted.
        if (timer->isEnabled() == running && mark->isChecked() == running &&
            box->isChecked() == running)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "timer " << timer->isEnabled() << ", check mark " << mark->isChecked() << ", box "
               << box->isChecked() << "; all should be " << running;
    }
    ::testing::AssertionResult logging(bool running) const {
        return jobShows(ui(*form).tmrLog, ui(*form).mnuReadLog, ui(*form).Log, running);
    }
    // Starts logging into `path` through the Log box, as the user does, and forgets its boxes.
    void startLogging(const QString& path) {
        // One Yes for the start prompt, then `path` as the answer to the save dialog.
        click(ui(*form).Log, {true}, {path});
        ASSERT_TRUE(logging(true));
        // Forgets the start's prompts, so later checks on `dlg` see only what the test itself
        // does.
        dlg.clear();
    }
    // The next tick of the log timer appends one line to `path`.
    ::testing::AssertionResult nextTickLogsTo(const QString& path) {
        // Lines are counted by their CRLF ends before and after one direct call to Timer(), so no
        // real timer is awaited and a line cut before its CRLF does not count.
        const qsizetype before = fileBytes(path).count("\r\n");
        ui(*form).tmrLog->Timer();
        const qsizetype after = fileBytes(path).count("\r\n");
        if (after == before + 1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << path.toStdString() << " went from " << before << " to " << after << " lines";
    }
    ::testing::AssertionResult refreshing(bool running) const {
        return jobShows(ui(*form).tmrRefresh, ui(*form).mnuKeepRefreshing, ui(*form).RefreshWrite,
                        running);
    }
};

// Rows A and B have 1 in the last column and are written by a refresh; C has 0 and is skipped by
// writes, while a log tick reads all three.
const QByteArray kThreeRows =
    "A,1,,,1\r\n"
    "B,2,,,1\r\n"
    "C,3,,,0\r\n";

TEST_F(LoggingForm, TickLogsEveryRowWithAnEmptyFieldForAFailedRead) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    // Register 2 is absent from `chip`, so the fixture fails its read with -7.
    chip = {{1, 0x1A}, {3, 0xFF}};  // register 2 does not answer
    // The stamp is the time when the reads have finished: before them the clock says otherwise.
    const QDateTime before(QDate(2024, 3, 5), QTime(14, 7, 8));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The clock gives `before` until the first adapter call is recorded and `when` afterwards;
    // since the line must carry `when`, the stamp has to be taken once the reads have begun, not
    // at the start of the tick.
    machine.clock = [&] { return adapter.script().calls.empty() ? before : when; };
    const QString log = dir.filePath("log.txt");
    ASSERT_NO_FATAL_FAILURE(startLogging(log));
    ui(*form).tmrLog->Timer();
    // The failed read of register 2 leaves an empty field between 1A and FF.
    EXPECT_EQ(fileBytes(log), (logline::timeStamp(when) + ",1A,,FF,\r\n").toLocal8Bit());
    // One failed read gives exactly one message box for the whole tick.
    EXPECT_EQ(dlg.messages(), std::vector<QString>{"Read ERROR -7"});
}

TEST_F(LoggingForm, TickAtMidnightStampsTheDateAloneAndKeepsEarlierLines) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    // 0x8001 is negative as int16, yet it is logged as the hex word 8001; zero is logged as a bare
    // 0 with no padding.
    chip = {{1, 0x1A}, {2, 0}, {3, std::int16_t(0x8001)}};
    const QDate day(2024, 12, 31);
    machine.clock = [&] { return QDateTime(day, QTime(0, 0, 0)); };
    const QString log = dir.filePath("log.txt");
    ASSERT_NO_FATAL_FAILURE(startLogging(log));
    // The file is written after the start and before any tick, so the ticks must append to it
    // rather than replace it.
    ASSERT_NO_FATAL_FAILURE(writeBytes(log, "earlier line,1,\r\n"));
    ui(*form).tmrLog->Timer();
    ui(*form).tmrLog->Timer();
    // At midnight the stamp is the system locale's short date alone, with no time part.
    const QByteArray line =
        (QLocale::system().toString(day, QLocale::ShortFormat) + ",1A,0,8001,\r\n").toLocal8Bit();
    EXPECT_EQ(fileBytes(log), "earlier line,1,\r\n" + line + line);
}

// A full disk during a tick: the line goes in whole or not at all, and the message gives the
// system's reason. The file-size limit stands in for the disk and fails with EFBIG.
TEST_F(LoggingForm, ATickThatFailsPartwayLeavesTheFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 0x1A}, {2, 0x2B}, {3, 0x3C}};
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    machine.clock = [&] { return when; };
    const QByteArray line = (logline::timeStamp(when) + ",1A,2B,3C,\r\n").toLocal8Bit();
    const QByteArray earlier = "earlier line,1,\r\n";
    const QString log = dir.filePath("log.txt");
    ASSERT_NO_FATAL_FAILURE(startLogging(log));
    // The expected message is the path, " : " and the system's text for EFBIG in the local 8-bit
    // encoding.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    // Each room cuts the line before its end: with a 30-byte line the limits leave 0, 1, 15 and 29
    // bytes past the earlier content.
    for (const qsizetype room : {qsizetype(0), qsizetype(1), line.size() / 2, line.size() - 1}) {
        SCOPED_TRACE(room);
        // Each round begins with the file truncated to the earlier line only, so the rounds do not
        // affect one another.
        QFile old(log);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(old.write(earlier), earlier.size());
        old.close();
        dlg.clear();
        {
            // The limit lives only in this block, so the tick after it has room again.
            FileSizeLimit limit(earlier.size() + room);
            ui(*form).tmrLog->Timer();
        }
        // The file must hold exactly the earlier bytes: no partial line may be left behind.
        EXPECT_EQ(fileBytes(log), earlier);
        EXPECT_EQ(dlg.messages(), std::vector<QString>{log + " : " + reason});
        // With room again the next line follows the earlier ones directly.
        ui(*form).tmrLog->Timer();
        // The retried line must follow the earlier one directly, with no stray bytes from the
        // failed attempt between them.
        EXPECT_EQ(fileBytes(log), earlier + line);
    }
}

TEST_F(LoggingForm, LogFileThatCannotBeOpenedIsReportedOnEveryTickAndLoggingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 1}, {2, 2}, {3, 3}};
    // The folder "missing" does not exist yet, so opening the file fails; the start still succeeds
    // because the start itself never creates the file.
    const QString path = dir.filePath("missing/log.txt");
    click(ui(*form).Log, {true}, {path});
    ASSERT_TRUE(logging(true));
    ui(*form).tmrLog->Timer();
    ui(*form).tmrLog->Timer();
    const auto shown = dlg.messages();
    // Two ticks give two messages: the failure is reported on every tick, not only on the first.
    ASSERT_EQ(shown.size(), 2u);
    for (const QString& m : shown) {
        EXPECT_TRUE(m.startsWith(path + " : ")) << m.toStdString();
        // Longer than the path and " : ", so a reason from the system follows the separator.
        EXPECT_GT(m.size(), path.size() + 3) << "no description";
    }
    EXPECT_TRUE(logging(true));
    // Once the folder exists the next tick writes its line.
    ASSERT_TRUE(QDir(dir.path()).mkdir("missing"));
    ui(*form).tmrLog->Timer();
    EXPECT_TRUE(fileBytes(path).endsWith(",1,2,3,\r\n")) << fileBytes(path).toStdString();
}

// A pipe or a device chosen as the log file is never opened (a pipe with no reader would hold the
// window at every tick): each tick says so at once, and logging goes on.
TEST_F(LoggingForm, ALogFileThatIsAPipeOrADeviceIsRefusedAtEveryTickWithoutWaiting) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 1}, {2, 2}, {3, 3}};
    int n = 0;
    // A named pipe and two character device nodes; each gets its own file name in the loop.
    for (const std::string node : {"fifo", "char 1,3", "char 1,5"}) {
        SCOPED_TRACE(node);
        const QString path = dir.filePath(QStringLiteral("log%1.txt").arg(++n));
        // Making device nodes may need rights the test runner lacks, so only a failure to make the
        // pipe is counted as an error.
        if (!makeNode(path, node)) {
            EXPECT_NE(node, "fifo") << "the system refuses to make a pipe";
            continue;  // no right to make device nodes here: the other cases still run
        }
        ASSERT_NO_FATAL_FAILURE(startLogging(path));
        QElapsedTimer clock;
        clock.start();
        bool rescued = false;
        {
            // The rescue object stays in scope while both ticks run; its rescued() result is what
            // the test reads as a tick having waited on the pipe.
            PipeRescue rescue(path);
            ui(*form).tmrLog->Timer();
            ui(*form).tmrLog->Timer();
            rescued = rescue.rescued();
        }
        EXPECT_FALSE(rescued) << "it waited on the pipe";
        // Two ticks must finish well under a second, so neither tick blocked.
        EXPECT_LT(clock.elapsed(), 1000);
        // Each tick gives the same fixed message instead of a reason from the system.
        EXPECT_EQ(dlg.messages(), std::vector<QString>(2, path + " : Not a regular file"));
        EXPECT_TRUE(logging(true));
        // The node is still the same kind afterwards, so logging did not replace it with a regular
        // file.
        EXPECT_EQ(nodeAt(path), node);
        // Logging is stopped so the next node starts from the off state.
        click(ui(*form).Log, {true});  // stops logging
        ASSERT_TRUE(logging(false));
    }
}

TEST_F(LoggingForm, TickWhileAMessageBoxOfAnEarlierTickIsOpenDoesNotNest) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    // Register 1 is absent, so the first read of the tick fails and a message box opens mid-tick.
    chip = {{2, 2}, {3, 3}};  // the first row's read fails and shows a box
    const QString log = dir.filePath("log.txt");
    ASSERT_NO_FATAL_FAILURE(startLogging(log));
    std::size_t callsBefore = 0, callsAfter = 0;
    // The hook runs while that message box is open and fires all four bulk actions; if the number
    // of adapter calls stays the same, each of them was refused.
    dlg.duringMessage = [&] {
        callsBefore = adapter.script().calls.size();
        ui(*form).tmrLog->Timer();
        ui(*form).tmrRefresh->Timer();
        ui(*form).mnuReadAll->trigger();
        ui(*form).mnuWriteAll->trigger();
        callsAfter = adapter.script().calls.size();
    };
    ui(*form).tmrLog->Timer();
    // A count above zero shows the hook really ran after the tick's first read.
    EXPECT_GT(callsBefore, 0u);
    EXPECT_EQ(callsAfter, callsBefore) << "a second bulk action ran inside the first";
    // Only the outer tick wrote a line; the tick fired from inside the box added none.
    EXPECT_EQ(fileBytes(log).count("\r\n"), 1);
    // Once the tick is over the next one runs.
    ui(*form).tmrRefresh->Timer();
    // Two writes are rows A and B of one full refresh, run after the outer tick ended; the refresh
    // fired inside the box wrote nothing.
    EXPECT_EQ(adapter.script().callsTo(dispid::kWriteWord).size(), 2u);
}

// ---- starting and stopping -------------------------------------------------------------------

TEST_F(LoggingForm, DecliningOrCancellingLeavesLoggingOffAndAsksOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    struct Case {
        const char* name;
        bool yes;
        std::optional<QString> file;
        int fileDialogs;
    };
    // Three ways to give up: No to the prompt, Yes and then Cancel in the dialog, and Yes and then
    // an empty name.
    const Case cases[] = {{"declined", false, std::nullopt, 0},
                          {"dialog cancelled", true, std::nullopt, 1},
                          {"empty name", true, QString(), 1}};
    for (const Case& c : cases) {
        // A file answer is queued only for cases that expect the dialog, so an extra dialog would
        // find no answer.
        click(ui(*form).Log, {c.yes},
              c.fileDialogs ? std::deque{c.file} : std::deque<std::optional<QString>>{});
        EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStartLog}) << c.name;
        EXPECT_EQ(dlg.count(ScriptedDialogs::Shown::File), c.fileDialogs) << c.name;
        EXPECT_EQ(dlg.count(ScriptedDialogs::Shown::Message), 0) << c.name;
        EXPECT_TRUE(logging(false)) << c.name;
    }
}

TEST_F(LoggingForm, StartAsksForAFileThenStopsOnlyOnYes) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 1}, {2, 2}, {3, 3}};
    const QString path = dir.filePath("run.txt");
    click(ui(*form).Log, {true}, {path});
    // One save dialog, with the title and a filter given in the "description|pattern" form.
    ASSERT_EQ(dlg.count(ScriptedDialogs::Shown::File), 1);
    const auto& fileShown = dlg.shown.back();
    EXPECT_EQ(fileShown.file.title, "Select Log File...");
    EXPECT_EQ(fileShown.file.filter, "Log file(*.txt)|*.txt");
    EXPECT_EQ(fileShown.file.mode, Dialogs::FileMode::Save);
    EXPECT_TRUE(logging(true));
    // The start only records the path; the file appears at the first tick.
    EXPECT_FALSE(QFile::exists(path)) << "the file is made by the first tick, not by the start";
    EXPECT_TRUE(nextTickLogsTo(path));

    // Declining the stop: logging goes on and the box, turned over by the click, is checked again.
    click(ui(*form).Log, {false});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopLog});
    EXPECT_TRUE(logging(true));

    // Yes to the stop: stopped, and the same action does not offer a new start.
    click(ui(*form).Log, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopLog});
    EXPECT_TRUE(logging(false));

    // A new start asks for the file again, offering the last one, and logs to the new choice.
    const QString next = dir.filePath("next.txt");
    click(ui(*form).Log, {true}, {next});
    ASSERT_EQ(dlg.count(ScriptedDialogs::Shown::File), 1);
    // The new dialog offers the previous file as its initial name.
    EXPECT_EQ(dlg.shown.back().file.initialName, path);
    EXPECT_TRUE(logging(true));
    EXPECT_TRUE(nextTickLogsTo(next));
    // The earlier file keeps only the one line from its own tick.
    EXPECT_EQ(fileBytes(path).count("\r\n"), 1) << "the earlier file got the tick";
}

TEST_F(LoggingForm, TheTwoJobsStartAndStopIndependently) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    click(ui(*form).Log, {true}, {dir.filePath("log.txt")});
    ASSERT_TRUE(logging(true));

    // Starting the refresh asks only the Yes/No question, never for a file.
    click(ui(*form).RefreshWrite, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStartRefresh});
    EXPECT_EQ(dlg.count(ScriptedDialogs::Shown::File), 0);
    EXPECT_TRUE(refreshing(true));
    EXPECT_TRUE(logging(true)) << "starting the refresh touched the log";

    click(ui(*form).Log, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopLog});
    EXPECT_TRUE(logging(false));
    EXPECT_TRUE(refreshing(true)) << "stopping the log stopped the refresh";

    // Declining the refresh stop leaves it running; Yes stops it.
    click(ui(*form).RefreshWrite, {false});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopRefresh});
    EXPECT_TRUE(refreshing(true));
    click(ui(*form).RefreshWrite, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopRefresh});
    EXPECT_TRUE(refreshing(false));
}

// The hidden menu items work as the boxes do: Qt has turned the check mark over before the
// handler runs, and the handler must still decide on the job's state.
TEST_F(LoggingForm, TriggeringAJobsMenuItemStartsAndStopsItLikeItsBox) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 1}, {2, 2}, {3, 3}};
    const QString path = dir.filePath("log.txt");
    trigger(ui(*form).mnuReadLog, {true}, {path});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStartLog});
    EXPECT_TRUE(logging(true));
    EXPECT_TRUE(nextTickLogsTo(path));
    trigger(ui(*form).mnuReadLog, {false});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopLog});
    EXPECT_TRUE(logging(true));
    trigger(ui(*form).mnuReadLog, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopLog});
    EXPECT_TRUE(logging(false));
    // After a stop, Yes followed by a cancelled dialog must leave logging off even though the
    // check mark was flipped.
    trigger(ui(*form).mnuReadLog, {true}, {std::nullopt});
    EXPECT_TRUE(logging(false)) << "a cancelled file dialog started the log";

    trigger(ui(*form).mnuKeepRefreshing, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStartRefresh});
    EXPECT_TRUE(refreshing(true));
    trigger(ui(*form).mnuKeepRefreshing, {true});
    EXPECT_EQ(yesNoTexts(dlg), std::vector<QString>{kStopRefresh});
    EXPECT_TRUE(refreshing(false));
    EXPECT_TRUE(logging(false));
}

TEST_F(LoggingForm, ClosingTheWindowStopsBothJobsBeforeTheAdapterCloses) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    chip = {{1, 1}, {2, 2}, {3, 3}};
    form->show();
    // Both intervals are set to 0.1 s, so ticks would certainly fall within the wait after the
    // close if the timers were still running.
    for (QLineEdit* box : {ui(*form).LogTime, ui(*form).RefreshTime})
        box->setText(localNumber(".1"));
    click(ui(*form).Log, {true}, {dir.filePath("log.txt")});
    click(ui(*form).RefreshWrite, {true});
    ASSERT_TRUE(logging(true));
    ASSERT_TRUE(refreshing(true));
    // Earlier calls are dropped, so only what happens from the close onward is counted.
    adapter.script().calls.clear();

    EXPECT_TRUE(form->close());
    EXPECT_FALSE(ui(*form).tmrLog->isEnabled());
    EXPECT_FALSE(ui(*form).tmrRefresh->isEnabled());
    // 350 ms is more than three tick intervals at 0.1 s.
    QTest::qWait(350);
    // The only call after the close is the adapter's close, so neither job reached the adapter
    // afterwards.
    EXPECT_EQ(adapter.script().dispIds(), std::vector<int>{dispid::kClose})
        << "a tick reached the adapter after the close";
    EXPECT_TRUE(dlg.messages().empty());
}

TEST_F(LoggingForm, RefreshTickWritesTheWritableRows) {
    ASSERT_NO_FATAL_FAILURE(load(kThreeRows));
    // Values are hex text: "12" is written as 0x12.
    rowOf(*form, 0)->setValue("12");
    rowOf(*form, 2)->setValue("34");
    ui(*form).tmrRefresh->Timer();
    const auto writes = adapter.script().callsTo(dispid::kWriteWord);
    // Two writes go to rows A and B; row C is skipped for its 0 column even though it holds "34".
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].args[1].toInt(), 0x12);
    // The second write goes to address 2, row B, whose empty value is still written.
    EXPECT_EQ(writes[1].args[0].toInt(), 2);
}

// ---- intervals -------------------------------------------------------------------------------

TEST(LogIntervalPrompt, AnswersSetTheStoredSecondsAndTheTimer) {
    // In the table, "1.5" and "2.5" both keep 2, so halves round to even; "66" is kept while the
    // timer stays at LogTime's 5 s; text that does not parse, negatives and an empty answer keep
    // 10 and set the timer to 10 s; " 7 s" keeps 7; "40000" keeps 10 with the timer left at 5 s.
    struct Case {
        const char* answer;  // "" is also what Cancel gives
        int seconds;         // the kept log interval afterwards
        int timerMs;         // tmrLog's interval afterwards
    };
    // Before each answer LogTime has set the timer to 5 s while the stored interval is 10 s.
    const Case cases[] = {
        {"40", 40, 40000}, {"65", 65, 65000}, {"66", 66, 5000},    {"1.5", 2, 2000},
        {"2.5", 2, 2000},  {"0.4", 0, 0},     {"abc", 10, 10000},  {"-3", 10, 10000},
        {"", 10, 10000},   {" 7 s", 7, 7000}, {"40000", 10, 5000},
    };
    // Each case builds a fresh window, so the stored interval begins at 10 every time.
    for (const Case& c : cases) {
        ScriptedDialogs dlg;
        ScriptedAdapter adapter;
        modSettings settings;
        AboutOpener about;
        Form1 form(adapter.link(), settings, about);
        // Setting the box to 5 moves the timer to 5 s while the stored interval stays at 10, so
        // the table can tell the two apart.
        ui(form).LogTime->setText("5");
        ASSERT_EQ(ui(form).tmrLog->interval(), 5000);
        dlg.inputAnswers = {QString::fromLatin1(c.answer)};
        ui(form).mnuReadLogInterval->trigger();
        ASSERT_EQ(dlg.shown.size(), 1u);
        EXPECT_EQ(dlg.shown[0].text, "Enter (Read) log interval in seconds");
        EXPECT_EQ(dlg.shown[0].title, "Set log interval (max 65 seconds)");
        // The prompt's default is the stored 10, not the box's 5.
        EXPECT_EQ(dlg.shown[0].defaultText, "10");
        EXPECT_EQ(ui(form).tmrLog->interval(), c.timerMs) << c.answer;
        EXPECT_EQ(ui(form).LogTime->text(), "5") << "the prompt changed the box";
        EXPECT_EQ(ui(form).tmrRefresh->interval(), 10000) << "the log prompt changed the refresh";
        EXPECT_EQ(keptLogInterval(form, dlg), c.seconds) << c.answer;
    }
}

TEST(LogIntervalPrompt, RefreshPromptHasItsOwnTextAndVariable) {
    ScriptedDialogs dlg;
    ScriptedAdapter adapter;
    modSettings settings;
    AboutOpener about;
    Form1 form(adapter.link(), settings, about);
    // Two answers are queued, one for each of the two prompts below.
    dlg.inputAnswers = {"3", "20"};
    ui(form).mnuWriteLogInterval->trigger();
    EXPECT_EQ(dlg.shown[0].text, "Enter (Write) log interval in seconds");
    EXPECT_EQ(dlg.shown[0].title, "Set log interval (max 65 seconds)");
    EXPECT_EQ(ui(form).tmrRefresh->interval(), 3000);
    EXPECT_EQ(keptRefreshInterval(form, dlg), 3);
    ui(form).mnuWriteLogInterval->trigger();
    // The second prompt's default is the 3 just stored, so the refresh keeps its own stored value.
    EXPECT_EQ(dlg.shown[1].defaultText, "3") << "the stored interval is the next default";
    // Neither refresh prompt touched the log timer or its stored interval.
    EXPECT_EQ(ui(form).tmrLog->interval(), 10000);
    EXPECT_EQ(keptLogInterval(form, dlg), 10);
}

TEST(IntervalBox, SecondsBecomeWholeMillisecondsAndUnusableTextKeepsTheInterval) {
    struct Case {
        const char* text;
        int ms;  // -1: unchanged
    };
    // Fractions become whole milliseconds, and a trailing point or leading space is accepted;
    // empty text, letters, negatives and anything over 65 leave the interval as it was.
    const Case cases[] = {{".5", 500}, {"0", 0},   {"65", 65000}, {"1.", 1000}, {" 3", 3000},
                          {"", -1},    {"ab", -1}, {"-3", -1},    {"66", -1},   {"99", -1}};
    for (const Case& c : cases) {
        ScriptedDialogs dlg;
        ScriptedAdapter adapter;
        modSettings settings;
        AboutOpener about;
        Form1 form(adapter.link(), settings, about);
        for (auto [box, timer] : {std::pair{ui(form).LogTime, ui(form).tmrLog},
                                  std::pair{ui(form).RefreshTime, ui(form).tmrRefresh}}) {
            // The box is set to "7" first, so "unchanged" always means 7000 and no earlier case
            // leaks in.
            box->setText("7");
            box->setText(localNumber(c.text));
            EXPECT_EQ(timer->interval(), c.ms < 0 ? 7000 : c.ms) << '"' << c.text << '"';
        }
        // Bad text in a box raises no dialog.
        EXPECT_TRUE(dlg.shown.empty());
        // Typing in the boxes never changes the stored intervals, which stay at 10.
        EXPECT_EQ(keptLogInterval(form, dlg), 10);
        EXPECT_EQ(keptRefreshInterval(form, dlg), 10);
    }
}

// ---- a run on the simulated adapter ----------------------------------------------------------

TEST(LogRun, HalfSecondTicksOnTheSimulatedAdapterWriteOneLinePerTick) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The definition file sits in the folder that `machine.folder` points the window to.
    ASSERT_NO_FATAL_FAILURE(writeBytes(dir.filePath("Registers.txt"),
                                       "Charge Current,20,Current,,1\r\nStatus,21,,,0\r\n"));
    ScriptedPlatform machine;
    machine.folder = dir.path();
    AdapterLink simulated(SimulatedAdapter::factory());
    ScriptedDialogs dlg;
    modSettings settings;
    AboutOpener about;
    Form1 form(simulated, settings, about);
    // Opening the simulated adapter in Form_Load shows no dialog unless it fails.
    form.Form_Load();
    ASSERT_TRUE(dlg.shown.empty()) << "the simulated adapter did not open";

    ui(form).LogTime->setText(localNumber(".5"));
    const QString path = dir.filePath("run.txt");
    dlg.yesNoAnswers = {true};
    dlg.fileAnswers = {path};
    QSignalSpy ticks(ui(form).tmrLog, &WindowTimer::Timer);
    QElapsedTimer clock;
    clock.start();
    ui(form).Log->click();
    ASSERT_TRUE(ui(form).tmrLog->isEnabled());
    // Waits up to 10 s for three ticks of the real timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 10000));
    const qint64 elapsed = clock.elapsed();
    // The timer is stopped before the file is read, so no tick writes during the checks.
    ui(form).tmrLog->setEnabled(false);
    // The third 500 ms tick comes about 1500 ms after the start; the bound leaves 100 ms of slack.
    EXPECT_GE(elapsed, 1400) << "ticks came faster than every 500 ms";

    // Splitting on '\n' leaves one empty piece after the final line, hence the count minus one.
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    ASSERT_EQ(lines.size() - 1, ticks.count()) << "one line per tick";
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith(",\r")) << lines[i].toStdString();
        // Three commas are one after the stamp and one after each of the two rows.
        EXPECT_EQ(lines[i].count(','), 3) << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains(",,")) << "a read failed: " << lines[i].toStdString();
    }

    // With the box at 0 the timer stays on but does not tick.
    ui(form).tmrLog->setEnabled(true);
    // A box value of 0 sets a zero interval: the timer stays on but sends no ticks.
    ui(form).LogTime->setText("0");
    ticks.clear();
    QTest::qWait(300);
    EXPECT_TRUE(ui(form).tmrLog->isEnabled());
    EXPECT_EQ(ticks.count(), 0);

    form.close();
}

}  // namespace
