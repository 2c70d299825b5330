/*
 * Answers whether a command can run at this moment and, when it can't, notes a reason code for the
 * refusal. IsCommandEnabled opens a new reason level, builds a TEnabling around the manager's
 * target document and calls Rules, which sends the id to the function for its family. Those
 * functions test the document, the selection and facts reported by the host, and refuse through
 * Refuse, which writes into the manager's reason slot for the current level. When the rules agree,
 * the manager still checks for a handler, a read-only document and documents still being read, and
 * a later refusal replaces an earlier reason. Between BeginBarsUpdate and EndBarsUpdate the
 * selection properties are cached, so the selection must stay unchanged in between.
 */
#include "commands/enabling/Enabling.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandRows.h"
#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/lists/AutoList.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/tables/TableRow.h"
#include "editing/lists/ListCommands.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/typing/WritingTime.h"
#include "services/CommandIds.h"
#include "services/formatrecords/CopiedFormats.h"

#include <algorithm>
#include <filesystem>

namespace vel {

namespace {

// Reason codes the rules give.
enum : int {
    // Zero doubles as the starting reason: Rules and ArgRules set it before testing anything, so a
    // rule that returns false without calling Refuse reports this code. SetReason narrows codes to
    // uint8_t, so a new one has to stay within 0 to 255.
    rNoDocument = 0,
    rNoSaving = 1,
    rNoneNeedSaving = 2,
    rNotPrintLayout = 3,
    rOnePage = 4,
    rNoUndo = 5,
    rNoRedo = 6,
    rNoSelection = 7,
    rRowEnds = 8,
    rClipboardEmpty = 9,
    rAllVisible = 10,
    rMultipleSelection = 11,
    rSingleParagraph = 12,
    rTables = 13,
    rNoteEnd = 14,
    rComplexMarks = 15,
    rBreaks = 16,
    rClipBankDoc = 17,
    rClipBankEmpty = 18,
    rNoFontCopied = 19,
    rNoParCopied = 20,
    rFormatBrush = 21,
    rHeaderFooter = 22,
    rNotes = 23,
    rPrintPreview = 24,
    rFullScreen = 25,
    rDraftWrap = 26,
    rFewDocuments = 27,
    rNoHistory = 28,
    rFirstHeaderFooter = 29,
    rManyHyperlinks = 30,
    rUrlsShown = 31,
    rManyNotes = 32,
    rListLevels = 33,
    rBulletSmall = 34,
    rNumberSmall = 35,
    rBulletBig = 36,
    rNumberBig = 37,
    rNoLevel2 = 38,
    rNoLevel8 = 39,
    rLevelNoStyle = 40,
    rNoPictureBullet = 41,
    rStyleList = 42,
    rListStart = 43,
    rNoListToResume = 44,
    rNoCells = 45,
    rCannotMerge = 46,
    rNonadjacentRows = 47,
    rOneRow = 48,
    rSingleRowTable = 49,
    // Codes 53 and 54 are taken although they have no name in this list: TableRules passes 53 for
    // distributing columns, and ReferenceRules passes 54 for updating page numbers.
    rNoHeadings1 = 55,
    rNoHeadings2 = 56,
    rNoHeadingsN = 57,
    rLevel1Heading = 58,
    rDeepestHeading = 59,
    rNoBookmarks = 60,
    rOneSection = 61,
    rNoSectionChosen = 62,
    rFirstSection = 63,
    rLastSection = 64,
    rNoStylePars = 65,
    rDefaultStyle = 66,
    rNoListChosen = 67,
    rListAllSelected = 68,
    rInList = 69,
    rPaletteEmpty = 70,
    rPaletteDefault = 71,
    rNoClipChosen = 72,
    rNewDocument = 73,
    rNothingCopied = 74,
    rNotMisspelt = 75,
    rLanguages = 76,
    rNoFootnote = 77,
    rNoEndnote = 78,
    rNoNotes = 79,
    rNoWindows = 80,
    rNoMinimized = 81,
    rNoTable = 82,
    rNoPicture = 83,
    rInlinePictures = 84,
    rNoSectionBreak = 86,
    rNoBullets = 87,
    rNoList = 88,
    rNoHeaderFooter = 89,
    rHeaderRows = 90,
    rManyBookmarks = 91,
    rNoIndexEntries = 92,
    rManyIndexEntries = 93,
    rNoToc = 94,
    rNoIndex = 95,
    rNoLock = 96,
    rNoFragmentChosen = 97,
    rAlreadyLocked = 98,
    rNoBookmarkChosen = 99,
    rSpotlightOff = 100,
    rNoSuchDocument = 101,
    rSplitOff = 102,
    rCollapsedHeadings = 103,
    rObjects = 104,
    rManyPictures = 105,
    rNoWrapPoints = 106,
    rBlankParagraph = 107,
    rStyles = 108,
    rNotDeletable = 109,
    rReadOnly = 110,
    rMergedCells = 111,
};

// Both ends belong to the range. Rules written with it depend on the numeric order of the command
// ids, so an id inserted between two others silently joins their rule.
bool In(int id, int first, int last)
{
    return id >= first && id <= last;
}

bool OneOf(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The id an id with an argument stands for: its family's rules are the family of the id less 200000.
int BaseId(int id)
{
    // An id outside kArgCommands comes back unchanged, so callers can pass either kind without
    // checking first.
    return kArgCommands.Holds(id) ? id - kArgCommandOffset : id;
}

// Either sign is enough: the mode flag or an empty file name. QualifiesForDeletion relies on this
// to keep an empty path away from the file system check.
bool IsNewDocument(const TDoc& doc)
{
    return doc.Flag(TModeFlag::NoFileYet) || doc.GetFileName().empty();
}

// A document qualifies for "Close and delete" when its file exists and nothing else holds it.
bool QualifiesForDeletion(const TDoc& doc, const TDoc* clipBank)
{
    // The overload taking an error code makes a failed lookup, such as an unreachable drive, count
    // as "not a regular file" instead of throwing out of an enabling question.
    std::error_code ec;
    return &doc != clipBank && !IsNewDocument(doc) && !doc.IsReadOnly()
        && std::filesystem::is_regular_file(doc.GetFileName(), ec);
}

// The list and level of a paragraph, when it is in an automatic list.
struct TListAt {
    // Null means the paragraph is in no automatic list, and level then says nothing.
    TAutoList* list = nullptr;
    int level = 0;
};
// Returns an empty result when the paragraph doesn't exist or its list property is 0 or unset. An
// unset level counts as 0 and other values are clamped to 0 through kListLevelCount - 1, which
// lets ListRules index a list's Levels array with the result. Callers test the list pointer before
// using it.
TListAt ListOfPar(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    const int32_t handle = p->Format.Get(ppList);
    if (handle == 0 || handle == kUnset32)
        return {};
    TListAt at;
    at.list = ListOfHandle(TListHandle(handle));
    const int32_t level = p->Format.Get(ppListLevel);
    at.level = level == kUnset32 ? 0 : std::clamp(level, 0, kListLevelCount - 1);
    return at;
}

bool SelectionHasTables(const TDoc& doc)
{
    for (const int32_t par : cmdq::SelectedPars(doc)) {
        if (doc.IsParInTable(par))
            return true;
    }
    return false;
}

} // namespace

// The flag turns the read-only outcome round in IsCommandEnabled: an editing command that carries
// it stays available in a read-only document, while a command outside the editing families that
// carries it is refused there.
bool IsReadOnlyException(int id)
{
    return HasCommandFlag(id, cfReadOnlyReversed);
}

// IsCommandEnabled stops these commands while a document is still being read. A new command that
// saves, prints or sends documents has to be covered here to be held back in the same way, and the
// ranges again follow the order of the ids.
bool IsOutputCommand(int id)
{
    return In(id, cmSaveDocument, cmSaveToBackups) || OneOf(id, { cmPrintDocument, cmPrintPreview })
        || In(id, cmSendDocumentByEmail, cmSendAllDocumentsByEmailZipped)
        || In(id, cmDocBarSaveAsZip, cmDocBarCombineIntoOneDocument) || id == cmSaveSelectionAs;
}

bool IsFormatBrushCommand(int id)
{
    return HasCommandFlag(id, cfFormatBrush);
}

// Reduces an id with an argument to its base first, so both forms of a command fall under the same
// read-only treatment. File, view, window and help commands don't count as editing.
bool IsEditingRangeId(int id)
{
    const int base = BaseId(id);
    return kEditFamily.Holds(base) || kParagraphFamily.Holds(base) || kFontFamily.Holds(base)
        || kObjectFamily.Holds(base);
}

// The target document is fetched once and may be null, so an instance serves the question it was
// built for. Rules must pass NeedDoc, or test doc_ themselves, before they dereference it.
TEnabling::TEnabling(TCommandManager& manager)
    : manager_(manager)
    , host_(manager.Host())
    , doc_(manager.GetTargetDoc())
{
}

// Returns false in every case so that a rule can refuse and leave in one expression. The reason
// slot holds one code, so a second Refuse within the same question replaces the first; the order
// of the tests therefore decides what the user is told.
bool TEnabling::Refuse(int reason)
{
    manager_.SetReason(reason);
    return false;
}

// A true result guarantees that doc_ is set, which is why the rules put it on the left of &&
// before they touch the document.
bool TEnabling::NeedDoc()
{
    return doc_ ? true : Refuse(rNoDocument);
}

// Counts the host's open documents and doesn't look at doc_. With 0 open the reason is
// rNoDocument, with 1 it is rFewDocuments.
bool TEnabling::NeedTwoDocs()
{
    const size_t open = host_.OpenDocs().size();
    return open >= 2 ? true : Refuse(open == 0 ? rNoDocument : rFewDocuments);
}

// Includes NeedDoc, so doc_ can be used freely once this has returned true. NeedNoHeaderFooter
// gives the same guarantee.
bool TEnabling::NeedNoObjects()
{
    return NeedDoc() && (cmdq::HasSelectedObjects(*doc_) ? Refuse(rObjects) : true);
}

bool TEnabling::NeedNoHeaderFooter()
{
    return NeedDoc() && (doc_->EditedHeaderFooter ? Refuse(rHeaderFooter) : true);
}

int TEnabling::Fact(THostFact fact, int arg)
{
    return host_.Fact(fact, arg);
}

// False without a document, so a true answer also shows that doc_ is set.
bool TEnabling::HasSel() const
{
    return doc_ && cmdq::HasSelection(*doc_);
}

// Tells whether at least one collapsible heading is in the wanted state, collapsed or not. Without
// selectionOnly the search runs from paragraph 0 to the end of the main story. With it, one range
// from the first to the last listed paragraph is searched, so paragraphs lying between two
// separate selected ranges are looked at as well.
bool TEnabling::HeadingsInState(bool collapsed, bool selectionOnly) const
{
    if (!doc_)
        return false;
    int32_t first = 0;
    int32_t last = doc_->LastParOfStory(stMain);
    if (selectionOnly) {
        const std::vector<int32_t> pars = cmdq::SelectedPars(*doc_);
        if (pars.empty())
            return false;
        first = pars.front();
        last = pars.back();
    }
    return !CollapsibleHeadingsIn(*doc_, first, last, collapsed, true).empty();
}

bool TEnabling::FormatBrushOn() const
{
    return manager_.toolMode == tmFormatBrush;
}

// During a bars update the many commands asked about share one evaluation of each selection
// property. A slot of 255 means "not asked yet": the first question stores 1 or 0 there, and later
// ones read it back without querying the document. The cache is bypassed when it isn't valid or
// belongs to another document. The property number is the index into the cache, so a new property
// needs a slot there.
bool TEnabling::Prop(int prop)
{
    if (!doc_)
        return false;
    if (manager_.propsCacheValid_ && manager_.propsCacheDoc_ == doc_) {
        uint8_t& cached = manager_.propsCache_[size_t(prop)];
        if (cached == 255)
            cached = cmdq::SelectionProperty(*doc_, prop) ? 1 : 0;
        return cached != 0;
    }
    return cmdq::SelectionProperty(*doc_, prop);
}

bool TEnabling::Rules(int id)
{
    // Ids with an argument lie above the family ranges tested below, so they have to be split off
    // first. ArgRules sets the starting reason itself.
    if (id >= kFirstArgCommand)
        return ArgRules(id);
    // Sets the reason before any test, so that a plain false doesn't leave behind a code from an
    // earlier question at this level.
    manager_.SetReason(rNoDocument);
    if (id < kFileFamily.first)
        return true;
    if (kFileFamily.Holds(id))
        return FileRules(id);
    if (kEditFamily.Holds(id))
        return EditRules(id);
    if (kViewFamily.Holds(id))
        return ViewRules(id);
    if (kParagraphFamily.Holds(id))
        return ParagraphRules(id);
    if (kFontFamily.Holds(id))
        return FontRules(id);
    if (kObjectFamily.Holds(id))
        return ObjectRules(id);
    if (kWindowFamily.Holds(id))
        return WindowRules(id);
    if (kHelpFamily.Holds(id))
        return true;
    // An id outside the families is allowed, except for the two entries that merely shape a
    // toolbar and can't be run.
    return id != cmToolbarSeparator && id != cmToolbarRowBreak;
}

bool TEnabling::FileRules(int id)
{
    // These need no document, so they are answered before a rule can refuse for want of one.
    if (OneOf(id,
            { cmCreateNewDocument, cmCreateNewDocumentFromTemplate, cmOpenDocument, cmViewBackups,
                cmBackupOptions, cmDocumentTemplates, cmBatchConversion, cmRemoveObsoleteRecent,
                cmRemoveAllRecent, cmRemoveObsoleteInserted, cmRemoveAllInserted, cmRemoveObsoleteDocPaths,
                cmRemoveAllDocPaths, cmQuickPersonalization, cmInstallCopy, cmEnvelopes, cmFavoritesMenu,
                cmFavoritesStart, cmOrganizeFavorites, cmRecentlyClosed })
        || In(id, cmChangeSettings, cmFactorySettings) || In(id, cmFirstNewOfFormat, cmLastNewOfFormat)
        || In(id, cmDocumentProjectFirst, cmOpenDocumentProject) || In(id, cmCustomizeFirst, cmCustomizeLast))
        return true;
    // May be null. That does no harm in the comparisons below, because they are made after doc_ is
    // known to be set, and a set pointer can't equal null.
    TDoc* clipBank = host_.ClipBankDoc();
    switch (EnableRuleOf(id)) {
    case TEnableRule::ReadOnlyDocument:
        return NeedDoc() && (doc_ == clipBank ? Refuse(rClipBankDoc) : true);
    case TEnableRule::CloseAndDeleteActiveDocument:
        // A missing document and one that doesn't qualify are refused with the same reason.
        return doc_ && QualifiesForDeletion(*doc_, clipBank) ? true : Refuse(rNotDeletable);
    case TEnableRule::DocBarCloseAndDelete:
        return Fact(THostFact::DocBarChosenDeletable) ? true : Refuse(rNotDeletable);
    case TEnableRule::SaveDocument:
        return NeedDoc() && (doc_->NeedsSaving() ? true : Refuse(rNoSaving));
    case TEnableRule::SaveAllDocuments: {
        const std::vector<TDoc*> docs = host_.OpenDocs();
        // The clip bank's document is asked in addition to the open ones, so unsaved changes there
        // are enough to enable the command.
        const bool any = std::any_of(docs.begin(), docs.end(), [](TDoc* d) { return d->NeedsSaving(); })
            || (clipBank && clipBank->NeedsSaving());
        return any ? true : Refuse(rNoneNeedSaving);
    }
    case TEnableRule::Exit:
        return Fact(THostFact::AcceptsInput) != 0;
    case TEnableRule::NoObjectsSelected:
        return NeedNoObjects();
    case TEnableRule::PickNewFormatFromDocument:
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    case TEnableRule::AddToSpellcheckDictionary:
        return NeedNoObjects() && (Fact(THostFact::SpellWordMisspelt) ? true : Refuse(rNotMisspelt));
    case TEnableRule::ShowNextMisspelling:
        return NeedNoObjects() && (doc_->PrintPreview ? Refuse(rPrintPreview) : true);
    case TEnableRule::AddToRazedArid:
        if (!NeedNoObjects())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        // kUnset32 shows that the selection yields no single language value, and there is then no
        // one language to work with. The selection test comes first because the format is read
        // from the selected text.
        return cmdq::SelectionCharFormat(*doc_)[csLanguage] == kUnset32 ? Refuse(rLanguages) : true;
    case TEnableRule::Never:
        return false;
    case TEnableRule::DownloadSpellchecker:
        return Fact(THostFact::SpellLanguageKnown) != 0;
    case TEnableRule::SpellingUnderlineMisspellings:
        return Fact(THostFact::SpellOptionSet, cmSpellingUnderlineMisspellings) != 0;
    case TEnableRule::WritingDataResetWritingTimeSpeedForActiveDocument:
        return doc_ && WritingTimeMs(*doc_) != 0;
    case TEnableRule::WritingDataResetWritingTimeSpeedForALLDocuments: {
        // Stored records are enough by themselves. Without them, one open document with a writing
        // time other than zero enables the command.
        if (HasEditingTimeRecords())
            return true;
        const std::vector<TDoc*> docs = host_.OpenDocs();
        return std::any_of(docs.begin(), docs.end(), [](TDoc* doc) { return WritingTimeMs(*doc) != 0; });
    }
    case TEnableRule::AddToFavorites:
        if (!NeedDoc())
            return false;
        // An open document project settles the matter before the clip bank and new-document tests,
        // so with a project open even a document without a file passes. A document is needed in
        // both cases.
        if (Fact(THostFact::DocProjectOpen))
            return true;
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        return IsNewDocument(*doc_) ? Refuse(rNewDocument) : true;
    case TEnableRule::DocBarSelectAllDocuments:
        return NeedTwoDocs();
    default:
        break;
    }
    if (In(id, cmSaveDocumentProject, cmCloseDocumentProjectKeepDocuments))
        return Fact(THostFact::DocProjectOpen) != 0;
    if (In(id, cmDocBarDeselectAllDocuments, cmDocBarSaveAsDocumentProject) || id == cmDocBarReadOnly)
        return NeedTwoDocs() && Fact(THostFact::DocBarChosenCount) > 1;
    // File commands that matched nothing above need a document and no more.
    return NeedDoc();
}

bool TEnabling::EditRules(int id)
{
    if (OneOf(id,
            { cmPasteOptions, cmClipBankCollectsClipboardData, cmClipBankCollectPlainText,
                cmFindPanelEditBatchFindAndReplace, cmSelectBrowseObject, cmCloseHyperlinkHistory,
                cmAddressBooks, cmClipLibraryOptions }))
        return true;
    // The distance from cmFindPanel is taken as the browse object's number: cmFindPanel itself
    // gives 0 and the next id gives 1. The ids in this range must therefore keep the same order as
    // the browse objects.
    if (In(id, cmFindPanel, cmTable))
        return !IsUnbuiltBrowseObject(id - cmFindPanel) || Refuse(kReasonNotAvailable);
    // The three functions called here return nullopt for "not my command", which moves on to the
    // next one. The condition tests whether there is an answer, not what it is, so a refusal ends
    // the chain just as a permission does. ClipAndOutlineRules comes last because it has an answer
    // for every id it is given.
    if (const std::optional<bool> rule = ClipBankAndTextRules(id))
        return *rule;
    if (const std::optional<bool> rule = FindAndHyperlinkRules(id))
        return *rule;
    if (const std::optional<bool> rule = ReferenceRules(id))
        return *rule;
    return ClipAndOutlineRules(id);
}

// The clip bank, the clipboard, breaks and the text commands of the edit family.
std::optional<bool> TEnabling::ClipBankAndTextRules(int id)
{
    TDoc* clipBank = host_.ClipBankDoc();
    // The host is asked about the content only when a clip bank document exists, so a missing clip
    // bank counts as empty.
    const bool clipBankFilled = clipBank && Fact(THostFact::ClipBankHoldsContent);
    switch (EnableRuleOf(id)) {
    case TEnableRule::EmptyClipBank:
        return clipBankFilled ? true : Refuse(rClipBankEmpty);
    case TEnableRule::ClipChosen:
        return Fact(THostFact::ClipLibraryHasClips) ? true : Refuse(rNoClipChosen);
    case TEnableRule::BreakInMainText:
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if (Prop(cmdq::spNotes))
            return Refuse(rNotes);
        // cmSelectCurrentPage shares this rule with the breaks but also needs print layout.
        return id == cmSelectCurrentPage && doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout)
                                                                                     : true;
    case TEnableRule::DocumentOpen:
        return NeedDoc();
    case TEnableRule::SomethingSelected:
        if (!NeedDoc())
            return false;
        // Selected text is judged first, and it must hold more than row ends. Only without
        // selected text do selected objects count as something to act on.
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return cmdq::HasSelectedObjects(*doc_) ? true : Refuse(rNoSelection);
    case TEnableRule::SelectionForClipBank:
        if (!NeedDoc())
            return false;
        // The clip bank can't be its own source, so this comes before the selection is looked at.
        // The rest matches the rule for SomethingSelected.
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return cmdq::HasSelectedObjects(*doc_) ? true : Refuse(rNoSelection);
    case TEnableRule::PasteFromClipBank:
        if (!NeedDoc())
            return false;
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        if (!clipBankFilled)
            return Refuse(rClipBankEmpty);
        if (Prop(cmdq::spRowEndsOnly))
            return Refuse(rRowEnds);
        return NeedNoObjects();
    case TEnableRule::DuplicateSelection:
        if (!NeedNoObjects())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        if (Prop(cmdq::spHitsNoteEnd))
            return Refuse(rNoteEnd);
        return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
    case TEnableRule::CopyAllFormatting:
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return NeedNoObjects();
    case TEnableRule::PasteAllFormatting:
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        // One copied format of either kind is enough to paste.
        if (!CopiedCharFormat() && !CopiedParFormat())
            return Refuse(rNothingCopied);
        return NeedNoObjects();
    case TEnableRule::InsertDropCap: {
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if (HasSel() && SelectionHasTables(*doc_))
            return Refuse(rTables);
        const std::vector<int32_t> pars = cmdq::SelectedPars(*doc_);
        // The empty test has to come first, since front() needs an element. Both cases are refused
        // as notes.
        if (pars.empty() || doc_->IsNotePar(pars.front()))
            return Refuse(rNotes);
        // A drop cap already at the selection enables the command at once, whatever character the
        // paragraph begins with.
        if (!cmdq::MarksAtSelection(*doc_, mkDropCap).empty())
            return true;
        const TPar* first = doc_->ParAt(pars.front());
        // The paragraph must begin with a character above 32, so one that starts with a space (32)
        // or a tab (9) is treated as blank and refused.
        return first && first->GetChar(0) > 32 ? true : Refuse(rBlankParagraph);
    }
    default:
        return std::nullopt;
    }
}

// Find, undo and redo, bookmarks browsing and hyperlinks.
std::optional<bool> TEnabling::FindAndHyperlinkRules(int id)
{
    switch (EnableRuleOf(id)) {
    case TEnableRule::ClearSearchHistory:
        return Fact(THostFact::FindHistoryNotEmpty) != 0;
    case TEnableRule::FindPanelWholeWords:
        return Fact(THostFact::FindOption, 2) == 0;
    case TEnableRule::FindPanelSaveCurrentSearch:
        return Fact(THostFact::FindPanelSearchActive) != 0;
    case TEnableRule::FindPanelEditSavedSearches:
        return Fact(THostFact::SavedSearchesNotEmpty) != 0;
    case TEnableRule::SavePictureAs:
        return doc_ && !cmdq::SelectedPictures(*doc_).empty();
    case TEnableRule::UndoAvailable:
        // A negative kind means there is nothing to undo. The second argument picks the direction:
        // false asks about undo, true about redo in the next rule.
        return NeedDoc() && (host_.UndoKind(*doc_, false) >= 0 ? true : Refuse(rNoUndo));
    case TEnableRule::RedoAvailable:
        return NeedDoc() && (host_.UndoKind(*doc_, true) >= 0 ? true : Refuse(rNoRedo));
    // The tests run from the plainest condition to the more special ones, and the first that fails
    // names the reason. Joining needs one unbroken selection over at least two paragraphs, outside
    // tables and not crossing notes.
    case TEnableRule::JoinParagraphs: {
        if (!NeedDoc())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        if (!Prop(cmdq::spSingleRange))
            return Refuse(rMultipleSelection);
        if (cmdq::SelectedPars(*doc_).size() < 2)
            return Refuse(rSingleParagraph);
        if (SelectionHasTables(*doc_))
            return Refuse(rTables);
        if (Prop(cmdq::spCrossesNotes))
            return Refuse(rManyNotes);
        return NeedNoObjects();
    }
    case TEnableRule::SplitParagraphs:
        if (!NeedDoc())
            return false;
        if (!Prop(cmdq::spSingleRange))
            return Refuse(rMultipleSelection);
        return NeedNoObjects();
    case TEnableRule::SortParagraphs: {
        if (!NeedDoc())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        // Asks for collapsed headings within the selection. It stands before the single-range
        // test, so a selection that fails both is reported for its collapsed headings.
        if (HeadingsInState(true, true))
            return Refuse(rCollapsedHeadings);
        if (!Prop(cmdq::spSingleRange))
            return Refuse(rMultipleSelection);
        const std::vector<int32_t> pars = cmdq::SelectedPars(*doc_);
        // Besides giving its own reason, this ensures that front() below has an element to return.
        if (pars.size() < 2)
            return Refuse(rSingleParagraph);
        if (SelectionHasTables(*doc_))
            return Refuse(rTables);
        if (doc_->IsNotePar(pars.front()))
            return Refuse(rNotes);
        if (Prop(cmdq::spComplexMarks))
            return Refuse(rComplexMarks);
        if (Prop(cmdq::spBreaks))
            return Refuse(rBreaks);
        return NeedNoObjects();
    }
    case TEnableRule::BrowseObjectBuilt:
        if (IsUnbuiltBrowseObject(Fact(THostFact::BrowseObject)))
            return Refuse(kReasonNotAvailable);
        // Browse object 4 works in print layout alone, while the other built ones work in every
        // view mode.
        return doc_ && !(doc_->ViewMode != TViewMode::PrintLayout && Fact(THostFact::BrowseObject) == 4);
    case TEnableRule::DocHasBookmarks:
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        return cmdq::DocHasMarks(*doc_, mkBookmark) ? true : Refuse(rNoBookmarks);
    case TEnableRule::EditHyperlink:
        // Exactly one hyperlink field must lie at the selection; none and several are refused
        // alike.
        return NeedDoc()
            && (cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).size() == 1 ? true
                                                                                : Refuse(rManyHyperlinks));
    case TEnableRule::HyperlinkAtSelection:
        return doc_ && !cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).empty();
    case TEnableRule::ConvertHyperlinkToURL:
        return NeedDoc()
            && (cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).empty() ? Refuse(rUrlsShown) : true);
    case TEnableRule::Back:
        return Fact(THostFact::HyperlinkHistoryBack) ? true : Refuse(rNoHistory);
    case TEnableRule::Forward:
        return Fact(THostFact::HyperlinkHistoryForward) ? true : Refuse(rNoHistory);
    case TEnableRule::InsertHyperlink:
        if (!NeedDoc())
            return false;
        return Prop(cmdq::spCrossesNotes) ? Refuse(rManyNotes) : NeedNoObjects();
    default:
        return std::nullopt;
    }
}

// Bookmarks, tables of contents, notes.
std::optional<bool> TEnabling::ReferenceRules(int id)
{
    if (OneOf(id,
            { cmGoToBookmark, cmRenameBookmark, cmDeleteBookmark, cmSortBookmarksByName,
                cmSortBookmarksByLocation, cmLinkSelectionToBookmark, cmShowBookmarks })) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkBookmark))
            return Refuse(rNoBookmarks);
        if (id == cmLinkSelectionToBookmark) {
            if (!NeedNoObjects())
                return false;
            if (!HasSel())
                return Refuse(rNoSelection);
        }
        // The number of bookmarks chosen in the panel matters to four commands. Going to, renaming
        // and linking need exactly one, so 0 and 2 are both refused; deleting needs one or more.
        // Sorting and showing bookmarks ask merely that the document has some.
        const int chosen = Fact(THostFact::BookmarksPanelChosen);
        if (OneOf(id, { cmGoToBookmark, cmRenameBookmark, cmLinkSelectionToBookmark }) && chosen > 1)
            return Refuse(rManyBookmarks);
        if (OneOf(id, { cmGoToBookmark, cmRenameBookmark, cmDeleteBookmark, cmLinkSelectionToBookmark })
            && chosen < 1)
            return Refuse(rNoBookmarkChosen);
        return true;
    }
    if (OneOf(id,
            { cmNewBookmark, cmNewBookmarkAlias, cmTableOfContents, cmIndexDialog, cmNewIndexEntry,
                cmNewIndexEntryAlias, cmIndexAutoMark })) {
        if (!NeedDoc())
            return false;
        // Tested before objects and headers, so a caret at a row end gets that reason even when a
        // later test would fail too.
        if (Prop(cmdq::spAtRowEnd))
            return Refuse(rRowEnds);
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if ((id == cmNewBookmark || id == cmNewBookmarkAlias) && Prop(cmdq::spCrossesNotes))
            return Refuse(rManyNotes);
        if ((id == cmTableOfContents || id == cmIndexDialog) && Prop(cmdq::spNotes))
            return Refuse(rNotes);
        return true;
    }
    if (OneOf(id,
            { cmModifyTableOfContents, cmUpdateEntireTableOfContents, cmUpdatePageNumbersOnly,
                cmSelectTableOfContents, cmCopyTableOfContents, cmDeactivateTableOfContents,
                cmDeleteTableOfContents })) {
        if (!NeedDoc())
            return false;
        const std::vector<TField*> tocs = cmdq::MarksAtSelection(*doc_, mkField, ftToc);
        if (tocs.empty())
            return Refuse(rNoToc);
        if ((id == cmModifyTableOfContents || id == cmUpdateEntireTableOfContents) && Prop(cmdq::spNotes))
            return Refuse(rNotes);
        if (id == cmUpdatePageNumbersOnly) {
            const TField* toc = tocs.front();
            // Looks for a page reference field whose paragraphs lie within those of the first
            // table of contents found at the selection. The comparison goes by paragraph and
            // ignores character positions: for a table of contents over paragraphs 10 to 25, a
            // reference in paragraph 12 counts and one in paragraph 30 doesn't. Without such a
            // field there are no page numbers to update.
            const bool pageRefs = std::any_of(doc_->Marks.begin(), doc_->Marks.end(), [toc](const auto& m) {
                return m->Kind == mkField && m->FieldType == ftPageRef
                    && m->Range.Start.Par >= toc->Range.Start.Par && m->Range.End.Par <= toc->Range.End.Par;
            });
            return pageRefs ? true : Refuse(54);
        }
        return true;
    }
    if (In(id, cmFootnoteEndnote, cmInsertEndnote) || id == cmNoteOptions)
        return NeedNoObjects() && NeedNoHeaderFooter();
    // The selection must hold endnotes and no footnotes. With two endnotes and one footnote
    // selected the command is refused, since it would suit just a part of them. The footnote
    // commands below mirror this.
    if (OneOf(id, { cmConvertToFootnote, cmDeleteEndnote, cmSelectEndnoteReference, cmSelectEndnote }))
        return NeedDoc()
            && (cmdq::SelectedNoteCount(*doc_, stEndnotes) > 0
                        && cmdq::SelectedNoteCount(*doc_, stFootnotes) == 0
                    ? true
                    : Refuse(rNoEndnote));
    if (OneOf(id, { cmConvertToEndnote, cmDeleteFootnote, cmSelectFootnoteReference, cmSelectFootnote }))
        return NeedDoc()
            && (cmdq::SelectedNoteCount(*doc_, stFootnotes) > 0
                        && cmdq::SelectedNoteCount(*doc_, stEndnotes) == 0
                    ? true
                    : Refuse(rNoFootnote));
    if (id == cmSwapFootnotesAndEndnotes || id == cmDeleteFootnotesAndEndnotes)
        return NeedDoc() && (cmdq::DocHasMarks(*doc_, mkNoteText) ? true : Refuse(rNoNotes));
    if (id == cmSwitchFootnoteAndReference || id == cmSwitchEndnoteAndReference) {
        if (!NeedDoc())
            return false;
        // Exactly one note of the command's own kind is required: 0 gives the "none" reason for
        // that kind, and 2 or more give rManyNotes. Notes of the other kind aren't counted.
        const int count
            = cmdq::SelectedNoteCount(*doc_, id == cmSwitchFootnoteAndReference ? stFootnotes : stEndnotes);
        if (count == 0)
            return Refuse(id == cmSwitchFootnoteAndReference ? rNoFootnote : rNoEndnote);
        return count > 1 ? Refuse(rManyNotes) : true;
    }
    return std::nullopt;
}

// The clip library, the index, locked fragments, headings, paste and case commands; the rest of the
// edit family needs a document without selected objects.
bool TEnabling::ClipAndOutlineRules(int id)
{
    if (id == cmInsertClip)
        return NeedNoObjects() && (Fact(THostFact::ClipLibraryChosen) ? true : Refuse(rNoClipChosen));
    if (OneOf(id,
            { cmEditIndexEntry, cmDeleteIndexEntry, cmSortIndexEntriesAlphabetically,
                cmSortIndexEntriesByLocation, cmGoToIndexEntry })) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkField, ftIndexEntry))
            return Refuse(rNoIndexEntries);
        if ((id == cmEditIndexEntry || id == cmGoToIndexEntry) && Fact(THostFact::IndexPanelChosen) > 1)
            return Refuse(rManyIndexEntries);
        return true;
    }
    if (In(id, cmModifyIndex, cmDeleteIndex)) {
        if (!NeedDoc())
            return false;
        if (cmdq::MarksAtSelection(*doc_, mkField, ftIndex).empty())
            return Refuse(rNoIndex);
        return (id == cmModifyIndex || id == cmUpdateIndex) && Prop(cmdq::spNotes) ? Refuse(rNotes) : true;
    }
    if (id == cmLockSelection) {
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        // The || binds before the ?:, so either a selection or a lock already in the document
        // enables the command, and rNoSelection is given when both are absent.
        return HasSel() || cmdq::DocHasMarks(*doc_, mkLocked) ? true : Refuse(rNoSelection);
    }
    if (In(id, cmIncludeInLockedSelection, cmReselectLockedFragment)) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkLocked))
            return Refuse(rNoLock);
        if (id == cmReselectLockedFragment && !NeedNoHeaderFooter())
            return false;
        // Tests by numeric order: the ids from cmExcludeFromLockedSelection to the end of this
        // range work on a fragment chosen in the panel. Moving an id within the range changes
        // whether it needs one.
        if (id >= cmExcludeFromLockedSelection && !Fact(THostFact::SelectionPanelChosen))
            return Refuse(rNoFragmentChosen);
        if (id == cmIncludeInLockedSelection) {
            if (!NeedNoObjects())
                return false;
            if (!HasSel())
                return Refuse(rNoSelection);
            // The new selection must not touch a fragment that is already locked.
            if (!cmdq::MarksAtSelection(*doc_, mkLocked).empty())
                return Refuse(rAlreadyLocked);
        }
        return true;
    }
    if (In(id, cmHeadingCollapse, cmHeadingExpandAll)) {
        // 5810 and 5811 look at the selected headings, 5812 and 5813 at the whole document.
        const bool collapsed = id == cmHeadingExpand || id == cmHeadingExpandAll;
        // Expanding needs at least one collapsed heading in reach, and collapsing needs at least
        // one that isn't collapsed, so a command that would change nothing stays off.
        return doc_ && HeadingsInState(collapsed, id == cmHeadingCollapse || id == cmHeadingExpand);
    }
    if (OneOf(id,
            { cmPaste, cmPasteAsEnvironment, cmPasteAsNewRows, cmPasteAsNewColumns, cmPasteCells,
                cmPasteAsCellContents, cmPasteSpecial })) {
        if (!NeedDoc())
            return false;
        if (Prop(cmdq::spRowEndsOnly))
            return Refuse(rRowEnds);
        if (!Fact(THostFact::ClipboardPasteable))
            return Refuse(rClipboardEmpty);
        // These four pastes ask more than the general one: a caret without a selection, inside one
        // table, and a clipboard layout other than 255. Pasting as new columns further needs
        // layout 1 or 3, so with layout 2 the other three are on and that one is off.
        if (In(id, cmPasteAsNewRows, cmPasteAsCellContents)) {
            const int layout = Fact(THostFact::ClipboardTableLayout);
            if (layout == 255 || HasSel() || !Prop(cmdq::spInOneTable))
                return false;
            if (id == cmPasteAsNewColumns && layout != 1 && layout != 3)
                return false;
        }
        return true;
    }
    if (In(id, cmUppercase, cmChangeCase)) {
        if (!NeedNoObjects())
            return false;
        // Without a selection the command can still work on the word around the caret, provided
        // the host's option for formatting without a selection is on.
        if (HasSel() || (Fact(THostFact::FormatWithoutSelection) && Prop(cmdq::spCaretInWord)))
            return true;
        return Refuse(rNoSelection);
    }
    return NeedNoObjects();
}

bool TEnabling::ViewRules(int id)
{
    // These answer yes without a document and whatever full screen allows, so they have to come
    // before both kinds of test.
    if (OneOf(id, { cmClipBank, cmCloseLeftBoard, cmCloseRightBoard, cmFullScreen, cmSpotlightSettings })
        || kPanelCommands.Holds(id) || In(id, cmPanelsLeft, cmPanelsLeftAndRight)
        || In(id, cmLightColorMode, cmColorModeCustomize))
        return true;
    const bool fullScreen = Fact(THostFact::FullScreen) != 0;
    // Outside full screen each element is allowed; in full screen the host decides element by
    // element.
    auto fullScreenAllows
        = [&](int element) { return !fullScreen || Fact(THostFact::FullScreenAllows, element); };
    switch (EnableRuleOf(id)) {
    case TEnableRule::NotInPrintPreview:
        return NeedDoc() && (doc_->PrintPreview ? Refuse(rPrintPreview) : true);
    case TEnableRule::PageMarginBorders:
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true;
    case TEnableRule::Rulers:
        if (!NeedDoc())
            return false;
        if (doc_->ViewMode == TViewMode::DraftWrap)
            return Refuse(rDraftWrap);
        if (!fullScreenAllows(fsRulers))
            return Refuse(rFullScreen);
        // The horizontal ruler is content with the tests above, while the vertical one also needs
        // print layout.
        return id == cmVerticalRuler && doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout)
                                                                                 : true;
    case TEnableRule::ToolbarsAllowed:
        return fullScreenAllows(fsToolbars);
    case TEnableRule::ToolbarPlacement:
        // Asks about another command from within a rule. The nested question runs one reason level
        // deeper, so its reason doesn't overwrite this command's own, and it skips the check for a
        // handler. The toolbar style must also be 0 here, which the next rule doesn't ask.
        return Fact(THostFact::ToolbarMode) != 0 && manager_.IsCommandEnabled(cmShowToolbars)
            && Fact(THostFact::ToolbarStyle) == 0;
    case TEnableRule::ToolbarStyle:
        return Fact(THostFact::ToolbarMode) != 0 && manager_.IsCommandEnabled(cmShowToolbars);
    case TEnableRule::HorizontalScrollbar:
        // Zoom modes 1 and 2 and the wrapped draft view rule the bar out, and elsewhere it is
        // offered just when the host reports that horizontal scrolling is needed.
        return doc_ && fullScreenAllows(fsScrollBars) && doc_->ZoomMode != 1 && doc_->ZoomMode != 2
            && doc_->ViewMode != TViewMode::DraftWrap && Fact(THostFact::HorizontalScrollNeeded);
    case TEnableRule::VerticalScrollbar:
        return doc_ && fullScreenAllows(fsScrollBars);
    case TEnableRule::StatusBar:
        return fullScreenAllows(fsStatusBar) && !Fact(THostFact::StatusBarLocked);
    case TEnableRule::PageZoom:
        return NeedDoc() && (doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true);
    case TEnableRule::TextWidthZoom:
        return NeedDoc() && (doc_->ViewMode == TViewMode::DraftWrap ? Refuse(rDraftWrap) : true);
    case TEnableRule::ControlBoard:
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return fullScreenAllows(fsControlBoard) ? true : Refuse(rFullScreen);
    case TEnableRule::PanelsSwapSides:
        return Fact(THostFact::ControlBoardMode) == 2;
    case TEnableRule::HeadingsListed:
        return doc_ && Fact(THostFact::HeadingsPanelHasHeadings) && Fact(THostFact::HeadingDepth) > 0;
    case TEnableRule::ShowMoreSelections:
        if (!NeedDoc())
            return false;
        if (!HasSel() && !cmdq::HasSelectedObjects(*doc_))
            return Refuse(rNoSelection);
        return Fact(THostFact::SelectionAllVisible) ? Refuse(rAllVisible) : true;
    case TEnableRule::CloseSpotlight:
        return NeedDoc() && (doc_->Spotlight ? true : Refuse(rSpotlightOff));
    case TEnableRule::AutoColorMode:
        return Fact(THostFact::AutoColorAvailable) != 0;
    default:
        break;
    }
    if (id == cmDocumentBar || kDocBarPlacementCommands.Holds(id)
        || In(id, cmDocBarFileExtensions, cmDocBarMaximumWidth)) {
        if (!doc_)
            return false;
        // With a single document the bar counts as hidden if the host's option says so, and its
        // commands are then refused with the reason from NeedTwoDocs.
        if (Fact(THostFact::DocBarHidesWithSingleDoc) && !NeedTwoDocs())
            return false;
        const int placement = Fact(THostFact::DocBarPlacement);
        // Placement 0 is exempt from the full screen test, so the bar's commands stay available
        // there even when full screen disallows the bar.
        if (!fullScreenAllows(fsDocBar) && placement != 0)
            return false;
        if (id == cmDocumentBar)
            return true;
        // The command that shows the bar has been answered above, because it must work while the
        // bar is hidden. The commands from here on change a bar that is visible.
        if (!Fact(THostFact::DocBarShown))
            return false;
        if (id == cmDocBarVerticalButtons)
            return placement == 3 || placement == 4;
        // Centred buttons need bar setting 1, and then either placement 1 or 2 or a layout that
        // fits. With setting 1, placement 3 and a fitting layout, both vertical and centred
        // buttons are on while maximum width is off.
        if (id == cmDocBarCenteredButtons)
            return Fact(THostFact::DocBarSetting) == 1
                && (placement == 1 || placement == 2 || Fact(THostFact::DocBarLayoutFits));
        if (id == cmDocBarMaximumWidth)
            return placement == 1 || placement == 2;
        return true;
    }
    if (OneOf(id, { cmDeleteHeadings, cmDeleteHeadingsAndAssociatedBodyText, cmConvertHeadingsToBodyText })
        || In(id, cmSelectHeadingsInDocumentWindow, cmDemoteHeadings)) {
        if (!Fact(THostFact::HeadingsPanelShown) || !Fact(THostFact::HeadingsPanelHasHeadings)) {
            const int depth = Fact(THostFact::HeadingDepth);
            // Heading depths 0 and 1 have reasons of their own, and the other depths share
            // rNoHeadingsN.
            return Refuse(depth == 0 ? rNoHeadings1 : depth == 1 ? rNoHeadings2 : rNoHeadingsN);
        }
        if (id == cmPromoteHeadings && Fact(THostFact::HeadingsSelectedAtLevel1))
            return Refuse(rLevel1Heading);
        if (id == cmDemoteHeadings && Fact(THostFact::HeadingsSelectedAtDeepest))
            return Refuse(rDeepestHeading);
        return true;
    }
    if (kShowHideCommands.Holds(id)) {
        if (!NeedDoc())
            return false;
        if (!doc_->EditedHeaderFooter)
            return Refuse(rNoHeaderFooter);
        // The first section has no previous one to take its header or footer from.
        if (id == cmSameAsPrevious) {
            // If the page or its section can't be found, or the document has no sections, the
            // command is refused as if this were the first section, because no previous one can be
            // shown to exist.
            const TPage* page = PageAt(*doc_, doc_->EditedHeaderFooterPage);
            if (!page || !page->Section || doc_->SectionsByIndex.empty()
                || page->Section == doc_->SectionsByIndex.front())
                return Refuse(rFirstHeaderFooter);
        }
        return true;
    }
    if (In(id, cmDraftView, cmDraftViewWrapToWindow) || id == cmHideShowWhiteSpace || id == cmSpotlight) {
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return id == cmHideShowWhiteSpace && doc_->ViewMode != TViewMode::PrintLayout
            ? Refuse(rNotPrintLayout)
            : true;
    }
    if (In(id, cmSwapPanes, cmSwitchToInactivePane))
        return NeedDoc() && (Fact(THostFact::SplitView) ? true : Refuse(rSplitOff));
    return NeedDoc();
}

bool TEnabling::ParagraphRules(int id)
{
    if (!NeedDoc())
        return false;
    // The listed commands work on an entry highlighted in a panel or import styles, so selected
    // objects don't stand in their way. The other paragraph commands need a selection without
    // objects.
    if (!OneOf(id,
            { cmSelectListInDocument, cmEditHighlightedListFormat, cmRemoveHighlightedListFormat,
                cmModifyStyle, cmDeleteStyle, cmSelectParagraphsAssociatedWithHighlightedStyle,
                cmImportStyles })
        && !NeedNoObjects())
        return false;
    if (id != cmNewStyle && id != cmImportStyles && Prop(cmdq::spAtRowEnd))
        return Refuse(rRowEnds);
    if (OneOf(id,
            { cmCopyParagraphFormat, cmSpacingBeforeAfter, cmAddRemoveSpacingBeforeParagraph,
                cmAddRemoveSpacingAfterParagraph, cmAddRemoveSpacingBeforeAfterParagraph,
                cmDecreaseSpacingBeforeParagraph, cmIncreaseSpacingBeforeParagraph,
                cmDecreaseSpacingAfterParagraph, cmIncreaseSpacingAfterParagraph, cmResetParagraphFormat,
                cmTabs, cmStyleDialog, cmUpdateStyle, cmList, cmBullets, cmNumbering, cmOutlineList })
        || In(id, cmIncreaseLeftIndent, cmAddRemoveFirstLineIndent)) {
        // While the format brush is on, these commands are refused, and the paste below is refused
        // in the same way.
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        // An unset style value means the selection has no single style that could be updated from
        // it.
        if (id == cmUpdateStyle && cmdq::SelectionParFormat(*doc_).Get(ppStyle) == kUnset32)
            return Refuse(rStyles);
        return true;
    }
    if (id == cmPasteParagraphFormat) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return CopiedParFormat() ? true : Refuse(rNoParCopied);
    }
    if (OneOf(id,
            { cmSelectListInDocument, cmAddSelectionToHighlightedList, cmNewListFromHighlightedTemplate,
                cmEditHighlightedListFormat, cmRemoveHighlightedListFormat })) {
        if (!Fact(THostFact::ListsPanelChosen))
            return Refuse(rNoListChosen);
        if (id == cmNewListFromHighlightedTemplate && !Fact(THostFact::ListsPanelChosenOutsideSelection))
            return Refuse(rListAllSelected);
        if (id == cmAddSelectionToHighlightedList && Fact(THostFact::ListsPanelSelectionBelongs))
            return Refuse(rInList);
        return true;
    }
    if (id == cmNewListForSelection)
        return Fact(THostFact::ListsPanelExists) != 0;
    // ListRules dereferences doc_ without testing it, so it may be reached only after the NeedDoc
    // at the top of this function.
    if (In(id, cmPromoteBulletedListItem, cmConvertNumberedToManualList)
        || In(id, cmChooseBulletSymbol, cmSendBulletPictureToClipboard)
        || In(id, cmEditBulletedListFormat, cmSelectNumberedListLevel))
        return ListRules(id);
    if (OneOf(id,
            { cmModifyStyle, cmUpdateHighlightedStyleToMatchDocumentSelection, cmDeleteStyle,
                cmApplyStyleToDocumentSelection, cmSelectParagraphsAssociatedWithHighlightedStyle })) {
        if (!Fact(THostFact::StylesPanelChosen))
            return false;
        if (id == cmSelectParagraphsAssociatedWithHighlightedStyle
            && !Fact(THostFact::StylesPanelChosenHasPars))
            return Refuse(rNoStylePars);
        if (id == cmDeleteStyle && Fact(THostFact::StylesPanelChosenIsDefault))
            return Refuse(rDefaultStyle);
        return true;
    }
    return true;
}

bool TEnabling::ListRules(int id)
{
    // Most rules below judge the list at the caret. Promoting and demoting instead go through the
    // selected paragraphs, so they are handled before the caret's list is required.
    const TListAt caret = ListOfPar(*doc_, doc_->Caret.Par);
    // One paragraph that can move is enough. When promoting, an item at level 0 has target -1 and
    // is passed over, and one at level 2 has target 1 and enables the command unless its list is
    // tied to styles and level 1 has none linked.
    if (In(id, cmPromoteBulletedListItem, cmDemoteNumberedListItem)) {
        if (doc_->Lists.empty())
            return Refuse(rNoLevel2);
        const bool up = id == cmPromoteBulletedListItem || id == cmPromoteNumberedListItem;
        bool styleMissing = false;
        for (const int32_t par : cmdq::SelectedPars(*doc_)) {
            const TListAt at = ListOfPar(*doc_, par);
            if (!at.list)
                continue;
            const int target = up ? at.level - 1 : at.level + 1;
            if (target < 0 || target >= kListLevelCount)
                continue;
            // An item of a style-controlled list moves only to a level that has its paragraph style.
            if (!at.list->StyleName.empty() && !at.list->Levels[size_t(target)].LinkedStyle) {
                styleMissing = true;
                continue;
            }
            return true;
        }
        // A missing paragraph style takes precedence over the level limits: if one item failed for
        // its style and another because it was already at the end of the range, the style is
        // named.
        return Refuse(styleMissing ? rLevelNoStyle : up ? rNoLevel2 : rNoLevel8);
    }
    if (!caret.list)
        return Refuse(
            id >= cmChooseBulletSymbol && id <= cmSendBulletPictureToClipboard ? rNoBullets : rNoList);
    if (id == cmStartNewList || id == cmResumePreviousList) {
        if (!caret.list->StyleName.empty())
            return Refuse(rStyleList);
        // A single numbered level anywhere in the list is enough; a list with bullets alone has no
        // numbering to start or resume.
        bool numbered = false;
        for (int level = 0; level < kListLevelCount; ++level)
            numbered = numbered || caret.list->IsNumberedLevel(level);
        if (!numbered)
            return Refuse(id == cmStartNewList ? rListStart : rNoListToResume);
        if (id == cmResumePreviousList)
            return ListToResume(*doc_, *caret.list) ? true : Refuse(rNoListToResume);
        // Walks back from the paragraph before the caret until it meets one of the same list. With
        // the caret in paragraph 40 and the last such item in 37, it looks at 39, 38 and 37 and
        // stops. If none is found, the caret is on the list's first item, where the list already
        // starts, and the command is refused.
        bool sameBefore = false;
        for (int32_t par = doc_->Caret.Par - 1; par >= 0 && !sameBefore; --par)
            sameBefore = ListOfPar(*doc_, par).list == caret.list;
        return sameBefore ? true : Refuse(rListStart);
    }
    if (In(id, cmChooseBulletSymbol, cmSendBulletPictureToClipboard)) {
        if (!caret.list->IsBulletLevel(caret.level))
            return Refuse(rNoBullets);
        if (id == cmSendBulletPictureToClipboard
            && caret.list->LevelFor(caret.level).PictureBullet == kNilHandle)
            return Refuse(rNoPictureBullet);
        return true;
    }
    if (id == cmSelectBulletedListLevel || id == cmSelectNumberedListLevel) {
        // -1 stands for "no list item seen yet". Paragraphs outside lists are skipped, so levels
        // 1, none, 1 pass, while 1 followed by 2 is refused.
        int level = -1;
        for (const int32_t par : cmdq::SelectedPars(*doc_)) {
            const TListAt at = ListOfPar(*doc_, par);
            if (!at.list)
                continue;
            if (level >= 0 && at.level != level)
                return Refuse(rListLevels);
            level = at.level;
        }
        return true;
    }
    if (In(id, cmDecreaseBulletSize, cmIncreaseNumberSize)) {
        // The label size runs between a quarter and four times the text size.
        const TCharFormat& labelFormat = caret.list->LevelFor(caret.level).CharFormat;
        // The scale is a percentage, and an unset one counts as 100, the size of the text. At 25 a
        // further decrease is refused and at 400 a further increase, so an unset label can go
        // either way.
        const int32_t size = labelFormat[csScale] == kUnset32 ? 100 : labelFormat[csScale];
        const bool bullet = id == cmDecreaseBulletSize || id == cmIncreaseBulletSize;
        if ((id == cmDecreaseBulletSize || id == cmDecreaseNumberSize) && size <= 25)
            return Refuse(bullet ? rBulletSmall : rNumberSmall);
        if ((id == cmIncreaseBulletSize || id == cmIncreaseNumberSize) && size >= 400)
            return Refuse(bullet ? rBulletBig : rNumberBig);
        return true;
    }
    // The list commands that are left need just the list at the caret, which has been established
    // above.
    return true;
}

bool TEnabling::FontRules(int id)
{
    // Needs neither a document nor a suitable selection, so it is answered first.
    if (id == cmLanguageHistoryClearLanguageHistory)
        return true;
    if (!NeedNoObjects())
        return false;
    if (Prop(cmdq::spAtRowEnd))
        return Refuse(rRowEnds);
    // The first group of font commands is held back by the format brush alone, once objects and
    // row ends have been ruled out above.
    if (id == cmCopyFontFormat || In(id, cmShrinkFontSize, cmGrowFontSizeToNearestPredefined)
        || id == cmProportionalFontScaling || In(id, cmResetFontFormat, cmOffsetDown))
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    if (id == cmPasteFontFormat) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return CopiedCharFormat() ? true : Refuse(rNoFontCopied);
    }
    if (id == cmShrinkPageCount) {
        if (doc_->ViewMode != TViewMode::PrintLayout)
            return Refuse(rNotPrintLayout);
        // A document of one page can't become shorter, and the page count is consulted in print
        // layout alone.
        return doc_->Pages.size() == 1 ? Refuse(rOnePage) : true;
    }
    return true;
}

bool TEnabling::ObjectRules(int id)
{
    if (id == cmCellAlignmentSubmenu)
        return true;
    // The palette commands from here to the NeedDoc below don't require a document by themselves.
    // Applying a format is the exception, and it asks through NeedNoObjects.
    if (id == cmAddNewFormat)
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    if (OneOf(id,
            { cmEditPropertiesOfHighlightedFormat, cmDeleteFormatHighlightedAbove, cmApplyPaletteFormat })) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        if (!Fact(THostFact::FormatPaletteHasFormats))
            return Refuse(rPaletteEmpty);
        return id == cmApplyPaletteFormat ? NeedNoObjects() : true;
    }
    if (id == cmRestoreDefaultFormatPalette) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return Fact(THostFact::FormatPaletteIsDefault) ? Refuse(rPaletteDefault) : true;
    }
    if (id == cmLoadPaletteFormat)
        return Fact(THostFact::FormatPaletteHasFormats) ? true : Refuse(rPaletteEmpty);
    if (!NeedDoc())
        return false;
    if (In(id, cmHorizontalLineFormat, cmDeleteHorizontalLine)) {
        // Both output arguments are null because just the number of selected horizontal rules is
        // wanted here.
        if (CollectSelectedShapes(*doc_, nullptr, nullptr, csHorizontalRules) == 0)
            return Refuse(rNoPicture);
        return true;
    }
    // Picture layout's menu sets the layout of the selected pictures: without one it has nothing to show.
    if (id == cmPictureFormat || id == cmPictureLayout || In(id, cmSelectPicture, cmDeletePicture)
        || id == cmReducePictureQuality || In(id, cmPictureInLineWithText, cmSendToBack)
        || In(id, cmPictureMoveWithText, cmPictureItem15105)
        || In(id, cmPicture2Colors, cmPicture256Colors)) {
        const std::vector<TShape*> pictures = cmdq::SelectedPictures(*doc_);
        if (pictures.empty())
            return Refuse(rNoPicture);
        // True when at least one selected picture isn't inline. One floating picture among several
        // inline ones is enough to enable the commands for stacking order and position.
        const bool floating = std::any_of(
            pictures.begin(), pictures.end(), [](const TShape* s) { return s->GetWrapKind() != wkInline; });
        if ((In(id, cmBringForward, cmSendToBack) || id == cmPictureMoveWithText
                || id == cmPictureFixPositionOnPage)
            && !floating)
            return Refuse(rInlinePictures);
        // Wrap points are edited on one picture at a time, so two or more are refused; an empty
        // selection has already been turned away above.
        if (id == cmPictureEditWrapPoints && pictures.size() != 1)
            return Refuse(rManyPictures);
        if (id == cmPictureResetWrapPoints
            && !std::any_of(pictures.begin(), pictures.end(),
                [](const TShape* s) { return s->GetWrapKind() != wkInline; }))
            return Refuse(rNoWrapPoints);
        return true;
    }
    if (id == cmApplyDocumentTemplate)
        return NeedNoHeaderFooter();
    if (id == cmColumns || id == cmInsertSectionBreak)
        return NeedNoObjects() && NeedNoHeaderFooter();
    if (In(id, cmChangeSectionBreakType, cmSectionProperties)
        || In(id, cmSectionBreakContinuous, cmSectionBreakOddPage))
        return NeedNoObjects() && (cmdq::SectionBreakAtCaret(*doc_) >= 0 ? true : Refuse(rNoSectionBreak));
    if (OneOf(
            id, { cmGoToHighlightedSection, cmSelectSectionInDocumentWindow, cmGoToHighlightedSectionStart }))
        return Fact(THostFact::SectionsPanelChosen) ? true : Refuse(rNoSectionChosen);
    if (In(id, cmMergeHighlightedAndPreviousSection, cmDeleteSection)) {
        const int sections = int(doc_->SectionsByIndex.size());
        if (sections < 2)
            return Refuse(rOneSection);
        // The chosen section is counted from 1, and 0 means none is chosen. In a document of three
        // sections, choosing 1 rules out merging with the previous section and choosing 3 rules
        // out merging with the next.
        const int chosen = Fact(THostFact::SectionsPanelChosen);
        if (chosen == 0)
            return Refuse(rNoSectionChosen);
        if (id == cmMergeHighlightedAndPreviousSection && chosen == 1)
            return Refuse(rFirstSection);
        if (id == cmMergeHighlightedAndNextSection && chosen == sections)
            return Refuse(rLastSection);
        return true;
    }
    if (In(id, cmFindSimilarFontFormatting, cmFindSimilarFontAndParagraphFormatting))
        return NeedNoObjects() && (Prop(cmdq::spAtRowEnd) ? Refuse(rRowEnds) : true);
    if (id == cmGridlines)
        return doc_->PrintPreview ? Refuse(rPrintPreview) : true;
    if (id == cmInsertTable) {
        if (!NeedNoObjects())
            return false;
        // With a selection, one paragraph inside a table is enough to refuse. Without one, the
        // caret's own position decides.
        if (HasSel())
            return SelectionHasTables(*doc_) ? Refuse(rTables) : true;
        return Prop(cmdq::spInOneTable) ? Refuse(rTables) : true;
    }
    if (In(id, cmInsertRowsAbove, cmTableSelectTable) || In(id, cmTableProperties, cmRepeatAsHeaderRow))
        return TableRules(id);
    return true;
}

bool TEnabling::TableRules(int id)
{
    if (!NeedNoObjects())
        return false;
    // Deleting whole rows or the whole table needs nothing more.
    if (id == cmDeleteCells && HasSel() && doc_->TableSelectionType() >= 2)
        return true;
    // Past this point one table is involved, so the rows fetched for the caret's paragraph
    // describe the table that the command will change.
    if (!Prop(cmdq::spInOneTable))
        return Refuse(rNoTable);
    std::vector<TTableRow*> rows;
    TTextRange tableRange {};
    // Fills rows for the rules below. The range is a required output that isn't read afterwards.
    doc_->GetTableRows(doc_->Caret.Par, rows, tableRange);
    switch (EnableRuleOf(id)) {
    case TEnableRule::CellAtCaret:
        // The row-end test concerns a bare caret; with a selection the command is allowed.
        return HasSel() || !doc_->IsRowEndPar(doc_->Caret.Par) ? true : Refuse(rRowEnds);
    case TEnableRule::MergeCells: {
        if (!HasSel())
            return Refuse(rNoCells);
        // Merging takes at least two selected cells, and a selection within one cell is refused
        // like no selection.
        return doc_->SelectedCellStarts().size() > 1 ? true : Refuse(rNoCells);
    }
    case TEnableRule::DistributeRowsEvenly: {
        // Without a selection the whole table is meant, so it needs at least two rows. With one,
        // the selected rows themselves are counted and checked.
        if (!HasSel())
            return rows.size() > 1 ? true : Refuse(rSingleRowTable);
        const std::vector<TTableRow*> selected = doc_->GetSelectedRows();
        if (selected.size() < 2)
            return Refuse(rOneRow);
        // Starts at the second row because each is compared with the one before it. Row numbers 2,
        // 3, 4 pass, while 2, 4 leave a gap and are refused.
        for (size_t i = 1; i < selected.size(); ++i) {
            if (selected[i]->RowNo != selected[i - 1]->RowNo + 1)
                return Refuse(rNonadjacentRows);
        }
        return true;
    }
    case TEnableRule::DistributeColumnsEvenly: {
        // One row with at least two usable cells is enough; a table with a single cell in each row
        // has nothing to even out.
        const bool multiCell = std::any_of(
            rows.begin(), rows.end(), [](const TTableRow* r) { return UsableCellCount(r->Format) > 1; });
        return multiCell ? true : Refuse(53);
    }
    case TEnableRule::SortTableRows: {
        if (rows.size() < 2)
            return Refuse(rSingleRowTable);
        // One merged cell anywhere in the table refuses the sort, not just one in the selected
        // rows. The inner loop stops at the usable cell count, so entries beyond it aren't
        // examined.
        for (const TTableRow* row : rows) {
            for (int32_t c = 0; c < UsableCellCount(row->Format); ++c) {
                if (row->Format.Cells[c].Merged)
                    return Refuse(rMergedCells);
            }
        }
        return true;
    }
    case TEnableRule::RepeatAsHeaderRow: {
        std::vector<TTableRow*> selected = doc_->GetSelectedRows();
        // With no selected rows, the row at the caret stands in for them.
        if (selected.empty()) {
            if (TTableRow* row = doc_->GetRowOfPar(doc_->Caret.Par))
                selected.push_back(row);
        }
        // One selected row that is already a header row is enough, wherever it stands in the
        // table. The position test below therefore applies to rows that would newly become
        // headers.
        if (std::any_of(
                selected.begin(), selected.end(), [](const TTableRow* r) { return r->Format.HeaderRow; }))
            return true;
        // The rows must be the table's first rows, one after another.
        for (size_t i = 0; i < selected.size(); ++i) {
            // Compares row pointers position by position, so selecting rows 0 and 1 passes, while
            // selecting row 1 alone fails at once because rows[0] is a different row.
            if (i >= rows.size() || selected[i] != rows[i])
                return Refuse(rHeaderRows);
        }
        return !selected.empty() ? true : Refuse(rHeaderRows);
    }
    default:
        break;
    }
    if (In(id, cmFirstCellAlignment, cmLastCellAlignment)) {
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return doc_->IsRowEndPar(doc_->Caret.Par) ? Refuse(rRowEnds) : true;
    }
    return true;
}

bool TEnabling::WindowRules(int id)
{
    // The distance from cmActivateDocument1 plus one is the document's number. The id two above it
    // stands for document 3, which two open documents can't satisfy. The ids must stay
    // consecutive.
    if (In(id, cmActivateDocument1, cmActivateDocument9))
        return int(host_.OpenDocs().size()) >= id - cmActivateDocument1 + 1 ? true : Refuse(rNoSuchDocument);
    if (id == cmViewSideBySide) {
        const size_t open = host_.OpenDocs().size();
        // With no document open the plain false keeps the starting reason rNoDocument; a single
        // document has a reason of its own.
        return open >= 2 ? true : (open == 0 ? false : Refuse(rFewDocuments));
    }
    if (id == cmSwapWindows)
        return Fact(THostFact::SideBySide) != 0;
    if (id == cmMinimizeAll)
        return Fact(THostFact::WindowNotMinimizedExists) ? true : Refuse(rNoWindows);
    if (id == cmUndoMinimizeAll)
        return Fact(THostFact::MinimizedByMinimizeAll) ? true : Refuse(rNoMinimized);
    if (In(id, cmWindowStateNormal, cmWindowStateMaximized)) {
        const std::vector<TDoc*> docs = host_.OpenDocs();
        for (size_t i = 0; i < docs.size(); ++i) {
            // The id's distance from cmWindowStateNormal is the window state it would set. The
            // command is on as soon as one window is in a different state: for states 0, 0, 2 and
            // a target of 0, the third window enables it. With no open documents the loop finds
            // nothing and the answer is false.
            if (Fact(THostFact::DocWindowState, int(i)) != id - cmWindowStateNormal)
                return true;
        }
        return false;
    }
    return NeedDoc();
}

bool TEnabling::ArgRules(int id)
{
    // A command with an argument refused for want of a document says so too.
    manager_.SetReason(rNoDocument);
    const int base = BaseId(id);
    // Commands with an argument get broad tests by family and don't pass through the detailed
    // rules for their base id. A condition added to EditRules or ObjectRules therefore has no
    // effect on them.
    if (kEditFamily.Holds(base) || kObjectFamily.Holds(base))
        return NeedNoObjects();
    if (kViewFamily.Holds(base))
        return NeedDoc();
    if (kParagraphFamily.Holds(base) || kFontFamily.Holds(base)) {
        if (!NeedNoObjects())
            return false;
        if (Prop(cmdq::spAtRowEnd))
            return Refuse(rRowEnds);
        return id == cmOutlineLevel && FormatBrushOn() ? Refuse(rFormatBrush) : true;
    }
    // An argument command whose base lies in none of the families tested above is allowed without
    // a document.
    return true;
}

// --- TCommandManager: the enabling frame ---

void TCommandManager::SetReason(int reason)
{
    // There is one slot for each nesting level, so a question asked from within a rule leaves the
    // outer question's reason untouched.
    reasons_[size_t(reasonLevel_)] = uint8_t(reason);
}

// Runs the rules and then three more checks: a handler, the read-only state and documents being
// read. The first two apply while the answer is still yes; the last is made regardless and
// replaces an earlier reason. A caller asking from within a rule gets the same checks except the
// one for a handler.
bool TCommandManager::IsCommandEnabled(int id)
{
    // While the toolbars are customised only the dialog's own options run.
    if (host_->Fact(THostFact::CustomizeToolbarsOpen, 0))
        return In(id, cmCustomizeFirst, cmCustomizeLast);
    // Questions run at level 1 and above, so slot 0 stays outside them. This limit keeps the level
    // within the reason array and also ends a chain of rules that keep asking about one another;
    // the question that goes too deep is answered with false.
    if (reasonLevel_ + 1 >= kReasonLevels)
        return false;
    ++reasonLevel_;
    bool enabled = false;
    try {
        TEnabling rules(*this);
        enabled = rules.Rules(id);
        // Only the outermost question asks for the handler: a rule asking about another command
        // wants that command's state, not whether this program can run it.
        if (enabled && reasonLevel_ == 1 && CommandFamily(id) != TCommandFamily::None && !HasHandler(id)) {
            SetReason(kReasonNotAvailable);
            enabled = false;
        }
        TDoc* doc = GetTargetDoc();
        // Refuses when exactly one of two things holds: the id is an editing command, or it
        // carries the exception flag. An editing command without the flag is refused, one with it
        // passes; a non-editing command passes without the flag and is refused with it.
        if (enabled && doc && doc->IsReadOnly() && IsEditingRangeId(id) == !IsReadOnlyException(id)) {
            SetReason(kReasonReadOnly);
            enabled = false;
        }
        // One open document still being read stops every output (the commands that act on all
        // documents would take it as it shows, and the others may target it), whatever else the
        // rules said: the user learns the one reason that holds for all of them.
        if (AnyDocBeingRead() && IsOutputCommand(id)
            && (CommandFamily(id) == TCommandFamily::None || HasHandler(id))) {
            SetReason(kReasonBeingRead);
            enabled = false;
        }
    } catch (...) {
        // The level must come back down even when a rule throws. Otherwise later outermost
        // questions would look nested, skip the handler check and in the end hit the depth limit.
        --reasonLevel_;
        throw;
    }
    // Lowering the level leaves the reason in the slot just used, where it stays until the next
    // question at that level overwrites it.
    --reasonLevel_;
    return enabled;
}

// An entry with a handler is treated as an ordinary command. For one without, just the family
// rules are asked: the checks for handler, read-only state and documents being read are left out,
// so a submenu can open in a read-only document although commands inside it are refused. It uses a
// reason level and restores it in the same way as IsCommandEnabled.
bool TCommandManager::IsSubmenuEnabled(int id)
{
    if (HasHandler(id))
        return IsCommandEnabled(id);
    if (host_->Fact(THostFact::CustomizeToolbarsOpen, 0) || reasonLevel_ + 1 >= kReasonLevels)
        return false;
    ++reasonLevel_;
    bool enabled = false;
    try {
        TEnabling rules(*this);
        enabled = rules.Rules(id);
    } catch (...) {
        --reasonLevel_;
        throw;
    }
    --reasonLevel_;
    return enabled;
}

namespace {

// Goes up by one with each bars update and isn't reset here. A caller that keeps the number it
// last saw can tell by comparing whether a new update has begun since.
uint64_t gBarsUpdates = 0;

} // namespace

uint64_t BarsUpdateGeneration()
{
    return gBarsUpdates;
}

// Starts the period in which Prop may reuse its answers. Filling the cache with 255 discards those
// of the previous update, and the document is remembered so that a rule for a different one
// doesn't read them. It must be matched by EndBarsUpdate, or later questions would go on seeing
// the selection as it was.
void TCommandManager::BeginBarsUpdate()
{
    ++gBarsUpdates;
    propsCacheValid_ = true;
    propsCache_.fill(255);
    propsCacheDoc_ = GetTargetDoc();
}

// Sends Prop back to asking the document directly. Clearing the pointer keeps the manager from
// holding on to a document that may be closed before the next update.
void TCommandManager::EndBarsUpdate()
{
    propsCacheValid_ = false;
    propsCacheDoc_ = nullptr;
}

} // namespace vel
