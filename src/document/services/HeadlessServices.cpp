/*
 * Answers the document's calls to its neighbouring subsystems without a user interface: queries
 * give "no", zero or nothing, and requests do nothing. The real data comes from the configuration,
 * for the text encoding and the user name, and from the date and time pattern tables, which are
 * split into a date list and a time list. ProvideHeadlessServices ties it together by pointing the
 * engine's service slots at objects that live as long as the program.
 */
#include "document/services/HeadlessServices.h"

#include "document/services/ServiceRelays.h"

#include "document/model/NameTables.h"
#include "services/EngineServices.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

std::vector<std::u16string> Widened(std::span<const std::string_view> patterns)
{
    // Each byte becomes one UTF-16 unit with no decoding, so the patterns have to be plain ASCII.
    std::vector<std::u16string> out;
    for (std::string_view p : patterns)
        out.emplace_back(p.begin(), p.end());
    return out;
}

bool IsTimePattern(std::string_view pattern)
{
    // The search is case-sensitive: "HH:mm" has none of the three letters and is a time, while the
    // capital M in "dd.MM" marks a date. A pattern with both parts, such as "dd.MM.yyyy HH:mm",
    // counts as a date.
    return pattern.find_first_of("dMy") == std::string_view::npos;
}

} // namespace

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
    // The configuration is read on each call, so a changed setting applies from the next query on.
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
    // Each call makes a separate window, owned by the caller and starting at 800 by 600 pixels
    // with zoom 100.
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

bool THeadlessDialogs::ShowListForm(
    TAutoList*& /*list*/, int32_t& /*level*/, TDoc& /*doc*/, const std::string& /*caption*/, int /*mode*/)
{
    // The reference parameters list and level are left as the caller set them.
    return false;
}

void THeadlessDialogs::FillColumnWidths(TSectionFormat& /*format*/, const TPageParams& /*page*/) { }

TPageNumberChoice THeadlessDialogs::PageNumberChoice()
{
    return {};
}

std::vector<std::u16string> TTableDateFormats::DateFormats(int32_t language)
{
    // Together with TimeFormats this divides the language group's patterns: each one lands in
    // exactly one of the two lists, in table order.
    std::vector<std::u16string> out;
    for (const std::u16string& p : Widened(DateTimePatterns(DateTimeFormatGroup(language))))
        if (!IsTimePattern(std::string(p.begin(), p.end())))
            out.push_back(p);
    return out;
}

std::vector<std::u16string> TTableDateFormats::TimeFormats(int32_t language)
{
    std::vector<std::u16string> out;
    for (const std::u16string& p : Widened(DateTimePatterns(DateTimeFormatGroup(language))))
        if (IsTimePattern(std::string(p.begin(), p.end())))
            out.push_back(p);
    return out;
}

std::u16string TTableDateFormats::FormatDate(
    const std::u16string& /*pattern*/, int32_t /*language*/, double /*date*/)
{
    // The result is empty whatever the pattern or date, so a caller gets no formatted text from
    // here.
    return {};
}

void ProvideHeadlessServices(TEngineServices& services)
{
    // The slots keep plain pointers, so the objects are static to outlive this call. A second call
    // installs the same objects again. Shell and Windows get the relays, not the headless classes
    // above.
    static TConfigDocSettings settings;
    static THeadlessCommands commands;
    static TNoSpellchecker proofing;
    static THeadlessFind find;
    static THeadlessDialogs dialogs;
    static TTableDateFormats dates;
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
