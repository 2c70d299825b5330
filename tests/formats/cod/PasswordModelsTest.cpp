// The rules of the two password dialogs without their windows: what OK accepts and how it refuses,
// the show-password switch, and what the choices remember for the rest of the run.
#include "formats/cod/PasswordModels.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"

#include "../filecommands/FileCommandFixture.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Checks the password models first and then the prompt that uses them. The table feeds typed pairs
// to the save model's CheckOk and compares the refusal, the field that gets the focus and the
// entries to clear; the open model is checked for its blank rule and its eye button. The prompt
// tests call AskSavePassword with scripted entries. What they watch is shared state: the reuse
// setting in the configuration and the saving password held by the encryption manager.
struct SaveCheckCase {
    const char* name;
    std::u16string password;
    std::u16string confirmation;
    const char* message; // "" when OK is accepted
    TPasswordField focus;
    bool clearsPassword;
    bool clearsConfirmation;
};

class SavePasswordCheck : public test::EngineTest, public ::testing::WithParamInterface<SaveCheckCase> { };

// The order is blank, too short, confirmation blank, then mismatch, and the first rule broken
// decides the message.
TEST_P(SavePasswordCheck, RefusesInTheDialogsOrder)
{
    const SaveCheckCase& c = GetParam();
    TSavePasswordModel model;
    model.Password = c.password;
    model.Confirmation = c.confirmation;
    const auto refusal = model.CheckOk();
    // An empty message marks a row that OK accepts, so the test returns before the refusal, which
    // is then absent, would be dereferenced.
    if (!*c.message) {
        EXPECT_FALSE(refusal.has_value()) << refusal->Message;
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Message, c.message);
    EXPECT_EQ(refusal->Focus, c.focus);
    EXPECT_EQ(refusal->ClearPassword, c.clearsPassword);
    EXPECT_EQ(refusal->ClearConfirmation, c.clearsConfirmation);
}

// The Blank row has a confirmation that does not match either, so it also proves that the blank
// rule comes before the comparison. DifferOnlyInCase has eight characters, passes the length rule
// and fails on case alone. The names become test names, which is why they hold letters only.
INSTANTIATE_TEST_SUITE_P(Cases, SavePasswordCheck,
    ::testing::Values(SaveCheckCase { "Blank", u"", u"whatever", "This value cannot be blank.",
                          TPasswordField::Password, false, true },
        SaveCheckCase { "SevenCharacters", u"1234567", u"1234567",
            "The password cannot be shorter than 8 characters.", TPasswordField::Password, true, true },
        // Seven characters of which one lies outside the basic plane (two UTF-16 units).
        SaveCheckCase { "SevenCharactersInEightUnits", u"123456\U0001F600", u"123456\U0001F600",
            "The password cannot be shorter than 8 characters.", TPasswordField::Password, true, true },
        SaveCheckCase { "ConfirmationBlank", u"12345678", u"", "Please reenter password.",
            TPasswordField::Confirmation, false, false },
        SaveCheckCase { "DifferOnlyInCase", u"Password", u"password", "Both password entries must match.",
            TPasswordField::Password, true, true },
        SaveCheckCase {
            "EightTypedTwice", u"12345678", u"12345678", "", TPasswordField::Password, false, false },
        SaveCheckCase { "SixtyFourCharacters", std::u16string(64, u'p'), std::u16string(64, u'p'), "",
            TPasswordField::Password, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Opening has no minimum length, unlike saving: one character is enough, since the file decides
// whether the password is right.
TEST(OpenPasswordModel, AnyPasswordOfOneCharacterOrMoreIsTaken)
{
    TOpenPasswordModel model;
    ASSERT_TRUE(model.CheckOk().has_value());
    EXPECT_EQ(model.CheckOk()->Message, "This value cannot be blank.");
    model.Password.push_back(u'x'); // one character
    EXPECT_FALSE(model.CheckOk().has_value());
}

TEST(OpenPasswordModel, TheEyeButtonShowsAndHidesAgain)
{
    TOpenPasswordModel open;
    TSavePasswordModel save;
    EXPECT_FALSE(open.Shown());
    open.ToggleShown();
    save.ToggleShown();
    EXPECT_TRUE(open.Shown());
    EXPECT_TRUE(save.Shown());
    open.ToggleShown();
    save.ToggleShown();
    EXPECT_FALSE(open.Shown());
    EXPECT_FALSE(save.Shown());
}

class PasswordPromptTest : public test::FileCommandTest { };

TEST_F(PasswordPromptTest, TheSuggestedPasswordLastsForTheRunAndTheChoiceForever)
{
    // Ticked enters the password with the check box set; the tick is what turns the setting on and
    // keeps the password for the next prompt.
    prompts.typed = { test::TFakePasswordPrompts::TTyped::Ticked(u"first password") };
    TSecret password;
    ASSERT_TRUE(AskSavePassword(password));
    EXPECT_EQ(password.View(), "first password");
    EXPECT_EQ(GetConfigMan().LoadSave().reuseEncPass, rpSuggestSavePassword);

    prompts.typed = { test::TFakePasswordPrompts::TTyped::Ticked(u"first password") };
    ASSERT_TRUE(AskSavePassword(password));
    // One entry for each prompt so far: the first opened empty and unticked, the second with the
    // remembered password and the tick.
    EXPECT_EQ(prompts.prefilled, (std::vector<std::u16string> { u"", u"first password" }));
    EXPECT_EQ(prompts.checkBoxShown, (std::vector<bool> { false, true }));

    // A new run keeps the setting but knows no password.
    const int32_t setting = GetConfigMan().LoadSave().reuseEncPass;
    // Tearing the engine down and setting it up again stands for a restart. The setting is read
    // before and put back after, as a stored configuration would be, and the fake prompts are
    // registered again.
    EngineTearDown();
    EngineSetUp();
    GetConfigMan().LoadSave().reuseEncPass = setting;
    UiPresenters().Passwords = &prompts;
    // Cancelling makes AskSavePassword return false, yet the prompt still recorded what it was
    // opened with.
    prompts.typed = { test::TFakePasswordPrompts::TTyped::Cancel() };
    EXPECT_FALSE(AskSavePassword(password));
    EXPECT_EQ(prompts.prefilled.back(), u"");
    EXPECT_TRUE(prompts.checkBoxShown.back());
}

TEST_F(PasswordPromptTest, RefusedEntriesKeepTheDialogOpenWithTheRefusalShown)
{
    // Three tries in one dialog: five characters are too short, the second pair differs in the
    // case of its first letter, and the third is accepted. Hence one dialog shown but two
    // messages.
    prompts.typed = { { u"short" }, { u"longer one", u"Longer one" }, { u"longer one" } };
    TSecret password;
    ASSERT_TRUE(AskSavePassword(password));
    EXPECT_EQ(password.View(), "longer one");
    EXPECT_EQ(prompts.saveShown, 1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "The password cannot be shorter than 8 characters.");
    EXPECT_EQ(messages.shown[1].text, "Both password entries must match.");
    EXPECT_EQ(GetConfigMan().LoadSave().reuseEncPass, 0) << "nothing to remember without the tick";
    EXPECT_TRUE(EncryptionManager().SavingPassword.Empty());
}

} // namespace
} // namespace vel
