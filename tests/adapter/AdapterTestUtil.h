#pragma once
// Shared helpers of the adapter tests (header only; each test file is its own executable).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "adapter/frmUSB.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedPlatform.h"

// A scripted control plus a program folder of its own, so the error log can be read back.
class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        machine.folder = dir.path();
    }

    ControlScript& script() { return adapter.script(); }
    frmUSB& usb() { return adapter.usb(); }
    QString logPath() const { return QDir(dir.path()).filePath(QStringLiteral("CommErr.log")); }
    // The entries of the error log, oldest first; none when the file is missing.
    QStringList logLines() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Replies with `result` and leaves `outs` in the by-reference arguments.
    void reply(int dispId, AutomationValue result, std::map<int, AutomationValue> outs = {}) {
        ControlScript::Reply r;
        r.result = std::move(result);
        r.outs = std::move(outs);
        script().reply(dispId, std::move(r));
    }

    QTemporaryDir dir;
    ScriptedPlatform machine;
    ScriptedAdapter adapter;
};

inline AutomationValue w(int x) { return AutomationValue(std::int16_t(x)); }
inline AutomationValue l(int x) { return AutomationValue(std::int32_t(x)); }
