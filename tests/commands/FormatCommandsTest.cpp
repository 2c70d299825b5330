// The font and paragraph commands without dialogs, the way the program runs them: a file read by the
// load method, the command through the command manager, one Undo taking it back, and, in Format
// Brush mode, the brush's format changed instead of the document.
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/FormatHandlers.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "services/CommandIds.h"
#include "services/formatrecords/CopiedFormats.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kFormatCommandsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 the NASA report. "
      "another {\\fs24 line}\\par\\li0\\fi-360 Second line\\par\\sb240 Third\\par}";

class FormatCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kFormatCommandsRtf);
    }
    void TearDown() override
    {
        commands->toolMode = tmNone;
        ClearCopiedFormats();
        LoadedDocCommandTest::TearDown();
    }
};

// A character command on "the" (paragraph 0, 0-3): the slot's value afterwards.
struct TCharCase {
    const char* name;
    int id;
    int slot;
    int32_t expected;
};

class CharCommandTest : public FormatCommandsTest, public ::testing::WithParamInterface<TCharCase> { };

TEST_P(CharCommandTest, ChangesTheSelectionInOneUndoStep)
{
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunUndoable(GetParam().id);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 1, GetParam().slot), GetParam().expected);
    // The text after the selection keeps its look.
    EXPECT_NE(GetCharAttr(*loaded, 0, 5, GetParam().slot), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FontCommands, CharCommandTest,
    ::testing::Values(TCharCase { "DoubleUnderline", cmDoubleUnderline, csUnderline, 3 },
        TCharCase { "WordUnderline", cmWordUnderline, csUnderline, 2 },
        TCharCase { "WaveUnderline", cmWaveUnderline, csUnderline, 11 },
        TCharCase { "HeavyWave", cmHeavyWaveUnderline, csUnderline, 27 },
        // Spacing moves in tenths of a point (2 twips), the offset in half-points.
        TCharCase { "ExpandText", cmExpandText, csSpacing, 2 },
        TCharCase { "CompressText", cmCompressText, csSpacing, -2 },
        TCharCase { "OffsetUp", cmOffsetUp, csVertOffset, 1 },
        TCharCase { "OffsetDown", cmOffsetDown, csVertOffset, -1 },
        // The colours of the settings: red text, yellow highlight.
        TCharCase { "FontColor", cmApplyFontColor, csColor, 0xFF },
        TCharCase { "Highlight", cmApplyHighlight, csHighlight, 0xFFFF }),
    [](const auto& info) { return std::string(info.param.name); });

// Twelve points of space, 1.5 lines (in 240ths of a line).
constexpr int32_t kTwelvePoints = 240;
constexpr int32_t kOneAndHalf = 360;

// A paragraph command with the caret in paragraph 0: the property afterwards.
struct TParCase {
    const char* name;
    int id;
    int prop;
    int32_t expected;
};

class ParCommandTest : public FormatCommandsTest, public ::testing::WithParamInterface<TParCase> { };

TEST_P(ParCommandTest, ChangesTheCaretParagraphInOneUndoStep)
{
    CaretAt(0, 2);
    RunUndoable(GetParam().id);
    EXPECT_EQ(loaded->ParAt(0)->Format.Get(GetParam().prop), GetParam().expected);
    EXPECT_NE(loaded->ParAt(1)->Format.Get(GetParam().prop), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ParagraphCommands, ParCommandTest,
    ::testing::Values(TParCase { "FirstLineIndent", cmAddRemoveFirstLineIndent, ppFirstIndent, 720 },
        TParCase { "SpaceBefore", cmAddRemoveSpacingBeforeParagraph, ppSpaceBefore, kTwelvePoints },
        TParCase { "SpaceAfter", cmAddRemoveSpacingAfterParagraph, ppSpaceAfter, kTwelvePoints },
        TParCase { "DoubleSpacing", cmDoubleLineSpacing, ppLineSpacing, 480 },
        TParCase { "OneAndHalf", cmLineSpacing1_5, ppLineSpacing, kOneAndHalf },
        TParCase { "KeepWithNext", cmKeepWithNextParagraph, ppKeepWithNext, 1 },
        TParCase { "KeepTogether", cmKeepParagraphLinesTogether, ppKeepTogether, 1 },
        TParCase { "PageBreakBefore", cmPageBreakBeforeParagraph, ppPageBreakBefore, 1 },
        TParCase { "ContextualSpacing", cmDontAddSpaceBetweenSameStyle, ppContextualSpacing, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatCommandsTest, UnderlineKindTogglesAndReplacesAnotherKind)
{
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunCommand(cmUnderline);
    ASSERT_EQ(GetCharAttr(*loaded, 0, 1, csUnderline), 1);
    // Another kind replaces single underline; the same kind again removes it.
    RunCommand(cmDoubleUnderline);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 1, csUnderline), 3);
    RunCommand(cmDoubleUnderline);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 1, csUnderline), 0);
}

TEST_F(FormatCommandsTest, SpacingBeforeAndAfterTogglesBothTogether)
{
    // Third has 12 points before and none after: both become 12, then both go.
    CaretAt(2, 1);
    RunCommand(cmAddRemoveSpacingBeforeAfterParagraph);
    EXPECT_EQ(loaded->ParAt(2)->Format.Get(ppSpaceBefore), 240);
    EXPECT_EQ(loaded->ParAt(2)->Format.Get(ppSpaceAfter), 240);
    RunCommand(cmAddRemoveSpacingBeforeAfterParagraph);
    EXPECT_EQ(loaded->ParAt(2)->Format.Get(ppSpaceBefore), 0);
    EXPECT_EQ(loaded->ParAt(2)->Format.Get(ppSpaceAfter), 0);
}

TEST_F(FormatCommandsTest, CopiedFontAndParagraphFormatsPasteElsewhere)
{
    EXPECT_FALSE(commands->IsCommandEnabled(cmPasteFontFormat));
    // "line" is 12 points; the copy goes onto "the".
    SetSelection(*loaded, 0, 25, 0, 29, ssReplace);
    RunCommand(cmCopyFontFormat);
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunUndoable(cmPasteFontFormat);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 1, csSize), 24);
    // The hanging indent of paragraph 1 onto paragraph 2.
    CaretAt(1, 1);
    RunCommand(cmCopyParagraphFormat);
    CaretAt(2, 1);
    RunUndoable(cmPasteParagraphFormat);
    EXPECT_EQ(loaded->ParAt(2)->Format.Get(ppFirstIndent), -360);
}

TEST_F(FormatCommandsTest, FormatBrushModeChangesTheBrushNotTheText)
{
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunCommand(cmFormatBrush);
    ASSERT_EQ(commands->toolMode, tmFormatBrush);
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmDoubleUnderline);
    RunCommand(cmDoubleLineSpacing);
    EXPECT_EQ(SaveRtf(*loaded), before);
    EXPECT_EQ(commands->formatBrush.charFormat[csUnderline], 3);
    EXPECT_EQ(commands->formatBrush.parFormat.Get(ppLineSpacing), 480);
    // Double spacing again takes it out of the brush.
    RunCommand(cmDoubleLineSpacing);
    EXPECT_EQ(commands->formatBrush.parFormat.Get(ppLineSpacing), kUnset32);
}

TEST_F(FormatCommandsTest, HighlightToolAppliesAtOnceWithASelectionElseStaysOn)
{
    CaretAt(0, 1);
    RunCommand(cmHighlight);
    EXPECT_EQ(commands->toolMode, tmHighlight);
    RunCommand(cmHighlight);
    EXPECT_EQ(commands->toolMode, tmNone);
    SetSelection(*loaded, 0, 4, 0, 8, ssReplace);
    RunCommand(cmFontColor);
    EXPECT_EQ(commands->toolMode, tmNone);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 5, csColor), 0xFF);
}

} // namespace
} // namespace vel::test
