#include <gtest/gtest.h>

#include <QApplication>

#include "support/Installed.h"
#include "support/UnexpectedDialogs.h"

// Widgets need an application object; tests run without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Nothing shown waits for a user: a dialog a test did not script fails that test.
    UnexpectedDialogs unexpected;
    ScopedDialogs installed(unexpected);
    return RUN_ALL_TESTS();
}
