// The English patterns the build makes, against libhyphen reading the Debian pattern file they were
// made from: for 10,000 words of the English spelling dictionary spread over the whole list, the
// same hyphenation points. The German patterns keep both of their levels (where compounds join, then
// each joined word): German compounds that a single level breaks wrongly break as libhyphen's
// two-level hyphenation breaks them.
#include "proofing/hyphenation/HyphManager.h"
#include "proofing/hyphenation/HyphPatterns.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>
#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vel {
namespace {

std::vector<std::string> DictionaryWords()
{
    std::ifstream in("/usr/share/hunspell/en_US.dic");
    std::vector<std::string> words;
    std::string line;
    std::getline(in, line); // the count
    while (std::getline(in, line)) {
        std::string word = line.substr(0, line.find('/'));
        if (word.size() < 4 || word.size() > 48
            || !std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(uint8_t(c)); }))
            continue;
        std::transform(word.begin(), word.end(), word.begin(), [](char c) { return char(std::tolower(c)); });
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<int32_t> LibhyphenPoints(HyphenDict* dict, const std::string& word)
{
    std::vector<char> hyphens(word.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate2(dict, word.c_str(), int(word.size()), hyphens.data(), nullptr, &rep, &pos, &cut);
    std::vector<int32_t> points;
    // Odd values mark a hyphen after the character; the minimums are the dictionary's.
    for (int32_t i = 0; i + 1 < int32_t(word.size()); ++i)
        if ((hyphens[size_t(i)] & 1) && i + 1 >= dict->lhmin && int32_t(word.size()) - (i + 1) >= dict->rhmin)
            points.push_back(i + 1);
    return points;
}

TEST(HyphOracle, EnglishPointsAgreeWithLibhyphen)
{
    std::ifstream file(ShippedHyphenationFolder() / "English (American).hyph", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    TLangHyphData ours;
    ours.LoadPatterns(bytes.str());
    ASSERT_TRUE(ours.HasPatterns());
    HyphenDict* theirs = hnj_hyphen_load("/usr/share/hyphen/hyph_en_US.dic");
    ASSERT_NE(theirs, nullptr);
    const std::vector<std::string> words = DictionaryWords();
    constexpr size_t kSamples = 10000;
    ASSERT_GE(words.size(), kSamples);
    const size_t step = words.size() / kSamples;
    size_t compared = 0, hyphenated = 0;
    std::string differences;
    for (size_t i = 0; i < words.size() && compared < kSamples; i += step, ++compared) {
        const std::vector<int32_t> expected = LibhyphenPoints(theirs, words[i]);
        const std::vector<int32_t> got = ours.GetHyphenationPoints(Utf8ToUtf16(words[i]));
        hyphenated += !expected.empty();
        if (got != expected && differences.size() < 2000) {
            differences += words[i] + ":";
            for (int32_t p : got)
                differences += " " + std::to_string(p);
            differences += " vs";
            for (int32_t p : expected)
                differences += " " + std::to_string(p);
            differences += "\n";
        }
    }
    hnj_hyphen_free(theirs);
    EXPECT_EQ(compared, kSamples);
    EXPECT_GT(hyphenated, kSamples / 2);
    EXPECT_EQ(differences, "");
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A German compound, and where it breaks: its words join first, then each word is hyphenated.
struct TGermanCase {
    const char* name;
    const char16_t* word;
    std::vector<int32_t> points;
};

class GermanCompoundTest : public ::testing::TestWithParam<TGermanCase> {
protected:
    static void SetUpTestSuite()
    {
        const std::string shipped = ReadFile(ShippedHyphenationFolder() / "de.hyph");
        german = new TLangHyphData;
        german->LoadPatterns(shipped);
        // The second level alone, as a file of one level would hyphenate.
        const size_t next = shipped.find("\nNEXTLEVEL\n");
        singleLevel = new TLangHyphData;
        if (next != std::string::npos)
            singleLevel->LoadPatterns("LEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\n" + shipped.substr(next + 11));
        libhyphen = hnj_hyphen_load("/usr/share/hyphen/hyph_de_DE.dic");
    }
    static void TearDownTestSuite()
    {
        delete german;
        delete singleLevel;
        if (libhyphen)
            hnj_hyphen_free(libhyphen);
    }
    // libhyphen's two-level hyphenation of the word (given in the dictionary's ISO-8859-1).
    static std::vector<int32_t> Libhyphen(std::u16string_view word)
    {
        std::string latin1;
        for (char16_t c : HyphLowerCase(word))
            latin1 += char(uint8_t(c));
        std::vector<char> hyphens(latin1.size() + 5, 0);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(libhyphen, latin1.c_str(), int(latin1.size()), hyphens.data(), nullptr, &rep,
            &pos, &cut, 2, 2, 2, 2);
        std::vector<int32_t> points;
        for (int32_t i = 0; i + 1 < int32_t(latin1.size()); ++i)
            if (hyphens[size_t(i)] & 1)
                points.push_back(i + 1);
        return points;
    }
    static inline TLangHyphData* german = nullptr;
    static inline TLangHyphData* singleLevel = nullptr;
    static inline HyphenDict* libhyphen = nullptr;
};

TEST_P(GermanCompoundTest, BreaksWhereItsWordsJoinThenWithinThem)
{
    ASSERT_NE(german->CompoundLevel, nullptr) << "the compound level was not kept";
    ASSERT_TRUE(singleLevel->HasPatterns());
    ASSERT_NE(libhyphen, nullptr);
    const TGermanCase& c = GetParam();
    EXPECT_EQ(german->GetHyphenationPoints(c.word), c.points);
    EXPECT_EQ(Libhyphen(c.word), c.points) << "libhyphen reads the same patterns otherwise";
    EXPECT_NE(singleLevel->GetHyphenationPoints(c.word), c.points) << "the compound level made no difference";
}

// Dru-cker-an-schluss, not Dru-cke-r-an-schluss; Ge-sell-schafts-spiel, not ...schaftss-piel;
// Dampf-aus-tritts-öff-nung; Wachs-tu-be.
INSTANTIATE_TEST_SUITE_P(Words, GermanCompoundTest,
    ::testing::Values(TGermanCase { "Druckeranschluss", u"Druckeranschluss", { 3, 7, 9 } },
        TGermanCase { "Druckerausgabe", u"Druckerausgabe", { 3, 7, 10, 12 } },
        TGermanCase { "Gesellschaftsspiel", u"Gesellschaftsspiel", { 2, 6, 13 } },
        TGermanCase { "Dampfaustrittsoeffnung", u"Dampfaustritts\u00F6ffnung", { 5, 8, 14, 17 } },
        TGermanCase { "Wachstube", u"Wachstube", { 4, 7 } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
