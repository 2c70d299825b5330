// The small dialogs of the table commands: Insert Table (also Convert Text to Table), Insert Cells,
// Delete Cells, Split Cells, Sort Table Rows and Convert Table to Text. They only collect values; the
// commands run the change after OK.
#pragma once

#include "commands/handlers/TableHandlers.h"
#include "editing/tables/InsertTableSort.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace vel {

class TDecimalEdit;
class TDoc;

class TInsTableForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TInsTableForm(TDoc& doc, const TInsertTableArgs& args, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    void ControlChange(QObject* sender);
    TInsertTableArgs Args() const;

    TDecimalEdit* columnsEdit = nullptr;
    TDecimalEdit* rowsEdit = nullptr;
    QRadioButton* parasBtn = nullptr;
    QRadioButton* tabsBtn = nullptr;
    QRadioButton* commasBtn = nullptr;
    QRadioButton* otherBtn = nullptr;
    QLineEdit* otherEdit = nullptr;
    QToolButton* defaultsBtn = nullptr;
    QMenu* defaultsMenu = nullptr;
    QAction* editAction = nullptr;
    QAction* restoreAction = nullptr;
    bool editDefaults = false;

private:
    char16_t Separator() const;
    void RestoreDefaults();
    TDoc& doc_;
    TInsertTableArgs args_;
    bool ready_ = false;
};

// Insert Cells and Delete Cells: two radio buttons; `second` is the second choice.
class TShiftCellsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TShiftCellsForm(bool deleting, bool second, QWidget* parent = nullptr);
    bool Second() const;
    QRadioButton* firstBtn = nullptr;
    QRadioButton* secondBtn = nullptr;
};

class TSplitCellsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TSplitCellsForm(TDoc& doc, int32_t columns, int32_t rows, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    TDecimalEdit* columnsEdit = nullptr;
    TDecimalEdit* rowsEdit = nullptr;

private:
    TDoc& doc_;
};

class TSortRowsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TSortRowsForm(int32_t columns, bool caseSensitive, QWidget* parent = nullptr);
    void ControlChange(int level);
    TSortRowsSettings Settings() const;
    std::array<QComboBox*, 3> keyBoxes {};
    std::array<QComboBox*, 3> orderBoxes {};
    QCheckBox* caseBox = nullptr;

private:
    void Refresh();
    int32_t columns_;
    std::array<int32_t, 3> keys_ { 1, 0, 0 };
    bool refreshing_ = false;
};

class TTableToTextForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTableToTextForm(char16_t separator, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    void RadBtnClick();
    char16_t Separator() const;
    QRadioButton* parasBtn = nullptr;
    QRadioButton* tabsBtn = nullptr;
    QRadioButton* commasBtn = nullptr;
    QRadioButton* otherBtn = nullptr;
    QLineEdit* otherEdit = nullptr;
};

} // namespace vel
