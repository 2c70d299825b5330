// The check states of toggles and choices, the reason texts of refusals and the choice among the
// table-paste variants.
#include "commands/CommandTexts.h"
#include "commands/enabling/Enabling.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandRows.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "editing/input/ShapeMouse.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

namespace {

// The line spacing of the single, 1.5 and double spacing commands, in twips.
constexpr int32_t kSingleSpacing = 240;
constexpr int32_t kOneAndHalfSpacing = 360;
constexpr int32_t kDoubleSpacing = 480;

// Both ends are included, so a test holds just as long as the ids between first and last stay one
// unbroken run.
bool CommandStateIn(int id, int first, int last)
{
    return id >= first && id <= last;
}

int OnOff(bool on)
{
    return on ? 1 : 0;
}

// A slot compared with a value: 2 when the selection mixes values, else 1 when equal.
int SlotState(int32_t slot, int32_t value)
{
    if (slot == kUnset32)
        return 2;
    return OnOff(slot == value);
}

// A yes/no slot: 2 when mixed, 1 when set.
int FlagState(int32_t slot)
{
    if (slot == kUnset32)
        return 2;
    return OnOff(slot != 0);
}

// The underline code of the Word binary format each underline command stands for.
int UnderlineOfCommand(int id)
{
    // Indexed without a bounds check: the id must lie within the ten commands starting at
    // cmUnderline, which RangeState tests before calling. The codes must stay in the order of the
    // command ids.
    static constexpr int kCodes[10] = { 1, 2, 3, 4, 7, 9, 11, 39, 43, 27 };
    return kCodes[id - cmUnderline];
}

// Picture wrap kind as the wrap commands number it (the two "no wrap" commands are behind and in
// front of the text).
bool WrapMatches(int id, int32_t wrap)
{
    // A wrap kind outside these cases checks no command.
    switch (wrap) {
    case wkInline:
        return id == cmPictureInLineWithText;
    case wkTopBottom:
        return id == cmPictureTopAndBottom;
    case wkSquare:
        return id == cmPictureSquare;
    case wkNone:
        return id == cmPictureBehindText || id == cmPictureInFrontOfText;
    case wkTight:
        return id == cmPictureTight;
    case wkThrough:
        return id == cmPictureThrough;
    default:
        return false;
    }
}

} // namespace

// Finds the state of a command: 0 unchecked, 1 checked, 2 for a selection that mixes values. Three
// lookups run in turn. ToggleState and ViewAndFormatState return nullopt for an id they do not
// handle, which passes it on, and RangeState gives the final answer. ToggleState comes first
// because it needs no formats, so its commands avoid the cost of reading the selection.
int TEnabling::State(int id)
{
    if (const std::optional<int> state = ToggleState(id))
        return *state;
    // The formats read: the brush's for a Format Brush command while the brush is on, else the
    // selection's (or the default when objects are selected or there is no document).
    TCharFormat charFormat = DefaultCharFormat();
    TParFormat parFormat = DefaultParFormat();
    if (IsFormatBrushCommand(id) && FormatBrushOn()) {
        charFormat = manager_.formatBrush.charFormat;
        parFormat = manager_.formatBrush.parFormat;
    } else if (doc_ && manager_.propsCacheValid_ && manager_.propsCacheDoc_ == doc_) {
        // A bars update asks every button: the selection's formats are read once for all of them.
        struct TCachedFormats {
            uint64_t generation = 0;
            const TDoc* doc = nullptr;
            TCharFormat charFormat {};
            TParFormat parFormat {};
        };
        // Static, so it outlives this object and serves each button asked during one bars update.
        // It starts with a null document, which cannot equal doc_ in this branch, so the first use
        // fills it.
        static TCachedFormats cached;
        // Both parts of the key are needed: a new update may follow a changed selection, and
        // within one update the document may differ.
        if (cached.generation != BarsUpdateGeneration() || cached.doc != doc_) {
            cached.generation = BarsUpdateGeneration();
            cached.doc = doc_;
            // Reset before reading, so that with objects selected the entry holds the defaults and
            // not the formats of an earlier update.
            cached.charFormat = DefaultCharFormat();
            cached.parFormat = DefaultParFormat();
            if (!cmdq::HasSelectedObjects(*doc_)) {
                cached.charFormat = cmdq::SelectionCharFormat(*doc_);
                cached.parFormat = cmdq::SelectionParFormat(*doc_);
            }
        }
        charFormat = cached.charFormat;
        parFormat = cached.parFormat;
    } else if (doc_ && !cmdq::HasSelectedObjects(*doc_)) {
        // Outside a bars update nothing tells whether a cached format is still current, so the
        // selection is read anew for each call.
        charFormat = cmdq::SelectionCharFormat(*doc_);
        parFormat = cmdq::SelectionParFormat(*doc_);
    }

    if (const std::optional<int> state = ViewAndFormatState(id, charFormat, parFormat))
        return *state;
    return RangeState(id, charFormat, parFormat);
}

// Commands that show a setting of the program or the document as a check mark.
std::optional<int> TEnabling::ToggleState(int id)
{
    // A missing document gives 0 for the rules that read one. The others ask the host through
    // Fact; where its value is returned without OnOff, the host's number is the state itself.
    switch (StateRuleOf(id)) {
    case TStateRule::ReadOnlyDocument:
        return OnOff(doc_ && doc_->IsReadOnly());
    case TStateRule::PrintPreview:
        return OnOff(doc_ && doc_->PrintPreview);
    case TStateRule::ToggleAutomaticHyphenation:
        return OnOff(doc_ && doc_->AutoHyphenation);
    case TStateRule::DocBarReadOnly:
        return Fact(THostFact::DocBarChosenReadOnly);
    case TStateRule::FindPanelWholeWords:
        // Whole words shows unchecked while option 2, the wildcards option, is on, even if option
        // 0 is still set.
        return OnOff(Fact(THostFact::FindOption, 0) && !Fact(THostFact::FindOption, 2));
    case TStateRule::FindPanelExactMatch:
        return OnOff(Fact(THostFact::FindOption, 1));
    case TStateRule::FindPanelUseWildcards:
        return OnOff(Fact(THostFact::FindOption, 2));
    case TStateRule::BookmarkOrder:
        // One rule serves both commands of the pair. The stored order and the question whether
        // this is the by-location command are compared as booleans, so exactly one of the two is
        // checked: with the fact set, by-location gives true == true, and its partner true ==
        // false.
        return OnOff((Fact(THostFact::BookmarkOrderByLocation) != 0) == (id == cmSortBookmarksByLocation));
    case TStateRule::IndexOrder:
        return OnOff((Fact(THostFact::IndexOrderByLocation) != 0) == (id == cmSortIndexEntriesByLocation));
    case TStateRule::LockSelection:
        return OnOff(doc_ && cmdq::DocHasMarks(*doc_, mkLocked));
    case TStateRule::ToggleSetting:
        // View options the host keeps per program: special symbols, margin borders, white space,
        // gridlines.
        return Fact(THostFact::ToggleSetting, id);
    case TStateRule::HorizontalRuler:
        return Fact(THostFact::RulerShown, 0);
    case TStateRule::VerticalRuler:
        return Fact(THostFact::RulerShown, 1);
    case TStateRule::DocumentBar:
        return Fact(THostFact::DocBarShown);
    case TStateRule::StatusBar:
        return Fact(THostFact::StatusBarShown);
    case TStateRule::ToolbarStyle:
        // The host's style number is the command's offset from cmMainToolBands, so the order of
        // those ids must match the numbering.
        return OnOff(Fact(THostFact::ToolbarStyle) == id - cmMainToolBands);
    case TStateRule::HorizontalScrollbar:
        // The fact is a bit set, 1 for the horizontal bar and 2 for the vertical one; 3 means both
        // are shown.
        return OnOff(Fact(THostFact::ScrollBars) & 1);
    case TStateRule::VerticalScrollbar:
        return OnOff(Fact(THostFact::ScrollBars) & 2);
    case TStateRule::ClipBank:
        return Fact(THostFact::ClipBankVisible);
    case TStateRule::ControlBoard:
        return Fact(THostFact::ControlBoardShown);
    case TStateRule::FullScreen:
        return Fact(THostFact::FullScreen);
    case TStateRule::HeaderFooter:
        return OnOff(doc_ && doc_->EditedHeaderFooter);
    case TStateRule::PictureEditWrapPoints: // Edit Wrap Points: the selected picture's points are being
                                            // edited
        return OnOff(doc_ && PointEditedShape(*doc_));
    case TStateRule::ShowHideDocumentText:
        // The flag counts just while a header or footer is being edited; outside that the command
        // shows unchecked even if the flag is still set.
        return OnOff(doc_ && doc_->EditedHeaderFooter && doc_->Flag(TModeFlag::HideDocumentText));
    case TStateRule::SameAsPrevious: {
        if (!doc_ || !doc_->EditedHeaderFooter)
            return 0;
        // Checked when the edited one is inherited: none of the edited page's section's own six.
        const TField* edited = doc_->EditedHeaderFooter;
        // Either the page or its section may be missing, and then the command shows unchecked.
        const TPage* page = PageAt(*doc_, doc_->EditedHeaderFooterPage);
        const TSection* s = page ? page->Section : nullptr;
        if (!s)
            return 0;
        // Compared by address, not by content: a section's own header with the same text as the
        // previous one still counts as its own. Null entries cannot match, since the edited field
        // was tested above.
        for (const TField* f :
            { s->Header, s->Footer, s->EvenHeader, s->EvenFooter, s->FirstHeader, s->FirstFooter })
            if (f == edited)
                return 0;
        return 1;
    }
    default:
        return std::nullopt;
    }
}

// The view modes, and the formats of the selection (or of the Format Brush) as check marks.
std::optional<int> TEnabling::ViewAndFormatState(
    int id, const TCharFormat& charFormat, const TParFormat& parFormat)
{
    switch (StateRuleOf(id)) {
    case TStateRule::DraftView:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::Draft);
    case TStateRule::PrintLayoutView:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::PrintLayout);
    case TStateRule::DraftViewWrapToWindow:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::DraftWrap);
    case TStateRule::Spotlight:
        return OnOff(doc_ && doc_->Spotlight);
    case TStateRule::Split:
        return Fact(THostFact::SplitView);
    case TStateRule::SplitSplitHorizontally:
        return Fact(THostFact::SplitHorizontal);
    case TStateRule::SplitSplitVertically:
        // Vertical has no fact of its own; it is a split that is not horizontal, so without a
        // split neither direction needs to be checked here.
        return OnOff(Fact(THostFact::SplitView) && !Fact(THostFact::SplitHorizontal));
    case TStateRule::AutoColorMode:
        return Fact(THostFact::AutoColorMode);
    case TStateRule::LineSpacing: {
        const int32_t rule = parFormat.Get(ppLineRule);
        const int32_t value = parFormat.Get(ppLineSpacing);
        // Rule and value are separate slots, and either can be mixed on its own. Comparing then
        // would wrongly answer for the whole selection, so the result is 2.
        if (rule == kUnset32 || value == kUnset32)
            return 2;
        const int32_t wanted = id == cmSingleLineSpacing ? kSingleSpacing
            : id == cmLineSpacing1_5                     ? kOneAndHalfSpacing
                                                         : kDoubleSpacing;
        // The value counts just together with rule 1: 360 under another rule does not check the
        // 1.5 command.
        return OnOff(rule == 1 && value == wanted);
    }
    case TStateRule::ListKind: {
        // The outline command asks for the kind of the list alone, so a selection across several
        // levels of one list still gets a clear answer. Bullets and numbering depend on the level
        // and become mixed with it.
        if (parFormat.Get(ppList) == kUnset32
            || (id != cmOutlineList && parFormat.Get(ppListLevel) == kUnset32))
            return 2;
        // A zero handle means no list and is not looked up; a handle that finds no list is treated
        // the same way, as unchecked.
        const TAutoList* list = parFormat.Get(ppList) ? ListOfHandle(parFormat.List()) : nullptr;
        if (!list)
            return 0;
        if (id == cmOutlineList)
            return OnOff(list->GetKind() == lkMultiLevel);
        // Brought into the range of existing levels first, because the level is used to ask the
        // list about one of them.
        const int level = std::clamp(parFormat.Get(ppListLevel), 0, kListLevelCount - 1);
        return OnOff(id == cmBullets ? list->IsBulletLevel(level) : list->IsNumberedLevel(level));
    }
    case TStateRule::Superscript:
        // Superscript and subscript share one slot, with values 1 and 2, so they exclude each
        // other and are mixed together.
        return SlotState(charFormat[csVertPos], 1);
    case TStateRule::Subscript:
        return SlotState(charFormat[csVertPos], 2);
    case TStateRule::LoadPaletteFormat:
        return OnOff(FormatBrushOn());
    case TStateRule::RepeatAsHeaderRow: {
        // A command that is disabled here shows unchecked, whatever the rows say.
        if (!manager_.IsCommandEnabled(cmRepeatAsHeaderRow) || !doc_)
            return 0;
        std::vector<TTableRow*> rows = doc_->GetSelectedRows();
        // Without selected rows the caret's row stands in; outside a table the list stays empty.
        if (rows.empty()) {
            if (TTableRow* row = doc_->GetRowOfPar(doc_->Caret.Par))
                rows.push_back(row);
        }
        const auto headers = std::count_if(
            rows.begin(), rows.end(), [](const TTableRow* r) { return r->Format.HeaderRow != 0; });
        // This also covers the empty list, which would otherwise pass the next test as 0 == 0 and
        // show as checked. Of three rows with one header row the result is 2.
        if (headers == 0)
            return 0;
        return size_t(headers) == rows.size() ? 1 : 2;
    }
    case TStateRule::ViewSideBySide:
        return Fact(THostFact::SideBySide);
    case TStateRule::TileDirection:
        return OnOff((Fact(THostFact::SideBySideVertical) != 0) == (id == cmTileVertically));
    default:
        return std::nullopt;
    }
}

// Commands whose check mark is their offset in a run of ids, and the toggled settings.
int TEnabling::RangeState(int id, const TCharFormat& charFormat, const TParFormat& parFormat)
{
    // The tests run from top to bottom and the first range that holds the id decides, so a new id
    // inside an earlier range does not reach a later test. In most of these ranges the host keeps
    // a number and the matching command is the one at that offset from the first id.
    if (kToolModeCommands.Holds(id))
        return OnOff(manager_.toolMode == id - kToolModeCommands.first);
    if (CommandStateIn(id, cmCustomizeFirst, cmCustomizeLast)) {
        const int value = Fact(THostFact::ToolbarOption, id);
        // The tooltip commands are choices of one option, compared by offset; the other toolbar
        // options are plain yes or no.
        if (CommandStateIn(
                id, cmToolbarsBriefTooltips, cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay))
            return OnOff(value == id - cmToolbarsBriefTooltips);
        return OnOff(value != 0);
    }
    // These ids need not be neighbours, so they are listed one by one. The command id itself is
    // the key under which the host finds the setting, and a toggle missing here falls through to
    // the tests below.
    static constexpr int kToggles[] = { cmSpellingSpellcheckAsYouType, cmSpellingUnderlineMisspellings,
        cmAutoCorrectItem861, cmAutoCorrectDisplayUserAddedItemsInBold,
        cmAutoCorrectSpellcheckersChangeAllAddsNewItems, cmAutoBulletAsterisk, cmAutoBulletGreaterThanSign,
        cmAutoBulletDash, cmAutoBulletSmallPicture, cmAutoBulletCharacterFormattedWithSymbolFont,
        cmClipBankCollectsClipboardData, cmClipBankCollectPlainText, cmFindPanelUseInsteadOfFindReplaceDialog,
        cmHighlightInstances, cmInstancesExactMatch, cmInstancesEnterKeySelectsHighlightedInstances,
        cmInstancesMouseHoverPreviews, cmDocBarFileExtensions, cmDocBarSortButtons, cmDocBarVerticalButtons,
        cmDocBarCenteredButtons, cmDocBarMaximumWidth, cmStatusBarMaximumWidth, cmPanelsMouseHoverPreviews,
        cmDocMapLargerFonts, cmDocMapLevel1InBold, cmSplitDimInactivePane,
        cmSplitFollowHyperlinksIntoNextPane, cmSynchronizedScrolling };
    if (std::find(std::begin(kToggles), std::end(kToggles), id) != std::end(kToggles))
        return OnOff(Fact(THostFact::ToggleSetting, id));
    if (CommandStateIn(id, cmFindPanel, cmTable))
        return OnOff(Fact(THostFact::BrowseObject) == id - cmFindPanel);
    // The mode is spelled out and does not rely on the order of the ids: 0 hides, 1 shows, and the
    // remaining command in the range stands for 2.
    if (CommandStateIn(id, cmHideToolbars, cmAutohideToolbars))
        return OnOff(Fact(THostFact::ToolbarMode)
            == (id == cmHideToolbars       ? 0
                    : id == cmShowToolbars ? 1
                                           : 2));
    if (CommandStateIn(id, cmMainTop, cmMainRight))
        return OnOff(Fact(THostFact::ToolbarPosition) == id - cmMainTop);
    if (kDocBarPlacementCommands.Holds(id))
        return OnOff(Fact(THostFact::DocBarPlacement) == id - cmDocBarEmbeddedInToolbars);
    if (kZoomCommands.Holds(id)) {
        if (!doc_)
            return 0;
        // The zoom table: the four fitting modes and 100 %.
        static constexpr struct {
            int id;
            uint8_t mode;
            int32_t percent;
        } kZooms[] = { { cmZoomPageWidth, 1, 0 }, { cmZoomTextWidth, 2, 0 }, { cmZoomWholePage, 3, 0 },
            { cmZoomTwoPages, 4, 0 }, { cmZoom100, 0, 100 } };
        for (const auto& z : kZooms) {
            // A fitting mode is checked by the mode alone, whatever percentage it results in. The
            // 100 % command needs mode 0 and that exact zoom: mode 0 at 125 checks none of the
            // five.
            if (z.id == id)
                return OnOff(doc_->ZoomMode == z.mode && (z.mode != 0 || doc_->Zoom == z.percent));
        }
        // Zoom commands that are not in the table have no check mark.
        return 0;
    }
    // The host stores which panels are off, so the answer is turned round. The panel's index is
    // the offset from cmPanelsHeadings.
    if (kPanelShownCommands.Holds(id))
        return OnOff(!Fact(THostFact::ControlBoardPanelOff, id - cmPanelsHeadings));
    if (kSecondBoardPanelCommands.Holds(id))
        return OnOff(Fact(THostFact::ControlBoardPanelSecond, id - kSecondBoardPanelCommands.first));
    if (CommandStateIn(id, cmPanelsLeft, cmPanelsLeftAndRight))
        return OnOff(Fact(THostFact::ControlBoardMode) == id - cmPanelsLeft);
    if (CommandStateIn(id, cmDocMap1Only, cmDocMapAll))
        return OnOff(Fact(THostFact::HeadingDepth) == id - cmDocMap1Only);
    // While the automatic mode is on and available, none of these commands is checked. If it is on
    // but not available, the chosen colour mode shows as usual.
    if (CommandStateIn(id, cmLightColorMode, cmCustomColorMode)) {
        if (Fact(THostFact::AutoColorMode) && Fact(THostFact::AutoColorAvailable))
            return 0;
        return OnOff(Fact(THostFact::ColorMode) == id - cmLightColorMode);
    }
    // The alignment values follow the order of the commands, and SlotState adds the mixed answer
    // for paragraphs that differ.
    if (CommandStateIn(id, cmLeftAlign, cmJustifiedAlign))
        return SlotState(parFormat.Get(ppAlignment), id - cmLeftAlign);
    if (CommandStateIn(id, cmKeepWithNextParagraph, cmDontAddSpaceBetweenSameStyle)) {
        // In the order of the command ids: the offset from cmKeepWithNextParagraph picks the
        // property, so the ids and this table must change together.
        static constexpr int kProps[5]
            = { ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppWidowControl, ppContextualSpacing };
        return FlagState(parFormat.Get(kProps[id - cmKeepWithNextParagraph]));
    }
    if (CommandStateIn(id, cmUnderline, cmHeavyWaveUnderline))
        return SlotState(charFormat[csUnderline], UnderlineOfCommand(id));
    switch (StateRuleOf(id)) {
    case TStateRule::Bold:
        return FlagState(charFormat[csBold]);
    case TStateRule::Italic:
        return FlagState(charFormat[csItalic]);
    case TStateRule::Strikeout:
        return FlagState(charFormat[csStrike]);
    case TStateRule::DoubleStrikeout:
        return FlagState(charFormat[csDoubleStrike]);
    case TStateRule::SmallCaps:
        return FlagState(charFormat[csSmallCaps]);
    case TStateRule::AllCaps:
        return FlagState(charFormat[csAllCaps]);
    case TStateRule::TextShadow:
        return FlagState(charFormat[csShadow]);
    default:
        break;
    }
    // Without a document the test fails and the command ends at the 0 below.
    if (CommandStateIn(id, cmPictureInLineWithText, cmPictureThrough) && doc_) {
        const std::vector<TShape*> pictures = cmdq::SelectedPictures(*doc_);
        if (pictures.empty())
            return 0;
        // The first picture sets the kind the others are compared with. One that differs makes
        // every wrap command mixed, including those that match none of the pictures.
        const int32_t wrap = pictures.front()->GetWrapKind();
        for (const TShape* s : pictures) {
            if (s->GetWrapKind() != wrap)
                return 2;
        }
        return OnOff(WrapMatches(id, wrap));
    }
    return 0;
}

int TCommandManager::GetCommandState(int id)
{
    // The level is raised for the length of the evaluation, which can itself ask IsCommandEnabled,
    // as it does for the header row command. It must come down on each way out, so an exception
    // lowers it before being passed on; otherwise it would stay one too high for later calls.
    ++reasonLevel_;
    int state = 0;
    try {
        state = TEnabling(*this).State(id);
    } catch (...) {
        --reasonLevel_;
        throw;
    }
    --reasonLevel_;
    return state;
}

std::string TCommandManager::GetReasonText()
{
    // The document-being-read reason has its own fixed text. The others are an offset into the
    // interface texts from ctReasonFirst, so the reason numbers and the order of those texts
    // belong together.
    const int reason = reasons_[1];
    if (reason == kReasonBeingRead)
        return "the document is still being read";
    std::string text = UiText(ctReasonFirst + reason);
    // These reasons mention a heading level. The host counts from 0, so a fact of 2 is put into
    // the text as 3.
    if (reason == 57 || reason == 59)
        text = FormatTextInt(text, host_->Fact(THostFact::HeadingDepth, 0) + 1);
    // These two texts take the name of the chosen style.
    if (reason == 65 || reason == 66)
        text = FormatText(text, host_->StyleChosenName());
    return text;
}

// Chooses the paste variant from the layout number the host reports for the clipboard table.
// Without permission to paste cells it is the ordinary paste. Layout 1 gives new columns if that
// command is enabled, layouts 2 and 3 give new rows, and the rest, including layout 1 with columns
// disabled, gives cells.
int TCommandManager::GetTablePasteCommand()
{
    if (!IsCommandEnabled(cmPasteCells))
        return cmPaste;
    const int layout = host_->Fact(THostFact::ClipboardTableLayout, 0);
    if (layout == 1 && IsCommandEnabled(cmPasteAsNewColumns))
        return cmPasteAsNewColumns;
    TDoc* doc = GetTargetDoc();
    // A bare caret in the paragraph that ends a row, with nothing selected. There layouts 2 and 3
    // also paste as cells and not as new rows.
    const bool atRowEnd = doc && !cmdq::HasSelection(*doc) && doc->IsRowEndPar(doc->Caret.Par);
    if ((layout != 2 && layout != 3) || atRowEnd)
        return cmPasteCells;
    return cmPasteAsNewRows;
}

std::string TCommandManager::GetTablePasteCaption(int id)
{
    // The listed commands go by their own names; any other id, the ordinary paste among them, gets
    // the general paste caption.
    switch (id) {
    case cmDelete:
    case cmCopy:
    case cmPasteAsNewRows:
    case cmPasteAsNewColumns:
    case cmPasteCells:
    case cmCut:
        return GetCommandName(id);
    default:
        return UiText(ctPasteCaption);
    }
}

} // namespace vel
