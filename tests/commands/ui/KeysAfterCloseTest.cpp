// Keys that reach a dialog after it closed go on, in their order, to the window that has the
// keyboard now: the dialog's owner, or a dialog opened meanwhile.
#include "commands/ui/KeysAfterClose.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vel {
namespace {

class KeysAfterCloseTest : public ::testing::TestWithParam<bool> { };

TEST_P(KeysAfterCloseTest, KeysThatReachAClosedDialogGoToTheWindowWithTheKeyboard)
{
    const bool anotherDialogOpened = GetParam();
    QWidget main;
    auto* mainField = new QLineEdit(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    mainField->setFocus();
    InstallKeysAfterClose(main);

    QDialog closed(&main);
    auto* closedField = new QLineEdit(&closed);
    closed.show();
    closedField->setFocus();
    closed.hide();
    std::unique_ptr<QDialog> next;
    QLineEdit* nextField = nullptr;
    if (anotherDialogOpened) {
        next = std::make_unique<QDialog>(&main);
        nextField = new QLineEdit(next.get());
        next->setModal(true);
        next->show();
        nextField->setFocus();
    }
    // Keys the window system still sent to the closed dialog's field.
    QTest::keyClicks(closedField, "Hi");
    EXPECT_EQ(closedField->text(), "");
    EXPECT_EQ(mainField->text(), anotherDialogOpened ? "" : "Hi");
    if (nextField) {
        EXPECT_EQ(nextField->text(), "Hi");
    }
}

INSTANTIATE_TEST_SUITE_P(Takers, KeysAfterCloseTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DialogOpenedMeanwhile" : "Owner"; });

} // namespace
} // namespace vel
