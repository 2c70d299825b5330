// The Print dialog's rules without its window: what is open for a document of so many pages, the
// states booklets and several pages per sheet force and give back, the copies read from what was
// typed, the checks before a job, and the request and remembered options of a confirmed dialog.
#include "formats/export/print/PrintFormModel.h"

#include "services/settings/SettingsRecords.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TPrintOptions Options(int32_t flags, int32_t bookletSize = kBookletMax)
{
    TPrintOptions options;
    options.flags = flags;
    options.bookletSize = bookletSize;
    return options;
}

TEST(PrintFormModelTest, ChoicesOpenForTheDocument)
{
    struct TCase {
        int32_t Pages;
        bool Selection;
        bool Current, SelectionOpen, Collate;
    };
    const TCase cases[] = {
        { 0, false, false, false, false },
        { 1, true, true, true, false }, // one page has nothing to collate
        { 2, false, true, false, true },
        { 40, true, true, true, true },
    };
    for (const TCase& c : cases) {
        const TPrintFormModel model(c.Pages, 0, c.Selection, Options(1));
        EXPECT_EQ(model.CurrentAllowed(), c.Current) << c.Pages;
        EXPECT_EQ(model.SelectionAllowed(), c.SelectionOpen) << c.Pages;
        EXPECT_EQ(model.CollateEnabled(), c.Collate) << c.Pages;
        EXPECT_TRUE(model.TwoSidedEnabled());
        EXPECT_FALSE(model.BookletOptionsEnabled());
    }
}

TEST(PrintFormModelTest, RangesOfEachKind)
{
    TPrintFormModel model(10, 4, true, Options(1));
    using TRanges = std::vector<TPageRange>;
    EXPECT_EQ(model.Ranges(), (TRanges { { 0, 9 } }));
    model.Range = TPrintRangeKind::Current;
    EXPECT_EQ(model.Ranges(), (TRanges { { 4, 4 } }));
    model.Range = TPrintRangeKind::Selection;
    EXPECT_EQ(model.Ranges(), TRanges {});
    EXPECT_TRUE(model.Request("Test", false).SelectionOnly);
    // Typing page numbers chooses them.
    model.SetPagesText(u"2-3, 9");
    EXPECT_EQ(model.Range, TPrintRangeKind::Pages);
    EXPECT_EQ(model.Ranges(), (TRanges { { 1, 2 }, { 8, 8 } }));
    for (const char16_t* refused : { u"", u"11", u"3-2", u"x" }) {
        model.SetPagesText(refused);
        EXPECT_FALSE(model.Ranges()) << std::u16string(refused).size();
    }
}

TEST(PrintFormModelTest, CopiesReadFromWhatWasTyped)
{
    struct TCase {
        const char16_t* Text;
        int32_t Copies;
    };
    const TCase cases[] = {
        { u"1", 1 },
        { u"3", 3 },
        { u" 7 ", 7 },
        { u"+5", 5 },
        { u"0012", 12 },
        { u"9999", 9999 },
        { u"10000", 9999 }, // at most 9999
        { u"123456789", 9999 }, // only the first 8 characters count
        { u"1234567 8", 9999 }, // "1234567 " and its blank
        // Nothing, nought, negative or not a number: one copy.
        { u"", 1 },
        { u"  ", 1 },
        { u"0", 1 },
        { u"-2", 1 },
        { u"two", 1 },
        { u"2x", 1 },
        { u"1.5", 1 },
        { u"1 2", 1 },
    };
    TPrintFormModel model(3, 0, false, Options(1));
    for (const TCase& c : cases) {
        model.CopiesText = c.Text;
        EXPECT_EQ(model.Copies(), c.Copies) << std::u16string(c.Text).size();
        EXPECT_EQ(model.Request("Test", false).Copies, c.Copies);
    }
}

// Booklets force two-sided printing and a pages-per-sheet choice that folds; the user's own states
// come back when they end, and only those are remembered.
TEST(PrintFormModelTest, BookletsForceTwoSidedAndGiveTheUsersChoicesBack)
{
    TPrintFormModel model(12, 0, false, Options(0));
    EXPECT_FALSE(model.TwoSided());
    model.SetPagesPerSheet(3); // 6 pages per sheet: no booklet folds it
    model.SetBooklets(true);
    EXPECT_TRUE(model.TwoSided());
    EXPECT_FALSE(model.TwoSidedEnabled());
    EXPECT_TRUE(model.BookletOptionsEnabled());
    EXPECT_EQ(model.PagesPerSheetOffered(), (std::vector<int> { 1, 2, 4, 5 }));
    EXPECT_EQ(model.PagesPerSheet(), 1) << "the first choice offered";
    model.SetTwoSided(false); // the box is closed: nothing changes
    EXPECT_TRUE(model.TwoSided());
    model.SetPagesPerSheet(3);
    EXPECT_EQ(model.PagesPerSheet(), 1) << "a choice not offered is not taken";
    model.SetPagesPerSheet(4);
    EXPECT_TRUE(model.Collate()) << "several pages per sheet print collated";

    TPrintOptions stored = Options(0);
    model.StoreChoices(stored);
    EXPECT_EQ(stored.flags & 3, 0) << "the user's own states (one-sided, not collated), not the forced ones";

    model.SetBooklets(false);
    EXPECT_FALSE(model.TwoSided());
    EXPECT_TRUE(model.TwoSidedEnabled());
    EXPECT_EQ(model.PagesPerSheet(), 3);
    EXPECT_EQ(model.PagesPerSheetOffered().size(), size_t(TPrintFormModel::kPagesPerSheetChoices));

    // A choice a booklet folds is kept.
    model.SetPagesPerSheet(2);
    model.SetBooklets(true);
    EXPECT_EQ(model.PagesPerSheet(), 2);
}

TEST(PrintFormModelTest, SeveralPagesPerSheetForceCollationAndOneGivesItBack)
{
    TPrintFormModel model(5, 0, false, Options(0));
    model.SetCollate(false);
    EXPECT_FALSE(model.Collate());
    model.SetPagesPerSheet(2);
    EXPECT_TRUE(model.Collate());
    EXPECT_FALSE(model.CollateEnabled());
    model.SetCollate(false); // the box is closed: nothing changes
    EXPECT_TRUE(model.Request("Test", false).Collate);
    TPrintOptions stored = Options(1);
    model.StoreChoices(stored);
    EXPECT_EQ(stored.flags & 1, 0) << "the forced state is not remembered";
    model.SetPagesPerSheet(0);
    EXPECT_FALSE(model.Collate());
    EXPECT_TRUE(model.CollateEnabled());
}

TEST(PrintFormModelTest, BookletSizeAndFlagsComeBackAsTheyWereStored)
{
    struct TCase {
        int32_t Stored;
        int Index;
        int32_t Size;
    };
    const TCase cases[] = { { 4, 0, 4 }, { 8, 1, 8 }, { 64, 15, 64 }, { kBookletMax, 16, kBookletMax },
        { 2, 0, 4 }, { 100, 15, 64 } };
    for (const TCase& c : cases) {
        const TPrintFormModel model(3, 0, false, Options(2 | 4, c.Stored));
        EXPECT_EQ(model.BookletSizeIndex, c.Index) << c.Stored;
        EXPECT_EQ(model.BookletSize(), c.Size) << c.Stored;
        EXPECT_TRUE(model.TwoSided());
        EXPECT_TRUE(model.CutLines);
        EXPECT_FALSE(model.Collate());
        TPrintOptions stored = Options(8 | 1);
        model.StoreChoices(stored);
        EXPECT_EQ(stored.flags, 8 | 2 | 4) << "other flags stay";
        EXPECT_EQ(stored.bookletSize, c.Size);
    }
}

TEST(PrintFormModelTest, ChecksBeforeTheJob)
{
    struct TCase {
        bool TwoSided;
        int Paper;
        std::pair<int32_t, int32_t> PageSize;
        bool Warns;
    };
    const TCase cases[] = {
        { true, 0, { 12240, 15840 }, false }, // Letter
        { true, 0, { 11906, 16838 }, false }, // A4
        { true, 0, { 12240, 20160 }, true }, // Legal
        { true, 0, { 8391, 11906 }, true }, // A5
        { true, 3, { 12240, 20160 }, false }, // printed on a paper chosen here
        { false, 0, { 12240, 20160 }, false },
    };
    for (const TCase& c : cases) {
        TPrintFormModel model(2, 0, false, Options(c.TwoSided ? 2 : 0));
        model.PaperSize = c.Paper;
        EXPECT_EQ(model.WarnsOfPaper(c.PageSize), c.Warns) << c.PageSize.second << " " << c.Paper;
    }

    TPrintOptions options = Options(2);
    options.prnDuplexInfoEx = "Known||100";
    const TPrintFormModel twoSided(2, 0, false, options);
    EXPECT_TRUE(twoSided.NeedsDuplexInfo("Other", options));
    EXPECT_FALSE(twoSided.NeedsDuplexInfo("Known", options));
    EXPECT_FALSE(twoSided.NeedsDuplexInfo("", options)) << "a file has no sides to describe";
    EXPECT_FALSE(TPrintFormModel(2, 0, false, Options(0)).NeedsDuplexInfo("Other", options));

    // Without a printer the job goes to a file.
    EXPECT_TRUE(twoSided.Request("", false).ToFile);
    EXPECT_TRUE(twoSided.Request("Known", true).ToFile);
    EXPECT_FALSE(twoSided.Request("Known", false).ToFile);
}

} // namespace
} // namespace vel
