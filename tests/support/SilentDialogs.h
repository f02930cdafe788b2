#pragma once
// Header only, so that the fuzz targets and the benchmarks use it without the test libraries.
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

// Dialogs for a run without a user (fuzz targets, benchmarks, a test that only installs them):
// nothing is shown and nothing fails. Every dialog is noted in `shown` with its text (a message, a
// question, a prompt, a file dialog's title, "beep"), a message box's text also in `messages`.
// Yes/No answers `yes` (No unless set), an input box gives the empty text as Cancel does, a file
// dialog takes the next of `fileAnswers` (nullopt or none left: Cancel).
class SilentDialogs : public Dialogs {
  public:
    bool yes = false;
    std::deque<std::optional<QString>> fileAnswers;

    std::vector<QString> shown;
    std::vector<QString> messages;
    void clear() {
        shown.clear();
        messages.clear();
    }

    void message(const QString& text, const QString&) override {
        shown.push_back(text);
        messages.push_back(text);
    }
    bool askYesNo(const QString& text, const QString&) override {
        shown.push_back(text);
        return yes;
    }
    QString inputBox(const QString& prompt, const QString&, const QString&) override {
        shown.push_back(prompt);
        return QString();
    }
    std::optional<QString> fileDialog(FileMode, const QString& title, const QString&,
                                      const QString&) override {
        shown.push_back(title);
        // Swapped out rather than copied: gcc takes a copied optional text for uninitialized.
        std::optional<QString> answer;
        if (fileAnswers.empty()) return answer;
        answer.swap(fileAnswers.front());
        fileAnswers.pop_front();
        return answer;
    }
    void beep() override { shown.push_back(QStringLiteral("beep")); }
};
