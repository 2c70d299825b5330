// "Optional Messages": the questions and notices a user may have told the program not to show again,
// as a check list. Ticking one shows it again; unticking one hides it and keeps the answer the
// program assumes in its place.
#pragma once

#include "services/MessageBox.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QListWidget;

namespace vel {

using TOptionalAnswers = std::array<uint8_t, kOptionalMessageCount>;

// The text of optional message n as the list shows it (0..48; empty outside).
std::string_view OptionalMessageText(int n);
// A message text on one line: line breaks become blanks, trailing control characters go, and each
// place of an argument ("%s", "%d", "%0:s", "%12d") becomes "***".
std::string OptionalMessageListText(std::string_view text);
// The stored byte of a message the user stops showing: the remembered button when it is one of the
// message's buttons, else the first of them (Cancel is never assumed), with the "not shown" bit.
uint8_t HiddenOptionalAnswer(uint8_t stored, uint16_t buttons);

class TOptionalMsgForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TOptionalMsgForm(const TOptionalAnswers& answers, QWidget* parent = nullptr);
    const TOptionalAnswers& Answers() const { return answers_; }
    QListWidget& Messages() const { return *list_; }
    // The answer assumed for the highlighted hidden message; hidden while it does not apply.
    QComboBox& AnswerBox() const { return *answer_; }
    QLabel& AnswerLabel() const { return *answerLabel_; }

private:
    void ShowAnswer();
    TOptionalAnswers answers_;
    QListWidget* list_;
    QLabel* answerLabel_;
    QComboBox* answer_;
    bool filling_ = false;
};

// The message boxes' stored answers of the optional messages (the first kOptionalMessageCount).
TOptionalAnswers CurrentOptionalAnswers();
void SetOptionalAnswers(const TOptionalAnswers& answers);
// Runs the dialog on `answers`; true and the edited bytes on OK.
bool ShowOptionalMessagesDialog(TOptionalAnswers& answers, QWidget* parent);

} // namespace vel
