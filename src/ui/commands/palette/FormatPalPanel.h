// The "Format Palette" panel of the control board: the palette's items drawn as formatted samples,
// the "Popup descriptions" option and the buttons that move the highlighted item; and the commands of
// the panel's bar (add, edit, delete, restore the default palette, load into the Format Brush, apply).
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QListWidget>
#include <QWidget>
#include <string>

class QCheckBox;
class QPainter;
class QRect;
class QLineEdit;
class QToolButton;

namespace vel {

class TDoc;

// The list of samples: a click while the Format Brush is on loads the clicked item into it, a double
// click applies the item to the selection (or loads it into the brush without one).
class TFormatPalListBox final : public TListBoxEx {
    Q_OBJECT
public:
    explicit TFormatPalListBox(QWidget* parent);

protected:
    bool viewportEvent(QEvent* event) override;
};

class TFormatPalManager final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TFormatPalManager(QWidget* parent = nullptr);
    // The board's idle refresh: refills the list after the palette changed, repaints it after the
    // brush's formats changed, and enables the move buttons.
    void Refresh() override;
    // The highlighted item (1..n), or 0 when the palette is empty.
    int32_t Selected() const;
    void Select(int32_t item);
    // Moves the highlighted item one row up (-1) or down (+1).
    void MoveSelected(int step);

    TFormatPalListBox* list = nullptr;
    QCheckBox* hintsBox = nullptr;
    QToolButton* upButton = nullptr;
    QToolButton* downButton = nullptr;

private:
    void Refill();
    void UpdateButtons();
    int row_ = 0;
};

// Asks for an item's name ("Format Name"), checked against the palette's rules on OK.
class TFormatNameForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TFormatNameForm(int32_t item, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    QLineEdit* nameEdit = nullptr;

private:
    int32_t item_;
};

// The Format Picker's click: the character format at the position becomes a new palette item.
void PickFormatIntoPalette(TDoc& doc, int32_t par, int32_t offset);

// Draws palette item `item` (1..n) as its formatted sample in a framed box filling `rect` (with its
// hot key when asked); the width the item's sample needs.
void PaintFormatPaletteItem(
    QPainter& painter, const QRect& rect, int32_t item, bool highlighted, bool showHotKey);
int FormatPaletteItemWidth(int32_t item, bool showHotKey);

// The panel, or null before it was first shown.
TFormatPalManager* FormatPalPanel();
// Registers the palette commands 15800-15835.
void InstallFormatPaletteCommands();
// The host facts of the palette commands' rules; -1 for other facts.
int FormatPaletteFact(int fact);

} // namespace vel
