// The base of the program's dialogs: a help topic per form (F1 and the title bar's help button open
// it), a validation hook that keeps a dialog open while one of its validated fields holds a bad
// value, and the close check that runs a dialog's Cancel handling when its close box is used.
//
// A form's modal result follows the program's numbering (1 OK, 2 Cancel, 6 Yes ...; 0 none). A
// button sets it, the form's handlers may set it back to none to stay open, and the form closes
// when a result is left. exec() returns the modal result.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace vel {

// A field that checks its value before the dialog accepts it (the validated number edits).
class IValidatedInput {
public:
    virtual ~IValidatedInput() = default;
    // True when the value is acceptable or blank; otherwise it shows its range message, takes the
    // focus and answers false.
    virtual bool ValidateOrBlank() = 0;
};

class TFormEx : public QDialog {
    Q_OBJECT
public:
    explicit TFormEx(QWidget* parent = nullptr);

    // A non-zero topic also shows the title bar's help button.
    void SetHelpTopic(uint32_t topic);
    uint32_t HelpTopic() const { return helpTopic_; }
    // Opens the form's help topic (nothing for topic 0).
    void ShowHelp();

    // False when a validated field of the form refuses its value (the first one that refuses).
    virtual bool Validate();

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Closes the form when a modal result is set (the close check runs for Cancel).
    void CloseIfResultSet();
    // The control the form gives the keyboard to as it opens: the first one in the Tab order that
    // takes a value (an edit, a list, a box, a check box, the chosen one of a group of options), not
    // a push button; null when the form has none.
    QWidget* FirstInputControl() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Runs before a Cancel result closes the form; false keeps it open. The base lets a standard
    // button row run its Cancel handling first.
    virtual bool CloseQuery();

private:
    uint32_t helpTopic_ = 0;
    int modalResult_ = 0;
    bool closing_ = false;
    bool labelsBound_ = false;
};

// Creates the form without an owner, shows it modally and frees it; true when it closed with OK.
template <typename TForm> bool ShowModalDialog()
{
    auto form = std::make_unique<TForm>(nullptr);
    return form->exec() == 1;
}

} // namespace vel
