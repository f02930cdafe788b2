// A settings import of any file into a main window of a few rows (offscreen, simulated adapter):
// rows take the file's lines in order and their bits show each line's word, the hex box keeping
// at most four characters of the line (or the word's own text when the bits changed); the import
// stops with a message naming the file at the first line that is no 16-bit word or when the file
// runs out, and the rows after it keep their values; no row's user value changes.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "FuzzSupport.h"
#include "adapter/AdapterLink.h"
#include "adapter/SimulatedAdapter.h"
#include "platform/ControlNames.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "registers/Reg1.h"
#include "support/Installed.h"
#include "support/RegisterControls.h"
#include "support/ScriptedPlatform.h"
#include "support/SilentDialogs.h"
#include "tools/AboutOpener.h"
#include "windows/Form1.h"
#include "windows/modSettings.h"

namespace {

struct Setup {
    QTemporaryDir dir;
    ScriptedPlatform machine;
    AdapterLink simulated{SimulatedAdapter::factory()};
    modSettings settings;
    AboutOpener about;
    SilentDialogs dialogs;
    ScopedDialogs installedDialogs{dialogs};
    std::unique_ptr<Form1> form;
    std::vector<Reg1*> rows;  // the window's rows, found by their names
    QAction* mnuImport = nullptr;
    QString importPath;
};

Setup* setup = nullptr;

// The file's lines as the import reads them: ended by CR LF, LF or a lone CR, nothing trimmed.
std::vector<QString> linesOf(const QByteArray& bytes) {
    std::vector<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(QString::fromLatin1(bytes.mid(start, i - start)));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(QString::fromLatin1(bytes.mid(start)));
    return lines;
}

std::optional<std::int16_t> wordOf(const QString& line) {
    try {
        return numtext::hexValRead(line);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// The word a row's bits show, or nothing while a bit is still grayed (never read or set).
std::optional<std::int16_t> bitsOf(const Reg1& row) {
    std::uint16_t word = 0;
    for (int i = 0; i < Reg1::kBits; ++i) {
        const BitButton::State s = bitButton(row, i)->state();
        if (s == BitButton::State::Grayed) return std::nullopt;
        if (s == BitButton::State::Set) word |= std::uint16_t(1u << i);
    }
    return static_cast<std::int16_t>(word);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    setup = new Setup;
    fuzz::check(setup->dir.isValid(), "no scratch folder");
    QFile registers(setup->dir.filePath(QStringLiteral("Registers.txt")));
    fuzz::check(registers.open(QIODevice::WriteOnly), "cannot write Registers.txt");
    registers.write(
        "Charge Current,&H14,Current,,1\r\n"
        "Charge Voltage,&H15,Voltage,RSVD|RSVD|RSVD|RSVD,1\r\n"
        "Status,&H16,Flags,,0\r\n"
        "Option,&H12,,,1\r\n");
    registers.close();
    setup->machine.folder = setup->dir.path();
    setup->form = std::make_unique<Form1>(setup->simulated, setup->settings, setup->about);
    setup->form->Form_Load();
    fuzz::check(setup->dialogs.messages.empty(), "the window did not start cleanly");
    while (auto* row =
               setup->form->findChild<Reg1*>(controlName("Reg1_i", int(setup->rows.size()))))
        setup->rows.push_back(row);
    fuzz::check(setup->rows.size() == 4, "the window has not four rows");
    setup->mnuImport = setup->form->findChild<QAction*>(QStringLiteral("mnuImport"));
    fuzz::check(setup->mnuImport != nullptr, "the window has no Import item");
    setup->importPath = setup->dir.filePath(QStringLiteral("import.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(setup->importPath);
        fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the file");
        fuzz::check(f.write(bytes) == bytes.size(), "cannot write the file");
    }
    const std::vector<Reg1*>& rows = setup->rows;
    std::vector<QString> valuesBefore, userValuesBefore;
    std::vector<std::optional<std::int16_t>> bitsBefore;
    for (const Reg1* row : rows) {
        valuesBefore.push_back(row->Value());
        userValuesBefore.push_back(row->UserValue());
        bitsBefore.push_back(bitsOf(*row));
    }

    setup->dialogs.messages.clear();
    setup->dialogs.fileAnswers = {setup->importPath};
    setup->mnuImport->trigger();

    // What the rows must show: the lines up to the first that is no word, that one cut to four
    // characters; a line whose word changes the row's bits, or whose first four characters spell
    // another word, leaves the word's own text.
    const std::vector<QString> lines = linesOf(bytes);
    bool stopped = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Reg1* row = rows[i];
        fuzz::check(row->UserValue() == userValuesBefore[i], "an import changed a user value");
        if (stopped) {
            fuzz::check(row->Value() == valuesBefore[i], "a row after the failure changed");
            continue;
        }
        if (i >= lines.size()) {
            fuzz::check(row->Value() == valuesBefore[i], "a row without a line changed");
            stopped = true;
            continue;
        }
        const auto word = wordOf(lines[i]);
        if (!word) {
            fuzz::check(row->Value() == lines[i].left(4), "a refused line is not on view");
            fuzz::check(bitsOf(*row) == bitsBefore[i], "a refused line changed the bits");
            stopped = true;
            continue;
        }
        fuzz::check(bitsOf(*row) == *word, "a row's bits do not show its line's word");
        // The box keeps four characters; when those spell another word than the whole line,
        // it shows the word instead.
        const QString cut = lines[i].left(4);
        const bool redrawn = bitsBefore[i] != *word || numtext::hexValRead(cut) != *word;
        fuzz::check(row->Value() == (redrawn ? numtext::hexValText(*word) : cut),
                    "a row does not show its line");
    }
    const auto& shown = setup->dialogs.messages;
    if (stopped) {
        fuzz::check(shown.size() == 1, "a failed import did not show one message");
        fuzz::check(shown[0].startsWith(setup->importPath + QStringLiteral(" : ")) &&
                        shown[0].size() > setup->importPath.size() + 3,
                    "the message does not name the file and the failure");
    } else {
        fuzz::check(shown.empty(), "a good import showed a message");
    }
    return 0;
}
