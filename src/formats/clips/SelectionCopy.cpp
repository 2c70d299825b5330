#include "formats/clips/SelectionCopy.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/content/TextPrimitives.h"
#include "editing/selection/DocRanges.h"
#include "formats/clips/CfHtml.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/files/TempFiles.h"

#if __has_include("formats/export/html/SaveAsWebPage.h")
#include "formats/export/html/SaveAsWebPage.h"
#define VEL_HAVE_WEB_PAGE 1
#endif

#include <algorithm>
#include <system_error>

namespace vel {

namespace {

TClipBytes ToBytes(const TMemory& memory)
{
    return TClipBytes(memory.Data(), memory.Data() + memory.Size());
}

// Writes a range of the document into memory; false when the writer failed.
bool SaveRange(TDoc& doc, const TTextRange& range, int32_t format, TMemory& out, int32_t encoding = 0,
    int32_t lineBreaks = -1, bool internal = false, bool shapesOnly = false)
{
    TDocSavingOptions options;
    options.Destination = 1;
    options.Flags = shapesOnly ? uint8_t(sfCopy | sfSelectedShapes) : uint8_t(sfCopy);
    options.Range = range;
    options.Format = format;
    options.TextEncoding = encoding;
    options.Output = &out;
    TSaveSettings settings;
    settings.PartialSave = true;
    settings.LineBreakStyle = lineBreaks;
    // The working copy keeps pictures in their own form (PNG, JPEG), not as metafiles made of them.
    settings.CompactRtf = internal;
    return SaveDocument(doc, options, settings) == srOk;
}

std::unique_ptr<TDoc> LoadRtf(const TMemory& rtf)
{
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = dfRtf;
    options.Block = &rtf;
    if (!LoadDocument(*doc, options))
        return nullptr;
    return doc;
}

// Ranges that lie in the main text, sorted, without empty ones. A range that ends after a
// paragraph's mark (as a selection extended over the mark by Shift+Down ends) ends at the start of
// the next paragraph instead, where the mark is kept; after the last paragraph's mark it stays.
std::vector<TTextRange> SelectedRanges(const TDoc& doc)
{
    std::vector<TTextRange> ranges;
    const TCompoundFragment* selection = doc.Selection.get();
    const int32_t lastPar = doc.LastParOfStory(stMain);
    for (int32_t i = 0; selection && i < selection->Count(); ++i) {
        if (IsRangeEmpty((*selection)[i]))
            continue;
        TTextRange range = (*selection)[i];
        const TPar* par = doc.ParAt(range.End.Par);
        if (par && range.End.Par < lastPar && range.End.Offset >= par->CharCount)
            MakePos(range.End.Par + 1, 0, range.End);
        ranges.push_back(range);
    }
    std::sort(ranges.begin(), ranges.end(),
        [](const TTextRange& a, const TTextRange& b) { return ComparePositions(a.Start, b.Start) < 0; });
    return ranges;
}

// The end of a copy: the closing paragraph mark of the working text is not part of it.
void TrimClosingMark(TScratchCopy& copy)
{
    TDoc& doc = *copy.doc;
    copy.range = MainTextRange(doc);
    TTextPos& end = copy.range.End;
    const TPar* last = doc.ParAt(end.Par);
    if (last && last->GetLastChar() == scParEnd)
        end.Offset = std::max(end.Offset - 1, 0);
    if (end.Offset == 0 && end.Par > 0) {
        SetPosToParEnd(doc, end, -1);
        copy.endsAtParEnd = true;
    }
}

// Several ranges: the document's whole main text is copied and everything between, before and after
// the ranges is taken out again, with a paragraph mark between two ranges where the first one does
// not end at a paragraph's end. The copy keeps the paragraphs' places, so the ranges can be found in it.
std::unique_ptr<TDoc> CopyRanges(TDoc& source, const std::vector<TTextRange>& ranges)
{
    TMemory rtf;
    const TTextRange whole = MainTextRange(source);
    if (!SaveRange(source, whole, dfRtf, rtf, 0, -1, true))
        return nullptr;
    std::unique_ptr<TDoc> doc = LoadRtf(rtf);
    if (!doc || doc->LastParOfStory(stMain) != source.LastParOfStory(stMain))
        return nullptr;
    TTextRange tail;
    MakeRangeFromPositions(ranges.back().End, MainTextRange(*doc).End, tail);
    tail.End.Offset = std::max(tail.End.Offset - 1, 0);
    if (ComparePositions(tail.Start, tail.End) < 0)
        DeleteRange(*doc, tail);
    for (size_t i = ranges.size() - 1; i > 0; --i) {
        TTextRange gap;
        MakeRangeFromPositions(ranges[i - 1].End, ranges[i].Start, gap);
        if (ComparePositions(gap.Start, gap.End) < 0)
            DeleteRange(*doc, gap);
        if (gap.Start.Offset != 0)
            InsertTextAt(*doc, gap.Start, u"\r");
    }
    TTextRange head;
    MakeRange(0, 0, ranges.front().Start.Par, ranges.front().Start.Offset, head);
    if (ComparePositions(head.Start, head.End) < 0)
        DeleteRange(*doc, head);
    return doc;
}

// Whether this build can write the clipboard's web page.
constexpr bool CanRenderHtml()
{
#ifdef VEL_HAVE_WEB_PAGE
    return true;
#else
    return false;
#endif
}

bool IsWordUnit(char16_t c)
{
    return c > 32 && !IsDelimiterChar(c);
}

// Whether the range starts and ends at word boundaries and starts and ends with a word character.
bool IsWholeWords(const TDoc& doc, const TTextRange& range)
{
    const TPar* first = doc.ParAt(range.Start.Par);
    const TPar* last = doc.ParAt(range.End.Par);
    if (!first || !last || range.End.Offset <= 0)
        return false;
    const int32_t start = range.Start.Offset;
    const int32_t end = range.End.Offset;
    if (!IsWordUnit(first->GetChar(start)) || (start > 0 && IsWordUnit(first->GetChar(start - 1))))
        return false;
    return IsWordUnit(last->GetChar(end - 1)) && !IsWordUnit(last->GetChar(end));
}

// The shape of a code-27 entry at a position of a paragraph; null when none is there.
TShape* InlineShapeAt(const TDoc& doc, const TTextPos& pos)
{
    const TPar* par = doc.ParAt(pos.Par);
    if (!par || par->GetChar(pos.Offset) != 10)
        return nullptr;
    const size_t offset = par->CharByteOffset(pos.Offset);
    const TMemory& content = par->Content;
    if (!IsCodeEntryAt(content.Data(), content.Size(), offset))
        return nullptr;
    const TCodeEntry entry = ReadCodeEntry(content.Data() + offset);
    if (entry.Code != pcShape)
        return nullptr;
    for (const auto& shape : doc.Shapes)
        if (shape->Handle() == entry.Value)
            return shape.get();
    return nullptr;
}

} // namespace

TScratchCopy CopySelectionToScratch(TDoc& source)
{
    TScratchCopy copy;
    const std::vector<TTextRange> ranges = SelectedRanges(source);
    if (ranges.empty()) {
        if (source.SelectedShapes.empty())
            return copy;
        // Only floating shapes: the copy is a document of those shapes.
        TMemory rtf;
        if (!SaveRange(source, MainTextRange(source), dfRtf, rtf, 0, -1, true, true))
            return copy;
        copy.doc = LoadRtf(rtf);
        if (!copy.doc || copy.doc->Shapes.empty())
            return {};
        copy.shapesOnly = true;
        copy.range = MainTextRange(*copy.doc);
        for (const auto& shape : copy.doc->Shapes)
            copy.doc->SelectedShapes.push_back(shape->Handle());
        return copy;
    }
    if (ranges.size() == 1) {
        TMemory rtf;
        if (!SaveRange(source, ranges.front(), dfRtf, rtf, 0, -1, true))
            return copy;
        copy.doc = LoadRtf(rtf);
    } else {
        copy.doc = CopyRanges(source, ranges);
    }
    if (!copy.doc)
        return copy;
    TrimClosingMark(copy);
    // A selection that ends with a paragraph mark keeps it: the reader took the mark the copy ends
    // with for the text's closing one. The copy of one range is that range's paragraphs, the last
    // one too when it holds nothing but its mark; several ranges leave the last range's paragraph
    // behind, emptied, and the trim stepped back over it.
    const TTextPos& end = ranges.back().End;
    if (end.Offset == 0 && end.Par > ranges.back().Start.Par && (ranges.size() == 1 || !copy.endsAtParEnd)) {
        copy.range.End = MainTextRange(*copy.doc).End;
        copy.endsAtParEnd = true;
    }
    return copy;
}

uint16_t SelectionCopyMarker(TDoc& source, bool rtfOffered)
{
    uint16_t marker = 0;
    const std::vector<TTextRange> ranges = SelectedRanges(source);
    bool picture = false;
    if (ranges.size() == 1) {
        const TTextRange& range = ranges.front();
        picture = range.Start.Par == range.End.Par && range.End.Offset == range.Start.Offset + 1
            && InlineShapeAt(source, range.Start);
    }
    if (picture || !source.SelectedShapes.empty() || ranges.size() > 1
        || (ranges.size() == 1 && !IsWholeWords(source, ranges.front())))
        marker |= clipNoSmartSpacing;
    if (rtfOffered && !ranges.empty() && source.TableSelectionType() == 1)
        marker |= uint16_t(2 | (1 << 8));
    return marker;
}

std::shared_ptr<TSelectionCopy> TSelectionCopy::Make(TDoc& source, int32_t omitted, bool noRich)
{
    std::shared_ptr<TSelectionCopy> copy(new TSelectionCopy());
    copy->scratch_ = CopySelectionToScratch(source);
    if (!copy->scratch_.doc)
        return nullptr;
    const TScratchCopy& scratch = copy->scratch_;
    const TTextRange& range = scratch.range;
    TShape* picture = nullptr;
    if (scratch.shapesOnly) {
        for (const auto& shape : scratch.doc->Shapes)
            if (!picture && shape->Graphic && !shape->IsHorizontalRule())
                picture = shape.get();
    } else if (range.Start.Par == range.End.Par && range.End.Offset == range.Start.Offset + 1) {
        picture = InlineShapeAt(*scratch.doc, range.Start);
        if (picture && (picture->IsHorizontalRule() || !picture->Graphic))
            picture = nullptr;
    }
    std::vector<std::string>& formats = copy->formats_;
    if (!noRich && !(omitted & cfoHtml) && CanRenderHtml()) {
        formats.emplace_back(clipmime::Html);
        formats.emplace_back(kCfHtmlMime);
    }
    if (!noRich && !(omitted & cfoRtf))
        formats.emplace_back(clipmime::Rtf);
    if (picture) {
        copy->pictureHandle_ = picture->Handle();
        if (!(omitted & cfoPictures))
            formats.emplace_back(clipmime::Png);
    } else if (!scratch.shapesOnly && !(omitted & cfoText)) {
        formats.emplace_back(clipmime::Text);
        formats.emplace_back(clipmime::TextUtf8);
    }
    copy->marker_ = SelectionCopyMarker(source, !noRich && !(omitted & cfoRtf));
    formats.emplace_back(clipmime::Program);
    return copy;
}

TSelectionCopy::~TSelectionCopy() = default;

std::vector<std::string> TSelectionCopy::Formats() const
{
    return formats_;
}

TShape* TSelectionCopy::Picture() const
{
    if (!pictureHandle_ || !scratch_.doc)
        return nullptr;
    for (const auto& shape : scratch_.doc->Shapes)
        if (shape->Handle() == pictureHandle_)
            return shape.get();
    return nullptr;
}

TClipBytes TSelectionCopy::Render(std::string_view mime)
{
    if (std::find(formats_.begin(), formats_.end(), mime) == formats_.end())
        return {};
    try {
        if (mime == clipmime::Rtf)
            return RenderRtf();
        if (mime == clipmime::Text || mime == clipmime::TextUtf8)
            return RenderText();
        if (mime == clipmime::Html)
            return RenderHtmlPage();
        if (mime == kCfHtmlMime) {
            const TClipBytes page = RenderHtmlPage();
            const std::string wrapped
                = WrapHtmlFragment(std::string_view(reinterpret_cast<const char*>(page.data()), page.size()));
            return TClipBytes(wrapped.begin(), wrapped.end());
        }
        if (mime == clipmime::Png)
            return RenderPicture();
        if (mime == clipmime::Program)
            return { uint8_t(marker_ & 0xFF), uint8_t(marker_ >> 8) };
    } catch (const std::exception&) {
        // A format that cannot be made is not offered: the reader gets nothing rather than half.
    }
    return {};
}

TClipBytes TSelectionCopy::RenderRtf()
{
    TMemory out;
    if (!SaveRange(*scratch_.doc, scratch_.range, dfRtf, out, 0, -1, false, scratch_.shapesOnly))
        return {};
    return ToBytes(out);
}

TClipBytes TSelectionCopy::RenderText()
{
    // Text on this desktop's clipboard is UTF-8 with line feeds.
    TMemory out;
    if (!SaveRange(*scratch_.doc, scratch_.range, dfText, out, 0, 2))
        return {};
    TClipBytes bytes = ToBytes(out);
    static constexpr uint8_t kBom[] = { 0xEF, 0xBB, 0xBF };
    if (bytes.size() >= 3 && std::equal(kBom, kBom + 3, bytes.begin()))
        bytes.erase(bytes.begin(), bytes.begin() + 3);
    return bytes;
}

TClipBytes TSelectionCopy::RenderHtmlPage()
{
    if (!htmlRendered_) {
        htmlRendered_ = true;
#ifdef VEL_HAVE_WEB_PAGE
        std::filesystem::path written;
        if (SaveAsWebPage(*scratch_.doc, {}, true, &written) == 0) {
            std::error_code ec;
            if (!ReadFileBytes(written, htmlPage_, ec))
                htmlPage_.clear();
        }
#endif
    }
    return TClipBytes(htmlPage_.begin(), htmlPage_.end());
}

TClipBytes TSelectionCopy::RenderPicture()
{
    TShape* shape = Picture();
    if (!shape || !shape->Graphic)
        return {};
    const std::filesystem::path file = NewTempFileNameExt(".png");
    std::string error;
    std::string bytes;
    std::error_code ec;
    const bool written = shape->Graphic->SaveToFile(file, TPictureFileKind::Png, error);
    const bool read = written && ReadFileBytes(file, bytes, ec);
    std::filesystem::remove(file, ec);
    if (IsPictureMemoryHigh())
        shape->Graphic->SetUnloaded(true);
    if (!read)
        return {};
    return TClipBytes(bytes.begin(), bytes.end());
}

} // namespace vel
