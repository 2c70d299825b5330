// What a drop on a document window does, the way the window hands it over: the selection dragged
// within the document (moved, or copied with Ctrl), dragged data pasted at the caret, and Ctrl over
// dropped files linking each file; each drop is one undo step.
#include "document/fields/Field.h"
#include "editing/paste/DropText.h"
#include "editing/paste/PasteTestSupport.h"
#include "editing/undo/UndoStack.h"
#include "services/clipboard/ClipFormats.h"
#include "shell/docwindow/DocDrop.h"
#include "shell/mainwin/ShellFlags.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

const std::string kRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Alpha beta.\par
\pard\plain\f0\fs24 Second.\par
})";

struct TDragCase {
    const char* name;
    bool move;
    int32_t length; // of the selection dragged from the document's start
    const char* text;
};

class DropTest : public PasteTest { };

TEST_F(DropTest, TheDraggedSelectionMovesOrIsCopiedInOneUndoStep)
{
    const TDragCase cases[] = {
        // Smart spacing carries the word's blank to its new place, before it.
        { "move", true, 6, "beta./Second Alpha./" },
        { "copy with Ctrl", false, 6, "Alpha beta./Second Alpha./" },
        // One character without a paragraph end is content too, not an empty clip.
        { "one letter moved", true, 1, "lpha beta./Second A./" },
    };
    for (const TDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = LoadRtf(kRtf);
        Select(*doc, { { 0, 0, 0, 0 }, { 0, c.length, 0, 0 } });
        const int32_t before = doc->UndoPos;
        ASSERT_TRUE(DropSelectionAt(*doc, { 1, 6, 0, 0 }, c.move));
        EXPECT_EQ(MainText(*doc), c.text);
        EXPECT_EQ(doc->UndoPos, before + 1);
        Undo(*doc);
        EXPECT_EQ(MainText(*doc), "Alpha beta./Second./");
    }
}

TEST_F(DropTest, DraggedTextIsPastedAtTheCaret)
{
    auto doc = LoadRtf(kRtf);
    SetCaret(*doc, 1, 0);
    TFakeClipOffer offer(TClipOrigin::Drag);
    offer.Set(std::string(clipmime::Text), "Dropped");
    TDocDrop drop;
    drop.Offer = &offer;
    drop.Pasteable = true;
    const int32_t before = doc->UndoPos;
    DropOnDocument(*doc, drop);
    // Smart spacing puts a blank between the dropped word and the next.
    EXPECT_EQ(MainText(*doc), "Alpha beta./Dropped Second./");
    EXPECT_EQ(doc->UndoPos, before + 1);
    // The paste knew it came from a drop only while it ran.
    EXPECT_EQ(EditRunFlags() & (1u << 1), 0u);
}

TEST_F(DropTest, CtrlOverDroppedFilesLinksEachFile)
{
    auto doc = LoadRtf(kRtf);
    SetCaret(*doc, 1, 0);
    TDocDrop drop;
    drop.Ctrl = true;
    drop.Files = { folder / "one.txt", folder / "two.txt" };
    DropOnDocument(*doc, drop);
    const std::string text = MainText(*doc);
    const std::string one = (folder / "one.txt").string();
    const std::string two = (folder / "two.txt").string();
    EXPECT_NE(text.find(one), std::string::npos) << text;
    EXPECT_NE(text.find(two), std::string::npos) << text;
    EXPECT_LT(text.find(one), text.find(two));
    int links = 0;
    for (const auto& mark : doc->Marks)
        links += mark->Kind == mkField && mark->FieldType == ftHyperlink;
    EXPECT_EQ(links, 2);
}

} // namespace
} // namespace vel::test
