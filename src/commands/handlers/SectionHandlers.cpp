/*
 * Runs the page and section commands against the command manager's target document, which each
 * handler looks up again when it runs. The dialog commands share one path: they copy the current
 * values, let a dialog edit the copy, and on OK hand the result to the editing code, so Cancel
 * leaves the document as it was. Page settings, columns and page numbers start from the section of
 * the first selected paragraph, or of the caret's when nothing is selected. Two file-level
 * variables, set through the public setters, carry state between calls; one of them narrows where
 * the page and column dialogs apply.
 */
#include "commands/handlers/SectionHandlers.h"

#include "commands/handlers/TemplateDefaults.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/Zoom.h"
#include "document/pages/ColumnGeometry.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/pages/SectionFormat.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/insert/InsertCommands.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"

#include <cstring>

namespace vel {

namespace {

// The paragraph whose section a command works on: the first selected one, or the caret's.
int32_t SectionPar(TDoc& doc)
{
    return HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
}

// Stays in force until it is set back, so a caller that turns it on for one command must turn it
// off afterwards. ApplyToChoices reads it for the dialogs; ChangePageOrientation does not look at
// it.
bool gThisSectionOnly = false;
// The commands below only store this and hand it back through PageSettingsPart; none of them
// resets it after a dialog closes.
int gPageSettingsPart = pspLast;

// Builds the "Apply to" list for a dialog. `preferred` is a bit mask with one bit for each at...
// value, so a caller that passes the bits of atWholeDocument and atThisSection names those two.
TApplyToChoices ApplyToChoices(TDoc& doc, uint32_t preferred)
{
    TApplyToChoices choices;
    // This returns before FillApplyToChoices, so neither the selection nor `preferred` has a say
    // while the flag is on.
    if (gThisSectionOnly) {
        choices.Items = { { "This section", atThisSection } };
        choices.Chosen = atThisSection;
        return choices;
    }
    choices.Chosen = FillApplyToChoices(doc, &choices.Items, preferred);
    // A negative answer means no choice was picked; the whole document takes its place because
    // Chosen goes on to ApplySectionFormat as the target.
    if (choices.Chosen < 0)
        choices.Chosen = atWholeDocument;
    return choices;
}

void PageSettingsCommand(TDoc& doc, ISectionDialogs& dialogs)
{
    const TSection* section = PageSectionOfPar(doc, SectionPar(doc));
    if (!section)
        return;
    // A copy, so the dialog can write into it freely without touching the section.
    TPageParams setup = section->PageSetup;
    TApplyToChoices applyTo
        = ApplyToChoices(doc, (1u << atWholeDocument) | (1u << atThisSection) | (1u << atSelectedSections));
    // One filled slot among the six of any section is enough to make this true, even when that
    // section is not the one being edited.
    bool hasHeaders = false;
    for (const TSection* s : doc.SectionsByIndex)
        for (const TField* slot :
            { s->EvenHeader, s->Header, s->EvenFooter, s->Footer, s->FirstHeader, s->FirstFooter })
            hasHeaders = hasHeaders || slot != nullptr;
    std::optional<TPageParams> asDefault;
    const bool ok = dialogs.PageSettings(setup, applyTo, hasHeaders, asDefault);
    // This comes before the test of `ok` because a default confirmed inside the dialog counts even
    // when the dialog itself is then cancelled.
    if (asDefault)
        WriteDefaultPageSetup(*asDefault);
    if (!ok)
        return;
    TPageParams change = PageSetupChange(setup);
    ApplySectionFormat(doc, applyTo.Chosen, nullptr, sfkPageSetup, &change);
}

void ColumnsCommand(TDoc& doc, ISectionDialogs& dialogs)
{
    // The ranges are brought up to date first, since SectionOfPar finds the section by paragraph
    // and edits may have moved the section borders.
    UpdateSectionRanges(doc);
    const TSection* section = SectionOfPar(doc, SectionPar(doc));
    if (!section)
        return;
    TSectionFormat format = section->SectionFormat;
    TApplyToChoices applyTo = ApplyToChoices(doc,
        (1u << atWholeDocument) | (1u << atThisSection) | (1u << atSelectedSections)
            | (1u << atSelectedText));
    // `page` and `format` are copies taken before the view switch below, so nothing after the
    // dialog depends on `section` any more.
    const TPageParams page = section->PageSetup;
    if (!dialogs.Columns(format, page, applyTo))
        return;
    // Columns are seen on pages: a draft view shows the document as its pages lay it out.
    if (doc.ViewMode != TViewMode::PrintLayout)
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(cmPrintLayoutView);
    // Individual widths fill the text width, whatever was typed.
    FitColumnWidths(format, page);
    // Only the column fields are filled in. The others keep what UnsetSectionFormatChange gave
    // them, so this section's other settings are not passed on to the rest when the change goes to
    // several sections.
    TSectionFormat change = UnsetSectionFormatChange();
    change.ColumnCount = format.ColumnCount;
    change.EvenlySpaced = format.EvenlySpaced;
    change.Spacing = format.Spacing;
    change.LineBetween = format.LineBetween;
    std::memcpy(change.Columns, format.Columns, sizeof change.Columns);
    ApplySectionFormat(doc, applyTo.Chosen, nullptr, sfkSectionFormat, &change);
}

void PageNumberFormatCommand(TDoc& doc, ISectionDialogs& dialogs)
{
    UpdateSectionRanges(doc);
    const TSection* section = SectionOfPar(doc, SectionPar(doc));
    if (!section)
        return;
    TPageNumbers numbers;
    numbers.Format = section->PageNumberFormat;
    numbers.Start = section->UsablePageNumberStart();
    // Kept for comparison: OK with the same format and start runs no command, and so adds no undo
    // step.
    const TPageNumbers before = numbers;
    if (!dialogs.PageNumberFormat(numbers))
        return;
    if (numbers.Format != before.Format || numbers.Start != before.Start)
        ExecuteCommand<dcSetPageNumbers>(doc, { .Numbers = &numbers });
}

void DocPropertiesCommand(TDoc& doc, ISectionDialogs& dialogs)
{
    TDocProperties props = doc.Properties;
    // The command gets a pointer to the local copy, which lives only until this function returns.
    // Unlike page numbers, OK runs the command even when nothing was changed.
    if (dialogs.DocProperties(props))
        ExecuteCommand<dcSetDocProps>(doc, { .Props = &props });
}

} // namespace

void SetThisSectionOnly(bool on)
{
    gThisSectionOnly = on;
}

bool ThisSectionOnly()
{
    return gThisSectionOnly;
}

void SetPageSettingsPart(int part)
{
    gPageSettingsPart = part;
}

int PageSettingsPart()
{
    return gPageSettingsPart;
}

bool ChangePageOrientation(TDoc& doc)
{
    const TSection* section = PageSectionOfPar(doc, SectionPar(doc));
    if (!section)
        return false;
    // A page wider than high counts as landscape even when the file did not say so.
    const TPageParams& page = section->PageSetup;
    // For example, a page 11 wide and 8.5 high with bit 0 of PageFlag clear counts as landscape,
    // so the command turns it to portrait instead of marking it landscape.
    const bool landscape = (page.PageFlag & 1) != 0 || page.PageWidth > page.PageHeight;
    TPageParams change = UnsetPageParams();
    // Only bit 0 is switched; the other bits are carried over from the starting section, because
    // PageFlag is replaced as one value.
    change.PageFlag = uint8_t(landscape ? page.PageFlag & ~1 : page.PageFlag | 1);
    const int applyTo = FillApplyToChoices(
        doc, nullptr, (1u << atWholeDocument) | (1u << atThisSection) | (1u << atSelectedSections));
    return ApplySectionFormat(doc, applyTo < 0 ? atWholeDocument : applyTo, nullptr, sfkPageSetup, &change);
}

void RegisterSectionHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Sections);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmChangePageOrientation, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            ChangePageOrientation(*doc);
    });
    // One handler serves the whole run of ids, and the offset from the first id is the break kind:
    // cmSectionBreakContinuous + 2 gives Kind 2. The ids must therefore stay consecutive and in
    // the order of the kinds.
    commands.RegisterHandler(cmSectionBreakContinuous, cmSectionBreakContinuous + 3, [manager](int id) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        ExecuteCommand<dcChangeSectionBreak>(
            *doc, { .Par = doc->Caret.Par, .Kind = uint8_t(id - cmSectionBreakContinuous) });
        // The section whose break changed becomes the one the Sections panel shows.
        UpdateSectionRanges(*doc);
        // Looked up after the command, not before, because changing a break can alter which
        // section the caret's paragraph belongs to.
        if (TSection* section = SectionOfPar(*doc, doc->Caret.Par))
            SetHighlightedSection(*doc, section);
        manager->MarkStatesForRefresh();
    });
}

void RegisterSectionDialogHandlers(TCommandManager& commands, ISectionDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::SectionDialogs);
    TCommandManager* manager = &commands;
    ISectionDialogs* shown = &dialogs;
    commands.RegisterHandler(cmPageSettings, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            PageSettingsCommand(*doc, *shown);
    });
    commands.RegisterHandler(cmColumns, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            ColumnsCommand(*doc, *shown);
    });
    commands.RegisterHandler(cmPageNumberingFormat, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            PageNumberFormatCommand(*doc, *shown);
    });
    commands.RegisterHandler(cmDocumentProperties, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            DocPropertiesCommand(*doc, *shown);
    });
}

} // namespace vel
