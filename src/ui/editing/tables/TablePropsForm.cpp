/*
 * Builds the six pages of the Table Properties dialog and keeps the controls and the table model
 * in step. User actions reach handlers such as ControlChange, ApplyWidthEdit, ClickPart and
 * MoveRow, which change the model and then call UpdateControls to read it back into the controls.
 * While that runs, ready_ is false, so handlers started by the filling itself return at once;
 * refresh_ asks for the row height fields to be refilled too. Typed widths are applied late, when
 * editing finishes or just before another change or OK. The border clipboard and the remembered
 * page and targets are static, so they outlive a single dialog.
 */
#include "ui/editing/tables/TablePropsForm.h"

#include "ui/editing/tables/TableBorderPicture.h"

#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"
#include "editing/executor/CommandTable.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/InsertTableSort.h"
#include "platform/Rounding.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "shell/dispatcher/DefaultTable.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/widgets/LabelBuddies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vel {

namespace {

// In twips, so 22 inches at 1440 to the inch. It is the upper limit of the measured fields, and
// negated it is the lower limit of the left indent.
constexpr int32_t kMaxMeasure = 31680;
constexpr int32_t kCheckedRowHeight = 360;
// Widths in twentieths of a point, paired by index with the captions below: 5 is a quarter point,
// 20 is 1 pt, 120 is 6 pt. Both arrays must keep the same order and length.
constexpr std::array<int32_t, 9> kBorderWidths = { 5, 10, 15, 20, 30, 45, 60, 90, 120 };
constexpr std::array<const char*, 9> kBorderWidthTexts = { "\u00BC pt", "\u00BD pt", "\u00BE pt", "1 pt",
    "1 \u00BD pt", "2 \u00BC pt", "3 pt", "4 \u00BD pt", "6 pt" };
// The index is the preset number that Preset receives, so the order must match kSets there and
// kPresetCell in BuildBordersPage.
constexpr std::array<const char*, 4> kPresetHints
    = { "Remove all borders", "Set inside borders", "Set outside borders", "Set all borders" };

// Makes a field in the user's current unit. Limits are passed in twips and converted here, so
// callers never deal with the display unit.
TDecimalEdit* MeasureEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Decimals = 2;
    edit->MeasureUnits = true;
    edit->Suffix = QString::fromStdString(GetUnitName());
    edit->Increment = 10;
    edit->SetRange(TwipsToUnits(minTwips), TwipsToUnits(maxTwips));
    return edit;
}

// Index 0 is percent and index 1 the measurement unit. The rest of the form tests the index, not
// the caption, so this order must stay.
QComboBox* UnitBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("Percent"));
    std::string unit = GetUnitName();
    static const std::array<std::pair<const char*, const char*>, 5> names { { { "cm", "Centimeters" },
        { "\"", "Inches" }, { "pt", "Points" }, { "pi", "Picas" }, { "mm", "Millimeters" } } };
    // Stays in use if no entry below matches the unit's suffix.
    QString caption = QStringLiteral("Centimeters");
    // An entry matches either by its exact suffix or by the first two letters of its name in lower
    // case, so both a quote mark and "in" give Inches.
    for (const auto& [suffix, name] : names)
        if (unit == suffix
            || QString::fromStdString(unit).startsWith(QString::fromUtf8(name).left(2).toLower()))
            caption = QString::fromUtf8(name);
    box->addItem(caption);
    return box;
}

// Values and limits are in tenths of a percent, shown with one decimal: a limit of 1000 reads as
// 100.0% and the increment of 10 is one percent.
void SetPercentEdit(TDecimalEdit* edit, int min, int max)
{
    edit->Decimals = 1;
    edit->MeasureUnits = false;
    edit->Suffix = QStringLiteral("%");
    edit->Increment = 10;
    edit->SetRange(min, max);
}

// The counterpart of SetPercentEdit, for a field that switches between the two units. It sets up
// unit and range but no value, so the caller has to call SetValue or clear afterwards.
void SetMeasureEdit(TDecimalEdit* edit, int32_t minTwips, int32_t maxTwips)
{
    edit->Decimals = 2;
    edit->MeasureUnits = true;
    edit->Suffix = QString::fromStdString(GetUnitName());
    edit->Increment = 10;
    edit->SetRange(TwipsToUnits(minTwips), TwipsToUnits(maxTwips));
}

// Items are zero-based indexes in ascending order, while the captions count from 1. With the row
// texts, {2} gives "Row 3", {1,2,3} gives "Rows 2-4", and {0,2} gives "2 rows". An empty list also
// falls through to the count and gives "0 rows".
QString RangeCaption(const char* one, const char* run, const char* many, const std::vector<int32_t>& items)
{
    if (items.size() == 1)
        return QString::fromUtf8(one).arg(items[0] + 1);
    bool consecutive = true;
    for (size_t i = 1; i < items.size(); ++i)
        consecutive = consecutive && items[i] == items[i - 1] + 1;
    if (consecutive && !items.empty())
        return QString::fromUtf8(run).arg(items.front() + 1).arg(items.back() + 1);
    return QString::fromUtf8(many).arg(items.size());
}

// A mixed selection wins over the value, because the value then comes from the first row only.
Qt::CheckState StateOf(bool mixed, bool on)
{
    return mixed ? Qt::PartiallyChecked : on ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// One instance serves every dialog in the process, so a border copied in one table can be pasted
// after the dialog is reopened on another.
TBorderClipboard& BorderClipboard()
{
    static TBorderClipboard clipboard;
    return clipboard;
}

// Holds the last page and targets for the next dialog. The values are stored after an accepted OK;
// the constructor also resets the targets for a block of cells.
TTablePropsMemory& TablePropsMemory()
{
    static TTablePropsMemory memory;
    return memory;
}

// All six pages must be built before the rest runs: defaultBtn belongs to the Table page, and
// UpdateControls touches controls on each page.
TTablePropsForm::TTablePropsForm(TDoc& doc, TTablePropsModel& model, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , model_(model)
{
    setWindowTitle(QStringLiteral("Table Properties"));
    SetHelpTopic(37630);
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    layout->addWidget(pages);
    layout->addSpacing(DlgButtons().ReservedHeight());
    BuildTablePage();
    BuildRowPage();
    BuildColumnPage();
    BuildCellPage();
    BuildBordersPage();
    BuildShadingPage();
    // With an error code, equivalent returns false instead of throwing when a file cannot be
    // examined, and the button then stays enabled. It is disabled only when the open document is
    // itself the default table file.
    std::error_code ec;
    defaultBtn->setEnabled(doc.GetFileName().empty()
        || !std::filesystem::equivalent(doc.GetFileName(), GetDefaultTableFileName(), ec));

    // A selected block of cells opens the Column page, whole rows the Row page.
    TTablePropsMemory& memory = TablePropsMemory();
    // Pages 0 to 2 are Table, Row and Column, and only these give way to the selection below. A
    // remembered Cell, Borders or Shading page is kept whatever is selected.
    int page = std::clamp(memory.Page, 0, pages->count() - 1);
    const int selection = HasSelection(doc) ? doc.TableSelectionType() : 0;
    if (page <= 2 && selection == 1)
        page = 2;
    else if (page <= 2 && selection == 2)
        page = 1;
    // Target 0 is the cells item. This has to happen before UpdateControls, which reads the
    // remembered targets while the two target boxes are still empty.
    if (selection == 1)
        memory.BorderTarget = memory.ShadingTarget = 0;
    pages->setCurrentIndex(page);
    // This first call finds ready_ still false, which makes it fill the fields that later calls
    // leave alone, such as the default margins.
    UpdateControls(nullptr);
    BuddyLabels(*this);
}

void TTablePropsForm::BuildTablePage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    tableWidthUnitBox = UnitBox(page);
    // Made without unit or range, because both depend on the model; UpdateControls sets them
    // before it sets the value.
    tableWidthEdt = new TDecimalEdit(page);
    grid->addWidget(new QLabel(QStringLiteral("&Width:"), page), 0, 0);
    grid->addWidget(tableWidthEdt, 0, 1);
    grid->addWidget(tableWidthUnitBox, 0, 2);
    auto* align = new QGroupBox(QStringLiteral("Alignment"), page);
    auto* alignRow = new QHBoxLayout(align);
    const char* aligns[3] = { "&Left", "&Center", "&Right" };
    for (int i = 0; i < 3; ++i) {
        alignBtns[i] = new QRadioButton(QString::fromUtf8(aligns[i]), align);
        alignRow->addWidget(alignBtns[i]);
        connect(alignBtns[i], &QRadioButton::clicked, this, [this, i] { ControlChange(alignBtns[i]); });
    }
    leftIndentEdt = MeasureEdit(page, -kMaxMeasure, kMaxMeasure);
    alignRow->addWidget(new QLabel(QStringLiteral("&Indent from left:"), align));
    alignRow->addWidget(leftIndentEdt);
    grid->addWidget(align, 1, 0, 1, 3);
    auto* margins = new QGroupBox(QStringLiteral("Default cell margins"), page);
    auto* marginGrid = new QGridLayout(margins);
    const char* sides[4] = { "L&eft:", "&Top:", "R&ight:", "&Bottom:" };
    for (int i = 0; i < 4; ++i) {
        marginEdts[i] = MeasureEdit(margins, 0, kMaxMeasure);
        auto* label = new QLabel(QString::fromUtf8(sides[i]), margins);
        label->setBuddy(marginEdts[i]);
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(marginEdts[i], i / 2, (i % 2) * 2 + 1);
        // textEdited reports typing but not text set by the program, so refilling a field from the
        // model does not come back as a change.
        connect(marginEdts[i], &QLineEdit::textEdited, this, [this, i] { ControlChange(marginEdts[i]); });
    }
    grid->addWidget(margins, 2, 0, 1, 3);
    defaultBtn = new QPushButton(QStringLiteral("&Default..."), page);
    grid->addWidget(defaultBtn, 3, 0);
    grid->setRowStretch(4, 1);
    connect(tableWidthUnitBox, &QComboBox::activated, this, [this] { ControlChange(tableWidthUnitBox); });
    // A width waits for the end of editing instead of following each keystroke. Typing 12 would
    // otherwise first resize the table to 1.
    connect(tableWidthEdt, &QLineEdit::editingFinished, this, [this] { ApplyWidthEdit(tableWidthEdt); });
    connect(leftIndentEdt, &QLineEdit::textEdited, this, [this] { ControlChange(leftIndentEdt); });
    connect(defaultBtn, &QPushButton::clicked, this, [this] { DefBtnClick(); });
    pages->addTab(page, QStringLiteral("Table"));
}

void TTablePropsForm::BuildRowPage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    rowLabel = new QLabel(page);
    grid->addWidget(rowLabel, 0, 0, 1, 3);
    heightCheck = new QCheckBox(QStringLiteral("Specify &height:"), page);
    // The third state stands for rows that differ. UpdateControls later decides from the source
    // rows whether the user can still click back to it.
    heightCheck->setTristate(true);
    heightEdt = MeasureEdit(page, 0, kMaxMeasure);
    heightBox = new QComboBox(page);
    // The index maps to the sign of the stored height: 0 keeps it positive for "at least", 1 makes
    // it negative for "exactly".
    heightBox->addItems({ QStringLiteral("at least"), QStringLiteral("exactly") });
    grid->addWidget(heightCheck, 1, 0);
    grid->addWidget(heightEdt, 1, 1);
    grid->addWidget(heightBox, 1, 2);
    breakCheck = new QCheckBox(QStringLiteral("Allow row to &break across pages"), page);
    breakCheck->setTristate(true);
    headerCheck = new QCheckBox(QStringLiteral("&Repeat as header row at the top of each page"), page);
    headerCheck->setTristate(true);
    grid->addWidget(breakCheck, 2, 0, 1, 3);
    grid->addWidget(headerCheck, 3, 0, 1, 3);
    prevRowBtn = new QPushButton(QStringLiteral("<< &Previous"), page);
    nextRowBtn = new QPushButton(QStringLiteral("&Next >>"), page);
    grid->addWidget(prevRowBtn, 4, 0);
    grid->addWidget(nextRowBtn, 4, 1);
    grid->setRowStretch(5, 1);
    // clicked fires for the user's clicks and not for setCheckState, so UpdateControls can set
    // these boxes without starting ControlChange.
    for (QCheckBox* box : { heightCheck, breakCheck, headerCheck })
        connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    connect(heightBox, &QComboBox::activated, this, [this] { ControlChange(heightBox); });
    connect(heightEdt, &QLineEdit::textEdited, this, [this] { ControlChange(heightEdt); });
    connect(prevRowBtn, &QPushButton::clicked, this, [this] { MoveRow(-1); });
    connect(nextRowBtn, &QPushButton::clicked, this, [this] { MoveRow(1); });
    pages->addTab(page, QStringLiteral("Row"));
}

void TTablePropsForm::BuildColumnPage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    colLabel = new QLabel(page);
    grid->addWidget(colLabel, 0, 0, 1, 3);
    colWidthEdt = new TDecimalEdit(page);
    colWidthUnitBox = UnitBox(page);
    grid->addWidget(new QLabel(QStringLiteral("&Width:"), page), 1, 0);
    grid->addWidget(colWidthEdt, 1, 1);
    grid->addWidget(colWidthUnitBox, 1, 2);
    prevColBtn = new QPushButton(QStringLiteral("<< &Previous"), page);
    nextColBtn = new QPushButton(QStringLiteral("&Next >>"), page);
    grid->addWidget(prevColBtn, 2, 0);
    grid->addWidget(nextColBtn, 2, 1);
    grid->setRowStretch(3, 1);
    connect(colWidthUnitBox, &QComboBox::activated, this, [this] { ControlChange(colWidthUnitBox); });
    connect(colWidthEdt, &QLineEdit::editingFinished, this, [this] { ApplyWidthEdit(colWidthEdt); });
    connect(prevColBtn, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
    connect(nextColBtn, &QPushButton::clicked, this, [this] { MoveColumn(1); });
    pages->addTab(page, QStringLiteral("Column"));
}

void TTablePropsForm::BuildCellPage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    cellWidthEdt = new TDecimalEdit(page);
    cellWidthUnitBox = UnitBox(page);
    grid->addWidget(new QLabel(QStringLiteral("&Width:"), page), 0, 0);
    grid->addWidget(cellWidthEdt, 0, 1);
    grid->addWidget(cellWidthUnitBox, 0, 2);
    auto* valign = new QGroupBox(QStringLiteral("Vertical alignment"), page);
    auto* valignRow = new QHBoxLayout(valign);
    const char* names[3] = { "&Top", "&Center", "&Bottom" };
    for (int i = 0; i < 3; ++i) {
        valignBtns[i] = new QRadioButton(QString::fromUtf8(names[i]), valign);
        // With auto-exclusion on, the last checked button could not be unchecked, and cells of
        // differing alignment must show none checked. UpdateControls takes over the job and checks
        // at most one button, after each click as well.
        valignBtns[i]->setAutoExclusive(false);
        valignRow->addWidget(valignBtns[i]);
        connect(valignBtns[i], &QRadioButton::clicked, this, [this, i] { ControlChange(valignBtns[i]); });
    }
    grid->addWidget(valign, 1, 0, 1, 3);
    auto* margins = new QGroupBox(QStringLiteral("Cell margins"), page);
    auto* marginGrid = new QGridLayout(margins);
    sameMarginsCheck = new QCheckBox(QStringLiteral("&Same as the whole table"), margins);
    sameMarginsCheck->setTristate(true);
    marginGrid->addWidget(sameMarginsCheck, 0, 0, 1, 4);
    const char* sides[4] = { "L&eft:", "T&op:", "R&ight:", "Bo&ttom:" };
    for (int i = 0; i < 4; ++i) {
        cellMarginEdts[i] = MeasureEdit(margins, 0, kMaxMeasure);
        auto* label = new QLabel(QString::fromUtf8(sides[i]), margins);
        label->setBuddy(cellMarginEdts[i]);
        marginGrid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        marginGrid->addWidget(cellMarginEdts[i], 1 + i / 2, (i % 2) * 2 + 1);
        connect(
            cellMarginEdts[i], &QLineEdit::textEdited, this, [this, i] { ControlChange(cellMarginEdts[i]); });
    }
    grid->addWidget(margins, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(cellWidthUnitBox, &QComboBox::activated, this, [this] { ControlChange(cellWidthUnitBox); });
    connect(cellWidthEdt, &QLineEdit::editingFinished, this, [this] { ApplyWidthEdit(cellWidthEdt); });
    connect(sameMarginsCheck, &QCheckBox::clicked, this, [this] { ControlChange(sameMarginsCheck); });
    pages->addTab(page, QStringLiteral("Cell"));
}

void TTablePropsForm::BuildBordersPage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    borderTargetBox = new QComboBox(page);
    grid->addWidget(new QLabel(QStringLiteral("Modify borders of:"), page), 0, 0);
    grid->addWidget(borderTargetBox, 0, 1, 1, 2);
    borderWidthBox = new QComboBox(page);
    // The width travels as item data. ChosenBorder reads it from there, and ClickPart finds the
    // item for an existing border by it.
    for (size_t i = 0; i < kBorderWidths.size(); ++i)
        borderWidthBox->addItem(QString::fromUtf8(kBorderWidthTexts[i]), kBorderWidths[i]);
    // Starts at half a point, the width 10.
    borderWidthBox->setCurrentIndex(1);
    borderColorBox = new TColorComboBox(page);
    borderColorBox->SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    borderColorBox->SetColor(kAutoColor);
    grid->addWidget(new QLabel(QStringLiteral("Border &width:"), page), 1, 0);
    grid->addWidget(borderWidthBox, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Border &color:"), page), 2, 0);
    grid->addWidget(borderColorBox, 2, 1, 1, 2);
    auto* partsBox = new QGroupBox(QStringLiteral("Borders (click to apply or remove)"), page);
    auto* partsLayout = new QVBoxLayout(partsBox);
    borderPicture = new TTableBorderPicture(partsBox);
    partsLayout->addWidget(borderPicture, 0, Qt::AlignHCenter);
    connect(borderPicture, &TTableBorderPicture::PartClicked, this,
        [this](int part, bool held) { ClickPart(part, held); });
    borderMenu = new QMenu(this);
    const std::array<const char*, 4> menuTexts { "Copy Border", "Copy All Borders", "Paste Border",
        "Paste All Borders" };
    // The position in borderMenuActions is the command number that BorderMenuCommand switches on;
    // the separator takes no number.
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            borderMenu->addSeparator();
        borderMenuActions[size_t(i)] = borderMenu->addAction(QString::fromUtf8(menuTexts[size_t(i)]));
    }
    connect(borderPicture, &TTableBorderPicture::MenuRequested, this, [this](int part, QPoint at) {
        // Items are enabled for the clicked part before the menu opens. exec waits for the choice
        // and returns null when the menu is dismissed, and then nothing runs.
        EnableBorderMenu(part);
        if (QAction* chosen = borderMenu->exec(at))
            for (int i = 0; i < 4; ++i)
                if (chosen == borderMenuActions[size_t(i)])
                    BorderMenuCommand(i, part);
    });
    grid->addWidget(partsBox, 3, 0, 1, 3);
    // Two rows of two: "remove all" and "set all" above, the inside and outside ones (hidden for a
    // single cell) below. A button never gets narrower than its text, so a larger interface font
    // widens the page rather than cutting the captions; four in a row would make it needlessly wide.
    auto* presets = new QGridLayout;
    // Grid cell for each preset, counted row by row with two to a row. Preset 3 has cell 1, so row
    // 0 and column 1; preset 1 has cell 2, so row 1 and column 0.
    constexpr std::array<int, 4> kPresetCell { 0, 2, 3, 1 };
    for (int i = 0; i < 4; ++i) {
        presetBtns[i] = new QToolButton(page);
        presetBtns[i]->setText(QString::fromUtf8(kPresetHints[i]));
        presetBtns[i]->setToolTip(QString::fromUtf8(kPresetHints[i]));
        // The inside and outside presets keep their row while hidden (a single cell has no inside
        // lines): the page keeps one height, so the picture above them is never squeezed.
        QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        presetBtns[i]->setSizePolicy(policy);
        presets->addWidget(presetBtns[i], kPresetCell[size_t(i)] / 2, kPresetCell[size_t(i)] % 2);
        connect(presetBtns[i], &QToolButton::clicked, this, [this, i] { Preset(i); });
    }
    presets->setColumnStretch(0, 1);
    presets->setColumnStretch(1, 1);
    grid->addLayout(presets, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    connect(borderTargetBox, &QComboBox::activated, this, [this] { ControlChange(borderTargetBox); });
    pages->addTab(page, QStringLiteral("Borders"));
}

void TTablePropsForm::BuildShadingPage()
{
    auto* page = new QWidget(pages);
    auto* grid = new QGridLayout(page);
    shadingTargetBox = new QComboBox(page);
    grid->addWidget(new QLabel(QStringLiteral("Modify shading of:"), page), 0, 0);
    grid->addWidget(shadingTargetBox, 0, 1);
    shadingBox = new TColorComboBox(page);
    // The "(None)" entry carries kAutoColor, the same value that the border colour box uses for
    // "Auto".
    shadingBox->SetAutoEntry(QStringLiteral("(None)"), kAutoColor, Qt::white);
    grid->addWidget(new QLabel(QStringLiteral("&Shading:"), page), 1, 0);
    grid->addWidget(shadingBox, 1, 1);
    grid->setRowStretch(2, 1);
    connect(shadingTargetBox, &QComboBox::activated, this, [this] { ControlChange(shadingTargetBox); });
    connect(shadingBox, &TColorComboBox::colorChanged, this, [this] { ControlChange(shadingBox); });
    pages->addTab(page, QStringLiteral("Shading"));
}

// Reads the item data, not the index, because "whole table" moves to index 0 when the cells item
// is absent. An empty box gives 0 and so false.
bool TTablePropsForm::WholeTable(const QComboBox* target) const
{
    return target->currentData().toInt() == 1;
}

// Tells which cells a width control acts on: those of the selected columns for the Column page,
// the target cells for other controls.
std::vector<TCellRef> TTablePropsForm::CellsOfPage(QObject* control) const
{
    if (control == colWidthEdt || control == colWidthUnitBox)
        return model_.ColumnCells(model_.SelectedColumns());
    return model_.TargetCells(false, control == cellWidthEdt || control == cellWidthUnitBox);
}

// Shows one width for a set of cells, comparing each with the first. Cells that mix percent and
// measured widths, or an empty set, leave the unit box blank and the field empty and disabled. If
// only the widths differ, the field is cleared but stays enabled, so one width can be typed for
// all.
void TTablePropsForm::FillWidthEdit(
    TDecimalEdit* edit, QComboBox* unitBox, const std::vector<TCellRef>& cells)
{
    std::optional<int32_t> width;
    std::optional<uint8_t> relative;
    bool widthMixed = false;
    bool relMixed = false;
    for (const TCellRef& cell : cells) {
        const int32_t w = model_.Right(cell) - model_.Left(cell);
        const uint8_t r = model_.Cell(cell).RelWidth ? 1 : 0;
        // Widths are differences of cell edges, so they are compared with SameEdge and not for
        // exact equality.
        widthMixed = widthMixed || (width && !SameEdge(*width, w));
        relMixed = relMixed || (relative && *relative != r);
        width = width.value_or(w);
        relative = relative.value_or(r);
    }
    // Index -1 shows no unit at all.
    unitBox->setCurrentIndex(relMixed || !relative ? -1 : (*relative ? 0 : 1));
    edit->setEnabled(!relMixed && relative.has_value());
    if (relMixed || !relative) {
        edit->clear();
        return;
    }
    // The unit and range are set even if no value follows, because the user may type into the
    // empty field. The percent limits are 1.0% and 100.0% of the table.
    if (*relative)
        SetPercentEdit(edit, 10, 1000);
    else
        SetMeasureEdit(edit, kMinCellWidth, kMaxMeasure);
    if (!refresh_ && ready_)
        return;
    if (widthMixed || !width) {
        edit->clear();
        return;
    }
    const int32_t tableWidth = model_.TableWidth();
    // A percent width is worked out against the current table width: a cell of 2400 twips in a
    // table of 9600 gives 250, shown as 25.0%. A table width of 0 gives 0 and avoids the division.
    edit->SetValue(
        *relative ? (tableWidth > 0 ? MulDiv(*width, 1000, tableWidth) : 0) : TwipsToUnits(*width));
}

// Rereads the model into the controls. The sender is the control being edited: where it is a text
// field, its text is left alone so that typing is not overwritten. Passing nullptr refills the
// sender-dependent fields without exception.
void TTablePropsForm::UpdateControls(QObject* sender)
{
    // Must be taken before ready_ is cleared on the next line, or later calls with nullptr would
    // also count as the first.
    const bool first = !ready_ && sender == nullptr;
    ready_ = false;
    auto fill = [sender](QObject* control) { return control != sender; };
    // Table page
    const bool percent = model_.PercentWidth();
    tableWidthUnitBox->setCurrentIndex(percent ? 0 : 1);
    if (fill(tableWidthEdt)) {
        if (percent) {
            // From 5.0% to 200.0%; unlike a cell, the table may be wider than the full width.
            SetPercentEdit(tableWidthEdt, 50, 2000);
            tableWidthEdt->SetValue(model_.WidthPermille());
        } else {
            SetMeasureEdit(tableWidthEdt, kMinCellWidth, kMaxMeasure);
            tableWidthEdt->SetValue(TwipsToUnits(model_.TableWidth()));
        }
    }
    // The first row speaks for the whole table. The clamp keeps the value a valid index into the
    // three buttons.
    const int32_t align = std::clamp(model_.Rows.front().Align, 0, 2);
    alignBtns[align]->setChecked(true);
    // The indent can be edited only for a left-aligned table.
    leftIndentEdt->setEnabled(align == 0);
    if (fill(leftIndentEdt))
        leftIndentEdt->SetValue(TwipsToUnits(model_.MinLeft()));
    // Filled once from the first row and then left as typed, so a change elsewhere in the dialog
    // does not rewrite these fields.
    if (first)
        for (int i = 0; i < 4; ++i)
            marginEdts[i]->SetValue(TwipsToUnits(model_.Rows.front().Margins[i]));

    // Row page
    rowLabel->setText(RangeCaption("Row %1", "Rows %1-%2", "%1 rows", model_.SelectedRows));
    prevRowBtn->setEnabled(model_.Rows.size() > 1);
    nextRowBtn->setEnabled(model_.Rows.size() > 1);
    // Returns the first selected row's value and whether any other row differs: heights 360 and 0
    // give 360 and true. It reads either the edited rows or the Sources rows, which this form does
    // not write to; no selected rows give 0 and false.
    auto combined = [this](auto get, bool fromSources) {
        std::optional<int32_t> value;
        bool mixed = false;
        for (const int32_t r : model_.SelectedRows) {
            const int32_t v = get(fromSources ? model_.Sources[r]->Format : model_.Rows[r]);
            mixed = mixed || (value && *value != v);
            value = value.value_or(v);
        }
        return std::pair { value.value_or(0), mixed };
    };
    const auto height = combined([](const TRowFormat& f) { return f.Height; }, false);
    const auto sourceHeight = combined([](const TRowFormat& f) { return f.Height; }, true);
    // Skipped on ordinary updates, because rewriting the height while it is typed would disturb
    // the entry. Handlers that need new contents here set refresh_ first.
    if (first || refresh_) {
        heightCheck->setCheckState(StateOf(height.second, height.first != 0));
        // The height can be edited only when the selected rows share one nonzero height. With
        // mixed or automatic heights the two fields are disabled and the number shows 0.
        const bool specified = heightCheck->checkState() == Qt::Checked;
        heightBox->setEnabled(specified);
        heightEdt->setEnabled(specified);
        heightBox->setCurrentIndex(height.first < 0 ? 1 : 0);
        heightEdt->SetValue(specified ? TwipsToUnits(std::abs(height.first)) : 0);
    }
    // The third state means going back to the rows' own differing heights, so it is offered only
    // if the source rows differ.
    heightCheck->setTristate(sourceHeight.second);
    const auto keep = combined([](const TRowFormat& f) { return int32_t(f.CantSplit); }, false);
    breakCheck->setTristate(combined([](const TRowFormat& f) { return int32_t(f.CantSplit); }, true).second);
    // The caption says the opposite of the stored flag: the box is checked when CantSplit is 0.
    breakCheck->setCheckState(StateOf(keep.second, keep.first == 0));
    const auto header = combined([](const TRowFormat& f) { return int32_t(f.HeaderRow); }, false);
    headerCheck->setTristate(combined([](const TRowFormat& f) { return int32_t(f.HeaderRow); }, true).second);
    headerCheck->setCheckState(StateOf(header.second, header.first != 0));
    headerCheck->setEnabled(model_.HeaderRowAllowed());

    // Column page
    const auto columns = model_.Columns();
    colLabel->setText(RangeCaption("Column %1", "Columns %1-%2", "%1 columns", model_.SelectedColumns()));
    prevColBtn->setEnabled(columns.size() > 1);
    nextColBtn->setEnabled(columns.size() > 1);
    // When the width field is the sender, its unit box is skipped along with it, since
    // FillWidthEdit sets both.
    if (fill(colWidthEdt))
        FillWidthEdit(colWidthEdt, colWidthUnitBox, CellsOfPage(colWidthEdt));

    // Cell page
    const std::vector<TCellRef> cells = model_.TargetCells(false, false);
    if (fill(cellWidthEdt))
        FillWidthEdit(cellWidthEdt, cellWidthUnitBox, cells);
    std::optional<uint8_t> valign;
    bool valignMixed = false;
    std::array<std::optional<int32_t>, 4> margin;
    std::array<bool, 4> marginMixed {};
    // Counts the cells that take all four margins from the table. One side with its own value is
    // enough to leave a cell out.
    int usesRow = 0;
    for (const TCellRef& cell : cells) {
        const TCellFormat& c = model_.Cell(cell);
        valignMixed = valignMixed || (valign && *valign != c.VAlign);
        valign = valign.value_or(c.VAlign);
        bool ownMargins = false;
        for (int i = 0; i < 4; ++i) {
            marginMixed[i] = marginMixed[i] || (margin[i] && *margin[i] != c.Padding[i]);
            margin[i] = margin[i].value_or(c.Padding[i]);
            ownMargins = ownMargins || c.Padding[i] != kRowMargin;
        }
        usesRow += ownMargins ? 0 : 1;
    }
    // Differing alignments, or no cells, leave all three buttons unchecked.
    for (int i = 0; i < 3; ++i)
        valignBtns[i]->setChecked(!valignMixed && valign && *valign == i);
    const bool anyMixed = std::any_of(marginMixed.begin(), marginMixed.end(), [](bool m) { return m; });
    // With three cells: all three using the table's margins gives checked, two of three gives
    // partial, none but with unequal margins gives partial as well, and none with equal margins
    // gives unchecked. Only the last case enables the four margin fields.
    const Qt::CheckState same = (usesRow == int(cells.size()) && !cells.empty()) ? Qt::Checked
        : (usesRow > 0 || anyMixed)                                              ? Qt::PartiallyChecked
                                                                                 : Qt::Unchecked;
    sameMarginsCheck->setCheckState(same);
    for (int i = 0; i < 4; ++i) {
        cellMarginEdts[i]->setEnabled(same == Qt::Unchecked);
        if (!fill(cellMarginEdts[i]))
            continue;
        if (same == Qt::Unchecked && margin[i] && !marginMixed[i])
            cellMarginEdts[i]->SetValue(TwipsToUnits(*margin[i]));
        else
            cellMarginEdts[i]->clear();
    }

    // Borders and Shading pages: the first target item reads by the selection, and goes away when
    // the whole table or only row ends are selected.
    const bool wholeTableSelected = HasSelection(doc_) && doc_.TableSelectionType() == 3;
    const bool cellItem = !wholeTableSelected && !model_.SelectedCells.empty();
    TTablePropsMemory& memory = TablePropsMemory();
    for (QComboBox* target : { borderTargetBox, shadingTargetBox }) {
        const int remembered = target == borderTargetBox ? memory.BorderTarget : memory.ShadingTarget;
        // The boxes are rebuilt on each update, so the current choice is saved before clear. On
        // the first call they are empty and the remembered target is used instead.
        const int wanted = target->count() ? target->currentData().toInt() : remembered;
        target->clear();
        if (cellItem)
            target->addItem(
                HasSelection(doc_) ? QStringLiteral("selected cells") : QStringLiteral("current cell"), 0);
        target->addItem(QStringLiteral("whole table"), 1);
        const int at = target->findData(wanted);
        // If the wanted target is no longer offered, findData gives -1 and the first item is
        // chosen.
        target->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Has to follow the rebuilding of the target boxes, because WholeTable reads their current
    // item.
    const std::vector<TCellRef> borderCells = model_.TargetCells(WholeTable(borderTargetBox), true);
    parts_ = model_.DisplayedParts(borderCells);
    const auto neighbours = model_.FindNeighbours(borderCells);
    // Outer lines are always shown; an inside line appears only if some target cell has a
    // neighbour across it. Two cells side by side set just the vertical bit, so the picture gets
    // the counts 1 and 2.
    uint8_t shown = kOuterParts;
    for (const TCellNeighbors& n : neighbours) {
        if (n.Sides & ((1 << bsTop) | (1 << bsBottom)))
            shown |= 1 << bpInsideH;
        if (n.Sides & ((1 << bsLeft) | (1 << bsRight)))
            shown |= 1 << bpInsideV;
    }
    borderPicture->SetParts(parts_, (shown >> bpInsideH) & 1 ? 2 : 1, (shown >> bpInsideV) & 1 ? 2 : 1);
    // Presets 1 and 2 deal with inside and outside lines separately, which makes no sense without
    // inside lines.
    presetBtns[1]->setVisible((shown & kInsideParts) != 0);
    presetBtns[2]->setVisible((shown & kInsideParts) != 0);
    const int32_t shading = model_.CommonShading(model_.TargetCells(WholeTable(shadingTargetBox), false));
    if (fill(shadingBox))
        shadingBox->SetColor(shading);

    // Last step: from here on user changes are accepted again, and the refill request counts as
    // served.
    ready_ = true;
    refresh_ = false;
}

// Puts a typed width into the model once. The modified flag marks text the user has typed but that
// is not applied yet, so repeated calls from editingFinished, ControlChange and ValidateEdits do
// no harm. Text that is not valid stays pending.
void TTablePropsForm::ApplyWidthEdit(TDecimalEdit* edit)
{
    if (!ready_ || !edit->isModified() || !edit->IsValid())
        return;
    edit->setModified(false);
    changed_.insert(edit);
    const int32_t value = *edit->Value();
    if (edit == tableWidthEdt) {
        // The model, not the unit box, tells how to read the number: when ControlChange calls
        // this, the box may already show the newly chosen unit.
        if (model_.PercentWidth())
            model_.SetTableWidthPermille(value);
        else
            model_.SetTableWidthTwips(UnitsToTwips(value));
    } else {
        const std::vector<TCellRef> cells = edit == colWidthEdt ? model_.ColumnCells(model_.SelectedColumns())
                                                                : model_.TargetCells(false, true);
        const bool percent = (edit == colWidthEdt ? colWidthUnitBox : cellWidthUnitBox)->currentIndex() == 0;
        model_.SetCellWidths(cells, percent, percent ? value : UnitsToTwips(value));
    }
    // Passing the field itself keeps its text as typed, while the other widths follow the change.
    UpdateControls(edit);
}

// Compares the sender with the controls in turn and passes its new value to the model. Calls that
// arrive while UpdateControls is filling the controls are dropped.
void TTablePropsForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    changed_.insert(sender);
    // A width typed but not yet finished goes into the model before the new change. The sender is
    // left out because it is being handled now.
    for (TDecimalEdit* edit : { tableWidthEdt, colWidthEdt, cellWidthEdt })
        if (edit != sender)
            ApplyWidthEdit(edit);
    // Half-typed or empty text gives no value, so the model keeps what it had until the field is
    // valid again.
    auto valueOf
        = [](TDecimalEdit* edit) { return edit->IsValid() ? std::optional(*edit->Value()) : std::nullopt; };
    if (sender == tableWidthUnitBox) {
        model_.SetPercentWidth(tableWidthUnitBox->currentIndex() == 0);
        // Passing nullptr makes the width field refill, so its number is restated in the new unit.
        UpdateControls(nullptr);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (sender == alignBtns[i])
            model_.SetAlignment(i);
    if (sender == leftIndentEdt)
        if (const auto v = valueOf(leftIndentEdt))
            model_.SetIndent(UnitsToTwips(*v));
    for (int i = 0; i < 4; ++i)
        if (sender == marginEdts[i])
            if (const auto v = valueOf(marginEdts[i]))
                model_.SetDefaultMargin(i, UnitsToTwips(*v));
    // Unchecked stores 0, the automatic height; partial brings back the rows' own heights; checked
    // stores a number.
    if (sender == heightCheck) {
        const Qt::CheckState state = heightCheck->checkState();
        if (state == Qt::Unchecked)
            model_.SetHeight(0);
        else if (state == Qt::PartiallyChecked)
            model_.RestoreHeights();
        else {
            // A height of 0 would read as "automatic" again: checking the box starts from a
            // quarter inch unless a height is typed.
            int32_t h = heightEdt->IsValid() ? UnitsToTwips(*heightEdt->Value()) : 0;
            if (h <= 0)
                h = kCheckedRowHeight;
            // The sign carries the kind of height: 720 twips with "exactly" is stored as -720.
            model_.SetHeight(heightBox->currentIndex() == 1 ? -h : h);
        }
        // Checking or unchecking also enables, disables and refills the height fields, which
        // UpdateControls does only on request.
        refresh_ = true;
    }
    if (sender == heightBox || sender == heightEdt) {
        // Switching "at least" and "exactly" flips only the sign, so rows keep their own sizes:
        // 360 becomes -360. A typed height gives all selected rows the same size, and invalid text
        // keeps the old one.
        for (const int32_t r : model_.SelectedRows) {
            int32_t h = std::abs(model_.Rows[r].Height);
            if (sender == heightEdt)
                if (const auto v = valueOf(heightEdt))
                    h = UnitsToTwips(*v);
            model_.Rows[r].Height = heightBox->currentIndex() == 1 ? -h : h;
        }
    }
    // Turns a box into a flag value, or no value for the partial state. For breakCheck whenChecked
    // is 0, so checked gives 0 and unchecked 1, matching CantSplit.
    auto tri = [](QCheckBox* box, uint8_t whenChecked) -> std::optional<uint8_t> {
        if (box->checkState() == Qt::PartiallyChecked)
            return std::nullopt;
        return box->checkState() == Qt::Checked ? whenChecked : uint8_t(1 - whenChecked);
    };
    if (sender == breakCheck)
        model_.SetKeepTogether(tri(breakCheck, 0));
    if (sender == headerCheck)
        model_.SetHeaderRow(tri(headerCheck, 1));
    if (sender == colWidthUnitBox || sender == cellWidthUnitBox) {
        model_.SetRelative(CellsOfPage(sender), static_cast<QComboBox*>(sender)->currentIndex() == 0);
        refresh_ = true;
    }
    const std::vector<TCellRef> cells = model_.TargetCells(false, false);
    for (int i = 0; i < 3; ++i)
        if (sender == valignBtns[i])
            model_.SetVAlign(cells, uint8_t(i));
    if (sender == sameMarginsCheck) {
        // A three-state box steps from unchecked to partial before checked. The partial state only
        // describes mixed cells and cannot be chosen, so a click that lands there counts as
        // checked.
        if (sameMarginsCheck->checkState() == Qt::PartiallyChecked)
            sameMarginsCheck->setCheckState(Qt::Checked);
        model_.SetSameAsTable(cells, sameMarginsCheck->checkState() == Qt::Checked);
    }
    for (int i = 0; i < 4; ++i)
        if (sender == cellMarginEdts[i])
            if (const auto v = valueOf(cellMarginEdts[i]))
                model_.SetCellMargin(cells, i, UnitsToTwips(*v));
    // kUnset32 stands for no chosen colour and must not be written to the cells.
    if (sender == shadingBox && shadingBox->Color() != kUnset32)
        model_.SetShading(model_.TargetCells(WholeTable(shadingTargetBox), true), shadingBox->Color());
    UpdateControls(sender);
}

// The line that the width and colour boxes describe, with style 1. If the colour box has no colour
// set, the automatic colour is used.
TBorderSide TTablePropsForm::ChosenBorder() const
{
    TBorderSide side {};
    side.Style = 1;
    side.Width = borderWidthBox->currentData().toInt();
    side.Colour = borderColorBox->Color() == kUnset32 ? kAutoColor : borderColorBox->Color();
    return side;
}

// A click toggles one line. If it already has the chosen style, width and colour it is removed;
// otherwise it is replaced by the chosen one. Parts are numbered 0 to 5 and index parts_.
void TTablePropsForm::ClickPart(int part, bool held)
{
    if (!ready_ || part < 0 || part > 5)
        return;
    const TBorderSide& current = parts_[size_t(part)];
    if (held) {
        // A held press picks the border up into the width and colour boxes and changes nothing.
        if (current.Style >= 1 && current.Style <= 254) {
            // A width that is not in the list leaves the width box as it was; the colour is still
            // picked up.
            const int width = borderWidthBox->findData(current.Width);
            if (width >= 0)
                borderWidthBox->setCurrentIndex(width);
            borderColorBox->SetColor(current.Colour);
        }
        return;
    }
    const TBorderSide chosen = ChosenBorder();
    const bool same = current.Style == 1 && current.Width == chosen.Width && current.Colour == chosen.Colour;
    // One bit per part, so part 4 gives 16. Below, the bit goes into the first mask to remove the
    // line or into the second to set it.
    const uint8_t bit = uint8_t(1u << part);
    model_.ApplyBorders(model_.TargetCells(WholeTable(borderTargetBox), true), WholeTable(borderTargetBox),
        same ? bit : 0, same ? 0 : bit, chosen);
    changed_.insert(borderPicture);
    // Also reloads parts_, so that the next click is compared with the new line.
    UpdateControls(nullptr);
}

// Copying a border needs a part with a nonnegative style. The two paste items exclude each other
// through clip.All: a single copied border can be pasted only on a part, and a full set only as a
// whole.
void TTablePropsForm::EnableBorderMenu(int part)
{
    const TBorderClipboard& clip = BorderClipboard();
    const bool onPart = part >= 0 && part <= 5;
    borderMenuActions[0]->setEnabled(onPart && parts_[size_t(part)].Style >= 0);
    borderMenuActions[1]->setEnabled(true);
    borderMenuActions[2]->setEnabled(!clip.All && onPart && clip.Slots[0].Style >= 0);
    borderMenuActions[3]->setEnabled(clip.All
        && std::any_of(
            clip.Slots.begin(), clip.Slots.end(), [](const TBorderSide& s) { return s.Style >= 0; }));
}

void TTablePropsForm::BorderMenuCommand(int command, int part)
{
    // Repeats the check, so a command that is not available does nothing. This also covers a part
    // outside 0 to 5, since the two commands that index by part are then disabled.
    EnableBorderMenu(part);
    if (command < 0 || command > 3 || !borderMenuActions[size_t(command)]->isEnabled())
        return;
    TBorderClipboard& clip = BorderClipboard();
    const std::vector<TCellRef> cells = model_.TargetCells(WholeTable(borderTargetBox), true);
    switch (command) {
    case 0:
        // A single border is kept in slot 0, whatever part it came from. Both copy commands return
        // early because the table has not changed.
        clip.Slots[0] = parts_[size_t(part)];
        clip.All = false;
        return;
    case 1:
        clip.Slots = parts_;
        clip.All = true;
        return;
    case 2: {
        // The copied border goes into the slot of the part it is pasted on, and from there onto it.
        std::array<TBorderSide, 6> pasted = clip.Slots;
        pasted[size_t(part)] = clip.Slots[0];
        model_.ApplyBorders(
            cells, WholeTable(borderTargetBox), 0, uint8_t(1u << part), ChosenBorder(), &pasted);
        break;
    }
    default:
        // Only command 3 gets here after the range check above: the six copied lines go back to
        // their own parts.
        model_.ApplyBorders(cells, WholeTable(borderTargetBox), 0, kAllParts, ChosenBorder(), &clip.Slots);
        break;
    }
    changed_.insert(borderPicture);
    UpdateControls(nullptr);
}

void TTablePropsForm::Preset(int button)
{
    // Pairs of masks, the lines to remove and the lines to set, indexed by button. Button 1
    // removes the outer lines and sets the inside ones. The index is not checked, so it must be 0
    // to 3.
    static constexpr std::array<std::pair<uint8_t, uint8_t>, 4> kSets { { { kAllParts, 0 },
        { kOuterParts, kInsideParts }, { kInsideParts, kOuterParts }, { 0, kAllParts } } };
    model_.ApplyBorders(model_.TargetCells(WholeTable(borderTargetBox), true), WholeTable(borderTargetBox),
        kSets[button].first, kSets[button].second, ChosenBorder());
    UpdateControls(nullptr);
}

// Moves from the edge of the selection to one neighbouring row and wraps around at the ends. The
// document's selection and caret move along with the model's.
void TTablePropsForm::MoveRow(int step)
{
    const int32_t count = int32_t(model_.Rows.size());
    if (count < 2)
        return;
    int32_t target = step < 0 ? model_.SelectedRows.front() - 1 : model_.SelectedRows.back() + 1;
    // Adding count first keeps the result from going negative: with 5 rows, stepping back from row
    // 0 gives -1, then 4.
    target = (target + count) % count;
    TTextRange range {};
    doc_.GetRowRange(model_.Sources[target]->Range.Start.Par, range);
    SelectRange(doc_, range, ssReplace);
    doc_.Caret = range.Start;
    model_.SelectedRows = { target };
    // The selected cells must follow the row, since the Cell, Borders and Shading pages work on
    // them.
    model_.SelectedCells.clear();
    for (int32_t c = 0; c < UsableCellCount(model_.Rows[target]); ++c)
        model_.SelectedCells.push_back({ target, c });
    // Needed because the new row may have another height, and the height fields are refilled only
    // on request.
    refresh_ = true;
    UpdateControls(nullptr);
}

void TTablePropsForm::MoveColumn(int step)
{
    const auto columns = model_.Columns();
    const int32_t count = int32_t(columns.size());
    if (count < 2)
        return;
    const std::vector<int32_t> selected = model_.SelectedColumns();
    int32_t target = step < 0 ? selected.front() - 1 : selected.back() + 1;
    target = (target + count) % count;
    // Fetched before anything is changed, so a column without cells leaves both selections as they
    // were.
    const std::vector<TCellRef> cells = model_.ColumnCells({ target });
    if (cells.empty())
        return;
    // The column's cells, from its first row to its last, become the document's selection.
    TTextRange first {};
    TTextRange last {};
    doc_.GetNthCellRange(model_.Sources[cells.front().Row]->Range.Start.Par, cells.front().Cell, first);
    doc_.GetNthCellRange(model_.Sources[cells.back().Row]->Range.Start.Par, cells.back().Cell, last);
    SelectRange(doc_, { first.Start, last.End }, ssReplace);
    doc_.Caret = first.Start;
    model_.SelectedCells = cells;
    std::vector<int32_t> rows;
    // Collects each row once by comparing with the last one added, which relies on the column's
    // cells being ordered by row.
    for (const TCellRef& cell : cells)
        if (rows.empty() || rows.back() != cell.Row)
            rows.push_back(cell.Row);
    model_.SelectedRows = rows;
    refresh_ = true;
    UpdateControls(nullptr);
}

// Applies the pending widths before validating, so that a width typed just before the button was
// pressed is not lost.
bool TTablePropsForm::ValidateEdits()
{
    for (TDecimalEdit* edit : { tableWidthEdt, colWidthEdt, cellWidthEdt })
        ApplyWidthEdit(edit);
    return Validate();
}

void TTablePropsForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first because it records the button and the modal result that are tested
    // next.
    TStdDlgForm::DlgButtonClick(sender);
    if (DlgButtons().LastClicked() != dbkOK || ModalResult() == 0)
        return;
    if (!ValidateEdits()) {
        // Clearing the result withdraws the OK when a field does not validate.
        SetModalResult(0);
        return;
    }
    // Reached only after an accepted OK, so a cancelled dialog does not store its page and
    // targets.
    TTablePropsMemory& memory = TablePropsMemory();
    memory.Page = pages->currentIndex();
    memory.BorderTarget = borderTargetBox->currentData().toInt();
    memory.ShadingTarget = shadingTargetBox->currentData().toInt();
}

void TTablePropsForm::DefBtnClick()
{
    // The question comes up only if the fields validate. The rows saved are the model's, with the
    // changes made so far in the dialog, whether or not OK follows.
    if (!ValidateEdits()
        || !AskYesNo("Do you want the current table properties to be used to create new tables?"))
        return;
    SaveDefaultTable(model_.Rows);
}

} // namespace vel
