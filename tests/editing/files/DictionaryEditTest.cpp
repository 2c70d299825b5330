// The dictionaries session: every file a checker uses in the spelling folder is backed up, and a
// session left without OK (the scope's every way out) puts the folder back byte for byte, edited
// lexicons and files moved to the trash included. Uninstalling keeps what another checker uses,
// asks before user dictionaries go, and reports files the trash refuses instead of deleting them.
#include "proofing/spelling/DictionaryEdit.h"
#include "editing/spelling/InteractiveCheck.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace vel {
namespace {

class DictionaryEditTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        folder = temp / "Spellcheck";
        std::filesystem::create_directories(folder);
        std::error_code ec;
        WriteFileAtomic(
            folder / "english.zlx", WriteCompressedLexicon({ u"cat", u"dog" }, "windows-1252", false), ec);
        const std::string us
            = "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=english.zlx\r\n"
              "[Editable Lexicons]\r\nCount=1\r\nLexicon1=mine.tlx\r\n";
        const std::string uk
            = "[General]\r\nLanguage=2057\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=english.zlx\r\n";
        WriteFileAtomic(folder / "en-US.asc", us, ec);
        WriteFileAtomic(folder / "en-GB.asc", uk, ec);
        WriteFileAtomic(folder / "fr.asc",
            "[General]\r\nLanguage=1036\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=fr.zlx\r\n", ec);
        WriteFileAtomic(folder / "de.asc",
            "[General]\r\nLanguage=1031\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=de.zlx\r\n", ec);
        WriteFileAtomic(folder / "fr.zlx", WriteCompressedLexicon({ u"chat" }, "windows-1252", false), ec);
        WriteFileAtomic(folder / "de.zlx", WriteCompressedLexicon({ u"Katze" }, "windows-1252", false), ec);
        WriteFileAtomic(folder / "mine.tlx", "Zorblax", ec);
        WriteFileAtomic(folder / "en-US.hyph", "hy-phen", ec);
        WriteFileAtomic(folder / "English (American).thes",
            "\xEF\xBB\xBF"
            "cat|1\n(noun)|feline\n",
            ec);
        auto manager = std::make_unique<TSpellcheckManager>(std::vector<std::filesystem::path> { folder });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
        for (int32_t language : { 1033, 2057, 1036, 1031 })
            ASSERT_NE(SpellcheckManager().FindSpellchecker(language), nullptr) << language;
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            std::string bytes;
            ReadFileBytes(e.path(), bytes, ec);
            out[e.path().filename().string()] = bytes;
        }
        return out;
    }
    size_t IndexOf(int32_t language) const
    {
        const auto& checkers = SpellcheckManager().Checkers();
        for (size_t i = 0; i < checkers.size(); ++i)
            if (checkers[i]->Language() == language)
                return i;
        return checkers.size();
    }

    std::filesystem::path folder;
};

TEST_F(DictionaryEditTest, LeavingWithoutOkRestoresEveryFile)
{
    const auto before = Snapshot();
    {
        TDictionaryEditScope session;
        TSpellchecker* us = SpellcheckManager().FindSpellchecker(1033);
        ASSERT_NE(us, nullptr);
        std::string error;
        ASSERT_TRUE(us->AddToUserLexicon(u"Quibbleton", 0, error)) << error;
        std::filesystem::remove(folder / "de.zlx");
        UninstallSpellchecker(IndexOf(1033), [](const auto&) { return true; });
        EXPECT_FALSE(std::filesystem::exists(folder / "mine.tlx"));
        EXPECT_NE(Snapshot(), before);
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(DictionaryEditOpen());
    // The checkers came back with the files.
    ASSERT_NE(SpellcheckManager().FindSpellchecker(1033), nullptr);
    EXPECT_EQ(SpellcheckManager().FindSpellchecker(1033)->CheckWord(u"Quibbleton", false, nullptr, 1033),
        srMisspelt);
}

TEST_F(DictionaryEditTest, OkKeepsTheChanges)
{
    {
        TDictionaryEditScope session;
        std::string error;
        ASSERT_TRUE(SpellcheckManager().FindSpellchecker(1033)->AddToUserLexicon(u"Quibbleton", 0, error));
        session.Commit();
    }
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(folder / "mine.tlx", bytes, ec);
    EXPECT_EQ(bytes, "Quibbleton\r\nZorblax");
}

TEST_F(DictionaryEditTest, UninstallKeepsSharedFilesAndAsksForUserDictionaries)
{
    std::vector<std::filesystem::path> asked;
    const auto kept = UninstallSpellchecker(IndexOf(1033), [&asked](const auto& user) {
        asked = user;
        return false;
    });
    EXPECT_TRUE(kept.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "en-US.asc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "en-US.hyph"));
    // The other English checker uses the main lexicon and the thesaurus.
    EXPECT_TRUE(std::filesystem::exists(folder / "english.zlx"));
    EXPECT_TRUE(std::filesystem::exists(folder / "English (American).thes"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filename(), "mine.tlx");
    EXPECT_TRUE(std::filesystem::exists(folder / "mine.tlx"));
    // In the trash, not deleted.
    EXPECT_TRUE(std::filesystem::exists(temp / "data" / "Trash" / "files" / "en-US.asc"));
    EXPECT_EQ(SpellcheckManager().Checkers().size(), 3u);
}

TEST_F(DictionaryEditTest, FilesTheTrashRefusesStayAndAreReported)
{
    // A portable copy has no trash.
    TFolderSetup setup = FolderSetup();
    setup.portable = true;
    setup.programFolder = temp / "program";
    SetFolderSetup(setup);
    const auto kept = UninstallSpellchecker(IndexOf(1036), nullptr);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "fr.asc"));
    EXPECT_TRUE(std::filesystem::exists(folder / "fr.zlx"));
}

// A dictionary that cannot be written is reported at the first word only; the words still count for
// the run. Once it could be written again, a new failure is news and is reported again.
TEST_F(DictionaryEditTest, ASaveFailureIsReportedOnceUntilTheDictionaryIsWrittenAgain)
{
    TSpellchecker* us = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(us, nullptr);
    TSpellDialogFinding finding;
    finding.Checker = us;
    finding.Language = 1033;
    auto add = [&](std::u16string word) {
        finding.Word = word;
        std::u16string replacement;
        return SpellDialogButtonClick(nullptr, finding, sdbAddWord, replacement, 0);
    };
    const auto reports = [this] {
        return std::count_if(messages.shown.begin(), messages.shown.end(), [](const TMessageBoxRequest& m) {
            return m.text.find("could not be saved") != std::string::npos;
        });
    };
    // A folder where the file should be: the new file cannot take its place.
    std::filesystem::remove(folder / "mine.tlx");
    std::filesystem::create_directory(folder / "mine.tlx");
    add(u"quibbleton");
    add(u"zibbertop");
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(us->CheckWord(u"zibbertop", false, nullptr, 1033), srCorrect);

    std::filesystem::remove(folder / "mine.tlx");
    EXPECT_EQ(add(u"wobbleshire"), sdrIgnore);
    EXPECT_EQ(reports(), 1);
    std::filesystem::remove(folder / "mine.tlx");
    std::filesystem::create_directory(folder / "mine.tlx");
    add(u"flumpington");
    EXPECT_EQ(reports(), 2);
}

} // namespace
} // namespace vel
