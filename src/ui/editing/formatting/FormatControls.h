// The value controls the format dialogs share: a number edit with decimals, a unit suffix and a
// special word (the spacing edits' "Auto"), the colour box with its automatic entry, the standard
// colours and "More Colors...", the three-state check box handling and the "&Clear" menu that
// unsets the value under it.
#pragma once

#include "ui/widgets/FormEx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace vel {

// A number with a fixed count of decimals, kept as a whole number of its smallest step (a size of
// "10.5" with one decimal is 105). The text may end in the suffix; a blank text means "not set".
class TDecimalEdit final : public QLineEdit, public IValidatedInput {
    Q_OBJECT
public:
    explicit TDecimalEdit(QWidget* parent = nullptr);

    int Decimals = 0;
    int Min = 0;
    int Max = 100;
    int Increment = 1;
    QString Suffix;
    // A word that stands for a value ("Auto"), shown for that value and read back as it.
    QString SpecialText;
    int SpecialValue = 0;
    // A length edit in the current unit (hundredths): a value typed with another unit's name
    // ("1 in", "2.5cm", "12pt") is converted to the current unit.
    bool MeasureUnits = false;

    void SetRange(int min, int max);
    std::optional<int> Value() const;
    bool IsValid() const { return Value().has_value(); }
    bool IsBlank() const { return text().trimmed().isEmpty(); }
    void SetValue(int value);
    bool ValidateOrBlank() override;
    QString RangeMessage() const;
    QString FormatValue(int value) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Step(int direction);
};

// The user's colour palette: the swatches the colour grids show (without the automatic entry), kept
// in the settings.
std::vector<uint32_t>& UserColorPalette();

// A grid of colour swatches: special rows ("Auto", "(None)", "(Any)"), the user's palette eight to a
// row, a custom swatch for a value the palette lacks (with a button that adds it to the palette), and
// "More Colors..." and "Customize...".
class TColorPal final : public QWidget {
    Q_OBJECT
public:
    struct TSpecialRow {
        QString caption;
        int32_t value;
        QColor swatch; // invalid: no swatch
    };
    explicit TColorPal(QWidget* parent = nullptr);
    std::vector<TSpecialRow> specialRows;
    int32_t selected = kUnsetColour;
    // Rebuilds the buttons from the palette and sizes the grid.
    void Rebuild();
    // The swatch (or special row) value at a point of the grid, or kUnsetColour.
    int32_t ValueAt(QPoint at) const;
    QPushButton* moreButton = nullptr;
    QPushButton* customizeButton = nullptr;
    QToolButton* addButton = nullptr;
    std::function<void(int32_t)> onChange;
    std::function<void()> onMoreColors;
    static constexpr int32_t kUnsetColour = int32_t(0x80000000u);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TCell {
        QRect rect;
        int32_t value;
        int special; // -1 a swatch
    };
    std::vector<TCell> cells_;
    int32_t custom_ = kUnsetColour;
    QRect customLabel_;
};

// A colour box: its field shows the chosen colour; its drop-down is the colour grid. The list behind
// it (special entries, the palette's colours by name, "More Colors...") serves the keyboard.
class TColorComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget* parent = nullptr);

    void SetAutoEntry(const QString& text, int32_t value, QColor swatch);
    void AddSpecialEntry(const QString& text, int32_t value);
    // Selects the colour (kUnset32: no selection), adding it when it is not listed.
    void SetColor(int32_t value);
    // The selected colour, or kUnset32 with no selection.
    int32_t Color() const;
    // Asks the chooser for a colour ("More Colors..."); tests put their answer in instead of the
    // chooser.
    std::function<std::optional<QColor>(QColor current)> chooseColor;
    // Chooses a colour with the chooser, as "More Colors..." does.
    void MoreColors();
    void showPopup() override;
    void hidePopup() override;
    TColorPal* Grid() const { return grid_; }

Q_SIGNALS:
    void colorChanged();

private:
    void Refill();
    int IndexOf(int32_t value) const;
    void OnActivated(int index);
    void Choose(int32_t value);
    std::vector<TColorPal::TSpecialRow> specials_;
    int moreIndex_ = -1;
    int32_t last_;
    QWidget* popup_ = nullptr;
    TColorPal* grid_ = nullptr;
};

// "More Colors...": the desktop's colour dialog, with the program's custom colours kept in the settings;
// nothing when it is cancelled.
std::optional<QColor> ChooseMoreColor(QColor current, QWidget* parent = nullptr);

// The "Customize Colors" dialog on the user's palette; true when it was changed.
bool ShowCustomizeColorsDialog(QWidget* parent = nullptr);

// Converts between the document's 0x00BBGGRR colours and Qt's.
QColor ToQColor(int32_t value);
int32_t FromQColor(const QColor& color);

// Three-state check box values: 0 unchecked, 1 checked, kUnset32 grayed.
int32_t CheckValue(const QCheckBox& box);
void SetCheckValue(QCheckBox& box, int32_t value, int32_t onValue = 1);

// Attaches the "&Clear" menu to a value control: its action calls clear with the control.
void AttachClearMenu(QWidget& control, const std::function<void(QWidget&)>& clear);

} // namespace vel
