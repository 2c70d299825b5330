/*
 * Reads, steps and checks the text of a number edit. The text is the only store of the value:
 * Value parses it afresh at each call, and the validity test and the stepping both go through that
 * parse. Keys and wheel end in Step, which writes back through SetValue and so stays within the
 * range.
 */
#include "commands/ui/UpDownEdit.h"

#include "services/MessageBox.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>

namespace vel {

namespace {
// More digits than any range of the program's dialogs needs; it also keeps the value within int.
constexpr int kMaxDigits = 9;
} // namespace

TUpDownEdit::TUpDownEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // One more than the digits, for a prefix character.
    setMaxLength(kMaxDigits + 1);
}

void TUpDownEdit::SetRange(int min, int max)
{
    Min = min;
    // std::clamp in SetValue needs a maximum that is not below the minimum.
    Max = std::max(min, max);
}

std::optional<int> TUpDownEdit::Value() const
{
    QString digits = text().trimmed();
    // The prefix is dropped, not applied: with "-" allowed, "-5" reads as 5.
    if (!digits.isEmpty() && AllowedPrefixes.contains(digits[0]))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > kMaxDigits)
        return std::nullopt;
    // isDigit is also true for the digits of other scripts, hence the second test.
    for (const QChar c : digits)
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
    const int value = digits.toInt();
    if (value < Min || value > Max)
        return std::nullopt;
    return value;
}

void TUpDownEdit::SetValue(int value)
{
    setText(QString::number(std::clamp(value, Min, Max)));
}

QString TUpDownEdit::RangeMessage() const
{
    return QStringLiteral("Please enter a number between %1 and %2.").arg(Min).arg(Max);
}

bool TUpDownEdit::ValidateOrBlank()
{
    if (text().trimmed().isEmpty() || IsValid())
        return true;
    ShowWarningBox(RangeMessage().toStdString());
    setFocus();
    selectAll();
    return false;
}

void TUpDownEdit::Step(int direction)
{
    const std::optional<int> value = Value();
    // From a blank or bad text, up starts at Min and down at Max.
    SetValue(value ? *value + direction * Increment : (direction > 0 ? Min : Max));
    selectAll();
}

void TUpDownEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TUpDownEdit::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() != 0)
        Step(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

} // namespace vel
