/*
 * Tests the About window as the main window's Help menu opens it, against a scripted platform
 * whose folder is a temporary directory holding the program file "tz58306". The fixture's open()
 * queues a zero-delay timer before it triggers the menu item. That timer fires only inside the
 * modal loop the trigger starts, snapshots the labels into a Seen and runs the test's action,
 * which must end the showing. OK hides the window and keeps it with its texts, while closing the
 * frame destroys it, so the next opening reads the version and date again. Two free functions that
 * build the date text are tested on their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/Twips.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/ToolControls.h"
#include "tools/frmAbout.h"
#include "windows/Form1.h"

namespace {

// The C library's text for an error number, in the local encoding, so the expected path-error
// texts follow the machine's language.
QString systemText(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

// Creates (or rewrites) a file and gives it a last-modified time.
void touch(const QString& path, const QDateTime& modified) {
    QFile f(path);
    // ReadWrite creates a missing file without emptying an existing one; a failed ASSERT here
    // returns from this helper only.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

ProgramVersion info(int major, int minor, int revision) {
    ProgramVersion i;
    i.major = major;
    i.minor = minor;
    i.revision = revision;
    i.fileDescription = "Charger evaluation";
    i.comments = "Made for tests";
    i.legalCopyright = "Copyright (C) the testers";
    return i;
}

// What the window showed while it was open.
struct Seen {
    QString description, revision, badpath, updateDate, comments, copyright, caption;
    // modal holds when the window was the application's active modal widget at the moment of the
    // snapshot.
    bool visible = false, modal = false;
    frmAbout* window = nullptr;
};

// Reads every label at the moment of the call; open() calls it once, as the modal loop starts, so
// later changes are not seen.
Seen look(frmAbout* w) {
    const AboutControls c = ui(*w);
    return {c.Description->text(),
            c.RevisionLabel->text(),
            c.badpathlabel->text(),
            c.UpdateDate->text(),
            c.comments->text(),
            c.Copyright->text(),
            w->windowTitle(),
            w->isVisible(),
            QApplication::activeModalWidget() == w,
            w};
}

class AboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        machine.folder = dir.path();
        machine.executable = "tz58306";
        // With the format %m/%d/%y and the file dated 5 March 2012, the date label reads "Last
        // Updated 03/05/2012"; tests that change the folder, name or file do so before opening.
        touch(dir.filePath("tz58306"), march5);
        machine.programVersion = info(2, 0, 15);
        machine.dateFormat = "%m/%d/%y";
    }
    // Deletes a window that OK left hidden; when closing already destroyed it, aboutWindow() gives
    // nullptr and the delete does nothing.
    void TearDown() override { delete aboutWindow(); }

    // Opens the window through the main window's handler and runs `inside` once the modal loop
    // runs; `inside` must end the showing (OK or close). Returns what was seen on entry.
    Seen open(const std::function<void(frmAbout*)>& inside) {
        Seen seen;
        // Context for both timers: its destruction when open() returns cancels the 5-second
        // watchdog, so it cannot fire into a later test.
        QObject guard;
        // Queued before the trigger because trigger() does not return until the showing ends; a
        // zero-delay timer fires once the modal loop processes events.
        QTimer::singleShot(0, &guard, [&] {
            frmAbout* w = aboutWindow();
            if (!w) {
                ADD_FAILURE() << "no About window while opening";
                return;
            }
            seen = look(w);
            inside(w);
        });
        // Fires only if the showing outlasts 5 s; hiding the window there ends the showing, so
        // trigger() returns and the test can finish.
        QTimer::singleShot(5000, &guard, [] {
            ADD_FAILURE() << "the About window was still shown";
            if (frmAbout* w = aboutWindow()) w->hide();
        });
        ui(mainWindow).mnuHelpAbout->trigger();
        // Stays default (visible false, window nullptr) when no About window was found.
        return seen;
    }
    // A left click on the AboutOK picture; the tests show it hides the window, keeps it and beeps
    // once.
    static void clickOK(frmAbout* w) { QTest::mouseClick(ui(*w).AboutOK, Qt::LeftButton); }
    // Closing the frame destroys the window and makes no beep.
    static void closeFrame(frmAbout* w) { w->close(); }

    ScriptedPlatform machine;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    ScriptedAdapter adapter;
    modSettings settings;
    AboutOpener about;
    // Declared after adapter, settings and about, so those are constructed before the main window
    // and destroyed after it.
    Form1 mainWindow{adapter.link(), settings, about};
    const QDateTime march5{QDate(2012, 3, 5), QTime(14, 30)};
    const QDateTime january2{QDate(2020, 1, 2), QTime(8, 0)};
};

// After OK the same window remains, hidden, sized 6225 by 4650 twips, with a white filled
// background and no menu bar.
TEST_F(AboutTest, FirstOpeningLoadsEveryTextAndShowsModally) {
    const Seen s = open(clickOK);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.modal);
    EXPECT_EQ(s.caption, "About tz58306");
    EXPECT_EQ(s.description, "Charger evaluation");
    EXPECT_EQ(s.revision, "Version 2.0.15");
    EXPECT_EQ(s.updateDate, "Last Updated 03/05/2012");
    EXPECT_EQ(s.comments, "Made for tests");
    EXPECT_EQ(s.copyright, "Copyright (C) the testers");
    EXPECT_EQ(s.badpath, "");
    ASSERT_NE(aboutWindow(), nullptr);
    frmAbout* w = aboutWindow();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(twips(6225), twips(4650)));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(w->autoFillBackground());
    EXPECT_EQ(w->findChild<QMenuBar*>(), nullptr);
}

TEST_F(AboutTest, VersionNumbersAndTextsShowAsTheyAre) {
    struct Case {
        ProgramVersion info;
        const char* revision;
    };
    // Cleared texts give empty labels, while the version line is still built from the three
    // numbers.
    ProgramVersion empty = info(3, 4, 5);
    empty.fileDescription.clear();
    empty.comments.clear();
    empty.legalCopyright.clear();
    const Case cases[] = {
        {info(2, 0, 15), "Version 2.0.15"},
        {info(1, 0, 7), "Version 1.0.7"},
        {info(10, 200, 3000), "Version 10.200.3000"},
        {info(0, 0, 0), "Version 0.0.0"},
        {empty, "Version 3.4.5"},
    };
    for (const Case& c : cases) {
        machine.programVersion = c.info;
        const Seen s = open(closeFrame);  // closing destroys it: the next case loads afresh
        EXPECT_EQ(s.revision, c.revision);
        EXPECT_EQ(s.description, c.info.fileDescription) << c.revision;
        EXPECT_EQ(s.comments, c.info.comments) << c.revision;
        EXPECT_EQ(s.copyright, c.info.legalCopyright) << c.revision;
    }
}

// The path is folder, one "/", then name: for the root folder "/" the result is "/tz58306", not
// "//tz58306".
TEST_F(AboutTest, ProgramFilePathHasOneSeparator) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/", "tz58306", "/tz58306"},
        {"/opt/tool", "tz58306", "/opt/tool/tz58306"},
        {"/opt/tool", "other", "/opt/tool/other"},
    };
    for (const auto& c : cases) {
        machine.folder = c.folder;
        machine.executable = c.name;
        EXPECT_EQ(programFilePath(), c.path) << c.folder;
    }
}

TEST_F(AboutTest, UnreadableDateShowsTheDescriptionAndTheUnsetDate) {
    // The running file is "tz58306.bin"; the name looked for is its bare name.
    QFile::remove(dir.filePath("tz58306"));
    touch(dir.filePath("tz58306.bin"), march5);
    // Only "tz58306.bin" exists, so looking up "tz58306" fails with ENOENT; the error text goes to
    // the path label, the date falls back to 12/30/1899 and every other text still loads.
    const Seen missing = open(closeFrame);
    EXPECT_EQ(missing.badpath, systemText(ENOENT));
    EXPECT_EQ(missing.updateDate, "Last Updated 12/30/1899");
    EXPECT_EQ(missing.revision, "Version 2.0.15");
    EXPECT_EQ(missing.comments, "Made for tests");
    EXPECT_EQ(missing.copyright, "Copyright (C) the testers");
    EXPECT_EQ(missing.caption, "About tz58306");

    // A folder that is really a file: the system refuses the path.
    machine.folder = dir.filePath("tz58306.bin");
    // A path that runs through a regular file gives ENOTDIR rather than ENOENT.
    const Seen refused = open(closeFrame);
    EXPECT_EQ(refused.badpath, systemText(ENOTDIR));
    EXPECT_EQ(refused.updateDate, "Last Updated 12/30/1899");

    // A file of the bare name beside it: its date shows, no description.
    machine.folder = dir.path();
    touch(dir.filePath("tz58306"), january2);
    // The file dated 2 January 2020 shows as 01/02/2020 and the path label is empty again.
    const Seen found = open(closeFrame);
    EXPECT_EQ(found.badpath, "");
    EXPECT_EQ(found.updateDate, "Last Updated 01/02/2020");
}

TEST_F(AboutTest, DescriptionStaysOnOneLineAndFitsItsLabel) {
    // A folder that does not exist gives a non-empty error text to measure.
    machine.folder = dir.filePath("no such folder");
    open([](frmAbout* w) {
        QLabel* l = ui(*w).badpathlabel;
        EXPECT_FALSE(l->text().isEmpty());
        EXPECT_FALSE(l->wordWrap());
        EXPECT_EQ(l->x(), 0);
        // The label does not wrap, so it must be at least as wide as its text's advance in its own
        // font.
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
        closeFrame(w);
    });
}

TEST_F(AboutTest, DateUsesTheSystemSeparator) {
    // The separator comes from the format, but the order stays month, day, year: 5 March 2012
    // reads 03.05.2012, not 05.03.2012.
    machine.dateFormat = "%d.%m.%Y";
    EXPECT_EQ(open(clickOK).updateDate, "Last Updated 03.05.2012");
}

TEST_F(AboutTest, OKHidesAndTheNextOpeningShowsTheSameWindowUnchanged) {
    const Seen first = open(clickOK);
    // Each OK click beeps once, so the count reaches 2 after the second opening.
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 1);
    ASSERT_EQ(aboutWindow(), first.window);
    EXPECT_FALSE(first.window->isVisible());

    // Neither the version nor the date is read again.
    machine.programVersion = info(9, 9, 9);
    touch(dir.filePath("tz58306"), january2);
    // The second opening still shows 2.0.15 and 03/05/2012, although the platform now reports
    // 9.9.9 and the file is dated 2020.
    const Seen second = open(clickOK);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 2);
    EXPECT_EQ(second.window, first.window);
    EXPECT_TRUE(second.visible);
    EXPECT_TRUE(second.modal);
    EXPECT_EQ(second.revision, "Version 2.0.15");
    EXPECT_EQ(second.updateDate, "Last Updated 03/05/2012");
}

TEST_F(AboutTest, ClosingThroughTheFrameDestroysAndTheNextOpeningLoadsAgain) {
    const Seen first = open(closeFrame);
    EXPECT_EQ(first.updateDate, "Last Updated 03/05/2012");
    EXPECT_EQ(aboutWindow(), nullptr);
    // Closing through the frame makes no beep, unlike OK.
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 0);

    // The new window reads the changed version and file date: 9.8.7 and 01/02/2020.
    machine.programVersion = info(9, 8, 7);
    touch(dir.filePath("tz58306"), january2);
    const Seen second = open(clickOK);
    EXPECT_EQ(second.revision, "Version 9.8.7");
    EXPECT_EQ(second.updateDate, "Last Updated 01/02/2020");
    EXPECT_EQ(second.caption, "About tz58306");
}

TEST_F(AboutTest, OnlyALeftClickOnTheOKPictureHidesIt) {
    open([this](frmAbout* w) {
        // None of these keys closes the window; only the left click on AboutOK does.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(w, key);
            EXPECT_TRUE(w->isVisible()) << "key " << key;
        }
        QTest::mouseClick(ui(*w).AboutOK, Qt::RightButton);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 300));  // beside the picture
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 0);
        clickOK(w);
    });
    // The one beep comes from the final left click.
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 1);
}

TEST_F(AboutTest, TimersKeepTickingWhileItIsShown) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // OK is clicked 200 ms into the showing; a 10 ms timer ticking at least 3 times shows the
    // modal loop kept serving other timers.
    open([](frmAbout* w) { QTimer::singleShot(200, w, [w] { clickOK(w); }); });
    EXPECT_GE(ticks, 3);
}

TEST_F(AboutTest, TheMenuItemOpensIt) {
    // Untimed form of open(): the zero-delay timer runs inside the modal loop, and its ASSERT
    // returns only from the lambda.
    QTimer::singleShot(0, [] {
        frmAbout* w = aboutWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        clickOK(w);
    });
    ui(mainWindow).mnuHelpAbout->trigger();
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Shown::Beep), 1);
}

// Month and day take two digits and the year four, zero-filled, so the year 987 becomes 0987; the
// separator goes in as given.
TEST(AboutDateText, MonthDayYearWithLeadingZeros) {
    const struct {
        QDate date;
        const char* separator;
        const char* text;
    } cases[] = {
        {QDate(2012, 3, 5), "/", "03/05/2012"},
        {QDate(1999, 12, 31), ".", "12.31.1999"},
        {QDate(1899, 12, 30), "/", "12/30/1899"},
        {QDate(987, 1, 2), "-", "01-02-0987"},
    };
    for (const auto& c : cases) EXPECT_EQ(aboutDateText(c.date, c.separator), c.text);
}

// The separator is the literal text after the first field: "%d. %m. %Y" gives ". " with its blank,
// and modifiers such as %E and flags such as %- are skipped; with no literal text between fields
// ("%D", "%Y%m%d", empty) the result is "/".
TEST(AboutDateSeparator, TakenFromTheDateFormat) {
    const struct {
        const char* format;
        const char* separator;
    } cases[] = {
        {"%m/%d/%y", "/"},    {"%d.%m.%Y", "."},  {"%Y-%m-%d", "-"},
        {"%d. %m. %Y", ". "}, {"%Ey/%m/%d", "/"}, {"%-d.%-m.%Y", "."},
        {"%D", "/"},          {"", "/"},          {"%Y%m%d", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(dateSeparatorOf(c.format), c.separator) << c.format;
}

}  // namespace
