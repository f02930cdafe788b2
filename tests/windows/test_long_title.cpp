#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "registers/Reg1.h"
#include "registers/Reg2.h"
#include "registers/RegisterTestUtil.h"
#include "support/Form1Fixture.h"
#include "support/TestFiles.h"
#include "windows/Form2.h"
#include "windows/modSettings.h"

namespace {

// A definition file's title of 10 MB: a window built from it must start, answer a Read and
// repaint at once. A frame that lays out and paints the whole title shapes all of it each time,
// which takes seconds to minutes; the bounds leave room for a slow machine under the sanitizers.
constexpr qint64 kStartBoundMs = 10000;
constexpr qint64 kReadBoundMs = 3000;

QString tenMegabyteTitle() {
    const QString piece = QStringLiteral("Charge Option ");
    QString title;
    title.reserve(10 * 1024 * 1024);
    while (title.size() + piece.size() <= 10 * 1024 * 1024) title += piece;
    return title;
}

// Shows `w`, lets it paint, and gives the time taken since `clock` started.
qint64 shownAfter(QWidget& w, const QElapsedTimer& clock) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    return clock.elapsed();
}

// A click on `button` and the repaint of `w` after it, in milliseconds.
qint64 clickAndRepaint(QAbstractButton* button, QWidget& w) {
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    w.repaint();
    return clock.elapsed();
}

class LongTitle : public Form1Fixture {};

TEST_F(LongTitle, MainWindowStartsAndReadsAtOnce) {
    const QString title = tenMegabyteTitle();
    chip[0x12] = 0x1234;
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(
        load("\"" + title.toLatin1() + "\",&H12,,\"a|b\",1\n" + "\"Second\",&H14,,,1\n"));
    const qint64 startMs = shownAfter(*form, clock);

    const qint64 readMs = clickAndRepaint(readButton(row(0)), *form);

    EXPECT_EQ(row(0).Value(), "1234");
    regtest::expectTitleFits(frame(row(0)), title, row(0).Caption(), false);
    EXPECT_EQ(row(1).Caption(), "Second");
    EXPECT_LT(startMs, kStartBoundMs) << "start-up took " << startMs << " ms";
    EXPECT_LT(readMs, kReadBoundMs) << "a Read took " << readMs << " ms";
}

TEST_F(LongTitle, TestRegisterWindowStartsAndReadsAtOnce) {
    const QString title = tenMegabyteTitle();
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(
        writeBytes(dir.filePath("TestRegisters.txt"),
                   "\"" + title.toLatin1() + "\",&H01,,\"a|b\"\n\"Second\",&H02,,\"x\"\n"));
    machine.folder = dir.path();
    settings.nSMBAddr = 0x24;
    regtest::replyRead(adapter, 0, 0x00A5);

    QElapsedTimer clock;
    clock.start();
    Form2 window(adapter.link(), settings);
    window.Form_Load();
    const qint64 startMs = shownAfter(window, clock);
    ASSERT_EQ(columnsOf(window).size(), 2u);

    const qint64 readMs = clickAndRepaint(readButton(*columnOf(window, 0)), window);

    EXPECT_TRUE(dlg.shown.empty());
    EXPECT_EQ(columnOf(window, 0)->Value(), "A5");
    regtest::expectTitleFits(frame(*columnOf(window, 0)), title, columnOf(window, 0)->Caption(),
                             false);
    EXPECT_LT(startMs, kStartBoundMs) << "start-up took " << startMs << " ms";
    EXPECT_LT(readMs, kReadBoundMs) << "a Read took " << readMs << " ms";
}

}  // namespace
