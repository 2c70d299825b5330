/*
 * Runs the links of the Reveal Formatting report and the commands that go with its panel. A link
 * arrives as an id and a number that counts from one into the report's lists, and leads to a
 * selection, a dialog, a change of formatting or styles, or a change of what the report shows.
 * Edits go through editor commands, and a move of the undo position tells RunRevealLink that the
 * collected formatting is out of date. The state of the report lives per document in RevealState,
 * while the open sections and the direct-only switch are shared.
 */
#include "commands/panels/RevealHandlers.h"

#include "commands/manager/CommandManager.h"
#include "commands/panels/RevealReport.h"
#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditServices.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/reveal/RevealFormatting.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <functional>

namespace vel {

namespace {

constexpr int32_t kDirectOnlyFlag = 0x40;

// Removes the direct formatting of the groups that cover exactly `source` (font or paragraph), on
// `ranges`.
void RemoveDirectFormatting(TDoc& doc, const TRangeList& ranges, const TRangeList& source, bool paragraph)
{
    // The recorded groups say which properties were set directly; `source` picks the groups and
    // `ranges` says where the change lands. `ranges` must not be empty, since its first paragraph
    // is read next.
    TRevealState& state = RevealState(doc);
    // Ranges are normalized on both sides before comparing, so that two lists covering the same
    // text in different pieces can still match.
    const TRangeList group = NormalizeRanges(source);
    const TPar* first = doc.ParAt(ranges.front().Start.Par);
    if (!first)
        return;
    // The style's own values take the place of the direct ones.
    TCharFormat styleChars = DefaultCharFormat();
    TParFormat stylePars = DefaultParFormat();
    if (const TStyle* style = doc.StyleAt(first->StyleIndex()))
        style->GetEffectiveFormat(&styleChars, &stylePars, efKeepLanguage);
    const TCompoundFragment target = RevealFragment(ranges);
    if (!paragraph) {
        // Starts with every property unset, so the command changes only the ones filled in below
        // and leaves other formatting alone.
        TCharFormat change = UnsetCharFormat();
        bool any = false;
        for (const TRevealGroup& g : state.Lists[rlChar])
            if (g.Kind != 22 && NormalizeRanges(g.Ranges) == group) {
                change[g.Kind] = styleChars[g.Kind];
                any = true;
            }
        // With no matching group nothing is executed, so an empty change does not reach the undo
        // history.
        if (any)
            ExecuteCommand<dcFormatCharacters>(doc, { .Ranges = &target, .Format = &change });
        return;
    }
    // The default paragraph format holds real values, so each property is marked unset by hand;
    // otherwise the command would reset all of them. The group that records the style itself is
    // skipped below, because the style is to stay.
    TParFormat change = DefaultParFormat();
    for (int prop = 0; prop < kParPropCount; ++prop)
        change.Set(prop, kUnset32);
    bool any = false;
    for (const TRevealGroup& g : state.Lists[rlPar])
        if (g.Kind != ppStyle && NormalizeRanges(g.Ranges) == group) {
            change.Set(g.Kind, stylePars.Get(g.Kind));
            // Indents and spacing go back as pairs.
            if (g.Kind == 1)
                change.Set(0, stylePars.Get(0));
            if (g.Kind == 2)
                change.Set(3, stylePars.Get(3));
            any = true;
        }
    if (any)
        ExecuteCommand<dcFormatParagraphs>(doc, { .Ranges = &target, .Format = &change });
}

// Makes the direct formatting of the groups that cover exactly `source` part of their paragraph
// style.
void IncludeIntoStyle(TDoc& doc, const TRangeList& source, bool paragraph)
{
    if (!doc.Styles)
        return;
    // Uses the groups recorded for the report, the same ones RemoveDirectFormatting matches, but
    // writes their values into the style instead of the text. `source` must not be empty.
    TRevealState& state = RevealState(doc);
    const TRangeList group = NormalizeRanges(source);
    const TPar* first = doc.ParAt(source.front().Start.Par);
    if (!first)
        return;
    const int32_t index = first->StyleIndex();
    // The change is prepared in this style list info and takes effect only through
    // dcApplyStyleList at the end. Each return before that simply drops it.
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyle* style = info->Styles->At(index);
    if (!style)
        return;
    bool any = false;
    if (!paragraph) {
        for (const TRevealGroup& g : state.Lists[rlChar])
            if (g.Kind != 22 && NormalizeRanges(g.Ranges) == group) {
                style->CharFormat[g.Kind] = g.Value;
                any = true;
            }
    } else {
        for (const TRevealGroup& g : state.Lists[rlPar])
            if (g.Kind != ppStyle && NormalizeRanges(g.Ranges) == group) {
                style->ParFormat.Set(g.Kind, g.Value);
                // The indent and spacing pairs come from the paragraph as they stand together.
                if (g.Kind == 1 || g.Kind == 0) {
                    style->ParFormat.Set(0, first->Format.Get(0));
                    style->ParFormat.Set(1, first->Format.Get(1));
                }
                if (g.Kind == 2 || g.Kind == 3) {
                    style->ParFormat.Set(2, first->Format.Get(2));
                    style->ParFormat.Set(3, first->Format.Get(3));
                }
                any = true;
            }
    }
    if (!any)
        return;
    // The style is marked as changed before the list is handed over; after the move `info` no
    // longer owns anything.
    info->MarkStyleChanged(index);
    ExecuteCommand<dcApplyStyleList>(doc, { std::move(info) });
}

} // namespace

void RunRevealLink(TDoc& document, const TRevealReport& report, int id, int param, bool ctrl)
{
    TDoc* doc = &document;
    // Compared with the undo position at the end, to learn whether the link changed the document,
    // whichever branch ran.
    const int32_t history = doc->UndoPos;
    // `param` counts from one, so 1 means Fragments[0]. Zero, a negative number or one past the
    // end gives an empty list, which the branches below treat as nothing to act on or select.
    const TRangeList ranges = param > 0 && size_t(param) <= report.Fragments.size()
        ? report.Fragments[size_t(param - 1)]
        : TRangeList {};
    auto select = [&](const TRangeList& what) {
        if (what.empty())
            return;
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        // Any running preview has been ended by now, so the new selection is not mixed with it.
        // The caret goes to the start of the first range, and the view scrolls only if the
        // document has a form.
        SelectRanges(*doc, what);
        doc->Caret = what.front().Start;
        if (doc->Form)
            ScrollToCaret(*doc, 1);
    };
    // Opens a dialog on exactly the fragment: the fragment becomes the selection for it.
    auto withFragment = [&](const TRangeList& what, int command) {
        // These dialogs change formatting, so a read-only document gets neither the selection nor
        // the dialog. With an empty fragment the present selection stays and the command still
        // runs on it.
        if (doc->IsReadOnly())
            return;
        select(what);
        RunCommand(command);
    };
    if (id >= 0 && id <= 7) {
        // Ids 0 to 7 are section numbers, each with its own bit: id 3 flips 0x08 and leaves the
        // other sections as they were.
        RevealExpandedSections() ^= uint8_t(1u << id);
    } else if (id == lkDirectMode) {
        GetConfigMan().General().flags ^= kDirectOnlyFlag;
    } else if (id == lkSelect || id == lkRange || id == lkStyleParagraphs
        || (id >= lkObject && id < lkObjectEnd) || (id >= lkField && id < lkFieldEnd)) {
        if (ctrl) {
            // Ctrl adds the fragment to the locked fragments and leaves the selection alone.
            TCompoundFragment saved;
            // The command that adds to the locked fragments works on the selection, so the
            // fragment is selected for a moment and the user's own selection is put back from this
            // copy.
            if (doc->Selection)
                saved = *doc->Selection;
            select(ranges);
            RunCommand(cmIncludeInLockedSelection);
            if (doc->Selection)
                doc->Selection->Assign(saved);
            // Assign replaced the ranges directly, so the change of selection is announced
            // afterwards.
            SelectionChanged(*doc);
        } else {
            select(ranges);
        }
    } else if (id == lkExpand || id == lkCollapse) {
        if (param > 0 && size_t(param) <= report.Keys.size()) {
            auto& keys = RevealState(*doc).ExpandedKeys;
            const std::string& key = report.Keys[size_t(param - 1)];
            // The key is removed before it may be added, so expanding twice still keeps one entry;
            // collapsing is the removal alone.
            std::erase(keys, key);
            if (id == lkExpand)
                keys.push_back(key);
        }
    } else if (id == lkScopeFont) {
        withFragment(RevealScopeFragment(*doc, RevealScope(*doc)), cmFontFormat);
    } else if (id == lkFragmentFont) {
        withFragment(ranges, cmFontFormat);
    } else if (id == lkScopeParagraph) {
        withFragment(RevealScopeFragment(*doc, RevealScope(*doc)), cmParagraphFormat);
    } else if (id == lkFragmentParagraph) {
        withFragment(ranges, cmParagraphFormat);
    } else if (id == lkStyleFont || id == lkRangeFont) {
        withFragment(ranges, cmFontFormat);
    } else if (id == lkStyleParagraph || id == lkRangeParagraph) {
        withFragment(ranges, cmParagraphFormat);
    } else if (id == lkRangeLanguage) {
        withFragment(ranges, cmLanguage);
    } else if (id == lkRemoveFont || id == lkRemoveRangeFont || id == lkRemoveParagraph
        || id == lkRemoveRangeParagraph) {
        if (!doc->IsReadOnly() && !ranges.empty()) {
            // Sources is read with the same number as Fragments. It can name a wider or different
            // set of ranges than the one to change, and when it is empty the fragment itself is
            // used to match the groups.
            const TRangeList source = param > 0 && size_t(param) <= report.Sources.size()
                ? report.Sources[size_t(param - 1)]
                : TRangeList {};
            RemoveDirectFormatting(*doc, ranges, source.empty() ? ranges : source,
                id == lkRemoveParagraph || id == lkRemoveRangeParagraph);
            doc->Caret = ranges.front().Start;
            if (doc->Form)
                ScrollToCaret(*doc, 1);
        }
    } else if (id == lkIncludeFont || id == lkIncludeParagraph) {
        if (!doc->IsReadOnly() && !ranges.empty())
            IncludeIntoStyle(*doc, ranges, id == lkIncludeParagraph);
    } else if (id == lkFloating || id == lkFloatingShape) {
        // lkFloating takes all the shapes of the report, lkFloatingShape only the one numbered by
        // `param`. The shapes are stored in the document first, because cmSelectPicture is run
        // without arguments.
        std::vector<THandle> picked;
        if (id == lkFloating)
            picked.assign(report.Shapes.begin(), report.Shapes.end());
        else if (param > 0 && size_t(param) <= report.Shapes.size())
            picked.push_back(report.Shapes[size_t(param - 1)]);
        if (!picked.empty()) {
            doc->SelectedShapes = picked;
            RunCommand(cmSelectPicture);
        }
    } else if (id == lkChooseStyle || id == lkChooseStyleRange) {
        withFragment(ranges, cmStyleDialog);
    } else if (id == lkCursorStyle || id == lkStyleHeader || id == lkUnusedStyle) {
        if (!doc->IsReadOnly())
            RunCommand(cmStyleDialog);
    } else if (id == lkDeleteStyle || id == lkDeleteUnused) {
        if (doc->IsReadOnly() || !doc->Styles)
            return;
        // All deletions are made in one style list info and applied by a single command, so they
        // form one change.
        auto info = std::make_unique<TFormatStyleListInfo>(doc);
        std::vector<int32_t> doomed
            = id == lkDeleteStyle ? std::vector<int32_t> { param - 1 } : report.UnusedStyles;
        // Later indices first, so that the earlier ones still name the same styles.
        std::ranges::sort(doomed, std::greater<>());
        // Deleting styles 3 and 5 has to start with 5: once 3 is gone, the old 5 would be number
        // 4.
        bool any = false;
        // Index 0 and below is left out, so the first style is never deleted here. The call stands
        // to the left of `|| any` on purpose: the other way round, the first success would stop
        // the remaining deletions from being tried.
        for (int32_t index : doomed)
            if (index > 0)
                any = DeleteStyleFromSnapshot(*info, index, true) || any;
        if (any)
            ExecuteCommand<dcApplyStyleList>(*doc, { std::move(info) });
    } else if (id == lkScopeLanguage) {
        withFragment(RevealScopeFragment(*doc, RevealScope(*doc)), cmLanguage);
    } else if (id == lkFragmentLanguage) {
        withFragment(ranges, cmLanguage);
    } else if (id == lkCompareOk) {
        RecordComparedFragment(*doc);
    } else if (id == lkCompareCancel) {
        CancelFormatComparison(*doc);
    } else if (id == lkCompareApply) {
        // The number of the link counts from one, the compared items from zero.
        ApplyComparedFormatting(*doc, param - 1);
    }
    // A change the link made (formats, styles) is not in the collection the report was made from.
    if (doc->UndoPos != history)
        DropRevealCache(*doc);
    RequestBarRefresh();
}

void RegisterRevealPanelHandlers(TCommandManager& commands, IBoardPanels& board)
{
    const TRegistrarScope scope(commands, TRegistrar::RevealPanel);
    TCommandManager* manager = &commands;
    IBoardPanels* panels = &board;
    commands.RegisterHandler(
        cmFindSimilarFontFormatting, cmFindSimilarFontAndParagraphFormatting, [manager](int id) {
            // The two flags ask for font and paragraph formatting. The font command gives true and
            // false, the paragraph command false and true, and the combined one true for both.
            if (TDoc* doc = manager->GetTargetDoc())
                FindSimilarFormatting(
                    *doc, id != cmFindSimilarParagraphFormatting, id != cmFindSimilarFontFormatting);
            RequestBarRefresh();
        });
    commands.RegisterHandler(cmCompareFormatting, [manager, panels](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // The comparison is started before the panel is shown and refreshed, so that the refresh
        // already draws it, even if the panel was on show before.
        StartFormatComparison(*doc);
        panels->Show(bpReveal);
        panels->Refresh(bpReveal);
        RequestBarRefresh();
    });
    commands.RegisterHandler(cmHyperBoxExpandAll, cmHyperBoxCollapseAll, [panels](int id) {
        // 0xFF opens all eight sections that RunRevealLink otherwise flips one bit at a time, and
        // 0 closes them.
        const uint8_t all = id == cmHyperBoxExpandAll ? 0xFF : 0;
        if (panels->IsShown(bpReveal))
            RevealExpandedSections() = all;
        // Each panel's setting changes only while that panel is on show, so with two boards both
        // can change at once, and a hidden panel keeps its state.
        if (panels->IsShown(bpSections))
            GetConfigMan().General().cbCats[0] = id == cmHyperBoxExpandAll ? 127 : 0;
        panels->Refresh(bpReveal);
        panels->Refresh(bpSections);
        RequestBarRefresh();
    });
}

} // namespace vel
