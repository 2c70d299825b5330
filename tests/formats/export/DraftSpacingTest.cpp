// The spacing the writers without pages use (web page, eBook) is worked out from the text alone; it
// must be the spacing Draft view lays the paragraphs out with, on real documents of every reader.
#include "document/doc/ViewMode.h"
#include "document/layout/flow/ParSpacing.h"
#include "document/layout/pages/Paginate.h"
#include "formats/import/ImportTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class DraftSpacingOfRealDocuments : public ImportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(DraftSpacingOfRealDocuments, EqualsTheDraftLayout)
{
    TLoaded loaded = LoadFile(CorpusDir() / GetParam());
    ASSERT_TRUE(loaded.ok);
    TDoc& doc = *loaded.doc;
    doc.ViewMode = TViewMode::Draft;
    FreeLayout(doc);
    PaginateToEnd(doc);
    int laidOut = 0;
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        const TPar& par = *doc.ParAt(i);
        if (par.Lines.empty())
            continue; // headers and footers have no place in Draft view
        ++laidOut;
        int32_t before = -1, after = -1;
        DraftSpacing(doc, i, before, after);
        EXPECT_EQ(before, par.SpaceBefore) << "paragraph " << i;
        EXPECT_EQ(after, par.SpaceAfter) << "paragraph " << i;
    }
    EXPECT_GT(laidOut, 0);
    FreeLayout(doc);
}

// Automatic spacing in and around tables, contextual spacing in lists and cells, notes, a table
// after text, spacing from styles.
INSTANTIATE_TEST_SUITE_P(Corpus, DraftSpacingOfRealDocuments,
    ::testing::Values("poi/drawing.docx", "libreoffice/rtf/table_header_rowspan.rtf", "poi/header_image.doc",
        "pandoc/docx/table_with_list_cell.docx", "pandoc/docx/metadata_after_normal.docx",
        "pandoc/docx/i18n_blocks.docx", "libreoffice/rtf/notes.rtf", "pandoc/odt/footnote.odt"));

} // namespace
} // namespace vel::test
