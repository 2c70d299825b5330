// The combo box whose change counts only once the user has made a choice: browsing the open list
// fires nothing, a list closed without a choice (Escape, a click elsewhere) neither fires a change nor
// rewrites the edit text, and Up or Down on a closed box opens the list instead of silently changing
// the selection. TComboBoxHint shows an owner-drawn tip beside the open list for the item under the
// selection (font previews and the like).
#pragma once

#include <QComboBox>
#include <QWidget>
#include <functional>

namespace vel {

// The program event of a command-bar list dropping down.
inline constexpr int kComboListDropEvent = 410;

class TAdvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TAdvComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    bool ListDropped() const { return dropped_; }

Q_SIGNALS:
    // The user chose an item (after the list closed, once per choice).
    void Change(int index);
    void CloseUp();
    // The hooks of the list's opening and closing (TComboBoxHint listens).
    void ListOpened();
    void ListClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dropped_ = false;
    int indexAtDrop_ = -1;
    QString textAtDrop_;
};

class TComboBoxHint : public QWidget {
    Q_OBJECT
public:
    // Paints the tip for an item.
    using TPaint = std::function<void(QPainter& painter, const QRect& rect, int itemIndex)>;
    TComboBoxHint(TAdvComboBox& combo, TPaint paint, QSize size);

    void Show();
    void Hide();
    int ShownIndex() const { return shownIndex_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowSelection();

    TAdvComboBox& combo_;
    TPaint paint_;
    int shownIndex_ = -1;
};

} // namespace vel
