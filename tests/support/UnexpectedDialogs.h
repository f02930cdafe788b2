#pragma once
#include <QString>
#include <optional>

#include "platform/Dialogs.h"

// The dialogs under every test (the test main installs them): a dialog no test scripted fails the
// running test at once with its text, where the Qt dialogs would wait for a user who is not there
// until the test runner gives up. Each answers as a user who closes it: No, the empty text,
// Cancel. A test that wants the Qt dialogs installs qtDialogs() for its own scope.
class UnexpectedDialogs : public Dialogs {
  public:
    void message(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> fileDialog(FileMode mode, const QString& title, const QString& filter,
                                      const QString& initialName) override;
    void beep() override;
};
