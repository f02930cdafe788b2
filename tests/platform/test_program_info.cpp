/*
 * Checks that programinfo's folder, executable name and joined paths follow the running test
 * binary, and that a ScriptedPlatform takes over those values and the platform's sleep only while
 * it lives. Each test builds its ScriptedPlatform inside a block, so the checks after the block
 * show that the real values are used again once it has gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "platform/PlatformServices.h"
#include "platform/ProgramInfo.h"
#include "support/ScriptedPlatform.h"

using namespace programinfo;

TEST(ProgramInfo, RealFolderAndNameAreThoseOfTheRunningFile) {
    // The real folder is the one Qt reports for the running binary; the isEmpty check keeps the
    // comparison from passing with two empty strings.
    EXPECT_EQ(folder(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(folder().isEmpty());
    // This test runs as the file "test_program_info", which has no extension here.
    EXPECT_EQ(executableName(), QStringLiteral("test_program_info"));
    EXPECT_EQ(pathInFolder(QStringLiteral("Registers.txt")),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Registers.txt"));
}

TEST(ProgramInfo, InstalledServicesApplyAndTheRealValuesComeBackAfterThem) {
    {
        // While machine lives, folder() and executableName() give its fields instead of the
        // running file's; they are set after construction and still take effect.
        ScriptedPlatform machine;
        machine.folder = QStringLiteral("/opt/tz");
        machine.executable = QStringLiteral("tz58306");
        EXPECT_EQ(folder(), QStringLiteral("/opt/tz"));
        EXPECT_EQ(executableName(), QStringLiteral("tz58306"));
    }
    EXPECT_EQ(folder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(executableName(), QStringLiteral("test_program_info"));
}

TEST(ProgramInfo, PathInFolderPutsExactlyOneSeparator) {
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {
        {"/", "/tz58306.ini"},  // the root already ends in a separator
        {"/opt/tz", "/opt/tz/tz58306.ini"},
        {"/opt/tz/", "/opt/tz/tz58306.ini"},
    };
    // One ScriptedPlatform serves every case, and a new folder set between calls shows up in the
    // next pathInFolder result.
    ScriptedPlatform machine;
    for (const auto& c : cases) {
        machine.folder = QString::fromLatin1(c.folder);
        EXPECT_EQ(pathInFolder(QStringLiteral("tz58306.ini")), QString::fromLatin1(c.path))
            << c.folder;
    }
}

TEST(PlatformSleep, InstalledSleeperReceivesTheCallAndTheRealSleepComesBackAfterIt) {
    std::vector<int> calls;
    {
        ScriptedPlatform machine;
        // The sleeper only records the count, so these calls return at once and the test can check
        // the exact values passed, 0 included.
        machine.sleeper = [&](int ms) { calls.push_back(ms); };
        platform().sleep(150);
        platform().sleep(0);
        EXPECT_EQ(calls, (std::vector<int>{150, 0}));
    }
    QElapsedTimer t;
    t.start();
    platform().sleep(30);
    // 29 rather than 30 leaves one millisecond for how the elapsed time is rounded.
    EXPECT_GE(t.elapsed(), 29);
    // After the block the real sleep runs, and it no longer reaches the recorded sleeper, so the
    // count stays at the two calls made inside.
    EXPECT_EQ(calls.size(), 2u);
    // A negative count returns at once instead of waiting for an unsigned-wrapped count.
    t.restart();
    platform().sleep(-5);
    EXPECT_LT(t.elapsed(), 1000);
}
