// A short read-only text in the colours of a tooltip, with "^" style tags (see
// commands/controls/RichText.h). It wraps its text to its width and can narrow itself to the
// narrowest width that needs no more lines. Message boxes and command hints show text through it.
#pragma once

#include "commands/controls/RichText.h"

#include <QWidget>

namespace vel {

class TRichViewer final : public QWidget {
    Q_OBJECT
public:
    explicit TRichViewer(QWidget* parent = nullptr);

    // Stores the text (UTF-8), prepares it, lays it out and repaints.
    void SetText(std::string_view text);
    // Narrows the control as far as its line count allows, never below `minimumWidth`.
    void ShrinkToFit(int minimumWidth);

    int LineCount() const { return int(Layout().lines.size()); }
    int LineHeight() const { return Layout().lineHeight; }
    int Margin() const { return margin_; }
    // The height that shows every line.
    int TextHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out for the current width (a hidden widget gets no resize events, so the layout
    // follows the width whenever it is asked for).
    const TRichLayout& Layout() const;

    std::u16string text_;
    mutable TRichLayout layout_;
    mutable int layoutWidth_ = -1;
    int margin_;
};

} // namespace vel
