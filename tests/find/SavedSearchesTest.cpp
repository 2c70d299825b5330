// Saved searches kept as RTF in the settings: a round trip through the program's RTF writer and reader
// keeps every field, a damaged text gives what stood before the damage or nothing, names that batches
// could not store are refused, and a batch replaces over several documents with one Undo each.
#include "FindTestSupport.h"

#include "editing/undo/UndoStack.h"
#include "find/SavedSearches.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using SavedSearchesTest = test::FindFileTest;

std::vector<TSavedSearch> TwoSearches()
{
    TSavedSearch plain;
    plain.Name = u"Cats to dogs";
    plain.ShowMore = 1;
    plain.Options = foWholeWords | foExactMatch;
    plain.FindText = u"cat";
    plain.ReplaceText = u"dog";
    TSavedSearch styled;
    styled.Name = u"Bold {wild}\\ one";
    styled.Options = foWildcards;
    styled.FindText = u"<(a)(b)>";
    styled.ReplaceText = u"\\2\\1";
    styled.FindCriteria.Char[csItalic] = 1;
    styled.FindCriteria.Style = u"Heading 1";
    styled.ReplaceCriteria.Char[csBold] = 1;
    styled.ReplaceCriteria.Par.Set(ppAlignment, 1);
    return { plain, styled };
}

TEST_F(SavedSearchesTest, RoundTripThroughTheRtfWriterAndReader)
{
    const std::vector<TSavedSearch> searches = TwoSearches();
    const std::string rtf = SavedSearchesToRtf(searches);
    ASSERT_FALSE(rtf.empty());
    EXPECT_EQ(rtf.find('\n'), std::string::npos); // one settings value
    EXPECT_EQ(rtf.find('\r'), std::string::npos);
    const std::vector<TSavedSearch> back = SavedSearchesFromRtf(rtf);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameSearch(back[i], searches[i])) << i;
        EXPECT_EQ(back[i].Name, searches[i].Name);
    }
    EXPECT_EQ(back[1].ReplaceCriteria.Char[csBold], 1);
    EXPECT_EQ(back[1].ReplaceCriteria.Par.Get(ppAlignment), 1);
    EXPECT_EQ(back[1].FindCriteria.Style, u"Heading 1");
}

TEST_F(SavedSearchesTest, DamagedTextGivesWhatStoodBeforeTheDamageOrNothing)
{
    const std::string rtf = SavedSearchesToRtf(TwoSearches());
    EXPECT_TRUE(SavedSearchesFromRtf("not rtf at all").empty());
    EXPECT_TRUE(SavedSearchesFromRtf(rtf.substr(0, rtf.size() / 2)).size() <= 2);
    EXPECT_TRUE(SavedSearchesFromRtf("{\\rtf1 x\\par y\\par}").empty()); // not five paragraphs a search
    // A bad header ends the list.
    EXPECT_TRUE(SavedSearchesFromRtf("{\\rtf1 3000Name\\par a\\par \\par b\\par \\par}").empty());
    std::string nested = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        nested += "{";
    EXPECT_TRUE(SavedSearchesFromRtf(nested).empty());
}

// Whatever the settings text gives must survive the program's next rewrite of it: read from the
// setting, stored back and read again, the list is the same. A header that names nothing (more flag
// digits than it holds, or a blank name) ends the list where it stands, as other damage does: kept,
// it sorted first, was written as a header too short to read, and the rewrite lost every search.
struct TStoredText {
    const char* name;
    const char* rtf; // "#" stands for the four empty paragraphs of a search without texts
    std::vector<std::u16string> names; // as read, in the program's (sorted) order
};

class SavedSearchesRewrite : public SavedSearchesTest, public ::testing::WithParamInterface<TStoredText> { };

TEST_P(SavedSearchesRewrite, WhatIsReadIsWrittenBackReadable)
{
    std::string rtf = GetParam().rtf;
    for (size_t at = rtf.find('#'); at != std::string::npos; at = rtf.find('#', at))
        rtf.replace(at, 1, "\\par \\par \\par \\par ");
    GetConfigMan().General().savedSearches = rtf;
    ForgetSavedSearches();
    std::vector<std::u16string> read;
    for (const TSavedSearch& s : SavedSearches())
        read.push_back(s.Name);
    EXPECT_EQ(read, GetParam().names);

    StoreSavedSearches();
    ForgetSavedSearches();
    std::vector<std::u16string> again;
    for (const TSavedSearch& s : SavedSearches())
        again.push_back(s.Name);
    EXPECT_EQ(again, read);
    ForgetSavedSearches();
}

INSTANTIATE_TEST_SUITE_P(SettingsTexts, SavedSearchesRewrite,
    ::testing::Values(TStoredText { "NamedSearches", "{\\rtf1 40000b\\par #40000a\\par #}", { u"a", u"b" } },
        TStoredText { "MoreFlagDigitsThanTheHeaderHolds", "{\\rtf1 40000b\\par #500000\\par #40000a\\par #}",
            { u"b" } },
        TStoredText { "BlankName", "{\\rtf1 40000b\\par #90000000   \\par #}", { u"b" } },
        TStoredText { "NameOfATabOnly", "{\\rtf1 40000\\tab\\par #}", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedSearchesTest, NamesThatBatchesCannotStoreAreRefused)
{
    const std::vector<TSavedSearch> searches = TwoSearches();
    EXPECT_EQ(SavedSearchNameProblem(searches, u"  ", -1, false), "This value cannot be blank.");
    EXPECT_EQ(SavedSearchNameProblem(searches, u"a|b", -1, false), "'|' not allowed.");
    EXPECT_EQ(SavedSearchNameProblem(searches, u"a|b", 0, true), "'|' not allowed.");
    EXPECT_EQ(SavedSearchNameProblem(searches, u"CATS TO DOGS", 1, true),
        "This name is already used by another saved search.");
    EXPECT_EQ(SavedSearchNameProblem(searches, u"CATS TO DOGS", 0, true), "");
    std::vector<TBatch> batches { ParseBatch(u"Tidy|Cats to dogs|Other") };
    EXPECT_EQ(batches[0].Searches.size(), 2u);
    EXPECT_EQ(BatchEntry(batches[0]), u"Tidy|Cats to dogs|Other");
    EXPECT_EQ(
        BatchNameProblem(batches, u"tidy", -1), "A Batch Find & Replace with this name already exists.");
    EXPECT_EQ(BatchNameProblem(batches, u"tidy", 0), "");
    EXPECT_EQ(BatchNameProblem(batches, u"x|y", -1), "'|' not allowed.");
}

TEST_F(SavedSearchesTest, ALessSearchAppliesWithoutItsReplacement)
{
    TSavedSearch s = TwoSearches()[0];
    s.ShowMore = 0;
    ApplySavedSearch(session, s);
    EXPECT_TRUE(session.ReplaceText.empty());
    EXPECT_EQ(session.FindText, u"cat");
    EXPECT_EQ(session.Options, foWholeWords | foExactMatch);
}

TEST_F(SavedSearchesTest, BatchesReplaceInEveryDocumentWithOneUndoEach)
{
    SavedSearches() = TwoSearches();
    TSavedSearch second;
    second.Name = u"Sat to lay";
    second.ShowMore = 1;
    second.FindText = u"sat";
    second.ReplaceText = u"lay";
    SavedSearches().push_back(second);
    auto first = LoadRtfBody("\\pard\\plain\\f0\\fs24 The cat sat.\\par\n");
    auto other = LoadRtfBody("\\pard\\plain\\f0\\fs24 A cat, a cat; it sat.\\par\n");
    TBatch batch { u"Both", { u"Cats to dogs", u"Sat to lay" } };
    int32_t count = 0;
    std::u16string missing;
    session.FindText = u"kept";
    EXPECT_TRUE(RunBatchOver(session, batch, { first.get(), other.get() }, count, missing));
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(count, 5);
    EXPECT_EQ(MainText(*first), "The dog lay./");
    EXPECT_EQ(MainText(*other), "A dog, a dog; it lay./");
    EXPECT_EQ(session.FindText, u"kept"); // the user's own search comes back
    Undo(*other);
    EXPECT_EQ(MainText(*other), "A cat, a cat; it sat./");
    Undo(*first);
    EXPECT_EQ(MainText(*first), "The cat sat./");
    // A batch naming a search that no longer exists replaces nothing.
    batch.Searches.push_back(u"Gone");
    EXPECT_TRUE(RunBatchOver(session, batch, { first.get() }, count, missing));
    EXPECT_EQ(missing, u"Gone");
    EXPECT_EQ(MainText(*first), "The cat sat./");
    ForgetSavedSearches();
}

} // namespace
} // namespace vel
