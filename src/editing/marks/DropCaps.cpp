/*
 * Sets the first letters of a paragraph large over several lines and keeps the result as a mark
 * that owns packed settings. ApplyDropCap measures the text that follows the letters, turns the
 * wanted line count into a target height in twips, and tries letter sizes until the glyph outlines
 * reach it. Making, remaking and removing pass through the same mark and formatting steps, so
 * formats have to be read before a mark goes. SuspendDropCap and RestoreDropCap hand one cap over
 * through the document's mark state while text is replaced. RemoveInvalidDropCaps drops caps that
 * edits have left in a place where they can't stand.
 */
#include "editing/marks/DropCaps.h"

#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vel {

namespace {

// Bounds of the size search in ApplyDropCap, from 1 point up to 1000 points.
constexpr int32_t kSmallestSize = 2; // half-points
constexpr int32_t kLargestSize = 2000;

int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// A mark without drop-cap settings yields the record's defaults, position 1 and three lines.
TDropCapRecord RecordOf(const TField& mark)
{
    TDropCapRecord record;
    if (const auto* settings = dynamic_cast<const TDropCapSettings*>(mark.OwnedData.get())) {
        record.Position = uint8_t(settings->Type());
        record.Lines = uint8_t(settings->LineCount());
        record.Distance = int16_t(settings->Distance());
        record.VerticalOffset = settings->Values[1];
    }
    return record;
}

std::unique_ptr<TDropCapSettings> SettingsOf(const TDropCapRecord& record)
{
    auto settings = std::make_unique<TDropCapSettings>();
    // Position takes the low byte, the line count the next byte and the distance the upper 16
    // bits: position 1, 3 lines and distance 100 (0x64) give 0x00640301. RecordOf reads the same
    // fields back, so both must change together.
    settings->Values[0] = int32_t(uint32_t(record.Position) | (uint32_t(record.Lines) << 8)
        | (uint32_t(uint16_t(record.Distance)) << 16));
    settings->Values[1] = record.VerticalOffset;
    return settings;
}

// The face metrics of a character format in twips: em, cell height, internal leading and descent.
struct TTwipMetrics {
    int32_t Height = 0;
    int32_t Leading = 0;
    int32_t Descent = 0;
    // Stays null when no font could be resolved, and the heights are then 0. ApplyDropCap stops
    // fitting when it sees this.
    const TFontFace* Face = nullptr;
    int32_t Size = 24;
    int32_t UnitsPerEm = 1000;
    // Size is in half-points of 10 twips each, so 800 design units at size 24 with 1000 units per
    // em are 800 * 240 / 1000 = 192 twips.
    int32_t Twips(int32_t design) const { return MulDiv(design, Size * 10, UnitsPerEm); }
};

TTwipMetrics MetricsOf(const TCharFormat& format)
{
    TTwipMetrics m;
    TFontManager* manager = FontManager();
    if (!manager)
        return m;
    TRegFont* entry = manager->Font(format.Font());
    if (!entry)
        entry = manager->Font(manager->DefaultFont());
    if (!entry)
        return m;
    const TRegFont::TResolved& resolved
        = manager->ResolveFace(*entry, format[csBold] == 1, format[csItalic] == 1);
    if (!resolved.face)
        return m;
    m.Face = resolved.face.get();
    const TFaceDesignMetrics& dm = m.Face->DesignMetrics();
    // An unset size counts as 24 half-points, which is 12 points, so the metrics never scale by
    // the unset marker.
    m.Size = format[csSize] == kUnset32 ? 24 : format[csSize];
    m.UnitsPerEm = dm.unitsPerEm;
    const int32_t cell = dm.winAscent + dm.winDescent;
    m.Height = m.Twips(cell);
    // Internal leading is what the cell has beyond the em: a cell of 1150 units on a 1000-unit em
    // leaves 150. A cell smaller than the em gives 0 instead of a negative leading.
    m.Leading = m.Twips(std::max(cell - dm.unitsPerEm, 0));
    m.Descent = m.Twips(dm.winDescent);
    return m;
}

// The tallest line of the text after the letters, and the leading and descent of its last font.
void TextHeight(TDoc& doc, int32_t par, int32_t letters, int32_t& height, int32_t& leading, int32_t& descent)
{
    const TPar& p = *doc.ParAt(par);
    // The index is held to the last character, so letters that reach the paragraph's end still
    // find a format to start from.
    TCharFormat format = p.CharFormatAt(std::min(letters, std::max(p.CharCount - 1, 0)));
    TTwipMetrics m = MetricsOf(format);
    height = m.Height;
    TContentItem item;
    const size_t start = p.CharByteOffset(letters);
    TContentReader rest(p.Content.Data(), p.Content.Size(), start);
    // Walks the content codes from the letters to the end of the paragraph and applies each
    // attribute change to the running format, so a larger font anywhere in the rest raises the
    // height, not just one in the lines beside the cap.
    while (rest.Next(item)) {
        if (!item.IsCode || !IsAttributeCode(item.Entry.Code))
            continue;
        format[item.Entry.Code] = int32_t(item.Entry.Value);
        m = MetricsOf(format);
        height = std::max(height, m.Height);
    }
    leading = m.Leading;
    descent = m.Descent;
}

// The line pitch of the paragraph for text of height `height` (which an exact or at-least spacing
// may change too).
int32_t LinePitch(const TParFormat& format, int32_t& height)
{
    const int32_t spacing = format.Get(ppLineSpacing);
    const int32_t rule = format.Get(ppLineRule);
    if (spacing == kUnset32 || rule == kUnset32)
        return height;
    // Under rule 1 the spacing counts in 240ths of a line: height 280 with spacing 360 gives 280 +
    // 280 * 120 / 240 = 420. The text height itself stays as it was.
    if (rule == 1) {
        if (spacing == 240)
            return height;
        return std::max(height + MulDiv(height, spacing - 240, 240), 1);
    }
    // A negative spacing is an exact pitch and a positive one a minimum. The height becomes the
    // pitch too, because ApplyDropCap adds it for the last line.
    const int32_t pitch = spacing < 0 ? -spacing : std::max(height, spacing);
    height = pitch;
    return pitch;
}

TTextRange LettersRange(int32_t par, int32_t letters)
{
    return TTextRange { { par, 0, 0, 0 }, { par, letters, 0, 0 } };
}

} // namespace

TDropCapRecord DropCapRecordOf(const TField& mark)
{
    return RecordOf(mark);
}

void RemoveDropCap(TDoc& doc, TField& mark)
{
    const TTextRange range = MarkRange(doc, mark);
    // The format just after the letters is read while the mark is still there, since both the
    // range and this position come from the mark.
    TCharFormat after;
    GetCharFormat(doc, range.End.Par, range.End.Offset, after);
    DeleteMark(doc, mark);
    if (!IsRangeEmpty(range))
        FormatCharacters(doc, nullptr, &range, after);
    ResetFragment(*CurrentPostActions(doc).NewFragment);
}

void ApplyDropCap(TDoc& doc, int32_t par, const TDropCapRecord& given, const std::u16string* fontName)
{
    TPar* p = doc.ParAt(par);
    if (!p)
        return;
    // The letters' format must be read before an old cap is removed, because RemoveDropCap
    // overwrites it with the format of the following text.
    TCharFormat letterFormat;
    GetCharFormat(doc, par, 0, letterFormat);
    if (fontName && FontManager())
        letterFormat.SetFont(FontManager()->FindOrAddFont(*fontName, kDefaultCharSet).Handle);
    int32_t letters = 1;
    TDropCapRecord record = given;
    // Remaking keeps the old cap's number of letters, and each field given as "unchanged" (0x80,
    // or 0x8000 for the distance) comes from the old mark. That mark is gone after RemoveDropCap,
    // so its settings are copied first.
    if (TField* old = DropCapOfPar(doc, par)) {
        letters = std::max(MarkRange(doc, *old).End.Offset, 1);
        const TDropCapRecord taken = RecordOf(*old);
        RemoveDropCap(doc, *old);
        record.Position = given.Position != 0x80 ? given.Position : taken.Position;
        record.Lines = given.Lines != 0x80 ? given.Lines : taken.Lines;
        record.Distance = given.Distance != int16_t(0x8000) ? given.Distance : taken.Distance;
    } else {
        // A new cap carries over nothing but the font; the other slots stay unset, so the letters
        // keep their own bold, italic and colour.
        const TFontHandle font = letterFormat.Font();
        letterFormat = UnsetCharFormat();
        letterFormat.SetFont(font);
        if (p->CharCount < 2 || p->GetChar(0) <= 0x20)
            return;
    }
    // This test comes after the removal above, so position 0 takes an existing cap away and makes
    // no new one.
    if (record.Position == 0 || doc.StoryOfPar(par) != stMain || doc.IsParInTable(par))
        return;
    // In a paragraph of two or more characters the last one stays outside the cap, as
    // RemoveInvalidDropCaps demands.
    letters = std::min(letters, std::max(p->CharCount - 1, 1));
    int32_t height = 0, leading = 0, descent = 0;
    TextHeight(doc, par, letters, height, leading, descent);
    const int32_t pitch = LinePitch(p->Format, height);
    // The height runs from below the first line's leading to the baseline of the last line. With 3
    // lines, pitch and height 280, leading 40 and descent 50 it is 280 * 2 + 280 - 40 - 50 = 750
    // twips.
    const int32_t target = pitch * (std::max<int32_t>(record.Lines, 1) - 1) + height - leading - descent;
    std::u16string text;
    {
        TParText buffer(*p);
        text.assign(buffer.Data(), size_t(letters));
    }
    TCharFormat full;
    GetCharFormat(doc, par, 0, full);
    OverlayCharFormat(full, letterFormat);
    // Each size that stays below the target overwrites the result of the one before, so the last
    // one tried before the break wins. The outlines are measured, not the font's cell, so "A" and
    // "Q" may end at different sizes.
    for (int32_t size = kSmallestSize; size <= kLargestSize; ++size) {
        full[csSize] = size;
        const TTwipMetrics m = MetricsOf(full);
        if (!m.Face)
            break;
        int32_t top = 0;
        int32_t bottom = 0;
        for (const char16_t c : text) {
            int32_t t = 0, b = 0;
            if (m.Face->GlyphExtent(m.Face->GlyphOf(c), t, b)) {
                top = std::max(top, m.Twips(t));
                // Extents below the baseline are negative, so the sign is turned to add the depth
                // of the lowest glyph to the tallest one.
                bottom = std::max(bottom, -m.Twips(b));
            }
        }
        if (top + bottom >= target)
            break;
        letterFormat[csSize] = size;
        // With leading 40, top 700, bottom 0 and descent 50 the cap takes h = 40 + 700 + 25 = 765
        // twips. The offset is (25 - 153) / 20 = -6.4, rounded to -6 points, and the record keeps
        // -765.
        const int32_t h = leading + top + bottom + descent / 2;
        letterFormat[csVertOffset] = RoundHalfEven(double(descent / 2 + bottom - MulDiv(h, 20, 100)) / 20.0);
        record.VerticalOffset = -h;
    }
    auto mark = NewMark(uint8_t(mkDropCap));
    mark->OwnedData = SettingsOf(record);
    InsertMarkCodes(
        doc, std::move(mark), LettersRange(par, letters), TCodePlace::AfterOthers, TCodePlace::AfterOthers);
    const TTextRange range = LettersRange(par, letters);
    FormatCharacters(doc, nullptr, &range, letterFormat);
}

void FormatDropCaps(TDoc& doc, const std::vector<TField*>* marks, const TDropCapRecord* record,
    const std::u16string* fontName)
{
    if (!record) {
        std::vector<TField*> caps = CollectSelectionMarks(doc, kAnyFieldCode).DropCaps;
        for (auto it = caps.rbegin(); it != caps.rend(); ++it)
            RemoveDropCap(doc, **it);
        KeepSelectionAfterEdit(doc);
        return;
    }
    // Paragraph numbers are gathered before any change, because ApplyDropCap deletes the marks
    // they are read from. A selected range counts by its start, so one that spans several
    // paragraphs gives a cap to the first of them.
    std::vector<int32_t> pars;
    if (marks && !marks->empty()) {
        for (TField* mark : *marks)
            pars.push_back(MarkRange(doc, *mark).Start.Par);
    } else if (HasSelection(doc)) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            pars.push_back((*doc.Selection)[i].Start.Par);
    } else {
        pars.push_back(doc.Caret.Par);
    }
    for (auto it = pars.rbegin(); it != pars.rend(); ++it)
        ApplyDropCap(doc, *it, *record, fontName);
    KeepSelectionAfterEdit(doc);
}

void RemoveInvalidDropCaps(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    const TTextRange whole { { par, 0, 0, 0 }, { par, p->CharCount, 0, 0 } };
    std::vector<TField*> caps;
    CollectMarks(doc, whole, caps, kAnyFieldCode, mkDropCap);
    // A second query at the very start of the paragraph adds caps the first did not report, and
    // the search keeps a mark from being listed twice.
    for (TField* mark : GetMarksInRange(doc, TTextRange { whole.Start, whole.Start }))
        if (mark->Kind == mkDropCap && std::find(caps.begin(), caps.end(), mark) == caps.end())
            caps.push_back(mark);
    // The letters of a drop cap stand on one line: a line or paragraph break (or an object) among
    // them breaks it. A tab is allowed.
    auto lettersFit = [&](const TTextRange& r) {
        for (int32_t k = r.Start.Offset; k < r.End.Offset && k < p->CharCount; ++k) {
            const char16_t c = p->GetChar(k);
            if (c < 9 || (c >= 10 && c <= 13))
                return false;
        }
        return true;
    };
    // Running backwards keeps every entry before i undeleted, which the comparison with the
    // earlier caps relies on.
    for (size_t i = caps.size(); i-- > 0;) {
        const TTextRange r = MarkRange(doc, *caps[i]);
        // A paragraph has one drop cap: a later one starting in the same paragraph goes.
        const bool second = std::any_of(caps.begin(), caps.begin() + ptrdiff_t(i),
            [&](TField* other) { return MarkRange(doc, *other).Start.Par == r.Start.Par; });
        // The cap must cover at least one letter from offset 0 and leave a character after it:
        // over 2 letters it needs a paragraph of 3 characters or more. The first letter must lie
        // above the space, so a tab can stand only among the later ones.
        const bool fits = r.Start.Par == par && r.Start.Offset == 0 && r.End.Par == par && r.End.Offset > 0
            && r.End.Offset < p->CharCount && doc.StoryOfPar(par) == stMain && !doc.IsParInTable(par)
            && p->GetChar(0) > 0x20 && lettersFit(r) && !second;
        if (!fits)
            DeleteMark(doc, *caps[i]);
    }
}

void SuspendDropCap(TDoc& doc, const TTextPos& pos)
{
    TField* mark = DropCapOfPar(doc, pos.Par);
    if (!mark)
        return;
    const TTextRange range = MarkRange(doc, *mark);
    if (pos.Offset >= range.End.Offset)
        return;
    // Everything needed to rebuild the cap is copied before the mark goes. There is one slot per
    // document, so a second suspension replaces the first, and the paragraph is kept by number,
    // which must still be right at the restore.
    TSuspendedDropCap saved;
    saved.Par = pos.Par;
    saved.Letters = range.End.Offset;
    const TDropCapRecord record = RecordOf(*mark);
    static_assert(sizeof(record) == sizeof(saved.Record));
    std::memcpy(saved.Record, &record, sizeof(saved.Record));
    GetCharFormat(doc, pos.Par, 0, saved.Format);
    RemoveDropCap(doc, *mark);
    MarkState(doc).SuspendedDropCap = saved;
}

void RestoreDropCap(TDoc& doc)
{
    TMarkState& state = MarkState(doc);
    if (!state.SuspendedDropCap)
        return;
    const TSuspendedDropCap saved = *state.SuspendedDropCap;
    // The slot is emptied before the checks, so a cap that can't be restored is dropped and does
    // not turn up at a later edit.
    state.SuspendedDropCap.reset();
    if (doc.StoryOfPar(saved.Par) != stMain || ParLength(doc, saved.Par) <= saved.Letters)
        return;
    TDropCapRecord record;
    std::memcpy(&record, saved.Record, sizeof(record));
    auto mark = NewMark(uint8_t(mkDropCap));
    mark->OwnedData = SettingsOf(record);
    const TTextRange range = LettersRange(saved.Par, saved.Letters);
    InsertMarkCodes(doc, std::move(mark), range, TCodePlace::AfterOthers, TCodePlace::AfterOthers);
    // The saved size and offsets go back unchanged; nothing is fitted again, even if the new
    // letters have other outlines.
    FormatCharacters(doc, nullptr, &range, saved.Format);
}

} // namespace vel
