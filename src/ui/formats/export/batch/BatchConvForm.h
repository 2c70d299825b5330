// TBatConvForm, "Batch Conversion": the document types to convert, the source folder (with or without
// its subfolders), the target format and the target folder. OK is refused (the dialog stays open)
// without a type, with folders that cannot be used, or when the source holds no such document; it
// then holds the files to convert.
#pragma once

#include "commands/handlers/ExportHandlers.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vel {

class TCommandManager;

class TBatConvForm : public TStdDlgForm {
public:
    static constexpr int kHelpTopic = 37620;

    explicit TBatConvForm(const TBatchChoice& remembered = {}, QWidget* parent = nullptr);

    std::array<QCheckBox*, 6> TypeChkBxs {};
    QLineEdit* SrcPathEdt = nullptr;
    QPushButton* SrcBtn = nullptr;
    QCheckBox* SubFoldChkBx = nullptr;
    QComboBox* DestFmtCmbBx = nullptr;
    QLineEdit* DestPathEdt = nullptr;
    QPushButton* DestBtn = nullptr;

    void DlgButtonClick(QObject* sender) override;
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    // The choices shown, with the documents found on OK.
    TBatchChoice Choice() const;

private:
    void Browse(QLineEdit* edit, const QString& title);
    std::vector<std::filesystem::path> files_;
};

// The Batch Conversion dialog; the choices on OK (the Batch conversion command runs them).
std::optional<TBatchChoice> ShowBatchConversionDialog(const TBatchChoice& remembered, QWidget* parent);

} // namespace vel
