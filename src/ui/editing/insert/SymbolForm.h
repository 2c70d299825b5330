// "Symbols & Characters": the characters of an installed font in a grid (read from the font's own
// character map), its Unicode subsets, favourite symbols, a code box in decimal or hexadecimal, the
// special characters, and Insert. It runs as the modeless window of Insert > Symbol and as a modal
// picker that returns one character (bullet symbols).
#pragma once

#include "commands/handlers/SymbolHandlers.h"

#include "ui/widgets/FormEx.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace vel {

class TAdvComboBox;
class TComboBoxHint;

// The selected character enlarged in a small borderless window centred over its cell, in the
// highlight colours; it lets the pointer through to the grid below, so a double click still inserts.
class TSymbolLargePreview final : public QWidget {
public:
    explicit TSymbolLargePreview(QWidget* owner);
    void SetCharacter(char32_t ch, const QString& font);
    char32_t Character() const { return char_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t char_ = 0;
    QFont font_;
};

class TInsertSymbolForm final : public TFormEx {
    Q_OBJECT
public:
    // Mode 0 the modeless window; 1 a picker of a character and its font.
    explicit TInsertSymbolForm(int mode, QWidget* parent = nullptr);
    // Shows the character in the grid in that font (the first font listed when it is not installed).
    void SelectSymbol(const QString& font, char32_t ch);
    QString FontName() const;
    // The character of the code box, 0 when it holds no valid code.
    char32_t Code() const;
    void SetHexadecimal(bool hex);
    // Inserts the code box's character into the active document (or, in a picker, closes with OK).
    void InsertClick();
    void AddFavourite();
    void DeleteFavourite();
    // "Change...": a hot key for the code box's character in its font; pressing it in a document
    // inserts the character.
    void ChangeHotKey();
    // "Send to Clipboard" and "Add to Clip Library": the special character chosen on its tab, or the
    // code box's character in its font (refused with a message as Insert refuses it).
    void CopySymbol(TSymbolCopyTarget target);

    QTabWidget* tabs = nullptr;
    // The installed fonts; while its list is open a tip beside it shows the highlighted font.
    TAdvComboBox* fontBox = nullptr;
    TComboBoxHint* fontHint = nullptr;
    QComboBox* subsetBox = nullptr;
    QTableWidget* grid = nullptr;
    QListWidget* favourites = nullptr;
    QPushButton* addFavButton = nullptr;
    QPushButton* delFavButton = nullptr;
    QLineEdit* codeEdit = nullptr;
    QRadioButton* decButton = nullptr;
    QRadioButton* hexButton = nullptr;
    QLineEdit* hotKeyEdit = nullptr;
    QPushButton* hotKeyButton = nullptr;
    QListWidget* specials = nullptr;
    QPushButton* clipButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* insertButton = nullptr;
    QPushButton* closeButton = nullptr;
    TSymbolLargePreview* largePreview = nullptr;

    // While a press in the grid is dragged past its top or bottom edge, one row further every 150
    // milliseconds of the program's clock; the drag timer calls it.
    void DragScrollStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillGrid();
    void CodeChanged();
    void ShowCode(char32_t ch);
    void UpdateHotKeyRow();
    // The code box's character when the grid holds it; 0 after telling the user why not.
    char32_t CheckedCode();
    // The cell of the character nearest to an empty cell, among the rows in view.
    int NearestCharacterCell(int row, int column) const;
    // Shows the large preview over the grid's current cell.
    void ShowLargePreview();
    QLabel* hotKeyLabel_ = nullptr;
    int mode_;
    bool dragging_ = false;
    QPoint dragPoint_;
    uint64_t lastDragStep_ = 0;
    QTimer* dragTimer_ = nullptr;
    std::vector<char32_t> chars_;
    bool updating_ = false;
    bool hex_ = false;
};

// The modal picker: the chosen character (0 cancelled) and, in `font`, its font.
char32_t PickSymbol(QString& font, char32_t initial, QWidget* parent);

// The modeless window (created on first use).
TInsertSymbolForm& ShowInsertSymbolWindow(QWidget* parent);

// The Symbol window as the Insert Symbol command shows it.
class TQtSymbolWindow final : public ISymbolWindow {
public:
    void SetInserter(TSymbolInserter insert) override;
    void SetCopier(TSymbolCopier copy) override;
    void Show() override;
};

// Registers Insert > Symbol (3580).
void InstallSymbolCommandUi(QWidget& parent);

} // namespace vel
