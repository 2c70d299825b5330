/*
 * Computes what a style really looks like from the little it stores. Every format slot may be
 * unset, meaning that the style says nothing about it; GetEffectiveFormat lays the records of the
 * based-on chain over each other from the root down, with MergeParFormat handling the paragraph
 * part. BasedOn is an index into the owning TStyleList, so a style without an owner resolves from
 * its own records alone. Describe, by contrast, puts only the style's own settings into words and
 * names the parent.
 */
#include "document/styles/Style.h"

#include "document/descriptions/FormatDescription.h"
#include "document/descriptions/FormatServices.h"
#include "document/descriptions/ModelTexts.h"
#include "document/lists/AutoList.h"
#include "document/styles/StyleList.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vel {

TStyle::TStyle(TStyleList* owner)
    : Owner(owner)
    , CharFormat(UnsetCharFormat())
    , ParFormat(UnsetParFormat())
    , OwnCharFormat(UnsetCharFormat())
    , OwnParFormat(UnsetParFormat())
{
}

void TStyle::Assign(const TStyle& source)
{
    if (&source == this)
        return;
    // BasedOn is copied as a bare index, so in a style with another owner it refers to whatever
    // stands at that position in that list. Owner itself stays as it is.
    BuiltInId = source.BuiltInId;
    BasedOn = source.BasedOn;
    NextStyle = source.NextStyle;
    Name = source.Name;
    DisplayName = source.DisplayName;
    HotKey = source.HotKey;
    CharFormat = source.CharFormat;
    ParFormat = source.ParFormat;
}

bool TStyle::HasList() const
{
    const int32_t list = ParFormat.Get(ppList);
    // Both the unset value and an explicit 0 mean that the style carries no list.
    return list != kUnset32 && list != 0;
}

bool TStyle::IsLowerCaseBuiltIn() const
{
    // Covers ids 1 to 46 except Normal Indent (28) and Macro Text (45); Normal (0) and styles that
    // aren't built in (-1) fall outside.
    return BuiltInId >= 1 && BuiltInId <= 46 && BuiltInId != 28 && BuiltInId != 45;
}

void TStyle::GetEffectiveFormat(TCharFormat* charOut, TParFormat* parOut, unsigned flags) const
{
    // The chain from this style up to its root. Sheets read from files can link in circles or point
    // outside the list; the walk ends at the first style seen twice or at a bad index.
    std::vector<const TStyle*> chain { this };
    if (Owner) {
        std::unordered_set<const TStyle*> seen; // only filled for long chains
        auto alreadyInChain = [&](const TStyle* s) {
            // Up to 16 styles a linear search does. Beyond that the set is seeded once with the
            // chain so far, and each later style is added to both.
            if (chain.size() <= 16)
                return std::find(chain.begin(), chain.end(), s) != chain.end();
            if (seen.empty())
                seen.insert(chain.begin(), chain.end());
            return seen.count(s) != 0;
        };
        for (int32_t next = BasedOn; Owner->IsValidIndex(next);) {
            const TStyle* s = Owner->At(next);
            // If A is based on B and B on A, the chain ends as A, B.
            if (alreadyInChain(s))
                break;
            chain.push_back(s);
            if (!seen.empty())
                seen.insert(s);
            next = s->BasedOn;
        }
    }

    const bool startUnset = flags & efStartUnset;
    TCharFormat chr = startUnset ? UnsetCharFormat() : DefaultCharFormat();
    TParFormat par = startUnset ? UnsetParFormat() : DefaultParFormat();
    if (!startUnset) {
        par.Set(ppWidowControl, 0);
        par.Set(ppInTable, kUnset32);
        par.Set(ppCollapsed, kUnset32);
    }
    // The chain runs from this style to the root, so it is walked backwards: the nearer style is
    // applied later and wins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        OverlayCharFormat(chr, (*it)->CharFormat);
        MergeParFormat(par, (*it)->ParFormat);
    }

    // The outline level and the list belong to the style itself and are not inherited.
    CopyParAttr(par, ppOutlineLevel, ParFormat);
    CopyParAttr(par, ppList, ParFormat);
    const bool hasList = HasList();
    if ((flags & efListIndents) && hasList) {
        // When the handle yields no list, the indents merged from the chain stay.
        if (const TAutoList* list = ListOfHandle(ParFormat.List())) {
            const int32_t levelProp = ParFormat.Get(ppListLevel);
            // An unset level or a single-level list uses level 0; other values are held within 0
            // to 8, so a stored 12 reads level 8.
            const int level
                = list->IsSingleLevel() || levelProp == kUnset32 ? 0 : std::clamp(levelProp, 0, 8);
            const TListLevel& lv = list->LevelFor(level);
            CopyParAttr(par, ppFirstIndent, lv.ParFormat);
            CopyParAttr(par, ppLeftIndent, lv.ParFormat);
        }
    }
    if (!startUnset) {
        if (par.IsUnset(ppOutlineLevel))
            par.Set(ppOutlineLevel, 9);
        if (!hasList) {
            // A complete record says "no list" rather than leaving the slot unset.
            par.Set(ppList, 0);
            par.Set(ppListLevel, 0);
        }
    } else if (!hasList) {
        // Without a list of its own, the style must not report a list level either.
        par.Set(ppListLevel, kUnset32);
    }
    if (!(flags & efKeepLanguage))
        chr[csLanguage] = kUnset32;

    // The outputs are written last, after everything has been read from the chain.
    if (charOut)
        *charOut = chr;
    if (parOut)
        *parOut = par;
}

std::string TStyle::Describe(bool withBasedOnName) const
{
    const TStyle* parent = Owner && BasedOn != -1 ? Owner->At(BasedOn) : nullptr;
    // A style based on itself is described as one without a parent.
    if (parent == this)
        parent = nullptr;
    unsigned flags = dfKeepTogether;
    if (withBasedOnName && !parent)
        flags |= dfDefaultFontAndSize;
    std::string text = DescribeFormat(&CharFormat, &ParFormat, "; ", flags);
    if (withBasedOnName && parent) {
        const std::string parentName = Utf16ToUtf8(parent->DisplayName);
        // A parent "Normal" and own settings "Bold" give "Normal + Bold"; with no settings of its
        // own, the description is just "Normal".
        text = text.empty() ? parentName : parentName + " + " + text;
    }
    if (HotKey != 0) {
        if (!text.empty())
            text += "\r\n";
        text += FillTemplate(ModelText(txt::kStyleHotKey), { FormatServices().HotKeyToText(HotKey) });
    }
    return text;
}

void MergeParFormat(TParFormat& target, const TParFormat& source)
{
    const bool srcFirst = !source.IsUnset(ppFirstIndent);
    const bool srcLeft = !source.IsUnset(ppLeftIndent);
    const bool tgtFirst = !target.IsUnset(ppFirstIndent);
    const bool tgtLeft = !target.IsUnset(ppLeftIndent);
    // With both indents in the source, or none in the target, there is nothing to reconcile and
    // the pair is taken as it is.
    if ((srcFirst && srcLeft) || (!tgtFirst && !tgtLeft)) {
        CopyParAttr(target, ppFirstIndent, source);
        CopyParAttr(target, ppLeftIndent, source);
    } else if (srcFirst) {
        // Only the first line changes: keep the leftmost edge and move the body indent.
        if (tgtLeft && tgtFirst && target.Get(ppFirstIndent) < 0)
            target.Set(ppLeftIndent, target.Get(ppLeftIndent) + target.Get(ppFirstIndent));
        // Example: the target has left 720 and first -360, so its edge is at 360, and the source
        // sets first -200. Left drops to 360, then rises by 200 to 560, and 560 - 200 is 360
        // again.
        const int32_t first = source.Get(ppFirstIndent);
        target.Set(ppFirstIndent, first);
        if (tgtLeft && first < 0)
            target.Set(ppLeftIndent, target.Get(ppLeftIndent) - first);
    } else if (srcLeft) {
        // The source's left indent is the leftmost edge; the hanging amount stays.
        target.Set(ppLeftIndent, source.Get(ppLeftIndent));
        // With a source left of 500 and a target first of -360, left becomes 860, which puts the
        // hanging first line at 500.
        if (tgtFirst && target.Get(ppFirstIndent) < 0)
            target.Set(ppLeftIndent, target.Get(ppLeftIndent) - target.Get(ppFirstIndent));
    }
    // The remaining properties replace the target's value wherever the source sets one. The two
    // indents must stay outside this range, or the plain copy would undo the merge above.
    for (int prop = ppLineSpacing; prop < kParPropCount; ++prop)
        if (!source.IsUnset(prop))
            CopyParAttr(target, prop, source);
}

} // namespace vel
