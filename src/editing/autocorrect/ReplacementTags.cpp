// The tags of an AutoCorrect replacement value, taken out into format runs.
#include "editing/autocorrect/AutocorrectEngine.h"

#include "document/fonts/FontManager.h"
#include "document/model/CharFormat.h"
#include "document/text/TextExtraction.h"
#include "platform/Charsets.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace vel {

// Scans the value once, copying plain text to the result and turning tags into runs whose Start
// and Length count UTF-16 units of that result. "x[b]yz[/b]" gives "xyz" and one bold run with
// Start 1 and Length 2. Runs are listed in the order their tags open and may nest or overlap.
std::u16string ProcessReplacementTags(std::u16string_view value, std::vector<TReplacementFormatRun>& runs)
{
    struct TTag {
        const char16_t* Name;
        int Slot;
        int32_t Value;
    };
    // A run's Tag is an index into this table. Slot is the character attribute the tag sets; Value
    // is the fixed setting, or 0 where the argument supplies it.
    static const TTag kTags[] = { { u"font", csFont, 0 }, { u"size", csSize, 0 }, { u"b", csBold, 1 },
        { u"i", csItalic, 1 }, { u"s", csStrike, 1 }, { u"s2", csDoubleStrike, 1 }, { u"u", csUnderline, 1 },
        { u"ucolor", csUnderlineColor, 0 }, { u"smallcaps", csSmallCaps, 1 }, { u"allcaps", csAllCaps, 1 },
        { u"color", csColor, 0 }, { u"highlight", csHighlight, 0 }, { u"sup", csVertPos, 1 },
        { u"sub", csVertPos, 2 }, { u"voffset", csVertOffset, 0 } };
    runs.clear();
    std::u16string out;
    size_t i = 0;
    while (i < value.size()) {
        const char16_t c = value[i];
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        // Tested before looking for a tag, so "[[b]" comes out as the text "[b]" and opens
        // nothing.
        if (i + 1 < value.size() && value[i + 1] == u'[') {
            out += u'[';
            i += 2;
            continue;
        }
        const size_t close = value.find(u']', i);
        // With no "]" left, the bracket is ordinary text.
        if (close == std::u16string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        std::u16string inner = TrimBlanks(value.substr(i + 1, close - i - 1));
        // Either slash closes a tag, and blanks around the name are ignored, so "[ / b ]" works
        // like "[/b]".
        const bool closing = !inner.empty() && (inner[0] == u'/' || inner[0] == u'\\');
        if (closing)
            inner = TrimBlanks(inner.substr(1));
        std::u16string name = inner, argument;
        bool hasArgument = false;
        if (const size_t eq = inner.find(u'='); eq != std::u16string::npos) {
            name = TrimBlanks(inner.substr(0, eq));
            argument = TrimBlanks(inner.substr(eq + 1));
            hasArgument = true;
        }
        int tag = -1;
        for (size_t t = 0; t < std::size(kTags); ++t)
            if (name == kTags[t].Name)
                tag = int(t);
        if (tag < 0) {
            // Not a tag: plain text.
            out += c;
            ++i;
            continue;
        }
        i = close + 1;
        if (closing) {
            // Searches backwards so that the innermost open run closes first. Matching goes by tag
            // and not by slot, so "[/sub]" does not end a "[sup]" run. A closing tag without an
            // open partner is dropped from the text.
            for (size_t r = runs.size(); r-- > 0;)
                if (runs[r].Tag == tag && !runs[r].Closed) {
                    runs[r].Length = int32_t(out.size()) - runs[r].Start;
                    runs[r].Closed = true;
                    break;
                }
            continue;
        }
        TReplacementFormatRun run;
        run.Tag = tag;
        run.Slot = kTags[tag].Slot;
        run.Value = kTags[tag].Value;
        run.Start = int32_t(out.size());
        bool valid = true;
        const std::string arg = Utf16ToUtf8(argument);
        switch (run.Slot) {
        case csFont:
            valid = hasArgument && !argument.empty();
            if (valid)
                run.Value = int32_t(FontManager()->FindOrAddFont(argument, kDefaultCharSet).Handle);
            break;
        case csSize: {
            valid = false;
            if (hasArgument) {
                char* end = nullptr;
                const double points = std::strtod(arg.c_str(), &end);
                // Points become half points, rounded: 14 gives 28 and 10.5 gives 21. The accepted
                // 2 to 2000 means 1 to 1000 points, and an empty argument reads as 0 and fails.
                const int32_t half = int32_t(points * 2 + 0.5);
                valid = end && *end == 0 && half >= 2 && half <= 2000;
                run.Value = half;
            }
            break;
        }
        case csUnderlineColor:
        case csColor:
        case csHighlight: {
            valid = false;
            std::string hex = arg;
            if (!hex.empty() && hex[0] == '#')
                hex.erase(0, 1);
            if (hex.size() == 6 && std::all_of(hex.begin(), hex.end(), ::isxdigit)) {
                const uint32_t rgb = uint32_t(std::stoul(hex, nullptr, 16));
                // Swaps the first and last bytes, so red ends up in the low byte: "FF8000" becomes
                // 0x0080FF.
                run.Value = int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
                valid = true;
            }
            break;
        }
        case csVertOffset: {
            char* end = nullptr;
            const long v = std::strtol(arg.c_str(), &end, 10);
            valid = hasArgument && end && *end == 0 && v >= -1000 && v <= 1000;
            run.Value = int32_t(v);
            break;
        }
        default:
            break;
        }
        // A tag with a bad argument makes no run, yet its text is already skipped, so it does not
        // show in the result.
        if (valid)
            runs.push_back(run);
    }
    // A tag that was never closed applies up to the end of the text.
    for (TReplacementFormatRun& run : runs)
        if (!run.Closed)
            run.Length = int32_t(out.size()) - run.Start;
    return out;
}

} // namespace vel
