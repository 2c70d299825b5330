/*
 * Carries out the character and paragraph formatting commands on the target document or, while the
 * Format Brush is on, on the brush's stored format. A handler typically reads the current format,
 * fills a record in which unset slots mean "leave alone", and passes it to ApplyCharChange or
 * ApplyParChange. Those two either replace the brush's format or strip what the text already has
 * and run a document command. The tool mode and the brush format in the command manager are the
 * state the handlers share. Commands that step or scale existing values, tabs and drop caps go to
 * the document directly.
 */
#include "commands/handlers/FormatHandlers.h"

#include "commands/enabling/Enabling.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/TemplateDefaults.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/FormatTabsStep.h"
#include "editing/marks/DropCaps.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/events/ProgramEvents.h"
#include "services/formatrecords/CopiedFormats.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vel {

namespace {

constexpr int kUnderlineEvent = 4240;
// The spacing and offset steps: a tenth of a point of spacing each way, a half-point of offset.
constexpr int32_t kSpacingStep = 2;
// Offset counts in half-points while spacing counts in twentieths of a point, which is why a step
// of 1 here moves further than the spacing step of 2.
constexpr int32_t kOffsetStep = 1;
// Add/remove first-line indent and spacing: half an inch, twelve points.
constexpr int32_t kFirstLineIndent = 720;
// Both amounts are in twentieths of a point: 240 / 20 is 12 points, and 720 / 20 is 36 points,
// half an inch.
constexpr int32_t kToggledSpace = 240;
// Line spacing in 240ths of a line.
constexpr int32_t kSingleSpacing = 240;
constexpr int32_t kOneAndHalfSpacing = 360;
constexpr int32_t kDoubleSpacing = 480;

// The underline kind of each underline command.
constexpr std::array<std::pair<int, int32_t>, 10> kUnderlineKinds
    = { { { cmUnderline, 1 }, { cmWordUnderline, 2 }, { cmDoubleUnderline, 3 }, { cmDottedUnderline, 4 },
        { cmDashUnderline, 7 }, { cmDashDotUnderline, 9 }, { cmWaveUnderline, 11 },
        { cmLongDashUnderline, 39 }, { cmDoubleWaveUnderline, 43 }, { cmHeavyWaveUnderline, 27 } } };

// The paragraph toggles 9270-9274 and the property each switches.
constexpr std::array<std::pair<int, int>, 5> kParToggles = { { { cmKeepWithNextParagraph, ppKeepWithNext },
    { cmKeepParagraphLinesTogether, ppKeepTogether }, { cmPageBreakBeforeParagraph, ppPageBreakBefore },
    { cmWidowOrphanControl, ppWidowControl }, { cmDontAddSpaceBetweenSameStyle, ppContextualSpacing } } };

// The clipboard record is an array of raw slots and TCharFormat the typed view of the same bytes.
// The copy is byte for byte, so the two layouts must stay the same size; the assertion stops the
// build when one of them grows alone.
TCharFormat ToCharFormat(const std::array<uint32_t, kCharFormatSlots>& slots)
{
    TCharFormat format;
    static_assert(sizeof(format) == sizeof(slots));
    std::memcpy(&format, slots.data(), sizeof(format));
    return format;
}

std::array<uint32_t, kCharFormatSlots> ToSlots(const TCharFormat& format)
{
    std::array<uint32_t, kCharFormatSlots> slots {};
    std::memcpy(slots.data(), &format, sizeof(format));
    return slots;
}

TParFormat ToParFormat(const std::array<uint8_t, kParFormatSize>& record)
{
    TParFormat format;
    static_assert(sizeof(format) == kParFormatSize);
    std::memcpy(&format, record.data(), sizeof(format));
    return format;
}

// The start record of a command: all unset, or in Format Brush mode a copy of the brush's format.
TCharFormat StartCharRecord(const TCommandManager& commands, int id)
{
    // ApplyCharChange replaces the brush's whole format in this mode. Starting from a copy keeps
    // the properties the brush already holds; starting from an unset record would wipe them.
    if (InFormatBrushMode(commands, id))
        return commands.formatBrush.charFormat;
    TCharFormat record;
    ClearCharFormat(record);
    return record;
}

TParFormat StartParRecord(const TCommandManager& commands, int id)
{
    if (InFormatBrushMode(commands, id))
        return commands.formatBrush.parFormat;
    return UnsetParFormat();
}

void UnderlineKind(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    int32_t kind = 1;
    for (const auto& [command, value] : kUnderlineKinds)
        if (command == id)
            kind = value;
    // For a mixed selection this is kUnset32, which is no kind to compare with, so the command
    // then sets its own kind throughout. Otherwise the same kind again removes the underline:
    // current 3 with Double underline gives 0, current 1 gives 3.
    const int32_t current = CurrentCharFormat(commands, *doc, id)[csUnderline];
    TCharFormat record = StartCharRecord(commands, id);
    if (current == kUnset32)
        record[csUnderline] = kind;
    else
        record[csUnderline] = current == kind ? 0 : kind;
    // In the brush, 0 would mean "remove underlining from the text painted". Switching the kind
    // off there should only take underlining out of the brush, so the slot goes back to unset.
    if (InFormatBrushMode(commands, id) && record[csUnderline] == 0)
        record[csUnderline] = kUnset32;
    ApplyCharChange(commands, *doc, id, record);
    PlayEventSound(kUnderlineEvent);
}

// Copy font format (12020) and Copy paragraph format (9020).
void CopyFormat(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    if (id == cmCopyFontFormat) {
        StoreCopiedCharFormat(ToSlots(CurrentCharFormat(commands, *doc, id)));
        return;
    }
    const TParFormat format = CurrentParFormat(commands, *doc, id);
    std::array<uint8_t, kParFormatSize> bytes {};
    std::memcpy(bytes.data(), &format, sizeof(format));
    std::u16string styleName;
    // The format holds the style as an index into this document's style list, so the name is
    // stored beside the record. The name stays empty when the style is mixed or the index does not
    // fit the list.
    const int32_t style = format.Get(ppStyle);
    if (doc->Styles && style != kUnset32 && doc->Styles->IsValidIndex(style))
        styleName = doc->Styles->At(style)->Name;
    StoreCopiedParFormat(bytes, styleName);
}

// Paste font format (12040) and Paste paragraph format (9040): the copied record becomes the change.
void PasteFormat(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // With nothing copied, the optional is empty and the command does nothing. Otherwise the
    // copied record takes the ordinary path, so properties the text already has are dropped before
    // the document command runs.
    if (id == cmPasteFontFormat) {
        if (const auto copied = CopiedCharFormat())
            ApplyCharChange(commands, *doc, id, ToCharFormat(*copied));
        return;
    }
    if (const auto copied = CopiedParFormat())
        ApplyParChange(commands, *doc, id, ToParFormat(copied->record));
}

// Compress text, Expand text, Offset up, Offset down: a step of each run's own value.
void StepCharAttribute(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // The change is relative and is given to the document as a signed step, so runs with different
    // values keep their differences. No current format is read and the brush plays no part. The
    // default branch serves Offset down.
    switch (id) {
    case cmCompressText:
        ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csSpacing, .Change = -kSpacingStep });
        break;
    case cmExpandText:
        ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csSpacing, .Change = kSpacingStep });
        break;
    case cmOffsetUp:
        ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csVertOffset, .Change = kOffsetStep });
        break;
    default:
        ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csVertOffset, .Change = -kOffsetStep });
        break;
    }
}

// Highlight (12500) and Font color (12520): the colour of the settings, or automatic where the
// selection already has it.
void ApplyColour(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const bool highlight = id == cmApplyHighlight;
    const int slot = highlight ? csHighlight : csColor;
    const TGeneralOptions& general = GetConfigMan().General();
    const int32_t colour = highlight ? general.hiliteCol : general.fontCol;
    TCharFormat record = StartCharRecord(commands, id);
    const int32_t current = CurrentCharFormat(commands, *doc, id)[slot];
    // The colour toggles only over a selection: if all of it already has the settings' colour it
    // becomes automatic. At a caret the colour is put on even when typing already uses it. A mixed
    // selection reads as unset, differs from the colour and so gets it everywhere.
    record[slot] = HasSelection(*doc) && current == colour ? kAutoColor : colour;
    ApplyCharChange(commands, *doc, id, record, highlight ? kFormatEmptiesSelection : 0);
}

// The Highlight (704) and Font color (705) tools: with a selection the colour goes on at once;
// without one the tool stays on for the next selection. While the Format Brush is on they take the
// colour out of the brush instead.
void ColourTool(TCommandManager& commands, int id)
{
    const bool highlight = id == cmHighlight;
    // The brush test comes first because the brush is itself a tool mode; going on would replace
    // it with the colour tool and end the brush. The refresh is asked for by hand since no
    // document command runs here.
    if (commands.toolMode == tmFormatBrush) {
        commands.formatBrush.charFormat[highlight ? csHighlight : csColor] = kUnset32;
        commands.MarkStatesForRefresh();
        return;
    }
    const TToolMode tool = highlight ? tmHighlight : tmFontColor;
    // Choosing the tool that is already on turns it off, whatever is selected.
    if (commands.toolMode == tool) {
        commands.toolMode = tmNone;
        return;
    }
    TDoc* doc = commands.GetTargetDoc();
    if (doc && HasSelection(*doc)) {
        // The mode is cleared before the colour command runs, so another colour tool left on does
        // not stay active after the selection has been coloured.
        commands.toolMode = tmNone;
        commands.Execute(highlight ? cmApplyHighlight : cmApplyFontColor);
        return;
    }
    commands.toolMode = tool;
}

// 9170 and 9240-9246: a property set to its usual amount, or back to 0 when it has it.
void ToggleParAmount(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const TParFormat current = CurrentParFormat(commands, *doc, id);
    TParFormat record = StartParRecord(commands, id);
    // An exact match is needed to switch off: spacing of 120 first becomes 240, and the next use
    // makes it 0. A mixed value is not equal to the amount either, so it too becomes the amount.
    auto toggle
        = [&](int prop, int32_t amount) { record.Set(prop, current.Get(prop) == amount ? 0 : amount); };
    switch (id) {
    case cmAddRemoveFirstLineIndent: {
        const int32_t first = current.Get(ppFirstIndent);
        // Mixed, zero and negative (hanging) indents all become 720; an indent of 1 or more goes
        // back to 0, even if it is not the usual amount.
        record.Set(ppFirstIndent, first == kUnset32 || first < 1 ? kFirstLineIndent : 0);
        break;
    }
    case cmAddRemoveSpacingBeforeParagraph:
        toggle(ppSpaceBefore, kToggledSpace);
        break;
    case cmAddRemoveSpacingAfterParagraph:
        toggle(ppSpaceAfter, kToggledSpace);
        break;
    default: {
        // Spacing counts as on only when both sides have the usual amount. With 240 before and 0
        // after, the command evens them up to 240 and 240, and only the next use removes both.
        const bool both
            = current.Get(ppSpaceBefore) == kToggledSpace && current.Get(ppSpaceAfter) == kToggledSpace;
        record.Set(ppSpaceBefore, both ? 0 : kToggledSpace);
        record.Set(ppSpaceAfter, both ? 0 : kToggledSpace);
        break;
    }
    }
    ApplyParChange(commands, *doc, id, record);
}

// Single, 1.5 and double line spacing.
void LineSpacing(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const int32_t spacing = id == cmSingleLineSpacing ? kSingleSpacing
        : id == cmLineSpacing1_5                      ? kOneAndHalfSpacing
                                                      : kDoubleSpacing;
    TParFormat record = StartParRecord(commands, id);
    // The record is a copy of the brush's format here, so this asks whether the brush already
    // carries the same spacing; repeating the command then takes it out. Spacing and rule are set
    // and unset together, because 360 means one and a half lines only under rule 1.
    if (InFormatBrushMode(commands, id) && record.Get(ppLineSpacing) == spacing
        && record.Get(ppLineRule) == 1) {
        record.Set(ppLineSpacing, kUnset32);
        record.Set(ppLineRule, kUnset32);
    } else {
        record.Set(ppLineSpacing, spacing);
        record.Set(ppLineRule, 1);
    }
    ApplyParChange(commands, *doc, id, record);
}

// Keep with next, Keep lines together, Page break before, Widow/Orphan control, no space between
// paragraphs of the same style: a mixed value becomes 1, else the value is inverted.
void ToggleParFlag(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    int prop = ppKeepWithNext;
    for (const auto& [command, property] : kParToggles)
        if (command == id)
            prop = property;
    const int32_t current = CurrentParFormat(commands, *doc, id).Get(prop);
    TParFormat record = StartParRecord(commands, id);
    // Only the lowest bit counts, so 1 gives 0 and 0 gives 1. In the brush a resulting 0 becomes
    // unset below: the flag leaves the brush instead of being painted as "off".
    int32_t value = current == kUnset32 ? 1 : (current & 1) ^ 1;
    if (InFormatBrushMode(commands, id) && value == 0)
        value = kUnset32;
    record.Set(prop, value);
    ApplyParChange(commands, *doc, id, record);
}

void FontFormatCommand(TCommandManager& commands, IFormatDialogs& dialogs, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const bool brush = InFormatBrushMode(commands, id);
    // The dialog edits the full current format in place. Nothing needs to track which fields the
    // user touched, because ApplyCharChange compares the answer with the current format and keeps
    // only the differences. The language is unset first so that the dialog neither shows nor
    // returns one.
    TCharFormat record = CurrentCharFormat(commands, *doc, id);
    record[csLanguage] = kUnset32;
    std::optional<TCharFormat> asDefault;
    const bool ok = dialogs.FontFormat(
        record, brush ? ffoAllowUnset : 0, brush ? kFontDialogBrushHelp : kFontDialogHelp, asDefault);
    // Handled before the test of `ok`: making a format the default is a separate choice in the
    // dialog and holds even when the dialog is then cancelled.
    if (asDefault)
        WriteDefaultFont(*asDefault);
    if (!ok)
        return;
    ApplyCharChange(commands, *doc, id, record);
}

void ParFormatCommand(TCommandManager& commands, IFormatDialogs& dialogs, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const bool brush = InFormatBrushMode(commands, id);
    TParFormat record = CurrentParFormat(commands, *doc, id);
    // The outline level is withheld both for the brush and for a selection with a heading style.
    // Only the brush also allows properties to be left unset.
    uint8_t options = 0;
    if (brush)
        options = pfoAllowUnset | pfoNoOutline;
    else if (SelectionHasHeadingStyle(*doc))
        options = pfoNoOutline;
    std::optional<TParFormat> asDefault;
    const bool ok
        = dialogs.ParFormat(record, options, brush ? kParDialogBrushHelp : kParDialogHelp, asDefault);
    if (asDefault)
        WriteDefaultParagraph(*asDefault);
    if (!ok)
        return;
    ApplyParChange(commands, *doc, id, record);
}

void TabsCommand(TCommandManager& commands, IFormatDialogs& dialogs, int32_t index)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    int32_t tabs = CurrentParFormat(commands, *doc, cmTabsAt).Get(ppTabs);
    // The dialog needs a real tab set, so an unset value opens as 0. The old value is taken after
    // this replacement; otherwise an untouched dialog would look like a change and the mixed tabs
    // would be overwritten.
    if (tabs == kUnset32)
        tabs = 0;
    int32_t width = doc->DefaultTabWidth;
    const int32_t oldTabs = tabs;
    const int32_t oldWidth = width;
    if (!dialogs.Tabs(width, tabs, index))
        return;
    if (tabs == oldTabs && width == oldWidth)
        return;
    // Each value the user left alone goes as kUnset32, so changing only the default width does not
    // also set the tab positions, and the other way round.
    ExecuteCommand<dcFormatTabs>(*doc,
        { .DefaultTabWidth = width == oldWidth ? kUnset32 : width,
            .TabIndex = tabs == oldTabs ? kUnset32 : tabs });
}

void BordersCommand(TCommandManager& commands, IFormatDialogs& dialogs, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const TParFormat current = CurrentParFormat(commands, *doc, id);
    int32_t borders = current.Get(ppBorders);
    int32_t shading = current.Get(ppShading);
    if (!dialogs.Borders(borders, shading, InFormatBrushMode(commands, id)))
        return;
    // Only borders and shading are put in, over an unset record or the brush's copy. The current
    // format served just to fill the dialog, so no other paragraph property travels along.
    TParFormat record = StartParRecord(commands, id);
    record.Set(ppBorders, borders);
    record.Set(ppShading, shading);
    ApplyParChange(commands, *doc, id, record);
}

void ScaleFontCommand(TCommandManager& commands, IFormatDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    int32_t percent = 100;
    if (!dialogs.ScaleFont(percent))
        return;
    // A size change above the listed-size step scales each run's size to (change - 2000) percent.
    ExecuteCommand<dcAdjustCharAttr>(*doc, { .Slot = csSize, .Change = kNextListedSizeUp + percent });
}

// The drop cap marks of the paragraphs the selection (or the caret) touches.
std::vector<TField*> SelectedDropCaps(TDoc& doc)
{
    std::vector<TField*> marks;
    const TFragmentPtr selection = GetSelectionOrParFragment(doc);
    for (int32_t i = 0; selection && i < selection->Count(); ++i) {
        const TTextRange& range = selection->GetRange(i);
        for (int32_t par = range.Start.Par; par <= range.End.Par; ++par)
            if (TField* mark = DropCapOfPar(doc, par))
                if (std::find(marks.begin(), marks.end(), mark) == marks.end())
                    marks.push_back(mark);
    }
    return marks;
}

// Insert drop cap: the settings remembered last time; Drop cap format: what the selected drop caps
// have in common. Position none takes the drop caps away.
void DropCapCommand(TCommandManager& commands, IFormatDialogs& dialogs, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    TGeneralOptions& general = GetConfigMan().General();
    TDropCapRecord record;
    std::u16string font;
    std::vector<TField*> marks;
    if (id == cmInsertDropCap) {
        record.Position = general.dropCapProps[0];
        record.Lines = general.dropCapProps[1];
        // The distance is kept as two bytes, low byte first: 44 and 1 give 44 + 256 = 300. The
        // cast to 16 bits restores the sign, so 254 and 255 give -2.
        record.Distance = int16_t(general.dropCapProps[2] | (general.dropCapProps[3] << 8));
        font = general.dropCapFont;
    } else {
        marks = SelectedDropCaps(*doc);
        if (marks.empty())
            return;
        record = DropCapRecordOf(*marks.front());
        for (const TField* mark : marks) {
            const TDropCapRecord other = DropCapRecordOf(*mark);
            if (other.Position != record.Position)
                record.Position = kUnset8;
            if (other.Lines != record.Lines)
                record.Lines = kUnset8;
            if (other.Distance != record.Distance)
                record.Distance = kUnset16;
        }
    }
    if (!dialogs.DropCap(record, font))
        return;
    // Only Insert remembers its answers, and does so before the position is looked at, so choosing
    // none is remembered too. An unset distance is not stored, which keeps the last real one.
    if (id == cmInsertDropCap) {
        general.dropCapProps[0] = record.Position;
        general.dropCapProps[1] = record.Lines;
        if (record.Distance != kUnset16) {
            general.dropCapProps[2] = uint8_t(record.Distance & 0xFF);
            general.dropCapProps[3] = uint8_t((record.Distance >> 8) & 0xFF);
        }
        general.dropCapFont = font;
    }
    if (record.Position == 0) {
        ExecuteCommand<dcFormatDropCaps>(*doc, {});
        return;
    }
    // Insert passes no marks, while Drop cap format passes the ones collected above. A font left
    // empty goes as a null pointer rather than as an empty name.
    ExecuteCommand<dcFormatDropCaps>(*doc,
        { .Marks = marks.empty() ? nullptr : &marks,
            .DropCap = &record,
            .Font = font.empty() ? nullptr : &font });
}

} // namespace

// Both halves matter: with the brush on, a command that is not a brush command still works on the
// document.
bool InFormatBrushMode(const TCommandManager& commands, int id)
{
    return commands.toolMode == tmFormatBrush && IsFormatBrushCommand(id);
}

// The format a command compares with and toggles against. ApplyCharChange reads it again through
// the same function, so a handler's decision and the later stripping of equal properties rest on
// the same source.
TCharFormat CurrentCharFormat(TCommandManager& commands, TDoc& doc, int id)
{
    if (InFormatBrushMode(commands, id))
        return commands.formatBrush.charFormat;
    if (HasSelection(doc))
        return cmdq::SelectionCharFormat(doc);
    // At a caret, what typing would give: a Bold pressed just before counts.
    return EditState(doc).TypingFormat;
}

TParFormat CurrentParFormat(TCommandManager& commands, TDoc& doc, int id)
{
    if (InFormatBrushMode(commands, id))
        return commands.formatBrush.parFormat;
    return cmdq::SelectionParFormat(doc);
}

// In brush mode the record replaces the stored format as a whole, so callers must pass a complete
// one: a copy from StartCharRecord, an edited current format or a pasted record. Otherwise it is
// cut down to what differs from the current format, and nothing runs if nothing is left.
void ApplyCharChange(TCommandManager& commands, TDoc& doc, int id, TCharFormat record, uint8_t flag)
{
    if (InFormatBrushMode(commands, id)) {
        commands.formatBrush.charFormat = record;
        commands.MarkStatesForRefresh();
        return;
    }
    RemoveEqualCharProps(record, CurrentCharFormat(commands, doc, id));
    // The language belongs to the text, not to how it looks: styles and palette formats keep theirs.
    record[csLanguage] = kUnset32;
    // Tested after the language is unset, so a record that differs from the text only in language
    // runs no command.
    if (IsCharFormatEmpty(record))
        return;
    ExecuteCommand<dcFormatCharacters>(doc, { .Format = &record, .Flags = flag });
}

// The paragraph counterpart of ApplyCharChange, with the same two ways. Because equal properties
// are removed first, choosing single spacing for paragraphs that already have it runs no command.
void ApplyParChange(TCommandManager& commands, TDoc& doc, int id, TParFormat record)
{
    if (InFormatBrushMode(commands, id)) {
        commands.formatBrush.parFormat = record;
        commands.MarkStatesForRefresh();
        return;
    }
    RemoveEqualParProps(record, CurrentParFormat(commands, doc, id));
    if (IsParFormatEmpty(record))
        return;
    ExecuteCommand<dcFormatParagraphs>(doc, { .Format = &record });
}

// Reads a size in points and rounds to the nearest half-point: "10.5" gives 21, and "10.3" gives
// 20.6, rounded to 21. Text that starts with no number, or whose number overflows a double, makes
// stod throw and ends as 0, which FontSizeCommand's lower limit turns away.
int32_t FontSizeHalfPointsOfText(const std::u16string& points)
{
    double value = 0;
    try {
        value = std::stod(std::string(points.begin(), points.end()));
    } catch (const std::exception&) {
        return 0;
    }
    // Far beyond any size (or not a number at all): no size, rather than a conversion out of range.
    if (!(value > 0 && value < 100000))
        return 0;
    return int32_t(value * 2 + 0.5);
}

namespace {

// Font (212100) with a font name, from the toolbar's font box and the font hot keys.
void FontNameCommand(TCommandManager& commands, int id, const std::u16string& name)
{
    TDoc* doc = commands.GetTargetDoc();
    TFontManager* fonts = FontManager();
    if (!doc || name.empty() || !fonts)
        return;
    TCharFormat record = StartCharRecord(commands, id);
    // The format stores a font by handle, not by name, so the name is looked up in the font
    // manager first and added there if it is new.
    record.SetFont(fonts->FindOrAddFont(name, kDefaultCharSet).Handle);
    ApplyCharChange(commands, *doc, id, record, 0);
}

// Font size (212200) in half-points.
void FontSizeCommand(TCommandManager& commands, int id, int32_t halfPoints)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // The limits are 1 to 1000 points, counted in half-points; a size outside them is ignored, not
    // clamped.
    if (halfPoints < 2 || halfPoints > 2000)
        return;
    TCharFormat record = StartCharRecord(commands, id);
    record[csSize] = halfPoints;
    ApplyCharChange(commands, *doc, id, record, 0);
}

// Font colour (212300), underline kind (212400) and underline colour (212500): a 32-bit value from
// the colour and underline drop-downs; -1 leaves the attribute as it is (and takes it off the brush).
void CharSlotCommand(TCommandManager& commands, int id, int32_t value)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const int slot = id == cmFontColorValue ? csColor
        : id == cmUnderlineKindValue        ? csUnderline
                                            : csUnderlineColor;
    TCharFormat record = StartCharRecord(commands, id);
    // Outside brush mode -1 leaves the record wholly unset, so ApplyCharChange finds it empty and
    // the text is untouched. In brush mode the same unset slot overwrites the brush's value and so
    // removes it.
    record[slot] = value == -1 ? kUnset32 : value;
    ApplyCharChange(commands, *doc, id, record, 0);
}

void RegisterFontArgHandlers(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    commands.RegisterArgHandler<cmFont>(
        [manager](int id, const std::u16string& name) { FontNameCommand(*manager, id, name); });
    commands.RegisterArgHandler<cmFontSize>(
        [manager](int id, int32_t halfPoints) { FontSizeCommand(*manager, id, halfPoints); });
    // One lambda serves three commands; CharSlotCommand tells them apart by the id passed in at
    // run time.
    auto charSlot = [manager](int id, int32_t value) { CharSlotCommand(*manager, id, value); };
    commands.RegisterArgHandler<cmFontColorValue>(charSlot);
    commands.RegisterArgHandler<cmUnderlineKindValue>(charSlot);
    commands.RegisterArgHandler<cmUnderlineColorValue>(charSlot);
}

} // namespace

void RegisterFormatHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Format);
    TCommandManager* manager = &commands;
    RegisterFontArgHandlers(commands);
    // The table also holds cmUnderline so that UnderlineKind knows its value, but no handler for
    // that id is registered here.
    for (const auto& [id, kind] : kUnderlineKinds)
        if (id != cmUnderline)
            commands.RegisterHandler(id, [manager](int id) { UnderlineKind(*manager, id); });
    for (const int id : { int(cmCopyFontFormat), int(cmCopyParagraphFormat) })
        commands.RegisterHandler(id, [manager](int id) { CopyFormat(*manager, id); });
    for (const int id : { int(cmPasteFontFormat), int(cmPasteParagraphFormat) })
        commands.RegisterHandler(id, [manager](int id) { PasteFormat(*manager, id); });
    for (const int id : { cmCompressText, cmExpandText, cmOffsetUp, cmOffsetDown })
        commands.RegisterHandler(id, [manager](int id) { StepCharAttribute(*manager, id); });
    for (const int id : { int(cmApplyHighlight), int(cmApplyFontColor) })
        commands.RegisterHandler(id, [manager](int id) { ApplyColour(*manager, id); });
    for (const int id : { int(cmHighlight), int(cmFontColor) })
        commands.RegisterHandler(id, [manager](int id) { ColourTool(*manager, id); });
    for (const int id : { cmAddRemoveFirstLineIndent, cmAddRemoveSpacingBeforeParagraph,
             cmAddRemoveSpacingAfterParagraph, cmAddRemoveSpacingBeforeAfterParagraph })
        commands.RegisterHandler(id, [manager](int id) { ToggleParAmount(*manager, id); });
    for (const int id : { cmSingleLineSpacing, cmLineSpacing1_5, cmDoubleLineSpacing })
        commands.RegisterHandler(id, [manager](int id) { LineSpacing(*manager, id); });
    for (const auto& [id, prop] : kParToggles)
        commands.RegisterHandler(id, [manager](int id) { ToggleParFlag(*manager, id); });
    // Tabs is the same command as cmTabsAt with no position chosen. It only forwards, so it
    // depends on the cmTabsAt handler that RegisterFormatDialogHandlers installs.
    commands.RegisterHandler(cmTabs, [manager](int) { manager->ExecuteWithArg<cmTabsAt>(kNoTabPosition); });
}

void RegisterFormatDialogHandlers(TCommandManager& commands, IFormatDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::FormatDialogs);
    TCommandManager* manager = &commands;
    // The lambdas keep this pointer and use it whenever a command runs, so the dialogs must live
    // as long as the handlers registered here.
    IFormatDialogs* shown = &dialogs;
    commands.RegisterHandler(
        cmFontFormat, [manager, shown](int id) { FontFormatCommand(*manager, *shown, id); });
    commands.RegisterHandler(
        cmParagraphFormat, [manager, shown](int id) { ParFormatCommand(*manager, *shown, id); });
    commands.RegisterArgHandler<cmTabsAt>(
        [manager, shown](int, int32_t index) { TabsCommand(*manager, *shown, index); });
    commands.RegisterHandler(
        cmParagraphBordersShading, [manager, shown](int id) { BordersCommand(*manager, *shown, id); });
    commands.RegisterHandler(
        cmProportionalFontScaling, [manager, shown](int) { ScaleFontCommand(*manager, *shown); });
    for (const int id : { int(cmInsertDropCap), int(cmDropCapFormat) })
        commands.RegisterHandler(id, [manager, shown](int id) { DropCapCommand(*manager, *shown, id); });
    // Remove Drop Cap (15132) is the editing handlers' own.
}

} // namespace vel
