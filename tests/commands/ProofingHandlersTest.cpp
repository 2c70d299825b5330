// The proofing commands run through the command manager with windows that answer records, on a
// document read by the load method: the Hyphenation dialog's options reach the document as one undo
// step (Cancel changes nothing), the thesaurus's replacement takes the place of the word at the
// caret, and the AutoCorrect options open in the caret's language.
#include "commands/handlers/ProofingHandlers.h"
#include "commands/LoadedDocCommandTest.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Drives the proofing command handlers without real windows. The fixture loads a two-paragraph
// document whose default language is 1033, then registers the handlers with a fake dialog object.
// A test sets the fake's answer first, runs a command, and then checks two sides: what the handler
// passed to the dialog, and what the answer did to the document. An answer left unset stands for a
// cancelled dialog.
constexpr std::string_view kProofingRtf = "{\\rtf1\\ansi\\deflang1033{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                          "The large house stands here.\\par Second paragraph\\par}";

// Answers start as empty optionals, so every test begins in the cancelled state. The shown values
// start at -1, so a dialog that never opened can't pass for one that received real options.
class TFakeProofingDialogs final : public IProofingDialogs {
public:
    std::optional<THyphenationChoice> Hyphenation(
        const THyphenationOptions& options, int32_t language) override
    {
        shownZone = options.Zone;
        shownLanguage = language;
        return hyphenationAnswer;
    }
    TManualHyphAnswer ManualHyphenation(const TManualHyphQuestion&) override { return { true, -1 }; }
    std::optional<std::u16string> Thesaurus(const std::u16string& word, int32_t language) override
    {
        thesaurusWord = word;
        shownLanguage = language;
        return thesaurusAnswer;
    }
    std::optional<std::vector<std::u16string>> WordCompletion(
        TSpellchecker&, const std::vector<std::u16string>&) override
    {
        return std::nullopt;
    }
    void AutocorrectOptions(int32_t language, const std::u16string& word) override
    {
        autocorrectLanguages.push_back(language);
        autocorrectWords.push_back(word);
    }
    void OverusedWords() override { ++overused; }
    bool OverusedWordsAvailable() override { return true; }
    void BrowseOverused(bool, bool) override { }

    std::optional<THyphenationChoice> hyphenationAnswer;
    int32_t shownZone = -1;
    // Written by both Hyphenation and Thesaurus, so it holds the language of whichever ran last.
    int32_t shownLanguage = -1;
    std::optional<std::u16string> thesaurusAnswer;
    std::u16string thesaurusWord;
    std::vector<int32_t> autocorrectLanguages;
    std::vector<std::u16string> autocorrectWords;
    int overused = 0;
};

class ProofingHandlersTest : public LoadedDocCommandTest {
protected:
    // The base set-up has to come first, because loading and registering work on what it prepares.
    // The handlers keep using this fixture's fake, which is why a test can still set answers after
    // registration.
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kProofingRtf);
        RegisterProofingHandlers(*commands, dialogs);
    }

    TFakeProofingDialogs dialogs;
};

TEST_F(ProofingHandlersTest, HyphenationOptionsOfTheDialogReachTheDocumentInOneUndoStep)
{
    const THyphenationOptions before = HyphenationOptionsOf(*loaded);
    // No answer is set yet, so the fake returns nullopt.
    RunCommand(cmHyphenation); // Cancel
    EXPECT_EQ(dialogs.shownZone, before.Zone);
    EXPECT_EQ(dialogs.shownLanguage, 1033);
    EXPECT_EQ(HyphenationOptionsOf(*loaded).Zone, before.Zone);

    // Starts from the document's current options, so only the three fields set below differ.
    THyphenationChoice answer { before, false };
    answer.Options.Automatic = 1;
    answer.Options.Zone = 720;
    answer.Options.ConsecutiveLimit = 3;
    dialogs.hyphenationAnswer = answer;
    RunUndoable(cmHyphenation);
    const THyphenationOptions after = HyphenationOptionsOf(*loaded);
    EXPECT_EQ(after.Automatic, 1);
    EXPECT_EQ(after.Zone, 720);
    EXPECT_EQ(after.ConsecutiveLimit, 3);
    // The saved document carries them.
    const TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(HyphenationOptionsOf(*back.doc).Zone, 720);
}

TEST_F(ProofingHandlersTest, ToggleAutomaticHyphenationIsOneUndoStep)
{
    // Compared by inequality, so the test holds whichever state the file loads with.
    const uint8_t before = HyphenationOptionsOf(*loaded).Automatic;
    RunUndoable(cmToggleAutomaticHyphenation);
    EXPECT_NE(HyphenationOptionsOf(*loaded).Automatic, before);
}

TEST_F(ProofingHandlersTest, ThesaurusReplacesTheWordAtTheCaret)
{
    // "large" covers offsets 4 to 8, so the caret sits before its "r"; the handler must widen that
    // to the whole word.
    CaretAt(0, 6); // inside "large"
    dialogs.thesaurusAnswer = u"big";
    RunUndoable(cmThesaurus);
    EXPECT_EQ(dialogs.thesaurusWord, u"large");
    EXPECT_EQ(ParTexts(*loaded)[0], "The big house stands here.<2>");
}

TEST_F(ProofingHandlersTest, ThesaurusWithoutAnAnswerChangesNothing)
{
    CaretAt(0, 6);
    // Comparing the whole saved RTF also catches changes that the paragraph texts would not show.
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmThesaurus);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(ProofingHandlersTest, AutocorrectOptionsOpenInTheCaretsLanguage)
{
    // The caret is inside "The", yet the word handed to the dialog is expected to be empty: only
    // the language comes from the caret.
    CaretAt(0, 2);
    RunCommand(cmAutoCorrectOptions);
    ASSERT_EQ(dialogs.autocorrectLanguages.size(), 1u);
    EXPECT_EQ(dialogs.autocorrectLanguages[0], 1033);
    EXPECT_TRUE(dialogs.autocorrectWords[0].empty());
}

} // namespace
} // namespace vel::test
