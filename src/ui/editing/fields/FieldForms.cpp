/*
 * Builds the dialogs for dates, fields, index entries, indexes and page numbers, and turns what
 * the user sets in them into plain answers for the command handlers. Each form fills its controls
 * in its constructor, calls its refresh method explicitly and connects the signals that call it
 * again. The form classes that check their input let the base class process the button first and
 * then take the acceptance back if a value will not do. TQtFieldDialogs at the end runs each form
 * modally and copies the result out before the form is destroyed. InstallFieldCommandUi hands
 * those dialogs to the command manager.
 */
#include "ui/editing/fields/FieldForms.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldKeywords.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "document/pages/SectionFormat.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "document/text/TextExtraction.h"
#include "document/thumbnails/PageThumbnail.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/references/Index.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/PageNumbers.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"
#include "services/units/ScreenUnits.h"
#include "shell/dispatcher/LinkTargets.h"
#include "ui/editing/references/IndexPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace vel {

namespace {

// The length is passed explicitly, so an empty string gives an empty QString and the conversion
// does not depend on a terminating zero.
QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Makes a copy, so the result stays valid after the QString is gone. Callers rely on this when
// they pass temporaries such as the trimmed text of an edit.
std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Keeps a strip free below the layout for the button row, which is not part of the layout. The
// margins have to be set before sizeHint is read, or the hint would leave out that strip, and the
// buttons are placed last because they depend on the final size. Width and height are minimums in
// unscaled units; passing 0, as the format editor does for its height, leaves that side to the
// hint.
void FitAboveButtons(TStdDlgForm& form, QLayout* layout, int width, int height)
{
    const int margin = ScaleByUiFont(8);
    layout->setContentsMargins(margin, margin, margin, form.DlgButtons().ReservedHeight() + margin);
    const QSize hint = form.sizeHint();
    form.resize(std::max(hint.width(), ScaleByUiFont(width)), std::max(hint.height(), ScaleByUiFont(height)));
    form.DlgButtons().PlaceButtons();
}

// The order is a contract: the index in this list is passed on as the letter case of the date
// functions and also selects the word in kCaseSwitchWords. Index 0 means the text is left as it
// is, and the field dialog writes no switch for it.
const QStringList& CaseNames()
{
    static const QStringList names { QStringLiteral("Original case"), QStringLiteral("Uppercase"),
        QStringLiteral("Lowercase"), QStringLiteral("First capital"), QStringLiteral("Title case") };
    return names;
}

// A language of the date dialog's list. Id is the numeric Windows language identifier, stored as
// the item's data, and Name is the UTF-8 text shown for it.
struct TLanguageChoice {
    int32_t Id;
    const char* Name;
};
constexpr TLanguageChoice kDateLanguages[] = { { 1033, "English (United States)" },
    { 2057, "English (United Kingdom)" }, { 1036, "French (France)" }, { 1031, "German (Germany)" },
    { 1034, "Spanish (Spain)" }, { 1040, "Italian (Italy)" } };

// The field kinds the Field dialog offers, in list order.
constexpr TFieldKind kFieldKinds[] = {
    { "Document Title", 15, u"", 0 },
    { "Document Subject", 16, u"", 0 },
    { "Document Comments", 19, u"", 0 },
    { "Document Keywords", 18, u"", 0 },
    { "Document Author", 17, u"", 0 },
    { "Last Saved By", 20, u"", 0 },
    { "Document Filename", 29, u"", 0 },
    { "Document Filename (including path)", 29, u"\\p", 0 },
    { "Document File Size (in bytes)", 69, u"", 2 },
    { "Document File Size (in kilobytes)", 69, u"\\k", 2 },
    { "Creation Date", 21, u"", 4 },
    { "Last Save Date", 22, u"", 4 },
    { "Print Date", 23, u"", 4 },
    { "Current Date", 31, u"", 4 },
    { "Current Time", 32, u"", 8 },
    { "Page Count", 26, u"", 2 },
    { "Word Count", 27, u"", 2 },
    { "Character Count", 28, u"", 2 },
    { "Current Page Number", 33, u"", 2 },
    { "Number of Current Section", 65, u"", 2 },
    { "Section Page Count", 66, u"", 2 },
    { "Page Reference", 37, u"", 1 | 2 | 64 },
    { "Style Reference (without numbering)", 10, u"", 16 | 32 },
    { "Style Reference (numbering only)", 10, u"\\n", 16 | 32 },
    { "Note Reference", 72, u"", 1 },
};
// Note references need handling the flags of the table do not cover: a list of notes to choose
// from, and a bookmark that is obtained when the dialog is accepted.
constexpr uint8_t kNoteRefCode = 72;
// Parallel to kFieldKinds: entry n describes kind n, and both tables have 25 entries. A kind
// inserted in one must be inserted at the same place in the other, since KindChanged indexes this
// table with the row of the list. The texts have no final period because KindChanged appends it.
constexpr const char* kFieldDescriptions[] = {
    "The document title as found in the \"File | Properties...\" dialog",
    "The document subject as found in the \"File | Properties...\" dialog",
    "The comments found in the \"File | Properties...\" dialog",
    "The keywords found in the \"File | Properties...\" dialog",
    "The author's name as found in the \"File | Properties...\" dialog",
    "The name of the user who last saved the document",
    "The document filename (not including path)",
    "The document filename (including path)",
    "The document size in bytes",
    "The document size in kilobytes",
    "The date and time when the document was first saved",
    "The date and time when the document was last saved",
    "The date and time when the document was last printed",
    "The system current date",
    "The system current time",
    "The document total number of pages",
    "The document total number of words",
    "The document total number of characters",
    "The number of the corresponding page",
    "The number of the corresponding section",
    "The total number of pages in the current section",
    "Number of the page containing the bookmark specified below",
    "Contents of the closest paragraph with style as specified below (without its automatic number, if any)",
    "Number of the closest paragraph with style as specified below (without its trailing periods, if any)",
    "Number of a footnote or endnote",
};
// The switch words in the order of the first five items of the numbering box. Upper and lower case
// matter: "roman" and "ROMAN" are different formats, and the search in an existing instruction is
// case-sensitive.
constexpr const char16_t* kNumberWords[] = { u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN" };
// Index of the "Use Default Numbering" item, one past the last word of kNumberWords. Arguments
// writes no numbering switch when it is chosen.
constexpr int kDefaultNumbering = 5;
// The row preselected for a new field. It starts at 13, which is "Current Date" in kFieldKinds,
// and DlgButtonClick replaces it at each accepted dialog; it lasts as long as the program runs.
int& LastFieldKind()
{
    static int kind = 13;
    return kind;
}

// The value after the first quoted argument of an instruction (the style or bookmark named).
std::u16string FirstQuoted(const std::u16string& text)
{
    // For the text "Heading 1" \n the quotes are at 0 and 10, so nine characters from position 1
    // are returned: Heading 1. Without an opening or a closing quote the result is empty, which
    // callers treat as no name given.
    const size_t open = text.find(u'"');
    if (open == std::u16string::npos)
        return {};
    const size_t close = text.find(u'"', open + 1);
    return close == std::u16string::npos ? std::u16string() : text.substr(open + 1, close - open - 1);
}

TCommandManager* Commands()
{
    return GetCommandManager();
}

// Null when there is no command manager, and also when the manager has no target document, so
// callers need only one test.
TDoc* TargetDoc()
{
    TCommandManager* commands = Commands();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// The identifiers the document's index entries use, sorted, each once.
QStringList IndexIdentifiers(TDoc& doc)
{
    QStringList ids;
    for (TField* field : UpdateIndexEntryList(doc, false)) {
        TXEOptions options;
        ParseXEInstruction(field->Text, options);
        if (!options.EntryType.empty() && !ids.contains(Q(options.EntryType)))
            ids.push_back(Q(options.EntryType));
    }
    // Duplicates were kept out by a case-sensitive comparison, so two identifiers that differ only
    // in case both stay in the list.
    ids.sort();
    return ids;
}

} // namespace

// --- Date & Time ---

TDateTimeForm::TDateTimeForm(TDoc& doc, double moment, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , moment_(moment)
    , options_(GetConfigMan().dateTime)
{
    setWindowTitle(QStringLiteral("Date & Time"));
    auto* layout = new QGridLayout(this);
    auto* formatLabel = new QLabel(QStringLiteral("Available &formats:"), this);
    formatList = new QListWidget(this);
    formatLabel->setBuddy(formatList);
    auto* languageLabel = new QLabel(QStringLiteral("&Language:"), this);
    languageBox = new QComboBox(this);
    languageLabel->setBuddy(languageBox);
    const int32_t docLanguage = DocLanguage(doc);
    bool listed = false;
    for (const TLanguageChoice& choice : kDateLanguages) {
        languageBox->addItem(QString::fromUtf8(choice.Name), choice.Id);
        listed = listed || choice.Id == docLanguage;
    }
    // A document language outside the short list is put on top under its number, for example
    // "Language 1043". The findData that follows then has an entry to find, and the dialog does
    // not silently change to another language.
    if (!listed)
        languageBox->insertItem(0, QStringLiteral("Language %1").arg(docLanguage), docLanguage);
    languageBox->setCurrentIndex(languageBox->findData(docLanguage));
    auto* caseLabel = new QLabel(QStringLiteral("&Capitalization:"), this);
    caseBox = new QComboBox(this);
    caseBox->addItems(CaseNames());
    caseBox->setCurrentIndex(DateTimeMemory().LetterCase);
    caseLabel->setBuddy(caseBox);
    updateBox = new QCheckBox(QStringLiteral("&Update automatically"), this);
    updateBox->setChecked(DateTimeMemory().AsField);
    defaultDateButton = new QPushButton(QStringLiteral("Default &Date"), this);
    defaultTimeButton = new QPushButton(QStringLiteral("Default &Time"), this);
    editButton = new QPushButton(QStringLiteral("&Edit..."), this);
    restoreButton = new QPushButton(QStringLiteral("&Restore..."), this);
    auto* formatButtons = new QHBoxLayout;
    for (QPushButton* button : { defaultDateButton, defaultTimeButton, editButton, restoreButton }) {
        // Otherwise Qt could make one of these the default button when it has the focus, and Enter
        // would press it instead of OK.
        button->setAutoDefault(false);
        formatButtons->addWidget(button);
    }
    layout->addWidget(formatLabel, 0, 0);
    layout->addWidget(formatList, 1, 0, 5, 1);
    layout->addLayout(formatButtons, 6, 0, 1, 2);
    layout->addWidget(languageLabel, 0, 1);
    layout->addWidget(languageBox, 1, 1);
    layout->addWidget(caseLabel, 2, 1);
    layout->addWidget(caseBox, 3, 1);
    layout->addWidget(updateBox, 4, 1);
    layout->setRowStretch(5, 1);
    // The list must be filled before a format can be selected in it. The signals are connected
    // only after both calls, so the rows set here do not trigger further refreshes.
    Refresh();
    SelectFormatIndex(OfferedDateTimeFormat(Language(), DateTimeMemory().LastFormat(Language())));
    connect(languageBox, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(caseBox, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(
        formatList, &QListWidget::itemDoubleClicked, this, [this] { DlgButtons().Button(dbkOK)->click(); });
    connect(formatList, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
    connect(defaultDateButton, &QPushButton::clicked, this, [this] {
        // The entry of the chosen language receives the format's index, not its row. The button is
        // enabled only while a date format is selected, so the index is neither -1 nor that of a
        // time format; the time button below works the same way.
        DateTimeLanguageEntry(options_, Language()).defDateFmt = FormatIndex();
        Refresh();
    });
    connect(defaultTimeButton, &QPushButton::clicked, this, [this] {
        DateTimeLanguageEntry(options_, Language()).defTimeFmt = FormatIndex();
        Refresh();
    });
    connect(editButton, &QPushButton::clicked, this, [this] { EditFormat(); });
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (ShowMessageBox("Do you want to restore the original date/time formats for the selected language?",
                TMessageKind::Confirm, mbYesNo)
            != mrYes)
            return;
        const int32_t language = Language();
        // Dropping the whole entry of the language takes back the edited formats and the chosen
        // default date and time together. The entries of other languages stay.
        std::erase_if(
            options_.languages, [language](const TDateTimeLanguage& e) { return e.lang == language; });
        Refresh();
    });
    FitAboveButtons(*this, layout, 520, 360);
    // The button row was made first: the first control, not OK, takes the keys when the dialog opens.
    formatList->setFocus();
}

int32_t TDateTimeForm::Language() const
{
    return languageBox->currentData().toInt();
}

// The index stored with the item, which differs from the row when the first offered format is not
// 0: with a first offered index of 2, row 0 holds index 2. The result is -1 when nothing is
// selected.
int TDateTimeForm::FormatIndex() const
{
    const QListWidgetItem* item = formatList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Looks for the stored index, not the row. The loop has to stop after setCurrentRow, because once
// the signals are connected that call rebuilds the list. The closing Refresh brings the buttons up
// to date even when the row did not change or no signal is connected yet. An index that is not
// listed leaves the selection as it is.
void TDateTimeForm::SelectFormatIndex(int index)
{
    for (int row = 0; row < formatList->count(); ++row)
        if (formatList->item(row)->data(Qt::UserRole).toInt() == index) {
            formatList->setCurrentRow(row);
            break;
        }
    Refresh();
}

// Dates come first in the format list and times start at firstTime, so one comparison tells them
// apart. With firstTime 12, index 11 is a date and index 12 a time; no selection (-1) counts as a
// date, which is why Refresh also tests for an index of at least 0.
bool TDateTimeForm::SelectionIsTime() const
{
    size_t firstTime = 0;
    BuiltInDateTimeFormats(Language(), firstTime);
    return FormatIndex() >= int(firstTime);
}

// The formats of the language in the chosen case, the defaults marked "D" and "T" in bold; the
// buttons follow the selection.
void TDateTimeForm::Refresh()
{
    // The row is remembered before the list is cleared, with at least 0 so that a first filling
    // selects the first format.
    const int row = std::max(0, formatList->currentRow());
    // Clearing and filling change the current row, and currentRowChanged is connected to this
    // method. Without the blocker it would call itself in the middle of the rebuild.
    const QSignalBlocker blocker(formatList);
    formatList->clear();
    size_t firstTime = 0;
    const int32_t language = Language();
    const std::vector<std::u16string> formats = DateTimeFormatList(options_, language, firstTime);
    const int defaultDate = DefaultDateTimeFormat(options_, language, false);
    const int defaultTime = DefaultDateTimeFormat(options_, language, true);
    // The loop starts at the first format offered for the language, but i remains the index into
    // the full list. The comparisons with the defaults and firstTime depend on that, and so does
    // the stored item data.
    for (size_t i = size_t(FirstOfferedDateTimeFormat(language)); i < formats.size(); ++i) {
        const bool time = i >= firstTime;
        const QString marker = int(i) == defaultDate ? QStringLiteral("D")
            : int(i) == defaultTime                  ? QStringLiteral("T")
                                                     : QStringLiteral(" ");
        auto* item = new QListWidgetItem(marker + QStringLiteral("   ")
            + Q(FormatDateTimePicture(language, formats[i], time, moment_, caseBox->currentIndex())));
        if (marker != QStringLiteral(" ")) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setToolTip(time ? QStringLiteral("Default time format for the selected language")
                                  : QStringLiteral("Default date format for the selected language"));
        } else if (i < 2) {
            // Formats 0 and 1 are the short and the long date of the regional settings. They get
            // this hint only when they are not a default, as the default's hint takes precedence.
            item->setToolTip(i == 0 ? QStringLiteral("\"Short Date\" format from the regional settings")
                                    : QStringLiteral("\"Long Date\" format from the regional settings"));
        }
        item->setData(Qt::UserRole, int(i));
        formatList->addItem(item);
    }
    // Another language may offer fewer formats: a remembered row 7 in a list of 5 becomes row 4.
    // An empty list gives -1, which selects nothing.
    formatList->setCurrentRow(std::min(row, formatList->count() - 1));
    const int current = FormatIndex();
    const bool time = SelectionIsTime();
    // A default can be set only from a format of the matching half of the list, and only if it is
    // not the default already.
    defaultDateButton->setEnabled(current >= 0 && !time && current != defaultDate);
    defaultTimeButton->setEnabled(current >= 0 && time && current != defaultTime);
    // The two regional formats, 0 and 1, cannot be edited here, and no selection (-1) is shut out
    // by the same test.
    editButton->setEnabled(current > 1);
    restoreButton->setEnabled(DateTimeLanguageChanged(options_, language));
}

// Stores an edited format as an override of the built-in one for the current language. An empty
// override stands for the built-in text, so typing the original text again undoes an edit. The
// test at the start repeats the button's condition and also keeps -1 from being used as an index.
void TDateTimeForm::EditFormat()
{
    const int index = FormatIndex();
    if (index <= 1)
        return;
    size_t firstTime = 0;
    const int32_t language = Language();
    const std::vector<std::u16string> formats = DateTimeFormatList(options_, language, firstTime);
    TEditDateFormatForm form(formats[size_t(index)], size_t(index) >= firstTime, language, moment_, this);
    if (form.exec() != 1)
        return;
    const std::vector<std::u16string> builtIn = BuiltInDateTimeFormats(language, firstTime);
    TDateTimeLanguage& entry = DateTimeLanguageEntry(options_, language);
    // Overrides are addressed by the same index as the built-in formats, so the vector must be as
    // long as that list before the element is written. Elements added here are empty and therefore
    // mean unchanged.
    entry.overrides.resize(builtIn.size());
    // A text equal to the built-in one is no edit.
    entry.overrides[size_t(index)]
        = form.Format() == builtIn[size_t(index)] ? std::u16string() : form.Format();
    Refresh();
}

// --- Edit Date/Time Format ---

namespace {

// Each line is a format code, a tab and its meaning. For a date format this text is followed
// directly by the time legend, so its last line has to end with a line break.
constexpr const char* kDateLegend
    = "d\tday of the month (1-31)\r\ndd\tday of the month (01-31)\r\n"
      "ddd\tabbreviated day name\r\ndddd\tfull day name\r\n"
      "M\tmonth (1-12)\r\nMM\tmonth (01-12)\r\nMMM\tabbreviated month name\r\n"
      "MMMM\tfull month name\r\nyy\tyear (00-99)\r\nyyyy\tyear (four digits)\r\n"
      "'text'\ttext shown as it stands\r\n";
constexpr const char* kTimeLegend
    = "h\thour (1-12)\r\nhh\thour (01-12)\r\nH\thour (0-23)\r\nHH\thour (00-23)\r\n"
      "m\tminute (0-59)\r\nmm\tminute (00-59)\r\ns\tsecond (0-59)\r\n"
      "ss\tsecond (00-59)\r\ntt\tAM or PM";
constexpr int kMaxFormatLength = 100;

} // namespace

TEditDateFormatForm::TEditDateFormatForm(
    const std::u16string& format, bool time, int32_t language, double moment, QWidget* parent)
    : TStdDlgForm(parent)
    , time_(time)
    , language_(language)
    , moment_(moment)
{
    setWindowTitle(QStringLiteral("Edit Date/Time Format"));
    auto* layout = new QGridLayout(this);
    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    formatEdit = new QLineEdit(Q(format), this);
    formatEdit->setMaxLength(kMaxFormatLength);
    formatLabel->setBuddy(formatEdit);
    preview = new QLabel(this);
    legend = new QLabel(this);
    // The joined string is a temporary, but it lives until the end of the full expression, so the
    // pointer is still valid while fromUtf8 copies from it. Time formats get the time codes only,
    // date formats get both sets.
    const QString text
        = QString::fromUtf8(time ? kTimeLegend : (std::string(kDateLegend) + kTimeLegend).c_str());
    legend->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(formatLabel, 0, 0);
    layout->addWidget(formatEdit, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Preview:"), this), 1, 0);
    layout->addWidget(preview, 1, 1);
    layout->addWidget(legend, 2, 0, 1, 2);
    // Letter case 0 shows the format as typed, without the capitalization chosen in the dialog
    // behind. The direct call after the connection is needed because the edit got its text
    // earlier, when nothing was listening.
    auto update
        = [this] { preview->setText(Q(FormatDateTimePicture(language_, Format(), time_, moment_, 0))); };
    connect(formatEdit, &QLineEdit::textChanged, this, update);
    update();
    FitAboveButtons(*this, layout, 360, 0);
    formatEdit->setFocus();
}

std::u16string TEditDateFormatForm::Format() const
{
    return U(formatEdit->text());
}

// The base class decides first whether the click accepts the dialog, and only an acceptance is
// checked, so Cancel works with an empty edit. Resetting the result to 0 withdraws the acceptance
// and the user returns to the edit. The text is not trimmed, so a format made of blanks passes.
void TEditDateFormatForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel && Format().empty()) {
        ShowMessageBox("This value cannot be blank.", TMessageKind::Error, mbOK);
        SetModalResult(0);
        formatEdit->setFocus();
    }
}

// --- Field ---

TFieldForm::TFieldForm(TDoc& doc, uint8_t code, const std::vector<std::u16string>& texts, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Field"));
    auto* layout = new QGridLayout(this);
    auto* kindLabel = new QLabel(QStringLiteral("&Fields:"), this);
    kindList = new QListWidget(this);
    kindLabel->setBuddy(kindList);
    for (const TFieldKind& kind : kFieldKinds)
        kindList->addItem(QString::fromUtf8(kind.Name));
    description = new QLabel(this);
    description->setWordWrap(true);
    auto* form = new QFormLayout;
    caseBox = new QComboBox(this);
    caseBox->addItems(CaseNames());
    numberBox = new QComboBox(this);
    numberBox->addItems({ QStringLiteral("1, 2, 3, 4, 5, ..."), QStringLiteral("a, b, c, d, e, ..."),
        QStringLiteral("A, B, C, D, E, ..."), QStringLiteral("i, ii, iii, iv, v, ..."),
        QStringLiteral("I, II, III, IV, V, ..."), QStringLiteral("Use Default Numbering") });
    dateBox = new QComboBox(this);
    // The call also sets firstTime_, which KindChanged uses to split the list into dates and
    // times. Indexes into dateFormats_ are what the date box stores as item data.
    dateFormats_ = DateTimeFormatList(DocLanguage(doc), firstTime_);
    styleBox = new QComboBox(this);
    QStringList styles;
    if (doc.Styles)
        for (int32_t i = 0; i < doc.Styles->Count(); ++i)
            if (const TStyle* style = doc.Styles->At(i))
                styles << Q(style->DisplayName);
    styles.sort(Qt::CaseInsensitive);
    styleBox->addItems(styles);
    // Without a style named "Heading 1" the first style is taken; with no styles at all the box
    // stays without a current item, and Arguments then falls back on the style named in the old
    // text.
    styleBox->setCurrentIndex(std::max(0, styleBox->findText(QStringLiteral("Heading 1"))));
    bottomBox = new QCheckBox(QStringLiteral("Search from the &bottom of the page"), this);
    bookmarkBox = new QComboBox(this);
    for (const auto& [name, mark] : GetBookmarkNames(doc, false))
        bookmarkBox->addItem(Q(name));
    hyperlinkBox = new QCheckBox(QStringLiteral("Insert as &hyperlink"), this);
    relativeBox = new QCheckBox(QStringLiteral("Display &relative position"), this);
    relativeBox->setEnabled(!doc.EditedHeaderFooter);
    // The number of existing fields being changed, 0 for a new one. KindChanged uses it to allow
    // OK without a selected note when several fields are changed together.
    fieldCount_ = texts.size();
    noteKindBox = new QComboBox(this);
    noteKindBox->addItems({ QStringLiteral("footnote"), QStringLiteral("endnote") });
    noteLabel = new QLabel(this);
    noteList = new QListWidget(this);
    noteLabel->setBuddy(noteList);
    formattedBox = new QCheckBox(QStringLiteral("Insert for&matted"), this);
    // Read once. FillNotes keeps pointers to the elements, so this container must not change while
    // the dialog is open.
    notes_ = NoteChoices(doc);
    form->addRow(QStringLiteral("&Case:"), caseBox);
    form->addRow(QStringLiteral("&Number format:"), numberBox);
    form->addRow(QStringLiteral("&Date/time format:"), dateBox);
    form->addRow(QStringLiteral("&Style:"), styleBox);
    form->addRow(QString(), bottomBox);
    form->addRow(QStringLiteral("&Bookmark:"), bookmarkBox);
    form->addRow(QString(), hyperlinkBox);
    form->addRow(QString(), relativeBox);
    form->addRow(QStringLiteral("&Reference to:"), noteKindBox);
    form->addRow(noteLabel);
    form->addRow(noteList);
    form->addRow(QString(), formattedBox);
    layout->addWidget(kindLabel, 0, 0);
    layout->addWidget(kindList, 1, 0, 2, 1);
    layout->addLayout(form, 1, 1);
    layout->addWidget(description, 2, 1);
    layout->setRowStretch(1, 1);

    // An existing field preselects its kind and formats.
    int row = LastFieldKind();
    // 255 stands for no existing field. Otherwise the first text sets the controls, and the
    // remaining texts matter only for deciding whether all of them name the same note.
    if (code != 255) {
        const std::u16string first = texts.empty() ? std::u16string() : texts.front();
        row = -1;
        for (int i = 0; i < int(std::size(kFieldKinds)) && row < 0; ++i) {
            const TFieldKind& kind = kFieldKinds[i];
            if (kind.Code != code)
                continue;
            const std::u16string_view sw = kind.Switch;
            const bool hasSwitch = !sw.empty() && first.find(sw) != std::u16string::npos;
            const bool switchKind = code == 10 || code == 29 || code == 69;
            if (!switchKind || hasSwitch || (sw.empty() && i + 1 < int(std::size(kFieldKinds))))
                row = i;
        }
        row = std::max(row, 0);
        for (int c = 1; c <= 4; ++c)
            if (first.find(kCaseSwitchWords[c]) != std::u16string::npos)
                caseBox->setCurrentIndex(c);
        // An instruction without a numbering word means default numbering, so that is set first
        // and a word found below replaces it. For kinds that are not page numbers KindChanged
        // turns the default into the first format.
        numberBox->setCurrentIndex(kDefaultNumbering);
        for (int n = 0; n < 5; ++n)
            if (first.find(kNumberWords[n]) != std::u16string::npos)
                numberBox->setCurrentIndex(n);
        // The quoted name is tried as a style and as a bookmark without asking which one it is.
        // That does no harm, because Arguments reads only the box that the flags of the kind call
        // for.
        if (const std::u16string named = FirstQuoted(first); !named.empty()) {
            if (const int s = styleBox->findText(Q(named)); s >= 0)
                styleBox->setCurrentIndex(s);
            if (const int b = bookmarkBox->findText(Q(named)); b >= 0)
                bookmarkBox->setCurrentIndex(b);
        }
        hyperlinkBox->setChecked(first.find(u"\\h") != std::u16string::npos);
        formattedBox->setChecked(first.find(u"\\f") != std::u16string::npos);
        // The note all the fields name, when they name one.
        const std::u16string named = FirstQuoted(first);
        // With several fields a note is looked up only if every text names the same bookmark; a
        // single differing name leaves the search out.
        const bool same = std::all_of(texts.begin(), texts.end(),
            [&named](const std::u16string& t) { return FirstQuoted(t) == named; });
        if (code == kNoteRefCode && same && !named.empty())
            if (const TField* bookmark = BookmarkByName(doc, named))
                for (const TNoteChoice& note : notes_)
                    if (ComparePositions(bookmark->Range.Start, note.Reference->Range.Start) <= 0
                        && ComparePositions(note.Reference->Range.End, bookmark->Range.End) <= 0) {
                        // The box is not connected to anything yet, so the notes of this kind have
                        // to be filled in by hand before the matching row can be looked up. A note
                        // matches when its reference lies completely inside the range of the
                        // bookmark.
                        noteKindBox->setCurrentIndex(note.Endnote ? 1 : 0);
                        FillNotes();
                        for (int i = 0; i < int(shownNotes_.size()); ++i)
                            if (shownNotes_[size_t(i)] == &note)
                                noteList->setCurrentRow(i);
                        break;
                    }
        relativeBox->setChecked(first.find(u"\\p") != std::u16string::npos);
        bottomBox->setChecked(first.find(u"\\l") != std::u16string::npos);
        kindList->setCurrentRow(row);
        // The list is not connected yet, so the change of row has to be followed up here. This
        // must come before the date format is selected, because KindChanged empties and refills
        // the date box. A format that is not offered for the kind leaves the box without a
        // selection.
        KindChanged();
        const std::u16string picture = GetDateFormatSwitch(first);
        for (size_t i = 0; i < dateFormats_.size(); ++i)
            if (dateFormats_[i] == picture)
                dateBox->setCurrentIndex(dateBox->findData(int(i)));
    } else {
        kindList->setCurrentRow(row);
        KindChanged();
    }
    if (noteList->count() == 0)
        FillNotes();
    connect(kindList, &QListWidget::currentRowChanged, this, [this] { KindChanged(); });
    // FillNotes blocks the signals of the list, so the state of OK would be out of date without
    // the explicit KindChanged after it.
    connect(noteKindBox, &QComboBox::currentIndexChanged, this, [this] {
        FillNotes();
        KindChanged();
    });
    connect(noteList, &QListWidget::currentRowChanged, this, [this] { KindChanged(); });
    FitAboveButtons(*this, layout, 560, 380);
    kindList->setFocus();
}

// The row is limited to the table, so a list without a current row (-1) gives the first kind
// instead of reading before the array.
const TFieldKind& TFieldForm::Kind() const
{
    return kFieldKinds[std::clamp(kindList->currentRow(), 0, int(std::size(kFieldKinds)) - 1)];
}

uint8_t TFieldForm::Code() const
{
    return Kind().Code;
}

bool TFieldForm::NoteKind() const
{
    return Kind().Code == kNoteRefCode;
}

// The notes of the chosen kind, footnotes or endnotes.
void TFieldForm::FillNotes()
{
    const bool endnotes = noteKindBox->currentIndex() == 1;
    noteLabel->setText(endnotes ? QStringLiteral("Select end&note:") : QStringLiteral("Select foot&note:"));
    // Filling the list would otherwise call KindChanged for rows that are still changing. Callers
    // that need the buttons updated call it themselves afterwards.
    const QSignalBlocker blocker(noteList);
    noteList->clear();
    shownNotes_.clear();
    for (const TNoteChoice& note : notes_)
        if (note.Endnote == endnotes) {
            // Kept in step with the list, so row n belongs to shownNotes_[n]. The pointers refer
            // to elements of notes_ and are valid only as long as that container is left alone.
            shownNotes_.push_back(&note);
            noteList->addItem(Q(note.Label));
        }
    if (noteList->count() > 0)
        noteList->setCurrentRow(0);
}

// Enables the controls the selected kind uses, as given by its flag bits: 1 no letter case, 2
// numbering, 4 date formats, 8 time formats, 16 a style, 32 the search from the page bottom, 64 a
// bookmark. "Page Reference" has 1 + 2 + 64, so it takes a numbering and a bookmark but no case.
// The hyperlink, relative position and note controls depend on the code instead.
void TFieldForm::KindChanged()
{
    const TFieldKind& kind = Kind();
    description->setText(QString::fromUtf8(kFieldDescriptions[kindList->currentRow()]) + QStringLiteral("."));
    caseBox->setEnabled(!(kind.Flags & 1));
    numberBox->setEnabled((kind.Flags & 2) != 0);
    const bool date = (kind.Flags & 4) != 0;
    const bool time = (kind.Flags & 8) != 0;
    dateBox->setEnabled(date || time);
    dateBox->clear();
    const double moment = FieldClockNow();
    // Only the half of the formats that suits the kind is listed, so a row of the box is not a
    // format index. The index goes along as item data, and Arguments reads it from there.
    // Refilling also resets the choice to the first entry.
    for (size_t i = size_t(FirstOfferedDateTimeFormat(DocLanguage(doc_))); i < dateFormats_.size(); ++i)
        if ((date && i < firstTime_) || (time && i >= firstTime_))
            dateBox->addItem(Q(FormatDateTimeText(DocLanguage(doc_), int(i), moment, 0)), int(i));
    styleBox->setEnabled((kind.Flags & 16) != 0);
    bottomBox->setEnabled((kind.Flags & 32) != 0);
    const bool bookmark = (kind.Flags & 64) != 0;
    bookmarkBox->setEnabled(bookmark);
    hyperlinkBox->setEnabled(kind.Code == 37 || kind.Code == kNoteRefCode);
    const bool note = kind.Code == kNoteRefCode;
    noteKindBox->setEnabled(note);
    noteList->setEnabled(note);
    formattedBox->setEnabled(note);
    relativeBox->setEnabled(kind.Code == 37 && !doc_.EditedHeaderFooter);
    // The default numbering is offered only for page numbers.
    const bool pageKind = kind.Code == 33 || kind.Code == 37;
    // When the user leaves a page number kind, its default numbering may still be selected. It is
    // replaced by the first format, so the other kinds get an explicit numbering switch.
    if (!pageKind && numberBox->currentIndex() == kDefaultNumbering)
        numberBox->setCurrentIndex(0);
    // A note reference needs a selected note unless several fields are changed together, and a
    // page reference needs at least one bookmark in the document. The other kinds can be accepted
    // at any time.
    if (TDlgButton* ok = DlgButtons().Button(dbkOK))
        ok->setEnabled(
            note ? noteList->currentRow() >= 0 || fieldCount_ > 1 : !bookmark || bookmarkBox->count() > 0);
}

// Builds the part of the instruction that follows the field's keyword. The order is the kind's own
// switch, the quoted name, the options, the date format, the case, the numbering and the closing
// switch. "Document File Size (in kilobytes)" with the first numbering gives \k \* Arabic \*
// MERGEFORMAT. The old text is used only for a name the controls cannot supply, so the method can
// be called once for each of several fields.
std::u16string TFieldForm::Arguments(const std::u16string& oldText) const
{
    const TFieldKind& kind = Kind();
    std::u16string text = kind.Switch;
    // Puts a blank between pieces but not in front of the first one, so a kind without a switch of
    // its own does not begin with a blank.
    auto add = [&text](const std::u16string& piece) {
        if (!text.empty())
            text += u' ';
        text += piece;
    };
    if (kind.Flags & 16) {
        const std::u16string style
            = styleBox->currentIndex() >= 0 ? U(styleBox->currentText()) : FirstQuoted(oldText);
        add(u"\"" + EscapeFieldArgument(style) + u"\"");
        if (bottomBox->isChecked())
            add(u"\\l");
    }
    if (kind.Flags & 64) {
        const std::u16string name
            = bookmarkBox->currentIndex() >= 0 ? U(bookmarkBox->currentText()) : FirstQuoted(oldText);
        add(u"\"" + EscapeFieldArgument(name) + u"\"");
    }
    if (kind.Code == 37) {
        if (hyperlinkBox->isChecked())
            add(u"\\h");
        if (relativeBox->isChecked())
            add(u"\\p");
    }
    if ((kind.Flags & (4 | 8)) && dateBox->currentIndex() >= 0) {
        const int index = dateBox->currentData().toInt();
        // The format itself is written, not its index, so the instruction does not depend on the
        // order or the later editing of the format list.
        add(u"\\@ \"" + EscapeFieldArgument(dateFormats_[size_t(index)]) + u"\"");
    }
    if (!(kind.Flags & 1) && caseBox->currentIndex() > 0)
        add(u"\\* " + std::u16string(kCaseSwitchWords[caseBox->currentIndex()]));
    // Only the five items with a word in kNumberWords write a switch. The sixth, default
    // numbering, has to stay out, as its index lies past the end of that array.
    if ((kind.Flags & 2) && numberBox->currentIndex() >= 0 && numberBox->currentIndex() < 5)
        add(u"\\* " + std::u16string(kNumberWords[numberBox->currentIndex()]));
    if (kind.Code == kNoteRefCode) {
        // noteBookmark_ is set when the dialog is accepted with a selected note, and then applies
        // to all fields being changed. While it is empty, each field keeps the bookmark its own
        // old text names.
        const std::u16string name = noteBookmark_.empty() ? FirstQuoted(oldText) : noteBookmark_;
        add(u"\"" + EscapeFieldArgument(name) + u"\"");
        if (formattedBox->isChecked())
            add(u"\\f");
        if (hyperlinkBox->isChecked())
            add(u"\\h");
    }
    add(u"\\* MERGEFORMAT");
    return text;
}

void TFieldForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel) {
        // An acceptance that arrives while OK is disabled is taken back, so a result without the
        // required note or bookmark does not leave the dialog.
        if (TDlgButton* ok = DlgButtons().Button(dbkOK); ok && !ok->isEnabled()) {
            SetModalResult(0);
            return;
        }
        LastFieldKind() = kindList->currentRow();
        // The chosen note gets the bookmark the field names.
        const int row = noteList->currentRow();
        // This happens once, on acceptance, and before Arguments is called: Arguments is const,
        // runs once per field and only reads the name stored here. A cancelled dialog does not
        // reach this line.
        if (NoteKind() && row >= 0 && size_t(row) < shownNotes_.size())
            noteBookmark_ = NoteRefBookmark(doc_, *shownNotes_[size_t(row)]->Reference);
    }
}

// --- Mark Index Entry ---

TIndexEntryForm::TIndexEntryForm(const std::u16string& entry, TDoc& doc, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    Build(doc, 0);
    mainEdit->setText(Q(entry));
}

TIndexEntryForm::TIndexEntryForm(TDoc& doc, const std::u16string& instruction, int mode, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    Build(doc, mode);
    TXEOptions options;
    ParseXEInstruction(instruction, options);
    // The whole entry, subentries and their colons included, stands in the main edit.
    mainEdit->setText(Q(options.Entry));
    // The box is editable, so an identifier that no listed entry uses is still shown as text.
    idBox->setCurrentText(Q(options.EntryType));
    // The reference type is taken from what the instruction contains: the text of a
    // cross-reference comes before a bookmark, and with neither the choice stays on "Current
    // page", which Build has set.
    if (!options.SeeText.empty()) {
        crossButton->setChecked(true);
        crossEdit->setText(Q(options.SeeText));
    } else if (!options.Bookmark.empty()) {
        rangeButton->setEnabled(true);
        rangeButton->setChecked(true);
        rangeBox->setCurrentText(Q(options.Bookmark));
    }
    boldBox->setChecked(options.Bold != 0);
    italicBox->setChecked(options.Italic != 0);
}

// Creates the controls for both constructors, which fill in their values afterwards. Mode 1
// modifies an existing entry: it changes the title and the text of OK and hides "Mark All".
void TIndexEntryForm::Build(TDoc& doc, int mode)
{
    setWindowTitle(mode == 1 ? QStringLiteral("Modify Index Entry") : QStringLiteral("Mark Index Entry"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mainEdit = new QLineEdit(this);
    subEdit = new QLineEdit(this);
    idBox = new QComboBox(this);
    idBox->setEditable(true);
    idBox->addItems(IndexIdentifiers(doc));
    // Adding items to an empty combo box selects the first one. Without these two lines a new
    // entry would start with an identifier the user did not choose.
    idBox->setCurrentIndex(-1);
    idBox->setCurrentText(QString());
    form->addRow(QStringLiteral("Main &entry:"), mainEdit);
    form->addRow(QStringLiteral("&Subentry:"), subEdit);
    form->addRow(QStringLiteral("I&dentifier:"), idBox);
    layout->addLayout(form);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* grid = new QGridLayout(options);
    crossButton = new QRadioButton(QStringLiteral("&Cross-reference:"), options);
    crossEdit = new QLineEdit(QStringLiteral("See "), options);
    pageButton = new QRadioButton(QStringLiteral("Current &page"), options);
    rangeButton = new QRadioButton(QStringLiteral("Page &range"), options);
    rangeBox = new QComboBox(options);
    rangeBox->setEditable(true);
    for (const auto& [name, mark] : GetBookmarkNames(doc, false))
        rangeBox->addItem(Q(name));
    pageButton->setChecked(true);
    grid->addWidget(crossButton, 0, 0);
    grid->addWidget(crossEdit, 0, 1);
    grid->addWidget(pageButton, 1, 0);
    grid->addWidget(rangeButton, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Book&mark:"), options), 3, 0);
    grid->addWidget(rangeBox, 3, 1);
    layout->addWidget(options);
    auto* format = new QHBoxLayout;
    boldBox = new QCheckBox(QStringLiteral("&bold"), this);
    italicBox = new QCheckBox(QStringLiteral("&italic"), this);
    format->addWidget(new QLabel(QStringLiteral("Page number format:"), this));
    format->addWidget(boldBox);
    format->addWidget(italicBox);
    format->addStretch();
    layout->addLayout(format);
    markAllButton = new QPushButton(QStringLiteral("Mark &All"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(markAllButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    if (TDlgButton* ok = DlgButtons().Button(dbkOK))
        ok->setText(mode == 1 ? QStringLiteral("OK") : QStringLiteral("&Mark"));
    // Modifying one entry has nothing to mark everywhere.
    markAllButton->setVisible(mode != 1);
    // The edit and the box belong to their choice: choosing one moves there, and neither is a tab stop.
    crossEdit->setFocusPolicy(Qt::ClickFocus);
    rangeBox->setFocusPolicy(Qt::ClickFocus);
    connect(crossButton, &QRadioButton::clicked, this, [this] { crossEdit->setFocus(); });
    connect(rangeButton, &QRadioButton::clicked, this, [this] { rangeBox->setFocus(); });
    // textEdited is sent for typing only, not for setText. The constructor can therefore fill in
    // the cross-reference text without switching the choice by accident.
    connect(crossEdit, &QLineEdit::textEdited, this, [this] { crossButton->setChecked(true); });
    // This signal also comes when the program sets the text, so the focus is checked: only a
    // change made by the user in the box selects the page range.
    connect(rangeBox, &QComboBox::currentTextChanged, this, [this] {
        if (rangeBox->hasFocus())
            rangeButton->setChecked(true);
    });
    // The button closes the dialog directly with done and so does not pass through DlgButtonClick;
    // the check has to be made here. The answer is set before done, because the handler of
    // finished runs inside that call and must find the 8.
    connect(markAllButton, &QPushButton::clicked, this, [this] {
        if (!CheckEntry(true))
            return;
        answer_ = 8;
        done(1);
    });
    // Gives every way of closing an answer: 1 for marking one entry, 2 for leaving without a
    // result, including closing the window. The 8 of "Mark All" ends with result 1 too and would
    // be overwritten without the test.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (answer_ != 8)
            answer_ = result == 1 ? 1 : 2;
    });
    FitAboveButtons(*this, layout, 420, 330);
    mainEdit->setFocus();
}

// Checks the input in order and stops at the first problem, showing a message and moving the focus
// to the control concerned. The argument is true for "Mark All", which additionally requires the
// "Current page" reference.
bool TIndexEntryForm::CheckEntry(bool all)
{
    auto refuse = [](QWidget* control, const char* text) {
        ShowInfoBox(text);
        control->setFocus();
        return false;
    };
    if (all && !pageButton->isChecked())
        return refuse(
            markAllButton, "This command is available only when the reference type is \"Current page\".");
    std::u16string entry = U(mainEdit->text());
    if (const std::u16string sub = U(subEdit->text().trimmed()); !sub.empty())
        entry += u":" + sub;
    // An empty string also satisfies all_of, so this test has to come before the next one, which
    // reads the first and last character.
    if (std::ranges::all_of(entry, [](char16_t c) { return c == u' '; }))
        return refuse(mainEdit, "The entry is empty.");
    // Colons separate the levels, and no level may be empty. Main entry "Fruit:" with subentry
    // "Apple" becomes "Fruit::Apple" and is refused; so is a subentry without a main entry, which
    // gives ":Apple".
    if (entry.find(u"::") != std::u16string::npos || entry.front() == u':' || entry.back() == u':')
        return refuse(mainEdit, "Invalid entry text.");
    if (crossButton->isChecked() && crossEdit->text().isEmpty())
        return refuse(crossEdit, "The cross-reference is empty.");
    if (rangeButton->isChecked()) {
        const std::u16string name = U(rangeBox->currentText().trimmed());
        if (name.empty())
            return refuse(rangeBox, "No bookmark name.");
        // An unknown bookmark is not an error. The user may keep the name after confirming, and
        // any other answer returns to the box.
        if (!BookmarkExists(doc_, name)
            && ShowMessageBoxFmtW(
                   "There is no bookmark with name \"%s\" in the active document. Are you sure "
                   "that you want the index entry to refer to this bookmark name?",
                   name, TMessageKind::Confirm, mbYesNo)
                != mrYes) {
            rangeBox->setFocus();
            return false;
        }
    }
    return true;
}

void TIndexEntryForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // The entry is checked only when the dialog is being accepted, so Cancel shows no messages
    // about unfinished input.
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel && !CheckEntry(false))
        SetModalResult(0);
}

std::u16string TIndexEntryForm::EntryText() const
{
    return U(mainEdit->text().trimmed());
}

// Writes the XE instruction from the controls. Main entry "Fruit", subentry "Apple", identifier
// "a" and bold give XE "Fruit:Apple" \f "a" \b. The reference to the current page is the default
// and adds no switch; a cross-reference adds \t and a page range \r, and only one of the two can
// occur. CheckEntry is expected to have passed before.
std::u16string TIndexEntryForm::Instruction() const
{
    std::u16string entry = EscapeFieldArgument(EntryText());
    if (const std::u16string sub = U(subEdit->text().trimmed()); !sub.empty())
        entry += u":" + EscapeFieldArgument(sub);
    std::u16string text = u"XE \"" + entry + u"\"";
    if (const std::u16string id = U(idBox->currentText().trimmed()); !id.empty())
        text += u" \\f \"" + EscapeFieldArgument(id) + u"\"";
    if (crossButton->isChecked())
        text += u" \\t \"" + EscapeFieldArgument(U(crossEdit->text())) + u"\"";
    else if (rangeButton->isChecked())
        text += u" \\r \"" + EscapeFieldArgument(U(rangeBox->currentText().trimmed())) + u"\"";
    if (boldBox->isChecked())
        text += u" \\b";
    if (italicBox->isChecked())
        text += u" \\i";
    return text;
}

// --- Index ---

TIndexForm::TIndexForm(const TIndexOptions& options, TDoc* doc, QWidget* parent)
    : TStdDlgForm(parent)
    , base_(options)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Index"));
    auto* layout = new QGridLayout(this);
    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    indentedButton = new QRadioButton(QStringLiteral("I&ndented"), type);
    runInButton = new QRadioButton(QStringLiteral("R&un-in"), type);
    typeLayout->addWidget(indentedButton);
    typeLayout->addWidget(runInButton);
    (options.RunIn ? runInButton : indentedButton)->setChecked(true);
    auto* form = new QFormLayout;
    columnsBox = new QSpinBox(this);
    // 0 lets the index take the columns of the section it stands in.
    columnsBox->setRange(0, 4);
    columnsBox->setSpecialValueText(QStringLiteral("Auto"));
    columnsBox->setValue(std::clamp(options.Columns, 0, 4));
    form->addRow(QStringLiteral("&Columns:"), columnsBox);
    headingsBox = new QCheckBox(QStringLiteral("Index &headings"), this);
    headingsBox->setChecked(options.Headings != 0);
    rightAlignBox = new QCheckBox(QStringLiteral("Right-&align page numbers"), this);
    rightAlignBox->setChecked(options.TabSeparator != 0);
    leaderBox = new QComboBox(this);
    leaderBox->addItems({ QStringLiteral("(none)"), QStringLiteral(".........."),
        QStringLiteral("----------"), QStringLiteral("_____") });
    leaderBox->setCurrentIndex(std::clamp(int(options.TabLeader), 0, 3));
    form->addRow(QStringLiteral("&Tab leader:"), leaderBox);
    bookmarkEdit = new QLineEdit(Q(options.Bookmark), this);
    form->addRow(QStringLiteral("&Bookmark:"), bookmarkEdit);
    // Empty: the entries of every identifier; otherwise only those marked with it.
    idBox = new QComboBox(this);
    idBox->setEditable(true);
    if (doc)
        idBox->addItems(IndexIdentifiers(*doc));
    // As in the index entry dialog, this removes the automatic selection of the first item. An
    // empty box is meaningful here, since it includes all entries.
    idBox->setCurrentIndex(-1);
    idBox->setCurrentText(Q(options.EntryType));
    form->addRow(QStringLiteral("I&dentifier:"), idBox);
    // The language the entries are sorted and grouped by: the index's own, else the document's.
    languageBox = new QComboBox(this);
    // Collected as pairs first so that they can be sorted by the displayed name, with the
    // identifier staying attached to its name.
    std::vector<std::pair<QString, int32_t>> languages;
    for (const int32_t id : KnownLanguageIds())
        languages.emplace_back(QString::fromStdString(GetLanguageName(id)), id);
    std::sort(languages.begin(), languages.end());
    for (const auto& [name, id] : languages)
        languageBox->addItem(name, id);
    // The order of preference is the index's own language, the document's and, without a document,
    // 1033 (English, United States). A language that is not known is inserted on top by number, so
    // it survives the dialog unchanged.
    const int32_t language = options.Language != 0 ? options.Language : doc ? DocLanguage(*doc) : 1033;
    if (languageBox->findData(language) < 0)
        languageBox->insertItem(0, QStringLiteral("Language %1").arg(language), language);
    languageBox->setCurrentIndex(languageBox->findData(language));
    form->addRow(QStringLiteral("&Language:"), languageBox);
    preview = new QLabel(this);
    preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    previewArea = new QScrollArea(this);
    previewArea->setWidget(preview);
    previewArea->setWidgetResizable(false);
    previewArea->setMinimumSize(ScaleByUiFont(260), ScaleByUiFont(220));
    layout->addWidget(type, 0, 0);
    layout->addLayout(form, 1, 0);
    layout->addWidget(headingsBox, 2, 0);
    layout->addWidget(rightAlignBox, 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("Preview:"), this), 0, 1);
    layout->addWidget(previewArea, 1, 1, 3, 1);
    layout->setColumnStretch(1, 1);
    // Shared by all controls that change the sample. The bookmark and identifier boxes are not
    // connected, because PreviewInstruction clears both and a new rendering would look the same.
    auto changed = [this] { UpdatePreview(); };
    for (QAbstractButton* button :
        std::initializer_list<QAbstractButton*> { indentedButton, runInButton, headingsBox, rightAlignBox })
        connect(button, &QAbstractButton::toggled, this, changed);
    connect(columnsBox, &QSpinBox::valueChanged, this, changed);
    connect(leaderBox, &QComboBox::currentIndexChanged, this, changed);
    connect(languageBox, &QComboBox::currentIndexChanged, this, changed);
    FitAboveButtons(*this, layout, 560, 360);
    UpdatePreview();
    (runInButton->isChecked() ? runInButton : indentedButton)->setFocus();
}

// Starts from the options the dialog was opened with, so settings without a control here are
// passed through unchanged.
TIndexOptions TIndexForm::Options() const
{
    TIndexOptions options = base_;
    options.RunIn = runInButton->isChecked() ? 1 : 0;
    options.Columns = columnsBox->value();
    options.Headings = headingsBox->isChecked() ? 1 : 0;
    // A run-in index has no right-aligned numbers. The box keeps its check mark while it is
    // disabled, so the type has to be tested as well; switching back to indented brings the
    // earlier choice back.
    options.TabSeparator = rightAlignBox->isChecked() && !runInButton->isChecked() ? 1 : 0;
    options.TabLeader = uint8_t(leaderBox->currentIndex());
    options.Bookmark = U(bookmarkEdit->text().trimmed());
    options.EntryType = U(idBox->currentText().trimmed());
    options.Language = languageBox->currentData().toInt();
    return options;
}

std::u16string TIndexForm::PreviewInstruction() const
{
    // The sample has no bookmark and no identifiers; automatic columns are those of the section the
    // caret stands in.
    TIndexOptions options = Options();
    options.Bookmark.clear();
    options.EntryType.clear();
    if (options.Columns == 0 && doc_)
        if (TSection* section = SectionOfPar(*doc_, doc_->Caret.Par))
            options.Columns = UsableColumnCount(section->SectionFormat);
    return BuildIndexInstruction(options);
}

// Updates the dependent controls and then draws the sample again. Right alignment is available
// only for an indented index, and a tab leader only with right alignment.
void TIndexForm::UpdatePreview()
{
    rightAlignBox->setEnabled(!runInButton->isChecked());
    leaderBox->setEnabled(rightAlignBox->isChecked() && !runInButton->isChecked());
    // Before the dialog first shows, its layout has not given the area its size yet.
    const int area = std::max(previewArea->viewport()->width(), previewArea->minimumWidth() - 4);
    // Room for the vertical scroll bar is subtracted in advance, so the bar does not cover the
    // sample's right edge when the sample is taller than the area.
    const int width = area - previewArea->verticalScrollBar()->sizeHint().width();
    const QImage image = RenderIndexPreview(doc_, PreviewInstruction(), std::max(width, ScaleByUiFont(120)));
    preview->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the label must take the size of the image
    // itself for the scroll range to be right.
    preview->resize(image.size());
    previewArea->verticalScrollBar()->setValue(0);
}

// --- Insert Page Numbers ---

TPageNumForm::TPageNumForm(const std::array<uint8_t, 3>& settings, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QStringLiteral("Insert Page Numbers"));
    auto* layout = new QGridLayout(this);
    positionBox = new QComboBox(this);
    positionBox->addItems(
        { QStringLiteral("Top of page (Header)"), QStringLiteral("Bottom of page (Footer)") });
    // The three settings are position, alignment and number on the first page, in that order.
    // Values beyond the last item are reduced to it: a stored alignment of 9 becomes 4, "Outside".
    positionBox->setCurrentIndex(std::min<int>(settings[0], 1));
    firstPageBox = new QCheckBox(QStringLiteral("&Show number on first page"), this);
    firstPageBox->setChecked(settings[2] != 0);
    alignmentBox = new QComboBox(this);
    alignmentBox->addItems({ QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
        QStringLiteral("Inside"), QStringLiteral("Outside") });
    alignmentBox->setCurrentIndex(std::min<int>(settings[1], 4));
    formatButton = new QPushButton(QStringLiteral("&Format..."), this);
    formatButton->setAutoDefault(false);
    auto* positionLabel = new QLabel(QStringLiteral("&Position:"), this);
    positionLabel->setBuddy(positionBox);
    auto* alignmentLabel = new QLabel(QStringLiteral("&Alignment:"), this);
    alignmentLabel->setBuddy(alignmentBox);
    layout->addWidget(positionLabel, 0, 0);
    layout->addWidget(positionBox, 0, 1);
    layout->addWidget(firstPageBox, 1, 1);
    layout->addWidget(alignmentLabel, 2, 0);
    layout->addWidget(alignmentBox, 2, 1);
    layout->addWidget(formatButton, 3, 1, Qt::AlignLeft);
    // Where the number goes, on a miniature of the caret's page.
    auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewImage = new QLabel(previewGroup);
    previewImage->setObjectName(QStringLiteral("PageNumberPreview"));
    previewImage->setFixedSize(ScaleByUiFont(120), ScaleByUiFont(100));
    previewImage->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(previewImage);
    layout->addWidget(previewGroup, 0, 2, 4, 1);
    for (QComboBox* box : { positionBox, alignmentBox })
        connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(firstPageBox, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    // The numbering format is its own command: the button runs it when the program offers it.
    TCommandManager* commands = Commands();
    // The button is enabled according to the state when the dialog opens and is not updated later.
    formatButton->setEnabled(commands && commands->IsCommandEnabled(cmPageNumberingFormat));
    connect(formatButton, &QPushButton::clicked, this, [this, commands] {
        if (!commands)
            return;
        // The numbering format is changed at once; Cancel would not take it back, so it says Close.
        TDoc* doc = TargetDoc();
        // The state of the undo history is noted before the command runs and compared afterwards.
        // The operation's address only serves for the comparison and is not dereferenced, so it
        // does not matter if the operation is gone by then.
        const TOperation* last = doc ? OperationAtUndoIndex(*doc) : nullptr;
        const int32_t count = doc ? UndoHistoryCount(*doc) : 0;
        commands->Execute(cmPageNumberingFormat);
        // Either a different operation or a different count shows that the command changed the
        // document. If the target document is another one now, the noted values mean nothing and
        // the button keeps its text.
        if (doc && TargetDoc() == doc
            && (OperationAtUndoIndex(*doc) != last || UndoHistoryCount(*doc) != count))
            if (QPushButton* cancel = DlgButtons().Button(dbkCancel))
                cancel->setText(QStringLiteral("Close"));
    });
    FitAboveButtons(*this, layout, 385, 158);
    UpdatePreview();
    positionBox->setFocus();
}

// Draws the miniature from the page setup of the caret's section and the choices in the boxes. The
// label has a fixed size, so this works before the dialog is shown.
void TPageNumForm::UpdatePreview()
{
    const QSize size = previewImage->size();
    TBitmap bitmap(size.width(), size.height());
    TCairoCanvas canvas(bitmap);
    const QColor face = palette().color(QPalette::Button);
    canvas.SelectBrush(
        TBrush::Solid(RGBColor(uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue()))));
    // The page setup of the caret's page; inside and outside show a facing pair.
    TPageParams page {};
    // The defaults apply when there is no target document or no section is found for the caret;
    // otherwise both structures are replaced below.
    DefaultPageSetup(page);
    TSectionFormat columns {};
    DefaultSectionFormat(columns);
    if (TDoc* doc = TargetDoc())
        if (const TSection* section = PageSectionOfPar(*doc, std::max(doc->Caret.Par, 0))) {
            page = section->PageSetup;
            columns = section->SectionFormat;
        }
    const int alignment = alignmentBox->currentIndex();
    // Alignments 3 and 4 are "Inside" and "Outside", which only make sense on facing pages. The
    // flag is changed in the local copy of the page setup, not in the document.
    page.MirrorMargins = alignment >= 3 ? 1 : 0;
    TThumbHeaderFooter hf;
    hf.pageNumberInHeader = positionBox->currentIndex() == 0;
    hf.header = hf.pageNumberInHeader;
    hf.footer = !hf.pageNumberInHeader;
    // In the order of the items of alignmentBox, so its index selects the mark. The clamp below
    // also covers -1, the index of a box without a selection.
    static constexpr TThumbPageNumber kMarks[] = { TThumbPageNumber::Left, TThumbPageNumber::Center,
        TThumbPageNumber::Right, TThumbPageNumber::Inside, TThumbPageNumber::Outside };
    hf.pageNumber = kMarks[std::clamp(alignment, 0, 4)];
    TThumbnailMetrics metrics;
    metrics.baseUnit = std::max(1, ScaleByUiFont(2));
    DrawPageThumbnail(canvas, { 0, 0, size.width(), size.height() }, page, columns, hf, false, metrics);
    canvas.Flush();
    // The QImage only refers to the pixels of the local bitmap, so a copy is made before that
    // bitmap is destroyed. Drawing must be flushed first, or the pixels read here could be
    // incomplete.
    previewImage->setPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)),
        bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_RGB32)
                                                   .copy()));
}

// Returns the values in the order the constructor takes them, so the result can be passed back in
// as the settings of the next dialog.
std::array<uint8_t, 3> TPageNumForm::Settings() const
{
    return { uint8_t(positionBox->currentIndex()), uint8_t(alignmentBox->currentIndex()),
        uint8_t(firstPageBox->isChecked() ? 1 : 0) };
}

// --- The commands ---

std::optional<TDateTimeAnswer> TQtFieldDialogs::DateTime(TDoc& doc, double moment)
{
    // The form is a local variable, so everything the caller needs is copied into the answer
    // before it goes out of scope. Any result other than 1 counts as cancelled and returns no
    // answer.
    TDateTimeForm form(doc, moment, parent_.data());
    if (form.exec() != 1)
        return std::nullopt;
    return TDateTimeAnswer { .Options = form.Options(),
        .Language = form.Language(),
        .FormatIndex = form.FormatIndex(),
        .LetterCase = form.caseBox->currentIndex(),
        .AsField = form.updateBox->isChecked() };
}

std::optional<TFieldAnswer> TQtFieldDialogs::Field(
    TDoc& doc, uint8_t code, const std::vector<std::u16string>& texts)
{
    TFieldForm form(doc, code, texts, parent_.data());
    if (form.exec() != 1)
        return std::nullopt;
    TFieldAnswer answer { .Code = uint8_t(form.Code()), .Arguments = {} };
    // A new field has no old text and still needs one set of arguments. For existing fields there
    // is one set per text, in the same order, so the caller can match them by position.
    if (texts.empty())
        answer.Arguments.push_back(form.Arguments({}));
    for (const std::u16string& text : texts)
        answer.Arguments.push_back(form.Arguments(text));
    return answer;
}

std::optional<TIndexOptions> TQtFieldDialogs::Index(const TIndexOptions& options, TDoc& doc)
{
    TIndexForm form(options, &doc, parent_.data());
    if (form.exec() != 1)
        return std::nullopt;
    return form.Options();
}

std::optional<TIndexEntryAnswer> TQtFieldDialogs::IndexEntry(const std::u16string& entry, TDoc& doc)
{
    TIndexEntryForm form(entry, doc, parent_.data());
    form.exec();
    // The form's own answer is used instead of the result of exec, which is 1 both for marking one
    // entry and for marking all. 2 means cancelled, 1 marks one entry, and the remaining value 8
    // sets MarkAll.
    if (form.Answer() == 2)
        return std::nullopt;
    return TIndexEntryAnswer {
        .MarkAll = form.Answer() != 1, .Instruction = form.Instruction(), .EntryText = form.EntryText()
    };
}

std::filesystem::path TQtFieldDialogs::ConcordanceFile()
{
    // Cancelling the file dialog gives an empty string and so an empty path.
    const QString file = QFileDialog::getOpenFileName(parent_.data(), QStringLiteral("Open Concordance File"),
        QString(), QStringLiteral("Documents (*.rtf *.docx *.doc *.odt *.txt *.htm *.html);;All files (*)"));
    return std::filesystem::path(file.toStdString());
}

std::optional<std::array<uint8_t, 3>> TQtFieldDialogs::PageNumbers(const std::array<uint8_t, 3>& settings)
{
    TPageNumForm form(settings, parent_.data());
    // Cancelling drops the position, alignment and first-page choice only. A numbering format
    // changed with the button inside the dialog has already been applied by its own command.
    if (form.exec() != 1)
        return std::nullopt;
    return form.Settings();
}

// Does nothing without a command manager, so the manager has to exist before this is called.
void InstallFieldCommandUi(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // Static because the handlers are registered with a reference to this object and run long
    // after this function has returned. Another call reuses the same object and replaces its
    // parent.
    static TQtFieldDialogs dialogs;
    dialogs.SetParent(&parent);
    RegisterFieldDialogHandlers(*commands, dialogs);
}

} // namespace vel
