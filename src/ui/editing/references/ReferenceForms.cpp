/*
 * Runs the modeless Go To window and the modal dialogs for choosing or naming a bookmark and
 * setting up a table of contents. InstallReferenceCommandUi records the main window and registers
 * the dialogs with the command manager. The forms hold their state in plain members and copy it to
 * the controls, with updating_ raised where a slot would otherwise take that copying for user
 * input. The modal forms check their input in DlgButtonClick: the base class sets the result
 * first, and a refused value puts it back to 0 so that the dialog stays open.
 */
#include "ui/editing/references/ReferenceForms.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/navigation/GoToItems.h"
#include "editing/references/TableOfContents.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/editing/references/IndexPreview.h"
#include "ui/widgets/FormBases.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

namespace vel {

namespace {

// Bit in the general configuration flags: set, bookmarks are listed by name; clear, by location.
// The Go To window and the bookmark dialog both read it, so they share one order.
constexpr int32_t kGfBookmarksByName = 0x20000;
constexpr int kMaxTocLevels = 9;
constexpr int kMaxBookmarkName = 40;

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    // QString holds UTF-16 units of the same size as char16_t, which is what makes the cast valid.
    // The explicit length keeps embedded null characters.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

struct TGoToTypeText {
    const char* Name;
    const char* Label;
};
// Indexed by the go-to type value, so the order of the rows must follow that numbering.
// UpdateState also counts on Page being first and Section second.
constexpr std::array<TGoToTypeText, kGoToTypeCount> kGoToTexts { {
    { "Page", "&Enter page number:" },
    { "Section", "&Enter section number:" },
    { "Paragraph", "&Enter paragraph number:" },
    { "Line", "&Enter line number:" },
    { "Bookmark", "&Choose bookmark:" },
    { "Footnote", "&Enter footnote number:" },
    { "Endnote", "&Enter endnote number:" },
    { "Table", "&Enter table number:" },
} };

bool BookmarksByName()
{
    return (GetConfigMan().General().flags & kGfBookmarksByName) != 0;
}

// The button row is not part of the layout, so its height is added to the bottom margin. The form
// takes the larger of its size hint and the scaled minimum: at a scale of 1, a hint of 300 by 150
// against 320 by 110 gives 320 by 150. The buttons are placed last, against the final size.
void FitAboveButtons(TStdDlgForm& form, QLayout* layout, int width, int height)
{
    const int margin = ScaleByUiFont(8);
    layout->setContentsMargins(margin, margin, margin, form.DlgButtons().ReservedHeight() + margin);
    const QSize hint = form.sizeHint();
    form.resize(std::max(hint.width(), ScaleByUiFont(width)), std::max(hint.height(), ScaleByUiFont(height)));
    form.DlgButtons().PlaceButtons();
}

// The guarded pointer becomes null when the form is destroyed, for instance together with its
// parent, and ShowGoToDialog then makes a new one.
QPointer<TGoToForm>& GoToInstance()
{
    static QPointer<TGoToForm> form;
    return form;
}

// Null until InstallReferenceCommandUi sets it and again once the window is destroyed; forms made
// in that state have no parent.
QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

// --- Go To ---

TGoToForm::TGoToForm(QWidget* parent)
    : TFormEx(parent)
{
    setWindowTitle(QStringLiteral("Go To"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto* typeLabel = new QLabel(QStringLiteral("G&o to:"), this);
    typeList = new QListWidget(this);
    for (int type = 0; type < kGoToTypeCount; ++type) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kGoToTexts[size_t(type)].Name), typeList);
        // The type travels with the item, so SelectedType need not derive it from the row.
        item->setData(Qt::UserRole, type);
    }
    // Chosen before the signals are connected, so no slot runs while the controls it would touch
    // are still missing.
    typeList->setCurrentRow(0);
    typeLabel->setBuddy(typeList);
    numberLabel = new QLabel(this);
    numberEdit = new TUpDownEdit(this);
    numberEdit->AllowedPrefixes = QStringLiteral("+-");
    // The box starts empty: with no number the default button offers the next item.
    numberEdit->SetBlank(true);
    nameBox = new QComboBox(this);
    sortLabel = new QLabel(QStringLiteral("&Sort bookmarks by:"), this);
    sortByName = new QRadioButton(QStringLiteral("Na&me"), this);
    sortByLocation = new QRadioButton(QStringLiteral("&Location"), this);
    sortLabel->setBuddy(sortByName);
    prevButton = new QPushButton(QStringLiteral("&Previous"), this);
    goButton = new QPushButton(QStringLiteral("&Next"), this);
    goButton->setDefault(true);
    goButton->setAutoDefault(true);
    closeButton = new QPushButton(QStringLiteral("Close"), this);

    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(typeList, 1, 0, 4, 1);
    grid->addWidget(numberLabel, 0, 1, 1, 3);
    grid->addWidget(numberEdit, 1, 1, 1, 3);
    grid->addWidget(nameBox, 2, 1, 1, 3);
    grid->addWidget(sortLabel, 3, 1);
    grid->addWidget(sortByName, 3, 2);
    grid->addWidget(sortByLocation, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(prevButton);
    buttons->addWidget(goButton);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, 4, 1, 1, 3);
    resize(ScaleByUiFont(417), ScaleByUiFont(160));
    setTabOrder(typeList, numberEdit);
    setTabOrder(numberEdit, nameBox);

    // A typed number belongs to the old type and is dropped. Clearing a filled box already
    // refreshes through textChanged; the explicit call covers a box that was empty, where no such
    // signal comes.
    connect(typeList, &QListWidget::currentRowChanged, this, [this] {
        if (updating_)
            return;
        numberEdit->clear();
        UpdateState();
    });
    connect(numberEdit, &QLineEdit::textChanged, this, [this] {
        if (!updating_)
            UpdateState();
    });
    // Switching the order toggles both radio buttons; the one going off is ignored, so the flag is
    // written once. UpdateState then refills the names in the new order.
    connect(sortByName, &QRadioButton::toggled, this, [this](bool on) {
        if (updating_ || !on)
            return;
        GetConfigMan().General().flags |= kGfBookmarksByName;
        UpdateState();
    });
    connect(sortByLocation, &QRadioButton::toggled, this, [this](bool on) {
        if (updating_ || !on)
            return;
        GetConfigMan().General().flags &= ~kGfBookmarksByName;
        UpdateState();
    });
    connect(goButton, &QPushButton::clicked, this, &TGoToForm::GoClick);
    connect(prevButton, &QPushButton::clicked, this, &TGoToForm::PrevClick);
    // Hiding keeps the form alive, so GoToInstance hands back the same window with the place and
    // type the user left.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

// Asked anew at each use, because the window is modeless and the target document can change while
// it is open. Null when there is no command manager or no target.
TDoc* TGoToForm::Doc() const
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

int TGoToForm::SelectedType() const
{
    const QListWidgetItem* item = typeList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : gtPage;
}

// A type that is not in the list selects the first row. The flag holds back the slots for the row
// change and the clearing, so the state is worked out once, at the end.
void TGoToForm::SelectType(int type)
{
    int row = 0;
    for (int i = 0; i < typeList->count(); ++i)
        if (typeList->item(i)->data(Qt::UserRole).toInt() == type)
            row = i;
    updating_ = true;
    typeList->setCurrentRow(row);
    numberEdit->clear();
    updating_ = false;
    UpdateState();
}

// Rereads the document and sets up the controls for the selected type. It also refreshes count_
// and current_, which GoClick and PrevClick rely on, so it must run after each move and whenever
// the document may have changed.
void TGoToForm::UpdateState()
{
    updating_ = true;
    TDoc* doc = Doc();
    // Pages exist only in the page layout: a draft view has no Page item.
    const bool draft = doc && doc->ViewMode != TViewMode::PrintLayout;
    typeList->item(0)->setHidden(draft);
    // Section takes over when the hidden Page item was selected. The type is read again below,
    // since this may have changed it.
    if (draft && SelectedType() == gtPage)
        typeList->setCurrentRow(1);
    const int type = SelectedType();
    numberLabel->setText(QString::fromUtf8(kGoToTexts[size_t(type)].Label));
    const bool bookmarks = type == gtBookmark;
    numberEdit->setVisible(!bookmarks);
    nameBox->setVisible(bookmarks);
    sortLabel->setVisible(bookmarks);
    sortByName->setVisible(bookmarks);
    sortByLocation->setVisible(bookmarks);
    // Setting the buttons from the configuration fires their toggled signals; updating_ keeps
    // those from writing the flag back and calling this method again.
    sortByName->setChecked(BookmarksByName());
    sortByLocation->setChecked(!BookmarksByName());
    if (bookmarks) {
        numberLabel->setBuddy(nameBox);
        QStringList names;
        if (doc)
            for (const auto& [name, mark] : GetBookmarkNames(*doc, BookmarksByName()))
                names << Q(name);
        QStringList shown;
        for (int i = 0; i < nameBox->count(); ++i)
            shown << nameBox->itemText(i);
        // The list is rebuilt only when the names or their order differ. This method runs at each
        // activation of the window, and an unconditional refill would throw away the bookmark the
        // user had picked.
        if (names != shown) {
            nameBox->clear();
            nameBox->addItems(names);
            if (!names.isEmpty())
                nameBox->setCurrentIndex(0);
        }
        // This branch leaves count_ and current_ as they were for another type, so stepping back
        // has to be unavailable here.
        prevButton->setEnabled(false);
        goButton->setText(QStringLiteral("&Go"));
        goButton->setEnabled(doc && !names.isEmpty());
    } else {
        numberLabel->setBuddy(numberEdit);
        count_ = doc ? GoToItemCount(*doc, type) : 0;
        current_ = doc ? GoToCurrentItem(*doc, type) : 0;
        // With no items the upper limit is still 1, which keeps the range from turning upside
        // down.
        numberEdit->SetRange(1, std::max(1, count_));
        const bool empty = numberEdit->text().trimmed().isEmpty();
        // current_ counts from zero, so a previous item exists from 1 on. With five items,
        // Previous works for current_ 1 to 4 and Next up to 3. Typed text disables Previous and
        // turns Next into Go.
        prevButton->setEnabled(doc && current_ >= 1 && empty);
        if (empty) {
            goButton->setText(QStringLiteral("&Next"));
            goButton->setEnabled(doc && current_ < count_ - 1);
        } else {
            const bool none = count_ == 0;
            goButton->setText(none ? QStringLiteral("&Next") : QStringLiteral("&Go"));
            goButton->setEnabled(doc && !none);
        }
    }
    updating_ = false;
}

void TGoToForm::GoClick()
{
    TDoc* doc = Doc();
    if (!doc)
        return;
    const int type = SelectedType();
    if (type == gtBookmark) {
        GoToBookmark(*doc, U(nameBox->currentText()), true);
        nameBox->setFocus();
        return;
    }
    const QString text = numberEdit->text().trimmed();
    // The text is resolved against the position and count stored by the last UpdateState, which is
    // what a signed step is measured from. Without a result nothing moves; an empty box then stays
    // silent, while other text goes to the edit's own validation.
    const std::optional<int32_t> target = ParseGoToNumber(U(text), current_, count_);
    if (!target) {
        if (!text.isEmpty())
            numberEdit->ValidateOrBlank();
        return;
    }
    // The move comes before the refresh, so that current_ is read at the new place and the next
    // step starts from there.
    GoToItem(*doc, type, *target);
    // A signed step stays in the box so that Enter repeats it; a plain number stays too.
    UpdateState();
    numberEdit->setFocus();
}

void TGoToForm::PrevClick()
{
    TDoc* doc = Doc();
    // Keeps the target from going below item 0, the first one.
    if (!doc || current_ < 1)
        return;
    GoToItem(*doc, SelectedType(), current_ - 1);
    UpdateState();
    numberEdit->setFocus();
}

// While another window was active the document may have been edited or switched, so counts,
// position and bookmark names are read again when this one becomes active.
void TGoToForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateState();
    TFormEx::changeEvent(event);
}

// A type of zero or more is preselected and empties the number box; a negative one keeps the type
// and text from the last use.
TGoToForm& ShowGoToDialog(int type)
{
    TCommandManager* commands = GetCommandManager();
    // The command is run only while a header or footer is open for editing, and before the form
    // reads the document, so that counts and position are taken afterwards.
    if (TDoc* doc = commands ? commands->GetTargetDoc() : nullptr; doc && doc->EditedHeaderFooter)
        commands->Execute(cmHeaderFooter);
    QPointer<TGoToForm>& form = GoToInstance();
    // Remembered here because the pointer is filled below, and the placement further down must
    // tell a new window from a reused one.
    const bool made = !form;
    if (made) {
        form = new TGoToForm(MainWindow().data());
        // The main window owns it; without one the window is freed when the program's widgets go.
        if (!MainWindow())
            form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (type >= 0)
        form->SelectType(type);
    else
        form->UpdateState();
    if (form->isVisible())
        form->raise();
    else
        form->show();
    // Placed once, at its first showing (with its final size); later it stays where the user puts it.
    if (made && MainWindow())
        PlaceAtBottom(*form, *MainWindow()->window(), 1);
    form->activateWindow();
    form->numberEdit->setFocus();
    return *form;
}

// --- Choosing a bookmark ---

TBookmarkForm::TBookmarkForm(TDoc& doc, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Bookmarks"));
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Bookmark &name:"), this);
    nameEdit = new QLineEdit(this);
    nameEdit->setMaxLength(kMaxBookmarkName);
    label->setBuddy(nameEdit);
    nameList = new QListWidget(this);
    auto* sortLabel = new QLabel(QStringLiteral("Sort by:"), this);
    sortByName = new QRadioButton(QStringLiteral("Na&me"), this);
    sortByLocation = new QRadioButton(QStringLiteral("&Location"), this);
    layout->addWidget(label, 0, 0, 1, 3);
    layout->addWidget(nameEdit, 1, 0, 1, 3);
    layout->addWidget(nameList, 2, 0, 1, 3);
    layout->addWidget(sortLabel, 3, 0);
    layout->addWidget(sortByName, 3, 1);
    layout->addWidget(sortByLocation, 3, 2);
    layout->setRowStretch(2, 1);
    layout->setRowMinimumHeight(4, DlgButtons().ReservedHeight());
    resize(ScaleByUiFont(307), ScaleByUiFont(196) + DlgButtons().ReservedHeight());
    sortByName->setChecked(BookmarksByName());
    sortByLocation->setChecked(!BookmarksByName());
    // Filled before the list's signals are connected; the first name is then put in the box by
    // hand and selected, so that typing replaces it.
    Refill();
    if (nameList->count() > 0) {
        nameList->setCurrentRow(0);
        nameEdit->setText(nameList->item(0)->text());
        nameEdit->selectAll();
    }
    // Up and Down in the name move through the list.
    nameEdit->installEventFilter(this);
    // textEdited comes from typing, not from setText, so a name copied over from the list does not
    // set off another search.
    connect(nameEdit, &QLineEdit::textEdited, this, [this] { HighlightTyped(); });
    connect(nameList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!updating_ && !text.isEmpty())
            nameEdit->setText(text);
    });
    connect(nameList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        nameEdit->setText(item->text());
        // Goes through the OK button, so a double click passes the same checks in DlgButtonClick
        // as a typed name.
        DlgButtons().Button(dbkOK)->click();
    });
    // The command runs before the refill because Refill takes the order from the configuration
    // flag. The clicked signal is used, so setting the buttons in code runs no command.
    auto sortBy = [this](int id) {
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(id);
        Refill();
    };
    connect(sortByName, &QRadioButton::clicked, this, [sortBy] { sortBy(cmSortBookmarksByName); });
    connect(sortByLocation, &QRadioButton::clicked, this, [sortBy] { sortBy(cmSortBookmarksByLocation); });
    nameEdit->setFocus();
}

// Rebuilds the list in the configured order without losing the typed name: the flag stops list
// changes from overwriting it, and the matching row is highlighted again at the end. With no
// bookmarks there is nothing to choose, and OK is disabled.
void TBookmarkForm::Refill()
{
    updating_ = true;
    const QString kept = nameEdit->text();
    nameList->clear();
    for (const auto& [name, mark] : GetBookmarkNames(doc_, BookmarksByName()))
        nameList->addItem(Q(name));
    DlgButtons().Button(dbkOK)->setEnabled(nameList->count() > 0);
    updating_ = false;
    nameEdit->setText(kept);
    HighlightTyped();
}

// Selects the row whose whole text equals the typed name, ignoring case: "intro" finds "Intro",
// while "int" finds nothing and clears the selection. The flag keeps the list's spelling from
// replacing the user's text in the middle of typing.
void TBookmarkForm::HighlightTyped()
{
    updating_ = true;
    const QList<QListWidgetItem*> found = nameList->findItems(nameEdit->text(), Qt::MatchFixedString);
    nameList->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    updating_ = false;
}

bool TBookmarkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list handles the key while the focus stays in the name box; its new current row
            // then comes back as the name through currentTextChanged. Returning true keeps the
            // edit from handling the key as well.
            QApplication::sendEvent(nameList, event);
            return true;
        }
    }
    return TStdDlgForm::eventFilter(watched, event);
}

std::u16string TBookmarkForm::Name() const
{
    return U(nameEdit->text().trimmed());
}

void TBookmarkForm::DlgButtonClick(QObject* sender)
{
    // The base class must run first, since it settles the modal result examined next. Anything but
    // an accepted dialog leaves without checks.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = Name();
    auto refuse = [this] {
        SetModalResult(0);
        nameEdit->setFocus();
    };
    if (name.empty()) {
        refuse();
        return;
    }
    // Looks in the list rather than the document and ignores case, in the same way as
    // HighlightTyped, so a highlighted name is accepted.
    if (nameList->findItems(Q(name), Qt::MatchFixedString).isEmpty()) {
        ShowInfoBox("The \"" + nameEdit->text().trimmed().toStdString()
            + "\" bookmark could not be found in this document.");
        refuse();
    }
}

// The name is both the initial suggestion and the result; on cancelling it stays as the caller
// passed it.
bool ShowBookmarkDialog(TDoc& doc, std::u16string& name)
{
    TBookmarkForm form(doc, MainWindow().data());
    if (!name.empty()) {
        form.nameEdit->setText(Q(name));
        // setText does not emit textEdited, so the signal is raised by hand to highlight the
        // suggested name in the list.
        Q_EMIT form.nameEdit->textEdited(form.nameEdit->text());
    }
    if (form.exec() != 1)
        return false;
    // The list's spelling of the name, whatever case was typed.
    const QList<QListWidgetItem*> found = form.nameList->findItems(Q(form.Name()), Qt::MatchFixedString);
    name = found.isEmpty() ? form.Name() : U(found.front()->text());
    return true;
}

// --- New bookmark ---

TBookmarkNameForm::TBookmarkNameForm(const std::u16string& suggested, QWidget* parent)
    : TBookmarkNameForm(suggested, QStringLiteral("New bookmark"), nullptr, parent)
{
}

// A validator takes the place of the built-in checks for a valid and unused name. The shorter
// constructor passes none and so gets the built-in ones.
TBookmarkNameForm::TBookmarkNameForm(const std::u16string& suggested, const QString& title,
    std::function<bool(const std::u16string&)> validator, QWidget* parent)
    : TStdDlgForm(parent)
    , validator_(std::move(validator))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Bookmark &name:"), this);
    nameEdit = new QLineEdit(Q(suggested), this);
    nameEdit->setMaxLength(kMaxBookmarkName);
    nameEdit->selectAll();
    label->setBuddy(nameEdit);
    layout->addWidget(label);
    layout->addWidget(nameEdit);
    layout->addStretch();
    FitAboveButtons(*this, layout, 320, 110);
    // The button row was made first: the name, not OK, takes the keys when the prompt opens.
    nameEdit->setFocus();
}

std::u16string TBookmarkNameForm::Name() const
{
    return U(nameEdit->text().trimmed());
}

void TBookmarkNameForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = Name();
    if (validator_) {
        // The validator's verdict is final: neither the character rules nor the check for an
        // existing bookmark runs afterwards. A refusal shows no message here, so a validator that
        // wants one must show it itself.
        if (!validator_(name)) {
            SetModalResult(0);
            nameEdit->setFocus();
        }
        return;
    }
    if (!IsValidBookmarkName(name)) {
        ShowInfoBox(
            "A bookmark name can contain only letters, digits, and underscores, and cannot begin with a "
            "digit.");
        SetModalResult(0);
        nameEdit->setFocus();
        return;
    }
    // The check for a taken name needs doc, which the caller sets after construction; while it is
    // null the name is accepted on its form alone.
    if (doc && BookmarkExists(*doc, name)) {
        const std::string text = "Bookmark \"" + nameEdit->text().trimmed().toStdString()
            + "\" already exists.\rWould you like to delete the existing bookmark \""
            + nameEdit->text().trimmed().toStdString() + "\" first?";
        // Any answer other than Yes returns to the prompt with the name still in place.
        if (ShowMessageBox(text, TMessageKind::Confirm, mbYesNo) != mrYes) {
            SetModalResult(0);
            nameEdit->setFocus();
            return;
        }
        // Records the user's consent; the bookmark itself is not deleted here.
        replaceExisting = true;
    }
}

// --- Table of contents ---

namespace {

constexpr const char* kTocTitleDefault = "Table Of Contents";
constexpr const char* kNoCustomLevels = "Please specify TOC levels for custom styles.";
constexpr const char* kBookmarkNotFound = "The \"%s\" bookmark could not be found in this document.";

// Level 0 means that the style is not collected and is shown as an empty cell; level 3 shows as
// "3".
QString LevelText(int level)
{
    return level > 0 ? QString::number(level) : QString();
}

} // namespace

TTocEntriesForm::TTocEntriesForm(TDoc& doc, const TTOC_Options& options, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , base_(options)
{
    setWindowTitle(QStringLiteral("Entries Of Table Of Contents"));
    const TStyleList& styles = *doc.Styles;
    // Two different indexes meet here: order_ lists style indexes in row order, while levels_ is
    // indexed by style. If order_ begins with 4, the first row shows style 4 and its level is
    // levels_[4].
    order_ = TocEntryStyles(styles);
    const bool custom = styles.ParseTocStyles(options.Styles, levels_);
    // Gives every style a slot, with 0 for those the parsed text did not reach, so that any index
    // from order_ can be used below.
    levels_.resize(size_t(styles.Count()), 0);

    auto* layout = new QGridLayout(this);
    auto* collect = new QLabel(QStringLiteral("Collect entries from:"), this);
    outlineButton = new QRadioButton(QStringLiteral("outline &styles (Heading 1, Heading 2, etc)"), this);
    levelsBox = new QSpinBox(this);
    levelsBox->setRange(1, kMaxTocLevels);
    // With custom styles the outline controls start from 3 levels. Otherwise the stored value is
    // forced into the box's range: 0 shows as 1 and 12 as 9.
    levelsBox->setValue(custom ? 3 : std::clamp(int(options.Levels), 1, kMaxTocLevels));
    auto* levelsLabel = new QLabel(QStringLiteral("&Collect levels:"), this);
    levelsLabel->setBuddy(levelsBox);
    directBox = new QCheckBox(QStringLiteral("include &direct outline levels"), this);
    // Options stores UseOutline as 0 for custom styles, so in that case the stored value says
    // nothing about this box and it starts checked.
    directBox->setChecked(custom || options.UseOutline != 0);
    customButton = new QRadioButton(QStringLiteral("c&ustom styles:"), this);
    (custom ? customButton : outlineButton)->setChecked(true);

    styleList = new QTreeWidget(this);
    styleList->setColumnCount(2);
    styleList->setHeaderLabels({ QStringLiteral("Style"), QStringLiteral("TOC level") });
    styleList->setRootIsDecorated(false);
    styleList->setUniformRowHeights(true);
    styleList->setMinimumHeight(ScaleByUiFont(150));
    for (const int32_t i : order_) {
        auto* item
            = new QTreeWidgetItem(styleList, { Q(styles[i].DisplayName), LevelText(levels_[size_t(i)]) });
        // Styles with an outline level head the list in bold.
        const int32_t outline = styles[i].ParFormat.Get(ppOutlineLevel);
        // Outline levels are numbered from zero, so 0 to 8 are the nine heading levels. An unset
        // level must be ruled out separately.
        if (outline != kUnset32 && outline >= 0 && outline <= 8) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
    }
    styleList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    styleList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    styleList->installEventFilter(this);
    levelBox = new QComboBox(this);
    // The blank first item makes the index equal to the level: 0 is no level and 3 is level 3, so
    // Refresh and SetLevel need no conversion.
    levelBox->addItem(QString());
    for (int level = 1; level <= kMaxTocLevels; ++level)
        levelBox->addItem(QString::number(level));
    auto* levelLabel = new QLabel(QStringLiteral("TOC &level:"), this);
    levelLabel->setBuddy(levelBox);

    bookmarkBox = new QComboBox(this);
    bookmarkBox->setEditable(true);
    // The blank item lets the user take a bookmark away again; an empty name skips the check in
    // DlgButtonClick.
    bookmarkBox->addItem(QString());
    for (const auto& [name, mark] : GetBookmarkNames(doc, true))
        bookmarkBox->addItem(Q(name));
    bookmarkBox->setCurrentText(Q(options.Bookmark));
    auto* bookmarkLabel
        = new QLabel(QStringLiteral("Collect entries from fragment marked by &bookmark:"), this);
    bookmarkLabel->setBuddy(bookmarkBox);

    int row = 0;
    layout->addWidget(collect, row++, 0, 1, 3);
    layout->addWidget(outlineButton, row++, 0, 1, 3);
    layout->addWidget(levelsLabel, row, 1);
    layout->addWidget(levelsBox, row++, 2);
    layout->addWidget(directBox, row++, 1, 1, 2);
    layout->addWidget(customButton, row++, 0, 1, 3);
    layout->addWidget(styleList, row++, 1, 1, 2);
    layout->addWidget(levelLabel, row, 1, Qt::AlignRight);
    layout->addWidget(levelBox, row++, 2);
    layout->addWidget(bookmarkLabel, row++, 0, 1, 3);
    layout->addWidget(bookmarkBox, row++, 0, 1, 3);
    layout->setColumnMinimumWidth(0, ScaleByUiFont(16));
    layout->setColumnStretch(1, 1);

    // The two radio buttons exclude each other, so one of them toggling reports a change in either
    // direction.
    connect(outlineButton, &QRadioButton::toggled, this, [this] { Refresh(); });
    connect(styleList, &QTreeWidget::currentItemChanged, this, [this] { Refresh(); });
    // activated comes from a choice by the user, not from setCurrentIndex, so Refresh can set the
    // box without ending up in SetLevel again.
    connect(levelBox, &QComboBox::activated, this,
        [this](int index) { SetLevel(styleList->indexOfTopLevelItem(styleList->currentItem()), index); });
    if (styleList->topLevelItemCount() > 0)
        styleList->setCurrentItem(styleList->topLevelItem(0));
    Refresh();
    FitAboveButtons(*this, layout, 420, 440);
    (custom ? static_cast<QWidget*>(styleList) : outlineButton)->setFocus();
}

// Translates the row into a style index before storing: if order_[2] is 7, giving row 2 level 4
// sets levels_[7] to 4. A row of -1, meaning no current item, is ignored.
void TTocEntriesForm::SetLevel(int row, int level)
{
    if (row < 0 || size_t(row) >= order_.size())
        return;
    levels_[size_t(order_[size_t(row)])] = std::clamp(level, 0, kMaxTocLevels);
    styleList->topLevelItem(row)->setText(1, LevelText(level));
    Refresh();
}

// Enables the controls of the chosen source and shows the current row's level. It changes neither
// levels_ nor the outline values, so switching between the two sources loses nothing entered.
void TTocEntriesForm::Refresh()
{
    const bool custom = customButton->isChecked();
    levelsBox->setEnabled(!custom);
    directBox->setEnabled(!custom);
    styleList->setEnabled(custom);
    const int row = styleList->indexOfTopLevelItem(styleList->currentItem());
    levelBox->setEnabled(custom && row >= 0);
    if (row >= 0 && size_t(row) < order_.size())
        levelBox->setCurrentIndex(levels_[size_t(order_[size_t(row)])]);
}

bool TTocEntriesForm::eventFilter(QObject* watched, QEvent* event)
{
    // In the style list a digit gives the chosen style that level, Delete or Backspace takes it away.
    if (watched == styleList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = styleList->indexOfTopLevelItem(styleList->currentItem());
        // Key codes of the digits are consecutive, so the difference is the level: 7 gives 7, and
        // 0 clears it as Delete does. Digits with a modifier are passed on, and handled keys do
        // not reach the list's own keyboard search.
        if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9 && key->modifiers() == Qt::NoModifier) {
            SetLevel(row, key->key() - Qt::Key_0);
            return true;
        }
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            SetLevel(row, 0);
            return true;
        }
    }
    return TStdDlgForm::eventFilter(watched, event);
}

// Starts from the options the form was given, so that fields without a control here, such as the
// title, come back unchanged.
TTOC_Options TTocEntriesForm::Options() const
{
    TTOC_Options options = base_;
    if (customButton->isChecked()) {
        options.UseOutline = 0;
        options.Styles = BuildTocStyles(*doc_.Styles, order_, levels_);
    } else {
        options.Levels = uint8_t(levelsBox->value());
        options.UseOutline = directBox->isChecked() ? 1 : 0;
        // Emptied so that a list of custom styles from an earlier choice does not remain beside
        // the outline settings.
        options.Styles.clear();
    }
    options.Bookmark = U(bookmarkBox->currentText().trimmed());
    return options;
}

void TTocEntriesForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const TTOC_Options options = Options();
    // Custom mode with no level assigned would collect nothing. The user is taken back to the list
    // with the level choices dropped open.
    if (customButton->isChecked() && options.Styles.empty()) {
        ShowInfoBox(kNoCustomLevels);
        SetModalResult(0);
        styleList->setFocus();
        levelBox->showPopup();
        return;
    }
    // The box is editable, so its text may name no bookmark at all; an empty text is accepted.
    if (!options.Bookmark.empty() && !BookmarkExists(doc_, options.Bookmark)) {
        ShowInfoBoxFmtW(kBookmarkNotFound, options.Bookmark);
        SetModalResult(0);
        bookmarkBox->setFocus();
    }
}

TTocForm::TTocForm(TDoc& doc, const TTOC_Options& options, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , options_(options)
{
    setWindowTitle(QStringLiteral("Table Of Contents"));
    // Works on the form's own copy of the options: the caller sees the default title only through
    // Options.
    if (options_.Title.empty())
        options_.Title = Utf8ToUtf16(kTocTitleDefault);
    auto* layout = new QGridLayout(this);
    titleBox = new QCheckBox(QStringLiteral("Show titl&e:"), this);
    titleEdit = new QLineEdit(this);
    pageNumbersBox = new QCheckBox(QStringLiteral("Show page &numbers"), this);
    rightAlignBox = new QCheckBox(QStringLiteral("&Right align page numbers"), this);
    leaderBox = new QComboBox(this);
    // The order is that of RightAlignKind, since the index is stored as it is: choosing "-------"
    // stores 2.
    leaderBox->addItems({ QStringLiteral("(none)"), QStringLiteral("......."), QStringLiteral("-------"),
        QStringLiteral("____") });
    auto* leaderLabel = new QLabel(QStringLiteral("&Tab leader:"), this);
    leaderLabel->setBuddy(leaderBox);
    formatsBox = new QComboBox(this);
    auto* formatsLabel = new QLabel(QStringLiteral("Use &formats from:"), this);
    formatsLabel->setBuddy(formatsBox);
    entriesButton = new QPushButton(QStringLiteral("Entr&ies..."), this);
    // Keeps Enter for the dialog's default button instead of letting this one claim it.
    entriesButton->setAutoDefault(false);
    preview = new QLabel(this);
    preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    previewArea = new QScrollArea(this);
    previewArea->setWidget(preview);
    // The label does not follow the area's size; UpdatePreview sizes it to the picture, and the
    // area scrolls when that is taller.
    previewArea->setWidgetResizable(false);
    previewArea->setMinimumSize(ScaleByUiFont(240), ScaleByUiFont(200));

    int row = 0;
    layout->addWidget(titleBox, row, 0);
    layout->addWidget(titleEdit, row++, 1);
    layout->addWidget(pageNumbersBox, row++, 0, 1, 2);
    layout->addWidget(rightAlignBox, row++, 0, 1, 2);
    layout->addWidget(leaderLabel, row, 0);
    layout->addWidget(leaderBox, row++, 1);
    layout->addWidget(formatsLabel, row, 0);
    layout->addWidget(formatsBox, row++, 1);
    layout->addWidget(entriesButton, row++, 0, Qt::AlignLeft);
    // Six rows are used by now, so row is 6. This empty row takes the spare height, and the
    // preview, starting at row 1 and spanning six rows, reaches down to it.
    layout->setRowStretch(row, 1);
    layout->addWidget(new QLabel(QStringLiteral("Preview:"), this), 0, 2);
    layout->addWidget(previewArea, 1, 2, row, 1);
    layout->setColumnStretch(2, 1);

    // Must come before the first Refresh, which looks up the chosen template in the list made
    // here.
    ListTemplates();
    connect(titleBox, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_)
            return;
        options_.ShowTitle = on ? 1 : 0;
        if (options_.Title.empty())
            options_.Title = Utf8ToUtf16(kTocTitleDefault);
        Refresh();
    });
    // Typing a title affects no other control, so the preview alone is redrawn.
    connect(titleEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        options_.Title = U(text);
        UpdatePreview();
    });
    connect(pageNumbersBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_) {
            options_.PageNumbers = on ? 1 : 0;
            Refresh();
        }
    });
    connect(rightAlignBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_) {
            options_.RightAlignGiven = on ? 1 : 0;
            Refresh();
        }
    });
    connect(leaderBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 is the unchosen state that ChooseFormats may set; it leaves the stored
        // leader as it was.
        if (!updating_ && index >= 0) {
            options_.RightAlignKind = uint8_t(index);
            Refresh();
        }
    });
    connect(formatsBox, &QComboBox::activated, this, [this](int index) { ChooseFormats(index); });
    connect(entriesButton, &QPushButton::clicked, this, [this] { EditEntries(); });
    FitAboveButtons(*this, layout, 600, 340);
    Refresh();
    titleBox->setFocus();
}

// Fills two parallel lists: the box has "This document" in front, so its row 3 belongs to
// templates_[2]. Each template is loaded to look at its styles, and one that fails to load is
// passed over.
void TTocForm::ListTemplates()
{
    // Only templates that define the first TOC style can format a table.
    formatsBox->addItem(QStringLiteral("This document"));
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    for (const fs::path& file : TDocDispatcher::ListTemplateFiles()) {
        TWorkDoc work = dispatcher->LoadTemplateDoc(file);
        if (!work || !work->Styles || work->Styles->FindByKind(bs::kToc1) < 0)
            continue;
        std::error_code ec;
        const fs::path relative = fs::relative(file, folder, ec);
        // Kept relative to the templates folder, as FormatsFrom stores it, so files of the same
        // name in different subfolders stay apart. The bare file name serves when no relative path
        // can be made. The box shows just the name without folder and extension.
        const QString name = QString::fromStdU16String((ec ? file.filename() : relative).u16string());
        templates_ << name;
        formatsBox->addItem(QString::fromStdU16String(file.stem().u16string()));
    }
    // A remembered template that is no longer in the list is forgotten, and the dialog falls back
    // to the document's own styles.
    const int remembered = templates_.indexOf(Q(options_.FormatsFrom));
    if (remembered < 0)
        options_.FormatsFrom.clear();
    else
        formats_ = dispatcher->LoadTemplateDoc(fs::path(options_.FormatsFrom));
}

// Row 0, or a row outside the list, goes back to the document's own styles and releases the loaded
// template.
void TTocForm::ChooseFormats(int index)
{
    if (index <= 0 || index > templates_.size()) {
        options_.FormatsFrom.clear();
        formats_ = TWorkDoc();
        Refresh();
        return;
    }
    const QString name = templates_[index - 1];
    TDocDispatcher* dispatcher = GetDocDispatcher();
    // Choosing the same template again does not load it a second time, unless the earlier load
    // left nothing.
    if (Q(options_.FormatsFrom) != name || !formats_) {
        if (!dispatcher)
            return;
        formats_ = dispatcher->LoadTemplateDoc(fs::path(name.toStdU16String()));
    }
    options_.FormatsFrom = U(name);
    // The template's TOC styles tell whether its tables right-align their page numbers, and with
    // which leader; a template whose styles disagree leaves the leader unchosen.
    if (formats_ && formats_->Styles) {
        bool leaderKnown = true;
        ReadTocFormats(*formats_->Styles, options_, leaderKnown);
        Refresh();
        // Has to follow Refresh, which puts a definite leader in the box. The box's slot ignores
        // -1, so the option keeps its value.
        if (!leaderKnown)
            leaderBox->setCurrentIndex(-1);
        return;
    }
    Refresh();
}

// Hands the loaded template over to the caller and leaves formats_ empty, so it is meant for one
// call after the dialog is accepted. The result is empty when the document's own styles are used.
TWorkDoc TTocForm::TakeFormats()
{
    return options_.FormatsFrom.empty() ? TWorkDoc() : std::move(formats_);
}

void TTocForm::EditEntries()
{
    TTocEntriesForm form(doc_, options_, this);
    if (form.exec() != 1)
        return;
    // The whole set can be replaced because the entries form started from these same options and
    // returns the fields it does not edit. Cancelling leaves them alone.
    options_ = form.Options();
    Refresh();
}

// Copies options_ to the controls, never the other way. The flag silences the slots meanwhile, so
// one refresh redraws the preview once, at the end.
void TTocForm::Refresh()
{
    updating_ = true;
    titleBox->setChecked(options_.ShowTitle != 0);
    // Setting the text moves the caret to the end, so it is left alone when it already agrees.
    if (titleEdit->text() != Q(options_.Title))
        titleEdit->setText(Q(options_.Title));
    titleEdit->setEnabled(titleBox->isChecked());
    pageNumbersBox->setChecked(options_.PageNumbers != 0);
    rightAlignBox->setChecked(options_.RightAlignGiven != 0);
    // The enabled states form a chain read from the boxes set just above: alignment needs page
    // numbers, and the leader needs both.
    rightAlignBox->setEnabled(pageNumbersBox->isChecked());
    leaderBox->setCurrentIndex(std::clamp(int(options_.RightAlignKind), 0, 3));
    leaderBox->setEnabled(pageNumbersBox->isChecked() && rightAlignBox->isChecked());
    // A template that is not found gives -1, which the added one turns into row 0, "This
    // document".
    const int templ = options_.FormatsFrom.empty() ? -1 : templates_.indexOf(Q(options_.FormatsFrom));
    formatsBox->setCurrentIndex(templ + 1);
    updating_ = false;
    UpdatePreview();
}

void TTocForm::UpdatePreview()
{
    // Before the dialog first shows, its layout has not given the area its size yet.
    const int area = std::max(previewArea->viewport()->width(), previewArea->minimumWidth() - 4);
    // Room for the scroll bar is set aside even while it is hidden, so its appearing does not
    // change the layout width. A 300 pixel area with a 16 pixel bar gives a picture of 284, and a
    // scaled 120 is the least.
    const int width = area - previewArea->verticalScrollBar()->sizeHint().width();
    const TStyleList* formats = !options_.FormatsFrom.empty() && formats_ ? formats_->Styles.get() : nullptr;
    const QImage image = RenderTocPreview(doc_, options_, formats, std::max(width, ScaleByUiFont(120)));
    // When no table could be made the image is null, which clears the label and shrinks it to
    // nothing.
    preview->setPixmap(QPixmap::fromImage(image));
    preview->resize(image.size());
    previewArea->verticalScrollBar()->setValue(0);
}

// --- The commands ---

void TQtReferenceDialogs::GoTo(int type)
{
    ShowGoToDialog(type);
}

// Gives no value when the prompt is cancelled. The document is set before the prompt runs, as the
// check for an existing name depends on it.
std::optional<std::u16string> TQtReferenceDialogs::BookmarkName(TDoc& doc, const std::u16string& proposed)
{
    TBookmarkNameForm form(proposed, parent_.data());
    form.doc = &doc;
    if (form.exec() != 1)
        return std::nullopt;
    return form.Name();
}

std::optional<TTOC_Options> TQtReferenceDialogs::TableOfContents(
    TDoc& doc, const TTOC_Options& options, TWorkDoc& formats)
{
    TTocForm form(doc, options, parent_.data());
    if (form.exec() != 1)
        return std::nullopt;
    // Assigned only after acceptance, so a cancelled dialog leaves the caller's formats alone.
    // Ownership of the loaded template passes to the caller, and Options does not depend on it.
    formats = form.TakeFormats();
    return form.Options();
}

// Without a command manager nothing is set up and MainWindow stays null.
void InstallReferenceCommandUi(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    MainWindow() = &parent;
    // Static, so the object is still there for the registered handlers after this function
    // returns. A second call reuses it with the new parent.
    static TQtReferenceDialogs dialogs;
    dialogs.SetParent(&parent);
    RegisterReferenceDialogHandlers(*commands, dialogs);
}

} // namespace vel
