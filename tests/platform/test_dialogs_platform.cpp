#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Hourglass.h"
#include "support/Installed.h"
#include "support/ScriptedPlatform.h"
#include "support/SilentDialogs.h"
#include "support/TestFiles.h"
#include "support/UnexpectedDialogs.h"

TEST(QtFileFilter, PipePairsBecomeQtFilters) {
    const struct {
        const char* pipe;
        const char* qt;
    } cases[] = {
        {"Log file(*.txt)|*.txt", "Log file(*.txt) (*.txt)"},
        {"Settings file(*.txt)|*.txt", "Settings file(*.txt) (*.txt)"},
        {"Text|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
        {"Logs|*.txt;*.log", "Logs (*.txt *.log)"},
        {"Text|*.txt|Dangling", "Text (*.txt)"},  // a description without a pattern is dropped
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFileFilter(QString::fromLatin1(c.pipe)), QString::fromLatin1(c.qt)) << c.pipe;
}

namespace {

// Cursor shape the application shows now; ArrowCursor when nothing overrides it.
Qt::CursorShape pointer() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

int overrideDepth() {
    // Pops every override to count them, then puts them back in the same order.
    std::vector<Qt::CursorShape> shapes;
    while (QGuiApplication::overrideCursor()) {
        shapes.push_back(QGuiApplication::overrideCursor()->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
    return static_cast<int>(shapes.size());
}

}  // namespace

TEST(Hourglass, ShowsWaitAndPutsBackThePointerFoundBefore) {
    ASSERT_EQ(overrideDepth(), 0);
    {
        Hourglass h;
        EXPECT_EQ(pointer(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideDepth(), 0);

    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        Hourglass outer;
        {
            Hourglass inner;  // a read inside a loop of reads
            EXPECT_EQ(pointer(), Qt::WaitCursor);
        }
        EXPECT_EQ(pointer(), Qt::WaitCursor);
    }
    EXPECT_EQ(pointer(), Qt::CrossCursor);
    EXPECT_EQ(overrideDepth(), 1);
    QGuiApplication::restoreOverrideCursor();
}

TEST(Hourglass, RestoresThePointerWhenAFailurePassesThrough) {
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    bool caught = false;
    try {
        Hourglass h;
        EXPECT_EQ(pointer(), Qt::WaitCursor);
        throw std::runtime_error("adapter gone");
    } catch (const std::runtime_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(pointer(), Qt::CrossCursor);
    EXPECT_EQ(overrideDepth(), 1);
    QGuiApplication::restoreOverrideCursor();
}

namespace {

// Closes a box of another kind than expected, so that the test fails instead of hanging.
void closeUnexpected(QWidget* w) {
    ADD_FAILURE() << "unexpected modal window " << w->metaObject()->className();
    w->close();
}

// Runs `handle` on the modal box that the next call opens.
void pollForModal(std::function<void(QWidget*)> handle) {
    if (QWidget* w = QApplication::activeModalWidget()) {
        handle(w);
        return;
    }
    QTimer::singleShot(5, [handle] { pollForModal(handle); });
}

void onNextModal(std::function<void(QWidget*)> handle) {
    QTimer::singleShot(0, [handle] { pollForModal(handle); });
}

}  // namespace

// Under every test stand dialogs that fail it at once with the dialog's text, answering as a user
// who closes it; the Qt dialogs would wait for a user until the test runner gives up.
TEST(Dialogs, AnUnscriptedDialogFailsTheTestAtOnceWithItsText) {
    // With the Qt dialogs in their place, the first box below would hang this test.
    ASSERT_NE(dynamic_cast<UnexpectedDialogs*>(&dialogs()), nullptr) << "no dialogs under the test";
    EXPECT_NONFATAL_FAILURE(dialogs().message(QStringLiteral("Read ERROR 1002"), QString()),
                            "unexpected message box: Read ERROR 1002");
    bool yes = true;
    EXPECT_NONFATAL_FAILURE(
        yes = dialogs().askYesNo(QStringLiteral("Press yes to Start Logging."), QString()),
        "unexpected Yes/No box: Press yes to Start Logging.");
    EXPECT_FALSE(yes);
    QString typed = QStringLiteral("old");
    EXPECT_NONFATAL_FAILURE(
        typed = dialogs().inputBox(QStringLiteral("Enter SMB address"), QString(), QString()),
        "unexpected input box: Enter SMB address");
    EXPECT_EQ(typed, QString());
    std::optional<QString> chosen = QStringLiteral("old");
    EXPECT_NONFATAL_FAILURE(
        chosen = dialogs().fileDialog(Dialogs::FileMode::Save, QStringLiteral("Select Log File..."),
                                      QStringLiteral("Log file(*.txt)|*.txt"), QString()),
        "unexpected file dialog: Select Log File...");
    EXPECT_FALSE(chosen.has_value());
    EXPECT_NONFATAL_FAILURE(dialogs().beep(), "unexpected beep");
}

TEST(Dialogs, InstalledDialogsReplaceTheQtOnesUntilRemoved) {
    ScopedDialogs real(qtDialogs());
    Dialogs& qt = dialogs();
    SilentDialogs scripted;
    {
        ScopedDialogs installed(scripted);
        EXPECT_EQ(&dialogs(), &scripted);
    }
    EXPECT_EQ(&dialogs(), &qt);
}

TEST(Dialogs, EachScopedInstallerPutsBackOnlyItsOwnService) {
    ScopedDialogs real(qtDialogs());
    Dialogs& qt = dialogs();
    PlatformServices& system = platform();
    SilentDialogs scripted;
    auto installedDialogs = std::make_unique<ScopedDialogs>(scripted);
    auto machine = std::make_unique<ScriptedPlatform>();
    // Ended before the platform double installed after it: the double stays.
    installedDialogs.reset();
    EXPECT_EQ(&dialogs(), &qt);
    EXPECT_EQ(&platform(), machine.get());
    machine.reset();
    EXPECT_EQ(&platform(), &system);
    EXPECT_EQ(&dialogs(), &qt);
}

TEST(Dialogs, QtMessageBoxHasTheProgramTitleOrItsOwnAndNoIcon) {
    ScopedDialogs real(qtDialogs());
    const struct {
        QString title, caption;
    } cases[] = {{QString(), QStringLiteral("tz58306")},
                 {QStringLiteral("Logging"), QStringLiteral("Logging")}};
    for (const auto& c : cases) {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::Warning;
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return closeUnexpected(w);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        dialogs().message(QStringLiteral("Read ERROR -1"), c.title);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, QStringLiteral("Read ERROR -1"));
        EXPECT_EQ(icon, QMessageBox::NoIcon);
    }
}

TEST(Dialogs, QtYesNoBoxDefaultsToYesAndReportsTheAnswer) {
    ScopedDialogs real(qtDialogs());
    for (bool yes : {true, false}) {
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return closeUnexpected(w);
            defaultButton = box->standardButton(box->defaultButton());
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(dialogs().askYesNo(QStringLiteral("Press yes to Start Logging."),
                                     QStringLiteral("Logging")),
                  yes);
        EXPECT_EQ(defaultButton, QMessageBox::Yes);
    }
}

TEST(Dialogs, QtInputBoxGivesTheTextOnOkAndEmptyTextOnCancel) {
    ScopedDialogs real(qtDialogs());
    for (bool ok : {true, false}) {
        QString shownDefault, caption;
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            if (!box) return closeUnexpected(w);
            shownDefault = box->textValue();
            caption = box->windowTitle();
            box->setTextValue(QStringLiteral("0x12"));
            ok ? box->accept() : box->reject();
        });
        const QString answer = dialogs().inputBox(QStringLiteral("Enter SMB address"), QString(),
                                                  QStringLiteral("0x24"));
        EXPECT_EQ(answer, ok ? QStringLiteral("0x12") : QString());
        EXPECT_EQ(shownDefault, QStringLiteral("0x24"));
        EXPECT_EQ(caption, QStringLiteral("tz58306"));
    }
}

namespace {

// What a user saw in the next file dialog: its caption and filters, and the texts of any boxes
// that came up after they typed a name and pressed Enter.
struct FileDialogVisit {
    QString title;
    QStringList filters;
    QStringList boxes;
    bool stayedOpen = false;
};

QWidget* visibleTopLevel(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className)) return w;
    return nullptr;
}

// Runs `show` while a user types `name` into the file dialog it opens and presses Enter. A box
// that comes up is read and closed, and a dialog still open after that is cancelled, so that a
// wrong dialog fails the test instead of hanging it.
template <typename Show>
FileDialogVisit visitFileDialog(const QString& name, Show show) {
    FileDialogVisit visit;
    bool typed = false;
    // Two timers: a timer does not fire again while its own handler runs, and the box comes up
    // inside the handler that presses Enter.
    QTimer boxPoll, dialogPoll;
    QObject::connect(&boxPoll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(visibleTopLevel("QMessageBox"))) {
            visit.boxes << box->text();
            box->reject();
        }
    });
    QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(visibleTopLevel("QFileDialog"));
        if (!dialog || typed) return;
        typed = true;
        visit.title = dialog->windowTitle();
        visit.filters = dialog->nameFilters();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the file dialog has no file-name box";
            dialog->reject();
            return;
        }
        // As a user: the dialog active and its name box in focus, which the dialog's own
        // matching of typed names relies on.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "the file dialog is not active";
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {
            visit.stayedOpen = true;
            dialog->reject();
        }
    });
    boxPoll.start(10);
    dialogPoll.start(10);
    show();
    boxPoll.stop();
    dialogPoll.stop();
    EXPECT_TRUE(typed) << "no file dialog came up";
    return visit;
}

}  // namespace

TEST(Dialogs, QtFileDialogReturnsTheTypedNameWithoutAQuestion) {
    ScopedDialogs real(qtDialogs());
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("settings.txt"));
    ASSERT_NO_FATAL_FAILURE(writeBytes(existing, "1234\r\n"));
    const struct {
        const char* name;
        Dialogs::FileMode mode;
        QString typed;
        QString expected;
    } cases[] = {
        // Open returns a name that does not exist: opening it is what fails.
        {"open, no such file", Dialogs::FileMode::Open, QStringLiteral("missing.txt"),
         dir.filePath(QStringLiteral("missing.txt"))},
        {"open, existing file", Dialogs::FileMode::Open, QStringLiteral("settings.txt"), existing},
        // Save replaces an existing file without asking first.
        {"save, existing file", Dialogs::FileMode::Save, QStringLiteral("settings.txt"), existing},
        {"save, new file", Dialogs::FileMode::Save, QStringLiteral("new.txt"),
         dir.filePath(QStringLiteral("new.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> chosen;
        // The folder comes from the name chosen last.
        const FileDialogVisit visit = visitFileDialog(c.typed, [&] {
            chosen = dialogs().fileDialog(c.mode, QStringLiteral("Select File..."),
                                          QStringLiteral("Settings file(*.txt)|*.txt"),
                                          dir.filePath(QStringLiteral("old.txt")));
        });
        EXPECT_TRUE(visit.boxes.isEmpty()) << visit.boxes.join(u'|').toStdString();
        EXPECT_FALSE(visit.stayedOpen);
        EXPECT_EQ(QDir::cleanPath(chosen.value_or(QStringLiteral("(cancelled)"))).toStdString(),
                  QDir::cleanPath(c.expected).toStdString());
        EXPECT_EQ(visit.title, QStringLiteral("Select File..."));
        EXPECT_EQ(visit.filters, QStringList{QStringLiteral("Settings file(*.txt) (*.txt)")});
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("1234\r\n")) << "the dialog itself writes nothing";
}

TEST(Dialogs, QtFileDialogCancelReturnsNothing) {
    ScopedDialogs real(qtDialogs());
    onNextModal([](QWidget* w) { w->close(); });
    const std::optional<QString> chosen =
        dialogs().fileDialog(Dialogs::FileMode::Save, QStringLiteral("Select Log File..."),
                             QStringLiteral("Log file(*.txt)|*.txt"), QString());
    EXPECT_FALSE(chosen.has_value());
}

namespace {

// What the next file dialog showed: the items of its file-type box and the names it listed in
// the folder it opened in, once that folder was read.
struct FileTypesSeen {
    QStringList types;
    QStringList listed;
};

template <typename Show>
FileTypesSeen fileTypesShown(Show show) {
    FileTypesSeen seen;
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return closeUnexpected(w);
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i) seen.types << combo->itemText(i);
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model) {
            ADD_FAILURE() << "the file dialog has no file list";
            return dialog->reject();
        }
        const QModelIndex folder = model->index(dialog->directory().absolutePath());
        // The folder is read in the background; the test files are there once it is.
        if (!QTest::qWaitFor([&] { return model->rowCount(folder) > 0; }, 5000))
            ADD_FAILURE() << "the folder was not read";
        QTest::qWait(50);
        for (int r = 0; r < model->rowCount(folder); ++r)
            seen.listed << model->index(r, 0, folder).data().toString();
        seen.listed.sort();
        dialog->reject();
    });
    show();
    return seen;
}

}  // namespace

// The file-type box shows each description as the program gives it, and the pattern beside it
// still decides which files are listed.
TEST(Dialogs, QtFileDialogShowsTheFileTypeAsGivenAndListsItsFilesOnly) {
    ScopedDialogs real(qtDialogs());
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.log", "c.TXT"})
        ASSERT_NO_FATAL_FAILURE(writeBytes(dir.filePath(QString::fromLatin1(name)), "1\r\n"));
    const struct {
        const char* filter;
        QStringList types;
        QStringList listed;  // with the first type chosen
    } cases[] = {
        {"Settings file(*.txt)|*.txt", {"Settings file(*.txt)"}, {"a.txt", "c.TXT"}},
        {"Log file(*.txt)|*.txt", {"Log file(*.txt)"}, {"a.txt", "c.TXT"}},
        {"Logs|*.log|All files|*.*", {"Logs", "All files"}, {"b.log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        for (auto mode : {Dialogs::FileMode::Open, Dialogs::FileMode::Save}) {
            const FileTypesSeen seen = fileTypesShown([&] {
                dialogs().fileDialog(mode, QStringLiteral("Select File..."),
                                     QString::fromLatin1(c.filter),
                                     dir.filePath(QStringLiteral("old.txt")));
            });
            EXPECT_EQ(seen.types.join(u'|').toStdString(), c.types.join(u'|').toStdString());
            EXPECT_EQ(seen.listed.join(u'|').toStdString(), c.listed.join(u'|').toStdString());
        }
    }
}
