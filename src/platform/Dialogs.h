#pragma once
#include <QString>
#include <optional>

// Everything that asks or tells the user goes through this interface, so tests can script the
// answers and read what was shown. The Qt implementation is the program's default.
class Dialogs {
  public:
    enum class FileMode { Open, Save };

    virtual ~Dialogs() = default;
    // OK box without icon; an empty title means the program's title.
    virtual void message(const QString& text, const QString& title = QString()) = 0;
    // Yes/No box, Yes the default button; returns true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = QString()) = 0;
    // Input box; returns the empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title = QString(),
                             const QString& defaultText = QString()) = 0;
    // Common file dialog. `filter` is in "Description|pattern" pairs ("Log file(*.txt)|*.txt");
    // `initialName` is the name chosen last. Returns nothing when the user cancels.
    virtual std::optional<QString> fileDialog(FileMode mode, const QString& title,
                                              const QString& filter,
                                              const QString& initialName) = 0;
    virtual void beep() = 0;
};

// The dialogs in use: the installed ones (platform/Services.h), or the Qt implementation while
// none are.
Dialogs& dialogs();
// The Qt implementation.
Dialogs& qtDialogs();

// "Log file(*.txt)|*.txt" -> "Log file(*.txt) (*.txt)", the form Qt's file dialog takes; the
// dialog shows only the description of each, "Log file(*.txt)".
QString qtFileFilter(const QString& pipeFilter);
