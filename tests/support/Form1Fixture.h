#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/CommonDialog.h"
#include "platform/WindowTimer.h"
#include "registers/Reg1.h"
#include "support/FindChild.h"
#include "support/RegisterControls.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "tools/AboutOpener.h"
#include "windows/Form1.h"
#include "windows/modSettings.h"

// The main window's controls, found by their names: a test clicks, triggers and types into them as
// the user does (`ui(form).mnuReadAll->trigger()`, `ui(form).Log->click()`) and reads what they
// show. A timer's tick is its signal: `ui(form).tmrLog->Timer()`.
struct Form1Controls {
    explicit Form1Controls(const Form1& form);

    QCheckBox* Check1;
    QCheckBox* Log;
    QLineEdit* LogTime;
    QLabel* Label1;
    QCheckBox* RefreshWrite;
    QLineEdit* RefreshTime;
    QLabel* Label2;
    WindowTimer* tmrLog;
    WindowTimer* tmrRefresh;
    CommonDialog* CommonDialog1;
    QMenu* mnuActions;
    QMenu* mnuSettings;
    QMenu* mnuOptions;
    QMenu* mnuHelp;
    QAction* mnuReadAll;
    QAction* mnuWriteAll;
    QAction* mnuReadLog;
    QAction* mnuKeepRefreshing;
    QAction* mnuExport;
    QAction* mnuImport;
    QAction* mnuReadLogInterval;
    QAction* mnuWriteLogInterval;
    QAction* mnuSMBAddr;
    QAction* mnuI2COnSMB;
    QAction* mnuHelpAbout;
};
inline Form1Controls ui(const Form1& form) { return Form1Controls(form); }

// The rows of the window, element 0 first, and one of them.
std::vector<Reg1*> rowsOf(const Form1& form);
Reg1* rowOf(const Form1& form, int index);
// The tag the window keeps with a row: its register type.
QString tagOf(const Reg1& row);

// The interval in seconds that the window keeps for logging (refreshing), read from the default
// text of its interval prompt, which is answered with Cancel and then taken off `dlg`'s record.
// Like any Cancel of the prompt, it gives the job's timer the kept interval if the timer can
// take it.
int keptLogInterval(const Form1& form, ScriptedDialogs& dlg);
int keptRefreshInterval(const Form1& form, ScriptedDialogs& dlg);

// `text` with "." written as the system's decimal separator and "," as its group separator, so
// that tables of typed numbers hold in any locale.
QString localNumber(const char* text);

// Scripted dialogs that run `duringMessage` once from inside the next message box, as a timer
// tick does while a box waits for OK.
class ReentrantDialogs : public ScriptedDialogs {
  public:
    std::function<void()> duringMessage;
    void message(const QString& text, const QString& title) override;
};

// A main window started from a "Registers.txt" of the test's own, in a temporary program folder,
// on a scripted adapter: start-up finds one free adapter and opens it; a register read answers
// from `chip` (command code -> word) and fails with `readFailure` for every other code; every
// other adapter operation succeeds.
class Form1Fixture : public ::testing::Test {
  protected:
    // Writes the file, runs start-up (which must show nothing) and forgets start-up's adapter
    // calls. Fails fatally, so call it under ASSERT_NO_FATAL_FAILURE.
    void load(const QByteArray& registers);
    void TearDown() override;

    Reg1& row(int i) { return *rowOf(*form, i); }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ReentrantDialogs dlg;
    ScriptedAdapter adapter;
    std::map<int, std::int16_t> chip;
    std::int16_t readFailure = -7;
    modSettings settings;
    AboutOpener about;
    std::unique_ptr<Form1> form;
};
