/*
 * Fills one line at a time with a paragraph's characters until the next one does not fit, then
 * picks where to break. Content is read item by item: format codes change the shared measuring
 * state, while characters, tabs and objects are measured and offered to a single accept-or-break
 * decision. Each break opportunity is saved as a snapshot, so the line can be cut back to it or
 * read again with hyphenation points. Beside floating objects every glyph is also tested against
 * the obstacles. The measuring state must hold the document and paragraph beforehand, and it
 * carries the format over to the next line.
 */
#include "document/layout/lines/LineBreaker.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/BreakClasses.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/lines/InlineObjects.h"
#include "document/layout/lines/LineGeometry.h"
#include "document/layout/lines/ManualHyphenation.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/CharClasses.h"
#include "document/model/HiddenText.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "services/EngineServices.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <unicode/uchar.h>

namespace vel {

namespace {

// Break flags of the line being built.
enum : uint16_t {
    // A space or tab already hangs past the right limit, so the next glyph that does not fit
    // starts the next line without going back to an opportunity.
    bfWsOverflow = 0x4,
    // The line's first glyph was wider than the line and was taken anyway, because a line outside
    // wrapping must take something or layout would not advance.
    bfForced = 0x8,
    // Hyphenation points were found and the text is being read again. It stays set for the rest of
    // the line, which limits a line to one retry.
    bfRetry = 0x10,
    // The line holds an object sized to the page, which shares its line with no glyph after it.
    bfPageObject = 0x20,
    // A symbol field has just begun; its font holds for the next text character alone.
    bfSymbolWaits = 0x80,
    // The ascent or descent changed since the row height was last worked out.
    bfMetricsChanged = 0x100,
    // The last band test moved the row's X to the right of an obstacle.
    bfPieceMoved = 0x400,
    // The first text character after a rewind takes no kerning, as the character before it may no
    // longer be its neighbour.
    bfRetryStarted = 0x800,
    // oppFormat_ holds the format as it was at the last opportunity.
    bfFormatSaved = 0x2,
};

// Glyph kinds AddGlyph distinguishes.
enum : uint32_t { gkPageObject = 1, gkRule = 2 };

// After grLineDone the line's content and the cursor are settled, and the caller still applies the
// pending tab and closes the line. After grRestart the cursor has been moved back, so the caller
// just goes on reading.
enum TGlyphResult { grAccepted, grLineDone, grRestart };

bool LineBreakerIsClosePunctuation(char16_t c)
{
    return c == u'!' || c == u',' || c == u'.' || c == u':' || c == u';' || c == u'?';
}

int16_t Clamp16(int32_t v)
{
    return int16_t(std::clamp(v, -32768, 32767));
}

// A centred, right or decimal tab whose text is still being read. The tab has no width at first;
// ApplyPendingTab widens it once the width of the text behind it is known.
struct TPendingTab {
    bool active = false;
    int32_t index = 0; // the tab's character index on the line
    // From the tab's left edge to its stop, in layout units.
    int32_t distance = 0;
    uint8_t align = 0;
};

// The state of the line at a break opportunity.
struct TOpportunity {
    // The counts include the character that made the opportunity, so cutting here keeps that space
    // or hyphen on the line.
    int32_t chars = 0;
    int32_t contentLength = 0;
    bool whitespace = false;
    bool hyphenPoint = false;
    TField* footnote = nullptr;
    TField* endnote = nullptr;
    int32_t ascent = 0, spacingAscent = 0, descent = 0;
    TPendingTab tab;
};

class TBreaker {
public:
    // Measure() must already have its document and paragraph set, since both are dereferenced
    // here.
    TBreaker(TLine& line, TContentCursor& cursor, TParChars text, TWrapContext* wrap)
        : line_(line)
        , cursor_(cursor)
        , text_(text)
        , wrap_(wrap)
        , measure_(Measure())
        , doc_(*measure_.Doc)
        , par_(*measure_.Par)
    {
    }

    void Run();

private:
    TLine& line_;
    TContentCursor& cursor_;
    // Used to look at characters around the current one, such as the rest of a word that runs past
    // the line's end. Positions outside this window read as 0.
    TParChars text_;
    TWrapContext* wrap_;
    TMeasureState& measure_;
    TDoc& doc_;
    TPar& par_;
    const uint8_t* content_ = nullptr;
    uint16_t breakFlags_ = 0;
    // Kerning between the previous glyph and the one on offer. It counts in the fit test and is
    // added to the line only when the glyph is accepted.
    int32_t kern_ = 0;
    // The previous text character as displayed, after capitalisation, because kerning pairs refer
    // to the glyphs drawn.
    char16_t prev_ = 0;
    bool haveOpp_ = false;
    TOpportunity opp_;
    TOpportunity start_;
    TCharFormat oppFormat_ {};
    TCharFormat startFormat_ {};
    TPendingTab tab_;
    // Break points in the word being hyphenated, each the number of its characters that stay on
    // this line.
    std::vector<int32_t> hyphPoints_;
    int32_t hyphWordStart_ = 0;
    // The hyphenation zone: a word is hyphenated only when moving it whole to the next line would
    // leave more than the zone empty at the end of this one. A line that would end close to the
    // margin anyway is left ragged rather than broken inside a word.
    bool GapExceedsZone() const
    {
        const int32_t zone = doc_.HyphenationZone;
        if (zone <= 0)
            return true;
        // The gap is measured from the last opportunity, where the line would end without
        // hyphenation. With a limit of 9000, a zone of 360 and the opportunity at 8700, the gap is
        // 300 and the word is not hyphenated.
        const int32_t endX = line_.Positions[size_t(haveOpp_ ? opp_.chars : 0)];
        return zone < line_.RightLimit - measure_.ToTwips(endX);
    }
    size_t itemStart_ = 0, itemEnd_ = 0;
    // The font the format asks for. measure_.Cur[csFont] may hold a fallback font for one
    // character, so the wanted font is kept apart.
    int32_t formatFont_ = 0;
    int32_t fontBeforeSymbol_ = 0;
    bool reduced_ = false;
    // Metrics of the paragraph, cell or row end mark, used when nothing else gives the line a
    // height; -1 until such a mark is read.
    int32_t emptyAscent_ = -1, emptyDescent_ = 0;
    bool hiddenShown_ = false;
    // The current character is hidden text that takes no room in this layout.
    bool Hiding() const { return !hiddenShown_ && IsHiddenKerningValue(measure_.Cur[csKerning]); }
    // A character of hidden text: no width, no height, no kerning; a space still lets the line break.
    bool HiddenGlyph(char16_t ch);

    int32_t Pos() const { return line_.FirstChar + line_.CharCount; }
    char16_t CharAt(int32_t pos) const { return pos < par_.CharCount ? text_.At(pos) : 0; }
    void EnsureFont(bool reduced)
    {
        if (measure_.FontDirty || reduced != reduced_) {
            measure_.SelectFont(reduced);
            reduced_ = reduced;
        }
    }
    int32_t HyphenWidth()
    {
        EnsureFont(false);
        return measure_.CharWidth(u'-');
    }
    // A negative spacing without the multiple rule fixes the line's height, and raised or lowered
    // text then leaves the line's metrics alone.
    bool ExactSpacing() const
    {
        return par_.Format.Get(ppLineRule) != 1 && par_.Format.Get(ppLineSpacing) < 0
            && par_.Format.Get(ppLineSpacing) != kUnset32;
    }

    bool Text(char16_t unit);
    bool Code(const TCodeEntry& e);
    bool Special(char16_t ch, uint8_t code);
    bool Tab();
    bool Object(THandle shape);
    TGlyphResult AddGlyph(char16_t ch, int32_t width, int32_t ascent, int32_t spacingAscent, int32_t descent,
        uint32_t kind = 0);
    TGlyphResult EndBefore();
    // Gives the whole piece up: it takes nothing and the row goes on after the obstacle or ends.
    TGlyphResult TakeNothing();
    bool PieceNarrowedFromLeft() const;
    TGlyphResult CutBack();
    void Restore(const TOpportunity& o, bool toStart);
    TOpportunity Snapshot() const;
    bool TryHyphenation(int32_t pos);
    bool HyphenateWord(int32_t start, int32_t end);
    bool InteractiveLine() const;
    // The language of the word being hyphenated: the character's, else the document's default, else
    // the program's (as spelling takes it).
    int32_t WordLanguage() const
    {
        const int32_t language = measure_.Cur[csLanguage];
        if (language > 0)
            return language;
        return doc_.DefaultLanguage > 0 ? doc_.DefaultLanguage : DefaultLanguageId();
    }
    void RecordManualWord(int32_t start, int32_t end, int32_t pos);
    void ApplyPendingTab();
    void AddTrailingHyphen();
    void AppendMark(int32_t width);
    void CloseLine();
    bool FitLineInBand(const int32_t* x, int32_t ascent, int32_t descent);
};

TOpportunity TBreaker::Snapshot() const
{
    TOpportunity o;
    o.chars = line_.CharCount;
    o.contentLength = int32_t(itemEnd_ - size_t(line_.ContentOffset));
    o.footnote = line_.FootnoteRef;
    o.endnote = line_.EndnoteRef;
    o.ascent = line_.Ascent;
    o.spacingAscent = line_.SpacingAscent;
    o.descent = line_.Descent;
    o.tab = tab_;
    return o;
}

// Resets the line, then reads items until a handler reports the line complete or the content runs
// out. On entry the line's FirstChar, ContentOffset, Index, Flags and RightLimit must be set, and
// the cursor must stand at its start.
void TBreaker::Run()
{
    content_ = par_.Content.Data();
    hiddenShown_ = HiddenTextShown(doc_);
    line_.CharCount = 0;
    line_.ContentLength = 0;
    line_.ReservePositions(par_.CharCount - line_.FirstChar);
    line_.Positions.assign(1, LineStartX(line_, wrap_));
    // A later piece of the same row starts from the previous piece's metrics and can only raise
    // them, so that the pieces of a row agree in height.
    const bool continuesRow = wrap_ && !(line_.Flags & lfFirstPiece) && line_.Index > 0;
    if (continuesRow) {
        const TLine& prev = *par_.Lines[size_t(line_.Index - 1)];
        line_.Ascent = prev.Ascent;
        line_.SpacingAscent = prev.SpacingAscent;
        line_.Descent = prev.Descent;
    } else {
        line_.Ascent = line_.SpacingAscent = line_.Descent = 0;
    }
    // The format carries over from the line before, so a highlight that began there has no code on
    // this line to set the flag.
    if (measure_.Cur[csHighlight] != kAutoColor && measure_.Cur[csHighlight] != kUnset32)
        line_.Flags |= lfHighlight;
    formatFont_ = measure_.Cur[csFont];
    startFormat_ = measure_.Cur;
    itemEnd_ = size_t(line_.ContentOffset);
    start_ = Snapshot();
    start_.contentLength = 0;

    for (;;) {
        // Less than one 2-byte unit is left: the paragraph is used up, and this line takes
        // everything to the end.
        if (cursor_.Offset + 2 > cursor_.End) {
            ApplyPendingTab();
            AddTrailingHyphen();
            line_.ContentLength = int32_t(cursor_.End - size_t(line_.ContentOffset));
            cursor_.Offset = cursor_.End;
            CloseLine();
            return;
        }
        itemStart_ = cursor_.Offset;
        // A unit of 0 begins a code entry of kCodeEntrySize bytes; any other unit is a character
        // of 2 bytes.
        const bool isCode = ReadUnit(content_ + cursor_.Offset) == 0;
        if (isCode && cursor_.Offset + kCodeEntrySize > cursor_.End) {
            cursor_.End = cursor_.Offset; // a damaged tail: the line ends here
            continue;
        }
        itemEnd_ = itemStart_ + (isCode ? kCodeEntrySize : 2);
        // The cursor moves past the item before it is handled, because handlers may move it back
        // to break before the item or to read a stretch again.
        cursor_.Offset = itemEnd_;
        const bool done = isCode ? Code(ReadCodeEntry(content_ + itemStart_))
                                 : Text(char16_t(ReadUnit(content_ + itemStart_)));
        if (done)
            return;
    }
}

// The character still goes through AddGlyph, so it gets a position and counts in CharCount; line
// and paragraph positions would drift apart if it were skipped.
bool TBreaker::HiddenGlyph(char16_t ch)
{
    kern_ = 0;
    const TGlyphResult r = AddGlyph(ch, 0, 0, 0, 0);
    if (r != grLineDone)
        return false;
    ApplyPendingTab();
    CloseLine();
    return true;
}

bool TBreaker::Text(char16_t unit)
{
    if (Hiding())
        return HiddenGlyph(unit);
    const int32_t pos = Pos();
    // A character the format's font lacks is measured in its fallback font.
    int32_t font = formatFont_;
    if (THandle fallback = par_.CharFont(pos); fallback != kNilHandle)
        font = int32_t(fallback);
    // The font is marked for selection only when it really changes, since this runs for each
    // character.
    if (measure_.Cur[csFont] != font) {
        measure_.Cur[csFont] = font;
        measure_.FontDirty = true;
    }
    char16_t ch = unit;
    const bool smallCaps = measure_.Cur[csSmallCaps] == 1;
    bool reduced = false;
    // Small capitals show a lower-case letter as its capital in the reduced font, while real
    // capitals keep the full size. Only the measured glyph changes; AddGlyph gets the original
    // unit for its break tests.
    if (smallCaps || measure_.Cur[csAllCaps] == 1) {
        reduced = smallCaps && u_islower(ch);
        ch = char16_t(u_toupper(ch));
    }
    EnsureFont(reduced);
    int32_t kern = 0;
    // Pair kerning applies from a size threshold upwards: with the threshold at 24, text of size
    // 20 is not kerned and text of size 24 is. A line's first character has no neighbour to kern
    // with.
    if (measure_.Cur[csKerning] > 0 && measure_.Cur[csSize] >= measure_.Cur[csKerning] && line_.CharCount > 0
        && prev_ && !(breakFlags_ & bfRetryStarted))
        if (TFontManager* fm = FontManager())
            kern = GetKernAmount(fm->CurrentKerningPairs(), prev_, ch);
    breakFlags_ &= uint16_t(~bfRetryStarted);
    int32_t width = measure_.CharWidth(ch);
    if (measure_.Cur[csSpacing] != 0 && measure_.Cur[csSpacing] != kUnset32)
        width += measure_.ToLayout(measure_.Cur[csSpacing]);
    kern_ = kern;
    const TGlyphResult r
        = AddGlyph(unit, width, measure_.FontAscent, measure_.FontAscent, measure_.FontDescent);
    if (breakFlags_ & bfSymbolWaits) {
        breakFlags_ &= uint16_t(~bfSymbolWaits);
        formatFont_ = fontBeforeSymbol_;
    }
    if (r == grAccepted) {
        prev_ = ch;
        return false;
    }
    if (r == grRestart) {
        prev_ = 0;
        return false;
    }
    ApplyPendingTab();
    CloseLine();
    return true;
}

// Format codes update the measuring state, character codes go on to their handlers, and markers
// record fields and notes. Returns true when the item completed the line.
bool TBreaker::Code(const TCodeEntry& e)
{
    if (IsAttributeCode(e.Code)) {
        // The format is saved at the first change after an opportunity, so lines without format
        // changes copy nothing. The saved font is formatFont_, as the current one may be a
        // fallback.
        if (haveOpp_ && !(breakFlags_ & bfFormatSaved)) {
            oppFormat_ = measure_.Cur;
            oppFormat_[csFont] = formatFont_;
            breakFlags_ |= bfFormatSaved;
        }
        int32_t v = int32_t(e.Value);
        // The kerning threshold is scaled along with the size because Text compares the two.
        // Values of 0 or below are not sizes and stay as they are.
        if (e.Code == csSize || (e.Code == csKerning && v > 0))
            v = measure_.ScaleSize(v);
        // Only the wanted font is noted, and Text selects it with the next character. While a
        // symbol waits, the change goes to the font that returns after the symbol.
        if (e.Code == csFont) {
            if (breakFlags_ & bfSymbolWaits)
                fontBeforeSymbol_ = v;
            else
                formatFont_ = v;
            return false;
        }
        measure_.Cur[e.Code] = v;
        if (e.Code == csHighlight && v != kAutoColor)
            line_.Flags |= lfHighlight;
        // Colour, character style and language do not change any width, so the font need not be
        // selected again.
        if (e.Code != csColor && e.Code != csCharStyle && e.Code != csLanguage)
            measure_.FontDirty = true;
        return false;
    }
    if (e.Code == pcShape)
        return Object(THandle(e.Value));
    if (IsCharacterCode(e.Code))
        return Special(CharOfCode(e.Code, e.Value), e.Code);
    if (e.Code == pcMarkStart) {
        const TField* mark = MarkOfHandle(TMarkHandle(e.Value));
        if (mark && mark->Kind == mkField && mark->FieldType == kFieldSymbol) {
            std::u16string fontName;
            ParseSymbolInstruction(mark->Text, fontName);
            if (!fontName.empty())
                if (TFontManager* fm = FontManager()) {
                    fontBeforeSymbol_ = formatFont_;
                    formatFont_ = int32_t(fm->FindOrAddFont(fontName, kSymbolCharSet).Handle);
                    breakFlags_ |= bfSymbolWaits;
                }
        }
        return false;
    }
    // A note reference counts for the line on which its mark ends. Snapshots carry both fields, so
    // cutting the line back also takes back a reference that moves to the next line.
    if (e.Code == pcMarkEnd) {
        TField* mark = MarkOfHandle(TMarkHandle(e.Value));
        if (mark && mark->Kind == mkNoteReference) {
            const bool endnote = mark->Partner && (mark->Partner->NoteFlags & 1);
            (endnote ? line_.EndnoteRef : line_.FootnoteRef) = mark;
        }
    }
    return false;
}

// Adds a character without a fit test, so an end mark or break stays on the line even when the
// text already fills it.
void TBreaker::AppendMark(int32_t width)
{
    line_.Positions.push_back(line_.EndX() + std::max(width, 0));
    ++line_.CharCount;
}

// Handles the characters that are stored as codes. End marks and breaks are appended without a fit
// test; the rest are measured and go through AddGlyph. Returns true when the line is complete.
bool TBreaker::Special(char16_t ch, uint8_t code)
{
    EnsureFont(false);
    switch (ch) {
    case scParEnd:
    case scCellEnd:
    case scRowEnd: {
        ApplyPendingTab();
        // The mark's glyph is its display symbol; it never moves the line's metrics.
        const auto symbols = MarkSymbolCharSet();
        const auto glyphs = MarkSymbolGlyphs();
        char16_t glyph = 0xB6;
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i] == ch)
                glyph = glyphs[i];
        AppendMark(measure_.CharWidth(glyph));
        // Kept for CloseLine: in an otherwise empty paragraph the end mark's font decides the
        // height.
        emptyAscent_ = measure_.FontAscent;
        emptyDescent_ = measure_.FontDescent;
        return false;
    }
    case scSectionBreak:
    case scColumnBreak:
    case scLineBreak:
    case scPageBreak: {
        ApplyPendingTab();
        AddTrailingHyphen();
        if (code == pcSectionBreak)
            line_.Flags |= lfSectionMark;
        const int32_t pos = Pos();
        const bool printLayout = doc_.ViewMode == TViewMode::PrintLayout;
        // In print layout a page break right before the end mark does not end the line, so the
        // mark does not land alone on the next page. With 10 characters the break is at position 8
        // and the mark at 9. The tests for a line ending in a break therefore also look at the
        // second last character.
        if (ch == scPageBreak && pos == par_.CharCount - 2 && printLayout) {
            const int32_t index = par_.GetIndex();
            if (index >= 0 && index < doc_.LastParOfStory(doc_.StoryOfPar(index))) {
                line_.Flags |= lfPageBreakAtEnd;
                AppendMark(measure_.ToLayout(150));
                return false;
            }
        }
        int32_t width = 0;
        // In left-aligned and justified paragraphs a section, column or page break fills the rest
        // of the line, and it takes at least 150 twips under any alignment. In other views such a
        // break has no width unless it starts the line.
        if (printLayout || line_.CharCount == 0 || ch == scLineBreak) {
            if (ch == scLineBreak)
                width = measure_.ToLayout(LayoutOptions().LineBreakMarkWidth);
            else {
                const int32_t align = par_.Format.Get(ppAlignment);
                if (align == 0 || align == 3 || align == kUnset32)
                    width = measure_.ToLayout(line_.RightLimit) - line_.EndX();
                width = std::max(width, measure_.ToLayout(150));
            }
        }
        AppendMark(width);
        // Markers that end marks right after the break go with it.
        while (itemEnd_ + kCodeEntrySize <= cursor_.End && ReadUnit(content_ + itemEnd_) == 0
            && content_[itemEnd_ + 2] == pcMarkEnd) {
            // Running the markers through Code records a note reference that ends here on this
            // line rather than the next.
            Code(ReadCodeEntry(content_ + itemEnd_));
            itemEnd_ += kCodeEntrySize;
        }
        cursor_.Offset = itemEnd_;
        line_.ContentLength = int32_t(itemEnd_ - size_t(line_.ContentOffset));
        CloseLine();
        // A break ends the row.
        if (wrap_)
            wrap_->X = wrap_->Right;
        return true;
    }
    case scTab:
        return Hiding() ? HiddenGlyph(ch) : Tab();
    default:
        break;
    }
    if (Hiding())
        return HiddenGlyph(ch);
    // An optional hyphen is measured as a visible one so that the fit test keeps room for it,
    // although AddGlyph then accepts it with no advance.
    int32_t width = 0;
    if (ch == scNoBreakSpace)
        width = measure_.CharWidth(u' ');
    else if (ch == scNoBreakHyphen || ch == scOptionalHyphen)
        width = measure_.CharWidth(u'-');
    else if (ch == scAutoNoteNumber) {
        // The number of the innermost note mark open around it (as it is painted), else of the note
        // reference that follows, else a question mark.
        std::u16string number;
        {
            // Scans from the paragraph's start to this character, adding note marks as they open
            // and removing them as they close, so the last one left is the innermost around the
            // character.
            std::vector<const TField*> open;
            TContentReader reader(content_, itemStart_, 0);
            TContentItem item;
            while (reader.Next(item)) {
                if (!item.IsCode || !IsMarkerCode(item.Entry.Code))
                    continue;
                const TField* mark = MarkOfHandle(TMarkHandle(item.Entry.Value));
                if (!mark
                    || (mark->Kind != mkNoteReference && mark->Kind != mkNoteNumber
                        && mark->Kind != mkNoteText))
                    continue;
                if (item.Entry.Code == pcMarkStart)
                    open.push_back(mark);
                else if (auto it = std::find(open.begin(), open.end(), mark); it != open.end())
                    open.erase(it);
            }
            if (!open.empty()) {
                const TField* m = open.back();
                number = m->NoteNumberText.empty() && m->Partner ? m->Partner->NoteNumberText
                                                                 : m->NoteNumberText;
            }
        }
        // Steps 2 bytes for a character. After a code entry the extra kCodeEntrySize - 2 brings
        // the step to the whole entry, which keeps the scan from reading an entry's value as text.
        for (size_t o = itemEnd_; o + kCodeEntrySize <= cursor_.End && number.empty(); o += 2) {
            if (ReadUnit(content_ + o) != 0)
                continue;
            const TCodeEntry next = ReadCodeEntry(content_ + o);
            if (next.Code == pcMarkStart)
                if (const TField* mark = MarkOfHandle(TMarkHandle(next.Value));
                    mark && mark->Kind == mkNoteReference)
                    number = mark->NoteNumberText;
            o += kCodeEntrySize - 2;
        }
        if (number.empty())
            width = measure_.CharWidth(u'?');
        else
            for (char16_t c : number)
                width += measure_.CharWidth(c);
    } else
        width = measure_.CharWidth(ch);
    const TGlyphResult r
        = AddGlyph(ch, width, measure_.FontAscent, measure_.FontAscent, measure_.FontDescent);
    if (r == grLineDone) {
        ApplyPendingTab();
        CloseLine();
        return true;
    }
    return false;
}

// A tab ends the text of the tab before it, so that one is applied first; this tab's x depends on
// the result. The resolved alignment and leader are written into the paragraph's content, so
// laying out a line changes those bytes.
bool TBreaker::Tab()
{
    ApplyPendingTab();
    const int32_t x = line_.EndX();
    const int32_t xTwips = measure_.ToTwips(x + 1);
    const int32_t left = par_.Format.Get(ppLeftIndent) == kUnset32 ? 0 : par_.Format.Get(ppLeftIndent);
    const int32_t first = par_.Format.Get(ppFirstIndent) == kUnset32 ? 0 : par_.Format.Get(ppFirstIndent);
    TResolvedTab stop = ResolveTab(measure_, xTwips, line_.Index == 0, left, first);
    if (par_.Flags & pfGenerated)
        stop.Alignment = kTabLeft;
    // The painter reads the resolved alignment and leader back from the entry.
    par_.Content.Data()[itemStart_ + 4] = uint8_t(stop.Alignment + 16 * stop.Leader);
    // A position of 0xFFFFFF or more means that no stop was found, and the tab then takes no room.
    const bool noStop = stop.Position >= 0xFFFFFF;
    const int32_t stopX = noStop ? x : measure_.ToLayout(stop.Position);
    const int32_t width = stop.Alignment == kTabLeft ? std::max(stopX - x, 0) : 0;
    const TGlyphResult r
        = AddGlyph(scTab, width, measure_.FontAscent, measure_.FontAscent, measure_.FontDescent);
    if (r == grLineDone) {
        ApplyPendingTab();
        CloseLine();
        return true;
    }
    // Remembered only once accepted, because a tab that goes to the next line is resolved again
    // there.
    if (r == grAccepted && stop.Alignment != kTabLeft && !noStop) {
        tab_.active = true;
        tab_.index = line_.CharCount - 1;
        tab_.distance = stopX - x;
        tab_.align = stop.Alignment;
    }
    return false;
}

// Works in twips up to the final call. Rules and page-sized objects get their size from the line,
// other objects keep the size they were measured at.
bool TBreaker::Object(THandle shape)
{
    EnsureFont(false);
    const TInlineObjectInfo info = MeasureInlineShape(shape);
    int32_t w = info.Width, h = info.Height;
    uint32_t kind = 0;
    if (info.IsRule) {
        kind |= gkRule;
        if (!measure_.MeasuringPass()) {
            // The room from the line's own start to its right limit, so an indent shortens the
            // rule.
            const int32_t free = std::max(line_.RightLimit - measure_.ToTwips(line_.Positions[0]), 0);
            // From 10 to 1000 the setting is a share in thousandths: 500 of a free width of 9000
            // gives 4500.
            if (info.RuleWidthPermille >= 10 && info.RuleWidthPermille <= 1000)
                w = int32_t(int64_t(free) * info.RuleWidthPermille / 1000);
            else {
                w = info.RuleWidth;
                // A fixed width below one hundredth of the free width counts as full width: 80
                // against 9000 gives 9000. A wider rule than the line allows is cut to it.
                if (int64_t(w) * 100 < free)
                    w = free;
                w = std::min(w, free);
            }
            // A height outside 2 to 31680 falls back to 30. The line gets 100 twips more than the
            // rule itself, so the fallback takes 130.
            h = (info.RuleHeight >= 2 && info.RuleHeight <= 31680 ? info.RuleHeight : 30) + 100;
        }
    } else if (info.PageSized && w > 0 && h > 0) {
        kind |= gkPageObject;
        const int32_t available = PageSizedObjectHeight(doc_, par_.GetIndex());
        // The smaller percentage wins, so both sides fit and the proportions hold. An object of
        // 12000 by 8000 with 9000 across and 12000 down gets 75 and 150, so it is scaled by 75 to
        // 9000 by 6000.
        const int64_t sx = int64_t(line_.RightLimit) * 100 / w;
        const int64_t sy = int64_t(available) * 100 / h;
        const int64_t scale = std::max<int64_t>(0, std::min(sx, sy));
        w = int32_t(w * scale / 100);
        h = int32_t(h * scale / 100);
        line_.Flags |= lfPageSizedObject;
        // The painter draws the object at the scale it was given here.
        if (TShape* s = ShapeOfHandle(TShapeHandle(shape)); s && s->Props.FitToPage)
            s->Props.FitScale = int32_t(std::min<int64_t>(scale, 0x7FFFFFFF));
    }
    // Limited to 32767 because the line keeps its ascent in 16 bits.
    const int32_t height = std::min(measure_.ToLayout(h), 32767);
    // A picture reports the font's ascent for spacing, so multiple line spacing does not multiply
    // the picture's height.
    const int32_t spacing = info.IsRule ? height : measure_.FontAscent;
    const TGlyphResult r = AddGlyph(scObject, measure_.ToLayout(w), height, spacing, 0, kind);
    if (r == grAccepted && info.IsRule)
        line_.Flags |= lfRule;
    if (r == grLineDone) {
        ApplyPendingTab();
        CloseLine();
        return true;
    }
    return false;
}

// The one place that decides whether a glyph joins the line. Nothing is added until the fit is
// settled: the glyph is accepted, or the line ends before it, is cut back to an opportunity, or is
// rewound for hyphenation. kern_ must be set by the caller or be 0.
TGlyphResult TBreaker::AddGlyph(
    char16_t ch, int32_t width, int32_t ascent, int32_t spacingAscent, int32_t descent, uint32_t kind)
{
    const int32_t pos = Pos();
    const int32_t x = line_.EndX();
    bool hyphenPoint = false;
    int32_t reserve = 0;
    if ((breakFlags_ & bfRetry) && ch != scOptionalHyphen) {
        // k counts the word's characters up to and including this one. For a word starting at 100
        // with a point at 3, position 102 gives k = 3 and becomes a break point, which fits only
        // if a hyphen fits after it.
        int32_t k = pos + 1 - hyphWordStart_;
        for (int32_t i = hyphWordStart_; i <= pos; ++i)
            if (CharAt(i) == scOptionalHyphen)
                --k;
        if (std::find(hyphPoints_.begin(), hyphPoints_.end(), k) != hyphPoints_.end()) {
            hyphenPoint = true;
            reserve = HyphenWidth();
        }
    }
    const bool whitespace = IsWhitespaceChar(ch);
    const bool breaking = whitespace && !IsNoBreakSpaceChar(ch);
    // Spaces and tabs do not raise the line, so a trailing space in a large font leaves its height
    // alone.
    if (whitespace)
        ascent = spacingAscent = descent = 0;
    const int32_t raise = measure_.Cur[csVertOffset];
    if (raise != 0 && raise != kUnset32 && !(line_.Flags & lfDropCap) && !ExactSpacing() && !whitespace) {
        // The offset times 20 is in twips, so an offset of 3 adds 60 twips to the ascent and takes
        // them from the descent. Neither goes below 0.
        const int32_t shift = measure_.ToLayout(raise * 20);
        ascent = std::max(ascent + shift, 0);
        descent = std::max(descent - shift, 0);
    }
    const int32_t before = line_.CharCount;
    // A rule stands alone: it does not follow other characters, and no glyph follows it. End marks
    // bypass this test and may share its line.
    if (before > 0 && ((line_.Flags & lfRule) || (kind & gkRule)))
        return EndBefore();
    // A measuring pass has no width limit, so there every glyph fits.
    bool fits = measure_.MeasuringPass();
    if (!fits) {
        // The test covers the kerning and, at a hyphenation point, the hyphen that would follow.
        // It compares twips, the unit of RightLimit.
        const int32_t end = x + kern_ + std::max(width, 0) + reserve;
        fits = measure_.ToTwips(end) <= line_.RightLimit;
        if (fits && wrap_)
            fits = FitLineInBand(
                &end, std::max<int32_t>(line_.Ascent, ascent), std::max<int32_t>(line_.Descent, descent));
    }
    if (fits) {
        if (((kind & gkPageObject) && before > 0) || (breakFlags_ & bfPageObject))
            return EndBefore();
    } else if (ch == scTab) {
        // One tab may hang past the limit. If a space or tab already hangs there, this tab begins
        // the next line.
        if (breakFlags_ & bfWsOverflow)
            return EndBefore();
        breakFlags_ |= bfWsOverflow;
    } else if (breaking) {
        // Any number of spaces may hang, so the next line does not begin with the spaces between
        // two words.
        breakFlags_ |= bfWsOverflow;
    } else if (before == 0 && !wrap_) {
        breakFlags_ |= bfForced;
    } else if (breakFlags_ & bfPieceMoved) {
        // The obstacle has moved the row's X, so this piece ends at its last opportunity, or takes
        // nothing if it has none, and the row goes on from the new X.
        return haveOpp_ ? CutBack() : TakeNothing();
    } else if (!haveOpp_ && !(breakFlags_ & bfWsOverflow) && PieceNarrowedFromLeft()) {
        // A word that does not fit in what a floating object leaves of the row moves whole to the next
        // row, where there is more room; only a full-width row splits a word too long for it.
        if (!(line_.Flags & lfRule) && TryHyphenation(pos)) {
            Restore(start_, true);
            return grRestart;
        }
        return TakeNothing();
    } else if ((breakFlags_ & (bfWsOverflow | bfForced)) || !haveOpp_) {
        // Either whitespace already hangs over the edge, and the line ends right here, or the line
        // is one unbroken word, which is hyphenated if possible and otherwise split before this
        // glyph.
        if (!haveOpp_ && !(line_.Flags & lfRule) && TryHyphenation(pos)) {
            Restore(start_, true);
            return grRestart;
        }
        return EndBefore();
    } else {
        // The usual case: hyphenate the word that does not fit, else move it whole to the next
        // line.
        if (TryHyphenation(pos)) {
            Restore(opp_, false);
            return grRestart;
        }
        return CutBack();
    }
    // Accepted.
    if (kind & gkPageObject)
        breakFlags_ |= bfPageObject;
    // Kerning moves the boundary between the two glyphs, which is the previous glyph's right edge.
    if (kern_ != 0 && before > 0)
        line_.Positions.back() += kern_;
    kern_ = 0;
    // An optional hyphen inside a line is invisible; AddTrailingHyphen gives it width when the
    // line ends with it.
    const int32_t advance = (width < 0 || ch == scOptionalHyphen) ? 0 : width;
    line_.Positions.push_back(line_.EndX() + advance);
    ++line_.CharCount;
    const int32_t oldAscent = line_.Ascent, oldDescent = line_.Descent;
    // The first glyph sets the metrics and later ones can only raise them. A continuing piece
    // keeps what it took over from the piece before.
    if (before == 0 && !(wrap_ && !(line_.Flags & lfFirstPiece))) {
        line_.Ascent = Clamp16(ascent);
        line_.SpacingAscent = Clamp16(spacingAscent);
        line_.Descent = Clamp16(descent);
    } else {
        line_.Ascent = Clamp16(std::max<int32_t>(line_.Ascent, ascent));
        line_.SpacingAscent = Clamp16(std::max<int32_t>(line_.SpacingAscent, spacingAscent));
        line_.Descent = Clamp16(std::max<int32_t>(line_.Descent, descent));
    }
    if (line_.Ascent != oldAscent || line_.Descent != oldDescent)
        breakFlags_ |= bfMetricsChanged;
    // Break opportunities after the glyph.
    bool opportunity = hyphenPoint || breaking;
    if (!opportunity && ch == scOptionalHyphen && InteractiveLine()) {
        // The word's own optional hyphens are offered again: one breaks the line only right after
        // another opportunity.
        opportunity = haveOpp_ && opp_.chars == before;
    } else if (!opportunity && IsHyphenChar(ch) && ch != scNoBreakHyphen) {
        // No break after a hyphen that directly follows a space, as in the minus of -5, nor before
        // closing punctuation, which would otherwise begin the next line.
        const bool afterSpace = haveOpp_ && opp_.chars == before && opp_.whitespace;
        opportunity = !LineBreakerIsClosePunctuation(CharAt(pos + 1)) && !afterSpace;
    }
    // Ideographic text has no spaces, so the line may break after each ideograph.
    if (!opportunity && ch >= 0x2E80 && IsCjkIdeograph(ch))
        opportunity = true;
    if (opportunity) {
        // The new snapshot replaces the old one. The format saved for the old one no longer
        // applies, so the next format change saves again.
        opp_ = Snapshot();
        opp_.whitespace = breaking;
        opp_.hyphenPoint = hyphenPoint;
        haveOpp_ = true;
        breakFlags_ &= uint16_t(~bfFormatSaved);
    }
    return grAccepted;
}

TGlyphResult TBreaker::TakeNothing()
{
    Restore(start_, true);
    cursor_.Offset = size_t(line_.ContentOffset);
    return grLineDone;
}

// True when another piece precedes this one in the row, or when the first piece starts to the
// right of the paragraph's own indent.
bool TBreaker::PieceNarrowedFromLeft() const
{
    if (!wrap_ || wrap_->Pieces.empty() || !(line_.Flags & lfWrapPiece))
        return false;
    if (!(line_.Flags & lfFirstPiece))
        return true;
    return wrap_->Pieces.back().left > measure_.ToTwips(LineIndentAt(par_, line_.FirstChar));
}

// Keeps all that was accepted and moves the cursor back to the glyph, so that the next line reads
// it first.
TGlyphResult TBreaker::EndBefore()
{
    line_.ContentLength = int32_t(itemStart_ - size_t(line_.ContentOffset));
    cursor_.Offset = itemStart_;
    kern_ = 0;
    return grLineDone;
}

// Rewinds the line, the measuring format and the cursor together; they must agree, or the text
// read again would be measured in the wrong format.
void TBreaker::Restore(const TOpportunity& o, bool toStart)
{
    line_.CharCount = o.chars;
    // One more position than characters, because position 0 is the line's start.
    line_.Positions.resize(size_t(o.chars) + 1);
    line_.ContentLength = o.contentLength;
    line_.FootnoteRef = o.footnote;
    line_.EndnoteRef = o.endnote;
    line_.Ascent = Clamp16(o.ascent);
    line_.SpacingAscent = Clamp16(o.spacingAscent);
    line_.Descent = Clamp16(o.descent);
    tab_ = o.tab;
    kern_ = 0;
    if (toStart) {
        measure_.Cur = startFormat_;
        formatFont_ = startFormat_[csFont];
        measure_.FontDirty = true;
        haveOpp_ = false;
    } else if (breakFlags_ & bfFormatSaved) {
        // Without a saved format no format code has come since the opportunity, and the current
        // format still holds there.
        measure_.Cur = oppFormat_;
        formatFont_ = oppFormat_[csFont];
        measure_.FontDirty = true;
    }
    // bfRetry stays set, which keeps a line from being rewound for hyphenation again and again.
    breakFlags_ &= uint16_t(~(bfFormatSaved | bfWsOverflow));
    cursor_.Offset = size_t(line_.ContentOffset) + size_t(o.contentLength);
}

TGlyphResult TBreaker::CutBack()
{
    // The flag has to be set before AddTrailingHyphen runs, since that decides by it whether the
    // line needs room for a hyphen.
    Restore(opp_, false);
    if (opp_.hyphenPoint)
        line_.Flags |= lfHyphenated;
    AddTrailingHyphen();
    return grLineDone;
}

void TBreaker::AddTrailingHyphen()
{
    if (line_.CharCount <= 0)
        return;
    // A line cut at a hyphenation point ends with a letter, and the hyphen the painter draws after
    // it needs room of its own: the line's end moves past it, as the fit test reserved it. Without
    // that room the hyphen lands on the letter and alignment leaves it out of the line's width.
    if (line_.Flags & lfHyphenated) {
        line_.Positions.back() += HyphenWidth();
        return;
    }
    // Two equal last positions show that the optional hyphen has no width yet, so the width is not
    // added twice.
    if (CharAt(line_.FirstChar + line_.CharCount - 1) == scOptionalHyphen
        && line_.Positions.back() == line_.Positions[line_.Positions.size() - 2])
        line_.Positions.back() += HyphenWidth();
}

// True for the one line on which the user is being asked to choose a hyphenation point.
bool TBreaker::InteractiveLine() const
{
    const TManualHyphenation& manual = ManualHyphenation();
    return manual.Par == &par_ && manual.Line == line_.Index;
}

void TBreaker::RecordManualWord(int32_t start, int32_t end, int32_t pos)
{
    TManualHyphenation& record = ManualHyphenation();
    std::u16string word;
    int32_t fit = 0;
    // Counts how many of the word's characters stand before the overflow, leaving out optional
    // hyphens, so that the count matches the word handed to the hyphenator.
    for (int32_t i = start; i < end; ++i) {
        const char16_t c = CharAt(i);
        if (c == scOptionalHyphen)
            continue;
        word += c;
        if (i < pos)
            ++fit;
    }
    // Only a word of more than 3 characters that reaches into the line by more than one.
    if (word.size() <= 3 || fit <= 1)
        return;
    const int32_t language = WordLanguage();
    record.Found = true;
    record.WordStart = start;
    record.WordLength = end - start;
    record.Language = language;
    record.FitChars = fit;
    record.Points.clear();
    if (language != 1024 && word.size() <= 48) {
        IHyphenator& hyphenator = EngineService<IHyphenator>();
        if (hyphenator.HasData(language))
            record.Points = hyphenator.Hyphenate(word, language);
    }
    record.Word = std::move(word);
}

// pos is the character that did not fit. On true the points and flags are set but the line is
// unchanged, so the caller must call Restore and report a restart.
bool TBreaker::TryHyphenation(int32_t pos)
{
    if (breakFlags_ & bfRetry)
        return false;
    const bool interactive = InteractiveLine();
    if (par_.Format.Get(ppNoHyphenation) == 1 || (!doc_.AutoHyphenation && !interactive))
        return false;
    // Counts the hyphenated lines directly above. With a limit of 2 and both previous lines
    // hyphenated, this one is not.
    if (doc_.ConsecutiveHyphenLimit > 0) {
        int32_t run = 0;
        for (int32_t i = line_.Index - 1; i >= 0 && (par_.Lines[size_t(i)]->Flags & lfHyphenated); --i)
            ++run;
        if (run >= doc_.ConsecutiveHyphenLimit)
            return false;
    }
    // The search does not go back beyond the last opportunity, because text before it stays on the
    // line anyway.
    const int32_t lineStart = haveOpp_ ? line_.FirstChar + opp_.chars : line_.FirstChar;
    // In French and Italian an apostrophe separates two words, so only the part on one side of it
    // is hyphenated; elsewhere it belongs to the word.
    const int32_t lang = PrimaryLanguage(WordLanguage());
    const bool apostropheSeparates = lang == plFrench || lang == plItalian;
    auto isWordChar = [&](char16_t c) {
        if (c < 32 && c != scOptionalHyphen)
            return false;
        if (apostropheSeparates && (c == u'\'' || c == 0x2019))
            return false;
        return c == scOptionalHyphen || !IsDelimiterChar(c) || c == u'\'' || c == 0x2019;
    };
    if (!GapExceedsZone())
        return false;
    int32_t start = pos;
    while (start > lineStart && isWordChar(CharAt(start - 1)))
        --start;
    // The word is followed past the line's end, because the hyphenator needs it whole to find the
    // right points.
    int32_t end = pos;
    while (end < par_.CharCount && isWordChar(CharAt(end)))
        ++end;
    if (interactive) {
        // The user picks the point: the line breaks as without hyphenation meanwhile.
        if (!ManualHyphenation().Found)
            RecordManualWord(start, end, pos);
        return false;
    }
    if (HyphenateWord(start, end))
        return true;
    // Delimiters before the word (after the last opportunity) are skipped and the word before tried.
    int32_t s = start;
    // Suppose abcd and two delimiters follow the last opportunity and pos is the second delimiter.
    // The first try sees an empty word; s then steps back over one delimiter and abcd is tried.
    while (s > lineStart && !isWordChar(CharAt(s - 1)) && CharAt(s - 1) >= 32)
        --s;
    if (s == start || s <= lineStart)
        return false;
    int32_t e = s;
    while (s > lineStart && isWordChar(CharAt(s - 1)))
        --s;
    return s < e && HyphenateWord(s, e);
}

// Asks the hyphenator for break points and, if there are any, arms the retry. AddGlyph then makes
// the points into opportunities while the word is read again.
bool TBreaker::HyphenateWord(int32_t start, int32_t end)
{
    std::u16string word;
    bool hasOptional = false;
    for (int32_t i = start; i < end; ++i) {
        const char16_t c = CharAt(i);
        if (c == scOptionalHyphen)
            hasOptional = true;
        else
            word += c;
    }
    // A word with an optional hyphen of its own is left to it.
    if (hasOptional || word.empty())
        return false;
    const int32_t language = WordLanguage();
    if (language == 1024 || word.size() > 48)
        return false;
    // English endings are adjusted for the lookup: dog's is looked up as dog, runnin' as running,
    // and another closing quote is dropped. Only the end changes, so points counted from the start
    // still match the text.
    if (PrimaryLanguage(language) == plEnglish && word.size() >= 2) {
        auto isQuote = [](char16_t c) { return QuoteCharSet().Contains(c); };
        const char16_t last = word.back();
        const char16_t beforeLast = word[word.size() - 2];
        if (isQuote(beforeLast) && (last == u's' || last == u'S'))
            word.resize(word.size() - 2);
        else if (isQuote(last) && (beforeLast == u'n' || beforeLast == u'N'))
            word.back() = u'g';
        else if (isQuote(last))
            word.pop_back();
    }
    if (!doc_.HyphenateCapitals) {
        // A word with no lower-case letter counts as capitals, so a word of digits alone is left
        // whole here too.
        bool allCaps = true;
        for (char16_t c : word)
            if (u_islower(c))
                allCaps = false;
        if (allCaps)
            return false;
    }
    IHyphenator& hyphenator = EngineService<IHyphenator>();
    if (!hyphenator.HasData(language))
        return false;
    std::vector<int32_t> points = hyphenator.Hyphenate(word, language);
    if (points.empty())
        return false;
    hyphPoints_ = std::move(points);
    hyphWordStart_ = start;
    breakFlags_ |= bfRetry | bfRetryStarted;
    return true;
}

// Widens the pending tab by moving everything behind it right. Runs before the next tab, a mark or
// a break and when the line ends, when the width of the tab's text is final.
void TBreaker::ApplyPendingTab()
{
    if (!tab_.active)
        return;
    tab_.active = false;
    const size_t after = size_t(tab_.index) + 1;
    if (after >= line_.Positions.size())
        return;
    const int32_t w = line_.EndX() - line_.Positions[after];
    int32_t shift = 0;
    switch (tab_.align) {
    // The middle of the text goes to the stop. With a distance of 1000 and text 600 wide the shift
    // is (2000 - 600) / 2 = 700, which puts the middle at 700 + 300 = 1000.
    case kTabCenter:
        if (w < 2 * tab_.distance)
            shift = (2 * tab_.distance - w) / 2;
        break;
    // The left edge of the first decimal character goes to the stop: with 250 before it and a
    // distance of 1000 the shift is 750. Text without one is aligned as at a right tab.
    case kTabDecimal: {
        const char16_t dec = LayoutOptions().DecimalChar;
        bool found = false;
        for (int32_t k = tab_.index + 1; k < line_.CharCount; ++k)
            if (CharAt(line_.FirstChar + k) == dec) {
                shift = tab_.distance - (line_.Positions[size_t(k)] - line_.Positions[after]);
                found = true;
                break;
            }
        if (found)
            break;
        [[fallthrough]];
    }
    default:
        // Right alignment: the text ends at the stop, so 600 of text at a distance of 1000 moves
        // by 400. Text wider than the distance stays put.
        if (w < tab_.distance)
            shift = tab_.distance - w;
        break;
    }
    if (shift > 0)
        for (size_t k = after; k < line_.Positions.size(); ++k)
            line_.Positions[k] += shift;
}

void TBreaker::CloseLine()
{
    // The line holds nothing that gives height, such as only spaces, hidden text or an end mark.
    // It takes the end mark's metrics if one was read, else those of the current font, so it does
    // not collapse to 0.
    if (line_.Ascent == 0 && line_.Descent == 0) {
        EnsureFont(false);
        line_.Ascent = Clamp16(emptyAscent_ >= 0 ? emptyAscent_ : measure_.FontAscent);
        line_.SpacingAscent = line_.Ascent;
        line_.Descent = Clamp16(emptyAscent_ >= 0 ? emptyDescent_ : measure_.FontDescent);
    } else if (wrap_ && line_.CharCount > 0) {
        // The piece is tested as far as its text reaches (the band beyond it stays free for the next
        // piece); when the row no longer fits where it stands, it is tried again lower down.
        const int32_t end = line_.EndX();
        if (!FitLineInBand(&end, line_.Ascent, line_.Descent))
            wrap_->X = wrap_->Right;
    }
}

// Tests whether the row's pieces, at the row's current height and with the last one reaching to x,
// stay clear of the obstacles. On failure it returns false and moves the row's X to where the next
// piece may start, or past the right edge when the row is finished.
bool TBreaker::FitLineInBand(const int32_t* x, int32_t ascent, int32_t descent)
{
    TWrapContext& w = *wrap_;
    breakFlags_ &= uint16_t(~bfPieceMoved);
    if (w.Pieces.empty())
        return true;
    const int32_t e = x ? measure_.ToTwips(*x) : w.Right;
    w.MinWidth = e - w.Pieces.back().left;
    if (e > w.Right && w.RowHeight > 0) {
        w.X = w.Right;
        return false;
    }
    // The row height is worked out again only after a change and does not shrink within the row.
    // It includes the space above the line and, at the paragraph's end, the bottom border.
    if ((breakFlags_ & bfMetricsChanged) || w.RowHeight == 0 || !x) {
        int32_t h = measure_.ToTwips(ascent + descent) + LineTopSpace(line_);
        if (line_.EndChar() >= par_.CharCount)
            h += BottomBorderSpace(par_);
        w.RowHeight = std::max(w.RowHeight, h);
        breakFlags_ &= uint16_t(~bfMetricsChanged);
    }
    // The pieces are changed in place for the test and put back from this copy if they meet an
    // obstacle.
    const std::vector<TRect> saved = w.Pieces;
    TRect& last = w.Pieces.back();
    last.right = std::max(last.right, std::min(e, w.Right));
    // A piece of no width would meet nothing in the test below, so it is made at least 1 twip
    // wide.
    if (last.right == last.left)
        ++last.right;
    // A glyph that makes the row taller does so for the earlier pieces too, so all of them are
    // tested again.
    for (TRect& p : w.Pieces)
        p.bottom = p.top + w.RowHeight;
    // The comparisons are strict, so rectangles that merely share an edge do not meet.
    auto meets = [](const TRect& a, const TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (size_t i = 0; i + 1 < w.Pieces.size(); ++i)
        for (const TRect& o : w.Obstacles)
            if (meets(w.Pieces[i], o)) {
                w.Pieces = saved;
                // An earlier, finished piece no longer fits the taller row. Moving right cannot
                // help, so X goes beyond any right edge to end the row.
                w.X = 0x7FFFFFFF;
                return false;
            }
    for (const TRect& o : w.Obstacles)
        if (meets(w.Pieces.back(), o)) {
            w.Pieces = saved;
            w.X = o.right;
            breakFlags_ |= bfPieceMoved;
            // Move a one-twip probe of the row's height right past every obstacle it meets.
            for (bool moved = true; moved;) {
                moved = false;
                const TRect probe { w.X, w.Y, w.X + 1, w.Y + std::max(w.RowHeight, 1) };
                for (const TRect& q : w.Obstacles)
                    if (meets(probe, q)) {
                        w.X = q.right;
                        moved = true;
                    }
            }
            return false;
        }
    return true;
}

} // namespace

// One record for the whole program: the hyphenation dialogue's line is found by paragraph and
// index, and TryHyphenation fills the word in once.
TManualHyphenation& ManualHyphenation()
{
    static TManualHyphenation record;
    return record;
}

// Leaves the cursor at the first item of the next line. A null wrap means an ordinary line, which
// takes at least one glyph even if it is too wide.
void BreakLine(TLine& line, TContentCursor& cursor, TParChars text, TWrapContext* wrap)
{
    TBreaker(line, cursor, text, wrap).Run();
}

// A section break does not count here. The second last character is checked for a page break that
// shares its line with the end mark.
bool LineEndsWithBreak(const TLine& line)
{
    if (!line.Par || line.CharCount == 0)
        return false;
    const TLineChars chars(line);
    const char16_t last = chars[line.CharCount - 1];
    return last == scColumnBreak || last == scLineBreak || last == scPageBreak
        || (line.CharCount > 1 && chars[line.CharCount - 2] == scPageBreak);
}

bool LineEndsWithPageOrColumnBreak(const TLine& line)
{
    if (!line.Par || line.CharCount == 0)
        return false;
    const TPar& p = *line.Par;
    const TLineChars chars(line);
    const char16_t last = chars[line.CharCount - 1];
    if (last == scColumnBreak || last == scPageBreak)
        return true;
    if (line.CharCount > 1 && chars[line.CharCount - 2] == scPageBreak)
        return true;
    // A section break counts only for break kinds 1 to 3; for other kinds, or when no section is
    // found, the answer is false.
    if (last == scSectionBreak)
        if (const TSection* s = SectionOfHandle(p.GetSectionBreak()))
            return s->SectionFormat.BreakKind >= 1 && s->SectionFormat.BreakKind <= 3;
    return false;
}

bool IsLoneBreakLine(const TLine& line)
{
    return line.CharCount == 1 && LineEndsWithPageOrColumnBreak(line);
}

} // namespace vel
