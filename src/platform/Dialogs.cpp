#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/ProgramInfo.h"
#include "platform/Services.h"

namespace {

QString captionOr(const QString& title) { return title.isEmpty() ? programTitle() : title; }

class QtDialogs final : public Dialogs {
  public:
    void message(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::NoIcon, captionOr(title), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
    bool askYesNo(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::NoIcon, captionOr(title), text,
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        bool ok = false;
        QString answer = QInputDialog::getText(QApplication::activeWindow(), captionOr(title),
                                               prompt, QLineEdit::Normal, defaultText, &ok);
        return ok ? answer : QString();
    }
    std::optional<QString> fileDialog(FileMode mode, const QString& title, const QString& filter,
                                      const QString& initialName) override {
        QFileDialog dialog(QApplication::activeWindow(), title, initialName, qtFileFilter(filter));
        // Qt's own dialog everywhere: a desktop's native one may refuse a name that does not
        // exist, or ask before a file is replaced.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The save dialog replaces a file without asking; the open dialog returns any name, and
        // a missing file is reported by whoever opens it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The file-type box shows each description as given ("Settings file(*.txt)"), without
        // the pattern Qt's form of the filter adds behind it; the pattern still chooses the files.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(mode == FileMode::Open ? QFileDialog::AcceptOpen
                                                    : QFileDialog::AcceptSave);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
        return chosen.first();
    }
    void beep() override { QApplication::beep(); }
};

}  // namespace

Dialogs& qtDialogs() {
    static QtDialogs d;
    return d;
}

Dialogs& dialogs() {
    Dialogs* installed = installedServices().dialogs;
    return installed ? *installed : qtDialogs();
}

QString qtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}
