#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/FailureText.h"

TEST(FailureText, AFailureShowsItsDescriptionAnyOtherExceptionItsOwnText) {
    // Caught as the base class, as the handlers catch it.
    const auto caught = [](const std::exception& e) { return failureText(e); };
    const QString description = QStringLiteral("/tmp/\u00FCber.txt : File not found");
    EXPECT_EQ(caught(Failure(description)), description);
    EXPECT_EQ(caught(std::runtime_error("Overflow")), QStringLiteral("Overflow"));
}
