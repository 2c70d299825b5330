#include "formats/import/rtf/RtfDestinationText.h"

#include "document/fields/FieldInstructions.h"

#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfStructure.h"

#include <algorithm>
#include <vector>

namespace vel {

std::u16string RtfReadDestinationText(
    IRtfReaderCore& core, bool tabAsCharacter, size_t limit, bool nestedFields)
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
    // The group depths of the nested fields being read; a starred group opened inside one of them
    // waits for its first word (its instruction is kept, anything else left out).
    std::vector<int> fieldDepths;
    bool starredOpened = false;
    auto append = [&](char16_t c) {
        flush();
        if (text.size() < limit)
            text += c;
    };
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End)
            break;
        if (event == TRtfGroupWalker::Close) {
            if (walker.Depth() < 0)
                break;
            opened = false;
            starredOpened = false;
            if (!fieldDepths.empty() && walker.Depth() < fieldDepths.back()) {
                append(kNestedFieldEnd);
                fieldDepths.pop_back();
            }
            continue;
        }
        if (event == TRtfGroupWalker::Open) {
            opened = !walker.Starred;
            starredOpened = walker.Starred && !fieldDepths.empty();
            if (walker.Starred && !starredOpened)
                walker.SkipGroup();
            continue;
        }
        if (starredOpened) {
            starredOpened = false;
            if (event != TRtfGroupWalker::Word || walker.keyword != rk_fldinst)
                walker.SkipGroup();
            continue;
        }
        const bool firstInGroup = opened;
        opened = false;
        if (nestedFields && firstInGroup && event == TRtfGroupWalker::Word) {
            if (walker.keyword == rk_field && fieldDepths.size() < size_t(TRtfGroupWalker::kMaxDepth)) {
                append(kNestedFieldBegin);
                fieldDepths.push_back(walker.Depth());
                continue;
            }
            if (walker.keyword == rk_fldrslt && !fieldDepths.empty()) {
                append(kNestedFieldSeparator);
                continue;
            }
        }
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
    // A nested field cut off by the end of the instruction still ends in it.
    for (size_t i = 0; i < fieldDepths.size(); ++i)
        text += kNestedFieldEnd;
    return text;
}

} // namespace vel
