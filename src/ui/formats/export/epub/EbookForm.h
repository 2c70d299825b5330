// The dialogs of Save As eBook: TEbookForm (the book's metadata, its cover, the export options and a
// preview in the desktop's EPUB reader), TEbookPgMargForm (page margins written into the style
// sheet) and TEbookEmbedForm (fonts never embedded). The dialogs edit a copy of the eBook options;
// the Save as eBook command keeps the choice and writes the book.
#pragma once

#include "formats/export/epub/EbookCovers.h"
#include "formats/export/epub/EpubExport.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class QCheckBox;
class QIcon;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vel {

class TDoc;
class TCommandManager;

class TEbookForm : public TStdDlgForm {
public:
    static constexpr int kHelpTopic = 37610;

    TEbookForm(TDoc& doc, const TEbookMetadata& metadata, TEbookOptions& options, QWidget* parent = nullptr);

    QLineEdit* TitleEdt = nullptr;
    QLineEdit* AuthorEdt = nullptr;
    QLineEdit* SubjectEdt = nullptr;
    QLineEdit* DescEdt = nullptr;
    QLineEdit* PubEdt = nullptr;
    QLineEdit* IdEdt = nullptr;
    QLineEdit* CoverageEdt = nullptr;
    QLineEdit* RightsEdt = nullptr;
    QLineEdit* PriceEdt = nullptr;
    QLineEdit* DateEdt = nullptr;
    QPlainTextEdit* CustomDataMemo = nullptr;
    QComboBox* CoverCmbBx = nullptr;
    QCheckBox* MargChkBx = nullptr;
    QPushButton* MargSetupBtn = nullptr;
    QComboBox* FntCmbBx = nullptr;
    QPushButton* EmbedExBtn = nullptr;
    QCheckBox* NoteContNumChkBx = nullptr;
    QCheckBox* EncloseNoteRefChkBx = nullptr;
    QCheckBox* ManLstChkBx = nullptr;
    QCheckBox* Limit300ChkBx = nullptr;
    QPushButton* PreviewBtn = nullptr;

    void DlgButtonClick(QObject* sender) override;
    // The first failing check shows its message, focuses its control and answers false.
    bool CheckValues();
    TEbookMetadata GetMetadata() const;
    // What the user chose: the metadata, the options and the cover (the candidates' count when the
    // box shows none of them).
    TEbookChoice Choice() const;
    // Exports a temporary book with the dialog's values and shows it in the desktop's EPUB reader;
    // the document is as before afterwards. The book's path, empty when nothing was written.
    std::filesystem::path Preview();
    const std::vector<TAvailableCover>& Covers() const { return covers_; }
    // Offers a picture file as the cover (the entry before "Load from file...", replacing an earlier
    // file) and selects it; false with a message when it is not a picture the program reads.
    bool LoadCoverFile(const std::filesystem::path& file);

private:
    void ControlChange(QObject* sender);
    void ChooseCoverFile();
    QIcon CoverIcon(const TAvailableCover& cover) const;

    TDoc& doc_;
    TEbookOptions& options_;
    std::vector<TAvailableCover> covers_;
    std::array<QWidget*, kEbookFieldCount> fields_ {};
    bool initialized_ = false;
    int thumbSide_ = 62;
    int shownCover_ = 0; // the cover item the box showed last (never "Load from file...")
};

class TEbookPgMargForm : public TStdDlgForm {
public:
    explicit TEbookPgMargForm(TEbookOptions& options, QWidget* parent = nullptr);
    QLineEdit* TopEdt = nullptr;
    QLineEdit* LeftEdt = nullptr;
    QLineEdit* RightEdt = nullptr;
    QLineEdit* BottomEdt = nullptr;
    QComboBox* UnitCmbBx = nullptr;
    void DlgButtonClick(QObject* sender) override;

private:
    TEbookOptions& options_;
};

class TEbookEmbedForm : public TStdDlgForm {
public:
    explicit TEbookEmbedForm(TEbookOptions& options, QWidget* parent = nullptr);
    QListWidget* LstBx = nullptr;
    QCheckBox* SelectAllChkBx = nullptr;
    void DlgButtonClick(QObject* sender) override;

private:
    TEbookOptions& options_;
};

// The file dialog of Save As eBook, starting from the proposed file; nullopt on Cancel.
std::optional<std::filesystem::path> ChooseEbookFile(const std::filesystem::path& proposed, QWidget* parent);
// The eBook dialog for a document with the proposed metadata and the options in use; the user's
// choice on OK, nullopt on Cancel. The Save as eBook command writes the book.
std::optional<TEbookChoice> ShowEbookDialog(
    TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options, QWidget* parent);

} // namespace vel
