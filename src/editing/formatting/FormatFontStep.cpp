#include "editing/formatting/FormatFontStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

bool SlotApplied(const TCharFormat& format, int slot)
{
    return format[slot] != kUnset32;
}

// The byte offset right after character n - 1 (0 for n = 0): where the codes standing before
// character n begin.
size_t AfterChar(const TPar& par, int32_t n)
{
    return n <= 0 ? 0 : par.CharEndByteOffset(n - 1);
}

void InsertCodes(TPar& par, size_t at, const std::vector<std::pair<int, int32_t>>& codes)
{
    TMemory bytes;
    for (const auto& [slot, value] : codes)
        AppendContentCode(bytes, uint8_t(slot), uint32_t(value));
    if (!bytes.Empty())
        par.Content.Insert(at, bytes.Data(), bytes.Size());
}

// Takes out the codes of the applied slots standing before character n.
void RemoveAppliedCodesAt(TPar& par, int32_t n, const TCharFormat& applied)
{
    size_t at = AfterChar(par, n);
    while (IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at)) {
        const TCodeEntry e = ReadCodeEntry(par.Content.Data() + at);
        if (IsCharacterCode(e.Code))
            break;
        if (IsAttributeCode(e.Code) && SlotApplied(applied, e.Code))
            par.Content.Erase(at, kCodeEntrySize);
        else
            at += kCodeEntrySize;
    }
}

} // namespace

TFormatFontOperation::TFormatFontOperation(TDoc& doc, const TTextRange& range, const TCharFormat& format)
    : TSubOperation(doc)
    , StartPar(range.Start.Par)
    , StartOffset(range.Start.Offset)
    , EndPar(range.End.Par)
    , EndOffset(range.End.Offset)
    , NewFormat(format)
{
}

void TFormatFontOperation::RelayoutRange()
{
    MarkRelayoutFrom(Doc, StartPar);
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p)
        ResetLayout(*Doc.ParAt(p), false, 0);
    Doc.SetFlag(TModeFlag::ListsStale, true);
    Doc.SetFlag(TModeFlag::OutlineChanged, true);
}

void TFormatFontOperation::PartOf(const TPar& par, int32_t index, int32_t& from, int32_t& to) const
{
    from = index == StartPar ? StartOffset : 0;
    to = index == EndPar ? std::min(EndOffset, par.CharCount) : par.CharCount;
}

void TFormatFontOperation::Redo()
{
    RelayoutRange();
    Saved.clear();
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p) {
        if (Doc.IsRowEndPar(p))
            continue;
        TPar& par = *Doc.ParAt(p);
        par.Analyze();
        int32_t from = 0, to = 0;
        PartOf(par, p, from, to);
        if (to <= from)
            continue;
        // One walk: the applied slots' codes from `from` up to the character at `to` are recorded and
        // taken out; the format the character at `to` had is noted for the closing codes.
        const bool goesOn = to < par.CharCount;
        TCharFormat atTo = DefaultCharFormat();
        TMemory kept;
        kept.Reserve(par.Content.Size());
        TContentReader reader(par.Content);
        TContentItem item;
        int32_t pos = 0;
        int32_t index = 0;
        while (reader.Next(item)) {
            if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
                ++pos;
                index = 0;
            } else {
                const int slot = item.Entry.Code;
                const bool inside = pos >= from && (pos < to || (goesOn && pos == to));
                if (IsAttributeCode(item.Entry.Code)) {
                    if (pos <= to)
                        atTo[slot] = int32_t(item.Entry.Value);
                    if (inside && SlotApplied(NewFormat, slot)) {
                        Saved.push_back({ p, pos, index++, uint8_t(slot), int32_t(item.Entry.Value) });
                        continue;
                    }
                }
                ++index;
            }
            kept.Append(par.Content.Data() + item.Offset, item.Size());
        }
        par.Content = std::move(kept);
        std::vector<std::pair<int, int32_t>> closing;
        std::vector<std::pair<int, int32_t>> opening;
        for (int slot = 0; slot < kCharSlotCount; ++slot) {
            if (!SlotApplied(NewFormat, slot))
                continue;
            opening.emplace_back(slot, NewFormat[slot]);
            closing.emplace_back(slot, atTo[slot]);
        }
        if (goesOn)
            InsertCodes(par, AfterChar(par, to), closing);
        InsertCodes(par, from < par.CharCount ? par.CharByteOffset(from) : par.Content.Size(), opening);
        par.ContentChanged();
    }
}

void TFormatFontOperation::Undo()
{
    RelayoutRange();
    size_t next = 0;
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p) {
        if (Doc.IsRowEndPar(p))
            continue;
        TPar& par = *Doc.ParAt(p);
        // The places of the recorded codes are those of the normalised content.
        par.Analyze();
        int32_t from = 0, to = 0;
        PartOf(par, p, from, to);
        if (to <= from)
            continue;
        // What the step wrote goes: the codes at the part's start and those before the character
        // after it.
        RemoveAppliedCodesAt(par, from, NewFormat);
        if (to < par.CharCount)
            RemoveAppliedCodesAt(par, to, NewFormat);
        // The recorded codes come back in text order, each at its place among the codes before its
        // character.
        for (; next < Saved.size() && Saved[next].Par == p; ++next) {
            const TSavedCode& c = Saved[next];
            size_t at = AfterChar(par, c.Offset);
            for (int32_t k = 0; k < c.Index && IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at)
                 && !IsCharacterCode(par.Content.Data()[at + 2]);
                 ++k)
                at += kCodeEntrySize;
            InsertContentCode(par.Content, at, c.Slot, uint32_t(c.Value));
        }
        par.ContentChanged();
    }
}

namespace {

// The editing option "Format without selection".
constexpr int32_t kFormatWithoutSelectionOption = 0x80;

// With the option to format without a selection, a caret strictly inside a word stands for the
// word, and a caret in an empty paragraph for its end mark.
bool WholeWordAtCaret(TDoc& doc, TTextRange& out)
{
    if ((GetConfigMan().Edit().flags & kFormatWithoutSelectionOption) == 0)
        return false;
    const TTextPos caret = doc.Caret;
    if (caret.Par < 0 || caret.Par >= doc.ParCount())
        return false;
    const TWordSpan word = GetWordAt(doc, caret);
    if (word.Length > 0 && word.Par == caret.Par && caret.Offset > word.Start
        && caret.Offset < word.Start + word.Length) {
        MakeRange(word.Par, word.Start, word.Par, word.Start + word.Length, out);
        return true;
    }
    if (doc.ParAt(caret.Par)->CharCount <= 1) {
        MakeRange(caret.Par, 0, caret.Par, 1, out);
        return true;
    }
    return false;
}

} // namespace

void FormatCharacters(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TCharFormat& format)
{
    TCharFormat wanted = format;
    if (wanted[csHighlight] == kAnyColor)
        wanted[csHighlight] = kUnset32;
    ApplyExclusivePairs(wanted);
    if (IsCharFormatEmpty(wanted))
        return;
    TFragmentPtr targets;
    if (ranges)
        targets = CloneFragment(*ranges);
    else if (range)
        targets = FragmentFromRange(*range);
    else if (doc.Selection)
        targets = CloneFragment(*doc.Selection);
    TTextRange word {};
    if (!range && (!targets || IsFragmentEmpty(targets.get())) && WholeWordAtCaret(doc, word))
        targets = FragmentFromRange(word);
    if (!targets || IsFragmentEmpty(targets.get())) {
        // Only a caret: the text stays as it is, and what is typed next takes the format.
        TEditState& state = EditState(doc);
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            if (SlotApplied(wanted, slot)) {
                state.TypingFormat[slot] = wanted[slot];
                state.SelCharFormat[slot] = wanted[slot];
            }
        return;
    }
    // While the typing format is the selection's, what the change leaves unset comes from it.
    if (doc.Flag(TModeFlag::TypingFormatFromSelection)) {
        const TCharFormat& selection = EditState(doc).SelCharFormat;
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            if (!SlotApplied(wanted, slot) && selection[slot] != kUnset32)
                wanted[slot] = selection[slot];
    }
    for (int32_t i = 0; i < targets->Count(); ++i)
        if (!IsRangeEmpty((*targets)[i]))
            ExecuteStep(std::make_unique<TFormatFontOperation>(doc, (*targets)[i], wanted));
    KeepSelectionAfterEdit(doc);
}

void ApplyExclusivePairs(TCharFormat& format)
{
    // Walking down, a slot switched on switches its partners off, so the higher slot of a pair wins
    // when both are asked for.
    auto on = [&](int slot) { return SlotApplied(format, slot) && format[slot] > 0; };
    for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
        if (!on(slot))
            continue;
        switch (slot) {
        case csStrike:
            format[csDoubleStrike] = 0;
            break;
        case csDoubleStrike:
            format[csStrike] = 0;
            break;
        case csSmallCaps:
            format[csAllCaps] = 0;
            break;
        case csAllCaps:
            format[csSmallCaps] = 0;
            break;
        case csShadow:
        case csOutline:
            format[csEmboss] = 0;
            format[csEngrave] = 0;
            break;
        case csEmboss:
        case csEngrave:
            format[csShadow] = 0;
            format[csOutline] = 0;
            format[slot == csEmboss ? csEngrave : csEmboss] = 0;
            break;
        default:
            break;
        }
    }
}

void RegisterFormatFontCommands()
{
    RegisterCommandWorker<dcFormatCharacters>([](TDoc& doc, const TFormatCharactersArgs& args) {
        if (!args.Format)
            return true;
        FormatCharacters(doc, args.Ranges, args.Range, *args.Format);
        if ((args.Flags & kFormatEmptiesSelection) != 0)
            ResetFragment(*CurrentPostActions(doc).NewFragment);
        return true;
    });
    // A change of nothing but the language is named for what it does in the Undo menu.
    SetCommandKind<dcFormatCharacters>([](const TFormatCharactersArgs& args) {
        const TCharFormat* format = args.Format;
        if (format && (*format)[csLanguage] != kUnset32) {
            TCharFormat rest = *format;
            rest[csLanguage] = kUnset32;
            if (IsCharFormatEmpty(rest))
                return uint8_t(okChangeLanguage);
        }
        return kDocCommands[dcFormatCharacters].Kind;
    });
}

} // namespace vel
