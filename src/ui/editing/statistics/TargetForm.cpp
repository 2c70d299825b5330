/*
 * Lets the user set or clear one document's writing target. The constructor fills the controls
 * from the document's own target or, when it has none, from the amount and unit remembered in the
 * general options. Nothing is stored while the dialog is open: DlgButtonClick writes the document
 * and the options once OK is accepted, and ShowTargetDialog then asks for the bars to be
 * refreshed.
 */
#include "ui/editing/statistics/TargetForm.h"

#include "document/doc/Doc.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/statistics/WritingTarget.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int kMinTarget = 10;
constexpr int kMaxTarget = 1000000;

} // namespace

TTargetForm::TTargetForm(TDoc& doc, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Writing Target"));
    auto* layout = new QVBoxLayout(this);
    checkBox = new QCheckBox(
        QStringLiteral("&Set the target amount of text that you want\nto add to the document:"), this);
    QFont bold = checkBox->font();
    bold.setBold(true);
    checkBox->setFont(bold);
    amountEdit = new TValEdit(this);
    amountEdit->SetRange(kMinTarget, kMaxTarget);
    amountEdit->SetSepDigits(0);
    unitBox = new QComboBox(this);
    unitBox->addItems({ QStringLiteral("characters (without spaces)"),
        QStringLiteral("characters (with spaces)"), QStringLiteral("words") });
    auto* row = new QHBoxLayout;
    row->addWidget(amountEdit);
    row->addWidget(unitBox, 1);
    auto* note = new QLabel(QStringLiteral("Progress towards the target will be indicated through the "
                                           "corresponding section of the status bar."),
        this);
    note->setWordWrap(true);
    layout->addWidget(checkBox);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addStretch();
    FitFormAboveButtons(*this, layout, 330, 220);

    const TEditState::TWritingTarget& target = EditState(doc).WritingTarget;
    const TGeneralOptions& general = GetConfigMan().General();
    // An amount of 0 stands for no target, so no separate flag is kept.
    const bool has = target.Amount > 0;
    checkBox->setChecked(has);
    // A stored amount may lie outside the edit's range; 5, for instance, is shown as 10.
    amountEdit->SetValue(std::clamp(has ? target.Amount : general.writingTarget, kMinTarget, kMaxTarget));
    // Units are stored as the index in unitBox, so reordering its items would change the meaning
    // of saved targets.
    unitBox->setCurrentIndex(std::clamp(has ? target.Unit : general.writingTargetType, 0, 2));
    UpdateEnabled();
    connect(checkBox, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
}

void TTargetForm::UpdateEnabled()
{
    amountEdit->setEnabled(checkBox->isChecked());
    unitBox->setEnabled(checkBox->isChecked());
}

void TTargetForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first, because the modal result and the last button clicked are read
    // below.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    if (!checkBox->isChecked()) {
        // Clearing keeps the document's unit and leaves the general options alone, so the last
        // amount used is offered again next time.
        SetWritingTarget(doc_, 0, EditState(doc_).WritingTarget.Unit);
        return;
    }
    if (!amountEdit->Validate()) {
        // Taking the result back to 0 withdraws the OK before anything has been stored.
        SetModalResult(0);
        return;
    }
    const int amount = amountEdit->Value().value_or(kMinTarget);
    const int unit = unitBox->currentIndex();
    SetWritingTarget(doc_, amount, unit);
    TGeneralOptions& general = GetConfigMan().General();
    general.writingTarget = amount;
    general.writingTargetType = unit;
}

bool ShowTargetDialog(TDoc& doc, QWidget* parent)
{
    TTargetForm form(doc, parent);
    const bool ok = form.exec() == 1;
    if (ok)
        RequestBarRefresh();
    return ok;
}

} // namespace vel
