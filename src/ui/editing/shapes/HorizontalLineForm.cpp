/*
 * Edits the width, height, colour and alignment of a horizontal line on the form's own copy of its
 * properties. The constructor first settles whether the width is a share of the text width or a
 * length, then builds and fills the controls. From then on a user's change goes through
 * ControlChange, which writes the record and calls Refresh to show the result in the other
 * controls, while filling_ stops the signals Refresh itself causes. Confirming and setting a
 * default both need ValidateEdits to pass. ShowHRDialog gathers the outcome for the caller.
 */
#include "ui/editing/shapes/HorizontalLineForm.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "editing/shapes/HorizontalLines.h"
#include "services/MessageBox.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

// Lengths in the record are twips, 1440 to the inch and 20 to the point: 22 * 1440 = 31680.
constexpr int32_t kMaxLineTwips = 31680; // 22 inches
constexpr int32_t kMinAbsoluteWidth = 316;
constexpr int32_t kDefaultHeight = 30;

// Decides only what the box shows: a height outside 2 to 31680 twips appears as 30, or 1.5 points,
// without changing the record.
int32_t ShownHeight(const TShapeProps& props)
{
    const int32_t height = props.GetProp(spHeightHR);
    return height >= 2 && height <= kMaxLineTwips ? height : kDefaultHeight;
}

} // namespace

// The available width is raised to at least kMinAbsoluteWidth, so ControlChange can divide by it
// and the lower limit of the width box never passes the upper one.
THRForm::THRForm(const TShapeProps& props, int32_t available, bool noDialog, QWidget* parent)
    : TStdDlgForm(parent)
    , props_(props)
    , available_(std::max<int32_t>(available, kMinAbsoluteWidth))
    , noDialog_(noDialog)
{
    setWindowTitle(QStringLiteral("Horizontal Line"));
    // A share of 1 % to 100 % means the width follows the text width; otherwise a length up to 22
    // inches is kept as it is (no wider than the text), and anything else is the full width.
    const int32_t pct = props_.GetProp(spPctHR);
    const int32_t width = props_.GetProp(spWidthHR);
    bool percent = true;
    // spPctHR counts tenths of a percent, so 10 to 1000 is 1 % to 100 %. With a share of 0, a
    // width of 12000 and 9360 available, the length becomes 9360; with a width of 0 the share
    // becomes 1000, the full width.
    if (pct < 10 || pct > 1000) {
        if (width >= 1 && width <= kMaxLineTwips) {
            percent = false;
            props_.SetProp(spPctHR, 0);
            props_.SetProp(spWidthHR, std::min(width, available_));
        } else {
            props_.SetProp(spPctHR, 1000);
        }
    }

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    unitBox = new QComboBox(this);
    unitBox->setObjectName(QStringLiteral("WCmbBx"));
    unitBox->addItem(QStringLiteral("Percent"));
    unitBox->addItem(QString::fromStdString(GetUnitName()));
    unitBox->setCurrentIndex(percent ? 0 : 1);
    widthEdit = new TDecimalEdit(this);
    widthEdit->setObjectName(QStringLiteral("WEdt"));
    heightEdit = new TDecimalEdit(this);
    heightEdit->setObjectName(QStringLiteral("HEdt"));
    heightEdit->Decimals = 2;
    heightEdit->Suffix = QStringLiteral(" pt");
    // The box counts hundredths of a point, five to the twip: 10 is 0.10 pt or 2 twips, and the
    // top is 31680 * 5 = 158400, or 1584 pt.
    heightEdit->SetRange(10, kMaxLineTwips * 5);
    heightEdit->Increment = 100;
    colorBox = new TColorComboBox(this);
    colorBox->setObjectName(QStringLiteral("ColorBox"));
    const std::array<std::pair<const char*, QWidget*>, 4> rows = { { { "&Measure in:", unitBox },
        { "&Width:", widthEdit }, { "&Height:", heightEdit }, { "C&olor:", colorBox } } };
    int row = 0;
    for (const auto& [caption, control] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    layout->addLayout(grid);
    auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
    auto* alignRow = new QHBoxLayout(alignment);
    auto* alignGroup = new QButtonGroup(this);
    const std::array<const char*, 3> alignCaptions = { "&left", "&center", "&right" };
    for (size_t i = 0; i < alignBtns.size(); ++i) {
        alignBtns[i] = new QRadioButton(QString::fromUtf8(alignCaptions[i]), alignment);
        alignGroup->addButton(alignBtns[i], int(i));
        alignRow->addWidget(alignBtns[i]);
        // Picking another button toggles two, the old one off and the new one on; only the second
        // is a change to record.
        connect(alignBtns[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                ControlChange(alignBtns[i]);
        });
    }
    layout->addWidget(alignment);
    noDialogCheck = new QCheckBox(
        QStringLiteral(
            "Do&n't display this dialog to create horizontal lines.\nAutomatically use the default "
            "formatting."),
        this);
    noDialogCheck->setObjectName(QStringLiteral("HRNoDialog"));
    layout->addWidget(noDialogCheck);
    defaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addSpacing(DlgButtons().ReservedHeight());

    // Runs before the connections below exist; the alignment buttons are connected already, and
    // filling_ silences them.
    Refresh(nullptr);
    connect(unitBox, &QComboBox::currentIndexChanged, this, [this] { ControlChange(unitBox); });
    connect(widthEdit, &QLineEdit::textChanged, this, [this] { ControlChange(widthEdit); });
    connect(heightEdit, &QLineEdit::textChanged, this, [this] { ControlChange(heightEdit); });
    connect(colorBox, &TColorComboBox::colorChanged, this, [this] { ControlChange(colorBox); });
    connect(noDialogCheck, &QCheckBox::toggled, this, [this] { ControlChange(noDialogCheck); });
    connect(defaultBtn, &QPushButton::clicked, this, [this] { DefaultClick(); });
}

bool THRForm::PercentMode() const
{
    return unitBox->currentIndex() == 0;
}

void THRForm::Refresh(QObject* sender)
{
    filling_ = true;
    // The control being edited is not rewritten, so its text and caret stay as the user left them.
    if (sender != widthEdit) {
        if (PercentMode()) {
            widthEdit->MeasureUnits = false;
            widthEdit->Suffix = QStringLiteral("%");
            widthEdit->Decimals = 2;
            widthEdit->SetRange(100, 10000);
            widthEdit->Increment = 100;
            // Tenths of a percent become the box's hundredths: a share of 505 is set as 5050 and
            // reads 50.50%.
            widthEdit->SetValue(std::clamp(props_.GetProp(spPctHR), 10, 1000) * 10);
        } else {
            widthEdit->MeasureUnits = true;
            widthEdit->Suffix = QString::fromStdString(GetUnitName());
            widthEdit->Decimals = 2;
            widthEdit->SetRange(TwipsToUnits(kMinAbsoluteWidth), TwipsToUnits(available_));
            widthEdit->Increment = 10;
            widthEdit->SetValue(TwipsToUnits(props_.GetProp(spWidthHR)));
        }
    }
    if (sender != heightEdit)
        heightEdit->SetValue(ShownHeight(props_) * 5);
    if (sender != colorBox)
        colorBox->SetColor(props_.GetProp(spFillColor));
    const int align = std::clamp(props_.GetProp(spAlignHR), 0, 2);
    if (sender == nullptr)
        alignBtns[size_t(align)]->setChecked(true);
    if (sender != noDialogCheck)
        noDialogCheck->setChecked(noDialog_);
    filling_ = false;
}

void THRForm::ControlChange(QObject* sender)
{
    if (filling_)
        return;
    if (sender == widthEdit) {
        // When the box yields no value the record keeps its last one. A share goes back to tenths
        // of a percent, so 50.50% arrives as 5050 and is stored as 505.
        if (const auto value = widthEdit->Value()) {
            if (PercentMode())
                props_.SetProp(spPctHR, *value / 10);
            else
                props_.SetProp(spWidthHR, UnitsToTwips(*value));
        }
    } else if (sender == unitBox) {
        // unitBox already shows the new mode, so the old value is converted to it. With 9360
        // available, a length of 4680 becomes 4680 * 1000 / 9360 = 500, or 50 %, and a share of
        // 250 becomes 2340 twips. The products are taken in 64 bits so that a large width cannot
        // overflow.
        if (PercentMode()) {
            const int32_t width = std::min(props_.GetProp(spWidthHR), available_);
            props_.SetProp(spPctHR, std::clamp(int32_t(int64_t(width) * 1000 / available_), 10, 1000));
        } else {
            const int32_t pct = std::clamp(props_.GetProp(spPctHR), 10, 1000);
            props_.SetProp(spWidthHR, int32_t(int64_t(available_) * pct / 1000));
            // A share of 0 marks the record as holding a length, as in the constructor.
            props_.SetProp(spPctHR, 0);
        }
    } else if (sender == heightEdit) {
        if (const auto value = heightEdit->Value())
            props_.SetProp(spHeightHR, std::max(1, *value / 5));
    } else if (sender == colorBox) {
        if (const int32_t color = colorBox->Color(); color != kUnset32)
            props_.SetProp(spFillColor, color);
    } else if (sender == noDialogCheck) {
        noDialog_ = noDialogCheck->isChecked();
        if (noDialog_) {
            ShowInfoBox("From now on Velmoria will not display dialogs when creating horizontal lines. The "
                        "current default formatting will automatically be used to create horizontal "
                        "lines.\r\rTo re-enable the dialog displayed to create horizontal lines, "
                        "double-click any horizontal line in a document, then uncheck the relevant option in "
                        "the \"Horizontal Line\" dialog.");
        }
    } else {
        // A button's position is the stored alignment: 0 left, 1 center, 2 right.
        for (size_t i = 0; i < alignBtns.size(); ++i)
            if (sender == alignBtns[i])
                props_.SetProp(spAlignHR, int32_t(i));
    }
    Refresh(sender);
}

// Stops at the first box that fails, width before height, and selects its text for retyping.
bool THRForm::ValidateEdits()
{
    for (TDecimalEdit* edit : { widthEdit, heightEdit }) {
        if (edit->IsValid())
            continue;
        ShowWarningBox(edit->RangeMessage().toStdString());
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void THRForm::DefaultClick()
{
    if (!ValidateEdits())
        return;
    if (ShowMessageBox("Do you want the current horizontal line formatting to become default?",
            TMessageKind::Confirm, mbYesNo)
        != mrYes)
        return;
    // Holds the record as it is now; later edits do not change it unless the button is used again.
    defaultLine_ = HorizontalLineDefaultText(props_);
}

void THRForm::DlgButtonClick(QObject* sender)
{
    // The base handler runs first because the test below reads the modal result after it. Cancel
    // skips the check, so a bad value cannot hold the user in the dialog, while an OK with a bad
    // value is taken back to 0.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    if (!ValidateEdits())
        SetModalResult(0);
}

THorizontalLineAnswer ShowHRDialog(
    const TShapeProps& props, int32_t available, bool noDialog, QWidget* parent)
{
    THRForm form(props, available, noDialog, parent);
    THorizontalLineAnswer answer;
    // The properties go back only on OK, but the no-dialog choice and a confirmed default go back
    // even after Cancel.
    if (form.exec() == 1)
        answer.props = form.Props();
    answer.noDialog = form.NoDialog();
    answer.defaultLine = form.DefaultLine();
    return answer;
}

THorizontalLineAnswer TQtHorizontalLineDialog::HorizontalLine(
    const TShapeProps& props, int32_t available, bool noDialog)
{
    return ShowHRDialog(props, available, noDialog, parent_.data());
}

void InstallHorizontalLineCommandUi(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One object serves every registration, and each call points it at the window given last.
    static TQtHorizontalLineDialog dialog;
    dialog.SetParent(&parent);
    RegisterHorizontalLineHandlers(*commands, dialog);
}

} // namespace vel
