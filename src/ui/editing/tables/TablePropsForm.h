// The Table Properties dialog: six pages (Table, Row, Column, Cell, Borders, Shading) over a working
// copy of the table's rows. The document never changes while it is open, except that the Row and
// Column pages' navigation buttons move the selection; the command applies the copy on OK.
#pragma once

#include "editing/tables/TableProps.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <set>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace vel {

class TColorComboBox;
class TDecimalEdit;
class TDoc;
class TTableBorderPicture;

class TTablePropsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTablePropsForm(TDoc& doc, TTablePropsModel& model, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // Refills every control from the working copy except `sender`; none: the first fill.
    void UpdateControls(QObject* sender);
    void ControlChange(QObject* sender);
    bool ValidateEdits();
    // "Default...": the working copy becomes the look of new tables.
    void DefBtnClick();

    QTabWidget* pages = nullptr;
    // Table page
    QComboBox* tableWidthUnitBox = nullptr;
    TDecimalEdit* tableWidthEdt = nullptr;
    std::array<QRadioButton*, 3> alignBtns {};
    TDecimalEdit* leftIndentEdt = nullptr;
    std::array<TDecimalEdit*, 4> marginEdts {};
    QPushButton* defaultBtn = nullptr;
    // Row page
    QLabel* rowLabel = nullptr;
    QPushButton* prevRowBtn = nullptr;
    QPushButton* nextRowBtn = nullptr;
    QCheckBox* heightCheck = nullptr;
    QComboBox* heightBox = nullptr;
    TDecimalEdit* heightEdt = nullptr;
    QCheckBox* breakCheck = nullptr;
    QCheckBox* headerCheck = nullptr;
    // Column page
    QLabel* colLabel = nullptr;
    QPushButton* prevColBtn = nullptr;
    QPushButton* nextColBtn = nullptr;
    QComboBox* colWidthUnitBox = nullptr;
    TDecimalEdit* colWidthEdt = nullptr;
    // Cell page
    QComboBox* cellWidthUnitBox = nullptr;
    TDecimalEdit* cellWidthEdt = nullptr;
    std::array<QRadioButton*, 3> valignBtns {};
    QCheckBox* sameMarginsCheck = nullptr;
    std::array<TDecimalEdit*, 4> cellMarginEdts {};
    // Borders page
    QComboBox* borderTargetBox = nullptr;
    QComboBox* borderWidthBox = nullptr;
    TColorComboBox* borderColorBox = nullptr;
    // The live picture of the chosen cells' borders: a click on an edge sets or clears it.
    TTableBorderPicture* borderPicture = nullptr;
    std::array<QToolButton*, 4> presetBtns {};
    // The picture's context menu: Copy Border, Copy All Borders, Paste Border, Paste All Borders.
    QMenu* borderMenu = nullptr;
    std::array<QAction*, 4> borderMenuActions {};
    // The six border parts as the chosen cells show them.
    const std::array<TBorderSide, 6>& Parts() const { return parts_; }
    // A click on a part of the picture: a short one sets or clears it, a held one picks it up.
    void ClickPart(int part, bool held);
    // The picture's menu commands on a part (-1 none): 0 copy, 1 copy all, 2 paste, 3 paste all.
    void BorderMenuCommand(int command, int part);
    // Enables the menu's commands for the part under the mouse.
    void EnableBorderMenu(int part);
    // Shading page
    QComboBox* shadingTargetBox = nullptr;
    TColorComboBox* shadingBox = nullptr;

private:
    void BuildTablePage();
    void BuildRowPage();
    void BuildColumnPage();
    void BuildCellPage();
    void BuildBordersPage();
    void BuildShadingPage();
    void FillWidthEdit(TDecimalEdit* edit, QComboBox* unitBox, const std::vector<TCellRef>& cells);
    void ApplyWidthEdit(TDecimalEdit* edit);
    void MoveRow(int step);
    void MoveColumn(int step);
    bool WholeTable(const QComboBox* target) const;
    void Preset(int button);
    TBorderSide ChosenBorder() const;
    std::vector<TCellRef> CellsOfPage(QObject* control) const;

    TDoc& doc_;
    TTablePropsModel& model_;
    bool ready_ = false;
    bool refresh_ = false;
    std::set<QObject*> changed_;
    std::array<TBorderSide, 6> parts_ {};
};

// The page shown at the last OK and the last border and shading targets, kept while the program runs.
struct TTablePropsMemory {
    int Page = 0;
    int BorderTarget = 0;
    int ShadingTarget = 0;
};
TTablePropsMemory& TablePropsMemory();

// The borders copied from the picture, kept while the program runs: six parts (style -1 for an
// empty slot) and whether the last copy took all of them.
struct TBorderClipboard {
    std::array<TBorderSide, 6> Slots = EmptySlots();
    bool All = false;
    static std::array<TBorderSide, 6> EmptySlots()
    {
        std::array<TBorderSide, 6> slots {};
        for (TBorderSide& side : slots)
            side.Style = -1;
        return slots;
    }
};
TBorderClipboard& BorderClipboard();

} // namespace vel
