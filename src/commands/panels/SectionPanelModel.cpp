/*
 * Turns the links of the section report into actions on the document, and supplies the panel's row
 * names, hints and previews. A link arrives as a bare number: SectionLinkAction decodes it into a
 * kind with its operands, SectionLinkHint words that, and RunSectionLink carries it out on the
 * given section. Header and footer links go on to a TSectionSlotLink, which settles in its
 * constructor what is needed and acts in Run. Dialog commands take no section argument, so the
 * caret and some shared settings must be in place before they run. The report text writes the ids
 * decoded here, so the numbering must change in both places together.
 */
#include "commands/panels/SectionPanelModel.h"

#include "commands/controls/HyperText.h"
#include "commands/handlers/NoteHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/SectionPanelHandlers.h"
#include "commands/panels/SectionReport.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionSteps.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

std::u16string LinkText(std::string_view text)
{
    return Utf8ToUtf16(text);
}

std::u16string LinkNumber(int64_t n)
{
    return LinkText(std::to_string(n));
}

std::u16string SlotKind(int slot)
{
    return LinkText(IsFooterSlot(slot) ? "footer" : "header");
}

// Runs a dialog command on the section alone.
void RunForSectionAlone(TDoc& doc, TSection& section, int command)
{
    // RunCommand is given a command and no section, so the caret is what points it at this one.
    // The this-section-only setting outlives the call and has to be switched off again, or the
    // next dialog command would inherit it.
    CaretIntoSection(doc, section);
    SetThisSectionOnly(true);
    RunCommand(command);
    SetThisSectionOnly(false);
}

// Completes the actions hfaCreate, hfaCreateOwn and hfaDelete: it is the offset 1 that the report
// adds to a slot's base id for its View links.
constexpr int kViewSlotAction = 1;

} // namespace

std::u16string SectionRowName(int index)
{
    // The index counts from 0 and the name from 1, so index 0 gives "Section 1". Widening before
    // the addition keeps the largest int from overflowing.
    return LinkText("Section ") + LinkNumber(int64_t(index) + 1);
}

std::u16string SectionPanelText(TDoc& doc, TSection* highlighted, uint8_t expanded)
{
    if (highlighted)
        return SectionReportText(doc, *highlighted, expanded);
    // The same mark switches grey on and off, so it stands at both ends of the text.
    return hb::kGrayText + LinkText("<No section selected>") + hb::kGrayText;
}

std::optional<TTextRange> SectionRowPreview(TDoc& doc, int row)
{
    // FirstPar and LastPar are read below, so the ranges are refreshed before anything else.
    UpdateSectionRanges(doc);
    // The sign is tested before the cast, since a negative row would become a huge size_t.
    if (row < 0 || size_t(row) >= doc.SectionsByIndex.size() || doc.EditedHeaderFooter)
        return std::nullopt;
    const TSection& section = *doc.SectionsByIndex[size_t(row)];
    // A last paragraph that cannot be found ends the preview at its offset 0 instead of dropping
    // the preview.
    const TPar* last = doc.ParAt(section.LastPar);
    return TTextRange { { section.FirstPar, 0, 0, 0 },
        { section.LastPar, last ? last->CharCount : 0, 0, 0 } };
}

bool TSectionLinkAction::Edits() const
{
    // The three kinds excluded here are those RunSectionLink settles before its read-only test. A
    // new kind that leaves the document alone belongs in both places.
    return Kind != TSectionLinkKind::None && Kind != TSectionLinkKind::Category
        && Kind != TSectionLinkKind::Highlight;
}

TSectionLinkAction SectionLinkAction(int id)
{
    TSectionLinkAction a;
    // The ranges are tested from the outside in: negative ids mean nothing, the lowest ids are the
    // category numbers themselves, and ids from srlSection upwards are sections without an upper
    // limit. Whatever lies between is matched by name or falls in the slot range at the end.
    if (id < 0)
        return a;
    if (id < kSectionReportCategories) {
        a.Kind = TSectionLinkKind::Category;
        a.Index = id;
    } else if (id >= srlSection) {
        a.Kind = TSectionLinkKind::Highlight;
        // The index has no upper bound here, so a link written before sections were removed can
        // point past the list. RunSectionLink checks it against the current sections.
        a.Index = id - srlSection;
    } else if (id == srlBreakBefore || id == srlBreakAfter) {
        a.Kind = TSectionLinkKind::BreakMenu;
        a.First = id == srlBreakBefore;
    } else if (id == srlColumns) {
        a.Kind = TSectionLinkKind::Columns;
    } else if (id == srlPaper || id == srlMargins || id == srlLineNumbers) {
        a.Kind = TSectionLinkKind::PageSettings;
        a.Index = id == srlPaper ? pspPaper : id == srlMargins ? pspMargins : pspLineNumbers;
    } else if (id == srlPageNumbering) {
        a.Kind = TSectionLinkKind::PageNumbering;
    } else if (id == srlMirror || id == srlOddEven || id == srlFirstPage || id == srlSuppressEndnotes) {
        a.Kind = TSectionLinkKind::PageFlag;
        // The id is kept whole because ToggleSectionPageFlag chooses the option by link id.
        a.Index = id;
    } else if (id == srlFootnoteSeparator || id == srlEndnoteSeparator) {
        a.Kind = TSectionLinkKind::NoteSeparator;
        a.First = id == srlFootnoteSeparator;
    } else if (id == srlFootnotes || id == srlEndnotes) {
        a.Kind = TSectionLinkKind::NoteOptions;
        a.First = id == srlFootnotes;
    } else if (id >= srlSlot && id < srlFirstPage) {
        a.Kind = TSectionLinkKind::HeaderFooter;
        // Each slot owns four consecutive ids, one for each action. For example, srlSlot + 14
        // gives slot 14 / 4 = 3 and action 14 % 4 = 2, which is "create own" for slot 3.
        a.Index = (id - srlSlot) / 4;
        a.SlotAction = (id - srlSlot) % 4;
    }
    // An id that matched no test leaves with kind None, which RunSectionLink answers with false.
    return a;
}

std::string SectionLinkHint(int id)
{
    const TSectionLinkAction a = SectionLinkAction(id);
    switch (a.Kind) {
    case TSectionLinkKind::BreakMenu:
        return "Click to change break type";
    case TSectionLinkKind::Columns:
        return "Click to change column settings of highlighted section";
    case TSectionLinkKind::PageSettings:
        return a.Index == pspPaper  ? "Click to change paper format of highlighted section"
            : a.Index == pspMargins ? "Click to change page margins of highlighted section"
                                    : "Click to change line numbering options of highlighted section";
    case TSectionLinkKind::PageNumbering:
        return "Click to change page numbering options of highlighted section";
    case TSectionLinkKind::NoteOptions:
        return "Click to change the footnote/endnote options";
    case TSectionLinkKind::Highlight:
        return "Click to highlight Section " + std::to_string(a.Index + 1);
    case TSectionLinkKind::HeaderFooter: {
        const std::string kind = IsFooterSlot(a.Index) ? "footer" : "header";
        switch (a.SlotAction) {
        case hfaCreate:
            return "Click to create " + kind + " for highlighted section";
        case kViewSlotAction:
            return "Click to view " + kind;
        case hfaCreateOwn:
            return "Click to create own " + kind + " for highlighted section";
        default:
            return "Click to delete " + kind;
        }
    }
    // Categories, page flags, note separators and unknown ids have no hint.
    default:
        return {};
    }
}

// ---- header and footer slots

TSectionSlotLink::TSectionSlotLink(TDoc& doc, TSection& section, int slot, int action)
    : doc_(doc)
    , section_(section)
    , slot_(slot)
    , action_(action)
{
    // The first section's blank one is there already, to be edited.
    if (action_ == hfaCreate && SectionSlotMark(section_, slot_))
        action_ = kViewSlotAction;
    // Viewing and deleting deal with what is already there, so they need no page option and
    // missingFlag_ stays 0. This includes a create that was just turned into a view.
    if (action_ != hfaCreate && action_ != hfaCreateOwn)
        return;
    // The page kind must exist before its header or footer can. Odd and even pages are an option
    // of the whole document, kept by its first section.
    const TSection* first = doc_.SectionsByIndex.empty() ? &section_ : doc_.SectionsByIndex.front();
    // Slots 4 and 5 depend on the section's own first-page flag, slots 0 and 2 on the first
    // section's facing pages. Slots 1 and 3 depend on neither and can be created at once.
    if ((slot_ == 4 || slot_ == 5) && !section_.PageSetup.PageFlag2)
        missingFlag_ = srlFirstPage;
    else if ((slot_ == 0 || slot_ == 2) && !first->PageSetup.FacingPages)
        missingFlag_ = srlOddEven;
}

std::string TSectionSlotLink::Question() const
{
    // The text follows missingFlag_ and is empty when that is 0. Run asks only when an option is
    // missing, so the user never sees an empty question.
    if (missingFlag_ == srlFirstPage)
        return Utf16ToUtf8(
            LinkText("You need to activate \"Different header and footer on the first page of Section ")
            + LinkNumber(section_.Index + 1) + LinkText("\" before a First Page ") + SlotKind(slot_)
            + LinkText(" can be created.\r\rWould you like Velmoria to activate this option for you?"));
    if (missingFlag_ == srlOddEven)
        return "You need to activate \"All the document sections have different headers/footers on odd "
               "and even pages\" before specific headers or footers can be created for odd or even "
               "pages.\r\rWould you like Velmoria to activate this option for you?";
    return {};
}

TSection* TSectionSlotLink::Provider() const
{
    // Looks only at earlier sections, so the result is never the section itself, even when it
    // holds the slot.
    return SectionSlotProvider(doc_, section_, slot_);
}

std::u16string TSectionSlotLink::NoPageReason() const
{
    const std::u16string kind = SlotKind(slot_);
    return LinkText("Currently, none of the document pages use this ") + kind
        + LinkText(
            ". Accordingly, it cannot be viewed or edited in the document window.\r\rTo view or edit this ")
        + kind + LinkText(" in the document window, please create the appropriate pages for Section ")
        + LinkNumber(section_.Index + 1)
        + LinkText(
            ", and try again. You might also need to adjust the settings at the bottom of the \"Section "
            "properties\" box.");
}

TSlotLinkEnd TSectionSlotLink::Run(ISectionLinkUi& ui)
{
    const std::u16string kind = SlotKind(slot_);
    const int number = section_.Index + 1;
    TField* own = SectionSlotMark(section_, slot_);
    if (action_ == hfaCreate || action_ == hfaCreateOwn) {
        // ToggleSectionPageFlag flips the option, so the step is right only while the option is
        // still off, as the constructor found it. Run the object straight after making it, as
        // RunSectionLink does. Declining leaves before anything has changed.
        if (missingFlag_ != 0) {
            if (!AskYesNo(Question()))
                return TSlotLinkEnd::Declined;
            ToggleSectionPageFlag(doc_, section_, missingFlag_);
        }
        if (doc_.EditedHeaderFooter)
            LeaveHeaderFooter(doc_);
        // The provider's mark goes along as the source, or null when no earlier section holds the
        // slot.
        TSection* provider = Provider();
        const TField* source = provider ? SectionSlotMark(*provider, slot_) : nullptr;
        if (!ChangeSectionHeaderFooter(doc_, section_, slot_, action_, source))
            return TSlotLinkEnd::Unchanged;
        // The mark read at the top predates the change, so the slot is read again before its page
        // is looked for.
        own = SectionSlotMark(section_, slot_);
        const int32_t page = FirstPageShowing(doc_, own);
        if (page < 0) {
            // No page of that kind belongs to the section: nothing is left of the attempt, not even
            // a Redo that would bring it back.
            Undo(doc_);
            ClearRedoHistory(doc_);
            // The highlight and the panel are brought back in line with the document before the
            // message appears.
            SetHighlightedSection(doc_, &section_);
            ui.Refresh();
            ShowInfoBox(Utf16ToUtf8(LinkText("This ") + kind
                + LinkText(
                    " cannot be created because currently no page of the required type belongs to Section ")
                + LinkNumber(number) + LinkText(".\rPlease create the required page type for Section ")
                + LinkNumber(number) + LinkText(", and try again.")));
            return TSlotLinkEnd::NoPage;
        }
        EditHeaderFooter(doc_, own, page);
        return TSlotLinkEnd::Editing;
    }
    if (action_ == hfaDelete) {
        if (doc_.EditedHeaderFooter)
            LeaveHeaderFooter(doc_);
        // Deleting needs no source. A false result means there was nothing to change and is
        // reported as Unchanged.
        return ChangeSectionHeaderFooter(doc_, section_, slot_, hfaDelete, nullptr) ? TSlotLinkEnd::Deleted
                                                                                    : TSlotLinkEnd::Unchanged;
    }
    // View: a second click on the one being edited ends its editing.
    if (own && doc_.EditedHeaderFooter == own) {
        LeaveHeaderFooter(doc_);
        return TSlotLinkEnd::Left;
    }
    // Another header or footer may still be in editing. It is left before the one asked for is
    // opened.
    if (doc_.EditedHeaderFooter)
        LeaveHeaderFooter(doc_);
    // With no mark in the slot the answer is -1, so an empty slot takes the same way as one that
    // no page shows.
    const int32_t page = FirstPageShowing(doc_, own);
    if (page >= 0) {
        EditHeaderFooter(doc_, own, page);
        return TSlotLinkEnd::Editing;
    }
    const std::u16string why = NoPageReason();
    // The preview is offered only when there is something to read. An empty or blank slot gets the
    // plain explanation below.
    if (own && !IsBlankHeaderFooter(doc_, *own)) {
        // What it holds can still be read in a window of its own.
        if (!AskYesNo(Utf16ToUtf8(why + LinkText("\r\rWould you like to preview the contents of this ") + kind
                + LinkText(" in a separate window?"))))
            return TSlotLinkEnd::Unviewable;
        if (ui.PreviewHeaderFooter(doc_, section_, slot_))
            return TSlotLinkEnd::Previewed;
        // The question already gave the reason, but the user agreed to a preview that could not be
        // shown, so the reason is repeated alone.
        ShowInfoBox(Utf16ToUtf8(why));
        return TSlotLinkEnd::Unviewable;
    }
    ShowInfoBox(Utf16ToUtf8(why));
    return TSlotLinkEnd::Unviewable;
}

// ---- every link

bool RunSectionLink(TDoc& doc, TSection& section, int id, ISectionLinkUi& ui)
{
    const TSectionLinkAction link = SectionLinkAction(id);
    switch (link.Kind) {
    case TSectionLinkKind::None:
        return false;
    case TSectionLinkKind::Category:
        // Bit n stands for category n, the same numbering the report tests in its mask, and the
        // exclusive or flips it. Category 3 flips the value 8: a mask of 10 becomes 2, and the
        // next click makes it 10 again.
        GetConfigMan().General().cbCats[0] ^= uint8_t(1u << link.Index);
        ui.Refresh();
        return true;
    case TSectionLinkKind::Highlight:
        // An index past the list leaves the highlight alone, yet the panel is still refreshed,
        // which replaces a report whose links are out of date.
        if (size_t(link.Index) < doc.SectionsByIndex.size())
            SetHighlightedSection(doc, doc.SectionsByIndex[size_t(link.Index)]);
        ui.Refresh();
        RequestBarRefresh();
        return true;
    default:
        break;
    }
    // Categories and highlighting are done by now, so they work in a read-only document. All other
    // links stop here, even the View of a header or footer.
    if (doc.IsReadOnly())
        return false;
    switch (link.Kind) {
    case TSectionLinkKind::BreakMenu: {
        // The break before a section ends the text of the section in front of it, and the first
        // section has none. The break after is carried by the section itself.
        TSection* carrier = link.First ? SectionBefore(doc, section) : &section;
        if (!carrier)
            return false;
        if (doc.EditedHeaderFooter)
            LeaveHeaderFooter(doc);
        // The break kind belongs to the section after the break; its mark ends the carrier's text.
        const TPar* last = doc.ParAt(carrier->LastPar);
        // The menu acts on the break at the caret, so the caret must stand on the mark before it
        // opens. With a CharCount of 12 the caret goes to offset 11, and an empty paragraph gives
        // 0 rather than -1.
        MoveCaret(doc, { carrier->LastPar, last ? std::max(0, last->CharCount - 1) : 0 }, mcDropSelection);
        ui.PopBreakMenu();
        break;
    }
    case TSectionLinkKind::Columns:
        RunForSectionAlone(doc, section, cmColumns);
        break;
    case TSectionLinkKind::PageSettings:
        // The dialog's page is chosen through a shared setting that has to be made before the
        // command runs. It goes back to pspLast afterwards, so that this choice does not stick.
        SetPageSettingsPart(link.Index);
        RunForSectionAlone(doc, section, cmPageSettings);
        SetPageSettingsPart(pspLast);
        break;
    case TSectionLinkKind::PageNumbering:
        RunForSectionAlone(doc, section, cmPageNumberingFormat);
        break;
    case TSectionLinkKind::PageFlag:
        ToggleSectionPageFlag(doc, section, link.Index);
        break;
    case TSectionLinkKind::NoteSeparator:
        // The separators belong to the document, so the section plays no part.
        ToggleNoteSeparator(doc, link.First);
        break;
    case TSectionLinkKind::NoteOptions:
        CaretIntoSection(doc, section);
        // The last argument is true for endnotes, the reverse of First, which marks footnotes.
        RunSectionNoteDialog(doc, ui.NoteDialogs(), section, !link.First);
        break;
    case TSectionLinkKind::HeaderFooter:
        // How the link ended is not passed on: a declined question also counts as run and
        // refreshes the panel.
        TSectionSlotLink(doc, section, link.Index, link.SlotAction).Run(ui);
        break;
    default:
        return false;
    }
    RequestBarRefresh();
    ui.Refresh();
    // A document can be without a form, and then there is no window to activate.
    if (doc.Form)
        doc.Form->Activate();
    return true;
}

} // namespace vel
