#include "document/fields/MarkRanges.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"

#include <unordered_map>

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

} // namespace

void RefreshMarkRanges(TDoc& doc)
{
    // Marks are found by handle; a document may hold thousands, so one walk over the text serves all.
    std::unordered_map<uint32_t, TField*> byHandle;
    byHandle.reserve(doc.Marks.size());
    for (const auto& mark : doc.Marks)
        if (mark)
            byHandle.emplace(uint32_t(mark->Handle()), mark.get());
    std::unordered_map<TField*, bool> started, ended;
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
            const auto it = byHandle.find(entry.Value);
            if (it == byHandle.end())
                continue;
            TField* mark = it->second;
            const TTextPos at { p, position, 0, 0 };
            if (entry.Code == pcMarkStart) {
                if (started[mark])
                    continue;
                started[mark] = true;
                mark->Range.Start = at;
                if (!ended[mark])
                    mark->Range.End = at;
            } else if (!ended[mark]) {
                ended[mark] = true;
                mark->Range.End = at;
                if (!started[mark])
                    mark->Range.Start = at;
            }
        }
    }
}

TField* NoteTextMarkAt(const TDoc& doc, int32_t par)
{
    TField* best = nullptr;
    const TTextPos at { par, 0, 0, 0 };
    for (const auto& mark : doc.Marks) {
        if (mark->Kind != uint8_t(mkNoteText))
            continue;
        const TTextRange& r = mark->Range;
        if (ComparePositions(r.Start, at) > 0 || ComparePositions(at, r.End) > 0)
            continue;
        if (!best || ComparePositions(r.Start, best->Range.Start) > 0)
            best = mark.get();
    }
    return best;
}

} // namespace vel
