/*
 * Edits a TCaretRecord in a dialog and converts that record to and from the cursor fields of the
 * edit options. The form's own copy, options_, holds the state and the widgets mirror it: a
 * changed widget runs Rebuild, which reads the widgets into options_ and then calls Fill, and Fill
 * writes options_ back to the widgets. Colours have no widget to be read from, so SetColor changes
 * options_ directly before it calls Fill. While Fill is setting widgets, filling_ makes Rebuild
 * return at once, which breaks the circle.
 */
#include "ui/services/settings/CaretOptForm.h"

#include "services/settings/SettingsRecords.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vel {

namespace {

constexpr int kMaxThickness = 20;
constexpr int32_t kWhite = 0xFFFFFF;

// The index of an entry equals the thickness it stands for, with "Auto" at 0, so Rebuild and Fill
// exchange currentIndex with the record without a table. An entry inserted elsewhere would shift
// the stored values.
QComboBox* NewThicknessBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("Auto"));
    for (int i = 1; i <= kMaxThickness; ++i)
        box->addItem(QString::number(i));
    return box;
}

// Red sits in the lowest byte and blue in the third: 0xFF gives pure red and 0xFF00 pure green.
// The colour button's handler packs its result in the same order.
QColor CaretOptFormToQColor(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// The four bytes of caretFlags are told apart by position only; SetCaretOptions must write them in
// the order read here.
TCaretRecord CaretOptionsOf(const TEditOptions& edit)
{
    TCaretRecord o;
    o.flags = edit.caretFlags[0];
    o.thickness = edit.caretFlags[1];
    o.overwriteThickness = edit.caretFlags[2];
    o.indicatorSize = edit.caretFlags[3];
    o.color = edit.caretCol;
    o.overwriteColor = edit.caretOvrCol;
    o.indicatorColor = edit.caretIndCol;
    return o;
}

void SetCaretOptions(TEditOptions& edit, const TCaretRecord& o)
{
    edit.caretFlags = { o.flags, o.thickness, o.overwriteThickness, o.indicatorSize };
    edit.caretCol = o.color;
    edit.caretOvrCol = o.overwriteColor;
    edit.caretIndCol = o.indicatorColor;
}

TCaretOptForm2::TCaretOptForm2(const TCaretRecord& options, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
{
    setObjectName(QStringLiteral("CaretOptForm2"));
    setWindowTitle(QStringLiteral("Text Cursor Options"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    const char* colorNames[3] = { "&Color:", "C&olor:", "Colo&r:" };
    for (int i = 0; i < 3; ++i) {
        colors_[size_t(i)] = new QPushButton(QStringLiteral("..."), this);
        // The colour is looked up at the click, not when the handler is connected, so the colour
        // dialog opens on the latest choice. A cancelled colour dialog returns an invalid colour,
        // and nothing changes.
        connect(colors_[size_t(i)], &QPushButton::clicked, this, [this, i] {
            const int32_t current = i == 0 ? options_.color
                : i == 1                   ? options_.overwriteColor
                                           : options_.indicatorColor;
            const QColor c = QColorDialog::getColor(CaretOptFormToQColor(current), this);
            if (c.isValid())
                SetColor(i, c.red() | (c.green() << 8) | (c.blue() << 16));
        });
    }
    auto* standard = new QGroupBox(QStringLiteral("Standard text cursor"), this);
    auto* standardForm = new QFormLayout(standard);
    thickness_ = NewThicknessBox(standard);
    standardForm->addRow(QStringLiteral("&Thickness:"), thickness_);
    standardForm->addRow(QString::fromUtf8(colorNames[0]), colors_[0]);
    auto* overwrite = new QGroupBox(QStringLiteral("'Overwrite' text cursor"), this);
    auto* overwriteForm = new QFormLayout(overwrite);
    overwriteThickness_ = NewThicknessBox(overwrite);
    overwriteForm->addRow(QStringLiteral("T&hickness:"), overwriteThickness_);
    overwriteForm->addRow(QString::fromUtf8(colorNames[1]), colors_[1]);
    auto* indicatorGroup = new QGroupBox(this);
    auto* indicatorLayout = new QFormLayout(indicatorGroup);
    indicator_ = new QCheckBox(QStringLiteral("Text cursor &indicator"), indicatorGroup);
    triangle_ = new QRadioButton(QStringLiteral("trian&gle"), indicatorGroup);
    circle_ = new QRadioButton(QStringLiteral("circl&e"), indicatorGroup);
    auto* shapes = new QHBoxLayout;
    shapes->addWidget(triangle_);
    shapes->addWidget(circle_);
    size_ = new QSpinBox(indicatorGroup);
    size_->setRange(1, 9);
    indicatorLayout->addRow(indicator_);
    indicatorLayout->addRow(shapes);
    indicatorLayout->addRow(QStringLiteral("&Size:"), size_);
    indicatorLayout->addRow(QString::fromUtf8(colorNames[2]), colors_[2]);
    big_ = new QCheckBox(
        QStringLiteral("&Briefly show a big cursor pointing to your navigation targets"), this);
    default_ = new QPushButton(QStringLiteral("Restore De&fault"), this);
    layout->addWidget(standard);
    layout->addWidget(overwrite);
    layout->addWidget(indicatorGroup);
    layout->addWidget(big_);
    layout->addWidget(default_, 0, Qt::AlignLeft);
    for (QComboBox* box : { thickness_, overwriteThickness_ })
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    // triangle_ needs no connection: the two radio buttons share a parent and exclude each other,
    // so choosing the triangle switches circle_ off and that emits toggled.
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(indicator_),
             static_cast<QAbstractButton*>(circle_), static_cast<QAbstractButton*>(big_) })
        connect(button, &QAbstractButton::toggled, this, [this] { Rebuild(); });
    connect(size_, &QSpinBox::valueChanged, this, [this] { Rebuild(); });
    connect(default_, &QPushButton::clicked, this, [this] {
        options_ = TCaretRecord {};
        Fill();
    });
    // Has to come last, since Fill touches every widget created above.
    Fill();
}

// Maps 0xFFFFFF to 0 before storing. Rebuild never writes colours, so the new value survives later
// edits of the other widgets.
void TCaretOptForm2::SetColor(int which, int32_t color)
{
    // White on a white page would hide the cursor: it stands for the automatic colour.
    if (color == kWhite)
        color = 0;
    (which == 0 ? options_.color : which == 1 ? options_.overwriteColor : options_.indicatorColor) = color;
    Fill();
}

void TCaretOptForm2::Rebuild()
{
    if (filling_)
        return;
    options_.thickness = uint8_t(thickness_->currentIndex());
    options_.overwriteThickness = uint8_t(overwriteThickness_->currentIndex());
    // Clears just the three bits that have widgets here and keeps the others as they came. With
    // the indicator and the big cursor checked and the triangle chosen, 2 becomes 0 and then 1 | 2
    // = 3.
    uint8_t flags = options_.flags & ~(kCaretIndicator | kCaretBigAtTargets | kCaretCircle);
    if (indicator_->isChecked())
        flags |= kCaretIndicator;
    if (big_->isChecked())
        flags |= kCaretBigAtTargets;
    if (circle_->isChecked())
        flags |= kCaretCircle;
    options_.flags = flags;
    options_.indicatorSize = uint8_t(size_->value());
    // Brings the enabled states and the "Restore Default" button in line with the new values.
    Fill();
}

void TCaretOptForm2::Fill()
{
    // The setters below emit the signals connected to Rebuild. Without this flag, the first one
    // would copy half-filled widgets over options_.
    filling_ = true;
    // An out-of-range thickness is limited for display only: 25 shows as 20, and options_ keeps 25
    // until an edit makes Rebuild store 20.
    thickness_->setCurrentIndex(std::min<int>(options_.thickness, kMaxThickness));
    overwriteThickness_->setCurrentIndex(std::min<int>(options_.overwriteThickness, kMaxThickness));
    const bool on = options_.flags & kCaretIndicator;
    indicator_->setChecked(on);
    (options_.flags & kCaretCircle ? circle_ : triangle_)->setChecked(true);
    size_->setValue(std::clamp<int>(options_.indicatorSize, 1, 9));
    // Without the indicator its settings are greyed out, but their values stay and return when it
    // is switched on again.
    for (QWidget* w : { static_cast<QWidget*>(triangle_), static_cast<QWidget*>(circle_),
             static_cast<QWidget*>(size_), static_cast<QWidget*>(colors_[2]) })
        w->setEnabled(on);
    big_->setChecked(options_.flags & kCaretBigAtTargets);
    const int32_t shown[3] = { options_.color, options_.overwriteColor, options_.indicatorColor };
    for (int i = 0; i < 3; ++i) {
        QPixmap swatch(28, 12);
        // Only the standard cursor shows 0 as "Automatic"; for the other two buttons 0 is drawn as
        // a plain black swatch.
        swatch.fill(i == 0 && shown[i] == 0 ? QColor(Qt::black) : CaretOptFormToQColor(shown[i]));
        colors_[size_t(i)]->setIcon(QIcon(swatch));
        colors_[size_t(i)]->setText(i == 0 && shown[i] == 0 ? QStringLiteral("Automatic") : QString());
    }
    // The comparison covers every field of the record, colours included, so the button is enabled
    // as soon as one value differs from the defaults.
    default_->setEnabled(!(options_ == TCaretRecord {}));
    filling_ = false;
}

bool ShowCaretOptionsDialog(TCaretRecord& options, QWidget* parent)
{
    TCaretOptForm2 form(options, parent);
    if (form.exec() != 1)
        return false;
    options = form.Options();
    return true;
}

} // namespace vel
