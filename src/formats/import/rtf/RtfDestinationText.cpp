#include "formats/import/rtf/RtfDestinationText.h"

#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfStructure.h"

#include <algorithm>

namespace vel {

std::u16string RtfReadDestinationText(IRtfReaderCore& core, bool tabAsCharacter, size_t limit)
{
    TRtfGroupWalker walker(core.Input());
    TRtfTextConverter converter;
    std::u16string text;
    std::string bytes;
    int32_t unicodeSkip = core.UnicodeSkip();
    auto flush = [&] {
        if (bytes.empty())
            return;
        converter.Convert(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), core.Props().DocCodePage, text);
        bytes.clear();
        if (text.size() > limit)
            text.resize(limit);
    };
    bool opened = false;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End)
            break;
        if (event == TRtfGroupWalker::Close) {
            if (walker.Depth() < 0)
                break;
            opened = false;
            continue;
        }
        if (event == TRtfGroupWalker::Open) {
            opened = !walker.Starred;
            if (walker.Starred)
                walker.SkipGroup();
            continue;
        }
        const bool firstInGroup = opened;
        opened = false;
        // Past the limit the group is still read to its end, its text no longer kept.
        const bool keep = text.size() + bytes.size() < limit;
        if (event == TRtfGroupWalker::Text) {
            if (keep)
                bytes += walker.bytes;
        } else if (event == TRtfGroupWalker::Symbol) {
            // Kept among the bytes: in a double-byte code page an escaped backslash may be a trail byte.
            if (keep && (walker.symbol == '\\' || walker.symbol == '{' || walker.symbol == '}'))
                bytes += walker.symbol;
        } else if (firstInGroup && RtfIsDestination(walker.keyword)) {
            walker.SkipGroup();
        } else if (walker.keyword == rk_u) {
            flush();
            if (keep)
                text += char16_t(uint32_t(ParseControlWordParam(walker.token)) & 0xFFFF);
            walker.SkipUnicodeFallback(unicodeSkip);
        } else if (walker.keyword == rk_uc) {
            unicodeSkip = std::max(ParseControlWordParam(walker.token), 0);
        } else if (walker.keyword == rk_tab && tabAsCharacter && keep) {
            bytes += '\t';
        }
    }
    flush();
    return text;
}

} // namespace vel
