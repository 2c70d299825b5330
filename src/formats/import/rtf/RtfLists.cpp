// Lists of RTF: the list table's definitions, the list overrides that paragraphs name by number, and
// the older paragraph numbering ("pn") that gives each numbered paragraph a list of its own.
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

// Turns RTF's list groups into the document's lists. RtfReadListTable gathers definitions in
// props.ListDefs, outside the document. RtfReadListOverrideTable must come after it: for each
// override it finds the definition by ListId, reuses or clones it into the document, and pairs the
// override's number with that list in props.ListAliases, where RtfListOfOverride looks it up.
// Picture bullets may arrive later than the levels that name them, so a level keeps the index in
// ReaderWork until RtfResolvePendingPictureBullets. RtfReadOldNumbering uses none of these tables
// and adds a list straight to the document.
constexpr size_t kMaxLevelText = 255;

// The words a list level takes as formatting of its label and paragraph.
bool IsLevelFormatWord(int keyword)
{
    // ReadLevel drops a formatting word that is missing here. rk_pard is not among them, so it
    // cannot reset a level's paragraph format midway.
    static constexpr int16_t kWords[] = { rk_b, rk_caps, rk_cf, rk_charscalex, rk_dn, rk_embo, rk_expnd,
        rk_expndtw, rk_f, rk_fi, rk_fs, rk_hyphpar, rk_i, rk_impr, rk_jclisttab, rk_keep, rk_keepn,
        rk_keepnoff, rk_keepoff, rk_kerning, rk_li, rk_nosupersub, rk_nowidctlpar, rk_outl, rk_pagebb,
        rk_pagebboff, rk_plain, rk_qc, rk_qj, rk_ql, rk_qr, rk_ri, rk_sa, rk_sb, rk_scaps, rk_shad, rk_sl,
        rk_slmult, rk_strike, rk_striked, rk_sub, rk_super, rk_tb, rk_tldot, rk_tlhyph, rk_tlul, rk_tqc,
        rk_tqdec, rk_tqr, rk_tx, rk_ul, rk_ulc, rk_uld, rk_uldash, rk_uldashd, rk_uldashdd, rk_uldb,
        rk_ulhwave, rk_ulldash, rk_ulnone, rk_ulth, rk_ulthd, rk_ulthdash, rk_ulthdashd, rk_ulthdashdd,
        rk_ulthldash, rk_ululdbwave, rk_ulw, rk_ulwave, rk_up, rk_widctlpar };
    return std::find(std::begin(kWords), std::end(kWords), keyword) != std::end(kWords);
}

std::u16string Decode(const std::string& bytes, int codePage)
{
    std::u16string out;
    TRtfTextConverter converter;
    converter.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), codePage, out);
    return out;
}

// Reads the rest of the group the walker is in (at `depth`), passing each event to `onEvent`; inner
// groups that `onGroup` does not take are skipped.
template <typename OnWord, typename OnGroup>
void ReadGroup(TRtfGroupWalker& walker, int depth, OnWord onWord, OnGroup onGroup)
{
    // A handler finds the current word's parameter in walker.token, which is valid only until the
    // next call of Next().
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < depth))
            return;
        if (event == TRtfGroupWalker::Open) {
            // Taken right after the opening brace, this is the depth at which the handler's own
            // loop must stop: the group's closing brace brings Depth() to inner - 1, while braces
            // nested deeper come back to inner at the least.
            const int inner = walker.Depth();
            const auto first = walker.Next();
            // An empty group is already closed by this event; skipping here would swallow the rest
            // of the enclosing group.
            if (first == TRtfGroupWalker::Close || first == TRtfGroupWalker::End)
                continue;
            // An onGroup that returns true must have read the group up to and including its
            // closing brace; one that returns false must not have moved the walker, because the
            // group is skipped here.
            if (first != TRtfGroupWalker::Word || !onGroup(walker.keyword, inner)) {
                walker.SkipGroup();
                // When the first event was itself an opening brace, two groups are open. For
                // "{{a}b}" the first skip ends after "{a}" and this one after "b}".
                if (first == TRtfGroupWalker::Open)
                    walker.SkipGroup();
            }
        } else if (event == TRtfGroupWalker::Word) {
            onWord(walker.keyword);
        }
    }
}

// The text of a "leveltext" group: its length prefix and closing ";" removed.
std::u16string ReadLevelText(TRtfProps& props, TRtfGroupWalker& walker, int depth)
{
    std::u16string text;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < depth))
            break;
        if (event == TRtfGroupWalker::Open) {
            walker.SkipGroup();
        } else if (event == TRtfGroupWalker::Text) {
            // Plain bytes are decoded with the document's code page, whatever font the level
            // names.
            text += Decode(walker.bytes, props.DocCodePage);
        } else if (event == TRtfGroupWalker::Word && walker.keyword == rk_u) {
            // RTF writes code units above 32767 as negative numbers; the mask brings them back, so
            // -3913 becomes 0xF0B7.
            text += char16_t(uint32_t(ParseControlWordParam(walker.token)) & 0xFFFF);
            // One fallback character follows for readers without Unicode; left in, it would double
            // the character just added.
            walker.SkipUnicodeFallback(1);
        }
    }
    if (!text.empty() && text.back() == u';')
        text.pop_back();
    // Emptiness is tested again because the text may have been only the ";". The prefix is dropped
    // without being compared with the real length: U+0002, U+0000, ".", ";" ends as U+0000, ".".
    if (!text.empty())
        text.erase(text.begin());
    if (text.size() > kMaxLevelText)
        text.resize(kMaxLevelText);
    return text;
}

// Reads one list level into `level`, sending formatting words through the same routine as ordinary
// text but with the level's own formats as the target. Fields whose words do not occur keep what
// the caller put there, which is how ReadOverride can tell a set field from an unset one.
void ReadLevel(TRtfProps& props, TRtfGroupWalker& walker, int depth, TListLevel& level)
{
    TStoringCharSink sink;
    TRtfPropTarget target { level.CharFormat, level.ParFormat, sink, TRtfPropTarget::ListLevel };
    // Pending tab stops are shared with the paragraph being read. They are set aside and emptied
    // so that the level collects only its own.
    const TTabTable savedTabs = props.PendingTabs;
    props.PendingTabs.Stops.clear();
    ReadGroup(
        walker, depth,
        [&](int keyword) {
            const int32_t n = ParseControlWordParam(walker.token);
            switch (keyword) {
            case rk_levelstartat:
                level.StartAt = std::clamp(n, 0, kMaxListStartAt);
                break;
            case rk_levelnfc:
                level.NumberFormat = n;
                break;
            case rk_leveljc:
                // The clamp to 0..2 also keeps the value apart from 255, which marks an unset
                // field in an override level.
                level.Alignment = uint8_t(std::clamp(n, 0, 2));
                break;
            case rk_levelfollow:
                level.Follow = uint8_t(std::clamp(n, 0, 2));
                break;
            case rk_levelnorestart:
                level.NoRestart = GetControlWordParam(walker.token) != 0 ? 1 : 0;
                break;
            case rk_levellegal:
                level.Legal = GetControlWordParam(walker.token) != 0 ? 1 : 0;
                break;
            case rk_levelpicture:
                // If the picture is not at hand, its index is kept as n + 1, so that 0 can mean
                // that nothing is pending. Picture 0 is thus stored as 1, and
                // RtfResolvePendingPictureBullets takes the 1 off again.
                if (props.ListPicturesRead && n >= 0 && size_t(n) < props.ListPictures.size())
                    level.PictureBullet = props.ListPictures[size_t(n)];
                else if (n >= 0)
                    level.ReaderWork = n + 1;
                break;
            default:
                if (IsLevelFormatWord(keyword))
                    RtfApplyPropertyWord(props, target, keyword, walker.token);
                break;
            }
        },
        [&](int keyword, int inner) {
            // Of a level's inner groups only the label text is used; ReadGroup skips the others.
            if (keyword != rk_leveltext)
                return false;
            level.NumberText = ReadLevelText(props, walker, inner);
            return true;
        });
    // The level's tab stops must go into its format before the saved ones are put back on the next
    // line, or they would be lost.
    RtfStorePendingParProps(props, level.ParFormat);
    props.PendingTabs = savedTabs;
}

// Appends one definition to props.ListDefs and fills its levels in the order in which their groups
// appear. The definition does not enter the document here; only an override that names its ListId
// puts a copy there.
void ReadList(TRtfProps& props, TRtfGroupWalker& walker, int depth)
{
    props.ListDefs.push_back(NewAutoList());
    TAutoList& list = *props.ListDefs.back();
    int levelsRead = 0;
    ReadGroup(
        walker, depth,
        [&](int keyword) {
            // Bit 0 of ListKind marks a simple list. A listsimple word sets or clears it and
            // listhybrid clears it, so the last of them decides.
            if (keyword == rk_listid)
                list.ListId = ParseControlWordParam(walker.token);
            else if (keyword == rk_listsimple)
                list.ListKind = GetControlWordParam(walker.token) != 0 ? uint8_t(list.ListKind | 1)
                                                                       : uint8_t(list.ListKind & ~1u);
            else if (keyword == rk_listhybrid)
                list.ListKind &= uint8_t(~1u);
        },
        [&](int keyword, int inner) {
            if (keyword != rk_listlevel)
                return false;
            // The nine levels have indexes 0 to 8. A tenth group would be read into index 8 again
            // instead of past the end.
            ReadLevel(props, walker, inner, list.Levels[size_t(std::min(levelsRead, 8))]);
            ++levelsRead;
            return true;
        });
}

// An override level sets nothing until its words say so.
TListLevel UnsetOverrideLevel()
{
    TListLevel level;
    // kUnset32 and 255 lie outside what ReadLevel stores in the clamped fields, and OverlayLevel
    // tests for just these values.
    level.StartAt = kUnset32;
    level.NumberFormat = kUnset32;
    level.Alignment = 255;
    level.Follow = 255;
    level.NoRestart = 255;
    return level;
}

// Copies onto a cloned definition what the override level has set. For the label text, empty
// counts as not given, so the definition's text stays.
void OverlayLevel(TListLevel& target, const TListLevel& o)
{
    if (o.StartAt != kUnset32)
        target.StartAt = o.StartAt;
    if (o.NumberFormat != kUnset32)
        target.NumberFormat = o.NumberFormat;
    if (o.Alignment != 255)
        target.Alignment = o.Alignment;
    if (o.Follow != 255)
        target.Follow = o.Follow;
    if (o.NoRestart != 255)
        target.NoRestart = o.NoRestart;
    if (!o.NumberText.empty())
        target.NumberText = o.NumberText;
    OverlayCharFormat(target.CharFormat, o.CharFormat);
    OverlayParFormat(target.ParFormat, o.ParFormat);
}

// Reads one override: first everything in its group, then the choice of list, because the id, the
// number and the start-at flag may come in any order around the levels.
void ReadOverride(TRtfProps& props, TRtfGroupWalker& walker, int depth)
{
    int32_t listId = kUnset32;
    // 0 means that no ls word was seen, since a number that is read is raised to at least 1.
    int32_t number = 0;
    bool startAt = false;
    std::array<TListLevel, kListLevelCount> levels;
    levels.fill(UnsetOverrideLevel());
    int levelIndex = 0;
    ReadGroup(
        walker, depth,
        [&](int keyword) {
            const int32_t n = ParseControlWordParam(walker.token);
            if (keyword == rk_listid)
                listId = n;
            else if (keyword == rk_ls)
                number = std::max(n, 1);
            else if (keyword == rk_listoverridestartat)
                startAt = true;
        },
        [&](int keyword, int inner) {
            if (keyword != rk_lfolevel)
                return false;
            // Override levels carry no index of their own; the first group belongs to level 0, the
            // second to level 1, and so on.
            TListLevel& level = levels[size_t(levelIndex)];
            ReadGroup(
                walker, inner,
                [&](int word) {
                    // The start-at flag stands in the level's own group as the format defines it
                    // (some writers put it beside the levels instead).
                    if (word == rk_levelstartat)
                        level.StartAt = std::clamp(ParseControlWordParam(walker.token), 0, kMaxListStartAt);
                    else if (word == rk_listoverridestartat)
                        startAt = true;
                },
                [&](int word, int levelDepth) {
                    if (word != rk_listlevel)
                        return false;
                    ReadLevel(props, walker, levelDepth, level);
                    return true;
                });
            // Stops at the last level, so surplus groups are read into index 8 and stay within the
            // array.
            levelIndex = std::min(levelIndex + 1, kListLevelCount - 1);
            return true;
        });
    // Without a number no paragraph could name this override.
    if (number == 0)
        return;
    TDoc& doc = props.Doc;
    // Goes from the last definition backwards, so that of two with the same id the later one
    // counts. If none matches, the number gets no alias.
    for (size_t i = props.ListDefs.size(); i-- > 1;) {
        const TAutoList& definition = *props.ListDefs[i];
        if (definition.ListId != listId)
            continue;
        // Without the start-at flag, overrides of one list share one list object. If ls 1 and ls 2
        // both name id 7, the first adds the list and the second becomes another alias of it; an
        // ls 3 with the flag gets a copy of its own.
        if (!startAt) {
            for (const auto& existing : doc.Lists) {
                if (existing->ListId == listId) {
                    props.ListAliases.emplace_back(number, existing.get());
                    return;
                }
            }
        }
        // The definition itself stays unchanged, because later overrides may clone it again.
        auto copy = CloneAutoList(definition);
        // The search for an existing list above compares this id, so the copy must carry it.
        copy->ListId = listId;
        const int count = copy->IsSingleLevel() ? 1 : kListLevelCount;
        for (int k = 0; k < count; ++k)
            OverlayLevel(copy->Levels[size_t(k)], levels[size_t(k)]);
        // `copy` is empty after the move, hence the pointer that AddList returns. The document
        // owns the list; ListAliases only points to it.
        TAutoList* added = doc.AddList(std::move(copy));
        props.ListAliases.emplace_back(number, added);
        return;
    }
}

} // namespace

// Gives the list for the number in a paragraph's ls word, or null for an unknown number. The
// search runs from the end, so a number given twice means its latest override.
TAutoList* RtfListOfOverride(const TRtfProps& props, int32_t number)
{
    for (auto it = props.ListAliases.rbegin(); it != props.ListAliases.rend(); ++it)
        if (it->first == number)
            return it->second;
    return nullptr;
}

void RtfReadListTable(TRtfProps& props, TLoadInput& in)
{
    TRtfGroupWalker walker(in);
    ReadGroup(
        walker, 0, [](int) {},
        [&](int keyword, int inner) {
            // If no picture reader is set, the group falls through to the test below and is
            // skipped.
            if (keyword == rk_listpicture && props.ReadListPicture) {
                props.ReadListPicture(in);
                // The callback read from the input directly, past the walker, which must be told
                // that the group's closing brace is already gone.
                walker.ClosedElsewhere();
                RtfResolvePendingPictureBullets(props);
                return true;
            }
            if (keyword != rk_list)
                return false;
            ReadList(props, walker, inner);
            return true;
        });
    // Set even when the table held no usable list: the flag says that the table was read, not that
    // it had content.
    props.ListTableRead = true;
    if (props.Load)
        props.Load->ListsRead = true;
}

void RtfReadListOverrideTable(TRtfProps& props, TLoadInput& in)
{
    TRtfGroupWalker walker(in);
    ReadGroup(
        walker, 0, [](int) {},
        [&](int keyword, int inner) {
            if (keyword != rk_listoverride)
                return false;
            ReadOverride(props, walker, inner);
            return true;
        });
}

// Gives levels read before the pictures their bullet. It can be called more than once, because a
// level that has been resolved has its ReaderWork back at 0.
void RtfResolvePendingPictureBullets(TRtfProps& props)
{
    // From now on ReadLevel takes pictures from props.ListPictures at once and leaves a level
    // pending only if its index is out of range.
    props.ListPicturesRead = true;
    auto resolve = [&](TAutoList& list) {
        for (TListLevel& level : list.Levels) {
            if (level.ReaderWork <= 0)
                continue;
            const size_t index = size_t(level.ReaderWork - 1);
            // An index beyond the pictures read so far stays pending.
            if (index < props.ListPictures.size()) {
                level.PictureBullet = props.ListPictures[index];
                level.ReaderWork = 0;
            }
        }
    };
    for (auto& list : props.ListDefs)
        resolve(*list);
    // Overrides read before the pictures have already put copies into the document, so the
    // definitions alone are not enough.
    for (auto& list : props.Doc.Lists)
        resolve(*list);
}

// Builds a list with one used level from a "pn" group and sets it in the paragraph format
// `target`. The words fill a local level while the group is read; the list is made only
// afterwards, once it is known that the group gave a text.
void RtfReadOldNumbering(TRtfProps& props, TLoadInput& in, TParFormat& target)
{
    TRtfGroupWalker walker(in);
    TListLevel level;
    level.CharFormat = UnsetCharFormat();
    level.ParFormat = UnsetParFormat();
    std::string before, after;
    bool textGiven = false;
    // Gathers a group's bytes undecoded, because the prefix and suffix are stored as bytes and
    // only NumberText is decoded. A repeated group adds to the earlier text.
    auto collect = [&](int depth, std::string& out) {
        for (;;) {
            const auto event = walker.Next();
            if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < depth))
                return;
            if (event == TRtfGroupWalker::Open)
                walker.SkipGroup();
            else if (event == TRtfGroupWalker::Text)
                out += walker.bytes;
        }
    };
    ReadGroup(
        walker, 0,
        [&](int keyword) {
            const int32_t n = ParseControlWordParam(walker.token);
            switch (keyword) {
            case rk_pnf:
                level.CharFormat[csFont] = int32_t(RtfFontEntry(props, n).Font);
                break;
            case rk_pnlvl:
                // The word counts levels from 1, the format from 0: 1 becomes 0, and 10 is held at
                // 8.
                target.Set(ppListLevel, std::clamp(n - 1, 0, 8));
                break;
            case rk_pnlvlblt:
                level.NumberFormat = nfBullet;
                target.Set(ppListLevel, 0);
                break;
            case rk_pnstart:
                level.SetStartAt(n);
                break;
            default:
                break;
            }
        },
        [&](int keyword, int inner) {
            if (keyword == rk_pntxtb) {
                collect(inner, before);
                textGiven = true;
                return true;
            }
            if (keyword == rk_pntxta) {
                collect(inner, after);
                textGiven = true;
                return true;
            }
            return false;
        });
    // The level may come from this group or may already have been in `target`; without a level or
    // a text no list is made.
    if (!textGiven || target.IsUnset(ppListLevel))
        return;
    const int32_t index = std::clamp(target.Get(ppListLevel), 0, 8);
    // The level takes over the paragraph's indents.
    CopyParAttr(level.ParFormat, ppFirstIndent, target);
    CopyParAttr(level.ParFormat, ppLeftIndent, target);
    level.NumberPrefix = before;
    level.NumberSuffix = after;
    // The label is prefix and suffix joined: "(" and ")" give "()".
    level.NumberText = Decode(before, props.DocCodePage);
    level.NumberText.append(Decode(after, props.DocCodePage));
    auto list = NewAutoList();
    // The same bit that listsimple sets.
    list->ListKind |= 1;
    // The level goes to the paragraph's own level index, not to index 0, so that the paragraph
    // finds it there.
    list->Levels[size_t(index)] = level;
    target.SetList(props.Doc.AddList(std::move(list))->Handle());
}

} // namespace vel
