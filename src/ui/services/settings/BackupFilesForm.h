// "Backup Files": how often documents are copied into the backup folder, how many copies of a
// document stay, and for how long; the folder itself. "Delete Backup Files" removes the copies of
// chosen documents. Only files named as the program's copies are ever removed, and to the Trash.
#pragma once

#include "services/settings/SettingsRecords.h"
#include "ui/widgets/StdDlgForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vel {

class TValEdit;

// The copies kept per document for each count index (0: no limit for the last index).
inline constexpr int kBackupCountValues[] = { 1, 2, 3, 4, 6, 10, 20, 30, 50, 0 };

// Moves every copy of the backup folder's tree to the Trash, and the folders they leave empty.
void RemoveAllBackupCopies(const fs::path& folder);
// Leaves at most `keep` copies (the newest) of each document in the tree.
void RemoveExcessBackupCopies(const fs::path& folder, int keep);
// Whether a folder holds files that are not the program's copies (it cannot serve as backup folder).
bool HoldsOtherFiles(const fs::path& folder);

class TBackupFilesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TBackupFilesForm(const TLoadSaveOptions& options, QWidget* parent = nullptr);
    const TLoadSaveOptions& Options() const { return options_; }
    QCheckBox& BackUpBox() const { return *backUp_; }
    QComboBox& CountBox() const { return *count_; }
    QCheckBox& SubfoldersBox() const { return *subfolders_; }
    QCheckBox& RemoveOldBox() const { return *removeOld_; }
    TValEdit& DaysEdit() const { return *days_; }
    // Takes a folder chosen by the user as the backup folder (refused when it holds other files).
    bool ChooseFolder(const fs::path& folder);
    void DlgButtonClick(QObject* sender) override;

private:
    void Update();
    void RefreshSize();
    TLoadSaveOptions options_;
    bool filling_ = false;
    QCheckBox* backUp_;
    QComboBox* interval_;
    QLineEdit* folder_;
    QCheckBox* subfolders_;
    QComboBox* count_;
    QCheckBox* removeOld_;
    TValEdit* days_;
    QLabel* size_;
    QPushButton* delete_;
};

class TDelBackupFilesForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TDelBackupFilesForm(fs::path folder, QWidget* parent = nullptr);
    QListWidget& Documents() const { return *documents_; }
    QPushButton& DeleteBtn() const { return *delete_; }

private:
    fs::path folder_;
    QListWidget* documents_;
    QPushButton* delete_;
};

bool ShowBackupFilesDialog(TLoadSaveOptions& options, QWidget* parent);

} // namespace vel
