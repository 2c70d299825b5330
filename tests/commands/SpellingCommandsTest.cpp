// The spelling commands on a document read by the load method, with the program's checkers over the
// system's Hunspell dictionaries: Change All teaches AutoCorrect the pair (never from a
// password-protected document), through the step AutoCorrect's owner installs.
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/SpellingHandlers.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/filecommands/DocFileState.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

namespace vel {
namespace {

class SpellingCommandsTest : public test::LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        folder = temp.Path() / "Spellcheck";
        auto manager = std::make_unique<TSpellcheckManager>(
            std::vector<std::filesystem::path> { folder, SystemDictionaryFolder() });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
        ApplySpellingOptions(0x1F0);
        InstallChangeAllAutocorrect(
            [this](int32_t language, std::u16string_view word, std::u16string_view to) {
                pairs += language == 1033 ? std::u16string(word) + u'\t' + std::u16string(to) : u"?";
            });
    }
    void TearDown() override
    {
        InstallChangeAllAutocorrect(nullptr);
        SetSpellcheckManager(nullptr);
        LoadedDocCommandTest::TearDown();
    }
    std::u16string AutocorrectPairs() const { return pairs; }
    std::u16string pairs;
    std::filesystem::path folder;
};

TEST_F(SpellingCommandsTest, ChangeAllTeachesAutocorrectExceptFromProtectedDocuments)
{
    LoadRtf("{\\rtf1\\ansi\\lang1033 teh end\\par}");
    TSpellDialogFinding finding;
    finding.Checker = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(finding.Checker, nullptr);
    finding.Language = 1033;
    finding.Word = u"teh";
    std::u16string replacement = u"the";

    DocFileState(*loaded).Password = EncryptionManager().ScramblePassword("secret");
    EXPECT_EQ(SpellDialogButtonClick(loaded.get(), finding, sdbChangeAll, replacement, -1), sdrReplace);
    EXPECT_EQ(AutocorrectPairs(), u"");
    // The run's own list has the pair either way.
    EXPECT_EQ(finding.Checker->ChangeAllReplacement(u"teh").value_or(u""), u"the");

    DocFileState(*loaded).Password.Clear();
    EXPECT_EQ(SpellDialogButtonClick(loaded.get(), finding, sdbChangeAll, replacement, -1), sdrReplace);
    EXPECT_EQ(AutocorrectPairs(), u"teh\tthe");
}

} // namespace
} // namespace vel
