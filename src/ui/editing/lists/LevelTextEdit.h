// The one-line editor of a list level's label text. The text mixes literal characters with
// placeholders (codes 0-8) that stand for the numbers of levels 1-9; a plain edit box cannot show those,
// so each placeholder is drawn as the sample number it will produce, on a colour of its own, and is one
// indivisible character for the caret, deletion and insertion.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TLevelTextEdit final : public QWidget {
    Q_OBJECT
public:
    // How a placeholder shows: its background and its sample text.
    struct TPlaceholderLook {
        QColor Background;
        QString Text;
    };
    using TPlaceholderFn = std::function<TPlaceholderLook(char16_t code)>;

    static constexpr int kMaxChars = 255;

    explicit TLevelTextEdit(QWidget* parent = nullptr);

    void SetPlaceholderHandler(TPlaceholderFn handler) { placeholder_ = std::move(handler); }
    // The text and the caret; the caller relayouts after it changes them (SetText does).
    std::u16string Text() const { return std::u16string(chars_.begin(), chars_.end()); }
    void SetText(const std::u16string& text, int caret);
    int Caret() const { return caret_; }
    void SetCaret(int caret);
    int FirstVisible() const { return first_; }
    // Inserts or deletes one character without telling the owner (it changes the text itself).
    void InsertChar(int index, char16_t ch);
    void DeleteChar(int index);
    // Measures every character and scrolls so that the caret is in view, from the wanted first one.
    void Relayout(int wantedFirst);
    void Relayout() { Relayout(first_); }
    // The caret's x in the control.
    int CaretX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After every change the user made to the text in the control.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString DisplayText(char16_t ch) const;
    int VisibleCount(int first) const;
    void Paste();
    // A user's edit: relayout and tell the owner.
    void Edited();

    static constexpr int kMargin = 3;
    std::vector<char16_t> chars_;
    std::vector<int> widths_;
    int first_ = 0;
    int caret_ = 0;
    TPlaceholderFn placeholder_;
};

} // namespace vel
