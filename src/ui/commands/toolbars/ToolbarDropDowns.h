// The drop-downs of toolbar buttons whose content the program draws itself rather than reading a
// menu description: the colour grids (highlight, font colour, underline colour, cell shading), the
// underline styles, the column presets, the Quick Tables and the date and time formats. Each opens
// under its button, shows what the selection has now, and applies a choice through the program's
// commands as one undo step.
#pragma once

#include "document/pages/SectionFormat.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace vel {

// A grid of owner-drawn cells in a pop-up: cells go down a column of `rows` and then on to the
// next column; the mouse or the arrow keys mark one, a click or Enter chooses it.
class TDropGrid final : public QWidget {
    Q_OBJECT
public:
    struct TCell {
        QString caption;
        int32_t tag = 0;
        bool checked = false;
        QImage picture;
    };
    explicit TDropGrid(QWidget* parent = nullptr);
    std::vector<TCell> cells;
    int rows = 1;
    QSize cellSize { 100, 20 };
    // Draws a cell's content into its rectangle (the hot and checked marks are the grid's).
    std::function<void(QPainter&, const QRect&, const TCell&)> paintCell;
    // A cell was chosen (the pop-up is closed first).
    std::function<void(int32_t tag)> onChoose;
    // Sizes the grid to its cells.
    void Relayout();
    int IndexAt(QPoint at) const;
    QRect CellRect(int index) const;
    int Hot() const { return hot_; }
    void Choose(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Columns() const;
    void SetHot(int index);
    int hot_ = -1;
};

// How many rows a long drop-down's columns get: at most 12 and what fits in the free space, with
// the items then spread evenly over the columns that takes.
int DropDownRows(int items, int itemHeight, int freeSpace);

// The eight column presets in the order the drop-down shows them, down its two columns.
struct TColumnPreset {
    const char* caption;
    int count; // columns
    int narrow; // 0 even widths, 1 a narrow left column, 2 a narrow right one
};
const std::vector<TColumnPreset>& ColumnPresets();
// A section-format change giving the preset's columns on a text width in twips.
TSectionFormat ColumnPresetFormat(const TColumnPreset& preset, int32_t textWidth);

// The date (or time) formats of a language as the drop-down offers them: the moment written in each,
// formats that write the same text dropped, with the command that inserts each and whether it is the
// language's default.
struct TDateTimeChoice {
    std::u16string text;
    int command = 0;
    bool isDefault = false;
};
std::vector<TDateTimeChoice> DateTimeChoices(int32_t language, bool time, double moment);

// The Quick Table files: the RTF, DOC and DOCX files of the folder, sorted by name.
std::vector<std::filesystem::path> QuickTableFiles(const std::filesystem::path& folder);

// Opens the drop-down of the toolbar command under the anchor; false when the command has none of
// these. `changed` runs after a choice was applied (the button repaints).
bool DropToolbarContent(int id, QWidget* anchor, std::function<void()> changed);

} // namespace vel
