/*
 * Lets the user see, record and change hot keys: a box that records strokes, a dialog that edits
 * the keys of commands, fonts and colours, a list of assigned keys, a picker of unused ones and an
 * editor for a single key. The dialogs keep no edited copy: assigning, removing and restoring act
 * on the hot-key manager at once, and the lists are then read back from it. A key that has an
 * owner is first freed through a question. The functions at the end run the dialogs modally, where
 * a modal result of 1 means accepted.
 */
#include "ui/commands/hotkeys/HotKeyForms.h"

#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/hotkeys/QtKeyMap.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

constexpr uint32_t kHotKeysHelpTopic = 21900;

QString HotKeyFormsQ(const std::string& text)
{
    return QString::fromStdString(text);
}

// Puts the arguments in place of the "%s" marks from left to right. The search resumes behind the
// inserted text, so a "%s" inside an argument stays as it is. Surplus arguments are dropped and
// surplus marks remain.
std::string Format(std::string text, std::initializer_list<std::string_view> args)
{
    size_t at = 0;
    for (const std::string_view arg : args) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, arg);
        at += arg.size();
    }
    return text;
}

// A colour of the program (0x00BBGGRR) as Qt's.
QColor ToQColor(int32_t color)
{
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0. The top byte is
    // ignored.
    const uint32_t c = uint32_t(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// With `none` the square is white whatever the colour is.
QIcon ColorSquare(int32_t color, bool none)
{
    QPixmap square(14, 14);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setPen(Qt::black);
    painter.setBrush(none ? QBrush(Qt::white) : QBrush(ToQColor(color)));
    // A one-pixel outline reaches one pixel beyond the given size, so 13 fills the 14-pixel
    // square.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(square);
}

// An empty set still yields one row, "(None)". Callers therefore test the vector, not the row
// count, before they treat a row as an index into the keys.
void FillKeyList(QListWidget& list, const std::vector<THotKey>& keys)
{
    list.clear();
    for (const THotKey key : keys)
        list.addItem(HotKeyFormsQ(HotKeyToText(key)));
    if (keys.empty())
        list.addItem(QStringLiteral("(None)"));
}

// Asks whether the key may be taken from its present owner, and takes it on Yes. True when the key
// is free now.
bool FreeKeyFor(THotKeyManager& manager, THotKey key, const std::string& newName)
{
    // The change happens here, before the caller assigns anything: after Yes the former owner has
    // already lost the key. On any other answer nothing is changed and the caller must give up.
    const THotKeyOwner owner = FindHotKeyOwner(manager, key);
    if (owner.kind == THotKeyOwner::None)
        return true;
    if (ShowMessageBox(ReassignQuestion(key, owner.name, newName), TMessageKind::Confirm, mbYesNo) != mrYes)
        return false;
    TakeHotKey(manager, owner, key);
    return true;
}

} // namespace

// --- THotKeyBox ---

THotKeyBox::THotKeyBox(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Drops a half-typed chord in any case, hence the repaint even when the key is the same. Changed
// is emitted only for a different key.
void THotKeyBox::SetHotKey(THotKey key)
{
    prefix_ = 0;
    if (key_ == key) {
        update();
        return;
    }
    key_ = key;
    update();
    Q_EMIT Changed();
}

QSize THotKeyBox::sizeHint() const
{
    // The 12 extra pixels cover the 5 that paintEvent leaves free on either side of the text.
    return { fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+Shift+Alt+Page Down, W")) + 12,
        fontMetrics().height() + 10 };
}

bool THotKeyBox::event(QEvent* event)
{
    // Every stroke is the box's to record: the dialog's access keys and shortcuts do not see it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not tested, so Shift+Tab counts as plain too and moves the focus back.
        const bool plainTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Accepting the override makes Qt deliver the stroke as a key press instead of running a
        // shortcut. Plain Tab and Escape are left out so that moving the focus and closing the
        // dialog keep working.
        if (!plainTab && key->key() != Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is a key the box records with Ctrl or Alt; alone it moves on.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void THotKeyBox::keyPressEvent(QKeyEvent* event)
{
    // Ignoring a bare Escape passes it up to the dialog. While a chord is pending it falls through
    // instead and becomes the second stroke.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && prefix_ == 0) {
        event->ignore();
        return;
    }
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(*event);
    // A modifier on its own records nothing and leaves a pending prefix alone, so Shift or Ctrl
    // may go down before the second stroke.
    if (!stroke || stroke->key == vkShift || stroke->key == vkControl || stroke->key == vkMenu) {
        event->accept();
        return;
    }
    event->accept();
    if (prefix_ != 0) {
        const THotKey prefix = prefix_;
        prefix_ = 0;
        // Zeroing key_ first makes SetHotKey see a change, so Changed is emitted even if the same
        // chord is typed again. Only the key of the second stroke is used; its modifiers are
        // dropped.
        key_ = 0;
        SetHotKey(WithSecondStroke(prefix, stroke->key));
        return;
    }
    // Backspace alone clears the box, so it cannot be recorded as a hot key by itself. As the
    // second stroke of a chord it has already been handled above.
    if (stroke->shift == 0 && stroke->key == vkBack) {
        SetHotKey(0);
        return;
    }
    const THotKey key = MakeHotKey(stroke->shift, stroke->key);
    // Until the second stroke comes, key_ keeps its former value and no Changed is emitted. With
    // chords off, the same stroke is recorded as an ordinary key.
    if (chords_ && THotKeyManager::IsChordPrefix(key)) {
        // The first stroke of a chord: the second completes it.
        prefix_ = key;
        update();
        return;
    }
    SetHotKey(key);
}

void THotKeyBox::focusOutEvent(QFocusEvent* event)
{
    // A chord left half typed is forgotten and the box shows key_ again.
    prefix_ = 0;
    update();
    QWidget::focusOutEvent(event);
}

void THotKeyBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    QString text;
    // A pending prefix hides the stored key, and the trailing comma shows that a second stroke is
    // awaited.
    if (prefix_ != 0)
        text = HotKeyFormsQ(HotKeyToText(prefix_)) + QStringLiteral(", ");
    else
        text = key_ != 0 ? HotKeyFormsQ(HotKeyToText(key_)) : QStringLiteral("None");
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect().adjusted(5, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// --- THotKeysForm ---

THotKeysForm::THotKeysForm(THotKeyManager& manager, QWidget* parent)
    : TStdDlgForm(parent)
    , manager_(manager)
    , categories_(HotKeyCategories())
{
    setWindowTitle(QStringLiteral("Hot Keys"));
    SetHelpTopic(kHotKeysHelpTopic);

    auto* grid = new QGridLayout;
    catList_ = new QListWidget(this);
    cmdList_ = new QListWidget(this);
    cmdList_->setIconSize(QSize(16, 16));
    cmdList_->setMouseTracking(true);
    assignedList_ = new QListWidget(this);
    originalList_ = new QListWidget(this);
    // Shown for comparison only, so it takes no selection.
    originalList_->setEnabled(false);
    removeBtn_ = new QPushButton(QStringLiteral("Remove"), this);
    keyBox_ = new THotKeyBox(this);
    auto* chooseBtn = new QPushButton(QStringLiteral("..."), this);
    chooseBtn->setToolTip(QStringLiteral("Choose from the list of unused hot keys"));
    chooseBtn->setFixedWidth(28);
    assignBtn_ = new QPushButton(QStringLiteral("Assign"), this);
    restoreBtn_ = new QPushButton(QStringLiteral("Restore Original Hot Keys"), this);
    auto* restoreAllBtn = new QPushButton(QStringLiteral("Restore A&ll..."), this);
    auto* showAllBtn = new QPushButton(QStringLiteral("Show All Assigned Hot Keys..."), this);
    // Push buttons in a Qt dialog are auto-default, so without this Enter could click one of them
    // instead of the dialog's own button.
    for (QPushButton* b : { removeBtn_, chooseBtn, assignBtn_, restoreBtn_, restoreAllBtn, showAllBtn })
        b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    auto* catLabel = new QLabel(QStringLiteral("&Categories:"), this);
    catLabel->setBuddy(catList_);
    left->addWidget(catLabel);
    left->addWidget(catList_);
    auto* middle = new QVBoxLayout;
    auto* cmdLabel = new QLabel(QStringLiteral("C&ommands:"), this);
    cmdLabel->setBuddy(cmdList_);
    middle->addWidget(cmdLabel);
    middle->addWidget(cmdList_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Assigned hot keys:"), this));
    right->addWidget(assignedList_);
    right->addWidget(removeBtn_);
    auto* keyLabel = new QLabel(QStringLiteral("&New hot key:"), this);
    keyLabel->setBuddy(keyBox_);
    right->addWidget(keyLabel);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(keyBox_, 1);
    keyRow->addWidget(chooseBtn);
    right->addLayout(keyRow);
    right->addWidget(assignBtn_);
    right->addWidget(new QLabel(QStringLiteral("Original hot keys:"), this));
    right->addWidget(originalList_);
    right->addWidget(restoreBtn_);
    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(right, 0, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(restoreAllBtn);
    bottom->addWidget(showAllBtn);
    bottom->addStretch(1);
    grid->addLayout(bottom, 1, 0, 1, 3);
    // The bottom margin keeps the lists clear of the dialog's standard buttons, which are not part
    // of this grid.
    grid->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());
    setLayout(grid);
    resize(760, 520);

    for (size_t i = 0; i < categories_.size(); ++i) {
        auto* item = new QListWidgetItem(HotKeyFormsQ(categories_[i].name), catList_);
        // The row carries its group number, so lookups do not depend on the order of the
        // categories.
        item->setData(Qt::UserRole, categories_[i].group);
        if (categories_[i].group == kAllCommandsCategory) {
            // All Commands stands apart from the groups above it.
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }

    connect(catList_, &QListWidget::currentRowChanged, this, [this](int) { FillCommands(); });
    connect(cmdList_, &QListWidget::currentRowChanged, this, [this](int) { ShowKeys(); });
    connect(assignedList_, &QListWidget::currentRowChanged, this, [this](int) { UpdateAssignButton(); });
    connect(keyBox_, &THotKeyBox::Changed, this, [this] { UpdateAssignButton(); });
    connect(assignBtn_, &QPushButton::clicked, this, [this] { Assign(); });
    connect(removeBtn_, &QPushButton::clicked, this, [this] { Remove(); });
    connect(restoreBtn_, &QPushButton::clicked, this, [this] { RestoreOriginal(); });
    connect(restoreAllBtn, &QPushButton::clicked, this, [this] { RestoreAll(); });
    connect(showAllBtn, &QPushButton::clicked, this, [this] { ShowAssignedHotKeys(this); });
    // Chords are offered as well. SetHotKey emits Changed for a new key, and that brings the
    // Assign button up to date.
    connect(chooseBtn, &QPushButton::clicked, this, [this] {
        THotKey key = 0;
        if (ChooseFreeHotKey(this, key, true))
            keyBox_->SetHotKey(key);
    });
    // Must come after the connections: the row changes from -1 to 0, and that signal fills the
    // commands and their keys for the first time.
    catList_->setCurrentRow(0);
}

// Changing the row runs FillCommands before setCurrentRow returns, so items_ already holds the new
// category when this returns true. An unknown category leaves the selection as it was.
bool THotKeysForm::SelectCategory(int category)
{
    for (int i = 0; i < catList_->count(); ++i) {
        if (catList_->item(i)->data(Qt::UserRole).toInt() == category) {
            catList_->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

// Searches only the category on show; select the category first if the command may be in another
// one. The index in items_ is also the row in the list.
bool THotKeysForm::SelectCommand(int id)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].command == id) {
            cmdList_->setCurrentRow(int(i));
            return true;
        }
    }
    return false;
}

// Finds entries that are not commands, such as fonts, by their value. Commands are skipped even if
// their value matches.
bool THotKeysForm::SelectValue(const std::string& value)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].IsCommand() && items_[i].value == value) {
            cmdList_->setCurrentRow(int(i));
            return true;
        }
    }
    return false;
}

// The pointer leads into items_ and becomes invalid when FillCommands replaces them. Null when no
// row is current, as in an empty category.
const THotKeyItem* THotKeysForm::Selected() const
{
    const int row = cmdList_->currentRow();
    return row >= 0 && size_t(row) < items_.size() ? &items_[size_t(row)] : nullptr;
}

void THotKeysForm::FillCommands()
{
    const int row = catList_->currentRow();
    const int category = row >= 0 ? catList_->item(row)->data(Qt::UserRole).toInt() : 0;
    items_ = CategoryItems(category);
    // Held until the function returns: clearing and refilling would otherwise run ShowKeys while
    // rows and items_ do not match. As selecting the first row is silent too, ShowKeys is called
    // explicitly at the end.
    const QSignalBlocker block(cmdList_);
    cmdList_->clear();
    TToolbarManager* toolbars = GetToolbarManager();
    for (const THotKeyItem& entry : items_) {
        auto* item = new QListWidgetItem(HotKeyFormsQ(entry.name), cmdList_);
        item->setToolTip(HotKeyFormsQ(entry.name));
        if (entry.IsCommand()) {
            const QPixmap image = toolbars ? toolbars->Image(entry.command, 16) : QPixmap();
            if (!image.isNull())
                item->setIcon(QIcon(image));
        } else if (entry.list == clFont) {
            QFont font(HotKeyFormsQ(entry.value), 10);
            item->setFont(font);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (entry.list == clFontColor || entry.list == clHighlight) {
            // 0xFF000000 is passed on as "none" and drawn white. ToQColor would drop its top byte
            // and paint it black.
            item->setIcon(ColorSquare(entry.color, entry.color == int32_t(0xFF000000u)));
        }
    }
    cmdList_->setEnabled(!items_.empty());
    if (!items_.empty())
        cmdList_->setCurrentRow(0);
    ShowKeys();
}

// Reads the selected entry's keys afresh from the manager, so it has to run after each change made
// there. It also empties the key box, which discards a typed key that was not assigned.
void THotKeysForm::ShowKeys()
{
    const THotKeyItem* item = Selected();
    const std::vector<THotKey> current = item ? ItemHotKeys(manager_, *item) : std::vector<THotKey> {};
    const std::vector<THotKey> defaults = item ? ItemDefaultKeys(manager_, *item) : std::vector<THotKey> {};
    {
        // Selecting the first key would otherwise update the Assign button while the box still
        // holds the old key.
        const QSignalBlocker block(assignedList_);
        FillKeyList(*assignedList_, current);
        if (!current.empty())
            assignedList_->setCurrentRow(0);
    }
    // Entries that are not commands get an empty list here, without even the "(None)" row.
    if (item && item->IsCommand())
        FillKeyList(*originalList_, defaults);
    else
        originalList_->clear();
    removeBtn_->setEnabled(!current.empty());
    // The vectors are compared element by element, so the same keys in another order also count as
    // changed.
    restoreBtn_->setEnabled(item && current != defaults);
    keyBox_->SetHotKey(0);
    // Needed because clearing a box that was already empty emits no Changed, though the selected
    // entry may be a different one.
    UpdateAssignButton();
}

// The button is enabled for a key the entry does not have yet, even if something else owns it;
// Assign settles that by asking. Its state also tells DlgButtonClick that a typed key is still
// waiting.
void THotKeysForm::UpdateAssignButton()
{
    const THotKeyItem* item = Selected();
    const THotKey key = keyBox_->HotKey();
    bool enable = item && key != 0;
    if (enable) {
        const std::vector<THotKey> current = ItemHotKeys(manager_, *item);
        enable = std::find(current.begin(), current.end(), key) == current.end();
    }
    assignBtn_->setEnabled(enable);
}

void THotKeysForm::Assign()
{
    const THotKeyItem* item = Selected();
    const THotKey key = keyBox_->HotKey();
    if (!item || key == 0 || !assignBtn_->isEnabled())
        return;
    // A copy, so the entry stays valid while the message boxes run, whatever happens to items_
    // meanwhile.
    const THotKeyItem chosen = *item;
    // Checked before the owner is asked about, so no other command loses its key to an assignment
    // that is then refused.
    if (const TAssignRefusal refusal = AssignRefusal(chosen, key); refusal != TAssignRefusal::None) {
        ShowInfoBox(AssignRefusalText(refusal, chosen, key));
        return;
    }
    if (!FreeKeyFor(manager_, key, HotKeyItemCaption(chosen)))
        return;
    AssignHotKey(manager_, chosen, key);
    ShowKeys();
}

void THotKeysForm::Remove()
{
    const THotKeyItem* item = Selected();
    if (!item)
        return;
    const std::vector<THotKey> current = ItemHotKeys(manager_, *item);
    if (current.empty())
        return;
    // With no current row, -1 becomes 0 and the first key goes; with three keys a row of 5 would
    // become 2. The empty case has to return earlier, since the upper bound would then lie below
    // the lower.
    const int row = std::clamp(assignedList_->currentRow(), 0, int(current.size()) - 1);
    RemoveItemHotKey(manager_, *item, current[size_t(row)]);
    ShowKeys();
}

void THotKeysForm::RestoreOriginal()
{
    if (const THotKeyItem* item = Selected()) {
        RestoreOriginalHotKeys(manager_, *item);
        ShowKeys();
    }
}

void THotKeysForm::RestoreAll()
{
    // Unlike RestoreOriginal this is not limited to the selected entry, so it asks first.
    if (!AskYesNo("Do you want to restore the original hot keys of Velmoria?"))
        return;
    RestoreAllHotKeys(manager_);
    ShowKeys();
}

void THotKeysForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first because it sets the modal result examined next. Only accepting
    // with a typed but unassigned key raises the question; other results close without it.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || !assignBtn_->isEnabled())
        return;
    const THotKeyItem* item = Selected();
    // The arguments are temporary strings that the views merely refer to. They last until this
    // full expression ends, so the list must not be stored and formatted later.
    const std::string question
        = Format("Are you sure that you want to close this dialog without assigning the "
                 "\"%s\" hot key to the \"%s\" command?",
            { HotKeyToText(keyBox_->HotKey()), item ? HotKeyItemCaption(*item) : std::string() });
    // Result 0 withdraws the acceptance and keeps the dialog open with the typed key still in the
    // box.
    if (!AskYesNo(question))
        SetModalResult(0);
}

// --- TAssignedHotKeysForm ---

TAssignedHotKeysForm::TAssignedHotKeysForm(THotKeyManager& manager, QWidget* parent)
    : TFormEx(parent)
    , rows_(AssignedHotKeys(manager))
{
    setWindowTitle(QStringLiteral("Assigned Hot Keys"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({ QStringLiteral("Hot keys:"), QStringLiteral("Commands:") });
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The rows were read once at construction and are kept, so the copied text comes from the same
    // data as the list.
    for (const TAssignedHotKey& row : rows_) {
        auto* item = new QTreeWidgetItem(list_, { HotKeyFormsQ(row.keyText), HotKeyFormsQ(row.name) });
        // Bold marks the keys the user assigned.
        if (row.userAssigned) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setFont(1, bold);
        }
    }
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("&Copy To Clipboard"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    connect(close, &QPushButton::clicked, this, [this] {
        // The result has to be set before CloseIfResultSet looks at it.
        SetModalResult(2);
        CloseIfResultSet();
    });
    resize(528, 362);
}

// False when there is no command manager, whose host does the copying, or when the host reports
// failure.
bool TAssignedHotKeysForm::CopyToClipboard()
{
    TCommandManager* commands = GetCommandManager();
    return commands && commands->Host().CopyText(AssignedHotKeysText(rows_));
}

// --- TChooseHotKeyForm ---

TChooseHotKeyForm::TChooseHotKeyForm(THotKeyManager& manager, bool withChords, QWidget* parent)
    : TStdDlgForm(parent)
    , keys_(FreeHotKeys(manager, withChords))
{
    setWindowTitle(QStringLiteral("Choose Hot Key"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());
    list_ = new QListWidget(this);
    // Rows are added in the order of keys_, which Chosen relies on to turn a row back into a key.
    for (const THotKey key : keys_)
        list_->addItem(HotKeyFormsQ(HotKeyToText(key)));
    if (!keys_.empty())
        list_->setCurrentRow(0);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(list_); });
    resize(300, 400);
}

// Gives 0 if no row is current, for instance when no hot key is free. ChooseFreeHotKey treats that
// like a cancelled dialog.
THotKey TChooseHotKeyForm::Chosen() const
{
    const int row = list_->currentRow();
    return row >= 0 && size_t(row) < keys_.size() ? keys_[size_t(row)] : 0;
}

// --- THotKeyForm ---

THotKeyForm::THotKeyForm(
    THotKeyManager& manager, THotKey key, std::string ownerName, bool withChords, QWidget* parent)
    : TStdDlgForm(parent)
    , manager_(manager)
    , original_(key)
    , ownerName_(std::move(ownerName))
    , chords_(withChords)
{
    setWindowTitle(QStringLiteral("Hot Key"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());
    keyBox_ = new THotKeyBox(this);
    // Applies to typing only; the picker gets the same setting through chords_, so both ways offer
    // the same kinds of keys.
    keyBox_->SetChordsAllowed(withChords);
    keyBox_->SetHotKey(key);
    auto* label = new QLabel(QStringLiteral("&Hot key:"), this);
    label->setBuddy(keyBox_);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    choose->setFixedWidth(28);
    choose->setAutoDefault(false);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setAutoDefault(false);
    layout->addWidget(label, 0, 0, 1, 3);
    layout->addWidget(keyBox_, 1, 0);
    layout->addWidget(choose, 1, 1);
    layout->addWidget(clear, 1, 2);
    auto* help = new QLabel(
        QStringLiteral("Click the \"Hot key\" box above, and press\nthe required hot key on your "
                       "keyboard.\nOr click the three dots button in this dialog,\nto choose "
                       "from the list of unused hot keys."),
        this);
    layout->addWidget(help, 2, 0, 1, 3);
    connect(clear, &QPushButton::clicked, this, [this] { keyBox_->SetHotKey(0); });
    connect(choose, &QPushButton::clicked, this, [this] {
        THotKey chosen = 0;
        if (ChooseFreeHotKey(this, chosen, chords_))
            keyBox_->SetHotKey(chosen);
    });
}

void THotKeyForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    const THotKey key = keyBox_->HotKey();
    // The original key and an empty box pass unchecked, so the form can be accepted with 0,
    // meaning no hot key.
    if (ModalResult() != 1 || key == original_ || key == 0)
        return;
    // A lone chord prefix can get this far when chords are off, because the box then records it at
    // once. Clearing the result keeps the form open for another try.
    if (IsReservedHotKey(key) || THotKeyManager::IsChordPrefix(key)) {
        ShowInfoBox(AssignRefusalText(TAssignRefusal::Reserved, {}, key));
        SetModalResult(0);
        return;
    }
    // Yes takes the key from its owner right away, but nothing here gives it to the new one; that
    // is left to the caller of EditHotKey.
    if (!FreeKeyFor(manager_, key, ownerName_))
        SetModalResult(0);
}

// --- Entry points ---

bool ShowHotKeysDialog(THotKeyManager& keys, QWidget* parent)
{
    THotKeysForm form(keys, parent);
    return form.exec() == 1;
}

void ShowAssignedHotKeys(QWidget* parent)
{
    if (THotKeyManager* manager = GetHotKeyManager()) {
        TAssignedHotKeysForm form(*manager, parent);
        form.exec();
    }
}

// `key` is written only when true is returned; after a cancel, an empty choice or a missing
// manager it keeps its value.
bool ChooseFreeHotKey(QWidget* parent, THotKey& key, bool withChords)
{
    THotKeyManager* manager = GetHotKeyManager();
    if (!manager)
        return false;
    TChooseHotKeyForm form(*manager, withChords, parent);
    if (form.exec() != 1 || form.Chosen() == 0)
        return false;
    key = form.Chosen();
    return true;
}

// `key` goes in as the starting value and is replaced only on acceptance, so a caller can pass its
// stored key directly.
bool EditHotKey(QWidget* parent, THotKey& key, const std::string& ownerName, bool withChords)
{
    THotKeyManager* manager = GetHotKeyManager();
    if (!manager)
        return false;
    THotKeyForm form(*manager, key, ownerName, withChords, parent);
    if (form.exec() != 1)
        return false;
    key = form.Result();
    return true;
}

} // namespace vel
