/*
 * Runs a dialog over a private copy of a character format, with the font's name held beside it
 * because the record stores only a handle. A control's signal goes to ControlChange(), which
 * writes the affected slots and calls UpdateControls() to refill the other controls and repaint
 * the preview. The flag ready_ stops that refill from being taken for user input. A typed font
 * name becomes a handle only in Validate(), which therefore runs before OK, Copy and "&Default..."
 * take effect. ShowFontFormatDialog() hands the result to the caller.
 */
#include "ui/editing/formatting/FontFormatForm.h"

#include "commands/handlers/FormatHandlers.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/HiddenText.h"
#include "editing/formatting/FormatFontStep.h"
#include "formats/export/save/DocSave.h"
#include "platform/TextConv.h"
#include "services/formatrecords/CopiedFormats.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/formatting/FormatPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <cstring>

namespace vel {

namespace {

// Underline style codes in the order of the style box, with their names.
struct TUnderlineEntry {
    // Kept as the item's data in the style box, so the order of the table can change without
    // touching stored records. A code that is not in the table shows as a blank box.
    int32_t code;
    const char* name;
};
constexpr std::array<TUnderlineEntry, 18> kUnderlineStyles = { {
    { 0, "(none)" },
    { 2, "Words only" },
    { 1, "Single" },
    { 3, "Double" },
    { 6, "Thick" },
    { 4, "Dotted" },
    { 20, "Dotted heavy" },
    { 7, "Dash" },
    { 23, "Dashed heavy" },
    { 39, "Dash long" },
    { 55, "Dash long heavy" },
    { 9, "Dot dash" },
    { 25, "Dot dash heavy" },
    { 10, "Dot dot dash" },
    { 26, "Dot dot dash heavy" },
    { 11, "Wave" },
    { 27, "Wavy heavy" },
    { 43, "Wavy double" },
} };

constexpr int32_t kWhite = 0x00FFFFFF;
// Kerning from 10 points when nothing better is known; 1 point of spacing, 3 points of offset.
constexpr int32_t kDefaultKerning = 20;
// The slots differ in unit: spacing is in twips, 20 to the point, while the vertical offset takes
// the number in its edit undivided.
constexpr int32_t kDefaultSpacing = 20;
constexpr int32_t kDefaultOffset = 3;
constexpr QSize kFontFormatFormPreviewSize { 420, 64 };

QString FontFormatFormQs(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Tenths (or hundredths) of a point to the slot's half-points or twips: divided by 5, halves away
// from zero.
int32_t DivFive(int value)
{
    // One divisor serves both units: 10.5 points arrive as 105 tenths and give 21 half-points,
    // 1.25 points arrive as 125 hundredths and give 25 twips. Finer input is rounded: 10.3 points
    // are 103, or 20.6, and become 21, which is 10.5 points.
    return int32_t(std::lround(double(value) / 5.0));
}

QString SizeText(int32_t halfPoints)
{
    // 24 gives "12" and 21 gives "10.5"; whole sizes carry no decimal.
    return halfPoints % 2 == 0 ? QString::number(halfPoints / 2) : QString::number(halfPoints / 2.0, 'f', 1);
}

} // namespace

int& LastFontFormatPage()
{
    // Returned by reference so that ShowFontFormatDialog() can store the page after OK; 0 is the
    // Font page and 1 the Spacing page.
    static int page = 0;
    return page;
}

TFontFormatForm::TFontFormatForm(const TCharFormat& record, uint8_t options, TDoc* doc, QWidget* parent)
    : TStdDlgForm(parent)
    , record_(record)
    , options_(options)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Font Format"));
    if (record_[csFont] != kUnset32)
        if (TFontManager* fonts = FontManager())
            if (TRegFont* font = fonts->Font(TFontHandle(record_[csFont])))
                fontName_ = font->Name;
    // Remembers the handle that had no name, so that Validate() can tell a field left blank from
    // one the user emptied.
    if (fontName_.empty())
        unnamedFont_ = record_[csFont];

    auto* layout = new QVBoxLayout(this);
    pageControl = new QTabWidget(this);
    auto* fontPage = new QWidget;
    auto* spacingPage = new QWidget;
    BuildFontPage(*fontPage);
    BuildSpacingPage(*spacingPage);
    pageControl->addTab(fontPage, QStringLiteral("Font"));
    pageControl->addTab(spacingPage, QStringLiteral("Spacing"));
    layout->addWidget(pageControl);

    auto* previewBox = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    preview = new QLabel(previewBox);
    preview->setFixedSize(kFontFormatFormPreviewSize);
    previewLayout->addWidget(preview);
    layout->addWidget(previewBox);

    auto* buttons = new QHBoxLayout;
    defaultButton = new QPushButton(QStringLiteral("&Default..."), this);
    copyButton = new QPushButton(QStringLiteral("Copy"), this);
    pasteButton = new QPushButton(QStringLiteral("Paste"), this);
    buttons->addWidget(defaultButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(pasteButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Leaves room at the bottom for the buttons of the base dialog.
    layout->addSpacing(DlgButtons().ReservedHeight());
    // "&Default..." changes the user's template; only the document's own dialog offers it.
    defaultButton->setVisible(false);

    // The order matters. Switching the page may emit currentChanged, which paints the preview, so
    // the preview label must exist by now. ready_ is raised last, so change signals from this
    // first fill do not write to the record.
    ConnectControls();
    pageControl->setCurrentIndex(std::clamp(LastFontFormatPage(), 0, 1));
    UpdateControls();
    ready_ = true;
}

void TFontFormatForm::BuildFontPage(QWidget& page)
{
    auto* grid = new QGridLayout(&page);
    fontEdit = new QLineEdit(&page);
    fontList = new QListWidget(&page);
    if (TFontManager* fonts = FontManager())
        for (const auto& [name, font] : fonts->GetFontNames(false))
            fontList->addItem(FontFormatFormQs(name));
    sizeEdit = new TDecimalEdit(&page);
    sizeEdit->Decimals = 1;
    // With one decimal the numbers are tenths: 1.0 to 1000.0 points, in steps of one point.
    sizeEdit->SetRange(10, 10000);
    sizeEdit->Increment = 10;
    sizeList = new QListWidget(&page);
    for (const int32_t size : GetConfigMan().General().fontSizes) {
        auto* item = new QListWidgetItem(SizeText(size), sizeList);
        // The size in half-points goes with the item, so picking and matching compare numbers and
        // not the displayed text.
        item->setData(Qt::UserRole, size);
    }
    auto* fontLabel = new QLabel(QStringLiteral("&Font:"), &page);
    fontLabel->setBuddy(fontEdit);
    auto* sizeLabel = new QLabel(QStringLiteral("Si&ze:"), &page);
    sizeLabel->setBuddy(sizeEdit);
    grid->addWidget(fontLabel, 0, 0);
    grid->addWidget(fontEdit, 1, 0);
    // The lists span rows 2 to 5, which lets them stand beside the colour rows and the effects
    // group that starts at row 4.
    grid->addWidget(fontList, 2, 0, 4, 1);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(sizeEdit, 1, 1);
    grid->addWidget(sizeList, 2, 1, 4, 1);

    colorBox = new TColorComboBox(&page);
    colorBox->SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    hiliteBox = new TColorComboBox(&page);
    hiliteBox->SetAutoEntry(QStringLiteral("(None)"), kAutoColor, Qt::white);
    if (options_ & ffoAnyHighlight)
        hiliteBox->AddSpecialEntry(QStringLiteral("(Any)"), kAnyColor);
    hiliteBox->setEnabled((options_ & ffoNoHighlight) == 0);
    underlineStyleBox = new QComboBox(&page);
    underlineStyleBox->setMaxVisibleItems(18);
    for (const TUnderlineEntry& entry : kUnderlineStyles)
        underlineStyleBox->addItem(QString::fromUtf8(entry.name), entry.code);
    underlineColorBox = new TColorComboBox(&page);
    underlineColorBox->SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    const std::array<std::pair<const char*, QWidget*>, 4> labelled
        = { { { "Fo&nt color:", colorBox }, { "&Highlight:", hiliteBox },
            { "&Underline style:", underlineStyleBox }, { "Underline &color:", underlineColorBox } } };
    int row = 0;
    for (const auto& [caption, control] : labelled) {
        auto* label = new QLabel(QString::fromUtf8(caption), &page);
        label->setBuddy(control);
        grid->addWidget(label, row, 2);
        grid->addWidget(control, row, 3);
        ++row;
    }
    auto* effects = new QGroupBox(QStringLiteral("Effects:"), &page);
    auto* effectsGrid = new QGridLayout(effects);
    // Holds the addresses of the member pointers, so that the loop can create each box and store
    // it in its member. Three boxes go in a row: index 7, "&All caps", lands in row 2, column 1.
    const std::array<std::pair<const char*, QCheckBox**>, 12> boxes
        = { { { "&Bold", &boldBox }, { "&Italic", &italicBox }, { "St&rikeout", &strikeBox },
            { "Db&l. strikeout", &doubleStrikeBox }, { "Su&perscript", &superBox }, { "Subscrip&t", &subBox },
            { "&Small caps", &smallCapsBox }, { "&All caps", &allCapsBox }, { "Shado&w", &shadowBox },
            { "&Outline", &outlineBox }, { "&Emboss", &embossBox }, { "En&grave", &engraveBox } } };
    int index = 0;
    for (const auto& [caption, box] : boxes) {
        *box = new QCheckBox(QString::fromUtf8(caption), effects);
        effectsGrid->addWidget(*box, index / 3, index % 3);
        ++index;
    }
    grid->addWidget(effects, 4, 2, 2, 2);
}

void TFontFormatForm::BuildSpacingPage(QWidget& page)
{
    auto* grid = new QGridLayout(&page);
    scaleEdit = new TDecimalEdit(&page);
    scaleEdit->SetRange(1, 600);
    scaleEdit->Suffix = QStringLiteral("%");
    spacingTypeBox = new QComboBox(&page);
    // The order is part of the logic: ControlChange() and UpdateControls() take index 0 as zero, 1
    // as a positive amount and 2 as a negative one. The location box below follows the same rule.
    spacingTypeBox->addItems(
        { QStringLiteral("Normal"), QStringLiteral("Expanded"), QStringLiteral("Compressed") });
    spacingEdit = new TDecimalEdit(&page);
    spacingEdit->Decimals = 2;
    // Hundredths of a point: -1000.00 to 1000.00, in steps of 0.10.
    spacingEdit->SetRange(-100000, 100000);
    spacingEdit->Increment = 10;
    spacingEdit->Suffix = QStringLiteral(" pt");
    positionTypeBox = new QComboBox(&page);
    positionTypeBox->addItems({ QStringLiteral("Normal"), QStringLiteral("Upper"), QStringLiteral("Lower") });
    positionEdit = new TDecimalEdit(&page);
    positionEdit->SetRange(-1000, 1000);
    positionEdit->Suffix = QStringLiteral(" pt");
    kernBox = new QCheckBox(QStringLiteral("&Kerning:"), &page);
    kernEdit = new TDecimalEdit(&page);
    kernEdit->Decimals = 1;
    // Tenths of a point, as in the size edit, because the kerning threshold is a text size too.
    kernEdit->SetRange(10, 10000);
    kernEdit->Increment = 10;

    auto label = [&page](const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(caption), &page);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("S&cale:", scaleEdit), 0, 0);
    grid->addWidget(scaleEdit, 0, 1);
    grid->addWidget(label("&Spacing:", spacingTypeBox), 1, 0);
    grid->addWidget(spacingTypeBox, 1, 1);
    grid->addWidget(label("&by", spacingEdit), 1, 2);
    grid->addWidget(spacingEdit, 1, 3);
    grid->addWidget(label("&Location:", positionTypeBox), 2, 0);
    grid->addWidget(positionTypeBox, 2, 1);
    grid->addWidget(label("b&y", positionEdit), 2, 2);
    grid->addWidget(positionEdit, 2, 3);
    grid->addWidget(kernBox, 3, 0);
    grid->addWidget(kernEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("&points and greater"), &page), 3, 2, 1, 2);
    grid->setRowStretch(4, 1);
}

// Connects mainly to signals that Qt emits for user actions (textEdited, clicked, activated), so
// filling a control from code does not come back as a change. For signals that may also follow a
// change from code, ControlChange() checks ready_.
void TFontFormatForm::ConnectControls()
{
    const bool allowUnset = (options_ & ffoAllowUnset) != 0;
    for (QLineEdit* edit : { fontEdit, static_cast<QLineEdit*>(sizeEdit), static_cast<QLineEdit*>(scaleEdit),
             static_cast<QLineEdit*>(spacingEdit), static_cast<QLineEdit*>(positionEdit),
             static_cast<QLineEdit*>(kernEdit) })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });
    for (QListWidget* list : { fontList, sizeList }) {
        connect(list, &QListWidget::itemClicked, this, [this, list] { ControlChange(list); });
        // A double click closes the dialog as OK does.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            // The clicked item must be in the record before the dialog is accepted.
            // DlgButtonClick() validates and puts the result back to 0 on failure, so it has to
            // run before CloseIfResultSet().
            ControlChange(list);
            SetModalResult(1);
            DlgButtonClick(list);
            CloseIfResultSet();
        });
    }
    for (TColorComboBox* box : { colorBox, hiliteBox, underlineColorBox })
        connect(box, &TColorComboBox::colorChanged, this, [this, box] { ControlChange(box); });
    for (QComboBox* box : { underlineStyleBox, spacingTypeBox, positionTypeBox })
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, box] { ControlChange(box); });
    for (QCheckBox* box : { boldBox, italicBox, strikeBox, doubleStrikeBox, superBox, subBox, smallCapsBox,
             allCapsBox, shadowBox, outlineBox, embossBox, engraveBox, kernBox }) {
        connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    }
    connect(copyButton, &QPushButton::clicked, this, [this] { ControlChange(copyButton); });
    connect(pasteButton, &QPushButton::clicked, this, [this] { ControlChange(pasteButton); });
    connect(defaultButton, &QPushButton::clicked, this, [this] { ApplyAsDefault(); });
    connect(pageControl, &QTabWidget::currentChanged, this, [this] { PaintPreview(); });

    // Ties each value control to the record slot that ClearSlot() unsets. An edit and its list
    // share a slot, so clearing either one empties both.
    const std::array<std::pair<QWidget*, int>, 12> slots = { { { fontEdit, csFont }, { fontList, csFont },
        { sizeEdit, csSize }, { sizeList, csSize }, { colorBox, csColor }, { hiliteBox, csHighlight },
        { underlineColorBox, csUnderlineColor }, { underlineStyleBox, csUnderline }, { scaleEdit, csScale },
        { spacingEdit, csSpacing }, { positionEdit, csVertOffset }, { kernEdit, csKerning } } };
    for (const auto& [control, slot] : slots) {
        control->setProperty("slot", slot);
        if (allowUnset)
            AttachClearMenu(*control, [this](QWidget& c) { ClearSlot(c); });
    }
    // The type boxes act on the same slots as the edits beside them, so clearing a type also
    // blanks its amount.
    spacingTypeBox->setProperty("slot", int(csSpacing));
    positionTypeBox->setProperty("slot", int(csVertOffset));
    kernBox->setProperty("slot", int(csKerning));
    if (allowUnset) {
        AttachClearMenu(*spacingTypeBox, [this](QWidget& c) { ClearSlot(c); });
        AttachClearMenu(*positionTypeBox, [this](QWidget& c) { ClearSlot(c); });
    }
}

// Refills without naming a sender, so the cleared control itself is emptied too.
void TFontFormatForm::ClearSlot(QWidget& control)
{
    const int slot = control.property("slot").toInt();
    record_[slot] = kUnset32;
    // The name must go with the handle: the preview and Validate() look at the name as well and
    // would bring the font back.
    if (slot == csFont)
        fontName_.clear();
    UpdateControls();
}

// Turns a click into slot values and keeps conflicting effects apart. The state is 1, 0 or
// kUnset32; the caller refills the boxes afterwards, so changes made here to other slots become
// visible then.
void TFontFormatForm::CheckChanged(QCheckBox* box)
{
    const bool allowUnset = (options_ & ffoAllowUnset) != 0;
    const int32_t state = CheckValue(*box);
    auto set = [&](int slot) { record_[slot] = state; };
    if (box == boldBox)
        set(csBold);
    else if (box == italicBox)
        set(csItalic);
    else if (box == strikeBox || box == doubleStrikeBox) {
        const int slot = box == strikeBox ? csStrike : csDoubleStrike;
        const int other = box == strikeBox ? csDoubleStrike : csStrike;
        set(slot);
        // The two strikeouts exclude each other, but only a set one is switched off; an unset one
        // stays unset.
        if (state == 1 && record_[other] == 1)
            record_[other] = 0;
    } else if (box == superBox || box == subBox) {
        // Both boxes share one slot: 1 is superscript, 2 subscript, 0 neither. Checking
        // "Subscrip&t" stores 2 and thereby unchecks "Su&perscript"; unchecking either box stores
        // 0.
        record_[csVertPos] = state == 1 && box == subBox ? 2 : state;
    } else if (box == smallCapsBox || box == allCapsBox) {
        const int slot = box == smallCapsBox ? csSmallCaps : csAllCaps;
        const int other = box == smallCapsBox ? csAllCaps : csSmallCaps;
        set(slot);
        // Checking one kind of caps switches the other off. Where unset is allowed the two slots
        // also move together otherwise: unchecking one sets both to 0, and unsetting one unsets
        // both. Without that option, unchecking leaves the other alone.
        if (state == 1 || allowUnset)
            record_[other] = state == 1 ? 0 : state;
    } else if (box == shadowBox || box == outlineBox) {
        set(box == shadowBox ? csShadow : csOutline);
        // Shadow and outline may be combined, but neither goes with emboss or engrave. Unchecking
        // counts as a choice as well and zeroes those two; only the unset state leaves them alone.
        if (state != kUnset32) {
            record_[csEmboss] = 0;
            record_[csEngrave] = 0;
        }
        // White is the colour that emboss and engrave bring along, so it returns to automatic when
        // they give way.
        if (state == 1 && record_[csColor] == kWhite)
            record_[csColor] = kAutoColor;
    } else if (box == embossBox || box == engraveBox) {
        set(box == embossBox ? csEmboss : csEngrave);
        // Stricter than shadow and outline: emboss and engrave also exclude each other, so of
        // these four effects only the clicked one can remain.
        if (state != kUnset32) {
            record_[csShadow] = 0;
            record_[csOutline] = 0;
            record_[box == embossBox ? csEngrave : csEmboss] = 0;
        }
        // Raised or sunken letters are drawn white; plain letters go back to automatic.
        if (state == 1 && record_[csColor] == kAutoColor)
            record_[csColor] = kWhite;
        else if (state == 0 && record_[csColor] == kWhite)
            record_[csColor] = kAutoColor;
    } else if (box == kernBox) {
        // The kerning slot also carries the hidden mark (HiddenText.h), which the box leaves alone.
        const bool hidden = IsHiddenKerningValue(record_[csKerning]);
        // Checking the box takes the text's own size as the threshold: a size of 24 half-points
        // means kerning from 12 points. With the size unset it is 20, or 10 points. Unchecked and
        // unset pass through as they are, and the hidden mark is put back last.
        int32_t size = state;
        if (state == 1)
            size = record_[csSize] == kUnset32 ? kDefaultKerning : record_[csSize];
        record_[csKerning] = KerningSlotValue(size, hidden);
    }
}

void TFontFormatForm::ControlChange(QObject* sender)
{
    // UpdateControls() lowers this flag while it fills the controls; without the test, a signal
    // raised there could write half-filled values into the record.
    if (!ready_)
        return;
    const bool allowUnset = (options_ & ffoAllowUnset) != 0;
    // A readable value is converted and stored, and a blank edit unsets the slot where that is
    // allowed. In the remaining cases, such as text that is not a number, the slot keeps its last
    // value while the user goes on typing.
    auto editValue = [&](TDecimalEdit* edit, int slot, auto convert) {
        if (const auto value = edit->Value())
            record_[slot] = convert(*value);
        else if (edit->IsBlank() && allowUnset)
            record_[slot] = kUnset32;
    };
    if (sender == fontEdit) {
        // Only the name follows the typing; the handle in the record stays the old one until
        // Validate() checks the name.
        fontName_ = fontEdit->text().toStdU16String();
        if (fontName_.empty() && allowUnset)
            record_[csFont] = kUnset32;
    } else if (sender == fontList) {
        if (QListWidgetItem* item = fontList->currentItem()) {
            fontName_ = item->text().toStdU16String();
            // A name picked from the list can be resolved at once. If the font is not found, the
            // handle stays as it was and the name is left for Validate().
            if (TFontManager* fonts = FontManager())
                if (TRegFont* font = fonts->FindFont(fontName_))
                    record_[csFont] = int32_t(font->Handle);
        }
    } else if (sender == sizeEdit) {
        editValue(sizeEdit, csSize, DivFive);
    } else if (sender == sizeList) {
        if (QListWidgetItem* item = sizeList->currentItem())
            record_[csSize] = item->data(Qt::UserRole).toInt();
    } else if (sender == colorBox) {
        record_[csColor] = colorBox->Color();
    } else if (sender == hiliteBox) {
        record_[csHighlight] = hiliteBox->Color();
    } else if (sender == underlineColorBox) {
        record_[csUnderlineColor] = underlineColorBox->Color();
    } else if (sender == underlineStyleBox) {
        record_[csUnderline] = underlineStyleBox->currentData().toInt();
    } else if (auto* box = qobject_cast<QCheckBox*>(sender)) {
        // Catches the effect boxes and the kerning box alike, which is why none of them has a
        // branch of its own here.
        CheckChanged(box);
    } else if (sender == scaleEdit) {
        editValue(scaleEdit, csScale, [](int v) { return int32_t(v); });
    } else if (sender == spacingTypeBox || sender == positionTypeBox) {
        const int slot = sender == spacingTypeBox ? csSpacing : csVertOffset;
        const int type = static_cast<QComboBox*>(sender)->currentIndex();
        if (type == 0) {
            record_[slot] = 0;
        } else {
            // Changing the type keeps the amount and sets only its sign: spacing of -40 becomes 40
            // on "Expanded". With nothing to keep, the default is used, so "Compressed" from 0
            // gives -20 and "Lower" gives -3.
            int32_t amount = record_[slot] == kUnset32 || record_[slot] == 0
                ? (slot == csSpacing ? kDefaultSpacing : kDefaultOffset)
                : std::abs(record_[slot]);
            record_[slot] = type == 2 ? -amount : amount;
        }
    } else if (sender == spacingEdit) {
        editValue(spacingEdit, csSpacing, DivFive);
    } else if (sender == positionEdit) {
        editValue(positionEdit, csVertOffset, [](int v) { return int32_t(v); });
    } else if (sender == kernEdit) {
        // The mark has to be read first, because editValue() replaces the whole slot; it is then
        // combined with the new size.
        const bool hidden = IsHiddenKerningValue(record_[csKerning]);
        editValue(kernEdit, csKerning, DivFive);
        record_[csKerning] = KerningSlotValue(record_[csKerning], hidden);
    } else if (sender == copyButton) {
        // Validation turns a typed name into its handle, so the copy carries the font that the
        // edit shows. If it fails, nothing is copied.
        if (!Validate())
            return;
        std::array<uint32_t, kCharFormatSlots> slots {};
        // Copies the record slot by slot as raw bytes, so the record must not be larger than the
        // array of kCharFormatSlots values. Pasting does the reverse.
        std::memcpy(slots.data(), &record_, sizeof(record_));
        StoreCopiedCharFormat(slots);
    } else if (sender == pasteButton) {
        if (const auto copied = CopiedCharFormat()) {
            std::memcpy(&record_, copied->data(), sizeof(record_));
            // The pasted record brings only a handle, so the name is looked up afresh; keeping the
            // old one would let it override the pasted font in the preview and on OK.
            fontName_.clear();
            if (record_[csFont] != kUnset32)
                if (TFontManager* fonts = FontManager())
                    if (TRegFont* font = fonts->Font(TFontHandle(record_[csFont])))
                        fontName_ = font->Name;
        }
    }
    // Naming the sender spares the edit being typed in; the other controls follow the record,
    // including slots changed as a side effect.
    UpdateControls(sender);
}

void TFontFormatForm::UpdateControls(QObject* sender)
{
    // The former value is restored at the end instead of plain true, so the call from the
    // constructor leaves the flag down.
    const bool wasReady = ready_;
    ready_ = false;
    const bool allowUnset = (options_ & ffoAllowUnset) != 0;
    // setText() would move the cursor to the end at every keystroke.
    if (sender != fontEdit)
        fontEdit->setText(FontFormatFormQs(fontName_));
    {
        QSignalBlocker block(fontList);
        // MatchFixedString compares the whole name without regard to case, so a name typed in
        // lower case still selects its entry; a partial name selects nothing.
        const auto found = fontList->findItems(FontFormatFormQs(fontName_), Qt::MatchFixedString);
        fontList->setCurrentItem(found.isEmpty() ? nullptr : found.front());
        if (!found.isEmpty())
            fontList->scrollToItem(found.front());
    }
    if (sender != sizeEdit) {
        if (record_[csSize] == kUnset32)
            sizeEdit->clear();
        else
            sizeEdit->SetValue(record_[csSize] * 5);
    }
    {
        QSignalBlocker block(sizeList);
        // Dropped first, so that a size missing from the list leaves no entry selected.
        sizeList->setCurrentItem(nullptr);
        for (int i = 0; i < sizeList->count(); ++i)
            if (sizeList->item(i)->data(Qt::UserRole).toInt() == record_[csSize])
                sizeList->setCurrentRow(i);
    }
    colorBox->SetColor(record_[csColor]);
    hiliteBox->SetColor(record_[csHighlight]);
    underlineColorBox->SetColor(record_[csUnderlineColor]);
    const int32_t text = record_[csColor];
    // An automatic underline takes the colour of the text, so the entry's sample is renewed with
    // it; it is black while the text colour is unset or automatic.
    underlineColorBox->SetAutoEntry(QStringLiteral("Auto"), kAutoColor,
        text == kUnset32 || text == kAutoColor ? QColor(Qt::black) : ToQColor(text));
    // An unset style differs from 0 and so keeps the colour available.
    underlineColorBox->setEnabled(record_[csUnderline] != 0 || allowUnset);
    {
        QSignalBlocker block(underlineStyleBox);
        underlineStyleBox->setCurrentIndex(underlineStyleBox->findData(record_[csUnderline]));
    }
    // The last number is the slot value that counts as checked; it tells superscript (1) from
    // subscript (2), which read the same slot.
    const std::array<std::tuple<QCheckBox*, int, int32_t>, 12> checks
        = { { { boldBox, csBold, 1 }, { italicBox, csItalic, 1 }, { strikeBox, csStrike, 1 },
            { doubleStrikeBox, csDoubleStrike, 1 }, { superBox, csVertPos, 1 }, { subBox, csVertPos, 2 },
            { smallCapsBox, csSmallCaps, 1 }, { allCapsBox, csAllCaps, 1 }, { shadowBox, csShadow, 1 },
            { outlineBox, csOutline, 1 }, { embossBox, csEmboss, 1 }, { engraveBox, csEngrave, 1 } } };
    for (const auto& [box, slot, on] : checks) {
        // Without the unset option, a box has a third state only while its slot is unset. The
        // first click stores a real value, and the refill that follows takes the third state away.
        box->setTristate(allowUnset || record_[slot] == kUnset32);
        SetCheckValue(*box, record_[slot], on);
    }
    if (sender != scaleEdit) {
        if (record_[csScale] == kUnset32)
            scaleEdit->clear();
        else
            scaleEdit->SetValue(record_[csScale]);
    }
    // The sign selects the type, and the factor turns the slot's unit into the edit's: spacing of
    // -20 twips gives "Compressed" and -100 hundredths, or -1.00. Zero and unset both blank the
    // edit; the type box tells them apart, with "Normal" for zero and no entry for unset.
    auto typeAndValue = [&](QComboBox* type, TDecimalEdit* edit, int slot, int factor) {
        const int32_t value = record_[slot];
        {
            QSignalBlocker block(type);
            type->setCurrentIndex(value == kUnset32 ? -1 : value > 0 ? 1 : value == 0 ? 0 : 2);
        }
        if (sender != edit) {
            if (value == kUnset32 || value == 0)
                edit->clear();
            else
                edit->SetValue(value * factor);
        }
    };
    typeAndValue(spacingTypeBox, spacingEdit, csSpacing, 5);
    typeAndValue(positionTypeBox, positionEdit, csVertOffset, 1);
    // Works on the size without the hidden mark; otherwise the mark could show up as a kerning
    // threshold.
    const int32_t kerning = KerningSize(record_[csKerning]);
    if (sender != kernEdit) {
        if (kerning == kUnset32 || kerning == 0)
            kernEdit->clear();
        else
            kernEdit->SetValue(kerning * 5);
    }
    kernBox->setTristate(allowUnset || kerning == kUnset32);
    {
        QSignalBlocker block(kernBox);
        kernBox->setCheckState(kerning == kUnset32 ? Qt::PartiallyChecked
                : kerning == 0                     ? Qt::Unchecked
                                                   : Qt::Checked);
    }
    // Checked at each refill, so "Paste" becomes available as soon as "Copy" has stored a format.
    pasteButton->setEnabled(CopiedCharFormat().has_value());
    PaintPreview();
    ready_ = wasReady;
}

void TFontFormatForm::PaintPreview()
{
    // A copy, so that the font looked up for a half-typed name never gets into the record.
    TCharFormat shown = record_;
    // A name typed but not yet checked is previewed as the font it names, when one is known.
    if (!fontName_.empty())
        if (TFontManager* fonts = FontManager())
            if (TRegFont* font = fonts->FindFont(fontName_))
                shown[csFont] = int32_t(font->Handle);
    const QImage image = RenderCharFormatPreview(FontPreviewSample(doc_, fontName_), shown, preview->size());
    preview->setPixmap(QPixmap::fromImage(image));
}

void TFontFormatForm::ApplyAsDefault()
{
    // Validates first, so that the kept values hold the handle of the typed font. They are a
    // snapshot: later edits in the dialog do not alter them.
    if (!Validate())
        return;
    if (ConfirmDefaultTemplateChange(
            "Do you want the current font settings to become the default font settings?"))
        asDefault_ = record_;
}

bool TFontFormatForm::Validate()
{
    // A blank name left as it opened keeps the text's font: there is nothing to check.
    const bool unnamedKept = fontName_.empty() && record_[csFont] == unnamedFont_;
    if (!unnamedKept && (!fontName_.empty() || record_[csFont] != kUnset32)) {
        if (TFontManager* fonts = FontManager()) {
            // Checked on a copy, so a failed check leaves the handle in the record unchanged; the
            // callback then takes the user to the font field.
            int32_t entry = record_[csFont];
            if (!fonts->CheckFontName(entry, fontName_, [this] { fontEdit->setFocus(); }))
                return false;
            record_[csFont] = entry;
        }
    }
    return TStdDlgForm::Validate();
}

void TFontFormatForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first because the result is read afterwards. Only a result of 1 is
    // validated, so Cancel works even with a bad font name; a failure sets 0 to keep the dialog
    // open.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && !Validate())
        SetModalResult(0);
}

bool ShowFontFormatDialog(TCharFormat& record, uint8_t options, uint32_t helpTopic, TDoc* doc,
    std::optional<TCharFormat>* asDefault)
{
    TFontFormatForm form(record, options, doc, nullptr);
    form.SetHelpTopic(helpTopic);
    form.defaultButton->setVisible(asDefault != nullptr);
    const bool ok = form.exec() == 1;
    // Done for OK and Cancel alike, so the sample text does not carry over to the next dialog.
    FontPreviewSampleText().clear();
    // Stands before the test of ok, since a confirmed default counts even when the dialog is
    // cancelled. If none was confirmed, the caller's optional becomes empty.
    if (asDefault)
        *asDefault = form.AsDefault();
    if (!ok)
        return false;
    record = form.Record();
    // The language stays as the text (or style) has it.
    record[csLanguage] = kUnset32;
    // Reached only after OK, so a cancelled dialog does not change the page that opens next time.
    LastFontFormatPage() = form.pageControl->currentIndex();
    return true;
}

} // namespace vel
