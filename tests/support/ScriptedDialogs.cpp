/*
 * Each dialog first appends its record to `shown`, then takes the front of its answer queue; an
 * empty queue hands the call to the unscripted dialogs. Message boxes and beeps are only recorded.
 */
#include "support/ScriptedDialogs.h"

void ScriptedDialogs::message(const QString& text, const QString& title) {
    shown.push_back({Shown::Message, text, title, {}, {}});
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& title) {
    shown.push_back({Shown::YesNo, text, title, {}, {}});
    // The record is appended first, so an unscripted question also appears in `shown`.
    if (yesNoAnswers.empty()) return m_unscripted.askYesNo(text, title);
    bool a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) {
    shown.push_back({Shown::Input, prompt, title, defaultText, {}});
    if (inputAnswers.empty()) return m_unscripted.inputBox(prompt, title, defaultText);
    QString a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::fileDialog(FileMode mode, const QString& title,
                                                   const QString& filter,
                                                   const QString& initialName) {
    shown.push_back({Shown::File, {}, {}, {}, {title, filter, initialName, mode}});
    if (fileAnswers.empty()) return m_unscripted.fileDialog(mode, title, filter, initialName);
    // Swapped out rather than copied: gcc takes a copied optional text for uninitialized.
    std::optional<QString> a;
    a.swap(fileAnswers.front());
    fileAnswers.pop_front();
    // A queued nullopt gives Cancel; otherwise a copy of the queued text is returned.
    if (!a) return std::nullopt;
    return *a;
}

void ScriptedDialogs::beep() { shown.push_back({Shown::Beep, {}, {}, {}, {}}); }

std::vector<QString> ScriptedDialogs::messages() const {
    std::vector<QString> out;
    for (const auto& s : shown)
        if (s.kind == Shown::Message) out.push_back(s.text);
    return out;
}

int ScriptedDialogs::count(Shown::Kind kind) const {
    int n = 0;
    // Each matching record adds 1, because the comparison's bool converts to 0 or 1.
    for (const auto& s : shown) n += s.kind == kind;
    return n;
}
