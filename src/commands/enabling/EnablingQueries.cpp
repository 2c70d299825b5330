/*
 * Answers questions about the target document's selection for command enabling and check states.
 * Most queries start from the non-empty ranges of doc.Selection; some fall back to the caret as an
 * empty range, so they also answer when nothing is selected. From there they walk paragraphs,
 * characters or doc.Marks and reduce what they meet to a flag, a count, a common format or a list.
 * SelectionProperty is the single entry to the yes/no tests kept in the unnamed namespaces.
 * Nothing is cached between calls, and the returned field and shape pointers are not owned by the
 * caller.
 */
#include "commands/enabling/EnablingQueries.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/SectionFormat.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"

#include <algorithm>

namespace vel::cmdq {

namespace {

// Only paragraph and offset count; the other members of a position play no part in whether a range
// is empty.
bool IsEmptyRange(const TTextRange& r)
{
    return r.Start.Par == r.End.Par && r.Start.Offset == r.End.Offset;
}

// The non-empty selected ranges, or none.
std::vector<TTextRange> Ranges(const TDoc& doc)
{
    std::vector<TTextRange> out;
    // The selection object may be absent altogether, which counts the same as having no ranges.
    if (!doc.Selection)
        return out;
    for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
        if (!IsEmptyRange(doc.Selection->GetRange(i)))
            out.push_back(doc.Selection->GetRange(i));
    }
    return out;
}

// Strict document order. The tests below use the negated form, so !PosLess(a, b) reads "a is at or
// after b".
bool PosLess(const TTextPos& a, const TTextPos& b)
{
    return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset);
}

// The two ranges overlap, or the caret range lies inside the other.
bool Overlaps(const TTextRange& a, const TTextRange& b)
{
    if (IsEmptyRange(b))
        return !PosLess(b.Start, a.Start) && PosLess(b.Start, a.End);
    // Ranges are half-open, so touching is not overlapping: offsets 3-5 and 5-8 of one paragraph
    // share no character, because 5 is not less than 5.
    return PosLess(a.Start, b.End) && PosLess(b.Start, a.End);
}

TTextRange CaretRange(const TDoc& doc)
{
    return TTextRange { doc.Caret, doc.Caret };
}

// The selected ranges, or the caret as an empty range.
std::vector<TTextRange> RangesOrCaret(const TDoc& doc)
{
    std::vector<TTextRange> ranges = Ranges(doc);
    if (ranges.empty())
        ranges.push_back(CaretRange(doc));
    return ranges;
}

// Walks the content of a paragraph between two positions: the attribute entries met change the
// running format, and each character position is handed to `visit` with the format in force.
template <class Visit> void WalkFormats(const TPar& par, int32_t from, int32_t to, Visit&& visit)
{
    // The attribute entries before `from` are not walked, so the format in force there has to be
    // fetched first.
    TCharFormat format = par.CharFormatAt(from);
    const uint8_t* bytes = par.Content.Data();
    size_t at = par.CharByteOffset(from);
    const size_t end = par.CharByteOffset(to);
    int32_t pos = from;
    // The count of characters handed out, pos < to, ends the walk; the byte bound is loose by one
    // entry. An empty stretch visits nothing.
    while (at + 1 < par.Content.Size() && pos < to && at < end + kCodeEntrySize) {
        // Content is a run of little-endian 16-bit units. A zero unit opens a code entry: one code
        // byte, then a four-byte value, lowest byte first, so value bytes 1, 2, 0, 0 give 1 + 2 *
        // 256 = 513.
        const uint16_t unit = uint16_t(bytes[at] | bytes[at + 1] << 8);
        if (unit == 0 && at + kCodeEntrySize <= par.Content.Size()) {
            const uint8_t code = bytes[at + 2];
            const int32_t value = int32_t(uint32_t(bytes[at + 3]) | uint32_t(bytes[at + 4]) << 8
                | uint32_t(bytes[at + 5]) << 16 | uint32_t(bytes[at + 6]) << 24);
            at += kCodeEntrySize;
            // An attribute takes up no character position, while a character code takes one just
            // as plain text does. Other codes are stepped over without moving pos, which keeps
            // offsets in line with CharCount.
            if (IsAttributeCode(code))
                format[code] = value;
            else if (IsCharacterCode(code))
                visit(format, pos++);
            continue;
        }
        visit(format, pos++);
        at += 2;
    }
}

} // namespace

// Goes by the filtered ranges, so a selection object that holds only empty ranges counts as no
// selection. Selected floating shapes are not considered here.
bool HasSelection(const TDoc& doc)
{
    return !Ranges(doc).empty();
}

bool HasSelectedObjects(const TDoc& doc)
{
    return !doc.SelectedShapes.empty();
}

// The result is strictly ascending and free of duplicates. Two ranges within paragraph 4 give it
// once, and a range from paragraph 3 to offset 0 of paragraph 5 gives 3 and 4.
std::vector<int32_t> SelectedPars(const TDoc& doc)
{
    std::vector<int32_t> pars;
    for (const TTextRange& r : RangesOrCaret(doc)) {
        int32_t last = r.End.Par;
        // A range that ends at the start of a paragraph does not take that paragraph in.
        if (last > r.Start.Par && r.End.Offset == 0)
            --last;
        for (int32_t p = r.Start.Par; p <= last; ++p) {
            // Comparing with the last entry alone is enough as long as the ranges come in document
            // order; a paragraph before that entry would be dropped.
            if (pars.empty() || pars.back() < p)
                pars.push_back(p);
        }
    }
    return pars;
}

TCharFormat SelectionCharFormat(const TDoc& doc)
{
    const std::vector<TTextRange> ranges = Ranges(doc);
    if (ranges.empty()) {
        const TPar* par = doc.ParAt(doc.Caret.Par);
        if (!par)
            return DefaultCharFormat();
        // With only a caret, the character before it decides: at offset 5 the format of character
        // 4 is read, at offset 0 that of character 0.
        return par->CharFormatAt(std::max(0, doc.Caret.Offset - 1));
    }
    TCharFormat common {};
    bool first = true;
    for (const TTextRange& r : ranges) {
        for (int32_t p = r.Start.Par; p <= r.End.Par; ++p) {
            const TPar* par = doc.ParAt(p);
            if (!par)
                continue;
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            // CharCount includes the paragraph end, so the format of the paragraph mark takes part
            // wherever the selection runs on into the next paragraph.
            const int32_t to = p == r.End.Par ? r.End.Offset : par->CharCount;
            WalkFormats(*par, from, to, [&](const TCharFormat& format, int32_t) {
                // The first character supplies the starting format and later ones can only narrow
                // it. `first` has to outlive the loops, since the first range or paragraph may
                // yield no character.
                if (first) {
                    common = format;
                    first = false;
                } else {
                    IntersectCharFormats(common, format);
                }
            });
        }
    }
    // Still true when no character was visited, for example when no paragraph was found; the
    // zeroed `common` must not pass for a real format then.
    return first ? DefaultCharFormat() : common;
}

TParFormat SelectionParFormat(const TDoc& doc)
{
    TParFormat common {};
    bool first = true;
    for (const int32_t p : SelectedPars(doc)) {
        const TPar* par = doc.ParAt(p);
        // Row-end marks are left out so that they don't blur the common format of the cell text.
        // If nothing else is touched, the default format is returned.
        if (!par || doc.IsRowEndPar(p))
            continue;
        if (first) {
            common = par->Format;
            first = false;
            continue;
        }
        for (int prop = 0; prop < kParPropCount; ++prop) {
            // Once unset, a property stays unset: a later paragraph either differs and unsets it
            // again, or is unset there itself.
            if (common.Get(prop) != par->Format.Get(prop))
                common.Set(prop, kUnset32);
        }
    }
    return first ? DefaultParFormat() : common;
}

// Pointers come in the order of doc.Marks, which owns the fields, so they hold only while those
// marks exist.
std::vector<TField*> MarksAtSelection(const TDoc& doc, int kind, int fieldType)
{
    std::vector<TField*> out;
    const std::vector<TTextRange> ranges = RangesOrCaret(doc);
    for (const std::unique_ptr<TField>& mark : doc.Marks) {
        if (mark->Kind != kind || (fieldType != 0 && mark->FieldType != fieldType))
            continue;
        for (const TTextRange& r : ranges) {
            // A caret at the very end of a mark counts as inside, which Overlaps alone would deny
            // because it leaves the end out.
            const bool caretInside = IsEmptyRange(r) && !PosLess(r.Start, mark->Range.Start)
                && !PosLess(mark->Range.End, r.Start);
            // Overlaps treats only its second argument as possibly empty, so both orders are
            // needed: the swapped call finds an empty mark standing within a selected range.
            if (caretInside || Overlaps(mark->Range, r) || Overlaps(r, mark->Range)) {
                out.push_back(mark.get());
                // One hit is enough; going on would list a mark once for each range that touches
                // it.
                break;
            }
        }
    }
    return out;
}

// Looks at the whole document whatever the selection. Hidden bookmarks don't count here, though
// MarksAtSelection does return them.
bool DocHasMarks(const TDoc& doc, int kind, int fieldType)
{
    return std::any_of(doc.Marks.begin(), doc.Marks.end(), [&](const std::unique_ptr<TField>& m) {
        return m->Kind == kind && (fieldType == 0 || m->FieldType == fieldType)
            && !(m->MarkFlags & mfHiddenBookmark);
    });
}

int CaretStory(const TDoc& doc)
{
    return doc.StoryOfPar(doc.Caret.Par);
}

int SelectedNoteCount(const TDoc& doc, int story)
{
    std::vector<const TField*> notes;
    // Any story other than stEndnotes is counted as footnotes.
    const uint8_t endnote = story == stEndnotes ? 1 : 0;
    for (const TField* text : MarksAtSelection(doc, mkNoteText)) {
        if (text->NoteFlags == endnote)
            notes.push_back(text);
    }
    for (const TField* ref : MarksAtSelection(doc, mkNoteReference)) {
        const TField* text = ref->Partner;
        // A reference is counted through its note text, so a note whose text and reference are
        // both selected counts once. A reference without a partner is passed over.
        if (text && text->NoteFlags == endnote && std::find(notes.begin(), notes.end(), text) == notes.end())
            notes.push_back(text);
    }
    return int(notes.size());
}

namespace {

// Calls `visit` (paragraph, offset, character) for every selected character in order until it
// answers true; true when it did.
template <class TVisit> bool ForEachSelectedChar(const TDoc& doc, TVisit visit)
{
    // Works on non-empty ranges only, so with a bare caret `visit` is never called and the answer
    // is false.
    for (const TTextRange& r : Ranges(doc)) {
        for (int32_t p = r.Start.Par; p <= r.End.Par; ++p) {
            const TPar* par = doc.ParAt(p);
            if (!par)
                continue;
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            const int32_t to = p == r.End.Par ? r.End.Offset : par->CharCount;
            for (int32_t k = from; k < to; ++k) {
                if (visit(p, k, par->GetChar(k)))
                    return true;
            }
        }
    }
    return false;
}

// The shape whose inline character stands at position k of the paragraph, else null.
TShape* InlineShapeAt(const TDoc& doc, int32_t p, int32_t k)
{
    const TPar* par = doc.ParAt(p);
    if (!par)
        return nullptr;
    TContentReader reader(par->Content);
    TContentItem item;
    int32_t pos = 0;
    while (reader.Next(item)) {
        // Positions count plain characters and character codes alike, as in WalkFormats; attribute
        // entries must be skipped or k would point too far left.
        const bool character = !item.IsCode || IsCharacterCode(item.Entry.Code);
        if (!character)
            continue;
        if (pos == k)
            return item.IsCode && item.Entry.Code == pcShape ? ShapeOfHandle(TShapeHandle(item.Entry.Value))
                                                             : nullptr;
        ++pos;
    }
    return nullptr;
}

} // namespace

// Floating shapes come first, then inline pictures in text order, without duplicates.
std::vector<TShape*> SelectedPictures(const TDoc& doc)
{
    std::vector<TShape*> out;
    for (const THandle handle : doc.SelectedShapes) {
        if (TShape* shape = ShapeOfHandle(TShapeHandle(handle)))
            out.push_back(shape);
    }
    ForEachSelectedChar(doc, [&](int32_t p, int32_t k, char16_t c) {
        if (c != scObject)
            return false;
        if (TShape* inlineShape = InlineShapeAt(doc, p, k)) {
            if (std::find(out.begin(), out.end(), inlineShape) == out.end())
                out.push_back(inlineShape);
            // False keeps the walk going; this visitor collects and never stops early.
            return false;
        }
        // The character carries no shape of its own here, so its picture is looked up through an
        // anchor mark at exactly this position whose DataValue is the shape's handle.
        for (const std::unique_ptr<TShape>& shape : doc.Shapes) {
            if (std::find(out.begin(), out.end(), shape.get()) != out.end())
                continue;
            // An inline picture's anchor character is where its mark stands.
            for (const std::unique_ptr<TField>& mark : doc.Marks) {
                if (mark->Kind == mkShapeAnchor && mark->DataValue == shape->Handle()
                    && mark->Range.Start.Par == p && mark->Range.Start.Offset == k)
                    out.push_back(shape.get());
            }
        }
        return false;
    });
    // Done last, so that horizontal lines are dropped whichever of the three ways they came in.
    std::erase_if(out, [](const TShape* shape) { return shape->IsHorizontalRule(); });
    return out;
}

// Unlike SelectedPictures, this takes only characters that carry their shape themselves; floating
// shapes and pictures found through anchor marks are not reported.
std::vector<TTextPos> SelectedInlinePictures(const TDoc& doc)
{
    std::vector<TTextPos> out;
    ForEachSelectedChar(doc, [&](int32_t p, int32_t k, char16_t c) {
        if (c != scObject)
            return false;
        if (const TShape* shape = InlineShapeAt(doc, p, k); shape && !shape->IsHorizontalRule())
            out.push_back({ p, k, 0, 0 });
        return false;
    });
    return out;
}

int SectionBreakAtCaret(const TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!par)
        return -1;
    const THandle handle = par->GetSectionBreak();
    if (handle == kNilHandle)
        return -1;
    // The break that ends a section starts the next one: its kind is that section's.
    const TSection* section = SectionOfHandle(TSectionHandle(handle));
    if (!section)
        return -1;
    // Stops one short of the end because i + 1 is read. If the section is last or not listed, its
    // own kind is returned below. The mask keeps the result within 0-3.
    for (size_t i = 0; i + 1 < doc.SectionsByIndex.size(); ++i) {
        if (doc.SectionsByIndex[i] == section)
            return doc.SectionsByIndex[i + 1]->SectionFormat.BreakKind & 3;
    }
    return section->SectionFormat.BreakKind & 3;
}

namespace {

bool HasBreaks(const TDoc& doc)
{
    return ForEachSelectedChar(doc, [](int32_t, int32_t, char16_t c) {
        return c == scPageBreak || c == scColumnBreak || c == scSectionBreak;
    });
}

// A mark is cut when it overlaps a range and neither contains the other. For a bookmark over
// paragraphs 2-4, selecting 3-6 cuts it, while selecting 1-5 or part of 3 does not. Marks within
// one paragraph are ignored.
bool CutsComplexMarks(const TDoc& doc)
{
    for (const TTextRange& r : Ranges(doc)) {
        for (const std::unique_ptr<TField>& mark : doc.Marks) {
            if ((mark->Kind != mkField && mark->Kind != mkBookmark)
                || mark->Range.Start.Par == mark->Range.End.Par)
                continue;
            const bool encloses = !PosLess(r.Start, mark->Range.Start) && !PosLess(mark->Range.End, r.End);
            const bool inside = !PosLess(mark->Range.Start, r.Start) && !PosLess(r.End, mark->Range.End);
            if (Overlaps(mark->Range, r) && !encloses && !inside)
                return true;
        }
    }
    return false;
}

// Needs a non-delimiter on both sides, so a caret at either edge of a word is not in it. The
// offset check also guards both GetChar calls.
bool CaretInWord(const TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!par || doc.Caret.Offset <= 0 || doc.Caret.Offset >= par->CharCount)
        return false;
    return !IsDelimiterChar(par->GetChar(doc.Caret.Offset - 1))
        && !IsDelimiterChar(par->GetChar(doc.Caret.Offset));
}

bool RowEndsOnly(TDoc& doc)
{
    const std::vector<TTextRange> ranges = Ranges(doc);
    // Without this check, an empty selection would pass the loop untested and answer true.
    if (ranges.empty())
        return false;
    for (const TTextRange& r : ranges) {
        // As in SelectedPars, a range ending at offset 0 leaves that last paragraph out; otherwise
        // a row end selected with its mark would fail on the paragraph after it.
        const int32_t last = r.End.Offset == 0 && r.End.Par > r.Start.Par ? r.End.Par - 1 : r.End.Par;
        for (int32_t p = r.Start.Par; p <= last; ++p) {
            if (!doc.IsRowEndPar(p))
                return false;
        }
    }
    return true;
}

// The note text mark that holds a position, or null.
const TField* NoteAt(const TDoc& doc, const TTextPos& pos)
{
    for (const std::unique_ptr<TField>& mark : doc.Marks) {
        if (mark->Kind == mkNoteText && !PosLess(pos, mark->Range.Start) && !PosLess(mark->Range.End, pos))
            return mark.get();
    }
    return nullptr;
}

bool HitsNoteEnd(const TDoc& doc)
{
    for (const TTextRange& r : Ranges(doc)) {
        for (const std::unique_ptr<TField>& mark : doc.Marks) {
            if (mark->Kind != mkNoteText)
                continue;
            // The note's last character is the paragraph end before the mark's end.
            const TPar* par = doc.ParAt(mark->Range.End.Par);
            if (!par)
                continue;
            // With a CharCount of 10 the last character is at offset 9: a range ending at offset 9
            // misses it, one ending at 10 or in a later paragraph takes it in.
            const TTextPos last { mark->Range.End.Par, std::max(0, par->CharCount - 1), 0, 0 };
            if (!PosLess(last, r.Start) && PosLess(last, r.End))
                return true;
        }
    }
    return false;
}

bool CrossesNotes(const TDoc& doc)
{
    for (const TTextRange& r : Ranges(doc)) {
        if (doc.StoryOfPar(r.Start.Par) != stFootnotes && doc.StoryOfPar(r.Start.Par) != stEndnotes)
            continue;
        // Compares mark identity, so leaving a note for text outside the notes also counts as
        // crossing. Only ranges that start in a note story get this far.
        if (NoteAt(doc, r.Start) != NoteAt(doc, r.End))
            return true;
    }
    return false;
}

// True with no selection as well; only two or more non-empty ranges answer false.
bool SingleRange(const TDoc& doc)
{
    return Ranges(doc).size() <= 1;
}

bool AtRowEnd(TDoc& doc)
{
    const std::vector<TTextRange> ranges = Ranges(doc);
    if (ranges.empty())
        return doc.IsRowEndPar(doc.Caret.Par);
    // A selection qualifies only as one range with both ends in the same row-end paragraph.
    return ranges.size() == 1 && ranges[0].Start.Par == ranges[0].End.Par
        && doc.IsRowEndPar(ranges[0].Start.Par);
}

// A bare caret in a note counts too. Only the start of a range is looked at, so its story decides
// for the whole range.
bool NotesSelected(const TDoc& doc)
{
    for (const TTextRange& r : RangesOrCaret(doc)) {
        const int story = doc.StoryOfPar(r.Start.Par);
        if (story == stFootnotes || story == stEndnotes)
            return true;
    }
    return false;
}

} // namespace

bool SelectionProperty(TDoc& doc, int prop)
{
    switch (prop) {
    case spComplexMarks:
        return CutsComplexMarks(doc);
    case spBreaks:
        return HasBreaks(doc);
    case spNotes:
        return NotesSelected(doc);
    case spCaretInWord:
        return CaretInWord(doc);
    case spRowEndsOnly:
        return RowEndsOnly(doc);
    case spHitsNoteEnd:
        return HitsNoteEnd(doc);
    case spSingleRange:
        return SingleRange(doc);
    case spCrossesNotes:
        return CrossesNotes(doc);
    case spAtRowEnd:
        return AtRowEnd(doc);
    case spInOneTable:
        return doc.IsSelectionInOneTable();
    // An unknown property number answers false instead of failing.
    default:
        return false;
    }
}

} // namespace vel::cmdq
