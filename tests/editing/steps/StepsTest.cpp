// Every kind of step, applied through its command (or directly where the command is other work's),
// is undone to exactly the document before and redone to exactly the document after.
#include "editing/EditTestSupport.h"

#include "document/doc/ModeFlags.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocGraphic.h"
#include "editing/executor/CommandTable.h"
#include "editing/fields/FastReplaceStep.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/FormatTabsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/lists/ListCommands.h"
#include "editing/lists/ListSteps.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkSteps.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/SectionSteps.h"
#include "editing/shapes/ShapeSteps.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/typing/DeactivateOvertypeStep.h"
#include "editing/typing/Paragraphs.h"
#include "editing/typing/SortParsStep.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/NullOperation.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace vel {
namespace {

// Runs document edits as parameterised cases on one rich sample document, each of which must undo
// and redo exactly, and then checks the concrete effect of some steps on small documents. The
// first group of cases goes through commands; the second builds step objects and mostly records
// them with Record, which opens an operation, executes the step and commits it. A case gets the
// document together with pointers to its notable parts, such as sections, row, list and floating
// shape. Text makes control characters visible so that paragraph ends can be compared.
std::string Text(const TPar& par)
{
    std::u16string out;
    TParText chars(par);
    // Runs to CharCount, so the end character is included. A code below 32 is shown as "0" plus
    // the code: 4 becomes "4" and 2 becomes "2", as in "cherry4".
    for (int32_t i = 0; i < par.CharCount; ++i)
        out += chars[size_t(i)] < 32 ? char16_t(u'0' + chars[size_t(i)]) : chars[size_t(i)];
    return Utf16ToUtf8(out);
}

// The name also becomes the name of the test, so it has to be unique within its suite and consist
// of letters, digits and underscores.
struct TStepCase {
    const char* name;
    std::function<void(TDoc&, test::TRichDoc&)> edit;
};

class StepTest : public test::EditTest, public ::testing::WithParamInterface<TStepCase> { };

TEST_P(StepTest, UndoAndRedoAreExact)
{
    // Built outside CheckUndoRedo, so that the sample document is the state undo has to come back
    // to. The pointers in rich lead into this document.
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    CheckUndoRedo([&] { GetParam().edit(*doc, rich); });
}

// Records one step as a command's operation would.
void Record(TDoc& doc, std::unique_ptr<TSubOperation> step)
{
    // The operation has to be open before the step executes, as that is where the step is
    // recorded. It is popped before the commit, which takes ownership of it and makes it something
    // Undo can take back.
    auto op = BeginOperation(doc, okOperation);
    ExecuteStep(std::move(step));
    PopOperation(doc);
    CommitOperation(doc, std::move(op));
}

TTextRange R(int32_t sp, int32_t so, int32_t ep, int32_t eo)
{
    return { { sp, so, 0, 0 }, { ep, eo, 0, 0 } };
}

// At namespace scope because the case lambdas capture nothing, yet pass its address to commands.
const TTextRange kFirstToThird = R(0, 5, 2, 4);

INSTANTIATE_TEST_SUITE_P(Commands, StepTest,
    ::testing::Values(TStepCase { "FormatCharactersAcrossThreeParagraphs",
                          [](TDoc& d, test::TRichDoc&) {
                              // Starts with everything unset, so that italic and size are changed
                              // and the rest of the characters' formats stays. The format is a
                              // local that is gone by the time CheckUndoRedo undoes, so the
                              // recorded steps cannot depend on this pointer; the same goes for
                              // the locals of the other cases.
                              TCharFormat italic = UnsetCharFormat();
                              italic[csItalic] = 1;
                              italic[csSize] = 30;
                              ExecuteCommand<dcFormatCharacters>(
                                  d, { .Range = &kFirstToThird, .Format = &italic });
                          } },
        TStepCase { "FormatParagraphs",
            [](TDoc& d, test::TRichDoc&) {
                TParFormat format = UnsetParFormat();
                format.Set(ppLeftIndent, 720);
                // Zero is a value of its own and differs from unset: it is applied to the
                // paragraphs, where an unset property would be left alone.
                format.Set(ppBorders, 0);
                ExecuteCommand<dcFormatParagraphs>(d, { .Range = &kFirstToThird, .Format = &format });
            } },
        TStepCase { "SortParagraphs",
            [](TDoc& d, test::TRichDoc&) {
                ExecuteCommand<dcSortParagraphs>(d, { .First = 6, .Last = 9 });
            } },
        TStepCase { "MoveParagraphDown",
            [](TDoc& d, test::TRichDoc&) {
                // The command takes no paragraph; it moves the one that holds the caret.
                d.Caret = { 7, 2, 0, 0 };
                ExecuteCommand<dcMoveParagraphs>(d, { .Direction = 1 });
            } },
        TStepCase { "InsertBookmark",
            [](TDoc& d, test::TRichDoc&) {
                const std::u16string name = u"New";
                // The bookmark's extent comes from the selection, its name from the parameters.
                d.Selection->SetRange(R(9, 0, 9, 4));
                ExecuteCommand<dcInsertBookmark>(d, { .Name = &name });
            } },
        TStepCase { "DeleteBookmark",
            [](TDoc& d, test::TRichDoc&) {
                const std::u16string name = u"Marked";
                ExecuteCommand<dcDeleteBookmark>(d, { .Name = &name });
            } },
        TStepCase { "RenameBookmark",
            [](TDoc& d, test::TRichDoc& r) {
                const std::u16string name = u"Renamed";
                // A bookmark is a mark like a field, with its name as its text, so renaming goes
                // through the command that edits field instructions.
                ExecuteCommand<dcEditFieldInstruction>(d, { .Field = r.Bookmark, .Text = &name });
            } },
        TStepCase { "ChangeFieldType",
            [](TDoc& d, test::TRichDoc& r) {
                // Fields and texts run in parallel, one text for each field; the text here is
                // empty.
                const std::vector<TField*> fields { r.PageField };
                const std::vector<std::u16string> texts { u"" };
                ExecuteCommand<dcChangeFieldProps>(
                    d, { .Fields = &fields, .Type = ftNumPages, .Texts = &texts });
            } },
        TStepCase { "ChangeHyphenation",
            [](TDoc& d, test::TRichDoc&) {
                THyphenationOptions options;
                options.Automatic = 1;
                options.Zone = 180;
                ExecuteCommand<dcChangeHyphOptions>(d, { .Options = &options });
            } },
        TStepCase { "SetDocumentProperties",
            [](TDoc& d, test::TRichDoc&) {
                // A copy of the current properties, so that the title is the one difference.
                TDocProperties props = d.Properties;
                props.Title = u"A title";
                ExecuteCommand<dcSetDocProps>(d, { .Props = &props });
            } },
        TStepCase { "NoteSeparator",
            [](TDoc& d, test::TRichDoc&) { ExecuteCommand<dcSetNoteSeparator>(d, { .Separators = 1 }); } },
        TStepCase { "PageSettings",
            [](TDoc& d, test::TRichDoc&) {
                TPageParams settings;
                // Clearing comes first so that the left margin is the one setting given; the
                // struct has no defined starting values to rely on here.
                ClearPageParams(settings);
                settings.LeftMargin = 1000;
                ExecuteCommand<dcChangePageSettings>(d, { .Settings = &settings, .Range = &kFirstToThird });
            } },
        TStepCase { "DefaultTabWidth",
            [](TDoc& d, test::TRichDoc&) {
                // The tab index is left unset, as the default width is changed and no single stop.
                ExecuteCommand<dcFormatTabs>(d, { .DefaultTabWidth = 360, .TabIndex = kUnset32 });
            } },
        TStepCase { "StyleSheet",
            [](TDoc& d, test::TRichDoc&) {
                auto info = std::make_unique<TFormatStyleListInfo>(&d);
                (*info->Styles)[0].Name = u"Renamed Normal";
                // The change is made in the styles the info holds and has to be reported by index.
                // The info itself is then handed over to the command.
                info->MarkStyleChanged(0);
                ExecuteCommand<dcApplyStyleList>(d, { .Info = std::move(info) });
            } },
        TStepCase { "SectionBreakKind",
            [](TDoc& d, test::TRichDoc&) {
                ExecuteCommand<dcChangeSectionBreak>(d, { .Par = 2, .Kind = sbEvenPage });
            } },
        TStepCase { "RowFormat",
            [](TDoc& d, test::TRichDoc& r) {
                TFormatRows_Request request;
                // Rows and formats belong together by position. The format starts as a copy of the
                // row's own, so height and the first cell's right edge are what changes.
                request.Rows = { r.Row };
                request.Formats = { r.Row->Format };
                request.Formats[0].Height = -600;
                request.Formats[0].Cells[0].Right = 2500;
                request.TablePar = 3;
                ExecuteCommand<dcFormatRows>(d, { .Request = &request });
            } },
        TStepCase { "ListDefinition",
            [](TDoc& d, test::TRichDoc& r) {
                // A clone is edited so that the document's list stays untouched until the command
                // runs. The clone is freed when the lambda returns, before the undo.
                auto definition = CloneAutoList(*r.List);
                definition->Levels[0].NumberFormat = nfUpperRoman;
                ExecuteCommand<dcFormatAutoList>(d, { .List = r.List, .Definition = definition.get() });
            } },
        TStepCase { "ConvertNotes",
            [](TDoc& d, test::TRichDoc& r) {
                const std::vector<TField*> notes { r.NoteText };
                ExecuteCommand<dcConvertNotes>(d, { .Notes = &notes });
            } },
        TStepCase { "DefaultLanguage",
            [](TDoc& d, test::TRichDoc&) {
                ExecuteCommand<dcChangeDefaultLanguage>(d, { .Language = 1036 });
            } },
        TStepCase { "TypeOverASelection",
            [](TDoc& d, test::TRichDoc&) {
                // Starts inside paragraph 1 and ends inside paragraph 6, so the typed text
                // replaces whole paragraphs as well as parts of two.
                d.Selection->SetRange(R(1, 2, 6, 3));
                TMemory text;
                // The length is in bytes: eight UTF-16 characters, the carriage return among them,
                // without the terminating zero.
                text.Append(u"new\rtext", 16);
                ExecuteCommand<dcTypeText>(d, { .Text = &text });
            } },
        TStepCase { "DeleteTheTable",
            [](TDoc& d, test::TRichDoc&) {
                // Paragraphs 3 to 5 lie wholly inside the range, while 2 and 6 are cut. The
                // position members not given are zero.
                const TTextPos start { 2, 5 }, end { 6, 1 };
                ExecuteCommand<dcDeleteText>(d, { .Start = &start, .End = &end });
            } },
        TStepCase { "DeleteIntoTheNotes",
            [](TDoc& d, test::TRichDoc&) {
                // Both ends lie in paragraph 9, so what this case exercises are the marks within
                // the range and not the joining of paragraphs.
                const TTextPos start { 9, 4 }, end { 9, 27 };
                ExecuteCommand<dcDeleteText>(d, { .Start = &start, .End = &end });
            } }),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Steps, StepTest,
    ::testing::Values(TStepCase { "FastReplace",
                          [](TDoc& d, test::TRichDoc&) {
                              Record(d, std::make_unique<TFastReplaceOperation>(d, 1, 30, u"7"));
                          } },
        TStepCase { "FastReplaceOfAParagraphEnd",
            [](TDoc& d, test::TRichDoc&) {
                Record(d, std::make_unique<TFastReplaceOperation2>(d, 9, 26, char16_t(scLineBreak)));
            } },
        TStepCase { "FormatShape",
            [](TDoc& d, test::TRichDoc& r) {
                // Copies the shape's properties and changes two, so that undo has to restore the
                // stacking place and the wrapping together.
                TShapeProps props = r.Floating->Props;
                props.ZOrder = 9;
                props.WrapKind = wkTopBottom;
                Record(d, std::make_unique<TFormatShapeOperation>(d, r.Floating->Handle(), 8, props));
            } },
        TStepCase { "ShapeZOrder",
            [](TDoc& d, test::TRichDoc& r) {
                Record(d, std::make_unique<TChangeShapeZOrderOperation>(d, r.Floating->Handle(), 2));
            } },
        TStepCase { "ExchangeSections",
            [](TDoc& d, test::TRichDoc& r) {
                Record(d, std::make_unique<TExchangeSectFormattingOperation>(d, r.First, r.Second));
            } },
        TStepCase { "AssignSection",
            [](TDoc& d, test::TRichDoc& r) {
                Record(d, std::make_unique<TAssignSectOperation>(d, r.First, r.Second));
            } },
        TStepCase { "SectionHeaders",
            [](TDoc& d, test::TRichDoc& r) {
                // One of the six places gets a mark and the others are null, so undo and redo have
                // to handle both kinds of value.
                Record(d,
                    std::make_unique<TChangeSectHeadersOperation>(d, r.First,
                        std::array<TField*, 6> { nullptr, r.Bookmark, nullptr, nullptr, nullptr, nullptr }));
            } },
        TStepCase { "SectionFormats",
            [](TDoc& d, test::TRichDoc& r) {
                // With false the step is used for the section format, here the column count; the
                // next case passes true and sets the page numbering members of the record.
                auto step = std::make_unique<TFormatSectOperation>(d, false);
                step->Sections = { r.First };
                // Sections and records go by position, one record for each section. The format is
                // copied from the section, so nothing but the column count differs.
                step->Records.push_back({ r.First->SectionFormat, 0, 0 });
                step->Records[0].Format.ColumnCount = 2;
                Record(d, std::move(step));
            } },
        TStepCase { "PageNumbering",
            [](TDoc& d, test::TRichDoc& r) {
                auto step = std::make_unique<TFormatSectOperation>(d, true);
                step->Sections = { r.Second };
                // The format is the section's own, unchanged; the numbering kind and the number 5
                // are new.
                step->Records.push_back({ r.Second->SectionFormat, pnUpperRoman, 5 });
                Record(d, std::move(step));
            } },
        TStepCase { "NoteOptions",
            [](TDoc& d, test::TRichDoc& r) {
                auto step = std::make_unique<TFormatNotesOperation>(d);
                step->FirstPar = 0;
                step->LastPar = 9;
                // The options are collected in the order of the sections in the document, one
                // footnote and one endnote record for each of the two.
                for (const TSection* s : { r.First, r.Second }) {
                    step->Footnotes.push_back(s->FootnoteOptions);
                    step->Endnotes.push_back(s->EndnoteOptions);
                }
                // Changes the first section alone. The second section's options and all endnote
                // values are written back as they were, and must come through undo and redo the
                // same way.
                step->Footnotes[0].NumberFormat = 4;
                // The reference formats belong to the document, not to a section, so they are set
                // once; the footnotes' vertical position is the one that changes.
                step->FootnoteFormat = d.FootnoteRefFormat;
                step->FootnoteFormat[csVertPos] = 2;
                step->EndnoteFormat = d.EndnoteRefFormat;
                Record(d, std::move(step));
            } },
        TStepCase { "ListLevelFormat",
            [](TDoc& d, test::TRichDoc& r) {
                // Bold is the single property set, for level 0 of the list; unset ones keep what
                // the level has.
                TCharFormat bold = UnsetCharFormat();
                bold[csBold] = 1;
                Record(d, std::make_unique<TFormatListLevelOperation>(d, r.List, 0, bold));
            } },
        TStepCase { "RemoveShapeAnchor",
            [](TDoc& d, test::TRichDoc& r) {
                TField* anchor = nullptr;
                for (const auto& m : d.Marks)
                    if (m->Kind == mkShapeAnchor && m->DataValue == r.Floating->Handle())
                        anchor = m.get();
                // Record takes a finished step, but DeleteMark records its steps itself, so the
                // operation is opened and committed by hand around it.
                auto op = BeginOperation(d, okOperation);
                DeleteMark(d, *anchor);
                PopOperation(d);
                CommitOperation(d, std::move(op));
                // Checked within the edit, before the undo: deleting the anchor leaves the shape
                // object in place and marks it with this bit.
                EXPECT_NE(r.Floating->WorkFlags & 4, 0);
            } },
        TStepCase { "SortTableCells",
            [](TDoc& d, test::TRichDoc&) { Record(d, std::make_unique<TSortParsOperation>(d, 3, 4, 1)); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Works on small documents built in the test, where the expected text or value can be written out,
// instead of the rich sample document.
class StepEffectTest : public test::EditTest { };

// Sorting a table sorts each cell's paragraphs within the cell and keeps the cell ends in place;
// undoing restores the order from before.
TEST_F(StepEffectTest, SortingTableCellsKeepsTheCellBoundaries)
{
    test::TDocBuilder build(*doc);
    build.Par(u"before");
    build.Cell(u"cherry");
    // An ordinary paragraph inside the second cell, which therefore holds "banana" and "apple",
    // with the cell end after "apple".
    build.Par(u"banana", { .inTable = true });
    build.Cell(u"apple");
    build.RowEnd(2);
    // Sorted as one run, paragraphs 1 to 3 would give apple, banana, cherry. Sorted cell by cell,
    // "cherry" stays alone in the first cell.
    CheckUndoRedo([&] { ExecuteCommand<dcSortParagraphs>(*doc, { .First = 1, .Last = 3 }); });
    EXPECT_EQ(Text(*doc->ParAt(1)), "cherry4");
    // The words have changed places but the ends have not: the second cell still has its paragraph
    // end (2) first and its cell end (4) last.
    EXPECT_EQ(Text(*doc->ParAt(2)), "apple2");
    EXPECT_EQ(Text(*doc->ParAt(3)), "banana4");
}

// Taking a shape out of the stacking order closes the gap; undoing makes room again at its place.
TEST_F(StepEffectTest, ShapeRemovedFromTheStackingOrderGetsItsPlaceBack)
{
    test::BuildMarked(*doc, u"text[|]\n");
    TShape* shapes[3];
    for (int i = 0; i < 3; ++i) {
        shapes[i] = doc->AddShape(std::make_unique<TShape>(doc.get()));
        // Places 1, 2 and 3, so taking out the middle shape must move the third one down to 2 and
        // leave the first at 1.
        shapes[i]->Props.ZOrder = i + 1;
    }
    auto op = BeginOperation(*doc, okOperation);
    ExecuteStep(std::make_unique<TRemoveShapeFromZOrderOperation>(*doc, shapes[1]->Handle()));
    PopOperation(*doc);
    CommitOperation(*doc, std::move(op));
    EXPECT_EQ(shapes[2]->Props.ZOrder, 2);
    EXPECT_EQ(shapes[0]->Props.ZOrder, 1);
    // Undo has to raise the shape above again, back to 3, before the middle one can have place 2.
    Undo(*doc);
    EXPECT_EQ(shapes[2]->Props.ZOrder, 3);
    Redo(*doc);
    EXPECT_EQ(shapes[2]->Props.ZOrder, 2);
}

TEST_F(StepEffectTest, StateStepsSetWhatTheyHold)
{
    test::BuildMarked(*doc, u"text[|]\n");
    // Set beforehand, so that the step has something to switch off.
    doc->SetFlag(TModeFlag::OvertypeMultiSelection, true);
    auto op = BeginOperation(*doc, okOperation);
    // Adding the shape records no step of its own: the count below is 4, one for each ExecuteStep.
    const THandle shape = doc->AddShape(std::make_unique<TShape>(doc.get()))->Handle();
    ExecuteStep(std::make_unique<TDeactivate_OvertypeMulSelection_Operation>(*doc));
    ExecuteStep(std::make_unique<TSelShapesOperation>(*doc, std::vector<THandle> { shape }));
    ExecuteStep(std::make_unique<TNullOperation>(*doc, 3));
    ExecuteStep(std::make_unique<TChangeShapeGraphicOperation>(*doc, shape, nullptr, 0));
    // Popped but not committed, so the follow-up work the steps asked for can still be read from
    // PostActions, and the operation is still here to be counted.
    PopOperation(*doc);
    EXPECT_FALSE(doc->Flag(TModeFlag::OvertypeMultiSelection));
    EXPECT_EQ(doc->SelectedShapes, std::vector<THandle> { shape });
    // The 3 was given to the null step. It changes no text but still asks for pagination from that
    // paragraph.
    EXPECT_EQ(doc->PostActions.RepaginateFrom, 3);
    EXPECT_EQ(op->StepCount(), 4);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// A format applied up to and over the paragraph mark takes the codes before the mark out and puts
// them back on Undo.
TEST_F(StepEffectTest, FormatOverTheParagraphMarkComesBack)
{
    test::TDocBuilder build(*doc);
    TPar* par = &build.Par(u"");
    // Removes what the builder wrote, the paragraph end included, so that the codes can be
    // appended in an exact order. The end has to be appended again as the last item.
    par->Content.Clear();
    par->CharCount = 0;
    par->AppendCode(csSize, 34);
    par->AppendCode(csBold, 1);
    par->AppendText(u"Arword");
    par->AppendCode(pcSpecialChar, scTab);
    par->AppendText(u"wordgerArger");
    // These two codes stand between the last character and the mark. They take up no offset, so
    // they are easily lost when the range runs over the mark.
    par->AppendCode(csBold, 0);
    par->AppendCode(csSize, 24);
    par->AppendCode(pcSpecialChar, scParEnd);
    TCharFormat plain = UnsetCharFormat();
    // Bold off is a value to apply, not an unset property, so it meets both the bold text and the
    // code that already ends bold.
    plain[csBold] = 0;
    // The text has 6 characters, a tab, 12 characters and the paragraph end, 20 offsets in all.
    // The range starts at the "d" of "Arword" and takes in the mark at offset 19.
    const TTextRange range = R(0, 5, 0, 20);
    CheckUndoRedo([&] { ExecuteCommand<dcFormatCharacters>(*doc, { .Range = &range, .Format = &plain }); });
}

} // namespace
} // namespace vel
