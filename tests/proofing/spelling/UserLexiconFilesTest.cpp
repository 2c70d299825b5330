// User dictionaries as files of a checker: adding an existing list or a new file, refusing a
// Hunspell dictionary (its count line and affix flags would become words), removing one (the file
// stays), and the free "My Dictionary N.tlx" name.
#include "proofing/spelling/SpellcheckManager.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vel {
namespace {

// Decides whether a file's bytes have the shape of a Hunspell dictionary, then takes a checker
// through the life of its user dictionaries. The second test works on real files: it tries to add
// the system dictionary, adds a word list and a new empty dictionary, and removes the list. A
// second manager then reads the same folder, so what it finds can have come only from the files.
struct TListFile {
    const char* name;
    std::string bytes;
    bool hunspell;
};

class HunspellDictionaryShape : public testing::TestWithParam<TListFile> { };

TEST_P(HunspellDictionaryShape, IsRecognised)
{
    EXPECT_EQ(LooksLikeHunspellDictionary(GetParam().bytes), GetParam().hunspell);
}

// A count in the first line is not enough by itself: "2" before two words fits and is recognised,
// while "2024" before three words is an ordinary entry of a word list. A byte order mark before
// the count must not hide it.
INSTANTIATE_TEST_SUITE_P(Files, HunspellDictionaryShape,
    testing::Values(TListFile { "CountAndFlags", "3\nhello/MS\nworld/S\nfoo\n", true },
        TListFile { "CountMatchesLines", "2\r\nhello\r\nworld\r\n", true },
        TListFile { "ByteOrderMarkFirst",
            "\xEF\xBB\xBF"
            "2\nhello/S\nworld\n",
            true },
        TListFile { "PlainWords", "hello\r\nworld\r\n", false },
        TListFile { "NumberWordFirst", "2024\r\nhello\r\nworld\r\nagain\r\n", false },
        TListFile { "Empty", "", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserLexiconFiles, AddRefuseRemoveAndNewName)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("vel-userlex-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::error_code ec;
    WriteFileAtomic(folder / "en.asc",
        "[General]\r\nLanguage=1033\r\nEngine=1\r\n[Fixed Lexicons]\r\nCount=1\r\n"
        "Lexicon1=en_US.dic\r\n",
        ec);
    {
        TSpellcheckManager manager({ folder, SystemDictionaryFolder() });
        manager.ScanSpellcheckers();
        TSpellchecker* checker = manager.FindSpellchecker(1033);
        ASSERT_NE(checker, nullptr);
        EXPECT_EQ(checker->NewUserLexiconName(), folder / "My Dictionary 1.tlx");

        std::string error;
        // A refusal returns -1 with the reason in `error`, and the list of user dictionaries stays
        // empty; success returns the dictionary's index in that list.
        EXPECT_EQ(checker->AddLexiconFile(SystemDictionaryFolder() / "en_US.dic", 1, error), -1);
        EXPECT_NE(error.find("is a Hunspell dictionary"), std::string::npos) << error;
        EXPECT_TRUE(checker->UserLexicons().empty());

        WriteFileAtomic(folder / "words.txt", "Zorblax\r\nQuibbleton\r\n", ec);
        ASSERT_EQ(checker->AddLexiconFile(folder / "words.txt", 1, error), 0) << error;
        EXPECT_EQ(checker->CheckWord(u"Zorblax", false, nullptr, 1033), srCorrect);
        // The file doesn't exist yet: adding it creates it and makes it the current dictionary.
        // From then on name 1 is taken, so the next free name is number 2.
        ASSERT_EQ(checker->AddLexiconFile(checker->NewUserLexiconName(), 2, error), 1) << error;
        EXPECT_TRUE(std::filesystem::exists(folder / "My Dictionary 1.tlx"));
        EXPECT_EQ(checker->CurrentUserLexicon(), 1);
        EXPECT_EQ(checker->NewUserLexiconName(), folder / "My Dictionary 2.tlx");

        checker->RemoveLexiconFile(0);
        EXPECT_EQ(checker->UserLexicons().size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(folder / "words.txt"));
        // The word was found correct earlier, so this also shows that removing a dictionary makes
        // the checker forget such answers.
        EXPECT_EQ(checker->CheckWord(u"Zorblax", false, nullptr, 1033), srMisspelt);
    }
    // The settings file keeps the dictionary that stayed.
    TSpellcheckManager again({ folder, SystemDictionaryFolder() });
    again.ScanSpellcheckers();
    TSpellchecker* checker = again.FindSpellchecker(1033);
    ASSERT_NE(checker, nullptr);
    ASSERT_EQ(checker->UserLexicons().size(), 1u);
    EXPECT_EQ(checker->UserLexicons()[0]->FileName().filename(), "My Dictionary 1.tlx");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vel
