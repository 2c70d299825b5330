// The picture layout commands of the PIC menu on a corpus picture read through the load method: the
// selected inline picture becomes a floating one with the chosen wrap, takes a place on the page, and
// each command is one step that Undo takes back.
#include "commands/CommandTestSupport.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "editing/selection/Selection.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class PictureCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "image.rtf");
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
        ASSERT_FALSE(loaded->Shapes.empty());
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        CommandTest::TearDown();
    }
    TShape& Picture() { return *loaded->Shapes.front(); }
    void SelectAll()
    {
        const int32_t last = loaded->StoryCounts[stMain] - 1;
        SetSelection(*loaded, 0, 0, last, loaded->ParAt(last)->CharCount - 1, ssReplace);
    }

    std::unique_ptr<TDoc> loaded;
};

TEST_F(PictureCommandsTest, WrapKindsAndPositions)
{
    ASSERT_EQ(Picture().Props.WrapKind, wkInline);
    struct Case {
        int id;
        int32_t wrap;
        bool behind;
    };
    const Case cases[] = {
        { cmPictureSquare, wkSquare, false },
        { cmPictureTopAndBottom, wkTopBottom, false },
        { cmPictureBehindText, wkNone, true },
        { cmPictureInFrontOfText, wkNone, false },
        { cmPictureTight, wkTight, true },
    };
    for (const Case& c : cases) {
        SelectAll();
        ASSERT_TRUE(commands->IsCommandEnabled(c.id)) << c.id << ": " << commands->GetReasonText();
        RunCommand(c.id);
        EXPECT_EQ(Picture().Props.WrapKind, c.wrap) << c.id;
        EXPECT_EQ(Picture().Props.GetProp(spBehindDocument) == 1, c.behind) << c.id;
        if (c.wrap == wkTight) {
            EXPECT_GE(Picture().Props.WrapPolygon.size(), 3u);
        }
        RunCommand(cmUndo);
        EXPECT_EQ(Picture().Props.WrapKind, wkInline) << c.id;
    }
    // Bottom centre: a square picture placed relative to the margins.
    SelectAll();
    RunCommand(cmPictureSquare + 22); // 15104
    EXPECT_EQ(Picture().Props.WrapKind, wkSquare);
    EXPECT_EQ(Picture().Props.GetProp(spPosH), 3);
    EXPECT_EQ(Picture().Props.GetProp(spPosV), 2);
    RunCommand(cmUndo);
    EXPECT_EQ(Picture().Props.WrapKind, wkInline);
}

} // namespace
} // namespace vel::test
