// Settings file export and import, and the SMBus address prompt, of the main window.
#include <QFile>
#include <QStringList>
#include <exception>

#include "platform/CommonDialog.h"
#include "platform/Dialogs.h"
#include "platform/NumericText.h"
#include "platform/PlainFile.h"
#include "platform/ShownFailure.h"
#include "platform/Word16.h"
#include "registers/Reg1.h"
#include "windows/Form1.h"
#include "windows/SettingsFile.h"
#include "windows/modSettings.h"

namespace {
const QString kBrowseTitle = QStringLiteral("Select File...");
const QString kSettingsFilter = QStringLiteral("Settings file(*.txt)|*.txt");
}  // namespace

std::optional<QString> Form1::BrowseFile(bool bOpen) {
    auto name = CommonDialog1->show(bOpen ? Dialogs::FileMode::Open : Dialogs::FileMode::Save,
                                    kBrowseTitle, kSettingsFilter);
    // Cancel and an empty name both give no path, so callers go on only with a chosen file.
    if (!name || name->isEmpty()) return std::nullopt;
    return name;
}

void Form1::mnuExport_Click() {
    const auto path = BrowseFile(false);
    if (!path) return;
    QStringList values;
    // One value per row in row order; import hands the file's lines back to the rows in the same
    // order.
    for (const Reg1* row : Reg1_i) values << row->Value();
    try {
        settingsfile::save(*path, values);
    } catch (const std::exception& e) {
        showFileFailure(*path, e);
    }
}

void Form1::mnuImport_Click() {
    const auto path = BrowseFile(true);
    if (!path) return;
    // A failure in opening or in any line stops the import and reports it under the file's path.
    try {
        QFile file;
        plainfile::openToRead(file, *path);
        settingsfile::LineReader lines(file);
        // Rows already set keep their new values when a later line fails.
        for (Reg1* row : Reg1_i) row->setValue(lines.next());
    } catch (const std::exception& e) {
        showFileFailure(*path, e);
    }
}

void Form1::mnuSMBAddr_Click() {
    // The cast to unsigned shows a negative address as its 16-bit pattern rather than with a minus
    // sign.
    const QString defaultText =
        QStringLiteral("0x") +
        QString::number(static_cast<std::uint16_t>(m_settings.nSMBAddr), 16).toUpper();
    QString answer =
        dialogs().inputBox(QStringLiteral("Enter SMB address in hex units. Example 0x12"),
                           QStringLiteral("SMB address"), defaultText);
    // Both spellings of the hex prefix become &h before the text is parsed as a number.
    answer.replace(QStringLiteral("0x"), QStringLiteral("&h"), Qt::CaseSensitive);
    answer.replace(QStringLiteral("0X"), QStringLiteral("&h"), Qt::CaseSensitive);
    const double number = numtext::leadingNumber(answer);
    // Cancel, no number, zero and negatives leave the address unchanged.
    if (!(number > 0)) return;
    const double rounded = numtext::roundHalfEven(number);
    // Rounded half to even, e.g. 2.5 becomes 2; a value above word16::kMax is dropped, not
    // wrapped.
    if (rounded <= word16::kMax) m_settings.nSMBAddr = static_cast<std::int16_t>(rounded);
}
