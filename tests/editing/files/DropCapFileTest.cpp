// Drop caps that no longer fit their paragraph go: a second one in the same paragraph, and one whose
// letters hold a line break. The paragraphs are read from RTF through the load method.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

class DropCapFileTest : public test::EngineTest {
protected:
    std::unique_ptr<TDoc> LoadRtf(const char* rtf)
    {
        const std::filesystem::path file = temp / "dropcap.rtf";
        std::ofstream(file, std::ios::binary) << rtf;
        auto doc = test::LoadFixture(file);
        return doc;
    }
    static size_t DropCaps(TDoc& doc, int32_t par)
    {
        std::vector<TField*> caps;
        CollectMarks(doc, TTextRange { { par, 0, 0, 0 }, { par, 3, 0, 0 } }, caps, kAnyFieldCode, mkDropCap);
        return caps.size();
    }
};

TEST_F(DropCapFileTest, SecondDropCapAndBrokenLettersGo)
{
    auto doc = LoadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Once upon a time.\\par"
                       "\\pard A\\line Bcd efg.\\par}");
    InsertMarkCodes(*doc, NewMark(uint8_t(mkDropCap)), { { 0, 0, 0, 0 }, { 0, 1, 0, 0 } },
        TCodePlace::AfterOthers, TCodePlace::AfterOthers);
    InsertMarkCodes(*doc, NewMark(uint8_t(mkDropCap)), { { 0, 0, 0, 0 }, { 0, 2, 0, 0 } },
        TCodePlace::AfterOthers, TCodePlace::AfterOthers);
    ASSERT_EQ(DropCaps(*doc, 0), 2u);
    RemoveInvalidDropCaps(*doc, 0);
    EXPECT_EQ(DropCaps(*doc, 0), 1u);

    // "A", the line break and "B": the letters no longer stand on one line.
    InsertMarkCodes(*doc, NewMark(uint8_t(mkDropCap)), { { 1, 0, 0, 0 }, { 1, 3, 0, 0 } },
        TCodePlace::AfterOthers, TCodePlace::AfterOthers);
    ASSERT_EQ(DropCaps(*doc, 1), 1u);
    RemoveInvalidDropCaps(*doc, 1);
    EXPECT_EQ(DropCaps(*doc, 1), 0u);
}

} // namespace
} // namespace vel
