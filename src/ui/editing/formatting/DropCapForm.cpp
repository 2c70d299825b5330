/*
 * Edits a drop cap record and its font name in a modal dialog. The constructor fills three
 * position tiles, two number edits and a font box from the caller's values, and ControlChange()
 * greys the edits and the font box while the first tile is checked. Record() and FontName() read
 * the controls back into new values, so the caller's own data changes only after
 * ShowDropCapDialog() gets an accepted result.
 */
#include "ui/editing/formatting/DropCapForm.h"

#include "document/fonts/FontManager.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace vel {

namespace {

constexpr int kTileSize = 64;
// 22 inches at 1440 twips each. It fits the int16_t to which Record() casts the distance (at most
// 32767).
constexpr int32_t kMaxDistance = 31680;

// A tile of a drop cap position: grey text bars and a letter "A" where the position puts it.
QIcon Tile(int position)
{
    QPixmap pixmap(kTileSize, kTileSize);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const int h = kTileSize;
    // With h = 64 a bar is u = 5 pixels high; five bars and four gaps take 45, so the margin m is
    // 9 and the bars start at 9, 19, 29, 39 and 49.
    const int u = h / 11;
    const int m = (h - 9 * u) / 2;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(position == 0 ? h / 6 : h * 11 / 18);
    painter.setFont(font);
    const int letter = QFontMetrics(font).horizontalAdvance(QLatin1Char('A')) + u;
    for (int bar = 0; bar < 5; ++bar) {
        // Position 1 indents the first three bars, so the last two run under the letter; position
        // 2 indents all five. The right edge stays at h - m, since the width shrinks as left
        // grows.
        const bool shifted = (position == 1 && bar < 3) || position == 2;
        const int left = m + (shifted ? letter : 0);
        painter.fillRect(QRect(left, m + 2 * bar * u, h - m - left, u), QColor(0xE0, 0xE0, 0xE0));
    }
    const int top = position == 0 ? m + m / 3 : m;
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(position == 2 ? 0 : m, top, letter, h), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A"));
    return QIcon(pixmap);
}

} // namespace

TDropCapForm::TDropCapForm(const TDropCapRecord& record, const std::u16string& fontName, QWidget* parent)
    : TStdDlgForm(parent)
    , record_(record)
{
    setWindowTitle(QStringLiteral("Drop Cap"));
    SetHelpTopic(219500);
    auto* layout = new QGridLayout(this);
    const std::array<const char*, 3> captions = { "&None", "&Dropped", "In &margin" };
    for (size_t i = 0; i < tiles.size(); ++i) {
        tiles[i] = new QToolButton(this);
        tiles[i]->setCheckable(true);
        tiles[i]->setAutoExclusive(true);
        tiles[i]->setIcon(Tile(int(i)));
        tiles[i]->setIconSize(QSize(kTileSize, kTileSize));
        tiles[i]->setText(QString::fromUtf8(captions[i]));
        tiles[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        layout->addWidget(tiles[i], 0, int(i));
        connect(tiles[i], &QToolButton::clicked, this, [this] { ControlChange(); });
    }
    // A position above 2 leaves the tiles unchecked, and Record() then answers kUnset8 until the
    // user picks one.
    if (record.Position <= 2)
        tiles[record.Position]->setChecked(true);
    linesEdit = new TDecimalEdit(this);
    linesEdit->SetRange(1, 10);
    if (record.Lines != uint8_t(kUnset8))
        linesEdit->SetValue(record.Lines);
    distanceEdit = new TDecimalEdit(this);
    distanceEdit->Decimals = 2;
    distanceEdit->SetRange(0, TwipsToUnits(kMaxDistance));
    distanceEdit->Suffix = QString::fromStdString(GetUnitName());
    distanceEdit->MeasureUnits = true;
    distanceEdit->Increment = 10;
    if (record.Distance != kUnset16)
        distanceEdit->SetValue(TwipsToUnits(record.Distance));
    fontBox = new QComboBox(this);
    fontBox->addItem(QStringLiteral("(current font)"));
    if (TFontManager* fonts = FontManager())
        for (const auto& [name, font] : fonts->GetFontNames(false))
            fontBox->addItem(QString::fromStdU16String(name));
    // A name missing from the list gives -1, which is raised to 0, the "(current font)" entry.
    const int found = fontName.empty() ? 0 : fontBox->findText(QString::fromStdU16String(fontName));
    fontBox->setCurrentIndex(std::max(0, found));
    const std::array<std::pair<const char*, QWidget*>, 3> rows = { { { "&Lines to drop:", linesEdit },
        { "Dis&tance from text:", distanceEdit }, { "&Font:", fontBox } } };
    int row = 1;
    for (const auto& [caption, control] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row, 1, 1, 2);
        ++row;
    }
    // row has reached 4 here, the row under the last control; it keeps room for the dialog's
    // buttons.
    layout->setRowMinimumHeight(row, DlgButtons().ReservedHeight());
    // setChecked() does not emit clicked, so the enabled states must be set here, once the
    // controls they concern exist.
    ControlChange();
}

void TDropCapForm::ControlChange()
{
    // Also true when no tile is checked, so a record without a known position can still have its
    // other fields edited.
    const bool some = !tiles[0]->isChecked();
    for (QWidget* control : { static_cast<QWidget*>(linesEdit), static_cast<QWidget*>(distanceEdit),
             static_cast<QWidget*>(fontBox) })
        control->setEnabled(some);
}

TDropCapRecord TDropCapForm::Record() const
{
    // Starts from the record passed in, so fields without a control here keep their values.
    TDropCapRecord record = record_;
    record.Position = uint8_t(kUnset8);
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]->isChecked())
            record.Position = uint8_t(i);
    const auto lines = linesEdit->Value();
    record.Lines = lines ? uint8_t(*lines) : uint8_t(kUnset8);
    const auto distance = distanceEdit->Value();
    record.Distance = distance ? int16_t(UnitsToTwips(*distance)) : kUnset16;
    return record;
}

std::u16string TDropCapForm::FontName() const
{
    // Index 0 is "(current font)" and -1 is no selection; both answer an empty name.
    return fontBox->currentIndex() <= 0 ? std::u16string() : fontBox->currentText().toStdU16String();
}

void TDropCapForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
}

bool ShowDropCapDialog(TDropCapRecord& record, std::u16string& fontName)
{
    TDropCapForm form(record, fontName, nullptr);
    if (form.exec() != 1)
        return false;
    record = form.Record();
    fontName = form.FontName();
    return true;
}

} // namespace vel
