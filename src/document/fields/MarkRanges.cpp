#include "document/fields/MarkRanges.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"

#include <cstring>
#include <unordered_map>

namespace vel {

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
        // Every mark entry holds its code byte, and most paragraphs hold neither: those need no walk.
        if (!std::memchr(data, pcMarkStart, size) && !std::memchr(data, pcMarkEnd, size))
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
