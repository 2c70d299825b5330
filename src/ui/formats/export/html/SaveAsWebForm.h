// TSaveAsWebForm, "Save As Web Page": the page's title, keywords and author, whether pictures go to a
// folder of their own, and the page's background colour or picture with a preview of it. The rules
// live in TSaveAsWebModel; the form shows the model and hands the user's changes to it. Save is
// refused (the dialog stays open) while the background picture does not exist.
#pragma once

#include "formats/export/html/SaveAsWebModel.h"
#include "ui/widgets/StdDlgForm.h"

#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class TSaveAsWebForm : public TStdDlgForm {
public:
    static constexpr int kHelpTopic = 3100;
    // The preview's size in pixels.
    static constexpr int kPreviewWidth = 160, kPreviewHeight = 100;

    // `file` is the page's name from the save dialog; the browser preview uses its name.
    TSaveAsWebForm(TSaveAsWebModel& model, std::filesystem::path file, QWidget* parent = nullptr);

    // The controls, named as the dialog's layout names them (tests and language packs reach them).
    QLineEdit* TitleEdt = nullptr;
    QLineEdit* KeywordsEdt = nullptr;
    QLineEdit* AuthorEdt = nullptr;
    QCheckBox* SepFldrChkBx = nullptr;
    QGroupBox* BkGrndGrpBx = nullptr;
    QLabel* BkPreviewImage = nullptr;
    QComboBox* BkColorCmbBx = nullptr;
    QLineEdit* PictEdit = nullptr;
    QPushButton* BrowsePictBtn = nullptr;
    QPushButton* ClearPictBtn = nullptr;
    QPushButton* PagePreviewBtn = nullptr;

    void DlgButtonClick(QObject* sender) override;
    // Shows the background colour and picture and redraws the preview.
    void UpdateBackground();
    // Checks the picture and stores the texts into the document; false keeps the dialog open.
    bool ValidateWebPage();
    // Chooses a background picture (the browse button without its file dialog).
    void SetBackgroundPicture(const std::filesystem::path& picture);
    // Saves the page into a temporary folder and opens it in the browser; the page's path, empty when
    // nothing was shown.
    std::filesystem::path PreviewInBrowser();

private:
    void FillColorBox();
    void DrawBackgroundPreview();
    void BrowsePicture();

    TSaveAsWebModel& model_;
    std::filesystem::path file_;
    bool loading_ = true;
};

// The file dialog of Save As Web Page, starting from the proposed name; nullopt on Cancel.
std::optional<std::filesystem::path> ChooseWebPageFile(
    const std::filesystem::path& proposed, QWidget* parent);
// The dialog over the page's model; true on Save (the Save as web page command writes the page).
bool ShowSaveAsWebDialog(TSaveAsWebModel& model, const std::filesystem::path& file, QWidget* parent);

} // namespace vel
