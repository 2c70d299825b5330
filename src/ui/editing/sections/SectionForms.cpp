#include "ui/editing/sections/SectionForms.h"

#include "commands/handlers/SectionHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/measurement/MeasureUnits.h"
#include "platform/printing/PrintSpooler.h"
#include "services/MessageBox.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/widgets/LabelBuddies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

struct TPaper {
    const char* Name;
    int32_t Width;
    int32_t Height;
};
constexpr std::array<TPaper, 5> kPapers { { { "Letter", 12240, 15840 }, { "A4", 11906, 16838 },
    { "Legal", 12240, 20160 }, { "A5", 8391, 11906 }, { "Executive", 10440, 15120 } } };
constexpr int32_t kMaxMeasure = 31680;
// The optional message that asks about margins outside the printable area.
constexpr int kPrintableAreaMessage = 18;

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

int32_t Twips(const TDecimalEdit* edit, int32_t fallback)
{
    const auto value = edit->Value();
    return value ? UnitsToTwips(*value) : fallback;
}

QComboBox* ApplyToBox(QWidget* parent, const TApplyToChoices& applyTo)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, code] : applyTo.Items)
        box->addItem(QString::fromStdString(text), code);
    if (box->count() == 0)
        box->addItem(QStringLiteral("Whole document"), 0);
    box->setCurrentIndex(std::max(0, box->findData(applyTo.Chosen)));
    return box;
}

bool SameSide(int32_t a, int32_t b)
{
    return std::abs(a - b) <= 20;
}

} // namespace

// --- Page Settings ---

TPageSetupForm::TPageSetupForm(const TPageParams& setup, const TApplyToChoices& applyTo, QWidget* parent)
    : TStdDlgForm(parent)
    , setup_(setup)
    , width_(setup.PageWidth)
    , height_(setup.PageHeight)
{
    setWindowTitle(QStringLiteral("Page Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperGrid = new QGridLayout(paper);
    paperBox = new QComboBox(paper);
    for (const TPaper& p : kPapers)
        paperBox->addItem(QString::fromUtf8(p.Name));
    paperBox->addItem(QStringLiteral("Custom size"));
    widthEdt = MeasureEdit(paper, kMinPageSide, kMaxPageSide, setup.PageWidth);
    heightEdt = MeasureEdit(paper, kMinPageSide, kMaxPageSide, setup.PageHeight);
    paperGrid->addWidget(new QLabel(QStringLiteral("Paper si&ze:"), paper), 0, 0);
    paperGrid->addWidget(paperBox, 0, 1, 1, 3);
    paperGrid->addWidget(new QLabel(QStringLiteral("&Width:"), paper), 1, 0);
    paperGrid->addWidget(widthEdt, 1, 1);
    paperGrid->addWidget(new QLabel(QStringLiteral("&Height:"), paper), 1, 2);
    paperGrid->addWidget(heightEdt, 1, 3);
    portraitBtn = new QRadioButton(QStringLiteral("&Portrait"), paper);
    landscapeBtn = new QRadioButton(QStringLiteral("&Landscape"), paper);
    paperGrid->addWidget(portraitBtn, 2, 1);
    paperGrid->addWidget(landscapeBtn, 2, 3);
    (setup.PageWidth > setup.PageHeight ? landscapeBtn : portraitBtn)->setChecked(true);
    layout->addWidget(paper);

    auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
    auto* marginGrid = new QGridLayout(margins);
    const int32_t values[4] = { setup.LeftMargin, setup.RightMargin, setup.TopMargin, setup.BottomMargin };
    const char* names[4] = { "L&eft:", "&Right:", "&Top:", "&Bottom:" };
    for (int i = 0; i < 4; ++i) {
        marginEdts[i] = MeasureEdit(margins, 0, kMaxMeasure, values[i]);
        marginGrid->addWidget(new QLabel(QString::fromUtf8(names[i]), margins), i / 2, (i % 2) * 2);
        marginGrid->addWidget(marginEdts[i], i / 2, (i % 2) * 2 + 1);
    }
    headerEdt = MeasureEdit(margins, 0, kMaxMeasure, setup.HeaderDistance);
    footerEdt = MeasureEdit(margins, 0, kMaxMeasure, setup.FooterDistance);
    marginGrid->addWidget(new QLabel(QStringLiteral("&Header:"), margins), 2, 0);
    marginGrid->addWidget(headerEdt, 2, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("&Footer:"), margins), 2, 2);
    marginGrid->addWidget(footerEdt, 2, 3);
    layout->addWidget(margins);

    auto* lines = new QGroupBox(QStringLiteral("Line Numbers"), this);
    auto* lineGrid = new QGridLayout(lines);
    lineNumbersCheck = new QCheckBox(QStringLiteral("Add line &numbering"), lines);
    lineNumbersCheck->setChecked(setup.LineNumberCountBy > 0);
    countByEdt = new TDecimalEdit(lines);
    countByEdt->SetRange(1, 100);
    countByEdt->SetValue(std::max(1, setup.LineNumberCountBy));
    startAtEdt = new TDecimalEdit(lines);
    startAtEdt->SetRange(1, 32767);
    startAtEdt->SetValue(std::max(1, setup.LineNumberStart));
    restartBox = new QComboBox(lines);
    restartBox->addItems({ QStringLiteral("Restart each page"), QStringLiteral("Restart each section"),
        QStringLiteral("Continuous") });
    restartBox->setCurrentIndex(std::min<int>(setup.LineNumberRestart, 2));
    lineGrid->addWidget(lineNumbersCheck, 0, 0, 1, 4);
    lineGrid->addWidget(new QLabel(QStringLiteral("Count &by:"), lines), 1, 0);
    lineGrid->addWidget(countByEdt, 1, 1);
    lineGrid->addWidget(new QLabel(QStringLiteral("&Start at:"), lines), 1, 2);
    lineGrid->addWidget(startAtEdt, 1, 3);
    lineGrid->addWidget(restartBox, 2, 0, 1, 4);
    layout->addWidget(lines);

    auto* applyRow = new QHBoxLayout;
    applyToBox = ApplyToBox(this, applyTo);
    applyRow->addWidget(new QLabel(QStringLiteral("&Apply to:"), this));
    applyRow->addWidget(applyToBox);
    layout->addLayout(applyRow);
    layout->addSpacing(DlgButtons().ReservedHeight());

    connect(paperBox, &QComboBox::activated, this, [this] { ControlChange(paperBox); });
    connect(portraitBtn, &QRadioButton::clicked, this, [this] { ControlChange(portraitBtn); });
    connect(landscapeBtn, &QRadioButton::clicked, this, [this] { ControlChange(landscapeBtn); });
    connect(widthEdt, &QLineEdit::textEdited, this, [this] { ControlChange(widthEdt); });
    connect(heightEdt, &QLineEdit::textEdited, this, [this] { ControlChange(heightEdt); });
    connect(lineNumbersCheck, &QCheckBox::clicked, this, [this] { ControlChange(lineNumbersCheck); });
    ready_ = true;
    ControlChange(nullptr);
    BuddyLabels(*this);
}

void TPageSetupForm::ControlChange(QObject* sender)
{
    if (!ready_)
        return;
    ready_ = false;
    // The exact sizes are kept: an edit in inches or centimetres would round a paper's twips.
    int32_t width = sender == widthEdt ? Twips(widthEdt, width_) : width_;
    int32_t height = sender == heightEdt ? Twips(heightEdt, height_) : height_;
    if (sender == paperBox && paperBox->currentIndex() < int(kPapers.size())) {
        const TPaper& p = kPapers[size_t(paperBox->currentIndex())];
        width = landscapeBtn->isChecked() ? p.Height : p.Width;
        height = landscapeBtn->isChecked() ? p.Width : p.Height;
    }
    if ((sender == portraitBtn && width > height) || (sender == landscapeBtn && height > width))
        std::swap(width, height);
    if (sender != widthEdt)
        widthEdt->SetValue(TwipsToUnits(width));
    if (sender != heightEdt)
        heightEdt->SetValue(TwipsToUnits(height));
    if (sender == widthEdt || sender == heightEdt)
        (width > height ? landscapeBtn : portraitBtn)->setChecked(true);
    width_ = width;
    height_ = height;
    // The paper box names the size when it is a known one, either way round.
    int paperIndex = int(kPapers.size());
    for (size_t i = 0; i < kPapers.size(); ++i) {
        const TPaper& p = kPapers[i];
        if ((SameSide(width, p.Width) && SameSide(height, p.Height))
            || (SameSide(width, p.Height) && SameSide(height, p.Width)))
            paperIndex = int(i);
    }
    paperBox->setCurrentIndex(paperIndex);
    for (QWidget* w : { static_cast<QWidget*>(countByEdt), static_cast<QWidget*>(startAtEdt),
             static_cast<QWidget*>(restartBox) })
        w->setEnabled(lineNumbersCheck->isChecked());
    ready_ = true;
}

TPageParams TPageSetupForm::Setup() const
{
    TPageParams setup = setup_;
    setup.PageWidth = width_;
    setup.PageHeight = height_;
    setup.PageFlag = uint8_t((setup_.PageFlag & ~1u) | (landscapeBtn->isChecked() ? 1u : 0u));
    setup.LeftMargin = Twips(marginEdts[0], setup_.LeftMargin);
    setup.RightMargin = Twips(marginEdts[1], setup_.RightMargin);
    setup.TopMargin = Twips(marginEdts[2], setup_.TopMargin);
    setup.BottomMargin = Twips(marginEdts[3], setup_.BottomMargin);
    setup.HeaderDistance = Twips(headerEdt, setup_.HeaderDistance);
    setup.FooterDistance = Twips(footerEdt, setup_.FooterDistance);
    setup.LineNumberCountBy = lineNumbersCheck->isChecked() ? countByEdt->Value().value_or(1) : 0;
    setup.LineNumberStart = startAtEdt->Value().value_or(1);
    setup.LineNumberRestart = uint8_t(restartBox->currentIndex());
    return setup;
}

int TPageSetupForm::ApplyTo() const
{
    return applyToBox->currentData().toInt();
}

void TPageSetupForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    const std::optional<TPrinterMargins> least = DefaultPrinterMinMargins(SystemSpooler(), width_, height_);
    if (!least)
        return;
    const TPageParams setup = Setup();
    // Left, right, top, bottom as the edits stand, and the header and footer distances when a header
    // or footer shows them.
    const int32_t mins[4] = { least->Left, least->Right, least->Top, least->Bottom };
    const int32_t set[4] = { setup.LeftMargin, setup.RightMargin, setup.TopMargin, setup.BottomMargin };
    bool outside = false;
    for (int i = 0; i < 4; ++i)
        outside = outside || set[i] < mins[i];
    if (hasHeaders)
        outside = outside || setup.HeaderDistance < least->Top || setup.FooterDistance < least->Bottom;
    if (!outside)
        return;
    const int answer = MessageBoxes().ShowOptional(
        "One or more margins are set outside the printable area of the default printer.\r\rIf you click "
        "\"Yes\", Velmoria will set minimal values for these margins, and return you to the \"Page "
        "Settings\" dialog.\r\rIf you click \"No\", the current margin values will be kept, and the \"Page "
        "Settings\" dialog will be closed.\r\rIf you click \"Cancel\", no change will be made to the current "
        "margin values and you will be returned to the \"Page Settings\" dialog.",
        TMessageKind::Confirm, kPrintableAreaMessage);
    if (answer == mrNo)
        return;
    SetModalResult(0);
    if (answer != mrYes)
        return;
    // The edit shows the user's unit: rounded up, so that it reads back no smaller than the minimum.
    const auto raise = [](TDecimalEdit* edit, int32_t twips) {
        int units = TwipsToUnits(twips);
        while (UnitsToTwips(units) < twips)
            ++units;
        edit->SetValue(units);
    };
    for (int i = 0; i < 4; ++i)
        if (set[i] < mins[i])
            raise(marginEdts[size_t(i)], mins[i]);
    if (hasHeaders) {
        if (setup.HeaderDistance < least->Top)
            raise(headerEdt, least->Top);
        if (setup.FooterDistance < least->Bottom)
            raise(footerEdt, least->Bottom);
    }
}

// --- Columns ---

TColumnEditForm::TColumnEditForm(
    const TSectionFormat& format, int32_t textWidth, const TApplyToChoices& applyTo, QWidget* parent)
    : TStdDlgForm(parent)
    , format_(format)
{
    setWindowTitle(QStringLiteral("Columns"));
    auto* grid = new QGridLayout(this);
    countEdt = new TDecimalEdit(this);
    countEdt->SetRange(1, std::clamp(textWidth / 720, 1, kMaxColumns));
    countEdt->SetValue(UsableColumnCount(format));
    spacingEdt = MeasureEdit(this, 0, kMaxMeasure, format.Spacing > 0 ? format.Spacing : 720);
    lineCheck = new QCheckBox(QStringLiteral("Line &between"), this);
    lineCheck->setChecked(format.LineBetween == 1);
    applyToBox = ApplyToBox(this, applyTo);
    grid->addWidget(new QLabel(QStringLiteral("&Number of columns:"), this), 0, 0);
    grid->addWidget(countEdt, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Spacing:"), this), 1, 0);
    grid->addWidget(spacingEdt, 1, 1);
    grid->addWidget(lineCheck, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("&Apply to:"), this), 3, 0);
    grid->addWidget(applyToBox, 3, 1);
    grid->setRowMinimumHeight(4, DlgButtons().ReservedHeight());
    BuddyLabels(*this);
}

TSectionFormat TColumnEditForm::Format() const
{
    TSectionFormat format = format_;
    format.ColumnCount = countEdt->Value().value_or(UsableColumnCount(format_));
    format.EvenlySpaced = 1;
    format.Spacing = Twips(spacingEdt, format_.Spacing);
    format.LineBetween = lineCheck->isChecked() ? 1 : 0;
    return format;
}

int TColumnEditForm::ApplyTo() const
{
    return applyToBox->currentData().toInt();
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
    formatBox->setCurrentIndex(std::max(0, formatBox->findData(numbers.Format)));
    continueBtn = new QRadioButton(QStringLiteral("&Continue from previous section"), this);
    startAtBtn = new QRadioButton(QStringLiteral("Start &at:"), this);
    startEdt = new TDecimalEdit(this);
    startEdt->SetRange(0, kMaxPageNumberStart);
    startEdt->SetValue(std::max(1, numbers.Start));
    (numbers.Start < 0 ? continueBtn : startAtBtn)->setChecked(true);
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
        QSignalBlocker block(comments);
        comments->setPlainText(text.left(kMaxLength));
        comments->moveCursor(QTextCursor::End);
    });
    form->addRow(QStringLiteral("&Comments:"), comments);
    form->addItem(new QSpacerItem(0, DlgButtons().ReservedHeight()));
    BuddyLabels(*this);
}

TDocProperties TDocPropertiesForm::Props() const
{
    TDocProperties props = props_;
    std::u16string* values[7] = { &props.Title, &props.Subject, &props.Author, &props.Manager, &props.Company,
        &props.Category, &props.Keywords };
    for (int i = 0; i < 7; ++i)
        *values[i] = edits[i]->text().toStdU16String();
    // Comments left as they were keep their own line ends.
    const QString shown = comments->toPlainText();
    if (shown != ShownComments(props_.Comments))
        props.Comments = shown.toStdU16String();
    return props;
}

// --- The dialogs as the commands open them ---

bool TQtSectionDialogs::PageSettings(TPageParams& setup, TApplyToChoices& applyTo, bool hasHeaders)
{
    TPageSetupForm form(setup, applyTo);
    form.hasHeaders = hasHeaders;
    // The part the caller asked for takes the focus: its first field is the one to change.
    QWidget* first = PageSettingsPart() == pspMargins ? static_cast<QWidget*>(form.marginEdts[0])
        : PageSettingsPart() == pspLineNumbers        ? static_cast<QWidget*>(form.lineNumbersCheck)
                                                      : static_cast<QWidget*>(form.paperBox);
    first->setFocus();
    if (form.exec() != 1)
        return false;
    setup = form.Setup();
    applyTo.Chosen = form.ApplyTo();
    return true;
}

bool TQtSectionDialogs::Columns(TSectionFormat& format, int32_t textWidth, TApplyToChoices& applyTo)
{
    TColumnEditForm form(format, textWidth, applyTo);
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

void InstallSectionCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtSectionDialogs dialogs;
    RegisterSectionDialogHandlers(*commands, dialogs);
}

} // namespace vel
