// The check states of toggles and choices, the reason texts of refusals and the choice among the
// table-paste variants.
#include "commands/CommandIds.h"
#include "commands/CommandTexts.h"
#include "commands/enabling/Enabling.h"
#include "commands/enabling/SelectionQueries.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "editing/input/ShapeMouse.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

namespace {

bool In(int id, int first, int last)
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
    static constexpr int kCodes[10] = { 1, 2, 3, 4, 7, 9, 11, 39, 43, 27 };
    return kCodes[id - 12160];
}

// Picture wrap kind as the wrap commands number it (the two "no wrap" commands are behind and in
// front of the text).
bool WrapMatches(int id, int32_t wrap)
{
    switch (wrap) {
    case wkInline:
        return id == 15081;
    case wkTopBottom:
        return id == 15083;
    case wkSquare:
        return id == 15082;
    case wkNone:
        return id == 15084 || id == 15085;
    case wkTight:
        return id == 15086;
    case wkThrough:
        return id == 15087;
    default:
        return false;
    }
}

} // namespace

int TEnabling::State(int id)
{
    // The formats read: the brush's for a Format Brush command while the brush is on, else the
    // selection's (or the default when objects are selected or there is no document).
    TCharFormat charFormat = DefaultCharFormat();
    TParFormat parFormat = DefaultParFormat();
    if (IsFormatBrushCommand(id) && FormatBrushOn()) {
        charFormat = manager_.formatBrush.charFormat;
        parFormat = manager_.formatBrush.parFormat;
    } else if (doc_ && !cmdq::HasSelectedObjects(*doc_)) {
        charFormat = cmdq::SelectionCharFormat(*doc_);
        parFormat = cmdq::SelectionParFormat(*doc_);
    }

    switch (id) {
    case cmReadOnlyDocument:
        return OnOff(doc_ && doc_->IsReadOnly());
    case cmPrintPreview:
        return OnOff(doc_ && doc_->PrintPreview);
    case 875:
        return OnOff(doc_ && doc_->AutoHyphenation);
    case 1430:
        return Fact(THostFact::DocBarChosenReadOnly);
    case 3670:
        return OnOff(Fact(THostFact::FindOption, 0) && !Fact(THostFact::FindOption, 2));
    case 3671:
        return OnOff(Fact(THostFact::FindOption, 1));
    case 3672:
        return OnOff(Fact(THostFact::FindOption, 2));
    case 4534:
    case 4535:
        return OnOff((Fact(THostFact::BookmarkOrderByLocation) != 0) == (id == 4535));
    case 5315:
    case 5316:
        return OnOff((Fact(THostFact::IndexOrderByLocation) != 0) == (id == 5316));
    case 5350:
        return OnOff(doc_ && cmdq::DocHasMarks(*doc_, mkLocked));
    case 6000:
    case 6020:
    case 8110:
    case 16100:
        // View options the host keeps per program: special symbols, margin borders, white space,
        // gridlines.
        return Fact(THostFact::ToggleSetting, id);
    case 6060:
        return Fact(THostFact::RulerShown, 0);
    case 6065:
        return Fact(THostFact::RulerShown, 1);
    case 6100:
        return Fact(THostFact::DocBarShown);
    case 6140:
        return Fact(THostFact::StatusBarShown);
    case 6078:
    case 6079:
        return OnOff(Fact(THostFact::ToolbarStyle) == id - 6078);
    case 6080:
        return OnOff(Fact(THostFact::ScrollBars) & 1);
    case 6081:
        return OnOff(Fact(THostFact::ScrollBars) & 2);
    case cmClipBank:
        return Fact(THostFact::ClipBankVisible);
    case 6500:
        return Fact(THostFact::ControlBoardShown);
    case cmFullScreen:
        return Fact(THostFact::FullScreen);
    case cmHeaderFooter:
        return OnOff(doc_ && doc_->EditedHeaderFooter);
    case 15088: // Edit Wrap Points: the selected picture's points are being edited
        return OnOff(doc_ && PointEditedShape(*doc_));
    case 7300:
        return Fact(THostFact::ToggleSetting, id);
    case 7340: {
        if (!doc_ || !doc_->EditedHeaderFooter)
            return 0;
        const TField* edited = doc_->EditedHeaderFooter;
        for (const TSection* s : doc_->SectionsByIndex) {
            for (const TField* f :
                { s->Header, s->Footer, s->EvenHeader, s->EvenFooter, s->FirstHeader, s->FirstFooter })
                if (f == edited)
                    return 0;
        }
        return 1;
    }
    case 8100:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::Draft);
    case 8101:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::PrintLayout);
    case 8102:
        return OnOff(doc_ && doc_->ViewMode == TViewMode::DraftWrap);
    case 8120:
        return OnOff(doc_ && doc_->Spotlight);
    case 8125:
        return Fact(THostFact::SplitView);
    case 8129:
        return Fact(THostFact::SplitHorizontal);
    case 8130:
        return OnOff(Fact(THostFact::SplitView) && !Fact(THostFact::SplitHorizontal));
    case cmAutoColorMode:
        return Fact(THostFact::AutoColorMode);
    case 9180:
    case 9200:
    case 9220: {
        const int32_t rule = parFormat.Get(ppLineRule);
        const int32_t value = parFormat.Get(ppLineSpacing);
        if (rule == kUnset32 || value == kUnset32)
            return 2;
        const int32_t wanted = id == 9180 ? 240 : id == 9200 ? 360 : 480;
        return OnOff(rule == 1 && value == wanted);
    }
    case 9320:
    case 9321:
    case 9322: {
        if (parFormat.Get(ppList) == kUnset32 || (id != 9322 && parFormat.Get(ppListLevel) == kUnset32))
            return 2;
        const TAutoList* list = parFormat.Get(ppList) ? ListOfHandle(parFormat.List()) : nullptr;
        if (!list)
            return 0;
        if (id == 9322)
            return OnOff(list->GetKind() == lkMultiLevel);
        const int level = std::clamp(parFormat.Get(ppListLevel), 0, kListLevelCount - 1);
        return OnOff(id == 9320 ? list->IsBulletLevel(level) : list->IsNumberedLevel(level));
    }
    case 12180:
        return SlotState(charFormat[csVertPos], 1);
    case 12200:
        return SlotState(charFormat[csVertPos], 2);
    case cmLoadPaletteFormat:
        return OnOff(FormatBrushOn());
    case cmHeaderRows: {
        if (!manager_.IsCommandEnabled(cmHeaderRows) || !doc_)
            return 0;
        std::vector<TTableRow*> rows = doc_->GetSelectedRows();
        if (rows.empty()) {
            if (TTableRow* row = doc_->GetRowOfPar(doc_->Caret.Par))
                rows.push_back(row);
        }
        const auto headers = std::count_if(
            rows.begin(), rows.end(), [](const TTableRow* r) { return r->Format.HeaderRow != 0; });
        if (headers == 0)
            return 0;
        return size_t(headers) == rows.size() ? 1 : 2;
    }
    case cmSideBySide:
        return Fact(THostFact::SideBySide);
    case 90402:
    case 90403:
        return OnOff((Fact(THostFact::SideBySideVertical) != 0) == (id == 90403));
    default:
        break;
    }
    if (In(id, 700, 706))
        return OnOff(manager_.toolMode == id - 700);
    if (In(id, cmCustomizeFirst, cmCustomizeLast)) {
        const int value = Fact(THostFact::ToolbarOption, id);
        if (In(id, 1502, 1504))
            return OnOff(value == id - 1502);
        return OnOff(value != 0);
    }
    static constexpr int kToggles[]
        = { 825, 828, 861, 862, 865, 1601, 1602, 1603, 1604, 1605, 3485, 3486, 3675, 5800, 5801, 5802, 5803,
              6131, 6132, 6133, 6134, 6135, 6141, 6510, 6586, 6587, 8131, 8132, 90401 };
    if (std::find(std::begin(kToggles), std::end(kToggles), id) != std::end(kToggles))
        return OnOff(Fact(THostFact::ToggleSetting, id));
    if (In(id, 4230, 4242))
        return OnOff(Fact(THostFact::BrowseObject) == id - 4230);
    if (In(id, 6070, 6072))
        return OnOff(Fact(THostFact::ToolbarMode) == (id == 6070 ? 0 : id == 6071 ? 1 : 2));
    if (In(id, 6075, 6077))
        return OnOff(Fact(THostFact::ToolbarPosition) == id - 6075);
    if (In(id, 6120, 6125))
        return OnOff(Fact(THostFact::DocBarPlacement) == id - 6120);
    if (In(id, 6170, 6190)) {
        if (!doc_)
            return 0;
        // The zoom table: the fitting modes of 6170-6173 and the 100 % of 6174.
        static constexpr struct {
            int id;
            uint8_t mode;
            int32_t percent;
        } kZooms[] = { { 6170, 1, 0 }, { 6171, 2, 0 }, { 6172, 3, 0 }, { 6173, 4, 0 }, { 6174, 0, 100 } };
        for (const auto& z : kZooms) {
            if (z.id == id)
                return OnOff(doc_->ZoomMode == z.mode && (z.mode != 0 || doc_->Zoom == z.percent));
        }
        return 0;
    }
    if (In(id, 6420, 6435))
        return OnOff(!Fact(THostFact::ControlBoardPanelOff, id - 6420));
    if (In(id, 6450, 6465))
        return OnOff(Fact(THostFact::ControlBoardPanelSecond, id - 6450));
    if (In(id, 6505, 6507))
        return OnOff(Fact(THostFact::ControlBoardMode) == id - 6505);
    if (In(id, 6520, 6528))
        return OnOff(Fact(THostFact::HeadingDepth) == id - 6520);
    if (In(id, 8140, 8142)) {
        if (Fact(THostFact::AutoColorMode) && Fact(THostFact::AutoColorAvailable))
            return 0;
        return OnOff(Fact(THostFact::ColorMode) == id - 8140);
    }
    if (In(id, 9080, 9083))
        return SlotState(parFormat.Get(ppAlignment), id - 9080);
    if (In(id, 9270, 9274)) {
        static constexpr int kProps[5]
            = { ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppWidowControl, ppContextualSpacing };
        return FlagState(parFormat.Get(kProps[id - 9270]));
    }
    if (In(id, 12160, 12169))
        return SlotState(charFormat[csUnderline], UnderlineOfCommand(id));
    switch (id) {
    case 12120:
        return FlagState(charFormat[csBold]);
    case 12140:
        return FlagState(charFormat[csItalic]);
    case 12170:
        return FlagState(charFormat[csStrike]);
    case 12171:
        return FlagState(charFormat[csDoubleStrike]);
    case 12210:
        return FlagState(charFormat[csSmallCaps]);
    case 12215:
        return FlagState(charFormat[csAllCaps]);
    case 12285:
        return FlagState(charFormat[csShadow]);
    default:
        break;
    }
    if (In(id, 15081, 15087) && doc_) {
        const std::vector<TShape*> pictures = cmdq::SelectedPictures(*doc_);
        if (pictures.empty())
            return 0;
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
    const int reason = reasons_[1];
    std::string text = UiText(ctReasonFirst + reason);
    if (reason == 57 || reason == 59)
        text = FormatTextInt(text, host_->Fact(THostFact::HeadingDepth, 0) + 1);
    if (reason == 65 || reason == 66)
        text = FormatText(text, host_->StyleChosenName());
    return text;
}

int TCommandManager::GetTablePasteCommand()
{
    if (!IsCommandEnabled(cmPasteCells))
        return cmPaste;
    const int layout = host_->Fact(THostFact::ClipboardTableLayout, 0);
    if (layout == 1 && IsCommandEnabled(cmPasteAsNewColumns))
        return cmPasteAsNewColumns;
    TDoc* doc = GetTargetDoc();
    const bool atRowEnd = doc && !cmdq::HasSelection(*doc) && doc->IsRowEndPar(doc->Caret.Par);
    if ((layout != 2 && layout != 3) || atRowEnd)
        return cmPasteCells;
    return cmPasteAsNewRows;
}

std::string TCommandManager::GetTablePasteCaption(int id)
{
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
