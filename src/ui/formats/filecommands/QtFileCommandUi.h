// The window layer of the file commands: the save dialog with the document formats this program
// writes and the "Move file" choice, and the answers the commands need of the shell (templates
// folder, event sounds). Installed as UiPresenters().FileUi at start-up.
#pragma once

#include "document/interfaces/FileServices.h"

#include "ui/formats/filecommands/ExFileDialog.h"

namespace vel {

// The save dialog of the document commands: one file type per writable format, the proposed name and
// type selected, and the move check box when the command offers it. The standard controls are Qt's
// own (not the desktop's native dialog), so the preview and the extra check box can sit beside them.
class TSaveDocDialog final : public TExSaveDialog {
    Q_OBJECT
public:
    TSaveDocDialog(const TSaveDialogRequest& request, QWidget* parent = nullptr);

    // The document format of the file type selected now.
    int32_t ChosenFormat() const;
    std::filesystem::path ChosenFile() const;

protected:
    int32_t PreviewFormat() const override;

private:
    std::vector<int32_t> formats_; // the format of each name filter, in order
};

class TQtFileCommandUi final : public IFileCommandUi {
public:
    bool RunSaveDialog(TSaveDialogRequest& request) override;
    bool AskTextSaveEncoding(TTextSaveEncodingRequest& request) override;
    bool EditDocProperties(TDocProperties& properties) override;
    void AddRecentDocument(const std::filesystem::path& file) override;
    void RenameRecentDocument(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void UpdateDocCaptions(TDoc& doc) override;
    std::filesystem::path TemplatesFolder() const override;
    void PlayEventSound(int eventId) override;
};

// Installs the file commands' window layer as UiPresenters().FileUi (at start-up).
void InstallFileCommandUi();

} // namespace vel
