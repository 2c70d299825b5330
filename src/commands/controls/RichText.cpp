/*
 * Wraps tagged text into lines and cuts each line into runs of one style. The text goes through
 * PrepareRichText first, then LayoutRichText, and RichLineRuns replays the tags of one line from
 * the style stored with it. Line positions count characters of the prepared text, tags included,
 * so layout and runs must be given that same string.
 */
#include "commands/controls/RichText.h"

#include <algorithm>
#include <optional>

namespace vel {

namespace {

// A letter's position is its TRichTag number, so the order must match the enum: "R" stands at 5,
// rtRed. Case matters: "b" is bold, "B" is blue.
constexpr std::u16string_view kTagLetters = u"dbiuARBGCDp";
constexpr char16_t kCaret = u'^';
constexpr char16_t kNoBreakSpace = 0x00A0;

// RGB of the colour tags 5-9.
constexpr uint32_t kTagColors[] = { 0xFF0000, 0x0000FF, 0x008000, 0x6495ED, 0xDC143C };

// The characters a preceding space is glued to.
bool IsGlueChar(char16_t c)
{
    if ((c >= 0x0002 && c <= 0x0009) || c == 0x000B || c == 0x000C || c == 0x0010)
        return true;
    if (c >= 0x2000 && c <= 0x200B)
        return true;
    // The space itself and the caret are in the set. So of two spaces the first is glued and the
    // second can still break, and a space before a tag is glued too.
    constexpr std::u16string_view kGlue
        = u"| !%)*+,-./:;?@]^_}~\u00A0\u00B0\u00BB\u1680\u2011\u201D\u202F\u205F\u3000\uFEFF";
    return kGlue.find(c) != std::u16string_view::npos;
}

bool IsCjkIdeograph(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F);
}

bool IsTagAt(std::u16string_view text, size_t i)
{
    // A caret as the very last character has no letter behind it and counts as ordinary text.
    return text[i] == kCaret && i + 1 < text.size();
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    // The search goes on behind the replacement, so inserted text is not matched again. `from`
    // must not be empty, or the loop would find a match everywhere.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Fills lines one after another, as the viewer lays out its text.
class TLineFiller {
public:
    TLineFiller(std::u16string_view text, int width, IRichTextMeasure& measure)
        : text_(text)
        , width_(width)
        , measure_(measure)
    {
    }

    TRichLayout Run()
    {
        size_t pos = 0;
        while (pos < text_.size())
            pos = FillLine(pos);
        layout_.lineHeight = lineHeight_;
        // The layout is moved out, so one filler serves one run.
        return std::move(layout_);
    }

private:
    // The width of the next character that is neither a space nor a tag (0 at "^p" or a space).
    int LookAhead(size_t from)
    {
        // Tags on the way are skipped but not applied: the character is measured in the style of
        // the chunk before them.
        size_t i = from;
        while (i < text_.size()) {
            if (IsTagAt(text_, i)) {
                if (RichTagOf(text_[i + 1]) == rtParagraph)
                    return 0;
                i += 2;
                continue;
            }
            if (text_[i] == u' ')
                return 0;
            return measure_.Width(text_.substr(i, 1), style_);
        }
        return 0;
    }

    // Offers the chunk [from, to) to the line; false when the line refuses it.
    bool Offer(TRichLine& line, size_t from, size_t to, bool& lineGoesOn)
    {
        // Callers pass at least one character and no tags, which chunk.back() and the single style
        // of the measurement rely on.
        const std::u16string_view chunk = text_.substr(from, to - from);
        const int chunkWidth = measure_.Width(chunk, style_);
        lineHeight_ = std::max(lineHeight_, measure_.Height(style_));
        const bool endsWithSpace = chunk.back() == u' ';
        const int lookAhead = endsWithSpace ? 0 : LookAhead(to);
        const int trailingSpace = endsWithSpace ? measure_.Width(u" ", style_) : 0;
        const bool empty = from == line.start;
        // A trailing space may hang over the edge. With characters 5 wide and a width of 50, "abcd
        // " on a line of 30 gives 30 + 25 - 5 = 50 and is accepted. When no space ends the chunk,
        // the next visible character must fit as well.
        if (!empty && lookAhead + line.width + chunkWidth - trailingSpace > width_)
            return false;
        line.width += chunkWidth;
        const bool paragraphFollows = IsTagAt(text_, to) && RichTagOf(text_[to + 1]) == rtParagraph;
        // A full line stops here unless "^p" comes next. That tag then has to be taken into this
        // line, or it would open the next one and leave it blank.
        lineGoesOn = line.width < width_ || paragraphFollows;
        return true;
    }

    // Makes one line from `start`; returns where the next one starts.
    size_t FillLine(size_t start)
    {
        TRichLine line;
        // Saved before the line's own tags are applied, because RichLineRuns applies them again
        // from here.
        line.startStyle = style_;
        line.start = start;
        size_t chunkStart = start;
        size_t end = text_.size();
        size_t i = start;
        bool lineGoesOn = true;
        while (i < text_.size()) {
            if (IsTagAt(text_, i)) {
                // The text before a tag is offered first, while style_ is still the one it is
                // written in. A refusal needs no style rollback: every tag starts a new chunk, so
                // style_ is still the style at chunkStart.
                if (i > chunkStart && !Offer(line, chunkStart, i, lineGoesOn)) {
                    end = chunkStart;
                    break;
                }
                const int tag = RichTagOf(text_[i + 1]);
                ApplyRichTag(style_, tag);
                i += 2;
                chunkStart = i;
                // When the chunk before it has filled the line, the tag is still taken into this
                // line, and the next one starts behind it.
                if (tag == rtParagraph || !lineGoesOn) {
                    end = i;
                    break;
                }
                continue;
            }
            const char16_t c = text_[i];
            ++i;
            // A chunk ends after a space or an ideograph and includes it; i has already moved on.
            if (c == u' ' || IsCjkIdeograph(c)) {
                if (!Offer(line, chunkStart, i, lineGoesOn)) {
                    end = chunkStart;
                    break;
                }
                chunkStart = i;
                if (!lineGoesOn) {
                    end = i;
                    break;
                }
            }
        }
        // The last word has no space or tag behind it to offer it, so it is offered here. If the
        // line refuses it, it opens the next one.
        if (i >= text_.size() && end == text_.size() && chunkStart < text_.size()) {
            if (!Offer(line, chunkStart, text_.size(), lineGoesOn))
                end = chunkStart;
        }
        // The count keeps the trailing space while the width drops it: the line of 55 that ended
        // in "abcd " is stored as 50.
        line.count = end - start;
        if (line.count > 0 && text_[end - 1] == u' ')
            line.width -= measure_.Width(u" ", style_);
        layout_.lines.push_back(line);
        // An empty line always takes its first chunk, so every line moves on.
        return std::max(end, start + 1);
    }

    std::u16string_view text_;
    int width_;
    IRichTextMeasure& measure_;
    TRichStyle style_;
    int lineHeight_ = 0;
    TRichLayout layout_;
};

} // namespace

int RichTagOf(char16_t letter)
{
    const size_t at = kTagLetters.find(letter);
    return at == std::u16string_view::npos ? -1 : int(at);
}

uint32_t RichTagColor(int colorNumber)
{
    // Tag 8 takes entry 8 - 5 = 3, 0x6495ED. Numbers outside the range, the automatic colour among
    // them, give 0.
    return colorNumber >= rtRed && colorNumber <= rtCrimson ? kTagColors[colorNumber - rtRed] : 0;
}

void ApplyRichTag(TRichStyle& style, int tag)
{
    switch (tag) {
    case rtDefault:
        style = TRichStyle {};
        break;
    case rtBold:
        style.bold = !style.bold;
        break;
    case rtItalic:
        style.italic = !style.italic;
        break;
    case rtUnderline:
        style.underline = !style.underline;
        break;
    case rtAutoColor:
    case rtRed:
    case rtBlue:
    case rtGreen:
    case rtCornflower:
    case rtCrimson:
        // A colour does not toggle: it holds until another colour or the default tag. Paragraph
        // and unknown tags change nothing.
        style.color = uint8_t(tag);
        break;
    default:
        break;
    }
}

std::u16string PrepareRichText(std::u16string_view input, bool englishInterface)
{
    std::u16string text(input);
    if (englishInterface) {
        // Each replacement is as long as what it replaces. The match needs a space before the
        // article, so one that opens the text keeps its plain space.
        ReplaceAll(text, u" The ", u" The\u00A0");
        ReplaceAll(text, u" An ", u" An\u00A0");
        ReplaceAll(text, u" A ", u" A\u00A0");
    }
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u' ' && IsGlueChar(text[i + 1]))
            text[i] = kNoBreakSpace;
    }
    return text;
}

TRichLayout LayoutRichText(std::u16string_view text, int width, IRichTextMeasure& measure)
{
    return TLineFiller(text, width, measure).Run();
}

std::vector<TRichRun> RichLineRuns(std::u16string_view text, const TRichLine& line, IRichTextMeasure& measure)
{
    std::vector<TRichRun> runs;
    TRichStyle style = line.startStyle;
    int x = 0;
    const size_t end = line.start + line.count;
    size_t runStart = line.start;
    const auto flush = [&](size_t to) {
        // Adjacent tags leave nothing between them, and no run is made. Each run starts where the
        // measured widths of those before it end.
        if (to > runStart) {
            TRichRun run { std::u16string(text.substr(runStart, to - runStart)), style, x };
            x += measure.Width(run.text, style);
            runs.push_back(std::move(run));
        }
    };
    for (size_t i = line.start; i < end; ++i) {
        if (!IsTagAt(text, i))
            continue;
        // The run is closed before the tag is applied, so it keeps the old style: "ab^bcd" gives
        // "ab" at 0 and a bold "cd" at the width of "ab".
        flush(i);
        const int tag = RichTagOf(text[i + 1]);
        if (tag == rtParagraph)
            return runs;
        ApplyRichTag(style, tag);
        runStart = i + 2;
        ++i;
    }
    flush(std::min(end, text.size()));
    return runs;
}

int ShrinkRichTextWidth(std::u16string_view text, int minimum, int current, IRichTextMeasure& measure)
{
    const size_t lines = LayoutRichText(text, current, measure).lines.size();
    int low = std::min(minimum, current);
    int high = current;
    // `high` is always a width known to need no more lines, so it can be returned without another
    // check. With 140 as the narrowest fit between 100 and 200, 150 fits, 125 and 138 do not, then
    // 144, 141 and 140 fit and 139 does not, leaving 140. Each step lays out the whole text, and
    // the search relies on narrower widths never needing fewer lines.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (LayoutRichText(text, middle, measure).lines.size() <= lines)
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

} // namespace vel
