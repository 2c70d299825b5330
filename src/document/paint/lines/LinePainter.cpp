/*
 * Draws one laid-out line on a canvas or into the PDF sink, in the passes its caller asks for.
 * PaintLine drops lines that need no painting and hands the rest to a call object, which settles
 * once whether it draws for the screen or for output, a label or body text, dimmed or not.
 * Backgrounds come first, then the list label through a nested PaintLine, then a scan of the
 * content that cuts it into runs of one format. The scan also collects the underline segments, so
 * the over-text step must follow it. Horizontal places come from the layout's character positions,
 * which keeps text, selection and links aligned.
 */
#include "document/paint/lines/LinePainter.h"

#include "document/borders/BorderSet.h"
#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ProofingServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/ParGroups.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/lines/ZoomWidths.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/model/CharFormatTable.h"
#include "document/model/HiddenText.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/paint/decorations/LineMarks.h"
#include "document/paint/decorations/Underlines.h"
#include "document/paint/lines/CollapseButton.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/SelectionLayers.h"
#include "document/paint/view/TypingAnimation.h"
#include "document/pictures/Shape.h"
#include "document/text/SpellState.h"
#include "document/text/TextExtraction.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vel {

namespace {

// Mode flag set while the painter has the spellchecker refresh a line.

bool IsSpaceSetChar(char16_t c)
{
    // Zero-width characters (0x200B, 0xFEFF) belong to the set too: the painter draws each member
    // as a plain space, and the width comes from the layout's positions, not from the glyph.
    return c == 0x0B || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F
        || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

int32_t Zoom(const TDoc& doc)
{
    // A zoom that is zero or negative counts as 100, so scaled positions do not collapse to
    // nothing.
    return doc.Zoom > 0 ? doc.Zoom : 100;
}

// The line's top space as layout placed it. A label line borrows its owner's space only while it
// is painted, so the painting flag stays for it; other lines are asked without it.
int32_t TopSpace(const TLine& line)
{
    if (!line.Par || (line.Par->Flags & pfGenerated) || !(line.Flags & lfPainting))
        return LineTopSpace(line);
    // The flag is taken off only for the one question and put back before returning, because the
    // rest of the call still relies on it being set.
    TLine& l = const_cast<TLine&>(line);
    l.Flags &= ~uint32_t(lfPainting);
    const int32_t space = LineTopSpace(l);
    l.Flags |= lfPainting;
    return space;
}

bool On(int32_t v)
{
    // An unset property counts as off; any other value except zero counts as on, negative ones
    // included.
    return v != 0 && v != kUnset32;
}

// A list label is dimmed with its paragraph; the paragraph's call tells the label's call.
bool gLabelDimmed = false;

int ComparePlaces(int32_t parA, int32_t offA, int32_t parB, int32_t offB)
{
    // The paragraph decides first; offsets are compared only within the same paragraph.
    if (parA != parB)
        return parA < parB ? -1 : 1;
    return offA < offB ? -1 : offA > offB ? 1 : 0;
}

// Spotlight keeps its range bright; a line wholly before or after it is dimmed.
bool OutsideSpotlight(const TDoc& doc, int32_t index, int32_t first, int32_t end)
{
    if (!IsSpotlightActive(doc) || index < 0)
        return false;
    const TTextRange& r = DocPaintState(doc).SpotlightRange;
    // An empty range dims nothing, otherwise the whole document would go pale.
    if (r.Start.Par == r.End.Par && r.Start.Offset == r.End.Offset)
        return false;
    const bool lineBefore = ComparePlaces(index, end, r.Start.Par, r.Start.Offset) <= 0;
    const bool lineAfter = ComparePlaces(index, first, r.End.Par, r.End.Offset) >= 0;
    return lineBefore || lineAfter;
}

// The state of one PaintLine call.
class TLineCall {
public:
    // The line must have a paragraph whose document is a TDoc, as the cast's result is
    // dereferenced unchecked here; PaintLine tests this before it builds the object.
    TLineCall(TLine& line, TCanvas& canvas, int32_t x, int32_t y, uint8_t passes)
        : line_(line)
        , par_(*line.Par)
        , doc_(*dynamic_cast<TDoc*>(line.Par->Doc))
        , canvas_(canvas)
        , x_(x)
        , y_(y)
        , passes_(passes)
    {
        pdf_ = PdfSinkOf(doc_);
        device_ = IsDevicePainting(doc_);
        marks_ = FormattingMarksShown(doc_) && !doc_.PrintPreview;
        hiddenShown_ = HiddenTextShown(doc_) && !device_;
        // A generated paragraph is a list label. It skips selection, line numbers, field shading,
        // spelling marks and borders, which belong to the paragraph that owns it.
        label_ = (par_.Flags & pfGenerated) != 0;
        out_.Canvas = &canvas_;
        out_.Pdf = pdf_;
        out_.Device = device_;
        zoom_ = Zoom(doc_);
        // Paper and the PDF export show every paragraph at full strength.
        if (device_)
            dimmed_ = false;
        else if (label_)
            dimmed_ = gLabelDimmed;
        else {
            const int32_t index = par_.GetIndex();
            dimmed_ = (index >= 0 && IsParDimmed(doc_, index, PaintOptions().Dimming))
                || OutsideSpotlight(doc_, index, line_.FirstChar, line_.EndChar());
        }
        const int32_t shading = par_.Format.Get(ppShading);
        // Negative, unset and label shading all become the automatic colour, which the rest of the
        // class reads as "no shading".
        parShading_ = shading >= 0 && shading != kUnset32 && !label_ ? TColor(shading) : TColor(kAutoColor);
        // The text colour rule reads the shading under the text, which a dimmed line does not show.
        shading_ = dimmed_ ? TColor(kAutoColor) : parShading_;
    }

    void Run();

private:
    // Takes a character index within the line, not a paragraph offset; callers holding paragraph
    // offsets subtract the line's FirstChar first.
    int32_t CharX(int32_t n) const { return x_ + LineCharPixelX(line_, n); }
    int32_t Px(int32_t twips) const { return TwipsToPixels(doc_, twips); }
    bool Pass(uint8_t p) const { return (passes_ & p) != 0; }

    void Background();
    void ParagraphShading();
    void ListLabel();
    void CharBackgrounds();
    void SelectionRects();
    void LayerRects();
    void Scan();
    // An object run (a tab or a shape's place) draws no glyphs; a shape's place is still struck
    // through.
    void Flush(int32_t end, bool object = false, bool struck = false);
    void SelectFont();
    void SetTextColour();
    // How text colours are kept readable on the screen: 0 unchanged, 1 adjusted, 2 black or white
    // only; paper, the PDF export and the standard palette (print preview) show them unchanged.
    int ScreenContrastMode() const;
    void DrawText(int32_t first, int32_t end, const std::u16string& text, int32_t textTop);
    void DrawEffects(int32_t first, const std::u16string& text, int32_t textTop);
    // Selects the drawing font at the small-capitals size (or back at the run's own); answers the
    // selected font's ascent.
    int32_t SelectSmallCapsFont(bool reduced);
    void DrawPlain(
        int32_t first, const std::u16string& text, int32_t textTop, int32_t dx, int32_t dy, TColor c);
    void Tab(int32_t k, uint8_t data);
    void BreakLabel(int32_t k, char16_t c);
    void MarkGlyph(int32_t k, char16_t glyph);
    void OverText();
    void FieldShading();
    void SpellingMarks();
    void RefreshSpelling(int32_t first, int32_t end);
    void ParagraphPropertyMark();
    void LineNumber();
    void CollapseBox();
    void PdfOutlineAndLinks();
    void InlineShape(int32_t k, THandle handle);
    void MarkSign(int32_t k, const TField* mark, bool start);
    void CompositionSegment(int32_t first, int32_t end, int32_t baseline);
    // Formatting marks on a dimmed line take the dimmed text colour, so they do not stand out from
    // the pale text.
    TColor MarksColour() const { return dimmed_ ? colour_ : PaletteColor(2); }
    TColor BackgroundUnderText() const;
    bool LinkTargetOfMark(const TField& mark, TPdfLinkTarget& target);
    bool GoToLineOf(const TTextPos& pos, TPdfLinkTarget& target);
    TRect ParagraphFrame();
    void ParagraphBorders();

    TLine& line_;
    TPar& par_;
    TDoc& doc_;
    TCanvas& canvas_;
    int32_t x_;
    int32_t y_;
    uint8_t passes_;
    TPdfPaintSink* pdf_ = nullptr;
    TPaintOutput out_;
    bool device_ = false;
    bool marks_ = false;
    bool hiddenShown_ = false;
    bool label_ = false;
    int32_t zoom_ = 100;
    TColor shading_ = TColor(kAutoColor);
    TColor parShading_ = TColor(kAutoColor);
    bool dimmed_ = false;

    // Characters of this line only, indexed from 0 at the line's first character. The storage
    // belongs to a local of Run, so the pointer is good only while Run is working.
    const char16_t* text_ = nullptr;
    TCharFormat cur_ {};
    // Set whenever the format or the canvas font may have changed; SelectFont does nothing while
    // it is false. Code that selects another font on the canvas must set it, or the next run is
    // drawn in that font.
    bool fontDirty_ = true;
    // Metrics of the font the run is drawn in, which is reduced for raised and lowered text. The
    // full-size ones are kept apart in fullAscent_ and fullDescent_ for the underlines.
    int32_t fontAscent_ = 0;
    int32_t fontDescent_ = 0;
    // Added to the text top when drawing on the canvas. PDF runs are placed by their baseline and
    // do not use it.
    int32_t extraAscent_ = 0;
    // The size a PDF text run takes instead of the run's own (small capitals), 0 for none.
    int32_t pdfSize_ = 0;
    int32_t pdfAscent_ = 0; // the ascent of that size
    int32_t fullAscent_ = 0;
    int32_t fullDescent_ = 0;
    TColor colour_ = 0;
    // First character not drawn yet. Flush draws from here up to its argument and moves this on,
    // even when the run turns out to be empty or hidden.
    int32_t runStart_ = 0;
    int32_t k_ = 0;
    // Filled by Flush while the line is scanned and drawn together in OverText.
    std::vector<TUnderlineSegment> segments_;
    // Marks opened on this line and not yet closed, innermost last; an automatic note number looks
    // here for its note.
    std::vector<TField*> openMarks_;
    THandle symbolFont_ = kNilHandle;
    // The font that draws the current run in place of its format's, for characters that font lacks
    // (the fallback font line breaking measured them in); kNilHandle when the format's font draws it.
    THandle fallbackFont_ = kNilHandle;
};

// Order matters here: backgrounds lie under the text, and OverText needs the segments that Scan
// collects. The painting flag is set for the whole call and there is no early return, so it is
// cleared at the end.
void TLineCall::Run()
{
    // The line's own characters: the paragraph's whole text would cost the paragraph's length for
    // every line painted.
    const TLineChars chars(line_);
    text_ = chars.Data();
    BuildLines(line_);
    line_.Flags |= lfPainting;
    if (Pass(ppBackground))
        Background();
    if (LineShowsListLabel(line_))
        ListLabel();
    if (line_.LineNumber > 0 && Pass(ppText) && !label_)
        LineNumber();
    // Tied to the background pass, so a line painted in several calls, one pass each, writes its
    // outline entry and links once.
    if (pdf_ && !label_ && !(line_.Flags & lfDropCap) && Pass(ppBackground))
        PdfOutlineAndLinks();
    Scan();
    if (Pass(ppOverText))
        OverText();
    line_.Flags &= ~uint32_t(lfPainting);
}

// --- background

TRect TLineCall::ParagraphFrame()
{
    // Works out the rectangle for shading and borders: the box width less the indents, widened by
    // side borders, and without the outer spacing at the ends of a shading group.
    const TBox* box = line_.Box;
    const int32_t boxWidth = box ? box->InnerWidth() : 0;
    int32_t left = par_.Format.Get(ppLeftIndent);
    int32_t first = par_.Format.Get(ppFirstIndent);
    int32_t right = par_.Format.Get(ppRightIndent);
    left = left == kUnset32 ? 0 : left;
    right = right == kUnset32 ? 0 : right;
    // A hanging first line starts left of the indent and the frame takes it in: a left indent of
    // 720 with a first indent of -360 gives a frame from 360.
    if (first != kUnset32 && first < 0)
        left += first;
    int32_t borders = par_.Format.Get(ppBorders);
    if (borders > 0) {
        const TBorderSet& set = GetBorderSet(borders);
        // Borders stand outside the indents, so text keeps its place. With no indent, a border
        // extent of 15 and a spacing of 80 put the left edge at -95 twips; taking the same from
        // the right indent moves the right edge outwards.
        if (set.Sides[bsLeft].Style != kNoBorderStyle)
            left -= BorderSideExtent(set.Sides[bsLeft]) + set.Sides[bsLeft].Spacing;
        if (set.Sides[bsRight].Style != kNoBorderStyle)
            right -= BorderSideExtent(set.Sides[bsRight]) + set.Sides[bsRight].Spacing;
    }
    TRect r { x_ + Px(left), y_, x_ + Px(boxWidth - right), y_ + LinePixelHeight(line_) };
    const int32_t index = par_.GetIndex();
    const bool lastLine = !par_.Lines.empty() && par_.Lines.back() == &line_;
    // The last line's height includes the space after the paragraph. It is cut off only at the
    // last paragraph of the group, so the shading runs without a gap between paragraphs of one
    // group.
    if (lastLine && index >= 0) {
        int32_t g0, g1;
        GetShadingGroup(doc_, index, g0, g1);
        if (index == g1 && par_.SpaceAfter > 0)
            r.bottom -= Px(par_.SpaceAfter);
    }
    // The same rule for the space above: only the group's first paragraph leaves its top space
    // unshaded.
    if (line_.Index == 0 && index >= 0) {
        int32_t g0, g1;
        GetShadingGroup(doc_, index, g0, g1);
        if (index == g0)
            r.top += Px(TopSpace(line_));
    }
    return r;
}

void TLineCall::ParagraphShading()
{
    // The frame spans the whole box width, so for a line split around an obstacle the first piece
    // shades for all. A later piece filling it again would cover what the earlier pieces have
    // drawn.
    if (parShading_ == TColor(kAutoColor) || (line_.Flags & lfDropCap)
        || ((line_.Flags & lfWrapPiece) && !(line_.Flags & lfFirstPiece)))
        return;
    const bool pale = dimmed_ && !device_;
    out_.Fill(ParagraphFrame(), pale ? TColor(PaleColor(int32_t(parShading_))) : parShading_);
}

// Each fill covers the one before: paragraph shading lies lowest, then highlights, then field
// shading. Dimmed lines leave out highlights and field shading, and the selection and the small
// marks are for the screen and body text only.
void TLineCall::Background()
{
    ParagraphShading();
    if ((line_.Flags & lfHighlight) && !dimmed_)
        CharBackgrounds();
    if (!dimmed_)
        FieldShading();
    if (!device_ && !label_) {
        SelectionRects();
        ParagraphPropertyMark();
        CollapseBox();
    }
}

void TLineCall::ListLabel()
{
    TPar* label = par_.LabelPar();
    if (!label)
        return;
    // A label laid out by nobody yet is laid out on one line as wide as it needs.
    if (label->Lines.empty())
        FormatPar(*label, 0, kTabExpansionLimit);
    if (label->Lines.empty())
        return;
    // The label line borrows the owner's box, index and vertical metrics for the time of painting,
    // so both share one baseline and one height even when their fonts differ.
    TLine& l = *label->Lines.front();
    TLine saved = l;
    l.Box = line_.Box;
    l.BoxSlot = line_.BoxSlot;
    l.Index = line_.Index;
    l.Ascent = line_.Ascent;
    l.SpacingAscent = line_.SpacingAscent;
    l.Descent = line_.Descent;
    l.Height = line_.Height;
    // The label's right end meets the start of the text: with text at 48 pixels and a label 24
    // wide, the label is painted 24 pixels right of the line's x.
    const int32_t labelX = x_ + LineCharPixelX(line_, 0) - LineCharPixelX(l, l.CharCount);
    const bool savedDimmed = gLabelDimmed;
    // The nested call reads this to take over the owner's dimming, as it does not work out its
    // own. The former value is put back afterwards.
    gLabelDimmed = dimmed_;
    PaintLine(l, canvas_, labelX, y_, passes_);
    gLabelDimmed = savedDimmed;
    // Only the borrowed fields are restored; whatever else painting changed on the label line
    // stays.
    l.Box = saved.Box;
    l.BoxSlot = saved.BoxSlot;
    l.Index = saved.Index;
    l.Ascent = saved.Ascent;
    l.SpacingAscent = saved.SpacingAscent;
    l.Descent = saved.Descent;
    l.Height = saved.Height;
}

// Walks the line's content and fills one rectangle for each stretch of equal highlight. The colour
// in force at the line's start comes from its start format, because the code that set it may stand
// on an earlier line.
void TLineCall::CharBackgrounds()
{
    TCharFormat f;
    RestoreCharFormat(line_.StartFormat, f);
    int32_t colour = f[csHighlight];
    int32_t k = 0, start = 0;
    // Draws the stretch from `start` up to `end`; empty stretches and automatic, unset or negative
    // colours draw nothing. The rectangle begins below the line's top space.
    auto fill = [&](int32_t end) {
        if (end > start && colour != kAutoColor && colour != kUnset32 && colour >= 0) {
            TRect r { CharX(start), y_ + Px(TopSpace(line_)), CharX(end), y_ + LinePixelHeight(line_) };
            out_.Fill(r, TColor(colour));
        }
    };
    TContentReader reader(
        par_.Content.Data(), size_t(line_.ContentOffset + line_.ContentLength), size_t(line_.ContentOffset));
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == csHighlight) {
            // The stretch so far is filled in the old colour before the new one is taken.
            // Highlight codes at characters 3 and 7 give the stretches 0-3, 3-7 and 7 to the end.
            fill(k);
            colour = int32_t(item.Entry.Value);
            start = k;
        } else if (!item.IsCode || IsCharacterCode(item.Entry.Code))
            ++k;
    }
    fill(std::min(k, line_.CharCount));
}

} // namespace

// True when the selection is a single range over exactly one character of this line and that
// character is an object. `at`, if given, receives its index within the line and is left alone
// when the answer is false.
bool LineHoldsSelectedShape(const TDoc& doc, const TLine& line, int32_t* at)
{
    const TCompoundFragment* sel = doc.Selection.get();
    if (!sel || sel->Count() != 1)
        return false;
    const TTextRange& r = (*sel)[0];
    const int32_t index = line.Par->GetIndex();
    if (r.Start.Par != index || r.End.Par != index || r.End.Offset != r.Start.Offset + 1
        || r.Start.Offset < line.FirstChar || r.Start.Offset >= line.EndChar()
        || TLineChars(line).At(r.Start.Offset) != scObject)
        return false;
    if (at)
        *at = r.Start.Offset - line.FirstChar;
    return true;
}

namespace {

void TLineCall::SelectionRects()
{
    // Layer 0 is the selection itself; a selected inline shape shows its handles instead.
    for (int layer = 0; layer < kHighlightLayerCount; ++layer) {
        // Layers that have nothing to show are passed over before any swap takes place.
        if (!BeginSelectionLayer(doc_, layer))
            continue;
        if (layer == 0 && LineHoldsSelectedShape(doc_, line_))
            continue;
        // Puts the layer's ranges where the document's selection is, so LayerRects can treat all
        // layers alike. The second call swaps them back; leaving the loop body between the two
        // would leave the document with the wrong selection.
        if (layer > 0)
            SwapSelectionLayer(doc_, layer);
        LayerRects();
        if (layer > 0)
            SwapSelectionLayer(doc_, layer);
    }
}

// Adds a highlight rectangle for each part of the current selection that falls on this line.
// Ranges may reach over many paragraphs and are cut to the line here.
void TLineCall::LayerRects()
{
    const TCompoundFragment* sel = doc_.Selection.get();
    if (!sel)
        return;
    const int32_t index = par_.GetIndex();
    const int32_t first = line_.FirstChar, end = line_.EndChar();
    const TRect clip = DocPaintState(doc_).SurfaceClip;
    for (int32_t i = 0; i < sel->Count(); ++i) {
        const TTextRange& r = (*sel)[i];
        if (r.Start.Par > index || r.End.Par < index)
            continue;
        if (r.Start.Par == r.End.Par && r.Start.Offset == r.End.Offset)
            continue;
        const int32_t a = std::max(first, r.Start.Par < index ? first : r.Start.Offset);
        const int32_t b = std::min(end, r.End.Par > index ? end : r.End.Offset);
        if (b <= a)
            continue;
        TRect rect { CharX(a - first), y_, CharX(b - first), y_ + LinePixelHeight(line_) };
        // At least two pixels wide, so a selected character with no width of its own still shows.
        rect.right = std::max(rect.right, rect.left + 2);
        AddHighlightRect(doc_, rect, clip);
    }
}

namespace {

// The grey fields are shaded with: light grey on a light page; on a dark page (the dark mode) a grey a
// step lighter than the page, on which the mode's light text stays readable.
TColor FieldShadingColour()
{
    const TColor page = PaletteColor(3);
    if (contrast::RelativeLuminance(page) >= 0.18)
        return 0xC0C0C0;
    // Moves a colour component a fifth of the way to 255: 30 becomes 30 + 225 / 5 = 75, while 255
    // stays as it is.
    const auto lift = [](uint8_t c) { return uint8_t(c + (255 - c) / 5); };
    return RGBColor(lift(ColorRed(page)), lift(ColorGreen(page)), lift(ColorBlue(page)));
}

} // namespace

// Fields of the line other than SYMBOL and HYPERLINK are shaded grey on the screen (by the
// field-shading setting: 0 never, 1 while formatting marks are shown, 2 always).
void TLineCall::FieldShading()
{
    if (doc_.Marks.empty() || label_ || device_ || !(line_.Flags & lfNew))
        return;
    const int32_t setting = GetConfigMan().View().fldShading;
    // Setting 2 shades except in print preview. Setting 1 follows the formatting marks, which are
    // already off there.
    if (!(setting == 2 && !doc_.PrintPreview) && !(setting == 1 && marks_))
        return;
    const int32_t index = par_.GetIndex();
    const int32_t first = line_.FirstChar, end = line_.EndChar();
    bool shaded = false;
    const TColor shading = FieldShadingColour();
    std::vector<TField*> marks;
    TDocPaintState& state = DocPaintState(doc_);
    // When the marks can be indexed, an index by paragraph is built on first use and kept in the
    // paint state, so the other lines do not walk all marks again. Otherwise the list holds every
    // mark and the paragraph test below sorts them out.
    if (state.MarksIndexable) {
        if (!state.PaintMarks)
            state.PaintMarks = std::make_unique<TMarksByParagraph>(doc_);
        state.PaintMarks->MarksOf(index, marks);
    } else {
        for (const auto& mark : doc_.Marks)
            if (mark)
                marks.push_back(mark.get());
    }
    for (const TField* mark : marks) {
        if (mark->Kind != uint8_t(mkField) || mark->FieldType == 57 || mark->FieldType == 88)
            continue;
        const TTextRange& r = mark->Range;
        if (r.Start.Par > index || r.End.Par < index)
            continue;
        const int32_t a = std::max(first, r.Start.Par < index ? first : r.Start.Offset);
        const int32_t b = std::min(end, r.End.Par > index ? end : r.End.Offset);
        if (b <= a)
            continue;
        out_.Fill({ CharX(a - first), y_, CharX(b - first), y_ + LinePixelHeight(line_) }, shading);
        shaded = true;
    }
    // Lines without fields are not searched again until a field is shaded on them.
    if (!shaded)
        line_.Flags &= ~uint32_t(lfNew);
}

// Fills in a target that shows the line holding a position. Without deferring, the line must be
// laid out and placed by now; if it is not, the answer is false and the caller writes no link.
bool TLineCall::GoToLineOf(const TTextPos& pos, TPdfLinkTarget& target)
{
    if (pdf_->DefersLinkTargets()) {
        // The target's line may be laid out later or be gone already: the export finds it at the end.
        target.Kind = TPdfLinkTarget::GoTo;
        target.AtPar = pos.Par;
        target.AtOffset = pos.Offset;
        // With the page position still open, Top holds just the shift of one line height upwards,
        // the same shift the direct way below takes off the line's top.
        target.Top = -LinePixelHeight(line_);
        return true;
    }
    const TPar* par = doc_.ParAt(pos.Par);
    if (!par || par->Lines.empty())
        return false;
    const int32_t n = LineOfOffset(*par, pos.Offset, 0, false);
    const TLine* line = par->Lines[size_t(n)];
    int32_t page = 0, top = 0;
    if (!line || !PlacedLineTop(*line, page, top))
        return false;
    target.Kind = TPdfLinkTarget::GoTo;
    target.Page = page;
    target.Top = top - LinePixelHeight(line_);
    return true;
}

// Finds where a mark leads when clicked in the PDF. Note marks lead to their partner, so reference
// and note text point at each other; fields lead somewhere only when their instruction asks for a
// link. False means no annotation.
bool TLineCall::LinkTargetOfMark(const TField& mark, TPdfLinkTarget& target)
{
    auto bookmarkStart = [&](const std::u16string& name, TTextPos& at) {
        const TField* bookmark = pdf_->MarksOf(doc_).Bookmark(name);
        if (bookmark)
            at = bookmark->Range.Start;
        return bookmark != nullptr;
    };
    if (mark.Kind == uint8_t(mkNoteReference) || mark.Kind == uint8_t(mkNoteNumber))
        return mark.Partner && GoToLineOf(mark.Partner->Range.Start, target);
    if (mark.Kind != uint8_t(mkField))
        return false;
    TTextPos at;
    switch (mark.FieldType) {
    case 37: {
        bool hyperlink = false, relative = false;
        std::u16string name;
        ParsePageRefInstruction(mark.Text, hyperlink, relative, name);
        return hyperlink && bookmarkStart(name, at) && GoToLineOf(at, target);
    }
    case 72: {
        bool hyperlink = false, noteFormat = false;
        std::u16string name;
        ParseNoteRefInstruction(mark.Text, hyperlink, noteFormat, name);
        if (!hyperlink)
            return false;
        const TField* note = mark.FindReferencedNote(doc_);
        return note && note->Partner && GoToLineOf(note->Partner->Range.Start, target);
    }
    case 88: {
        std::u16string address, location;
        ParseHyperlinkInstruction(mark.Text, address, location, nullptr);
        // An address takes precedence, with the location passed along beside it. A location
        // without an address is looked up as a bookmark of this document.
        if (!address.empty()) {
            target = HyperlinkTarget(address, location, doc_.FileName.parent_path());
            return true;
        }
        return !location.empty() && bookmarkStart(location, at) && GoToLineOf(at, target);
    }
    default:
        return false;
    }
}

// The outline entry of a heading's first line and the link annotations of the marks on the line.
void TLineCall::PdfOutlineAndLinks()
{
    const int32_t index = par_.GetIndex();
    const int32_t level = par_.Format.Get(ppOutlineLevel);
    const int32_t page = line_.Box && line_.Box->Page() ? line_.Box->Page()->PageIndex : 0;
    if (IsFirstContentLine(line_) && level >= 0 && level < 9) {
        const std::u16string title = GetParTextWithLabel(doc_, index);
        // An entry goes at most one level deeper than the one before: after an entry at level 0, a
        // heading of level 3 is entered at level 1, so the outline tree has no missing parents.
        pdf_->OutlineEntry(
            std::min(pdf_->LastOutlineLevel + 1, level), title, page, y_ - LinePixelHeight(line_));
    }
    const int32_t first = line_.FirstChar, end = line_.EndChar();
    // PDF pages measure in points, 72 to the inch, from the bottom up, hence the y values below
    // are taken from the page height. At 600 dots per inch a y of 600 lies 72 points below the
    // page's top.
    const double toPoints = 72.0 / std::max(1, canvas_.DpiX());
    const double pageHeight = canvas_.Height() * toPoints;
    std::vector<TField*> marks;
    pdf_->MarksOf(doc_).MarksOf(index, marks);
    for (const TField* mark : marks) {
        const TTextRange& r = mark->Range;
        if (r.Start.Par > index || r.End.Par < index)
            continue;
        const int32_t a = std::max(first, r.Start.Par < index ? first : r.Start.Offset);
        const int32_t b = std::min(end, r.End.Par > index ? end : r.End.Offset);
        // A note number's mark may enclose no characters. It is kept all the same, and its link
        // area is widened below to the one character at its place.
        const bool zeroWidthNumber = mark->Kind == uint8_t(mkNoteNumber) && a == b;
        if (b <= a && !zeroWidthNumber)
            continue;
        TPdfLinkAnnotation link;
        if (!LinkTargetOfMark(*mark, link.Target))
            continue; // a link whose target cannot be found writes no annotation
        const double left = CharX(a - first) * toPoints, right = CharX(std::max(b, a + 1) - first) * toPoints;
        const double top = pageHeight - y_ * toPoints;
        const double bottom = pageHeight - (y_ + LinePixelHeight(line_)) * toPoints;
        link.Rect = TPdfRect::FromEdges(left, right, bottom, top);
        pdf_->LinkAnnotation(link);
    }
}

// Stale spelling results of a line about to be drawn are brought up to date first, unless a check
// is running already. A header or footer paragraph is laid out afresh for every page, so its state
// is reset before.
void TLineCall::RefreshSpelling(int32_t first, int32_t end)
{
    IProofingService& proofing = EngineService<IProofingService>();
    const int32_t index = par_.GetIndex();
    if (!proofing.HasSpellchecker() || proofing.IsCheckRunning() || index < 0)
        return;
    if (line_.Box && line_.Box->Story == stHeadersFooters)
        ResetSpellState(par_);
    // The two flags pushed here are taken off together by the single PopFlags(2) after the check;
    // adding or removing a push means changing that count.
    doc_.PushFlagSet(TModeFlag::RepaintsDeferred);
    doc_.PushFlagSet(TModeFlag::SpellCheckFromPaint);
    proofing.CheckDocument(doc_, 2, { { index, first, 0, 0 }, { index, end, 0, 0 } });
    doc_.PopFlags(2);
    // A window paint refused while the check held the painting lock is not lost: the shell
    // re-arranges and repaints the document windows instead.
    TDocPaintState& state = DocPaintState(doc_);
    if (state.MissedPaint) {
        state.MissedPaint = false;
        EngineService<IDocShell>().SetStateMarker(22);
    }
}

// Misspelled words of a line whose spelling results are current get a wave written into the
// surface's pixels.
void TLineCall::SpellingMarks()
{
    // The wave goes straight into the pixel buffer and so bypasses the canvas transform; with any
    // transform but the identity it would land in the wrong place, and nothing is drawn.
    const TSpellingMarkOptions& o = SpellingMarkOptions();
    if (!o.Show || dimmed_ || doc_.PrintPreview || doc_.IsReadOnly() || !canvas_.Transform().IsIdentity())
        return;
    const int32_t first = line_.FirstChar, end = line_.EndChar();
    // The paragraph's content stays as it is while its line is drawn: its fingerprint is worked
    // out once for the questions below.
    const TSpellContentScope scope(par_);
    if (!IsSpellCheckCurrent(par_, first, end))
        RefreshSpelling(first, end);
    // The refresh may have declined, for instance while another check is running. Stale results
    // could mark the wrong characters, so the line then goes without waves.
    if (!IsSpellCheckCurrent(par_, first, end))
        return;
    bool extra = false;
    const std::vector<TMisspelling> words = GetMisspellings(par_, extra);
    if (words.empty())
        return;
    TPixelLock lock(canvas_);
    if (!lock.Locked())
        return;
    TPixelBuffer px = lock.Buffer();
    // Clipped to the buffer's own bounds as well as to the painted area, since the wave is written
    // as raw pixels.
    const TRect clip = DocPaintState(doc_).SurfaceClip.Intersect({ 0, 0, px.width, px.height });
    for (const TMisspelling& m : words) {
        // A word broken over two lines gets its part of the wave on each. For a word at 95-105 and
        // a line starting at 100, this line marks its first five characters.
        const int32_t a = std::max(first, m.Start), b = std::min(end, m.Start + m.Length);
        if (b <= a)
            continue;
        TSpellingWave w;
        w.Left = CharX(a - first);
        w.Right = CharX(b - first);
        w.LineX = x_;
        w.Baseline = (line_.Flags & lfDropCap) ? y_ + Px(TopSpace(line_)) + LinePixelHeight(line_) - 4
                                               : y_ + LineBaselineOffset(line_);
        w.Period = 4;
        w.Mark = o.Colour;
        w.Background = shading_ != TColor(kAutoColor) ? shading_ : PaletteColor(3);
        w.AntiAliasLevel = o.AntiAlias;
        lock.MarkChanged(WriteSpellingWave(px, clip, w));
    }
}

// A small square left of a paragraph's first line tells that it keeps with the next, keeps its
// lines together, starts a page or has no line numbers (screen only, with formatting marks).
void TLineCall::ParagraphPropertyMark()
{
    if (!marks_ || line_.Index != 0 || !(GetConfigMan().General().flagsDOn & 0x08))
        return;
    const TParFormat& f = par_.Format;
    auto set = [&](int prop) {
        const int32_t v = f.Get(prop);
        return v != kUnset32 && v > 0;
    };
    if (!set(ppKeepWithNext) && !set(ppKeepTogether) && !set(ppPageBreakBefore) && !set(ppNoLineNumbers))
        return;
    // Sixty twips, which is 4 pixels at 15 twips to the pixel, and at least one pixel at small
    // zooms.
    const int32_t side = std::max(1, Px(60));
    const int32_t inset = line_.Box ? line_.Box->PixelInset.left : 0;
    const int32_t boxX = x_ - inset;
    // Measured from the box's outer left edge: two sides left of the text, but no nearer to the
    // edge than 2 pixels or a third of the side. With a side of 4, an inset of 20 and text at 0
    // the offset is max(2, 1, 12) = 12.
    const int32_t left
        = boxX + std::max({ 2, side / 3, inset + std::min(0, LineCharPixelX(line_, 0)) - 2 * side });
    const int32_t textHeight = MulDiv(line_.Ascent + line_.Descent, zoom_, 1600);
    // Centred on the height of the text, not of the line, so spacing above does not pull the mark
    // upwards.
    const int32_t top = y_ + Px(TopSpace(line_)) + (textHeight - side) / 2;
    out_.Fill(
        TRect::FromBox(left, top, side, side), dimmed_ ? ContrastPaletteColor(0xC0C0C0) : PaletteColor(2));
}

// The plus or minus box beside a heading that can be collapsed (screen only).
void TLineCall::CollapseBox()
{
    int32_t offset = 0;
    if (!CollapseButtonLeft(doc_, line_, offset))
        return;
    // A collapsed heading always shows its box; an expanded one while the mouse is over it.
    const bool collapsed = par_.Format.Get(ppCollapsed) > 0;
    if (!collapsed && HoveredHeading(doc_) != par_.GetIndex())
        return;
    const int32_t size = kSmallMarkSize;
    const int32_t left = x_ + offset;
    const int32_t textHeight = MulDiv(line_.Ascent + line_.Descent, zoom_, 1600);
    const int32_t top = y_ + Px(TopSpace(line_)) + (textHeight - size) / 2;
    const TRect box = TRect::FromBox(left, top, size, size);
    const TColor red = ContrastPaletteColor(0x0000FF);
    // The page colour is filled in first so that shading or selection does not show through the
    // box; the bars and the frame then go on top.
    out_.Fill(box, PaletteColor(3));
    const int32_t mid = top + size / 2;
    out_.Fill({ left + 2, mid, left + size - 2, mid + 1 }, red);
    // The horizontal bar alone is the minus of an expanded heading; this upright bar turns it into
    // the plus of a collapsed one.
    if (collapsed)
        out_.Fill({ left + size / 2, top + 2, left + size / 2 + 1, top + size - 2 }, red);
    canvas_.FrameRect(box, TBrush::Solid(red));
}

// The line's number, ending the section's line-number distance left of the line box, in the format
// of the document's normal text; with a count-by value only its multiples are shown.
void TLineCall::LineNumber()
{
    TFontManager* fm = FontManager();
    if (!fm)
        return;
    const TSection* section = SectionOfPar(doc_, par_.GetIndex());
    const int32_t countBy = section ? section->PageSetup.LineNumberCountBy : 0;
    if (countBy > 1 && countBy != kUnset32 && line_.LineNumber % countBy != 0)
        return;
    const bool columns = line_.Box && line_.Box->Column != kNoColumn && line_.Box->Column > 0;
    // Lines in a box whose column is above 0 ask for the narrower spacing. Without a section the
    // distance is 180 twips for them and 360 for others.
    const int32_t distance
        = Px(section ? LineNumberDistanceOf(section->PageSetup, columns ? 2 : 1) : (columns ? 180 : 360));
    // The normal format is used only once it has a font; a missing size becomes 24 half-points,
    // that is 12 points.
    TCharFormat f = doc_.NormalCharFormat[csFont] != -1 ? doc_.NormalCharFormat : DefaultCharFormat();
    if (f[csSize] <= 0 || f[csSize] == kUnset32)
        f[csSize] = 24;
    const int32_t ppi = doc_.PixelsPerInchY;
    TSharedFont& font = fm->SelectSharedFont(f, -std::max(3, (f[csSize] * ppi + 72) / 144), true, &canvas_);
    const std::u16string number = Utf8ToUtf16(std::to_string(line_.LineNumber));
    std::vector<int32_t> advances;
    canvas_.MeasureText(number, advances);
    int32_t width = 0;
    for (int32_t a : advances)
        width += a;
    // Measured from the text column's left edge (the line box's content start).
    const int32_t right = x_ - distance;
    const int32_t baseline = y_ + LineBaselineOffset(line_);
    canvas_.SetTextColor(PaletteColor(0));
    // The PDF sink takes the baseline, while the canvas takes the top of the text and so needs the
    // ascent taken off.
    if (pdf_)
        pdf_->TextRun(right - width, baseline, f, number, advances);
    else
        canvas_.TextOut(right - width, baseline - font.Metrics.Ascent + font.ExtraAscent, number, advances);
    // The number's font is now on the canvas, so the text that follows must select its own again.
    fontDirty_ = true;
}

// --- text

void TLineCall::SelectFont()
{
    // Brings canvas and metrics into line with the current format, and only when something marked
    // the font as changed. Callers use it before reading fontAscent_ or fontDescent_. Without a
    // font manager the metrics keep their former values.
    if (!fontDirty_)
        return;
    fontDirty_ = false;
    TFontManager* fm = FontManager();
    int32_t size = cur_[csSize] > 0 ? cur_[csSize] : 24;
    const bool smallCaps = On(cur_[csSmallCaps]);
    const bool raised = cur_[csVertPos] == 1 || cur_[csVertPos] == 2;
    const int32_t ppi = doc_.PixelsPerInchY;
    // Turns half-points into a pixel height, rounded, with 3 as the smallest: 24 half-points at 96
    // pixels per inch give (2304 + 72) / 144 = 16, passed on as -16.
    auto height = [&](int32_t halfPoints) { return -std::max(3, (halfPoints * ppi + 72) / 144); };
    TCharFormat record = cur_;
    if (fallbackFont_ != kNilHandle)
        record.SetFont(fallbackFont_);
    if (symbolFont_ != kNilHandle)
        record.SetFont(symbolFont_);
    if (!fm)
        return;
    // The full-size font gives the line's vertical metrics; the drawing font may be reduced.
    TSharedFont& full = fm->SelectSharedFont(record, height(size), false, nullptr);
    fullAscent_ = full.Metrics.Ascent;
    fullDescent_ = full.Metrics.Descent;
    int32_t drawn = size;
    // Raised or lowered text is drawn at 65 percent. Small capitals take 80 percent of that, hence
    // 52: a size of 24 becomes 12 in place of 16.
    if (smallCaps && raised)
        drawn = MulDiv(size, 52, 100);
    else if (raised)
        drawn = MulDiv(size, 65, 100);
    TSharedFont& f = fm->SelectSharedFont(record, height(drawn), true, &canvas_);
    fontAscent_ = f.Metrics.Ascent;
    fontDescent_ = f.Metrics.Descent;
    extraAscent_ = f.ExtraAscent;
}

void TLineCall::SetTextColour()
{
    // The first rule that fits wins: dimming, then automatic text on paragraph shading, then the
    // user's contrast setting, then automatic text on a page colour, and last the format's own
    // colour. The result goes into both colour_ and the canvas, which must agree because
    // underlines and bars read colour_.
    int32_t c = cur_[csColor];
    const bool automatic = c == kAutoColor || c == kUnset32;
    if (dimmed_ && !device_)
        colour_ = ContrastPaletteColor(0xC0C0C0);
    else if (automatic && shading_ != TColor(kAutoColor))
        colour_ = contrast::EnsureContrastColor(0, shading_, 255) & 0xFFFFFFu;
    else if (const int mode = ScreenContrastMode(); mode != 0) {
        // The user's choice (Options, Colors): document colours stay readable on what is under them,
        // or become black or white only.
        const int32_t highlight = cur_[csHighlight];
        const bool underRun = highlight >= 0 && highlight != kAutoColor && highlight != kUnset32;
        // Automatic text on the plain page needs no adjusting, as the palette's text colour goes
        // with the palette's page colour.
        if (automatic && !underRun && doc_.PageColor < 0)
            colour_ = PaletteColor(0);
        else {
            // What is nearest under the run counts: its highlight, else the page colour, else the
            // palette's page colour.
            const TColor background = underRun ? TColor(highlight)
                : doc_.PageColor >= 0          ? TColor(doc_.PageColor)
                                               : PaletteColor(3);
            colour_ = contrast::EnsureContrastColor(automatic ? PaletteColor(0) : TColor(c) & 0xFFFFFFu,
                          background, mode == 2 ? 255 : 32)
                & 0xFFFFFFu;
        }
    } else if (automatic && doc_.PageColor >= 0) // automatic text stays readable on a dark page colour
        colour_ = contrast::EnsureContrastColor(0, doc_.PageColor, 255) & 0xFFFFFFu;
    else if (automatic)
        colour_ = PaletteColor(0);
    else
        colour_ = TColor(c) & 0xFFFFFFu;
    canvas_.SetTextColor(colour_);
}

int TLineCall::ScreenContrastMode() const
{
    if (device_ || pdf_)
        return 0;
    if (const TColorManager* colors = ColorManager(); !colors || colors->UsesStandardPalette())
        return 0;
    // A stored setting outside the known modes is pulled to the nearest one, so 7 acts as 2.
    return std::clamp(GetConfigMan().textContrastMode, 0, 2);
}

// A copy of the run drawn at an offset in a colour.
void TLineCall::DrawPlain(
    int32_t first, const std::u16string& text, int32_t textTop, int32_t dx, int32_t dy, TColor c)
{
    // Advances are differences of the laid-out pixel positions, not widths measured on the canvas,
    // so rounding cannot add up along the line. Positions 10, 17 and 25 give the advances 7 and 8.
    // This needs one text unit for each character of the line from `first` on.
    std::vector<int32_t> advances(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        advances[i] = CharX(first + int32_t(i) + 1) - CharX(first + int32_t(i));
    // The PDF writer takes the colour from the canvas as well: a shadow or outline copy has its own.
    canvas_.SetTextColor(c);
    if (pdf_) {
        TCharFormat f = cur_;
        if (fallbackFont_ != kNilHandle)
            f.SetFont(fallbackFont_);
        // Small capitals are a size of their own in the PDF, with the matching ascent used for the
        // baseline below.
        if (pdfSize_ > 0)
            f[csSize] = pdfSize_;
        pdf_->TextRun(
            CharX(first) + dx, textTop + (pdfSize_ > 0 ? pdfAscent_ : fontAscent_) + dy, f, text, advances);
        return;
    }
    canvas_.TextOut(CharX(first) + dx, textTop + extraAscent_ + dy, text, advances);
}

int32_t TLineCall::SelectSmallCapsFont(bool reduced)
{
    TFontManager* fm = FontManager();
    // Without fonts the run's own ascent is returned, so the caller's shift comes to zero.
    if (!fm)
        return fontAscent_;
    const int32_t size = cur_[csSize] > 0 ? cur_[csSize] : 24;
    // Small capitals take 80 percent of the run's size: 24 half-points become 19.
    const int32_t drawn = reduced ? MulDiv(size, 80, 100) : size;
    const int32_t ppi = doc_.PixelsPerInchY;
    TCharFormat record = cur_;
    if (fallbackFont_ != kNilHandle)
        record.SetFont(fallbackFont_);
    if (symbolFont_ != kNilHandle)
        record.SetFont(symbolFont_);
    TSharedFont& f = fm->SelectSharedFont(record, -std::max(3, (drawn * ppi + 72) / 144), true, &canvas_);
    extraAscent_ = f.ExtraAscent;
    // fontAscent_ is left at the full-size font on purpose of the caller, which compares it with
    // the ascent returned here; the PDF size and ascent are kept in fields of their own.
    pdfSize_ = reduced ? drawn : 0;
    pdfAscent_ = f.Metrics.Ascent;
    return f.Metrics.Ascent;
}

void TLineCall::DrawText(int32_t first, int32_t end, const std::u16string& raw, int32_t textTop)
{
    (void)end;
    const bool raised = cur_[csVertPos] == 1 || cur_[csVertPos] == 2;
    // Raised small capitals were already reduced by SelectFont, so here they are simply drawn as
    // capitals in one piece.
    if (!On(cur_[csSmallCaps]) || raised) {
        std::u16string text = raw;
        if (On(cur_[csAllCaps]) || On(cur_[csSmallCaps]))
            for (char16_t& ch : text)
                ch = char16_t(u_toupper(ch));
        DrawEffects(first, text, textTop);
        return;
    }
    // Small capitals: letters written in lower case are drawn as capitals of a smaller font, as line
    // breaking measured them, on the baseline of the full-size ones.
    const int32_t savedExtra = extraAscent_;
    size_t k = 0;
    while (k < raw.size()) {
        // The text is cut where lower case begins or ends. "Hello 5b" is drawn as "H" full size,
        // "ello" reduced, " 5" full size and "b" reduced.
        const bool reduced = u_islower(raw[k]);
        size_t j = k + 1;
        while (j < raw.size() && bool(u_islower(raw[j])) == reduced)
            ++j;
        std::u16string part = raw.substr(k, j - k);
        for (char16_t& ch : part)
            ch = char16_t(u_toupper(ch));
        if (reduced) {
            const int32_t ascent = SelectSmallCapsFont(true);
            // The smaller font has a smaller ascent, so its top moves down by the difference to
            // keep one baseline: ascents of 15 and 12 give 3 pixels.
            DrawEffects(first + int32_t(k), part, textTop + fontAscent_ - ascent);
            // Back to the full size at once. This also clears the PDF size, which would otherwise
            // stay in force for the runs that follow.
            SelectSmallCapsFont(false);
            extraAscent_ = savedExtra;
        } else
            DrawEffects(first + int32_t(k), part, textTop);
        k = j;
    }
}

// Builds shadow, outline, emboss and engrave out of shifted copies of the text. Later copies cover
// earlier ones, so the order of the calls makes the effect.
void TLineCall::DrawEffects(int32_t first, const std::u16string& text, int32_t textTop)
{
    const int32_t h = std::max(1, fontAscent_ + fontDescent_);
    if (On(cur_[csShadow])) {
        // The shadow falls 4 percent of the font height to the lower right, at least one pixel: a
        // height of 50 gives 2. An outline makes the text a pixel larger all round, so the shadow
        // moves out by one more.
        const int32_t s = std::max(1, h * 4 / 100) + (On(cur_[csOutline]) ? 1 : 0);
        DrawPlain(first, text, textTop, s, s, 0xC0C0C0);
    }
    if (On(cur_[csOutline])) {
        // Eight copies, one pixel off in each direction, form the contour; the copy in the page
        // colour then hollows out the middle.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    DrawPlain(first, text, textTop, dx, dy, colour_);
        DrawPlain(first, text, textTop, 0, 0, PaletteColor(3));
    } else if (On(cur_[csEmboss]) || On(cur_[csEngrave])) {
        // Embossed text is shifted to the upper left of its grey copy and engraved text to the
        // lower right, by 2 percent of the height: 100 gives 2 pixels.
        const int32_t s = std::max(1, h * 2 / 100) * (On(cur_[csEmboss]) ? -1 : 1);
        DrawPlain(first, text, textTop, 0, 0, 0x808080);
        DrawPlain(first, text, textTop, s, s, colour_);
    } else
        DrawPlain(first, text, textTop, 0, 0, colour_);
    // The copies changed the canvas colour, and later drawing expects the run's own there.
    canvas_.SetTextColor(colour_);
}

// Ends the current run at `end` and draws it with the format in force. It must be called before
// the format, the fallback font or the colour changes, as it reads them all as they stand.
void TLineCall::Flush(int32_t end, bool object, bool struck)
{
    const int32_t first = runStart_;
    runStart_ = end;
    if (end <= first)
        return;
    // Hidden text is drawn only where the layout gave it room and hidden text is shown; output never
    // shows it.
    if (IsHiddenKerningValue(cur_[csKerning]) && (!hiddenShown_ || CharX(first) == CharX(end)))
        return;
    SelectFont();
    // The vertical offset is in points, 20 twips each, and a positive value raises the text: 3
    // lifts it by 60 twips.
    const int32_t baseline
        = y_ + LineBaselineOffset(line_) - Px(On(cur_[csVertOffset]) ? cur_[csVertOffset] * 20 : 0);
    int32_t textTop = baseline - fontAscent_;
    // Dividing by 65 percent gets back the full-size ascent, so raised text lines up with the top
    // of normal text: an ascent of 13 puts the top 20 pixels above the baseline. Lowered text is
    // aligned in the same way with the full-size descent.
    if (cur_[csVertPos] == 1)
        textTop = baseline - fontAscent_ * 100 / 65;
    else if (cur_[csVertPos] == 2)
        textTop = baseline + fontDescent_ * 100 / 65 - (fontAscent_ + fontDescent_);

    // The paragraph mark on the paragraph's last line is never underlined or struck through.
    int32_t decoEnd = end;
    const bool lastLine = line_.EndChar() >= par_.CharCount;
    if (lastLine && !label_ && end == line_.CharCount && end > first) {
        char16_t c = text_[end - 1];
        if (c == scParEnd || c == scCellEnd || c == scRowEnd || c == scSectionBreak)
            --decoEnd;
    }
    // Recorded here and drawn later, so that neighbouring runs can be underlined together. A run
    // made up of the paragraph mark alone has nothing left to underline.
    if (On(cur_[csUnderline]) && decoEnd > first) {
        TUnderlineSegment s;
        s.First = first;
        s.End = decoEnd;
        s.Left = CharX(first);
        s.Right = CharX(decoEnd);
        s.Baseline = baseline;
        s.Ascent = int16_t(fullAscent_);
        s.Descent = int16_t(fullDescent_);
        s.Format = cur_;
        s.TextColor = colour_;
        segments_.push_back(s);
    }
    CompositionSegment(first, end, baseline);
    if (!object && Pass(ppText)) {
        // The character being animated is drawn as a space: the animation draws it over its place.
        int32_t animated = -1;
        if (!device_ && !label_)
            animated = TypingAnimationOffset(doc_, par_.GetIndex()) - line_.FirstChar;
        // Both the offset and the run are counted from the line's start. If the animated character
        // is not in this run, the index goes back to -1 so that the loop below blanks nothing.
        if (animated >= first && animated < end) {
            char16_t shown = text_[animated];
            if (On(cur_[csAllCaps]) || On(cur_[csSmallCaps]))
                shown = char16_t(u_toupper(shown));
            TCharFormat drawn = cur_;
            if (fallbackFont_ != kNilHandle)
                drawn.SetFont(fallbackFont_);
            if (symbolFont_ != kNilHandle)
                drawn.SetFont(symbolFont_);
            const TRect glyph = TRect::FromBox(
                CharX(animated), textTop, CharX(animated + 1) - CharX(animated), fontAscent_ + fontDescent_);
            RecordTypingAnimationChar(
                doc_, shown, drawn, colour_, CharX(animated), textTop + fontAscent_, glyph);
        } else
            animated = -1;
        std::u16string text;
        for (int32_t k = first; k < end; ++k) {
            // Each character gives exactly one unit, even one that is not drawn, because DrawPlain
            // pairs units with laid-out positions. Control characters become spaces.
            char16_t c = text_[k];
            if (c == scNoBreakSpace || IsSpaceSetChar(c))
                c = u' ';
            else if (c == scNoBreakHyphen || c == scOptionalHyphen)
                c = u'-';
            else if (c < 32 || k == animated)
                c = u' ';
            text += c;
        }
        DrawText(first, end, text, textTop);
        // The hyphen of a hyphenated line's end.
        if ((line_.Flags & lfHyphenated) && end == line_.CharCount) {
            std::vector<int32_t> w;
            canvas_.MeasureText(u"-", w);
            // The hyphen is set so that it ends where the line's last character ends, within the
            // width the layout gave the line.
            const int32_t hx = CharX(end) - (w.empty() ? 0 : w[0]);
            if (pdf_)
                pdf_->TextRun(hx, textTop + fontAscent_, cur_, u"-", w);
            else
                canvas_.TextOut(hx, textTop + extraAscent_, u"-");
        }
    }
    // Tabs come here as objects without the strike and get no bar, whereas the place of a shape is
    // struck through like text.
    if (Pass(ppOverText) && (!object || struck))
        for (const TRect& r : StrikeBars(cur_, CharX(first), CharX(decoEnd), textTop, fontAscent_))
            out_.Fill(r, colour_);
}

void TLineCall::Tab(int32_t k, uint8_t data)
{
    if (!Pass(ppBackground))
        return;
    const int32_t left = CharX(k), right = CharX(k + 1);
    // The byte holds the leader in its upper four bits and the alignment in the lower four: 0x21
    // is leader 2 with alignment 1.
    const int leader = data >> 4, alignment = data & 15;
    SelectFont();
    const int32_t baseline = y_ + LineBaselineOffset(line_);
    if (marks_ && !device_) {
        // The arrow runs a third of the ascent above the baseline, near the middle of the small
        // letters.
        const int32_t mid = baseline - fontAscent_ / 3;
        for (const TRect& r : TabArrowBars(left, right - left, mid, 1))
            out_.Fill(r, MarksColour());
    }
    const char16_t ch = LeaderChar(leader);
    if (!ch)
        return;
    std::vector<int32_t> w;
    canvas_.MeasureText(std::u16string(1, ch), w);
    const int32_t cw = w.empty() ? 0 : w[0];
    const TLeaderLayout layout = LayoutLeader(leader, right - left, cw, alignment == 1);
    if (layout.Count <= 0)
        return;
    std::u16string text(size_t(layout.Count), ch);
    std::vector<int32_t> advances(text.size(), cw);
    const TCharFormat saved = cur_;
    const int32_t top = baseline - fontAscent_;
    if (pdf_)
        pdf_->TextRun(left + layout.FirstOffset, baseline, cur_, text, advances);
    else if (ch == u'_') {
        // An underscore leader starts right at the tab's left edge and is clipped at its right
        // edge, so it forms a line as long as the tab. Other leaders are placed as whole
        // characters from the layout's first offset.
        const TRect clip { left, top, right, baseline + fontDescent_ };
        canvas_.TextOut(left, top + extraAscent_, text, advances, etoClipped, &clip);
    } else
        canvas_.TextOut(left + layout.FirstOffset, top + extraAscent_, text, advances);
    cur_ = saved;
}

void TLineCall::MarkGlyph(int32_t k, char16_t glyph)
{
    if (!Pass(ppText))
        return;
    SelectFont();
    const int32_t top = y_ + LineBaselineOffset(line_) - fontAscent_;
    canvas_.SetTextColor(MarksColour());
    canvas_.TextOut(CharX(k), top + extraAscent_, std::u16string(1, glyph));
    // Back to the run's colour, which the text after the sign expects to find on the canvas.
    canvas_.SetTextColor(colour_);
}

void TLineCall::BreakLabel(int32_t k, char16_t c)
{
    if (!Pass(ppBackground) || !marks_ || device_)
        return;
    // The kind stays 1 for page and column breaks and when the section of a section break is not
    // found.
    int kind = 1;
    if (c == scSectionBreak) {
        if (const auto section = par_.GetSectionBreak(); section != kNilHandle) {
            for (const auto& s : doc_.Sections)
                if (s->Handle() == section)
                    kind = s->SectionFormat.BreakKind;
        }
    }
    const std::u16string label = BreakLabelText(c, kind);
    const int32_t left = CharX(k);
    // A break may have little width of its own, so its line is drawn on to the right edge of the
    // box.
    const int32_t right = std::max(CharX(k + 1), x_ + (line_.Box ? Px(line_.Box->InnerWidth()) : 0));
    TFontDesc font;
    if (TFontManager* fm = FontManager()) {
        TCharFormat f = DefaultCharFormat();
        f[csSize] = 16;
        font = fm->MakeFontDesc(f, -std::max(3, (16 * doc_.PixelsPerInchY + 72) / 144));
    }
    // Font, pen and colours changed for the label are undone by the matching Restore below.
    canvas_.Save();
    canvas_.SelectFont(font);
    std::vector<int32_t> w;
    canvas_.MeasureText(label, w);
    int32_t width = 0;
    for (int32_t a : w)
        width += a;
    const TCanvasTextMetrics tm = canvas_.TextMetrics();
    const int32_t mid = y_ + LineBaselineOffset(line_) - fontAscent_ / 2;
    // Centred in the space, or starting at its left when the label is wider. From 0 to 400 with a
    // label 100 wide, the text starts at 150 and the lines run 0-148 and 252-400.
    const int32_t lx = left + std::max(0, (right - left - width) / 2);
    TPen pen = TPen::Solid(PaletteColor(2));
    pen.style = c == scPageBreak ? TPenStyle::Dot : TPenStyle::Dash;
    canvas_.SelectPen(pen);
    auto line = [&](int32_t a, int32_t b, int32_t yy) {
        if (b > a) {
            canvas_.MoveTo({ a, yy });
            canvas_.LineTo({ b, yy });
        }
    };
    line(left, lx - 2, mid);
    line(lx + width + 2, right, mid);
    // A section break is told from the others by a second line two pixels lower.
    if (c == scSectionBreak) {
        line(left, lx - 2, mid + 2);
        line(lx + width + 2, right, mid + 2);
    }
    canvas_.SetTextColor(PaletteColor(2));
    canvas_.SetBkMode(TBkMode::Transparent);
    canvas_.TextOut(lx, mid - tm.height / 2, label);
    canvas_.Restore();
    fontDirty_ = true;
}

// Reads the line's content once, keeping the format up to date from its codes and cutting a run
// wherever format, font or kind of character changes. k_ counts characters only, so it stays in
// step with the laid-out positions while format and marker codes pass by.
void TLineCall::Scan()
{
    RestoreCharFormat(line_.StartFormat, cur_);
    fontDirty_ = true;
    canvas_.SetBkMode(TBkMode::Transparent);
    canvas_.SetTextAlign(txaLeft | txaTop);
    SetTextColour();
    runStart_ = 0;
    k_ = 0;
    fallbackFont_ = kNilHandle;
    const size_t end = std::min(par_.Content.Size(), size_t(line_.ContentOffset + line_.ContentLength));
    TContentReader reader(par_.Content.Data(), end, size_t(line_.ContentOffset));
    TContentItem item;
    while (reader.Next(item) && k_ < line_.CharCount) {
        if (!item.IsCode) {
            const char16_t c = item.Unit;
            // Characters the format's font lacks are drawn in their own run, in the font line breaking
            // measured them in.
            if (const THandle fallback = par_.CharFont(line_.FirstChar + k_); fallback != fallbackFont_) {
                Flush(k_);
                fallbackFont_ = fallback;
                fontDirty_ = true;
            }
            // Special spaces end their run, with the space as its last character, so the text
            // after them starts again at its laid-out position.
            if (IsSpaceSetChar(c) && c != u' ') {
                Flush(k_ + 1);
                ++k_;
                continue;
            }
            ++k_;
            continue;
        }
        const TCodeEntry& e = item.Entry;
        if (IsAttributeCode(e.Code)) {
            // The characters before the code still have the old format, so they are drawn before
            // it changes.
            Flush(k_);
            cur_[e.Code] = int32_t(e.Value);
            if (e.Code == csFont || e.Code == csSize || e.Code == csBold || e.Code == csItalic
                || e.Code == csSmallCaps || e.Code == csAllCaps || e.Code == csVertPos || e.Code == csScale)
                fontDirty_ = true;
            // A highlight counts as well, because the contrast rule reads the background under the
            // run.
            if (e.Code == csColor || e.Code == csHighlight)
                SetTextColour();
            continue;
        }
        if (IsMarkerCode(e.Code)) {
            TField* mark = MarkOfHandle(e.Value);
            Flush(k_);
            if (mark && mark->Kind == uint8_t(mkField))
                SetTextColour();
            MarkSign(k_, mark, e.Code == pcMarkStart);
            if (e.Code == pcMarkStart) {
                // Pushed even when the handle gives no mark, so that each end code takes off the
                // entry of its own start.
                openMarks_.push_back(mark);
                if (mark && mark->Kind == uint8_t(mkField) && mark->FieldType == 57) {
                    // A SYMBOL field draws its result in the font its instruction names.
                    fontDirty_ = true;
                }
            } else if (!openMarks_.empty())
                openMarks_.pop_back();
            continue;
        }
        // A character code.
        const char16_t c = CharOfCode(e.Code, e.Value);
        const int32_t k = k_;
        if (const THandle fallback = par_.CharFont(line_.FirstChar + k); fallback != fallbackFont_) {
            Flush(k);
            fallbackFont_ = fallback;
            fontDirty_ = true;
        }
        switch (c) {
        case scParEnd:
        case scCellEnd:
        case scRowEnd:
            Flush(k);
            if (marks_)
                MarkGlyph(k, c == scParEnd ? u'\u00B6' : u'\u00A4');
            // The next run begins after the mark, so its character is not drawn a second time as
            // text.
            runStart_ = k + 1;
            break;
        case scSectionBreak:
        case scColumnBreak:
        case scPageBreak:
            Flush(k);
            BreakLabel(k, c);
            runStart_ = k + 1;
            break;
        case scLineBreak:
            Flush(k);
            if (marks_ && Pass(ppBackground)) {
                SelectFont();
                const int32_t top = y_ + LineBaselineOffset(line_) - fontAscent_;
                for (const TRect& r :
                    LineBreakMarkBars(CharX(k), top + std::max(0, (fontAscent_ - 7) / 2), 1))
                    out_.Fill(r, MarksColour());
            }
            runStart_ = k + 1;
            break;
        case scTab: {
            Flush(k);
            Tab(k, uint8_t(e.Value >> 8));
            // A tab is underlined like the text around it.
            runStart_ = k;
            Flush(k + 1, true);
            break;
        }
        case scObject:
            Flush(k);
            // The shape is drawn in the background pass; its place then runs as an object, so that
            // an underline or strikethrough covers it while no glyph is drawn.
            if (Pass(ppBackground)) {
                if (e.Code == pcShape)
                    InlineShape(k, THandle(e.Value));
                runStart_ = k;
                Flush(k + 1, true, true);
            }
            runStart_ = k + 1;
            break;
        case scOptionalHyphen:
            Flush(k);
            runStart_ = k + 1;
            // An optional hyphen shows only when the line breaks at it. Elsewhere it is skipped;
            // as the line's last character it is drawn as a run of its own, which Flush turns into
            // a hyphen.
            if (k + 1 == line_.CharCount) {
                runStart_ = k;
                Flush(k + 1);
            }
            break;
        case scAutoNoteNumber: {
            Flush(k);
            // Stands in when no note mark is open on this line or neither the mark nor its partner
            // has a number.
            std::u16string number = u"?";
            for (auto it = openMarks_.rbegin(); it != openMarks_.rend(); ++it) {
                TField* m = *it;
                if (m
                    && (m->Kind == uint8_t(mkNoteReference) || m->Kind == uint8_t(mkNoteNumber)
                        || m->Kind == uint8_t(mkNoteText))) {
                    // The number may be stored on one side of the pair only, so the partner is
                    // asked when the mark itself has none.
                    const TField* source = m->NoteNumberText.empty() && m->Partner ? m->Partner : m;
                    if (!source->NoteNumberText.empty())
                        number = source->NoteNumberText;
                    break;
                }
            }
            if (Pass(ppText)) {
                SelectFont();
                const int32_t baseline = y_ + LineBaselineOffset(line_);
                int32_t textTop
                    = cur_[csVertPos] == 1 ? baseline - fontAscent_ * 100 / 65 : baseline - fontAscent_;
                if (pdf_)
                    pdf_->TextRun(CharX(k), textTop + fontAscent_, cur_, number, {});
                else
                    canvas_.TextOut(CharX(k), textTop + extraAscent_, number);
            }
            runStart_ = k + 1;
            break;
        }
        default:
            // Any other character code is drawn as a run of one character.
            Flush(k);
            runStart_ = k;
            Flush(k + 1);
            break;
        }
        ++k_;
    }
    // Draws what is left after the last code. The count is held to the line's own characters.
    Flush(std::min(k_, line_.CharCount));
}

// The colour under the line's text for a picture: the paragraph's or the cell's shading.
TColor TLineCall::BackgroundUnderText() const
{
    // Paragraph shading lies above cell shading and so comes first. The true shading is used, not
    // the one that dimming blanks out for the text colour.
    if (parShading_ != TColor(kAutoColor))
        return parShading_;
    if (line_.Box) {
        const int32_t cell = CellShadingColor(*line_.Box, false);
        if (cell >= 0 && cell != int32_t(kAutoColor))
            return TColor(cell);
    }
    return TColor(kAutoColor);
}

// An inline picture or shape: its left at the character's x, its bottom on the (raised) baseline,
// at its scaled size. A picture bullet of a list label is drawn at the label's picture scale.
void TLineCall::InlineShape(int32_t k, THandle handle)
{
    TShape* shape = ShapeOfHandle(handle);
    if (!shape)
        return;
    TAutoListPar* bulletLabel = label_ ? AsLabelPar(par_) : nullptr;
    // A bullet without a size of its own is drawn at the shape's normal scale.
    if (bulletLabel && bulletLabel->BulletSize <= 0)
        bulletLabel = nullptr;
    // The scale is written into the shape itself, so no return may come between here and the reset
    // to 100 after painting.
    if (bulletLabel)
        shape->Props.ScaleX = shape->Props.ScaleY = bulletLabel->BulletSize;
    int32_t sx = 100, sy = 100;
    shape->GetScale(sx, sy);
    int32_t width = Px(MulDiv(shape->Props.NaturalWidth, sx, 100));
    const int32_t height = std::max(1, Px(MulDiv(shape->Props.NaturalHeight, sy, 100)));
    const int32_t laidOut = CharX(k + 1) - CharX(k);
    // Horizontal rules, and shapes whose width comes out as nothing, fill the width layout gave
    // the character.
    if (shape->IsHorizontalRule() || width <= 0)
        width = laidOut;
    SelectFont();
    const int32_t bottom
        = y_ + LineBaselineOffset(line_) - Px(On(cur_[csVertOffset]) ? cur_[csVertOffset] * 20 : 0);
    TPicturePaint request;
    request.canvas = &canvas_;
    request.rect = { CharX(k), bottom - height, CharX(k) + std::max(1, width), bottom };
    const TPage* page = line_.Box ? line_.Box->Page() : nullptr;
    // A header line is painted on many pages; while one is being edited, the shape shows as
    // selected only on the page where the editing takes place.
    const bool onEditedPage
        = !doc_.EditedHeaderFooter || (page && page->PageIndex == doc_.EditedHeaderFooterPage);
    int32_t selectedAt = -1;
    // Bit 1 tells the shape that it is selected, and bit 2 below that its line is dimmed.
    if (!device_ && onEditedPage && LineHoldsSelectedShape(doc_, line_, &selectedAt) && selectedAt == k)
        request.flags |= 1;
    if (dimmed_)
        request.flags |= 2;
    request.color = BackgroundUnderText();
    shape->Paint(request);
    if (bulletLabel)
        shape->Props.ScaleX = shape->Props.ScaleY = 100;
    // The shape draws on the same canvas, so the run's font is selected again afterwards.
    fontDirty_ = true;
}

// The signs of marks while formatting marks are shown: brackets around bookmarks and before index
// entries, and the red bar of a placeholder bookmark while multi-range overtyping shows them.
void TLineCall::MarkSign(int32_t k, const TField* mark, bool start)
{
    if (!mark || !Pass(ppBackground) || device_ || label_)
        return;
    const bool indexEntry = mark->Kind == uint8_t(mkField) && mark->FieldType == ftIndexEntry;
    const bool bookmark = mark->Kind == uint8_t(mkBookmark);
    if (!indexEntry && !bookmark)
        return;
    SelectFont();
    const int32_t textTop = y_ + LineBaselineOffset(line_) - fontAscent_;
    const int32_t textHeight = std::max(1, fontAscent_ + fontDescent_);
    const int32_t x = CharX(k);
    if (indexEntry) {
        // An index entry is one spot in the text and gets a single sign at its start; a bookmark
        // gets a bracket at either end.
        if (start && marks_)
            for (const TRect& r : MarkBracketBars(x, textTop, textHeight, true, true, 1, 1))
                out_.Fill(r, MarksColour());
        return;
    }
    // A placeholder never gets brackets, whether or not its bar is being shown, and so leaves the
    // method here.
    if (mark->MarkFlags & mfOvertypeHolder) {
        if (start && DocPaintState(doc_).ShowOvertypeHolders)
            out_.Fill({ x - 1, textTop, x + 1, textTop + textHeight }, ContrastPaletteColor(0x0000FF));
        return;
    }
    if (!(mark->MarkFlags & mfHiddenBookmark) && marks_)
        for (const TRect& r : MarkBracketBars(x, textTop, textHeight, start, false, 1, 1))
            out_.Fill(r, MarksColour());
}

// The part of a run that the input method's composition string covers gets a red dotted underline
// a little below the text's own.
void TLineCall::CompositionSegment(int32_t first, int32_t end, int32_t baseline)
{
    const TDocPaintState& state = DocPaintState(doc_);
    if (!state.Composing || device_ || label_ || state.CompositionStart.Par != par_.GetIndex())
        return;
    // Negative when the composition began on an earlier line; the limits below cut it to the run.
    // A start of 95 with length 10, on a line from 100, gives -5 and covers the characters 0-5.
    const int32_t from = state.CompositionStart.Offset - line_.FirstChar;
    const int32_t a = std::max(first, from);
    const int32_t b = std::min(end, from + state.CompositionLength);
    if (b <= a)
        return;
    TUnderlineSegment s;
    s.First = a;
    s.End = b;
    s.Left = CharX(a);
    s.Right = CharX(b);
    // Lowered by 15 percent of the ascent, 3 pixels for an ascent of 20, to keep clear of an
    // underline of the text itself.
    s.Baseline = baseline + fullAscent_ * 15 / 100;
    s.Ascent = int16_t(fullAscent_);
    s.Descent = int16_t(fullDescent_);
    s.Format = cur_;
    s.Format[csUnderline] = 4;
    s.Format[csUnderlineColor] = 0x0000FF;
    s.TextColor = colour_;
    segments_.push_back(s);
}

// --- over text

void TLineCall::ParagraphBorders()
{
    // Draws the part of the paragraph's border that belongs to this line: sides on each line, the
    // top on the first and the bottom on the last. Paragraphs of one border group share a single
    // frame.
    const int32_t index = par_.GetIndex();
    const int32_t borders = par_.Format.Get(ppBorders);
    if (borders <= 0 || label_ || (line_.Flags & lfDropCap) || index < 0)
        return;
    const TBorderSet& set = GetBorderSet(borders);
    TRect frame = ParagraphFrame();
    int32_t g0, g1;
    GetBorderGroup(doc_, index, g0, g1);
    auto colour = [&](const TBorderSide& s) {
        if (dimmed_ && !device_)
            return ContrastPaletteColor(0xC0C0C0);
        return s.Colour == kAutoColor || s.Colour < 0 ? PaletteColor(0) : TColor(s.Colour);
    };
    // A double border is two lines with a gap as wide as a line between them.
    auto thick = [&](const TBorderSide& s) {
        // One line is at least a pixel thick; a double border takes three times that, so a width
        // that comes to 1 pixel gives 3.
        return std::max(1, Px(s.Width)) * (s.Style == kDoubleBorderStyle ? 3 : 1);
    };
    auto on = [](const TBorderSide& s) { return s.Style != kNoBorderStyle && s.Width > 0; };
    const int32_t sideL = on(set.Sides[bsLeft]) ? thick(set.Sides[bsLeft]) : 0;
    const int32_t sideR = on(set.Sides[bsRight]) ? thick(set.Sides[bsRight]) : 0;
    const bool firstLine = line_.Index == 0;
    const bool lastLine = !par_.Lines.empty() && par_.Lines.back() == &line_;
    if (firstLine) {
        // Inside a group the first line carries the line between paragraphs instead of a top
        // border.
        const TBorderSide& top = index == g0 ? set.Sides[bsTop] : set.Sides[bsBetween];
        if (on(top)) {
            // The top border stands above the text by its spacing and width, but not above the
            // line itself: a top space of 240, spacing 20 and width 10 put it 210 twips down.
            if (index == g0)
                frame.top = std::max(y_, y_ + Px(TopSpace(line_) - top.Spacing - top.Width));
            const int32_t t = thick(top);
            FillBorderLine(out_, { frame.left + sideL, frame.top, frame.right - sideR, frame.top + t }, false,
                top.Style, colour(top));
            frame.top += t;
        }
    }
    // The bottom border covers the full width of the frame, and the frame is then shortened so
    // that the sides end above it.
    if (lastLine && index == g1 && on(set.Sides[bsBottom])) {
        const TBorderSide& bottom = set.Sides[bsBottom];
        const int32_t t = thick(bottom);
        frame.bottom -= Px(bottom.Spacing) / 2;
        FillBorderLine(out_, { frame.left, frame.bottom - t, frame.right, frame.bottom }, false, bottom.Style,
            colour(bottom));
        frame.bottom -= t;
    }
    if (sideL)
        FillBorderLine(out_, { frame.left, frame.top, frame.left + sideL, frame.bottom }, true,
            set.Sides[bsLeft].Style, colour(set.Sides[bsLeft]));
    if (sideR)
        FillBorderLine(out_, { frame.right - sideR, frame.top, frame.right, frame.bottom }, true,
            set.Sides[bsRight].Style, colour(set.Sides[bsRight]));
}

void TLineCall::OverText()
{
    TUnderlineContext context;
    context.AlignPatterns = !device_;
    // On the screen the pattern's origin moves with the scroll position, so dots of pieces painted
    // before and after scrolling meet; output needs no such alignment.
    context.PatternOrigin = -doc_.ScrollPos[0];
    context.CharX = [this](int32_t n) { return CharX(n); };
    context.Text = std::u16string_view(text_, size_t(line_.CharCount));
    PaintUnderlines(out_, segments_, context);
    if (!device_ && !label_)
        SpellingMarks();
    ParagraphBorders();
}

} // namespace

int32_t LineCharPixelX(const TLine& line, int32_t n)
{
    const TDoc* doc = line.Par ? dynamic_cast<const TDoc*>(line.Par->Doc) : nullptr;
    const int32_t zoom = doc ? Zoom(*doc) : 100;
    if (line.Positions.empty())
        return 0;
    // An index outside the line is moved to its nearest end, and the last position is the end of
    // the line.
    n = std::clamp(n, 0, int32_t(line.Positions.size()) - 1);
    // Scaled from the line's start, not from character to character, so rounding does not build
    // up. A position of 160 gives 10 pixels at a zoom of 100 and 20 at 200.
    return MulDiv(line.Pos(n), zoom, 1600);
}

// The distance from the top of the line to its baseline in pixels. Text, marks, shapes and line
// numbers all take it from here, which keeps them on one baseline.
int32_t LineBaselineOffset(const TLine& line)
{
    const TDoc* doc = dynamic_cast<const TDoc*>(line.Par->Doc);
    if (!doc)
        return 0;
    const int32_t zoom = Zoom(*doc);
    const int32_t top = TwipsToPixels(*doc, TopSpace(line));
    const TPar& par = *line.Par;
    const int32_t spacing = par.Format.Get(ppLineSpacing);
    const int32_t rule = par.Format.Get(ppLineRule);
    if (line.Flags & lfDropCap)
        return top + (LinePixelHeight(line) - top) * 80 / 100;
    // Negative spacing is a fixed line height, with the baseline at 80 percent of it whatever the
    // fonts: a height of 20 pixels puts it at 16, below the top space.
    if (spacing != kUnset32 && spacing < 0 && rule != 1)
        return top + TwipsToPixels(*doc, -spacing) * 80 / 100;
    int32_t base = top + MulDiv(line.Ascent, zoom, 1600);
    // Under rule 1 a spacing of 240 leaves the baseline alone and smaller values lift it in
    // proportion: at 180, a spacing ascent of 20 pixels moves it up by 20 * 60 / 240 = 5.
    if (rule == 1 && spacing != kUnset32 && spacing > 0 && spacing < 240)
        base -= MulDiv(line.SpacingAscent, zoom, 1600) * (240 - spacing) / 240;
    return base;
}

// Paints a line with its left text edge and top at x and y. Lines without a document or characters
// are ignored, as are screen lines outside the region being updated.
void PaintLine(TLine& line, TCanvas& canvas, int32_t x, int32_t y, uint8_t passes)
{
    if (!line.Par || !dynamic_cast<TDoc*>(line.Par->Doc) || line.CharCount <= 0)
        return;
    TDoc& doc = *dynamic_cast<TDoc*>(line.Par->Doc);
    const TDocPaintState& state = DocPaintState(doc);
    const bool label = (line.Par->Flags & pfGenerated) != 0;
    // Labels are not tested: the line they belong to has passed already. Output has no update
    // region to respect.
    if (!IsDevicePainting(doc) && state.HasUpdateRegion && !label) {
        const int32_t width = line.Box ? TwipsToPixels(doc, line.Box->Width()) : 0x10000;
        // Five pixels more on each side keep a line whose signs or slanted letters reach slightly
        // beyond its box. A line without a box is taken as 0x10000 pixels wide.
        const TRect r = TRect::FromBox(x - 5, y - 5, width + 10, LinePixelHeight(line) + 10);
        if (!state.UpdateRegion.Intersects(r))
            return;
    }
    TLineCall(line, canvas, x, y, passes).Run();
}

} // namespace vel
