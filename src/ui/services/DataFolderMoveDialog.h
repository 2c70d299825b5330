// Asks, when the user data folder moves, what becomes of the old folder's files: copy them, move
// them or leave them, and whether files already at the new place are overwritten.
#pragma once

#include "services/startup/SystemData.h"
#include "ui/widgets/StdDlgForm.h"

class QCheckBox;
class QRadioButton;

namespace vel {

class TChangeSysFolderForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TChangeSysFolderForm(const fs::path& from, const fs::path& to, QWidget* parent = nullptr);
    TDataFolderMove Choice() const;

private:
    QRadioButton* leave_;
    QRadioButton* copy_;
    QRadioButton* move_;
    QCheckBox* overwrite_;
};

class TQtDataFolderMoveDialog final : public IDataFolderMoveDialog {
public:
    std::optional<TDataFolderMove> Ask(const fs::path& from, const fs::path& to) override;
};

} // namespace vel
