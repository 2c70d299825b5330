/*
 * Builds the dialogs for page settings, line numbers, columns, page numbering and document
 * properties, and opens them for the section commands. Each form edits its own copy of the record,
 * and the caller's record is replaced only when exec returns 1. In the first three, a signal goes
 * to ControlChange, which changes the copy; the refresh that follows writes the copy back into the
 * controls with ready_ false, so that it is not taken for input. On OK the base class acts first,
 * then the form checks its boxes and sets the modal result to 0 to stay open.
 */
#include "ui/editing/sections/SectionForms.h"

#include "commands/handlers/SectionHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pages/PaperSizes.h"
#include "document/thumbnails/PageThumbnail.h"
#include "formats/filecommands/DocFileState.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/printing/PrintSpooler.h"
#include "services/MessageBox.h"
#include "services/units/ScreenUnits.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/widgets/LabelBuddies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// Upper limit, in twips, of the margin, header, footer and line number distance boxes. At 1440
// twips to the inch it is 22 inches.
constexpr int32_t kMaxMeasure = 31680;
// The optional message that asks about margins outside the printable area.
constexpr int kPrintableAreaMessage = 18;

// Limits and value are given in twips and converted here, so the box itself works in the user's
// unit. Whoever reads Value() has to convert it back with UnitsToTwips before storing it.
TDecimalEdit* MeasureEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips, int32_t value)
{
    auto* edit = new TDecimalEdit(parent);
    edit->Decimals = 2;
    edit->MeasureUnits = true;
    edit->Suffix = QString::fromStdString(GetUnitName());
    edit->Increment = 10;
    edit->SetRange(TwipsToUnits(minTwips), TwipsToUnits(maxTwips));
    edit->SetValue(TwipsToUnits(value));
    return edit;
}

// The item data carries the code that ApplyTo() returns, so the order of the items is free. An
// empty list gets one entry with code 0, which keeps currentData() valid.
QComboBox* ApplyToBox(QWidget* parent, const TApplyToChoices& applyTo)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, code] : applyTo.Items)
        box->addItem(QString::fromStdString(text), code);
    if (box->count() == 0)
        box->addItem(QStringLiteral("Whole document"), 0);
    // findData gives -1 when the chosen code is not listed; the first item is taken then.
    box->setCurrentIndex(std::max(0, box->findData(applyTo.Chosen)));
    return box;
}

// Draws the miniature page into the label, on the dialog's button-face colour.
void ShowPageThumbnail(QLabel& label, const TPageParams& page, const TSectionFormat& columns,
    const TThumbHeaderFooter& headerFooter, bool singlePage)
{
    // The picture is drawn at the label's present size, so a caller has to give the label its size
    // first; both forms do so with setFixedSize.
    const QSize size = label.size();
    if (size.isEmpty())
        return;
    TBitmap bitmap(size.width(), size.height());
    TCairoCanvas canvas(bitmap);
    const QColor face = label.palette().color(QPalette::Button);
    canvas.SelectBrush(
        TBrush::Solid(RGBColor(uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue()))));
    TThumbnailMetrics metrics;
    metrics.baseUnit = std::max(1, ScaleByUiFont(2));
    DrawPageThumbnail(
        canvas, { 0, 0, size.width(), size.height() }, page, columns, headerFooter, singlePage, metrics);
    canvas.Flush();
    // The QImage only borrows the memory of the bitmap, which ends with this function, so copy()
    // gives the picture pixels of its own. The Flush before it makes sure that the drawing has
    // reached those bytes.
    label.setPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(),
        bitmap.Height(), bitmap.Stride(), QImage::Format_RGB32)
                                           .copy()));
}

} // namespace

// --- Page Settings ---

namespace {

// The page settings Copy puts aside for Paste, for the program's run.
std::optional<TPageParams>& PageSettingsClipboard()
{
    static std::optional<TPageParams> clipboard;
    return clipboard;
}

// The tab shown when OK was last pressed.
int& LastPageSettingsTab()
{
    static int tab = 0;
    return tab;
}

constexpr int kPageSettingsTopic = 4000;
constexpr int kLineNumbersTopic = 207100;

// A byte flag of the record as a check box shows it: grey only for a value several sections differ in.
void ShowFlag(QCheckBox* box, uint8_t value)
{
    // The grey state can be clicked only while the value is unset. Once the user has chosen on or
    // off, the next refresh takes the third state away, and clicking no longer leads back to
    // "leave as it is".
    box->setTristate(value == kUnsetByte);
    box->setCheckState(value == kUnsetByte ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
}

// The reverse of ShowFlag, with 1 for a checked box. ControlChange calls it just for the box that
// was clicked, so a stored nonzero value other than 1 survives until its own box is used.
uint8_t FlagOf(const QCheckBox* box)
{
    const Qt::CheckState state = box->checkState();
    return state == Qt::PartiallyChecked ? kUnsetByte : state == Qt::Checked ? 1 : 0;
}

// An unset measure shows as an empty box, which is why the checks on OK have to let blank boxes
// pass.
void ShowMeasure(TDecimalEdit* edit, int32_t twips)
{
    if (twips == kUnset32)
        edit->clear();
    else
        edit->SetValue(TwipsToUnits(twips));
}

} // namespace

// The boxes are created with placeholder values; the real ones come from the Refresh at the end,
// which reads setup_. ready_ is still false during that call and becomes true after it, when the
// controls agree with the record.
TPageSetupForm::TPageSetupForm(const TPageParams& setup, const TApplyToChoices& applyTo, QWidget* parent)
    : TStdDlgForm(parent)
    , setup_(setup)
{
    setWindowTitle(QStringLiteral("Page Settings"));
    SetHelpTopic(kPageSettingsTopic);
    auto* layout = new QGridLayout(this);
    tabs = new QTabWidget(this);

    // Margins
    auto* marginsTab = new QWidget(tabs);
    auto* marginGrid = new QGridLayout(marginsTab);
    // These two labels get their text in Refresh, because it depends on whether the margins are
    // mirrored.
    leftLbl = new QLabel(marginsTab);
    rightLbl = new QLabel(marginsTab);
    QLabel* marginLbls[4] = { leftLbl, rightLbl, new QLabel(QStringLiteral("&Top:"), marginsTab),
        new QLabel(QStringLiteral("&Bottom:"), marginsTab) };
    // marginEdts is ordered left, right, top, bottom, and ControlChange, Refresh and BoxesValid
    // index it that way. The rows only change the look: top and bottom come first, so index 0
    // (left) stands in row 2 and index 2 (top) in row 0.
    const int marginRows[4] = { 2, 3, 0, 1 };
    for (int i = 0; i < 4; ++i) {
        marginEdts[size_t(i)] = MeasureEdit(marginsTab, 0, kMaxMeasure, 0);
        marginLbls[i]->setBuddy(marginEdts[size_t(i)]);
        marginGrid->addWidget(marginLbls[i], marginRows[i], 0);
        marginGrid->addWidget(marginEdts[size_t(i)], marginRows[i], 1);
    }
    mirrorCheck = new QCheckBox(QStringLiteral("&Mirror margins"), marginsTab);
    marginGrid->addWidget(mirrorCheck, 4, 0, 1, 2);
    auto* edge = new QGroupBox(QStringLiteral("From edge"), marginsTab);
    auto* edgeGrid = new QGridLayout(edge);
    headerEdt = MeasureEdit(edge, 0, kMaxMeasure, 0);
    footerEdt = MeasureEdit(edge, 0, kMaxMeasure, 0);
    edgeGrid->addWidget(new QLabel(QStringLiteral("&Header:"), edge), 0, 0);
    edgeGrid->addWidget(headerEdt, 0, 1);
    edgeGrid->addWidget(new QLabel(QStringLiteral("&Footer:"), edge), 1, 0);
    edgeGrid->addWidget(footerEdt, 1, 1);
    marginGrid->addWidget(edge, 0, 2, 3, 1);
    marginGrid->setRowStretch(5, 1);
    tabs->addTab(marginsTab, QStringLiteral("Margins"));

    // Page Format
    auto* paperTab = new QWidget(tabs);
    auto* paperGrid = new QGridLayout(paperTab);
    paperBox = new QComboBox(paperTab);
    paperBox->setObjectName(QStringLiteral("SizeBx"));
    // The item data is the index in the table of standard sizes. The "custom" entry is not added
    // here: Refresh puts it in and takes it out as the page size requires.
    for (int i = 0; i < kStandardPaperSizeCount; ++i)
        paperBox->addItem(QString::fromStdString(GetPaperSizeName(i, false)), i);
    widthEdt = MeasureEdit(paperTab, kMinPageSide, kMaxPageSide, kMinPageSide);
    heightEdt = MeasureEdit(paperTab, kMinPageSide, kMaxPageSide, kMinPageSide);
    paperGrid->addWidget(new QLabel(QStringLiteral("Paper &format:"), paperTab), 0, 0);
    paperGrid->addWidget(paperBox, 0, 1, 1, 3);
    paperGrid->addWidget(new QLabel(QStringLiteral("&Width:"), paperTab), 1, 0);
    paperGrid->addWidget(widthEdt, 1, 1);
    paperGrid->addWidget(new QLabel(QStringLiteral("&Height:"), paperTab), 1, 2);
    paperGrid->addWidget(heightEdt, 1, 3);
    auto* orientation = new QGroupBox(QStringLiteral("Page orientation"), paperTab);
    auto* orientationRow = new QHBoxLayout(orientation);
    portraitBtn = new QRadioButton(QStringLiteral("&Portrait"), orientation);
    landscapeBtn = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    orientationRow->addWidget(portraitBtn);
    orientationRow->addWidget(landscapeBtn);
    paperGrid->addWidget(orientation, 2, 0, 1, 4);
    paperGrid->setRowStretch(3, 1);
    tabs->addTab(paperTab, QStringLiteral("Page Format"));

    // Layout
    auto* layoutTab = new QWidget(tabs);
    auto* layoutBox = new QVBoxLayout(layoutTab);
    auto* headers = new QGroupBox(QStringLiteral("Headers and footers"), layoutTab);
    auto* headersBox = new QVBoxLayout(headers);
    oddEvenCheck = new QCheckBox(QStringLiteral("Different &odd and even"), headers);
    firstPageCheck = new QCheckBox(QStringLiteral("Different &first page"), headers);
    headersBox->addWidget(oddEvenCheck);
    headersBox->addWidget(firstPageCheck);
    layoutBox->addWidget(headers);
    endnotesCheck = new QCheckBox(QStringLiteral("&Suppress endnotes"), layoutTab);
    layoutBox->addWidget(endnotesCheck);
    lineNumbersBtn = new QPushButton(QStringLiteral("Line &Numbers..."), layoutTab);
    layoutBox->addWidget(lineNumbersBtn, 0, Qt::AlignLeft);
    layoutBox->addStretch();
    tabs->addTab(layoutTab, QStringLiteral("Layout"));
    layout->addWidget(tabs, 0, 0, 1, 2);

    auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewBox = new QVBoxLayout(preview);
    previewImg = new QLabel(preview);
    previewImg->setObjectName(QStringLiteral("PreviewImg"));
    previewImg->setFixedSize(ScaleByUiFont(150), ScaleByUiFont(120));
    previewBox->addWidget(previewImg);
    layout->addWidget(preview, 0, 2);

    auto* applyLbl = new QLabel(QStringLiteral("&Apply to:"), this);
    applyToBox = ApplyToBox(this, applyTo);
    // A disabled box still has a current item, so ApplyTo() gives its code as usual.
    applyToBox->setEnabled(!ThisSectionOnly());
    applyLbl->setBuddy(applyToBox);
    layout->addWidget(applyLbl, 1, 0);
    layout->addWidget(applyToBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    defaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
    copyBtn = new QPushButton(QStringLiteral("Copy"), this);
    pasteBtn = new QPushButton(QStringLiteral("Paste"), this);
    buttons->addWidget(defaultBtn);
    buttons->addWidget(copyBtn);
    buttons->addWidget(pasteBtn);
    buttons->addStretch();
    layout->addLayout(buttons, 2, 0, 1, 3);
    // This empty row keeps room for the dialog buttons, which are not part of the layout.
    layout->setRowMinimumHeight(3, DlgButtons().ReservedHeight());

    // The signals connected here and below (textEdited, clicked, activated) come from user actions
    // and not from values set in code. The sender is passed on so that Refresh can leave the box
    // being typed in alone.
    for (TDecimalEdit* edit : { marginEdts[0], marginEdts[1], marginEdts[2], marginEdts[3], headerEdt,
             footerEdt, widthEdt, heightEdt })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });
    for (QCheckBox* box : { mirrorCheck, oddEvenCheck, firstPageCheck, endnotesCheck })
        connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    connect(paperBox, &QComboBox::activated, this, [this] { ControlChange(paperBox); });
    connect(portraitBtn, &QRadioButton::clicked, this, [this] { ControlChange(portraitBtn); });
    connect(landscapeBtn, &QRadioButton::clicked, this, [this] { ControlChange(landscapeBtn); });
    // The line number dialog changes setup_ of this form, so its OK reaches the caller only if
    // this dialog is closed with OK too.
    connect(lineNumbersBtn, &QPushButton::clicked, this, [this] {
        if (ShowLineNumbersDialog(setup_, this))
            Refresh(nullptr);
    });
    // Nothing is copied while a box holds an invalid entry. The Refresh after it enables Paste
    // once there is something to paste.
    connect(copyBtn, &QPushButton::clicked, this, [this] {
        if (BoxesValid())
            PageSettingsClipboard() = setup_;
        Refresh(nullptr);
    });
    // Paste replaces the whole record, line numbering included, not just the fields of the tab in
    // view.
    connect(pasteBtn, &QPushButton::clicked, this, [this] {
        if (const std::optional<TPageParams>& kept = PageSettingsClipboard()) {
            setup_ = *kept;
            Refresh(nullptr);
        }
    });
    // The boxes are checked first, so the question is not asked about an invalid entry. The answer
    // only puts a copy aside in asDefault_; later changes in the dialog do not alter that copy
    // unless the button is pressed again.
    connect(defaultBtn, &QPushButton::clicked, this, [this] {
        if (BoxesValid()
            && ConfirmDefaultTemplateChange(
                "Do you want the current page settings to become the default page settings?"))
            asDefault_ = setup_;
    });
    tabs->setCurrentIndex(std::clamp(LastPageSettingsTab(), 0, tabs->count() - 1));
    Refresh(nullptr);
    ready_ = true;
    BuddyLabels(*this);
}

// Stops at the first box that fails, so the user is told about one box at a time. Blank boxes
// pass, since they stand for values the sections differ in.
bool TPageSetupForm::BoxesValid()
{
    for (TDecimalEdit* edit : { marginEdts[0], marginEdts[1], marginEdts[2], marginEdts[3], headerEdt,
             footerEdt, widthEdt, heightEdt })
        if (!edit->ValidateOrBlank())
            return false;
    return true;
}

// Finds the field that belongs to the sender, stores the new value in setup_ and then refreshes
// the other controls. The paper size and the orientation depend on each other, so both are worked
// out here from the record as it was before the change.
void TPageSetupForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    TPageParams& p = setup_;
    const std::pair<TDecimalEdit*, int32_t*> measures[] = { { marginEdts[0], &p.LeftMargin },
        { marginEdts[1], &p.RightMargin }, { marginEdts[2], &p.TopMargin },
        { marginEdts[3], &p.BottomMargin }, { headerEdt, &p.HeaderDistance },
        { footerEdt, &p.FooterDistance }, { widthEdt, &p.PageWidth }, { heightEdt, &p.PageHeight } };
    // A box whose text gives no value at the moment, as can happen halfway through typing, leaves
    // its field as it was.
    for (const auto& [edit, field] : measures)
        if (sender == edit)
            if (const std::optional<int> value = edit->Value())
                *field = UnitsToTwips(*value);
    const std::pair<QCheckBox*, uint8_t*> flags[] = { { mirrorCheck, &p.MirrorMargins },
        { oddEvenCheck, &p.FacingPages }, { firstPageCheck, &p.PageFlag2 }, { endnotesCheck, &p.PageFlag3 } };
    for (const auto& [box, field] : flags)
        if (sender == box)
            *field = FlagOf(box);
    const bool orientationUnset = p.PageFlag == kUnsetByte;
    const bool landscape = !orientationUnset && (p.PageFlag & 1) != 0;
    if (sender == paperBox && paperBox->currentData().toInt() < kStandardPaperSizeCount) {
        const TPaperSize& paper = GetPaperSize(paperBox->currentData().toInt());
        bool turn = landscape;
        if (orientationUnset) {
            turn = paper.height < paper.width;
            p.PageFlag = turn ? 1 : 0;
        }
        // The table's sides are exchanged for a landscape page: paper 12240 wide and 15840 high
        // gives a page 15840 wide and 12240 high.
        p.PageWidth = turn ? paper.height : paper.width;
        p.PageHeight = turn ? paper.width : paper.height;
    }
    // Clicking the orientation that is already set does nothing. With the orientation unset either
    // button counts as a change.
    if ((sender == portraitBtn && (orientationUnset || landscape))
        || (sender == landscapeBtn && (orientationUnset || !landscape))) {
        const bool toLandscape = sender == landscapeBtn;
        // The sides are exchanged only if the page still has the shape of its old orientation. A
        // portrait page of 12240 by 15840 becomes 15840 by 12240; a portrait page that is already
        // 15840 by 12240 keeps its sides and changes just the flag. With the orientation unset the
        // sides are not touched.
        if (!orientationUnset
            && ((!landscape && p.PageWidth < p.PageHeight) || (landscape && p.PageHeight < p.PageWidth)))
            std::swap(p.PageWidth, p.PageHeight);
        // Bit 0 is the orientation and the other bits of the byte are kept. An unset byte holds no
        // real bits to keep, so it is replaced as a whole by 0 or 1.
        p.PageFlag = uint8_t(
            orientationUnset ? (toLandscape ? 1u : 0u) : ((p.PageFlag & ~1u) | (toLandscape ? 1u : 0u)));
    }
    Refresh(sender);
}

// Writes setup_ into the controls, except for the measure box that sent the change: rewriting its
// text would disturb the typing. The previous ready_ is restored rather than set to true, so the
// call from the constructor leaves it false. Pass nullptr to rewrite them all.
void TPageSetupForm::Refresh(QObject* sender)
{
    const bool ready = ready_;
    ready_ = false;
    const TPageParams& p = setup_;
    const std::pair<TDecimalEdit*, int32_t> measures[]
        = { { marginEdts[0], p.LeftMargin }, { marginEdts[1], p.RightMargin }, { marginEdts[2], p.TopMargin },
              { marginEdts[3], p.BottomMargin }, { headerEdt, p.HeaderDistance },
              { footerEdt, p.FooterDistance }, { widthEdt, p.PageWidth }, { heightEdt, p.PageHeight } };
    for (const auto& [edit, value] : measures)
        if (edit != sender)
            ShowMeasure(edit, value);
    // Only a definite 1 gives the inside and outside labels; when the sections differ, left and
    // right stay.
    const bool mirrored = p.MirrorMargins == 1;
    leftLbl->setText(mirrored ? QStringLiteral("I&nside:") : QStringLiteral("&Left:"));
    rightLbl->setText(mirrored ? QStringLiteral("&Outside:") : QStringLiteral("&Right:"));
    // The paper list names the size when it is one of the table's, either way round; "custom" else.
    const int customAt = paperBox->findData(kCustomPaperSize);
    // With either side unset no size can be named, and index -1 leaves the list blank. Otherwise
    // the "custom" entry is added when the size needs it and removed when it does not. The index
    // is looked up again afterwards, as the list may have changed.
    if (p.PageWidth == kUnset32 || p.PageHeight == kUnset32)
        paperBox->setCurrentIndex(-1);
    else {
        const int paper = FindPaperSize(p.PageWidth, p.PageHeight);
        if (paper == kCustomPaperSize && customAt < 0)
            paperBox->addItem(QStringLiteral("custom"), kCustomPaperSize);
        else if (paper != kCustomPaperSize && customAt >= 0)
            paperBox->removeItem(customAt);
        paperBox->setCurrentIndex(paperBox->findData(paper));
    }
    const bool unset = p.PageFlag == kUnsetByte;
    // Exclusive radio buttons do not let the checked one be unchecked by code. Switching that off
    // for a moment allows both to be cleared, which is how an unset orientation is shown.
    portraitBtn->setAutoExclusive(false);
    landscapeBtn->setAutoExclusive(false);
    portraitBtn->setChecked(!unset && !(p.PageFlag & 1));
    landscapeBtn->setChecked(!unset && (p.PageFlag & 1));
    portraitBtn->setAutoExclusive(true);
    landscapeBtn->setAutoExclusive(true);
    ShowFlag(mirrorCheck, p.MirrorMargins);
    ShowFlag(oddEvenCheck, p.FacingPages);
    ShowFlag(firstPageCheck, p.PageFlag2);
    ShowFlag(endnotesCheck, p.PageFlag3);
    pasteBtn->setEnabled(PageSettingsClipboard().has_value());
    DrawPreview();
    ready_ = ready;
}

// Works on a copy, so that clamping for the picture does not replace unset or unusual values in
// setup_. The text width is worked out after the clamping, from the sides and margins that are
// drawn: 12240 with margins of 1800 on both sides leaves 8640.
void TPageSetupForm::DrawPreview()
{
    TSectionFormat columns {};
    DefaultSectionFormat(columns);
    TThumbHeaderFooter hf;
    hf.header = hasHeaders;
    hf.footer = hasHeaders;
    TPageParams page = setup_;
    ClampPageSetup(page);
    page.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
    ShowPageThumbnail(*previewImg, page, columns, hf, false);
}

int TPageSetupForm::ApplyTo() const
{
    return applyToBox->currentData().toInt();
}

// Goes on only after an accepted OK. Invalid boxes keep the dialog open; then the margins are
// compared with the printer's minimum, and the user decides what happens to those below it.
void TPageSetupForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    if (!BoxesValid()) {
        SetModalResult(0);
        return;
    }
    LastPageSettingsTab() = tabs->currentIndex();
    const std::optional<TPrinterMargins> least
        = DefaultPrinterMinMargins(SystemSpooler(), setup_.PageWidth, setup_.PageHeight);
    // Without printer margins there is nothing to compare with, so the OK stands.
    if (!least)
        return;
    const TPageParams& setup = setup_;
    // Left, right, top, bottom as the record stands, and the header and footer distances when a
    // header or footer shows them; unset fields keep each section's own.
    const int32_t mins[4] = { least->Left, least->Right, least->Top, least->Bottom };
    const int32_t set[4] = { setup.LeftMargin, setup.RightMargin, setup.TopMargin, setup.BottomMargin };
    // Unset fields are left out of the comparison, so margins that differ between sections do not
    // raise the question.
    const auto below = [](int32_t value, int32_t minimum) { return value != kUnset32 && value < minimum; };
    bool outside = false;
    for (int i = 0; i < 4; ++i)
        outside = outside || below(set[i], mins[i]);
    if (hasHeaders)
        outside = outside || below(setup.HeaderDistance, least->Top)
            || below(setup.FooterDistance, least->Bottom);
    if (!outside)
        return;
    // The margins tab is brought up before the question, so the values it is about can be seen
    // behind it.
    tabs->setCurrentIndex(0);
    const int answer = MessageBoxes().ShowOptional(
        "One or more margins are set outside the printable area of the default printer.\r\rIf you click "
        "\"Yes\", Velmoria will set minimal values for these margins, and return you to the \"Page "
        "Settings\" dialog.\r\rIf you click \"No\", the current margin values will be kept, and the \"Page "
        "Settings\" dialog will be closed.\r\rIf you click \"Cancel\", no change will be made to the current "
        "margin values and you will be returned to the \"Page Settings\" dialog.",
        TMessageKind::Confirm, kPrintableAreaMessage);
    // "No" leaves the modal result at 1, and the dialog closes with the margins as typed. "Yes"
    // and "Cancel" both return to the dialog, but only "Yes" goes on to change values.
    if (answer == mrNo)
        return;
    SetModalResult(0);
    if (answer != mrYes)
        return;
    // The boxes show the user's unit: a raised value is rounded up, so that it reads back no smaller
    // than the minimum.
    const auto raise = [](int32_t& field, int32_t twips) {
        if (field == kUnset32 || field >= twips)
            return;
        // The conversion to units may round down, so the loop steps up to the first unit that
        // reads back as at least the minimum. The field gets that rounded value, which makes the
        // record and the box agree.
        int units = TwipsToUnits(twips);
        while (UnitsToTwips(units) < twips)
            ++units;
        field = UnitsToTwips(units);
    };
    raise(setup_.LeftMargin, least->Left);
    raise(setup_.RightMargin, least->Right);
    raise(setup_.TopMargin, least->Top);
    raise(setup_.BottomMargin, least->Bottom);
    if (hasHeaders) {
        raise(setup_.HeaderDistance, least->Top);
        raise(setup_.FooterDistance, least->Bottom);
    }
    // Shows the raised margins; the user has to press OK again to accept them.
    Refresh(nullptr);
}

// --- Line Numbers ---

TLineNumForm::TLineNumForm(const TPageParams& setup, QWidget* parent)
    : TStdDlgForm(parent)
    , setup_(setup)
{
    setWindowTitle(QStringLiteral("Line Numbers"));
    SetHelpTopic(kLineNumbersTopic);
    auto* grid = new QGridLayout(this);
    enableCheck = new QCheckBox(QStringLiteral("&Enable line numbering"), this);
    // The grey state is offered only when the record came in with the setting unset. Unlike the
    // page settings flags, it stays available for as long as the dialog is open.
    enableCheck->setTristate(setup.LineNumberCountBy == kUnset32);
    startEdt = new TDecimalEdit(this);
    startEdt->SetRange(1, 32767);
    countByEdt = new TDecimalEdit(this);
    countByEdt->SetRange(1, 100);
    distanceEdt = MeasureEdit(this, 0, kMaxMeasure, 0);
    // A distance of 0 is shown as the word "Auto" instead of a measure.
    distanceEdt->SpecialText = QStringLiteral("Auto");
    distanceEdt->SpecialValue = 0;
    grid->addWidget(enableCheck, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start &at:"), this), 1, 0);
    grid->addWidget(startEdt, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("From &text:"), this), 2, 0);
    grid->addWidget(distanceEdt, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Count &by:"), this), 3, 0);
    grid->addWidget(countByEdt, 3, 1);
    auto* numbering = new QGroupBox(QStringLiteral("Numbering:"), this);
    auto* numberingBox = new QVBoxLayout(numbering);
    pageBtn = new QRadioButton(QStringLiteral("Restart each &page"), numbering);
    sectionBtn = new QRadioButton(QStringLiteral("Restart each &section"), numbering);
    continuousBtn = new QRadioButton(QStringLiteral("&Continuous"), numbering);
    numberingBox->addWidget(pageBtn);
    numberingBox->addWidget(sectionBtn);
    numberingBox->addWidget(continuousBtn);
    grid->addWidget(numbering, 4, 0, 1, 2);
    grid->setRowMinimumHeight(5, DlgButtons().ReservedHeight());
    connect(enableCheck, &QCheckBox::clicked, this, [this] { ControlChange(enableCheck); });
    for (TDecimalEdit* edit : { startEdt, countByEdt, distanceEdt })
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChange(edit); });
    for (QRadioButton* button : { pageBtn, sectionBtn, continuousBtn })
        connect(button, &QRadioButton::clicked, this, [this, button] { ControlChange(button); });
    Refresh();
    ready_ = true;
    BuddyLabels(*this);
    enableCheck->setFocus();
}

// Typed numbers are stored and the method returns, since writing the box back would disturb the
// typing. The check box and the radio buttons go on to Refresh.
void TLineNumForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    TPageParams& p = setup_;
    if (sender == enableCheck) {
        const Qt::CheckState state = enableCheck->checkState();
        // LineNumberCountBy is also the on/off switch: 0 means no line numbers. Switching on
        // stores 1, so a count of 5 that is switched off and on again comes back as 1.
        p.LineNumberCountBy = state == Qt::PartiallyChecked ? kUnset32 : state == Qt::Checked ? 1 : 0;
    } else if (sender == startEdt) {
        if (const std::optional<int> value = startEdt->Value())
            p.LineNumberStart = *value;
        return;
    } else if (sender == countByEdt) {
        if (const std::optional<int> value = countByEdt->Value())
            p.LineNumberCountBy = *value;
        return;
    } else if (sender == distanceEdt) {
        if (const std::optional<int> value = distanceEdt->Value())
            p.LineNumberDistance = UnitsToTwips(*value);
        return;
    } else if (sender == pageBtn)
        p.LineNumberRestart = lnrEachPage;
    else if (sender == sectionBtn)
        p.LineNumberRestart = lnrEachSection;
    else if (sender == continuousBtn)
        p.LineNumberRestart = lnrContinuous;
    Refresh();
}

void TLineNumForm::Refresh()
{
    const bool ready = ready_;
    ready_ = false;
    const TPageParams& p = setup_;
    const bool unset = p.LineNumberCountBy == kUnset32;
    enableCheck->setCheckState(unset   ? Qt::PartiallyChecked
            : p.LineNumberCountBy != 0 ? Qt::Checked
                                       : Qt::Unchecked);
    // An unset count is treated as on here, so the fields stay open for input while the check box
    // is grey.
    const bool on = p.LineNumberCountBy != 0;
    for (QWidget* w : std::initializer_list<QWidget*> {
             startEdt, distanceEdt, countByEdt, pageBtn, sectionBtn, continuousBtn })
        w->setEnabled(on);
    // The clamping affects only what is shown; the record keeps its value. With numbering off, the
    // count of 0 appears as 1 in its disabled box.
    if (p.LineNumberStart == kUnset32)
        startEdt->clear();
    else
        startEdt->SetValue(std::clamp(p.LineNumberStart, 1, 32767));
    if (unset)
        countByEdt->clear();
    else
        countByEdt->SetValue(std::clamp(p.LineNumberCountBy, 1, 100));
    ShowMeasure(distanceEdt, p.LineNumberDistance);
    // A restart setting that is none of these three leaves all the buttons unchecked when the
    // dialog opens.
    pageBtn->setChecked(p.LineNumberRestart == lnrEachPage);
    sectionBtn->setChecked(p.LineNumberRestart == lnrEachSection);
    continuousBtn->setChecked(p.LineNumberRestart == lnrContinuous);
    ready_ = ready;
}

// With numbering switched off the fields do not matter and are not checked. Otherwise the first
// box that fails gets the focus and the dialog stays open. A blank box is accepted only while the
// count is unset, that is, when the user has not settled the numbering for the sections.
void TLineNumForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel || setup_.LineNumberCountBy == 0)
        return;
    for (TDecimalEdit* edit : { startEdt, distanceEdt, countByEdt })
        if (!edit->ValidateOrBlank() || (edit->IsBlank() && setup_.LineNumberCountBy != kUnset32)) {
            edit->setFocus();
            SetModalResult(0);
            return;
        }
}

// Returns true and changes `setup` only after OK; on cancel the caller's record is untouched.
bool ShowLineNumbersDialog(TPageParams& setup, QWidget* parent)
{
    TLineNumForm form(setup, parent);
    if (form.exec() != 1)
        return false;
    setup = form.Setup();
    return true;
}

// --- Columns ---

namespace {

// One of the pattern boxes: bars in columns as the pattern lays them out, framed when the layout
// is that pattern. A click or the focus (its label's key) chooses it, a double click confirms.
class TColumnPatternBox final : public QWidget {
public:
    // `preset` is the layout to draw and compare with, `box` the index to give to ChoosePattern.
    // `edit` is held by reference, so a repaint shows the form's present layout without being told
    // about it.
    TColumnPatternBox(int preset, TColumnEditForm& form, const TColumnLayoutEdit& edit, int box)
        : QWidget(&form)
        , preset_(preset)
        , form_(form)
        , edit_(edit)
        , box_(box)
    {
        // Reached by its label's access key, not by Tab.
        setFocusPolicy(Qt::ClickFocus);
        const int side = ScaleByUiFont(36) + 2 * ScaleByUiFont(2);
        setFixedSize(side + ScaleByUiFont(8), side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& pal = palette();
        const int u = std::max(1, ScaleByUiFont(2));
        QRect r = rect();
        painter.fillRect(r, pal.color(QPalette::Base));
        r.adjust(u, u, -u, -u);
        // The frame follows the layout, not the last click: typing widths that no longer match the
        // pattern takes it away at the next repaint.
        if (edit_.IsPreset(preset_)) {
            painter.setPen(QPen(pal.color(QPalette::Highlight), u));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = r.adjusted(u, u, -u, -u);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        r.adjust(4 * u, 4 * u, -4 * u, -4 * u);
        // QRect::right() is the last pixel inside, so 1 is added to make `right` an exclusive end.
        // The pairs below are all start and exclusive end.
        const int left = r.left(), right = r.right() + 1, width = right - left;
        std::vector<std::pair<int, int>> columns;
        switch (preset_) {
        case cpOne:
            columns = { { left, right } };
            break;
        case cpTwo: {
            // The gap between columns is 2 * u. With u = 2 and a span from 10 to 38, the split is
            // (10 + 38 - 4) / 2 = 22, which gives the columns 10 to 22 and 26 to 38.
            const int split = (left + right - 2 * u) / 2;
            columns = { { left, split }, { split + 2 * u, right } };
            break;
        }
        case cpThree: {
            // The two gaps are taken off before dividing, and the last column takes what the
            // division leaves over. For a span from 10 to 38 with u = 2, b is (28 - 8) / 3 = 6,
            // giving 10 to 16, 20 to 26 and 30 to 38.
            const int b = (width - 4 * u) / 3;
            columns = { { left, left + b }, { left + b + 2 * u, left + 2 * b + 2 * u },
                { left + 2 * b + 4 * u, right } };
            break;
        }
        case cpLeft: {
            // The narrow column gets a third of the width left after one gap, the wide one the
            // rest. For 10 to 38 with u = 2 that is 8 and 16; the default case below is the mirror
            // image.
            const int b = (width - 2 * u) / 3;
            columns = { { left, left + b }, { left + b + 2 * u, right } };
            break;
        }
        default: {
            const int b = (width - 2 * u) / 3;
            columns = { { left, right - b - 2 * u }, { right - b, right } };
            break;
        }
        }
        const QColor ink = pal.color(QPalette::Text);
        // Bars of height u with gaps of the same height stand for lines of text. The limit keeps
        // the last bar inside the rectangle.
        for (int top = r.top(); top < r.bottom() + 1 - u; top += 2 * u)
            for (const auto& [from, to] : columns)
                painter.fillRect(QRect(from, top, to - from, u), ink);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        setFocus(Qt::MouseFocusReason);
        form_.ChoosePattern(box_, false);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { form_.ChoosePattern(box_, true); }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // A mouse press chooses the pattern itself after setting the focus, so choosing here too
        // would apply it twice. When the focus comes another way, such as by the label's key, this
        // is the place that chooses.
        if (event->reason() != Qt::MouseFocusReason)
            form_.ChoosePattern(box_, false);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    int preset_;
    TColumnEditForm& form_;
    const TColumnLayoutEdit& edit_;
    int box_;
};

// Indexed by the box number, in the same order as the labels in the form's constructor; a change
// to one list needs the same change to the other.
constexpr int kPatternPresets[TColumnEditForm::kPatterns] = { cpOne, cpTwo, cpThree, cpLeft, cpRight };

} // namespace

// Builds a fixed number of rows, kRows, which act as a window on the columns starting at
// rowOffset_. UpdateControls fills them, and ready_ stays false until that has been done once.
TColumnEditForm::TColumnEditForm(
    const TSectionFormat& format, const TPageParams& page, const TApplyToChoices& applyTo, QWidget* parent)
    : TStdDlgForm(parent)
    , edit_(format, page)
    , page_(page)
{
    setWindowTitle(QStringLiteral("Columns"));
    SetHelpTopic(15100);
    auto* outer = new QGridLayout(this);

    auto* patterns = new QGroupBox(QStringLiteral("Patterns"), this);
    auto* patternRow = new QHBoxLayout(patterns);
    static constexpr const char* kPatternNames[kPatterns] = { "&One", "T&wo", "&Three", "&Left", "&Right" };
    for (int i = 0; i < kPatterns; ++i) {
        auto* cell = new QVBoxLayout;
        auto* label = new QLabel(QString::fromUtf8(kPatternNames[i]), patterns);
        auto* box = new TColumnPatternBox(kPatternPresets[i], *this, edit_, i);
        // The box was created as a child of the form, which its constructor needs for the
        // callbacks; this moves it into the group.
        box->setParent(patterns);
        box->setObjectName(QStringLiteral("PatternBx%1").arg(i));
        label->setBuddy(box);
        label->setAlignment(Qt::AlignHCenter);
        cell->addWidget(label);
        cell->addWidget(box, 0, Qt::AlignHCenter);
        patternRow->addLayout(cell);
        patternBoxes[size_t(i)] = box;
    }
    outer->addWidget(patterns, 0, 0, 1, 2);

    auto* countRow = new QHBoxLayout;
    auto* countLbl = new QLabel(QStringLiteral("&Number of columns:"), this);
    countEdt = new TDecimalEdit(this);
    countEdt->setObjectName(QStringLiteral("ColCountEdt"));
    countEdt->SetRange(1, kMaxColumns);
    countLbl->setBuddy(countEdt);
    lineCheck = new QCheckBox(QStringLiteral("Line &between"), this);
    // A value other than 0 or 1 means that the setting is not the same everywhere, and only then
    // is the grey state offered.
    lineCheck->setTristate(format.LineBetween != 0 && format.LineBetween != 1);
    countRow->addWidget(countLbl);
    countRow->addWidget(countEdt);
    countRow->addStretch();
    countRow->addWidget(lineCheck);
    outer->addLayout(countRow, 1, 0);

    auto* sizes = new QGroupBox(QStringLiteral("Width and spacing"), this);
    auto* sizeGrid = new QGridLayout(sizes);
    colNoLbl = new QLabel(QStringLiteral("Col #:"), sizes);
    colWidthLbl = new QLabel(QStringLiteral("W&idth:"), sizes);
    colSpacingLbl = new QLabel(QStringLiteral("&Spacing:"), sizes);
    sizeGrid->addWidget(colNoLbl, 0, 0);
    sizeGrid->addWidget(colWidthLbl, 0, 1);
    sizeGrid->addWidget(colSpacingLbl, 0, 2);
    // No column or gap may be wider than the text area. A negative text width would give an
    // upside-down range, so it counts as 0.
    const int32_t textWidth = std::max(0, page.TextWidth);
    for (int r = 0; r < kRows; ++r) {
        rowLbls[size_t(r)] = new QLabel(sizes);
        rowLbls[size_t(r)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        rowLbls[size_t(r)]->setAlignment(Qt::AlignCenter);
        widthEdts[size_t(r)] = MeasureEdit(sizes, 0, textWidth, 0);
        spacingEdts[size_t(r)] = MeasureEdit(sizes, 0, textWidth, 0);
        widthEdts[size_t(r)]->setObjectName(QStringLiteral("Col%1WidthEdt").arg(r + 1));
        spacingEdts[size_t(r)]->setObjectName(QStringLiteral("Col%1SpacingEdt").arg(r + 1));
        sizeGrid->addWidget(rowLbls[size_t(r)], r + 1, 0);
        sizeGrid->addWidget(widthEdts[size_t(r)], r + 1, 1);
        sizeGrid->addWidget(spacingEdts[size_t(r)], r + 1, 2);
    }
    colWidthLbl->setBuddy(widthEdts[0]);
    colSpacingLbl->setBuddy(spacingEdts[0]);
    scrollBar = new QScrollBar(Qt::Vertical, sizes);
    scrollBar->setRange(0, 0);
    scrollBar->setPageStep(kRows);
    sizeGrid->addWidget(scrollBar, 1, 3, kRows, 1);
    equalCheck = new QCheckBox(QStringLiteral("&Equal column width"), sizes);
    equalCheck->setTristate(format.EvenlySpaced != 0 && format.EvenlySpaced != 1);
    sizeGrid->addWidget(equalCheck, kRows + 1, 0, 1, 4);
    outer->addWidget(sizes, 2, 0);

    auto* applyRow = new QHBoxLayout;
    auto* applyLbl = new QLabel(QStringLiteral("&Apply to:"), this);
    applyToBox = ApplyToBox(this, applyTo);
    applyToBox->setEnabled(!ThisSectionOnly());
    applyLbl->setBuddy(applyToBox);
    applyRow->addWidget(applyLbl);
    applyRow->addWidget(applyToBox, 1);
    outer->addLayout(applyRow, 3, 0);

    auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewImg = new QLabel(preview);
    previewImg->setObjectName(QStringLiteral("PreviewImg"));
    previewImg->setFixedSize(ScaleByUiFont(120), ScaleByUiFont(150));
    previewLayout->addWidget(previewImg);
    outer->addWidget(preview, 1, 1, 3, 1);
    outer->setRowMinimumHeight(4, DlgButtons().ReservedHeight());

    // The pattern boxes are left out of this chain, as they take the focus by click or by key.
    setTabOrder(countEdt, lineCheck);
    QWidget* previous = lineCheck;
    for (int r = 0; r < kRows; ++r) {
        setTabOrder(previous, widthEdts[size_t(r)]);
        setTabOrder(widthEdts[size_t(r)], spacingEdts[size_t(r)]);
        previous = spacingEdts[size_t(r)];
    }
    setTabOrder(previous, scrollBar);
    setTabOrder(scrollBar, equalCheck);
    setTabOrder(equalCheck, applyToBox);

    // textChanged, stateChanged and valueChanged are also raised by values set in code.
    // ControlChange relies on ready_ being false during UpdateControls; without that, each value
    // filled in would be treated as an edit of the layout.
    connect(countEdt, &QLineEdit::textChanged, this, [this] { ControlChange(countEdt); });
    connect(lineCheck, &QCheckBox::stateChanged, this, [this] { ControlChange(lineCheck); });
    connect(equalCheck, &QCheckBox::stateChanged, this, [this] { ControlChange(equalCheck); });
    connect(scrollBar, &QScrollBar::valueChanged, this, [this] { ControlChange(scrollBar); });
    for (int r = 0; r < kRows; ++r) {
        TDecimalEdit* width = widthEdts[size_t(r)];
        TDecimalEdit* spacing = spacingEdts[size_t(r)];
        connect(width, &QLineEdit::textChanged, this, [this, width] { ControlChange(width); });
        connect(spacing, &QLineEdit::textChanged, this, [this, spacing] { ControlChange(spacing); });
    }
    UpdateControls(nullptr);
    ready_ = true;
    countEdt->setFocus();
}

int TColumnEditForm::ApplyTo() const
{
    return applyToBox->currentData().toInt();
}

// Called by the pattern boxes. The preset replaces the layout in edit_, the rows go back to the
// first column, and the controls are filled again with ready_ false. Calls made before the form is
// complete are ignored.
void TColumnEditForm::ChoosePattern(int box, bool confirm)
{
    if (!ready_ || box < 0 || box >= kPatterns)
        return;
    edit_.ApplyPreset(kPatternPresets[box]);
    rowOffset_ = 0;
    ready_ = false;
    UpdateControls(nullptr);
    ready_ = true;
    // The double click confirms once the mouse button is let go: the release still belongs to this
    // window.
    if (confirm)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QPushButton* ok = DlgButtons().Button(dbkOK))
                    ok->click();
            },
            Qt::QueuedConnection);
}

void TColumnEditForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    ready_ = false;
    if (sender == countEdt) {
        if (const std::optional<int> count = countEdt->Value())
            edit_.SetCount(*count);
    } else if (sender == lineCheck) {
        const Qt::CheckState state = lineCheck->checkState();
        // The bit pattern 0x80000000 is stored for the grey state, which keeps "differs" apart
        // from 0 and 1.
        edit_.SetLineBetween(state == Qt::PartiallyChecked ? int32_t(0x80000000) : state == Qt::Checked);
    } else if (sender == equalCheck) {
        edit_.SetEqualWidths(equalCheck->checkState() != Qt::Unchecked);
    } else {
        for (int r = 0; r < kRows; ++r) {
            // The rows show columns from rowOffset_ on: with an offset of 2, row 0 edits column
            // index 2, the third one. The offset used here must be the one the rows were filled
            // with, so it is not updated until after the edit.
            const int32_t column = rowOffset_ + r;
            if (sender == widthEdts[size_t(r)]) {
                if (const std::optional<int> value = widthEdts[size_t(r)]->Value())
                    edit_.SetWidth(column, UnitsToTwips(*value));
            } else if (sender == spacingEdts[size_t(r)]) {
                if (const std::optional<int> value = spacingEdts[size_t(r)]->Value())
                    edit_.SetSpacing(column, UnitsToTwips(*value));
            }
        }
    }
    // The scroll bar has no branch of its own above; its new position is picked up here. With
    // equal widths only the first column can be edited, so the view goes back to it.
    rowOffset_ = edit_.EqualWidths() ? 0 : scrollBar->value();
    UpdateControls(sender);
    ready_ = true;
}

// Fills the controls from edit_, leaving out the number box the user is typing in. The other rows
// are written again because a change to one column can change the rest. Callers set ready_ to
// false around it.
void TColumnEditForm::UpdateControls(QObject* sender)
{
    const bool defined = edit_.CountDefined();
    // An undefined count is treated as 0, which hides all the rows. The line and equal width boxes
    // stay visible, since some section may have several columns.
    const int32_t count = defined ? edit_.Count() : 0;
    const bool equal = edit_.EqualWidths();
    const TSectionFormat& format = edit_.Format();
    for (QWidget* box : patternBoxes)
        box->update();
    if (sender != countEdt) {
        if (defined)
            countEdt->SetValue(count);
        else
            countEdt->clear();
    }
    // Removing columns can leave the offset too far down. The largest allowed offset shows the
    // last column in the last row: with kRows + 2 columns it is 2, and with kRows or fewer it is
    // 0.
    rowOffset_ = std::min(rowOffset_, std::max(0, count - kRows));
    const bool several = !defined || count > 1;
    if (format.LineBetween == 0 || format.LineBetween == 1)
        lineCheck->setCheckState(format.LineBetween ? Qt::Checked : Qt::Unchecked);
    else
        lineCheck->setCheckState(Qt::PartiallyChecked);
    lineCheck->setVisible(several);
    equalCheck->setCheckState(equal ? Qt::Checked : Qt::Unchecked);
    equalCheck->setVisible(several);
    colNoLbl->setVisible(defined);
    colWidthLbl->setVisible(defined);
    colSpacingLbl->setVisible(defined && count > 1);
    scrollBar->setVisible(defined && count > kRows);
    scrollBar->setEnabled(!equal);
    // The range is set before the value, because a scroll bar cuts a value to the range it has at
    // that time.
    scrollBar->setRange(0, std::max(0, count - kRows));
    scrollBar->setValue(rowOffset_);
    for (int r = 0; r < kRows; ++r) {
        const int32_t k = rowOffset_ + r;
        const bool shown = defined && k < count;
        QLabel* number = rowLbls[size_t(r)];
        TDecimalEdit* width = widthEdts[size_t(r)];
        TDecimalEdit* spacing = spacingEdts[size_t(r)];
        number->setVisible(shown);
        width->setVisible(shown);
        // There is no gap after the last column, so its row has no spacing box.
        spacing->setVisible(shown && k < count - 1);
        if (!shown)
            continue;
        number->setText(QString::number(k + 1));
        // A single column fills the text area and has no width to edit. With equal widths the
        // first row speaks for all the columns, so the others are shown but disabled.
        width->setEnabled(count >= 2 && (k == 0 || !equal));
        spacing->setEnabled(k == 0 || !equal);
        if (sender != width)
            width->SetValue(TwipsToUnits(edit_.Width(k)));
        if (sender != spacing && k < count - 1)
            spacing->SetValue(TwipsToUnits(edit_.Spacing(k)));
    }
    DrawPreview();
}

void TColumnEditForm::DrawPreview()
{
    TSectionFormat columns = edit_.Format();
    // The picture needs a definite number of columns, so an undefined count is drawn as one. The
    // change is made to a copy and does not reach edit_.
    if (!edit_.CountDefined())
        columns.ColumnCount = 1;
    ShowPageThumbnail(*previewImg, page_, columns, {}, true);
}

void TColumnEditForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    // Returns true when the box is refused, and keeps the dialog open. A box that ValidateOrBlank
    // lets pass although it is not valid is an empty one, and it gets the focus here.
    auto refuse = [this](TDecimalEdit* edit) {
        if (edit->IsValid())
            return false;
        if (edit->ValidateOrBlank())
            edit->setFocus();
        SetModalResult(0);
        return true;
    };
    // The number of columns may stay blank, which leaves it undefined, but a wrong entry stops the
    // OK.
    if (!countEdt->ValidateOrBlank()) {
        SetModalResult(0);
        return;
    }
    // Checks the rows in view; columns scrolled out of view are held in edit_ and have no box to
    // check. An undefined count gives 0 and ends the loop at once.
    const int32_t count = edit_.CountDefined() ? edit_.Count() : 0;
    for (int r = 0; r < kRows; ++r) {
        const int32_t k = rowOffset_ + r;
        if (k >= count)
            break;
        if (refuse(widthEdts[size_t(r)]))
            return;
        if (k < count - 1 && refuse(spacingEdts[size_t(r)]))
            return;
    }
}

// --- Page Numbering Format ---

TPgnFmtForm::TPgnFmtForm(const TPageNumbers& numbers, QWidget* parent)
    : TStdDlgForm(parent)
    , numbers_(numbers)
{
    setWindowTitle(QStringLiteral("Page Numbering Format"));
    auto* grid = new QGridLayout(this);
    formatBox = new QComboBox(this);
    formatBox->addItem(QStringLiteral("1, 2, 3, ..."), pnDecimal);
    formatBox->addItem(QStringLiteral("a, b, c, ..."), pnLowerLetters);
    formatBox->addItem(QStringLiteral("A, B, C, ..."), pnUpperLetters);
    formatBox->addItem(QStringLiteral("i, ii, iii, ..."), pnLowerRoman);
    formatBox->addItem(QStringLiteral("I, II, III, ..."), pnUpperRoman);
    // A format that is not in the list falls back to the first one, since findData gives -1 for
    // it.
    formatBox->setCurrentIndex(std::max(0, formatBox->findData(numbers.Format)));
    continueBtn = new QRadioButton(QStringLiteral("&Continue from previous section"), this);
    startAtBtn = new QRadioButton(QStringLiteral("Start &at:"), this);
    startEdt = new TDecimalEdit(this);
    startEdt->SetRange(0, kMaxPageNumberStart);
    // A negative Start means that the numbering continues from the previous section. The box is
    // then filled with 1, ready for the user to switch to "Start at".
    startEdt->SetValue(std::max(1, numbers.Start));
    (numbers.Start < 0 ? continueBtn : startAtBtn)->setChecked(true);
    // The state is set by hand once, because the button was checked before the signal below was
    // connected.
    startEdt->setEnabled(startAtBtn->isChecked());
    connect(startAtBtn, &QRadioButton::toggled, startEdt, &QWidget::setEnabled);
    grid->addWidget(new QLabel(QStringLiteral("Number &format:"), this), 0, 0);
    grid->addWidget(formatBox, 0, 1);
    grid->addWidget(continueBtn, 1, 0, 1, 2);
    grid->addWidget(startAtBtn, 2, 0);
    grid->addWidget(startEdt, 2, 1);
    grid->setRowMinimumHeight(3, DlgButtons().ReservedHeight());
    BuddyLabels(*this);
}

// Starts from the numbers given, so members without a control keep their values. "Continue" is
// returned as a Start of -1, and a start box without a value counts as 1.
TPageNumbers TPgnFmtForm::Numbers() const
{
    TPageNumbers numbers = numbers_;
    numbers.Format = uint8_t(formatBox->currentData().toInt());
    numbers.Start = startAtBtn->isChecked() ? startEdt->Value().value_or(1) : -1;
    return numbers;
}

// --- Document Properties ---

namespace {

// The comments as the box shows them: any kind of line end as a new line, at most the longest text
// the box takes.
QString ShownComments(const std::u16string& comments)
{
    QString text = QString::fromStdU16String(comments);
    // The pairs have to go first. If single returns were replaced before them, "a\r\nb" would
    // become two new lines instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.left(TDocPropertiesForm::kMaxLength);
}

} // namespace

TDocPropertiesForm::TDocPropertiesForm(const TDocProperties& props, QWidget* parent)
    : TStdDlgForm(parent)
    , props_(props)
{
    setWindowTitle(QStringLiteral("Document Properties"));
    auto* form = new QFormLayout(this);
    // Names, values and edits share one order, and Props() writes back in the same order; a field
    // moved in one place has to be moved in all.
    const char* names[7]
        = { "&Title:", "&Subject:", "&Author:", "&Manager:", "C&ompany:", "Cat&egory:", "&Keywords:" };
    const std::u16string* values[7] = { &props.Title, &props.Subject, &props.Author, &props.Manager,
        &props.Company, &props.Category, &props.Keywords };
    for (int i = 0; i < 7; ++i) {
        edits[i] = new QLineEdit(QString::fromStdU16String(values[i]->substr(0, kMaxLength)), this);
        edits[i]->setMaxLength(kMaxLength);
        form->addRow(QString::fromUtf8(names[i]), edits[i]);
    }
    comments = new QPlainTextEdit(ShownComments(props.Comments), this);
    comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comments->setTabChangesFocus(true);
    comments->setFixedHeight(comments->fontMetrics().lineSpacing() * 4 + 10);
    // A plain-text box has no length limit of its own: typing past it is undone at once.
    connect(comments, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = comments->toPlainText();
        if (text.size() <= kMaxLength)
            return;
        // Setting the text would raise textChanged again from inside this handler, so the signals
        // are blocked while it is cut.
        QSignalBlocker block(comments);
        comments->setPlainText(text.left(kMaxLength));
        // setPlainText puts the cursor at the start; this moves it to the end, so that the user
        // can go on from where the text was cut.
        comments->moveCursor(QTextCursor::End);
    });
    form->addRow(QStringLiteral("&Comments:"), comments);
    form->addItem(new QSpacerItem(0, DlgButtons().ReservedHeight()));
    BuddyLabels(*this);
}

TDocProperties TDocPropertiesForm::Props() const
{
    // The copy of the original carries over the properties that have no box in this dialog.
    TDocProperties props = props_;
    std::u16string* values[7] = { &props.Title, &props.Subject, &props.Author, &props.Manager, &props.Company,
        &props.Category, &props.Keywords };
    for (int i = 0; i < 7; ++i)
        *values[i] = edits[i]->text().toStdU16String();
    // Comments left as they were keep their own line ends.
    const QString shown = comments->toPlainText();
    // The box is compared with the original comments converted the same way. Comments of "x\r\ny"
    // are shown as "x\ny"; if that is still the text, the stored "\r\n" stays, and so does a part
    // cut off for length. An edited text is stored with plain new lines.
    if (shown != ShownComments(props_.Comments))
        props.Comments = shown.toStdU16String();
    return props;
}

// --- The dialogs as the commands open them ---

bool TQtSectionDialogs::PageSettings(
    TPageParams& setup, TApplyToChoices& applyTo, bool hasHeaders, std::optional<TPageParams>& asDefault)
{
    TPageSetupForm form(setup, applyTo);
    form.hasHeaders = hasHeaders;
    // On a default template the Options dialog edits, OK itself sets the template's page setup.
    const TCommandManager* commands = GetCommandManager();
    const TDoc* target = commands ? commands->GetTargetDoc() : nullptr;
    if (const TDocFileState* state = target ? FindDocFileState(*target) : nullptr;
        state && state->EditedAsDefaultTemplate)
        form.defaultBtn->setVisible(false);
    // The part the caller asked for takes the focus: its first field is the one to change. Else the
    // form opens on the first input control of the page it shows, as every form does.
    const int part = PageSettingsPart();
    if (part != pspLast) {
        // Overrides the tab remembered from the last OK. Margins lead to the left margin box on
        // tab 0, paper to the size list on tab 1, and line numbers to their button on tab 2.
        form.tabs->setCurrentIndex(part == pspMargins ? 0 : part == pspPaper ? 1 : 2);
        QWidget* first = part == pspMargins ? static_cast<QWidget*>(form.marginEdts[0])
            : part == pspLineNumbers        ? static_cast<QWidget*>(form.lineNumbersBtn)
                                            : static_cast<QWidget*>(form.paperBox);
        first->setFocus();
    }
    const bool ok = form.exec() == 1;
    // Handed on before the test for OK: the default page settings were confirmed by a question of
    // their own, so they hold even if the dialog is cancelled afterwards.
    asDefault = form.AsDefault();
    if (!ok)
        return false;
    setup = form.Setup();
    // Only the choice is returned; the list of items stays as the caller filled it.
    applyTo.Chosen = form.ApplyTo();
    return true;
}

bool TQtSectionDialogs::Columns(TSectionFormat& format, const TPageParams& page, TApplyToChoices& applyTo)
{
    // The page is needed for its text width, which limits the column boxes, and for the preview;
    // it is not changed. The format and the chosen scope are written back after OK only.
    TColumnEditForm form(format, page, applyTo);
    if (form.exec() != 1)
        return false;
    format = form.Format();
    applyTo.Chosen = form.ApplyTo();
    return true;
}

bool TQtSectionDialogs::PageNumberFormat(TPageNumbers& numbers)
{
    TPgnFmtForm form(numbers);
    if (form.exec() != 1)
        return false;
    numbers = form.Numbers();
    return true;
}

bool TQtSectionDialogs::DocProperties(TDocProperties& props)
{
    TDocPropertiesForm form(props);
    if (form.exec() != 1)
        return false;
    props = form.Props();
    return true;
}

// Without a command manager nothing is registered. The dialogs object is static because it has to
// outlive this call: the commands open their dialogs through it later.
void InstallSectionCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtSectionDialogs dialogs;
    RegisterSectionDialogHandlers(*commands, dialogs);
}

} // namespace vel
