#include "document/interfaces/HeadlessServices.h"

#include "document/interfaces/ServiceRelays.h"

#include "document/fields/LocaleDates.h"
#include "services/EngineServices.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"

namespace vel {

bool THeadlessShell::IsDocOpen(const TDoc& /*doc*/) const
{
    return false;
}

TDoc* THeadlessShell::ActiveDoc() const
{
    return nullptr;
}

void THeadlessShell::ForgetActiveDoc(const TDoc& /*doc*/) { }

TDoc* THeadlessShell::FindOpenDoc(const std::filesystem::path& /*fileName*/) const
{
    return nullptr;
}

// The program has no templates folder yet, so no document is a template.
bool THeadlessShell::IsInTemplatesFolder(const std::filesystem::path& /*path*/) const
{
    return false;
}

void THeadlessShell::RequestUpdateBars() { }

void THeadlessShell::SetStateMarker(int /*marker*/) { }

bool THeadlessShell::ProgramEnding() const
{
    return false;
}

int32_t TConfigDocSettings::NewTextEncoding() const
{
    return GetConfigMan().LoadSave().txtEncoding;
}

std::u16string TConfigDocSettings::UserName() const
{
    return GetConfigMan().General().usrName;
}

// New documents are proposed in the current folder until the file dialogs remember one.
std::filesystem::path TConfigDocSettings::NewDocumentsFolder() const
{
    return {};
}

std::filesystem::path TConfigDocSettings::DefaultTableFileName() const
{
    return GetDefaultTableFileName();
}

bool TConfigDocSettings::ReadOnlyRefusalOff() const
{
    return false;
}

std::unique_ptr<IDocWindow> THeadlessWindows::CreateDocWindow(TDoc& /*doc*/)
{
    return std::make_unique<THeadlessDocWindow>();
}

void THeadlessCommands::MarkStatesForRefresh() { }

int THeadlessCommands::GetCommandState(int /*commandId*/)
{
    return 0;
}

void THeadlessCommands::RunCommand(int /*commandId*/) { }

void THeadlessCommands::RecordUnavailableReason(int /*reason*/) { }

bool TNoSpellchecker::HasSpellchecker() const
{
    return false;
}

void TNoSpellchecker::RestartSpellcheck(TDoc& /*doc*/) { }

void TNoSpellchecker::RestartSpellcheckIfStarted(TDoc& /*doc*/) { }

void TNoSpellchecker::SpellcheckParEdited(TDoc& /*doc*/, int32_t /*par*/, int32_t, int32_t, int32_t) { }

void TNoSpellchecker::SpellcheckPendingWord(TDoc& /*doc*/, bool /*refresh*/) { }

void TNoSpellchecker::CheckDocument(TDoc& /*doc*/, int /*mode*/, const TTextRange& /*range*/) { }

bool TNoSpellchecker::IsCheckRunning() const
{
    return false;
}

void TNoSpellchecker::SpellStateReset(TPar& /*par*/) { }

void THeadlessFind::CancelSameWordHighlight(TDoc& /*doc*/) { }

bool THeadlessFind::MakeValidBookmarkName(std::u16string& /*text*/)
{
    return false;
}

bool THeadlessDialogs::ShowListForm(TAutoList*& /*list*/, int32_t& /*level*/, TDoc& /*doc*/,
    const std::string& /*caption*/, int32_t /*style*/)
{
    return false;
}

void THeadlessDialogs::FillColumnWidths(TSectionFormat& /*format*/, const TPageParams& /*page*/) { }

TPageNumberChoice THeadlessDialogs::PageNumberChoice()
{
    return {};
}

void ProvideHeadlessServices(TEngineServices& services)
{
    static TConfigDocSettings settings;
    static THeadlessCommands commands;
    static TNoSpellchecker proofing;
    static THeadlessFind find;
    static THeadlessDialogs dialogs;
    // Dates are written in their text's language through ICU, as the program writes them.
    static TLocaleDateFormats dates;
    services.Shell = &ShellRelay();
    services.Settings = &settings;
    services.Windows = &WindowFactoryRelay();
    services.Commands = &commands;
    services.Proofing = &proofing;
    services.Find = &find;
    services.Dialogs = &dialogs;
    services.DateFormats = &dates;
}

} // namespace vel
