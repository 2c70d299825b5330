// The two password dialogs, "Specify Password": TEncPswdForOpeningForm when an encrypted document is
// opened and TEncPswdForSavingForm when a document is saved with a password. Their rules (the checks
// on OK, the show-password switch) live in the Qt-free models of formats/cod/PasswordModels.h; the
// forms show a model and hand the user's typing and clicks to it. Both stand on the program's dialog
// base with its standard OK and Cancel row; OK runs the model's checks in DlgButtonClick and keeps the
// dialog open with the refusal shown when one fails.
#pragma once

#include "document/interfaces/FileServices.h"
#include "formats/cod/PasswordModels.h"
#include "ui/widgets/StdDlgForm.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vel {

// The eye button of a password edit: placed at the edit's right end inside `row` (the edit's parent
// layout), as high as the edit, flat, with the hint "Show password"; pressed while the characters
// show. The dialog connects its click handler.
QToolButton* AddShowPasswordButton(QLineEdit* edit, QHBoxLayout* row);

class TEncPswdForOpeningForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TEncPswdForOpeningForm(TOpenPasswordModel& model, QWidget* parent = nullptr);

    // The controls, named as the dialog's layout names them (tests and language packs reach them).
    QLineEdit* Edt = nullptr;
    QToolButton* EyeBtn = nullptr;
    QCheckBox* MemChkBx = nullptr;

    void ToggleShowPassword();
    void DlgButtonClick(QObject* sender) override;

private:
    TOpenPasswordModel& model_;
};

class TEncPswdForSavingForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TEncPswdForSavingForm(TSavePasswordModel& model, QWidget* parent = nullptr);

    QLineEdit* Edt = nullptr;
    QLineEdit* Edt2 = nullptr;
    QToolButton* EyeBtn = nullptr;
    QCheckBox* MemChkBx = nullptr;

    void ToggleShowPassword();
    void DlgButtonClick(QObject* sender) override;

private:
    TSavePasswordModel& model_;
};

// The dialogs as the engine's password prompts.
class TQtPasswordPrompts final : public IPasswordPrompts {
public:
    bool ShowOpenPasswordDialog(TOpenPasswordModel& model) override;
    bool ShowSavePasswordDialog(TSavePasswordModel& model) override;
};

// Installs the dialogs as UiPresenters().Passwords (at start-up, before the engine's set-up).
void InstallPasswordPrompts();

} // namespace vel
