// The enabling check against documents built in code: the read-only list both ways, the Format
// Brush, the view modes, nested questions, and the check states of mixed selections.
#include "commands/enabling/Enabling.h"
#include "commands/CommandTestSupport.h"
#include "commands/CommandTexts.h"
#include "document/doc/ModeFlags.h"
#include "document/model/CharFormat.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"
#include "services/texts/UiTexts.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Reason codes the cases expect (their texts are the interface texts 1450 + code).
constexpr int kNotPrintLayout = 3;
constexpr int kFormatBrushOn = 21;
constexpr int kDraftWrapView = 26;
constexpr int kReadOnly = 110;

enum class TSetting { None, ReadOnly, NoDocument, FormatBrush, DraftView, DraftWrapView };

struct EnablingCase {
    const char* label;
    TSetting setting;
    TCommandId id; // a bare number does not compile: the cases name their commands
    bool enabled;
    int reason; // checked when refused
};

class EnablingTest : public CommandTest, public ::testing::WithParamInterface<EnablingCase> { };

TEST_P(EnablingTest, EnabledOrRefusedWithItsReason)
{
    const EnablingCase& c = GetParam();
    SelectRange(*doc, BuildMarked(*doc, u"One [{]two[}] three\nFour\n").Range, ssReplace);
    host.facts[{ THostFact::ClipboardPasteable, 0 }] = 1;
    // Every command asked about is built, so that only the rules answer.
    RecordRuns(c.id);
    switch (c.setting) {
    case TSetting::ReadOnly:
        doc->SetFlag(TModeFlag::ReadOnly, true);
        break;
    case TSetting::NoDocument:
        NoDocument();
        break;
    case TSetting::FormatBrush:
        commands->toolMode = tmFormatBrush;
        break;
    case TSetting::DraftView:
        doc->ViewMode = TViewMode::Draft;
        break;
    case TSetting::DraftWrapView:
        doc->ViewMode = TViewMode::DraftWrap;
        break;
    case TSetting::None:
        break;
    }
    EXPECT_EQ(commands->IsCommandEnabled(c.id), c.enabled);
    if (!c.enabled) {
        EXPECT_EQ(commands->LastReason(), c.reason);
    }
    commands->toolMode = tmNone;
}

INSTANTIATE_TEST_SUITE_P(Rules, EnablingTest,
    ::testing::Values(
        // A read-only document: editing commands stop unless listed, other commands run unless listed.
        EnablingCase { "ReadOnlyCopyIsListed", TSetting::ReadOnly, cmCopy, true, 0 },
        EnablingCase { "ReadOnlyPasteRefused", TSetting::ReadOnly, cmPaste, false, kReadOnly },
        EnablingCase {
            "ReadOnlyPropertiesListed", TSetting::ReadOnly, cmDocumentProperties, false, kReadOnly },
        EnablingCase { "ReadOnlyNewDocument", TSetting::ReadOnly, cmCreateNewDocument, true, 0 },
        EnablingCase { "ReadOnlyBoldRefused", TSetting::ReadOnly, cmBold, false, kReadOnly },
        EnablingCase { "NoDocumentSave", TSetting::NoDocument, cmSaveDocument, false, 0 },
        EnablingCase { "NoDocumentNew", TSetting::NoDocument, cmCreateNewDocument, true, 0 },
        EnablingCase { "BrushPasteParagraphFormat", TSetting::FormatBrush, cmPasteParagraphFormat, false,
            kFormatBrushOn },
        EnablingCase {
            "SelectPageInDraft", TSetting::DraftView, cmSelectCurrentPage, false, kNotPrintLayout },
        EnablingCase { "SelectPageInPrintLayout", TSetting::None, cmSelectCurrentPage, true, 0 },
        EnablingCase {
            "TextWidthInDraftWrap", TSetting::DraftWrapView, cmZoomTextWidth, false, kDraftWrapView },
        EnablingCase { "TextWidthInDraft", TSetting::DraftView, cmZoomTextWidth, true, 0 },
        EnablingCase { "UnknownRangeIsEnabled", TSetting::None, TCommandId(18000), true, 0 }),
    [](const auto& info) { return std::string(info.param.label); });

// The Document Bar's commands that need two open documents say so with one, and that there is no
// document with none.
TEST_F(CommandTest, DocumentBarCommandsSayTheyNeedTwoDocuments)
{
    host.facts[{ THostFact::DocBarHidesWithSingleDoc, 0 }] = 1;
    host.facts[{ THostFact::DocBarChosenCount, 0 }] = 1;
    const TCommandId ids[] = { cmDocBarSelectAllDocuments, cmDocBarReadOnly, cmDocBarDeselectAllDocuments,
        cmDocumentBar, cmDocBarFileExtensions };
    for (const TCommandId id : ids) {
        RecordRuns(id);
        EXPECT_FALSE(commands->IsCommandEnabled(id)) << id;
        EXPECT_EQ(commands->GetReasonText(), "you do not have at least two open documents") << id;
    }
    NoDocument();
    for (const TCommandId id : ids) {
        EXPECT_FALSE(commands->IsCommandEnabled(id)) << id;
        EXPECT_EQ(commands->GetReasonText(), "there is no active document") << id;
    }
}

TEST_F(CommandTest, WithNoDocumentTheReasonTextSaysSo)
{
    NoDocument();
    RecordRuns(cmSaveDocument);
    EXPECT_FALSE(commands->IsCommandEnabled(cmSaveDocument));
    EXPECT_EQ(commands->GetReasonText(), "there is no active document");
}

// A host whose answer asks the manager about another command first, as some rules do.
class TNestingHost final : public TNoWindowsHost {
public:
    explicit TNestingHost(TCommandManager& commands)
        : commands_(commands)
    {
    }
    int Fact(THostFact fact, int arg) override
    {
        if (fact != THostFact::AcceptsInput)
            return TNoWindowsHost::Fact(fact, arg);
        EXPECT_FALSE(
            commands_.IsCommandEnabled(cmConvertToNextKeyboardLayout)); // refused one level down: no handler
        return 0;
    }

private:
    TCommandManager& commands_;
};

TEST_F(CommandTest, ANestedQuestionKeepsTheOuterReason)
{
    TNestingHost nesting(*commands);
    commands->SetHost(&nesting);
    RecordRuns(cmExit);
    commands->SetReason(77);
    EXPECT_FALSE(commands->IsCommandEnabled(cmExit)); // Exit while the window takes no input
    EXPECT_EQ(commands->LastReason(), 0);
    commands->SetHost(&host);
}

TEST_F(CommandTest, WhileToolbarsAreCustomisedOnlyTheirOptionsAreEnabledAndNoReasonIsWritten)
{
    NoDocument();
    RecordRuns(cmSaveDocument);
    EXPECT_FALSE(commands->IsCommandEnabled(cmSaveDocument));
    host.facts[{ THostFact::CustomizeToolbarsOpen, 0 }] = 1;
    commands->SetReason(0);
    RecordRuns(cmCreateNewDocument);
    EXPECT_FALSE(commands->IsCommandEnabled(cmCreateNewDocument));
    EXPECT_TRUE(commands->IsCommandEnabled(cmToolbarsAdvancedTooltips));
    EXPECT_EQ(commands->LastReason(), 0);
}

struct StateCase {
    const char* label;
    const char16_t* text; // "{" and "}" mark the selection
    int boldFrom; // offset of paragraph 0 from which the text is bold (-1 none)
    int boldTo;
    int state; // of Bold
};

class BoldStateTest : public CommandTest, public ::testing::WithParamInterface<StateCase> { };

TEST_P(BoldStateTest, StateOfBold)
{
    const StateCase& c = GetParam();
    const TMarks marks = BuildMarked(*doc, c.text);
    if (c.boldFrom >= 0) {
        TCharFormat bold;
        ClearCharFormat(bold);
        bold[csBold] = 1;
        TTextRange range { { 0, c.boldFrom, 0, 0 }, { 0, c.boldTo, 0, 0 } };
        ExecuteCommand<dcFormatCharacters>(*doc, { .Range = &range, .Format = &bold });
    }
    SelectRange(*doc, marks.Range, ssReplace);
    EXPECT_EQ(commands->GetCommandState(cmBold), c.state);
}

INSTANTIATE_TEST_SUITE_P(States, BoldStateTest,
    ::testing::Values(StateCase { "NotBold", u"[{]One two[}]\n", -1, -1, 0 },
        StateCase { "AllBold", u"[{]One two[}]\n", 0, 7, 1 },
        StateCase { "PartlyBold", u"[{]One two[}]\n", 0, 3, 2 }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CommandTest, InFormatBrushModeTheStateOfBoldReadsTheBrush)
{
    BuildMarked(*doc, u"[{]One two[}]\n");
    commands->toolMode = tmFormatBrush;
    commands->formatBrush.charFormat[csBold] = 1;
    EXPECT_EQ(commands->GetCommandState(cmBold), 1);
    commands->toolMode = tmNone;
    ClearCharFormat(commands->formatBrush.charFormat);
}

} // namespace
} // namespace vel::test
