/*
 * Runs the dialogs that insert a note, set how notes are placed, numbered and marked, and convert
 * notes from one kind to the other. The main form edits its own copy of the request: a user's
 * change goes through ControlChange into that copy, and UpdateControls then redraws the controls
 * from it. One set of format, start and numbering controls serves both kinds, so the checked radio
 * button decides which record they read and write. The caller's request is replaced only when the
 * form closes with Insert or Apply, whereas a conversion changes the document as soon as its own
 * dialog is accepted. The last picked symbol is kept in file-level variables, so it carries over
 * from one opening of the dialog to the next.
 */
#include "ui/editing/notes/NoteForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/NumberFormats.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/insert/SymbolForm.h"
#include "ui/widgets/LabelBuddies.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// Upper limit for a typed start number, for the search in ParseNoteNumber and for the number shown
// in the start box.
constexpr int32_t kMaxNoteStart = 16383;
// Each value is both the item data of the format box and the style handed to FormatNumberInStyle,
// so the box needs no mapping table.
constexpr int kNumberFormats[] = { 0, 1, 2, 3, 4, 9 };

// The last symbol picked for a custom mark, while the program runs.
QString gSymbolFont;
char32_t gSymbolChar = 0x2022;

QString NumberText(int32_t n, int format)
{
    return QString::fromStdU16String(FormatNumberInStyle(n, format));
}

// The number a text stands for in the format (digits are always understood); 0 for none.
int32_t ParseNoteNumber(const QString& typed, int format)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return 0;
    // Plain digits are settled here without a search: "12" gives 12 in every format, while "0" and
    // "20000" are out of range and give 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value >= 1 && value <= kMaxNoteStart ? value : 0;
    // There is no parser for each format; every number is written out and compared until one
    // matches. If a format writes 4 as "iv", then " IV " is trimmed and matches at n = 4, unless
    // the format is 9, where case must agree. Text that matches nothing costs the full 16383
    // rounds.
    const bool caseMatters = format == 9;
    for (int32_t n = 1; n <= kMaxNoteStart; ++n)
        if (NumberText(n, format).compare(text, caseMatters ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return n;
    return 0;
}

// A value the box doesn't offer makes findData return -1, which leaves the box with no selection;
// currentData().toInt() then reads 0.
void SelectData(QComboBox* box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

} // namespace

// The request is copied, but the document is held by reference and must outlive the form.
TFootnoteForm::TFootnoteForm(TDoc& doc, const TNoteDialogRequest& request, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , request_(request)
{
    setWindowTitle(
        request.OptionsMode ? QStringLiteral("Note Options") : QStringLiteral("Footnote & Endnote"));
    DlgButtons().buttonSet = (1u << dbkOK) | (1u << dbkApply) | (1u << dbkCancel);
    DlgButtons().CreateButtons();
    DlgButtons().Button(dbkOK)->setText(QStringLiteral("&Insert"));
    DlgButtons().Button(dbkApply)->setText(QStringLiteral("&Apply"));
    auto* grid = new QGridLayout(this);
    auto* placeBox = new QGroupBox(QStringLiteral("Location"), this);
    auto* placeGrid = new QGridLayout(placeBox);
    footBtn = new QRadioButton(QStringLiteral("&Footnotes:"), placeBox);
    endBtn = new QRadioButton(QStringLiteral("&Endnotes:"), placeBox);
    footLocatBox = new QComboBox(placeBox);
    // The item data here and in the endnote box are the Position codes themselves, stored as they
    // are by ControlChange and looked up again by UpdateControls.
    footLocatBox->addItem(QStringLiteral("Bottom of page"), 1);
    footLocatBox->addItem(QStringLiteral("Below text"), 2);
    endLocatBox = new QComboBox(placeBox);
    endLocatBox->addItem(QStringLiteral("End of section"), 0);
    endLocatBox->addItem(QStringLiteral("End of document"), 3);
    (request.Note.Story == 2 ? endBtn : footBtn)->setChecked(true);
    placeGrid->addWidget(footBtn, 0, 0);
    placeGrid->addWidget(footLocatBox, 0, 1);
    placeGrid->addWidget(endBtn, 1, 0);
    placeGrid->addWidget(endLocatBox, 1, 1);
    convertBtn = new QPushButton(QStringLiteral("Con&vert..."), placeBox);
    placeGrid->addWidget(convertBtn, 2, 1, Qt::AlignRight);
    grid->addWidget(placeBox, 0, 0, 1, 3);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
    auto* formatGrid = new QGridLayout(formatBox);
    numFmtBox = new QComboBox(formatBox);
    // Each item previews its format with the first seven numbers; a format that writes plain
    // digits reads "1, 2, 3, 4, 5, 6, 7, ...".
    for (const int format : kNumberFormats) {
        QString item;
        for (int n = 1; n <= 7; ++n)
            item += NumberText(n, format) + QStringLiteral(", ");
        numFmtBox->addItem(item + QStringLiteral("..."), format);
    }
    startEdt = new QLineEdit(formatBox);
    numberingBox = new QComboBox(formatBox);
    customMarkEdt = new QLineEdit(
        request.Note.CustomMark.empty() ? QString() : QString::fromStdU16String(request.Note.CustomMark),
        formatBox);
    symbolBtn = new QPushButton(QStringLiteral("&Symbol..."), formatBox);
    fontBtn = new QPushButton(QStringLiteral("F&ont..."), formatBox);
    formatGrid->addWidget(new QLabel(QStringLiteral("&Number format:"), formatBox), 0, 0);
    formatGrid->addWidget(numFmtBox, 0, 1, 1, 2);
    formatGrid->addWidget(new QLabel(QStringLiteral("S&tart at:"), formatBox), 1, 0);
    formatGrid->addWidget(startEdt, 1, 1);
    formatGrid->addWidget(fontBtn, 1, 2);
    formatGrid->addWidget(new QLabel(QStringLiteral("Nu&mbering:"), formatBox), 2, 0);
    formatGrid->addWidget(numberingBox, 2, 1, 1, 2);
    auto* markLabel = new QLabel(QStringLiteral("&Custom mark:"), formatBox);
    formatGrid->addWidget(markLabel, 3, 0);
    formatGrid->addWidget(customMarkEdt, 3, 1);
    formatGrid->addWidget(symbolBtn, 3, 2);
    grid->addWidget(formatBox, 1, 0, 1, 3);

    applyToBox = new QComboBox(this);
    for (const auto& [text, code] : request.ApplyTo.Items)
        applyToBox->addItem(QString::fromStdString(text), code);
    if (applyToBox->count() == 0)
        applyToBox->addItem(QStringLiteral("Whole document"), 0);
    // If the chosen code is not in the list, findData gives -1 and the first item is selected
    // instead. The fallback item above ensures there is one.
    applyToBox->setCurrentIndex(std::max(0, applyToBox->findData(request.ApplyTo.Chosen)));
    auto* applyToLabel = new QLabel(QStringLiteral("Appl&y changes to:"), this);
    grid->addWidget(applyToLabel, 2, 0);
    grid->addWidget(applyToBox, 2, 1, 1, 2);
    // The empty fourth row keeps space for the dialog buttons, which are not part of this grid.
    grid->setRowMinimumHeight(3, DlgButtons().ReservedHeight());

    // Outside the main text no note can be inserted; Note options sets the settings alone.
    const bool hasNotes = doc.StoryCounts[stFootnotes] > 0 || doc.StoryCounts[stEndnotes] > 0;
    convertBtn->setEnabled(hasNotes);
    for (QWidget* w : std::initializer_list<QWidget*> { markLabel, customMarkEdt, symbolBtn })
        w->setEnabled(request.CanInsert);
    DlgButtons().Button(dbkOK)->setEnabled(request.CanInsert);
    if (request.ReducedMode) {
        // One section's settings: Apply, as OK, is the only way to change anything.
        DlgButtons().Button(dbkOK)->hide();
        for (QWidget* w : std::initializer_list<QWidget*> {
                 markLabel, customMarkEdt, symbolBtn, convertBtn, applyToLabel, applyToBox })
            w->hide();
        // Only the caption changes: the button is still dbkApply, so Result reports ndrApply and
        // not ndrInsert.
        DlgButtons().Button(dbkApply)->setText(QStringLiteral("OK"));
        DlgButtons().Button(dbkApply)->setDefault(true);
    } else if (request.OptionsMode) {
        DlgButtons().Button(dbkOK)->hide();
        for (QWidget* w : std::initializer_list<QWidget*> { markLabel, customMarkEdt, symbolBtn })
            w->hide();
        DlgButtons().Button(dbkApply)->setDefault(true);
    } else {
        DlgButtons().Button(dbkOK)->setDefault(request.CanInsert);
    }

    // The signals connected here (clicked, activated, textEdited) come from user actions only, so
    // filling the controls from code does not feed back into the request.
    for (QRadioButton* button : { footBtn, endBtn })
        connect(button, &QRadioButton::clicked, this, [this, button] { ControlChange(button); });
    for (QComboBox* box : { footLocatBox, endLocatBox, numFmtBox, numberingBox })
        connect(box, &QComboBox::activated, this, [this, box] { ControlChange(box); });
    connect(startEdt, &QLineEdit::textEdited, this, [this] { ControlChange(startEdt); });
    connect(customMarkEdt, &QLineEdit::textEdited, this, [this] {
        // A typed mark is text in the document's own font.
        markIsSymbol_ = false;
        customMarkEdt->setFont(font());
    });
    connect(symbolBtn, &QPushButton::clicked, this, [this] {
        // The picker works on a copy of the font name, so leaving it without a symbol keeps the
        // remembered font and character.
        QString fontName = gSymbolFont;
        const char32_t picked = PickSymbol(fontName, gSymbolChar, this);
        if (!picked)
            return;
        gSymbolFont = fontName;
        gSymbolChar = picked;
        QFont markFont = font();
        markFont.setFamily(fontName);
        customMarkEdt->setFont(markFont);
        // setText does not emit textEdited, so the handler above does not reset the symbol font or
        // the flag set below.
        customMarkEdt->setText(QString::fromUcs4(&picked, 1));
        markIsSymbol_ = true;
    });
    connect(fontBtn, &QPushButton::clicked, this, [this] {
        // This refers into request_, so a change made in the font dialog is carried out by
        // Request() with the other settings.
        TCharFormat& format
            = footBtn->isChecked() ? request_.Note.FootnoteRefFormat : request_.Note.EndnoteRefFormat;
        ShowFontFormatDialog(format, 1, 14000, &doc_);
    });
    connect(convertBtn, &QPushButton::clicked, this, [this] {
        // The conversion has already been done in the document and Cancel will not take it back,
        // hence the new caption. The counts are read again because a conversion can change them.
        if (ShowConvertNotesDialog(doc_, this))
            DlgButtons().Button(dbkCancel)->setText(QStringLiteral("Close"));
        convertBtn->setEnabled(doc_.StoryCounts[stFootnotes] > 0 || doc_.StoryCounts[stEndnotes] > 0);
    });
    // shownFormat_ starts at -1, which no format code equals, so this first call always fills the
    // start box.
    UpdateControls(nullptr);
    BuddyLabels(*this);
}

// The result depends on the radio button at the moment of the call, so a reference obtained
// earlier goes on naming the other kind after a switch.
TNoteOptions& TFootnoteForm::Current()
{
    return footBtn->isChecked() ? request_.Footnotes : request_.Endnotes;
}

int32_t TFootnoteForm::StartValue() const
{
    return ParseNoteNumber(startEdt->text(), numFmtBox->currentData().toInt());
}

void TFootnoteForm::ControlChange(QObject* sender)
{
    if (updating_)
        return;
    if (sender == footLocatBox)
        request_.Footnotes.Position = footLocatBox->currentData().toInt();
    else if (sender == endLocatBox)
        request_.Endnotes.Position = endLocatBox->currentData().toInt();
    else if (sender == numFmtBox)
        Current().NumberFormat = numFmtBox->currentData().toInt();
    else if (sender == startEdt) {
        // Text that reads as no number leaves the last good start in the record. The box keeps
        // what was typed until another control changes, and then shows the stored number again.
        if (const int32_t start = StartValue())
            Current().StartNumber = start;
    } else if (sender == numberingBox) {
        // Only the low byte holds the numbering choice; the higher bits are kept. With Restart at
        // 0x102, picking "Restart each section" gives 0x101.
        Current().Restart = (Current().Restart & ~0xFF) | numberingBox->currentData().toInt();
    }
    request_.Note.Story = footBtn->isChecked() ? 1 : 2;
    UpdateControls(sender);
}

// The sender is the control just changed, or null for the first fill. It matters for the start box
// alone, whose text must not be rewritten while the user types in it.
void TFootnoteForm::UpdateControls(QObject* sender)
{
    updating_ = true;
    const bool foot = footBtn->isChecked();
    SelectData(footLocatBox, request_.Footnotes.Position);
    SelectData(endLocatBox, request_.Endnotes.Position);
    footLocatBox->setEnabled(foot);
    endLocatBox->setEnabled(!foot);
    const TNoteOptions& current = Current();
    SelectData(numFmtBox, current.NumberFormat);
    const int format = numFmtBox->currentData().toInt();
    // The start shows in the kind's format: written anew when the format changed or it shows
    // another number.
    if (sender != startEdt && (format != shownFormat_ || StartValue() != current.StartNumber))
        startEdt->setText(NumberText(std::clamp(current.StartNumber, 1, kMaxNoteStart), format));
    // Comparing numbers alone would miss a format change: "4" reads as 4 in every format, so the
    // box would keep its digits after a switch to another style.
    shownFormat_ = format;
    // The list is rebuilt each time because restarting on each page is offered for footnotes only.
    numberingBox->clear();
    numberingBox->addItem(QStringLiteral("Continuous"), 0);
    numberingBox->addItem(QStringLiteral("Restart each section"), 1);
    if (foot)
        numberingBox->addItem(QStringLiteral("Restart each page"), 2);
    SelectData(numberingBox, current.Restart & 0xFF);
    updating_ = false;
}

void TFootnoteForm::DlgButtonClick(QObject* sender)
{
    // The base class runs first because it sets the modal result examined below. Insert and Apply
    // both give 1, so both are held back by a bad start number, while Cancel still closes the
    // dialog.
    TStdDlgForm::DlgButtonClick(sender);
    // An unreadable start number keeps the dialog open.
    if (ModalResult() == 1 && StartValue() == 0) {
        SetModalResult(0);
        startEdt->setFocus();
    }
}

TNoteDialogRequest TFootnoteForm::Request() const
{
    // The copy already holds what ControlChange stored; the scope, the mark and its font are not
    // tracked there and are read from the controls now.
    TNoteDialogRequest request = request_;
    request.Note.Story = footBtn->isChecked() ? 1 : 2;
    request.ApplyTo.Chosen = applyToBox->currentData().toInt();
    request.Note.CustomMark = customMarkEdt->text().toStdU16String();
    // An empty font name marks typed text; the symbol's font is passed on only if the mark came
    // from the picker and was not edited or emptied since.
    request.Note.MarkFont
        = markIsSymbol_ && !request.Note.CustomMark.empty() ? gSymbolFont.toStdU16String() : std::u16string();
    return request;
}

int TFootnoteForm::Result() const
{
    if (ModalResult() != 1)
        return ndrCancel;
    // The modal result is the same for both buttons, so the last one clicked tells them apart.
    return const_cast<TFootnoteForm*>(this)->DlgButtons().LastClicked() == dbkApply ? ndrApply : ndrInsert;
}

// --- Convert Notes ---

TConvertNotesForm::TConvertNotesForm(bool footnotes, bool endnotes, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QStringLiteral("Convert Notes"));
    auto* layout = new QVBoxLayout(this);
    f2eBtn = new QRadioButton(QStringLiteral("Convert all &footnotes to endnotes"), this);
    e2fBtn = new QRadioButton(QStringLiteral("Convert all &endnotes to footnotes"), this);
    swapBtn = new QRadioButton(QStringLiteral("&Swap footnotes and endnotes"), this);
    // A direction is available only if there are notes to convert, and a swap needs both kinds.
    // With endnotes alone the second choice starts checked, otherwise the first.
    f2eBtn->setEnabled(footnotes);
    e2fBtn->setEnabled(endnotes);
    swapBtn->setEnabled(footnotes && endnotes);
    (footnotes || !endnotes ? f2eBtn : e2fBtn)->setChecked(true);
    for (QRadioButton* button : { f2eBtn, e2fBtn, swapBtn })
        layout->addWidget(button);
    layout->addSpacing(DlgButtons().ReservedHeight());
    BuddyLabels(*this);
}

int TConvertNotesForm::Mode() const
{
    return swapBtn->isChecked() ? cnSwap
        : e2fBtn->isChecked()   ? cnEndnotesToFootnotes
                                : cnFootnotesToEndnotes;
}

bool ShowConvertNotesDialog(TDoc& doc, QWidget* parent)
{
    TConvertNotesForm form(doc.StoryCounts[stFootnotes] > 0, doc.StoryCounts[stEndnotes] > 0, parent);
    if (form.exec() != 1)
        return false;
    ConvertAllNotes(doc, form.Mode());
    return true;
}

int TQtNoteDialogs::NoteDialog(TDoc& doc, TNoteDialogRequest& request)
{
    TFootnoteForm form(doc, request);
    form.exec();
    // The return value of exec() is not used, as it cannot tell Insert from Apply. On Cancel the
    // caller's request stays untouched, even if settings were changed in the form.
    const int result = form.Result();
    if (result != ndrCancel)
        request = form.Request();
    return result;
}

void InstallNoteCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // Static, so that the object handed to the handlers outlives this call.
    static TQtNoteDialogs dialogs;
    RegisterNoteDialogHandlers(*commands, dialogs);
}

} // namespace vel
