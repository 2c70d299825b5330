/*
 * Runs a modal dialog with four tabs whose widgets mirror a TPictureFormat. A user action enters
 * ControlChange, which calls the setter belonging to that widget; UpdateControls then takes a new
 * view from the format and refills the widgets from it. The sender travels along so that the field
 * being typed in keeps its text, and updating_ stops a refill from being taken for user input. The
 * format is written while the user works, not at OK, so the caller has to act on the answer of
 * PictureFormat.
 */
#include "ui/editing/shapes/PictureForm.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pictures/Shape.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/widgets/LabelBuddies.h"
#include "ui/widgets/SharedGlyphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vel {

namespace {

// In twips, 1440 to the inch: 31680 / 1440 = 22 inches. Distances from the text run from 0 to
// this, absolute positions from minus this to plus this.
constexpr int32_t kMaxDistance = 31680;
// The page shown at the last OK, while the program runs.
int gLastPage = 0;

// The index is the tile number that also goes to WrappingPreview and SetTile and is compared with
// the view's Tile, so the order can't change on its own.
const char* const kTileCaptions[wtCount] = { "&In line\nwith text", "S&quare", "Ti&ght", "Thro&ugh",
    "T&op and\nbottom", "Behin&d\ntext", "In &front\nof text" };

// Code is what the format stores and travels as item data. It is not the list position: "Right
// margin" is at index 4 of kRelH but has code 5.
struct TRefItem {
    const char* Text;
    int Code;
};
// The codes have gaps. A code that is not in a list, such as 3 here, is not found by ShowCode and
// leaves the box without a choice.
constexpr TRefItem kRelH[] = { { "Margin", 0 }, { "Page", 1 }, { "Column", 2 }, { "Left margin", 4 },
    { "Right margin", 5 }, { "Inside margin", 6 }, { "Outside margin", 7 } };
// For alignment, without code 2: the paragraph can be chosen only for an absolute position,
// through kBelow.
constexpr TRefItem kRelV[] = { { "Margin", 0 }, { "Page", 1 }, { "Top margin", 4 }, { "Bottom margin", 5 },
    { "Inside margin", 6 }, { "Outside margin", 7 } };
constexpr TRefItem kBelow[] = { { "Margin", 0 }, { "Page", 1 }, { "Paragraph", 2 }, { "Top margin", 4 },
    { "Bottom margin", 5 }, { "Inside margin", 6 }, { "Outside margin", 7 } };

// Taking the array by reference lets N be deduced, so a list can grow without a count to maintain.
// ControlChange reads the code back with currentData().
template <size_t N> QComboBox* RefBox(QWidget* parent, const TRefItem (&items)[N])
{
    auto* box = new QComboBox(parent);
    for (const TRefItem& item : items)
        box->addItem(QString::fromUtf8(item.Text), item.Code);
    return box;
}

// The format works in twips, the field in the user's unit, so the limits are converted here just
// as ShowLength and EditedTwips convert the values.
TDecimalEdit* LengthEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Decimals = 2;
    edit->MeasureUnits = true;
    edit->Suffix = QString::fromStdString(GetUnitName());
    edit->Increment = 10;
    edit->SetRange(TwipsToUnits(minTwips), TwipsToUnits(maxTwips));
    return edit;
}

// Percentages, not lengths. The 100 is only a start value, since the constructor ends with a
// refill of all fields.
TDecimalEdit* ScaleEdit(QWidget* parent)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Suffix = QStringLiteral("%");
    edit->SetRange(5, 1000);
    edit->SetValue(100);
    return edit;
}

// The pictures may differ in a value; the field is then left blank instead of showing the number
// of one of them.
void ShowLength(TDecimalEdit* edit, int32_t twips)
{
    if (twips == kMixedValue)
        edit->clear();
    else
        edit->SetValue(TwipsToUnits(twips));
}

// A negative code selects nothing. Otherwise the code is looked up in the item data: code 4 in
// kRelH gives index 3.
void ShowCode(QComboBox* box, int32_t code)
{
    box->setCurrentIndex(code < 0 ? -1 : box->findData(code));
}

// Gives nothing when the field holds no value, and callers then skip the setter. Clearing a field
// before typing a new number therefore leaves the format as it was.
std::optional<int32_t> EditedTwips(const TDecimalEdit* edit)
{
    const auto value = edit->Value();
    if (!value)
        return std::nullopt;
    return UnitsToTwips(*value);
}

} // namespace

// Keeps a reference to the format, which must outlive the dialog. All widgets have to exist before
// the first UpdateControls, because that touches nearly every one of them.
TShpFormatForm2::TShpFormatForm2(TPictureFormat& format, QWidget* parent)
    : TStdDlgForm(parent)
    , format_(format)
{
    const size_t count = format.Shapes().size();
    setWindowTitle(count > 1 ? QStringLiteral("Pictures (%1)").arg(count) : QStringLiteral("Picture"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    layout->addWidget(pages);
    // The buttons are not part of this layout, so the room they need is kept free below the tabs.
    layout->addSpacing(DlgButtons().ReservedHeight());

    // Wrapping: seven tiles, the sides and the distances.
    auto* wrapPage = new QWidget(pages);
    auto* wrapLayout = new QVBoxLayout(wrapPage);
    auto* styleBox = new QGroupBox(QStringLiteral("Wrapping style"), wrapPage);
    auto* tileRow = new QHBoxLayout(styleBox);
    CreatePictureLayoutPreviews();
    for (int i = 0; i < wtCount; ++i) {
        auto* tile = new QToolButton(styleBox);
        tile->setCheckable(true);
        tile->setAutoRaise(true);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setText(QString::fromUtf8(kTileCaptions[i]));
        const QImage& preview = WrappingPreview(i);
        tile->setIcon(QPixmap::fromImage(preview));
        // The icon area is one and a half times the preview: 40 by 32 pixels would get 60 by 48.
        tile->setIconSize(preview.size() * 3 / 2);
        // Lets eventFilter see a double click before the tile handles it.
        tile->installEventFilter(this);
        // clicked comes from the user, while toggled would also fire for the setChecked calls of a
        // refill.
        connect(tile, &QToolButton::clicked, this, [this, tile] { ControlChange(tile); });
        tiles[size_t(i)] = tile;
        tileRow->addWidget(tile, 1);
    }
    wrapLayout->addWidget(styleBox);
    auto* sideBox = new QGroupBox(QStringLiteral("Wrap text"), wrapPage);
    auto* sideRow = new QHBoxLayout(sideBox);
    const char* sideNames[4] = { "both &sides", "&left only", "&right only", "largest onl&y" };
    for (int i = 0; i < 4; ++i) {
        sideBtns[size_t(i)] = new QRadioButton(QString::fromUtf8(sideNames[i]), sideBox);
        sideBtns[size_t(i)]->installEventFilter(this);
        connect(sideBtns[size_t(i)], &QRadioButton::clicked, this,
            [this, i] { ControlChange(sideBtns[size_t(i)]); });
        sideRow->addWidget(sideBtns[size_t(i)]);
    }
    wrapLayout->addWidget(sideBox);
    auto* distBox = new QGroupBox(QStringLiteral("Distance from text"), wrapPage);
    auto* distGrid = new QGridLayout(distBox);
    const char* distNames[4] = { "Le&ft:", "To&p:", "Ri&ght:", "&Bottom:" };
    for (int i = 0; i < 4; ++i) {
        distEdts[size_t(i)] = LengthEdit(distBox, 0, kMaxDistance);
        // textEdited is not emitted when a program sets the text, so refilling the other fields
        // doesn't come back here as input.
        connect(distEdts[size_t(i)], &QLineEdit::textEdited, this,
            [this, i] { ControlChange(distEdts[size_t(i)]); });
        // Left and right in the first pair of columns, top and bottom in the second.
        const int row = i % 2 == 0 ? i / 2 : (i - 1) / 2;
        // Traced: left (0) lands in row 0, column 0; top (1) in row 0, column 2; right (2) in row
        // 1, column 0; bottom (3) in row 1, column 2. Each edit goes one column to the right of
        // its label.
        const int column = i % 2 == 0 ? 0 : 2;
        distGrid->addWidget(new QLabel(QString::fromUtf8(distNames[i]), distBox), row, column);
        distGrid->addWidget(distEdts[size_t(i)], row, column + 1);
    }
    wrapLayout->addWidget(distBox);
    wrapLayout->addStretch(1);
    pages->addTab(wrapPage, QStringLiteral("Wrapping"));

    // Position of floating pictures.
    auto* posPage = new QWidget(pages);
    auto* posLayout = new QVBoxLayout(posPage);
    auto* hBox = new QGroupBox(QStringLiteral("Horizontal"), posPage);
    auto* hGrid = new QGridLayout(hBox);
    // Radio buttons exclude each other within one parent. The horizontal and vertical pairs sit in
    // separate group boxes, so each axis keeps its own choice.
    alignHBtn = new QRadioButton(QStringLiteral("&Alignment"), hBox);
    alignHBox = new QComboBox(hBox);
    // The order matters: index + 1 is the alignment given to the format, so Left is 1 and Right is
    // 3. Value 0 is kept for an absolute position.
    alignHBox->addItems({ QStringLiteral("Left"), QStringLiteral("Centered"), QStringLiteral("Right") });
    relHBox = RefBox(hBox, kRelH);
    absHBtn = new QRadioButton(QStringLiteral("A&bsolute position"), hBox);
    absHEdt = LengthEdit(hBox, -kMaxDistance, kMaxDistance);
    absRelHBox = RefBox(hBox, kRelH);
    hGrid->addWidget(alignHBtn, 0, 0);
    hGrid->addWidget(alignHBox, 0, 1);
    hGrid->addWidget(new QLabel(QStringLiteral("relati&ve to"), hBox), 0, 2);
    hGrid->addWidget(relHBox, 0, 3);
    hGrid->addWidget(absHBtn, 1, 0);
    hGrid->addWidget(absHEdt, 1, 1);
    hGrid->addWidget(new QLabel(QStringLiteral("to the &right of"), hBox), 1, 2);
    hGrid->addWidget(absRelHBox, 1, 3);
    posLayout->addWidget(hBox);
    auto* vBox = new QGroupBox(QStringLiteral("Vertical"), posPage);
    auto* vGrid = new QGridLayout(vBox);
    alignVBtn = new QRadioButton(QStringLiteral("Alig&nment"), vBox);
    alignVBox = new QComboBox(vBox);
    alignVBox->addItems({ QStringLiteral("Top"), QStringLiteral("Centered"), QStringLiteral("Bottom") });
    relVBox = RefBox(vBox, kRelV);
    absVBtn = new QRadioButton(QStringLiteral("Ab&solute position"), vBox);
    absVEdt = LengthEdit(vBox, -kMaxDistance, kMaxDistance);
    absRelVBox = RefBox(vBox, kBelow);
    vGrid->addWidget(alignVBtn, 0, 0);
    vGrid->addWidget(alignVBox, 0, 1);
    vGrid->addWidget(new QLabel(QStringLiteral("relativ&e to"), vBox), 0, 2);
    vGrid->addWidget(relVBox, 0, 3);
    vGrid->addWidget(absVBtn, 1, 0);
    vGrid->addWidget(absVEdt, 1, 1);
    vGrid->addWidget(new QLabel(QStringLiteral("belo&w"), vBox), 1, 2);
    vGrid->addWidget(absRelVBox, 1, 3);
    posLayout->addWidget(vBox);
    posLayout->addStretch(1);
    pages->addTab(posPage, QStringLiteral("Position"));
    for (QRadioButton* button : { alignHBtn, absHBtn, alignVBtn, absVBtn })
        connect(button, &QRadioButton::clicked, this, [this, button] { ControlChange(button); });
    // activated is sent for a choice by the user only, not for the setCurrentIndex calls of a
    // refill.
    for (QComboBox* box : { alignHBox, relHBox, absRelHBox, alignVBox, relVBox, absRelVBox })
        connect(box, &QComboBox::activated, this, [this, box] { ControlChange(box); });
    for (TDecimalEdit* edit : { absHEdt, absVEdt })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });

    // Size, scale and the information about the picture data.
    auto* sizePage = new QWidget(pages);
    auto* sizeGrid = new QGridLayout(sizePage);
    // Read once for the limits of width and height, which then stay fixed while the dialog is
    // open. The lower bound of 1 keeps the range valid should a maximum be 0.
    const TPictureFormatView view = format_.View();
    widthEdt = LengthEdit(sizePage, 1, std::max(1, view.MaxWidth));
    heightEdt = LengthEdit(sizePage, 1, std::max(1, view.MaxHeight));
    scaleXEdt = ScaleEdit(sizePage);
    scaleYEdt = ScaleEdit(sizePage);
    lockCheck = new QCheckBox(QStringLiteral("&Lock aspect ratio"), sizePage);
    fitCheck = new QCheckBox(QStringLiteral("Zoom to &fit page"), sizePage);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Size"), sizePage), 0, 0);
    sizeGrid->addWidget(new QLabel(QStringLiteral("&Width:"), sizePage), 1, 0);
    sizeGrid->addWidget(widthEdt, 1, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("&Height:"), sizePage), 1, 2);
    sizeGrid->addWidget(heightEdt, 1, 3);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Scale"), sizePage), 2, 0);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Wi&dth:"), sizePage), 3, 0);
    sizeGrid->addWidget(scaleXEdt, 3, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("H&eight:"), sizePage), 3, 2);
    sizeGrid->addWidget(scaleYEdt, 3, 3);
    sizeGrid->addWidget(lockCheck, 4, 0, 1, 2);
    sizeGrid->addWidget(fitCheck, 4, 2, 1, 2);
    // The callback formats numbers the way the user's locale does; 1234567 reads 1,234,567 in US
    // English.
    infoLabel = new QLabel(QString::fromStdU16String(format_.Info(
                               [](int64_t n) { return QLocale().toString(qlonglong(n)).toStdU16String(); })),
        sizePage);
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sizeGrid->addWidget(infoLabel, 5, 0, 1, 4);
    sizeGrid->setRowStretch(6, 1);
    pages->addTab(sizePage, QStringLiteral("Size"));
    for (TDecimalEdit* edit : { widthEdt, heightEdt, scaleXEdt, scaleYEdt })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });
    for (QCheckBox* check : { lockCheck, fitCheck })
        connect(check, &QCheckBox::clicked, this, [this, check] { ControlChange(check); });

    auto* altPage = new QWidget(pages);
    auto* altLayout = new QVBoxLayout(altPage);
    altLayout->addWidget(new QLabel(QStringLiteral("Alternative text:"), altPage));
    altTextEdit = new QPlainTextEdit(altPage);
    altLayout->addWidget(altTextEdit);
    pages->addTab(altPage, QStringLiteral("Alt Text"));
    // Unlike textEdited, textChanged also fires for setPlainText, so without the flag each refill
    // would be written back to the format.
    connect(altTextEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!updating_)
            ControlChange(altTextEdit);
    });

    // A null sender matches no widget, so no field is skipped and all are filled.
    UpdateControls(nullptr);
    // The clamp keeps the remembered index valid for the tabs that exist now.
    pages->setCurrentIndex(std::clamp(gLastPage, 0, pages->count() - 1));
    BuddyLabels(*this);
}

TShpFormatForm2::~TShpFormatForm2() = default;

// Shows one view of the format in all widgets. Only text fields are skipped when they are the
// sender: rewriting one during typing would reformat a half-entered number and move the cursor.
// Buttons and boxes are set even when they are the sender.
void TShpFormatForm2::UpdateControls(QObject* sender)
{
    // A plain flag, not a counter. A return before the end of this method would leave it set, and
    // ControlChange would ignore the user from then on.
    updating_ = true;
    const TPictureFormatView v = format_.View();
    // A click on the tile already chosen makes Qt uncheck it; this puts the mark back from the
    // format.
    for (int i = 0; i < wtCount; ++i)
        tiles[size_t(i)]->setChecked(v.Tile == i);

    // With differing wrap kinds the sides and distances stay enabled, so one value can be given to
    // all pictures, while the position controls are disabled.
    const bool mixed = v.WrapKind == kMixedValue;
    const bool sides = mixed || v.WrapKind == wkSquare || v.WrapKind == wkTight || v.WrapKind == wkThrough;
    for (int i = 0; i < 4; ++i) {
        sideBtns[size_t(i)]->setEnabled(sides);
        // Qt refuses to uncheck the checked button of an exclusive group. Exclusion is lifted for
        // the moment so that all four can be off, as when the pictures have different sides.
        sideBtns[size_t(i)]->setAutoExclusive(false);
        sideBtns[size_t(i)]->setChecked(sides && v.WrapSide == i);
        sideBtns[size_t(i)]->setAutoExclusive(true);
    }
    const bool leftRight = sides;
    // Square enables all four distances, tight and through only left and right, top and bottom
    // only those two, inline none.
    const bool topBottom = mixed || v.WrapKind == wkTopBottom || v.WrapKind == wkSquare;
    for (int i = 0; i < 4; ++i) {
        TDecimalEdit* edit = distEdts[size_t(i)];
        const bool enabled = i % 2 == 0 ? leftRight : topBottom;
        edit->setEnabled(enabled);
        // A disabled field shows 0. That is display only: the distance in the format is not
        // touched.
        if (edit != sender)
            ShowLength(edit, enabled ? v.Distances[size_t(i)] : 0);
    }

    // Position: only floating pictures have one.
    const bool floating = !mixed && v.WrapKind != wkInline;
    for (QWidget* w : std::initializer_list<QWidget*> { alignHBtn, alignHBox, relHBox, absHBtn, absHEdt,
             absRelHBox, alignVBtn, alignVBox, relVBox, absVBtn, absVEdt, absRelVBox })
        w->setEnabled(floating);
    // Serves both axes. pos 1 to 3 is an alignment, 0 an absolute position, anything else leaves
    // both buttons off. For pos 2 the alignment button is checked, its box shows index 1 and
    // relBox shows rel, while the absolute row is blank. There is one rel per axis, shown in the
    // box of the active row.
    const auto showAxis
        = [&](int32_t pos, int32_t rel, int32_t offset, QRadioButton* alignBtn, QComboBox* alignBox,
              QComboBox* relBox, QRadioButton* absBtn, TDecimalEdit* absEdt, QComboBox* absRelBox) {
              alignBtn->setAutoExclusive(false);
              absBtn->setAutoExclusive(false);
              alignBtn->setChecked(floating && pos >= 1 && pos <= 3);
              absBtn->setChecked(floating && pos == 0);
              alignBtn->setAutoExclusive(true);
              absBtn->setAutoExclusive(true);
              alignBox->setCurrentIndex(floating && pos >= 1 && pos <= 3 ? pos - 1 : -1);
              ShowCode(relBox, floating && pos >= 1 && pos <= 3 ? rel : -1);
              ShowCode(absRelBox, floating && pos == 0 ? rel : -1);
              if (absEdt != sender) {
                  if (floating && pos == 0)
                      ShowLength(absEdt, offset);
                  else
                      absEdt->clear();
              }
          };
    showAxis(v.PosH, v.PosRelH, v.Left, alignHBtn, alignHBox, relHBox, absHBtn, absHEdt, absRelHBox);
    showAxis(v.PosV, v.PosRelV, v.Top, alignVBtn, alignVBox, relVBox, absVBtn, absVEdt, absRelVBox);

    // Typing a width leaves that field alone but refills the height and both scales, so whatever
    // the format changed along with it appears at once.
    if (widthEdt != sender)
        ShowLength(widthEdt, v.Width);
    if (heightEdt != sender)
        ShowLength(heightEdt, v.Height);
    if (scaleXEdt != sender) {
        // Scales are percentages, so ShowLength, which converts twips, can't be used for them.
        if (v.ScaleX == kMixedValue)
            scaleXEdt->clear();
        else
            scaleXEdt->SetValue(v.ScaleX);
    }
    if (scaleYEdt != sender) {
        if (v.ScaleY == kMixedValue)
            scaleYEdt->clear();
        else
            scaleYEdt->SetValue(v.ScaleY);
    }
    // The third state exists only while the pictures differ. Switching it off again matters, as
    // later clicks would otherwise step through the partial state too. A click on the partial
    // state gives checked, which locks all pictures.
    lockCheck->setTristate(v.Lock < 0);
    lockCheck->setCheckState(v.Lock < 0 ? Qt::PartiallyChecked : v.Lock ? Qt::Checked : Qt::Unchecked);
    // Zoom to fit needs at least one inline picture; without one the box is disabled and shown
    // unchecked.
    fitCheck->setEnabled(v.AnyInline);
    fitCheck->setChecked(v.AnyInline && v.Fit != 0);
    // setPlainText resets the cursor and the undo history, so the text is left alone while it is
    // being typed.
    if (altTextEdit != sender) {
        // The pair has to be replaced first. Doing single carriage returns first would turn one CR
        // LF into two line breaks.
        QString text = QString::fromStdU16String(v.AltText);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        altTextEdit->setPlainText(text);
    }
    updating_ = false;
}

// Finds the widget by comparing pointers and calls its setter. The refresh at the end runs even
// when a field held no value and nothing was set.
void TShpFormatForm2::ControlChange(QObject* sender)
{
    if (updating_)
        return;
    for (int i = 0; i < wtCount; ++i)
        if (sender == tiles[size_t(i)])
            format_.SetTile(i);
    for (int i = 0; i < 4; ++i) {
        if (sender == sideBtns[size_t(i)])
            format_.SetSide(i);
        if (sender == distEdts[size_t(i)])
            if (const auto twips = EditedTwips(distEdts[size_t(i)]))
                format_.SetDistance(i, *twips);
    }
    // The alignment box is blank, index -1, while the position is absolute. -1 + 1 would give 0,
    // which means absolute again, so the maximum turns it into 1, Left. With Centered at index 1
    // the result is 2.
    if (sender == alignHBtn)
        format_.SetAlignH(std::max(1, alignHBox->currentIndex() + 1));
    else if (sender == alignHBox)
        format_.SetAlignH(alignHBox->currentIndex() + 1);
    else if (sender == absHBtn)
        format_.SetAlignH(0);
    else if (sender == relHBox || sender == absRelHBox)
        format_.SetRelH(static_cast<QComboBox*>(sender)->currentData().toInt());
    else if (sender == absHEdt) {
        // Sends the offset only; the choice between alignment and absolute position is made by the
        // radio buttons.
        if (const auto twips = EditedTwips(absHEdt))
            format_.SetOffsetH(*twips);
    } else if (sender == alignVBtn)
        format_.SetAlignV(std::max(1, alignVBox->currentIndex() + 1));
    else if (sender == alignVBox)
        format_.SetAlignV(alignVBox->currentIndex() + 1);
    else if (sender == absVBtn)
        format_.SetAlignV(0);
    else if (sender == relVBox || sender == absRelVBox)
        format_.SetRelV(static_cast<QComboBox*>(sender)->currentData().toInt());
    else if (sender == absVEdt) {
        if (const auto twips = EditedTwips(absVEdt))
            format_.SetOffsetV(*twips);
    } else if (sender == widthEdt) {
        if (const auto twips = EditedTwips(widthEdt))
            format_.SetWidth(*twips);
    } else if (sender == heightEdt) {
        if (const auto twips = EditedTwips(heightEdt))
            format_.SetHeight(*twips);
    } else if (sender == scaleXEdt) {
        if (const auto value = scaleXEdt->Value())
            format_.SetScaleX(*value);
    } else if (sender == scaleYEdt) {
        if (const auto value = scaleYEdt->Value())
            format_.SetScaleY(*value);
    } else if (sender == lockCheck) {
        // The lock goes to the format as plain yes or no, so one click ends a mixed state.
        format_.SetLock(lockCheck->checkState() != Qt::Unchecked);
    } else if (sender == fitCheck) {
        format_.SetFit(fitCheck->isChecked());
    } else if (sender == altTextEdit) {
        // The editor separates lines with LF, so text that came with CR LF goes back with LF once
        // it has been edited.
        format_.SetAltText(altTextEdit->toPlainText().toStdU16String());
    }
    UpdateControls(sender);
}

// Runs for the tiles and side buttons it was installed on. Handled double clicks return true, so
// the button itself doesn't react to them as well; other events go on to the base form.
bool TShpFormatForm2::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a tile or a side button chooses it and closes the dialog with OK.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QToolButton* tile : tiles)
            if (watched == tile) {
                ControlChange(tile);
                DlgButtonClick(tile);
                return true;
            }
        // A filter sees the event before a disabled widget discards it, so without this test a
        // double click on a greyed side would set it and close the dialog.
        for (QRadioButton* button : sideBtns)
            if (watched == button && button->isEnabled()) {
                ControlChange(button);
                DlgButtonClick(button);
                return true;
            }
    }
    return TStdDlgForm::eventFilter(watched, event);
}

// The base class goes first because it settles ModalResult. The tab is remembered for result 1
// only, so cancelling keeps the earlier one.
void TShpFormatForm2::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1)
        gLastPage = pages->currentIndex();
}

// The format is edited in place while the dialog is open. On false it may still hold changes,
// which the caller must not apply.
bool TQtPictureFormatDialog::PictureFormat(TPictureFormat& format)
{
    TShpFormatForm2 form(format);
    return form.exec() == 1;
}

// Does nothing without a command manager. The dialog object is static so that it still exists when
// the registered handler runs, long after this call.
void InstallPictureCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtPictureFormatDialog dialog;
    RegisterPictureFormatHandler(*commands, dialog);
}

} // namespace vel
