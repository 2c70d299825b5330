#include "document/text/WordList.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class WordListTest : public EngineTest {
protected:
    TWordList* Build(const std::u16string& text)
    {
        doc = NewDocWithoutForm();
        TPar& par = *doc->Pars[0];
        par.Content.Clear();
        par.CharCount = 0;
        par.AppendCode(uint8_t(csLanguage), 0x409);
        par.AppendText(text);
        par.AppendCode(pcSpecialChar, scParEnd);
        par.ContentChanged();
        return BuildWordList(*doc, 0);
    }
    // The single words (not phrases) with their number flags (a Roman numeral such as "x" counts).
    std::vector<std::pair<std::u16string, int>> Words(const TWordList& list)
    {
        std::vector<std::pair<std::u16string, int>> out;
        for (size_t i = 0; i < list.Size(); ++i)
            if (!list.WordEntries[i].Phrase)
                out.emplace_back(list.Key(i), list.WordEntries[i].Number);
        return out;
    }
    std::unique_ptr<TDoc> doc;
};

TEST_F(WordListTest, NumbersStayWholeAndCommasBeforeLettersSplit)
{
    const TWordList* list = Build(u"Meet at 12:30 with 1,5 kg or 3,a now");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Words(*list),
        (std::vector<std::pair<std::u16string, int>> { { u"meet", 0 }, { u"at", 0 }, { u"12:30", 1 },
            { u"with", 0 }, { u"1,5", 1 }, { u"kg", 0 }, { u"or", 0 }, { u"3", 1 }, { u"a", 0 },
            { u"now", 0 } }));
    EXPECT_TRUE(doc->Pars[0]->Flags & pfWordListCurrent);
}

TEST_F(WordListTest, PhrasesStopAtPunctuationAndSentencesNumber)
{
    const TWordList* list = Build(u"Red fox, big dog. New one.");
    std::vector<std::pair<std::u16string, int32_t>> phrases;
    for (size_t i = 0; i < list->Size(); ++i)
        if (list->WordEntries[i].Phrase)
            phrases.emplace_back(list->Key(i), list->Keys[i].Sentence);
    EXPECT_EQ(phrases,
        (std::vector<std::pair<std::u16string, int32_t>> {
            { u"red fox", 0 }, { u"big dog", 0 }, { u"new one", 1 } }));
    // The entry of a phrase spans its words.
    for (size_t i = 0; i < list->Size(); ++i)
        if (list->Key(i) == u"red fox") {
            EXPECT_EQ(std::pair(list->WordEntries[i].Start, list->WordEntries[i].End), std::pair(0, 7));
        }
    // Each key carries the hash of its whole text, phrases too (worked out word by word), and keys
    // equal but for case hash alike.
    ASSERT_EQ(list->KeyHashes.size(), list->Size());
    for (size_t i = 0; i < list->Size(); ++i)
        EXPECT_EQ(list->KeyHashes[i], KeyHash(list->Key(i))) << i;
    EXPECT_EQ(KeyHash(u"Red Fox"), KeyHash(u"red fox"));
    EXPECT_NE(KeyHash(u"red fox"), KeyHash(u"red fix"));
}

// A phrase's key is its words' keys joined as written (two blanks stay two): the second part of a
// hyphenated word starts no phrase, a phrase never ends on a first part, and a semicolon ends it.
TEST_F(WordListTest, PhraseKeysJoinWordsAsWritten)
{
    const TWordList* list = Build(u"A well-known Fact; old  news");
    std::vector<std::u16string> keys;
    for (size_t i = 0; i < list->Size(); ++i)
        keys.emplace_back(list->Key(i));
    EXPECT_EQ(keys,
        (std::vector<std::u16string> { u"a", u"a well-known", u"a well-known fact", u"well", u"well-known",
            u"well-known fact", u"known", u"fact", u"old", u"old  news", u"news" }));
}

TEST_F(WordListTest, WebAddressesAreNoWords)
{
    const TWordList* list = Build(u"Visit www.example.com today");
    EXPECT_EQ(
        Words(*list), (std::vector<std::pair<std::u16string, int>> { { u"visit", 0 }, { u"today", 0 } }));
}

} // namespace
} // namespace vel::test
