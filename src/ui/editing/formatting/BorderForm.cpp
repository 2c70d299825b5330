/*
 * Lets the user edit a paragraph's borders and shading on a live preview, and also runs two small
 * prompts, for border spacing and for font scaling. The mouse callbacks of the preview widget feed
 * the hit test, clicks and presets change the form's own border set through one routine, and that
 * routine redraws. Redrawing builds a scratch document from the current set, paints it and
 * refreshes the tooltip and the spacing button. The caller's values are written after OK, so
 * Cancel leaves them as they were.
 */
#include "ui/editing/formatting/BorderForm.h"

#include "document/doc/Doc.h"
#include "document/pages/PageParams.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/formatting/PreviewDocs.h"
#include "platform/Clock.h"
#include "platform/graphics/Bitmap.h"
#include "services/MessageBox.h"
#include "services/units/ScreenUnits.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// In twips, 20 to a point: 5 is 1/4 pt and 120 is 6 pt.
constexpr std::array<int32_t, 9> kWidths = { 5, 10, 15, 20, 30, 45, 60, 90, 120 };
// An index into kWidths, not a width: item 1 is 10 twips, or 1/2 pt. It must follow any change to
// the list.
constexpr int kHalfPointItem = 1;
constexpr int32_t kSingleStyle = 1;
// In pixels. Both the side rectangles and the scratch page's margin come from it, so the hover
// tint falls on the painted borders.
constexpr int kPreviewMargin = 25;
constexpr QSize kPreviewSize { 260, 170 };
// Twips per pixel at the logical 96 pixels per inch the layout measures against.
constexpr int32_t kTwipsPerPixel = 15;
constexpr int kLongClickMs = 1000;
// In these masks bit n stands for side n: bits 0 to 3 are the outer sides and bit 4 is the border
// between paragraphs.
constexpr uint8_t kAllSides = 0x1F;
constexpr uint8_t kOutsideSides = 0x0F;
constexpr uint8_t kBetweenSide = 0x10;

// The style alone marks a side as unspecified; its width and colour then mean nothing and should
// not be read.
bool Unspecified(const TBorderSide& side)
{
    return side.Style == kUnset32;
}

// Leaves Spacing alone, so a side that is cleared and set again keeps its distance from the text.
void ClearSide(TBorderSide& side)
{
    side.Style = kNoBorderStyle;
    side.Width = 0;
    side.Colour = kAutoColor;
}

} // namespace

QString BorderWidthText(int32_t twips)
{
    // Quarter points are multiples of 5 twips; other widths are written as decimals, so 7 twips
    // gives "0.35".
    if (twips % 5 != 0)
        return QString::number(twips / 20.0);
    // 30 twips gives 1 point and 2 quarters, "1 1/2"; 15 gives no whole points and "3/4"; 0 leaves
    // the text empty and ends as "0".
    const int32_t points = twips / 20;
    const int32_t quarters = (twips % 20) / 5;
    QString text = points > 0 ? QString::number(points) : QString();
    if (quarters > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += quarters == 2 ? QStringLiteral("1/2") : QStringLiteral("%1/4").arg(quarters);
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// --- preview widget

TBorderPreview::TBorderPreview(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // highlight a side.
    setMouseTracking(true);
    setFixedSize(kPreviewSize);
}

void TBorderPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn unscaled at the origin, so mouse positions in the widget are also pixel positions in
    // the image.
    painter.drawImage(0, 0, image);
}

void TBorderPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (onMove)
        onMove(event->position().toPoint());
}

void TBorderPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onPress)
        onPress(event->position().toPoint());
}

void TBorderPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it;
    // the position may then lie outside and hit no side.
    if (event->button() == Qt::LeftButton && onClick)
        onClick(event->position().toPoint());
}

// --- the dialog

TBorderForm::TBorderForm(const TBorderSet& set, int32_t shading, bool allowUnset, QWidget* parent)
    : TStdDlgForm(parent)
    , set_(set)
    , allowUnset_(allowUnset)
{
    setWindowTitle(QStringLiteral("Paragraph Borders & Shading"));
    auto* layout = new QGridLayout(this);
    widthBox = new QComboBox(this);
    // The twips travel as item data, which ChosenWidth and the findData lookups rely on.
    for (const int32_t width : kWidths)
        widthBox->addItem(BorderWidthText(width) + QStringLiteral(" pt"), width);
    colorBox = new TColorComboBox(this);
    colorBox->SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    shadingBox = new TColorComboBox(this);
    shadingBox->SetAutoEntry(QStringLiteral("(None)"), kAutoColor, Qt::white);
    // A negative shading means none and is shown as the "(None)" entry; Shading turns that entry
    // back into -1.
    shadingBox->SetColor(shading < 0 ? kAutoColor : shading);
    // The left side stands for the whole set when the starting width and colour are chosen. A
    // width missing from the list, such as 25 twips, falls back to the 1/2 pt item.
    const TBorderSide& left = set_.Sides[bsLeft];
    if (Unspecified(left) || left.Style == kNoBorderStyle) {
        widthBox->setCurrentIndex(kHalfPointItem);
        colorBox->SetColor(kAutoColor);
    } else {
        const int at = widthBox->findData(left.Width);
        widthBox->setCurrentIndex(at >= 0 ? at : kHalfPointItem);
        colorBox->SetColor(left.Colour);
    }
    auto label = [this](const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* left_column = new QVBoxLayout;
    left_column->addWidget(label("Border &width to apply:", widthBox));
    left_column->addWidget(widthBox);
    left_column->addWidget(label("Border &color to apply:", colorBox));
    left_column->addWidget(colorBox);
    left_column->addWidget(label("Sha&ding:", shadingBox));
    left_column->addWidget(shadingBox);
    spacingButton = new QPushButton(QStringLiteral("Border &Spacing..."), this);
    left_column->addWidget(spacingButton);
    left_column->addStretch();
    layout->addLayout(left_column, 0, 0, 2, 1);

    preview = new TBorderPreview(this);
    layout->addWidget(preview, 0, 1);
    auto* presetRow = new QHBoxLayout;
    const std::array<const char*, 4> hints
        = { "Remove all borders", "Set inside borders", "Set outside borders", "Set all borders" };
    const std::array<const char*, 4> glyphs = { "\u2610", "\u253C", "\u25A1", "\u229E" };
    presetRow->addStretch();
    for (size_t i = 0; i < presets.size(); ++i) {
        // Sized by the glyph and the interface font: a fixed square cut the glyph at a larger font.
        presets[i] = new QToolButton(this);
        presets[i]->setText(QString::fromUtf8(glyphs[i]));
        presets[i]->setToolTip(QString::fromUtf8(hints[i]));
        presets[i]->setAccessibleName(QString::fromUtf8(hints[i]));
        const int side = std::max(ScaleByUiFont(25), presets[i]->sizeHint().height());
        presets[i]->setMinimumSize(std::max(side, presets[i]->sizeHint().width()), side);
        presetRow->addWidget(presets[i]);
        presetRow->addStretch();
    }
    layout->addLayout(presetRow, 1, 1);
    // The dialog buttons are not part of this grid, so an empty row keeps their height free.
    layout->setRowMinimumHeight(2, DlgButtons().ReservedHeight());

    // The two masks of each preset together cover all five sides, so a preset leaves no side
    // unspecified.
    connect(presets[0], &QToolButton::clicked, this, [this] { SetSides(kAllSides, 0); });
    connect(presets[1], &QToolButton::clicked, this, [this] { SetSides(kOutsideSides, kBetweenSide); });
    connect(presets[2], &QToolButton::clicked, this, [this] { SetSides(kBetweenSide, kOutsideSides); });
    connect(presets[3], &QToolButton::clicked, this, [this] { SetSides(0, kAllSides); });
    connect(shadingBox, &TColorComboBox::colorChanged, this, [this] { RenderPreview(); });
    connect(spacingButton, &QPushButton::clicked, this, [this] { SpacingClick(); });
    preview->onMove = [this](QPoint at) {
        const uint8_t side = HitTest(at);
        // Redrawing builds and paints a whole document, so it is done when the hovered side
        // changes, not on every mouse move.
        if (side != hovered_) {
            hovered_ = side;
            RenderPreview();
        }
    };
    preview->onPress = [this](QPoint) { pressedAt_ = Clock().TickMs(); };
    preview->onClick = [this](QPoint at) {
        // The side under the release gets the click, not the one under the press.
        hovered_ = HitTest(at);
        // Exactly 1000 ms is still an ordinary click. Without a recorded press the click also
        // counts as ordinary, and the reset below keeps one press from timing two releases.
        const bool longClick = pressedAt_ && Clock().TickMs() - *pressedAt_ > kLongClickMs;
        pressedAt_.reset();
        if (hovered_ != kNoSide)
            SideClick(hovered_, longClick);
    };
    // Comes last because it uses the preview, the shading box and the spacing button, which must
    // exist by now.
    RenderPreview();
}

int32_t TBorderForm::Shading() const
{
    const int32_t colour = shadingBox->Color();
    return colour == kUnset32 || colour == kAutoColor ? -1 : colour;
}

int32_t TBorderForm::ChosenWidth() const
{
    return widthBox->currentData().toInt();
}

void TBorderForm::SetSides(uint8_t clearMask, uint8_t setMask)
{
    for (int n = 4; n >= 0; --n) {
        const uint8_t bit = uint8_t(1u << n);
        TBorderSide& side = set_.Sides[n];
        // The clear mask wins if a side is in both masks; a side in neither stays unchanged.
        if (clearMask & bit) {
            ClearSide(side);
        } else if (setMask & bit) {
            side.Style = kSingleStyle;
            side.Width = ChosenWidth();
            // An unset colour in the box becomes automatic, so a side set here always has a
            // definite colour.
            side.Colour = colorBox->Color() == kUnset32 ? kAutoColor : colorBox->Color();
        }
    }
    RenderPreview();
}

void TBorderForm::SideClick(uint8_t side, bool longClick)
{
    if (side >= 5)
        return;
    const TBorderSide& current = set_.Sides[side];
    // Styles outside 1 to 254 have nothing to pick up, so a long click on them goes on as an
    // ordinary one. If the width is not in the list, the width box keeps its choice and only the
    // colour is taken over.
    if (longClick && current.Style >= 1 && current.Style <= 254) {
        const int at = widthBox->findData(current.Width);
        if (at >= 0)
            widthBox->setCurrentIndex(at);
        colorBox->SetColor(current.Colour);
        return;
    }
    const int32_t colour = colorBox->Color() == kUnset32 ? kAutoColor : colorBox->Color();
    // The colour is normalised just as SetSides does it; otherwise a side just set with an unset
    // box colour would not match, and a second click would not clear it.
    if (current.Style == kSingleStyle && current.Width == ChosenWidth() && current.Colour == colour) {
        SetSides(uint8_t(1u << side), 0);
        return;
    }
    // Setting one side of an unspecified set would leave the others unspecified, and
    // ShowParBorderDialog judges the set by its left side. The first click on an unspecified side
    // therefore sets all five.
    SetSides(0, Unspecified(current) ? kAllSides : uint8_t(1u << side));
}

// Gives a band 10 pixels thick around the border line. With the 260 by 170 preview the box runs
// from 25 to 235 across and 25 to 145 down, so the left band covers x 20 to 29.
QRect TBorderForm::SideRect(uint8_t side) const
{
    const int l = kPreviewMargin;
    const int t = kPreviewMargin;
    const int r = preview->width() - kPreviewMargin;
    const int b = preview->height() - kPreviewMargin;
    switch (side) {
    case bsLeft:
        return QRect(QPoint(l - 5, t), QPoint(l + 4, b));
    case bsTop:
        return QRect(QPoint(l, t - 5), QPoint(r, t + 4));
    case bsRight:
        return QRect(QPoint(r - 5, t), QPoint(r + 4, b));
    case bsBottom:
        return QRect(QPoint(l, b - 5), QPoint(r, b + 4));
    default: {
        // Centres the band between the paragraphs: (25 + 145 - 9) / 2 is 80, so it covers y 80 to
        // 89.
        const int m = (t + b - 9) / 2;
        return QRect(QPoint(l - 1, m), QPoint(r, m + 9));
    }
    }
}

uint8_t TBorderForm::HitTest(QPoint at) const
{
    // The hovered side is tested first, with one pixel added around it, so the highlight does not
    // flicker at its edge or where bands overlap.
    if (hovered_ != kNoSide && SideRect(hovered_).adjusted(-1, -1, 1, 1).contains(at))
        return hovered_;
    // Bands overlap at the corners, and the lowest side number wins: (27, 27) lies in both left
    // and top and gives left, unless top is already hovered.
    for (uint8_t side = 0; side < 5; ++side)
        if (SideRect(side).contains(at))
            return side;
    return kNoSide;
}

void TBorderForm::RenderPreview()
{
    const QSize size = preview->size();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Two sample paragraphs of a scratch document, bordered and shaded as the dialog's set says,
    // painted by the document painter.
    TBorderPreviewRecord record;
    record.Borders = set_;
    record.Shading = Shading();
    record.PageWidth = size.width() * kTwipsPerPixel;
    record.PageHeight = size.height() * kTwipsPerPixel;
    record.Margin = kPreviewMargin * kTwipsPerPixel;
    // Each paragraph fills half the bordered box.
    const int32_t rowPixels = (size.height() - 2 * kPreviewMargin) / 2;
    // With a height of 170, rowPixels is (170 - 50) / 2 = 60, and the row becomes 52 pixels or 780
    // twips.
    record.RowHeight = (rowPixels - 8) * kTwipsPerPixel;
    const auto doc = MakeBorderPreviewDoc(record);
    std::unique_ptr<TBitmap> picture;
    // If painting fails, the image stays white but still gets its tint and frame.
    if (PaintPagePicture(*doc, 0, 100, picture) && picture) {
        // This painter must end with the block, since Qt allows one active painter on an image and
        // another is opened below. The source image borrows the bitmap's memory without copying,
        // so the picture has to outlive the draw.
        QPainter painter(&image);
        const QImage source(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(),
            picture->Height(), picture->Stride(), QImage::Format_RGB32);
        painter.drawImage(0, 0, source);
    }
    QPainter painter(&image);
    if (hovered_ != kNoSide) {
        QColor tint = palette().color(QPalette::Highlight);
        // Half transparent, so the border stays visible under the highlight.
        tint.setAlpha(110);
        painter.fillRect(SideRect(hovered_), tint);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    preview->image = image;
    preview->update();
    bool allNone = true;
    for (const TBorderSide& side : set_.Sides)
        allNone = allNone && side.Style == kNoBorderStyle;
    // Spacing can be edited once the left side is specified and at least one side is not
    // borderless.
    spacingButton->setEnabled(!Unspecified(set_.Sides[bsLeft]) && !allNone);
    if (hovered_ != kNoSide) {
        const TBorderSide& side = set_.Sides[hovered_];
        QString hint;
        if (Unspecified(side))
            hint = allowUnset_ ? QStringLiteral("No border specified")
                               : QStringLiteral("Mix of different border types");
        else if (side.Style == kNoBorderStyle)
            hint = QStringLiteral("No border");
        else
            hint = QStringLiteral("Width: %1 pt\nColor: %2")
                       .arg(BorderWidthText(side.Width),
                           side.Colour == kAutoColor ? QStringLiteral("Auto") : ToQColor(side.Colour).name());
        preview->setToolTip(hint);
    } else {
        preview->setToolTip(QString());
    }
}

void TBorderForm::SpacingClick()
{
    // The order left, top, right, bottom must match side numbers 0 to 3, because the loop below
    // writes back by index.
    std::array<int32_t, 4> spacings = { set_.Sides[bsLeft].Spacing, set_.Sides[bsTop].Spacing,
        set_.Sides[bsRight].Spacing, set_.Sides[bsBottom].Spacing };
    if (!ShowBorderSpacingDialog(spacings))
        return;
    for (int n = 0; n < 4; ++n)
        set_.Sides[n].Spacing = spacings[size_t(n)];
    // The prompt has no field for the between border; it takes the top spacing.
    set_.Sides[bsBetween].Spacing = spacings[1];
    RenderPreview();
}

bool ShowParBorderDialog(int32_t& borderSet, int32_t& shading, bool allowUnset)
{
    TBorderSet set;
    // Either unset value stands for no single border set, so the form starts with all five sides
    // unspecified.
    if (borderSet == kUnset32 || borderSet == kUnset16) {
        InitBorderSet(set);
        for (TBorderSide& side : set.Sides)
            side.Style = kUnset32;
    } else {
        set = GetBorderSet(borderSet);
    }
    TBorderForm form(set, shading == kUnset32 ? -1 : shading, allowUnset, nullptr);
    form.SetHelpTopic(226100);
    if (form.exec() != 1)
        return false;
    const bool leftSet = !Unspecified(form.Set().Sides[bsLeft]);
    if (!leftSet && shading == kUnset32 && form.shadingBox->Color() == kUnset32)
        return false;
    // If the left side is still unspecified, the caller's border index stays as it came in, while
    // the shading is written in either case.
    if (leftSet)
        borderSet = InternBorderSet(form.Set());
    shading = form.Shading();
    return true;
}

bool ShowBorderSpacingDialog(std::array<int32_t, 4>& spacings)
{
    TStdDlgForm form(nullptr);
    form.setWindowTitle(QStringLiteral("Border Spacing"));
    auto* layout = new QGridLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("Distance from text:"), &form), 0, 0, 1, 2);
    std::array<TDecimalEdit*, 4> edits {};
    const std::array<const char*, 4> captions = { "&Left:", "&Top:", "&Right:", "&Bottom:" };
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i] = new TDecimalEdit(&form);
        edits[i]->Decimals = 2;
        edits[i]->Suffix = QStringLiteral(" pt");
        edits[i]->Increment = 100;
        edits[i]->SetRange(0, 3100);
        // The edit counts hundredths of a point and a twip is 5 of them: 20 twips show as 1.00 pt.
        // The upper limit of 3100 is 31 pt, or 620 twips.
        edits[i]->SetValue(spacings[i] * 5);
        auto* label = new QLabel(QString::fromUtf8(captions[i]), &form);
        label->setBuddy(edits[i]);
        layout->addWidget(label, int(i) + 1, 0);
        layout->addWidget(edits[i], int(i) + 1, 1);
    }
    layout->setRowMinimumHeight(5, form.DlgButtons().ReservedHeight());
    // The same form runs again after a bad entry, so the other fields keep what was typed. One
    // faulty field is handled per round.
    for (;;) {
        if (form.exec() != 1)
            return false;
        bool valid = true;
        for (TDecimalEdit* edit : edits)
            if (!edit->IsValid()) {
                edit->ValidateOrBlank();
                valid = false;
                break;
            }
        if (valid)
            break;
    }
    // Reached when every field is valid, which makes reading the values sound. Results round to
    // whole twips: 0.33 pt is 33 / 5 = 6.6, stored as 7.
    for (size_t i = 0; i < edits.size(); ++i)
        spacings[i] = int32_t(std::lround(*edits[i]->Value() / 5.0));
    return true;
}

bool ShowScaleFontDialog(int32_t& percent)
{
    TStdDlgForm form(nullptr);
    form.setWindowTitle(QStringLiteral("Proportional Font Scaling"));
    form.SetHelpTopic(17000);
    auto* layout = new QGridLayout(&form);
    auto* edit = new TDecimalEdit(&form);
    edit->setObjectName(QStringLiteral("ScaleEdt"));
    edit->SetRange(1, 1000);
    edit->Suffix = QStringLiteral("%");
    edit->Increment = 10;
    // The last percentage used is offered again while the program runs.
    static int32_t lastPercent = 100;
    // Starts from the remembered percentage; the incoming value of percent is not read.
    edit->SetValue(lastPercent);
    auto* label = new QLabel(QStringLiteral("&Scale by"), &form);
    label->setBuddy(edit);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->setRowMinimumHeight(1, form.DlgButtons().ReservedHeight());
    for (;;) {
        if (form.exec() != 1)
            return false;
        // A valid entry is required before the loop ends, because the value is dereferenced below.
        // Cancel returns earlier and changes neither percent nor the remembered value.
        if (edit->IsValid())
            break;
        if (edit->IsBlank())
            ReportBlankValue();
        else
            edit->ValidateOrBlank();
    }
    // Both are stored even for 100, where the result is false; a caller cannot take false to mean
    // that percent is untouched.
    percent = *edit->Value();
    lastPercent = percent;
    // Scaling by 100 % changes nothing.
    return percent != 100;
}

} // namespace vel
