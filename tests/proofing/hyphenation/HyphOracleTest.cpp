// The English patterns the build makes, against libhyphen reading the Debian pattern file they were
// made from: for 10,000 words of the English spelling dictionary spread over the whole list, the
// same hyphenation points.
#include "proofing/hyphenation/HyphManager.h"
#include "proofing/hyphenation/HyphPatterns.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>
#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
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

} // namespace
} // namespace vel
