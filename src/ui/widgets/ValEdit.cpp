/*
 * Keeps an integer and its text in step, in both directions. Typing fires textChanged, and
 * TakeTypedText stores what Parse reads; the setters go the other way, through RewriteText, which
 * writes the stored value or nothing while blank. The notify_ flag stops that written text from
 * being read back as typing. Validity is judged on the current text, so the stored value can lag
 * behind it.
 */
#include "ui/widgets/ValEdit.h"

#include "document/measurement/MeasureUnits.h"
#include "services/MessageBox.h"
#include "services/numbers/NumberText.h"

#include <algorithm>

namespace vel {

namespace {

// The width of a new edit, before a layout gives it another.
constexpr int kValEditWidth = 70;

} // namespace

TValEdit::TValEdit(QWidget* parent)
    : QLineEdit(parent)
{
    resize(kValEditWidth, sizeHint().height());
    connect(this, &QLineEdit::textChanged, this, [this] { TakeTypedText(); });
}

void TValEdit::SetRange(int min, int max)
{
    Min = min;
    // A reversed range collapses to its lower bound: SetRange(10, 5) accepts only 10.
    Max = std::max(min, max);
}

void TValEdit::SetSepDigits(int digits)
{
    sepDigits_ = std::clamp(digits, 0, 9);
    RewriteText();
}

void TValEdit::SetTailString(const QString& tail)
{
    tail_ = tail;
    RewriteText();
}

void TValEdit::SetNumberStyle(uint8_t style)
{
    style_ = style;
    RewriteText();
}

TValFormat TValEdit::Format() const
{
    TValFormat format;
    format.sepDigits = sepDigits_;
    format.tail = tail_.toStdU16String();
    format.style = style_;
    // The user's locale decides how decimals are written; reading accepts the comma and the point too.
    format.decimalSeparator = QString::fromStdString(LocaleDecimalSeparator()).toStdU16String();
    return format;
}

QString TValEdit::TextOf(int value) const
{
    return QString::fromStdU16String(FormatValText(value, Format()));
}

TValParse TValEdit::Parse() const
{
    QString body = text();
    // Only one prefix character is dropped, so with "+" and "-" allowed both "+5" and "-5" read as
    // 5; a caller that needs the sign must look at text().
    if (!body.isEmpty() && AllowedPrefixes.contains(body[0]))
        body.remove(0, 1);
    if (CustomParser) {
        int custom = 0;
        if (CustomParser(body, custom))
            return { TValRead::Number, custom };
    }
    return ParseValText(body.toStdU16String(), Format());
}

bool TValEdit::IsValid() const
{
    const TValParse parse = Parse();
    if (parse.result != TValRead::Number)
        return false;
    return !RangeEnforced || (parse.value >= Min && parse.value <= Max);
}

std::optional<int> TValEdit::Value() const
{
    if (!IsValid())
        return std::nullopt;
    return Parse().value;
}

bool TValEdit::TryGetValue(int& value) const
{
    const std::optional<int> parsed = Value();
    if (parsed)
        value = *parsed;
    return parsed.has_value();
}

void TValEdit::RewriteText()
{
    // setText emits textChanged at once; unsuppressed, TakeTypedText would clear blank_ as soon as
    // SetBlank had set it.
    const bool notify = notify_;
    notify_ = false;
    setText(blank_ ? QString() : TextOf(value_));
    notify_ = notify;
}

void TValEdit::SetValue(int value)
{
    if (RangeEnforced && (value < Min || value > Max))
        return;
    // The text is compared too: after unreadable typing value_ may already equal value, yet the
    // text still has to be rewritten.
    if (!blank_) {
        const TValParse parse = Parse();
        if (parse.result == TValRead::Number && parse.value == value && value_ == value)
            return;
    }
    value_ = value;
    blank_ = false;
    RewriteText();
    Q_EMIT ValChanged();
}

void TValEdit::SetBlank(bool blank)
{
    blank_ = blank;
    RewriteText();
}

void TValEdit::TakeTypedText()
{
    if (!notify_)
        return;
    // Refused text leaves the last good value: with a range of 1 to 100, typing "150" stores 1,
    // then 15, and stays at 15.
    if (const std::optional<int> parsed = Value())
        value_ = *parsed;
    blank_ = false;
    Q_EMIT ValChanged();
}

QString TValEdit::RangeMessage() const
{
    return QStringLiteral("The number must be between %1 and %2.").arg(TextOf(Min), TextOf(Max));
}

QString TValEdit::ErrorMessage() const
{
    const TValParse parse = Parse();
    if (parse.result == TValRead::NotANumber)
        return QStringLiteral("The specified number is invalid.");
    if (parse.result == TValRead::TooLarge || (RangeEnforced && (parse.value < Min || parse.value > Max)))
        return RangeMessage();
    return {};
}

bool TValEdit::Validate()
{
    const QString message = ErrorMessage();
    if (message.isEmpty())
        return true;
    setFocus();
    selectAll();
    ShowWarningBox(message.toStdString());
    return false;
}

bool TValEdit::ValidateOrBlank()
{
    // Text the user has emptied does not set blank_, hence the second test.
    if (blank_ || text().trimmed().isEmpty())
        return true;
    return Validate();
}

int TValEdit::GetTwips() const
{
    // Reads the stored value, so blank or refused text still yields the last good measure.
    return UnitsToTwips(value_);
}

void TValEdit::SetTwips(int twips)
{
    SetValue(TwipsToUnits(twips));
}

void TValEdit::ShowUnitSuffix()
{
    SetTailString(QString::fromStdString(GetUnitName()));
}

} // namespace vel
