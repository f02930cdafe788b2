#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ValidateOnLeave.h"

namespace {

// A window with the box under test, a second box and two buttons, one of them with an access
// key that the filter covers.
class ValidateOnLeaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        box = new QLineEdit(&window);
        other = new QLineEdit(&window);
        other->move(0, 30);
        covered = new QPushButton(QStringLiteral("&Go"), &window);
        covered->move(0, 60);
        plain = new QPushButton(QStringLiteral("Plain"), &window);
        plain->move(0, 90);
        QObject::connect(covered, &QPushButton::clicked, [this] { ++coveredClicks; });
        QObject::connect(plain, &QPushButton::clicked, [this] { ++plainClicks; });
        ValidateOnLeave::install(box, [this] {
            ++validations;
            return accept;
        })->coverAccessKeys({covered});
        window.resize(200, 130);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(box->hasFocus());
    }
    // Lets what follows a press run: the events after a refusal, the click an access key
    // animates.
    static void settle() { QTest::qWait(250); }

    QWidget window;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* covered = nullptr;
    QPushButton* plain = nullptr;
    bool accept = true;
    int validations = 0;
    int coveredClicks = 0;
    int plainClicks = 0;
};

}  // namespace

TEST_F(ValidateOnLeaveTest, AMoveToAnotherControlRunsTheHandlerOnceAndGoesOnWhenAccepted) {
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(QApplication::focusWidget(), other);

    box->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(plainClicks, 1);
}

TEST_F(ValidateOnLeaveTest, ARefusalKeepsTheFocusAndSwallowsOnlyThePressThatMovedIt) {
    accept = false;
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);

    for (QPushButton* b : {plain, covered}) {
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), box) << b->text().toStdString();
    }
    EXPECT_EQ(validations, 3);
    EXPECT_EQ(plainClicks + coveredClicks, 0) << "a refused move must not click";

    // Once the box is valid, the same clicks act again.
    accept = true;
    QTest::mouseClick(plain, Qt::LeftButton);
    box->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(covered, Qt::LeftButton);
    EXPECT_EQ(plainClicks, 1);
    EXPECT_EQ(coveredClicks, 1);
}

TEST_F(ValidateOnLeaveTest, AnAccessKeyOfACoveredButtonValidatesFirst) {
    accept = false;
    QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
    settle();
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(coveredClicks, 0);

    accept = true;
    QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
    settle();
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(coveredClicks, 1);
}

TEST_F(ValidateOnLeaveTest, TheFocusGoingNowhereOrToAnotherWindowIsNoLeave) {
    accept = false;
    QWidget second;
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), box);

    box->clearFocus();
    EXPECT_EQ(validations, 0);

    // A box going away with the focus: its owner may be half gone by then.
    box->setFocus(Qt::OtherFocusReason);
    delete box;
    EXPECT_EQ(validations, 0);
}
