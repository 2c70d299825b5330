// TBatConvForm, "Batch Conversion": the document types to convert, the source folder (with or without
// its subfolders), the target format and the target folder. OK is refused (the dialog stays open)
// without a type, with folders that cannot be used, or when the source holds no such document; it
// then holds the files to convert.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <filesystem>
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

    explicit TBatConvForm(QWidget* parent = nullptr);

    std::array<QCheckBox*, 6> TypeChkBxs {};
    QLineEdit* SrcPathEdt = nullptr;
    QPushButton* SrcBtn = nullptr;
    QCheckBox* SubFoldChkBx = nullptr;
    QComboBox* DestFmtCmbBx = nullptr;
    QLineEdit* DestPathEdt = nullptr;
    QPushButton* DestBtn = nullptr;

    void DlgButtonClick(QObject* sender) override;
    const std::vector<std::filesystem::path>& Files() const { return files_; }

private:
    void Browse(QLineEdit* edit, const QString& title);
    std::vector<std::filesystem::path> files_;
};

// Batch Conversion: the dialog, the PDF options once for a PDF target, the run (the COD password
// asked once), and the list of the documents that could not be converted.
void RunBatchConversionDialog(QWidget* parent);

} // namespace vel
