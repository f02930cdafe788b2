// The wiring point: what it installs, and that the main window it makes reaches the control it
// was given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "adapter/AdapterChoice.h"
#include "adapter/DispIds.h"
#include "app/Application.h"
#include "registers/Reg1.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "support/TestFiles.h"
#include "support/ToolControls.h"
#include "windows/Form1.h"

namespace {

// Collects all top-level Form1 windows; StartedRun keeps one only when there is exactly one,
// otherwise main stays null.
std::vector<Form1*> mainWindows() {
    std::vector<Form1*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form1*>(w)) out.push_back(f);
    return out;
}

// The program's run on a scripted adapter, its main window started from `folder`; the platform
// and the dialogs are installed after the application, so they stand in front of what it
// installed.
struct StartedRun {
    // Constructed before machine and dlg and destroyed after them, so the doubles come off before
    // the application removes what it installed.
    Application app;
    ScriptedPlatform machine;
    ScriptedDialogs dlg;
    // Becomes null when the window is deleted, which lets the tests check that closing destroyed
    // it.
    QPointer<Form1> main;

    // The platform double's folder is set before app.start(), so the main window starts from that
    // folder.
    StartedRun(ScriptedAdapter& adapter, const QString& folder) : app(adapter.factory()) {
        start(folder);
    }
    // The run as the command line's adapter options choose it.
    StartedRun(const AdapterOptions& options, std::ostream& err, const QString& folder)
        : app(options, err) {
        start(folder);
    }

  private:
    void start(const QString& folder) {
        machine.folder = folder;
        app.start();
        const auto windows = mainWindows();
        if (windows.size() == 1) main = windows[0];
    }
};

// The system platform and Qt dialogs are installed only while the Application lives; destroying it
// puts the outer doubles back.
TEST(Application, InstallsTheSystemServicesAndTheQtDialogsForItsLife) {
    ScriptedPlatform outerPlatform;
    ScriptedDialogs outerDialogs;
    ScriptedAdapter adapter;
    {
        Application app(adapter.factory());
        EXPECT_EQ(&platform(), &systemPlatform());
        EXPECT_EQ(&dialogs(), &qtDialogs());
    }
    EXPECT_EQ(&platform(), &outerPlatform);
    EXPECT_EQ(&dialogs(), &outerDialogs);
    EXPECT_TRUE(adapter.script().calls.empty()) << "nothing reached the adapter before start";
}

// The script lists one free adapter and answers every word read with 0x1234. Start-up only lists
// and opens by name. The row from Registers.txt then reads command 0x12 at address 36 and shows
// 1234.
TEST(Application, MainWindowItStartsReachesTheControlItWasGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(
        writeBytes(dir.filePath("Registers.txt"), "Charge Option,&H12,,,1\r\n"));

    ScriptedAdapter adapter;
    ControlScript::Reply list;
    // Output slots 1 and 2 are the list call's count and names arguments, after its by-value first
    // argument.
    list.outs[1] = AutomationValue(std::int32_t(1));
    list.outs[2] = AutomationValue(QStringLiteral("UA3320"));
    adapter.script().reply(dispid::kListFree, list);
    ControlScript::Reply word;
    word.outs[1] = AutomationValue(std::int16_t(0x1234));
    adapter.script().reply(dispid::kReadWord, word);

    StartedRun run(adapter, dir.path());
    ASSERT_FALSE(run.main.isNull()) << "not one main window";
    QPointer<Form1> main = run.main;
    ScriptedDialogs& dlg = run.dlg;
    EXPECT_TRUE(main->isVisible());
    // The streamed message reads shown[0] only when the expectation fails, and then shown is not
    // empty.
    EXPECT_TRUE(dlg.shown.empty()) << dlg.shown[0].text.toStdString();
    EXPECT_EQ(adapter.script().dispIds(),
              (std::vector<int>{dispid::kListFree, dispid::kOpenByName}));

    // A row reads through the same adapter window, at the address start-up set.
    Reg1* row = main->findChild<Reg1*>();
    ASSERT_NE(row, nullptr);
    row->Read();
    const auto reads = adapter.script().callsTo(dispid::kReadWord);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args[0].toInt(), 0x12);
    EXPECT_EQ(reads[0].args[2].toInt(), 36);
    EXPECT_EQ(reads[0].instance, 1) << "the row used a control of its own";
    EXPECT_EQ(row->Value(), "1234");

    // Closing the main window closes the adapter and destroys the window.
    main->close();
    // close() only schedules the deletion; delivering the DeferredDelete events now destroys the
    // window, so the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(adapter.script().dispIds().back(), dispid::kClose);
    EXPECT_EQ(adapter.script().instancesAlive, 0);
}

// The simulated option prints one notice on err, and a row read then gives register 0x15 of the
// simulated chip, shown as 3070.
TEST(Application, RunsOnTheAdapterControlItsOptionsChoose) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(
        writeBytes(dir.filePath("Registers.txt"), "Charge Voltage,&H15,,,1\r\n"));
    std::ostringstream err;
    StartedRun run(AdapterOptions{true, {}}, err, dir.path());
    EXPECT_EQ(err.str(), "tz58306: using the simulated adapter (--simulated)\n");
    ASSERT_FALSE(run.main.isNull()) << "not one main window";
    Reg1* row = run.main->findChild<Reg1*>();
    ASSERT_NE(row, nullptr);
    row->Read();
    EXPECT_EQ(row->Value(), "3070") << "not the simulated chip's power-on word";
    EXPECT_TRUE(run.dlg.shown.empty()) << run.dlg.shown[0].text.toStdString();
}

// OK hides the About window rather than destroying it. It survives the main window's close and is
// gone once the run's scope ends.
TEST(Application, AboutWindowOutlivesTheMainWindowAndEndsWithTheRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(writeBytes(dir.filePath("Registers.txt"), "A,&H12,,,1\r\n"));
    ScriptedAdapter adapter;
    QPointer<frmAbout> about;
    {
        StartedRun run(adapter, dir.path());
        ASSERT_FALSE(run.main.isNull()) << "not one main window";
        QPointer<Form1> main = run.main;

        // Opened from the menu and hidden with its OK picture.
        QTimer::singleShot(0, [&] {
            about = aboutWindow();
            if (about) QTest::mouseClick(ui(*about).AboutOK, Qt::LeftButton);
        });
        ui(*main).mnuHelpAbout->trigger();
        ASSERT_FALSE(about.isNull());
        EXPECT_FALSE(about->isVisible());

        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(main.isNull());
        EXPECT_FALSE(about.isNull()) << "closing the main window destroyed the About window";
    }
    EXPECT_TRUE(about.isNull()) << "the hidden About window outlived the run";
}

}  // namespace
