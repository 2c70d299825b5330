#include "editing/formatting/FormatFontStep.h"

#include "document/doc/Doc.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/ParContent.h"
#include "editing/EditFlags.h"
#include "editing/executor/CommandTable.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vel {

namespace {

struct TSavedCode {
    int32_t Offset;
    uint8_t Slot;
    int32_t Value;
};

bool SlotApplied(const TCharFormat& format, int slot)
{
    return format[slot] != kUnset32;
}

// The byte offset right after character n - 1 (0 for n = 0).
size_t AfterChar(const TPar& par, int32_t n)
{
    return n <= 0 ? 0 : par.CharEndByteOffset(n - 1);
}

// The byte offset of character n (the content's end past the last one).
size_t AtChar(const TPar& par, int32_t n)
{
    if (n >= par.CharCount)
        return par.Content.Size();
    return par.CharByteOffset(n);
}

void InsertCodes(TPar& par, size_t at, const std::vector<std::pair<int, int32_t>>& codes)
{
    TMemory bytes;
    for (const auto& [slot, value] : codes)
        AppendContentCode(bytes, uint8_t(slot), uint32_t(value));
    if (!bytes.Empty())
        par.Content.Insert(at, bytes.Data(), bytes.Size());
}

void Write32(TMemory& m, int32_t v)
{
    m.Append(&v, 4);
}

int32_t Read32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

TFormatFontOperation::TFormatFontOperation(TDoc& doc, const TTextRange& range, const TCharFormat& format)
    : TSubOperation(doc)
    , StartPar(range.Start.Par)
    , StartOffset(range.Start.Offset)
    , EndPar(range.End.Par)
    , EndOffset(range.End.Offset)
    , NewFormat(format)
    , EndFormat(DefaultCharFormat())
{
}

void TFormatFontOperation::RelayoutRange()
{
    MarkRelayoutFrom(Doc, StartPar);
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p)
        ResetLayout(*Doc.ParAt(p), false, 0);
    Doc.SetFlag(efListsStale, true);
    Doc.SetFlag(efHeadingsChanged, true);
}

void TFormatFontOperation::Redo()
{
    RelayoutRange();
    Saved.Clear();
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p) {
        if (Doc.IsRowEndPar(p))
            continue;
        TPar& par = *Doc.ParAt(p);
        par.Analyze();
        const int32_t from = p == StartPar ? StartOffset : 0;
        const int32_t to = p == EndPar ? std::min(EndOffset, par.CharCount) : par.CharCount;
        // Walk once: record and remove the applied slots' codes inside [from, to), note the format in
        // force right after the character before `to`.
        std::vector<TSavedCode> saved;
        TMemory kept;
        kept.Reserve(par.Content.Size());
        TContentReader reader(par.Content);
        TContentItem item;
        int32_t pos = 0;
        while (reader.Next(item)) {
            const bool character = !item.IsCode || IsCharacterCode(item.Entry.Code);
            if (character) {
                ++pos;
            } else if (IsAttributeCode(item.Entry.Code)) {
                const int slot = item.Entry.Code;
                if (pos >= from && pos < to && SlotApplied(NewFormat, slot)) {
                    saved.push_back({ pos, uint8_t(slot), int32_t(item.Entry.Value) });
                    continue;
                }
            }
            kept.Append(par.Content.Data() + item.Offset, item.Size());
        }
        // The value in force after the last character before `to`, without the codes standing at `to`.
        TCharFormat beforeTo = DefaultCharFormat();
        {
            TContentReader r2(par.Content);
            int32_t k = 0;
            while (r2.Next(item) && k < to) {
                if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                    ++k;
                else if (IsAttributeCode(item.Entry.Code))
                    beforeTo[item.Entry.Code] = int32_t(item.Entry.Value);
            }
        }
        par.Content = std::move(kept);
        std::vector<std::pair<int, int32_t>> closing;
        std::vector<std::pair<int, int32_t>> opening;
        for (int slot = 0; slot < kCharSlotCount; ++slot) {
            if (!SlotApplied(NewFormat, slot))
                continue;
            opening.emplace_back(slot, NewFormat[slot]);
            closing.emplace_back(slot, beforeTo[slot]);
        }
        if (to < par.CharCount && to > from)
            InsertCodes(par, AfterChar(par, to), closing);
        if (to > from || par.CharCount == 0)
            InsertCodes(par, AtChar(par, from), opening);
        par.ContentChanged();
        if (p == EndPar)
            EndFormat = beforeTo;
        Write32(Saved, p);
        Write32(Saved, int32_t(saved.size() * 9));
        for (const TSavedCode& c : saved) {
            Write32(Saved, c.Offset);
            Saved.Append(&c.Slot, 1);
            Write32(Saved, c.Value);
        }
    }
}

void TFormatFontOperation::Undo()
{
    RelayoutRange();
    // The codes written at the start of each paragraph's part go; the recorded ones come back.
    std::vector<std::vector<TSavedCode>> byPar(size_t(std::max(EndPar - StartPar + 1, 0)));
    for (size_t at = 0; at + 8 <= Saved.Size();) {
        const int32_t par = Read32(Saved.Data() + at);
        const int32_t length = Read32(Saved.Data() + at + 4);
        at += 8;
        for (int32_t k = 0; k + 9 <= length && at + 9 <= Saved.Size(); k += 9, at += 9) {
            const TSavedCode c { Read32(Saved.Data() + at), Saved.Data()[at + 4],
                Read32(Saved.Data() + at + 5) };
            if (par >= StartPar && par <= EndPar)
                byPar[size_t(par - StartPar)].push_back(c);
        }
    }
    for (int32_t p = StartPar; p <= EndPar && p < Doc.ParCount(); ++p) {
        if (Doc.IsRowEndPar(p))
            continue;
        TPar& par = *Doc.ParAt(p);
        const int32_t from = p == StartPar ? StartOffset : 0;
        // Remove the applied slots' codes standing at `from`, up to the first character.
        size_t at = AfterChar(par, from);
        while (IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at)) {
            const TCodeEntry e = ReadCodeEntry(par.Content.Data() + at);
            if (IsCharacterCode(e.Code))
                break;
            if (IsAttributeCode(e.Code) && SlotApplied(NewFormat, e.Code))
                par.Content.Erase(at, kCodeEntrySize);
            else
                at += kCodeEntrySize;
        }
        // The recorded codes, each before its character, the last first so offsets stay right.
        const std::vector<TSavedCode>& codes = byPar[size_t(p - StartPar)];
        for (size_t i = codes.size(); i-- > 0;) {
            size_t j = i;
            while (j > 0 && codes[j - 1].Offset == codes[i].Offset)
                --j;
            std::vector<std::pair<int, int32_t>> group;
            for (size_t k = j; k <= i; ++k)
                group.emplace_back(codes[k].Slot, codes[k].Value);
            InsertCodes(par, AtChar(par, codes[i].Offset), group);
            i = j;
            if (i == 0)
                break;
        }
        if (p == EndPar && EndOffset < par.CharCount) {
            std::vector<std::pair<int, int32_t>> closing;
            for (int slot = 0; slot < kCharSlotCount; ++slot)
                if (SlotApplied(NewFormat, slot))
                    closing.emplace_back(slot, EndFormat[slot]);
            InsertCodes(par, AfterChar(par, EndOffset), closing);
        }
        par.ContentChanged();
    }
}

void FormatCharacters(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TCharFormat& format)
{
    TFragmentPtr targets;
    if (ranges)
        targets = CloneFragment(*ranges);
    else if (range)
        targets = FragmentFromRange(*range);
    else if (doc.Selection)
        targets = CloneFragment(*doc.Selection);
    if (!targets || IsFragmentEmpty(targets.get()) || IsCharFormatEmpty(format))
        return;
    for (int32_t i = 0; i < targets->Count(); ++i)
        if (!IsRangeEmpty((*targets)[i]))
            ExecuteStep(std::make_unique<TFormatFontOperation>(doc, (*targets)[i], format));
    KeepSelectionAfterEdit(doc);
}

void RegisterFormatFontCommands()
{
    RegisterCommandWorker(dcFormatCharacters, [](TDoc& doc, TCommandCall& call) {
        const TCharFormat* format = ArgPtr<const TCharFormat>(call.Args.A2);
        if (format)
            FormatCharacters(doc, ArgPtr<const TCompoundFragment>(call.Args.Data),
                ArgPtr<const TTextRange>(call.Args.A1), *format);
        return true;
    });
}

} // namespace vel
