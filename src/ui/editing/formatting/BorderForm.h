// The Paragraph Borders & Shading dialog: a preview of two bordered sample paragraphs whose sides are
// set or cleared by clicking them with the width and colour chosen on the left, four preset buttons,
// the shading colour and the Border Spacing prompt. It works on a copy of the border set and gives
// the set's shared index and the shading back on OK. Also the Proportional Font Scaling prompt.
#pragma once

#include "document/borders/BorderSet.h"
#include "ui/widgets/StdDlgForm.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QToolButton;

namespace vel {

class TColorComboBox;
class TDecimalEdit;

inline constexpr uint8_t kNoSide = 255;

class TBorderPreview final : public QWidget {
    Q_OBJECT
public:
    explicit TBorderPreview(QWidget* parent = nullptr);
    QImage image;
    std::function<void(QPoint)> onMove;
    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TBorderForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TBorderForm(const TBorderSet& set, int32_t shading, bool allowUnset, QWidget* parent = nullptr);

    const TBorderSet& Set() const { return set_; }
    int32_t Shading() const;
    // Clears the sides of the clear mask and sets those of the set mask (bit n: side n) with the
    // chosen width and colour.
    void SetSides(uint8_t clearMask, uint8_t setMask);
    // A click on the preview at a side: a long click picks up its width and colour, a click on a
    // side that already has them clears it, any other click sets it.
    void SideClick(uint8_t side, bool longClick);
    void RenderPreview();
    uint8_t HitTest(QPoint at) const;
    // The pixel rectangle of a side in the preview.
    QRect SideRect(uint8_t side) const;
    int32_t ChosenWidth() const;

    QComboBox* widthBox = nullptr;
    TColorComboBox* colorBox = nullptr;
    TColorComboBox* shadingBox = nullptr;
    TBorderPreview* preview = nullptr;
    std::array<QToolButton*, 4> presets {};
    QPushButton* spacingButton = nullptr;

private:
    void SpacingClick();
    TBorderSet set_;
    bool allowUnset_;
    uint8_t hovered_ = kNoSide;
    // When the preview was pressed, on the program's clock (monotonic, so a change of the system
    // time cannot make a long click).
    std::optional<uint64_t> pressedAt_;
};

// Runs the dialog; false on Cancel or when nothing is specified. The index becomes the shared set's.
bool ShowParBorderDialog(int32_t& borderSet, int32_t& shading, bool allowUnset);
// The four spacings in twips (left, top, right, bottom).
bool ShowBorderSpacingDialog(std::array<int32_t, 4>& spacings);
// The Proportional Font Scaling prompt: a percentage of the current sizes.
bool ShowScaleFontDialog(int32_t& percent);
// A border width in twips as points ("1/4", "1 1/2", "2").
QString BorderWidthText(int32_t twips);

} // namespace vel
