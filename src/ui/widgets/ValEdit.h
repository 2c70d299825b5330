// The validated number edit: a line edit that keeps an integer value and shows it with a fixed number
// of decimals and a unit name (or as Roman numerals, letters or symbols), reads what the user types
// back into the value, and, asked by its dialog before OK, names what is wrong with the text and
// keeps the focus. The rules themselves live in commands/controls/ValueText.h; this widget routes its
// text through them.
#pragma once

#include "commands/controls/ValueText.h"
#include "ui/widgets/FormEx.h"

#include <QLineEdit>
#include <functional>
#include <optional>

namespace vel {

class TValEdit : public QLineEdit, public IValidatedInput {
    Q_OBJECT
public:
    explicit TValEdit(QWidget* parent = nullptr);

    int Min = 0;
    int Max = 100;
    // While on, values outside Min..Max are refused.
    bool RangeEnforced = true;
    // Extra characters the text may start with (the Go To window's "+" and "-"); they are skipped
    // when the text is read.
    QString AllowedPrefixes;
    // Replaces the decimal reading of the text when set: true with the value when it understood the
    // text (a dialog that takes its own words, such as "Auto").
    std::function<bool(const QString& text, int& value)> CustomParser;

    void SetRange(int min, int max);
    int SepDigits() const { return sepDigits_; }
    void SetSepDigits(int digits);
    void SetTailString(const QString& tail);
    void SetNumberStyle(uint8_t style);

    // The stored value (what the text last read as, or what was set).
    int CurrentValue() const { return value_; }
    // The number of the text, when it is one within the range.
    std::optional<int> Value() const;
    // Stores a value and writes its text; a value outside the enforced range is ignored.
    void SetValue(int value);
    bool IsBlank() const { return blank_; }
    // A blank edit shows no value (mixed or undefined); the value itself stays.
    void SetBlank(bool blank);
    // The text reads as a number and, while the range is enforced, lies within it. No message.
    bool IsValid() const;
    // IsValid, and when not, the message and the focus.
    bool Validate();
    // Like Validate, but a blank (or empty) edit passes.
    bool ValidateOrBlank() override;
    bool TryGetValue(int& value) const;
    // The value as hundredths of the current measurement unit, converted to and from twips.
    int GetTwips() const;
    void SetTwips(int twips);
    // The current measurement unit's name becomes the suffix.
    void ShowUnitSuffix();
    // The text a value is shown with (suffix included).
    QString TextOf(int value) const;
    // The message for a text that is not a number within the range (empty when the text is fine).
    QString ErrorMessage() const;
    // The range message the edit shows for a number outside the range.
    QString RangeMessage() const;

Q_SIGNALS:
    // The stored value (or the blank state) changed.
    void ValChanged();

protected:
    TValFormat Format() const;
    // Writes the value's text without reading it back.
    void RewriteText();

private:
    TValParse Parse() const;
    void TakeTypedText();

    int value_ = 0;
    bool blank_ = false;
    bool notify_ = true;
    int sepDigits_ = 2;
    QString tail_;
    uint8_t style_ = vsDecimal;
};

} // namespace vel
