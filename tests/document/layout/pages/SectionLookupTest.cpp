/*
 * Checks how paragraphs and text ranges are mapped to sections, and which "apply to" choices
 * follow from the caret. Section ranges are cached: whoever changes the sections or their breaks
 * sets the stale flag, and the next lookup recomputes the ranges and clears it. Sections joined by
 * continuous breaks form a group that shares its pages.
 */
#include "document/layout/pages/SectionLookup.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Six main-text paragraphs in three sections: 0-1, 2-3 and 4-5; the second starts with a continuous
// break (the first section's break kind is 0), the third on a new page.
class SectionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithoutForm();
        // Adds to whatever sections the new document already has until there are three.
        while (doc->Sections.size() < 3) {
            auto s = std::make_unique<TSection>(doc.get());
            s->SetDefaults();
            doc->AddSection(std::move(s));
        }
        // The kind belongs to the break that ends a section: 0 here lets the second section
        // continue on the page, and 1 on the second starts the third on a new page.
        doc->Sections[0]->SectionFormat.BreakKind = 0;
        doc->Sections[1]->SectionFormat.BreakKind = 1;
        doc->Sections[2]->SectionFormat.BreakKind = 1;
        for (int i = 0; i < 6; ++i) {
            // The document's first paragraph is reused and emptied, mark included, so that all six
            // are filled alike.
            TPar& par = i == 0 ? *doc->Pars[0] : *doc->AppendPar(stMain, doc->NewPar());
            par.Content.Clear();
            par.CharCount = 0;
            par.AppendText(u"text");
            // Paragraphs 1 and 3 close a section, so their final entry is a break carrying that
            // section's handle instead of a paragraph mark.
            if (i == 1 || i == 3)
                par.AppendCode(pcSectionBreak, doc->Sections[i == 1 ? 0 : 1]->Handle());
            else
                par.AppendCode(pcSpecialChar, scParEnd);
        }
        doc->SetFlag(TModeFlag::SectionRangesStale, true);
    }
    std::unique_ptr<TDoc> doc;
};

TEST_F(SectionTest, ParagraphsFindTheirSections)
{
    const int expected[] = { 0, 0, 1, 1, 2, 2 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SectionOfPar(*doc, i), doc->Sections[size_t(expected[i])].get()) << i;
    // The lookups above refreshed the ranges themselves.
    EXPECT_FALSE(doc->Flag(TModeFlag::SectionRangesStale));
    EXPECT_EQ(doc->Sections[1]->FirstPar, 2);
    EXPECT_EQ(doc->Sections[1]->LastPar, 3);
    EXPECT_EQ(doc->Sections[2]->Index, 2);
    // The second section continues the first one's pages.
    EXPECT_EQ(PageSectionOfPar(*doc, 3), doc->Sections[0].get());
    EXPECT_EQ(PageSectionOfPar(*doc, 4), doc->Sections[2].get());
}

TEST_F(SectionTest, RangesAndGroups)
{
    const std::vector<TSection*> touched = SectionsInRange(*doc, TTextRange { { 1, 0 }, { 4, 2 } });
    EXPECT_EQ(touched,
        (std::vector<TSection*> { doc->Sections[0].get(), doc->Sections[1].get(), doc->Sections[2].get() }));
    TTextRange out;
    // Paragraph 3 is in the second section, which continues the first, so the range grows to
    // paragraphs 0 to 3 and stops before the new page.
    ExpandRangeToSectionGroups(*doc, TTextRange { { 3, 1 }, { 3, 2 } }, out);
    EXPECT_EQ(out.Start.Par, 0);
    EXPECT_EQ(out.End.Par, 3);
}

TEST_F(SectionTest, ApplyToChoices)
{
    std::vector<std::pair<std::string, int>> list;
    // Caret inside the text, no selection, several sections.
    doc->Caret = { 2, 1 };
    // The mask has a single bit, yet three choices are listed: here it shows in the returned
    // choice, not in the list.
    EXPECT_EQ(FillApplyToChoices(*doc, &list, 1u << atThisPointForward), atThisPointForward);
    EXPECT_EQ(list,
        (std::vector<std::pair<std::string, int>> {
            { "This section", 3 }, { "This point forward", 1 }, { "Whole document", 0 } }));
    // One section and the caret at the start: only the whole document.
    doc->Sections.resize(1);
    // Removing sections leaves the cached ranges out of date.
    doc->SetFlag(TModeFlag::SectionRangesStale, true);
    doc->Caret = { 0, 0 };
    list.clear();
    EXPECT_EQ(FillApplyToChoices(*doc, &list, 0x1F), atWholeDocument);
    EXPECT_EQ(list, (std::vector<std::pair<std::string, int>> { { "Whole document", 0 } }));
}

TEST_F(SectionTest, DimmingFollowsHeaderFooterEditing)
{
    // No header or footer is being edited, so neither value of the last argument dims the text.
    EXPECT_FALSE(IsParDimmed(*doc, 0, true));
    EXPECT_FALSE(IsParDimmed(*doc, 0, false));
}

} // namespace
} // namespace vel::test
