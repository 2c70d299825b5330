/*
 * Asks how a document is to be printed, runs the wizard that describes a printer's two-sided
 * abilities, and serves as the print job's window side. In TPrintForm the choices that depend on
 * each other go through the model at once and come back by ShowLinkedChoices; the others are read
 * in Accept, which either refuses and keeps the dialog open or fills request_. ShowPrintDialog
 * hands out the request after that. During the job, TPrintJobHost holds back user input and shows
 * the prompts between passes.
 */
#include "ui/formats/export/print/PrintForm.h"
#include "formats/export/print/PrintFormModel.h"
#include "ui/formats/export/print/PackLayoutTexts.h"
#include "ui/formats/export/print/PrinterGroup.h"

#include "document/pages/PaperSizes.h"
#include "services/MessageBox.h"
#include "services/startup/ProgramTrace.h"
#include "services/texts/UiTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace vel {

namespace {

constexpr int kTextAllPages = 521;
constexpr int kTextCurrentPage = 522;
constexpr int kTextRangeInvalid = 523;
constexpr int kTextFirstSubset = 524;
constexpr int kTextNoDuplexInfo = 527;
constexpr int kTextPagesPerSheet = 528;
constexpr int kTextPagesPerSheetSide = 529;
constexpr int kTextFirstPagesPerSheet = 530;
constexpr int kTextSameAsDocument = 536;
constexpr int kTextWizardOther = 537;
constexpr int kTextWizardDuplex = 538;
constexpr int kTextTip = 543;
constexpr int kTextPrinterTest = 544;
constexpr int kTextMax = 287;
constexpr int kTextOddPaper = 545;
constexpr int kOptionalOddPaper = 5;

// Interface texts mark their line breaks with "\r".
QString Text(int id)
{
    // The marker is two characters, a backslash and an r, not a carriage return.
    return QString::fromUtf8(UiText(id)).replace(QStringLiteral("\\r"), QStringLiteral("\n"));
}

QString Fmt(int id, long long value)
{
    return QString::fromUtf8(FormatTextInt(UiText(id), value).c_str())
        .replace(QStringLiteral("\\r"), QStringLiteral("\n"));
}

// Runs the job's window part: the step prompts, and Escape stops the job until it is handed over.
// While the job runs, the windows take no input (the document is laid out for the printer); the
// key is watched by an event filter of the program's own, never grabbed from the system. The step
// prompts get their input as usual.
class TPrintJobHost final : public QObject, public IPrintJobHost {
public:
    explicit TPrintJobHost(QWidget* parent)
        : parent_(parent)
    {
        // Filtering at the application level catches input for all windows of the program. The
        // filter works from construction to destruction, so the windows stay without input as long
        // as the host lives.
        qApp->installEventFilter(this);
    }
    ~TPrintJobHost() override { qApp->removeEventFilter(this); }
    bool ConfirmPass(const std::string& printer, int32_t sheets, int step, const TDuplexInfo& info) override
    {
        // The prompt is a window of the same application, so its clicks and keys would be
        // swallowed too if the filter stayed active. It is switched on again before the job goes
        // on.
        blocking_ = false;
        const bool confirmed = ShowTwoSidedStep(printer, sheets, step, info, parent_);
        blocking_ = true;
        return confirmed;
    }
    bool Cancelled() override
    {
        // The job asks after every sheet. Letting the window take its events (Escape, repaints, the
        // timers' background work) that often costs more than the sheets themselves; a few times a
        // second keeps Escape and the progress bar just as responsive.
        if (!polled_.isValid() || polled_.elapsed() >= kPollIntervalMs) {
            // Handling events here can run other handlers in the middle of the job; the filter
            // keeps user input from changing the document meanwhile. The timer is invalid at
            // first, so the first call handles events at once.
            QApplication::processEvents();
            polled_.start();
        }
        return cancelled_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!blocking_)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
            // The flag is never reset, so after one Escape each later Cancelled call returns true.
            // Other keys are swallowed without effect.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                cancelled_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QWidget* parent_;
    bool cancelled_ = false;
    bool blocking_ = true;
    static constexpr qint64 kPollIntervalMs = 100;
    QElapsedTimer polled_;
};

} // namespace

TPrintForm::TPrintForm(IPrintSpooler& spooler, const TPrintQuestion& question, QWidget* parent)
    : TStdDlgForm(parent)
    , firstPageSize(question.FirstPageSize)
    , confirmAtOnce(question.ConfirmAtOnce)
    , spooler_(spooler)
    , pageCount_(question.PageCount)
    , currentPage_(question.CurrentPage)
    , options_(question.Options)
    , model_(question.PageCount, question.CurrentPage, question.HasSelection, options_)
{
    setWindowTitle(tr("Print"));
    SetHelpTopic(kHelpTopic);
    auto* layout = new QGridLayout(this);

    auto* printerGroup = new TPrinterGroup(spooler_, this);
    PrinterCmbBx = printerGroup->PrinterCmbBx;
    PropertiesBtn = printerGroup->PropertiesBtn;
    StatusTxt = printerGroup->StatusTxt;
    TypeTxt = printerGroup->TypeTxt;
    WhereTxt = printerGroup->WhereTxt;
    CommentTxt = printerGroup->CommentTxt;
    PrintToFileChkBx = printerGroup->PrintToFileChkBx;
    layout->addWidget(printerGroup, 0, 0, 1, 2);

    auto* rangeGroup = new QGroupBox(tr("Print range"), this);
    auto* range = new QGridLayout(rangeGroup);
    AllRadBtn = new QRadioButton(Fmt(kTextAllPages, pageCount_), rangeGroup);
    // currentPage_ counts from zero, so page index 4 is shown as 5.
    CurrentRadBtn = new QRadioButton(Fmt(kTextCurrentPage, currentPage_ + 1), rangeGroup);
    SelectionRadBtn = new QRadioButton(tr("&Selection"), rangeGroup);
    PagesRadBtn = new QRadioButton(tr("Pa&ges:"), rangeGroup);
    PagesEdt = new QLineEdit(rangeGroup);
    PagesEdt->setObjectName("PagesEdt");
    PagesEdt->setMaxLength(1024);
    auto* hint = new QLabel(
        tr("Enter page numbers and/or page ranges separated by commas. For example, 1,3,7-14"), rangeGroup);
    hint->setWordWrap(true);
    ReverseChkBx = new QCheckBox(tr("Re&verse page order (... 3, 2, 1)"), rangeGroup);
    SubsetCmbBx = new QComboBox(rangeGroup);
    // The order of the entries matters: Accept turns the index straight into a TPrintSubset.
    for (int i = 0; i < 3; ++i)
        SubsetCmbBx->addItem(Text(kTextFirstSubset + i));
    auto* subsetLbl = new QLabel(tr("Pr&int:"), rangeGroup);
    subsetLbl->setBuddy(SubsetCmbBx);
    range->addWidget(AllRadBtn, 0, 0, 1, 2);
    range->addWidget(CurrentRadBtn, 1, 0);
    range->addWidget(SelectionRadBtn, 1, 1);
    range->addWidget(PagesRadBtn, 2, 0);
    range->addWidget(PagesEdt, 2, 1);
    range->addWidget(hint, 3, 0, 1, 2);
    range->addWidget(ReverseChkBx, 4, 0, 1, 2);
    range->addWidget(subsetLbl, 5, 0);
    range->addWidget(SubsetCmbBx, 5, 1);
    layout->addWidget(rangeGroup, 1, 0, 2, 1);

    auto* twoSidedGroup = new QGroupBox(this);
    auto* twoSided = new QGridLayout(twoSidedGroup);
    TwoSidedChkBx = new QCheckBox(tr("T&wo-sided printing"), twoSidedGroup);
    OptionsBtn = new QPushButton(tr("Op&tions..."), twoSidedGroup);
    BookletsChkBx = new QCheckBox(tr("Print &booklets:"), twoSidedGroup);
    BookletSizeCmbBx = new QComboBox(twoSidedGroup);
    // Sizes are multiples of four because a folded sheet holds four pages. Index i stands for 4 *
    // (i + 1) pages, so index 3 is 16, and the entry after 64, at index 16, is the maximum. The
    // model receives the index, not the number.
    for (int size = 4; size <= 64; size += 4)
        BookletSizeCmbBx->addItem(QString::number(size));
    BookletSizeCmbBx->addItem(Text(kTextMax));
    CutLinesChkBx = new QCheckBox(tr("Print c&ut lines"), twoSidedGroup);
    twoSided->addWidget(TwoSidedChkBx, 0, 0, 1, 2);
    twoSided->addWidget(OptionsBtn, 0, 2);
    twoSided->addWidget(BookletsChkBx, 1, 0);
    twoSided->addWidget(BookletSizeCmbBx, 1, 1);
    auto* bookletLbl = new QLabel(tr("pages per boo&klet"), twoSidedGroup);
    bookletLbl->setBuddy(BookletSizeCmbBx);
    twoSided->addWidget(bookletLbl, 1, 2);
    twoSided->addWidget(CutLinesChkBx, 2, 0, 1, 3);
    layout->addWidget(twoSidedGroup, 3, 0);

    auto* copiesGroup = new QGroupBox(tr("Copies"), this);
    auto* copies = new QGridLayout(copiesGroup);
    CopiesEdt = new QLineEdit(QStringLiteral("1"), copiesGroup);
    CopiesEdt->setObjectName("CopiesEdt");
    CopiesEdt->setMaxLength(8);
    CopiesEdt->setInputMask(QString());
    CollateChkBx = new QCheckBox(tr("C&ollate"), copiesGroup);
    auto* copiesLbl = new QLabel(tr("Number of &copies:"), copiesGroup);
    copiesLbl->setBuddy(CopiesEdt);
    copies->addWidget(copiesLbl, 0, 0);
    copies->addWidget(CopiesEdt, 0, 1);
    copies->addWidget(CollateChkBx, 1, 1);
    layout->addWidget(copiesGroup, 1, 1);

    auto* zoomGroup = new QGroupBox(tr("Zoom"), this);
    auto* zoom = new QGridLayout(zoomGroup);
    PagesPerSheetLbl = new QLabel(zoomGroup);
    PagesPerSheetCmbBx = new QComboBox(zoomGroup);
    PagesPerSheetLbl->setBuddy(PagesPerSheetCmbBx);
    PaperCmbBx = new QComboBox(zoomGroup);
    // Entry 0 means the document's own size, which moves standard size i to index i + 1. Accept
    // passes the index on unchanged, so the order here must stay in step with the model.
    PaperCmbBx->addItem(Text(kTextSameAsDocument));
    for (int i = 0; i < kStandardPaperSizeCount; ++i)
        PaperCmbBx->addItem(QString::fromStdString(GetPaperSizeName(i, false)));
    auto* paperLbl = new QLabel(tr("Actual paper si&ze:"), zoomGroup);
    paperLbl->setBuddy(PaperCmbBx);
    zoom->addWidget(PagesPerSheetLbl, 0, 0);
    zoom->addWidget(PagesPerSheetCmbBx, 0, 1);
    zoom->addWidget(paperLbl, 1, 0, 1, 2);
    zoom->addWidget(PaperCmbBx, 2, 0, 1, 2);
    layout->addWidget(zoomGroup, 2, 1);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);

    AllRadBtn->setChecked(true);
    CurrentRadBtn->setEnabled(model_.CurrentAllowed());
    SelectionRadBtn->setEnabled(model_.SelectionAllowed());
    BookletSizeCmbBx->setCurrentIndex(model_.BookletSizeIndex);
    CutLinesChkBx->setChecked(model_.CutLines);
    ShowLinkedChoices();
    connect(OptionsBtn, &QPushButton::clicked, this,
        [this] { EditPrinterDuplexInfo(PrinterCmbBx->currentText().toStdString()); });
    connect(BookletsChkBx, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_)
            return;
        model_.SetBooklets(on);
        ShowLinkedChoices();
        BookletsChkBx->setFocus();
    });
    // ShowLinkedChoices sets this box too, and showing_ keeps that from going back to the model as
    // a user's change. The label follows the box in both cases.
    connect(TwoSidedChkBx, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            model_.SetTwoSided(on);
        UpdatePagesPerSheetLabel();
    });
    connect(CollateChkBx, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            model_.SetCollate(on);
    });
    connect(PagesRadBtn, &QRadioButton::clicked, this, [this] { PagesEdt->setFocus(); });
    // textEdited is emitted for typing and not for setText. Typing a range selects its radio
    // button, without which Accept would not choose the page range.
    connect(PagesEdt, &QLineEdit::textEdited, this, [this] { PagesRadBtn->setChecked(true); });
    connect(PagesPerSheetCmbBx, &QComboBox::activated, this, [this] {
        // The value comes from the item data because the offered list changes and an index would
        // not name a fixed choice.
        model_.SetPagesPerSheet(PagesPerSheetCmbBx->currentData().toInt());
        ShowLinkedChoices();
    });
    // A language pack's layout of this dialog gives its caption and control texts by control id (the
    // texts the program writes itself, such as the page counts, stay its own).
    {
        // Two group boxes share an id: the first control of it is the printer's, the second the zoom's.
        TLayoutControls controls = PrinterGroupLayoutControls(*printerGroup);
        controls.insert(controls.end(),
            { { 1072, rangeGroup }, { 1057, SelectionRadBtn }, { 1066, PagesRadBtn }, { 1107, hint },
                { 1049, ReverseChkBx }, { 1102, subsetLbl }, { 1051, TwoSidedChkBx }, { 1036, OptionsBtn },
                { 1050, BookletsChkBx }, { 1104, bookletLbl }, { 1053, CutLinesChkBx }, { 1073, copiesGroup },
                { 1092, copiesLbl }, { 1041, CollateChkBx }, { 1075, zoomGroup }, { 1105, paperLbl } });
        // Applied before adjustSize, so the dialog is sized for the pack's texts.
        ApplyPackLayoutTexts(*this, "PRINTDLG", controls);
    }
    adjustSize();
    DlgButtons().PlaceButtons();
}

void TPrintForm::showEvent(QShowEvent* event)
{
    TStdDlgForm::showEvent(event);
    // A zero timer runs the click from the event loop, after the show has finished and exec can
    // end normally. If Accept refuses, the dialog simply stays open for the user.
    if (confirmAtOnce)
        QTimer::singleShot(0, this, [this] {
            if (TDlgButton* ok = DlgButtons().Button(dbkOK))
                ok->click();
        });
}

// Decodes the stored code of this printer, lets the user edit it in the wizard and writes it back.
// A cancelled wizard leaves options_ as it was and returns false, which Accept takes as a refusal.
bool TPrintForm::EditPrinterDuplexInfo(const std::string& printer)
{
    TDuplexInfo info = DecodeDuplexInfo(FindPrinterDuplexCode(options_.prnDuplexInfoEx, printer));
    if (!RunTwoSidePrnOptDialog(info, printer, this))
        return false;
    options_.prnDuplexInfoEx
        = StorePrinterDuplexCode(options_.prnDuplexInfoEx, printer, EncodeDuplexInfo(info));
    return true;
}

void TPrintForm::ShowLinkedChoices()
{
    // showing_ marks the changes below as the form's own, since setChecked emits toggled and the
    // handlers would otherwise write back into the model while the controls are only half updated.
    showing_ = true;
    const std::vector<int> offered = model_.PagesPerSheetOffered();
    // The list is rebuilt only when the offered values differ in number or order, so an unchanged
    // box keeps its items.
    bool same = PagesPerSheetCmbBx->count() == int(offered.size());
    for (int i = 0; same && i < int(offered.size()); ++i)
        same = PagesPerSheetCmbBx->itemData(i).toInt() == offered[size_t(i)];
    if (!same) {
        PagesPerSheetCmbBx->clear();
        for (const int choice : offered)
            PagesPerSheetCmbBx->addItem(Text(kTextFirstPagesPerSheet + choice), choice);
    }
    // findData returns -1 when the model's value is not offered; max turns that into 0, the first
    // entry. Accept later reads the entry shown and hands it to the model.
    PagesPerSheetCmbBx->setCurrentIndex(std::max(0, PagesPerSheetCmbBx->findData(model_.PagesPerSheet())));
    TwoSidedChkBx->setChecked(model_.TwoSided());
    TwoSidedChkBx->setEnabled(model_.TwoSidedEnabled());
    BookletSizeCmbBx->setEnabled(model_.BookletOptionsEnabled());
    CutLinesChkBx->setEnabled(model_.BookletOptionsEnabled());
    CollateChkBx->setChecked(model_.Collate());
    CollateChkBx->setEnabled(model_.CollateEnabled());
    showing_ = false;
    UpdatePagesPerSheetLabel();
}

void TPrintForm::UpdatePagesPerSheetLabel()
{
    PagesPerSheetLbl->setText(Text(TwoSidedChkBx->isChecked() ? kTextPagesPerSheetSide : kTextPagesPerSheet));
}

// Collects the controls into the model, then checks in this order: two-sided information, page
// ranges, paper size, output file. Each failed step returns false with request_ untouched;
// options_ can already hold newly entered printer information by then.
bool TPrintForm::Accept()
{
    // The plain choices are read as they stand; the linked ones the model has followed.
    model_.Range = PagesRadBtn->isChecked() ? TPrintRangeKind::Pages
        : CurrentRadBtn->isChecked()        ? TPrintRangeKind::Current
        : SelectionRadBtn->isChecked()      ? TPrintRangeKind::Selection
                                            : TPrintRangeKind::All;
    const QString pages = PagesEdt->text();
    model_.PagesText = pages.toStdU16String();
    model_.Reverse = ReverseChkBx->isChecked();
    // A box without a selection has index -1, which the clamp turns into the first subset.
    model_.Subset = TPrintSubset(std::clamp(SubsetCmbBx->currentIndex(), 0, 2));
    model_.BookletSizeIndex = BookletSizeCmbBx->currentIndex();
    model_.CutLines = CutLinesChkBx->isChecked();
    model_.CopiesText = CopiesEdt->text().toStdU16String();
    model_.PaperSize = PaperCmbBx->currentIndex();
    model_.SetPagesPerSheet(PagesPerSheetCmbBx->currentData().toInt());

    const std::string printer = PrinterCmbBx->currentText().toStdString();
    // The information is asked for before the request is built, so the code stored by the wizard
    // is found when the duplex settings are decoded below. Cancelling the wizard refuses the OK
    // click.
    if (model_.NeedsDuplexInfo(printer, options_)) {
        ShowInfoBox(FormatText(UiText(kTextNoDuplexInfo), printer));
        if (!EditPrinterDuplexInfo(printer))
            return false;
    }
    // An empty result means the chosen range cannot be used; the text stays in the field, which
    // gets the focus for correction.
    if (!model_.Ranges()) {
        Trace("print range refused: \"" + pages.toStdString() + "\" of " + std::to_string(pageCount_)
            + " pages");
        ShowWarningBox(UiText(kTextRangeInvalid));
        PagesEdt->setFocus();
        return false;
    }
    // Only an explicit No stops here and opens the paper list; any other answer goes on to the
    // request.
    if (model_.WarnsOfPaper(firstPageSize)
        && ShowOptionalMessageBox(UiText(kTextOddPaper), TMessageKind::Warning, kOptionalOddPaper) == mrNo) {
        PaperCmbBx->setFocus();
        PaperCmbBx->showPopup();
        return false;
    }
    TPrintRequest r = model_.Request(printer, PrintToFileChkBx->isChecked());
    if (r.TwoSided && !printer.empty())
        r.Duplex = DecodeDuplexInfo(FindPrinterDuplexCode(options_.prnDuplexInfoEx, printer));
    if (r.ToFile) {
        // askFileName, when set, replaces the file dialog. An empty path means that no file was
        // chosen, and the print dialog stays open.
        r.File = askFileName ? askFileName()
                             : std::filesystem::path(QFileDialog::getSaveFileName(
                                 this, tr("Print to File"), QString(), tr("PDF files (*.pdf)"))
                                                         .toStdString());
        if (r.File.empty())
            return false;
    }
    // The choices are stored only now, so a refused OK does not change them in options_.
    model_.StoreChoices(options_);
    request_ = std::move(r);
    return true;
}

void TPrintForm::DlgButtonClick(QObject* sender)
{
    // The base class records the result of the click; resetting it to 0 undoes an OK that Accept
    // refused.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && !Accept())
        SetModalResult(0);
}

// ---- two-sided printing

namespace {

// The text of a choice, wrapped to the dialog's width; a click on it chooses as a click on the
// button does. A radio button would keep its sentences on one line and make the wizard wider than
// most screens.
class TChoiceText final : public QLabel {
public:
    TChoiceText(const QString& text, QRadioButton& button, QWidget* parent)
        : QLabel(text, parent)
        , button_(button)
    {
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // click() is used rather than setChecked, because the wizard stores a choice in its
        // clicked handlers.
        if (button_.isEnabled())
            button_.click();
    }

private:
    // Held by reference; WrappedChoice gives button and text the same parent, so they go away
    // together.
    QRadioButton& button_;
};

QRadioButton* WrappedChoice(const QString& text, QVBoxLayout& layout, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    // Qt makes radio buttons with the same parent exclusive, so each wizard page needs its own
    // widget as parent to keep its pair apart from the others.
    auto* button = new QRadioButton(parent);
    button->setAccessibleName(text);
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(new TChoiceText(text, *button, parent), 1);
    layout.addLayout(row);
    return button;
}

} // namespace

// Edits a copy, working, and writes it to info only when the wizard ends with OK; moving back and
// forth or cancelling leaves info alone.
bool RunTwoSidePrnOptDialog(TDuplexInfo& info, const std::string& printer, QWidget* parent)
{
    TFormEx form(parent);
    form.setWindowTitle(QString::fromStdString(TwoSidedOptionsCaption(printer)));
    TDuplexInfo working = info;
    auto* layout = new QVBoxLayout(&form);
    auto* mainLbl = new QLabel(&form);
    mainLbl->setWordWrap(true);
    QFont bold = mainLbl->font();
    bold.setBold(true);
    mainLbl->setFont(bold);
    layout->addWidget(mainLbl);
    auto* pages = new QStackedWidget(&form);
    layout->addWidget(pages);
    // Adds one page with two choices. get tells whether the first one applies and is read while
    // the page is built; set receives true for the first and false for the second on each click.
    // Passing extra adds a Help button. The callbacks refer to working, which lives until exec has
    // returned.
    auto page = [&](const QString& first, const QString& second, auto get, auto set,
                    QWidget** extra = nullptr) {
        auto* w = new QWidget(pages);
        auto* v = new QVBoxLayout(w);
        auto* a = WrappedChoice(first, *v, w);
        auto* b = WrappedChoice(second, *v, w);
        a->setChecked(get());
        b->setChecked(!get());
        QObject::connect(a, &QRadioButton::clicked, w, [set] { set(true); });
        QObject::connect(b, &QRadioButton::clicked, w, [set] { set(false); });
        if (extra) {
            auto* help = new QPushButton(QObject::tr("&Help..."), w);
            QObject::connect(help, &QPushButton::clicked, w, [] { ShowInfoBox(UiText(kTextPrinterTest)); });
            v->addWidget(help, 0, Qt::AlignLeft);
            *extra = help;
        }
        v->addStretch();
        pages->addWidget(w);
    };
    page(
        QObject::tr(
            "This is not a duplex printer, ie it cannot print on both sides of a paper sheet "
            "automatically.\nOr this is a duplex printer but you want to print in single-sided mode."),
        QObject::tr(
            "This is a duplex printer, ie it has full support for automatic double-sided printing (please "
            "check in your printer's manual)."),
        [&] { return working.DuplexPrinter == 0; }, [&](bool a) { working.DuplexPrinter = a ? 0 : 1; });
    QWidget* help = nullptr;
    // Bit 0 holds this answer and the mask keeps the other bits: from 3, the second choice gives 3
    // & ~1 = 2.
    page(
        QObject::tr("This printer prints on the front side of sheets from the input tray"),
        QObject::tr("This printer prints on the reverse side of sheets from the input tray"),
        [&] { return (working.SheetHandling & 1) != 0; },
        [&](bool a) { working.SheetHandling = uint8_t((working.SheetHandling & ~1) | (a ? 1 : 0)); }, &help);
    // Bit 1 works the same way: from 1, the first choice gives 1 | 2 = 3.
    page(
        QObject::tr("This printer sends sheets to the output tray with the printed side facing UP"),
        QObject::tr("This printer sends sheets to the output tray with the printed side facing DOWN"),
        [&] { return (working.SheetHandling & 2) != 0; },
        [&](bool a) { working.SheetHandling = uint8_t((working.SheetHandling & ~2) | (a ? 2 : 0)); });
    page(
        QObject::tr(
            "Binding or stapling can be done either along the short or long edge of pages. With Velmoria, "
            "the choice of short or long-edge book binding is actually determined by the page orientation."),
        QObject::tr(
            "You want to print tablets with the binding along the short edge of the pages. This option "
            "reverses the back side of the page so that the pages can be read calendar-style."),
        [&] { return working.Binding == 0; }, [&](bool a) { working.Binding = a ? 0 : 1; });
    auto* buttons = new QHBoxLayout();
    auto* back = new QPushButton(QObject::tr("< &Back"), &form);
    auto* next = new QPushButton(&form);
    next->setDefault(true);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), &form);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The values are stack indexes and follow the order of the page calls above; a page added or
    // moved there has to be matched here.
    enum { kMain = 0, kNonDuplex1 = 1, kNonDuplex2 = 2, kDuplex = 3 };
    // Has to run after each page change, since heading, Back and the Next caption depend on the
    // page shown. kDuplex and kNonDuplex2 are the last pages of their paths, so Next reads OK
    // there.
    auto refresh = [&] {
        const int i = pages->currentIndex();
        mainLbl->setText(Text(i == kDuplex ? kTextWizardDuplex : kTextWizardOther));
        back->setEnabled(i != kMain);
        next->setText(i == kMain || i == kNonDuplex1 ? QObject::tr("&Next >") : QObject::tr("OK"));
    };
    // The path splits on the first page: a duplex printer goes 0 to 3, any other goes 0, 1, 2.
    // Answers on a path not taken keep their earlier values.
    QObject::connect(next, &QPushButton::clicked, &form, [&] {
        const int i = pages->currentIndex();
        if (i == kMain)
            pages->setCurrentIndex(working.DuplexPrinter ? kDuplex : kNonDuplex1);
        else if (i == kNonDuplex1)
            pages->setCurrentIndex(kNonDuplex2);
        else {
            form.done(1);
            return;
        }
        refresh();
    });
    QObject::connect(back, &QPushButton::clicked, &form, [&] {
        // Only kNonDuplex2 goes back one step; kNonDuplex1 and kDuplex both return to the first
        // page.
        pages->setCurrentIndex(pages->currentIndex() == kNonDuplex2 ? kNonDuplex1 : kMain);
        refresh();
    });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&] { form.done(2); });
    refresh();
    // Cancel gives 2, and any result other than 1 counts as a refusal.
    if (form.exec() != 1)
        return false;
    info = working;
    return true;
}

// Step 0 asks for blank paper before the first pass; any other step shows the second pass
// instructions, which depend on the sheet count and the printer's information, together with a tip
// button.
bool ShowTwoSidedStep(
    const std::string& printer, int32_t sheets, int step, const TDuplexInfo& info, QWidget* parent)
{
    TStdDlgForm form(parent);
    form.setWindowTitle(QString::fromStdString(TwoSidedStepCaption(printer)));
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(&form);
    label->setObjectName(step == 0 ? "Step1Lbl" : "Step2Lbl");
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    if (step == 0)
        label->setText(QObject::tr(
            "Please place %1 blank paper sheet(s) in the input tray of your printer, then click OK.")
                           .arg(sheets));
    else {
        label->setText(QString::fromStdString(SecondPassPromptText(sheets, info)));
        auto* tip = new QPushButton(QObject::tr("Important &Tip..."), &form);
        QObject::connect(tip, &QPushButton::clicked, &form, [] { ShowInfoBox(UiText(kTextTip)); });
        layout->addWidget(tip, 0, Qt::AlignLeft);
    }
    layout->addStretch();
    layout->setContentsMargins(11, 11, 11, form.DlgButtons().ReservedHeight() + 11);
    form.resize(480, 200);
    form.DlgButtons().PlaceButtons();
    return form.exec() == 1;
}

// ---- the command's windows

std::optional<TPrintAnswer> ShowPrintDialog(
    IPrintSpooler& spooler, const TPrintQuestion& question, QWidget* parent)
{
    TPrintForm form(spooler, question, parent);
    // The request is filled only with a result of 1, because Accept sets it on the way to that
    // result.
    if (form.exec() != 1)
        return std::nullopt;
    return TPrintAnswer { form.Request(), form.Options() };
}

std::unique_ptr<IPrintJobHost> MakePrintJobHost(QWidget* parent)
{
    // The input filter is active as soon as the host exists, so destroying the host gives the
    // windows their input back.
    return std::make_unique<TPrintJobHost>(parent);
}

} // namespace vel
