// The validated number edit: a line edit that takes whole numbers within a range, steps them with the
// Up and Down keys and the mouse wheel, and, asked by its dialog before OK, shows the range message
// and keeps the focus when its text is not a number of that range. A blank text is allowed: dialogs
// use it for "not set" or, as the Go To window does, for "the next item".
#pragma once

#include "commands/ui/FormEx.h"

#include <QLineEdit>
#include <optional>

namespace vel {

class TUpDownEdit final : public QLineEdit, public IValidatedInput {
    Q_OBJECT
public:
    explicit TUpDownEdit(QWidget* parent = nullptr);

    int Min = 1;
    int Max = 100;
    int Increment = 1;
    // Extra characters the text may start with (the Go To window's "+" and "-").
    QString AllowedPrefixes;

    void SetRange(int min, int max);
    // The number, when the text (after an allowed prefix) is one within the range.
    std::optional<int> Value() const;
    bool IsValid() const { return Value().has_value(); }
    void SetValue(int value);
    bool ValidateOrBlank() override;
    // The range message the edit shows for a bad value.
    QString RangeMessage() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Step(int direction);
};

} // namespace vel
