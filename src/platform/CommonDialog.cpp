/*
 * Opens the file dialog at the name chosen last, and keeps any newly chosen name for the next
 * call.
 */
#include "platform/CommonDialog.h"

std::optional<QString> CommonDialog::show(Dialogs::FileMode mode, const QString& title,
                                          const QString& filter) {
    std::optional<QString> chosen = dialogs().fileDialog(mode, title, filter, m_fileName);
    if (chosen) m_fileName = *chosen;
    return chosen;
}
