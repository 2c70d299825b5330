// Commands that select several objects at once, on a document read through the load method with two
// drop caps, two inline pictures and two horizontal lines, and a selection of two ranges that holds
// one of each in each range: every object of the selection becomes part of the new selection, the
// delete commands take them all in one undo step, and Copy Picture copies every picture and gives
// the user's two ranges back.
#include "TestPaths.h"
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/ShapeDialogHandlers.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/clips/ClipboardManager.h"
#include "services/clipboard/Clipboard.h"
#include "support/FakeClipboard.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

struct TMultiRangeCase {
    const char* name;
    int command;
    bool edits; // one undo step that changes the document
    // The selection afterwards: each range's text followed by "|" (a picture "#", a horizontal line
    // "=", a paragraph end "/"); kBefore for the user's selection as it was.
    const char* selection;
    const char* objects; // the objects of the text afterwards, in order
    const char* copied; // the objects the command put on the clipboard
};

constexpr const char* kBefore = "(before)";

class MultiRangeCommandsTest : public LoadedDocCommandTest,
                               public ::testing::WithParamInterface<TMultiRangeCase> {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        savedClipboard_ = UiPresenters().Clipboard;
        UiPresenters().Clipboard = &clipboard_;
        clipboardManager_ = std::make_unique<TClipboardManager>(temp.Path() / "clips");
        std::ifstream in(
            std::filesystem::path(VEL_SOURCE_DIR) / "tests/commands/data/two-of-each.rtf", std::ios::binary);
        std::ostringstream rtf;
        rtf << in.rdbuf();
        ASSERT_FALSE(rtf.str().empty()) << "the fixture is missing";
        // Not laid out, as the pages of a long document that the view has not reached yet: the
        // commands read the paragraphs themselves.
        LoadRtf(rtf.str());
        RegisterHorizontalLineHandlers(*commands, lineDialog_);
    }
    void TearDown() override
    {
        clipboardManager_.reset();
        UiPresenters().Clipboard = savedClipboard_;
        LoadedDocCommandTest::TearDown();
    }
    static char ObjectMark(const TDoc& doc, int32_t par, int32_t offset)
    {
        const TShape* shape = ShapeAtPos(doc, par, offset);
        return shape && shape->IsHorizontalRule() ? '=' : '#';
    }
    static std::string Objects(const TDoc& doc)
    {
        std::string objects;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p)
            for (int32_t k = 0; k < doc.ParAt(p)->CharCount; ++k)
                if (doc.ParAt(p)->GetChar(k) == scObject)
                    objects += ObjectMark(doc, p, k);
        return objects;
    }
    std::string SelectionText() const
    {
        std::string text;
        if (!HasSelection(*loaded))
            return text;
        const TCompoundFragment& sel = *loaded->Selection;
        for (int32_t i = 0; i < sel.Count(); ++i) {
            for (int32_t p = sel[i].Start.Par; p <= sel[i].End.Par; ++p) {
                const TPar& par = *loaded->ParAt(p);
                const int32_t from = p == sel[i].Start.Par ? sel[i].Start.Offset : 0;
                const int32_t to = p == sel[i].End.Par ? sel[i].End.Offset : par.CharCount;
                for (int32_t k = from; k < to; ++k) {
                    const char16_t c = par.GetChar(k);
                    text += c == scObject ? ObjectMark(*loaded, p, k) : c == scParEnd ? '/' : char(c);
                }
            }
            text += '|';
        }
        return text;
    }
    // The objects of the clipboard's RTF, read back through the load method.
    std::string Copied()
    {
        if (!clipboard_.lastPut)
            return "";
        const TClipBytes rtf = clipboard_.lastPut->Render(clipmime::Rtf);
        TLoaded copy = LoadMemory(std::string_view(reinterpret_cast<const char*>(rtf.data()), rtf.size()), 0);
        EXPECT_TRUE(copy.ok);
        return copy.ok ? Objects(*copy.doc) : "";
    }

    TFakeClipboard clipboard_;

private:
    // Selecting and deleting lines asks nothing.
    struct TNoLineDialog final : IHorizontalLineDialog {
        THorizontalLineAnswer HorizontalLine(const TShapeProps&, int32_t, bool) override
        {
            ADD_FAILURE() << "the Horizontal Line dialog was asked for";
            return {};
        }
    } lineDialog_;
    IClipboard* savedClipboard_ = nullptr;
    std::unique_ptr<TClipboardManager> clipboardManager_;
};

TEST_P(MultiRangeCommandsTest, EveryObjectOfEveryRangeCounts)
{
    const TMultiRangeCase& c = GetParam();
    ASSERT_EQ(Objects(*loaded), "#=#=");
    // The user's two ranges, each from the start of a drop cap's paragraph through the horizontal line
    // after it, made as a Ctrl-drag makes them.
    SetSelection(*loaded, 0, 0, 1, 1, ssReplace);
    SaveSelectionAsBase(*loaded);
    SetSelection(*loaded, 2, 0, 3, 1, ssAddRange);
    SaveSelectionAsBase(*loaded);
    const std::string before = SelectionText();
    ASSERT_EQ(loaded->Selection->Count(), 2) << before;
    ASSERT_EQ(before, "Once there was a picture # in the text./=|Then came another picture # and a line./=|");

    if (c.edits) {
        RunUndoable(c.command);
    } else {
        EXPECT_TRUE(commands->IsCommandEnabled(c.command)) << commands->GetReasonText();
        RunCommand(c.command);
    }
    EXPECT_EQ(SelectionText(), c.selection == kBefore ? before : std::string(c.selection));
    EXPECT_EQ(Objects(*loaded), c.objects);
    EXPECT_EQ(Copied(), c.copied);
}

INSTANTIATE_TEST_SUITE_P(Commands, MultiRangeCommandsTest,
    ::testing::Values(TMultiRangeCase { "SelectDropCap", cmSelectDropCap, false, "O|T|", "#=#=", "" },
        TMultiRangeCase { "SelectPicture", cmSelectPicture, false, "#|#|", "#=#=", "" },
        TMultiRangeCase { "SelectHorizontalLine", cmSelectHorizontalLine, false, "=|=|", "#=#=", "" },
        TMultiRangeCase { "DeletePicture", cmDeletePicture, true, "", "==", "" },
        TMultiRangeCase { "DeleteHorizontalLine", cmDeleteHorizontalLine, true, "", "##", "" },
        TMultiRangeCase { "CopyPicture", cmCopyPicture, false, kBefore, "#=#=", "##" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
