#include "editing/input/ScrollHint.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vel {

namespace {

constexpr int32_t kBodyLevel = 9;
// Each outline line is indented by this many spaces per line above it.
constexpr int kIndentPerLine = 7;
// A heading longer than this is shortened with an ellipsis.
constexpr size_t kMaxHeadingChars = 60;

std::string HeadingText(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    std::string text = Utf16ToUtf8(
        GetRangeTextInPar(doc, { { par, 0, 0, 0 }, { par, std::max(0, p->CharCount - 1), 0, 0 } }, 0));
    if (text.size() > kMaxHeadingChars) {
        size_t cut = kMaxHeadingChars;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "\xE2\x80\xA6";
    }
    return text;
}

} // namespace

TScrollHint ScrollHintAt(TDoc& doc, int32_t scrollY, int32_t windowHeight)
{
    TScrollHint hint;
    const int32_t count = PageCount(doc);
    if (count == 0)
        return hint;
    // The page whose middle is nearest to the window's middle.
    const int32_t middle = scrollY + windowHeight / 2;
    int32_t best = 0, bestDistance = 0x7FFFFFFF;
    for (int32_t i = 0; i < count; ++i) {
        const TRect r = GetPageViewRect(doc, i);
        const int32_t distance = std::abs((r.top + r.bottom) / 2 - middle);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
        if (r.top > middle + windowHeight)
            break;
    }
    hint.Page = best;
    TPage* page = PageAt(doc, best);
    if (!page)
        return hint;
    const bool printLayout = doc.ViewMode == TViewMode::PrintLayout;
    // The heading that governs the page: the first on it, else the last one before it.
    int32_t heading = -1, firstPar = -1;
    for (TLine* line : page->CollectLines(StoryBit(stMain))) {
        if (!line || !line->Par)
            continue;
        const int32_t par = line->Par->GetIndex();
        if (firstPar < 0)
            firstPar = par;
        if (OutlineLevelOf(doc, par) < kBodyLevel) {
            heading = par;
            break;
        }
    }
    for (int32_t p = firstPar - 1; heading < 0 && p >= 0; --p)
        if (OutlineLevelOf(doc, p) < kBodyLevel)
            heading = p;
    std::vector<std::string> lines;
    if (printLayout)
        lines.push_back("Page " + std::to_string(best + 1));
    if (heading >= 0) {
        // The heading with the nearest heading of each higher level above it, top level first.
        std::vector<int32_t> outline { heading };
        int32_t level = OutlineLevelOf(doc, heading);
        for (int32_t p = heading - 1; p >= 0 && level > 0; --p) {
            const int32_t l = OutlineLevelOf(doc, p);
            if (l < level) {
                outline.push_back(p);
                level = l;
            }
        }
        for (auto it = outline.rbegin(); it != outline.rend(); ++it)
            lines.push_back(std::string(size_t(kIndentPerLine) * lines.size(), ' ') + HeadingText(doc, *it));
    }
    for (size_t i = 0; i < lines.size(); ++i)
        hint.Text += (i ? "\n" : "") + lines[i];
    return hint;
}

} // namespace vel
