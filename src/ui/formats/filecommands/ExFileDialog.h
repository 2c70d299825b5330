// The program's document and picture file dialogs: Qt's own file dialog (the desktop's native one
// cannot host extra controls) with a preview panel beside the file list, a row below it with the
// history of folders used, and one extra check box ("Open as read-only" or "Move file").
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QFileDialog>

#include <filesystem>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace vel {

class TFileList;
class TFilePreviewPanel;

class TExOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    TExOpenDialog(QWidget* parent, const QString& title, bool pictureDialog);

    // Shows the preview panel (on unless the caller switches it off before running).
    bool previewEnabled = true;
    // Set before running: whether the check box shows. After the run: whether it was ticked.
    bool showCheckBox = false;

    bool IsPictureDialog() const { return pictureDialog_; }
    // Runs the dialog; on OK the first chosen file's folder goes on top of the folder history.
    bool Execute();
    std::vector<std::filesystem::path> ChosenFiles() const;

    TFileList& FolderHistory() const;
    TFilePreviewPanel* PreviewPanel() const { return preview_; }
    QComboBox* FoldersCombo() const { return folders_; }
    QCheckBox* CheckBox() const { return checkBox_; }
    // Rebuilds the combo's items from the history (folders, then the list's commands).
    void RebuildFolderItems();
    // What a click on the combo's item at `index` does.
    void FolderItemChosen(int index);

protected:
    void SetCheckBoxText(const QString& text);
    // The format previews load with: detection for open dialogs; save dialogs give their type's.
    virtual int32_t PreviewFormat() const { return 7; }
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    // The places, the file list's columns and the preview share the dialog's width so that each
    // shows its texts whole (the name column the widest of the list's).
    void FitPanes();
    void FolderEntered(const QString& folder);
    // Traces the moment the list shows the folder's entries (at once when it has them already).
    void TraceWhenListed(const QString& folder);
    // Lets the dialog accept a typed path that goes through a hidden folder.
    void AdmitHiddenFolders(const QString& typed);
    // Forgets selected entries that are not in the folder shown.
    void DropSelectionOutsideFolder();
    // Puts back a typed path that the list's selection replaced by the bare name of the same file.
    void KeepTypedPath();
    void SelectCurrentFolderItem();

    bool pictureDialog_;
    TFilePreviewPanel* preview_ = nullptr;
    QLabel* foldersLabel_ = nullptr;
    QComboBox* folders_ = nullptr;
    QCheckBox* checkBox_ = nullptr;
    int folderCount_ = 0;
    bool nameSaved_ = false;
    QString savedName_;
    // The name box's text as the user last typed it.
    QString typedName_;
    // Watches the folder model for the entries of the folder entered last; goes with the next.
    QObject* listWatch_ = nullptr;
};

// The save form: the check box reads "Move file".
class TExSaveDialog : public TExOpenDialog {
    Q_OBJECT
public:
    TExSaveDialog(QWidget* parent, const QString& title, bool pictureDialog);
};

// "Edit Folder History List": the folders of a history with Add, Remove and the Locked choice.
class TEdtFldrHistoryLstForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TEdtFldrHistoryLstForm(TFileList& list, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // Adds a folder as Add does after the folder picker (a trailing "/" added).
    void AddFolder(const QString& folder);
    void RemoveSelected();
    QListWidget* List() const { return list_; }
    QCheckBox* Locked() const { return locked_; }

private:
    void UpdateButtons();

    TFileList& history_;
    QListWidget* list_;
    QCheckBox* locked_;
    QPushButton* add_;
    QPushButton* remove_;
};

// Edits a folder history; true only for OK.
bool EditFolderHistory(TFileList& list, QWidget* parent);

} // namespace vel
