#include "document/text/SpellState.h"
#include "document/model/Par.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

std::vector<std::pair<int32_t, int32_t>> List(const TPar& par, bool& extra)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const TMisspelling& m : GetMisspellings(par, extra))
        out.emplace_back(m.Start, m.Length);
    return out;
}

TEST(SpellState, ThreeShortMisspellingsStayInline)
{
    TPar par(nullptr);
    AddMisspelling(par, 0, 5, false);
    AddMisspelling(par, 10, 3, false);
    AddMisspelling(par, 20, 4, false);
    AddMisspelling(par, 10, 3, false); // the same entry again adds nothing
    EXPECT_TRUE(MisspellingsInline(par));
    EXPECT_FALSE(par.Extras().MisspellingArray);
    EXPECT_EQ(par.Extras().Misspellings >> 28, 0xBu); // inline form, three entries
    bool extra = true;
    EXPECT_EQ(
        List(par, extra), (std::vector<std::pair<int32_t, int32_t>> { { 0, 5 }, { 10, 3 }, { 20, 4 } }));
    EXPECT_FALSE(extra);
    // A fourth moves every entry to the array form.
    AddMisspelling(par, 30, 2, false);
    EXPECT_FALSE(MisspellingsInline(par));
    EXPECT_EQ(par.Extras().Misspellings, 4u);
    EXPECT_EQ(List(par, extra),
        (std::vector<std::pair<int32_t, int32_t>> { { 0, 5 }, { 10, 3 }, { 20, 4 }, { 30, 2 } }));
}

TEST(SpellState, FarOrLongEntriesGoToTheArrayAtOnce)
{
    for (auto [start, length] : { std::pair { 1024, 3 }, std::pair { 5, 64 } }) {
        TPar par(nullptr);
        AddMisspelling(par, start, length, false);
        EXPECT_FALSE(MisspellingsInline(par));
        bool extra = false;
        EXPECT_EQ(List(par, extra), (std::vector<std::pair<int32_t, int32_t>> { { start, length } }));
    }
    TPar par(nullptr);
    AddMisspelling(par, 0, 0, true);
    bool extra = false;
    EXPECT_TRUE(List(par, extra).empty());
    EXPECT_TRUE(extra);
}

TEST(SpellState, CheckedPartGrowsAndGoesStale)
{
    TPar par(nullptr);
    MarkSpellChecked(par, 10, 20);
    EXPECT_EQ(std::pair(par.Extras().SpellFrom, par.Extras().SpellTo), std::pair(10, 20));
    MarkSpellChecked(par, 30, 40); // disjoint: ignored
    EXPECT_EQ(std::pair(par.Extras().SpellFrom, par.Extras().SpellTo), std::pair(10, 20));
    MarkSpellChecked(par, 15, 35);
    EXPECT_EQ(std::pair(par.Extras().SpellFrom, par.Extras().SpellTo), std::pair(10, 35));
    MarkSpellChecked(par, 35, 40); // touching
    EXPECT_EQ(std::pair(par.Extras().SpellFrom, par.Extras().SpellTo), std::pair(10, 40));
    EXPECT_TRUE(IsSpellCheckCurrent(par, 12, 38));
    EXPECT_FALSE(IsSpellCheckCurrent(par, 5, 38));
    AddMisspelling(par, 12, 4, false);
    const int32_t generation = SpellGeneration();
    SetSpellGeneration(generation + 1);
    EXPECT_FALSE(IsSpellCheckCurrent(par, 12, 13));
    ResetSpellStateIfStale(par);
    EXPECT_EQ(par.Extras().Misspellings, 0u);
    EXPECT_EQ(std::pair(par.Extras().SpellFrom, par.Extras().SpellTo), std::pair(0, 0));
    SetSpellGeneration(generation);
}

// A check holds the paragraph's fingerprint while it runs; an edit once it has ended still makes
// the findings stale, and the next check's scope sees the edited content.
TEST(SpellState, EditAfterAHeldCheckMakesTheFindingsStale)
{
    const int32_t generation = SpellGeneration();
    SetSpellGeneration(generation + 1);
    TPar par(nullptr);
    par.AppendText(u"the cat sat");
    {
        TSpellContentScope check(par);
        MarkSpellChecked(par, 0, 11);
        AddMisspelling(par, 4, 3, false);
        {
            TSpellContentScope inner(par);
            EXPECT_TRUE(IsSpellCheckCurrent(par, 0, 11));
        }
        EXPECT_TRUE(IsSpellCheckCurrent(par, 0, 11));
    }
    par.AppendText(u" down");
    EXPECT_FALSE(IsSpellCheckCurrent(par, 0, 11));
    {
        TSpellContentScope check(par);
        EXPECT_FALSE(IsSpellCheckCurrent(par, 0, 11));
        MarkSpellChecked(par, 0, 16);
        bool extra = false;
        EXPECT_TRUE(List(par, extra).empty());
        EXPECT_TRUE(IsSpellCheckCurrent(par, 0, 16));
    }
    EXPECT_TRUE(IsSpellCheckCurrent(par, 0, 16));
    SetSpellGeneration(generation);
}

} // namespace
} // namespace vel
