/*
 * Runs the Find/Replace window and routes the program's find commands to it. The search state
 * lives in the session returned by FindSession(), and the window is a view of it: Relayout writes
 * the flags into the controls, the toggle handlers write user changes back, and TakeControls
 * copies the two texts into the session before a search. Searches run inside the session, which
 * calls back here for questions, progress and the stop request, so events are processed in
 * mid-search and searching_ has to block a second start. Histories and options are kept in
 * GetConfigMan().findReplace. At the end of the code, a road object connects the command handlers
 * to a window that exists from the start or is made on first use.
 */
#include "ui/find/FindReplaceForm.h"

#include "commands/handlers/FindHandlers.h"
#include "commands/handlers/NavigationHandlers.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditServices.h"
#include "editing/selection/SelectionQueries.h"
#include "find/SavedSearches.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"
#include "ui/commands/hotkeys/QtKeyMap.h"
#include "ui/find/FindFormatDialogs.h"
#include "ui/find/FindPanel.h"
#include "ui/find/SavedSearchForms.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vel {

namespace {

// The most recently constructed window, not owned. The destructor clears it only while it still
// points to the window being destroyed.
TFindReplaceForm* gForm = nullptr;

// The length is passed along, so the view needs no terminating zero.
QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The units are copied one to one: a character outside the basic plane stays two units, and size()
// counts it as two.
std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// The captions of the special-symbol menu, in the order of the escape table.
const char* const kSymbolCaptions[] = { "&Paragraph End Mark", "&Line Break", "Col&umn Break", "P&age Break",
    "Section &Break", "&Tab", "Pi&cture", "&Footnote Mark", "Endnote Mar&k", "&White Space",
    "Nonbreaking &Space", "Nonbreaking &Hyphen", "Optio&nal Hyphen", "Long &Dash", "Sho&rt Dash",
    "L&id Symbol", "An&y Character", "Any Di&git", "Any L&etter", "Any Uppercase Letter",
    "Any Lowercase Letter", "Find What Text", "Clipboard Contents" };

// The history length of the settings ("Histories", 0-30).
size_t HistoryLimit()
{
    // Clamping comes before the cast because a negative setting would turn into a huge size_t: -1
    // gives 0, 50 gives 30.
    return size_t(std::clamp(GetConfigMan().General().histories, 0, 30));
}

// Replaces the drop-down entries and keeps what stands in the edit line.
void FillHistory(QComboBox* box, const std::vector<std::u16string>& history)
{
    // The text is read first because clear() empties the edit line along with the entries, and the
    // first item added to an empty box becomes its current text. Setting it back therefore has to
    // come last.
    const QString text = box->currentText();
    box->clear();
    for (const std::u16string& entry : history)
        box->addItem(Q(entry));
    box->setCurrentText(text);
}

} // namespace

// Builds all the widgets, loads the settings, connects the signals and only then announces the
// window to the session. The order matters: Relayout touches nearly every control, so no signal
// may reach it before they all exist. Adding the first tab already emits currentChanged, which is
// why that connection waits until the building is done.
TFindReplaceForm::TFindReplaceForm(QMainWindow& mainWindow)
    // A dialog-type window stays above its main window; unlike a tool window it does not share the
    // main window's menu access keys, which would make its own (Alt+F, Alt+E, Alt+T ...) ambiguous.
    : QWidget(&mainWindow, Qt::Dialog)
    , main_(&mainWindow)
    , session_(FindSession())
{
    setWindowTitle(tr("Find/Replace"));
    setObjectName("FindReplaceForm");
    auto* root = new QVBoxLayout(this);

    auto* scopeRow = new QHBoxLayout;
    scopeLabel2_ = new QLabel(tr("Search:"), this);
    selectionRadio_ = new QRadioButton(tr("se&lection"), this);
    wholeDocRadio_ = new QRadioButton(tr("w&hole document"), this);
    scopeLabel_ = new QLabel(this);
    QFont bold = scopeLabel_->font();
    bold.setBold(true);
    scopeLabel_->setFont(bold);
    scopeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scopeRow->addWidget(scopeLabel2_);
    scopeRow->addWidget(selectionRadio_);
    scopeRow->addWidget(wholeDocRadio_);
    scopeRow->addStretch(1);
    scopeRow->addWidget(scopeLabel_);
    root->addLayout(scopeRow);

    pages_ = new QTabBar(this);
    pages_->addTab(tr("Find"));
    pages_->addTab(tr("Replace"));
    root->addWidget(pages_);

    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    auto* findLabel = new QLabel(tr("&Find what:"), this);
    findBox_ = new QComboBox(this);
    findBox_->setEditable(true);
    findBox_->setObjectName("FindCmbBx");
    findBox_->setMinimumWidth(260);
    findLabel->setBuddy(findBox_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findBox_, 0, 1);
    grid->addWidget(BuildSymbolButton(findBox_, false), 0, 2);
    findFormatBox_ = new QCheckBox(tr("For&mat"), this);
    findFormatBar_ = BuildFormatBar(false);
    grid->addWidget(findFormatBox_, 1, 0);
    grid->addWidget(findFormatBar_, 1, 1, 1, 2);
    replaceLabel_ = new QLabel(tr("&Replace with:"), this);
    replaceBox_ = new QComboBox(this);
    replaceBox_->setEditable(true);
    replaceBox_->setObjectName("ReplaceCmbBx");
    replaceLabel_->setBuddy(replaceBox_);
    replaceSymbolButton_ = BuildSymbolButton(replaceBox_, true);
    grid->addWidget(replaceLabel_, 2, 0);
    grid->addWidget(replaceBox_, 2, 1);
    grid->addWidget(replaceSymbolButton_, 2, 2);
    replaceFormatBox_ = new QCheckBox(tr("Forma&t"), this);
    replaceFormatBar_ = BuildFormatBar(true);
    grid->addWidget(replaceFormatBox_, 3, 0);
    grid->addWidget(replaceFormatBar_, 3, 1, 1, 2);
    // Row 4 holds no widget and takes up the spare height, which keeps the four rows above it
    // together at the top.
    grid->setRowStretch(4, 1);
    body->addLayout(grid, 1);

    auto* buttons = new QVBoxLayout;
    auto* findNext = new QPushButton(tr("Find &Next"), this);
    findNext->setDefault(true);
    findNext->setObjectName("FindNextBtn");
    // The doubled ampersand shows as a plain "&", while the single one marks the access key S.
    auto* findAll = new QPushButton(tr("Find && &Select All"), this);
    findAll->setObjectName("FindAllBtn");
    replaceButton_ = new QPushButton(tr("Re&place"), this);
    replaceButton_->setObjectName("RplcBtn");
    replaceAllButton_ = new QPushButton(tr("Replace &All"), this);
    replaceAllButton_->setObjectName("RplcAllBtn");
    moreButton_ = new QPushButton(this);
    moreButton_->setObjectName("MoreLessBtn");
    auto* close = new QPushButton(tr("Close"), this);
    // The list order is the order of the buttons from top to bottom. The saved-searches button is
    // created right here and is not kept in a member.
    for (QWidget* w : std::initializer_list<QWidget*> { findNext, findAll, replaceButton_, replaceAllButton_,
             moreButton_, BuildSavedSearchesButton(), close })
        buttons->addWidget(w);
    buttons->addStretch(1);
    body->addLayout(buttons);
    root->addLayout(body);

    options_ = new QGroupBox(tr("Options"), this);
    auto* optionsLayout = new QGridLayout(options_);
    wholeWords_ = new QCheckBox(tr("&Whole words"), options_);
    exactMatch_ = new QCheckBox(tr("&Exact match"), options_);
    wildcards_ = new QCheckBox(tr("&Use wildcards"), options_);
    direction_ = new QComboBox(options_);
    // The item order is relied on elsewhere: index 0 means foBackward is set, both in the handler
    // below and in Relayout.
    direction_->addItems({ tr("Backward"), tr("Forward") });
    auto* directionLabel = new QLabel(tr("Search &direction:"), options_);
    directionLabel->setBuddy(direction_);
    optionsLayout->addWidget(wholeWords_, 0, 0);
    optionsLayout->addWidget(exactMatch_, 1, 0);
    optionsLayout->addWidget(wildcards_, 2, 0);
    optionsLayout->addWidget(directionLabel, 0, 1);
    optionsLayout->addWidget(direction_, 1, 1);
    root->addWidget(options_);
    progress_ = new QLabel(this);
    progress_->hide();
    root->addWidget(progress_);

    LoadSettings();

    connect(pages_, &QTabBar::currentChanged, this, [this](int) { Relayout(); });
    // Showing fewer controls also unticks both format boxes. Relayout then carries the cleared
    // flags into the boxes with filling_ on, so formatToggled does not answer.
    connect(moreButton_, &QPushButton::clicked, this, [this] {
        session_.ShowMore = !session_.ShowMore;
        if (!session_.ShowMore) {
            // "Less" drops the format criteria with their boxes; the options stay in force.
            session_.FindFormatChecked = session_.ReplaceFormatChecked = false;
            ClearFindFormat(session_.FindFormat);
            ClearFindFormat(session_.ReplaceFormat);
        }
        Relayout();
        SaveSettings();
    });
    // Shared by both format boxes. The filling_ check separates a user's click from a box set by
    // Relayout; without it each programmatic change would come back here and start Relayout again.
    const auto formatToggled = [this](bool replaceSide, bool on) {
        if (filling_)
            return;
        (replaceSide ? session_.ReplaceFormatChecked : session_.FindFormatChecked) = on;
        // Unticking discards the criteria instead of just hiding them, so ticking the box again
        // starts with an empty format.
        if (!on)
            ClearFindFormat(replaceSide ? session_.ReplaceFormat : session_.FindFormat);
        Relayout();
    };
    connect(
        findFormatBox_, &QCheckBox::toggled, this, [formatToggled](bool on) { formatToggled(false, on); });
    connect(
        replaceFormatBox_, &QCheckBox::toggled, this, [formatToggled](bool on) { formatToggled(true, on); });
    // Stores one option bit at once, so the session's flags are current before any search and
    // TakeControls needs to fetch only the texts.
    const auto option = [this](uint8_t bit, bool on) {
        if (filling_)
            return;
        // Sets or clears just the given bit and leaves the others alone. The arithmetic is done in
        // int, hence the cast back to eight bits.
        session_.Options = uint8_t(on ? session_.Options | bit : session_.Options & ~bit);
        Relayout();
        SaveSettings();
    };
    connect(wholeWords_, &QCheckBox::toggled, this, [option](bool on) { option(foWholeWords, on); });
    connect(exactMatch_, &QCheckBox::toggled, this, [option](bool on) { option(foExactMatch, on); });
    connect(wildcards_, &QCheckBox::toggled, this, [option](bool on) { option(foWildcards, on); });
    connect(direction_, &QComboBox::currentIndexChanged, this,
        [option](int index) { option(foBackward, index == 0); });
    // A tab pasted into a box becomes "^t".
    for (QComboBox* box : { findBox_, replaceBox_ })
        connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
            if (!text.contains(QChar('\t')))
                return;
            // The caret moves right by one for each tab before it, since "^t" is one character
            // longer than a tab. Pasting a tab and "b" after "a" leaves the caret at 3 with one
            // tab before it; the text becomes "a^tb" and the caret goes to 4, still at the end.
            const int caret = box->lineEdit()->cursorPosition();
            const int before = int(text.left(caret).count(QChar('\t')));
            // setText does not emit textEdited, so this replacement does not call the handler
            // again.
            box->lineEdit()->setText(QString(text).replace(QChar('\t'), QStringLiteral("^t")));
            box->lineEdit()->setCursorPosition(caret + before);
        });
    connect(findNext, &QPushButton::clicked, this, &TFindReplaceForm::FindNextClick);
    connect(findAll, &QPushButton::clicked, this, &TFindReplaceForm::FindAllClick);
    connect(replaceButton_, &QPushButton::clicked, this, &TFindReplaceForm::ReplaceClick);
    connect(replaceAllButton_, &QPushButton::clicked, this, &TFindReplaceForm::ReplaceAllClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The boxes keep no entries of their own: the histories are the program's.
    for (QComboBox* box : { findBox_, replaceBox_ })
        box->setInsertPolicy(QComboBox::NoInsert);
    // Keys typed in this window (Enter, Escape, the find commands' hot keys) are looked at before the
    // focused box or button takes them.
    qApp->installEventFilter(this);
    // From here on the session can call this window for messages, progress and stop requests.
    session_.SetUi(this);
    gForm = this;
    // Puts the loaded options into the controls for the first time. The signals are connected by
    // now, but filling_ keeps their handlers from storing anything.
    Relayout();
}

// Takes back what the constructor registered, in case the program goes on without this window.
TFindReplaceForm::~TFindReplaceForm()
{
    // qApp is null when the application object has gone before the window.
    if (qApp)
        qApp->removeEventFilter(this);
    // Gives the Escape key back if a search was still marked as running; at depth zero the call
    // does nothing.
    EndLongWork();
    // Another window may have registered itself with the session since then, and its registration
    // must stay.
    if (session_.Ui() == this)
        session_.SetUi(nullptr);
    if (gForm == this)
        gForm = nullptr;
}

TFindReplaceForm* GetFindReplaceForm()
{
    return gForm;
}

// Makes the row of four format buttons for one side. A single table supplies caption, object name
// and edit method, and replaceSide is handed to the method so that it picks the right format of
// the session.
QWidget* TFindReplaceForm::BuildFormatBar(bool replaceSide)
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* caption;
        const char* name;
        void (TFindReplaceForm::*edit)(bool);
    } buttons[] = {
        { "F&ont...", "Font", &TFindReplaceForm::EditFont },
        { "Paragraph...", "Paragraph", &TFindReplaceForm::EditParagraph },
        { "Style...", "Style", &TFindReplaceForm::EditStyle },
        { "Language...", "Language", &TFindReplaceForm::EditLanguage },
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setText(tr(b.caption));
        // UpdateFormatHints finds the buttons again by these names, for example "FindFontBtn" or
        // "ReplaceStyleBtn", so both places must build them alike.
        button->setObjectName(QString(replaceSide ? "Replace" : "Find") + b.name + "Btn");
        // The method pointer is copied into the lambda because the table is a local that is gone
        // by the time of a click. The hints are refreshed after the dialog, as it may have changed
        // the criteria.
        connect(button, &QToolButton::clicked, this, [this, edit = b.edit, replaceSide] {
            (this->*edit)(replaceSide);
            UpdateFormatHints();
            TakeFocusBack();
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return bar;
}

// Makes the "^" button next to a text box. Its menu inserts escapes at the caret of that box,
// replacing any selected text there.
QToolButton* TFindReplaceForm::BuildSymbolButton(QComboBox* box, bool replaceSide)
{
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("^"));
    button->setToolTip(tr("Add special symbol"));
    button->setObjectName(replaceSide ? "ReplaceSymbolBtn" : "FindSymbolBtn");
    connect(button, &QToolButton::clicked, this, [this, button, box, replaceSide] {
        // Rebuilt each time from the escapes that the box's side allows.
        QMenu menu(this);
        // The index serves both the escape table and kSymbolCaptions, so the captions must follow
        // the table's order and be at least as many. An escape that this side does not allow is
        // skipped without shifting the index.
        const auto table = SearchEscapeTable();
        for (size_t i = 0; i < table.size(); ++i) {
            if (!(replaceSide ? table[i].InReplace : table[i].InFind))
                continue;
            // The escape is a caret and the table's letter: the letter t gives "^t".
            const QString escape = QStringLiteral("^") + QChar(table[i].Letter);
            menu.addAction(tr(kSymbolCaptions[i]), this, [box, escape] {
                box->setFocus();
                box->lineEdit()->insert(escape);
            });
        }
        menu.addSeparator();
        menu.addAction(tr("Symbols && Characters..."), this, [this, box] {
            // An empty answer inserts nothing and leaves the remembered symbol as it was.
            // Otherwise the first unit of the choice is remembered and passed to the next call.
            const QString chosen = PickSymbolText(this, lastSymbol_);
            TakeFocusBack();
            box->setFocus();
            if (!chosen.isEmpty()) {
                lastSymbol_ = char16_t(chosen.at(0).unicode());
                box->lineEdit()->insert(chosen);
            }
        });
        // exec() returns only after the menu has closed, so the menu can live on the stack while
        // its actions run.
        menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

// Makes the button whose menu saves, applies and edits searches and runs batches. The entries are
// rebuilt each time the menu opens, so names saved or edited since the last time show up.
QToolButton* TFindReplaceForm::BuildSavedSearchesButton()
{
    auto* button = new QToolButton(this);
    button->setText(tr("Sa&ved Searches"));
    button->setObjectName("SavedSearchesBtn");
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        menu->addAction(tr("Save Search &As..."), this, [this] {
            // The typed texts have to be in the session before the dialog opens, as the session
            // may lag behind the boxes until a search starts.
            TakeControls();
            SaveSearchAs(this);
            TakeFocusBack();
        });
        QMenu* apply = menu->addMenu(tr("A&pply Saved Search"));
        // Each entry remembers the name and not the search's address, because the list can change.
        // The search is looked up again on the click, and a name no longer found does nothing.
        for (const TSavedSearch& search : SavedSearches())
            apply->addAction(Q(search.Name), this, [this, name = search.Name] {
                if (const TSavedSearch* s = FindSavedSearch(name)) {
                    ApplySavedSearch(session_, *s);
                    // Applying changes only the session, so the controls have to be told.
                    ShowSessionState();
                }
            });
        apply->setEnabled(!SavedSearches().empty());
        menu->addAction(tr("&Edit Saved Searches..."), this, [this] {
            EditSavedSearches(this, false);
            TakeFocusBack();
        });
        menu->addSeparator();
        QMenu* run = menu->addMenu(tr("&Run Batch Find && Replace"));
        const std::vector<std::u16string>& batches = GetConfigMan().General().bfr;
        // A batch is run by its position in the settings list, so the loop index goes into the
        // action and must not be renumbered, for instance by skipping entries.
        for (size_t i = 0; i < batches.size(); ++i)
            run->addAction(Q(ParseBatch(batches[i]).Name), this, [this, i] {
                TakeControls();
                RunBatch(this, i);
                ShowSessionState();
            });
        run->setEnabled(!batches.empty());
        menu->addAction(tr("Edit &Batch Find && Replace..."), this, [this] {
            EditBatches(this);
            TakeFocusBack();
        });
    });
    button->setMenu(menu);
    return button;
}

// Reads the options into the session and the histories into the boxes. The checkboxes are not
// touched here; the Relayout at the end of the constructor sets them.
void TFindReplaceForm::LoadSettings()
{
    const TFindReplaceOptions& options = GetConfigMan().findReplace;
    session_.ShowMore = options.size != 0;
    session_.Options = uint8_t(options.findTextFlags);
    FillHistory(findBox_, options.findHistory);
    FillHistory(replaceBox_, options.replaceHistory);
    findBox_->setCurrentText(QString());
    replaceBox_->setCurrentText(QString());
}

// Writes back the layout and the option flags. The histories are not part of this because
// AddHistories changes them directly in the settings.
void TFindReplaceForm::SaveSettings()
{
    TFindReplaceOptions& options = GetConfigMan().findReplace;
    options.size = session_.ShowMore ? 1 : 0;
    options.findTextFlags = session_.Options;
}

// Carries the session to the controls, the opposite way to TakeControls. Text typed since the last
// TakeControls is overwritten, which is why running a batch from the menu calls that first.
void TFindReplaceForm::ShowSessionState()
{
    filling_ = true;
    findBox_->setCurrentText(Q(session_.FindText));
    replaceBox_->setCurrentText(Q(session_.ReplaceText));
    // Relayout switches filling_ on and off itself. The flag is a plain bool and does not count
    // nesting, so it is finished with here before the call.
    filling_ = false;
    Relayout();
}

// Brings visibility, ticks and captions in line with the session and the chosen page. It can be
// called at any time after construction, as it derives everything anew, and filling_ keeps its own
// changes from being taken for the user's.
void TFindReplaceForm::Relayout()
{
    filling_ = true;
    const bool replacePage = pages_->currentIndex() == 1;
    const bool more = session_.ShowMore;
    findFormatBox_->setVisible(more);
    findFormatBox_->setChecked(session_.FindFormatChecked);
    findFormatBar_->setVisible(more && session_.FindFormatChecked);
    for (QWidget* w : std::initializer_list<QWidget*> {
             replaceLabel_, replaceBox_, replaceSymbolButton_, replaceButton_, replaceAllButton_ })
        w->setVisible(replacePage);
    replaceFormatBox_->setVisible(replacePage && more);
    replaceFormatBox_->setChecked(session_.ReplaceFormatChecked);
    replaceFormatBar_->setVisible(replacePage && more && session_.ReplaceFormatChecked);
    options_->setVisible(more);
    moreButton_->setText(more ? tr("&Less \u25B4") : tr("M&ore \u25BE"));
    const bool wild = (session_.Options & foWildcards) != 0;
    // Wildcards switch the whole-words box off and show it unticked, but its bit stays in Options
    // because the handler is muted. With both bits set the box looks empty, and it is ticked again
    // as soon as wildcards are turned off.
    wholeWords_->setChecked((session_.Options & foWholeWords) && !wild);
    wholeWords_->setEnabled(!wild);
    exactMatch_->setChecked(session_.Options & foExactMatch);
    wildcards_->setChecked(wild);
    direction_->setCurrentIndex((session_.Options & foBackward) ? 0 : 1);
    filling_ = false;
    UpdateFormatHints();
    UpdateScopeLabel();
    // Comes last so that the window shrinks or grows to the rows that are now visible.
    adjustSize();
}

// Describes the criteria of both sides in the tooltips of their format buttons, with one wording
// for an empty criterion and another for a set one.
void TFindReplaceForm::UpdateFormatHints()
{
    const auto hint = [this](bool replaceSide, const char* button, const QString& text) {
        if (auto* b = findChild<QToolButton*>(QString(replaceSide ? "Replace" : "Find") + button + "Btn"))
            b->setToolTip(text);
    };
    for (bool side : { false, true }) {
        const TFindFormat& f = side ? session_.ReplaceFormat : session_.FindFormat;
        TCharFormat font = f.Char;
        // The language is stored in the same character format as the font. It is blanked in a copy
        // so that a language alone does not count as a font criterion; it has a hint of its own
        // below.
        font[csLanguage] = kUnset32;
        hint(side, "Font",
            IsCharFormatEmpty(font) ? (side ? tr("No font format specified to format found text with")
                                            : tr("No font format specified to search for"))
                                    : (side ? tr("Format found text with %1") : tr("Search for %1"))
                                          .arg(QString::fromStdString(DescribeFindFont(font))));
        hint(side, "Paragraph",
            IsParFormatEmpty(f.Par) ? (side ? tr("No paragraph format specified to format found text with")
                                            : tr("No paragraph format specified to search for"))
                                    : (side ? tr("Format found text with %1") : tr("Search for %1"))
                                          .arg(QString::fromStdString(DescribeFindParagraph(f.Par))));
        hint(side, "Style",
            f.Style.empty() ? (side ? tr("No style specified to apply to found text")
                                    : tr("No style specified to search for"))
                            : (side ? tr("Apply \"%1\" style to found text") : tr("Search for \"%1\" style"))
                                  .arg(Q(f.Style)));
        hint(side, "Language",
            f.Char[csLanguage] == kUnset32
                ? (side ? tr("No language specified to mark found text with")
                        : tr("No language specified to search for"))
                : (side ? tr("Mark found text with the \"%1\" language")
                        : tr("Search for text marked with the \"%1\" language"))
                      .arg(QString::fromStdString(LanguageNameOf(f.Char[csLanguage]))));
    }
}

// Decides whether the user may choose between selection and whole document, and otherwise shows
// which scope is in force. It depends on the active document, its selection and the window's
// activation, so it is called again after each of them may have changed.
void TFindReplaceForm::UpdateScopeLabel()
{
    TDoc* doc = ActiveDoc();
    const TDocFindState* state = doc ? &DocFindState(*doc) : nullptr;
    // The choice is offered for a selection that does not look like a search term.
    bool offered = false;
    // The test of doc comes first because state is null without a document. A selection left by a
    // successful search is not offered as a scope.
    if (doc && HasSelection(*doc) && !state->LastSearchFound) {
        const TTextRange& r = (*doc->Selection)[0];
        // A single selected character that is not a whole word counts as a term, even if it is a
        // space.
        const bool term = doc->Selection->Count() == 1 && r.Start.Par == r.End.Par
            && r.End.Offset - r.Start.Offset < 128 && !IsWholeWordRange(*doc, r)
            && r.End.Offset - r.Start.Offset <= 1;
        // A single range within one paragraph, shorter than 128 and without a space in its pattern
        // text, also counts as a term. So "hello" offers no choice, while "hello world", a range
        // of 200 or one that crosses paragraphs does.
        offered = !term
            && !(doc->Selection->Count() == 1 && r.Start.Par == r.End.Par
                && r.End.Offset - r.Start.Offset < 128
                && RangeAsPatternText(*doc, r, false).find(u' ') == std::u16string::npos);
    }
    // Mode 1 stands for the selection and mode 2 for the rest of the document, as the labels below
    // show; without a document the mode is 0.
    const int mode = state ? state->ScopeMode : 0;
    if (offered && mode != 2) {
        scopeLabel_->clear();
        // The selection is the default, but a user's choice of the whole document survives a
        // refresh unless the selection is already being searched.
        selectionRadio_->setChecked(mode == 1 || !wholeDocRadio_->isChecked());
    } else {
        scopeLabel_->setText(mode == 1 ? tr("Searching selection")
                : mode == 2            ? tr("Searching document remainder")
                                       : QString());
    }
    for (QWidget* w : std::initializer_list<QWidget*> { scopeLabel2_, selectionRadio_, wholeDocRadio_ })
        w->setVisible(offered && mode != 2);
    // An empty row would leave a gap above the pages.
    scopeLabel_->setVisible(!scopeLabel_->text().isEmpty());
    // The radio buttons can be used only while this window is active. event() calls this method on
    // each activation change to keep that current.
    selectionRadio_->setEnabled(isActiveWindow());
    wholeDocRadio_->setEnabled(isActiveWindow());
}

// Null when there is no command manager or it has no target document, so callers have to check.
TDoc* TFindReplaceForm::ActiveDoc() const
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// A tab bar without a current tab reports -1, which counts here as the Find page.
int TFindReplaceForm::CurrentPage() const
{
    return std::max(pages_->currentIndex(), 0);
}

// Opens the window on a page with the text ready to be typed over. A usable selection in the
// document replaces the text in the box; without one the earlier text stays.
void TFindReplaceForm::ShowPage(int page)
{
    pages_->setCurrentIndex(page);
    if (TDoc* doc = ActiveDoc()) {
        // The selection within one paragraph becomes the text to find.
        if (const std::u16string text = SelectionAsSearchText(*doc, (session_.Options & foWildcards) != 0);
            !text.empty())
            findBox_->setCurrentText(Q(text));
    }
    // Needed even though the tab signal also leads here: setCurrentIndex emits nothing when the
    // page was already current.
    Relayout();
    show();
    raise();
    activateWindow();
    findBox_->setFocus();
    findBox_->lineEdit()->selectAll();
}

// Copies both texts into the session. Searches read the session and not the boxes, so this has to
// come before anything that searches or saves.
void TFindReplaceForm::TakeControls()
{
    session_.FindText = U(findBox_->currentText());
    session_.ReplaceText = U(replaceBox_->currentText());
}

// Adds the session's texts to the histories, so TakeControls must have run. The replacement text
// is recorded only on the Replace page. FillHistory keeps the text in the box while its list is
// renewed.
void TFindReplaceForm::AddHistories()
{
    TFindReplaceOptions& options = GetConfigMan().findReplace;
    const bool exact = (session_.Options & foExactMatch) != 0;
    AddToHistory(options.findHistory, session_.FindText, exact, HistoryLimit());
    FillHistory(findBox_, options.findHistory);
    if (pages_->currentIndex() == 1) {
        AddToHistory(options.replaceHistory, session_.ReplaceText, exact, HistoryLimit());
        FillHistory(replaceBox_, options.replaceHistory);
    }
}

void TFindReplaceForm::TakeFocusBack()
{
    // A dialog of this window that closes leaves the keyboard focus to the window system, which may
    // hand it to no window at all (a display without a window manager does): the user goes on typing
    // here.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

// Ends a search. A search started from this window leaves the keys here, and one started from
// elsewhere, such as by a hot key in the document, hands them to the main window. The scope label
// is renewed because the search may have moved the selection.
void TFindReplaceForm::GiveFocusBack(bool windowWasActive)
{
    UpdateScopeLabel();
    if (windowWasActive)
        TakeFocusBack();
    else if (main_)
        main_->activateWindow();
}

// Like the other three click handlers, it does nothing without a document or while a search runs.
// A click can arrive in mid-search because PollStop processes events.
void TFindReplaceForm::FindNextClick()
{
    TDoc* doc = ActiveDoc();
    if (searching_ || !doc)
        return;
    TakeControls();
    AddHistories();
    // Read before the search, since a message shown during it can change which window is active.
    const bool active = isActiveWindow();
    session_.FindNext(*doc);
    GiveFocusBack(active);
}

void TFindReplaceForm::FindAllClick()
{
    TDoc* doc = ActiveDoc();
    if (searching_ || !doc)
        return;
    TakeControls();
    AddHistories();
    int32_t count = 0;
    session_.FindOrReplaceAll(*doc, false, false, count);
    // False sends the user to the main window, where the found places are now selected.
    GiveFocusBack(false);
}

void TFindReplaceForm::ReplaceClick()
{
    TDoc* doc = ActiveDoc();
    if (searching_ || !doc)
        return;
    TakeControls();
    AddHistories();
    const bool active = isActiveWindow();
    session_.Replace(*doc, false);
    GiveFocusBack(active);
}

void TFindReplaceForm::ReplaceAllClick()
{
    TDoc* doc = ActiveDoc();
    if (searching_ || !doc)
        return;
    TakeControls();
    AddHistories();
    // The window is shown again in case the work hid it. If it was hidden from the start, it stays
    // so: TakeFocusBack does nothing for an invisible window.
    const bool wasShown = isVisible();
    int32_t count = 0;
    session_.FindOrReplaceAll(*doc, true, false, count);
    if (wasShown)
        show();
    GiveFocusBack(true);
}

// Carries out a find command from a hot key or a command handler. A command that lacks what it
// needs from an earlier use opens the matching page instead of searching.
void TFindReplaceForm::RunCommand(int kind)
{
    TakeControls();
    // Repeat stands for the last action, or for Find Next when there has been none.
    if (kind == faRepeat)
        kind = session_.LastAction == faNone ? int(faFindNext) : int(session_.LastAction);
    if (kind == faFindNext) {
        // Find Next runs straight away only if the window has been used before and there is a
        // text; otherwise the Find page opens to ask for one.
        if (session_.WindowUsed && !findBox_->currentText().isEmpty())
            FindNextClick();
        else
            ShowPage(0);
    } else if (session_.UsedForReplace) {
        // Find Next and repeat are already dealt with, so what is not Replace here is Replace All.
        if (kind == faReplace)
            ReplaceClick();
        else
            ReplaceAllClick();
    } else {
        ShowPage(1);
    }
}

// Goes one hit forward or back from a browse command, without making the direction the window's
// own and without adding to the histories.
void TFindReplaceForm::BrowseFind(TDoc& doc, bool next)
{
    if (searching_)
        return;
    TakeControls();
    // Nothing to search for (no text, no format criteria): the window opens to ask for it.
    if (!session_.CompileFindPattern(true)) {
        // A pattern can also fail to compile with a text present. The window then stays as it is
        // and the command just ends.
        if (session_.FindText.empty())
            ShowPage(0);
        return;
    }
    // The direction is the command's for this search only; the window keeps its own.
    const uint8_t options = session_.Options;
    // Clears the backward bit for next and sets it for previous, leaving the other options alone.
    // The old value is put back after the search and SaveSettings is not called, so the settings
    // do not see the change.
    session_.Options = next ? uint8_t(options & ~foBackward) : uint8_t(options | foBackward);
    session_.Browsing = true;
    session_.FindNext(doc);
    session_.Browsing = false;
    session_.Options = options;
    // Each browse step ends the document's run of searches, so the next step does not continue
    // from this one's starting point.
    ResetFindStartPosition(doc);
    UpdateScopeLabel();
}

// Asks the user during a search. Any answer but Yes, closing the box included, counts as no.
bool TFindReplaceForm::Confirm(const std::string& text, int messageId)
{
    // Must stay a named local: it releases Escape for as long as it lives, which has to cover the
    // whole time the box is open.
    const TMessageUp up(*this);
    return ShowOptionalMessageBox(text, TMessageKind::Confirm, messageId) == mrYes;
}

void TFindReplaceForm::Inform(const std::string& text)
{
    Trace("find and replace: " + text);
    const TMessageUp up(*this);
    ShowInfoBox(text);
}

// A message shown while a search runs (its count at the end, a question) gets Escape to close it.
TFindReplaceForm::TMessageUp::TMessageUp(TFindReplaceForm& form)
    : form_(form)
    , watching_(form.longWorkDepth_ > 0)
{
    if (watching_)
        form_.WatchEscape(false);
}

TFindReplaceForm::TMessageUp::~TMessageUp()
{
    // The depth is looked at again because the long work may have ended while the message was up;
    // Escape must not be taken back then.
    if (watching_ && form_.longWorkDepth_ > 0)
        form_.WatchEscape(true);
}

// The watch just raises stopRequested_, and the search learns of it at its next PollStop. The
// guarded pointer makes a late Escape do nothing once the window is gone.
void TFindReplaceForm::WatchEscape(bool on)
{
    // Escape is watched by the program's own key filter, in every window of the program, and only
    // while the search runs.
    if (on)
        WatchEscapeKey(main_, [form = QPointer<TFindReplaceForm>(this)] {
            if (form)
                form->stopRequested_ = true;
        });
    else
        WatchEscapeKey(main_, nullptr);
}

// Calls may nest, and only the outermost one starts the watch and clears an old stop request. An
// Escape pressed earlier in the same work is therefore not forgotten when an inner step begins.
void TFindReplaceForm::BeginLongWork()
{
    if (longWorkDepth_++ > 0)
        return;
    searching_ = true;
    stopRequested_ = false;
    WatchEscape(true);
}

void TFindReplaceForm::EndLongWork()
{
    // A surplus call at depth zero is ignored, so the counter cannot go negative. After two begins
    // the first end lowers the depth from 2 to 1 and returns, and the second one releases Escape.
    if (longWorkDepth_ == 0 || --longWorkDepth_ > 0)
        return;
    WatchEscape(false);
    searching_ = false;
}

// Has to be called regularly during a search: it lets Escape, repaints and other events through
// for up to 50 ms and then tells whether to stop. Clicks get through as well, hence the searching_
// checks in the handlers.
bool TFindReplaceForm::PollStop()
{
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    return stopRequested_;
}

void TFindReplaceForm::ShowProgress(const std::string& text, int percent)
{
    // arg() works on the suffix alone, so a "%1" inside the text is left as it is. At 40 percent
    // the suffix reads " 40%".
    progress_->setText(QString::fromStdString(text) + QStringLiteral(" %1%").arg(percent));
    progress_->show();
}

void TFindReplaceForm::HideProgress()
{
    progress_->hide();
}

// Answers -1 when no choice is on show, which includes a hidden window, 0 for the whole document
// and 1 for the selection.
int TFindReplaceForm::ScopeChoice()
{
    if (!selectionRadio_->isVisible())
        return -1;
    return wholeDocRadio_->isChecked() ? 0 : 1;
}

std::u16string TFindReplaceForm::ClipboardText()
{
    return U(QApplication::clipboard()->text());
}

// This and the three methods below hand the dialog a reference into the session's format, so a
// change takes effect there without being copied back.
void TFindReplaceForm::EditFont(bool replaceSide)
{
    TFindFormat& f = replaceSide ? session_.ReplaceFormat : session_.FindFormat;
    EditFindFont(this, f.Char, replaceSide);
}

void TFindReplaceForm::EditParagraph(bool replaceSide)
{
    TFindFormat& f = replaceSide ? session_.ReplaceFormat : session_.FindFormat;
    EditFindParagraph(this, f.Par);
}

void TFindReplaceForm::EditStyle(bool replaceSide)
{
    TFindFormat& f = replaceSide ? session_.ReplaceFormat : session_.FindFormat;
    EditFindStyle(this, ActiveDoc(), f.Style);
}

void TFindReplaceForm::EditLanguage(bool replaceSide)
{
    TFindFormat& f = replaceSide ? session_.ReplaceFormat : session_.FindFormat;
    // The language is a property of the character format, the same one that EditFont passes on.
    EditFindLanguage(this, f.Char[csLanguage]);
}

void TFindReplaceForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RequestBarRefresh();
}

void TFindReplaceForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    RequestBarRefresh();
}

// Saves the options and resets the search position of each open document, so that a search after
// reopening starts afresh.
void TFindReplaceForm::closeEvent(QCloseEvent* event)
{
    // Closing the window ends every document's run of searches.
    if (TCommandManager* commands = GetCommandManager())
        for (TDoc* doc : commands->Host().OpenDocs())
            ResetFindStartPosition(*doc);
    SaveSettings();
    QWidget::closeEvent(event);
    // The document goes on where the search left it.
    if (event->isAccepted() && isActiveWindow() && main_)
        main_->activateWindow();
}

// Installed on the whole application, so it sees the key presses of all windows. Returning true
// swallows a key, and false lets it go on its normal way.
bool TFindReplaceForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return HandleKey(watched, static_cast<const QKeyEvent&>(*event));
    return false;
}

// Gives Enter, Escape and the find hot keys their meaning in this window, and answers true when
// the key has been used up.
bool TFindReplaceForm::HandleKey(QObject* watched, const QKeyEvent& key)
{
    // Qt delivers a key press to the native window object before the widget. That object fails the
    // cast and is let through, so the key is handled once, at the widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys typed in this window itself: its menus and list drop-downs are windows of their own.
    if (!widget || widget->window() != this || !isActiveWindow())
        return false;
    // While a search runs, Escape is the program's key to stop it.
    if (searching_)
        return false;
    // The keypad flag is dropped so that Enter on the numeric keypad counts as an unmodified
    // Enter.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Enter presses the focused button, elsewhere the default one (Find Next), as in a dialog.
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isVisible())
            button->click();
        else
            FindNextClick();
        return true;
    }
    if (key.key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        close();
        return true;
    }
    // The hot keys of Find, Replace and Find Next work here as in the document: Ctrl+H turns to
    // the Replace page, F3 finds the next occurrence.
    THotKeyManager* hotKeys = GetHotKeyManager();
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(key);
    // Right Alt types characters on many keyboard layouts, so such strokes are left to the text
    // box.
    if (!hotKeys || !stroke || stroke->rightAlt)
        return false;
    const int id = hotKeys->FindCommand(MakeHotKey(stroke->shift, stroke->key));
    if (id == kFindCommand || id == kReplaceCommand) {
        // While the find panel stands in for this window, the keys go to it as from the document.
        if (TCommandManager* commands = GetCommandManager(); commands && FindPanelStandsIn(*commands))
            commands->Execute(id);
        else
            ShowPage(id == kFindCommand ? 0 : 1);
        return true;
    }
    if (id >= kFindNextCommand && id <= kReplaceAllCommand) {
        // The difference is used as the kind of action, so the command ids from Find Next to
        // Replace All must be consecutive and in step with the fa values that RunCommand compares.
        RunCommand(id - kFindNextCommand);
        return true;
    }
    return false;
}

// The radio buttons of the scope are enabled by activation, so both gaining and losing it have to
// refresh them.
bool TFindReplaceForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        UpdateScopeLabel();
    return QWidget::event(event);
}

namespace {

// How the commands reach the window: `form` makes it when it is not made yet (null once it is
// gone), `made` answers it only when it exists, `alive` whether it is still there to be had.
class TFindWindowRoad final : public IFindWindow {
public:
    TFindWindowRoad(std::function<TFindReplaceForm*()> form, std::function<TFindReplaceForm*()> made,
        std::function<bool()> alive)
        : form_(std::move(form))
        , made_(std::move(made))
        , alive_(std::move(alive))
    {
    }
    bool Available() override { return alive_(); }
    // Goes through form_, which may create the window. Calls that just keep an existing window up
    // to date go through made_ instead.
    void ShowPage(int page) override
    {
        if (TFindReplaceForm* window = form_())
            window->ShowPage(page);
    }
    void RunWindowCommand(int index) override
    {
        if (TFindReplaceForm* window = form_())
            window->RunCommand(index);
    }
    void BrowseFind(TDoc& doc, bool next) override
    {
        if (TFindReplaceForm* window = form_())
            window->BrowseFind(doc, next);
    }
    // A window that does not exist yet needs no clearing, as it reads the histories when it is
    // made.
    void HistoryCleared() override
    {
        if (TFindReplaceForm* window = made_()) {
            window->FindBox()->clear();
            window->ReplaceBox()->clear();
        }
    }
    void OptionsChanged() override
    {
        if (TFindReplaceForm* window = made_())
            window->ShowSessionState();
    }
    // A window made by this very call is on its first tab, so the Find page opens.
    void ShowLastPage() override
    {
        if (TFindReplaceForm* window = form_())
            window->ShowPage(window->CurrentPage());
    }
    // Replaces the window by the board's panel. The session's text must be final before StandIn,
    // which takes it from there.
    void ShowPanel(int page) override
    {
        // The panel searches the session's text: the selection is taken as the window would take it.
        TFindSession& session = FindSession();
        // What was typed in a window on show goes over to the panel with it.
        if (TFindReplaceForm* window = made_(); window && window->isVisible()) {
            // The typed text is taken over first and a usable selection in the document then
            // overrides it, just as ShowPage does in the window.
            session.FindText = window->FindBox()->currentText().toStdU16String();
            window->hide();
        }
        TCommandManager* commands = GetCommandManager();
        if (TDoc* doc = commands ? commands->GetTargetDoc() : nullptr)
            if (const std::u16string text = SelectionAsSearchText(*doc, (session.Options & foWildcards) != 0);
                !text.empty())
                session.FindText = text;
        ShowControlBoardPanel(bpFind);
        // Page 1 asks for the replacement box. The cast gives null when the board has no such
        // panel, and nothing more happens then.
        if (auto* panel = qobject_cast<TFindPanel*>(BoardPanel(bpFind)))
            panel->StandIn(page == 1);
    }
    // Opens the dialog over whichever window of the program is active, possibly none, and then
    // shows an existing find window the session's state.
    void SavedSearchDialog(TSavedSearchDialog which) override
    {
        QWidget* parent = QApplication::activeWindow();
        switch (which) {
        case TSavedSearchDialog::SaveCurrent:
            SaveSearchAs(parent);
            break;
        case TSavedSearchDialog::EditSaved:
            EditSavedSearches(parent, false);
            break;
        case TSavedSearchDialog::EditBatches:
            EditBatches(parent);
            break;
        }
        OptionsChanged();
    }
    // The full qualification of the call is needed because this method hides the free function of
    // the same name.
    void RunBatch(size_t index) override
    {
        ::vel::RunBatch(QApplication::activeWindow(), index);
        OptionsChanged();
    }

private:
    std::function<TFindReplaceForm*()> form_;
    std::function<TFindReplaceForm*()> made_;
    std::function<bool()> alive_;
};

// Hands the commands over to a new road. Without a command manager nothing is registered and the
// road is destroyed on return.
void RegisterFindCommands(std::unique_ptr<TFindWindowRoad> road)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The latest window's road serves the commands; the one before it goes with its handlers.
    static std::unique_ptr<TFindWindowRoad> current;
    // The handlers get a reference to the road, so the new ones are registered before the
    // assignment below destroys the old road. The static pointer keeps the current one alive after
    // this function returns.
    RegisterFindHandlers(*commands, *road);
    current = std::move(road);
}

} // namespace

// Makes the window at once. The caller owns it although it is also a child of the main window, so
// the returned pointer must be released before the main window deletes its children.
std::unique_ptr<TFindReplaceForm> CreateFindReplaceForm(QMainWindow& mainWindow)
{
    auto form = std::make_unique<TFindReplaceForm>(mainWindow);
    QPointer<TFindReplaceForm> window(form.get());
    const auto get = [window] { return window.data(); };
    // The window exists from the start, so making it and asking for it are the same function here.
    // Once it is destroyed, the guarded pointer turns null and the commands do nothing.
    RegisterFindCommands(std::make_unique<TFindWindowRoad>(get, get, [window] { return !window.isNull(); }));
    return form;
}

// Keeps just a reference to the main window, which has to outlive this holder as long as MakeForm
// may be called.
TFindReplaceWindow::TFindReplaceWindow(QMainWindow& mainWindow)
    : mainWindow_(mainWindow)
{
}

TFindReplaceWindow::~TFindReplaceWindow() = default;

// Builds the window on the first demand and returns the same one afterwards. Settings are
// therefore read at first use and not when the program starts.
TFindReplaceForm& TFindReplaceWindow::MakeForm()
{
    if (!form_) {
        form_ = std::make_unique<TFindReplaceForm>(mainWindow_);
        Trace("find and replace window made");
    }
    return *form_;
}

// Registers the commands without making the window. Here the road's functions differ: the first
// calls MakeForm, the second returns null until the window has been made. Availability depends on
// the holder, so the commands work before the first use.
std::unique_ptr<TFindReplaceWindow> CreateFindReplaceWindow(QMainWindow& mainWindow)
{
    auto holder = std::make_unique<TFindReplaceWindow>(mainWindow);
    QPointer<TFindReplaceWindow> window(holder.get());
    RegisterFindCommands(
        std::make_unique<TFindWindowRoad>([window] { return window ? &window->MakeForm() : nullptr; },
            [window] { return window ? window->Form() : nullptr; }, [window] { return !window.isNull(); }));
    return holder;
}

} // namespace vel
