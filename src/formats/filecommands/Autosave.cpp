// The safeguard copy: what the main window's timer writes of a modified document, so that a crash
// loses at most the work since the last copy.
#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommands.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"

#include <exception>

namespace vel {

namespace {

constexpr int kSafeguardWrittenSound = 2065;

// A new safeguard copy's name: "~Vel" + random characters + ".vad" in the private temp folder, so
// neither the document's name nor anything about it shows. Empty when the user cancelled.
std::filesystem::path NewSafeguardName()
{
    for (;;) {
        try {
            return NewTempFileName(tkSafeCopy);
        } catch (const std::exception&) {
            if (ShowFileErrorBox(GetTempFolder(), fekCreateFile) != mrRetry)
                return {};
        }
    }
}

} // namespace

void Autosave(TDoc& doc)
{
    TDocFileState& state = DocFileState(doc);
    if (state.Autosaving || !state.AutosaveDue || !(doc.Modified || state.HasRecoveryCopy)
        || doc.Flag(TModeFlag::ClipBankDocument))
        return;
    const bool first = !state.HasRecoveryCopy || state.RecoveryName.empty();
    if (first) {
        state.RecoveryName = NewSafeguardName();
        if (state.RecoveryName.empty())
            return;
    }
    // RTF, which records the document's own name and format so that a restore gives them back; a
    // document with a password is never copied in the clear.
    const int32_t format = doc.FormatCode == dfProtected && HasDocPassword(doc) ? dfProtected : dfRtf;
    TSaveSettings settings = UserSaveSettings();
    settings.SafeguardCopy = true;
    settings.OriginalFileName = doc.FileName;
    state.Autosaving = true;
    doc.PushFlagSet(TModeFlag::SafeguardCopy);
    const int result = WriteDocumentFile(doc, state.RecoveryName, format, sfCopy, settings);
    doc.PopFlag();
    state.Autosaving = false;
    if (result == scSaved) {
        state.HasRecoveryCopy = true;
        state.AutosaveDue = false;
        if (IFileCommandUi* ui = UiPresenters().FileUi)
            ui->PlayEventSound(kSafeguardWrittenSound);
    } else if (first) {
        state.DeleteRecoveryCopy();
    }
    if (IDocShell* shell = (&EngineService<IDocShell>()))
        shell->RequestUpdateBars();
}

} // namespace vel
