// The document's engine services for the parts of the program that have no engine of their own yet:
// the application shell and its windows, the command manager, the dialogs, proofing, the find panel
// and the locale's date formats. Each answers, in the open, as the program behaves without that part;
// the windows and the subsystems replace them as they arrive.
#pragma once

#include "document/interfaces/CommandServices.h"
#include "document/interfaces/DateFormats.h"
#include "document/interfaces/DialogServices.h"
#include "document/interfaces/DocWindow.h"
#include "document/interfaces/FindServices.h"
#include "document/interfaces/ProofingServices.h"
#include "document/interfaces/ShellServices.h"

namespace vel {

// No document dispatcher: no document counts as open or active, and there are no bars to update.
class THeadlessShell final : public IDocShell {
public:
    bool IsDocOpen(const TDoc& doc) const override;
    TDoc* ActiveDoc() const override;
    void ForgetActiveDoc(const TDoc& doc) override;
    TDoc* FindOpenDoc(const std::filesystem::path& fileName) const override;
    bool IsInTemplatesFolder(const std::filesystem::path& path) const override;
    void RequestUpdateBars() override;
    void SetStateMarker(int marker) override;
    bool ProgramEnding() const override;
};

// The document settings, read from the configuration manager and the program's folders.
class TConfigDocSettings final : public IDocSettings {
public:
    int32_t NewTextEncoding() const override;
    std::u16string UserName() const override;
    std::filesystem::path NewDocumentsFolder() const override;
    std::filesystem::path DefaultTableFileName() const override;
    bool ReadOnlyRefusalOff() const override;
};

// Documents get a headless window: the state a window would show is kept in memory.
class THeadlessWindows final : public IDocWindowFactory {
public:
    std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override;
};

// No command manager: there are no command states to refresh and no commands to run.
class THeadlessCommands final : public ICommandService {
public:
    void MarkStatesForRefresh() override;
    int GetCommandState(int commandId) override;
    void RunCommand(int commandId) override;
    void RecordUnavailableReason(int reason) override;
};

// No spelling engine: nothing is checked, and no check ever runs.
class TNoSpellchecker final : public IProofingService {
public:
    bool HasSpellchecker() const override;
    void RestartSpellcheck(TDoc& doc) override;
    void RestartSpellcheckIfStarted(TDoc& doc) override;
    void SpellcheckParEdited(TDoc& doc, int32_t par, int32_t at, int32_t removed, int32_t inserted) override;
    void SpellcheckPendingWord(TDoc& doc, bool refresh) override;
    void CheckDocument(TDoc& doc, int mode, const TTextRange& range) override;
    bool IsCheckRunning() const override;
    void SpellStateReset(TPar& par) override;
};

// No find panel: no highlight to cancel, and bookmark names are kept as the document wrote them.
class THeadlessFind final : public IFindService {
public:
    void CancelSameWordHighlight(TDoc& doc) override;
    bool MakeValidBookmarkName(std::u16string& text) override;
};

// No dialogs: every dialog is cancelled, and the column widths are left as they are.
class THeadlessDialogs final : public IDialogService {
public:
    bool ShowListForm(
        TAutoList*& list, int32_t& level, TDoc& doc, const std::string& caption, int32_t style) override;
    void FillColumnWidths(TSectionFormat& format, const TPageParams& page) override;
    TPageNumberChoice PageNumberChoice() override;
};

struct TEngineServices;

// Sets the services of the document's neighbours that have no engine here to the implementations
// above: the shell, document settings, windows, commands, proofing, find, dialogs and date formats.
void ProvideHeadlessServices(TEngineServices& services);

} // namespace vel
