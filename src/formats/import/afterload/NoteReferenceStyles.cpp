// Note numbers formatted with the "Footnote Reference" and "Endnote Reference" styles of the file:
// the styles give the document's note-number formats, the note texts' numbers are wrapped in the
// style, and every run in one of the styles becomes a note-reference mark, so that numbering and
// formatting of notes follow the model's own rules.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "platform/AsciiCase.h"

#include <cstring>
#include <vector>

namespace vel {

namespace {

int32_t FindStyleNamed(const TStyleList& styles, std::u16string_view name)
{
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (EqualsIgnoringAsciiCase(styles[i].Name, name))
            return i;
    return -1;
}

// The items of a paragraph, a run of text units counting as one item (its first unit): the passes
// below look at codes and only ask whether text stands between them.
void Items(const TPar& par, std::vector<TContentItem>& items)
{
    items.clear();
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    TContentReader reader(data, size);
    TContentItem item;
    while (reader.Next(item)) {
        items.push_back(item);
        if (!item.IsCode)
            reader = TContentReader(data, size, TextRunEnd(data, size, item.Offset));
    }
}

bool StartsNoteText(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item) && item.IsCode && !IsCharacterCode(item.Entry.Code)) {
        if (item.Entry.Code == pcMarkStart) {
            const TField* mark = MarkOfHandle(item.Entry.Value);
            if (mark && mark->Kind == mkNoteText)
                return true;
        }
    }
    return false;
}

// Wraps the range [from, to) of byte offsets in character-style codes.
void WrapInStyle(TPar& par, size_t from, size_t to, int32_t style)
{
    InsertCodeAt(par, to, uint8_t(csCharStyle), uint32_t(-1));
    InsertCodeAt(par, from, uint8_t(csCharStyle), uint32_t(style));
}

void WrapNoteNumber(TPar& par, int32_t style, std::vector<TContentItem>& items)
{
    Items(par, items);
    for (const TContentItem& item : items) {
        if (item.IsCode && item.Entry.Code == pcSpecialChar
            && (item.Entry.Value & 0xFF) == scAutoNoteNumber) {
            WrapInStyle(par, item.Offset, item.Offset + kCodeEntrySize, style);
            return;
        }
    }
    if (!StartsNoteText(par))
        return;
    // The leading superscript run of a note text stands for its number.
    size_t from = std::string::npos, to = std::string::npos;
    for (const TContentItem& item : items) {
        if (item.IsCode && item.Entry.Code == csVertPos) {
            if (item.Entry.Value == 1 && from == std::string::npos)
                from = item.Offset;
            else if (item.Entry.Value != 1 && from != std::string::npos) {
                to = item.Offset;
                break;
            }
            continue;
        }
        if (item.IsCode && !IsCharacterCode(item.Entry.Code))
            continue;
        if (from == std::string::npos)
            return; // text before any superscript: no number run
    }
    if (from != std::string::npos && to != std::string::npos)
        WrapInStyle(par, from, to, style);
}

// True when the bytes of a character-style entry naming a note style (a 0 unit, the code, the value)
// stand anywhere in the paragraph, entry or not: a quick test that rules out most paragraphs before
// they are walked item by item.
template <class TIsNoteStyle> bool MayHoldNoteStyleCode(const TPar& par, const TIsNoteStyle& isNoteStyle)
{
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    if (size < kCodeEntrySize)
        return false;
    // A code byte stands two bytes into its entry, and the entry must end within the paragraph.
    const uint8_t* const last = data + size - (kCodeEntrySize - 3);
    for (const uint8_t* p = data + 2; p < last;) {
        p = static_cast<const uint8_t*>(std::memchr(p, uint8_t(csCharStyle), size_t(last - p)));
        if (!p)
            return false;
        if (p[-1] == 0 && p[-2] == 0) {
            uint32_t value;
            std::memcpy(&value, p + 1, sizeof value);
            if (isNoteStyle(value))
                return true;
        }
        ++p;
    }
    return false;
}

// True when some character-style code of the paragraph names a note style. Most paragraphs have
// none, and the pass below lists every item of a paragraph it works on.
template <class TIsNoteStyle> bool HasNoteStyleCode(const TPar& par, const TIsNoteStyle& isNoteStyle)
{
    if (!MayHoldNoteStyleCode(par, isNoteStyle))
        return false;
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    size_t offset = 0;
    while (offset + kCodeEntrySize <= size) {
        if (ReadUnit(data + offset) != 0) {
            offset = TextRunEnd(data, size, offset);
            continue;
        }
        const TCodeEntry entry = ReadCodeEntry(data + offset);
        if (entry.Code == csCharStyle && isNoteStyle(entry.Value))
            return true;
        offset += kCodeEntrySize;
    }
    return false;
}

// Turns the runs of one paragraph in a note style into note-reference marks.
void MarkStyledRuns(
    TDoc& doc, int32_t parIndex, int32_t footStyle, int32_t endStyle, std::vector<TContentItem>& items)
{
    TPar& par = *doc.Pars[size_t(parIndex)];
    auto isNoteStyle = [&](uint32_t value) {
        const int32_t v = int32_t(value);
        return v != -1 && (v == footStyle || v == endStyle);
    };
    if (!HasNoteStyleCode(par, isNoteStyle))
        return;
    size_t resumeAt = 0;
    for (size_t guard = 0; guard < par.Content.Size(); ++guard) {
        Items(par, items);
        size_t run = items.size();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Offset >= resumeAt && items[i].IsCode && items[i].Entry.Code == csCharStyle
                && isNoteStyle(items[i].Entry.Value)) {
                run = i;
                break;
            }
        }
        if (run == items.size())
            return;
        // The end: before the next style change or mark code after the run's first character.
        size_t endOffset = par.Content.Size();
        bool seenChar = false;
        bool superseded = false;
        for (size_t i = run + 1; i < items.size(); ++i) {
            const TContentItem& item = items[i];
            if (!seenChar && item.IsCode && item.Entry.Code == csCharStyle) {
                // Readers restore a group's style and then meet the file's next style word, leaving a
                // style code that another one replaces before any character: it styles nothing.
                superseded = true;
                break;
            }
            const bool boundary = item.IsCode
                && (item.Entry.Code == csCharStyle || IsMarkerCode(item.Entry.Code)
                    || (item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scParEnd));
            if (boundary) {
                endOffset = item.Offset;
                break;
            }
            if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                seenChar = true;
        }
        if (superseded) {
            resumeAt = items[run].Offset + kCodeEntrySize;
            continue;
        }
        // A note reference whose start stands among the codes just before the run is reused.
        TField* mark = nullptr;
        size_t markStartOffset = 0;
        size_t lastSuperscript = std::string::npos;
        for (size_t i = run; i-- > 0;) {
            const TContentItem& item = items[i];
            if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                break;
            if (item.Entry.Code == csVertPos && item.Entry.Value == 1 && lastSuperscript == std::string::npos)
                lastSuperscript = item.Offset;
            if (item.Entry.Code == pcMarkStart) {
                TField* candidate = MarkOfHandle(item.Entry.Value);
                if (candidate && candidate->Kind == mkNoteReference) {
                    mark = candidate;
                    markStartOffset = item.Offset;
                    break;
                }
            }
        }
        if (mark) {
            TCodeSpot start, end;
            FindMarkCodesNear(doc, *mark, parIndex, start, end);
            InsertCodeAt(par, endOffset, pcMarkEnd, mark->Handle());
            if (end.Found()) {
                TPar& endPar = *doc.Pars[size_t(end.Par)];
                const size_t at
                    = (&endPar == &par && end.Offset >= endOffset) ? end.Offset + kCodeEntrySize : end.Offset;
                EraseCodeAt(endPar, at);
                if (&endPar == &par && end.Offset < endOffset)
                    endOffset -= kCodeEntrySize;
            }
            // The reference begins where its superscript begins.
            if (lastSuperscript != std::string::npos && lastSuperscript > markStartOffset) {
                EraseCodeAt(par, markStartOffset);
                InsertCodeAt(par, lastSuperscript - kCodeEntrySize, pcMarkStart, mark->Handle());
            }
            resumeAt = endOffset + kCodeEntrySize;
        } else {
            TField* created = doc.AddMark(NewMark(uint8_t(mkNoteNumber)));
            InsertCodeAt(par, endOffset, pcMarkEnd, created->Handle());
            InsertCodeAt(par, items[run].Offset, pcMarkStart, created->Handle());
            resumeAt = endOffset + 2 * kCodeEntrySize;
        }
    }
}

} // namespace

void ApplyNoteReferenceStyles(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    const TStyleList* styles = ctx.ImportedStyles ? ctx.ImportedStyles : doc.Styles.get();
    if (!styles)
        return;
    auto reference = [&](int32_t index) -> int32_t {
        if (index < 0)
            return -1;
        const TStyle& style = (*styles)[index];
        const bool byFileNumber = ctx.Format == dfRtf || ctx.Format == dfProtected || ctx.Format == dfDoc;
        return byFileNumber && style.SourceNumber >= 0 ? style.SourceNumber : index;
    };
    const int32_t footIndex = FindStyleNamed(*styles, u"Footnote Reference");
    const int32_t endIndex = FindStyleNamed(*styles, u"Endnote Reference");
    if (footIndex >= 0)
        doc.FootnoteRefFormat = (*styles)[footIndex].CharFormat;
    if (endIndex >= 0)
        doc.EndnoteRefFormat = (*styles)[endIndex].CharFormat;
    const int32_t footStyle = reference(footIndex);
    const int32_t endStyle = reference(endIndex);
    const bool hasNotes = doc.StoryCounts[stFootnotes] + doc.StoryCounts[stEndnotes] > 0;
    if ((footIndex < 0 && endIndex < 0) || !hasNotes)
        return;
    std::vector<TContentItem> items; // the item list of one paragraph, its room kept for the next
    for (int story : { int(stFootnotes), int(stEndnotes) }) {
        const int32_t style = story == stFootnotes ? footStyle : endStyle;
        if (style < 0)
            continue;
        const int32_t first = doc.FirstParOfStory(story);
        for (int32_t i = first; i < first + doc.StoryCounts[size_t(story)]; ++i)
            WrapNoteNumber(*doc.Pars[size_t(i)], style, items);
    }
    for (int32_t i = 0; i < doc.ParCount(); ++i)
        MarkStyledRuns(doc, i, footStyle, endStyle, items);
    ctx.MarksChanged = true;
}

} // namespace vel
