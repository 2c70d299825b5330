/*
 * Connects the format commands to their dialogs. Installation registers one shared adapter object
 * with the command manager, and each of its methods passes its record on to a dialog function and
 * returns that function's answer. The font and paragraph dialogs also depend on the target
 * document, which decides whether they can hand back a default format.
 */
#include "ui/editing/formatting/FormatDialogsUi.h"

#include "commands/manager/CommandManager.h"
#include "formats/filecommands/DocFileState.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/formatting/DropCapForm.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/HyperlinkForm.h"
#include "ui/editing/formatting/ParFormatForm.h"

namespace vel {

namespace {

// On a default template the Options dialog edits, OK itself sets the template's format.
bool OffersDefault(const TDoc* doc)
{
    // With no document, or none with a stored file state, the default is still offered; only a
    // document marked EditedAsDefaultTemplate withholds it.
    const TDocFileState* state = doc ? FindDocFileState(*doc) : nullptr;
    return !state || !state->EditedAsDefaultTemplate;
}

} // namespace

bool TQtFormatDialogs::FontFormat(
    TCharFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TCharFormat>& asDefault)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    // A null pointer in place of asDefault tells the dialog that no default is offered.
    return ShowFontFormatDialog(record, options, helpTopic, doc, OffersDefault(doc) ? &asDefault : nullptr);
}

bool TQtFormatDialogs::ParFormat(
    TParFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TParFormat>& asDefault)
{
    TCommandManager* commands = GetCommandManager();
    return ShowParFormatDialog(record, options, helpTopic,
        OffersDefault(commands ? commands->GetTargetDoc() : nullptr) ? &asDefault : nullptr);
}

bool TQtFormatDialogs::Tabs(int32_t& defaultTabWidth, int32_t& tabIndex, int32_t selectIndex)
{
    return ShowTabsDialog(defaultTabWidth, tabIndex, selectIndex);
}

bool TQtFormatDialogs::Borders(int32_t& borderSet, int32_t& shading, bool allowUnset)
{
    return ShowParBorderDialog(borderSet, shading, allowUnset);
}

bool TQtFormatDialogs::ScaleFont(int32_t& percent)
{
    return ShowScaleFontDialog(percent);
}

bool TQtFormatDialogs::DropCap(TDropCapRecord& record, std::u16string& fontName)
{
    return ShowDropCapDialog(record, fontName);
}

void InstallFormatCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    // The command manager has to exist before this call; without one nothing is registered, the
    // hyperlink commands included.
    if (!commands)
        return;
    // The dialogs keep no state of their own, so one set serves every main window of the run.
    static TQtFormatDialogs dialogs;
    RegisterFormatDialogHandlers(*commands, dialogs);
    InstallHyperlinkCommandUi();
}

} // namespace vel
