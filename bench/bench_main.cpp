// Start-up, Read All and the log tick of the main window on the simulated adapter, offscreen.
// Every benchmark reports its time per register row in the counter "per_row".
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "platform/ControlNames.h"
#include "platform/Dialogs.h"
#include "platform/WindowTimer.h"
#include "registers/Reg1.h"
#include "support/Installed.h"
#include "support/ScriptedPlatform.h"
#include "support/SilentDialogs.h"
#include "tools/AboutOpener.h"
#include "windows/Form1.h"
#include "windows/modSettings.h"

namespace {

// Shows nothing and notes what would have been shown: a benchmark whose run shows a box measured
// an error path, not the one it names. Set-up steps may script a Yes and a file.
SilentDialogs& silentDialogs() {
    static SilentDialogs d;
    return d;
}

// The simulated adapter of the whole run, as the program has it, on a board the benchmarks set.
const std::shared_ptr<SimulatedBoard>& board() {
    static const auto b = std::make_shared<SimulatedBoard>();
    return b;
}

AdapterLink& simulated() {
    static AdapterLink link(SimulatedAdapter::factory(board()));
    return link;
}

modSettings& settings() {
    static modSettings s;
    return s;
}

AboutOpener& about() {
    static AboutOpener opener;
    return opener;
}

// A program folder with a "Registers.txt" of `rows` records at command codes 0, 1, ... (counted
// again from 0 after 255, the last code a row can send): a
// quarter each of "Current", "Voltage", another type and no type, half of them writable, some
// bits reserved, and a comment every sixteen records.
class ProgramFolder {
  public:
    explicit ProgramFolder(int rows) {
        QByteArray text;
        for (int i = 0; i < rows; ++i) {
            if (i % 16 == 0) text += "#,comment,,,\r\n";
            static const char* const types[] = {"Current", "Voltage", "Flags", ""};
            QByteArray bits;
            for (int b = 0; b < 16; ++b) {
                if (b) bits += '|';
                bits += (b + i) % 5 == 0 ? QByteArray("RSVD") : "Bit " + QByteArray::number(b);
            }
            text += "Register " + QByteArray::number(i) + "," + QByteArray::number(i % 256) + "," +
                    types[i % 4] + ",\"" + bits + "\"," + (i % 2 ? "1" : "0") + "\r\n";
        }
        QFile f(m_dir.filePath(QStringLiteral("Registers.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        f.close();
        m_machine.folder = m_dir.path();
    }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
    ScriptedPlatform m_machine;
};

// Gives the chip a different word in every register on each call, so that every read redraws
// all sixteen bits of its row and changes the user value of a typed row.
void changeChipWords(int rows, std::int64_t round) {
    auto& regs = board()->registers;
    const std::uint16_t mask = round % 2 ? 0xFFFF : 0x0000;
    for (int i = 0; i < rows; ++i)
        regs[i] = static_cast<std::int16_t>(mask ^ std::uint16_t(0x1234 + 97 * i));
}

// The window's rows and controls, found by the names the window gives them.
std::vector<Reg1*> rowsOf(const Form1& form) {
    std::vector<Reg1*> rows;
    while (auto* row = form.findChild<Reg1*>(controlName("Reg1_i", int(rows.size()))))
        rows.push_back(row);
    return rows;
}

template <typename T>
T* control(const Form1& form, const char* name) {
    T* c = form.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("the main window has no control %s", name);
    return c;
}

// A loaded, shown main window on the simulated adapter, closed again at the end.
class LoadedForm {
  public:
    explicit LoadedForm(int rows) : folder(rows) {
        silentDialogs().clear();
        form = std::make_unique<Form1>(simulated(), settings(), about());
        form->Form_Load();
        form->show();
        QApplication::processEvents();
        readAll = control<QAction>(*form, "mnuReadAll");
    }
    ~LoadedForm() {
        form->close();
        form.reset();
        QApplication::processEvents();
    }
    ProgramFolder folder;
    std::unique_ptr<Form1> form;
    QAction* readAll = nullptr;
};

void perRow(benchmark::State& state, int rows) {
    state.counters["per_row"] =
        benchmark::Counter(double(rows) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool failedOnDialog(benchmark::State& state) {
    if (silentDialogs().shown.empty()) return false;
    state.SkipWithError(
        ("a dialog was shown: " + silentDialogs().shown.back().toStdString()).c_str());
    return true;
}

// Start-up as the user meets it: the window made, Form_Load (register file, INI, rows, adapter
// opened), the window shown and painted once.
void BM_StartUp(benchmark::State& state) {
    const int rows = int(state.range(0));
    ProgramFolder folder(rows);
    silentDialogs().clear();
    for (auto _ : state) {
        auto form = std::make_unique<Form1>(simulated(), settings(), about());
        form->Form_Load();
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (int(rowsOf(*form).size()) != rows) state.SkipWithError("wrong number of rows");
        form->close();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (failedOnDialog(state)) return;
    perRow(state, rows);
}

// Read All: each row reads its word with the hourglass up, shows it as hex text, redraws its
// sixteen bits, raises ReadCompleted, and a typed row gets its user value.
// The repaint that follows is timed apart, in the counter "repaint_us": only the rows in view are
// painted, but every row asks for its repaint.
void BM_ReadAll(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int rows = int(state.range(0));
    LoadedForm loaded(rows);
    std::int64_t round = 0;
    double repaint = 0;
    for (auto _ : state) {
        changeChipWords(rows, ++round);
        loaded.readAll->trigger();
        state.PauseTiming();
        const auto before = Clock::now();
        QApplication::processEvents();
        repaint += std::chrono::duration<double>(Clock::now() - before).count();
        state.ResumeTiming();
    }
    if (failedOnDialog(state)) return;
    state.counters["repaint_us"] = repaint * 1e6 / double(state.iterations());
    const std::int16_t expected = board()->registers[rows - 1];
    if (rowsOf(*loaded.form).back()->Value() !=
        QString::number(std::uint16_t(expected), 16).toUpper())
        state.SkipWithError("the last row does not show the chip's word");
    perRow(state, rows);
}

// The same number of bare adapter reads, at the rows' command codes and the program's address:
// what Read All costs without the rows.
void BM_BareReadWord(benchmark::State& state) {
    const int rows = int(state.range(0));
    LoadedForm loaded(rows);
    std::int64_t round = 0;
    std::int64_t failures = 0;
    for (auto _ : state) {
        changeChipWords(rows, ++round);
        for (int i = 0; i < rows; ++i) {
            std::int16_t word = 0;
            std::int16_t target = settings().nSMBAddr;
            if (simulated().usb().ReadSMBusWord_(std::uint8_t(i), word, target) != 0) ++failures;
            benchmark::DoNotOptimize(word);
        }
    }
    if (failures) state.SkipWithError("a bare read failed");
    if (failedOnDialog(state)) return;
    perRow(state, rows);
}

// One log tick: Read All, then the time stamp, the line and its append to the log file. Each
// iteration also times a plain Read All under the same conditions just before the tick; the
// counter "beyond_read_all_us" is the tick's own work, the mean of the paired differences.
void BM_LogTick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int rows = int(state.range(0));
    LoadedForm loaded(rows);
    // Logging started as the user starts it, into a file of the run's folder; its timer never
    // ticks by itself (interval 0), each tick below is the timer's signal.
    const QString logPath = loaded.folder.filePath(QStringLiteral("log.txt"));
    silentDialogs().yes = true;
    silentDialogs().fileAnswers = {logPath};
    control<QCheckBox>(*loaded.form, "Log")->click();
    silentDialogs().yes = false;
    silentDialogs().fileAnswers.clear();
    silentDialogs().clear();
    control<QLineEdit>(*loaded.form, "LogTime")->setText(QStringLiteral("0"));
    WindowTimer* tmrLog = control<WindowTimer>(*loaded.form, "tmrLog");
    if (!tmrLog->isEnabled()) state.SkipWithError("logging did not start");
    std::int64_t round = 0;
    double beyond = 0;
    for (auto _ : state) {
        // Both see words they do not show yet, so both redraw every bit.
        changeChipWords(rows, ++round);
        const auto a = Clock::now();
        loaded.readAll->trigger();
        const auto b = Clock::now();
        QApplication::processEvents();
        changeChipWords(rows, ++round);
        const auto c = Clock::now();
        emit tmrLog->Timer();
        const auto d = Clock::now();
        QApplication::processEvents();
        const double tick = std::chrono::duration<double>(d - c).count();
        beyond += tick - std::chrono::duration<double>(b - a).count();
        state.SetIterationTime(tick);
    }
    if (failedOnDialog(state)) return;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly) || log.readAll().count("\r\n") != state.iterations())
        state.SkipWithError("not one log line per tick");
    perRow(state, rows);
    state.counters["beyond_read_all_us"] = beyond * 1e6 / double(state.iterations());
}

// Closing the window: its unload (the adapter closed) and its destruction with every row, as the
// program's main window is deleted once closed. Start-up is not timed.
void BM_Close(benchmark::State& state) {
    const int rows = int(state.range(0));
    ProgramFolder folder(rows);
    silentDialogs().clear();
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form1>(simulated(), settings(), about());
        form->Form_Load();
        form->show();
        QApplication::processEvents();
        if (int(rowsOf(*form).size()) != rows) state.SkipWithError("wrong number of rows");
        // What the events just handled posted in turn: a running program has long handled it
        // when the user closes the window.
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        form->close();
        form.reset();
        QApplication::processEvents();
    }
    if (failedOnDialog(state)) return;
    perRow(state, rows);
}

BENCHMARK(BM_StartUp)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReadWord)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Close)->Arg(256)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogTick)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The offscreen platform warns on every window shown; that says nothing about the program.
QtMessageHandler previousHandler = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints"))) return;
    if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietOffscreen);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    {
        ScopedDialogs silent(silentDialogs());
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
