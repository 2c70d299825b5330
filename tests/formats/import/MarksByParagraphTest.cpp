// The index of marks by paragraph that painting asks for each line's links and fields: on real
// documents read through the load road it finds exactly the marks a scan of the whole mark list
// finds, in the mark list's order.
#include "document/fields/MarksByParagraph.h"
#include "document/fields/Field.h"
#include "formats/import/ImportTestSupport.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// What a scan of every mark answers for a paragraph.
std::vector<TField*> ScanMarks(const TDoc& doc, int32_t par)
{
    std::vector<TField*> out;
    for (const auto& mark : doc.Marks)
        if (mark && mark->Range.Start.Par <= par && mark->Range.End.Par >= par)
            out.push_back(mark.get());
    return out;
}

void ExpectSameAsScan(const TDoc& doc, const TMarksByParagraph& index)
{
    std::vector<TField*> found;
    for (int32_t par = -1; par <= doc.ParCount(); ++par) {
        index.MarksOf(par, found);
        EXPECT_EQ(found, ScanMarks(doc, par)) << "paragraph " << par;
    }
}

class MarksByParagraphCorpus : public test::ImportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(MarksByParagraphCorpus, FindsWhatAScanOfEveryMarkFinds)
{
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / GetParam()));
    ASSERT_TRUE(loaded.ok) << GetParam();
    const TDoc& doc = *loaded.doc;
    ASSERT_FALSE(doc.Marks.empty()) << GetParam();
    ExpectSameAsScan(doc, TMarksByParagraph(doc));
    // Bookmarks by name: the first one of the name in the mark list.
    const TMarksByParagraph index(doc);
    for (const auto& mark : doc.Marks) {
        if (!mark || mark->Kind != uint8_t(mkBookmark))
            continue;
        const TField* first = nullptr;
        for (const auto& other : doc.Marks)
            if (other && other->Kind == uint8_t(mkBookmark) && other->Text == mark->Text && !first)
                first = other.get();
        EXPECT_EQ(index.Bookmark(mark->Text), first);
    }
    EXPECT_EQ(index.Bookmark(u"no bookmark has this name"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, MarksByParagraphCorpus,
    ::testing::Values("pandoc/rtf/bookmark.rtf", "libreoffice/rtf/link_in_notes.rtf",
        "libreoffice/rtf/table_captions_with_field.rtf", "libreoffice/rtf/notes.rtf",
        // Tables of contents: hundreds of links, page references and bookmarks.
        "poi/parentinvguid.doc", "poi/Bug50936_3.doc"));

// Marks over the whole document, more than the index lists under each paragraph, are still found,
// in the mark list's order among the short ones.
TEST_F(MarksByParagraphCorpus, MarksOverManyParagraphsKeepTheirOrder)
{
    auto loaded = test::LoadFile(
        test::PrivateCopy(test::CorpusDir() / "libreoffice/rtf/table_captions_with_field.rtf"));
    ASSERT_TRUE(loaded.ok);
    TDoc& doc = *loaded.doc;
    const int32_t last = doc.ParCount() - 1;
    // Each whole-document mark costs a paragraph count of entries against a budget of four entries
    // per mark and paragraph (and a little more): enough of them overrun it.
    ASSERT_GT(last, 8);
    const size_t wide = 2 * (4 * (doc.Marks.size() + size_t(doc.ParCount())) + 1024) / size_t(last - 4) + 8;
    for (size_t i = 0; i < wide; ++i) {
        auto mark = NewMark(uint8_t(mkBookmark));
        mark->Text = u"wide";
        mark->Range = { { 0, 0, 0, 0 }, { last, 0, 0, 0 } };
        // Spread among the other marks, so that the order matters.
        const size_t at = (i * 7) % (doc.Marks.size() + 1);
        doc.Marks.insert(doc.Marks.begin() + ptrdiff_t(at), std::move(mark));
    }
    ExpectSameAsScan(doc, TMarksByParagraph(doc));
}

} // namespace
} // namespace vel
