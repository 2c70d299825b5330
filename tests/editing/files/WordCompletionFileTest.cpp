// Word completion on a real document: the words are typed through the typing road into a file read
// by the load method, counted once the spellchecker as you type finds them correct, proposed for a
// typed prefix and put in place through the executor as one undoable step; the counts survive in
// the checker's cache file.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "editing/executor/DocCommands.h"
#include "editing/input/TypedInput.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/WordCompletion.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vel {
namespace {

class WordCompletionFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MakeManager();
        ApplySpellingOptions(0x1F0);
        GetConfigMan().autocorrect.flags &= ~1;
        GetConfigMan().Edit().flags |= kEfRazedAridOn;
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        EngineTest::TearDown();
    }
    void MakeManager()
    {
        auto manager = std::make_unique<TSpellcheckManager>(
            std::vector<std::filesystem::path> { temp.Path() / "Spellcheck", SystemDictionaryFolder() });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
    }

    std::unique_ptr<TDoc> Load(const char* rtf)
    {
        const std::filesystem::path file = temp.Path() / "typed.rtf";
        std::ofstream(file, std::ios::binary) << rtf;
        auto doc = test::LoadFixture(file);
        MoveCaret(*doc, GetParEndPos(*doc, 0), 0);
        return doc;
    }

    static void Type(TDoc& doc, std::u16string_view text)
    {
        for (char16_t c : text)
            TypeCharacter(doc, c);
        // The word the caret left is checked (and counted) as the background check does.
        SpellcheckWholeDocument(doc);
    }

    static std::vector<std::u16string> Proposals(TDoc& doc)
    {
        std::vector<std::u16string> out;
        if (ProposeCompletions(doc))
            for (const TCompletionProposal& p : CompletionState().Proposals)
                out.push_back(p.Text);
        return out;
    }

    static std::u16string ParText(const TDoc& doc, size_t p)
    {
        std::u16string text;
        for (int32_t i = 0; i < doc.Pars[p]->CharCount; ++i)
            text += doc.Pars[p]->GetChar(i);
        return text;
    }

    static constexpr const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Start\\par}";
};

TEST_F(WordCompletionFileTest, TypedWordIsProposedAcceptedInOneUndoStepAndKeptInTheCache)
{
    auto doc = Load(kRtf);
    Type(*doc, u" completion ");
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(checker, nullptr);
    ASSERT_GE(checker->WordUsage().Words.Find(u"completion"), 0);
    // Two typed letters propose nothing; three propose words at least two characters longer.
    Type(*doc, u"co");
    EXPECT_TRUE(Proposals(*doc).empty());
    Type(*doc, u"mpl");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"completion" });
    ASSERT_TRUE(AcceptCompletion(*doc, 0));
    EXPECT_EQ(ParText(*doc, 0).substr(0, 27), u"Start completion completion");
    EXPECT_EQ(ParText(*doc, 0).size(), 28u);
    EXPECT_EQ(doc->Caret.Offset, 27);
    Undo(*doc);
    EXPECT_EQ(ParText(*doc, 0).substr(0, 22), u"Start completion compl");
    EXPECT_EQ(ParText(*doc, 0).size(), 23u);
    // The typed capital carries over.
    Type(*doc, u" Comp");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"Completion" });

    // The counts outlive the checker: its cache file is written and read back by the next one.
    const std::filesystem::path cache = checker->WordUsage().File();
    doc.reset();
    SetSpellcheckManager(nullptr);
    ASSERT_TRUE(std::filesystem::exists(cache));
    MakeManager();
    TSpellchecker* next = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(next, nullptr);
    next->WordUsage().WaitForWordCache();
    EXPECT_GE(next->WordUsage().Words.Find(u"completion"), 0);
    EXPECT_GE(next->WordUsage().Phrases.Find(u"completion completion"), 0);
}

TEST_F(WordCompletionFileTest, DeterminersAskForTheSingularOrThePlural)
{
    auto doc = Load(kRtf);
    Type(*doc, u" bottle. ");
    Type(*doc, u"These bot");
    EXPECT_EQ(Proposals(*doc), (std::vector<std::u16string> { u"bottle", u"bottles" }));
    Type(*doc, u"tles. ");
    Type(*doc, u"This bot");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"bottle" });
    // Directly after a full stop nothing is proposed.
    Type(*doc, u" file.bot");
    EXPECT_TRUE(Proposals(*doc).empty());
}

TEST_F(WordCompletionFileTest, PasswordProtectedDocumentsAreNotCountedWhileTheOptionSaysSo)
{
    auto doc = Load(kRtf);
    doc->FormatCode = 4;
    Type(*doc, u" confidential ");
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(checker, nullptr);
    EXPECT_LT(checker->WordUsage().Words.Find(u"confidential"), 0);
    GetConfigMan().Edit().razedAridExcludeProtected = false;
    Type(*doc, u"confidential ");
    EXPECT_GE(checker->WordUsage().Words.Find(u"confidential"), 0);
    GetConfigMan().Edit().razedAridExcludeProtected = true;
}

// A typed word is counted in the case it should be proposed in: a capital that only starts a sentence
// is not the word's, a name keeps its capital, an acronym stays in capitals.
struct TCountedCaseCase {
    const char16_t* typed;
    const char16_t* counted;
};

class WordCompletionCountedCaseTest : public WordCompletionFileTest,
                                      public ::testing::WithParamInterface<TCountedCaseCase> { };

TEST_P(WordCompletionCountedCaseTest, TypedWordIsCountedInItsCommonCase)
{
    auto doc = Load(kRtf);
    Type(*doc, std::u16string(u". ") + GetParam().typed + u" ");
    TWordUsage& usage = SpellcheckManager().FindSpellchecker(1033)->WordUsage();
    const int i = usage.Words.Find(GetParam().counted);
    ASSERT_GE(i, 0);
    EXPECT_EQ(usage.Words[size_t(i)].Text, GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordCompletionCountedCaseTest,
    ::testing::Values(TCountedCaseCase { u"Completion", u"completion" },
        TCountedCaseCase { u"Paris", u"Paris" }, TCountedCaseCase { u"PARIS", u"Paris" },
        TCountedCaseCase { u"NASA", u"NASA" }, TCountedCaseCase { u"completion", u"completion" }));

TEST_F(WordCompletionFileTest, SentenceStartCapitalIsNotProposedInsideASentence)
{
    auto doc = Load(kRtf);
    // AutoCorrect capitalises the sentence's first word before the checker counts it.
    AutocorrectFlags() |= afAsYouType | 0x0004;
    for (const char16_t* word : { u". completion ", u"is ", u"near. ", u"Then ", u"the " })
        Type(*doc, word);
    Type(*doc, u"compl");
    EXPECT_EQ(ParText(*doc, 0).substr(0, 19), u"Start. Completion i");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"completion" });
    // Accepting runs AutoCorrect at the completed word: at a sentence start it gets its capital, as
    // its own undo step.
    ASSERT_TRUE(AcceptCompletion(*doc, 0));
    Type(*doc, u" words. compl");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"completion" });
    ASSERT_TRUE(AcceptCompletion(*doc, 0));
    const std::u16string text = ParText(*doc, 0);
    EXPECT_NE(text.find(u"Then the completion words. Completion"), std::u16string::npos) << Utf16ToUtf8(text);
    Undo(*doc);
    EXPECT_NE(ParText(*doc, 0).find(u"words. completion"), std::u16string::npos);
    AutocorrectFlags() &= ~afAsYouType;
}

TEST_F(WordCompletionFileTest, OtherEnglishVariantProposesWordsTheMainCheckerKnows)
{
    auto doc = Load(kRtf);
    // Typed in British English (the document's language for new text, as its dialog sets it).
    ExecuteCommand<dcChangeDefaultLanguage>(*doc, { .Language = 2057 });
    Type(*doc, u" colourful ");
    Type(*doc, u"completion ");
    TSpellchecker* british = SpellcheckManager().FindSpellchecker(2057);
    ASSERT_NE(british, nullptr);
    ASSERT_GE(british->WordUsage().Words.Find(u"colourful"), 0);
    EXPECT_LT(SpellcheckManager().FindSpellchecker(1033)->WordUsage().Words.Find(u"completion"), 0);
    // American English from here: its checker has counts of its own, the British ones join them.
    ExecuteCommand<dcChangeDefaultLanguage>(*doc, { .Language = 1033 });
    Type(*doc, u"compulsory ");
    Type(*doc, u"comp");
    EXPECT_EQ(Proposals(*doc), (std::vector<std::u16string> { u"compulsory", u"completion" }));
    // A British spelling is not proposed in American text.
    Type(*doc, u" colo");
    EXPECT_TRUE(Proposals(*doc).empty());
}

TEST_F(WordCompletionFileTest, PhraseGivesWayToAMoreUsedContinuation)
{
    auto doc = Load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 the horse race\\par"
                    "\\pard\\f0 Start\\par}");
    // Add to Razed Arid puts the whole phrase among the words.
    SetSelection(*doc, 0, 0, 0, 14, 0);
    ASSERT_EQ(AddSelectionToCompletion(*doc), "");
    MoveCaret(*doc, GetParEndPos(*doc, 1), 0);
    Type(*doc, u" horse. ");
    Type(*doc, u"So the hor");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"the horse race" });
    // Written more often, "the horse show" takes the place of the phrase; the word is proposed.
    for (const char16_t* word :
        { u"se ", u"show, ", u"the ", u"horse ", u"show, ", u"the ", u"horse ", u"show. " })
        Type(*doc, word);
    Type(*doc, u"So the hor");
    EXPECT_EQ(Proposals(*doc), std::vector<std::u16string> { u"horse" });
}

// A proposal the document already uses elsewhere weighs more, also where a format change splits
// the word in the stored text (the scan passes over paragraphs without reading their whole text).
struct TDocumentUseCase {
    const char* Name;
    const char* SecondParagraph;
    std::vector<std::u16string> Expected;
};

class WordCompletionDocumentUseTest : public WordCompletionFileTest,
                                      public ::testing::WithParamInterface<TDocumentUseCase> { };

TEST_P(WordCompletionDocumentUseTest, WordsUsedElsewhereInTheDocumentComeFirst)
{
    const std::string rtf = std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Start\\par")
        + "\\pard\\f0 " + GetParam().SecondParagraph + "\\par}";
    auto doc = Load(rtf.c_str());
    Type(*doc, u" compute. compass. ");
    Type(*doc, u"So com");
    EXPECT_EQ(Proposals(*doc), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordCompletionDocumentUseTest,
    ::testing::Values(TDocumentUseCase { "Unused", "We measure it", { u"compass", u"compute" } },
        TDocumentUseCase { "Plain", "We compute it", { u"compute", u"compass" } },
        TDocumentUseCase { "SplitByBold", "We co{\\b mpute} it", { u"compute", u"compass" } },
        TDocumentUseCase { "CapitalSplitByItalic", "{\\i Co}mpute it", { u"compute", u"compass" } },
        // Far into a long run of text, where the scan looks at several units at once.
        TDocumentUseCase { "LongRun", "After the quarter report and the budget figures we compute it",
            { u"compute", u"compass" } },
        TDocumentUseCase { "LongRunCapitals", "After the quarter report and the budget figures we COMPUTE it",
            { u"compute", u"compass" } },
        TDocumentUseCase { "LongRunSplitAfterFirstLetter",
            "After the quarter report and the budget figures we c{\\b ompute} it",
            { u"compute", u"compass" } },
        TDocumentUseCase { "LongRunOtherWordsOnly",
            "After the quarter report the committee and the customer count it", { u"compass", u"compute" } }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vel
