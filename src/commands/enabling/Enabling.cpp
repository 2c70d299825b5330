#include "commands/enabling/Enabling.h"

#include "commands/CommandIds.h"
#include "commands/enabling/SelectionQueries.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/tables/TableRow.h"
#include "services/formatrecords/CopiedFormats.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace vel {

namespace {

constexpr std::array<int, 137> kReadOnlyExceptions = { 240, 260, 265, 702, 704, 705, 800, 822, 840, 845, 850,
    860, 870, 875, 880, 890, 3340, 3440, 3460, 3485, 3486, 3510, 3640, 3641, 3669, 3670, 3671, 3672, 3675,
    3676, 3678, 3679, 3680, 3682, 3700, 3720, 3740, 3745, 3760, 3780, 3785, 3800, 3805, 3810, 3820, 4220,
    4225, 4226, 4500, 4510, 4511, 4530, 4534, 4535, 4538, 4545, 4546, 4547, 4548, 4550, 4555, 4640, 4645,
    4910, 4915, 5065, 5066, 5067, 5068, 5069, 5070, 5075, 5076, 5080, 5081, 5085, 5086, 5105, 5205, 5210,
    5212, 5213, 5215, 5250, 5260, 5315, 5316, 5320, 5332, 5333, 5800, 5801, 5802, 5803, 5810, 5811, 5812,
    5813, 6570, 6571, 6575, 6582, 6583, 7340, 9020, 9330, 9532, 9562, 9563, 9564, 9565, 9620, 12020, 12600,
    15660, 15661, 15675, 15800, 15810, 15811, 15812, 15813, 15814, 15820, 15825, 15830, 15950, 15951, 15952,
    15953, 15954, 16000, 16100, 17000, 17001, 17002, 203600 };

constexpr std::array<int, 44> kFormatBrushCommands
    = { 702, 704, 705, 9000, 9080, 9081, 9082, 9083, 9180, 9200, 9220, 9270, 9271, 9272, 9273, 9274, 9285,
          12000, 12120, 12140, 12150, 12160, 12161, 12162, 12163, 12164, 12165, 12166, 12167, 12168, 12169,
          12170, 12171, 12180, 12200, 12210, 12215, 12285, 12520, 209050, 212100, 212200, 212400, 212500 };

static_assert(std::is_sorted(kReadOnlyExceptions.begin(), kReadOnlyExceptions.end()));
static_assert(std::is_sorted(kFormatBrushCommands.begin(), kFormatBrushCommands.end()));

// Reason codes the rules give.
enum : int {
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

bool In(int id, int first, int last)
{
    return id >= first && id <= last;
}

bool OneOf(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsNewDocument(const TDoc& doc)
{
    return doc.Flag(TModeFlag::NoFileYet) || doc.GetFileName().empty();
}

// A document qualifies for "Close and delete" when its file exists and nothing else holds it.
bool QualifiesForDeletion(const TDoc& doc, const TDoc* clipBank)
{
    std::error_code ec;
    return &doc != clipBank && !IsNewDocument(doc) && !doc.IsReadOnly()
        && std::filesystem::is_regular_file(doc.GetFileName(), ec);
}

// The list and level of a paragraph, when it is in an automatic list.
struct TListAt {
    TAutoList* list = nullptr;
    int level = 0;
};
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

std::span<const int> ReadOnlyExceptions()
{
    return kReadOnlyExceptions;
}

bool IsReadOnlyException(int id)
{
    return std::binary_search(kReadOnlyExceptions.begin(), kReadOnlyExceptions.end(), id);
}

std::span<const int> FormatBrushCommands()
{
    return kFormatBrushCommands;
}

bool IsFormatBrushCommand(int id)
{
    return std::binary_search(kFormatBrushCommands.begin(), kFormatBrushCommands.end(), id);
}

bool IsEditingRangeId(int id)
{
    return In(id, 3000, 5999) || In(id, 9000, 17999) || In(id, 203000, 205999) || In(id, 209000, 217999);
}

TEnabling::TEnabling(TCommandManager& manager)
    : manager_(manager)
    , host_(manager.Host())
    , doc_(manager.GetTargetDoc())
{
}

bool TEnabling::Refuse(int reason)
{
    manager_.SetReason(reason);
    return false;
}

bool TEnabling::NeedDoc()
{
    return doc_ ? true : Refuse(rNoDocument);
}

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

bool TEnabling::HasSel() const
{
    return doc_ && cmdq::HasSelection(*doc_);
}

bool TEnabling::FormatBrushOn() const
{
    return manager_.toolMode == tmFormatBrush;
}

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
    if (id >= kFirstArgCommand)
        return ArgRules(id);
    manager_.SetReason(rNoDocument);
    if (id < 100)
        return true;
    if (id < 12000) {
        if (id <= 2999)
            return FileRules(id);
        if (id <= 5999)
            return EditRules(id);
        if (id <= 8999)
            return ViewRules(id);
        return ParagraphRules(id);
    }
    if (id <= 14999)
        return FontRules(id);
    if (id <= 17999)
        return ObjectRules(id);
    if (In(id, 90000, 92999))
        return WindowRules(id);
    if (In(id, 100000, 102999))
        return true;
    return id != cmToolbarSeparator && id != cmToolbarRowBreak;
}

bool TEnabling::FileRules(int id)
{
    if (OneOf(id,
            { 100, 105, 120, 122, 123, 125, 233, 340, 343, 345, 346, 351, 352, 620, 660, 1200, 1245, 1250,
                1270, 1302 })
        || In(id, 640, 647) || In(id, 1000, 1099) || In(id, 1310, 1312) || In(id, 1500, 1506))
        return true;
    TDoc* clipBank = host_.ClipBankDoc();
    switch (id) {
    case 121:
        return NeedDoc() && (doc_ == clipBank ? Refuse(rClipBankDoc) : true);
    case 170:
        return doc_ && QualifiesForDeletion(*doc_, clipBank) ? true : Refuse(rNotDeletable);
    case 1429:
        return Fact(THostFact::DocBarChosenDeletable) ? true : Refuse(rNotDeletable);
    case 180:
        return NeedDoc() && (doc_->NeedsSaving() ? true : Refuse(rNoSaving));
    case 220: {
        const std::vector<TDoc*> docs = host_.OpenDocs();
        const bool any = std::any_of(docs.begin(), docs.end(), [](TDoc* d) { return d->NeedsSaving(); })
            || (clipBank && clipBank->NeedsSaving());
        return any ? true : Refuse(rNoneNeedSaving);
    }
    case 360:
        return Fact(THostFact::AcceptsInput) != 0;
    case 702:
    case 704:
    case 705:
    case 800:
    case 850:
    case 860:
    case 863:
    case 870:
    case 880:
    case 890:
        return NeedNoObjects();
    case 706:
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    case 816:
        return NeedNoObjects() && (Fact(THostFact::SpellWordMisspelt) ? true : Refuse(rNotMisspelt));
    case 845:
        return NeedNoObjects() && (doc_->PrintPreview ? Refuse(rPrintPreview) : true);
    case 864:
        if (!NeedNoObjects())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        return cmdq::SelectionCharFormat(*doc_)[csLanguage] == kUnset32 ? Refuse(rLanguages) : true;
    case 810:
    case 1600:
        return false;
    case 811:
        return Fact(THostFact::SpellLanguageKnown) != 0;
    case 828:
        return Fact(THostFact::SpellOptionSet, 828) != 0;
    case 1400:
        return doc_ && Fact(THostFact::DocEditingTime) != 0;
    case 1401:
        return Fact(THostFact::EditingTimeListNotEmpty) != 0;
    case 1260:
        if (!NeedDoc())
            return false;
        if (Fact(THostFact::DocProjectOpen))
            return true;
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        return IsNewDocument(*doc_) ? Refuse(rNewDocument) : true;
    case 1420:
        return host_.OpenDocs().size() > 1;
    default:
        break;
    }
    if (In(id, 1313, 1316))
        return Fact(THostFact::DocProjectOpen) != 0;
    if (In(id, 1421, 1428) || id == 1430)
        return Fact(THostFact::DocBarChosenCount) > 1;
    return NeedDoc();
}

bool TEnabling::EditRules(int id)
{
    if (OneOf(id, { 3370, 3485, 3486, 3682, 4227, 4548, 5105, 5215 }) || In(id, 4230, 4242))
        return true;
    TDoc* clipBank = host_.ClipBankDoc();
    const bool clipBankFilled = clipBank && Fact(THostFact::ClipBankHoldsContent);
    switch (id) {
    case 3460:
        return clipBankFilled ? true : Refuse(rClipBankEmpty);
    case 5205:
    case 5210:
    case 5212:
    case 5213:
        return Fact(THostFact::ClipLibraryHasClips) ? true : Refuse(rNoClipChosen);
    case 3002:
    case 3022:
    case 3080:
    case 3081:
    case 3082:
    case 3083:
    case 3805:
    case 3810:
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if (Prop(cmdq::spNotes))
            return Refuse(rNotes);
        return id == 3805 && doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true;
    case 3200:
    case 3640:
    case 3641:
    case 3740:
        return NeedDoc();
    case 3340:
    case 3420:
    case 3680:
    case 5250:
        if (!NeedDoc())
            return false;
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return cmdq::HasSelectedObjects(*doc_) ? true : Refuse(rNoSelection);
    case 3440:
    case 3445:
        if (!NeedDoc())
            return false;
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return cmdq::HasSelectedObjects(*doc_) ? true : Refuse(rNoSelection);
    case 3480:
        if (!NeedDoc())
            return false;
        if (doc_ == clipBank)
            return Refuse(rClipBankDoc);
        if (!clipBankFilled)
            return Refuse(rClipBankEmpty);
        if (Prop(cmdq::spRowEndsOnly))
            return Refuse(rRowEnds);
        return NeedNoObjects();
    case 3500:
        if (!NeedNoObjects())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        if (Prop(cmdq::spHitsNoteEnd))
            return Refuse(rNoteEnd);
        return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
    case 3510:
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return NeedNoObjects();
    case 3511:
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        if (!CopiedCharFormat() && !CopiedParFormat())
            return Refuse(rNothingCopied);
        return NeedNoObjects();
    case 3595: {
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if (HasSel() && SelectionHasTables(*doc_))
            return Refuse(rTables);
        const std::vector<int32_t> pars = cmdq::SelectedPars(*doc_);
        if (pars.empty() || doc_->IsNotePar(pars.front()))
            return Refuse(rNotes);
        if (!cmdq::MarksAtSelection(*doc_, mkDropCap).empty())
            return true;
        const TPar* first = doc_->ParAt(pars.front());
        return first && first->GetChar(0) > 32 ? true : Refuse(rBlankParagraph);
    }
    case 3669:
        return Fact(THostFact::FindHistoryNotEmpty) != 0;
    case 3670:
        return Fact(THostFact::FindOption, 2) == 0;
    case 3678:
        return Fact(THostFact::FindPanelSearchActive) != 0;
    case 3679:
        return Fact(THostFact::SavedSearchesNotEmpty) != 0;
    case 3700:
        return doc_ && !cmdq::SelectedPictures(*doc_).empty();
    case 3840:
    case 3880:
        return NeedDoc() && (host_.UndoKind(*doc_, false) >= 0 ? true : Refuse(rNoUndo));
    case 3860:
    case 3900:
        return NeedDoc() && (host_.UndoKind(*doc_, true) >= 0 ? true : Refuse(rNoRedo));
    case 3920: {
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
    case 3925:
        if (!NeedDoc())
            return false;
        if (!Prop(cmdq::spSingleRange))
            return Refuse(rMultipleSelection);
        return NeedNoObjects();
    case 3930:
    case 3931: {
        if (!NeedDoc())
            return false;
        if (!HasSel())
            return Refuse(rNoSelection);
        if (Fact(THostFact::CollapsedHeadings, 0))
            return Refuse(rCollapsedHeadings);
        if (!Prop(cmdq::spSingleRange))
            return Refuse(rMultipleSelection);
        const std::vector<int32_t> pars = cmdq::SelectedPars(*doc_);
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
    case 4225:
    case 4226:
        return doc_ && !(doc_->ViewMode != TViewMode::PrintLayout && Fact(THostFact::BrowseObject) == 4);
    case 4510:
    case 4511:
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        return cmdq::DocHasMarks(*doc_, mkBookmark) ? true : Refuse(rNoBookmarks);
    case 4541:
        return NeedDoc()
            && (cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).size() == 1 ? true
                                                                                : Refuse(rManyHyperlinks));
    case 4545:
    case 4550:
    case 4555:
    case 4560:
    case 4565:
        return doc_ && !cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).empty();
    case 4561:
        return NeedDoc()
            && (cmdq::MarksAtSelection(*doc_, mkField, ftHyperlink).empty() ? Refuse(rUrlsShown) : true);
    case 4546:
        return Fact(THostFact::HyperlinkHistoryBack) ? true : Refuse(rNoHistory);
    case 4547:
        return Fact(THostFact::HyperlinkHistoryForward) ? true : Refuse(rNoHistory);
    case 4540:
        if (!NeedDoc())
            return false;
        return Prop(cmdq::spCrossesNotes) ? Refuse(rManyNotes) : NeedNoObjects();
    default:
        break;
    }
    if (OneOf(id, { 4530, 4532, 4533, 4534, 4535, 4536, 4538 })) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkBookmark))
            return Refuse(rNoBookmarks);
        if (id == 4536) {
            if (!NeedNoObjects())
                return false;
            if (!HasSel())
                return Refuse(rNoSelection);
        }
        const int chosen = Fact(THostFact::BookmarksPanelChosen);
        if (OneOf(id, { 4530, 4532, 4536 }) && chosen > 1)
            return Refuse(rManyBookmarks);
        if (OneOf(id, { 4530, 4532, 4533, 4536 }) && chosen < 1)
            return Refuse(rNoBookmarkChosen);
        return true;
    }
    if (OneOf(id, { 4531, 4537, 4600, 5295, 5300, 5301, 5303 })) {
        if (!NeedDoc())
            return false;
        if (Prop(cmdq::spAtRowEnd))
            return Refuse(rRowEnds);
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        if ((id == 4531 || id == 4537) && Prop(cmdq::spCrossesNotes))
            return Refuse(rManyNotes);
        if ((id == 4600 || id == 5295) && Prop(cmdq::spNotes))
            return Refuse(rNotes);
        return true;
    }
    if (OneOf(id, { 4601, 4620, 4630, 4640, 4645, 4650, 4655 })) {
        if (!NeedDoc())
            return false;
        const std::vector<TField*> tocs = cmdq::MarksAtSelection(*doc_, mkField, ftToc);
        if (tocs.empty())
            return Refuse(rNoToc);
        if ((id == 4601 || id == 4620) && Prop(cmdq::spNotes))
            return Refuse(rNotes);
        if (id == 4630) {
            const TField* toc = tocs.front();
            const bool pageRefs = std::any_of(doc_->Marks.begin(), doc_->Marks.end(), [toc](const auto& m) {
                return m->Kind == mkField && m->FieldType == ftPageRef
                    && m->Range.Start.Par >= toc->Range.Start.Par && m->Range.End.Par <= toc->Range.End.Par;
            });
            return pageRefs ? true : Refuse(54);
        }
        return true;
    }
    if (In(id, 5050, 5052) || id == 5074)
        return NeedNoObjects() && NeedNoHeaderFooter();
    if (OneOf(id, { 5057, 5064, 5081, 5086 }))
        return NeedDoc()
            && (cmdq::SelectedNoteCount(*doc_, stEndnotes) > 0
                        && cmdq::SelectedNoteCount(*doc_, stFootnotes) == 0
                    ? true
                    : Refuse(rNoEndnote));
    if (OneOf(id, { 5058, 5063, 5080, 5085 }))
        return NeedDoc()
            && (cmdq::SelectedNoteCount(*doc_, stFootnotes) > 0
                        && cmdq::SelectedNoteCount(*doc_, stEndnotes) == 0
                    ? true
                    : Refuse(rNoFootnote));
    if (id == 5059 || id == 5062)
        return NeedDoc() && (cmdq::DocHasMarks(*doc_, mkNoteText) ? true : Refuse(rNoNotes));
    if (id == 5075 || id == 5076) {
        if (!NeedDoc())
            return false;
        const int count = cmdq::SelectedNoteCount(*doc_, id == 5075 ? stFootnotes : stEndnotes);
        if (count == 0)
            return Refuse(id == 5075 ? rNoFootnote : rNoEndnote);
        return count > 1 ? Refuse(rManyNotes) : true;
    }
    if (id == 5200)
        return NeedNoObjects() && (Fact(THostFact::ClipLibraryChosen) ? true : Refuse(rNoClipChosen));
    if (OneOf(id, { 5305, 5310, 5315, 5316, 5320 })) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkField, ftIndexEntry))
            return Refuse(rNoIndexEntries);
        if ((id == 5305 || id == 5320) && Fact(THostFact::IndexPanelChosen) > 1)
            return Refuse(rManyIndexEntries);
        return true;
    }
    if (In(id, 5330, 5335)) {
        if (!NeedDoc())
            return false;
        if (cmdq::MarksAtSelection(*doc_, mkField, ftIndex).empty())
            return Refuse(rNoIndex);
        return (id == 5330 || id == 5331) && Prop(cmdq::spNotes) ? Refuse(rNotes) : true;
    }
    if (id == 5350) {
        if (!NeedNoObjects() || !NeedNoHeaderFooter())
            return false;
        return HasSel() || cmdq::DocHasMarks(*doc_, mkLocked) ? true : Refuse(rNoSelection);
    }
    if (In(id, 5351, 5355)) {
        if (!NeedDoc())
            return false;
        if (!cmdq::DocHasMarks(*doc_, mkLocked))
            return Refuse(rNoLock);
        if (id == 5355 && !NeedNoHeaderFooter())
            return false;
        if (id >= 5352 && !Fact(THostFact::SelectionPanelChosen))
            return Refuse(rNoFragmentChosen);
        if (id == 5351) {
            if (!NeedNoObjects())
                return false;
            if (!HasSel())
                return Refuse(rNoSelection);
            if (!cmdq::MarksAtSelection(*doc_, mkLocked).empty())
                return Refuse(rAlreadyLocked);
        }
        return true;
    }
    if (In(id, 5810, 5813)) {
        // 5810 and 5811 look at the selected headings, 5812 and 5813 at the whole document.
        const int which = id == 5810 ? 2 : id == 5811 ? 0 : id == 5812 ? 3 : 1;
        return doc_ && Fact(THostFact::CollapsedHeadings, which) != 0;
    }
    if (OneOf(id, { 3360, 3380, 3381, 3382, 3383, 3384, 3400 })) {
        if (!NeedDoc())
            return false;
        if (Prop(cmdq::spRowEndsOnly))
            return Refuse(rRowEnds);
        if (!Fact(THostFact::ClipboardPasteable))
            return Refuse(rClipboardEmpty);
        if (In(id, 3381, 3384)) {
            const int layout = Fact(THostFact::ClipboardTableLayout);
            if (layout == 255 || HasSel() || !Prop(cmdq::spInOneTable))
                return false;
            if (id == 3382 && layout != 1 && layout != 3)
                return false;
        }
        return true;
    }
    if (In(id, 3980, 4040)) {
        if (!NeedNoObjects())
            return false;
        if (HasSel() || (Fact(THostFact::FormatWithoutSelection) && Prop(cmdq::spCaretInWord)))
            return true;
        return Refuse(rNoSelection);
    }
    return NeedNoObjects();
}

bool TEnabling::ViewRules(int id)
{
    if (OneOf(id, { 6400, 6501, 6502, 7000, 8121 }) || In(id, 6420, 6479) || In(id, 6505, 6507)
        || In(id, 8140, 8143))
        return true;
    const bool fullScreen = Fact(THostFact::FullScreen) != 0;
    auto fullScreenAllows
        = [&](int element) { return !fullScreen || Fact(THostFact::FullScreenAllows, element); };
    switch (id) {
    case 6000:
        return NeedDoc() && (doc_->PrintPreview ? Refuse(rPrintPreview) : true);
    case 6020:
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true;
    case 6060:
    case 6065:
        if (!NeedDoc())
            return false;
        if (doc_->ViewMode == TViewMode::DraftWrap)
            return Refuse(rDraftWrap);
        if (!fullScreenAllows(fsRulers))
            return Refuse(rFullScreen);
        return id == 6065 && doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true;
    case 6070:
    case 6071:
    case 6072:
        return fullScreenAllows(fsToolbars);
    case 6075:
    case 6076:
    case 6077:
        return Fact(THostFact::ToolbarMode) != 0 && manager_.IsCommandEnabled(cmShowToolbars)
            && Fact(THostFact::ToolbarStyle) == 0;
    case 6078:
    case 6079:
        return Fact(THostFact::ToolbarMode) != 0 && manager_.IsCommandEnabled(cmShowToolbars);
    case 6080:
        return doc_ && fullScreenAllows(fsScrollBars) && doc_->ZoomMode != 1 && doc_->ZoomMode != 2
            && doc_->ViewMode != TViewMode::DraftWrap && Fact(THostFact::HorizontalScrollNeeded);
    case 6081:
        return doc_ && fullScreenAllows(fsScrollBars);
    case 6140:
        return fullScreenAllows(fsStatusBar) && !Fact(THostFact::StatusBarLocked);
    case 6170:
    case 6172:
    case 6173:
        return NeedDoc() && (doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true);
    case 6171:
        return NeedDoc() && (doc_->ViewMode == TViewMode::DraftWrap ? Refuse(rDraftWrap) : true);
    case 6500:
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return fullScreenAllows(fsControlBoard) ? true : Refuse(rFullScreen);
    case 6511:
        return Fact(THostFact::ControlBoardMode) == 2;
    case 6550:
    case 6551:
        return doc_ && Fact(THostFact::HeadingsPanelHasHeadings) && Fact(THostFact::HeadingDepth) > 0;
    case 8050:
        if (!NeedDoc())
            return false;
        if (!HasSel() && !cmdq::HasSelectedObjects(*doc_))
            return Refuse(rNoSelection);
        return Fact(THostFact::SelectionAllVisible) ? Refuse(rAllVisible) : true;
    case 8122:
        return NeedDoc() && (doc_->Spotlight ? true : Refuse(rSpotlightOff));
    case 8139:
        return Fact(THostFact::AutoColorAvailable) != 0;
    default:
        break;
    }
    if (id == 6100 || In(id, 6120, 6125) || In(id, 6131, 6135)) {
        if (!doc_)
            return false;
        if (Fact(THostFact::DocBarHidesWithSingleDoc) && host_.OpenDocs().size() < 2)
            return false;
        const int placement = Fact(THostFact::DocBarPlacement);
        if (!fullScreenAllows(fsDocBar) && placement != 0)
            return false;
        if (id == 6100)
            return true;
        if (!Fact(THostFact::DocBarShown))
            return false;
        if (id == 6133)
            return placement == 3 || placement == 4;
        if (id == 6134)
            return Fact(THostFact::DocBarSetting) == 1
                && (placement == 1 || placement == 2 || Fact(THostFact::DocBarLayoutFits));
        if (id == 6135)
            return placement == 1 || placement == 2;
        return true;
    }
    if (OneOf(id, { 6570, 6571, 6575 }) || In(id, 6580, 6583)) {
        if (!Fact(THostFact::HeadingsPanelShown) || !Fact(THostFact::HeadingsPanelHasHeadings)) {
            const int depth = Fact(THostFact::HeadingDepth);
            return Refuse(depth == 0 ? rNoHeadings1 : depth == 1 ? rNoHeadings2 : rNoHeadingsN);
        }
        if (id == 6582 && Fact(THostFact::HeadingsSelectedAtLevel1))
            return Refuse(rLevel1Heading);
        if (id == 6583 && Fact(THostFact::HeadingsSelectedAtDeepest))
            return Refuse(rDeepestHeading);
        return true;
    }
    if (In(id, 7300, 8000)) {
        if (!NeedDoc())
            return false;
        if (!doc_->EditedHeaderFooter)
            return Refuse(rNoHeaderFooter);
        if (id == 7340) {
            const int32_t par = doc_->EditedHeaderFooter->Range.Start.Par;
            const bool first = doc_->SectionsByIndex.empty() || doc_->SectionsByIndex.front()->LastPar >= par
                || doc_->EditedHeaderFooterPage <= 0;
            if (first && doc_->SectionsByIndex.size() <= 1)
                return Refuse(rFirstHeaderFooter);
        }
        return true;
    }
    if (In(id, 8100, 8102) || id == 8110 || id == 8120) {
        if (!NeedDoc())
            return false;
        if (doc_->PrintPreview)
            return Refuse(rPrintPreview);
        return id == 8110 && doc_->ViewMode != TViewMode::PrintLayout ? Refuse(rNotPrintLayout) : true;
    }
    if (In(id, 8126, 8133))
        return NeedDoc() && (Fact(THostFact::SplitView) ? true : Refuse(rSplitOff));
    return NeedDoc();
}

bool TEnabling::ParagraphRules(int id)
{
    if (!NeedDoc())
        return false;
    if (!OneOf(id, { 9330, 9334, 9335, 9601, 9610, 9620, 9625 }) && !NeedNoObjects())
        return false;
    if (id != 9600 && id != 9625 && Prop(cmdq::spAtRowEnd))
        return Refuse(rRowEnds);
    if (OneOf(id,
            { 9020, 9235, 9240, 9243, 9246, 9250, 9251, 9255, 9256, 9260, 9280, 9300, 9310, 9315, 9320, 9321,
                9322 })
        || In(id, 9100, 9170)) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        if (id == 9310 && cmdq::SelectionParFormat(*doc_).Get(ppStyle) == kUnset32)
            return Refuse(rStyles);
        return true;
    }
    if (id == 9040) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return CopiedParFormat() ? true : Refuse(rNoParCopied);
    }
    if (OneOf(id, { 9330, 9331, 9333, 9334, 9335 })) {
        if (!Fact(THostFact::ListsPanelChosen))
            return Refuse(rNoListChosen);
        if (id == 9333 && !Fact(THostFact::ListsPanelChosenOutsideSelection))
            return Refuse(rListAllSelected);
        if (id == 9331 && Fact(THostFact::ListsPanelSelectionBelongs))
            return Refuse(rInList);
        return true;
    }
    if (id == 9332)
        return Fact(THostFact::ListsPanelExists) != 0;
    if (In(id, 9340, 9381) || In(id, 9530, 9532) || In(id, 9560, 9565))
        return ListRules(id);
    if (OneOf(id, { 9601, 9609, 9610, 9615, 9620 })) {
        if (!Fact(THostFact::StylesPanelChosen))
            return false;
        if (id == 9620 && !Fact(THostFact::StylesPanelChosenHasPars))
            return Refuse(rNoStylePars);
        if (id == 9610 && Fact(THostFact::StylesPanelChosenIsDefault))
            return Refuse(rDefaultStyle);
        return true;
    }
    return true;
}

bool TEnabling::ListRules(int id)
{
    const TListAt caret = ListOfPar(*doc_, doc_->Caret.Par);
    if (In(id, 9340, 9343)) {
        if (doc_->Lists.empty())
            return Refuse(rNoLevel2);
        const bool up = id == 9340 || id == 9342;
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
        return Refuse(styleMissing ? rLevelNoStyle : up ? rNoLevel2 : rNoLevel8);
    }
    if (!caret.list)
        return Refuse(id >= 9530 && id <= 9532 ? rNoBullets : rNoList);
    if (id == 9350 || id == 9351) {
        if (!caret.list->StyleName.empty())
            return Refuse(rStyleList);
        bool numbered = false;
        for (int level = 0; level < kListLevelCount; ++level)
            numbered = numbered || caret.list->IsNumberedLevel(level);
        if (!numbered)
            return Refuse(id == 9350 ? rListStart : rNoListToResume);
        bool sameBefore = false;
        bool otherBefore = false;
        for (int32_t par = doc_->Caret.Par - 1; par >= 0; --par) {
            const TListAt at = ListOfPar(*doc_, par);
            if (!at.list)
                continue;
            if (at.list == caret.list)
                sameBefore = true;
            else if (at.list->IsNumberedLevel(at.level))
                otherBefore = true;
        }
        if (id == 9350)
            return sameBefore ? true : Refuse(rListStart);
        return otherBefore ? true : Refuse(rNoListToResume);
    }
    if (In(id, 9530, 9532)) {
        if (!caret.list->IsBulletLevel(caret.level))
            return Refuse(rNoBullets);
        if (id == 9532 && caret.list->LevelFor(caret.level).PictureBullet == kNilHandle)
            return Refuse(rNoPictureBullet);
        return true;
    }
    if (id == 9564 || id == 9565) {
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
    if (In(id, 9370, 9373)) {
        // The label size runs between a quarter and four times the text size.
        const TCharFormat& labelFormat = caret.list->LevelFor(caret.level).CharFormat;
        const int32_t size = labelFormat[csScale] == kUnset32 ? 100 : labelFormat[csScale];
        const bool bullet = id == 9370 || id == 9371;
        if ((id == 9370 || id == 9372) && size <= 25)
            return Refuse(bullet ? rBulletSmall : rNumberSmall);
        if ((id == 9371 || id == 9373) && size >= 400)
            return Refuse(bullet ? rBulletBig : rNumberBig);
        return true;
    }
    return true;
}

bool TEnabling::FontRules(int id)
{
    if (id == 12600)
        return true;
    if (!NeedNoObjects())
        return false;
    if (Prop(cmdq::spAtRowEnd))
        return Refuse(rRowEnds);
    if (id == 12020 || In(id, 12220, 12280) || id == 12300 || In(id, 12320, 12400))
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    if (id == 12040) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return CopiedCharFormat() ? true : Refuse(rNoFontCopied);
    }
    if (id == 12310) {
        if (doc_->ViewMode != TViewMode::PrintLayout)
            return Refuse(rNotPrintLayout);
        return doc_->Pages.size() == 1 ? Refuse(rOnePage) : true;
    }
    return true;
}

bool TEnabling::ObjectRules(int id)
{
    if (id == 16119)
        return true;
    if (id == 15800)
        return FormatBrushOn() ? Refuse(rFormatBrush) : true;
    if (OneOf(id, { 15810, 15820, 15835 })) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        if (!Fact(THostFact::FormatPaletteHasFormats))
            return Refuse(rPaletteEmpty);
        return id == 15835 ? NeedNoObjects() : true;
    }
    if (id == 15825) {
        if (FormatBrushOn())
            return Refuse(rFormatBrush);
        return Fact(THostFact::FormatPaletteIsDefault) ? Refuse(rPaletteDefault) : true;
    }
    if (id == 15830)
        return Fact(THostFact::FormatPaletteHasFormats) ? true : Refuse(rPaletteEmpty);
    if (!NeedDoc())
        return false;
    if (id == 15000 || In(id, 15045, 15047) || id == 15049 || In(id, 15081, 15093) || In(id, 15095, 15105)
        || In(id, 15050, 15057)) {
        const std::vector<TShape*> pictures = cmdq::SelectedPictures(*doc_);
        if (pictures.empty())
            return Refuse(rNoPicture);
        const bool floating = std::any_of(
            pictures.begin(), pictures.end(), [](const TShape* s) { return s->GetWrapKind() != wkInline; });
        if ((In(id, 15090, 15093) || id == 15095 || id == 15096) && !floating)
            return Refuse(rInlinePictures);
        if (id == 15088 && pictures.size() != 1)
            return Refuse(rManyPictures);
        if (id == 15089 && !std::any_of(pictures.begin(), pictures.end(), [](const TShape* s) {
                return s->GetWrapKind() != wkInline;
            }))
            return Refuse(rNoWrapPoints);
        return true;
    }
    if (id == 15500)
        return NeedNoHeaderFooter();
    if (id == 15600 || id == 15670)
        return NeedNoObjects() && NeedNoHeaderFooter();
    if (In(id, 15640, 15643) || In(id, 15650, 15653))
        return NeedNoObjects() && (cmdq::SectionBreakAtCaret(*doc_) >= 0 ? true : Refuse(rNoSectionBreak));
    if (OneOf(id, { 15660, 15661, 15675 }))
        return Fact(THostFact::SectionsPanelChosen) ? true : Refuse(rNoSectionChosen);
    if (In(id, 15662, 15664)) {
        const int sections = int(doc_->SectionsByIndex.size());
        if (sections < 2)
            return Refuse(rOneSection);
        const int chosen = Fact(THostFact::SectionsPanelChosen);
        if (chosen == 0)
            return Refuse(rNoSectionChosen);
        if (id == 15662 && chosen == 1)
            return Refuse(rFirstSection);
        if (id == 15663 && chosen == sections)
            return Refuse(rLastSection);
        return true;
    }
    if (In(id, 17000, 17002))
        return NeedNoObjects() && (Prop(cmdq::spAtRowEnd) ? Refuse(rRowEnds) : true);
    if (id == 16100)
        return doc_->PrintPreview ? Refuse(rPrintPreview) : true;
    if (id == 15900) {
        if (!NeedNoObjects())
            return false;
        if (HasSel())
            return SelectionHasTables(*doc_) ? Refuse(rTables) : true;
        return Prop(cmdq::spInOneTable) ? Refuse(rTables) : true;
    }
    if (In(id, 15910, 15954) || In(id, 16000, 16190))
        return TableRules(id);
    return true;
}

bool TEnabling::TableRules(int id)
{
    if (!NeedNoObjects())
        return false;
    // Deleting whole rows or the whole table needs nothing more.
    if (id == 16150 && HasSel() && doc_->TableSelectionType() >= 2)
        return true;
    if (!Prop(cmdq::spInOneTable))
        return Refuse(rNoTable);
    std::vector<TTableRow*> rows;
    TTextRange tableRange {};
    doc_->GetTableRows(doc_->Caret.Par, rows, tableRange);
    switch (id) {
    case 16111:
    case 16150:
    case 16180:
        return HasSel() || !doc_->IsRowEndPar(doc_->Caret.Par) ? true : Refuse(rRowEnds);
    case 16110: {
        if (!HasSel())
            return Refuse(rNoCells);
        return doc_->SelectedCellStarts().size() > 1 ? true : Refuse(rNoCells);
    }
    case 16155: {
        if (!HasSel())
            return rows.size() > 1 ? true : Refuse(rSingleRowTable);
        const std::vector<TTableRow*> selected = doc_->GetSelectedRows();
        if (selected.size() < 2)
            return Refuse(rOneRow);
        for (size_t i = 1; i < selected.size(); ++i) {
            if (selected[i]->RowNo != selected[i - 1]->RowNo + 1)
                return Refuse(rNonadjacentRows);
        }
        return true;
    }
    case 16156: {
        const bool multiCell = std::any_of(
            rows.begin(), rows.end(), [](const TTableRow* r) { return UsableCellCount(r->Format) > 1; });
        return multiCell ? true : Refuse(53);
    }
    case 16113: {
        if (rows.size() < 2)
            return Refuse(rSingleRowTable);
        for (const TTableRow* row : rows) {
            for (int32_t c = 0; c < UsableCellCount(row->Format); ++c) {
                if (row->Format.Cells[c].Merged)
                    return Refuse(rMergedCells);
            }
        }
        return true;
    }
    case 16190: {
        std::vector<TTableRow*> selected = doc_->GetSelectedRows();
        if (selected.empty()) {
            if (TTableRow* row = doc_->GetRowOfPar(doc_->Caret.Par))
                selected.push_back(row);
        }
        if (std::any_of(
                selected.begin(), selected.end(), [](const TTableRow* r) { return r->Format.HeaderRow; }))
            return true;
        // The rows must be the table's first rows, one after another.
        for (size_t i = 0; i < selected.size(); ++i) {
            if (i >= rows.size() || selected[i] != rows[i])
                return Refuse(rHeaderRows);
        }
        return !selected.empty() ? true : Refuse(rHeaderRows);
    }
    default:
        break;
    }
    if (In(id, 16120, 16128)) {
        if (HasSel())
            return Prop(cmdq::spRowEndsOnly) ? Refuse(rRowEnds) : true;
        return doc_->IsRowEndPar(doc_->Caret.Par) ? Refuse(rRowEnds) : true;
    }
    return true;
}

bool TEnabling::WindowRules(int id)
{
    if (In(id, 90105, 90113))
        return int(host_.OpenDocs().size()) >= id - 90104 ? true : Refuse(rNoSuchDocument);
    if (id == 90400) {
        const size_t open = host_.OpenDocs().size();
        return open >= 2 ? true : (open == 0 ? false : Refuse(rFewDocuments));
    }
    if (id == 90060)
        return Fact(THostFact::WindowNotMinimizedExists) ? true : Refuse(rNoWindows);
    if (id == 90080)
        return Fact(THostFact::MinimizedByMinimizeAll) ? true : Refuse(rNoMinimized);
    if (In(id, 90160, 90162)) {
        const std::vector<TDoc*> docs = host_.OpenDocs();
        for (size_t i = 0; i < docs.size(); ++i) {
            if (Fact(THostFact::DocWindowState, int(i)) != id - 90160)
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
    if (In(id, 203000, 205999) || In(id, 215000, 217999))
        return NeedNoObjects();
    if (In(id, 206000, 208999))
        return NeedDoc();
    if (In(id, 209000, 214999)) {
        if (!NeedNoObjects())
            return false;
        if (Prop(cmdq::spAtRowEnd))
            return Refuse(rRowEnds);
        return id == cmOutlineLevel && FormatBrushOn() ? Refuse(rFormatBrush) : true;
    }
    return true;
}

// --- TCommandManager: the enabling frame ---

void TCommandManager::SetReason(int reason)
{
    reasons_[size_t(reasonLevel_)] = uint8_t(reason);
}

bool TCommandManager::IsCommandEnabled(int id)
{
    // While the toolbars are customised only the dialog's own options run.
    if (host_->Fact(THostFact::CustomizeToolbarsOpen, 0))
        return In(id, cmCustomizeFirst, cmCustomizeLast);
    if (reasonLevel_ + 1 >= kReasonLevels)
        return false;
    ++reasonLevel_;
    bool enabled = false;
    try {
        TEnabling rules(*this);
        enabled = rules.Rules(id);
        // Only the outermost question asks for the handler: a rule asking about another command
        // wants that command's state, not whether this program can run it.
        if (enabled && reasonLevel_ == 1 && CommandFamily(id) != cfNone && !HasHandler(id)) {
            SetReason(kReasonNotAvailable);
            enabled = false;
        }
        TDoc* doc = GetTargetDoc();
        if (enabled && doc && doc->IsReadOnly() && IsEditingRangeId(id) == !IsReadOnlyException(id)) {
            SetReason(kReasonReadOnly);
            enabled = false;
        }
    } catch (...) {
        --reasonLevel_;
        throw;
    }
    --reasonLevel_;
    return enabled;
}

void TCommandManager::BeginBarsUpdate()
{
    propsCacheValid_ = true;
    propsCache_.fill(255);
    propsCacheDoc_ = GetTargetDoc();
}

void TCommandManager::EndBarsUpdate()
{
    propsCacheValid_ = false;
    propsCacheDoc_ = nullptr;
}

} // namespace vel
