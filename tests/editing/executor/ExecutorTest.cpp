// The command executor: the table of workers, what a command leaves in the history, the rollback of a
// worker that fails, follow-up commands chained to their command, and the kinds operations take.
#include "editing/EditTestSupport.h"

#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "editing/EditState.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/Executor.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paste/Paste.h"
#include "editing/references/Index.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vel {
namespace {

TMemory Utf16Block(std::u16string_view text)
{
    TMemory block;
    block.Append(text.data(), text.size() * 2);
    return block;
}

class ExecutorTest : public test::EditTest {
protected:
    void Type(std::u16string_view text)
    {
        const TMemory block = Utf16Block(text);
        ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    }
};

TEST_F(ExecutorTest, CommandWithoutWorkerIsRefusedBeforeAnythingHappens)
{
    test::BuildMarked(*doc, u"Text[|]\n");
    const std::string before = test::DumpDoc(*doc);
    const int32_t depth = GuardedWorkDepth();
    // A command whose worker is not built (the table of this test is set up afresh).
    CommandEntry(dcMergeCells)->Worker = nullptr;
    EXPECT_THROW(ExecuteCommand<dcMergeCells>(*doc), ECommandUnavailable);
    EXPECT_EQ(test::DumpDoc(*doc), before);
    EXPECT_EQ(UndoHistoryCount(*doc), 0);
    EXPECT_EQ(GuardedWorkDepth(), depth);
    EXPECT_FALSE(doc->Flag(TModeFlag::CommandRunning));
}

// A worker that fails after it changed the document leaves nothing of its change behind, and the
// document's state flags and guarded work are as before the command.
TEST_F(ExecutorTest, FailingWorkerIsRolledBackBeforeTheErrorGoesOn)
{
    test::BuildMarked(*doc, u"First[|]\nSecond\n");
    Type(u"!");
    const std::string before = test::DumpDoc(*doc);
    const int32_t history = UndoHistoryCount(*doc);
    const int32_t depth = GuardedWorkDepth();
    const int32_t flags = doc->FlagStackUsed();
    RegisterCommandWorker<dcPaste>([](TDoc& d) {
        InsertTextAt(d, d.Caret, u"half\rdone");
        d.PushFlagSet(TModeFlag::NoScrollToCaret);
        DeleteRange(d, TTextRange { { 1, 0 }, { 1, 3 } });
        throw std::runtime_error("clipboard went away");
        return true;
    });
    EXPECT_THROW(ExecuteCommand<dcPaste>(*doc, {}), std::runtime_error);
    EXPECT_EQ(test::DumpDoc(*doc), before);
    EXPECT_EQ(UndoHistoryCount(*doc), history);
    EXPECT_EQ(GuardedWorkDepth(), depth);
    EXPECT_EQ(doc->FlagStackUsed(), flags);
    EXPECT_EQ(OpenOperationDepth(*doc), 0);
    for (TModeFlag flag :
        { TModeFlag::CommandRunning, TModeFlag::RepaintsDeferred, TModeFlag::InteractiveEdit })
        EXPECT_FALSE(doc->Flag(flag)) << int(flag);
    // The document goes on working: the next command records normally and undoes to the same state.
    Type(u"?");
    Undo(*doc);
    EXPECT_EQ(test::DumpDoc(*doc), before);
}

TEST_F(ExecutorTest, CommandThatChangesNothingLeavesNoTrace)
{
    test::BuildMarked(*doc, u"Plain [|]text\n");
    TCharFormat bold = UnsetCharFormat();
    bold[csBold] = 1;
    const int32_t scrollUpdates = Window().scrollBarUpdates;
    ExecuteCommand<dcFormatCharacters>(*doc, { .Format = &bold });
    EXPECT_EQ(UndoHistoryCount(*doc), 0);
    EXPECT_FALSE(doc->Modified);
    EXPECT_FALSE(CommandMadeOperation(*doc));
    EXPECT_EQ(Window().scrollBarUpdates, scrollUpdates);
}

TEST_F(ExecutorTest, WorkingDocumentChangesButRecordsNothing)
{
    auto working = NewDocWithoutForm();
    test::BuildMarked(*working, u"ab[|]\n");
    const TMemory block = Utf16Block(u"c");
    ExecuteCommand<dcTypeText>(*working, { .Text = &block });
    EXPECT_EQ(working->ParAt(0)->CharCount, 4);
    EXPECT_EQ(UndoHistoryCount(*working), 0);
}

// Inserting a symbol gives it the format shown for the caret before, as a second operation of the
// same kind chained to the first: one Undo takes back both.
TEST_F(ExecutorTest, SymbolFollowUpIsChainedToTheInsertion)
{
    test::BuildMarked(*doc, u"ab[|]\n");
    RegisterCommandWorker<dcInsertSymbol>([](TDoc& d) {
        const TTextRange range = InsertTextAt(d, d.Caret, u"\u2022");
        CurrentPostActions(d).NewFragment->SetRange(range);
        return true;
    });
    const std::string before = test::DumpDoc(*doc);
    EditState(*doc).SelCharFormat[csBold] = 1;
    ExecuteCommand<dcInsertSymbol>(*doc, { .CharCode = 0x2022 });
    ASSERT_EQ(UndoHistoryCount(*doc), 2);
    EXPECT_EQ(OperationAt(*doc, 0)->Kind, okInsertSymbol);
    EXPECT_EQ(OperationAt(*doc, 1)->Kind, okInsertSymbol);
    EXPECT_TRUE(OperationAt(*doc, 1)->Flags & ofChained);
    EXPECT_EQ(doc->ParAt(0)->CharFormatAt(2)[csBold], 1);
    Undo(*doc);
    EXPECT_EQ(test::DumpDoc(*doc), before);
}

// An index whose generation moves its entries to other pages is generated once more, and only once:
// a worker that moves them every time would otherwise run for ever.
TEST_F(ExecutorTest, IndexIsGeneratedAgainAtMostOnce)
{
    test::TDocBuilder build(*doc);
    for (int i = 0; i < 120; ++i)
        build.Par(u"A line of text that fills the page.");
    for (int i = 0; i < 3; ++i)
        InsertMark(*doc, NewField(ftIndexEntry), { { 60 + i * 20, 0 }, { 60 + i * 20, 1 } });
    PaginateToEnd(*doc);
    int runs = 0;
    RegisterCommandWorker<dcGenerateIndex>([&runs](TDoc& d) {
        ++runs;
        InsertTextAt(d, { 0, 0, 0, 0 }, std::u16string(40, u'\r'));
        return true;
    });
    const std::string before = test::DumpDoc(*doc);
    ExecuteCommand<dcGenerateIndex>(*doc, {});
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(UndoHistoryCount(*doc), 2);
    EXPECT_EQ(OperationAt(*doc, 1)->Kind, okIndex);
    EXPECT_TRUE(OperationAt(*doc, 1)->Flags & ofChained);
    Undo(*doc);
    EXPECT_EQ(UndoHistoryCount(*doc), 2);
    EXPECT_EQ(doc->UndoPos, -1);
    EXPECT_EQ(test::DumpDoc(*doc), before);
}

struct TKindCase {
    const char* name;
    std::function<void(TDoc&)> run;
    uint8_t kind;
};

// Runs a command with its record over a stand-in worker that types one character.
template <TDocCommand Code> std::function<void(TDoc&)> WithStandInWorker(TArgsOf<Code> args)
{
    return [args](TDoc& doc) {
        RegisterCommandWorker<Code>([](TDoc& d) {
            InsertTextAt(d, d.Caret, u"y");
            return true;
        });
        ExecuteCommand<Code>(doc, args);
    };
}

class CommandKindTest : public ExecutorTest, public ::testing::WithParamInterface<TKindCase> { };

TEST_P(CommandKindTest, OperationTakesTheKindOfItsCommand)
{
    test::BuildMarked(*doc, u"x[|]\n");
    GetParam().run(*doc);
    ASSERT_NE(NewestOperation(*doc), nullptr);
    EXPECT_EQ(NewestOperation(*doc)->Kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Codes, CommandKindTest,
    ::testing::Values(TKindCase { "ResetCharacters",
                          WithStandInWorker<dcResetToStyle>({ .Characters = true }), okFontFormat },
        TKindCase { "ResetParagraph", WithStandInWorker<dcResetToStyle>({}), okFormatParagraph },
        TKindCase {
            "DemoteListItem", WithStandInWorker<dcStepParFormat>({ .Action = saLowerListLevel }), okLists },
        TKindCase { "StepIndent", WithStandInWorker<dcStepParFormat>({}), okFormatParagraph },
        TKindCase { "UpperCase", WithStandInWorker<dcConvertText>({ .Mode = TCaseMode::Upper }), 29 },
        TKindCase { "HeadingCase", WithStandInWorker<dcConvertText>({ .Mode = TCaseMode::Heading }), 33 },
        TKindCase { "EditFieldInstruction", WithStandInWorker<dcEditFieldInstruction>({}), okOperation },
        TKindCase { "TypeText", WithStandInWorker<dcTypeText>({}), okTextInput }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecutorTest, ForcedKindGoesToTheNextCommittedCommandOnly)
{
    test::BuildMarked(*doc, u"x[|]\n");
    SetForcedOperationKind(*doc, okDragDrop);
    Type(u"a");
    Type(u"b");
    EXPECT_EQ(OperationAt(*doc, 0)->Kind, okDragDrop);
    EXPECT_EQ(OperationAt(*doc, 1)->Kind, okTextInput);
}

// Page settings never scroll the view to the caret; an ordinary command does.
TEST_F(ExecutorTest, PageSettingsKeepTheScrollPosition)
{
    test::TDocBuilder build(*doc);
    for (int i = 0; i < 150; ++i)
        build.Par(u"A line of text.");
    PaginateToEnd(*doc);
    doc->Caret = { 140, 0, 0, 0 };
    TPageParams settings;
    ClearPageParams(settings);
    settings.LeftMargin = 1800;
    const TTextRange all { { 0, 0 }, { 149, 0 } };
    ExecuteCommand<dcChangePageSettings>(*doc, { .Settings = &settings, .Range = &all });
    ASSERT_EQ(UndoHistoryCount(*doc), 1);
    EXPECT_EQ(doc->ScrollPos[1], 0);
    TParFormat indent = UnsetParFormat();
    indent.Set(ppLeftIndent, 360);
    ExecuteCommand<dcFormatParagraphs>(*doc, { .Range = &all, .Format = &indent });
    EXPECT_GT(doc->ScrollPos[1], 0);
}

} // namespace
} // namespace vel
