/*
 * Turns the text form of a menu into its byte description and reads such a description back into a
 * flat list of items with depths. Both directions share one layout: an item starts with its
 * caption length, and the two highest byte values stand in the place of a length to open or close
 * a level. The writer derives the levels from changes in indentation, and the reader counts them
 * up and down again.
 */
#include "commands/menus/MenuText.h"

#include <charconv>

namespace vel {

namespace {

// The caller must have checked the length: a caption above kMaxMenuCaption could give a length
// byte that reads back as a level mark. The id goes out low byte first, so 120 becomes 78 00 00 00
// in hex.
void AppendItem(std::string& out, std::string_view caption, int32_t id)
{
    out += char(uint8_t(caption.size()));
    out.append(caption);
    const uint32_t value = uint32_t(id);
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(value >> (8 * i)));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view MenuTextTrimBlanks(std::string_view s)
{
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

TMenuTranslation TranslateTextMenu(std::string_view text)
{
    // A leading byte-order mark is not part of the first caption.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string out;
    int open = 0;
    // -1 means no item yet, so the indentation of the first item opens no level.
    int previousDepth = -1;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNo;
        // Cut before the blank test, so a line holding only a comment is skipped, though it still
        // counts in lineNo.
        if (const size_t comment = line.find(';'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (MenuTextTrimBlanks(line).empty())
            continue;
        int depth = 0;
        while (size_t(depth) < line.size() && line[size_t(depth)] == ' ')
            ++depth;
        line.remove_prefix(size_t(depth));
        std::string_view caption = line;
        int32_t id = 0;
        if (const size_t tilde = line.find('~'); tilde != std::string_view::npos) {
            caption = line.substr(0, tilde);
            const std::string_view number = MenuTextTrimBlanks(line.substr(tilde + 1));
            const char* end = number.data() + number.size();
            const auto [ptr, ec] = std::from_chars(number.data(), end, id);
            // from_chars stops at the first character it cannot use, so "12x" leaves ptr short of
            // end; a number outside 32 bits is reported in ec.
            if (number.empty() || ec != std::errc() || ptr != end)
                return { std::nullopt, lineNo };
        } else {
            caption = MenuTextTrimBlanks(caption);
        }
        if (caption.empty() || caption.size() > kMaxMenuCaption)
            return { std::nullopt, lineNo };
        if (previousDepth >= 0 && depth > previousDepth) {
            out += char(kMenuOpenLevel);
            ++open;
        } else if (previousDepth >= 0 && depth < previousDepth) {
            // Depth counts blanks but open counts levels, so the smaller one decides: depths 0, 2,
            // 0 open one level and close one, although k starts at 2.
            for (int k = previousDepth - depth; k > 0 && open > 0; --k, --open)
                out += char(kMenuCloseLevel);
        }
        AppendItem(out, caption, id);
        previousDepth = depth;
    }
    for (; open > 0; --open)
        out += char(kMenuCloseLevel);
    return { std::move(out), 0 };
}

std::vector<TMenuDescriptionItem> ReadMenuDescription(std::string_view bytes)
{
    std::vector<TMenuDescriptionItem> items;
    int depth = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t lead = uint8_t(bytes[at]);
        if (lead == kMenuOpenLevel) {
            // Only an item can have a submenu.
            if (items.empty() || items.back().depth != depth)
                break;
            ++depth;
            ++at;
            continue;
        }
        if (lead == kMenuCloseLevel) {
            if (depth == 0)
                break;
            --depth;
            ++at;
            continue;
        }
        // An item cut off by the end of the bytes ends the reading; the items before it are kept.
        if (at + 1 + lead + 4 > bytes.size())
            break;
        TMenuDescriptionItem item;
        item.caption.assign(bytes.substr(at + 1, lead));
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(uint8_t(bytes[at + 1 + lead + size_t(i)])) << (8 * i);
        item.id = int32_t(value);
        item.depth = depth;
        items.push_back(std::move(item));
        at += 1 + lead + 4;
    }
    return items;
}

} // namespace vel
