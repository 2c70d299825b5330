/*
 * Inserts envelopes into a document and recognises them again. An insertion finds or opens a
 * section, empties its headers and footers, sets its page, brings in the two envelope styles and
 * only then builds the address blocks from them. The return block goes in first because its
 * measured height decides how much space is left above the delivery address. Counting and the
 * selection test go by the built-in style of the paragraphs, so the inserted paragraphs have to
 * carry it.
 */
#include "editing/envelopes/Envelope.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/content/InsertContent.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/marks/MarkSteps.h"
#include "editing/notes/InsertNote.h"
#include "editing/sections/SectionBreaks.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "platform/Rounding.h"
#include "services/formatrecords/ContentCodes.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <set>

namespace vel {

namespace {

// The smallest font size (half-points) of the empty header and footer paragraphs, so that an
// envelope printed without margins shows nothing of them.
constexpr int32_t kTinyFontSize = 2;

// Goes by the built-in id of the paragraph's style; a missing paragraph or style counts as no
// envelope.
bool IsEnvelopePar(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    const TStyle* style = p ? doc.StyleAt(p->StyleIndex()) : nullptr;
    return style && (style->BuiltInId == kEnvelopeAddressStyle || style->BuiltInId == kEnvelopeReturnStyle);
}

// The lines of an address (CR LF, LF or CR between them); control characters other than tabs go.
std::vector<std::u16string> AddressLines(std::u16string_view text)
{
    // Starts with one empty line so that there is one to append to from the first character on.
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF is one break, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else if (c >= 0x20 || c == u'\t')
            lines.back() += c;
    }
    // Empty lines at the end go while those in between stay: "A", CR LF, CR LF, "B", CR LF gives
    // "A", "" and "B". Text without any visible line gives an empty list.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Six empty header and footer marks for the section, so that it shows none of the headers and
// footers of the sections before it.
void GiveEmptyHeadersFooters(TDoc& doc, TSection& section)
{
    std::array<TField*, 6> marks {};
    TCharFormat tiny = DefaultCharFormat();
    tiny[csSize] = kTinyFontSize;
    for (TField*& mark : marks) {
        TMemory block;
        AppendCharFormatCodes(block, tiny, nullptr);
        AppendContentCode(block, pcSpecialChar, scParEnd);
        AppendParagraphEnd(block, DefaultParFormat());
        // Looked up again in each round, as the story's first paragraph is where every new one
        // goes in.
        const TTextPos at { doc.FirstParOfStory(stHeadersFooters), 0 };
        // Must be read before the insertion, which itself gives the story a paragraph.
        const bool storyHadPars = doc.StoryCounts[stHeadersFooters] > 0;
        InsertContent(doc, std::move(block), at, ifNoMerge, stHeadersFooters, 1);
        // Only a story that already had paragraphs has one pushed down to at.Par + 1.
        if (storyHadPars && doc.StoryOfPar(at.Par + 1) == stHeadersFooters)
            HandBackMarkStarts(doc, at.Par, 1);
        // The mark covers the whole new paragraph, from offset 0 to its character count.
        const TPar* par = doc.ParAt(at.Par);
        mark = InsertMark(doc, NewMark(mkHeaderFooter), { at, { at.Par, par ? par->CharCount : 0 } });
    }
    ChangeSectionHeaders(doc, section, marks);
}

// The envelope styles of the fonts sheet come into the document (replacing its own of that name).
void ImportEnvelopeStyles(TDoc& doc, const TStyleList* fonts)
{
    if (!fonts) {
        EnsureBuiltInStyle(doc, kEnvelopeAddressStyle);
        EnsureBuiltInStyle(doc, kEnvelopeReturnStyle);
        return;
    }
    // The two styles come on their own, with their whole formats: the styles they are based on in
    // the fonts document (its "Normal") must not replace the document's own.
    TStyleList flat;
    TImportStylesInfo info(&flat);
    info.Flags = kImportOverwrite;
    for (int32_t id : { kEnvelopeAddressStyle, kEnvelopeReturnStyle }) {
        const TStyle* source = fonts->At(fonts->FindByKind(id));
        if (!source)
            continue;
        TStyle& style = flat.AddStyle(source);
        // The effective format is what the style amounts to with its base applied. Making it the
        // style's own format keeps the look once BasedOn is cut below.
        source->GetEffectiveFormat(&style.CharFormat, &style.ParFormat);
        style.OwnCharFormat = style.CharFormat;
        style.OwnParFormat = style.ParFormat;
        style.BasedOn = -1;
        style.NextStyle = -1;
        // The import asks for styles by their index in the flat list, so this follows the adding;
        // a style the fonts sheet lacks is never requested.
        info.Requested.push_back(flat.Count() - 1);
    }
    auto sheet = std::make_unique<TFormatStyleListInfo>(&doc);
    sheet->Styles->ImportStyles(info, sheet.get(), false);
    ApplyStyleList(doc, std::move(sheet));
    // A fonts sheet without one of them still gets the built-in one.
    EnsureBuiltInStyle(doc, kEnvelopeAddressStyle);
    EnsureBuiltInStyle(doc, kEnvelopeReturnStyle);
}

struct TEnvelopeStyle {
    TCharFormat Font {};
    TParFormat Format {};
};

// Starts from the default formats, which remain when the document has no such style. The style's
// index is set in the paragraph format so that the paragraphs made from it are later recognised as
// an envelope's.
TEnvelopeStyle EnvelopeStyleOf(TDoc& doc, int32_t builtInId)
{
    TEnvelopeStyle out;
    out.Font = DefaultCharFormat();
    out.Format = DefaultParFormat();
    const int32_t index = doc.Styles->FindByKind(builtInId);
    if (const TStyle* style = doc.Styles->At(index)) {
        style->GetEffectiveFormat(&out.Font, &out.Format);
        out.Format.Set(ppStyle, index);
    }
    return out;
}

// The height of the lines of a block of paragraphs set at the envelope's width: every line as it
// wraps there, without the spacing the page's flow adds around paragraphs. The lines are thrown away
// again; pagination lays the paragraphs out in their page.
int32_t LaidOutLinesHeight(TDoc& doc, int32_t first, int32_t count, int32_t width)
{
    int32_t height = 0;
    for (int32_t p = first; p < first + count; ++p) {
        TPar* par = doc.ParAt(p);
        if (!par)
            continue;
        par->SpaceBefore = par->SpaceAfter = 0;
        ResetLayout(*par, true, width);
        for (const TLine* line : par->Lines)
            height += line->Height;
        ResetLayout(*par, false, 0);
    }
    return height;
}

// Works at the caret and changes nothing when that is outside the main text. The section ranges
// are refreshed before each lookup of a section by paragraph, the second time because the break
// may have shifted them.
void InsertEnvelope(TDoc& doc, const TEnvelopeRequest& request)
{
    const TEnvelopeOptions& options = GetConfigMan().envelopes;
    const TEnvelopeGeometry geometry = EnvelopeGeometryOf(options);
    UpdateSectionRanges(doc);
    TTextPos at = doc.Caret;
    if (at.Par < 0 || at.Par > doc.LastParOfStory(stMain))
        return;
    const TSection* own = SectionOfPar(doc, at.Par);
    const TPar* caretPar = doc.ParAt(at.Par);
    const bool emptyFirst = own && caretPar && at.Par == own->FirstPar && caretPar->CharCount <= 1;
    int32_t par = at.Par;
    // An empty first paragraph of a section takes the envelope itself if the document is fresh or
    // has several sections. Otherwise a new page section is opened and the envelope goes into the
    // paragraph after the break.
    if (!(emptyFirst && (request.Fresh || doc.Sections.size() > 1))) {
        if (!TypeSectionBreak(doc, sbNewPage, 0))
            return;
        par = at.Par + 1;
    }
    UpdateSectionRanges(doc);
    TSection* section = SectionOfPar(doc, par);
    if (!section)
        return;
    GiveEmptyHeadersFooters(doc, *section);

    // An empty range in the envelope's paragraph is enough to name its section for the page and
    // column changes.
    const TTextRange here { { par, 0, 0, 0 }, { par, 0, 0, 0 } };
    TPageParams page = UnsetPageParams();
    page.PageWidth = geometry.Width;
    page.PageHeight = geometry.Height;
    page.PageFlag = 1;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    page.HeaderDistance = page.FooterDistance = 0;
    ChangePageSettings(doc, page, &here);
    TSectionFormat columns = UnsetSectionFormatChange();
    columns.ColumnCount = 1;
    columns.EvenlySpaced = 1;
    columns.Spacing = 720;
    columns.LineBetween = 0;
    FormatSections(doc, &here, columns);

    ImportEnvelopeStyles(doc, request.Fonts);
    // Read only after the import, since the formats hold indexes into the document's style list as
    // it then stands.
    const TEnvelopeStyle delivery = EnvelopeStyleOf(doc, kEnvelopeAddressStyle);
    const TEnvelopeStyle ret = EnvelopeStyleOf(doc, kEnvelopeReturnStyle);

    TMemory block;
    int32_t parEnds = 0;
    // Appends one line in the style's font. Without `end` it gets no paragraph end and so runs
    // into the paragraph already at the insertion point; parEnds counts the ends the block holds,
    // which InsertContent is told.
    auto addLine = [&](const std::u16string& text, const TEnvelopeStyle& style, int32_t left, int32_t before,
                       bool end) {
        AppendCharFormatCodes(block, style.Font, nullptr);
        if (!text.empty())
            block.Append(text.data(), text.size() * sizeof(char16_t));
        if (!end)
            return;
        TParFormat format = style.Format;
        format.Set(ppLeftIndent, left);
        format.Set(ppSpaceBefore, before);
        AppendContentCode(block, pcSpecialChar, scParEnd);
        AppendParagraphEnd(block, format);
        ++parEnds;
    };
    // The return block goes in first and is laid out at the envelope's width, so that the delivery
    // address starts at its share of the height however many lines the return address wraps into.
    const std::vector<std::u16string> returnLines = AddressLines(request.Return);
    int32_t returnHeight = 0;
    if (!returnLines.empty()) {
        for (size_t i = 0; i < returnLines.size(); ++i)
            addLine(returnLines[i], ret, geometry.ReturnLeft, i == 0 ? geometry.ReturnTop : 0, true);
        const int32_t count = parEnds;
        InsertContent(doc, std::move(block), { par, 0, 0, 0 }, ifNoMerge, stMain, count);
        // The measured height leaves out space before, so the top distance is added. With
        // ReturnTop 300 and three lines of 240 this is 1020.
        returnHeight = LaidOutLinesHeight(doc, par, count, geometry.Width) + geometry.ReturnTop;
        par += count;
        // The block was moved into the insertion, so the delivery address starts a fresh one and a
        // fresh count.
        block = TMemory {};
        parEnds = 0;
    }
    std::vector<std::u16string> deliveryLines = AddressLines(request.Delivery);
    // An empty address still gets one empty line, so that a paragraph in the delivery style
    // exists.
    if (deliveryLines.empty())
        deliveryLines.emplace_back();
    // The distance is wanted from the page top but set as space after the return block:
    // DeliveryTop 3000 less 1020 leaves 1980. A return block reaching further down than
    // DeliveryTop leaves 0.
    const int32_t deliveryBefore = std::max(0, geometry.DeliveryTop - returnHeight);
    for (size_t i = 0; i < deliveryLines.size(); ++i)
        addLine(deliveryLines[i], delivery, geometry.DeliveryLeft, i == 0 ? deliveryBefore : 0,
            i + 1 < deliveryLines.size());
    const TTextPos end = InsertContent(doc, std::move(block), { par, 0, 0, 0 }, ifNoMerge, stMain, parEnds);

    // The last line ends in the paragraph that was there: it takes the delivery address's format.
    TParFormat last = delivery.Format;
    last.Set(ppLeftIndent, geometry.DeliveryLeft);
    // With a single line, this paragraph is also the first and takes the distance from the return
    // block. With three lines the block has two ends, so the last line stands in par + 2 and takes
    // 0.
    last.Set(ppSpaceBefore, deliveryLines.size() == 1 ? deliveryBefore : 0);
    const TTextRange lastPar { { par + parEnds, 0, 0, 0 }, { par + parEnds, 0, 0, 0 } };
    FormatParagraphs(doc, nullptr, &lastPar, last);
    CurrentPostActions(doc).NewCaret = end;
}

} // namespace

// The positions are settings in ten-thousandths of the clamped sides: a width of 12000 and a
// raLeft of 500 give 600. The limits keep the return block's top within the upper fifth and the
// delivery address's top between 40 and 80 percent of the height.
TEnvelopeGeometry EnvelopeGeometryOf(const TEnvelopeOptions& options)
{
    TEnvelopeGeometry g;
    g.Width = std::clamp(options.width, kMinPageSide, kMaxPageSide);
    g.Height = std::clamp(options.height, kMinPageSide, kMaxPageSide);
    g.ReturnLeft = MulDiv(g.Width, std::clamp(options.raLeft, 0, 8000), 10000);
    g.ReturnTop = MulDiv(g.Height, std::clamp(options.raTop, 0, 2000), 10000);
    g.DeliveryLeft = MulDiv(g.Width, std::clamp(options.daLeft, 0, 8000), 10000);
    g.DeliveryTop = MulDiv(g.Height, std::clamp(options.daTop, 4000, 8000), 10000);
    return g;
}

int32_t CountEnvelopePages(TDoc& doc)
{
    if (doc.ParCount() == 0)
        return 0;
    PaginateToEnd(doc);
    std::set<int32_t> pages;
    for (int32_t p = 0, last = doc.LastParOfStory(stMain); p <= last; ++p)
        if (IsEnvelopePar(doc, p))
            pages.insert(PageOfPar(doc, p));
    int32_t count = 0;
    // Walks back from the last page and stops at the first page without an envelope. With five
    // pages and envelope paragraphs on pages 1, 3 and 4, counted from 0, the answer is 2.
    for (int32_t page = PageCount(doc) - 1; page > 0 && pages.count(page); --page)
        ++count;
    return count;
}

bool EnvelopeSelected(TDoc& doc)
{
    if (CaretStory(doc) != stMain)
        return false;
    int32_t first = 0, last = -1;
    if (HasSelection(doc) && doc.Selection->Count() == 1) {
        first = (*doc.Selection)[0].Start.Par;
        last = (*doc.Selection)[0].End.Par;
    } else {
        // No selection, or one of several ranges, leads here: the range grows from the caret in
        // both directions while the neighbouring paragraph is on the same page.
        const int32_t page = PageOfPar(doc, doc.Caret.Par);
        const int32_t end = doc.LastParOfStory(stMain);
        first = doc.Caret.Par;
        while (first > 0 && PageOfPar(doc, first - 1) == page)
            --first;
        last = doc.Caret.Par;
        while (last < end && PageOfPar(doc, last + 1) == page)
            ++last;
    }
    for (int32_t p = std::max(0, first); p <= last; ++p)
        if (IsEnvelopePar(doc, p))
            return true;
    return false;
}

// Method 0 and unknown methods fall to the default, no offset. Turning the face swaps the outer
// positions of the short edge feeds: with 400 free, method 3 gives 400 face up and 0 face down,
// method 5 the reverse, and method 4 gives 200 either way.
TFeedOffset EnvelopeFeedOffset(int method, bool faceUp, int32_t freeWidth, int32_t freeHeight)
{
    switch (method) {
    case 1:
        return { freeWidth / 2, 0 };
    case 2:
        return { freeWidth, 0 };
    case 3:
        return { 0, faceUp ? freeHeight : 0 };
    case 4:
        return { 0, freeHeight / 2 };
    case 5:
        return { 0, faceUp ? 0 : freeHeight };
    default:
        return {};
    }
}

void RegisterEnvelopeCommands()
{
    RegisterCommandWorker<dcCreateEnvelope>([](TDoc& doc, const TCreateEnvelopeArgs& args) {
        // The request is only borrowed for the run; a null one inserts nothing.
        if (args.Request)
            InsertEnvelope(doc, *args.Request);
        return true;
    });
}

} // namespace vel
