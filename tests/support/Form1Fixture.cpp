/*
 * Finds the main window's controls and rows by their names, reads the intervals the window keeps
 * through its own prompts, rewrites typed numbers for the system locale, and starts a main window
 * for the fixture. `load` runs its steps in order: it writes the register file, points the
 * scripted platform's folder at the temporary directory, installs the adapter handler, and only
 * then builds the window and runs start-up. `TearDown` destroys the window while the fixture's
 * dialog and platform doubles are still installed.
 */
#include "support/Form1Fixture.h"

#include <QFile>
#include <QLocale>
#include <utility>

#include "adapter/DispIds.h"
#include "support/TestFiles.h"

// Each lookup goes through `child`, so the first missing name throws and ends the test before any
// pointer is stored.
Form1Controls::Form1Controls(const Form1& f)
    : Check1(child<QCheckBox>(f, "Check1")),
      Log(child<QCheckBox>(f, "Log")),
      LogTime(child<QLineEdit>(f, "LogTime")),
      Label1(child<QLabel>(f, "Label1")),
      RefreshWrite(child<QCheckBox>(f, "RefreshWrite")),
      RefreshTime(child<QLineEdit>(f, "RefreshTime")),
      Label2(child<QLabel>(f, "Label2")),
      tmrLog(child<WindowTimer>(f, "tmrLog")),
      tmrRefresh(child<WindowTimer>(f, "tmrRefresh")),
      CommonDialog1(child<CommonDialog>(f, "CommonDialog1")),
      mnuActions(child<QMenu>(f, "mnuActions")),
      mnuSettings(child<QMenu>(f, "mnuSettings")),
      mnuOptions(child<QMenu>(f, "mnuOptions")),
      mnuHelp(child<QMenu>(f, "mnuHelp")),
      mnuReadAll(child<QAction>(f, "mnuReadAll")),
      mnuWriteAll(child<QAction>(f, "mnuWriteAll")),
      mnuReadLog(child<QAction>(f, "mnuReadLog")),
      mnuKeepRefreshing(child<QAction>(f, "mnuKeepRefreshing")),
      mnuExport(child<QAction>(f, "mnuExport")),
      mnuImport(child<QAction>(f, "mnuImport")),
      mnuReadLogInterval(child<QAction>(f, "mnuReadLogInterval")),
      mnuWriteLogInterval(child<QAction>(f, "mnuWriteLogInterval")),
      mnuSMBAddr(child<QAction>(f, "mnuSMBAddr")),
      mnuI2COnSMB(child<QAction>(f, "mnuI2COnSMB")),
      mnuHelpAbout(child<QAction>(f, "mnuHelpAbout")) {}

// Counts up from element 0 and stops at the first index with no row, so a gap hides every row
// after it; a window without rows gives an empty vector.
std::vector<Reg1*> rowsOf(const Form1& form) {
    std::vector<Reg1*> rows;
    while (auto* row = form.findChild<Reg1*>(controlName("Reg1_i", int(rows.size()))))
        rows.push_back(row);
    return rows;
}

// Throws through `child` when the window has no row at `index`.
Reg1* rowOf(const Form1& form, int index) { return child<Reg1>(form, "Reg1_i", index); }

// A row without the property gives an empty string.
QString tagOf(const Reg1& row) { return row.property(Form1::kRowTag).toString(); }

namespace {
// The empty answer pushed to the front cancels this prompt. The checks require exactly one new
// dialog, and it must be an input box. Its default text is the interval the window keeps. Removing
// that record leaves `dlg.shown` as the test left it.
int keptInterval(QAction* prompt, ScriptedDialogs& dlg) {
    dlg.inputAnswers.push_front(QString());  // answered before any answer queued for the test
    const std::size_t before = dlg.shown.size();
    prompt->trigger();
    if (dlg.shown.size() != before + 1 || dlg.shown.back().kind != ScriptedDialogs::Shown::Input)
        throw std::logic_error("the interval prompt did not come up");
    const QString kept = dlg.shown.back().defaultText;
    dlg.shown.pop_back();
    // Text that is not a number gives 0.
    return kept.toInt();
}
}  // namespace

int keptLogInterval(const Form1& form, ScriptedDialogs& dlg) {
    return keptInterval(ui(form).mnuReadLogInterval, dlg);
}

int keptRefreshInterval(const Form1& form, ScriptedDialogs& dlg) {
    return keptInterval(ui(form).mnuWriteLogInterval, dlg);
}

// Where the decimal point is "," and the group separator is ".", "1,234.5" becomes "1.234,5";
// every other character is copied as it is.
QString localNumber(const char* text) {
    const QLocale system = QLocale::system();
    QString out;
    for (const QChar c : QString::fromLatin1(text)) {
        if (c == QLatin1Char('.'))
            out += system.decimalPoint();
        else if (c == QLatin1Char(','))
            out += system.groupSeparator();
        else
            out += c;
    }
    return out;
}

void ReentrantDialogs::message(const QString& text, const QString& title) {
    ScriptedDialogs::message(text, title);
    // `std::exchange` clears the callback before running it, so it runs once, and a message box
    // shown from inside it does not run it again.
    if (auto f = std::exchange(duringMessage, nullptr)) f();
}

void Form1Fixture::load(const QByteArray& registers) {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(writeBytes(dir.filePath(QStringLiteral("Registers.txt")), registers));
    machine.folder = dir.path();
    // A reply queued on the script is taken before this handler, so a test can still override
    // single operations.
    adapter.script().handler = [this](int dispId, std::vector<AutomationArg>& args) {
        if (dispId == dispid::kListFree) {  // one adapter free, so start-up opens it
            *args[1].ref = AutomationValue(std::int32_t(1));
            *args[2].ref = AutomationValue(QStringLiteral("UA3320"));
        }
        // Every operation other than a register read, including the free-adapter listing above,
        // returns 0.
        if (dispId != dispid::kReadWord) return AutomationValue(std::int16_t(0));
        const auto it = chip.find(args[0].get().toInt());
        // An unknown command code leaves the by-ref word as it was and returns `readFailure`.
        if (it == chip.end()) return AutomationValue(readFailure);
        *args[1].ref = AutomationValue(it->second);
        return AutomationValue(std::int16_t(0));
    };
    form = std::make_unique<Form1>(adapter.link(), settings, about);
    form->Form_Load();
    // The streamed text is evaluated only when the assertion fails, so `shown[0]` is read only
    // when the list is not empty.
    ASSERT_TRUE(dlg.shown.empty()) << "start-up showed: " << dlg.shown[0].text.toStdString();
    // Clearing the record leaves the test only the calls it causes itself.
    adapter.script().calls.clear();
}

void Form1Fixture::TearDown() { form.reset(); }
