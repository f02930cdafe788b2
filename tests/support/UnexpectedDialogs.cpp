/*
 * Each override adds a non-fatal gtest failure that names the dialog and quotes its text, then
 * returns what a user who closes it would give (false, an empty string or no file), so the test
 * runs on and reports every unscripted dialog.
 */
#include "support/UnexpectedDialogs.h"

#include <gtest/gtest.h>

void UnexpectedDialogs::message(const QString& text, const QString&) {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
}

bool UnexpectedDialogs::askYesNo(const QString& text, const QString&) {
    ADD_FAILURE() << "unexpected Yes/No box: " << text.toStdString();
    return false;
}

QString UnexpectedDialogs::inputBox(const QString& prompt, const QString&, const QString&) {
    ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
    return QString();
}

std::optional<QString> UnexpectedDialogs::fileDialog(FileMode, const QString& title, const QString&,
                                                     const QString&) {
    ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
    return std::nullopt;
}

void UnexpectedDialogs::beep() { ADD_FAILURE() << "unexpected beep"; }
