// The Paragraph Format dialog, the Tabs dialog and its Tab position prompt. Each edits a private copy
// (a paragraph format, a tab table) and gives it back on OK only.
#pragma once

#include "document/model/ParFormat.h"
#include "document/model/TabStops.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QLabel;

namespace vel {

class TDecimalEdit;

class TParFormatForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TParFormatForm(const TParFormat& record, uint8_t options, QWidget* parent = nullptr);
    const TParFormat& Record() const { return record_; }
    // The values the user confirmed with "&Default..." to become the default template's, if any.
    const std::optional<TParFormat>& AsDefault() const { return asDefault_; }
    void DlgButtonClick(QObject* sender) override;
    void ControlChange(QObject* sender);
    void UpdateControls(QObject* sender = nullptr);
    // Multiple mode: the edit holds lines; else points.
    void SetLineSpacingMode(bool multiple);
    void ClearProperty(QWidget& control);

    QTabWidget* pageControl = nullptr;
    QComboBox* alignBox = nullptr;
    QComboBox* outlineBox = nullptr;
    TDecimalEdit* leftEdit = nullptr;
    TDecimalEdit* rightEdit = nullptr;
    QComboBox* firstLineBox = nullptr;
    TDecimalEdit* firstLineEdit = nullptr;
    TDecimalEdit* beforeEdit = nullptr;
    TDecimalEdit* afterEdit = nullptr;
    QComboBox* lineSpacingBox = nullptr;
    TDecimalEdit* lineSpacingEdit = nullptr;
    QCheckBox* contextBox = nullptr;
    QCheckBox* keepNextBox = nullptr;
    QCheckBox* keepTogetherBox = nullptr;
    QCheckBox* breakBox = nullptr;
    QCheckBox* widowBox = nullptr;
    QCheckBox* hyphenBox = nullptr;
    QCheckBox* lineNumbersBox = nullptr;
    QPushButton* moreButton = nullptr;
    QPushButton* defaultButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* pasteButton = nullptr;
    // The Tabs and Borders dialogs of the More menu (the program's own by default).
    std::function<bool(int32_t& tabIndex)> editTabs;
    std::function<bool(int32_t& borders, int32_t& shading, bool allowUnset)> editBorders;

private:
    void Build();
    void ConnectControls();
    int32_t Get(int prop) const { return record_.Get(prop); }
    void Set(int prop, int32_t value) { record_.Set(prop, value); }
    void BackToShownLeft();

    TParFormat record_;
    std::optional<TParFormat> asDefault_;
    uint8_t options_;
    bool multipleMode_ = true;
    bool ready_ = false;
};

int& LastParFormatPage();
// With `asDefault` (the document's own paragraph command) "&Default..." is offered: what the user
// confirmed there is answered in it, whether the dialog ends with OK or Cancel.
bool ShowParFormatDialog(
    TParFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TParFormat>* asDefault = nullptr);

class TEditTabStopForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TEditTabStopForm(QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    TDecimalEdit* positionEdit = nullptr;
};

class TEditTabsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // defaultTabWidth 0: the default-width edit is not shown.
    TEditTabsForm(
        int32_t defaultTabWidth, const TTabTable& table, int32_t selectIndex, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    const TTabTable& Table() const { return table_; }
    // The default tab width typed (valid only when the edit is shown).
    int32_t DefaultWidth() const;

    void AddTabStopBtnClick();
    void EditTabStopBtnClick();
    void DelTabStopBtnClick();
    void TabStopLstBxClick();
    void ControlChange(QObject* sender);
    // Asks for a position (twips, 0x80000000 for a new stop); the prompt by default.
    std::function<bool(int32_t& position)> askPosition;

    QLabel* defaultLabel = nullptr;
    TDecimalEdit* defaultEdit = nullptr;
    QListWidget* stopList = nullptr;
    std::array<QRadioButton*, 9> radios {};
    QPushButton* addButton = nullptr;
    QPushButton* modifyButton = nullptr;
    QPushButton* deleteButton = nullptr;

private:
    void Refill(int32_t selectPosition);
    void RefreshRadios();
    int32_t SelectedIndex() const;

    TTabTable table_;
    int32_t defaultWidth_;
    bool updating_ = false;
};

// Runs the Tabs dialog on a pooled table; on OK the index names the pooled copy of the edited table.
bool ShowTabsDialog(int32_t& defaultTabWidth, int32_t& tabIndex, int32_t selectIndex);
// Asks for one tab position (twips); 0x80000000 asks for a new one.
bool ShowTabStopDialog(int32_t& position);

} // namespace vel
