// Lists of the older paragraph-numbering kind: every numbered paragraph of such a file carries a
// list record of its own. Consecutive numbered paragraphs are joined into one list definition whose
// levels spell their number texts the way list definitions do.
#include "document/doc/Doc.h"
#include "formats/import/afterload/AfterLoad.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <map>
#include <set>

namespace vel {

namespace {

// Work notes for one list: the list it was joined into (null while it stands for itself), whether
// a paragraph used a level below the first, and the levels that need not be derived from the level
// above.
struct TLegacyList {
    TAutoList* MergedInto = nullptr;
    bool MultiLevel = false;
    std::set<int32_t> DefinedLevels;
};

std::u16string Latin(const std::string& bytes)
{
    return CodePageToUtf16(bytes, 1252);
}

TAutoList* TargetOf(std::map<TAutoList*, TLegacyList>& info, TAutoList* list)
{
    // Merges can chain (a list merged into one that was merged later); the walk is bounded by the
    // number of lists so a damaged chain cannot loop.
    for (size_t guard = 0; guard <= info.size() && info[list].MergedInto; ++guard)
        list = info[list].MergedInto;
    return list;
}

void ComposeLevels(TAutoList& list, TLegacyList& work)
{
    if (work.MultiLevel) {
        // Clears bit 0, which ConvertLegacyLists sets on every list, since this list uses deeper
        // levels.
        list.ListKind &= uint8_t(~1u);
        for (int level = 1; level < kListLevelCount; ++level) {
            if (work.DefinedLevels.count(level))
                continue;
            TListLevel& target = list.Levels[size_t(level)];
            const TListLevel& above = list.Levels[size_t(level - 1)];
            target = above;
            // Gaps are filled from the top down, each from the level above: with level 0 at a left
            // indent of 360 and levels 1 and 2 undefined, they get 1080 and 1800. An unset indent
            // stays unset.
            if (!above.ParFormat.IsUnset(ppLeftIndent))
                target.ParFormat.Set(ppLeftIndent, above.ParFormat.Get(ppLeftIndent) + 720);
            target.ShowPreviousLevels = 1;
        }
    }
    const int levels = work.MultiLevel ? kListLevelCount : 1;
    for (int level = 0; level < levels; ++level) {
        TListLevel& target = list.Levels[size_t(level)];
        // Bullets, and formats ordered after them, keep the text ConvertLegacyLists made from
        // prefix and suffix.
        if (target.NumberFormat >= nfBullet)
            continue;
        if (target.NumberPrefix.empty() && target.NumberSuffix.empty() && target.NumberFormat != nfNone)
            target.NumberSuffix.assign(1, '.');
        // The character whose code is the level number marks the place of that level's number.
        // With "." as suffix, level 0 becomes code 0 and ".", and level 1, when it shows previous
        // levels, becomes code 0, ".", code 1, ".". The level above is complete by then because
        // the loop starts at 0.
        std::u16string text;
        if (level > 0 && target.ShowPreviousLevels)
            text.append(list.Levels[size_t(level - 1)].NumberText);
        text.append(Latin(target.NumberPrefix));
        text.push_back(char16_t(level));
        text.append(Latin(target.NumberSuffix));
        target.NumberText.swap(text);
    }
}

} // namespace

// Joins runs of paragraphs first, then composes the surviving lists, folds equal bullet lists,
// redirects paragraphs and styles, and frees the merged lists last, when no format changed here
// still names them.
void ConvertLegacyLists(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    if (doc.Lists.empty())
        return;
    std::map<TAutoList*, TLegacyList> info;
    for (const auto& list : doc.Lists) {
        list->ListKind |= 1;
        for (TListLevel& level : list->Levels) {
            level.NumberText = Latin(level.NumberPrefix);
            level.NumberText.append(Latin(level.NumberSuffix));
        }
        info[list.get()].DefinedLevels.insert(0);
    }

    for (int story = 0; story < kStoryCount; ++story) {
        // Starts afresh in each story, so a run never crosses from one story into the next.
        TAutoList* current = nullptr;
        const int32_t first = doc.FirstParOfStory(story);
        for (int32_t i = first; i < first + doc.StoryCounts[size_t(story)]; ++i) {
            TPar& par = *doc.Pars[size_t(i)];
            TAutoList* list = ListOfHandle(par.Format.List());
            if (!list || !info.count(list)) {
                current = nullptr;
                continue;
            }
            const int32_t level = std::clamp(par.Format.Get(ppListLevel), 0, kListLevelCount - 1);
            const bool numbered = list->Levels[size_t(level)].NumberFormat < nfBullet;
            // A top-level bullet paragraph keeps its own list and does not end the run around it.
            if (level == 0 && !numbered)
                continue;
            TLegacyList& own = info[list];
            own.DefinedLevels.insert(level);
            if (list != current && !own.MergedInto) {
                if (current) {
                    // The joined list brings its definition of this one level along, so the list
                    // merged last decides how the level looks.
                    current->Levels[size_t(level)] = list->Levels[size_t(level)];
                    info[current].DefinedLevels.insert(level);
                    par.Format.SetList(current->Handle());
                    own.MergedInto = current;
                } else {
                    current = list;
                }
            }
            if (level > 0 && current)
                info[current].MultiLevel = true;
        }
    }

    for (const auto& list : doc.Lists) {
        TLegacyList& work = info[list.get()];
        if (!work.MergedInto)
            ComposeLevels(*list, work);
    }

    // Identical single-level bullet lists become one.
    for (size_t i = 0; i < doc.Lists.size(); ++i) {
        // Runs after composing, so finished definitions are compared. Only earlier lists that
        // still stand for themselves are candidates, so three equal lists all fold into the first.
        TAutoList* list = doc.Lists[i].get();
        if (info[list].MergedInto || !list->IsSingleLevel() || !list->IsBulletList())
            continue;
        for (size_t j = 0; j < i; ++j) {
            TAutoList* earlier = doc.Lists[j].get();
            if (!info[earlier].MergedInto && list->Equals(*earlier)) {
                info[list].MergedInto = earlier;
                break;
            }
        }
    }

    // The run loop redirected only the paragraph at which a list was merged; other paragraphs of
    // that list, and those of folded bullet lists, follow here.
    for (auto& par : doc.Pars) {
        TAutoList* list = ListOfHandle(par->Format.List());
        if (list && info.count(list) && info[list].MergedInto)
            par->Format.SetList(TargetOf(info, list)->Handle());
    }
    // Styles that named a merged list follow it too, so that no style keeps a freed list.
    if (doc.Styles) {
        for (int32_t i = 0; i < doc.Styles->Count(); ++i) {
            TParFormat& format = (*doc.Styles)[i].ParFormat;
            TAutoList* list = format.IsUnset(ppList) ? nullptr : ListOfHandle(format.List());
            if (list && info.count(list) && info[list].MergedInto)
                format.SetList(TargetOf(info, list)->Handle());
        }
    }
    std::erase_if(
        doc.Lists, [&](const std::unique_ptr<TAutoList>& list) { return info[list.get()].MergedInto; });
}

// Fills only unset indents, and for a single-level list only those of its first level. It has to
// follow ConvertLegacyLists: a left indent set to 0 beforehand would count as given there, and
// derived levels would be indented by 720 each.
void ZeroUnsetListIndents(TAfterLoadContext& ctx)
{
    for (const auto& list : ctx.Doc.Lists) {
        const int levels = list->IsSingleLevel() ? 1 : kListLevelCount;
        for (int i = 0; i < levels; ++i) {
            TParFormat& format = list->Levels[size_t(i)].ParFormat;
            if (format.IsUnset(ppFirstIndent))
                format.Set(ppFirstIndent, 0);
            if (format.IsUnset(ppLeftIndent))
                format.Set(ppLeftIndent, 0);
        }
    }
}

} // namespace vel
