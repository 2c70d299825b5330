#include "ui/widgets/LabelBuddies.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QWidget>

namespace vel {
namespace {

// The widget of a layout item, looking into a nested layout for its first widget.
QWidget* FirstWidget(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (QWidget* w = item->widget())
        return w;
    if (QLayout* inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (QWidget* w = FirstWidget(inner->itemAt(i)))
                return w;
    return nullptr;
}

// The control laid out after `label` in `layout` or one of its nested layouts; null when the label
// is not in them or nothing follows it.
QWidget* ControlAfter(QLayout* layout, QLabel* label, bool& found)
{
    if (!layout)
        return nullptr;
    const int index = layout->indexOf(label);
    if (index >= 0) {
        found = true;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            return FirstWidget(grid->itemAtPosition(row, column + columns));
        }
        for (int i = index + 1; i < layout->count(); ++i)
            if (QWidget* w = FirstWidget(layout->itemAt(i)))
                return w;
        return nullptr;
    }
    for (int i = 0; i < layout->count() && !found; ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            if (QWidget* w = ControlAfter(inner, label, found))
                return w;
    return nullptr;
}

// A plain label's text: rich text keeps its ampersands as entities and shows them itself.
bool IsPlainText(const QLabel& label)
{
    return label.textFormat() == Qt::PlainText
        || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
}

} // namespace

QString WithoutAccessKeyMarks(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            // "&&" is one ampersand; "&x" marks x; an ampersand before a space or at the end is
            // one as written ("Tom & Jerry").
            if (next == QLatin1Char('&')) {
                shown += next;
                ++i;
                continue;
            }
            if (next.isLetterOrNumber())
                continue;
        }
        shown += c;
    }
    return shown;
}

void BuddyLabels(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->buddy() || !label->text().contains(QLatin1Char('&')) || !label->parentWidget()
            || !IsPlainText(*label))
            continue;
        bool found = false;
        QWidget* control = ControlAfter(label->parentWidget()->layout(), label, found);
        // A label laid out by an ancestor's layout (a row added to the dialog's own layout).
        for (QWidget* w = label->parentWidget()->parentWidget(); !found && w; w = w->parentWidget())
            control = ControlAfter(w->layout(), label, found);
        if (control && control->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(control))
            label->setBuddy(control);
        else
            // Without a control to take its key, the label would show its marks as they stand.
            label->setText(WithoutAccessKeyMarks(label->text()));
    }
}

} // namespace vel
