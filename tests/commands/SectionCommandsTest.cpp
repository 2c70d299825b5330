// The section break kinds of the SECTBREAK menu on a file with two sections read through the load
// method: the kind of the break at the caret changes in one step that Undo takes back, and the
// caret's section becomes the one the Sections panel shows.
#include "commands/CommandTestSupport.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "editing/sections/SectionHighlight.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel::test {
namespace {

class SectionCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        folder_ = NewDocumentFolder("sectioncommands");
        const auto file = folder_ / "sections.rtf";
        std::ofstream(file, std::ios::binary)
            << "{\\rtf1\\ansi First\\par Break here\\sect\\sectd\\sbkpage Second\\par}";
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        CommandTest::TearDown();
    }
    // The kind the break paragraph's section record carries, which the executor changes.
    uint8_t BreakKind()
    {
        const TSection* section = SectionOfHandle(TSectionHandle(loaded->ParAt(1)->GetSectionBreak()));
        return section ? section->SectionFormat.BreakKind & 3 : 255;
    }

    std::filesystem::path folder_;
    std::unique_ptr<TDoc> loaded;
};

TEST_F(SectionCommandsTest, BreakKindsOfTheBreakAtTheCaret)
{
    ASSERT_EQ(loaded->SectionsByIndex.size(), 2u);
    const uint8_t before = BreakKind();
    ASSERT_NE(before, 255);
    loaded->Caret = { 1, 2, 0, 0 };
    for (const int id :
        { int(cmSectionBreakContinuous), cmSectionBreakContinuous + 2, cmSectionBreakContinuous + 3 }) {
        ASSERT_TRUE(commands->IsCommandEnabled(id)) << id << ": " << commands->GetReasonText();
        // The Sections panel showed the other section; the changed break's section takes its place.
        SetHighlightedSection(*loaded, loaded->SectionsByIndex[1]);
        RunCommand(id);
        EXPECT_EQ(BreakKind(), id - cmSectionBreakContinuous) << id;
        EXPECT_EQ(HighlightedSection(*loaded), SectionOfPar(*loaded, 1)) << id;
        RunCommand(cmUndo);
        EXPECT_EQ(BreakKind(), before) << id;
    }
}

} // namespace
} // namespace vel::test
