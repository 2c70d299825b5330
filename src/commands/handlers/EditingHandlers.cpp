#include "commands/handlers/EditingHandlers.h"

#include "commands/handlers/ShapeDialogHandlers.h"
#include "commands/handlers/TableHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "editing/EditServices.h"
#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/autocorrect/AutocorrectPass.h"
#include "editing/calculator/Calculator.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatBrush.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/input/ShapeMouse.h"
#include "editing/lists/ListCommands.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/MarkList.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReducePictureColors.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/shapes/ShapeCommands.h"
#include "editing/statistics/Statistics.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"

#include <array>
#include <string>

namespace vel {

namespace {

constexpr int kFormatBrushEvent = 10080;
// The optional question before a section's own header or footer gives way to the previous one's.
constexpr int kMsgRemoveOwnHeaderFooter = 15;
// Uppercase, Lowercase, Invert case, Sentence case, Heading case.
constexpr std::array<std::pair<int, TCaseMode>, 5> kCaseCommands = { { { cmUppercase, TCaseMode::Upper },
    { cmLowercase, TCaseMode::Lower }, { cmInvertCapitals, TCaseMode::Invert },
    { cmChangeCaseSentences, TCaseMode::Sentence }, { cmChangeCaseHeadings, TCaseMode::Heading } } };
// The step of the indent commands: the default tab stop's half inch.
constexpr int32_t kIndentStep = 720;
// The step of Ctrl+T and Ctrl+Shift+T, a hanging indent a quarter inch at a time.
constexpr int32_t kOutdentStep = 360;

// The text-input codes of the breaks: paragraph end, line break, page break, column break.
constexpr char16_t kParEndInput = 13;

// Indexed by command id minus 3000. The break codes 13, 11, 12 and 15 are text-input codes; the
// others are ordinary characters.
constexpr std::array<char16_t, 28> kSpecialChars = { 13, 11, 12, 9, 169, 174, 8482, 160, 8209, 173, 8230,
    8212, 8211, 39, 8216, 8217, 8220, 8221, 171, 187, 8222, 8220, 15, 167, 182, 8195, 8194, 8197 };

// The column break's input code; a plain 15 would be read as an optional hyphen.
constexpr char16_t kColumnBreakInput = 15;

TDoc* Target(TCommandManager& commands)
{
    return commands.GetTargetDoc();
}

void TypeText(TDoc& doc, const std::u16string& text)
{
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

void InsertSpecialChar(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    // Tab in a table moves to the next cell, where typing takes that cell's format.
    if (id == cmInsertTab && TabInTable(*doc)) {
        CaretFormatsChanged(*doc);
        return;
    }
    // A paragraph end on a row-end mark adds a copy of the row below it.
    if (id == cmInsertParagraphEndMark && EnterOnRowEnd(*doc))
        return;
    const char16_t code = SpecialCharOfCommand(id);
    std::u16string text;
    // A page or column break stands at the start of a paragraph of its own, and nothing follows a
    // page break in its paragraph.
    if (id == cmInsertPageBreak || id == cmInsertColumnBreak) {
        if (SelStartOrCaret(*doc).Offset > 0)
            text += kParEndInput;
    }
    // The executor's plain-text input reads 15 as an imported column break, which is what the
    // column-break command means.
    text += id == cmInsertColumnBreak ? kColumnBreakInput : code;
    if (id == cmInsertPageBreak)
        text += kParEndInput;
    const TTextPos before = SelStartOrCaret(*doc);
    TypeText(*doc, text);
    // AutoCorrect looks at the word the character ended: a break at the end of the text it split.
    char16_t typed = code;
    if (code == 160)
        typed = scNoBreakSpace;
    else if (code == 8209)
        typed = scNoBreakHyphen;
    else if (code == 173)
        typed = scOptionalHyphen;
    else if (code != kParEndInput && code < 32 && code != 9)
        typed = MapSpecialChar(code);
    const bool isBreak = code == kParEndInput || id == cmInsertPageBreak || id == cmInsertColumnBreak
        || typed == scLineBreak;
    AutocorrectAfterTyping(*doc, typed, isBreak ? before : doc->Caret);
}

// A selection that ends with the paragraph mark just before a table leaves that mark out: what is typed
// in its place would otherwise join the table.
void LeaveOutParEndBeforeTable(TDoc& doc)
{
    if (!HasSingleRangeSelection(doc))
        return;
    TTextRange range = (*doc.Selection)[0];
    const int32_t par = range.End.Par;
    const TPar* p = doc.ParAt(par);
    if (!p || range.End.Offset != p->CharCount || doc.IsParInTable(par) || !doc.IsParInTable(par + 1))
        return;
    --range.End.Offset;
    if (ComparePositions(range.Start, range.End) < 0)
        doc.Selection->SetRange(range);
}

// Section breaks (3080-3083, continuous, next page, even page, odd page). Inside a table the table
// is split first and the break goes between its parts; split and break undo together.
void InsertSectionBreak(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    LeaveOutParEndBeforeTable(*doc);
    const int32_t before = LastOperationId(*doc);
    bool split = false;
    if (doc->IsParInTable(SelStartOrCaret(*doc).Par)) {
        ExecuteCommand<dcSplitTable>(*doc);
        split = LastOperationId(*doc) != before;
        if (!split)
            return;
    }
    const int32_t afterSplit = LastOperationId(*doc);
    const auto kind = uint8_t(id - cmInsertSectionBreakContinuous);
    ExecuteCommand<dcTypeText>(*doc, { .SectionBreak = kind });
    if (split && LastOperationId(*doc) != afterSplit)
        if (TOperation* op = OperationAtUndoIndex(*doc))
            op->Flags |= ofChained;
    PlayEventSound(peTypeBreak);
}

// The position after (or before) the caret across the paragraph mark; false at the story's edge.
bool NeighbourPosition(const TDoc& doc, bool forward, TTextPos& pos)
{
    const TTextPos caret = doc.Caret;
    if (caret.Par < 0 || caret.Par >= int32_t(doc.Pars.size()))
        return false;
    pos = caret;
    pos.Line = kNoLinePreference;
    if (forward) {
        const int32_t last = doc.Pars[size_t(caret.Par)]->CharCount - 1;
        if (caret.Offset < last) {
            ++pos.Offset;
            return true;
        }
        if (caret.Par + 1 >= int32_t(doc.Pars.size()))
            return false;
        pos.Par = caret.Par + 1;
        pos.Offset = 0;
        return true;
    }
    if (caret.Offset > 0) {
        --pos.Offset;
        return true;
    }
    if (caret.Par == 0)
        return false;
    pos.Par = caret.Par - 1;
    pos.Offset = doc.Pars[size_t(pos.Par)]->CharCount - 1;
    return true;
}

// Delete (3200) and Delete selection / character before cursor (3220).
void DeleteCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    if (HasSelection(*doc)) {
        ExecuteCommand<dcDeleteText>(*doc, { .Flags = UserDeletionFlags() });
        return;
    }
    // Backspace at the start of a list item takes its label away first; the text stays.
    if (id == cmDeleteSelectionCharacterBeforeCursor && doc->Caret.Offset == 0) {
        const TPar* par = doc->ParAt(doc->Caret.Par);
        if (par && par->Format.List() != kNilHandle) {
            ExecuteCommand<dcRemoveListFormatting>(*doc);
            if (doc->ParAt(doc->Caret.Par)->Format.List() == kNilHandle)
                return;
        }
    }
    TTextPos other;
    if (!NeighbourPosition(*doc, id != cmDeleteSelectionCharacterBeforeCursor, other))
        return;
    TTextPos start = doc->Caret;
    TTextPos end = other;
    if (id == cmDeleteSelectionCharacterBeforeCursor)
        std::swap(start, end);
    // One character goes as the user deleted it; spaces are tidied only around deleted selections.
    ExecuteCommand<dcDeleteText>(*doc, { .Start = &start, .End = &end, .Flags = dfByUser });
}

// Delete previous word (3240) and next word (3260): from the caret, or the start of a selection,
// which is dropped, to the previous or next word start.
void DeleteWordCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    TTextPos from = SelStartOrCaret(*doc);
    from.Line = kNoLinePreference;
    TTextPos to = id == cmDeletePreviousWord ? PrevWordStart(*doc, from) : NextWordStart(*doc, from);
    to.Line = kNoLinePreference;
    if (ComparePositions(from, to) == 0)
        return;
    if (ComparePositions(to, from) < 0)
        std::swap(from, to);
    ExecuteCommand<dcDeleteText>(
        *doc, { .Start = &from, .End = &to, .Flags = SmartCutAndPaste() ? uint32_t(dfSmartSpace) : 0u });
}

void UndoCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    switch (id) {
    case cmUndo:
        Undo(*doc);
        break;
    case cmRedo:
        Redo(*doc);
        break;
    case cmUndoAll:
        UndoAll(*doc);
        break;
    case cmRedoAll:
        RedoAll(*doc);
        break;
    }
}

void MoveParagraphs(TCommandManager& commands, int id)
{
    if (TDoc* doc = Target(commands))
        ExecuteCommand<dcMoveParagraphs>(*doc, TMoveParagraphsArgs { id == cmMoveParagraphsUp ? -1 : 1 });
}

void AlignParagraphs(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    TParFormat format = UnsetParFormat();
    format.Set(ppAlignment, id - cmLeftAlign);
    ExecuteCommand<dcFormatParagraphs>(*doc, { .Format = &format });
}

// The slot a font toggle switches and the value it switches on.
std::pair<int, int32_t> ToggledSlot(int id)
{
    switch (id) {
    case cmBold:
        return { csBold, 1 };
    case cmItalic:
        return { csItalic, 1 };
    case cmStrikeout:
        return { csStrike, 1 };
    case cmDoubleStrikeout:
        return { csDoubleStrike, 1 };
    case cmSuperscript:
        return { csVertPos, 1 };
    case cmSubscript:
        return { csVertPos, 2 };
    case cmSmallCaps:
        return { csSmallCaps, 1 };
    case cmAllCaps:
        return { csAllCaps, 1 };
    case cmTextShadow:
        return { csShadow, 1 };
    default:
        return { csUnderline, 1 };
    }
}

// The font toggles switch the attribute off where the whole selection has it, else on; with only a
// caret they change what is typed next.
void ToggleFontAttribute(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    const auto [slot, value] = ToggledSlot(id);
    const bool on = id == cmSuperscript || id == cmSubscript
        ? GetCharAttrAt(*doc, SelStartOrCaret(*doc), slot) != value
        : commands.GetCommandState(id) != 1;
    TCharFormat format;
    ClearCharFormat(format);
    format[slot] = on ? value : 0;
    ExecuteCommand<dcFormatCharacters>(*doc, { .Format = &format });
}

// Font size steps: a point at a time, or to the next size of the font-size list.
void StepFontSize(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    int32_t change = 0;
    switch (id) {
    case cmShrinkFontSize:
        change = -2;
        break;
    case cmGrowFontSize:
        change = 2;
        break;
    case cmShrinkFontSizeToNearestPredefined:
        change = kNextListedSizeDown;
        break;
    default:
        change = kNextListedSizeUp;
        break;
    }
    ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csSize, .Change = change });
}

void StepParagraphs(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    switch (id) {
    case cmIncreaseLeftIndent:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saMoveIndent, .Amount = kIndentStep });
        break;
    case cmDecreaseLeftIndent:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saMoveIndent, .Amount = -kIndentStep });
        break;
    // Ctrl+T and Ctrl+Shift+T: a hanging indent, the first line kept where it was.
    case cmIncreaseFirstLineOutdent:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saHangingIndent, .Amount = kOutdentStep });
        break;
    case cmDecreaseFirstLineOutdent:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saHangingIndent, .Amount = -kOutdentStep });
        break;
    case cmDecreaseSpacingBeforeParagraph:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saLessSpaceBefore });
        break;
    case cmIncreaseSpacingBeforeParagraph:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saMoreSpaceBefore });
        break;
    case cmDecreaseSpacingAfterParagraph:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saLessSpaceAfter });
        break;
    default:
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = saMoreSpaceAfter });
        break;
    }
}

void ResetFormats(TCommandManager& commands, int id)
{
    if (TDoc* doc = Target(commands))
        ExecuteCommand<dcResetToStyle>(*doc, { .Characters = id == cmResetFontFormat });
}

void ShrinkPages(TCommandManager& commands, int)
{
    if (TDoc* doc = Target(commands))
        ExecuteCommand<dcShrinkPageCount>(*doc);
}

// Word Count: the statistics of the selection or the whole text in a message box.
void WordCount(TCommandManager& commands, int)
{
    if (TDoc* doc = Target(commands))
        ShowStatistics(*doc);
}

// The case commands of the menu and of the Change case drop-down go through the case change with
// its kind (204000), which converts the selection as one step.
void ChangeCase(TCommandManager& commands, int id)
{
    for (const auto& [command, mode] : kCaseCommands)
        if (command == id)
            commands.ExecuteWithArg<cmChangeCaseKind>(int32_t(mode));
}

void ChangeCaseKind(TCommandManager& commands, int32_t kind)
{
    TDoc* doc = Target(commands);
    if (!doc || kind < int32_t(TCaseMode::Upper) || kind > int32_t(TCaseMode::Heading))
        return;
    ExecuteCommand<dcConvertText>(
        *doc, TConvertTextArgs { .Mode = TCaseMode(kind), .Flags = kConvertKeepsSelection });
}

// Bring forward, Send backward, Bring to front, Send to back: the selected floating shapes move in
// the stacking order of their layer.
void MoveShapesInZOrder(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc || doc->SelectedShapes.empty())
        return;
    TFormatShapesRequest request;
    request.Shapes = doc->SelectedShapes;
    request.Mode = fsmZOrder;
    request.Direction = uint8_t(id - cmBringForward);
    ExecuteCommand<dcFormatShapes>(*doc, { .Request = &request });
}

// Format Brush: switching it on picks up the formatting of the selection (or the caret); switching it
// off with a selection made since lays the formatting onto that selection.
void ApplyFormatBrushCommand(TCommandManager& commands, int);

void FormatBrushCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (commands.toolMode == tmFormatBrush) {
        commands.toolMode = tmNone;
        if (doc && HasSelection(*doc))
            ApplyFormatBrushCommand(commands, id);
        return;
    }
    if (!doc)
        return;
    PickUpFormatBrush(*doc);
    commands.formatBrush.charFormat = FormatBrush().CharFormat;
    commands.formatBrush.parFormat = FormatBrush().ParFormat;
    commands.formatBrush.styleName = FormatBrush().StyleName;
    commands.toolMode = tmFormatBrush;
}

// The mouse tools: the normal one (700), the Easy Hand (701) and the Magnifying Glass (703). Running
// the tool in use again returns to the normal tool. The choice is kept in the settings' tool state
// (of print preview while the document shows it), which the document window reads for every click.
void MouseToolCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    const bool preview = doc && doc->PrintPreview != 0;
    TConfigMan& cm = GetConfigMan();
    std::array<uint8_t, 5>& tools = preview ? cm.toolStatePreview : cm.toolStateNormal;
    int tool = id - cmNormalTool;
    if (tool != 0 && (tools[4] & 0x7F) == tool)
        tool = 0;
    tools[4] = uint8_t((tools[4] & 0x80) | tool);
    if (preview)
        cm.previewMouseMode = tools[4];
    commands.toolMode = TToolMode(tool);
}

// Edit Wrap Points turns point editing of the selected picture's wrap outline on and off; Reset Wrap
// Points gives the selected pictures the plain square outline again, as one step.
void WrapPointsCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc || doc->SelectedShapes.empty())
        return;
    TShape* shape = ShapeOfHandle(doc->SelectedShapes.front());
    if (!shape)
        return;
    if (id == cmPictureEditWrapPoints) {
        SetPointEditedShape(*doc, PointEditedShape(*doc) ? nullptr : shape);
        return;
    }
    if (shape->Props.HasWrapPolygon())
        ResetWrapPoints(*doc, *shape);
}

void HeaderFooterCommand(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    switch (id) {
    case cmCloseHeaderFooter:
        LeaveHeaderFooter(*doc);
        break;
    case cmInsertPageNumber:
        InsertPageNumberField(*doc);
        break;
    case cmShowHideDocumentText:
        ToggleDocumentTextHidden(*doc);
        break;
    case cmSwitchBetweenHeaderAndFooter:
        SwitchHeaderFooter(*doc);
        break;
    case cmShowPrevious:
    case cmShowNext:
        ShowAdjacentHeaderFooter(*doc, id == cmShowNext);
        break;
    case cmSameAsPrevious:
        // Linking throws away the section's own header or footer: the user agrees first.
        if (commands.GetCommandState(cmSameAsPrevious) != 1
            && ShowOptionalMessageBox("Do you want to remove this header/footer and use that of the previous "
                                      "section instead?",
                   TMessageKind::Confirm, kMsgRemoveOwnHeaderFooter)
                != mrYes)
            break;
        ExecuteCommand<dcToggleSameAsPrevious>(*doc);
        break;
    default:
        ToggleHeaderFooterEditing(*doc);
    }
}

void ApplyFormatBrushCommand(TCommandManager& commands, int)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    // What the Format Brush mode changed in the brush's formats goes with it.
    FormatBrush().CharFormat = commands.formatBrush.charFormat;
    FormatBrush().ParFormat = commands.formatBrush.parFormat;
    FormatBrush().StyleName = commands.formatBrush.styleName;
    ExecuteCommand<dcApplyFormatBrush>(*doc);
    // The brushed text shows its new look at once: the selection goes, the caret stays.
    Deselect(*doc, 0);
    PlayEventSound(kFormatBrushEvent);
}

} // namespace

char16_t SpecialCharOfCommand(int id)
{
    if (id < cmInsertParagraphEndMark || id > cmInsert14EmSpace)
        return 0;
    return kSpecialChars[size_t(id - cmInsertParagraphEndMark)];
}

void RegisterEditingHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Editing);
    TCommandManager* manager = &commands;
    // Remove Drop Cap: the drop caps at the selection go, one undo step.
    commands.RegisterHandler(cmRemoveDropCap, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const std::vector<TField*> marks = CollectSelectionMarks(*doc, kAnyFieldCode).DropCaps;
        if (!marks.empty())
            ExecuteCommand<dcFormatDropCaps>(*doc, { .Marks = &marks });
    });
    // Select Drop Cap: the drop caps at the selection become the selection.
    commands.RegisterHandler(cmSelectDropCap, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const std::vector<TField*> marks = CollectSelectionMarks(*doc, kAnyFieldCode).DropCaps;
        if (marks.empty())
            return;
        std::vector<TTextRange> ranges;
        for (const TField* mark : marks)
            ranges.push_back(MarkRange(*doc, *mark));
        doc->PushFlagSet(TModeFlag::NoRepaint);
        SelectRanges(*doc, ranges);
        doc->SelectedShapes.clear();
        FollowObjectSelection(*doc);
        doc->PopFlag();
        RepaintView(*doc);
    });
    commands.RegisterHandler(
        cmInsertParagraphEndMark, cmInsert14EmSpace, [manager](int id) { InsertSpecialChar(*manager, id); });
    // AutoCorrect over the selection, or over the story from the caret round to it.
    commands.RegisterHandler(cmAutoCorrect, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            AutocorrectSelection(*doc);
    });
    commands.RegisterHandler(cmInsertSectionBreakContinuous, cmInsertSectionBreakOddPage,
        [manager](int id) { InsertSectionBreak(*manager, id); });
    // The section break that ends the caret's paragraph goes: "merge next into previous" keeps the
    // caret's section's properties for the merged section, "previous into next" those of the next.
    commands.RegisterHandler(cmDeleteSectionBreakMergeNextIntoPrevious,
        cmDeleteSectionBreakMergePreviousIntoNext, [manager](int id) {
            TDoc* doc = manager->GetTargetDoc();
            if (!doc || doc->CheckReadOnly())
                return;
            UpdateSectionRanges(*doc);
            TSection* caret = SectionOfPar(*doc, doc->Caret.Par);
            if (!caret || caret->LastPar != doc->Caret.Par
                || size_t(caret->Index) + 1 >= doc->SectionsByIndex.size())
                return;
            TSection* next = doc->SectionsByIndex[size_t(caret->Index) + 1];
            const TSectionHandle kept = next->Handle();
            if (id == cmDeleteSectionBreakMergeNextIntoPrevious)
                ExecuteCommand<dcMergeSections>(*doc, { .Target = next, .Source = caret });
            else
                ExecuteCommand<dcMergeSections>(*doc, { .Target = caret, .Source = next });
            UpdateSectionRanges(*doc);
            if (TSection* merged = SectionOfHandle(kept); merged && merged->Doc == doc)
                SetHighlightedSection(*doc, merged);
            RequestBarRefresh();
        });

    for (const int id : { cmDelete, cmDeleteSelectionCharacterBeforeCursor })
        commands.RegisterHandler(id, [manager](int id) { DeleteCommand(*manager, id); });
    for (const int id : { cmDeletePreviousWord, cmDeleteNextWord })
        commands.RegisterHandler(id, [manager](int id) { DeleteWordCommand(*manager, id); });
    for (const int id : { cmUndo, cmRedo, cmUndoAll, cmRedoAll })
        commands.RegisterHandler(id, [manager](int id) { UndoCommand(*manager, id); });
    commands.RegisterHandler(
        cmMoveParagraphsUp, cmMoveParagraphsDown, [manager](int id) { MoveParagraphs(*manager, id); });
    commands.RegisterHandler(
        cmLeftAlign, cmJustifiedAlign, [manager](int id) { AlignParagraphs(*manager, id); });
    for (const int id : { cmBold, cmItalic, cmUnderline, cmStrikeout, cmDoubleStrikeout, cmSuperscript,
             cmSubscript, cmSmallCaps, cmAllCaps, cmTextShadow })
        commands.RegisterHandler(id, [manager](int id) { ToggleFontAttribute(*manager, id); });
    for (const int id : { cmShrinkFontSize, cmGrowFontSize, cmShrinkFontSizeToNearestPredefined,
             cmGrowFontSizeToNearestPredefined })
        commands.RegisterHandler(id, [manager](int id) { StepFontSize(*manager, id); });
    for (const int id : { cmIncreaseLeftIndent, cmDecreaseLeftIndent, cmIncreaseFirstLineOutdent,
             cmDecreaseFirstLineOutdent, cmDecreaseSpacingBeforeParagraph, cmIncreaseSpacingBeforeParagraph,
             cmDecreaseSpacingAfterParagraph, cmIncreaseSpacingAfterParagraph })
        commands.RegisterHandler(id, [manager](int id) { StepParagraphs(*manager, id); });
    for (const int id : { cmResetFontFormat, cmResetParagraphFormat })
        commands.RegisterHandler(id, [manager](int id) { ResetFormats(*manager, id); });
    commands.RegisterHandler(cmCalculate, [manager](int) {
        if (TDoc* doc = Target(*manager))
            CalculateExpression(*doc, [manager](const std::u16string& result) {
                return manager->Host().CopyText(Utf16ToUtf8(result));
            });
    });
    commands.RegisterHandler(cmFormatBrush, [manager](int id) { FormatBrushCommand(*manager, id); });
    for (const int id : { int(cmNormalTool), int(cmEasyHand), int(cmMagnifyingGlass) })
        commands.RegisterHandler(id, [manager](int id) { MouseToolCommand(*manager, id); });
    for (const int id : { int(cmHeaderFooter), int(cmCloseHeaderFooter), int(cmInsertPageNumber),
             int(cmShowHideDocumentText), int(cmSameAsPrevious), int(cmSwitchBetweenHeaderAndFooter),
             int(cmShowPrevious), int(cmShowNext) })
        commands.RegisterHandler(id, [manager](int id) { HeaderFooterCommand(*manager, id); });
    for (const int id : { int(cmPictureEditWrapPoints), int(cmPictureResetWrapPoints) })
        commands.RegisterHandler(id, [manager](int id) { WrapPointsCommand(*manager, id); });
    commands.RegisterHandler(
        cmApplyFormatBrush, [manager](int id) { ApplyFormatBrushCommand(*manager, id); });
    commands.RegisterHandler(cmConvertToNextKeyboardLayout, [manager](int) {
        if (TDoc* doc = Target(*manager)) {
            TLayoutRequest request;
            ExecuteCommand<dcConvertText>(*doc,
                TConvertTextArgs {
                    .Mode = TCaseMode::KeyboardLayout, .Flags = kConvertKeepsSelection, .Layout = &request });
        }
    });
    commands.RegisterHandler(cmPicture2Colors, cmPicture256Colors, [manager](int id) {
        if (TDoc* doc = Target(*manager))
            ExecuteCommand<dcReducePictureColors>(
                *doc, TReducePictureColorsArgs { uint8_t(id - cmPicture2Colors) });
    });
    commands.RegisterHandler(cmUpdateStyle, [manager](int) {
        if (TDoc* doc = Target(*manager))
            ExecuteCommand<dcUpdateStyleFromSelection>(*doc, { .Style = -1 });
    });
    commands.RegisterHandler(cmWordCount, [manager](int id) { WordCount(*manager, id); });
    commands.RegisterHandler(cmShrinkPageCount, [manager](int id) { ShrinkPages(*manager, id); });
    for (const auto& [id, mode] : kCaseCommands)
        commands.RegisterHandler(id, [manager](int id) { ChangeCase(*manager, id); });
    commands.RegisterArgHandler<cmChangeCaseKind>(
        [manager](int, int32_t kind) { ChangeCaseKind(*manager, kind); });
    commands.RegisterHandler(
        cmBringForward, cmSendToBack, [manager](int id) { MoveShapesInZOrder(*manager, id); });
}

} // namespace vel
