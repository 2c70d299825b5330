#include "ui/services/MessageDlgForm.h"

#include "services/events/ProgramEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace vel {
namespace {

TMessageBoxRequest Request(std::string text, uint16_t buttons)
{
    TMessageBoxRequest request;
    request.text = std::move(text);
    request.kind = TMessageKind::Confirm;
    request.buttons = buttons;
    request.defaultButton = AutoDefaultButton(buttons);
    request.escapeButton = EscapeButton(buttons);
    return request;
}

TEST(MessageDlgFormTest, TextIsShownLiterallyAndButtonsInTheirOrder)
{
    TMessageBoxRequest request = Request("Save \"A & B\"?\rNow", mbYesNoCancel);
    request.lastButton = mbiYes;
    TMessageDlgForm form(request);
    const auto* text = form.findChild<QLabel*>("messageText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Save \"A & B\"?\nNow");
    EXPECT_EQ(text->textFormat(), Qt::PlainText) << "an ampersand is no mnemonic";
    EXPECT_EQ(form.windowTitle(), "Confirm");
    std::vector<QString> captions;
    for (QPushButton* button : form.findChildren<QPushButton*>())
        captions.push_back(button->text());
    EXPECT_EQ(captions, (std::vector<QString> { "&No", "Cancel", "&Yes" }));
    EXPECT_TRUE(form.ButtonOf(mbiYes)->isDefault());
    EXPECT_EQ(form.CheckBox(), nullptr);
}

// A one-line message keeps its title whole in the title bar: the box is as wide as the caption in
// bold, with room for the window's icon and buttons.
TEST(MessageDlgFormTest, AShortMessageLeavesItsTitleWhole)
{
    for (const char* caption : { "Document Statistics", "" }) {
        TMessageBoxRequest request = Request("Words: 3", mbOK);
        request.kind = TMessageKind::Information;
        request.caption = caption;
        TMessageDlgForm form(request);
        form.show();
        QApplication::processEvents();
        SCOPED_TRACE(form.windowTitle().toStdString());
        EXPECT_EQ(form.windowTitle(), *caption ? QString::fromUtf8(caption) : QStringLiteral("Information"));
        QFont bold = form.font();
        bold.setBold(true);
        EXPECT_GE(form.width(), QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 3 * 24 + 24);
        form.close();
    }
}

TEST(MessageDlgFormTest, EscapeOnYesAndNoAnswersNo)
{
    TMessageDlgForm form(Request("Replace?", mbYesNo));
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.Answer().result, mrNo);
    EXPECT_FALSE(form.Answer().remember);
}

TEST(MessageDlgFormTest, TheCheckBoxUnfoldsItsHintAndRemembersTheAnswer)
{
    TMessageBoxRequest request = Request("Check the rest?", mbYesNo);
    request.optionalMessage = 10;
    request.checkBoxCaption = kDoNotAskAgainText;
    request.defaultAnswerHint = kChooseDefaultAnswerText;
    TMessageDlgForm form(request);
    form.show();
    ASSERT_NE(form.CheckBox(), nullptr);
    EXPECT_EQ(form.CheckBox()->text(), "Do not a&sk again");
    const int closedHeight = form.height();
    form.CheckBox()->setChecked(true);
    EXPECT_GT(form.height(), closedHeight) << "the hint unfolds below the buttons";
    form.ButtonOf(mbiYes)->click();
    EXPECT_EQ(form.Answer().result, mrYes);
    EXPECT_TRUE(form.Answer().remember);
}

TEST(MessageDlgFormTest, ThePresenterRunsTheBoxModally)
{
    TQtMessageBoxPresenter presenter;
    MessageBoxes().SetPresenter(&presenter);
    // Answer the box once it is up: Enter presses the default button.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox("Delete the clip?", TMessageKind::Confirm, mbYesNo), mrYes);
    MessageBoxes().SetPresenter(nullptr);
}

// A key typed into a box over a window whose text field had the keyboard.
struct TTypedIntoBox {
    const char* name;
    TMessageKind kind;
    uint16_t buttons;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closesAsOk;
    const char* fieldText;
};

class MessageBoxTypingTest : public ::testing::TestWithParam<TTypedIntoBox> { };

TEST_P(MessageBoxTypingTest, OnlyAnInformationBoxGivesWayToACharacter)
{
    const TTypedIntoBox& typed = GetParam();
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    TMessageBoxRequest request = Request("Something to know.", typed.buttons);
    request.kind = typed.kind;
    TMessageDlgForm box(request, &window);
    box.show();
    QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, typed.key, typed.modifiers);
    EXPECT_EQ(box.isVisible(), !typed.closesAsOk);
    if (typed.closesAsOk) {
        EXPECT_EQ(box.Answer().result, mrOk);
    }
    EXPECT_EQ(field->text().toStdString(), typed.fieldText);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxTypingTest,
    ::testing::Values(
        // The letter closes the note and is the first letter of the text below it.
        TTypedIntoBox {
            "LetterClosesANote", TMessageKind::Information, mbOK, Qt::Key_H, Qt::NoModifier, true, "h" },
        // Space is the OK button's own key: it closes the note and types nothing.
        TTypedIntoBox {
            "SpacePressesOk", TMessageKind::Information, mbOK, Qt::Key_Space, Qt::NoModifier, true, "" },
        // A question waits for its answer, an error for the user to see it.
        TTypedIntoBox {
            "QuestionWaits", TMessageKind::Confirm, mbYesNo, Qt::Key_H, Qt::NoModifier, false, "" },
        TTypedIntoBox { "ErrorWaits", TMessageKind::Error, mbOK, Qt::Key_H, Qt::NoModifier, false, "" },
        TTypedIntoBox { "InformationWithAChoiceWaits", TMessageKind::Information, mbYesNo, Qt::Key_H,
            Qt::NoModifier, false, "" },
        // Ctrl with a letter is a command, not typing.
        TTypedIntoBox {
            "CtrlLetterWaits", TMessageKind::Information, mbOK, Qt::Key_H, Qt::ControlModifier, false, "" }),
    [](const ::testing::TestParamInfo<TTypedIntoBox>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
