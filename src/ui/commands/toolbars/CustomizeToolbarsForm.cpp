/*
 * Shows one non-modal dialog that edits the live toolbar settings. A user's change reaches
 * ControlChange, which writes it to the active settings record or the view options and has the
 * manager apply it. Refresh then loads the controls again, works out which toolbar is being
 * customised and rebuilds the palette of commands on offer. The refreshing_ flag keeps that reload
 * from being taken for new input. The constructor copies the old state before it turns customising
 * on, and Closed must run once to turn it off, either keeping the changes or putting the copies
 * back.
 */
#include "ui/commands/toolbars/CustomizeToolbarsForm.h"

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarEditing.h"
#include "commands/toolbars/ToolbarMetrics.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "shell/ShellManagers.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

constexpr uint32_t kCustomizeHelpTopic = 38000;
// Becomes null by itself when the form is destroyed. Closed also clears it earlier, so a form that
// has finished but still awaits deletion is not handed out again.
QPointer<TCustomizeToolbarsForm> gForm;

TViewOptions& View()
{
    return GetConfigMan().View();
}

// Only the value 1 selects the classic style; any other value counts as tool bands.
bool ClassicStyle()
{
    return View().toolbars[1] == 1;
}

// Both values matter: {1, 0} is embedded, while {1, 2} is shown elsewhere and {0, 0} is hidden.
bool DocBarEmbedded()
{
    return View().docBar[0] != 0 && View().docBar[1] == 0;
}

} // namespace

// The copies are taken in the initialiser list, before any control or callback can alter the
// settings. The band record comes first and the classic one second, the order in which Closed
// indexes saved_ with tkToolBands and tkClassic.
TCustomizeToolbarsForm::TCustomizeToolbarsForm(TToolbarManager& manager, QWidget* parent)
    : TStdDlgForm(parent)
    , manager_(manager)
    , saved_ { manager.BandSettings(), manager.ClassicSettings() }
    , savedStyle_(View().toolbars[1])
    , savedDocBarShown_(View().docBar[0])
    , savedDocBarPlace_(View().docBar[1])
{
    setWindowTitle(QStringLiteral("Customize Toolbars"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    // The form deletes itself after closing, so callers must not hold on to a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpTopic(kCustomizeHelpTopic);

    bandBtn_ = new QRadioButton(QStringLiteral("Tool b&ands"), this);
    classicBtn_ = new QRadioButton(QStringLiteral("C&lassic toolbars"), this);
    enabledList_ = new QListWidget(this);
    contextChk_ = new QCheckBox(QStringLiteral("customize conte&xt toolbars"), this);
    sizeCombo_ = new QComboBox(this);
    sizeCombo_->addItems({ QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large") });
    rowEdit_ = new QSpinBox(this);
    // This range, like the slider's 0 to 4, keeps the uint8_t casts in ControlChange free of loss.
    rowEdit_->setRange(1, 5);
    rowLabel_ = new QLabel(QStringLiteral("Command &rows:"), this);
    rowLabel_->setBuddy(rowEdit_);
    brightness_ = new QSlider(Qt::Horizontal, this);
    brightness_->setRange(0, 4);
    brightness_->setPageStep(1);
    moreBtn_ = new QPushButton(QStringLiteral("More Options"), this);
    // Dialog buttons are auto-default in Qt; without this, Enter could press this button.
    moreBtn_->setAutoDefault(false);
    infoLabels_[0] = new QLabel(QStringLiteral("To resize the toolbar, grab & drag its red border."), this);
    infoLabels_[1] = new QLabel(QStringLiteral("Use drag & drop to reorder icons on the toolbar."), this);
    infoLabels_[2]
        = new QLabel(QStringLiteral("Drag icon off the toolbar to remove command from the toolbar."), this);
    infoLabels_[3] = new QLabel(
        QStringLiteral("Use the list of available commands to grab and drag icons onto the toolbar."), this);
    for (QLabel* label : infoLabels_)
        label->setWordWrap(true);
    catLabel_ = new QLabel(QStringLiteral("Command &category:"), this);
    catCombo_ = new QComboBox(this);
    catLabel_->setBuddy(catCombo_);
    // The category id travels as item data, so BuildPalette reads the id and does not depend on
    // the position in the combo box.
    for (const int category : CustomToolbarCategories())
        catCombo_->addItem(QString::fromStdString(ToolbarOneLineName(category)), category);
    cmdLabel_ = new QLabel(QStringLiteral("Available commands:"), this);
    paletteArea_ = new QScrollArea(this);
    // The palette keeps the size BuildPalette gives it and is scrolled, rather than being
    // stretched to the viewport.
    paletteArea_->setWidgetResizable(false);
    // The scaled 402 is the same width at which BuildPalette wraps the buttons, so the two must
    // change together.
    paletteArea_->setMinimumSize(ScaleToolbar(402) + 20, ScaleToolbar(223));
    defBtn_ = new QPushButton(QStringLiteral("Restore &Default"), this);
    defBtn_->setAutoDefault(false);

    // The options menu: its items change the settings, they run no command.
    optionsMenu_ = new QMenu(this);
    const std::pair<int, const char*> options[] = { { cmCustomizeFirst, "&Compact button spacing" },
        { cmToolbarsToolbarNames, "Toolbar &names" }, { cmCustomizeLast, "Show &previews" }, { 0, nullptr },
        { cmToolbarsBriefTooltips, "&Brief tooltips" }, { cmToolbarsAdvancedTooltips, "&Advanced tooltips" },
        { cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay,
            "Brief tooltips, then advanced tooltips after &delay" } };
    // A null text marks a separator. Its action carries no id, which Refresh reads as 0 and skips.
    for (const auto& [id, text] : options) {
        if (!text) {
            optionsMenu_->addSeparator();
            continue;
        }
        QAction* action = optionsMenu_->addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        action->setData(id);
        // The triggered signal comes from user activation and not from setChecked, so Refresh can
        // update the marks without running an option.
        connect(action, &QAction::triggered, this, [this, id = id] { OptionChange(id); });
    }

    auto* left = new QVBoxLayout;
    left->addWidget(bandBtn_);
    left->addWidget(classicBtn_);
    auto* enabledLabel = new QLabel(QStringLiteral("&Enabled toolbars:"), this);
    enabledLabel->setBuddy(enabledList_);
    left->addWidget(enabledLabel);
    left->addWidget(enabledList_, 1);
    left->addWidget(contextChk_);
    auto* group = new QGroupBox(QStringLiteral("Options"), this);
    auto* form = new QGridLayout(group);
    auto* sizeLabel = new QLabel(QStringLiteral("Button &size:"), group);
    sizeLabel->setBuddy(sizeCombo_);
    auto* brightLabel = new QLabel(QStringLiteral("Icon &brightness:"), group);
    brightLabel->setBuddy(brightness_);
    form->addWidget(sizeLabel, 0, 0);
    form->addWidget(sizeCombo_, 0, 1);
    form->addWidget(rowLabel_, 1, 0);
    form->addWidget(rowEdit_, 1, 1);
    form->addWidget(brightLabel, 2, 0);
    form->addWidget(brightness_, 2, 1);
    form->addWidget(moreBtn_, 3, 0, 1, 2);
    left->addWidget(group);
    auto* right = new QVBoxLayout;
    for (QLabel* label : infoLabels_)
        right->addWidget(label);
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(catLabel_);
    catRow->addWidget(catCombo_, 1);
    right->addLayout(catRow);
    right->addWidget(cmdLabel_);
    right->addWidget(paletteArea_, 1);
    auto* defRow = new QHBoxLayout;
    defRow->addWidget(defBtn_);
    defRow->addStretch(1);
    right->addLayout(defRow);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    // The bottom margin keeps the layout clear of the strip the dialog buttons occupy.
    top->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());

    // The clicked and activated signals report user actions only. The list, spin box and slider
    // signals below also fire on changes made by code, which is why refreshing_ and the signal
    // blockers are needed.
    connect(bandBtn_, &QRadioButton::clicked, this, [this] { ControlChange(bandBtn_); });
    connect(classicBtn_, &QRadioButton::clicked, this, [this] { ControlChange(classicBtn_); });
    // Checking a box and moving the selection share one handler, which finds out by comparison
    // whether any check mark differs.
    connect(enabledList_, &QListWidget::itemChanged, this, [this] { ControlChange(enabledList_); });
    connect(enabledList_, &QListWidget::currentRowChanged, this, [this] { ControlChange(enabledList_); });
    connect(contextChk_, &QCheckBox::clicked, this, [this] { ControlChange(contextChk_); });
    connect(sizeCombo_, qOverload<int>(&QComboBox::activated), this, [this] { ControlChange(sizeCombo_); });
    connect(rowEdit_, qOverload<int>(&QSpinBox::valueChanged), this, [this] { ControlChange(rowEdit_); });
    connect(brightness_, &QSlider::valueChanged, this, [this] { ControlChange(brightness_); });
    connect(catCombo_, qOverload<int>(&QComboBox::activated), this, [this] { ControlChange(catCombo_); });
    connect(moreBtn_, &QPushButton::clicked, this,
        [this] { optionsMenu_->popup(moreBtn_->mapToGlobal(QPoint(0, moreBtn_->height()))); });
    connect(defBtn_, &QPushButton::clicked, this, [this] { ControlChange(defBtn_); });
    connect(this, &QDialog::finished, this, [this](int result) { Closed(result); });

    // A click on a toolbar in the program selects its row here. The test avoids selecting the
    // toolbar that is already being customised, and SelectToolbar ignores one that is not listed.
    manager_.onToolbarClicked = [this](int index) {
        if (index != customized_)
            SelectToolbar(index);
    };
    manager_.onCustomized = [this] { Refresh(); };
    manager_.SetCustomizing(true);
    Refresh();
    // Sizing comes after the first Refresh, since that decides which labels and controls are
    // visible.
    adjustSize();
    // Centred on the screen, its bottom on the work area's bottom; a compositor that places windows
    // itself (Wayland) may put it elsewhere.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::bottom() is the last row inside the area, hence the + 1. With a bottom of 1039
        // and a height of 600, the top is 440 and the last row used is 1039.
        move(area.center().x() - width() / 2, area.bottom() - frameGeometry().height() + 1);
    }
}

// Covers destruction without a finished signal, for example when the parent is deleted. The result
// 0 makes Closed restore the old settings; after a normal close customising is already off and
// nothing happens.
TCustomizeToolbarsForm::~TCustomizeToolbarsForm()
{
    if (manager_.Customizing())
        Closed(0);
}

// Rebuilds the list of toolbars and keeps listed_ parallel to its rows: row k shows toolbar
// listed_[k]. SelectToolbar and CheckToolbar rely on that match.
void TCustomizeToolbarsForm::FillEnabledList()
{
    const TToolbarSettings& settings = manager_.ActiveSettings();
    const bool classic = ClassicStyle();
    std::vector<int> listed;
    for (int i = 0; i < kToolbarCount; ++i) {
        const bool context = IsContextToolbar(i);
        // Context toolbars appear only while their option is on, in either style. Of the others,
        // the tool band style lists all, and the classic style just the classic bar and the
        // Document Bar.
        if (context ? !settings.CustomizeContext : classic && i != kClassicBar && i != kDocBarToolbar)
            continue;
        listed.push_back(i);
    }
    // The Document Bar's mark comes from the view options, not from the disabled list, and means
    // embedded rather than merely visible.
    const auto checked = [&](int i) {
        if (i == kDocBarToolbar)
            return DocBarEmbedded();
        if (classic && i == kClassicBar)
            return true;
        return !settings.IsDisabled(i);
    };
    const auto name = [&](int i) {
        return classic && i == kClassicBar ? QStringLiteral("Classic toolbars")
                                           : QString::fromStdString(ToolbarOneLineName(i));
    };
    // Refilled only when names, order or marks change, so the selection and scroll stay put.
    bool same = listed == listed_ && enabledList_->count() == int(listed.size());
    for (size_t k = 0; same && k < listed.size(); ++k) {
        QListWidgetItem* item = enabledList_->item(int(k));
        same = item->text() == name(listed[k]) && (item->checkState() == Qt::Checked) == checked(listed[k]);
    }
    if (same)
        return;
    // The selection is remembered as a toolbar, not a row, and must be read before listed_ is
    // replaced. A toolbar that moves from row 3 to row 1 thus stays selected.
    const int selected
        = enabledList_->currentRow() >= 0 && size_t(enabledList_->currentRow()) < listed_.size()
        ? listed_[size_t(enabledList_->currentRow())]
        : -1;
    // Without the blocker, clearing the list and setting marks would emit signals for a
    // half-filled list.
    const QSignalBlocker block(enabledList_);
    enabledList_->clear();
    listed_ = listed;
    int select = -1;
    for (size_t k = 0; k < listed.size(); ++k) {
        auto* item = new QListWidgetItem(name(listed[k]), enabledList_);
        item->setData(Qt::UserRole, listed[k]);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        if (classic && listed[k] == kClassicBar)
            flags &= ~Qt::ItemIsEnabled; // always on in the classic style: drawn grey
        item->setFlags(flags);
        item->setCheckState(checked(listed[k]) ? Qt::Checked : Qt::Unchecked);
        if (listed[k] == selected)
            select = int(k);
    }
    // When the earlier toolbar is gone, the first checked one is taken. If none is checked, row 0
    // is selected, and an empty list gets -1.
    if (select < 0) {
        for (size_t k = 0; k < listed.size() && select < 0; ++k)
            if (checked(listed[k]))
                select = int(k);
    }
    enabledList_->setCurrentRow(select < 0 && !listed.empty() ? 0 : select);
}

// Loads settings into controls, never the other way. The order matters: the list fixes the current
// row, the row fixes customized_, and the hints, categories and palette depend on that.
void TCustomizeToolbarsForm::Refresh()
{
    // Drops a nested call, such as one arriving through onCustomized during a reload. The flag
    // also silences ControlChange until it is cleared at the end, so an early return added in
    // between would leave the dialog deaf.
    if (refreshing_)
        return;
    refreshing_ = true;
    TToolbarSettings& settings = manager_.ActiveSettings();
    const bool classic = ClassicStyle();
    // Applies to tool bands only; the row count cannot be edited in this state.
    const bool side = !classic && View().toolbars[2] != 0;
    bandBtn_->setChecked(!classic);
    classicBtn_->setChecked(classic);
    FillEnabledList();
    const int row = enabledList_->currentRow();
    const QListWidgetItem* current = row >= 0 ? enabledList_->item(row) : nullptr;
    // A selected but unchecked toolbar is not customised: the value is then -1, which hides the
    // hints and the palette.
    customized_ = current && current->checkState() == Qt::Checked ? current->data(Qt::UserRole).toInt() : -1;
    manager_.SetCustomizedToolbar(customized_);

    infoLabels_[0]->setVisible(customized_ >= 0 && (customized_ != kHelpToolbar || side));
    // The three drag hints make no sense for the Document Bar, which gets no palette either.
    for (int k = 1; k < 4; ++k)
        infoLabels_[size_t(k)]->setVisible(customized_ >= 0 && customized_ != kDocBarToolbar);
    const bool custom = customized_ >= 0 && IsCustomToolbar(customized_);
    catLabel_->setVisible(custom);
    catCombo_->setVisible(custom);
    if (custom && catCombo_->currentIndex() < 0)
        catCombo_->setCurrentIndex(0);
    BuildPalette();

    {
        // setValue on the spin box and the slider emits valueChanged, so they are muted while
        // loading.
        const QSignalBlocker b1(contextChk_), b2(sizeCombo_), b3(rowEdit_), b4(brightness_);
        contextChk_->setChecked(settings.CustomizeContext);
        // The combo index is the stored value itself: 0 Small, 1 Normal, 2 Large. Reordering the
        // entries would change what saved settings mean.
        sizeCombo_->setCurrentIndex(settings.ButtonSize);
        rowEdit_->setValue(settings.CommandRows);
        brightness_->setValue(settings.IconBrightness);
    }
    rowLabel_->setEnabled(!side);
    rowEdit_->setEnabled(!side);
    // The check marks are the option commands' states.
    TCommandManager* commands = GetCommandManager();
    for (QAction* action : optionsMenu_->actions())
        if (const int id = action->data().toInt(); id != 0)
            action->setChecked(commands && commands->GetCommandState(id) == 1);
    defBtn_->setEnabled(settings.Modified);
    refreshing_ = false;
}

// Works in two steps: a new bar is created only when the toolbar changes, and its buttons are
// rebuilt only when the toolbar or the commands on offer change.
void TCustomizeToolbarsForm::BuildPalette()
{
    const bool shown = customized_ >= 0 && customized_ != kDocBarToolbar;
    cmdLabel_->setVisible(shown);
    paletteArea_->setVisible(shown);
    if (!shown) {
        // With the list emptied, coming back to the same toolbar compares unequal and fills the
        // buttons again, provided there is something to offer.
        offered_.clear();
        return;
    }
    const int category = catCombo_->currentIndex() >= 0 ? catCombo_->currentData().toInt() : 0;
    const std::vector<int> offered
        = AvailableToolbarCommands(manager_.ActiveSettings(), customized_, category);
    if (palette_ && paletteToolbar_ == customized_ && offered == offered_)
        return;
    offered_ = offered;
    // paletteToolbar_ starts at -2, which no customised toolbar equals, so the first pass creates
    // the bar.
    if (!palette_ || paletteToolbar_ != customized_) {
        delete palette_.data();
        // No parent is passed because setWidget hands ownership to the scroll area. The QPointer
        // notices if the bar is destroyed there.
        palette_ = new TCommandBar(manager_, customized_, true, nullptr);
        palette_->SetPalette(true);
        palette_->setObjectName(QStringLiteral("palette"));
        paletteArea_->setWidget(palette_);
        paletteToolbar_ = customized_;
    }
    // Rows are unlimited, so a long list grows downwards and is reached by scrolling.
    palette_->BuildButtons(offered_, ScaleToolbar(402), kUnlimitedRows, false);
    palette_->adjustSize();
    palette_->resize(palette_->LayoutWidth(), palette_->LayoutHeight());
}

// Moving the current row emits currentRowChanged, which runs ControlChange and Refresh and so
// updates customized_. If the row is already current, nothing is emitted and the result is still
// true.
bool TCustomizeToolbarsForm::SelectToolbar(int index)
{
    const auto it = std::find(listed_.begin(), listed_.end(), index);
    if (it == listed_.end())
        return false;
    enabledList_->setCurrentRow(int(it - listed_.begin()));
    return true;
}

// A changed mark emits itemChanged, which takes the same path as a click. The selection does not
// move, so another toolbar may remain the customised one.
bool TCustomizeToolbarsForm::CheckToolbar(int index, bool checked)
{
    const auto it = std::find(listed_.begin(), listed_.end(), index);
    if (it == listed_.end())
        return false;
    enabledList_->item(int(it - listed_.begin()))->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

void TCustomizeToolbarsForm::OptionChange(int id)
{
    // The items are the toolbar option commands, the only commands that run while customising.
    if (TCommandManager* commands = GetCommandManager(); commands && commands->IsCommandEnabled(id))
        commands->Execute(id);
    else
        manager_.ChangeToolbarOption(id);
    // The menu matches no branch in ControlChange, so this only applies the settings and
    // refreshes. Refresh then sets each mark from the command state, overriding the toggle the
    // click made.
    ControlChange(optionsMenu_);
}

void TCustomizeToolbarsForm::keyPressEvent(QKeyEvent* event)
{
    // F1 over an advanced tooltip of a command opens that command's help rather than the dialog's.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier
        && (QToolTip::isVisible() || TCommandBar::AdvancedHintWindow())) {
        const THotKeyManager* keys = GetHotKeyManager();
        // A topic of 0 means there is nothing specific to open, and the key falls through to the
        // dialog's own handling.
        if (keys && keys->hintHelpTopic != 0) {
            if (IHelpManager* help = ShellManagers().help.get())
                help->ShowTopic(keys->hintHelpTopic);
            event->accept();
            return;
        }
    }
    TStdDlgForm::keyPressEvent(event);
}

// The sender only says which control changed; the new value is read from the control. Programmatic
// changes during Refresh are ignored, or loading would mark the settings as modified.
void TCustomizeToolbarsForm::ControlChange(QObject* sender)
{
    if (refreshing_)
        return;
    TToolbarSettings& settings = manager_.ActiveSettings();
    if (sender == bandBtn_ || sender == classicBtn_) {
        // Switching style leaves both records untouched and does not set Modified.
        View().toolbars[1] = sender == classicBtn_ ? 1 : 0;
    } else if (sender == enabledList_) {
        TToolbarSettings& active = manager_.ActiveSettings();
        // Every row is compared with the settings and only differences are written, so merely
        // selecting another row does not set Modified.
        for (int k = 0; k < enabledList_->count(); ++k) {
            const int index = enabledList_->item(k)->data(Qt::UserRole).toInt();
            const bool on = enabledList_->item(k)->checkState() == Qt::Checked;
            if (index == kDocBarToolbar) {
                // Opened at {1, 2}, checking gives {1, 0} and unchecking returns to {1, 2}. Opened
                // at {1, 0}, unchecking gives {0, 0}.
                if (on && !DocBarEmbedded()) {
                    View().docBar[0] = 1;
                    View().docBar[1] = 0;
                } else if (!on && DocBarEmbedded()) {
                    // Back where it stood at opening, or hidden when it was embedded then.
                    if (savedDocBarShown_ && savedDocBarPlace_ != 0)
                        View().docBar[1] = savedDocBarPlace_;
                    else
                        View().docBar[0] = 0;
                }
                continue;
            }
            // The classic bar's fixed check mark must not find its way into the disabled list.
            if (ClassicStyle() && index == kClassicBar)
                continue;
            if (on == !active.IsDisabled(index))
                continue;
            if (on)
                std::erase(active.DisabledToolbars, index);
            else
                active.DisabledToolbars.push_back(index);
            active.Modified = true;
        }
    } else if (sender == contextChk_) {
        settings.CustomizeContext = contextChk_->isChecked();
        settings.Modified = true;
    } else if (sender == sizeCombo_) {
        // With no selection the index is -1, which would become 255 in a uint8_t; the lower bound
        // turns it into 0.
        settings.ButtonSize = uint8_t(std::max(0, sizeCombo_->currentIndex()));
        settings.Modified = true;
    } else if (sender == rowEdit_) {
        settings.CommandRows = uint8_t(rowEdit_->value());
        settings.Modified = true;
    } else if (sender == brightness_) {
        settings.IconBrightness = uint8_t(brightness_->value());
        settings.Modified = true;
    } else if (sender == defBtn_) {
        // Declining returns before anything is changed or applied.
        if (!AskYesNo("Do you want to restore the original toolbar settings of Velmoria?"))
            return;
        // Resets the active record only; the other style's record and the style itself stay. The
        // Document Bar goes back to its state at opening, not to a default.
        settings.Reset();
        View().docBar[0] = savedDocBarShown_;
        View().docBar[1] = savedDocBarPlace_;
    }
    manager_.ApplyToolbarSettings();
    // The spin box and slider report every step while being typed in or dragged, so they skip the
    // full reload.
    if (sender != rowEdit_ && sender != brightness_)
        Refresh();
    // Asks for the active settings again, because a style switch above may have changed which
    // record is in use.
    defBtn_->setEnabled(manager_.ActiveSettings().Modified);
    if (sender == brightness_ && palette_)
        palette_->update();
}

// The base class must run first, since it sets the modal result tested here.
void TCustomizeToolbarsForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1)
        ok_ = true;
}

// Reached from the finished signal and possibly again from the destructor; the Customizing test
// makes the second call harmless to the settings.
void TCustomizeToolbarsForm::Closed(int result)
{
    if (gForm == this)
        gForm = nullptr;
    if (!manager_.Customizing())
        return;
    // Both callbacks capture this form, so they are removed before customising ends and before the
    // form is destroyed.
    manager_.onToolbarClicked = nullptr;
    manager_.onCustomized = nullptr;
    // Keeping the changes takes both an OK click and a finishing result of 1; either one alone
    // restores the copies. The restore must come before SetCustomizing(false), which would
    // otherwise store the abandoned changes.
    if (!(ok_ && result == 1)) {
        manager_.BandSettings() = saved_[tkToolBands];
        manager_.ClassicSettings() = saved_[tkClassic];
        View().toolbars[1] = savedStyle_;
        View().docBar[0] = savedDocBarShown_;
        View().docBar[1] = savedDocBarPlace_;
    }
    // Leaving the customising state applies the settings and stores both records.
    manager_.SetCustomizing(false);
}

// Only one form exists at a time; when it is already open, the parent argument is ignored. Returns
// null if there is no toolbar manager.
TCustomizeToolbarsForm* ShowCustomizeToolbars(QWidget* parent)
{
    if (!gForm) {
        TToolbarManager* manager = GetToolbarManager();
        if (!manager)
            return nullptr;
        // The pointer is set after the constructor returns, so CustomizeToolbarsForm() still gives
        // null during the first Refresh.
        gForm = new TCustomizeToolbarsForm(*manager, parent);
    }
    gForm->show();
    gForm->raise();
    gForm->activateWindow();
    return gForm.data();
}

TCustomizeToolbarsForm* CustomizeToolbarsForm()
{
    return gForm.data();
}

} // namespace vel
