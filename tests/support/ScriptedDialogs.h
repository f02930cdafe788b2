#pragma once
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"
#include "support/Installed.h"
#include "support/UnexpectedDialogs.h"

// Test double for the dialogs: records everything shown and answers from queues. A dialog with no
// scripted answer fails the running test with its text, as UnexpectedDialogs does (a message box
// needs no answer). Installs itself for its life and then puts back the dialogs installed before.
class ScriptedDialogs : public Dialogs {
  public:
    // A file dialog as it was asked for.
    struct FileShown {
        QString title;
        QString filter;  // "Description|pattern" pairs
        QString initialName;
        FileMode mode = FileMode::Open;
    };
    struct Shown {
        enum Kind { Message, YesNo, Input, File, Beep } kind;
        QString text;         // a box's message or prompt
        QString title;        // a box's caption as given (empty: the program's title)
        QString defaultText;  // input box
        FileShown file;       // file dialog
    };

    void message(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> fileDialog(FileMode mode, const QString& title, const QString& filter,
                                      const QString& initialName) override;
    void beep() override;

    // Scripted answers, taken in order.
    std::deque<bool> yesNoAnswers;
    std::deque<QString> inputAnswers;
    std::deque<std::optional<QString>> fileAnswers;  // nullopt = Cancel

    std::vector<Shown> shown;
    // The texts of the message boxes shown, in order.
    std::vector<QString> messages() const;
    int count(Shown::Kind kind) const;
    void clear() { shown.clear(); }

  private:
    UnexpectedDialogs m_unscripted;
    ScopedDialogs m_installed{*this};
};
