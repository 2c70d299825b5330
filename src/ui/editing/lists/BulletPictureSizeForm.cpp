/*
 * Lets the user pick a bullet size that follows the paragraph or a fixed one, with a live preview.
 * The controls' signals meet in one handler, which keeps the last readable number and repaints;
 * the repaint uses the same points-to-pixels formula as the search for a picture's natural size.
 * The form only reads the level: the caller writes the size slot after the dialog has ended with
 * OK. Four units meet here: points in the form, half-points in the slot, twips for picture heights
 * and pixels on screen.
 */
#include "ui/editing/lists/BulletPictureSizeForm.h"

#include "containers/pictures/Raster.h"
#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "services/units/ScreenUnits.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QSpacerItem>
#include <algorithm>

namespace vel {

namespace {

constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 2000;

// The pixel height a picture bullet takes as a label of `points`: 85 % of the font's pixel height.
int32_t BulletPixels(int32_t points)
{
    // The conversion starts from half-points, hence the doubling: 12 points are 24 half-points,
    // and 85 % of that is about 20. The minus sign turns the font height, which comes back
    // negative, into a positive pixel count.
    return -HalfPointsToFontHeight(ScalePercent(points * 2, 85));
}

// The picture's natural height when one is recorded, otherwise the height of the shape's
// rectangle.
int32_t PictureHeightTwips(const TShape& shape)
{
    return shape.Props.NaturalHeight > 0 ? shape.Props.NaturalHeight : shape.Rect.Height();
}

// Answers a null image when the shape has no graphic, or when its raster is empty or in another
// pixel format; the preview then stays blank.
QImage PictureImage(const TShape& shape, int side)
{
    if (!shape.Graphic)
        return {};
    // Small bullets are rendered at 16 at least and scaled down by the caller, which keeps more
    // detail than rendering at a few pixels.
    TRaster raster = shape.Graphic->CreateBitmap(std::max(side, 16));
    if (raster.Empty() || raster.Format() != TPixelFormat::Rgb24)
        return {};
    // The QImage only borrows the raster's rows; copy() takes the pixels over before the raster is
    // destroyed at the end of the function.
    return QImage(raster.Row(0), raster.Width(), raster.Height(), int(raster.Stride()), QImage::Format_RGB32)
        .copy();
}

} // namespace

int32_t NaturalBulletPoints(int32_t heightTwips)
{
    const int32_t pixels = TwipsToScreenPixels(heightTwips);
    // Pixel heights are whole numbers, so neighbouring sizes can share one; the search runs
    // upwards and therefore answers the smallest of them.
    for (int32_t s = kMinPoints; s <= kMaxPoints; ++s)
        if (BulletPixels(s) >= pixels)
            return s;
    // Reached when even the largest label is too low. Twenty twips make a point: 36000 gives 1800,
    // while 50000 gives 2500 and is held at 2000.
    return std::clamp(heightTwips / 20, kMinPoints, kMaxPoints);
}

TBulPicSizeForm::TBulPicSizeForm(TListLevel& level, QWidget* parent)
    : TStdDlgForm(parent)
    , level_(level)
{
    setWindowTitle(QStringLiteral("Bullet Picture Size"));
    auto* layout = new QGridLayout(this);
    variableButton = new QRadioButton(
        QStringLiteral("&Variable size (relative to font size of\ncorresponding paragraph end mark)"), this);
    fixedButton = new QRadioButton(QStringLiteral("&Fixed size:"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(variableButton);
    group->addButton(fixedButton);
    sizeEdit = new TUpDownEdit(this);
    sizeEdit->SetSepDigits(0);
    sizeEdit->SetRange(kMinPoints, kMaxPoints);
    sizeEdit->Increment = 1;
    sizeEdit->SetTailString(QStringLiteral(" pt"));
    auto* previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    preview = new QLabel(this);
    preview->setFixedSize(195, 105);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Box);
    preview->setObjectName(QStringLiteral("BulletSizePreview"));
    layout->addWidget(variableButton, 0, 0, 1, 2);
    layout->addWidget(fixedButton, 1, 0);
    layout->addWidget(sizeEdit, 1, 1);
    layout->addWidget(previewLabel, 2, 0, 1, 2);
    layout->addWidget(preview, 3, 0, 1, 2, Qt::AlignHCenter);
    layout->setRowStretch(4, 1);
    // An empty last row keeps the controls above the strip that the dialog's buttons reserve.
    layout->addItem(new QSpacerItem(0, DlgButtons().ReservedHeight()), 5, 0);

    // A fixed size shows its points; a variable one the size at which the picture shows at its own
    // height, as a start for a fixed size.
    const int32_t slot = level.CharFormat[csSize];
    const TShape* picture = ShapeOfHandle(level.PictureBullet);
    // An unset, zero or negative slot counts as variable. A fixed slot is in half-points, so 48
    // shows as 24 points.
    if (slot != kUnset32 && slot > 0) {
        points_ = std::clamp(slot / 2, kMinPoints, kMaxPoints);
        fixedButton->setChecked(true);
    } else {
        points_ = picture ? NaturalBulletPoints(PictureHeightTwips(*picture)) : 12;
        variableButton->setChecked(true);
    }
    sizeEdit->SetValue(points_);
    sizeEdit->setEnabled(fixedButton->isChecked());

    connect(variableButton, &QRadioButton::toggled, this, [this] { ControlChange(variableButton); });
    connect(fixedButton, &QRadioButton::toggled, this, [this] { ControlChange(fixedButton); });
    connect(sizeEdit, &TValEdit::ValChanged, this, [this] { ControlChange(sizeEdit); });
    // The edit reports through two signals that lead to the same handler; a second call for one
    // change only repaints the same state.
    connect(sizeEdit, &QLineEdit::textEdited, this, [this] { ControlChange(sizeEdit); });
    resize(214, 279);
    // ControlChange ignores calls until this is set, so the first preview is painted by hand once
    // all the controls have their start values.
    ready_ = true;
    RepaintPreview();
    (fixedButton->isChecked() ? static_cast<QWidget*>(sizeEdit) : variableButton)->setFocus();
}

int32_t TBulPicSizeForm::SizeSlot() const
{
    // A fixed 12 points answers 24. The number in points_ outlives a switch to variable, so
    // switching back restores it.
    return variableButton->isChecked() ? kUnset32 : points_ * 2;
}

void TBulPicSizeForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    sizeEdit->setEnabled(!variableButton->isChecked());
    if (sender == sizeEdit) {
        int value = 0;
        // Text that is not a number leaves points_ at the last readable value, and the preview
        // stays at that size.
        if (sizeEdit->TryGetValue(value))
            points_ = value;
    }
    RepaintPreview();
}

void TBulPicSizeForm::RepaintPreview()
{
    // The label measures 195 by 105, so the pixmap is 193 by 103 and fits inside the box frame.
    const QSize box = preview->size() - QSize(2, 2);
    QPixmap pixmap(box);
    pixmap.fill(QApplication::palette().color(QPalette::Base));
    const TShape* picture = ShapeOfHandle(level_.PictureBullet);
    if (picture) {
        // While the size is variable the picture shows at its own height, as a 12-point paragraph
        // end mark with the natural size would show it.
        const int32_t points
            = variableButton->isChecked() ? NaturalBulletPoints(PictureHeightTwips(*picture)) : points_;
        // Sizes whose label would be higher than the box are all drawn at the box's height, so the
        // preview no longer grows beyond that point.
        const int height = std::clamp(int(BulletPixels(points)), 1, box.height());
        const QImage image = PictureImage(*picture, height);
        if (!image.isNull()) {
            const QImage scaled = image.scaledToHeight(height, Qt::SmoothTransformation);
            QPainter painter(&pixmap);
            // Scaling to a height can make a broad picture wider than the box; it is then fitted
            // by its width and ends up lower than the height computed above.
            const QImage shown = scaled.width() > box.width()
                ? scaled.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : scaled;
            painter.drawImage((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2, shown);
        }
    }
    preview->setPixmap(pixmap);
}

void TBulPicSizeForm::DlgButtonClick(QObject* sender)
{
    auto* button = dynamic_cast<TDlgButton*>(sender);
    // A sender that is not a dialog button counts as OK and skips the size check below.
    if (!button) {
        SetModalResult(1);
        return;
    }
    // A fixed size must be a size; the box is not asked while the size is variable.
    if (button->Kind() == dbkOK && fixedButton->isChecked()) {
        if (!sizeEdit->Validate()) {
            // A result of 0 takes the OK back, so a size that fails validation does not reach the
            // level.
            SetModalResult(0);
            return;
        }
        int value = 0;
        if (sizeEdit->TryGetValue(value))
            points_ = value;
    }
}

bool ShowBulletPictureSizeDialog(TAutoList& list, int level, QWidget* parent)
{
    // A single-level list keeps its one format in entry 0, whatever level is asked for; otherwise
    // an out-of-range level is moved to the nearest valid one.
    TListLevel& record
        = list.Levels[size_t(list.IsSingleLevel() ? 0 : std::clamp(level, 0, kListLevelCount - 1))];
    TBulPicSizeForm form(record, parent);
    if (form.exec() != 1)
        return false;
    record.CharFormat[csSize] = form.SizeSlot();
    return true;
}

} // namespace vel
