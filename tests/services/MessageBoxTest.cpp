#include "services/MessageBox.h"

#include "support/EngineFixture.h"

namespace vel {
namespace {

class MessageBoxTest : public test::EngineTest {};

TEST_F(MessageBoxTest, OneShotFieldsApplyToOneBoxOnly)
{
    MessageBoxes().SetNextCaption("Document Statistics");
    MessageBoxes().SetNextLastButton(3);
    messages.script.push_back({mrYes, false});
    EXPECT_EQ(ShowMessageBox("Really?", mkConfirm, mbYesNoCancel), mrYes);
    EXPECT_EQ(ShowMessageBox("Again?", mkConfirm, mbYesNo), mrOk);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].caption, "Document Statistics");
    EXPECT_EQ(messages.shown[0].lastButton, 3);
    EXPECT_EQ(messages.shown[0].buttons, 11);
    EXPECT_EQ(messages.shown[1].caption, "");
    EXPECT_EQ(messages.shown[1].lastButton, kNoButton);
}

TEST_F(MessageBoxTest, RememberedOptionalAnswerIsReturnedWithoutAsking)
{
    messages.script.push_back({mrNo, true});
    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", mkConfirm, 0), mrNo);
    EXPECT_FALSE(MessageBoxes().IsOptionalMessageEnabled(0));
    EXPECT_EQ(MessageBoxes().Answers()[0], 0x80 | 1); // bit 7 + index of "No"
    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", mkConfirm, 0), mrNo);
    EXPECT_EQ(messages.shown.size(), 1u);
    // A one-shot non-optional call asks anyway and does not touch the stored answer.
    MessageBoxes().SetNextNonOptional();
    messages.script.push_back({mrYes, true});
    EXPECT_EQ(ShowOptionalMessageBox("Make a copy?", mkConfirm, 0), mrYes);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(MessageBoxes().RememberedAnswer(0), mrNo);
}

TEST_F(MessageBoxTest, SuppressionAnswersCancelWithoutShowing)
{
    MessageBoxes().PushSuppression();
    EXPECT_EQ(ShowMessageBox("x", mkWarning, mbOK), mrCancel);
    MessageBoxes().PopSuppression();
    EXPECT_TRUE(messages.shown.empty());
    MessageBoxes().PopSuppression(); // never goes below zero
    EXPECT_EQ(MessageBoxes().Suppression(), 0);
}

TEST_F(MessageBoxTest, FormattedTemplates)
{
    ShowMessageBoxFmtW("Cannot open \"%s\": %s", u"Brief.rtf", mkError, mbOK);
    EXPECT_EQ(messages.shown.at(0).text, "Cannot open \"Brief.rtf\": Brief.rtf");
    EXPECT_EQ(FormatTextInt("%d%% done", 50), "50% done");
}

} // namespace
} // namespace vel
