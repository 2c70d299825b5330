/*
 * Carries out the commands of the Styles and Lists panels and works out what those panels show.
 * Style changes are made on a snapshot of the sheet, which goes to the document through one
 * dcApplyStyleList command; list changes are made on a copy that a dialog edits and a typed
 * command then applies. A cancelled dialog therefore leaves the document's own styles and lists as
 * they were. After most changes the panel is told what to highlight, since the earlier choice may
 * no longer fit.
 */
#include "commands/panels/StyleListPanelHandlers.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/lists/ListCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "formats/lists/ListGallery.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// New, Modify, Import: the style editor or Import Styles on a snapshot, committed as one step; the
// edited style becomes the highlighted one.
void StylePanelStyleCommand(TCommandManager& commands, IStylePanel& panel, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !doc->Styles || !panel.Exists())
        return;
    auto info = std::make_unique<TFormatStyleListInfo>(doc);
    // ImportStyles fills this in with the first style brought in; the other two commands set it
    // themselves.
    int32_t index = -1;
    bool ok = false;
    if (id == cmImportStyles) {
        ok = panel.ImportStyles(*info, *doc, index);
    } else {
        const bool isNew = id == cmNewStyle;
        // A new style is added to the snapshot before the editor opens, so on Cancel it disappears
        // along with the snapshot.
        index = isNew ? AddNewStyleToSnapshot(*info) : panel.ChosenStyle();
        ok = panel.EditStyle(*info, index, *doc, isNew);
    }
    // The dialog ran its own event loop: another document may have become the active one.
    if (!ok || commands.GetTargetDoc() != doc)
        return;
    // The name is read before the snapshot is moved into the command. The highlight is then found
    // by name in the document's sheet, so it does not depend on the index being the same there.
    const std::u16string name = info->Styles->IsValidIndex(index) ? (*info->Styles)[index].Name : u"";
    ExecuteCommand<dcApplyStyleList>(*doc, { std::move(info) });
    panel.ChooseStyle(doc->Styles->FindStyle(name));
}

void DeleteStylePanelStyle(TCommandManager& commands, IStylePanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !doc->Styles || !panel.Exists())
        return;
    auto info = std::make_unique<TFormatStyleListInfo>(doc);
    int32_t index = panel.ChosenStyle();
    // When the deletion is turned down, the snapshot is dropped and no command runs.
    if (!DeleteStyleFromSnapshot(*info, index, false))
        return;
    ExecuteCommand<dcApplyStyleList>(*doc, { std::move(info) });
    panel.ChooseStyle(index);
}

void ListPanelCommand(TCommandManager& commands, IListPanel& panel, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !panel.Exists())
        return;
    // May be null when nothing is highlighted, so each case that works on the highlighted list
    // tests it first.
    TAutoList* list = panel.ChosenList();
    // True when the panel shows a single kind of list; the dialogs are then held to that kind as
    // well.
    const bool oneKind = panel.Mode() < kListKindCount;
    switch (id) {
    case cmSelectListInDocument:
        if (list)
            SelectWholeParagraphs(*doc, ListParagraphs(*doc, *list, lsAll));
        break;
    case cmAddSelectionToHighlightedList:
        if (!list)
            break;
        // A list that a style controls is refused before the command runs, so the document stays
        // unchanged.
        if (IsListUsedByStyle(*doc, *list)) {
            ShowMessageBox("Sorry but you cannot include the document selection in a style-controlled list.",
                TMessageKind::Information, mbOKOnly);
            break;
        }
        ExecuteCommand<dcApplyList>(*doc, { .List = list, .Added = nullptr });
        break;
    case cmNewListForSelection: {
        // The panel's own kind comes first, then the highlighted list's kind held to 0-2, then 0.
        // In mode 3 with an outline list highlighted this gives 2; with none highlighted it gives
        // 0, bulleted.
        const int kind = oneKind ? panel.Mode() : list ? std::clamp(list->GetKind(), 0, 2) : 0;
        const TAutoList* source = LoadListGallery().DefaultList(kind);
        if (!source)
            break;
        // The dialog gets a copy made for this document, so the gallery's default list is not the
        // object being edited.
        auto copy = CopyListWithPictures(*source, *doc);
        std::unique_ptr<TAutoList> chosen = panel.AskListFormat(*copy, *doc, u"New List Format", oneKind);
        // Cancel gives null. The document is compared again because another may have become active
        // while the dialog was open.
        if (!chosen || commands.GetTargetDoc() != doc)
            break;
        ApplyNewList(*doc, std::move(chosen));
        break;
    }
    case cmNewListFromHighlightedTemplate:
        if (list) {
            ExecuteCommand<dcRestartList>(*doc, { .List = list });
            panel.ChooseList(nullptr);
        }
        break;
    case cmEditHighlightedListFormat: {
        if (!list)
            break;
        // The levels first take over the indents their paragraphs share.
        std::array<TParFormat, kListLevelCount> pars;
        // `pars` and `chars` are both filled by the call, but just the two indents from `pars` are
        // used. A slot left at kUnset32 keeps the level's own value: if a level has a left indent
        // of 720 and an unset first indent, the left indent alone is replaced.
        std::array<TCharFormat, kListLevelCount> chars;
        GetListLevelFormats(*doc, *list, pars, chars);
        // The indents go into a clone, so the document's list keeps its levels until
        // dcFormatAutoList runs.
        auto copy = CloneAutoList(*list);
        for (int i = 0; i < kListLevelCount; ++i)
            for (const int slot : { int(ppFirstIndent), int(ppLeftIndent) })
                if (pars[size_t(i)].Get(slot) != kUnset32)
                    copy->Levels[size_t(i)].ParFormat.Set(slot, pars[size_t(i)].Get(slot));
        std::unique_ptr<TAutoList> chosen = panel.AskListFormat(*copy, *doc, u"Edit List Format", oneKind);
        if (!chosen || commands.GetTargetDoc() != doc)
            break;
        // `chosen` keeps ownership; the command borrows the definition for the length of the call.
        ExecuteCommand<dcFormatAutoList>(*doc, { .List = list, .Definition = chosen.get() });
        break;
    }
    case cmRemoveHighlightedListFormat:
        if (list) {
            ExecuteCommand<dcRemoveList>(*doc, { .List = list });
            panel.ChooseList(nullptr);
        }
        break;
    default:
        break;
    }
}

} // namespace

// An empty list leaves the current selection alone. Every index must be an existing paragraph,
// because its length is read without a test. A paragraph of 12 characters gives the range 0 to 11.
void SelectWholeParagraphs(TDoc& doc, const std::vector<int32_t>& pars)
{
    if (pars.empty())
        return;
    std::vector<TTextRange> ranges;
    for (const int32_t p : pars)
        ranges.push_back({ { p, 0, 0, 0 }, { p, doc.ParAt(p)->CharCount - 1, 0, 0 } });
    SelectRanges(doc, ranges);
    RepaintView(doc);
}

std::vector<TStylePanelRow> StylePanelRows(const TStyleList& styles, bool hints,
    const std::function<bool(const std::u16string&, const std::u16string&)>& before)
{
    std::vector<TStylePanelRow> rows;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        const TStyle& style = styles[i];
        TStylePanelRow row;
        // Stored because sorting moves the rows: Style and Parent are positions in the sheet, not
        // in the returned vector. If "Body" is style 1 based on style 0, its row keeps Parent 0
        // wherever it lands.
        row.Style = i;
        row.Name = style.DisplayName;
        if (style.HotKey != 0)
            row.HotKey = HotKeyToText(style.HotKey);
        if (hints)
            row.Hint = style.Describe(true);
        // A style based on itself, or on an index the sheet doesn't have, goes to the top of the
        // tree.
        row.Parent = styles.IsValidIndex(style.BasedOn) && style.BasedOn != i ? style.BasedOn : -1;
        // GetEffectiveFormat fills both formats; the preview needs just the character one.
        TParFormat unused;
        style.GetEffectiveFormat(&row.Effective, &unused);
        rows.push_back(std::move(row));
    }
    // `before` must be a strict ordering, false for equal names, as the sort requires. Being
    // stable, the sort then leaves equal names in sheet order.
    std::stable_sort(rows.begin(), rows.end(),
        [&before](const TStylePanelRow& a, const TStylePanelRow& b) { return before(a.Name, b.Name); });
    return rows;
}

std::vector<int32_t> StyleParagraphs(const TDoc& doc, int32_t style)
{
    std::vector<int32_t> pars;
    // Goes through the whole document and skips paragraphs of other stories, such as headers or
    // notes.
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (doc.StoryOfPar(p) == stMain && doc.ParAt(p)->StyleIndex() == style)
            pars.push_back(p);
    return pars;
}

int32_t PanelChosenStyle(const TDoc& doc, std::u16string_view chosen)
{
    if (!doc.Styles)
        return -1;
    if (!chosen.empty()) {
        const int32_t index = doc.Styles->FindStyle(chosen);
        if (index >= 0)
            return index;
    }
    // Reached when no name was given or the sheet lacks it. A caret without a paragraph gives -1
    // here, which the validity test below passes on as -1.
    const TPar* par = doc.ParAt(doc.Caret.Par);
    const int32_t style = par ? par->StyleIndex() : -1;
    return doc.Styles->IsValidIndex(style) ? style : -1;
}

// Compares list handles and stops at the first paragraph that differs. If there were no paragraphs
// to test, the answer would be true.
bool SelectionAllInList(const TDoc& doc, const TAutoList& list)
{
    for (const int32_t p : cmdq::SelectedPars(doc))
        if (doc.ParAt(p)->Format.List() != list.Handle())
            return false;
    return true;
}

void RegisterStyleListPanelHandlers(TCommandManager& commands, IStylePanel& stylePanel, IListPanel& listPanel)
{
    const TRegistrarScope scope(commands, TRegistrar::StyleListPanels);
    TCommandManager* manager = &commands;
    IStylePanel* styles = &stylePanel;
    IListPanel* lists = &listPanel;
    for (const int id : { int(cmNewStyle), int(cmModifyStyle), int(cmImportStyles) })
        commands.RegisterHandler(
            id, [manager, styles](int command) { StylePanelStyleCommand(*manager, *styles, command); });
    commands.RegisterHandler(
        cmDeleteStyle, [manager, styles](int) { DeleteStylePanelStyle(*manager, *styles); });
    commands.RegisterHandler(cmUpdateHighlightedStyleToMatchDocumentSelection, [manager, styles](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || !styles->Exists() || styles->ChosenStyle() < 0)
            return;
        // Read before the command runs, so the same style can be highlighted again afterwards.
        const int32_t index = styles->ChosenStyle();
        ExecuteCommand<dcUpdateStyleFromSelection>(*doc, { .Style = index });
        styles->ChooseStyle(index);
    });
    commands.RegisterHandler(cmSelectParagraphsAssociatedWithHighlightedStyle, [styles](int) {
        if (styles->Exists())
            styles->SelectStyleParagraphs(true);
    });
    // One handler serves the whole range of ids between these two; the switch in ListPanelCommand
    // tells them apart and ignores an id it has no case for.
    commands.RegisterHandler(cmSelectListInDocument, cmRemoveHighlightedListFormat,
        [manager, lists](int id) { ListPanelCommand(*manager, *lists, id); });
}

} // namespace vel
