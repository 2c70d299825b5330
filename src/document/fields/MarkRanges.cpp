#include "document/fields/MarkRanges.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

namespace {

static_assert(pcMarkEnd == pcMarkStart + 1 && pcMarkStart % 2 == 0);

// True when a byte of either mark code stands anywhere in the bytes (the two codes differ in the
// lowest bit only). Every mark entry holds its code byte, so a false answer rules marks out.
bool MayHoldMarkCode(const uint8_t* data, size_t size)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lowBitOff = _mm_set1_epi8(int8_t(0xFE));
    const __m128i code = _mm_set1_epi8(int8_t(pcMarkStart));
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, lowBitOff), code)) != 0)
            return true;
    }
#endif
    for (; i < size; ++i)
        if ((data[i] & 0xFE) == pcMarkStart)
            return true;
    return false;
}

std::atomic<uint64_t> gRangesGeneration { 1 };

// Writes the position; true when its place (paragraph and offset) changed.
bool SetPlace(TTextPos& target, const TTextPos& at)
{
    const bool moved = !PositionsEqual(target, at);
    target = at;
    return moved;
}

bool HoldsParStart(const TTextRange& r, const TTextPos& at)
{
    return ComparePositions(r.Start, at) <= 0 && ComparePositions(at, r.End) <= 0;
}

// The note-text marks of one document sorted by where they start, with the paragraphs of their
// ranges as they were when sorted (one of the document's extensions). The list answers while the
// document has the same marks in the same list and no range was written since (NoteMarkRangesChanged);
// the entries it looks at are checked against the marks themselves, and any difference makes it anew.
class TNoteIndex {
public:
    TField* Find(const TDoc& doc, int32_t par)
    {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 || !Current(doc))
                Build(doc);
            TField* found = nullptr;
            if (Answer(doc, par, found))
                return found;
        }
        return NoteTextMarkAtByScan(doc, par);
    }

private:
    struct TEntry {
        TField* Mark = nullptr;
        int32_t StartPar = 0;
        int32_t EndPar = 0;
        int32_t EndParSoFar = 0; // the largest EndPar of the entries up to this one
        uint32_t Place = 0; // in the document's mark list
    };

    bool Current(const TDoc& doc) const
    {
        return generation_ == gRangesGeneration.load(std::memory_order_relaxed)
            && marksData_ == doc.Marks.data() && markCount_ == doc.Marks.size()
            && parCount_ == doc.Pars.size();
    }

    void Build(const TDoc& doc)
    {
        generation_ = gRangesGeneration.load(std::memory_order_relaxed);
        marksData_ = doc.Marks.data();
        markCount_ = doc.Marks.size();
        parCount_ = doc.Pars.size();
        entries_.clear();
        for (size_t i = 0; i < doc.Marks.size(); ++i) {
            TField* mark = doc.Marks[i].get();
            if (mark && mark->Kind == uint8_t(mkNoteText))
                entries_.push_back({ mark, mark->Range.Start.Par, mark->Range.End.Par, 0, uint32_t(i) });
        }
        std::sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) {
            const int32_t order = ComparePositions(a.Mark->Range.Start, b.Mark->Range.Start);
            return order != 0 ? order < 0 : a.Place < b.Place;
        });
        int32_t furthest = INT32_MIN;
        for (TEntry& e : entries_) {
            furthest = std::max(furthest, e.EndPar);
            e.EndParSoFar = furthest;
        }
    }

    // False when an entry no longer matches its mark.
    bool Answer(const TDoc& doc, int32_t par, TField*& best) const
    {
        const TTextPos at { par, 0, 0, 0 };
        const auto after = std::upper_bound(
            entries_.begin(), entries_.end(), par, [](int32_t p, const TEntry& e) { return p < e.StartPar; });
        uint32_t bestPlace = 0;
        best = nullptr;
        // Back from the last note starting in or before the paragraph: offsets within a paragraph
        // may have moved since the sort, so every entry of the best one's paragraph is looked at.
        for (auto it = after; it != entries_.begin();) {
            const TEntry& e = *--it;
            if (e.EndParSoFar < par || (best && e.StartPar < best->Range.Start.Par))
                break;
            const TField* mark = e.Mark;
            if (e.Place >= doc.Marks.size() || doc.Marks[e.Place].get() != mark
                || mark->Kind != uint8_t(mkNoteText) || mark->Range.Start.Par != e.StartPar
                || mark->Range.End.Par != e.EndPar)
                return false;
            if (e.EndPar < par || !HoldsParStart(mark->Range, at))
                continue;
            const int32_t order = best ? ComparePositions(mark->Range.Start, best->Range.Start) : 1;
            if (order > 0 || (order == 0 && e.Place < bestPlace)) {
                best = e.Mark;
                bestPlace = e.Place;
            }
        }
        return true;
    }

    uint64_t generation_ = 0;
    const void* marksData_ = nullptr;
    size_t markCount_ = 0;
    size_t parCount_ = 0;
    std::vector<TEntry> entries_;
};

} // namespace

void NoteMarkRangesChanged()
{
    gRangesGeneration.fetch_add(1, std::memory_order_relaxed);
}

void RefreshMarkRanges(TDoc& doc)
{
    // Marks are found by handle; a document may hold thousands, so one walk over the text serves all.
    // Handles are mostly given out in turn: a table indexed by handle serves when they are close
    // together, a hash table when they are spread.
    std::vector<TField*> marks;
    marks.reserve(doc.Marks.size());
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (const auto& mark : doc.Marks)
        if (mark) {
            marks.push_back(mark.get());
            lowest = std::min(lowest, uint32_t(mark->Handle()));
            highest = std::max(highest, uint32_t(mark->Handle()));
        }
    if (marks.empty())
        return;
    constexpr int32_t kNone = -1;
    const bool dense = highest - lowest < 4 * marks.size() + 64;
    std::vector<int32_t> byHandleDense;
    std::unordered_map<uint32_t, int32_t> byHandle;
    if (dense)
        byHandleDense.assign(size_t(highest - lowest) + 1, kNone);
    else
        byHandle.reserve(marks.size());
    // A handle held by two marks finds the first, as a look-up in a map filled in order does.
    for (size_t i = 0; i < marks.size(); ++i) {
        const uint32_t handle = uint32_t(marks[i]->Handle());
        if (dense) {
            int32_t& slot = byHandleDense[handle - lowest];
            if (slot == kNone)
                slot = int32_t(i);
        } else {
            byHandle.emplace(handle, int32_t(i));
        }
    }
    auto find = [&](uint32_t handle) -> int32_t {
        if (dense)
            return handle >= lowest && handle <= highest ? byHandleDense[handle - lowest] : kNone;
        const auto it = byHandle.find(handle);
        return it == byHandle.end() ? kNone : it->second;
    };
    enum : uint8_t { kStarted = 1, kEnded = 2 };
    std::vector<uint8_t> seen(marks.size(), 0);
    bool moved = false;
    for (int32_t p = 0; p < int32_t(doc.Pars.size()); ++p) {
        const TPar& par = *doc.Pars[size_t(p)];
        const uint8_t* data = par.Content.Data();
        const size_t size = par.Content.Size();
        // Most paragraphs hold no mark: those need no walk.
        if (!MayHoldMarkCode(data, size))
            continue;
        size_t offset = 0;
        int32_t position = 0;
        // Runs of text are passed over whole: only code entries can be marks.
        while (offset + 2 <= size) {
            if (ReadUnit(data + offset) != 0) {
                const size_t end = TextRunEnd(data, size, offset);
                position += int32_t((end - offset) / 2);
                offset = end;
                continue;
            }
            if (offset + kCodeEntrySize > size)
                break;
            const TCodeEntry entry = ReadCodeEntry(data + offset);
            offset += kCodeEntrySize;
            if (IsCharacterCode(entry.Code)) {
                ++position;
                continue;
            }
            if (!IsMarkerCode(entry.Code))
                continue;
            const int32_t index = find(entry.Value);
            if (index == kNone)
                continue;
            TField* mark = marks[size_t(index)];
            uint8_t& state = seen[size_t(index)];
            const TTextPos at { p, position, 0, 0 };
            if (entry.Code == pcMarkStart) {
                if (state & kStarted)
                    continue;
                state |= kStarted;
                moved |= SetPlace(mark->Range.Start, at);
                if (!(state & kEnded))
                    moved |= SetPlace(mark->Range.End, at);
            } else if (!(state & kEnded)) {
                state |= kEnded;
                moved |= SetPlace(mark->Range.End, at);
                if (!(state & kStarted))
                    moved |= SetPlace(mark->Range.Start, at);
            }
        }
    }
    if (moved)
        NoteMarkRangesChanged();
}

TField* NoteTextMarkAt(const TDoc& doc, int32_t par)
{
    return doc.Extension<TNoteIndex>().Find(doc, par);
}

TField* NoteTextMarkAtByScan(const TDoc& doc, int32_t par)
{
    TField* best = nullptr;
    const TTextPos at { par, 0, 0, 0 };
    for (const auto& mark : doc.Marks) {
        if (!mark || mark->Kind != uint8_t(mkNoteText) || !HoldsParStart(mark->Range, at))
            continue;
        if (!best || ComparePositions(mark->Range.Start, best->Range.Start) > 0)
            best = mark.get();
    }
    return best;
}

} // namespace vel
