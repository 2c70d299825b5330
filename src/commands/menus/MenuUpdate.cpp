/*
 * Updates menu items in place from the command states, the target document and facts supplied by
 * the host, then settles the access keys. PrepareMenuItems bundles that context into one TUpdate
 * and walks the items depth first; for an item with a command id the enabled flag is set first,
 * the rules then adjust check marks, visibility and caption, and the hot key is appended last.
 * Access keys come after the whole walk because they depend on the final captions and visibility.
 * Items keep their flags and captions between updates, so a rule starts from what the previous
 * update left.
 */
#include "commands/menus/MenuUpdate.h"

#include "commands/CommandTexts.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "commands/manager/CommandRows.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <set>

namespace vel {

namespace {

// Both ends are included. The range rules rely on related commands having consecutive ids.
bool In(int id, int first, int last)
{
    return id >= first && id <= last;
}

// The toggles and choices whose menu items show a check mark when their state is 1.
bool IsCheckedByState(int id)
{
    static constexpr int kIds[] = { cmReadOnlyDocument, cmPrintPreview, cmClosePrintPreview,
        cmSpellingSpellcheckAsYouType, cmSpellingUnderlineMisspellings, cmAutoCorrectItem861,
        cmAutoCorrectDisplayUserAddedItemsInBold, cmAutoCorrectSpellcheckersChangeAllAddsNewItems,
        cmToggleAutomaticHyphenation, cmDocBarReadOnly, cmClipBankCollectsClipboardData,
        cmClipBankCollectPlainText, cmSortBookmarksByName, cmSortBookmarksByLocation,
        cmSortIndexEntriesAlphabetically, cmSortIndexEntriesByLocation, cmSpecialSymbols, cmPageMarginBorders,
        cmDocBarFileExtensions, cmDocBarSortButtons, cmStatusBarMaximumWidth, cmControlBoard,
        cmPanelsMouseHoverPreviews, cmDocMapLargerFonts, cmDocMapLevel1InBold, cmFullScreen, cmHeaderFooter,
        cmShowHideDocumentText, cmSameAsPrevious, cmHideShowWhiteSpace, cmSpotlight, cmSplit,
        cmPictureEditWrapPoints, cmPictureMoveWithText, cmPictureFixPositionOnPage, cmGridlines };
    // The ranges and command sets take in whole groups, so an id added inside one of them gets its
    // check mark here without being listed.
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds) || kToolModeCommands.Holds(id)
        || In(id, cmCustomizeFirst, cmCustomizeLast)
        || In(id, cmAutoBulletAsterisk, cmAutoBulletCharacterFormattedWithSymbolFont)
        || In(id, cmFindPanelWholeWords, cmFindPanelUseWildcards)
        || id == cmFindPanelUseInsteadOfFindReplaceDialog
        || In(id, cmHighlightInstances, cmInstancesMouseHoverPreviews)
        || In(id, cmHideToolbars, cmMainClassicToolbars) || kDocBarPlacementCommands.Holds(id)
        || kZoomCommands.Holds(id) || kPanelCommands.Holds(id) || In(id, cmPanelsLeft, cmPanelsLeftAndRight)
        || In(id, cmDocMap1Only, cmDocMapAll) || In(id, cmDraftView, cmDraftViewWrapToWindow)
        || In(id, cmSplitSplitHorizontally, cmSplitFollowHyperlinksIntoNextPane)
        || In(id, cmLightColorMode, cmCustomColorMode) || In(id, cmBullets, cmOutlineList);
}

std::string Text(int id)
{
    return UiText(id);
}

// "%s ... %d" style templates with a count.
std::string CountCaption(int single, int several, int count)
{
    // A count of 0 also takes the singular text, so a caption never shows a zero. The plural text
    // must hold a place for the number.
    return count <= 1 ? Text(single) : FormatTextInt(Text(several), count);
}

// Makes inserted text show its "&" characters instead of turning them into access keys: a file
// named "R&D.txt" becomes "R&&D.txt".
std::string Doubled(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// Decodes one UTF-8 character at `at`; returns its length.
size_t NextChar(std::string_view s, size_t at, char32_t& ch)
{
    // The lead byte gives the length, and its remaining low bits start the value. For the bytes C3
    // 89 the length is 2, C3 & 1F is 3, and 3 << 6 | 9 gives C9. The position must be inside the
    // text and on the first byte of a character.
    const uint8_t c = uint8_t(s[at]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // Keeps the reads below inside the text when its last character is cut short.
    len = std::min(len, s.size() - at);
    ch = len == 1 ? c : char32_t(c & (0xFF >> (len + 1)));
    for (size_t i = 1; i < len; ++i)
        ch = ch << 6 | (uint8_t(s[at + i]) & 0x3Fu);
    return len;
}

// Folds only a to z, so "s" and "S" count as the same access key; other characters are compared as
// they stand.
char32_t UpperKey(char32_t ch)
{
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 'A';
    return ch;
}

// Blanks and ASCII punctuation are refused. From C0 up everything is accepted, without telling
// letters from symbols, so captions in other scripts can get keys too.
bool IsKeyChar(char32_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0xC0;
}

// The context of one update pass. It holds references and must not outlive the call that builds
// it. The document is looked up once, so all items of a pass describe the same one; it may be
// null, and the rules test it before use.
struct TUpdate {
    TCommandManager& commands;
    TMenu& menu;
    bool fromCommandBar;
    TDoc* doc;
    ICommandHost& host;
};

// Items with rules of their own: check marks, default items, captions that name what they act on.
void ApplyItemRules(TUpdate& u, TMenuItem& item, std::string& caption)
{
    TCommandManager& cm = u.commands;
    const int id = item.tag;
    [[maybe_unused]] auto state = [&cm, id] { return cm.GetCommandState(id); };
    [[maybe_unused]] auto fact = [&u](THostFact f, int arg = 0) { return u.host.Fact(f, arg); };
    // MenuRuleOf gives one rule for an id. The rules handled here and those in ApplySubmenuRules
    // do not overlap, so an id matches a case in at most one of the two switches. A case that
    // changes a flag must set it for both outcomes, because the value from the last update is
    // still in the item.
    switch (MenuRuleOf(id)) {
    case TMenuRule::HighlightInstances:
        item.checked = state() == 1;
        item.isDefault = true;
        break;
    case TMenuRule::AutoColorMode:
        item.visible = fact(THostFact::AutoColorAvailable) != 0;
        item.checked = state() == 1;
        break;
    case TMenuRule::RemoveObsolete:
        item.visible = fact(THostFact::RecentFilesObsoleteOption) == 0;
        break;
    case TMenuRule::RemoveObsoletePictures:
        item.visible
            = fact(THostFact::RecentPicturesNotEmpty) && fact(THostFact::RecentFilesObsoleteOption) == 0;
        break;
    case TMenuRule::RecentPicturesListed:
        item.visible = fact(THostFact::RecentPicturesNotEmpty) != 0;
        break;
    case TMenuRule::DocBarEmbedded:
        item.visible = fact(THostFact::DocBarPlacement) == 0;
        break;
    case TMenuRule::InstallCopy:
        // The clamp keeps the index within the four consecutive caption texts, whatever kind the
        // host reports.
        caption = Text(ctInstallCaptionFirst + std::clamp(fact(THostFact::InstallationKind), 0, 3));
        break;
    case TMenuRule::DownloadSpellchecker: {
        // The caption left by an earlier update already has a language name filled in, so an
        // enabled item starts again from the stored text.
        if (item.enabled)
            caption = Text(ctDownloadSpellchecker);
        const std::string language
            = u.doc ? GetLanguageName(u.doc->NormalCharFormat[csLanguage]) : std::string();
        caption = FormatText(caption, language);
        break;
    }
    case TMenuRule::SpellIgnoredWords:
        item.visible = fact(THostFact::SpellIgnoredWords) != 0;
        break;
    case TMenuRule::Thesaurus:
        item.visible = cm.IsCommandEnabled(cmThesaurus);
        break;
    case TMenuRule::Hidden:
        item.visible = false;
        break;
    case TMenuRule::AutoBulletHeading:
        item.isDefault = true;
        // Overrides the value UpdateItem has just computed, so this item stays disabled whatever
        // the enabling check said.
        item.enabled = false;
        break;
    case TMenuRule::Paste:
        caption = cm.GetTablePasteCaption(cm.GetTablePasteCommand());
        break;
    case TMenuRule::ClearSearchHistory:
        item.visible = fact(THostFact::FindHistoryNotEmpty) != 0;
        break;
    case TMenuRule::SavedSearchesStart:
        item.visible = fact(THostFact::SavedSearchesNotEmpty) != 0;
        break;
    case TMenuRule::BatchListStart:
        item.visible = fact(THostFact::BatchListNotEmpty) != 0;
        break;
    case TMenuRule::ToggleInsertOverwriteMode:
        item.checked = !fact(THostFact::Overtype);
        break;
    case TMenuRule::UndoCaption: {
        const bool redo = id == cmRedo;
        // -1 selects the plain caption. The host is asked for the kind only when there is a
        // document and the command is enabled.
        const int kind = item.enabled && u.doc ? u.host.UndoKind(*u.doc, redo) : -1;
        if (kind >= 0)
            caption = FormatText(
                Text(redo ? ctRedoWithKind : ctUndoWithKind), Doubled(UiText(ctOperationKindFirst + kind)));
        else
            caption = Text(redo ? ctRedoPlain : ctUndoPlain);
        break;
    }
    case TMenuRule::DocHasBookmarks:
        item.visible = u.doc && cmdq::DocHasMarks(*u.doc, mkBookmark);
        break;
    case TMenuRule::FieldUpdatable: {
        const std::vector<TField*> fields
            = u.doc ? cmdq::MarksAtSelection(*u.doc, mkField) : std::vector<TField*> {};
        // Only the first field at the selection decides, even when several are selected.
        item.visible = !fields.empty() && FieldDialogComposes(fields.front()->FieldType);
        break;
    }
    case TMenuRule::NoteSwitchCaption: {
        // With no document the story is -1, which matches neither note story, so the caption
        // offers to go to the note rather than to its reference.
        const int story = u.doc ? cmdq::CaretStory(*u.doc) : -1;
        if (id == cmSwitchFootnoteAndReference)
            caption = Text(story == stFootnotes ? ctGoToFootnoteReference : ctGoToFootnote);
        else
            caption = Text(story == stEndnotes ? ctGoToEndnoteReference : ctGoToEndnote);
        break;
    }
    case TMenuRule::DefaultItem:
        item.isDefault = true;
        break;
    case TMenuRule::ShowHideCaption:
        caption = Text(fact(THostFact::ClipBankVisible) ? ctHide : ctShow);
        break;
    case TMenuRule::SpacingCaptions: {
        const TParFormat f = u.doc ? cmdq::SelectionParFormat(*u.doc) : DefaultParFormat();
        // Only a spacing of exactly 240 counts as present; any other value leads to the "add"
        // caption.
        const bool before = f.Get(ppSpaceBefore) == 240;
        const bool after = f.Get(ppSpaceAfter) == 240;
        if (id == cmAddRemoveSpacingBeforeParagraph)
            caption = Text(before ? ctRemoveSpaceBefore : ctAddSpaceBefore);
        else if (id == cmAddRemoveSpacingAfterParagraph)
            caption = Text(after ? ctRemoveSpaceAfter : ctAddSpaceAfter);
        else {
            // The combined item is hidden when the two spacings differ and one of them is 240, as
            // one caption could not fit both sides. With 240 and 0 it is hidden; with 0 and 120 it
            // is shown and offers to add; with 240 and 240 it offers to remove.
            item.visible = f.Get(ppSpaceBefore) == f.Get(ppSpaceAfter) || (!before && !after);
            caption = Text(before && after ? ctRemoveSpaceBoth : ctAddSpaceBoth);
        }
        break;
    }
    case TMenuRule::DefaultInContextMenu:
        // The default is kept for pop-up menus opened on their own: a main menu or a command-bar
        // drop-down clears it, as does a disabled item.
        item.isDefault = item.enabled && !u.menu.isMainMenu && !u.fromCommandBar;
        break;
    case TMenuRule::DeleteCellsCaption: {
        const int kind = u.doc ? std::clamp(u.doc->TableSelectionType(), 0, 3) : 0;
        caption = Text(ctDeleteCellsKindFirst + kind);
        break;
    }
    default:
        break;
    }
}

// Submenus, shown only where one of their items can run.
void ApplySubmenuRules(TUpdate& u, TMenuItem& item, std::string& caption)
{
    TCommandManager& cm = u.commands;
    const int id = item.tag;
    [[maybe_unused]] auto state = [&cm, id] { return cm.GetCommandState(id); };
    [[maybe_unused]] auto fact = [&u](THostFact f, int arg = 0) { return u.host.Fact(f, arg); };
    switch (MenuRuleOf(id)) {
    case TMenuRule::ViewSideBySide: {
        const std::vector<TDoc*> docs = u.host.OpenDocs();
        if (fact(THostFact::SideBySide))
            caption = Text(ctCloseSideBySide);
        else if (docs.size() == 2) {
            // With exactly two documents open the partner is known, so the caption can name it:
            // whichever of the two is not the target document.
            TDoc* other = docs[0] == u.doc ? docs[1] : docs[0];
            caption = FormatText(Text(ctSideBySideWith), Doubled(other->GetFileName().filename().string()));
        } else
            caption = Text(ctSideBySideWithAny);
        break;
    }
    case TMenuRule::PictureSubmenu:
        caption = CountCaption(ctPicture, ctPictures, u.doc ? int(cmdq::SelectedPictures(*u.doc).size()) : 0);
        break;
    case TMenuRule::HorizontalLineSubmenu: {
        int count = 0;
        if (u.doc) {
            // The selection may mix ordinary pictures and lines, so only shapes the document
            // reports as horizontal rules are counted.
            for (const TShape* s : cmdq::SelectedPictures(*u.doc))
                count += u.doc->IsHorizontalRule(s->Handle()) ? 1 : 0;
        }
        caption = CountCaption(ctHorizontalLine, ctHorizontalLines, count);
        break;
    }
    case TMenuRule::DropCapSubmenu:
        caption = CountCaption(
            ctDropCap, ctDropCaps, u.doc ? int(cmdq::MarksAtSelection(*u.doc, mkDropCap).size()) : 0);
        break;
    case TMenuRule::ReduceQualitySubmenu:
        // One command speaks for the whole submenu: when this one cannot run, the submenu is
        // hidden.
        item.visible = cm.IsCommandEnabled(cmPicture2Colors);
        break;
    case TMenuRule::ListSubmenu: {
        const TParFormat f = u.doc ? cmdq::SelectionParFormat(*u.doc) : DefaultParFormat();
        // The list is looked up only for a positive handle. Without a list, or when the lookup
        // yields null, the captions for plain lists are used.
        const TAutoList* list = f.Get(ppList) > 0 ? ListOfHandle(f.List()) : nullptr;
        const bool outline = list && list->GetKind() == lkMultiLevel;
        if (id == cmBulletedListSubmenu)
            caption = Text(outline ? ctBulletedOutlineList : ctBulletedList);
        else
            caption = Text(outline ? ctNumberedOutlineList : ctNumberedList);
        break;
    }
    case TMenuRule::FieldSubmenu: {
        const std::vector<TField*> fields
            = u.doc ? cmdq::MarksAtSelection(*u.doc, mkField) : std::vector<TField*> {};
        // Leaves the caption as it was, since there is no field to name.
        if (fields.empty())
            break;
        // The first field names the whole group, even when the others have different types.
        // Hyperlinks and style references also show their text in quotes, with "&" doubled like
        // the type name.
        std::string name = Doubled(fields.front()->GetTypeName());
        if (fields.front()->FieldType == ftHyperlink || fields.front()->FieldType == ftStyleRef)
            name += " - \"" + Doubled(Utf16ToUtf8(fields.front()->Text)) + "\"";
        if (fields.size() == 1)
            caption = FormatText(Text(ctField), name);
        else
            caption = FormatTextInt(FormatText(Text(ctFields), name), int(fields.size()));
        break;
    }
    case TMenuRule::HyperlinkSubmenu:
        caption = CountCaption(ctHyperlink, ctHyperlinks,
            u.doc ? int(cmdq::MarksAtSelection(*u.doc, mkField, ftHyperlink).size()) : 0);
        break;
    case TMenuRule::FootnoteSubmenu:
        caption
            = CountCaption(ctFootnote, ctFootnotes, u.doc ? cmdq::SelectedNoteCount(*u.doc, stFootnotes) : 0);
        break;
    case TMenuRule::EndnoteSubmenu:
        caption
            = CountCaption(ctEndnote, ctEndnotes, u.doc ? cmdq::SelectedNoteCount(*u.doc, stEndnotes) : 0);
        break;
    case TMenuRule::HeadingSubmenu:
        caption = CountCaption(ctHeading, ctHeadings, fact(THostFact::HeadingsPanelHasHeadings));
        break;
    case TMenuRule::NotesSubmenu: {
        caption = Text(ctFootnotesAndEndnotes);
        const int footnotes = u.doc ? cmdq::SelectedNoteCount(*u.doc, stFootnotes) : 0;
        const int endnotes = u.doc ? cmdq::SelectedNoteCount(*u.doc, stEndnotes) : 0;
        // The text holds two "%d" places, and each must get its own number, so it is split just
        // after the first. With "A %d B %d" the find gives 2, the cut falls at 4, and counts 2 and
        // 1 fill "A %d" and " B %d" to make "A 2 B 1".
        caption = FormatTextInt(caption.substr(0, caption.find("%d") + 2), footnotes)
            + FormatTextInt(caption.substr(caption.find("%d") + 2), endnotes);
        break;
    }
    case TMenuRule::SectionBreakSubmenu:
        item.visible = cm.IsCommandEnabled(cmSectionBreakContinuous);
        break;
    case TMenuRule::SelectedDocumentsSubmenu: {
        const int chosen = fact(THostFact::DocBarChosenCount);
        caption = FormatTextInt(Text(ctSelectedDocuments), chosen);
        // Shown from two chosen documents up; the caption is formatted even when the item is
        // hidden.
        item.visible = chosen > 1;
        break;
    }
    default:
        break;
    }
}

// Items of a run of ids: the new-document formats, the table paste and note commands, grids.
void ApplyRangeRules(TUpdate& u, TMenuItem& item, std::string& caption)
{
    TCommandManager& cm = u.commands;
    const int id = item.tag;
    [[maybe_unused]] auto state = [&cm, id] { return cm.GetCommandState(id); };
    [[maybe_unused]] auto fact = [&u](THostFact f, int arg = 0) { return u.host.Fact(f, arg); };
    // The setting is an offset from the first format, so a value of 2 makes the third item of the
    // run the default. In the main menu the flag is left alone.
    if (In(id, cmFirstNewOfFormat, cmLastNewOfFormat) && !u.menu.isMainMenu)
        item.isDefault = id == cmFirstNewOfFormat + fact(THostFact::ToggleSetting, cmFirstNewOfFormat);
    if (In(id, cmPasteAsNewRows, cmPasteAsCellContents)) {
        item.visible = item.enabled;
        // Marks the variant that the table paste command currently resolves to, the same one that
        // supplies the caption in the Paste rule.
        item.isDefault = id == cm.GetTablePasteCommand();
    }
    if (In(id, cmConvertToFootnote, cmConvertToEndnote) || In(id, cmDeleteFootnote, cmDeleteEndnote)
        || In(id, cmSelectFootnoteReference, cmSelectEndnoteReference)
        || In(id, cmSelectFootnote, cmSelectEndnote)) {
        // The order here must match the order of the caption texts, because the position found in
        // this array selects the pair of texts.
        static constexpr int kOrder[]
            = { cmConvertToFootnote, cmConvertToEndnote, cmDeleteFootnote, cmDeleteEndnote,
                  cmSelectFootnoteReference, cmSelectEndnoteReference, cmSelectFootnote, cmSelectEndnote };
        const int pair = int(std::find(std::begin(kOrder), std::end(kOrder), id) - std::begin(kOrder));
        // Converting to a footnote acts on endnotes, and converting to an endnote acts on
        // footnotes, so these two count the opposite kind to the one in their names.
        const bool endnote = id == cmConvertToFootnote || id == cmDeleteEndnote
            || id == cmSelectEndnoteReference || id == cmSelectEndnote;
        const int count = u.doc ? cmdq::SelectedNoteCount(*u.doc, endnote ? stEndnotes : stFootnotes) : 0;
        // Each command has a singular and a plural text side by side. cmDeleteEndnote is at
        // position 3, so with two endnotes selected the offset is 2 * 3 + 1 = 7; with none or one
        // it is 6.
        caption = Text(ctNoteCaptionPairs + 2 * pair + (count < 2 ? 0 : 1));
    }
    if (In(id, cmLanguageHistoryClearLanguageHistory, cmLanguageHistorySeparator12602))
        item.visible = fact(THostFact::LanguageHistoryNotEmpty) != 0;
    if (In(id, cmPicture2Colors, cmPicture256Colors) || id == cmPictureResetWrapPoints)
        item.visible = item.enabled;
    if (id == cmPictureItem15100 || id == cmPictureItem15103 || id == cmCellAlignItem16121
        || id == cmCellAlignItem16122)
        item.newColumn = true;
    if (In(id, cmSectionBreakContinuous, cmSectionBreakOddPage))
        item.checked
            = item.enabled && u.doc && cmdq::SectionBreakAtCaret(*u.doc) == id - cmSectionBreakContinuous;
    if (In(id, cmFirstCellAlignment, cmLastCellAlignment)) {
        // Drawn as pictures where menus can draw them; here the grid position names the choice.
        caption = Text(ctGridPositionFirst + (id - cmFirstCellAlignment));
        const TCellAlignment a = GetSelectedCellAlignment(cm);
        // The ids run through a grid of three choices a row: vertical 1 and horizontal 2 give 3 *
        // 1 + 2 = 5, the sixth item. Negative values (no table) and kUnset32 (mixed values) are
        // ruled out first, so in those cases no item is checked.
        item.checked = item.enabled && a.vertical >= 0 && a.horizontal >= 0 && a.vertical != kUnset32
            && a.horizontal != kUnset32 && id - cmFirstCellAlignment == 3 * a.vertical + a.horizontal;
    }
    if (In(id, cmPictureItem15097, cmPictureItem15105))
        caption = Text(ctGridPositionFirst + (id - cmPictureItem15097));
}

// Runs the rules in a fixed order in which a later one may overwrite an earlier one: general check
// marks first, then the rule of the single id, then the rules for runs of ids. The enabled flag
// must already be up to date, because many rules read it.
void ApplyRules(TUpdate& u, TMenuItem& item, std::string& caption)
{
    TCommandManager& cm = u.commands;
    const int id = item.tag;
    auto state = [&cm, id] { return cm.GetCommandState(id); };

    if (IsCheckedByState(id))
        item.checked = state() == 1;
    // These get a check mark only in the main menu; in any other menu the mark is cleared.
    if (id == cmHorizontalRuler || id == cmVerticalRuler || id == cmHorizontalScrollbar
        || id == cmVerticalScrollbar || id == cmDocumentBar || id == cmStatusBar)
        item.checked = u.menu.isMainMenu && state() == 1;
    if (In(id, cmDocBarVerticalButtons, cmDocBarMaximumWidth)) {
        item.checked = state() == 1;
        item.visible = item.enabled;
    }
    ApplyItemRules(u, item, caption);
    ApplySubmenuRules(u, item, caption);
    ApplyRangeRules(u, item, caption);
}

void UpdateItem(TUpdate& u, TMenuItem& item, std::set<TMenuItem*>& changedParents)
{
    // Done before the test below, so that the submenu of an item without a command id is still
    // updated.
    for (const std::unique_ptr<TMenuItem>& child : item.items)
        UpdateItem(u, *child, changedParents);
    if (item.tag <= 0 || item.click != TMenuClick::Command)
        return;
    const bool wasVisible = item.visible;
    const std::string wasCaption = item.caption;
    item.enabled
        = item.items.empty() ? u.commands.IsCommandEnabled(item.tag) : u.commands.IsSubmenuEnabled(item.tag);
    // Drops the hot key text added by the last update; otherwise each update would append another
    // one.
    std::string caption = item.caption.substr(0, item.caption.find('\t'));
    // A "?" asks for the name of the command. The name is stored in the item below, so later
    // updates start from it.
    if (caption == "?")
        caption = u.commands.GetCommandName(item.tag, TCommandManager::cnEmptyWhenUnknown);
    ApplyRules(u, item, caption);
    // The document entries get no hot key text, and any text after a tab was already cut off
    // above.
    if (!item.IsSeparator() && !(item.tag >= cmActivateDocument1 && item.tag <= cmActivateDocument9)) {
        if (const THotKeyManager* keys = u.commands.HotKeys())
            caption = keys->AppendHotKeyToCaption(item.tag, caption);
    }
    if (!item.IsSeparator())
        item.caption = caption;
    if ((item.visible != wasVisible || item.caption != wasCaption) && item.parent)
        changedParents.insert(item.parent);
}

// A pop-up menu is fixed from the updated item down on each call. For the main menu the first call
// covers the whole tree, even if only one submenu was updated, and the flag then keeps later calls
// from moving its keys again.
void FixAccessKeys(TMenu& menu, TMenuItem& start)
{
    if (!menu.isMainMenu || !menu.accessKeysFixed) {
        MakeAllAccessKeysUnique(menu.isMainMenu ? menu.root : start);
        if (menu.isMainMenu)
            menu.accessKeysFixed = true;
    }
}

} // namespace

void PrepareMenu(TCommandManager& commands, TMenu& menu, bool fromCommandBar)
{
    PrepareMenuItems(commands, menu, menu.root, fromCommandBar);
}

void PrepareMenuItems(TCommandManager& commands, TMenu& menu, TMenuItem& item, bool fromCommandBar)
{
    TUpdate u { commands, menu, fromCommandBar, commands.GetTargetDoc(), commands.Host() };
    std::set<TMenuItem*> changedParents;
    commands.BeginBarsUpdate();
    try {
        // BeginBarsUpdate and EndBarsUpdate must stay paired, so the catch block ends the update
        // before it passes the exception on.
        UpdateItem(u, item, changedParents);
    } catch (...) {
        commands.EndBarsUpdate();
        throw;
    }
    commands.EndBarsUpdate();
    FixAccessKeys(menu, item);
}

// The first single "&" decides. Pairs are stepped over as a whole, so "R&&D &Open" gives "O" and
// not "D". A "&" at the very end marks nothing and gives 0.
char32_t AccessKeyOf(std::string_view caption)
{
    for (size_t at = 0; at < caption.size(); ++at) {
        if (caption[at] != '&')
            continue;
        if (at + 1 < caption.size() && caption[at + 1] == '&') {
            ++at;
            continue;
        }
        if (at + 1 >= caption.size())
            return 0;
        char32_t ch = 0;
        NextChar(caption, at + 1, ch);
        return UpperKey(ch);
    }
    return 0;
}

// Works from top to bottom, so the earlier item keeps a disputed key. After "&Save", "&Sort"
// becomes "S&ort" and takes O; a later "&Open" then finds O taken and becomes "O&pen".
void MakeAccessKeysUnique(TMenuItem& level)
{
    std::set<char32_t> taken;
    for (const std::unique_ptr<TMenuItem>& item : level.items) {
        // Hidden items claim no key, so visibility must be settled before this runs.
        if (item->IsSeparator() || !item->visible)
            continue;
        const char32_t key = AccessKeyOf(item->caption);
        if (key == 0)
            continue;
        if (taken.insert(key).second)
            continue;
        // Taken by an earlier item: drop the single "&" marks and choose a free character.
        std::string& caption = item->caption;
        std::string plain;
        for (size_t at = 0; at < caption.size(); ++at) {
            if (caption[at] == '&' && at + 1 < caption.size() && caption[at + 1] == '&') {
                plain += "&&";
                ++at;
            } else if (caption[at] != '&') {
                plain += caption[at];
            }
        }
        caption = plain;
        // Text after the tab is the hot key, and no mark may be put there. The minimum covers a
        // caption without a tab.
        const size_t tab = std::min(caption.find('\t'), caption.size());
        for (size_t at = 0; at < tab;) {
            char32_t ch = 0;
            const size_t len = NextChar(caption, at, ch);
            // Only pairs are left in the caption at this point, so a "&" here is the first half of
            // one.
            if (ch == '&') {
                at += 2; // a literal "&&"
                continue;
            }
            if (IsKeyChar(ch) && !taken.contains(UpperKey(ch))) {
                taken.insert(UpperKey(ch));
                caption.insert(at, "&");
                // Stops at the first free character, so the item gets exactly one mark.
                break;
            }
            at += len;
        }
    }
}

// Each level keeps its own set of taken keys, so a submenu may use a letter that its parent level
// also uses.
void MakeAllAccessKeysUnique(TMenuItem& root)
{
    for (const std::unique_ptr<TMenuItem>& item : root.items)
        MakeAllAccessKeysUnique(*item);
    MakeAccessKeysUnique(root);
}

bool IsListPlaceholder(int32_t tag)
{
    return tag == cmFavoritesStart || tag == cmFavoritesEnd || tag == cmRecentStart || tag == cmRecentEnd
        || tag == cmWindowListStart || tag == cmWindowListEnd;
}

void RemoveStraySeparators(TMenuItem& submenu)
{
    // A placeholder counts as absent only while its click is a plain command; with another kind of
    // click it counts as a real item.
    auto real = [](const TMenuItem& item) {
        return !IsListPlaceholder(item.tag) || item.click != TMenuClick::Command;
    };
    // Runs backwards so that erasing an item does not shift those still to be looked at, and so
    // that trailing separators disappear one after another. In "-, A, -, -, B, -" the last goes,
    // then the second of the pair, then the first, leaving "A, -, B".
    for (size_t i = submenu.items.size(); i-- > 0;) {
        if (i >= submenu.items.size() || !submenu.items[i]->IsSeparator())
            continue;
        const TMenuItem* before = nullptr;
        for (size_t k = i; k-- > 0;) {
            if (real(*submenu.items[k])) {
                before = submenu.items[k].get();
                break;
            }
        }
        bool anyAfter = false;
        for (size_t k = i + 1; k < submenu.items.size(); ++k)
            anyAfter = anyAfter || real(*submenu.items[k]);
        // Of two neighbouring separators the later one is removed, since its nearest real
        // predecessor is a separator.
        if (!before || !anyAfter || before->IsSeparator())
            submenu.items.erase(submenu.items.begin() + std::ptrdiff_t(i));
    }
}

TCellAlignment GetSelectedCellAlignment(TCommandManager& commands)
{
    TDoc* doc = commands.GetTargetDoc();
    TCellAlignment result;
    if (!doc || !doc->IsSelectionInOneTable())
        return result;
    bool first = true;
    // The first value is taken as it is, and a different one later turns the result into kUnset32.
    // Values 1, 1, 0 therefore end as kUnset32, and a further ordinary value does not change that.
    auto merge = [&first](int32_t& into, int32_t value) {
        if (first)
            into = value;
        else if (into != value)
            into = kUnset32;
    };
    for (const int32_t par : cmdq::SelectedPars(*doc)) {
        if (!doc->IsParInTable(par) || doc->IsRowEndPar(par))
            continue;
        const TTableRow* row = doc->GetRowOfPar(par);
        const int32_t cell = doc->CellIndexOfPar(par);
        // Guards the index into the cell array below. A paragraph that fails the test is skipped,
        // and if all of them are, both results stay -1.
        if (!row || cell < 0 || cell >= kCellSlots)
            continue;
        const TPar* p = doc->ParAt(par);
        merge(result.vertical, row->Format.Cells[cell].VAlign);
        // Alignments above 2 count as 2, so the value fits the three columns of the alignment
        // grid.
        merge(result.horizontal, std::min(p->Format.Get(ppAlignment), 2));
        // Cleared only after both merges, so that the same paragraph supplies the starting value
        // of each.
        first = false;
    }
    return result;
}

} // namespace vel
