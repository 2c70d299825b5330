/*
 * Turns what the styles hold after reading into the form the document uses: ids in NextStyle
 * become list indexes, and toggle values become plain on or off values. The toggle pass first cuts
 * loops in the BasedOn links, then resolves each chain from its root, because a toggle means the
 * opposite of what the style inherits. Without a style list both passes do nothing.
 */
#include "formats/import/load/StyleRoutines.h"

#include "document/doc/Doc.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/DocLoadState.h"

#include <vector>

namespace vel {

namespace {

constexpr int kToggleCharSlots[] = { 2, 3, 4, 5, 9, 10, 11, 12, 13, 14 };
constexpr int kToggleParProps[] = { ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppNoHyphenation,
    ppContextualSpacing, ppNoLineNumbers };
constexpr int32_t kCharToggle = 129;
constexpr int32_t kParToggle = 127;

// Flips the lowest bit and keeps seven bits: 0 gives 1, 1 gives 0, and 129 gives 0 (0x81 becomes
// 0x80, then the mask clears it).
int32_t Opposite(int32_t inherited)
{
    return ((inherited & 0xFF) ^ 1) & 0x7F;
}

// Cuts the link that leads back to a style already seen on the walk. With 5 based on 3 and 3 on 5,
// the walk from 5 cuts the link of 3, so 5 keeps its base. The later walks along BasedOn would not
// end on a loop.
void BreakBasedOnCycles(TStyleList& styles)
{
    const int32_t count = styles.Count();
    for (int32_t i = count - 1; i >= 0; --i) {
        std::vector<bool> seen(size_t(count), false);
        int32_t at = i;
        seen[size_t(at)] = true;
        while (styles.IsValidIndex(styles[at].BasedOn)) {
            const int32_t next = styles[at].BasedOn;
            if (seen[size_t(next)]) {
                styles[at].BasedOn = -1;
                break;
            }
            seen[size_t(next)] = true;
            at = next;
        }
    }
}

void ResolveOne(TDocLoadState& state, TStyleList& styles, int32_t index)
{
    TStyle& style = styles[index];
    for (int slot : kToggleCharSlots) {
        const int32_t value = style.CharFormat[slot];
        if (value == kUnset32 || value <= 1)
            continue;
        // Other values above 1 are dropped, so the style inherits this slot.
        if (value != kCharToggle) {
            style.CharFormat[slot] = kUnset32;
            continue;
        }
        // The nearest base that sets the slot decides; the default counts only when none does.
        int32_t inherited = state.DefaultChar[slot];
        for (int32_t b = style.BasedOn; styles.IsValidIndex(b); b = styles[b].BasedOn) {
            if (styles[b].CharFormat[slot] != kUnset32) {
                inherited = styles[b].CharFormat[slot];
                break;
            }
        }
        style.CharFormat[slot] = Opposite(inherited);
    }
    for (int prop : kToggleParProps) {
        const int32_t value = style.ParFormat.Get(prop);
        if (style.ParFormat.IsUnset(prop) || value <= 1)
            continue;
        if (value != kParToggle) {
            style.ParFormat.Set(prop, kUnset32);
            continue;
        }
        int32_t inherited = state.DefaultPar.Get(prop);
        for (int32_t b = style.BasedOn; styles.IsValidIndex(b); b = styles[b].BasedOn) {
            if (!styles[b].ParFormat.IsUnset(prop)) {
                inherited = styles[b].ParFormat.Get(prop);
                break;
            }
        }
        style.ParFormat.Set(prop, Opposite(inherited));
    }
}

} // namespace

// Searching from the end makes the last of several styles with one id win; an unknown id gives
// index 0.
int32_t FindStyleById(const TStyleList& styles, int32_t id)
{
    for (int32_t i = styles.Count() - 1; i >= 0; --i) {
        if (styles[i].SourceNumber == id)
            return i;
    }
    return 0;
}

// Ids are replaced in place, so this must run only once: a second pass would take the indexes for
// ids.
void ResolveNextStyles(TDocLoadState& state)
{
    if (!state.Doc.Styles)
        return;
    TStyleList& styles = *state.Doc.Styles;
    for (int32_t i = 0; i < styles.Count(); ++i)
        styles[i].NextStyle = FindStyleById(styles, styles[i].NextStyle);
}

void ResolveStyleToggles(TDocLoadState& state)
{
    if (!state.Doc.Styles)
        return;
    TStyleList& styles = *state.Doc.Styles;
    BreakBasedOnCycles(styles);
    // Each style is resolved after the styles it is based on, so it inherits resolved values.
    std::vector<bool> visited(size_t(styles.Count()), false);
    // A walk stops at a visited style, whose bases are done too. With a default of 0, three
    // toggling styles in a chain become 1, 0, 1 from the root; taken the other way, the last would
    // read 129 and become 0.
    for (int32_t i = styles.Count() - 1; i >= 0; --i) {
        std::vector<int32_t> chain;
        for (int32_t at = i; styles.IsValidIndex(at) && !visited[size_t(at)]; at = styles[at].BasedOn)
            chain.push_back(at);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            ResolveOne(state, styles, *it);
            visited[size_t(*it)] = true;
        }
    }
}

} // namespace vel
