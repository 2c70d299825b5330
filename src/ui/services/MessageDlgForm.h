// The program's message window and the presenter that shows every message box through it.
//
// The window shows the kind's icon beside the text, the buttons in their order centred below, and
// for an optional message a check box that makes the answer permanent; checking it unfolds a hint
// (a rich viewer) below the buttons. The text is shown literally: an "&" is an ampersand. An
// information box with only OK asks nothing: a character typed into it closes it and goes on to
// the window it covered, so that a user who goes on writing loses no letter.
#pragma once

#include "services/MessageBox.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QPushButton;
class QShowEvent;

namespace vel {

class TRichViewer;

class TMessageDlgForm final : public QDialog {
    Q_OBJECT
public:
    explicit TMessageDlgForm(const TMessageBoxRequest& request, QWidget* parent = nullptr);
    // The modal result and whether the check box asked for it to be remembered.
    TMessageBoxAnswer Answer() const { return answer_; }
    QPushButton* ButtonOf(int index) const;
    QCheckBox* CheckBox() const { return checkBox_; }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool GivesWayTo(const QKeyEvent& event) const;
    // Sends a copy of the key to the window the box covered (its release follows it there as the
    // keyboard goes back to that window).
    void HandOn(const QKeyEvent& event) const;
    void OnButton(int index);
    void OnCheckBox(bool checked);

    TMessageBoxRequest request_;
    TMessageBoxAnswer answer_;
    std::vector<std::pair<int, QPushButton*>> buttons_;
    QCheckBox* checkBox_ = nullptr;
    TRichViewer* hint_ = nullptr;
    QFrame* bevel_ = nullptr;
};

// Shows boxes in a TMessageDlgForm; after the program's loop has ended, and when the window cannot
// be made, the text goes to the standard error output and a plain system box.
// The title of the plain system box that shows a message once the program's windows are gone (the
// program's title).
void SetFallbackBoxTitle(const QString& title);

class TQtMessageBoxPresenter final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override;
    void PresentFallback(std::string_view text) override;
};

} // namespace vel
