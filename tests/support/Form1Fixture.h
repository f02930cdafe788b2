#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "registers/Reg1.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"
#include "windows/Form1.h"

// `text` with "." written as the system's decimal separator and "," as its group separator, so
// that tables of typed numbers hold in any locale.
QString localNumber(const char* text);

// Scripted dialogs that run `duringMessage` once from inside the next message box, as a timer
// tick does while a box waits for OK.
class ReentrantDialogs : public ScriptedDialogs {
  public:
    std::function<void()> duringMessage;
    void message(const QString& text, const QString& title) override;
};

// A main window started from a "Registers.txt" of the test's own, in a temporary program folder,
// on a scripted adapter: start-up finds one free adapter and opens it; a register read answers
// from `chip` (command code -> word) and fails with `readFailure` for every other code; every
// other adapter operation succeeds.
class Form1Fixture : public ::testing::Test {
  protected:
    // Writes the file, runs start-up (which must show nothing) and forgets start-up's adapter
    // calls. Fails fatally, so call it under ASSERT_NO_FATAL_FAILURE.
    void load(const QByteArray& registers);
    void TearDown() override;

    Reg1& row(int i) { return *form->Reg1_i.at(i); }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ReentrantDialogs dlg;
    ScriptedAdapter adapter;
    std::map<int, std::int16_t> chip;
    std::int16_t readFailure = -7;
    std::unique_ptr<Form1> form;
};
