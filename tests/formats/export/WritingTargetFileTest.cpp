// The writing target travels with the document: a corpus document gets a target, is saved in each
// format that keeps one and opened again through the load method, and comes back with the same
// amount, unit and the count the target was set against (so the progress made stays).
#include "ExportTestSupport.h"

#include "editing/EditState.h"
#include "editing/statistics/WritingTarget.h"
#include "formats/import/ImportTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

struct TTargetCase {
    const char* name;
    int32_t format; // 0 RTF, 1 DOC, 2 DOCX
    const char* extension;
};

class WritingTargetFile : public test::EngineTest, public ::testing::WithParamInterface<TTargetCase> {
protected:
    // The corpus document with some text typed after the target was set.
    std::unique_ptr<TDoc> Corpus()
    {
        test::TLoaded loaded = test::LoadFile(test::CorpusDir() / "pandoc/rtf/bookmark.rtf");
        EXPECT_TRUE(loaded.ok);
        return std::move(loaded.doc);
    }
    fs::path Saved(TDoc& doc, uint8_t flags = 0)
    {
        const fs::path file = temp.Path() / (std::string("target.") + GetParam().extension);
        EXPECT_EQ(test::SaveToFile(doc, file, GetParam().format, 0, flags), srOk);
        return file;
    }
};

TEST_P(WritingTargetFile, TargetAmountUnitAndBaseComeBack)
{
    auto doc = Corpus();
    ASSERT_TRUE(doc);
    SetWritingTarget(*doc, 250, wtCharsWithSpaces);
    // A base the document's own count would not give: the reader must take the stored one.
    EditState(*doc).WritingTarget.Base -= 7;
    const TEditState::TWritingTarget set = EditState(*doc).WritingTarget;
    ASSERT_GT(set.Base, 0);

    test::TLoaded back = test::LoadFile(Saved(*doc));
    ASSERT_TRUE(back.ok);
    const TEditState::TWritingTarget& read = EditState(*back.doc).WritingTarget;
    EXPECT_EQ(read.Amount, 250);
    EXPECT_EQ(read.Unit, int32_t(wtCharsWithSpaces));
    EXPECT_EQ(read.Base, set.Base);
    EXPECT_EQ(WritingTargetProgress(*back.doc), 7);
    // The carrier of the target is no bookmark the user sees.
    for (const auto& mark : back.doc->Marks)
        if (mark) {
            EXPECT_EQ(mark->Text.find(u"WritingTarget"), std::u16string::npos);
        }
}

// A copy saved elsewhere, a reached target and no target leave nothing in the file.
TEST_P(WritingTargetFile, CopiesAndReachedTargetsAreNotKept)
{
    auto doc = Corpus();
    ASSERT_TRUE(doc);
    SetWritingTarget(*doc, 40, wtWords);
    test::TLoaded copy = test::LoadFile(Saved(*doc, sfCopy));
    ASSERT_TRUE(copy.ok);
    EXPECT_EQ(EditState(*copy.doc).WritingTarget.Amount, 0);

    EditState(*doc).WritingTarget.Reached = true;
    test::TLoaded reached = test::LoadFile(Saved(*doc));
    ASSERT_TRUE(reached.ok);
    EXPECT_EQ(EditState(*reached.doc).WritingTarget.Amount, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, WritingTargetFile,
    ::testing::Values(
        TTargetCase { "Rtf", 0, "rtf" }, TTargetCase { "Doc", 1, "doc" }, TTargetCase { "Docx", 2, "docx" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
