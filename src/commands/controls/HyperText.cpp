/*
 * Lays out marked-up text and answers which character and link lie under a point. LayoutHyperText
 * stores one width per text position, markup included, so a place in a line plus the line's first
 * index is a text index. HyperIndexAtPoint walks those widths, and its result can go straight to
 * HyperLinkAt with the links that CollectHyperLinks gathered from the same text. Layout and hit
 * test must get the same width and metrics, or the answers drift from the lines.
 */
#include "commands/controls/HyperText.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace vel {

namespace {

std::u16string Decimal(int32_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The index of the next `code` from `from` on, or the text's end.
size_t SkipTo(std::u16string_view text, size_t from, char16_t code)
{
    const size_t at = text.find(code, from);
    return at == std::u16string_view::npos ? text.size() : at;
}

// 14 digits 14 and 16 digits 16: the colour, or the box's own when there are no digits. A colour
// beyond 32 bits leaves the current one.
void ReadColorCode(std::u16string_view digits, TColor boxColor, TColor& color)
{
    if (digits.empty()) {
        color = boxColor;
        return;
    }
    // ReadHyperNumber accepts a leading minus, so a negative number is turned down here and also
    // leaves the colour as it was.
    int32_t value = 0;
    if (ReadHyperNumber(digits, value) && value >= 0)
        color = TColor(value);
}

// A snapshot taken just after a character where the line may break. The state belongs to it
// because markup behind the break is read again on the next line, and its toggles would otherwise
// act twice.
struct TBreakPoint {
    size_t count = 0; // characters of the line up to the break
    int32_t width = 0;
    THBState state;
};

} // namespace

// On failure `value` is left untouched, so callers keep what they had. A lone "-" fails like an
// empty string.
bool ReadHyperNumber(std::u16string_view digits, int32_t& value)
{
    bool negative = false;
    if (!digits.empty() && digits[0] == u'-') {
        negative = true;
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return false;
    int64_t magnitude = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // One more than the largest int32 passes here so that -2147483648 can be read; without a
        // minus, 2147483648 is refused below. Leaving at once also keeps the 64-bit sum from
        // overflowing on long digit strings.
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = int32_t(signedValue);
    return true;
}

// The ranges also take in kana and CJK punctuation such as U+3001, so a line may break after those
// too.
bool IsCjkBreakAfter(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F);
}

// Each outer pass builds one line, and the inner loop takes characters until something ends it.
// The drawing state runs on from line to line. While a line fills, `at` equals line.first plus
// line.widths.size(), which is what lets a break point's count be turned back into a text index.
std::vector<THBLine> LayoutHyperText(std::u16string_view text, int32_t width, const THyperMetrics& metrics,
    IHyperMeasure& measure, const THBState& initial)
{
    std::vector<THBLine> lines;
    THBState state = initial;
    size_t at = 0;
    while (at < text.size()) {
        THBLine line;
        line.first = int32_t(at);
        // Copied before any toggle of this line is read, so it holds what the line inherits;
        // toggles standing at the line's start go to the line's own flags instead. HyperLineStartX
        // looks at both.
        line.start = state;
        line.background = state.back;
        // With both indents on, the small one wins.
        line.width = state.indent ? metrics.smallIndent : state.bigIndent ? metrics.largeIndent : 0;
        // Stays false while only ids, hidden parts, bold, colour, gray and indent or alignment
        // codes have been taken, so toggles behind them still count as standing at the line's
        // start. Link codes set it although they have no width.
        bool content = false;
        bool ended = false;
        TBreakPoint breakPoint;
        bool hasBreak = false;
        // Adds characters [from, to) with width 0 except the first, which gets `w`.
        const auto take = [&](size_t from, size_t to, int32_t w) {
            for (size_t i = from; i < to; ++i)
                line.widths.push_back(i == from ? w : 0);
            line.width += w;
            at = to;
        };
        while (at < text.size() && !ended) {
            const char16_t c = text[at];
            const bool atLineStart = !content;
            switch (c) {
            case hb::kLink:
            case hb::kDoubleLink:
                take(at, at + 1, 0);
                content = true;
                break;
            case hb::kIdStart:
                // Without a closing code SkipTo gives the text's end, and the rest of the text is
                // taken as hidden; the min keeps the added 1 from running past the end.
                take(at, std::min(text.size(), SkipTo(text, at + 1, hb::kIdEnd) + 1), 0);
                break;
            case hb::kHidden:
                take(at, std::min(text.size(), SkipTo(text, at + 1, hb::kHidden) + 1), 0);
                break;
            case hb::kCollapse:
            case hb::kExpand:
            case hb::kStub:
                // Icons and check boxes are taken without a width test, so they never wrap by
                // themselves; the next ordinary character that does not fit ends the line.
                take(at, at + 1, metrics.iconWidth + metrics.spacing);
                content = true;
                break;
            case hb::kUnchecked:
            case hb::kChecked:
                take(at, at + 1, metrics.checkWidth + metrics.spacing);
                content = true;
                break;
            case hb::kBold:
                state.bold = !state.bold;
                take(at, at + 1, 0);
                break;
            case hb::kBreak:
                // The code belongs to the line it ends, so a blank line still has a count of 1.
                take(at, at + 1, 0);
                ended = true;
                break;
            case hb::kTextColor:
            case hb::kBackColor: {
                const size_t close = SkipTo(text, at + 1, c);
                // The box's own colour is the one in `initial`, not the one at the line's start,
                // so an empty pair undoes colours set on earlier lines as well.
                ReadColorCode(text.substr(at + 1, close - at - 1),
                    c == hb::kTextColor ? initial.text : initial.back,
                    c == hb::kTextColor ? state.text : state.back);
                if (c == hb::kBackColor && atLineStart)
                    line.background = state.back;
                take(at, std::min(text.size(), close + 1), 0);
                break;
            }
            case hb::kGrayText:
                state.gray = !state.gray;
                take(at, at + 1, 0);
                break;
            case hb::kRule:
                // A rule stands on a line of its own.
                if (atLineStart) {
                    take(at, at + 1, 0);
                    content = true;
                }
                // After content the rule is not taken: `at` stays on it, and the next line opens
                // with it.
                ended = true;
                break;
            case hb::kIndent:
            case hb::kBigIndent:
            case hb::kCenter:
            case hb::kRight: {
                bool& flag = c == hb::kIndent ? state.indent
                    : c == hb::kBigIndent     ? state.bigIndent
                    : c == hb::kCenter        ? state.center
                                              : state.right;
                flag = !flag;
                // After content a toggle changes only the running state, so its indent or
                // alignment shows from the next line on. At the start the width can simply be set
                // anew, since nothing taken so far had any.
                if (atLineStart) {
                    (c == hb::kIndent             ? line.indent
                            : c == hb::kBigIndent ? line.bigIndent
                            : c == hb::kCenter    ? line.center
                                                  : line.right)
                        = flag;
                    // The indent of the line's start follows its own flag.
                    line.width = state.indent ? metrics.smallIndent
                        : state.bigIndent     ? metrics.largeIndent
                                              : 0;
                }
                take(at, at + 1, 0);
                break;
            }
            case u' ':
                // Spaces are taken even past the width, so they hang over the edge instead of
                // opening the next line. The break point comes after the space and counts it.
                take(at, at + 1, measure.CharWidth(u' ', state.bold));
                content = true;
                breakPoint = { line.widths.size(), line.width, state };
                hasBreak = true;
                break;
            default: {
                size_t to = at + 1;
                int32_t w = 0;
                if (c == hb::kImage || c == hb::kColorBox) {
                    w = c == hb::kImage ? metrics.pictureWidth : metrics.colorBoxSize + metrics.spacing;
                    // The opening code, its number and the closing code are taken as one unit with
                    // the whole width on the opening code, so a hit on the picture gives that
                    // code's index.
                    to = std::min(text.size(), SkipTo(text, at + 1, c) + 1);
                } else {
                    // A no-break space is as wide as a space but sets no break point, which keeps
                    // its neighbours together.
                    w = measure.CharWidth(c == hb::kNoBreakSpace ? u' ' : c, state.bold);
                }
                // Every line takes at least its first character, icon or picture, however wide.
                if (line.width + w <= width || !content) {
                    take(at, to, w);
                    content = true;
                    if (IsCjkBreakAfter(c)) {
                        breakPoint = { line.widths.size(), line.width, state };
                        hasBreak = true;
                    }
                    break;
                }
                // Goes back to the last break. With characters 5 wide and a width of 20, "ab cd"
                // reaches 20 at "c"; "d" would make 25, so the line is cut to 3 characters and 15
                // pixels, and the next starts at "c". With no break point, or one right at the
                // line's end, nothing is undone and the refused character opens the next line.
                if (hasBreak && breakPoint.count > 0 && breakPoint.count < line.widths.size()) {
                    line.widths.resize(breakPoint.count);
                    line.width = breakPoint.width;
                    state = breakPoint.state;
                    at = size_t(line.first) + breakPoint.count;
                }
                ended = true;
                break;
            }
            }
        }
        line.count = int32_t(line.widths.size());
        if (line.count == 0) {
            // Nothing could be taken (a rule after content is handled by the next line); guard anyway.
            if (at >= text.size())
                break;
            continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Reads the text in one pass with a single open link. A link still open at the text's end is not
// reported.
std::vector<THyperBoxHLink> CollectHyperLinks(std::u16string_view text)
{
    std::vector<THyperBoxHLink> links;
    THyperBoxHLink open;
    bool inside = false;
    bool valid = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != hb::kLink && c != hb::kDoubleLink)
            continue;
        // Either link code closes the open link, whichever of the two opened it; doubleClick
        // follows the opening one.
        if (inside) {
            inside = false;
            open.end = int32_t(i);
            // An id of more than 32 bits makes no link: it could only ever name the wrong thing.
            if (valid)
                links.push_back(open);
            continue;
        }
        inside = true;
        open = THyperBoxHLink {};
        open.doubleClick = c == hb::kDoubleLink;
        open.start = int32_t(i);
        // A link without an id part stays valid with id 0. One whose number cannot be read is
        // still followed to its closing code, so the pairing of later codes does not shift.
        valid = true;
        size_t at = i + 1;
        if (at < text.size() && text[at] == hb::kIdStart) {
            const size_t end = SkipTo(text, at + 1, hb::kIdEnd);
            const std::u16string_view idPart = text.substr(at + 1, end - at - 1);
            const size_t colon = idPart.find(u':');
            // "12:7" gives id 12 and parameter 7. Without a colon substr takes the whole part, and
            // the parameter stays 0.
            valid = ReadHyperNumber(idPart.substr(0, colon), open.id);
            if (colon != std::u16string_view::npos)
                valid = valid && ReadHyperNumber(idPart.substr(colon + 1), open.param);
            at = end + 1;
            if (at < text.size() && text[at] == hb::kHidden) {
                const size_t hintEnd = SkipTo(text, at + 1, hb::kHidden);
                open.hint = Utf16ToUtf8(text.substr(at + 1, hintEnd - at - 1));
                at = hintEnd + 1;
            }
            // The id, the parameter and the hint are hidden: the closing code comes after them.
            i = std::min(at, text.size()) - 1;
        }
    }
    return links;
}

const THyperBoxHLink* HyperLinkAt(const std::vector<THyperBoxHLink>& links, int32_t index)
{
    // Every 1 or 5 toggles in and out of a link, so links never overlap and close in the order they
    // open: the one that may hold the index is the last that starts at or before it. A binary search
    // makes a hit on the last line of a long text cost what it costs on the first.
    const auto after = std::upper_bound(links.begin(), links.end(), index,
        [](int32_t at, const THyperBoxHLink& link) { return at < link.start; });
    // No link starts at or before the index. The -1 of HyperIndexAtPoint ends here too and gives
    // null.
    if (after == links.begin())
        return nullptr;
    const THyperBoxHLink& link = *std::prev(after);
    // The index may lie in the gap behind the candidate: with links [2, 9) and [12, 20), index 10
    // finds the first, which does not hold it.
    return link.Holds(index) ? &link : nullptr;
}

int32_t HyperLineStartX(const THBLine& line, int32_t width, const THyperMetrics& metrics)
{
    int32_t x = 0;
    if (line.start.indent || line.indent)
        x += metrics.smallIndent;
    if (line.start.bigIndent || line.bigIndent)
        x += metrics.largeIndent;
    int32_t lineWidth = line.width;
    // The line's width already holds its starting indent.
    if (line.start.indent)
        lineWidth -= metrics.smallIndent;
    else if (line.start.bigIndent)
        lineWidth -= metrics.largeIndent;
    const int32_t free = std::max(0, width - x - lineWidth);
    if (line.start.center || line.center)
        x += free / 2;
    else if (line.start.right || line.right)
        x += free;
    return x;
}

int32_t HyperIndexAtPoint(const std::vector<THBLine>& lines, int32_t width, const THyperMetrics& metrics,
    int32_t x, int32_t y, int32_t scroll, int32_t visible, int32_t horizontalOffset)
{
    // Points above the first line must leave here: the division below rounds towards zero and
    // would put them in the first row shown.
    if (metrics.lineHeight <= 0 || y < metrics.topMargin)
        return -1;
    const int64_t row = int64_t(y - metrics.topMargin) / metrics.lineHeight + scroll;
    // The last row that is both shown and present; with no lines it is -1, so every row is
    // refused.
    const int64_t lastRow = std::min<int64_t>(int64_t(scroll) + visible, int64_t(lines.size())) - 1;
    if (row < 0 || row > lastRow)
        return -1;
    const THBLine& line = lines[size_t(row)];
    int32_t left = metrics.textMargin + horizontalOffset + HyperLineStartX(line, width, metrics);
    if (x < left)
        return -1;
    // x is never left of `left` here, so markup of width 0 cannot be hit. With widths 0, 0, 7, 7
    // from left 4, x = 12 passes 11 and stops at 18, the fourth character.
    for (size_t i = 0; i < line.widths.size(); ++i) {
        const int32_t right = left + line.widths[i];
        if (x < right)
            return line.first + int32_t(i);
        left = right;
    }
    return -1;
}

std::u16string MakeHyperBoxLink(int32_t id, std::u16string_view text)
{
    // Starting from a string makes each + append; two char16_t values would be added as numbers.
    // The text goes in as it is, so a link code within it would close the link early, and a
    // leading hidden part would be read as the hint.
    return std::u16string(1, hb::kLink) + hb::kIdStart + Decimal(id) + hb::kIdEnd + std::u16string(text)
        + hb::kLink;
}

std::u16string MakeHyperBoxLinkParam(int32_t id, int32_t param, std::u16string_view text)
{
    // Negative ids and parameters survive the round trip, since ReadHyperNumber accepts the minus
    // that Decimal writes.
    return std::u16string(1, hb::kLink) + hb::kIdStart + Decimal(id) + u':' + Decimal(param) + hb::kIdEnd
        + std::u16string(text) + hb::kLink;
}

} // namespace vel
