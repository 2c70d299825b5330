/*
 * Builds the forms behind the table commands: insert or convert to a table, shift cells, split
 * cells, sort rows and convert to text. A form does not edit the document; it offers its choices
 * through its controls or through methods such as Args, Separator and Settings, which the caller
 * reads after the form closes. Where a form checks its input, DlgButtonClick calls the base class
 * first and then sets the modal result back to 0 to refuse an OK. Controls that depend on each
 * other are updated in code, with the flags ready_ and refreshing_ stopping these updates from
 * triggering themselves. Separators are passed as character codes, with 2 for paragraph marks, 9
 * for tabs and 44 for commas.
 */
#include "ui/editing/tables/TableForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/tables/TableRow.h"
#include "editing/tables/TableArgs.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/widgets/LabelBuddies.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace vel {

namespace {

constexpr int kMaxInsertRows = 16384;
constexpr const char* kBlankValue = "This value cannot be blank.";

// The lower bound of 1 rules out tables and splits with no columns or rows.
TDecimalEdit* CountEdit(QWidget* parent, int max, int value)
{
    auto* edit = new TDecimalEdit(parent);
    edit->SetRange(1, max);
    edit->SetValue(value);
    return edit;
}

void AddRow(QGridLayout* layout, int row, const char* caption, QWidget* control)
{
    auto* label = new QLabel(QString::fromUtf8(caption), control->parentWidget());
    // The buddy link makes the caption's & letter move the focus to the control.
    label->setBuddy(control);
    layout->addWidget(label, row, 0);
    layout->addWidget(control, row, 1);
}

bool IsDefaultTableDoc(const TDoc& doc)
{
    std::error_code ec;
    const std::filesystem::path file = GetDefaultTableFileName();
    // Compares the files themselves and not the path texts, so two spellings of one path match. A
    // document without a name is ruled out first, and a failed comparison, such as with a missing
    // file, gives false through `ec`.
    return !doc.GetFileName().empty() && std::filesystem::equivalent(doc.GetFileName(), file, ec);
}

// The open document that is the default table document, if any.
TDoc* OpenDefaultTableDoc()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return nullptr;
    for (TDoc* doc : commands->Host().OpenDocs())
        if (doc && IsDefaultTableDoc(*doc))
            return doc;
    return nullptr;
}

// A separator group: paragraph marks, tabs, commas, or another character typed in the edit.
void BuildSeparatorGroup(QWidget* parent, QLayout* into, QRadioButton*& paras, QRadioButton*& tabs,
    QRadioButton*& commas, QRadioButton*& other, QLineEdit*& otherEdit, const char* title)
{
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    auto* grid = new QGridLayout(group);
    // Sharing one parent makes the radio buttons exclusive, so checking one clears the others.
    paras = new QRadioButton(QStringLiteral("&Paragraph end marks"), group);
    tabs = new QRadioButton(QStringLiteral("&Tab characters"), group);
    commas = new QRadioButton(QStringLiteral("&Commas"), group);
    other = new QRadioButton(QStringLiteral("&Other:"), group);
    otherEdit = new QLineEdit(group);
    // A separator is a single char16_t, so one character is all the edit may hold.
    otherEdit->setMaxLength(1);
    otherEdit->setMaximumWidth(40);
    grid->addWidget(paras, 0, 0, 1, 2);
    grid->addWidget(tabs, 1, 0, 1, 2);
    grid->addWidget(commas, 2, 0, 1, 2);
    grid->addWidget(other, 3, 0);
    grid->addWidget(otherEdit, 3, 1);
    into->addWidget(group);
}

void SelectSeparator(char16_t separator, QRadioButton* paras, QRadioButton* tabs, QRadioButton* commas,
    QRadioButton* other, QLineEdit* otherEdit)
{
    // The test for 2 must come before the one for codes below 32, which would turn paragraph marks
    // into tabs. A semicolon (59) passes all three tests and ends up in the Other edit.
    if (separator == 2)
        paras->setChecked(true);
    else if (separator == 44)
        commas->setChecked(true);
    else if (separator < 32)
        tabs->setChecked(true);
    else {
        other->setChecked(true);
        otherEdit->setText(QString(QChar(separator)));
    }
}

} // namespace

// --- Insert Table / Convert Text to Table ---

TInsTableForm::TInsTableForm(TDoc& doc, const TInsertTableArgs& args, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , args_(args)
{
    setWindowTitle(args.Convert ? QStringLiteral("Convert Text to Table") : QStringLiteral("Insert Table"));
    auto* layout = new QVBoxLayout(this);
    if (args.Convert) {
        BuildSeparatorGroup(
            this, layout, parasBtn, tabsBtn, commasBtn, otherBtn, otherEdit, "Separate text at");
        if (args.Separator == u'-') {
            otherBtn->setChecked(true);
            otherEdit->setText(QStringLiteral("-"));
        } else {
            SelectSeparator(args.Separator, parasBtn, tabsBtn, commasBtn, otherBtn, otherEdit);
        }
        // Switching from one button to another toggles both; acting only on the one turned on
        // recalculates once per change. The connections follow the initial selection, so that
        // selection does not trigger them.
        for (QRadioButton* button : { parasBtn, tabsBtn, commasBtn, otherBtn })
            connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
                if (on)
                    ControlChange(button);
            });
        // `clicked` comes from the user and not from setChecked, so filling the form does not move
        // the focus.
        connect(otherBtn, &QRadioButton::clicked, this, [this] { otherEdit->setFocus(); });
        connect(otherEdit, &QLineEdit::textChanged, this, [this] { ControlChange(otherEdit); });
    }
    auto* size = new QGroupBox(QStringLiteral("Table size"), this);
    auto* grid = new QGridLayout(size);
    columnsEdit = CountEdit(size, kMaxCellsPerRow, args.Columns);
    rowsEdit = CountEdit(size, kMaxInsertRows, args.Rows);
    AddRow(grid, 0, "Number of &columns:", columnsEdit);
    AddRow(grid, 1, "Number of &rows:", rowsEdit);
    layout->addWidget(size);
    if (args.Convert) {
        // In a conversion the row count follows from the text and the columns, so ControlChange
        // sets it and the user cannot.
        rowsEdit->setEnabled(false);
        connect(columnsEdit, &QLineEdit::textChanged, this, [this] { ControlChange(columnsEdit); });
    }
    defaultsBtn = new QToolButton(this);
    defaultsBtn->setText(QStringLiteral("Default Properties"));
    defaultsBtn->setPopupMode(QToolButton::InstantPopup);
    defaultsMenu = new QMenu(defaultsBtn);
    editAction = defaultsMenu->addAction(QStringLiteral("Edit"));
    restoreAction = defaultsMenu->addAction(QStringLiteral("Restore"));
    defaultsBtn->setMenu(defaultsMenu);
    std::error_code ec;
    // The default table document cannot be used to edit or restore itself.
    defaultsBtn->setEnabled(!IsDefaultTableDoc(doc));
    restoreAction->setEnabled(std::filesystem::exists(GetDefaultTableFileName(), ec));
    connect(editAction, &QAction::triggered, this, [this] {
        // Result 2 differs from the 1 of OK, so the caller does not take this as a confirmed
        // insert; the flag reaches it through Args().
        editDefaults = true;
        SetModalResult(2);
        CloseIfResultSet();
    });
    connect(restoreAction, &QAction::triggered, this, [this] { RestoreDefaults(); });
    layout->addWidget(defaultsBtn, 0, Qt::AlignLeft);
    layout->addSpacing(DlgButtons().ReservedHeight());
    // Set last, because ControlChange reads controls that must all exist by then; until this point
    // it returns at once.
    ready_ = true;
    BuddyLabels(*this);
}

void TInsTableForm::RestoreDefaults()
{
    if (!AskYesNo("Do you want to revert to the built-in default properties for new tables?"))
        return;
    // An open default table document may hold the user's unsaved work: it is never closed behind
    // the user's back.
    if (TDoc* open = OpenDefaultTableDoc()) {
        ShowWarningBox(open->Modified
                ? "The default table document is open and has unsaved changes. Save or "
                  "close it first, then try again."
                : "The default table document is open. Close it first, then try again.");
        return;
    }
    std::error_code ec;
    std::filesystem::remove(GetDefaultTableFileName(), ec);
    // Checks the disk again instead of assuming success: if the removal failed, Restore stays
    // available.
    restoreAction->setEnabled(std::filesystem::exists(GetDefaultTableFileName(), ec));
}

// An Other edit that is empty or holds a control character falls back to paragraph marks. While
// the user is still typing, ControlChange therefore always has a separator to count with.
char16_t TInsTableForm::Separator() const
{
    if (!args_.Convert || parasBtn->isChecked())
        return 2;
    if (tabsBtn->isChecked())
        return 9;
    if (commasBtn->isChecked())
        return 44;
    const QString text = otherEdit->text();
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return 2;
    return text.at(0).unicode();
}

void TInsTableForm::ControlChange(QObject* sender)
{
    if (!ready_ || !args_.Convert)
        return;
    // A blank or half-typed number leaves the rows as they are. It also ensures that there is a
    // value to dereference in the calculation below.
    if (sender == columnsEdit && !columnsEdit->IsValid())
        return;
    otherEdit->setEnabled(otherBtn->isChecked());
    const char16_t separator = Separator();
    const int32_t paragraphs = SelectedParagraphCount(doc_);
    // Setting the column count changes the edit's text, which would call this method again as if
    // the user had typed it; the flag blocks that.
    ready_ = false;
    if (sender != columnsEdit)
        columnsEdit->SetValue(ConvertColumnCount(doc_, separator));
    // With paragraph marks as separator, each paragraph fills one cell, so a typed column count
    // decides the rows, rounded up: 7 paragraphs in 3 columns give (7 + 3 - 1) / 3 = 3 rows. In
    // the other cases each paragraph counts as one row.
    if (sender == columnsEdit && separator == 2) {
        const int32_t columns = std::max(1, *columnsEdit->Value());
        rowsEdit->SetValue((paragraphs + columns - 1) / columns);
    } else {
        rowsEdit->SetValue(paragraphs);
    }
    ready_ = true;
}

void TInsTableForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // Cancel and an OK the base class has already refused need no further check.
    if (DlgButtons().LastClicked() != dbkOK || ModalResult() == 0)
        return;
    if (args_.Convert && otherBtn->isChecked() && otherEdit->text().isEmpty()) {
        ShowInfoBox(kBlankValue);
        // Keeps the form open, with the focus in the edit that has to be filled.
        SetModalResult(0);
        otherEdit->setFocus();
        return;
    }
}

TInsertTableArgs TInsTableForm::Args() const
{
    // Starting from the arguments passed in preserves the fields that have no control here, and an
    // edit without a value keeps its old count.
    TInsertTableArgs args = args_;
    args.Columns = columnsEdit->Value().value_or(args.Columns);
    args.Rows = rowsEdit->Value().value_or(args.Rows);
    args.Separator = Separator();
    args.EditDefaults = editDefaults;
    return args;
}

// --- Insert Cells / Delete Cells ---

TShiftCellsForm::TShiftCellsForm(bool deleting, bool second, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(deleting ? QStringLiteral("Delete Cells") : QStringLiteral("Insert Cells"));
    auto* layout = new QVBoxLayout(this);
    // The first choice is right when inserting and up when deleting; the second is down or left.
    // Second() reports the latter, so its meaning depends on `deleting`.
    firstBtn = new QRadioButton(
        deleting ? QStringLiteral("Shift cells &up") : QStringLiteral("Shift cells &right"), this);
    secondBtn = new QRadioButton(
        deleting ? QStringLiteral("Shift cells &left") : QStringLiteral("Shift cells &down"), this);
    layout->addWidget(firstBtn);
    layout->addWidget(secondBtn);
    layout->addSpacing(DlgButtons().ReservedHeight());
    (second ? secondBtn : firstBtn)->setChecked(true);
    BuddyLabels(*this);
}

bool TShiftCellsForm::Second() const
{
    return secondBtn->isChecked();
}

// --- Split Cells ---

TSplitCellsForm::TSplitCellsForm(TDoc& doc, int32_t columns, int32_t rows, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Split Cells"));
    auto* grid = new QGridLayout(this);
    columnsEdit = CountEdit(this, kMaxCellsPerRow, columns);
    rowsEdit = CountEdit(this, kMaxCellsPerRow, rows);
    AddRow(grid, 0, "Number of &columns:", columnsEdit);
    AddRow(grid, 1, "Number of &rows:", rowsEdit);
    grid->setRowMinimumHeight(2, DlgButtons().ReservedHeight());
    BuddyLabels(*this);
}

void TSplitCellsForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (DlgButtons().LastClicked() != dbkOK || ModalResult() == 0)
        return;
    // A count within the edit's own range may still be too much for the row being split, so the
    // document is consulted too. The refusal keeps the form open for a smaller number.
    if (SplitExceedsRowLimit(doc_, *columnsEdit->Value())) {
        ShowWarningBox("This operation would exceed the maximum number of columns in a table row.");
        SetModalResult(0);
    }
}

// --- Sort Table Rows ---

TSortRowsForm::TSortRowsForm(int32_t columns, bool caseSensitive, QWidget* parent)
    : TStdDlgForm(parent)
    , columns_(std::max(1, columns))
{
    setWindowTitle(QStringLiteral("Sort Table Rows"));
    SetHelpTopic(37625);
    auto* grid = new QGridLayout(this);
    const char* captions[3] = { "Sort &by", "&then by", "t&hen by" };
    for (int level = 0; level < 3; ++level) {
        keyBoxes[level] = new QComboBox(this);
        // The blank entry lets the second and third keys be left out. It also shifts their
        // numbering: there index 0 is no key and index 2 is column 2, while in the first box index
        // 1 is column 2.
        if (level > 0)
            keyBoxes[level]->addItem(QString());
        for (int32_t c = 1; c <= columns_; ++c)
            keyBoxes[level]->addItem(QStringLiteral("Column %1").arg(c));
        orderBoxes[level] = new QComboBox(this);
        orderBoxes[level]->addItems({ QStringLiteral("Ascending"), QStringLiteral("Descending") });
        auto* label = new QLabel(QString::fromUtf8(captions[level]), this);
        label->setBuddy(keyBoxes[level]);
        grid->addWidget(label, level, 0);
        grid->addWidget(keyBoxes[level], level, 1);
        grid->addWidget(orderBoxes[level], level, 2);
        // Connected after the items are added, since the first item added to an empty box changes
        // its index and would call ControlChange before the form is complete.
        connect(
            keyBoxes[level], &QComboBox::currentIndexChanged, this, [this, level] { ControlChange(level); });
    }
    caseBox = new QCheckBox(QStringLiteral("&Case sensitive"), this);
    caseBox->setChecked(caseSensitive);
    grid->addWidget(caseBox, 3, 1, 1, 2);
    grid->setRowMinimumHeight(4, DlgButtons().ReservedHeight());
    // A further key makes sense only with a further column, so a table of two columns has the
    // third box disabled.
    keyBoxes[1]->setEnabled(columns_ > 1);
    keyBoxes[2]->setEnabled(columns_ > 2);
    Refresh();
    BuddyLabels(*this);
}

void TSortRowsForm::Refresh()
{
    // setCurrentIndex sends the same signal as a choice by the user; the flag keeps ControlChange
    // from treating these updates as new choices.
    refreshing_ = true;
    for (int level = 0; level < 3; ++level) {
        // Keys are column numbers from 1, with 0 for none. The keys 2, 1, 0 thus select index 1 in
        // the first box, 1 in the second and the blank entry in the third.
        keyBoxes[level]->setCurrentIndex(level == 0 ? keys_[0] - 1 : keys_[level]);
        orderBoxes[level]->setEnabled(keys_[level] != 0 && keyBoxes[level]->isEnabled());
    }
    refreshing_ = false;
}

void TSortRowsForm::ControlChange(int level)
{
    if (refreshing_)
        return;
    const int index = keyBoxes[level]->currentIndex();
    // The reverse of the mapping in Refresh; the two must change together.
    keys_[level] = level == 0 ? index + 1 : index;
    // The normalizing step is given all three keys and the level just changed, so afterwards every
    // box is set again and not just this one.
    NormalizeSortKeys(keys_, level, columns_);
    Refresh();
}

TSortRowsSettings TSortRowsForm::Settings() const
{
    TSortRowsSettings settings;
    for (int level = 0; level < 3; ++level) {
        const int32_t key = keys_[level];
        // The sign carries the order: column 3 descending becomes -3, ascending 3. An unused key
        // stays 0 whichever order its box shows.
        settings.Keys[level] = int8_t(orderBoxes[level]->currentIndex() == 1 ? -key : key);
    }
    settings.CaseSensitive = caseBox->isChecked();
    return settings;
}

// --- Convert Table to Text ---

TTableToTextForm::TTableToTextForm(char16_t separator, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QStringLiteral("Convert Table to Text"));
    auto* layout = new QVBoxLayout(this);
    BuildSeparatorGroup(
        this, layout, parasBtn, tabsBtn, commasBtn, otherBtn, otherEdit, "Separate text with");
    layout->addSpacing(DlgButtons().ReservedHeight());
    SelectSeparator(separator, parasBtn, tabsBtn, commasBtn, otherBtn, otherEdit);
    // Connected to `clicked`, so the selection made above does not call the handler; the direct
    // call below sets the initial state of the edit.
    for (QRadioButton* button : { parasBtn, tabsBtn, commasBtn, otherBtn })
        connect(button, &QRadioButton::clicked, this, [this] { RadBtnClick(); });
    RadBtnClick();
    BuddyLabels(*this);
}

void TTableToTextForm::RadBtnClick()
{
    otherEdit->setEnabled(otherBtn->isChecked());
    // During construction the form is not yet visible, and the check keeps that first call from
    // taking the focus.
    if (otherBtn->isChecked() && isVisible())
        otherEdit->setFocus();
}

void TTableToTextForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // An empty edit is refused only when Other is chosen; with another button checked its contents
    // do not matter.
    if (DlgButtons().LastClicked() == dbkOK && ModalResult() != 0 && otherBtn->isChecked()
        && otherEdit->text().isEmpty()) {
        ShowInfoBox(kBlankValue);
        SetModalResult(0);
    }
}

char16_t TTableToTextForm::Separator() const
{
    if (parasBtn->isChecked())
        return 2;
    if (commasBtn->isChecked())
        return 44;
    // A control character in the edit is not accepted as a separator. It falls through to the tab,
    // unlike in the insert form, where the fallback is paragraph marks.
    if (otherBtn->isChecked() && !otherEdit->text().isEmpty() && otherEdit->text().at(0).unicode() >= 32)
        return otherEdit->text().at(0).unicode();
    return 9;
}

} // namespace vel
