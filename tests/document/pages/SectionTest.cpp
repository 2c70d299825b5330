/*
 * Checks sections of a document: their defaults, what Assign copies, which page setup their
 * columns use, where they end, and how page number starts and handles behave. Several tests create
 * a TSection without a document; the column test needs a real TDoc, because a section may depend
 * on the one before it.
 */
#include "document/pages/Section.h"
#include "document/doc/Doc.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class SectionTest : public test::EngineTest { };

TEST_F(SectionTest, DefaultsOfANewSection)
{
    TSection section(nullptr);
    // The constructor already sets the page count, before SetDefaults has run.
    EXPECT_EQ(section.PageCount, 1);
    section.SetDefaults();
    EXPECT_EQ(section.SectionFormat.ColumnCount, 1);
    EXPECT_EQ(section.SectionFormat.BreakKind, sbNewPage);
    EXPECT_EQ(section.SectionFormat.EvenlySpaced, 1);
    EXPECT_EQ(section.SectionFormat.Spacing, 720);
    EXPECT_EQ(section.PageNumberFormat, pnDecimal);
    EXPECT_EQ(section.PageNumberStart, -1);
    EXPECT_EQ(section.FootnoteOptions.Position, 1);
    EXPECT_EQ(section.FootnoteOptions.NumberFormat, 0);
    EXPECT_EQ(section.FootnoteOptions.StartNumber, 1);
    EXPECT_EQ(section.EndnoteOptions.Position, 3);
    EXPECT_EQ(section.EndnoteOptions.NumberFormat, 2);
    EXPECT_EQ(section.PageSetup.PageWidth, 12240);
}

TEST_F(SectionTest, AssignCopiesSettingsButNotPlaceOrHeaders)
{
    TSection a(nullptr);
    a.SetDefaults();
    a.SectionFormat.ColumnCount = 3;
    a.PageSetup.LeftMargin = 2000;
    a.PageNumberFormat = pnUpperRoman;
    a.PageNumberStart = 5;
    a.EndnoteOptions.StartNumber = 9;
    a.FirstPar = 10;
    a.Index = 2;
    // The header is a local object that is destroyed before a, so a section's destructor must
    // neither delete Header nor read through it.
    TField header { uint8_t(mkHeaderFooter) };
    a.Header = &header;
    TSection b(nullptr);
    b.SetDefaults();
    b.Assign(a);
    EXPECT_EQ(b.SectionFormat.ColumnCount, 3);
    EXPECT_EQ(b.PageSetup.LeftMargin, 2000);
    EXPECT_EQ(b.PageNumberFormat, pnUpperRoman);
    EXPECT_EQ(b.PageNumberStart, 5);
    EXPECT_EQ(b.EndnoteOptions.StartNumber, 9);
    // FirstPar, Index and Header tie a section to its place in a document, so b keeps its own
    // values.
    EXPECT_EQ(b.FirstPar, 0);
    EXPECT_EQ(b.Index, 0);
    EXPECT_EQ(b.Header, nullptr);
}

TEST_F(SectionTest, ColumnsUseThePageSetupOfTheFirstSectionOfAContinuousRun)
{
    TDoc doc(false);
    TSection* first = doc.Sections.front().get();
    // The break kind belongs to the end of its section: continuous here means that the second
    // section goes on using the first one's pages.
    first->SectionFormat.BreakKind = sbContinuous;
    first->PageSetup.RightMargin = 1440 + 3600; // text width 5760
    // Writing the margin directly does not update the stored text width, so it is set to match:
    // 12240 - 1440 - 5040 = 5760.
    first->PageSetup.TextWidth = 5760;
    auto second = std::make_unique<TSection>(&doc);
    second->SetDefaults(); // text width 9360 of its own, but its pages are the first section's
    second->SectionFormat.ColumnCount = 2;
    second->SectionFormat.Spacing = 0;
    TSection* s2 = doc.AddSection(std::move(second));
    EXPECT_EQ(s2->PageSection(), first);
    TColumnGeometry g;
    s2->GetColumnGeometry(1, g);
    // Two columns without a gap share 5760, not the second section's own 9360.
    EXPECT_EQ(g.Width, 2880);
    EXPECT_EQ(g.X, 2880);

    // Changing the break kind takes effect at the next query, and the second section then halves
    // its own width: 9360 / 2 = 4680.
    first->SectionFormat.BreakKind = sbNewPage;
    EXPECT_EQ(s2->PageSection(), s2);
    s2->GetColumnGeometry(1, g);
    EXPECT_EQ(g.Width, 4680);
}

TEST_F(SectionTest, EndsWithinForWriters)
{
    TSection s(nullptr);
    // The arguments are a paragraph, an offset and that paragraph's length. The section ends
    // within it when the paragraph lies past LastPar, or is LastPar with the offset at its full
    // length. The flag moves this one paragraph earlier.
    s.LastPar = 5;
    EXPECT_TRUE(s.EndsWithin(6, 0, 10, false));
    EXPECT_TRUE(s.EndsWithin(5, 10, 10, false));
    EXPECT_FALSE(s.EndsWithin(5, 9, 10, false));
    EXPECT_FALSE(s.EndsWithin(4, 3, 3, false));
    EXPECT_TRUE(s.EndsWithin(4, 3, 3, true)) << "an unwritten final paragraph does not count";
}

TEST_F(SectionTest, PageNumberStartsAreCapped)
{
    TSection s(nullptr);
    s.SetPageNumberStart(2000000000);
    EXPECT_EQ(s.PageNumberStart, kMaxPageNumberStart);
    s.SetPageNumberStart(-12);
    EXPECT_EQ(s.PageNumberStart, -1);
    // The cap is applied again on reading, so code that needs a bounded number should call
    // UsablePageNumberStart instead of using the field.
    s.PageNumberStart = 1999999999; // stored by a reader without the setter
    EXPECT_EQ(s.UsablePageNumberStart(), kMaxPageNumberStart);
    s.PageNumberStart = 7;
    EXPECT_EQ(s.UsablePageNumberStart(), 7);
}

TEST_F(SectionTest, SectionsAreReachedThroughTheirHandles)
{
    auto s = std::make_unique<TSection>(nullptr);
    // The handle is taken while the section exists and outlives it; looking it up afterwards gives
    // null instead of a dangling pointer.
    const TSectionHandle h = s->Handle();
    EXPECT_EQ(SectionOfHandle(h), s.get());
    s.reset();
    EXPECT_EQ(SectionOfHandle(h), nullptr);
}

} // namespace
} // namespace vel
