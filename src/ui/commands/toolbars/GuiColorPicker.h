// The picker of the interface colour (toolbars, bars, panels): light and dark presets, three channel
// sliders, seven light and seven dark swatches and a preview; and the combo box that shows the colour
// and drops the picker instead of a list. A colour whose channels are all at most 80 makes the
// interface dark.
//
// Use: put a TGuiColorComboBox (or a TGuiColorPicker) into a dialog, SetColor with the colour in force,
// and set onApply; it is called with the new colour once a change has settled (a slider that rested
// for 200 ms, at once for a preset or a swatch, and when the drop-down closes with a change pending).
// The toolbars are rebuilt for the new colour before onApply runs. Colours are 0x00RRGGBB.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QRadioButton;
class QSlider;
class QTimer;

namespace vel {

// True when each channel of the 0x00RRGGBB colour is at most 80.
bool IsDarkColor(uint32_t rgb);
// The colour as the interface shows it: a light colour itself, a dark one the toolbar background
// derived from it.
uint32_t DisplayColor(uint32_t rgb);

// The 14 swatches: light ones first.
extern const std::array<uint32_t, 14> kGuiColorSwatches;

class TGuiColorPicker;

// One swatch (or the preview): filled with the colour as shown, framed red when it is the colour.
class TColPaintBox final : public QWidget {
    Q_OBJECT
public:
    TColPaintBox(TGuiColorPicker& picker, uint32_t color, bool preview, QWidget* parent);
    uint32_t Color() const { return color_; }
    bool Hot() const { return hot_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGuiColorPicker& picker_;
    uint32_t color_;
    bool preview_;
    bool hot_ = false;
};

class TGuiColorPicker final : public QWidget {
    Q_OBJECT
public:
    explicit TGuiColorPicker(QWidget* parent = nullptr);
    ~TGuiColorPicker() override;

    // The colour in force; the controls follow it (no change is pending afterwards).
    void SetColor(uint32_t rgb);
    uint32_t Color() const { return color_; }
    // Called with the colour once a change is applied.
    std::function<void(uint32_t)> onApply;

    // A change waits to be applied; the timer runs only then.
    bool ChangePending() const { return pending_; }
    bool TimerActive() const;
    // Applies a pending change now (the drop-down closing does so).
    void ApplyPending();

    QRadioButton& LightButton() const { return *light_; }
    QRadioButton& DarkButton() const { return *dark_; }
    QSlider& Slider(int channel) const { return *sliders_[size_t(channel)]; }
    TColPaintBox& Swatch(int index) const { return *swatches_[size_t(index)]; }
    TColPaintBox& Preview() const { return *preview_; }

    // The click of a radio button or swatch and the change of a slider.
    void Change(QObject* sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Sync();
    void Tick();
    uint32_t color_ = 0xFFFFFF;
    uint32_t lightColor_ = 0xFFFFFF;
    uint32_t darkColor_ = 0x000000;
    bool ready_ = false;
    bool pending_ = false;
    // When a slider last moved (the clock's milliseconds); nothing for a preset or a swatch.
    std::optional<uint64_t> sliderChangedAt_;
    QRadioButton* light_ = nullptr;
    QRadioButton* dark_ = nullptr;
    std::array<QSlider*, 3> sliders_ {};
    std::array<TColPaintBox*, 14> swatches_ {};
    TColPaintBox* preview_ = nullptr;
    QTimer* timer_ = nullptr;
};

class TGuiColorComboBox;

// The drop-down window: a frameless pop-up holding the picker; Escape or the focus leaving hides it.
class TGuiColorPalForm final : public QWidget {
    Q_OBJECT
public:
    explicit TGuiColorPalForm(TGuiColorComboBox& combo);
    TGuiColorPicker& Picker() const { return *picker_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGuiColorComboBox& combo_;
    TGuiColorPicker* picker_;
};

// The combo box of the interface colour: shows the colour and drops the picker.
class TGuiColorComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit TGuiColorComboBox(QWidget* parent = nullptr);
    ~TGuiColorComboBox() override;
    void SetColor(uint32_t rgb);
    uint32_t Color() const;
    TGuiColorPicker& Picker() const { return form_->Picker(); }
    TGuiColorPalForm& DropDown() const { return *form_; }
    std::function<void(uint32_t)> onApply;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TGuiColorPalForm> form_;
};

} // namespace vel
