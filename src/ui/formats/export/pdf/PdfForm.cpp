/*
 * Asks for the options of a PDF export and returns them, with the flags remembered for next time.
 * The PDF/A and encryption boxes tell the model at once, because they affect which encryption
 * controls are available, and UpdateControls then shows the outcome. The remaining fields are read
 * together by StoreIntoModel when OK is clicked, just before the model judges them.
 * ShowPdfOptionsDialog builds a fresh model for each run from the remembered flags.
 */
#include "ui/formats/export/pdf/PdfForm.h"

#include "commands/manager/CommandManager.h"
#include "formats/export/pdf/PdfCommand.h"
#include "ui/widgets/SharedGlyphs.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vel {

namespace {

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    // utf16() points to unsigned shorts, hence the cast; the size is passed so that null
    // characters inside the text survive.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

} // namespace

TPDFForm::TPDFForm(TPdfOptionsModel& model, QWidget* parent)
    : TStdDlgForm(parent)
    , model_(model)
{
    setWindowTitle(tr("Save as PDF"));
    SetHelpTopic(kHelpTopic);
    auto* layout = new QVBoxLayout(this);

    PropGrpBx = new QGroupBox(tr("Properties"), this);
    auto* properties = new QFormLayout(PropGrpBx);
    TEdt = new QLineEdit(Q(model_.Title), PropGrpBx);
    SEdt = new QLineEdit(Q(model_.Subject), PropGrpBx);
    AEdt = new QLineEdit(Q(model_.Author), PropGrpBx);
    KEdt = new QLineEdit(Q(model_.Keywords), PropGrpBx);
    properties->addRow(tr("&Title:"), TEdt);
    properties->addRow(tr("&Subject:"), SEdt);
    properties->addRow(tr("A&uthor:"), AEdt);
    properties->addRow(tr("&Keywords:"), KEdt);
    layout->addWidget(PropGrpBx);

    PDFAChkBx = new QCheckBox(tr("PDF/&A compliant"), this);
    TOCChkBx = new QCheckBox(tr("Generate &outlines (table of contents)"), this);
    layout->addWidget(PDFAChkBx);
    layout->addWidget(TOCChkBx);

    auto* encryption = new QGridLayout();
    EncChkBx = new QCheckBox(tr("&Encrypt with password:"), this);
    PassEdt = new QLineEdit(this);
    PassEdt->setEchoMode(QLineEdit::Password);
    PassEdt->setMaxLength(kMaxPdfPasswordLength);
    ShowPassword = PassEdt->addAction(ShowPasswordIcon(*PassEdt), QLineEdit::TrailingPosition);
    ShowPassword->setText(tr("Show password"));
    ShowPassword->setToolTip(tr("Show password"));
    ShowPassword->setCheckable(true);
    RetypeLbl = new QLabel(tr("&Retype password:"), this);
    Pass2Edt = new QLineEdit(this);
    Pass2Edt->setEchoMode(QLineEdit::Password);
    Pass2Edt->setMaxLength(kMaxPdfPasswordLength);
    RetypeLbl->setBuddy(Pass2Edt);
    encryption->addWidget(EncChkBx, 0, 0);
    encryption->addWidget(PassEdt, 0, 1);
    encryption->addWidget(RetypeLbl, 1, 0);
    encryption->addWidget(Pass2Edt, 1, 1);
    layout->addLayout(encryption);

    OpenChkBx = new QCheckBox(tr("Automatically o&pen in PDF reader"), this);
    layout->addWidget(OpenChkBx);

    // The standard button row stands below the controls.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);

    PDFAChkBx->setChecked(model_.PdfA());
    TOCChkBx->setChecked(model_.Outlines);
    OpenChkBx->setChecked(model_.OpenAfterExport);
    // These two states are set once here; UpdateControls does not touch them, so a later click on
    // PDF/A or encryption leaves them as they are.
    PropGrpBx->setEnabled(model_.PropertiesEnabled());
    OpenChkBx->setEnabled(model_.OpenAfterExportEnabled());

    // clicked comes from the user and not from setChecked, so filling the controls does not call
    // the model back.
    connect(PDFAChkBx, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetPdfA(on);
        UpdateControls();
    });
    connect(EncChkBx, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetEncrypt(on);
        UpdateControls();
    });
    connect(ShowPassword, &QAction::toggled, this, &TPDFForm::TogglePasswordDisplay);
    UpdateControls();
    adjustSize();
    DlgButtons().PlaceButtons();
}

void TPDFForm::UpdateControls()
{
    // Guards against being entered again by a signal that the changes below set off.
    if (updating_)
        return;
    updating_ = true;
    // The encryption box is written back from the model too, since a click on PDF/A can change
    // whether encryption is allowed.
    EncChkBx->setEnabled(model_.EncryptEnabled());
    EncChkBx->setChecked(model_.Encrypt());
    const bool password = model_.PasswordEnabled();
    PassEdt->setEnabled(password);
    ShowPassword->setEnabled(password);
    RetypeLbl->setEnabled(password);
    Pass2Edt->setEnabled(password);
    updating_ = false;
}

void TPDFForm::TogglePasswordDisplay(bool shown)
{
    // The action sits in the first password field only, but both fields follow it so that the two
    // entries can be compared.
    const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    PassEdt->setEchoMode(mode);
    Pass2Edt->setEchoMode(mode);
}

void TPDFForm::StoreIntoModel()
{
    // PDF/A and encryption are missing here because their click handlers have already passed them
    // to the model.
    model_.Title = U(TEdt->text());
    model_.Subject = U(SEdt->text());
    model_.Author = U(AEdt->text());
    model_.Keywords = U(KEdt->text());
    model_.Outlines = TOCChkBx->isChecked();
    model_.OpenAfterExport = OpenChkBx->isChecked();
    model_.Password = U(PassEdt->text());
    model_.Retyped = U(Pass2Edt->text());
}

void TPDFForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    // CheckOk judges the model, not the fields, so the texts are stored first. The fields are
    // stored again on the next OK click.
    StoreIntoModel();
    if (const auto refusal = model_.CheckOk()) {
        if (refusal->ClearPassword)
            PassEdt->clear();
        if (refusal->ClearRetyped)
            Pass2Edt->clear();
        ShowMessageBox(refusal->Message, refusal->Kind, mbOK);
        (refusal->Focus == TPdfOptionsModel::TField::Password ? PassEdt : Pass2Edt)->setFocus();
        // Zero withdraws the acceptance set by the base class and keeps the dialog open for
        // another try.
        SetModalResult(0);
    }
}

bool ShowPdfOptionsDialog(TPDFDoc_Options& options, const TDoc* doc, QWidget* parent)
{
    const int32_t remembered = RememberedPdfFlags();
    TPdfOptionsModel model(doc, remembered);
    TPDFForm form(model, parent);
    if (form.exec() != 1) {
        options = CancelledPdfOptions(remembered);
        return false;
    }
    options = model.Accepted();
    // Flags are remembered only after OK, so a cancelled dialog does not alter the next run's
    // starting state.
    RememberPdfFlags(options.Flags);
    return true;
}

} // namespace vel
