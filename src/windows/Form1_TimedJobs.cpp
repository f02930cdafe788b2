// The two periodic jobs of the main window: refreshing (Write All on a timer) and read logging
// (Read All and one log line on a timer).
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStringList>
#include <exception>
#include <functional>

#include "platform/CommonDialog.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "platform/ShownFailure.h"
#include "platform/WindowTimer.h"
#include "platform/Word16.h"
#include "registers/Reg1.h"
#include "windows/BulkRows.h"
#include "windows/Form1.h"
#include "windows/LogLine.h"

namespace {

const QString kLoggingTitle = QStringLiteral("Logging");
const QString kIntervalTitle = QStringLiteral("Set log interval (max 65 seconds)");

// The start/stop action of one periodic job: the timer is the truth, the menu item's check mark
// follows it at the end. `prepareStart` runs after Yes to the start prompt and may refuse.
void startOrStop(WindowTimer* timer, QAction* mark, const QString& stopPrompt,
                 const QString& startPrompt, const std::function<bool()>& prepareStart) {
    if (timer->isEnabled() && mark->isChecked()) {
        if (dialogs().askYesNo(stopPrompt, kLoggingTitle)) timer->setEnabled(false);
    }
    // Still the check mark that the stop step left, so one action never stops and restarts.
    if (!timer->isEnabled() && !mark->isChecked()) {
        if (dialogs().askYesNo(startPrompt, kLoggingTitle)) {
            if (!prepareStart()) return;
            timer->setEnabled(true);
        }
    }
    mark->setChecked(timer->isEnabled());
}

// Interval text box: seconds (fraction allowed) to whole milliseconds. A text that is no number
// or gives an interval the timer cannot take leaves the interval as it was: the box is empty
// each time the user deletes the old number before typing a new one.
void intervalFromBox(const QLineEdit* box, WindowTimer* timer) {
    double seconds = 0;
    try {
        seconds = numtext::typedNumber(box->text());
    } catch (const Failure&) {
        return;
    }
    const double ms = numtext::roundHalfEven(seconds * 1000.0);
    if (ms < 0 || ms > WindowTimer::kMaxInterval) return;
    timer->setInterval(static_cast<int>(ms));
}

// Interval prompt: a positive answer becomes the stored interval in whole seconds; whatever the
// answer, the timer then gets the stored interval if it fits the timer's range.
void intervalFromPrompt(const QString& prompt, std::int16_t& seconds, WindowTimer* timer) {
    const QString answer = dialogs().inputBox(prompt, kIntervalTitle, QString::number(seconds));
    const double number = numtext::leadingNumber(answer);  // Cancel and no number give 0
    if (number > 0) {
        const double rounded = numtext::roundHalfEven(number);
        if (rounded > word16::kMax) return;
        seconds = static_cast<std::int16_t>(rounded);
    }
    const std::int32_t ms = std::int32_t(seconds) * 1000;
    if (ms < 0 || ms > WindowTimer::kMaxInterval) return;
    timer->setInterval(ms);
}

}  // namespace

// ---- Logging and refreshing ----

void Form1::showJob(QCheckBox* box, const QAction* mark) {
    m_checkBoxSync = true;
    box->setChecked(mark->isChecked());
    m_checkBoxSync = false;
}

void Form1::Log_Click() {
    if (m_checkBoxSync) return;  // the box being set to its job's state, not a click
    mnuReadLog_Click();
    showJob(Log, mnuReadLog);
}

void Form1::RefreshWrite_Click() {
    if (m_checkBoxSync) return;
    mnuKeepRefreshing_Click();
    showJob(RefreshWrite, mnuKeepRefreshing);
}

void Form1::mnuReadLog_Click() {
    startOrStop(tmrLog, mnuReadLog,
                QStringLiteral("Press yes to Stop Logging. Press No to leave alone."),
                QStringLiteral("Press yes to Start Logging. Press No to leave alone."), [this] {
                    std::optional<QString> chosen;
                    try {
                        chosen = CommonDialog1->show(Dialogs::FileMode::Save,
                                                     QStringLiteral("Select Log File..."),
                                                     QStringLiteral("Log file(*.txt)|*.txt"));
                    } catch (const std::exception&) {
                        return false;  // a failing dialog is a cancel
                    }
                    if (!chosen || chosen->isEmpty()) return false;
                    // Neither created nor tested here: the first tick does that.
                    sLogFile = *chosen;
                    return true;
                });
}

void Form1::mnuKeepRefreshing_Click() {
    startOrStop(tmrRefresh, mnuKeepRefreshing,
                QStringLiteral("Press yes to Stop refreshing. Press No to leave alone."),
                QStringLiteral("Press yes to Start Refreshing. Press No to leave alone."),
                [] { return true; });
}

void Form1::LogTime_Change() { intervalFromBox(LogTime, tmrLog); }

void Form1::RefreshTime_Change() { intervalFromBox(RefreshTime, tmrRefresh); }

void Form1::mnuReadLogInterval_Click() {
    intervalFromPrompt(QStringLiteral("Enter (Read) log interval in seconds"), nLogInterval,
                       tmrLog);
}

void Form1::mnuWriteLogInterval_Click() {
    intervalFromPrompt(QStringLiteral("Enter (Write) log interval in seconds"), nRefreshInterval,
                       tmrRefresh);
}

void Form1::tmrLog_Timer() {
    // While a message box of an earlier tick (or of a bulk action) is open, this tick is skipped.
    if (m_bulkBusy) return;
    QScopedValueRollback busy(m_bulkBusy, true);
    readAllRows(Reg1_i);
    QStringList fields;
    for (const Reg1* row : Reg1_i) fields << row->Value();
    const QString text = logline::line(logline::timeStamp(logline::now()), fields);
    try {
        logline::append(sLogFile, text.toLocal8Bit());
    } catch (const std::exception& e) {
        // The line is lost; the timer keeps running, so the next tick tries again.
        showFileFailure(sLogFile, e);
    }
}

// A refresh tick writes as Write All does.
void Form1::tmrRefresh_Timer() { mnuWriteAll_Click(); }
