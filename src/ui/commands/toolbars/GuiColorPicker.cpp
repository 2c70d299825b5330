/*
 * Lets the user choose one colour through swatches, R, G and B sliders or the Light and Dark
 * buttons, and applies it with a short delay. Each of these inputs ends in
 * TGuiColorPicker::Change, which stores the colour, has Sync bring the controls in line and starts
 * a timer; Tick then calls ApplyPending, which refreshes the toolbars and calls onApply. The combo
 * box keeps no colour of its own: it drops the picker in a popup form and reads the colour from
 * it. Hiding the popup or destroying the picker applies a waiting change at once, while SetColor
 * discards it.
 */
#include "ui/commands/toolbars/GuiColorPicker.h"

#include "platform/Clock.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace vel {

namespace {

constexpr int kSize = 232;
constexpr int kMargin = 12;
constexpr int kSwatch = 24;
constexpr int kAreaLeft = 80;
constexpr int kAreaWidth = 140;
constexpr int kColumn = 35;
// A slider applies its colour once it has rested this long (on the monotonic clock: a wall clock
// set back or forward meanwhile neither holds the colour back nor applies it early).
constexpr uint64_t kSettleMs = 200;
constexpr int kTickMs = 10;

int Red(uint32_t c)
{
    return int(c >> 16 & 0xFF);
}
int Green(uint32_t c)
{
    return int(c >> 8 & 0xFF);
}
int Blue(uint32_t c)
{
    return int(c & 0xFF);
}
uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
QColor ToQ(uint32_t c)
{
    return QColor(Red(c), Green(c), Blue(c));
}

} // namespace

const std::array<uint32_t, 14> kGuiColorSwatches = {
    0xFFFFFF, 0xD0D0FF, 0xD0FFD0, 0xFFFFA0, 0xFFD0D0, 0xB0FFFF, 0xC0C0C0, // light row
    0x505050, 0x483048, 0x304830, 0x402020, 0x204020, 0x202040, 0x202020, // dark row
};

// One channel above 80 is enough to make a colour light: 0x505050 (80 each) is dark, 0x510000 is
// not. Sync limits the dark sliders to the same 80.
bool IsDarkColor(uint32_t rgb)
{
    return Red(rgb) <= 80 && Green(rgb) <= 80 && Blue(rgb) <= 80;
}

uint32_t DisplayColor(uint32_t rgb)
{
    if (!IsDarkColor(rgb))
        return rgb;
    // The bars' background lifts a dark colour towards white by its own lightness, as the toolbars
    // paint it.
    const int d = (Red(rgb) + Green(rgb) + Blue(rgb)) * 100 / 765;
    // For 0x202020 the sum is 96, so d is 9600 / 765 = 12 and each channel becomes (32 * 88 + 255
    // * 12) / 100 = 58.
    const auto mix = [d](int c) { return (c * (100 - d) + 255 * d) / 100; };
    return Rgb(mix(Red(rgb)), mix(Green(rgb)), mix(Blue(rgb)));
}

// --- TColPaintBox ---

TColPaintBox::TColPaintBox(TGuiColorPicker& picker, uint32_t color, bool preview, QWidget* parent)
    : QWidget(parent)
    , picker_(picker)
    , color_(color)
    , preview_(preview)
{
    setAttribute(Qt::WA_Hover);
}

void TColPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const uint32_t shown = preview_ ? picker_.Color() : color_;
    p.fillRect(rect(), ToQ(DisplayColor(shown)));
    if (preview_)
        return;
    const QColor red(255, 0, 0);
    if (color_ == picker_.Color()) {
        // A pen of 4 reaches 2 pixels to both sides of its line, which the inset of 2 keeps inside
        // the box.
        p.setPen(QPen(red, 4));
        p.drawRect(rect().adjusted(2, 2, -2, -2));
    } else {
        p.setPen(hot_ ? red : IsDarkColor(color_) ? QColor(96, 96, 96) : QColor(160, 160, 160));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TColPaintBox::enterEvent(QEnterEvent*)
{
    hot_ = true;
    update();
}

void TColPaintBox::leaveEvent(QEvent*)
{
    hot_ = false;
    update();
}

// Acts on the release, so a press can still be taken back by moving off the box before letting go.
void TColPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!preview_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        picker_.Change(this);
}

// --- TGuiColorPicker ---

TGuiColorPicker::TGuiColorPicker(QWidget* parent)
    : QWidget(parent)
{
    // Lengths follow the interface font; the 13-pixel font is the measure they were drawn for.
    const double scale = std::max(1.0, fontMetrics().height() / 13.0);
    const auto s = [scale](int v) { return int(v * scale + 0.5); };
    setFixedSize(s(kSize), s(kSize));

    const int areaLeft = s(kAreaLeft);
    const int areaWidth = s(kAreaWidth);
    // At scale 1 the area is 232 - 48 - 48 = 136 high and starts at 48; the gap is (140 - 105) / 4
    // = 8, which puts the columns at 88, 131 and 174.
    const int areaHeight = s(kSize - 4 * kMargin - 2 * kSwatch);
    const int areaTop = (height() - areaHeight) / 2;
    const int column = s(kColumn);
    const int gap = (areaWidth - 3 * column) / 4;
    static const char* const kLabels[] = { "R", "G", "B" };
    for (int c = 0; c < 3; ++c) {
        const int left = areaLeft + gap + c * (column + gap);
        auto* label = new QLabel(QString::fromLatin1(kLabels[c]), this);
        QFont font = label->font();
        font.setPointSize(10);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(left, areaTop + 5, column, label->sizeHint().height());
        auto* slider = new QSlider(Qt::Vertical, this);
        // Minus the channel, the lowest value on top: up is brighter.
        slider->setInvertedAppearance(true);
        slider->setTickPosition(QSlider::TicksBothSides);
        const int top = label->geometry().bottom() + 1;
        slider->setGeometry(left, top, column, areaTop + areaHeight - 4 - top);
        slider->setProperty("channel", c);
        connect(slider, &QSlider::valueChanged, this, [this, slider] { Change(slider); });
        sliders_[size_t(c)] = slider;
    }
    const int right = areaLeft + areaWidth;
    // At scale 1 the step is 24 + (220 - 12 - 168) / 6 = 30. The swatches are placed from the
    // right, so the last one ends exactly at 220 and what the division drops is left over at the
    // left, where the first starts at 16.
    const int step = s(kSwatch) + (right - s(kMargin) - 7 * s(kSwatch)) / 6;
    for (int i = 0; i < 14; ++i) {
        const int col = i % 7;
        auto* swatch = new TColPaintBox(*this, kGuiColorSwatches[size_t(i)], false, this);
        const int top = i < 7 ? s(kMargin) : height() - s(kMargin) - s(kSwatch);
        swatch->setGeometry(right - (6 - col) * step - s(kSwatch), top, s(kSwatch), s(kSwatch));
        swatches_[size_t(i)] = swatch;
    }
    light_ = new QRadioButton(QStringLiteral("Light"), this);
    dark_ = new QRadioButton(QStringLiteral("Dark"), this);
    light_->move(s(kMargin), s(kSwatch + 3 * kMargin));
    dark_->move(s(kMargin), height() - s(kSwatch + 3 * kMargin) - dark_->sizeHint().height());
    // setChecked does not emit clicked, so Sync can check a button without coming back through
    // Change.
    connect(light_, &QRadioButton::clicked, this, [this] { Change(light_); });
    connect(dark_, &QRadioButton::clicked, this, [this] { Change(dark_); });
    const int previewSize = areaLeft - 2 * s(kMargin);
    preview_ = new TColPaintBox(*this, 0, true, this);
    preview_->setGeometry(s(kMargin), (height() - previewSize) / 2, previewSize, previewSize);

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    Sync();
}

TGuiColorPicker::~TGuiColorPicker()
{
    // A change still waiting is not lost with the window.
    ApplyPending();
}

bool TGuiColorPicker::TimerActive() const
{
    return timer_->isActive();
}

// Takes the colour as already in force: a waiting change is dropped and onApply is not called. The
// top byte is cut off, so that comparisons with the swatches work.
void TGuiColorPicker::SetColor(uint32_t rgb)
{
    color_ = rgb & 0xFFFFFF;
    pending_ = false;
    timer_->stop();
    Sync();
}

// Stores the colour as the last one of its half too, which is what the Light and Dark buttons
// return to. ready_ is false meanwhile, so signals from the controls do not get past the first
// test of Change.
void TGuiColorPicker::Sync()
{
    ready_ = false;
    const bool dark = IsDarkColor(color_);
    if (dark)
        darkColor_ = color_;
    else
        lightColor_ = color_;
    dark_->setChecked(dark);
    light_->setChecked(!dark);
    for (int c = 0; c < 3; ++c) {
        QSlider* slider = sliders_[size_t(c)];
        const QSignalBlocker block(slider);
        // The values are negated channels: 32 to 80 for a dark colour, 160 to 255 for a light one,
        // so a slider cannot carry the colour over to the other half. A channel outside the range
        // leaves the slider at its end while color_ keeps the true value.
        slider->setRange(dark ? -80 : -255, dark ? -32 : -160);
        slider->setTickInterval(dark ? 3 : 6);
        const int channel = c == 0 ? Red(color_) : c == 1 ? Green(color_) : Blue(color_);
        slider->setValue(-channel);
    }
    for (TColPaintBox* swatch : swatches_)
        swatch->update();
    preview_->update();
    ready_ = true;
}

void TGuiColorPicker::Change(QObject* sender)
{
    if (!ready_)
        return;
    uint32_t color = color_;
    // Without a time, Tick applies the change at its next run; only the slider branch sets one and
    // so waits.
    sliderChangedAt_.reset();
    if (sender == light_)
        color = lightColor_;
    else if (sender == dark_)
        color = darkColor_;
    else if (auto* swatch = qobject_cast<TColPaintBox*>(sender))
        color = swatch->Color();
    else if (auto* slider = qobject_cast<QSlider*>(sender)) {
        const int channel = slider->property("channel").toInt();
        const int value = std::clamp(-slider->value(), 0, 255);
        // Channels 0, 1 and 2 sit at bits 16, 8 and 0. With 0xFFFFFF and the green slider at -200,
        // the value is 0xC8 and the colour becomes 0xFFC8FF.
        const int shift = 16 - 8 * channel;
        color = (color & ~(0xFFu << shift)) | uint32_t(value) << shift;
        sliderChangedAt_ = Clock().TickMs();
    }
    if (color == color_)
        return;
    color_ = color;
    Sync();
    pending_ = true;
    // The timer runs only while a change waits to be applied.
    if (!timer_->isActive())
        timer_->start();
}

void TGuiColorPicker::Tick()
{
    if (!pending_) {
        timer_->stop();
        return;
    }
    // Each move sets the time anew: after moves at 1000 and 1150 ms the colour is applied at the
    // first tick from 1350 on.
    if (sliderChangedAt_ && Clock().TickMs() - *sliderChangedAt_ < kSettleMs)
        return;
    ApplyPending();
}

void TGuiColorPicker::ApplyPending()
{
    timer_->stop();
    if (!pending_)
        return;
    // Cleared before the calls below, so that a nested call, such as from a popup hidden by
    // onApply, does not apply the colour twice.
    pending_ = false;
    // Images and bar colours are rebuilt for the new colour.
    if (TToolbarManager* toolbars = GetToolbarManager())
        toolbars->ApplyToolbarSettings();
    if (onApply)
        onApply(color_);
    if (auto* form = qobject_cast<TGuiColorPalForm*>(parentWidget()))
        form->update();
}

void TGuiColorPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && window() != this && window()->inherits("vel::TGuiColorPalForm")) {
        window()->hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- TGuiColorPalForm ---

TGuiColorPalForm::TGuiColorPalForm(TGuiColorComboBox& combo)
    : QWidget(&combo, Qt::Popup | Qt::FramelessWindowHint)
    , combo_(combo)
    , picker_(new TGuiColorPicker(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(picker_->size());
    picker_->onApply = [this](uint32_t color) {
        combo_.update();
        if (combo_.onApply)
            combo_.onApply(color);
    };
}

void TGuiColorPalForm::hideEvent(QHideEvent* event)
{
    // Closing the drop-down applies what the user chose without waiting for the slider to rest.
    picker_->ApplyPending();
    combo_.update();
    QWidget::hideEvent(event);
}

void TGuiColorPalForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- TGuiColorComboBox ---

TGuiColorComboBox::TGuiColorComboBox(QWidget* parent)
    : QComboBox(parent)
{
    addItem(QString());
    // The box shows a swatch, not a text: without a width of its own it would be as narrow as its
    // empty item, a sliver beside its arrow.
    setMinimumContentsLength(10);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    form_ = new TGuiColorPalForm(*this);
    form_->hide();
}

TGuiColorComboBox::~TGuiColorComboBox()
{
    // The drop-down goes first, while the box can still take a change that waits.
    delete form_.data();
}

void TGuiColorComboBox::SetColor(uint32_t rgb)
{
    Picker().SetColor(rgb);
    update();
}

uint32_t TGuiColorComboBox::Color() const
{
    return Picker().Color();
}

void TGuiColorComboBox::showPopup()
{
    // The picker drops instead of a list: under the box, or above it near the work area's bottom.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // With a work area ending at 1039, a box bottom at 900 and a form of 232, 1132 is too low,
        // so the form's lower edge goes to the top of the box.
        if (at.y() + form_->height() > area.bottom())
            at = mapToGlobal(QPoint(0, -form_->height()));
    }
    form_->move(at);
    form_->show();
    form_->raise();
    update();
}

void TGuiColorComboBox::hidePopup()
{
    // Hiding a visible form runs its hideEvent at once, so a waiting change is applied before the
    // box repaints.
    form_->hide();
    update();
}

void TGuiColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws only the frame and the arrow; the field is filled with the swatch
    // afterwards, in the colour DisplayColor gives.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
                            .adjusted(2, 2, -2, -2);
    painter.fillRect(field, ToQ(DisplayColor(Color())));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(field.adjusted(0, 0, -1, -1));
    if (hasFocus() || form_->isVisible()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field.adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace vel
