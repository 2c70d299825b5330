#include "commands/handlers/EditingHandlers.h"

#include "commands/CommandIds.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"

#include <array>
#include <string>

namespace vel {

namespace {

constexpr int kFirstSpecialChar = 3000;
constexpr int kLastSpecialChar = 3027;
constexpr int kInsertPageBreak = 3002;
constexpr int kInsertColumnBreak = 3022;
constexpr int kDeleteBackward = 3220;
constexpr int kUndoAll = 3880;
constexpr int kRedoAll = 3900;
constexpr int kMoveParsUp = 3935;
constexpr int kMoveParsDown = 3936;
constexpr int kLeftAlign = 9080;
constexpr int kJustifiedAlign = 9083;
constexpr int kBold = 12120;
constexpr int kItalic = 12140;
constexpr int kUnderline = 12160;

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
    doc.ExecuteCommand(dcTypeText, PtrArg(&block));
}

void InsertSpecialChar(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    const char16_t code = SpecialCharOfCommand(id);
    std::u16string text;
    // A page or column break stands at the start of a paragraph of its own, and nothing follows a
    // page break in its paragraph.
    if (id == kInsertPageBreak || id == kInsertColumnBreak) {
        if (SelStartOrCaret(*doc).Offset > 0)
            text += kParEndInput;
    }
    // The executor's plain-text input reads 15 as an imported column break, which is what the
    // column-break command means.
    text += id == kInsertColumnBreak ? kColumnBreakInput : code;
    if (id == kInsertPageBreak)
        text += kParEndInput;
    TypeText(*doc, text);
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
        doc->ExecuteCommand(dcDeleteText);
        return;
    }
    TTextPos other;
    if (!NeighbourPosition(*doc, id != kDeleteBackward, other))
        return;
    TTextPos start = doc->Caret;
    TTextPos end = other;
    if (id == kDeleteBackward)
        std::swap(start, end);
    doc->ExecuteCommand(dcDeleteText, 0, PtrArg(&start), PtrArg(&end));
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
    case kUndoAll:
        UndoAll(*doc);
        break;
    case kRedoAll:
        RedoAll(*doc);
        break;
    }
}

void MoveParagraphs(TCommandManager& commands, int id)
{
    if (TDoc* doc = Target(commands))
        doc->ExecuteCommand(dcMoveParagraphs, id == kMoveParsUp ? -1 : 1);
}

void AlignParagraphs(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc)
        return;
    TParFormat format = UnsetParFormat();
    format.Set(ppAlignment, id - kLeftAlign);
    doc->ExecuteCommand(dcFormatParagraphs, 0, 0, PtrArg(&format));
}

// Bold, Italic and Underline switch the attribute off where the whole selection has it, else on.
void ToggleFontAttribute(TCommandManager& commands, int id)
{
    TDoc* doc = Target(commands);
    if (!doc || !HasSelection(*doc))
        return;
    const bool on = commands.GetCommandState(id) != 1;
    TCharFormat format;
    ClearCharFormat(format);
    const int slot = id == kBold ? csBold : id == kItalic ? csItalic : csUnderline;
    format[slot] = on ? 1 : 0;
    doc->ExecuteCommand(dcFormatCharacters, 0, 0, PtrArg(&format));
}

} // namespace

char16_t SpecialCharOfCommand(int id)
{
    if (id < kFirstSpecialChar || id > kLastSpecialChar)
        return 0;
    return kSpecialChars[size_t(id - kFirstSpecialChar)];
}

void RegisterEditingHandlers(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    commands.RegisterHandler(
        kFirstSpecialChar, kLastSpecialChar, [manager](int id) { InsertSpecialChar(*manager, id); });
    for (const int id : { int(cmDelete), kDeleteBackward })
        commands.RegisterHandler(id, [manager](int id) { DeleteCommand(*manager, id); });
    for (const int id : { int(cmUndo), int(cmRedo), kUndoAll, kRedoAll })
        commands.RegisterHandler(id, [manager](int id) { UndoCommand(*manager, id); });
    commands.RegisterHandler(kMoveParsUp, kMoveParsDown, [manager](int id) { MoveParagraphs(*manager, id); });
    commands.RegisterHandler(
        kLeftAlign, kJustifiedAlign, [manager](int id) { AlignParagraphs(*manager, id); });
    for (const int id : { kBold, kItalic, kUnderline })
        commands.RegisterHandler(id, [manager](int id) { ToggleFontAttribute(*manager, id); });
}

} // namespace vel
