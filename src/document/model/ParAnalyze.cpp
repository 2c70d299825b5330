// TPar::Analyze: normalising a paragraph's content and deriving its flags, shape anchors and fallback
// fonts, run lazily after the content has changed.
#include "document/model/ModelFontServices.h"
#include "document/model/Par.h"
#include "document/model/ParAnalysisCount.h"
#include "services/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace vel {

namespace {

constexpr size_t kNone = SIZE_MAX;

// The fallback-font table is allocated in multiples of 64 bytes.
constexpr size_t kFontTableGrain = 64 / sizeof(THandle);

constexpr size_t kFontCacheSize = 256;

struct TFontCacheSlot {
    char32_t ch = 0;
    THandle font = kNilHandle;
    uint32_t generation = 0; // the slot is valid for the run of this generation only
};

// The cache is program-wide scratch (analysis runs on the user-interface thread only, and is not
// re-entered); a new generation per run of text empties it without clearing its memory.
struct TFontCache {
    std::array<TFontCacheSlot, kFontCacheSize> slots {};
    uint32_t generation = 0;

    void Invalidate()
    {
        if (++generation == 0) {
            slots.fill(TFontCacheSlot {});
            generation = 1;
        }
    }
};

TFontCache& FontCache()
{
    static TFontCache cache;
    return cache;
}

// The fallback-font table of the paragraph being analysed: program-wide scratch, so analysing does not
// allocate once it has grown to the longest paragraph.
std::vector<THandle>& FontScratch()
{
    static std::vector<THandle> scratch;
    return scratch;
}

void ReleaseAnalysisScratch()
{
    std::vector<THandle>().swap(FontScratch());
    FontCache().Invalidate();
}

struct TMarker {
    size_t offset;
    TCodeEntry entry;
    TMarkInfo info;
};

class TAnalyzer {
public:
    explicit TAnalyzer(TPar& par)
        : par_(par)
        , fonts_(ModelFontServices())
        , fontTable_(FontScratch())
    {
    }

    void Run()
    {
        par_.Flags &= uint16_t(~kAnalyzedFlags);
        if (par_.HasExtras())
            par_.MutableExtras().ShapeAnchors.clear();
        // Content from a damaged transport buffer could otherwise be read one way forward and another
        // way backward, and moving its markers would scramble it.
        if (RepairContent(par_.Content))
            par_.RecountChars();
        WalkItems();
        OrderMarkers();
        SortAttributeRuns();
        TrimTrailingAttributes();
        par_.Lines.ForgetWidthsZoom();
        StoreFallbackFonts();
        par_.Flags |= pfAnalyzed;
    }

private:
    uint8_t* Data() { return par_.Content.Data(); }
    size_t Size() const { return par_.Content.Size(); }

    TMarkInfo MarkInfo(THandle mark) const { return par_.Doc ? par_.Doc->GetMarkInfo(mark) : TMarkInfo {}; }

    THandle FindFont(char32_t ch, THandle font) const
    {
        return par_.Doc ? par_.Doc->FindFontForChar(ch, font) : fonts_.FindFontForChar(ch, font);
    }

    void Commit()
    {
        committed_ = inEffect_;
        pending_.fill(kNone);
    }

    void StoreFont(int32_t position, THandle font)
    {
        const size_t at = size_t(position) + 1;
        if (at >= fontTable_.size())
            fontTable_.resize(at + 1, kNilHandle);
        fontTable_[at] = font;
        if (font != inEffect_.Font())
            fontsNeeded_ = true;
    }

    // Deletes the 9-byte entry at `offset`; pending entries after it move back with the bytes.
    void DeleteEntry(size_t offset)
    {
        par_.Content.Erase(offset, kCodeEntrySize);
        for (size_t& p : pending_)
            if (p != kNone && p > offset)
                p -= kCodeEntrySize;
    }

    // True when no other font entry follows the entry at `offset` before the next character.
    bool LastFontBeforeCharacter(size_t offset)
    {
        size_t next = offset + kCodeEntrySize;
        while (IsCodeEntryAt(Data(), Size(), next)) {
            const uint8_t code = Data()[next + 2];
            if (IsCharacterCode(code))
                return true;
            if (code == pcFont)
                return false;
            next += kCodeEntrySize;
        }
        return true;
    }

    void TextRun(size_t& offset)
    {
        Commit();
        const size_t end = TextRunEnd(Data(), Size(), offset);
        const THandle font = inEffect_.Font();
        if (font != cacheFont_ || !cacheValid_) {
            FontCache().Invalidate();
            cacheFont_ = font;
            cacheValid_ = true;
        }
        for (size_t at = offset; at < end; at += 2) {
            const char32_t ch = ReadUnit(Data() + at);
            // A surrogate pair is looked up as the one character it encodes; both units take its font.
            if (ch >= 0xD800 && ch <= 0xDBFF && at + 2 < end) {
                const char32_t low = ReadUnit(Data() + at + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    const THandle f = Lookup(0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00), font);
                    StoreFont(position_++, f);
                    StoreFont(position_++, f);
                    at += 2;
                    continue;
                }
            }
            StoreFont(position_++, Lookup(ch, font));
        }
        offset = end;
    }

    // The font for a character in the run's font. Text repeats its characters, so the answers are
    // kept in a small direct-mapped cache for the current font during one analysis.
    THandle Lookup(char32_t ch, THandle font)
    {
        TFontCache& cache = FontCache();
        TFontCacheSlot& slot = cache.slots[ch & (kFontCacheSize - 1)];
        if (slot.generation == cache.generation && slot.ch == ch)
            return slot.font;
        const THandle found = FindFont(ch, font);
        slot.ch = ch;
        slot.font = found != kNilHandle ? found : font;
        slot.generation = cache.generation;
        return slot.font;
    }

    // Handles one attribute entry; answers false when the entry at `offset` was deleted (the walk
    // continues at the same offset).
    bool Attribute(size_t& offset, const TCodeEntry& e)
    {
        const int slot = e.Code;
        const int32_t value = int32_t(e.Value);
        if (value == inEffect_[slot]) {
            DeleteEntry(offset);
            return false;
        }
        if (slot == pcFont) {
            if (fonts_.IsSymbolFont(e.Value))
                par_.Flags |= pfHasSymbols;
            if (!fonts_.IsInstalledFont(e.Value) && par_.Doc && LastFontBeforeCharacter(offset))
                fonts_.AddFontUser(e.Value, par_.Doc->SerialNumber());
        }
        if (slot == csVertOffset && value != 0)
            par_.Flags |= pfHasVertOffset;
        inEffect_[slot] = value;
        if (pending_[slot] != kNone) {
            // Two entries for one slot with no character between: the earlier one says nothing.
            DeleteEntry(pending_[slot]);
            offset -= kCodeEntrySize;
            if (value == committed_[slot]) {
                DeleteEntry(offset);
                pending_[slot] = kNone;
                return false;
            }
        }
        pending_[slot] = offset;
        return true;
    }

    void Character(const TCodeEntry& e)
    {
        if (e.Code == pcShape) {
            if (par_.Doc && par_.Doc->IsHorizontalRule(e.Value))
                par_.Flags |= pfHasHorizontalRule;
            else
                par_.Flags |= pfHasInlineShapes;
            if (par_.Doc)
                par_.Doc->SetShapeAnchor(e.Value, &par_, position_, kNilHandle);
        } else if (e.Code == pcSectionBreak
            || (e.Code == pcSpecialChar
                && (CharOfCode(e.Code, e.Value) == scColumnBreak
                    || CharOfCode(e.Code, e.Value) == scPageBreak))) {
            par_.Flags |= pfHasBreaks;
        }
        Commit();
        StoreFont(position_, inEffect_.Font());
        ++position_;
    }

    void MarkStart(const TCodeEntry& e)
    {
        const TMarkInfo info = MarkInfo(e.Value);
        if (info.Kind == mkField && info.FieldType == kFieldSymbol)
            par_.Flags |= pfHasSymbols | pfAdjustAtMarks;
        else if (info.Kind == mkField && info.FieldType == kFieldHyperlink)
            par_.Flags |= pfAdjustAtMarks;
        else if (info.Kind == mkNoteReference || info.Kind == mkNoteNumber)
            par_.Flags |= pfAdjustAtMarks;
        else if (info.Kind == mkShapeAnchor) {
            par_.Flags |= pfHasShapeAnchors;
            par_.MutableExtras().ShapeAnchors.push_back(info.AnchoredShape);
            par_.Doc->SetShapeAnchor(info.AnchoredShape, &par_, position_, e.Value);
        } else if (info.Kind == mkDropCap && position_ == 0)
            par_.Flags |= pfHasDropCap | pfAdjustAtMarks;
    }

    void MarkEnd(const TCodeEntry& e)
    {
        const TMarkInfo info = MarkInfo(e.Value);
        if (info.Kind == mkField && info.FieldType == kFieldHyperlink)
            par_.Flags |= pfAdjustAtMarks;
    }

    void WalkItems()
    {
        inEffect_ = DefaultCharFormat();
        committed_ = inEffect_;
        pending_.fill(kNone);
        fontTable_.assign(size_t(std::max(par_.CharCount, 0)) + 1, kNilHandle);
        fontsNeeded_ = false;
        position_ = 0;
        size_t offset = 0;
        while (offset + 2 <= Size()) {
            if (ReadUnit(Data() + offset) != 0) {
                TextRun(offset);
                continue;
            }
            if (offset + kCodeEntrySize > Size())
                break; // a damaged tail: leave it as it is
            const TCodeEntry e = ReadCodeEntry(Data() + offset);
            if (IsAttributeCode(e.Code)) {
                if (!Attribute(offset, e))
                    continue;
            } else if (IsCharacterCode(e.Code)) {
                Character(e);
            } else if (e.Code == pcMarkStart) {
                MarkStart(e);
            } else if (e.Code == pcMarkEnd) {
                MarkEnd(e);
            }
            offset += kCodeEntrySize;
        }
    }

    // Whether the marker may move back over the entry P just before it.
    bool MovesBefore(const TMarker& m, const TCodeEntry& p) const
    {
        if (IsAttributeCode(p.Code))
            return true;
        if (!IsMarkerCode(p.Code))
            return false;
        const TMarkInfo pInfo = MarkInfo(p.Value);
        const bool mStart = m.entry.Code == pcMarkStart;
        const bool pStart = p.Code == pcMarkStart;
        // Note marks enclose the other marks that open or close at their place. Two note marks at one
        // place (a note text and the note's own number) keep their order, so a second analysis
        // leaves the content as the first one did.
        if (mStart && IsNoteMarkKind(m.info.Kind) && pStart && !IsNoteMarkKind(pInfo.Kind))
            return true;
        if (mStart && m.info.Kind == mkNoteText && !pStart
            && (pInfo.Kind == mkBookmark || (pInfo.Kind == mkField && pInfo.FieldType == kFieldIndexEntry)))
            return true;
        if (!mStart && !IsNoteMarkKind(m.info.Kind) && !pStart && IsNoteMarkKind(pInfo.Kind))
            return true;
        // An index entry's end comes first among the markers at its place, except that a note text
        // opening there stays before it (the rule above). Several index entries ending at one place
        // keep their order, for the same reason as above.
        const auto isIndexEntry
            = [](const TMarkInfo& i) { return i.Kind == mkField && i.FieldType == kFieldIndexEntry; };
        if (!mStart && isIndexEntry(m.info) && p.Value != m.entry.Value && !(!pStart && isIndexEntry(pInfo))
            && !(pStart && pInfo.Kind == mkNoteText))
            return true;
        return false;
    }

    void OrderMarkers()
    {
        size_t offset = 0;
        while (offset + 2 <= Size()) {
            if (ReadUnit(Data() + offset) != 0) {
                offset = TextRunEnd(Data(), Size(), offset);
                continue;
            }
            if (offset + kCodeEntrySize > Size())
                break;
            const TCodeEntry e = ReadCodeEntry(Data() + offset);
            if (IsMarkerCode(e.Code)) {
                par_.Flags |= pfHasMarkers;
                TMarker m { offset, e, MarkInfo(e.Value) };
                while (CodeEntryEndsAt(Data(), m.offset)) {
                    uint8_t* prev = Data() + m.offset - kCodeEntrySize;
                    if (!MovesBefore(m, ReadCodeEntry(prev)))
                        break;
                    uint8_t tmp[kCodeEntrySize];
                    std::memcpy(tmp, prev, kCodeEntrySize);
                    std::memcpy(prev, Data() + m.offset, kCodeEntrySize);
                    std::memcpy(Data() + m.offset, tmp, kCodeEntrySize);
                    m.offset -= kCodeEntrySize;
                }
            }
            offset += kCodeEntrySize;
        }
    }

    // The attribute entries standing between two characters say the same in any order; they are kept
    // in slot order, so that equal formatting is always the same bytes (an edit and its undo leave
    // the content exactly as it was, whatever order the entries came back in).
    void SortAttributeRuns()
    {
        size_t offset = 0;
        while (offset + 2 <= Size()) {
            if (!IsCodeEntryAt(Data(), Size(), offset)) {
                offset = ReadUnit(Data() + offset) != 0 ? TextRunEnd(Data(), Size(), offset) : Size();
                continue;
            }
            size_t end = offset;
            while (IsCodeEntryAt(Data(), Size(), end) && IsAttributeCode(Data()[end + 2]))
                end += kCodeEntrySize;
            const size_t count = (end - offset) / kCodeEntrySize;
            if (count > 1) {
                std::array<uint8_t, kCodeEntrySize> entries[kCharSlotCount];
                const size_t n = std::min<size_t>(count, kCharSlotCount);
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(entries[i].data(), Data() + offset + i * kCodeEntrySize, kCodeEntrySize);
                std::stable_sort(
                    entries, entries + n, [](const auto& a, const auto& b) { return a[2] < b[2]; });
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(Data() + offset + i * kCodeEntrySize, entries[i].data(), kCodeEntrySize);
            }
            offset = end > offset ? end : offset + kCodeEntrySize;
        }
    }

    void TrimTrailingAttributes()
    {
        while (Size() >= 2 * kCodeEntrySize && CodeEntryEndsAt(Data(), Size())
            && IsAttributeCode(Data()[Size() - kCodeEntrySize + 2]))
            par_.Content.SetSize(Size() - kCodeEntrySize);
    }

    void StoreFallbackFonts()
    {
        if (!fontsNeeded_) {
            if (par_.HasExtras())
                std::vector<THandle>().swap(par_.MutableExtras().CharFonts);
            return;
        }
        std::vector<THandle>& charFonts = par_.MutableExtras().CharFonts;
        const size_t entries = fontTable_.size();
        const size_t capacity = (entries + kFontTableGrain - 1) / kFontTableGrain * kFontTableGrain;
        if (charFonts.size() < capacity)
            charFonts.resize(capacity);
        std::copy(fontTable_.begin() + 1, fontTable_.end(), charFonts.begin() + 1);
        std::fill(charFonts.begin() + ptrdiff_t(entries), charFonts.end(), kNilHandle);
        charFonts[0] = THandle(charFonts.size());
    }

    TPar& par_;
    IModelFontServices& fonts_;
    TCharFormat inEffect_ {};
    TCharFormat committed_ {};
    std::array<size_t, kCharSlotCount> pending_ {};
    std::vector<THandle>& fontTable_;
    bool fontsNeeded_ = false;
    int32_t position_ = 0;
    THandle cacheFont_ = kNilHandle;
    bool cacheValid_ = false; // the shared cache holds nothing of this analysis yet
};

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::ModelPools, "paragraph analysis scratch", nullptr, ReleaseAnalysisScratch);

namespace {
std::atomic<uint64_t> gAnalyses { 0 };
} // namespace

uint64_t ParAnalysisCount()
{
    return gAnalyses.load(std::memory_order_relaxed);
}

void TPar::Analyze()
{
    if (Flags & pfAnalyzed)
        return;
    gAnalyses.fetch_add(1, std::memory_order_relaxed);
    TAnalyzer(*this).Run();
}

} // namespace vel
