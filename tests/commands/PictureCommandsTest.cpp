// The picture layout commands of the PIC menu on a corpus picture read through the load method: the
// selected inline picture becomes a floating one with the chosen wrap, takes a place on the page, and
// each command is one step that Undo takes back.
#include "commands/CommandTestSupport.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"

#include <filesystem>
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
        // A copy of each test's own: a document keeps its file locked while it is open.
        options.FileName = temp / "image.rtf";
        std::filesystem::copy_file(
            PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "image.rtf"), options.FileName);
        std::filesystem::permissions(
            options.FileName, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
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

    void SelectFloating()
    {
        Deselect(*loaded, 0);
        loaded->SelectedShapes.assign(1, Picture().Handle());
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

// Select, Delete, and Move with Text / Fix Position on Page of the PIC menu.
TEST_F(PictureCommandsTest, SelectDeleteAndMoveWithText)
{
    SelectAll();
    RunCommand(cmSelectPicture);
    // The inline picture alone is selected: its own character.
    ASSERT_TRUE(HasSelection(*loaded));
    const TTextRange selected = (*loaded->Selection)[0];
    EXPECT_EQ(selected.End.Par, selected.Start.Par);
    EXPECT_EQ(selected.End.Offset - selected.Start.Offset, 1);
    EXPECT_EQ(loaded->ParAt(selected.Start.Par)->GetChar(selected.Start.Offset), scObject);

    const size_t shapes = loaded->Shapes.size();
    const int32_t chars = loaded->ParAt(selected.Start.Par)->CharCount;
    RunCommand(cmDeletePicture);
    EXPECT_LT(loaded->ParAt(selected.Start.Par)->CharCount, chars);
    RunCommand(cmUndo);
    EXPECT_EQ(loaded->Shapes.size(), shapes);
    EXPECT_EQ(loaded->ParAt(selected.Start.Par)->CharCount, chars);

    // A floating picture fixed on the page keeps its place, then moves with its paragraph again.
    SelectAll();
    RunCommand(cmPictureSquare);
    ASSERT_EQ(Picture().Props.WrapKind, wkSquare);
    PaginateToEnd(*loaded);
    const TRect placed = Picture().Rect;
    EXPECT_EQ(Picture().Props.GetProp(spPosRelV), 2);
    // A floating picture is selected by itself, as a click selects it.
    SelectFloating();
    ASSERT_TRUE(commands->IsCommandEnabled(cmPictureFixPositionOnPage)) << commands->GetReasonText();
    RunCommand(cmPictureFixPositionOnPage);
    EXPECT_EQ(Picture().Props.GetProp(spPosRelV), 0);
    PaginateToEnd(*loaded);
    EXPECT_EQ(Picture().Rect.top, placed.top);
    SelectFloating();
    RunCommand(cmPictureMoveWithText);
    EXPECT_EQ(Picture().Props.GetProp(spPosRelV), 2);
    PaginateToEnd(*loaded);
    EXPECT_EQ(Picture().Rect.top, placed.top);
    RunCommand(cmUndo);
    EXPECT_EQ(Picture().Props.GetProp(spPosRelV), 0);
}

} // namespace
} // namespace vel::test
