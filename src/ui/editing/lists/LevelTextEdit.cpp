/*
 * A one-line text editor in which characters below 32 are placeholders, drawn as coloured cells
 * with a text supplied from outside. The text, a parallel list of drawn widths, the caret and the
 * index of the first shown character make up its state, and Relayout brings the last three into
 * line with the text. Edits by key or paste change the text and then pass through Edited, which
 * lays out and reports the change. InsertChar and DeleteChar change the text alone, so a layout
 * must follow before the next paint, which looks up a width for each character.
 */
#include "ui/editing/lists/LevelTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace vel {

TLevelTextEdit::TLevelTextEdit(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
}

QSize TLevelTextEdit::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.averageCharWidth() * 16 + 2 * kMargin, metrics.height() + 2 * kMargin + 2 };
}

QSize TLevelTextEdit::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.averageCharWidth() * 4 + 2 * kMargin, metrics.height() + 2 * kMargin + 2 };
}

// Replaces the whole text without emitting changed. Text beyond kMaxChars is cut off, and the view
// starts at the first character, moving on only as far as the caret needs.
void TLevelTextEdit::SetText(const std::u16string& text, int caret)
{
    chars_.assign(text.begin(), text.begin() + std::min<ptrdiff_t>(ptrdiff_t(text.size()), kMaxChars));
    caret_ = std::clamp(caret, 0, int(chars_.size()));
    Relayout(0);
}

void TLevelTextEdit::SetCaret(int caret)
{
    caret_ = std::clamp(caret, 0, int(chars_.size()));
}

// Does nothing when the text is full; an index out of range is moved to the nearest end. The caret
// keeps its number, so a caller that wants it behind the new character sets it with SetCaret.
void TLevelTextEdit::InsertChar(int index, char16_t ch)
{
    if (int(chars_.size()) >= kMaxChars)
        return;
    index = std::clamp(index, 0, int(chars_.size()));
    chars_.insert(chars_.begin() + index, ch);
}

void TLevelTextEdit::DeleteChar(int index)
{
    if (index >= 0 && index < int(chars_.size()))
        chars_.erase(chars_.begin() + index);
    // The caret is only held inside the shorter text, not moved along with it: deleting index 0 of
    // five characters with the caret at 3 leaves it at 3 of four.
    caret_ = std::min(caret_, int(chars_.size()));
}

QString TLevelTextEdit::DisplayText(char16_t ch) const
{
    if (ch >= 32)
        return QString(QChar(ch));
    // Without a lookup function a placeholder has no text and so gets a width of 0.
    return placeholder_ ? placeholder_(ch).Text : QString();
}

// Counts the whole characters that fit from `first` on. With room for 50 pixels and widths of 20
// each, two fit, as the third would need 60.
int TLevelTextEdit::VisibleCount(int first) const
{
    const int room = width() - 2 * kMargin;
    int used = 0;
    int count = 0;
    for (size_t i = size_t(first); i < widths_.size(); ++i) {
        used += widths_[i];
        if (used > room)
            break;
        ++count;
    }
    // A character wider than the control still shows on its own.
    return std::max(count, first < int(widths_.size()) ? 1 : 0);
}

void TLevelTextEdit::Relayout(int wantedFirst)
{
    const QFontMetrics metrics(font());
    widths_.assign(chars_.size(), 0);
    // The index is unsigned, so it is tested before it is lowered; the loop ends after index 0 and
    // does not run for an empty text.
    for (size_t i = chars_.size(); i-- > 0;) {
        const QString shown = DisplayText(chars_[i]);
        widths_[i] = shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown);
    }
    caret_ = std::clamp(caret_, 0, int(chars_.size()));
    first_ = std::clamp(wantedFirst, 0, int(chars_.size()));
    // The two loops scroll no further than needed. With room for five equal characters, a wanted
    // start of 0 and the caret at 8, the view starts at 3, and the caret stands right behind the
    // last character shown. The second loop ends at the latest when the view starts at the caret.
    while (caret_ < first_)
        --first_;
    while (first_ + VisibleCount(first_) < caret_)
        ++first_;
    update();
}

int TLevelTextEdit::CaretX() const
{
    int x = kMargin;
    for (int i = first_; i < caret_ && i < int(widths_.size()); ++i)
        x += widths_[size_t(i)];
    return x;
}

void TLevelTextEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const QColor window = colours.color(QPalette::Base);
    painter.fillRect(rect(), window);
    // A sunken two-pixel frame.
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(1, 1, right - 1, 1);
    painter.drawLine(1, 1, 1, bottom - 1);
    painter.setPen(QColor(192, 192, 192));
    painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, 1, right - 1, bottom - 1);

    const QFontMetrics metrics(font());
    const int top = (height() - metrics.height()) / 2;
    int x = kMargin;
    painter.setPen(colours.color(QPalette::Text));
    for (size_t i = size_t(first_); i < chars_.size(); ++i) {
        const int w = widths_[i];
        // The same limit as in VisibleCount: a character that would cross the right margin is left
        // out whole, not cut.
        if (x + w > width() - kMargin)
            break;
        const QRect cell(x, top, w, metrics.height());
        if (chars_[i] < 32) {
            const TPlaceholderLook look = placeholder_ ? placeholder_(chars_[i]) : TPlaceholderLook {};
            painter.fillRect(cell, look.Background.isValid() ? look.Background : QColor(192, 192, 192));
            // Placeholder colours are light: their text stays black in a dark palette too.
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, look.Text);
            painter.setPen(colours.color(QPalette::Text));
        } else {
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(chars_[i])));
        }
        x += w;
    }
    // The caret is a steady bar that depends on the focus alone, which is why both focus events
    // ask for a repaint.
    if (hasFocus()) {
        const int cx = CaretX();
        painter.fillRect(QRect(cx, top, 1, metrics.height()), colours.color(QPalette::Text));
    }
}

void TLevelTextEdit::Edited()
{
    // The layout comes before the signal, so that whoever listens finds widths and caret already
    // in step with the text.
    Relayout();
    Q_EMIT changed();
}

void TLevelTextEdit::Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    for (const QChar ch : text.left(kMaxChars)) {
        // Pasting stops at the first control character, so of two lines only the first arrives and
        // the clipboard cannot bring in placeholders. Text that does not fit is cut off.
        if (ch.unicode() < 32 || int(chars_.size()) >= kMaxChars)
            break;
        chars_.insert(chars_.begin() + caret_, ch.unicode());
        ++caret_;
    }
    Edited();
}

void TLevelTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped because the shortcuts below compare modifiers exactly;
    // Shift+Insert on the keypad would not match otherwise.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int count = int(chars_.size());
    switch (event->key()) {
    // A placeholder is one character here and goes with one keystroke, as any other does.
    case Qt::Key_Backspace:
        if (count > 0 && caret_ > 0) {
            --caret_;
            chars_.erase(chars_.begin() + caret_);
            Edited();
        } else {
            QApplication::beep();
        }
        return;
    case Qt::Key_Delete:
        if (count > 0 && caret_ < count) {
            chars_.erase(chars_.begin() + caret_);
            Edited();
        } else {
            QApplication::beep();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        caret_ = std::clamp(caret_ + (event->key() == Qt::Key_Left ? -1 : 1), 0, count);
        Relayout();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        caret_ = event->key() == Qt::Key_Home ? 0 : count;
        Relayout();
        return;
    case Qt::Key_Insert:
        if (mods == Qt::ShiftModifier) {
            Paste();
            return;
        }
        break;
    case Qt::Key_V:
        if (mods == Qt::ControlModifier) {
            Paste();
            return;
        }
        // A V without exactly Ctrl leaves the switch and is treated as ordinary typing below.
        break;
    default:
        break;
    }
    // Only text that starts with a printable character and comes without Ctrl, Alt or Meta is
    // inserted, so typing cannot create a placeholder.
    const QString text = event->text();
    if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && text.front().unicode() >= 32 && text.front() != QChar(0x7F)) {
        // One key event can carry several characters; they go in together or not at all, whereas
        // Paste takes as many as fit.
        if (count + text.size() > kMaxChars) {
            QApplication::beep();
            return;
        }
        for (const QChar ch : text)
            chars_.insert(chars_.begin() + caret_++, ch.unicode());
        Edited();
        return;
    }
    // Tab, Enter and Escape keep their meaning in the dialog.
    QWidget::keyPressEvent(event);
}

void TLevelTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int px = int(event->position().x());
    int x = kMargin;
    int at = first_;
    // The caret goes to the nearer side of the character that was hit. With widths of 10, a click
    // 14 pixels into the text passes the first middle at 5 but not the second at 15, so the caret
    // lands behind the first character.
    while (at < int(widths_.size()) && x + widths_[size_t(at)] / 2 < px) {
        x += widths_[size_t(at)];
        ++at;
    }
    caret_ = at;
    setFocus(Qt::MouseFocusReason);
    update();
}

void TLevelTextEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TLevelTextEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TLevelTextEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes how many characters fit, so the first shown character is worked out
    // again to keep the caret in view.
    Relayout();
}

} // namespace vel
