// What a painted line shows besides its text: whether it is its paragraph's first line of content
// and shows the list label, where a heading's collapse button stands, the paint options, and where a laid-out
// line stands on its page.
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

#include <algorithm>
#include <string>
#include <unicode/uchar.h>
#include <vector>

namespace vel {

namespace {

// The view flag of the formatting marks (the View menu's Formatting Marks).
constexpr int32_t kViewFormattingMarks = 0x40;

} // namespace

// Answers false without writing `left` unless the line is the first content line of a collapsible
// heading in the main story. The result is relative to the x at which the line is painted, so the
// painter adds that x itself.
bool CollapseButtonLeft(TDoc& doc, const TLine& line, int32_t& left)
{
    const TPar* par = line.Par;
    const int32_t index = par ? par->GetIndex() : -1;
    if (index < 0 || doc.EditedHeaderFooter || !IsFirstContentLine(line) || doc.StoryOfPar(index) != stMain
        || !IsCollapsibleHeading(doc, index))
        return false;
    const int32_t size = kSmallMarkSize;
    const int32_t inset = line.Box ? line.Box->PixelInset.left : 0;
    int32_t textStart = LineCharPixelX(line, 0);
    // A label ends where the text begins, so its width is taken off to keep the box left of the
    // label as well.
    if (LineShowsListLabel(line))
        if (const TPar* label = par->LabelPar(); label && !label->Lines.empty())
            textStart -= LineCharPixelX(*label->Lines.front(), label->Lines.front()->CharCount);
    // The box stands one and a half times its size left of the text, leaving about half a size as
    // gap. A narrower inset shortens the shift: for text starting at 0, the box never goes past
    // the line box's outer left edge.
    left = textStart - std::min(inset, size * 3 / 2);
    return true;
}

bool IsFirstContentLine(const TLine& line)
{
    // Only page and column breaks may stand before the line: the walk from the paragraph's start ends
    // at its first other character, so it costs no more than the breaks do.
    const TPar& par = *line.Par;
    if (line.FirstChar > 0) {
        TContentReader reader(par.Content.Data(), par.Content.Size());
        TContentItem item;
        int32_t k = 0;
        while (k < line.FirstChar && reader.Next(item)) {
            // Format and marker codes take no character offset, so they are passed over without
            // counting towards FirstChar.
            if (item.IsCode && !IsCharacterCode(item.Entry.Code))
                continue;
            const char16_t c = item.IsCode ? CharOfCode(item.Entry.Code, item.Entry.Value) : item.Unit;
            if (c != scPageBreak && c != scColumnBreak)
                return false;
            ++k;
        }
        // Content that runs out before the line's first character means line and paragraph no
        // longer match; the line is then not taken as the first.
        if (k < line.FirstChar)
            return false;
    }
    // A line that holds nothing but a break is not content, so the label and the collapse button
    // go to the line after it.
    if (line.CharCount <= 1 && line.CharCount > 0) {
        char16_t c = FirstCharOfLine(line);
        if (c == scPageBreak || c == scColumnBreak)
            return false;
    }
    return true;
}

// A drop cap line never shows the label. The label paragraph must hold characters, but it need not
// be laid out yet: the painter lays it out when it finds no lines.
bool LineShowsListLabel(const TLine& line)
{
    const TPar& par = *line.Par;
    const TPar* label = par.LabelPar();
    return par.HasListLabel() && label && label->CharCount > 0 && IsFirstContentLine(line)
        && !(line.Flags & lfDropCap);
}

TSpellingMarkOptions& SpellingMarkOptions()
{
    static TSpellingMarkOptions options;
    return options;
}

TPaintOptions& PaintOptions()
{
    static TPaintOptions options;
    return options;
}

bool IsDevicePainting(const TDoc& doc)
{
    return doc.Flag(TModeFlag::RenderingForOutput) || doc.PdfOutput != nullptr;
}

bool FormattingMarksShown(const TDoc& doc)
{
    return !IsDevicePainting(doc) && (GetConfigMan().View().flags & kViewFormattingMarks) != 0;
}

// Leaves `page` and `top` untouched when it answers false, which happens for a line that is in no
// box or whose box is on no page.
bool PlacedLineTop(const TLine& line, int32_t& page, int32_t& top)
{
    if (!line.Box || !line.Box->Page())
        return false;
    const TBox& box = *line.Box;
    const TPoint origin = PointToPagePixels(box, { box.PixelInset.left, box.PixelInset.top });
    page = box.Page()->PageIndex;
    // The box corner and the line's offset in the box are turned into pixels separately and then
    // added.
    top = origin.y + TwipsToPixels(*box.Doc, line.Top);
    return true;
}

int32_t LinePixelHeight(const TLine& line)
{
    const TDoc* doc = dynamic_cast<const TDoc*>(line.Par->Doc);
    // Without a document there is no zoom to apply, so 15 twips make a pixel (1440 twips to the
    // inch at 96 pixels): 300 twips give 20.
    return doc ? TwipsToPixels(*doc, line.Height) : line.Height / 15;
}

} // namespace vel
