/*
 * Builds the two password dialogs over models their callers own and runs them modally for the
 * engine. A constructor fills the controls from its model, the eye button flips the model's shown
 * state and the edits follow it, and an OK click copies the typing into the model before the model
 * checks it. A refusal sets the modal result back to 0, so the loop goes on and the user can
 * correct the entry. InstallPasswordPrompts has to run before the engine can reach the dialogs
 * through UiPresenters.
 */
#include "ui/formats/cod/EncPswdForms.h"

#include "document/interfaces/UiPresenters.h"
#include "formats/cod/CodFormat.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "services/units/ScreenUnits.h"
#include "ui/widgets/SharedGlyphs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

QString Text(TFileCommandText id)
{
    // Each carriage return becomes one line feed, so "a\rb" shows as two lines in a label; a CR LF
    // pair would give an empty line between them.
    return QString::fromStdString(FileCommandText(id)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

std::u16string U(const QString& text)
{
    // The length goes along with the pointer, so a zero unit inside the text does not cut it
    // short. It counts UTF-16 units: a character outside the basic plane takes two.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QLineEdit* NewPasswordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    // The limit holds for setText as well as for typing, so it also applies to the password a
    // constructor puts in from the model.
    edit->setMaxLength(int(kMaxPasswordLength));
    return edit;
}

QCheckBox* NewBoldCheckBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

QLabel* NewNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The controls stand above the standard button row; the dialog opens at its designed client size
// (scaled with the interface font) or larger when its texts need more room.
void FitAboveButtons(TStdDlgForm& form, QVBoxLayout* layout, int width, int height)
{
    const int margin = ScaleByUiFont(8);
    // The bottom margin keeps the controls clear of the button row, which PlaceButtons positions
    // separately. It must be set before the size hint is read, because the hint includes it.
    layout->setContentsMargins(margin, margin, margin, form.DlgButtons().ReservedHeight() + margin);
    const QSize hint = form.sizeHint();
    // The larger value wins for each side: with a scaled design width of 296 and a hint of 340 the
    // dialog opens 340 wide. The buttons are placed last, once the size is settled.
    form.resize(std::max(hint.width(), ScaleByUiFont(width)), std::max(hint.height(), ScaleByUiFont(height)));
    form.DlgButtons().PlaceButtons();
}

// Whether a click of the standard row asks to close with OK.
bool IsOkClick(const TStdDlgForm& form, QObject* sender)
{
    // Relies on the base class handler having set the modal result already. A sender that is no
    // TDlgButton, null included, counts as OK when the result is 1; a Cancel button does not,
    // whatever the result.
    const auto* button = dynamic_cast<const TDlgButton*>(sender);
    return form.ModalResult() == 1 && (!button || button->Kind() != dbkCancel);
}

void ApplyEchoMode(QLineEdit* edit, bool shown)
{
    edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

// Shows the refusal of a model's OK check: the message, the edits it empties and the focus.
void ShowRefusal(const TPasswordRefusal& refusal, QLineEdit* password, QLineEdit* confirmation)
{
    if (refusal.ClearPassword)
        password->clear();
    if (refusal.ClearConfirmation && confirmation)
        confirmation->clear();
    ShowMessageBox(refusal.Message, refusal.Kind, mbOK);
    // The opening dialog passes no confirmation edit, so a refusal aimed at that field falls back
    // to the password edit. Focus is set after the message call, so the user can type on in the
    // right edit.
    QLineEdit* focus
        = refusal.Focus == TPasswordField::Confirmation && confirmation ? confirmation : password;
    focus->setFocus();
}

QWidget* ActiveWindowOrNull()
{
    // Null when no window of the program is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

} // namespace

QToolButton* AddShowPasswordButton(QLineEdit* edit, QHBoxLayout* row)
{
    auto* button = new QToolButton(edit->parentWidget());
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIcon(ShowPasswordIcon(*button));
    button->setToolTip(Text(ftShowPassword));
    button->setAccessibleName(Text(ftShowPassword));
    // Reachable with the Tab key, but a mouse click leaves the focus in the edit, so typing can go
    // on after the characters are shown or hidden.
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedHeight(edit->sizeHint().height());
    row->addWidget(edit, 1);
    row->addSpacing(2);
    row->addWidget(button);
    return button;
}

// The form keeps a reference to the model, so the model must outlive it.
TEncPswdForOpeningForm::TEncPswdForOpeningForm(TOpenPasswordModel& model, QWidget* parent)
    : TStdDlgForm(parent)
    , model_(model)
{
    setWindowTitle(Text(ftPasswordCaption));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Text(ftOpenPasswordLabel), this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout();
    Edt = NewPasswordEdit(this);
    label->setBuddy(Edt);
    EyeBtn = AddShowPasswordButton(Edt, row);
    layout->addLayout(row);
    MemChkBx = NewBoldCheckBox(Text(ftTryForAllDocuments), this);
    MemChkBx->setChecked(model_.TryForAll);
    layout->addWidget(MemChkBx);
    layout->addWidget(NewNote(Text(ftOpenPasswordNote), this));
    FitAboveButtons(*this, layout, 296, 195);
    Edt->setText(Q(model_.Password));
    ApplyEchoMode(Edt, model_.Shown());
    EyeBtn->setChecked(model_.Shown());
    connect(EyeBtn, &QToolButton::clicked, this, [this] { ToggleShowPassword(); });
    Edt->setFocus();
}

void TEncPswdForOpeningForm::ToggleShowPassword()
{
    model_.ToggleShown();
    // Qt has already flipped the checkable button by the time the click arrives; setting it from
    // the model keeps the two in step. setChecked does not emit clicked, so this does not call
    // itself again.
    EyeBtn->setChecked(model_.Shown());
    ApplyEchoMode(Edt, model_.Shown());
}

void TEncPswdForOpeningForm::DlgButtonClick(QObject* sender)
{
    // The base runs first because it sets the modal result that IsOkClick reads. On anything but
    // OK the model keeps its former password and check mark.
    TStdDlgForm::DlgButtonClick(sender);
    if (!IsOkClick(*this, sender))
        return;
    model_.Password = U(Edt->text());
    model_.TryForAll = MemChkBx->isChecked();
    if (const auto refusal = model_.CheckOk()) {
        // Takes back the 1 that the base set; without this exec would end with OK although the
        // model refused.
        SetModalResult(0);
        ShowRefusal(*refusal, Edt, nullptr);
    }
}

TEncPswdForSavingForm::TEncPswdForSavingForm(TSavePasswordModel& model, QWidget* parent)
    : TStdDlgForm(parent)
    , model_(model)
{
    setWindowTitle(Text(ftPasswordCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewNote(Text(ftSavePasswordLabel), this));
    auto* grid = new QGridLayout();
    auto* enterLabel = new QLabel(Text(ftEnterPassword), this);
    auto* reenterLabel = new QLabel(Text(ftReenterPassword), this);
    Edt = NewPasswordEdit(this);
    Edt2 = NewPasswordEdit(this);
    enterLabel->setBuddy(Edt);
    reenterLabel->setBuddy(Edt2);
    auto* row = new QHBoxLayout();
    // One eye button serves both edits. It shares the first grid row with the password, while the
    // confirmation edit takes the full cell below.
    EyeBtn = AddShowPasswordButton(Edt, row);
    grid->addWidget(enterLabel, 0, 0);
    grid->addLayout(row, 0, 1);
    grid->addWidget(reenterLabel, 1, 0);
    grid->addWidget(Edt2, 1, 1);
    layout->addLayout(grid);
    MemChkBx = NewBoldCheckBox(Text(ftSuggestPassword), this);
    MemChkBx->setChecked(model_.Suggest);
    layout->addWidget(MemChkBx);
    layout->addWidget(NewNote(Text(ftSavePasswordNote), this));
    FitAboveButtons(*this, layout, 422, 214);
    Edt->setText(Q(model_.Password));
    Edt2->setText(Q(model_.Confirmation));
    ApplyEchoMode(Edt, model_.Shown());
    ApplyEchoMode(Edt2, model_.Shown());
    connect(EyeBtn, &QToolButton::clicked, this, [this] { ToggleShowPassword(); });
    Edt->setFocus();
}

void TEncPswdForSavingForm::ToggleShowPassword()
{
    model_.ToggleShown();
    EyeBtn->setChecked(model_.Shown());
    ApplyEchoMode(Edt, model_.Shown());
    ApplyEchoMode(Edt2, model_.Shown());
}

void TEncPswdForSavingForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (!IsOkClick(*this, sender))
        return;
    // Both entries are stored before CheckOk, which takes no arguments and works on the model
    // alone.
    model_.Password = U(Edt->text());
    model_.Confirmation = U(Edt2->text());
    model_.Suggest = MemChkBx->isChecked();
    if (const auto refusal = model_.CheckOk()) {
        SetModalResult(0);
        ShowRefusal(*refusal, Edt, Edt2);
    }
}

bool TQtPasswordPrompts::ShowOpenPasswordDialog(TOpenPasswordModel& model)
{
    TEncPswdForOpeningForm form(model, ActiveWindowOrNull());
    const bool ok = form.exec() == 1;
    // The edit is emptied on OK and on Cancel alike; after OK the typed password is already in the
    // model.
    form.Edt->clear();
    return ok;
}

bool TQtPasswordPrompts::ShowSavePasswordDialog(TSavePasswordModel& model)
{
    TEncPswdForSavingForm form(model, ActiveWindowOrNull());
    const bool ok = form.exec() == 1;
    form.Edt->clear();
    form.Edt2->clear();
    return ok;
}

void InstallPasswordPrompts()
{
    // Being static, the object outlives this call, so the stored pointer stays valid; a second
    // call installs the same object again.
    static TQtPasswordPrompts prompts;
    UiPresenters().Passwords = &prompts;
}

} // namespace vel
