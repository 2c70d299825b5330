/*
 * Builds the picture of a character format. FontPreviewSample picks the words to show;
 * RenderCharFormatPreview types them between two rules into a scratch document, formats the middle
 * part, paints the page to a bitmap and copies the band of rows that holds ink into the image. The
 * order matters: the page size first, then the text, then the formatting, whose ranges are counted
 * in the typed line. The sample text a caller left behind is read here but not cleared.
 */
#include "ui/editing/formatting/FormatPreview.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/paint/view/ViewPainter.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "platform/graphics/Bitmap.h"

#include <QPainter>
#include <algorithm>

namespace vel {

namespace {

// Seven underscores and three spaces on each side of the sample: the rules show the base line and
// the sample's size against the document's normal text.
constexpr int32_t kRuleLength = 10;
// The scratch page: as wide as a page may be, so no sample wraps, and tall enough for the largest
// sizes the dialog offers at preview scale.
constexpr int32_t kPreviewPageWidth = kMaxPageSide;
constexpr int32_t kPreviewPageHeight = 4 * kMinPageSide;
constexpr int32_t kPreviewMaxSample = 64;

// The top byte is masked off, so 0x00FFFFFF and 0xFFFFFFFF both count as blank.
bool IsBlankPixel(uint32_t pixel)
{
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

} // namespace

// The static string is handed out by reference: callers write to it directly, and an empty string
// means that no text was set.
std::u16string& FontPreviewSampleText()
{
    static std::u16string text;
    return text;
}

std::u16string FontPreviewSample(TDoc* doc, const std::u16string& fontName)
{
    std::u16string sample = FontPreviewSampleText();
    if (sample.empty() && doc && HasSelection(*doc)) {
        const TFragmentPtr selection = GetSelectionOrParFragment(*doc);
        if (selection && selection->Count() > 0) {
            TTextRange first = selection->GetRange(0);
            // A range over several paragraphs is cut to its first one; ending at CharCount - 1
            // leaves out that paragraph's last character.
            if (first.End.Par != first.Start.Par) {
                first.End.Par = first.Start.Par;
                first.End.Offset = doc->ParAt(first.Start.Par)->CharCount - 1;
            }
            sample = GetRangeTextInPar(*doc, first, 0);
            // Control characters such as tabs become spaces before the trimming below, so a
            // leading tab goes away with the blanks.
            for (char16_t& c : sample)
                if (c < 32)
                    c = u' ';
        }
    }
    const auto notSpace = [](char16_t c) { return c != u' ' && c != 0xA0; };
    const auto from = std::find_if(sample.begin(), sample.end(), notSpace);
    // base() of the reverse search is the position just after the last non-blank. In a sample of
    // blanks alone, from is the end and to the beginning, so from < to fails and the sample
    // becomes empty.
    const auto to = std::find_if(sample.rbegin(), sample.rend(), notSpace).base();
    sample = from < to ? std::u16string(from, to) : std::u16string();
    if (sample.size() > size_t(kPreviewMaxSample))
        sample.resize(size_t(kPreviewMaxSample));
    // The cut to 64 code units comes before this, so a font name is shown at full length.
    if (sample.empty())
        sample = fontName;
    if (sample.empty())
        sample = u"Preview";
    return sample;
}

QImage RenderCharFormatPreview(const std::u16string& sample, const TCharFormat& format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto doc = NewDocWithForm();
    doc->InitNewDocument();
    TPageParams page;
    ClearPageParams(page);
    page.PageWidth = kPreviewPageWidth;
    page.PageHeight = kPreviewPageHeight;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    ExecuteCommand<dcChangePageSettings>(*doc, { .Settings = &page });

    const std::u16string rule = u"_______   ";
    std::u16string line = rule + sample + u"   _______";
    std::replace(line.begin(), line.end(), u' ', char16_t(0xA0));
    TMemory block;
    block.Append(line.data(), line.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*doc, { .Text = &block });

    TParFormat centred = UnsetParFormat();
    centred.Set(ppAlignment, 1);
    const TTextRange all { { 0, 0, 0, 0 }, { 0, int32_t(line.size()), 0, 0 } };
    ExecuteCommand<dcFormatParagraphs>(*doc, { .Range = &all, .Format = &centred });
    TCharFormat shown = format;
    // "(Any)" highlight is a search criterion, not a colour.
    if (shown[csHighlight] == kAnyColor)
        shown[csHighlight] = kAutoColor;
    // The rules keep the normal format. For the sample "Abc" the line has 23 characters and this
    // range runs from 10 to 13.
    const TTextRange text { { 0, kRuleLength, 0, 0 }, { 0, int32_t(line.size()) - kRuleLength, 0, 0 } };
    ExecuteCommand<dcFormatCharacters>(*doc, { .Range = &text, .Format = &shown });

    std::unique_ptr<TBitmap> picture;
    if (!PaintPagePicture(*doc, 0, 100, picture) || !picture)
        return image;
    // The painted rows: the line is placed by its ink, centred, or with its bottom at the image's
    // bottom when it is taller than the image (an underline stays in sight).
    int32_t top = picture->Height();
    int32_t bottom = -1;
    for (int32_t y = 0; y < picture->Height(); ++y) {
        const uint32_t* row = picture->Row(y);
        for (int32_t x = 0; x < picture->Width(); ++x)
            if (!IsBlankPixel(row[x])) {
                top = std::min(top, y);
                bottom = y;
                break;
            }
    }
    if (bottom < 0)
        return image;
    const int32_t inkHeight = bottom - top + 1;
    // Ink 20 rows high in an image of 60 starts at row 20; ink 50 high in an image of 40 starts at
    // -10, so its first ten rows fall outside.
    const int32_t destY
        = inkHeight > size.height() ? size.height() - inkHeight : (size.height() - inkHeight) / 2;
    // With zero margins the centred line has its middle at the page's middle, so a sample wider
    // than the image is cut evenly at both ends.
    const int32_t srcX = (picture->Width() - size.width()) / 2;
    QPainter painter(&image);
    // This QImage wraps the bitmap's memory without copying it, so the picture has to live until
    // drawImage is done.
    const QImage source(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(), picture->Height(),
        picture->Stride(), QImage::Format_RGB32);
    painter.drawImage(QPoint(0, destY), source, QRect(srcX, top, size.width(), inkHeight));
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

} // namespace vel
