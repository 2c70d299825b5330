/*
 * Reads, shows and edits the values of number, colour and three-state controls. A typed number
 * goes through Value(), which yields a scaled whole number or nothing, and FormatValue() writes it
 * back; validation and stepping rest on that same parse. In the colour box last_ holds the choice,
 * and the list and the popup grid both take their selection from it: a user's pick goes through
 * Choose(), which emits colorChanged, while SetColor() stays silent. The grid, the list and the
 * customize dialog share one palette in the settings, so the grid needs a Rebuild() after its rows
 * or that palette change.
 */
#include "ui/editing/formatting/FormatControls.h"

#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"
#include "ui/widgets/StdDlgForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vel {

namespace {

// Counts of zero or less give 1, the factor of a whole number; ten decimals would already overflow
// an int.
int PowerOfTen(int decimals)
{
    int factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    return factor;
}

struct TNamedColor {
    const char* name;
    int32_t value;
};
// The sixteen standard colours, 0x00BBGGRR.
constexpr std::array<TNamedColor, 16> kStandardColors = { {
    { "Black", 0x000000 },
    { "Maroon", 0x000080 },
    { "Green", 0x008000 },
    { "Olive", 0x008080 },
    { "Navy", 0x800000 },
    { "Purple", 0x800080 },
    { "Teal", 0x808000 },
    { "Gray", 0x808080 },
    { "Silver", 0xC0C0C0 },
    { "Red", 0x0000FF },
    { "Lime", 0x00FF00 },
    { "Yellow", 0x00FFFF },
    { "Blue", 0xFF0000 },
    { "Fuchsia", 0xFF00FF },
    { "Aqua", 0xFFFF00 },
    { "White", 0xFFFFFF },
} };

// The frame is drawn one pixel short of the 16 by 12 size because a one-pixel pen covers both end
// points: columns 0 to 15 and rows 0 to 11.
QIcon Swatch(QColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

// Red sits in the low byte, so 0x000080 gives red 128 with no green or blue. Bits above the lower
// 24 are ignored.
QColor ToQColor(int32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Alpha is dropped and the result lies between 0 and 0xFFFFFF, so a real colour never equals
// kUnsetColour.
int32_t FromQColor(const QColor& color)
{
    return int32_t(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// --- TDecimalEdit

TDecimalEdit::TDecimalEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

// A maximum below the minimum is raised to it, since std::clamp in SetValue() needs ordered
// bounds. The text already shown is not checked again here.
void TDecimalEdit::SetRange(int min, int max)
{
    Min = min;
    Max = std::max(min, max);
}

std::optional<int> TDecimalEdit::Value() const
{
    QString text = this->text().trimmed();
    // The special word is matched before any number parsing and skips the range check, so it may
    // stand for a value outside Min to Max.
    if (!SpecialText.isEmpty() && text.compare(SpecialText, Qt::CaseInsensitive) == 0)
        return SpecialValue;
    std::optional<TMeasureUnit> typedUnit;
    if (MeasureUnits) {
        // In this mode the names below are the only units cut off; Suffix itself is not looked at,
        // so the suffix that FormatValue() appends has to end in one of them to be read back.
        static const std::array<std::pair<const char*, TMeasureUnit>, 7> kUnitNames = { {
            { "\"", TMeasureUnit::Inch },
            { "in", TMeasureUnit::Inch },
            { "cm", TMeasureUnit::Centimeter },
            { "mm", TMeasureUnit::Millimeter },
            { "pt", TMeasureUnit::Point },
            { "pi", TMeasureUnit::Pica },
            { "p", TMeasureUnit::Pica },
        } };
        for (const auto& [name, unit] : kUnitNames)
            if (text.endsWith(QLatin1String(name), Qt::CaseInsensitive)) {
                typedUnit = unit;
                text.chop(int(std::strlen(name)));
                break;
            }
    } else if (!Suffix.isEmpty() && text.endsWith(Suffix.trimmed())) {
        text.chop(Suffix.trimmed().size());
    }
    // Comma and point both serve as the decimal sign, so "1,5" reads as 1.5. The trim also drops a
    // space left between the number and its unit.
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // Scales to whole smallest steps and rounds halves away from zero: with one decimal "10.5"
    // becomes 105 and "0.25" becomes 3.
    long scaled = std::lround(number * PowerOfTen(Decimals));
    // A length in another unit goes through twips into the current one; with two decimals "1 in"
    // enters here as 100. The size limit comes first because the conversion takes an int32_t.
    if (typedUnit && *typedUnit != CurrentMeasureUnit()) {
        if (std::abs(scaled) > 10000000)
            return std::nullopt;
        scaled = TwipsToUnits(UnitsToTwips(int32_t(scaled), *typedUnit));
    }
    // Checked after the conversion because Min and Max are in the current unit. Too large, too
    // small and unreadable all come back as the same empty result.
    if (scaled < Min || scaled > Max)
        return std::nullopt;
    return int(scaled);
}

// The decimals are written even when they are zero: with one decimal 105 gives "10.5" and 100
// gives "10.0", each followed by the suffix.
QString TDecimalEdit::FormatValue(int value) const
{
    if (!SpecialText.isEmpty() && value == SpecialValue)
        return SpecialText;
    const QString number = QString::number(double(value) / PowerOfTen(Decimals), 'f', Decimals);
    return number + Suffix;
}

// Clamps before formatting, so the special word appears only if SpecialValue itself lies within
// Min to Max. As setText() does not emit textEdited, setting a value from code does not look like
// typing.
void TDecimalEdit::SetValue(int value)
{
    setText(FormatValue(std::clamp(value, Min, Max)));
}

QString TDecimalEdit::RangeMessage() const
{
    return QStringLiteral("Please enter a value between %1 and %2.").arg(FormatValue(Min), FormatValue(Max));
}

// Blank passes as "not set", though Value() is empty for it as for bad text; a caller that must
// tell them apart asks IsBlank(). On failure the text is kept and selected for retyping.
bool TDecimalEdit::ValidateOrBlank()
{
    if (IsBlank() || IsValid())
        return true;
    ShowWarningBox(RangeMessage().toStdString());
    setFocus();
    selectAll();
    return false;
}

// Increment counts smallest steps: with one decimal and an increment of 5, "10.5" steps up to
// "11.0". Without a readable value, up starts at Min and down at Max; SetValue() stops the step at
// either end.
void TDecimalEdit::Step(int direction)
{
    const std::optional<int> value = Value();
    SetValue(value ? *value + direction * Increment : (direction > 0 ? Min : Max));
    selectAll();
    // Emitted by hand because setText() does not do it, so listeners treat a step like typed text.
    Q_EMIT textEdited(text());
}

void TDecimalEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDecimalEdit::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() != 0)
        Step(event->angleDelta().y() > 0 ? 1 : -1);
    // Accepted even without a step, so the wheel does not also scroll a parent of the edit.
    event->accept();
}

// --- the user's palette

std::vector<uint32_t>& UserColorPalette()
{
    // This is the settings' own vector, not a copy: a change through the reference takes effect at
    // once, and adding to it may invalidate iterators held elsewhere.
    return GetConfigMan().colorScheme.palette;
}

namespace {

// A colour without a standard name is written red first, the reverse of the stored order: 0x0080FF
// becomes "#FF8000".
QString ColorName(int32_t value)
{
    for (const TNamedColor& color : kStandardColors)
        if (color.value == value)
            return QString::fromUtf8(color.name);
    return ToQColor(value).name(QColor::HexRgb).toUpper();
}

constexpr int kSwatch = 21;
constexpr int kGridMargin = 7;

} // namespace

// --- TColorPal

TColorPal::TColorPal(QWidget* parent)
    : QWidget(parent)
{
    moreButton = new QPushButton(QStringLiteral("More Colors..."), this);
    customizeButton = new QPushButton(QStringLiteral("Customize..."), this);
    addButton = new QToolButton(this);
    addButton->setText(QStringLiteral("\u25B2"));
    addButton->setToolTip(
        QStringLiteral("Permanently add the custom color to the color palette for later use"));
    // The callback is looked up at the click, so the owner can set it after construction or leave
    // it empty.
    connect(moreButton, &QPushButton::clicked, this, [this] {
        if (onMoreColors)
            onMoreColors();
    });
    connect(customizeButton, &QPushButton::clicked, this, [this] {
        if (ShowCustomizeColorsDialog(this))
            Rebuild();
    });
    connect(addButton, &QToolButton::clicked, this, [this] {
        // Once the colour is in the palette, Rebuild() finds it listed, clears custom_ and hides
        // this button, so a second click cannot add it twice.
        if (custom_ != kUnsetColour)
            UserColorPalette().push_back(uint32_t(custom_));
        Rebuild();
    });
}

// Lays out cells_ afresh from specialRows, selected and the palette. Painting and hit-testing use
// only these stored cells, so a change to the rows or the palette shows up after the next call.
void TColorPal::Rebuild()
{
    cells_.clear();
    const std::vector<uint32_t>& palette = UserColorPalette();
    const int c = kSwatch;
    const int specials = int(specialRows.size());
    // No selection counts as listed, which keeps the custom swatch away when there is nothing to
    // show in it.
    bool listed = selected == kUnsetColour;
    for (const TSpecialRow& row : specialRows)
        listed = listed || row.value == selected;
    for (const uint32_t colour : palette)
        listed = listed || int32_t(colour) == selected;
    custom_ = listed ? kUnsetColour : selected;
    const int k = custom_ == kUnsetColour ? 0 : 1;
    // Rounds up to whole rows of eight: 17 colours take 3 rows.
    const int rows = (int(palette.size()) + 7) / 8;
    for (int i = 0; i < specials; ++i)
        cells_.push_back(
            { QRect(kGridMargin, kGridMargin + i * (c + 4), 8 * c, c + 4), specialRows[size_t(i)].value, i });
    const int top = kGridMargin + specials * (c + 4);
    for (size_t i = 0; i < palette.size(); ++i)
        cells_.push_back(
            { QRect(kGridMargin + int(i % 8) * c, top + int(i / 8) * c, c, c), int32_t(palette[i]), -1 });
    const int width = 8 * c + 14;
    // With one special row, 16 colours and no custom swatch this is 25 + 0 + 63 + 18 = 106. The
    // buttons then start at 106 - 7 - 25 = 74, just where the swatches end (7 + 25 + 42).
    const int height = specials * (c + 4) + k * (2 * c / 3) + c * (rows + k + 1) + 18;
    if (k) {
        const int y = top + rows * c + c / 2;
        const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("Custom color:"));
        // Rounds the space after the label up to a multiple of the swatch size: a label 70 wide
        // gives 91, so the swatch starts at 105.
        const int x = (kGridMargin + labelWidth + 14 + c - 1) / c * c;
        cells_.push_back({ QRect(x, y, c, c), custom_, -1 });
        customLabel_ = QRect(14, y, labelWidth + 4, c);
        addButton->setGeometry(x + 2 * c, y, c, c);
    }
    addButton->setVisible(k != 0);
    const int buttonWidth = (width - 14) / 2;
    moreButton->setGeometry(kGridMargin, height - kGridMargin - (c + 4), buttonWidth, c + 4);
    customizeButton->setGeometry(
        kGridMargin + buttonWidth, height - kGridMargin - (c + 4), buttonWidth, c + 4);
    // The fixed size is what lets the popup around the grid shrink or grow to fit it.
    setFixedSize(width, height);
    update();
}

// Tests the full cells rather than the smaller painted squares, so neighbouring swatches leave no
// dead gap between them.
int32_t TColorPal::ValueAt(QPoint at) const
{
    for (const TCell& cell : cells_)
        if (cell.rect.contains(at))
            return cell.value;
    return kUnsetColour;
}

void TColorPal::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (const TCell& cell : cells_) {
        // Compared by value, so a colour that stands twice in the palette is marked in both
        // places.
        const bool pressed = cell.value == selected;
        if (cell.special >= 0) {
            // The cell keeps an index, not a copy of the row, so specialRows must not get shorter
            // between Rebuild() and painting.
            const TSpecialRow& row = specialRows[size_t(cell.special)];
            painter.setPen(pressed ? palette().color(QPalette::Highlight) : QColor(Qt::gray));
            painter.drawRect(cell.rect.adjusted(0, 0, -1, -1));
            if (row.swatch.isValid())
                painter.fillRect(
                    QRect(cell.rect.left() + 4, cell.rect.top() + 4, kSwatch - 4, kSwatch - 4), row.swatch);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(cell.rect.adjusted(kSwatch, 0, 0, 0), Qt::AlignCenter, row.caption);
            continue;
        }
        painter.fillRect(cell.rect.adjusted(3, 3, -3, -3), ToQColor(cell.value));
        painter.setPen(pressed ? palette().color(QPalette::Highlight) : QColor(Qt::gray));
        // In a cell 21 wide the fill covers pixels 3 to 17 and the plain frame 2 to 18; the frame
        // of the selected colour runs along the cell's edge, 0 to 20.
        painter.drawRect(
            cell.rect.adjusted(pressed ? 0 : 2, pressed ? 0 : 2, pressed ? -1 : -3, pressed ? -1 : -3));
    }
    if (custom_ != kUnsetColour) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(customLabel_, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Custom color:"));
    }
}

void TColorPal::mouseReleaseEvent(QMouseEvent* event)
{
    const int32_t value = ValueAt(event->position().toPoint());
    // kUnsetColour means a miss here, so a special row with that value could not be picked.
    if (value == kUnsetColour)
        return;
    selected = value;
    update();
    if (onChange)
        onChange(value);
}

// --- More Colors

std::optional<QColor> ChooseMoreColor(QColor current, QWidget* parent)
{
    QColorDialog dialog(current, parent);
    dialog.setWindowTitle(QStringLiteral("Colors"));
    // The dialog's custom colours are the program's and come back after the next start.
    TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        // Each slot takes four bytes: red, green, blue and a mark. A mark of 0xFF leaves the
        // dialog's own colour in that slot.
        const uint8_t* bytes = scheme.custCols.data() + 4 * i;
        if (bytes[3] != 0xFF)
            QColorDialog::setCustomColor(i, QColor(bytes[0], bytes[1], bytes[2]));
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Runs before the result is looked at, so custom colours defined in the dialog are kept even
    // when it is cancelled. White is passed over because Qt fills its unused slots with it.
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        const QColor custom = QColorDialog::customColor(i);
        uint8_t* bytes = scheme.custCols.data() + 4 * i;
        if (custom.isValid() && custom != QColor(Qt::white)) {
            bytes[0] = uint8_t(custom.red());
            bytes[1] = uint8_t(custom.green());
            bytes[2] = uint8_t(custom.blue());
            bytes[3] = 0;
        }
    }
    if (!ok || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

// --- TColorComboBox

TColorComboBox::TColorComboBox(QWidget* parent)
    : QComboBox(parent)
    , last_(kUnset32)
{
    setMaxVisibleItems(24);
    chooseColor = [this](QColor current) { return ChooseMoreColor(current, this); };
    // Made without a parent; adding it to the popup's layout hands it to popup_, which this box
    // owns.
    grid_ = new TColorPal;
    popup_ = new QWidget(this, Qt::Popup);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    grid_->onChange = [this](int32_t value) {
        popup_->hide();
        Choose(value);
    };
    // The popup is closed first, since it would otherwise still hold mouse and keyboard when the
    // modal colour dialog opens.
    grid_->onMoreColors = [this] {
        popup_->hide();
        MoreColors();
    };
    Refill();
    connect(this, qOverload<int>(&QComboBox::activated), this, &TColorComboBox::OnActivated);
}

// Fills the list in order: special entries, palette colours, the current colour if it is not there
// yet, "More Colors...". Signals are blocked because clearing and reselecting would look like a
// change of selection.
void TColorComboBox::Refill()
{
    QSignalBlocker block(this);
    clear();
    for (const TColorPal::TSpecialRow& row : specials_) {
        if (row.swatch.isValid())
            addItem(Swatch(row.swatch), row.caption, row.value);
        else
            addItem(row.caption, row.value);
    }
    for (const uint32_t colour : UserColorPalette())
        if (IndexOf(int32_t(colour)) < 0)
            addItem(Swatch(ToQColor(int32_t(colour))), ColorName(int32_t(colour)), int32_t(colour));
    if (last_ != kUnset32 && IndexOf(last_) < 0)
        addItem(Swatch(ToQColor(last_)), ColorName(last_), last_);
    // This entry carries no data. Its index has to be stored before the selection below, because
    // IndexOf() skips the row moreIndex_ names.
    addItem(QStringLiteral("More Colors..."));
    moreIndex_ = count() - 1;
    setCurrentIndex(last_ == kUnset32 ? -1 : IndexOf(last_));
}

// A value that already has a row is updated in place; a new one goes to the front, ahead of the
// other special entries. The grid receives the rows at the next showPopup().
void TColorComboBox::SetAutoEntry(const QString& text, int32_t value, QColor swatch)
{
    for (TColorPal::TSpecialRow& row : specials_)
        if (row.value == value) {
            row.caption = text;
            row.swatch = swatch;
            const int at = IndexOf(value);
            if (at >= 0)
                setItemIcon(at, Swatch(swatch));
            return;
        }
    specials_.insert(specials_.begin(), { text, value, swatch });
    Refill();
}

void TColorComboBox::AddSpecialEntry(const QString& text, int32_t value)
{
    specials_.push_back({ text, value, QColor() });
    Refill();
}

int TColorComboBox::IndexOf(int32_t value) const
{
    // The isValid() test matters because toInt() on missing data gives 0, which is black: an entry
    // without data would pass for it.
    for (int i = 0; i < count(); ++i)
        if (i != moreIndex_ && itemData(i).isValid() && itemData(i).toInt() == value)
            return i;
    return -1;
}

void TColorComboBox::SetColor(int32_t value)
{
    // Stored before the lookup because Refill() adds and selects whatever last_ holds.
    last_ = value;
    if (value != kUnset32 && IndexOf(value) < 0) {
        Refill();
        return;
    }
    QSignalBlocker block(this);
    setCurrentIndex(value == kUnset32 ? -1 : IndexOf(value));
}

int32_t TColorComboBox::Color() const
{
    // Answers from last_ rather than the current row, which may briefly stand on "More Colors...".
    return last_;
}

void TColorComboBox::Choose(int32_t value)
{
    SetColor(value);
    Q_EMIT colorChanged();
}

void TColorComboBox::MoreColors()
{
    TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    // The automatic and "any" values are not real colours, so the chooser opens on the colour last
    // picked through it.
    const QColor current = last_ == kUnset32 || last_ == kAutoColor || last_ == kAnyColor
        ? ToQColor(scheme.moreCols)
        : ToQColor(last_);
    const std::optional<QColor> chosen = chooseColor ? chooseColor(current) : std::nullopt;
    if (!chosen) {
        // Activating "More Colors..." has moved the field to that entry; on cancel this puts the
        // earlier colour back without a signal.
        SetColor(last_);
        return;
    }
    scheme.moreCols = FromQColor(*chosen);
    Choose(FromQColor(*chosen));
}

void TColorComboBox::OnActivated(int index)
{
    if (index == moreIndex_) {
        MoreColors();
        return;
    }
    if (index >= 0)
        Choose(itemData(index).toInt());
}

// Replaces the combo's own list with the grid. The state is copied in before Rebuild(), and
// adjustSize() follows it because the grid's size is settled there.
void TColorComboBox::showPopup()
{
    grid_->specialRows = specials_;
    grid_->selected = last_;
    grid_->Rebuild();
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
}

void TColorComboBox::hidePopup()
{
    popup_->hide();
    QComboBox::hidePopup();
}

// --- Customize Colors

bool ShowCustomizeColorsDialog(QWidget* parent)
{
    // All edits happen in the list, with each colour kept in its item's Qt::UserRole; the palette
    // is written only after OK.
    TStdDlgForm form(parent);
    form.setWindowTitle(QStringLiteral("Customize Colors"));
    auto* layout = new QGridLayout(&form);
    auto* list = new QListWidget(&form);
    list->setObjectName(QStringLiteral("LstBx"));
    auto* label = new QLabel(QStringLiteral("&Colors:"), &form);
    label->setBuddy(list);
    auto add = [list](int32_t colour) {
        auto* item = new QListWidgetItem(Swatch(ToQColor(colour)), ColorName(colour), list);
        item->setData(Qt::UserRole, colour);
    };
    for (const uint32_t colour : UserColorPalette())
        add(int32_t(colour));
    list->setCurrentRow(list->count() - 1);
    layout->addWidget(label, 0, 0);
    layout->addWidget(list, 1, 0, 7, 1);
    const std::array<const char*, 6> captions
        = { "&New...", "C&hange...", "&Delete", "\u25B2", "\u25BC", "&Restore Default" };
    std::array<QPushButton*, 6> buttons {};
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), &form);
        layout->addWidget(buttons[i], int(i) + 1, 1);
    }
    // The list and buttons end at row 7; row 8 is kept free for the form's own buttons.
    layout->setRowMinimumHeight(8, form.DlgButtons().ReservedHeight());
    auto refresh = [list, buttons] {
        const int row = list->currentRow();
        buttons[1]->setEnabled(list->count() > 0);
        buttons[2]->setEnabled(list->count() > 0);
        buttons[3]->setEnabled(row > 0);
        buttons[4]->setEnabled(row >= 0 && row < list->count() - 1);
    };
    auto choose = [&form](QColor start) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(start, &form, QStringLiteral("Colors"));
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    QObject::connect(list, &QListWidget::currentRowChanged, &form, refresh);
    QObject::connect(buttons[0], &QPushButton::clicked, &form, [&] {
        const auto chosen = choose(Qt::black);
        if (!chosen)
            return;
        const int32_t colour = FromQColor(*chosen);
        // A colour already in the list is selected instead of being added a second time.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == colour) {
                list->setCurrentRow(i);
                return;
            }
        add(colour);
        list->setCurrentRow(list->count() - 1);
    });
    auto change = [&] {
        QListWidgetItem* item = list->currentItem();
        if (!item)
            return;
        const auto chosen = choose(ToQColor(item->data(Qt::UserRole).toInt()));
        if (!chosen)
            return;
        item->setData(Qt::UserRole, FromQColor(*chosen));
        item->setIcon(Swatch(*chosen));
    };
    QObject::connect(buttons[1], &QPushButton::clicked, &form, change);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &form, change);
    QObject::connect(buttons[2], &QPushButton::clicked, &form, [&] {
        const int row = list->currentRow();
        if (row < 0)
            return;
        // takeItem() gives up ownership, so the item has to be deleted here.
        delete list->takeItem(row);
        list->setCurrentRow(list->count() == 0 ? -1 : std::min(row, list->count() - 1));
        // The row number can stay the same while the count drops: deleting row 1 of three leaves
        // row 1 as the last of two, and the down button must go off.
        refresh();
    });
    auto move = [&](int step) {
        const int row = list->currentRow();
        const int to = row + step;
        if (row < 0 || to < 0 || to >= list->count())
            return;
        // Taking the item out first makes the target index right in both directions: moving B down
        // in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
        QListWidgetItem* item = list->takeItem(row);
        list->insertItem(to, item);
        list->setCurrentRow(to);
    };
    QObject::connect(buttons[3], &QPushButton::clicked, &form, [&] { move(-1); });
    QObject::connect(buttons[4], &QPushButton::clicked, &form, [&] { move(1); });
    QObject::connect(buttons[5], &QPushButton::clicked, &form, [&] {
        list->clear();
        for (const uint32_t colour : DefaultColorPalette())
            add(int32_t(colour));
        list->setCurrentRow(0);
    });
    refresh();
    if (form.exec() != 1)
        return false;
    std::vector<uint32_t> colours;
    for (int i = 0; i < list->count(); ++i)
        colours.push_back(uint32_t(list->item(i)->data(Qt::UserRole).toInt()));
    // Replaces the whole palette in the list's order. OK returns true even if nothing was edited.
    UserColorPalette() = std::move(colours);
    return true;
}

// --- check boxes and the "&Clear" menu

int32_t CheckValue(const QCheckBox& box)
{
    switch (box.checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return kUnset32;
    default:
        return 0;
    }
}

// onValue is for settings whose "on" is not 1; a value that is neither it nor kUnset32 shows as
// unchecked. CheckValue() still reports 1 for a checked box, so the caller maps it back.
void SetCheckValue(QCheckBox& box, int32_t value, int32_t onValue)
{
    QSignalBlocker block(&box);
    if (value == kUnset32)
        box.setCheckState(Qt::PartiallyChecked);
    else
        box.setCheckState(value == onValue ? Qt::Checked : Qt::Unchecked);
}

void AttachClearMenu(QWidget& control, const std::function<void(QWidget&)>& clear)
{
    // This takes the place of the control's standard context menu, such as the copy and paste menu
    // of a line edit.
    control.setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget* target = &control;
    QObject::connect(
        &control, &QWidget::customContextMenuRequested, &control, [target, clear](const QPoint& at) {
            QMenu menu(target);
            QAction* action = menu.addAction(QStringLiteral("&Clear"));
            // exec() returns null when the menu is dismissed, so clear runs only for the chosen
            // action.
            if (menu.exec(target->mapToGlobal(at)) == action)
                clear(*target);
        });
}

} // namespace vel
