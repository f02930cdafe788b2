#pragma once
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"
#include "support/Installed.h"

// Test double for the dialogs: records everything shown and answers from queues. A dialog with no
// scripted answer fails the running test with its text (a message box needs no answer).
// Installs itself for its life and then puts back the dialogs installed before.
class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        enum Kind { Message, YesNo, Input, File, Beep } kind;
        QString text;   // message or prompt; file dialog: its title
        QString title;  // caption as given (empty: the program's title); file dialog: the filter
        QString extra;  // input box: default text; file dialog: the initial name
        FileMode mode = FileMode::Open;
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
    ScopedDialogs m_installed{*this};
};
