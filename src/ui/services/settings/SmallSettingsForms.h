// The small dialogs behind the Options dialog and the Tools menu, each editing one group of
// settings: how plain text files are saved, the status bar's cells (live, undone by Cancel), the
// default zoom, the font size list, and the Factory Settings window that starts a test copy or
// switches to the built-in settings.
#pragma once

#include "services/settings/SettingsRecords.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vel {

class TValEdit;

// "Plain Text Files": encoding -1 shows the File Conversion dialog on Save As.
class TTxtSettingsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTxtSettingsForm(int32_t encoding, int32_t lineEnd, QWidget* parent = nullptr);
    int32_t Encoding() const;
    int32_t LineEnd() const;
    QRadioButton& AskBtn() const { return *ask_; }
    QRadioButton& AlwaysBtn() const { return *always_; }
    QComboBox& EncodingBox() const { return *encoding_; }
    QComboBox& LineEndBox() const { return *lineEnd_; }

private:
    void UpdateEnabled();
    QRadioButton* ask_;
    QRadioButton* always_;
    QComboBox* encoding_;
    QComboBox* lineEnd_;
};
bool ShowTxtSettingsDialog(int32_t& encoding, int32_t& lineEnd, QWidget* parent);

// "Default Zoom": 0 documents keep their own zoom; 10..500 percent; -1..-4 page width, text width,
// whole pages, two pages.
class TDefZoomForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TDefZoomForm(int32_t zoom, QWidget* parent = nullptr);
    int32_t Zoom() const { return zoom_; }
    QCheckBox& AlwaysBox() const { return *always_; }
    TValEdit& PercentEdit() const { return *percent_; }
    QRadioButton& Choice(int i) const { return *choices_[size_t(i)]; }
    void DlgButtonClick(QObject* sender) override;
    static constexpr int kChoices = 7;

private:
    void Update();
    int32_t zoom_;
    bool updating_ = false;
    bool typing_ = false;
    QCheckBox* always_;
    TValEdit* percent_;
    std::array<QRadioButton*, kChoices> choices_ {};
};
bool ShowDefZoomDialog(int32_t& zoom, QWidget* parent);

// "Font Sizes": the sizes of the font size boxes, in half-points.
class TFontSizesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TFontSizesForm(std::vector<int32_t> sizes, QWidget* parent = nullptr);
    const std::vector<int32_t>& Sizes() const { return sizes_; }
    TValEdit& SizeEdit() const { return *edit_; }
    QListWidget& List() const { return *list_; }
    QPushButton& AddBtn() const { return *add_; }
    QPushButton& RemoveBtn() const { return *remove_; }
    QPushButton& DefaultBtn() const { return *default_; }

private:
    void Fill(int32_t select);
    std::vector<int32_t> sizes_;
    TValEdit* edit_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* default_;
};
bool ShowFontSizesDialog(std::vector<int32_t>& sizes, QWidget* parent);

// "Status Bar": the cells of View SBarPanels3, shown at once; Cancel puts the old set back.
class TCustomizeStatusBarForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TCustomizeStatusBarForm(std::function<void()> refresh, QWidget* parent = nullptr);
    QListWidget& Cells() const { return *cells_; }

protected:
    bool CloseQuery() override;

private:
    QListWidget* cells_;
    int32_t start_;
    std::function<void()> refresh_;
};

// "Factory Settings": starts a test copy with the built-in settings, or switches to them.
class TFactSettingsForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TFactSettingsForm(QWidget* parent = nullptr);
    QPushButton& TestCopyBtn() const { return *testCopy_; }
    QPushButton& SwitchBtn() const { return *switch_; }
    // Whether another copy of the program runs (the switch waits for it to close).
    std::function<bool()> otherInstancesRunning;
    // Starts the program with arguments (a list, never a shell line).
    std::function<bool(const std::vector<std::string>&)> startProgram;

private:
    QPushButton* testCopy_;
    QPushButton* switch_;
};

// "Document Formats & Templates": the template file of each kind of new document and the format a
// new document gets. Template names are kept relative to the templates folder.
class TDocFmtAssocForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TDocFmtAssocForm(const TDefDocTemplates& templates, QWidget* parent = nullptr);
    const TDefDocTemplates& Templates() const { return templates_; }
    QListWidget& Formats() const { return *formats_; }
    QLineEdit& TemplateEdit() const { return *template_; }
    QPushButton& ChangeBtn() const { return *change_; }
    QComboBox& DefaultFormat() const { return *default_; }
    // The format codes of the list's rows, in order.
    static const std::vector<int32_t>& FormatCodes();
    // Stores a chosen file as the selected format's template; a file outside the templates folder
    // is refused with a message. True when taken.
    bool TakeTemplate(const std::filesystem::path& file);

private:
    std::u16string& NameOf(int32_t format);
    void ShowTemplate(bool complain);
    TDefDocTemplates templates_;
    QListWidget* formats_;
    QLineEdit* template_;
    QPushButton* change_;
    QComboBox* default_;
};
bool ShowDocFmtAssocDialog(TDefDocTemplates& templates, QWidget* parent);

} // namespace vel
