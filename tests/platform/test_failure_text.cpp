/*
 * Checks that failureText turns a caught exception into text for a user, and that resultOrShown
 * runs a callable and returns its value, or shows the failure and returns nothing. A Failure gives
 * its description, a bad_alloc gives a fixed phrase, and any other standard exception gives its
 * own text. ScriptedDialogs records each message shown, so the test can compare them in order.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/FailureText.h"
#include "platform/ShownFailure.h"
#include "support/ScriptedDialogs.h"

TEST(FailureText, AFailureShowsItsDescriptionAnyOtherExceptionItsOwnText) {
    // Caught as the base class, as the handlers catch it.
    const auto caught = [](const std::exception& e) { return failureText(e); };
    const QString description = QStringLiteral("/tmp/\u00FCber.txt : File not found");
    EXPECT_EQ(caught(Failure(description)), description);
    EXPECT_EQ(caught(std::runtime_error("Overflow")), QStringLiteral("Overflow"));
    // A failed allocation's own text, "std::bad_alloc", tells a user nothing.
    EXPECT_EQ(caught(std::bad_alloc()), QStringLiteral("Out of memory"));
}

TEST(ShownFailure, ARaisedFailureOfAnyKindIsShownAfterTheLeadAndGivesNothing) {
    ScriptedDialogs dlg;
    const QString lead = QStringLiteral("Read ERROR: ");
    EXPECT_EQ(resultOrShown([]() -> int { throw Failure(QStringLiteral("unplugged")); }, lead),
              std::nullopt);
    // With no lead given, the message is the exception's text alone, here "vector".
    EXPECT_EQ(resultOrShown([]() -> int { throw std::out_of_range("vector"); }), std::nullopt);
    // A call that returns normally shows nothing, so exactly two messages are expected below.
    EXPECT_EQ(resultOrShown([] { return 4; }, lead), std::optional<int>(4));
    EXPECT_EQ(dlg.messages(), (std::vector<QString>{QStringLiteral("Read ERROR: unplugged"),
                                                    QStringLiteral("vector")}));
}
