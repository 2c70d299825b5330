/*
 * Shows a step-by-step wizard whose controls mostly act on the program's live settings at once, so
 * that the user sees a choice working behind the dialog. The constructor builds every page up
 * front; GoTo moves between them, opens sample documents where a step needs them, and ends in
 * Refresh, which copies the program's state back into the controls. The refreshing_ flag keeps
 * that copying from being taken for user input. The new-document font and the spelling languages
 * are different: Answer collects them for the caller. ShowPersonalizeWizard records the windows
 * first, runs the form, closes the sample documents and then puts the windows back.
 */
#include "ui/services/settings/PersonalizeForm.h"

#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/Par.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/PreviewDocs.h"
#include "editing/typing/TypingCommands.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SystemInfo.h"
#include "services/sound/SoundManager.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/toolbars/GuiColorPicker.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/services/settings/CaretOptForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vel {

namespace {

constexpr const char* kCancelQuestion
    = "Are you sure that you want to cancel the personalization of Velmoria?";
// Appended to the question above as it stands, hence the leading space.
constexpr const char* kCancelFirstRun = " In this case, the default settings of Velmoria will be used.";
// The side pane's picture and the width it is shown at.
constexpr const char* kPicture = ":/velmoria/PERSONALIZE.jpg";
constexpr int kPictureWidth = 170;
// Settings keep colours with red in the low byte; the picker works with red in the high byte.
uint32_t PersonalizeFormSwapRedBlue(uint32_t c)
{
    // The swap is its own inverse, so one function serves both directions: 0x112233 becomes
    // 0x330000 | 0x2200 | 0x11 = 0x332211, and a second pass gives 0x112233 again. Bits above the
    // low 24 are dropped.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The steps whose features this program has, in the order they are shown.
constexpr int kStepOrder[]
    = { TPersonalizeForm2::psDocumentText, TPersonalizeForm2::psToolbars, TPersonalizeForm2::psToolbarButtons,
          TPersonalizeForm2::psDocumentBar, TPersonalizeForm2::psAutohide, TPersonalizeForm2::psControlBoard,
          TPersonalizeForm2::psColors, TPersonalizeForm2::psRulers, TPersonalizeForm2::psBackups };

// The sizes the document text step offers, points.
constexpr int kSmallestSampleSize = 8;
// Both ends are offered, which makes nine sizes.
constexpr int kLargestSampleSize = 16;
constexpr std::u16string_view kSampleText = u"Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
// The documents open while the Document Bar step shows.
constexpr size_t kDemoDocuments = 10;

// The backups step has no case of its own and takes the default, as it does in BuildStep. An id
// added to kStepOrder without a case in both places would show up as a second backups page.
const char* StepTitle(int id)
{
    switch (id) {
    case TPersonalizeForm2::psDocumentText:
        return "Document text";
    case TPersonalizeForm2::psToolbars:
        return "Toolbars style";
    case TPersonalizeForm2::psToolbarButtons:
        return "Toolbar buttons";
    case TPersonalizeForm2::psDocumentBar:
        return "Document Bar";
    case TPersonalizeForm2::psAutohide:
        return "Toolbars autohide";
    case TPersonalizeForm2::psControlBoard:
        return "The Control Board";
    case TPersonalizeForm2::psColors:
        return "Colors";
    case TPersonalizeForm2::psRulers:
        return "Rulers";
    default:
        return "Backup Files";
    }
}

// The index is 0 for the horizontal ruler and 1 for the vertical one, matching the commands
// SetRuler picks.
bool RulerShown(int which)
{
    return GetConfigMan().toolStateNormal[size_t(which)] != 0;
}

// The ruler commands carry no on or off value and are used as toggles, so the state is compared
// first. Running one when the ruler is already as wanted would flip it the wrong way.
void SetRuler(int which, bool shown)
{
    if (RulerShown(which) != shown)
        RunCommand(which == 0 ? cmHorizontalRuler : cmVerticalRuler);
}

} // namespace

// The order matters here. The labels, the page stack and the three buttons must exist before GoTo
// runs, and so must the pages, because Refresh uses the controls of several steps whichever one is
// showing. It does not test them for null, so the document text, colors, rulers and backups steps
// have to stay in kStepOrder.
TPersonalizeForm2::TPersonalizeForm2(const TPersonalizeOpening& opening, QWidget* parent)
    : TFormEx(parent)
    , opening_(opening)
    , steps_(std::begin(kStepOrder), std::end(kStepOrder))
{
    setObjectName(QStringLiteral("PersonalizeForm2"));
    setWindowTitle(QStringLiteral("Quick Personalization"));

    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("PictureImg"));
    // If the picture cannot be loaded the label stays empty, but the fixed width below still holds
    // the side pane's place.
    if (const QPixmap picture(QString::fromUtf8(kPicture)); !picture.isNull())
        picture_->setPixmap(picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation));
    picture_->setFixedWidth(kPictureWidth);
    picture_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    side->addWidget(picture_);
    stepText_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    // GoTo sets the value to the index plus one, so with nine steps the bar starts at 1 of 9 and
    // is full on the last page.
    progress_->setRange(0, int(steps_.size()));
    progress_->setTextVisible(false);
    side->addStretch(1);
    side->addWidget(stepText_);
    side->addWidget(progress_);
    outer->addLayout(side);
    auto* main = new QVBoxLayout;
    title_ = new QLabel(this);
    // The heading is scaled from the label's own font, so it follows the application's font size:
    // 10 points become 14.
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title_->setFont(big);
    pages_ = new QStackedWidget(this);
    main->addWidget(title_);
    main->addWidget(pages_, 1);
    // Pages are added in the order of steps_, so a step's index is also its page's index in the
    // stack. GoTo relies on this.
    for (const int id : steps_)
        pages_->addWidget(BuildStep(id));
    auto* buttons = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("< &Back"), this);
    next_ = new QPushButton(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    next_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel_);
    main->addLayout(buttons);
    outer->addLayout(main, 1);
    connect(back_, &QPushButton::clicked, this, [this] { GoTo(index_ - 1); });
    // One button serves as Next and Finish. While a later step exists it moves on; on the last
    // step it ends the wizard.
    connect(next_, &QPushButton::clicked, this, [this] {
        if (index_ + 1 < int(steps_.size())) {
            GoTo(index_ + 1);
            return;
        }
        // Set before closing, because CloseQuery lets the form go without its question once
        // answered_ is true.
        answered_ = true;
        finished_ = true;
        SetModalResult(1);
        CloseIfResultSet();
    });
    // Here answered_ is left alone, so CloseQuery still asks for confirmation. If the user says
    // no, it sets the result of 2 back to 0.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        SetModalResult(2);
        CloseIfResultSet();
    });
    resize(720, 480);
    // Comes last, since it touches nearly everything created above.
    GoTo(0);
}

// Builds the page of one step and keeps the controls that are needed later in members. Handlers on
// signals that also fire when code changes a control test refreshing_; those on clicked, activated
// and idClicked hear from the user alone and mostly do without the test.
QWidget* TPersonalizeForm2::BuildStep(int id)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    TConfigMan& cm = GetConfigMan();
    switch (id) {
    case psDocumentText: {
        // The typeface and size of new documents, tried on a document of the wizard's own.
        auto* fontLabel = new QLabel(QStringLiteral("Typeface && font size for new documents:"), page);
        // Without a font manager the list stays empty. ChosenFont then leaves the typeface unset,
        // and Answer gives an empty name.
        font_ = new QComboBox(page);
        font_->setObjectName(QStringLiteral("FontCmbBx"));
        font_->setEditable(false);
        if (TFontManager* fonts = FontManager())
            for (const auto& [name, entry] : fonts->GetFontNames(false)) {
                font_->addItem(QString::fromStdU16String(name));
                // The name as it is written in the font itself, as a hint.
                font_->setItemData(font_->count() - 1, QString::fromStdU16String(name), Qt::ToolTipRole);
            }
        size_ = new QComboBox(page);
        size_->setObjectName(QStringLiteral("SizeCmbBx"));
        // The item's data is the size in half-points, so "11 pt" carries 22. ShowTemplateFont
        // looks up the opening size in this unit, and Answer and ChosenFont pass it on in the same
        // unit.
        for (int points = kSmallestSampleSize; points <= kLargestSampleSize; ++points)
            size_->addItem(QStringLiteral("%1 pt").arg(points), points * 2);
        ShowTemplateFont();
        fontLabel->setBuddy(font_);
        // The activated signal comes from a user's choice and not from setCurrentIndex, so showing
        // the template font does not reformat the sample.
        connect(font_, &QComboBox::activated, this, [this] { ApplyDemoFont(); });
        connect(size_, &QComboBox::activated, this, [this] { ApplyDemoFont(); });
        auto* fontRow = new QHBoxLayout;
        fontRow->addWidget(font_, 1);
        fontRow->addWidget(size_);
        layout->addWidget(fontLabel);
        layout->addLayout(fontRow);
        animation_ = new QCheckBox(QStringLiteral("Text typing &animation"), page);
        // Unlike clicked, toggled also fires when Refresh sets the box, so the flag has to be
        // tested before the setting is written.
        connect(animation_, &QCheckBox::toggled, this, [this](bool on) {
            if (refreshing_)
                return;
            int32_t& flags = GetConfigMan().General().flagsDOff;
            // The bit is set while the animation is on, and Refresh reads it the same way. The
            // other bits of the word are kept.
            flags = on ? (flags | kDOffTypingAnimation) : (flags & ~kDOffTypingAnimation);
        });
        auto* caret = new QPushButton(QStringLiteral("Text &Cursor Options..."), page);
        // The cursor dialog works on a copy of the options, which is written back to the settings
        // only when the dialog returns true.
        connect(caret, &QPushButton::clicked, this, [this] {
            TEditOptions& edit = GetConfigMan().Edit();
            TCaretRecord options = CaretOptionsOf(edit);
            if (ShowCaretOptionsDialog(options, this))
                SetCaretOptions(edit, options);
        });
        sounds_ = new QCheckBox(QStringLiteral("&Typewriter sounds"), page);
        sounds_->setObjectName(QStringLiteral("SoundsChkBx"));
        // Without a sound manager there is nothing to set; Refresh disables the box in that case.
        connect(sounds_, &QCheckBox::toggled, this, [this](bool on) {
            if (TSoundManager* sounds = SoundManager(); sounds && !refreshing_)
                SetTypingSounds(*sounds, on);
        });
        layout->addWidget(sounds_);
        layout->addWidget(animation_);
        layout->addWidget(caret, 0, Qt::AlignLeft);
        // Appends to the page's existing layout, so the list comes below the cursor button.
        BuildSpellingList(page);
        break;
    }
    case psToolbarButtons: {
        // The choices act on the settings of the toolbar style in use, as the Customize Toolbars
        // dialog's do.
        auto group = [this, page, layout](const char* question, std::initializer_list<const char*> choices) {
            layout->addWidget(new QLabel(QString::fromUtf8(question), page));
            auto* buttons = new QButtonGroup(page);
            // Ids count up from 0 in the order of the captions, and ApplyButtonChoice stores them
            // directly: Small 0, Normal 1, Large 2. For the spacing, 0 is compact and 1 is
            // uncondensed. Reordering the captions would change what is saved.
            int id = 0;
            for (const char* caption : choices) {
                auto* radio = new QRadioButton(QString::fromUtf8(caption), page);
                buttons->addButton(radio, id++);
                layout->addWidget(radio);
            }
            connect(buttons, &QButtonGroup::idClicked, this, [this] { ApplyButtonChoice(); });
            return buttons;
        };
        buttonSize_ = group("Choose the size of toolbar buttons:", { "&Small", "Nor&mal", "&Large" });
        layout->addSpacing(12);
        buttonSpacing_ = group("Choose the spacing between toolbar buttons:", { "&Compact", "&Uncondensed" });
        // With no toolbar manager there are no settings to change, so the choices are shown but
        // disabled.
        const bool enabled = GetToolbarManager() != nullptr;
        for (QAbstractButton* button : buttonSize_->buttons() + buttonSpacing_->buttons())
            button->setEnabled(enabled);
        break;
    }
    case psToolbars:
        // The last argument picks the look: true makes a radio button for one of several
        // alternatives, false a check box for something switched on and off.
        AddCommandButton(page, "Tool ban&ds", cmMainToolBands, true);
        AddCommandButton(page, "&Classic toolbars", cmMainClassicToolbars, true);
        break;
    case psDocumentBar:
        AddCommandButton(page, "&Show Document Bar", cmDocumentBar, false);
        AddCommandButton(page, "&Top", cmDocBarTop, true);
        AddCommandButton(page, "&Left", cmDocBarLeft, true);
        AddCommandButton(page, "&Right", cmDocBarRight, true);
        AddCommandButton(page, "B&ottom", cmDocBarBottom, true);
        AddCommandButton(page, "&Embedded in toolbars", cmDocBarEmbeddedInToolbars, true);
        break;
    case psAutohide:
        AddCommandButton(page, "Enable toolbar auto&hide", cmAutohideToolbars, false);
        break;
    case psControlBoard:
        AddCommandButton(page, "&Show Control Board", cmControlBoard, false);
        AddCommandButton(page, "&Left", cmPanelsLeft, true);
        AddCommandButton(page, "&Right", cmPanelsRight, true);
        AddCommandButton(page, "L&eft && Right", cmPanelsLeftAndRight, true);
        break;
    case psColors: {
        colorMode_ = new QComboBox(page);
        colorMode_->addItems({ QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Custom") });
        // currentIndexChanged fires for changes made by code too, so Refresh would choose the mode
        // again without the test. The index itself is the mode number, and Refresh uses
        // currentMode as an index in turn, so the three captions must keep their order.
        connect(colorMode_, &QComboBox::currentIndexChanged, this, [this](int mode) {
            if (refreshing_)
                return;
            ChooseColorMode(GetConfigMan().colorScheme, mode, false, SystemInfoRelay().IsSystemDarkTheme());
            ApplyColorMode();
            // Each mode has its own interface colour and preset, so the two controls below must be
            // read again after a switch.
            Refresh();
        });
        // The interface colour comes from the program's own picker, shown on the window as it changes.
        uiColor_ = new TGuiColorComboBox(page);
        uiColor_->setObjectName(QStringLiteral("GUIColorCmbBx"));
        // Reads the whole record of the current mode, changes one field and stores it back, so
        // that the mode's document scheme is kept. The red and blue bytes are swapped on the way
        // in, and Refresh swaps them on the way out.
        uiColor_->onApply = [this](uint32_t rgb) {
            TColorSchemeOptions& colors = GetConfigMan().colorScheme;
            TColorMode mode = GetColorMode(colors, colors.currentMode);
            mode.ui = int32_t(PersonalizeFormSwapRedBlue(rgb));
            SetColorMode(colors, colors.currentMode, mode);
            ApplyColorMode();
        };
        preset_ = new QComboBox(page);
        for (const TColorPreset& p : ColorPresets())
            preset_->addItem(QString::fromUtf8(p.name));
        // The index is the preset's position in ColorPresets, which holds because the box was
        // filled in that order. The mode's interface colour stays as it was.
        connect(preset_, &QComboBox::activated, this, [this](int index) {
            TColorSchemeOptions& colors = GetConfigMan().colorScheme;
            TColorMode mode = GetColorMode(colors, colors.currentMode);
            mode.scheme = PresetScheme(index);
            SetColorMode(colors, colors.currentMode, mode);
            ApplyColorMode();
        });
        layout->addWidget(new QLabel(QStringLiteral("Color &mode:"), page));
        layout->addWidget(colorMode_);
        auto* uiLabel = new QLabel(QStringLiteral("Main &GUI color:"), page);
        uiLabel->setBuddy(uiColor_);
        layout->addWidget(uiLabel);
        layout->addWidget(uiColor_, 0, Qt::AlignLeft);
        layout->addWidget(new QLabel(QStringLiteral("Document color &preset:"), page));
        layout->addWidget(preset_);
        break;
    }
    case psRulers:
        rulers_ = new QCheckBox(QStringLiteral("&Show the rulers"), page);
        rulers_->setTristate(true);
        // Qt has already moved the box to its next state when this runs, so that state is ignored
        // and the rulers themselves are asked. With one shown, on is !(true && false) = true; with
        // both shown it is false and both are hidden. Refresh then corrects the check mark.
        connect(rulers_, &QCheckBox::clicked, this, [this] {
            // A click on the grayed box (one ruler shown) shows both.
            const bool on = !(RulerShown(0) && RulerShown(1));
            SetRuler(0, on);
            SetRuler(1, on);
            Refresh();
        });
        layout->addWidget(rulers_);
        break;
    default:
        backups_ = new QCheckBox(QStringLiteral("&Enable automatic creation of Backup Files"), page);
        connect(backups_, &QCheckBox::toggled, this, [this](bool on) {
            if (refreshing_)
                return;
            int32_t& flags = GetConfigMan().LoadSave().flags;
            flags = on ? (flags | kLsfMakeBackups) : (flags & ~kLsfMakeBackups);
        });
        layout->addWidget(backups_);
        // The button is made only when something handles the backup options command; otherwise a
        // click on it would lead nowhere.
        if (const TCommandManager* commands = GetCommandManager();
            commands && commands->HasHandler(cmBackupOptions)) {
            auto* customize = new QPushButton(QStringLiteral("&Customize..."), page);
            // The command can change the backup settings, so the check box is read again
            // afterwards.
            connect(customize, &QPushButton::clicked, this, [this] {
                RunCommand(cmBackupOptions);
                Refresh();
            });
            layout->addWidget(customize, 0, Qt::AlignLeft);
        }
        break;
    }
    (void)cm;
    // Takes up the spare height, so that the controls stay together at the top of the page.
    layout->addStretch(1);
    return page;
}

// Writes the chosen size and spacing into the settings of the active toolbar style and applies
// them at once. Both groups are read together, so a click in either one comes here.
void TPersonalizeForm2::ApplyButtonChoice()
{
    TToolbarManager* toolbars = GetToolbarManager();
    if (refreshing_ || !toolbars)
        return;
    TToolbarSettings& settings = toolbars->ActiveSettings();
    // checkedId is -1 while no size is chosen, and the test below then leaves the settings alone.
    // For the spacing, anything but id 1 counts as compact.
    const int size = buttonSize_->checkedId();
    const bool compact = buttonSpacing_->checkedId() != 1;
    // Clicking the choice already in force changes nothing, so the settings are not marked as
    // modified and the toolbars are not laid out again.
    if (size < 0 || (settings.ButtonSize == size && settings.CompactSpacing == compact))
        return;
    settings.ButtonSize = uint8_t(size);
    settings.CompactSpacing = compact;
    settings.Modified = true;
    toolbars->ApplyToolbarSettings();
}

// Expects the page to have its layout already. The check marks do nothing by themselves; Answer
// reads them when the wizard has closed.
void TPersonalizeForm2::BuildSpellingList(QWidget* page)
{
    // The languages offered; the installed ones are checked, and the user's own language is checked
    // and shown.
    auto* label = new QLabel(QStringLiteral("Spellcheckers you may need:"), page);
    spelling_ = new QListWidget(page);
    spelling_->setObjectName(QStringLiteral("SpellLangList"));
    label->setBuddy(spelling_);
    QListWidgetItem* ownItem = nullptr;
    for (const TSpellingLanguageOffer& offer : opening_.languages) {
        auto* item = new QListWidgetItem(QString::fromStdString(GetLanguageName(offer.language)), spelling_);
        // The language number travels with the item, so Answer does not have to work back from the
        // displayed name.
        item->setData(Qt::UserRole, offer.language);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        const bool own = offer.language == opening_.ownLanguage;
        // The user's own language starts checked even when its spellchecker is not installed. The
        // checked set therefore mixes languages already present with ones still wanted.
        item->setCheckState(offer.installed || own ? Qt::Checked : Qt::Unchecked);
        if (own)
            ownItem = item;
    }
    // When the user's own language is not among those offered, no row is made current.
    if (ownItem) {
        spelling_->setCurrentItem(ownItem);
        spelling_->scrollToItem(ownItem);
    }
    page->layout()->addWidget(label);
    page->layout()->addWidget(spelling_);
}

// Ties a button to a program command: a click runs the command, and Refresh shows the resulting
// state. Buttons are kept by command id, so a second button for the same id would replace the
// first in the map and the first would no longer be refreshed.
QAbstractButton* TPersonalizeForm2::AddCommandButton(QWidget* page, const char* caption, int id, bool radio)
{
    QAbstractButton* button = radio
        ? static_cast<QAbstractButton*>(new QRadioButton(QString::fromUtf8(caption), page))
        : static_cast<QAbstractButton*>(new QCheckBox(QString::fromUtf8(caption), page));
    button->setCheckable(true);
    // Which choice holds is read back from the program after each click.
    button->setAutoExclusive(false);
    // With auto-exclusion off, a click on a radio button that is already on switches it off. The
    // Refresh after the command sets the whole group right again.
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (refreshing_)
            return;
        RunCommand(id);
        Refresh();
    });
    page->layout()->addWidget(button);
    commandButtons_[id] = button;
    return button;
}

// Gives null for a command that has no button on any page.
QAbstractButton* TPersonalizeForm2::CommandButton(int id) const
{
    const auto it = commandButtons_.find(id);
    return it == commandButtons_.end() ? nullptr : it->second;
}

// A typeface or size that is not in the lists gives index -1, which leaves that box without a
// selection. An opening size of 40 (20 points) is such a case, as the list ends at 32.
void TPersonalizeForm2::ShowTemplateFont()
{
    font_->setCurrentIndex(font_->findText(QString::fromStdU16String(opening_.fontName)));
    size_->setCurrentIndex(size_->findData(opening_.fontSize));
}

// Reads the controls directly, so it must be called while the form still exists. The font and
// languages are filled in after a cancel too, and the caller has to look at finished first. An
// unselected size is answered as 0.
TPersonalizeAnswer TPersonalizeForm2::Answer() const
{
    TPersonalizeAnswer answer;
    answer.finished = finished_;
    answer.fontName = font_->currentText().toStdU16String();
    answer.fontSize = size_->currentIndex() >= 0 ? size_->currentData().toInt() : 0;
    for (int row = 0; row < spelling_->count(); ++row)
        if (const QListWidgetItem* item = spelling_->item(row); item->checkState() == Qt::Checked)
            answer.checkedLanguages.push_back(item->data(Qt::UserRole).toInt());
    return answer;
}

// The chosen face and size as a record with only those two set.
TCharFormat TPersonalizeForm2::ChosenFont() const
{
    // The record is cleared first so that a property left unset below does not override what the
    // sample text has.
    TCharFormat record;
    ClearCharFormat(record);
    if (TFontManager* fonts = FontManager(); fonts && !font_->currentText().isEmpty())
        record[csFont]
            = int32_t(fonts->FindOrAddFont(font_->currentText().toStdU16String(), kDefaultCharSet).Handle);
    if (size_->currentIndex() >= 0)
        record[csSize] = size_->currentData().toInt();
    return record;
}

// Formats the newest sample document. Once the Document Bar step has opened more of them, that is
// no longer the one the first step started with.
void TPersonalizeForm2::ApplyDemoFont()
{
    if (refreshing_ || demoDocs_.empty())
        return;
    TDoc& doc = *demoDocs_.back();
    // Through the executor (the bare worker left the sample's lines unmade and its window blank).
    FormatPreviewText(doc, ChosenFont());
}

void TPersonalizeForm2::GoTo(int index)
{
    // Clamping keeps the index valid for the page stack and CurrentStep, whatever the buttons ask
    // for.
    index_ = std::clamp(index, 0, int(steps_.size()) - 1);
    pages_->setCurrentIndex(index_);
    title_->setText(QString::fromUtf8(StepTitle(CurrentStep())));
    stepText_->setText(QStringLiteral("Step %1 of %2").arg(index_ + 1).arg(steps_.size()));
    progress_->setValue(index_ + 1);
    back_->setVisible(index_ > 0);
    next_->setText(index_ + 1 < int(steps_.size()) ? QStringLiteral("&Next >") : QStringLiteral("&Finish"));
    // The Document Bar shows its buttons only with several documents open: enough are opened to see
    // what the choices do.
    if (CurrentStep() == psDocumentBar) {
        if (TDocDispatcher* docs = GetDocDispatcher()) {
            // Documents the user already had open count as well: with three open, seven are added.
            // Coming back to this step adds none while ten are still open.
            while (docs->OpenDocs().size() < kDemoDocuments) {
                TDoc* doc = docs->NewDefaultDoc();
                // Without this exit a failure to create a document would keep the loop running for
                // ever, since the number of open documents would not grow.
                if (!doc)
                    break;
                demoDocs_.push_back(doc);
            }
        }
    }
    // The document text step shows its font on a document of its own, where the sample is typed.
    if (CurrentStep() == psDocumentText && demoDocs_.empty())
        if (TDocDispatcher* docs = GetDocDispatcher())
            if (TDoc* doc = docs->NewDefaultDoc())
                demoDocs_.push_back(doc);
    // Comes after the documents are opened, because the demonstration needs one to type into. On
    // every other step it is stopped.
    if (CurrentStep() == psDocumentText)
        StartTypingDemo();
    else
        StopTypingDemo();
    // Runs last, so that the command buttons show the state after the documents above were opened.
    Refresh();
}

// Begins typing the sample from an empty document. The timer is created on the first call and used
// again later; a demonstration already running is left to carry on.
void TPersonalizeForm2::StartTypingDemo()
{
    if (demoDocs_.empty())
        return;
    if (!typingDemo_) {
        typingDemo_ = new QTimer(this);
        typingDemo_->setObjectName(QStringLiteral("TypingDemo"));
        // Single shot, because TypeDemoCharacter starts it again with a different pause after each
        // character.
        typingDemo_->setSingleShot(true);
        connect(typingDemo_, &QTimer::timeout, this, [this] { TypeDemoCharacter(); });
        demoRandom_ = uint32_t(QDateTime::currentMSecsSinceEpoch());
    }
    if (typingDemo_->isActive())
        return;
    // The text and the counter are reset together: demoTyped_ is the position of the next
    // character in the sample, so one without the other would leave a broken sentence.
    ClearPreviewText(*demoDocs_.back());
    demoTyped_ = 0;
    typingDemo_->start(100);
}

// Does nothing when no character is pending. Otherwise it also removes the half-typed sample, so
// that the document is empty on the following steps.
void TPersonalizeForm2::StopTypingDemo()
{
    if (!typingDemo_ || !typingDemo_->isActive())
        return;
    typingDemo_->stop();
    if (!demoDocs_.empty())
        ClearPreviewText(*demoDocs_.back());
    demoTyped_ = 0;
}

// Types one character of the sample and arms the timer for the next.
void TPersonalizeForm2::TypeDemoCharacter()
{
    // Leaving here without starting the timer again ends the demonstration.
    if (demoDocs_.empty() || CurrentStep() != psDocumentText)
        return;
    TDoc& doc = *demoDocs_.back();
    // The sample has 56 characters. When all are typed, the call that finds demoTyped_ at 56
    // empties the document and goes straight on to type the first letter again.
    if (demoTyped_ >= kSampleText.size()) {
        ClearPreviewText(doc);
        demoTyped_ = 0;
    }
    // The character goes in as a key typed in the document's window, so that the typing sound and
    // the typing animation chosen on this page come with it.
    const QString character = QString(QChar(kSampleText[demoTyped_]));
    // If the document has no window, the window is not a widget, or it has no child named DocView,
    // view stays null and the character is inserted by TypePreviewText instead.
    auto* window = dynamic_cast<QWidget*>(doc.Form.get());
    QWidget* view = window ? window->findChild<QWidget*>(QStringLiteral("DocView")) : nullptr;
    if (view) {
        // The key code is 0 and the text carries the character. sendEvent delivers before it
        // returns, which is why the events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(view, &release);
    } else {
        TypePreviewText(doc, std::u16string(kSampleText.substr(demoTyped_, 1)));
    }
    ++demoTyped_;
    // The font is applied once there is a character to carry it. As the counter starts again after
    // each clearing, this happens in every round.
    if (demoTyped_ == 1)
        ApplyDemoFont();
    // A pause of 100 to 799 ms before the next one (a small linear congruential step is random
    // enough for a demonstration).
    demoRandom_ = demoRandom_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are shifted
    // out first. If the shifted value is 1500, then 1500 % 700 = 100 and the pause is 200 ms.
    typingDemo_->start(100 + int((demoRandom_ >> 8) % 700));
}

// Makes all the pages show the program's present state, not just the visible one. The flag is up
// for the whole run, so handlers set off by these changes return without writing to the settings.
void TPersonalizeForm2::Refresh()
{
    refreshing_ = true;
    TConfigMan& cm = GetConfigMan();
    animation_->setChecked(cm.General().flagsDOff & kDOffTypingAnimation);
    colorMode_->setCurrentIndex(cm.colorScheme.currentMode);
    uiColor_->SetColor(
        PersonalizeFormSwapRedBlue(uint32_t(GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui)));
    preset_->setCurrentIndex(
        FindColorPreset(GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).scheme));
    const bool h = RulerShown(0);
    const bool v = RulerShown(1);
    // One ruler out of two gives the grayed state.
    rulers_->setCheckState(h && v ? Qt::Checked : (h || v) ? Qt::PartiallyChecked : Qt::Unchecked);
    backups_->setChecked(cm.LoadSave().flags & kLsfMakeBackups);
    if (const TToolbarManager* toolbars = GetToolbarManager()) {
        const TToolbarSettings& settings = toolbars->ActiveSettings();
        // A stored size that matches none of the three buttons leaves the selection as it is.
        if (QAbstractButton* size = buttonSize_->button(settings.ButtonSize))
            size->setChecked(true);
        buttonSpacing_->button(settings.CompactSpacing ? 0 : 1)->setChecked(true);
    }
    TSoundManager* sounds = SoundManager();
    sounds_->setEnabled(sounds != nullptr);
    // Typing sounds count as on only when they are enabled and a sound scheme file is set; enabled
    // without a scheme shows as unchecked.
    sounds_->setChecked(sounds && sounds->IsTypingSoundEnabled() && !sounds->Settings().schemeFile.empty());
    if (TCommandManager* commands = GetCommandManager())
        for (const auto& [id, button] : commandButtons_) {
            // Only state 1 shows as checked; any other value the command manager returns clears
            // the button.
            button->setChecked(commands->GetCommandState(id) == 1);
            button->setEnabled(commands->IsCommandEnabled(id));
        }
    refreshing_ = false;
}

// Decides whether the form may close. Finish has set answered_ already; any other way out gets the
// question, with an extra sentence on the first run.
bool TPersonalizeForm2::CloseQuery()
{
    if (answered_)
        return true;
    std::string question = kCancelQuestion;
    if (opening_.firstRun)
        question += kCancelFirstRun;
    if (!AskYesNo(question)) {
        // Clears the result that Cancel stored, so the form is not left holding an answer while it
        // stays open.
        SetModalResult(0);
        return false;
    }
    // What the choices changed is put back by the command once the wizard has answered.
    answered_ = true;
    return true;
}

// Closes the documents the wizard opened and forgets them. The timer is stopped first, so that no
// further character is typed into a document that is going away.
void TPersonalizeForm2::CloseDemoDocuments()
{
    if (typingDemo_)
        typingDemo_->stop();
    TDocDispatcher* docs = GetDocDispatcher();
    // The user may have closed some of them meanwhile. The stored pointer is therefore only
    // compared with the open documents, and is passed to CloseDoc when it is found among them.
    for (TDoc* doc : demoDocs_)
        if (docs
            && std::ranges::any_of(docs->OpenDocs(), [doc](const auto& open) { return open.get() == doc; }))
            docs->CloseDoc(doc, true);
    demoDocs_.clear();
}

namespace {

// The windows as the user left them. The wizard shows what its choices do on a maximised main
// window, and the documents it opens for that change the state of the others: the document area
// keeps one maximised window at a time and restores the one maximised before, which then falls back
// to the size it had before it was maximised. Everything goes back as it was.
class TWindowsKeeper {
public:
    // Has to run before the wizard opens its documents, so that the list holds the user's own. The
    // document windows are recorded before the main window is maximised, and also when there is no
    // main window.
    explicit TWindowsKeeper(QWidget* main)
        : main_(main)
    {
        if (TDocDispatcher* docs = GetDocDispatcher()) {
            active_ = docs->GetActiveDoc();
            for (const auto& doc : docs->OpenDocs())
                if (doc->Form)
                    docs_.push_back({ doc.get(), doc->Form->WindowState(), doc->Form->NormalRect() });
        }
        if (!main_)
            return;
        maximized_ = main_->isMaximized();
        // For a maximised window geometry() would give the full-screen size, so the size it
        // returns to is taken instead.
        normal_ = maximized_ ? main_->normalGeometry() : main_->geometry();
        // A minimised main window is left minimised.
        if (!maximized_ && !main_->isMinimized())
            main_->showMaximized();
    }

    void Restore()
    {
        // Undoes the maximising only if the window was not maximised before and still is now; a
        // window the user has resized in the meantime keeps its new size.
        if (main_ && !maximized_ && main_->isMaximized()) {
            main_->showNormal();
            if (normal_.isValid())
                main_->setGeometry(normal_);
        }
        TDocDispatcher* docs = GetDocDispatcher();
        if (!docs)
            return;
        // Compares addresses without following them, so it can be asked about a document that has
        // since been closed. In the loops below it must come before the test of Form, which does
        // follow the pointer.
        auto open = [docs](TDoc* doc) {
            return std::ranges::any_of(docs->OpenDocs(), [doc](const auto& d) { return d.get() == doc; });
        };
        // The windows in their normal state get their place back first; the one that was active
        // comes last, so that the area maximises it (and only it) when it was maximised.
        for (const TDocWindowBefore& before : docs_) {
            if (before.doc == active_ || !open(before.doc) || !before.doc->Form)
                continue;
            before.doc->Form->SetNormalRect(before.normal);
            // A background window that was maximised gets back its normal size but not its state,
            // as maximising it here would compete with the active one.
            if (before.state != TDocWindowState::Maximized)
                before.doc->Form->SetWindowState(before.state);
        }
        for (const TDocWindowBefore& before : docs_) {
            if (before.doc != active_ || !open(before.doc) || !before.doc->Form)
                continue;
            // Activated before its state is set, so that a maximised state is given to the window
            // already in front.
            docs->ActivateDoc(*before.doc);
            before.doc->Form->SetNormalRect(before.normal);
            before.doc->Form->SetWindowState(before.state);
            Trace("quick personalization gave back the window of "
                + before.doc->GetFileName().filename().string());
        }
    }

private:
    struct TDocWindowBefore {
        TDoc* doc;
        TDocWindowState state;
        TRect normal;
    };
    // Becomes null by itself if the main window is destroyed while the wizard is open, and Restore
    // then skips it.
    QPointer<QWidget> main_;
    bool maximized_ = false;
    QRect normal_;
    TDoc* active_ = nullptr;
    std::vector<TDocWindowBefore> docs_;
};

} // namespace

// Runs the whole wizard and returns its answer. Without a parent the main window is left alone and
// just the document windows are kept.
TPersonalizeAnswer ShowPersonalizeWizard(const TPersonalizeOpening& opening, QWidget* parent)
{
    TWindowsKeeper windows(parent ? parent->window() : nullptr);
    TPersonalizeAnswer answer;
    {
        // The inner block destroys the form before the windows are restored. Inside it the answer
        // is taken while the controls exist, and the sample documents are closed before Restore,
        // so that the user's active document is the last to be activated.
        TPersonalizeForm2 form(opening, parent);
        form.exec();
        answer = form.Answer();
        form.CloseDemoDocuments();
    }
    windows.Restore();
    return answer;
}

} // namespace vel
