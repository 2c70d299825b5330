/*
 * Shows the program's options as a dialog of eight pages and hands the edited result back. Edits
 * go to choice_, a private copy reached through Working(), apart from colours, which are written
 * to the live configuration at once. A control's signal runs ControlChange, which reads the
 * controls into the options and then runs UpdateControls to redraw what depends on them;
 * refreshing_ keeps the two from calling each other in a loop. Both touch controls of several
 * pages, so all pages must be built before either runs. ShowOptionsDialog returns the copy only
 * when the dialog ends with OK, after DlgButtonClick has checked the number edits.
 */
#include "ui/services/settings/OptionsForm.h"
#include "ui/formats/addressbook/AddressBookForms.h"
#include "ui/widgets/FontFamilies.h"

#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/measurement/MeasureUnits.h"
#include "document/paint/lines/LinePainter.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "formats/export/save/DocSave.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/DateTime.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/files/BackupNames.h"
#include "services/files/Restart.h"
#include "services/folders/AppFolders.h"
#include "services/instance/InstanceHandOver.h"
#include "services/settings/IniFile.h"
#include "services/settings/SettingsLocation.h"
#include "services/settings/SystemInfo.h"
#include "services/startup/ProgramTrace.h"
#include "services/startup/SystemData.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/toolbars/GuiColorPicker.h"
#include "ui/proofing/ProofingCommandUi.h"
#include "ui/services/QtInstances.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/services/settings/CaretOptForm.h"
#include "ui/services/settings/OptionalMsgForm.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/widgets/StringListForm.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <tuple>

namespace vel {

namespace {

constexpr const char* kPageTitles[opPageCount]
    = { "General", "View", "Edit", "Load/Save", "Colors", "Spellcheck", "Text Layout", "Accessibility" };
// SetPage adds the page number to this base, so page 3 (Load/Save) asks for help topic 24003.
// Moving a page therefore moves its help topic too.
constexpr uint32_t kOptionsHelpTopic = 24000;
// The position in this list is the TMeasureUnit value: UpdateControls casts the unit to a row and
// ControlChange stores the row as the unit. Reordering the names would change the meaning of
// stored settings.
constexpr const char* kUnitNames[kMeasureUnitCount]
    = { "Centimeters", "Inches", "Points", "Picas", "Millimeters" };
// The row of a name is the index of its colour in the scheme, used by GetSchemeColor and by
// ChooseColor for mode.scheme.Colors. The names must stay in the order of the scheme's entries.
constexpr const char* kColorEntryNames[kSchemeEntryCount] = { "Auto text", "Selection", "Special symbols",
    "Page background", "Page margin border", "Space between pages", "Page border", "Ruler background",
    "Ruler left/right margins", "Ruler core", "Ruler text", "Ruler tab position", "Ruler grayed tab position",
    "Ruler new tab position", "Page margins" };
// The text rendering choices this platform has: FreeType's antialiasing and hinting.
// The interface languages: the name shown and the pack's name ("" for the built-in English).
constexpr std::pair<const char*, const char*> kUiLanguages[] = { { "English", "" }, { "Deutsch", "de" },
    { "Español", "es" }, { "Français", "fr" }, { "日本語 (Japanese)", "ja" }, { "Polski", "pl" },
    { "简体中文 (Simplified Chinese)", "zh" }, { "繁體中文 (Traditional Chinese)", "zht" } };
// FormatPath puts the language's shown name in place of the "%s", so the placeholder must stay in
// the text.
constexpr const char* kDownloadPackQuestion = "Would you like to download the \"%s\" user interface pack?";
constexpr const char* kUserFolderTitle = "Choose a folder for your user files:";
constexpr const char* kFolderNotAllowed = "This file location is not allowed.";

// The row chosen here is stored as it is in txtRender, so new choices belong at the end, and
// kRenderChoices must grow with the list.
constexpr const char* kRenderItems[] = { "FreeType with grayscale antialiasing",
    "FreeType without antialiasing", "FreeType with subpixel (LCD) antialiasing" };
constexpr int kRenderChoices = 3;
constexpr const char* kLoadQuestion = "Do you want to load the settings from \"%s\", and restart Velmoria?";
constexpr int kSpellAsYouType = 1 << 7;
// ControlChange adds this bit to whatever the spelling page returns, so the stored flags carry it
// after a change on that page.
constexpr int kSpellAlways = 1 << 5;
// The numbers under which these two questions count as optional messages. A user who has hidden
// one gets the remembered answer instead of a box, so SpellcheckToggled can receive mrYes without
// anything being shown.
constexpr int kOptMsgEnableRazedArid = 34;
constexpr int kOptMsgDisableRazedArid = 33;
constexpr const char* kEnableRazedArid
    = "Spellcheck-As-You-Type is now enabled. Would you like to also enable the "
      "Velmoria Razed Arid feature (Tools | Razed Arid)?";
constexpr const char* kDisableRazedArid
    = "Spellcheck-As-You-Type is required by the Velmoria Razed Arid feature (Tools | Razed Arid). Disabling "
      "Spellcheck-As-You-Type will also disable Razed Arid.\n\nDo you still want to disable "
      "Spellcheck-As-You-Type?";

// Settings keep colours with red in the low byte; the picker works with red in the high byte.
uint32_t SwapRedBlue(uint32_t c)
{
    // The outer bytes trade places, green stays and the top byte is dropped: 0x123456 becomes
    // 0x563412. The swap is its own inverse, so the same function serves both for reading the
    // picker and for filling it.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

QColor ToQColor(int32_t c)
{
    // Takes the low byte as red and ignores the top byte: 0xFF8000 gives red 0, green 128, blue
    // 255. Callers may pass a value with other data above bit 23, though most mask it off first.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int32_t FromQColor(const QColor& c)
{
    // The inverse of ToQColor for the three colour bytes. The top byte comes out zero, so a caller
    // that keeps something there must merge it back, as the underline colour does.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void PaintSwatch(QPushButton* button, int32_t color)
{
    QPixmap swatch(28, 12);
    swatch.fill(ToQColor(color));
    button->setIcon(QIcon(swatch));
    // The button's icon size is set to the swatch's own, since a smaller default size would make
    // Qt scale the 28 by 12 picture down.
    button->setIconSize(swatch.size());
}

// Takes widgets made without a parent and gives them to a new row widget, which then owns them.
// They sit in the order given, followed by a stretch that keeps them to the left.
QWidget* Row(QWidget* parent, const std::vector<QWidget*>& widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        w->setParent(row);
        layout->addWidget(w);
    }
    layout->addStretch(1);
    return row;
}

// Makes the box with its items already in it and not yet connected. Adding the first item to an
// empty combo box changes its current index and emits a signal, so callers connect it afterwards.
// The box has no parent until a row or form layout takes it.
QComboBox* NewCombo(const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromUtf8(name));
    for (const char* item : items)
        box->addItem(QString::fromUtf8(item));
    return box;
}

TMeasureUnit WorkingUnit(const TGlobalDynamicOptions& o)
{
    // The unit comes from the general options together with the program's metric setting. The unit
    // box and the margin bell edit both use this function, so what is shown and what is read back
    // are in the same unit.
    return TMeasureUnit(MeasurementUnit(*o.general, GetConfigMan().context.metric));
}

// Repaints the main window and the documents in it (previews of the underline and colours).
void RepaintProgram(QWidget* form)
{
    // Without a parent there is no main window to find and nothing is repainted. The search goes
    // through all levels of child widgets, and update() only queues the painting, so a quick
    // series of changes does not paint each one in full.
    if (QWidget* main = form->parentWidget() ? form->parentWidget()->window() : nullptr)
        for (QWidget* child : main->findChildren<QWidget*>())
            child->update();
}

// Replaces the first "%s" of the template by plain text. The template must contain one, or replace
// throws because its position is out of range. As no printf formatting is involved, a percent sign
// in the file name is kept as it is.
std::string FormatPath(const char* templ, const QString& file)
{
    std::string text = templ;
    text.replace(text.find("%s"), 2, file.toStdString());
    return text;
}

} // namespace

TOptionsForm6::TOptionsForm6(const TOptionsOpening& opening, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("OptionsForm6"));
    setWindowTitle(QStringLiteral("Options"));
    files_ = opening.files;
    // The dialog's own copy: the opening's records are not shared with it.
    CopyGlobalDynamicOptions(opening.current.options, choice_.options);
    // The optional messages dialog edits this copy, so the message boxes keep their own answers
    // while the options are open.
    choice_.optionalAnswers = opening.current.optionalAnswers;
    // running_ keeps the language, zoom and folder of the running program, and choice_.nextStart
    // takes the edits. NeedsRestart compares the two, so running_ must not follow the controls.
    choice_.nextStart = running_ = opening.current.nextStart;
    // The fonts are edited as a Qt string list beside the options. They return to the options in
    // DlgButtonClick, and only if the list was changed.
    for (const std::string& font : choice_.options.general->favFonts)
        favoriteFonts_ << QString::fromStdString(font);
    const int page = opening.page;

    auto* outer = new QVBoxLayout(this);
    // The bottom margin leaves the height that the dialog's own buttons ask for, so that the pages
    // and the file buttons do not run beneath them.
    outer->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight());
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    categories_ = new QListWidget(this);
    categories_->setObjectName(QStringLiteral("CategoryLstBx"));
    categories_->setMaximumWidth(140);
    pages_ = new QStackedWidget(this);
    body->addWidget(categories_);
    body->addWidget(pages_, 1);

    // The order of these calls numbers the pages: opening.page, Page(), the category rows and the
    // help topics all count by it. The builders connect signals as they go, so each control is
    // filled before it is connected; an early signal would reach ControlChange while controls of
    // later pages do not exist yet.
    BuildGeneral(AddPage(QStringLiteral("General")));
    BuildView(AddPage(QStringLiteral("View")));
    BuildEdit(AddPage(QStringLiteral("Edit")));
    BuildLoadSave(AddPage(QStringLiteral("Load/Save")));
    BuildColors(AddPage(QStringLiteral("Colors")));
    BuildSpellcheck(AddPage(QStringLiteral("Spellcheck")));
    BuildTextLayout(AddPage(QStringLiteral("Text Layout")));
    BuildAccessibility(AddPage(QStringLiteral("Accessibility")));

    auto* files = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save to File..."), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    auto* load = new QPushButton(QStringLiteral("Load from File..."), this);
    load->setObjectName(QStringLiteral("LoadBtn"));
    load->setEnabled(!SettingsSwitches().noLoad);
    files->addWidget(save);
    files->addWidget(load);
    files->addStretch(1);
    outer->addLayout(files);
    connect(save, &QPushButton::clicked, this, [this] {
        // The file receives the options as edited so far, without waiting for OK. An edit that
        // fails its check therefore stops the save before a file name is asked for.
        if (!ValidateEdits())
            return;
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Settings to File..."), {}, QStringLiteral("INI files (*.ini)"));
        if (!file.isEmpty())
            SaveToFile(file);
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Load Settings from File..."), {}, QStringLiteral("INI files (*.ini)"));
        if (file.isEmpty() || !AskYesNo(FormatPath(kLoadQuestion, file)))
            return;
        if (LoadFromFile(file)) {
            // Ends the dialog with a result other than 1, so ShowOptionsDialog drops the edited
            // copy and reports only that settings were loaded. Returning the copy as well would
            // put the old settings over those just read.
            SetModalResult(2);
            CloseIfResultSet();
        }
    });

    // Connected after the pages have added their rows, so building the list does not switch pages.
    // The test skips row -1, which the list reports when nothing is current.
    connect(categories_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SetPage(row);
    });
    // Wide enough that no page scrolls sideways (its widest row whole beside the category list and
    // a vertical scroll bar), as far as the screen allows.
    int widest = 0;
    // The inner page is measured, not the scroll area around it, because a scroll area limits its
    // own size hint and would report too little for a wide page.
    for (int i = 0; i < pages_->count(); ++i)
        if (auto* scroll = qobject_cast<QScrollArea*>(pages_->widget(i)); scroll && scroll->widget())
            widest = std::max(widest, scroll->widget()->sizeHint().width());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Adds both outer margins, the category list, the gap, the widest page, the scroll bar and 4
    // spare pixels. With a gap of 6, a page of 600 and a bar of 16 that is 11 + 140 + 6 + 600 + 16
    // + 4 + 11 = 788; a page of 500 gives 688 and is raised to 760. The floor of 6 covers a style
    // that reports a smaller or negative spacing.
    int width = std::max(
        760, 11 + categories_->maximumWidth() + std::max(6, body->spacing()) + widest + scrollBar + 4 + 11);
    // The screen limit comes after the minimum and so wins over it: with 1366 pixels available the
    // dialog gets at most 1326, and on a 700 pixel screen it goes down to 660.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    resize(width, 560);
    // A page number outside the range, such as one remembered from elsewhere, opens the nearest
    // page.
    SetPage(std::clamp(page, 0, int(opPageCount) - 1));
    // Gives the controls their first values. It must follow the page builders, since it uses
    // controls from nearly every page without checking that they exist.
    UpdateControls();
}

// The record that the pages read and write until the dialog closes. Colours are not edited here
// but in GetConfigMan().colorScheme.
TGlobalDynamicOptions& TOptionsForm6::Working()
{
    return choice_.options;
}

QWidget* TOptionsForm6::AddPage(const QString& title)
{
    auto* scroll = new QScrollArea(pages_);
    // Lets the page grow to the width of the scroll area; without it the page would stay at its
    // own size hint when the dialog is enlarged.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(title);
    // The page owns this layout, and the builders get it back with a static_cast to QVBoxLayout.
    // Another kind of layout here would make those casts invalid.
    new QVBoxLayout(page);
    scroll->setWidget(page);
    pages_->addWidget(scroll);
    auto* item = new QListWidgetItem(title, categories_);
    item->setData(Qt::UserRole, pages_->count() - 1);
    return page;
}

QCheckBox* TOptionsForm6::AddBox(QWidget* page, const TOptionBox& box)
{
    auto* check = new QCheckBox(QString::fromUtf8(box.caption), page);
    check->setObjectName(QString::fromUtf8(box.name));
    page->layout()->addWidget(check);
    // Registering the box under its table name is what lets UpdateControls and ControlChange find
    // it. A box made without AddBox has to be registered and connected by hand, as the history and
    // full screen boxes are.
    boxes_[box.name] = check;
    Connect(check);
    return check;
}

// The list of names sets the order on the page, whatever the order in the table. A name that is
// not in the table, or belongs to another page, adds nothing and gives no error, so a misspelt
// name shows up only as a missing box.
void TOptionsForm6::AddBoxesOf(QWidget* page, TOptionsPage which, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        for (const TOptionBox& box : OptionBoxes())
            if (box.page == which && std::string_view(box.name) == name)
                AddBox(page, box);
}

void TOptionsForm6::Connect(QCheckBox* box)
{
    // toggled is emitted for setChecked as well as for a click, so a refresh from code arrives
    // here too and is stopped by refreshing_ in ControlChange.
    connect(box, &QCheckBox::toggled, this, [this, box] { ControlChange(box); });
}

void TOptionsForm6::Connect(QComboBox* box)
{
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { ControlChange(box); });
}

// Returns null when no page has built a box of that name. The loops over the table test for this,
// but the direct uses in UpdateControls do not, so the boxes named there must keep being built.
QCheckBox* TOptionsForm6::Box(const char* name) const
{
    const auto it = boxes_.find(name);
    return it == boxes_.end() ? nullptr : it->second;
}

void TOptionsForm6::BuildGeneral(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    AddBoxesOf(page, opGeneral, { "NewDocAtStartUpChkBx", "ShowTemplChkBx", "ContNumChkBx" });
    auto* formats = new QPushButton(QStringLiteral("Document F&ormats && Templates..."));
    formats->setObjectName(QStringLiteral("FmtNTmplBtn"));
    connect(formats, &QPushButton::clicked, this,
        [this] { ShowDocFmtAssocDialog(Working().defDocTemplates, this); });
    layout->addWidget(Row(page, { formats }));
    defaultsFor_ = NewCombo("DocFmtDefCmbBx", { "formatted documents:", "plain text documents:" });
    auto* defaultsLabel = new QLabel(QStringLiteral("&Defaults for"));
    defaultsLabel->setBuddy(defaultsFor_);
    std::vector<QWidget*> defaultsRow { defaultsLabel, defaultsFor_ };
    for (const auto& [command, caption, name] : { std::tuple { int(cmFontFormat), "&Font...", "DefFontBtn" },
             std::tuple { int(cmParagraphFormat), "Pa&ragraph...", "DefParBtn" },
             std::tuple { int(cmPageSettings), "Pa&ge Settings...", "DefPageBtn" } }) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(QString::fromUtf8(name));
        // The command id is copied into the lambda, since the tuple it came from is gone by the
        // time the button is clicked.
        connect(button, &QPushButton::clicked, this, [this, id = command] { EditTemplateDefaults(id); });
        defaultsRow.push_back(button);
    }
    layout->addWidget(Row(page, defaultsRow));
    histories_ = new TValEdit;
    histories_->setObjectName(QStringLiteral("HistEdt"));
    histories_->SetSepDigits(0);
    histories_->SetRange(0, kHistoriesMax);
    histories_->setMaximumWidth(60);
    connect(histories_, &TValEdit::ValChanged, this, [this] { ControlChange(histories_); });
    layout->addWidget(
        Row(page, { new QLabel(QStringLiteral("Number of items in the &histories:")), histories_ }));
    // Row has put the label first, so item 0 of the row's layout is the label and the cast holds.
    // Placing another widget before it would break this line.
    static_cast<QLabel*>(histories_->parentWidget()->layout()->itemAt(0)->widget())->setBuddy(histories_);
    AddBoxesOf(page, opGeneral, { "HistAutoCleanChkBx" });
    layout->addWidget(new QLabel(QStringLiteral("Histories to clear on program close:"), page));
    auto* clear = new QWidget(page);
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clear);
    // These boxes are picked by name alone and stand in one row in table order. "ClearClipChkBx"
    // does not start with "Clr" and so stays on the Edit page. AddBox is not used because it would
    // put each box on a line of its own.
    for (const TOptionBox& box : OptionBoxes())
        if (std::string_view(box.name).starts_with("Clr")) {
            auto* check = new QCheckBox(QString::fromUtf8(box.caption), clear);
            check->setObjectName(QString::fromUtf8(box.name));
            clearRow->addWidget(check);
            boxes_[box.name] = check;
            Connect(check);
        }
    clearRow->addStretch(1);
    AddBoxesOf(page, opGeneral, { "FullPathsChkBx", "RecBinChkBx", "UpdateFldsChkBx" });
    auto* books = new QPushButton(QStringLiteral("Address &Books..."));
    books->setObjectName(QStringLiteral("AdrBkBtn"));
    connect(books, &QPushButton::clicked, this, [this] {
        TManageAddrBookForm form(this);
        form.exec();
    });
    layout->addWidget(Row(page, { books }));
    measSys_ = NewCombo("MeasSysCmbBx", {});
    for (const char* unit : kUnitNames)
        measSys_->addItem(QString::fromUtf8(unit));
    // Connected only after the units are in the box, because adding the first one already changes
    // the current index.
    Connect(measSys_);
    auto* measLabel = new QLabel(QStringLiteral("&Measurement system:"));
    measLabel->setBuddy(measSys_);
    layout->addWidget(Row(page, { measLabel, measSys_ }));
    auto* messages = new QPushButton(QStringLiteral("Option&al Messages..."));
    messages->setObjectName(QStringLiteral("OptMsgBtn"));
    // The answers change with the other settings on OK, and stay as they were on Cancel.
    connect(messages, &QPushButton::clicked, this,
        [this] { ShowOptionalMessagesDialog(choice_.optionalAnswers, this); });
    layout->addWidget(Row(page, { messages }));
    userName_ = new QLineEdit;
    userName_->setObjectName(QStringLiteral("UserNameEdt"));
    userName_->setMinimumWidth(220);
    // textEdited reports typing but not setText, so refreshing the name from the options does not
    // come back as a change.
    connect(userName_, &QLineEdit::textEdited, this, [this] { ControlChange(userName_); });
    auto* nameLabel = new QLabel(QStringLiteral("U&ser name:"));
    nameLabel->setBuddy(userName_);
    layout->addWidget(Row(page, { nameLabel, userName_ }));
    AddBoxesOf(page, opGeneral, { "MulCopiesChkBx", "CheckUpdChkBx" });
    layout->addStretch(1);
}

void TOptionsForm6::BuildView(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    AddBoxesOf(page, opView, { "SpaceDotChkBx" });
    fieldShading_
        = NewCombo("FieldShadingCmbBx", { "Never", "When the \"Special Symbols\" mode is on", "Always" });
    Connect(fieldShading_);
    auto* shadingLabel = new QLabel(QStringLiteral("&Field shading:"));
    shadingLabel->setBuddy(fieldShading_);
    layout->addWidget(Row(page, { shadingLabel, fieldShading_ }));
    AddBoxesOf(page, opView, { "ParMarkChkBx", "PicPlchldChkBx" });
    // Changing the kind runs UpdateControls and not ControlChange. At that moment the second box
    // still shows the mode of the previous kind, and ControlChange would store it for the newly
    // chosen one.
    viewModeKind_ = NewCombo("DefViewModeCmbBx1", { "formatted documents:", "plain text documents:" });
    // The first three items are view modes looked up in kDefViewModeItems. The fourth is no mode
    // but a flag in flagsDOn, so ControlChange treats row 3 on its own; a new mode added before it
    // would shift that number.
    viewMode_ = NewCombo("DefViewModeCmbBx2",
        { "Draft", "Draft (wrap to window)", "Print Layout", "The view mode of the last active document" });
    // The kind only chooses which setting the second box shows.
    connect(viewModeKind_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(viewModeKind_); });
    Connect(viewMode_);
    auto* modeLabel = new QLabel(QStringLiteral("Default view m&ode for"));
    modeLabel->setBuddy(viewModeKind_);
    layout->addWidget(Row(page, { modeLabel, viewModeKind_, viewMode_ }));
    AddBoxesOf(page, opView,
        { "CentDraftChkBx", "CentPLChkBx", "OneColChkBx", "HideSpaceChkBx", "DimHeadChkBx",
            "ThickPgMargChkBx", "TitlePgChkBx", "NavToolChkBx", "HideDocBarChkBx" });
    auto* zoom = new QPushButton(QStringLiteral("Default &Zoom..."));
    zoom->setObjectName(QStringLiteral("DefZoomBtn"));
    connect(zoom, &QPushButton::clicked, this, [this] { ShowDefZoomDialog(Working().view->defZoom, this); });
    layout->addWidget(Row(page, { zoom }));
    layout->addWidget(new QLabel(QStringLiteral("When the \"Full Screen\" mode is on, hide:"), page));
    auto* grid = new QWidget(page);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const TOptionBox& box : OptionBoxes())
        if (box.word == TFlagWord::FullScreen) {
            auto* check = new QCheckBox(QString::fromUtf8(box.caption), grid);
            check->setObjectName(QString::fromUtf8(box.name));
            // Four boxes to a line, filled from the left: the sixth box, with n = 5, goes to row
            // 1, column 1.
            gridLayout->addWidget(check, n / 4, n % 4);
            boxes_[box.name] = check;
            Connect(check);
            ++n;
        }
    layout->addWidget(grid);
    layout->addStretch(1);
}

void TOptionsForm6::BuildEdit(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    AddBoxesOf(page, opEdit,
        { "SelWholeWordsChkBx", "DragDropChkBx", "DiscreteScrollChkBx", "GrpUndoChkBx", "FrmtWithoutSelChkBx",
            "UndoAfterSaveChkBx", "URLsAsWordsChkBx", "FindWordAtCursorChkBx", "TabLstLvlChkBx",
            "SmartCutChkBx", "CtrlClkHLinkChkBx", "ClprdHstrChkBx", "SelInstancesChkBx", "FastNavChkBx" });
    auto* fonts = new QPushButton(QStringLiteral("&My Favorite Fonts..."));
    fonts->setObjectName(QStringLiteral("FavFntBtn"));
    connect(fonts, &QPushButton::clicked, this, [this] {
        TStringListEditorOptions options;
        options.title = QStringLiteral("Favorite Fonts");
        options.label = QStringLiteral("&Favorite Fonts:");
        options.predefined = FontFamilyNames();
        // Only notes that the list was edited. The options get the new fonts on OK, so a cancelled
        // dialog leaves them alone.
        if (EditStringList(favoriteFonts_, options, this))
            fontsChanged_ = true;
    });
    auto* sizes = new QPushButton(QStringLiteral("Font Si&zes..."));
    sizes->setObjectName(QStringLiteral("FntSizesBtn"));
    connect(sizes, &QPushButton::clicked, this, [this] {
        std::vector<int32_t>& list = Working().general->fontSizes;
        ShowFontSizesDialog(list, this);
    });
    layout->addWidget(Row(page, { fonts, sizes }));
    AddBoxesOf(page, opEdit, { "FavFntChkBx" });
    linkColor_ = new QPushButton(QStringLiteral("Color..."));
    linkColor_->setObjectName(QStringLiteral("HLinkColCmbBx"));
    connect(linkColor_, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(ToQColor(Working().edit->hLinkColor), this);
        if (c.isValid()) {
            Working().edit->hLinkColor = FromQColor(c);
            UpdateControls();
        }
    });
    linkUnderline_ = new QCheckBox(QStringLiteral("&underline"));
    linkUnderline_->setObjectName(QStringLiteral("HLinkULineChkBx"));
    Connect(linkUnderline_);
    layout->addWidget(Row(page,
        { new QLabel(QStringLiteral("Default formatting for hyperlinks:")), linkColor_, linkUnderline_ }));
    AddBoxesOf(page, opEdit,
        { "AposChkbx", "WrapChkBx", "PicAutoSizeChkBx", "BulChkBx", "CtrlHomeChkBx", "EditROnlyChkBx" });
    searchTool_ = NewCombo(
        "SearchToolCmbBx", { "The Find/Replace panel of the Control Board", "The Find/Replace dialog" });
    collapsible_ = NewCombo("ColHCmbBx",
        { "Enabled, and saved to document files", "Enabled, but not saved to document files", "Disabled" });
    calculate_ = NewCombo(
        "CalcCmbBx", { "replaces the document selection with result", "puts result onto the clipboard" });
    for (QComboBox* box : { searchTool_, collapsible_, calculate_ })
        Connect(box);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Default sea&rch tool (Ctrl+F):"), searchTool_);
    form->addRow(QStringLiteral("Colla&psible headings:"), collapsible_);
    form->addRow(QStringLiteral("The \"Calculate\" tool"), calculate_);
    // No range or unit is set here, since both depend on the measurement system; UpdateControls
    // sets them at each refresh that the edit itself did not cause.
    bell_ = new TValEdit;
    bell_->setObjectName(QStringLiteral("BellEdt"));
    bell_->setMaximumWidth(90);
    connect(bell_, &TValEdit::ValChanged, this, [this] { ControlChange(bell_); });
    form->addRow(QStringLiteral("Margin bell area:"), bell_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Copy to clipboard as:"), page));
    clipFormats_ = new QListWidget(page);
    clipFormats_->setObjectName(QStringLiteral("ClipFmtLstBx"));
    // The row of a format is its bit number in clipFmts, and a set bit means the format is not
    // copied. With only HTML unticked the value is 1 << 1 = 2, and 0 means that all four are
    // copied.
    for (const char* name : { "Rich Text Format", "HTML", "Plain text", "Bitmap" }) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), clipFormats_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    clipFormats_->setMaximumHeight(90);
    // Connected after the rows have their flags, because changing the flags of an item in the list
    // also emits itemChanged.
    connect(clipFormats_, &QListWidget::itemChanged, this, [this] { ControlChange(clipFormats_); });
    layout->addWidget(clipFormats_);
    layout->addWidget(new QLabel(QStringLiteral("Clear clipboard"), page));
    AddBoxesOf(page, opEdit, { "ClearClipChkBx" });
    layout->addStretch(1);
}

void TOptionsForm6::BuildLoadSave(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    userFolder_ = new QLineEdit;
    userFolder_->setObjectName(QStringLiteral("UserFolderEdt"));
    userFolder_->setReadOnly(true);
    userFolder_->setMinimumWidth(320);
    // Shows the folder in use now. A newly chosen one replaces the text at once, but it is only
    // recorded for the next start.
    userFolder_->setText(QString::fromStdString(UserDataFolder().string()));
    auto* browse = new QPushButton(QStringLiteral("Bro&wse..."));
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    // A portable copy keeps its user files beside the program.
    browse->setEnabled(!SettingsPlaces().portable);
    connect(browse, &QPushButton::clicked, this, [this] {
        const fs::path start = GetDefaultDataFolder(choice_.nextStart.folder);
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QString::fromUtf8(kUserFolderTitle), QString::fromStdString(start.string()));
        if (!chosen.isEmpty())
            ChooseUserFolder(fs::path(chosen.toStdString()));
    });
    layout->addWidget(
        Row(page, { new QLabel(QStringLiteral("User &files location:")), userFolder_, browse }));
    AddBoxesOf(page, opLoadSave,
        { "ReloadDocsChkBx", "HLinkChkBx", "LoadImgChkBx", "FileConvChkBx", "FileNameFromDocChkBx",
            "OfferDocPropChkBx", "SaveAsToCurChkBx", "SaveCaretPosChkBx", "CompactRTFChkBx", "BinImgChkBx",
            "DocBarSaveChkBx" });
    auto* text = new QPushButton(QStringLiteral("Save Plain &Text Files As..."));
    text->setObjectName(QStringLiteral("TxtSettingsBtn"));
    connect(text, &QPushButton::clicked, this, [this] {
        ShowTxtSettingsDialog(Working().loadSave->txtEncoding, Working().loadSave->txtLineEnd, this);
    });
    auto* backups = new QPushButton(QStringLiteral("&Backup Files..."));
    backups->setObjectName(QStringLiteral("BackupFilesBtn"));
    connect(
        backups, &QPushButton::clicked, this, [this] { ShowBackupFilesDialog(*Working().loadSave, this); });
    layout->addWidget(Row(page, { text, backups }));
    safeguard_ = new QCheckBox(QStringLiteral("&Safeguard every"));
    safeguard_->setObjectName(QStringLiteral("SafeguardChkBx"));
    Connect(safeguard_);
    safeguardMinutes_ = new TValEdit;
    safeguardMinutes_->setObjectName(QStringLiteral("SafeguardEdt"));
    safeguardMinutes_->SetSepDigits(0);
    // The range starts at 1 because 0 in the options means that saving at intervals is off; the
    // check box beside the edit stands for that.
    safeguardMinutes_->SetRange(1, 120);
    safeguardMinutes_->setMaximumWidth(50);
    connect(safeguardMinutes_, &TValEdit::ValChanged, this, [this] { ControlChange(safeguardMinutes_); });
    layout->addWidget(Row(page,
        { safeguard_, safeguardMinutes_,
            new QLabel(QStringLiteral("minutes (against system failure && crashes)")) }));
    layout->addStretch(1);
}

void TOptionsForm6::BuildColors(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    colorModeBox_ = NewCombo("ColModeCmbBx", { "Light", "Dark", "Custom" });
    Connect(colorModeBox_);
    auto* modeLabel = new QLabel(QStringLiteral("Color &mode:"));
    modeLabel->setBuddy(colorModeBox_);
    layout->addWidget(Row(page, { modeLabel, colorModeBox_ }));
    followDesktop_
        = new QCheckBox(QStringLiteral("&Automatically switch between the Light and Dark modes"), page);
    followDesktop_->setObjectName(QStringLiteral("AutoColModeChkBx"));
    // Shown only where the desktop says whether it is light or dark.
    followDesktop_->setVisible(DesktopReportsColorScheme());
    Connect(followDesktop_);
    layout->addWidget(followDesktop_);
    // The interface colour is picked with the program's own picker, previewed as it changes.
    uiColor_ = new TGuiColorComboBox();
    uiColor_->setObjectName(QStringLiteral("GUIColorCmbBx"));
    // Changes the interface colour of the current mode in the live configuration and leaves the
    // rest of that mode as it was. The picker's value is turned round first, because the settings
    // keep red in the low byte.
    uiColor_->onApply = [this](uint32_t rgb) {
        TColorSchemeOptions& colors = GetConfigMan().colorScheme;
        TColorMode mode = GetColorMode(colors, colors.currentMode);
        mode.ui = int32_t(SwapRedBlue(rgb));
        SetColorMode(colors, colors.currentMode, mode);
        PreviewColors();
    };
    layout->addWidget(Row(page, { new QLabel(QStringLiteral("Main &GUI color:")), uiColor_ }));
    presetBox_ = NewCombo("ColSchemeCmbBx", {});
    for (const TColorPreset& preset : ColorPresets())
        presetBox_->addItem(QString::fromUtf8(preset.name));
    // activated reports a pick by the user and not setCurrentIndex, and it also comes when the
    // same item is picked again. That allows a preset to be applied anew.
    connect(presetBox_, &QComboBox::activated, this, [this] { ControlChange(presetBox_); });
    layout->addWidget(Row(page, { new QLabel(QStringLiteral("Document color &preset:")), presetBox_ }));
    layout->addWidget(new QLabel(QStringLiteral("&Document colors:"), page));
    colorItems_ = new QListWidget(page);
    colorItems_->setObjectName(QStringLiteral("ColItemLstBx"));
    for (const char* name : kColorEntryNames)
        new QListWidgetItem(QString::fromUtf8(name), colorItems_);
    // Selects a first row so that the Color button has an entry to work on. Without one
    // currentRow() is -1, which ChooseColor takes to mean the interface colour.
    colorItems_->setCurrentRow(0);
    layout->addWidget(colorItems_);
    itemColor_ = new QPushButton(QStringLiteral("Color..."));
    itemColor_->setObjectName(QStringLiteral("ColCmbBx"));
    connect(itemColor_, &QPushButton::clicked, this, [this] { ChooseColor(colorItems_->currentRow()); });
    restoreColors_ = new QPushButton(QStringLiteral("&Restore Default Colors"));
    restoreColors_->setObjectName(QStringLiteral("RestoreColModeBtn"));
    // Restores the current mode alone, both its interface colour and its document colours; the
    // other modes keep theirs.
    connect(restoreColors_, &QPushButton::clicked, this, [this] {
        TColorSchemeOptions& o = GetConfigMan().colorScheme;
        SetColorMode(o, o.currentMode, DefaultColorMode(o.currentMode));
        PreviewColors();
    });
    layout->addWidget(Row(page, { itemColor_, restoreColors_ }));
    AddBoxesOf(page, opColors, { "AdjContrChkBx", "AdjContrWBChkBx" });
}

void TOptionsForm6::BuildSpellcheck(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    spellPage_ = new TSpellOptionsPage(page);
    layout->addWidget(spellPage_);
    connect(spellPage_, &TSpellOptionsPage::Changed, this, [this] { ControlChange(spellPage_); });
    underlineBoldness_ = new QSlider(Qt::Horizontal);
    underlineBoldness_->setObjectName(QStringLiteral("SCULBTrackBar"));
    // The range is set before the signal is connected. The value becomes the top byte of scul,
    // where ControlChange stores it.
    underlineBoldness_->setRange(0, 4);
    underlineBoldness_->setMaximumWidth(120);
    connect(underlineBoldness_, &QSlider::valueChanged, this, [this] { ControlChange(underlineBoldness_); });
    underlineColor_ = new QPushButton(QStringLiteral("Color..."));
    underlineColor_->setObjectName(QStringLiteral("SCULCCmbBx"));
    connect(underlineColor_, &QPushButton::clicked, this, [this] {
        // One number holds both parts of the underline: the colour in the low 24 bits and the
        // boldness in the top byte. Hence only the low part goes to the colour dialog.
        int32_t& scul = Working().general->scul;
        const QColor c = QColorDialog::getColor(ToQColor(scul & 0xFFFFFF), this);
        if (c.isValid()) {
            // Replaces the colour and keeps the boldness: with 0x020000FF (boldness 2, red),
            // choosing blue gives 0x02FF0000.
            scul = (scul & int32_t(0xFF000000)) | FromQColor(c);
            // Shown on the documents at once; Cancel puts the old underline back.
            ApplySpellingUnderline(scul);
            RepaintProgram(this);
            UpdateControls();
        }
    });
    layout->addWidget(Row(page,
        { new QLabel(QStringLiteral("Underline &boldness:")), underlineBoldness_,
            new QLabel(QStringLiteral("Underline colo&r:")), underlineColor_ }));
}

void TOptionsForm6::BuildTextLayout(QWidget* page)
{
    AddBoxesOf(page, opTextLayout, { "JustifySpaceChkBx", "JustifyNonbrSpaceChkBx" });
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm6::BuildAccessibility(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // The items come from kRenderItems before the box is connected below, so filling it is not
    // taken for a user's choice.
    render_ = NewCombo("RenderCmbBx", {});
    for (const char* item : kRenderItems)
        render_->addItem(QString::fromUtf8(item));
    accels_ = NewCombo("AccelCmbBx", { "System", "Always", "Never" });
    Connect(render_);
    Connect(accels_);
    uiLanguage_ = NewCombo("UILangBox", {});
    for (const auto& [name, pack] : kUiLanguages)
        uiLanguage_->addItem(QString::fromUtf8(name), QString::fromUtf8(pack));
    // A stored language that is not in the list gives -1 from findData and is shown as the first
    // row, English. The stored name is left as it is until the user picks a language.
    const int language = uiLanguage_->findData(QString::fromStdString(choice_.nextStart.language));
    uiLanguage_->setCurrentIndex(std::max(language, 0));
    connect(uiLanguage_, &QComboBox::activated, this, [this](int index) {
        const std::string pack = uiLanguage_->itemData(index).toString().toStdString();
        std::error_code ec;
        // A pack not on this machine is fetched at the next start, when the user wants it.
        if (pack.empty() || fs::exists(UserDataFolder() / "Lang" / (pack + ".zip"), ec)
            || AskYesNo(FormatPath(kDownloadPackQuestion, uiLanguage_->itemText(index))))
            choice_.nextStart.language = pack;
        const QSignalBlocker quiet(uiLanguage_);
        // Shows the stored language again, whatever was clicked. If the user picks Polski, has no
        // pl.zip and declines the download, nextStart.language is unchanged and the box returns to
        // the earlier language.
        uiLanguage_->setCurrentIndex(
            std::max(uiLanguage_->findData(QString::fromStdString(choice_.nextStart.language)), 0));
    });
    uiZoom_ = NewCombo("GUIZoomCmbBx", {});
    for (int percent = 100; percent <= 150; percent += 5)
        uiZoom_->addItem(QStringLiteral("%1%").arg(percent), percent);
    // The list runs from 100 to 150 in steps of 5. A stored zoom between the steps, such as 123,
    // is shown as 100% but stays stored until the user picks another.
    uiZoom_->setCurrentIndex(std::max(uiZoom_->findData(choice_.nextStart.zoom), 0));
    connect(uiZoom_, &QComboBox::activated, this,
        [this](int index) { choice_.nextStart.zoom = uiZoom_->itemData(index).toInt(); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User interface &language:"), uiLanguage_);
    form->addRow(QStringLiteral("Size of &text and controls:"), uiZoom_);
    form->addRow(QStringLiteral("&Render document text using"), render_);
    form->addRow(QStringLiteral("Show &keyboard accelerators:"), accels_);
    layout->addLayout(form);
    auto* caret = new QPushButton(QStringLiteral("Text &Cursor Options..."));
    caret->setObjectName(QStringLiteral("CaretOptBtn"));
    connect(caret, &QPushButton::clicked, this, [this] {
        // The caret settings are collected into a record of their own and written back only when
        // the dialog reports a change to keep, so cancelling it leaves the options untouched.
        TCaretRecord options = CaretOptionsOf(*Working().edit);
        if (ShowCaretOptionsDialog(options, this))
            SetCaretOptions(*Working().edit, options);
    });
    layout->addWidget(Row(page, { caret }));
    AddBoxesOf(page, opAccessibility, { "ItCursorChkBx" });
    auto* places = new QGroupBox(QStringLiteral("Preferable cursor position:"), page);
    auto* placesRow = new QHBoxLayout(places);
    const char* captions[4] = { "t&op", "&middle", "&bottom", "&don't care" };
    const char* names[4] = { "PrefCPTBtn", "PrefCPMBtn", "PrefCPBBtn", "PrefCPABtn" };
    for (int i = 0; i < 4; ++i) {
        cursorPlace_[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), places);
        cursorPlace_[size_t(i)]->setObjectName(QString::fromUtf8(names[i]));
        placesRow->addWidget(cursorPlace_[size_t(i)]);
        // Choosing a place toggles two buttons, the old one off and the new one on. Only the one
        // going on reports, so ControlChange runs once for the choice.
        connect(cursorPlace_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                ControlChange(cursorPlace_[size_t(i)]);
        });
    }
    layout->addWidget(places);
    AddBoxesOf(page, opAccessibility, { "InsCharAnimChkBx" });
    layout->addStretch(1);
}

int TOptionsForm6::Page() const
{
    return pages_->currentIndex();
}

void TOptionsForm6::SetPage(int page)
{
    pages_->setCurrentIndex(page);
    // setCurrentRow emits currentRowChanged, which calls SetPage again with the same page. The
    // test ends that second call here, and it also avoids the detour when the change came from the
    // list itself.
    if (categories_->currentRow() != page)
        categories_->setCurrentRow(page);
    SetHelpTopic(kOptionsHelpTopic + uint32_t(page));
}

// Shows the options in the controls and sets which of them are enabled. A sender is the control
// the user is working in: the text edits and the spelling page are not rewritten while they are
// the sender, so typing and the cursor are not disturbed. Without a sender everything is
// refreshed.
void TOptionsForm6::UpdateControls(QObject* sender)
{
    // The setters below emit the same signals as the user's actions. Without this flag the first
    // of them would make ControlChange read controls not yet filled and write their old contents
    // over the options.
    refreshing_ = true;
    const TGlobalDynamicOptions& o = Working();
    const TGeneralOptions& g = *o.general;
    for (const TOptionBox& box : OptionBoxes())
        if (QCheckBox* check = Box(box.name))
            check->setChecked(IsBoxChecked(o, box));

    // General
    if (sender != histories_)
        histories_->SetValue(g.histories);
    // With no history kept there is nothing to clean or clear, so these boxes are greyed. Their
    // ticks still show the stored flags and return to use when the number rises above 0.
    const bool histories = g.histories > 0;
    for (const char* name :
        { "HistAutoCleanChkBx", "ClrFileChkBx", "ClrFldrChkBx", "ClrSrchChkBx", "ClrEbookChkBx" })
        Box(name)->setEnabled(histories);
    if (IsPortableCopy()) {
        // Must come after the loop that sets the boxes from the flags, or the loop would undo it.
        // As ControlChange reads the ticks, its next run stores this forced one too.
        Box("RecBinChkBx")->setChecked(true);
        Box("RecBinChkBx")->setEnabled(false);
    }
    measSys_->setCurrentIndex(int(WorkingUnit(o)));
    if (sender != userName_)
        userName_->setText(QString::fromStdU16String(g.usrName));

    // View
    fieldShading_->setCurrentIndex(std::clamp(o.view->fldShading, 0, 2));
    // Row 1 is the plain text kind. It decides here and in ControlChange which of the two stored
    // view modes the second box stands for.
    const bool text = viewModeKind_->currentIndex() == 1;
    viewMode_->setCurrentIndex(text
            ? DefViewModeIndex(o.viewModeTxt, (g.flagsDOn & kDOnLastViewModeText) != 0)
            : DefViewModeIndex(o.viewMode, (g.flagsDOn & kDOnLastViewModeFormatted) != 0));

    // Edit
    searchTool_->setCurrentIndex((o.edit->flags & kEfSearchWithPanel) ? 0 : 1);
    // A stored value outside 0 to 2 is shown as the nearest choice. ControlChange stores the shown
    // row, so the corrected number replaces the old one at the next change of a control.
    collapsible_->setCurrentIndex(std::clamp(o.edit->colH, 0, 2));
    calculate_->setCurrentIndex((g.flagsDOff & kDOffCalcReplaces) ? 0 : 1);
    // The edit being typed in keeps its text; the others show the value in the working unit.
    if (sender != bell_) {
        // The margin is stored in twips, 1440 to the inch, and only its display depends on the
        // unit. Choosing another measurement system therefore refreshes the tail text, range and
        // value here while the stored margin stays the same.
        const TMeasureUnit unit = WorkingUnit(o);
        bell_->SetSepDigits(2);
        bell_->SetTailString(QString::fromStdString(GetUnitName(unit)));
        bell_->SetRange(0, TwipsToUnits(kMarginBellMaxTwips, unit));
        bell_->SetValue(TwipsToUnits(o.edit->margBellArea, unit));
    }
    for (int i = 0; i < clipFormats_->count(); ++i)
        clipFormats_->item(i)->setCheckState((o.edit->clipFmts & (1 << i)) ? Qt::Unchecked : Qt::Checked);
    PaintSwatch(linkColor_, o.edit->hLinkColor);
    linkUnderline_->setChecked(o.edit->hLinkULine != 0);

    // Load/Save
    Box("BinImgChkBx")->setEnabled(!(o.loadSave->flags & 1));
    // One number serves two controls: 0 or less leaves the box unticked, and a positive value is
    // the interval in minutes.
    safeguard_->setChecked(o.loadSave->autoSave > 0);
    safeguardMinutes_->setEnabled(o.loadSave->autoSave > 0);
    // When the interval is off the stored 0 is below the edit's range of 1 to 120, so the greyed
    // edit shows 1 instead.
    if (sender != safeguardMinutes_)
        safeguardMinutes_->SetValue(std::max(1, o.loadSave->autoSave));

    // Colors
    const TColorSchemeOptions& colors = GetConfigMan().colorScheme;
    const bool follow = FollowsDesktopScheme(colors);
    followDesktop_->setChecked(follow);
    colorModeBox_->setCurrentIndex(colors.currentMode);
    // The mode can be chosen by hand unless it follows the desktop. Where the desktop does not
    // report light or dark, the box stays usable even if following is stored, because its check
    // box is hidden there.
    colorModeBox_->setEnabled(!follow || !DesktopReportsColorScheme());
    const TColorMode mode = GetColorMode(colors, colors.currentMode);
    uiColor_->SetColor(SwapRedBlue(uint32_t(mode.ui)));
    presetBox_->setCurrentIndex(FindColorPreset(mode.scheme));
    for (int i = 0; i < colorItems_->count(); ++i) {
        QPixmap swatch(14, 10);
        swatch.fill(ToQColor(int32_t(GetSchemeColor(mode.scheme, i) & 0xFFFFFF)));
        colorItems_->item(i)->setIcon(QIcon(swatch));
    }
    // Greyed when the current mode already equals its default, so the button also tells whether
    // anything was changed in it.
    restoreColors_->setEnabled(!ColorModesEqual(mode, DefaultColorMode(colors.currentMode)));
    // Reads the tick set from the flags at the top of this method, so it has to stay after that
    // loop.
    Box("AdjContrWBChkBx")->setEnabled(Box("AdjContrChkBx")->isChecked());

    // Spellcheck
    if (sender != spellPage_)
        spellPage_->SetOptions(uint32_t(g.scFlags));
    const bool asYouType = (g.scFlags & kSpellAsYouType) != 0;
    // The boldness and colour controls are enabled only when checking as you type and bit 8 of the
    // flags are both on.
    const bool underline = asYouType && (g.scFlags & (1 << 8));
    // The shift of a signed number copies its sign into the upper bits; the mask leaves just the
    // boldness byte.
    underlineBoldness_->setValue((g.scul >> 24) & 0xFF);
    underlineBoldness_->setEnabled(underline);
    underlineColor_->setEnabled(underline);
    PaintSwatch(underlineColor_, g.scul & 0xFFFFFF);

    // Accessibility
    render_->setCurrentIndex(g.txtRender < kRenderChoices ? g.txtRender : 0);
    accels_->setCurrentIndex(std::clamp(g.kAccels, 0, 2));
    cursorPlace_[size_t(std::clamp(o.edit->prefCurPos, 0, 3))]->setChecked(true);
    // From here on signals count as the user's again. An early return added above would leave the
    // flag set, and ControlChange would then ignore all further input.
    refreshing_ = false;
}

// Reads the controls into the options. Those that show a stored value exactly are read on each
// call, whoever sent it. Those that convert a value, can hold unfinished text or have side effects
// are read only when they are the sender, so that another control's change neither rounds a value
// nor asks a question.
void TOptionsForm6::ControlChange(QObject* sender)
{
    if (refreshing_)
        return;
    TGlobalDynamicOptions& o = Working();
    TGeneralOptions& g = *o.general;
    // The flag words: exactly the bits this dialog owns are cleared, then the checked ones set.
    const int32_t viewModeBits = g.flagsDOn & (kDOnLastViewModeFormatted | kDOnLastViewModeText);
    for (int w = 0; w < int(TFlagWord::Count); ++w)
        FlagWordOf(o, TFlagWord(w)) &= ~OwnedBits(TFlagWord(w));
    // Rebuilds the flags from the ticks. A table box that no page shows is skipped, so if its bit
    // is among the owned ones it stays cleared; a new table entry needs a control as well.
    for (const TOptionBox& box : OptionBoxes())
        if (QCheckBox* check = Box(box.name))
            SetBoxBit(o, box, check->isChecked());
    // This choice and the next only set their bit. Going back to the second item works because the
    // bit was cleared with the owned bits above, so OwnedBits has to include both.
    if (searchTool_->currentIndex() == 0)
        o.edit->flags |= kEfSearchWithPanel;
    if (calculate_->currentIndex() == 0)
        g.flagsDOff |= kDOffCalcReplaces;
    // The view-mode box shows one kind of document at a time; the other kind keeps its choice.
    const bool text = viewModeKind_->currentIndex() == 1;
    const int32_t shownBit = text ? kDOnLastViewModeText : kDOnLastViewModeFormatted;
    // Puts back the flag of the kind not shown, which the clearing above may have removed. With
    // the box on plain text, the formatted flag returns from viewModeBits and the text flag is
    // decided below from the pick.
    g.flagsDOn |= viewModeBits & ~shownBit;
    const int pick = viewMode_->currentIndex();
    // Row 3 sets the flag and leaves the stored mode alone. Rows 0 to 2 store a mode and leave the
    // flag cleared, and -1 changes neither.
    if (pick == 3)
        g.flagsDOn |= shownBit;
    else if (pick >= 0)
        (text ? o.viewModeTxt : o.viewMode) = kDefViewModeItems[pick];

    // An edit without a usable number returns no value, and the last good one stays in the options
    // while the user types.
    if (sender == histories_)
        if (const std::optional<int> v = histories_->Value())
            g.histories = *v;
    // Stores the unit only if it differs from the one already in effect. Picking the unit that the
    // present setting yields anyway leaves that setting as it is.
    if (sender == measSys_ && measSys_->currentIndex() != MeasurementUnit(g, GetConfigMan().context.metric))
        g.measurements = measSys_->currentIndex();
    if (sender == userName_)
        g.usrName = userName_->text().toStdU16String();
    o.view->fldShading = fieldShading_->currentIndex();
    o.edit->colH = collapsible_->currentIndex();
    // The typed number is converted back to twips and held between 0 and the largest margin. Doing
    // this for other senders too could shift the stored value a little through rounding at each
    // change.
    if (sender == bell_)
        if (const std::optional<int> v = bell_->Value())
            o.edit->margBellArea = std::clamp(UnitsToTwips(*v, WorkingUnit(o)), 0, kMarginBellMaxTwips);
    int32_t clip = 0;
    for (int i = 0; i < clipFormats_->count(); ++i)
        if (clipFormats_->item(i)->checkState() != Qt::Checked)
            clip |= 1 << i;
    o.edit->clipFmts = clip;
    o.edit->hLinkULine = linkUnderline_->isChecked() ? 1 : 0;
    // Ticking starts with 3 minutes and unticking stores 0, so the earlier interval is not
    // remembered: 10 minutes switched off and on again becomes 3.
    if (sender == safeguard_)
        o.loadSave->autoSave = safeguard_->isChecked() ? 3 : 0;
    // A number counts only while the box is ticked; otherwise a change in the edit would switch
    // the saving on by itself.
    if (sender == safeguardMinutes_ && safeguard_->isChecked())
        if (const std::optional<int> v = safeguardMinutes_->Value())
            o.loadSave->autoSave = *v;

    // Colours act on the real modes at once.
    TColorSchemeOptions& colors = GetConfigMan().colorScheme;
    if (sender == colorModeBox_ || sender == followDesktop_) {
        // Without a desktop scheme to follow, choosing a mode is choosing it for good.
        const bool follow = DesktopReportsColorScheme() && followDesktop_->isChecked();
        ChooseColorMode(colors, colorModeBox_->currentIndex(), follow, SystemInfoRelay().IsSystemDarkTheme());
        PreviewColors();
    }
    // Replaces the document colours of the current mode by the preset's and keeps its interface
    // colour.
    if (sender == presetBox_ && presetBox_->currentIndex() >= 0) {
        TColorMode mode = GetColorMode(colors, colors.currentMode);
        mode.scheme = PresetScheme(presetBox_->currentIndex());
        SetColorMode(colors, colors.currentMode, mode);
        PreviewColors();
    }

    if (sender == spellPage_) {
        // The old state is taken before the flags are overwritten, so that SpellcheckToggled runs
        // only when checking as you type really changes and not for each option on the page.
        const bool wasOn = (g.scFlags & kSpellAsYouType) != 0;
        g.scFlags = int32_t(spellPage_->Options()) | kSpellAlways;
        const bool on = (g.scFlags & kSpellAsYouType) != 0;
        if (on != wasOn)
            SpellcheckToggled(on);
    }
    if (sender == underlineBoldness_) {
        // The slider value goes into the top byte and the colour stays: boldness 3 with 0x0000FF
        // gives 0x030000FF.
        g.scul = (g.scul & 0xFFFFFF) | (underlineBoldness_->value() << 24);
        ApplySpellingUnderline(g.scul);
        RepaintProgram(this);
    }
    g.txtRender = render_->currentIndex();
    g.kAccels = accels_->currentIndex();
    for (int i = 0; i < 4; ++i)
        if (cursorPlace_[size_t(i)]->isChecked())
            o.edit->prefCurPos = i;
    // Brings the dependent controls in line, such as greyed boxes and the bell's unit. Passing the
    // sender on keeps the edit being typed in as it is.
    UpdateControls(sender);
}

// Keeps Razed Arid in step with checking as you type by means of two flags. When the user agrees
// to switch it off, its On bit is exchanged for Parked. When checking is turned on again, only a
// parked feature is offered, and agreeing exchanges the bits back. A user who never had it on is
// not asked.
void TOptionsForm6::SpellcheckToggled(bool on)
{
    TGlobalDynamicOptions& o = Working();
    int32_t& edit = o.edit->flags;
    if (on && !(edit & kEfRazedAridOn) && (edit & kEfRazedAridParked)) {
        if (ShowOptionalMessageBox(kEnableRazedArid, TMessageKind::Confirm, kOptMsgEnableRazedArid)
            == mrYes) {
            edit |= kEfRazedAridOn;
            edit &= ~kEfRazedAridParked;
        }
    } else if (!on && (edit & kEfRazedAridOn)) {
        if (ShowOptionalMessageBox(kDisableRazedArid, TMessageKind::Confirm, kOptMsgDisableRazedArid)
            == mrYes) {
            edit &= ~kEfRazedAridOn;
            edit |= kEfRazedAridParked;
        } else {
            o.general->scFlags |= kSpellAsYouType;
        }
    }
}

// Lets the user pick the colour of one scheme entry, or of the interface when entry is negative.
// The whole mode is read, one colour is changed and the mode is written back, so the other colours
// stay. Cancelling the colour dialog returns before anything is written.
void TOptionsForm6::ChooseColor(int entry)
{
    TColorSchemeOptions& colors = GetConfigMan().colorScheme;
    TColorMode mode = GetColorMode(colors, colors.currentMode);
    const int32_t current = entry < 0 ? mode.ui : int32_t(GetSchemeColor(mode.scheme, entry) & 0xFFFFFF);
    const QColor chosen = QColorDialog::getColor(ToQColor(current), this);
    if (!chosen.isValid())
        return;
    if (entry < 0)
        mode.ui = FromQColor(chosen);
    else if (entry < kSchemeEntryCount)
        mode.scheme.Colors[size_t(entry)] = FromQColor(chosen);
    SetColorMode(colors, colors.currentMode, mode);
    PreviewColors();
}

void TOptionsForm6::PreviewColors()
{
    // Records that the live colours were touched, since they are changed outside the dialog's copy
    // and comparing options would not show it.
    colorsChanged_ = true;
    ApplyColorMode();
    // Refreshes without a sender, so swatches, preset and the restore button all follow the new
    // mode. When called from ControlChange this is a full refresh in the middle of it, after which
    // ControlChange goes on.
    UpdateControls();
}

// Checks the edits one after another and stops at the first that fails. The minutes are checked
// only while the box is ticked, because otherwise their number is not used and should not hold up
// OK.
bool TOptionsForm6::ValidateEdits()
{
    if (!histories_->Validate() || !bell_->Validate())
        return false;
    return !safeguard_->isChecked() || safeguardMinutes_->Validate();
}

void TOptionsForm6::DlgButtonClick(QObject* sender)
{
    // The base class goes first because it sets the modal result for the clicked button; the rest
    // applies only to OK, which is result 1.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    if (!ValidateEdits()) {
        // Takes the OK back, so that the user can correct the edit instead of closing the dialog
        // with it.
        SetModalResult(0);
        return;
    }
    // The typed values count even when their change signal has not come yet.
    ControlChange(histories_);
    ControlChange(bell_);
    if (safeguard_->isChecked())
        ControlChange(safeguardMinutes_);
    if (fontsChanged_) {
        std::vector<std::string>& fonts = Working().general->favFonts;
        // The list is replaced as a whole, so fonts that were removed or moved in the editor come
        // out right.
        fonts.clear();
        for (const QString& font : favoriteFonts_)
            fonts.push_back(font.toStdString());
    }
}

void TOptionsForm6::EditTemplateDefaults(int command)
{
    // Row 0 is formatted and row 1 plain text, and a box without a selection counts as formatted.
    // Without file services, a template or a command manager the method ends before anything is
    // changed.
    const int kind = std::max(0, defaultsFor_->currentIndex());
    TDoc* doc = files_ ? files_->TemplateDoc(kind, Working().defDocTemplates.defDocFmt) : nullptr;
    TCommandManager* commands = GetCommandManager();
    if (!doc || !commands)
        return;
    // The defaults are the whole template's: its text is selected, and the command runs on it.
    SelectRange(*doc, MainTextRange(*doc), ssReplace);
    // Makes the template the target of the command. Each push needs its pop, or later commands
    // would go on working on the template instead of the user's document.
    commands->PushTargetDoc(doc);
    try {
        commands->CommandClick(command, false);
    } catch (...) {
        // Takes the target off before passing the exception on, since the normal pop below is not
        // reached in that case.
        commands->PopTargetDoc();
        throw;
    }
    commands->PopTargetDoc();
}

bool TOptionsForm6::SaveToFile(const QString& file)
{
    // Writes the dialog's copy, including changes not yet confirmed with OK. The result is false
    // when the dialog was opened without file services.
    return files_ && files_->SaveSettingsTo(Working(), fs::path(file.toStdString()));
}

bool TOptionsForm6::LoadFromFile(const QString& file)
{
    // The loaded settings do not enter choice_. The caller closes the dialog on success, and the
    // flag is set only then, so a failed load leaves the dialog and its edits as they were.
    if (!files_ || !files_->LoadSettingsFrom(fs::path(file.toStdString())))
        return false;
    settingsLoaded_ = true;
    return true;
}

bool TOptionsForm6::ChooseUserFolder(const fs::path& chosen)
{
    // Normalising works on the text alone and does not look at the disk. It resolves dots before
    // the test below, so "/data/.." becomes "/" and is refused as a root.
    const fs::path folder = chosen.lexically_normal();
    // The root of a file system is no place for the user's files; a relative path is no place at all.
    if (folder.empty() || folder == folder.root_path() || !folder.is_absolute()) {
        ShowInfoBox(kFolderNotAllowed);
        return false;
    }
    // The default place is kept as no choice, so it follows the default if that moves.
    const bool isDefault = folder == GetDefaultDataFolder().lexically_normal();
    // An empty path stands for the default. The edit still shows the real folder in both cases,
    // and a refused folder changes neither of them.
    choice_.nextStart.folder = isDefault ? fs::path() : folder;
    userFolder_->setText(QString::fromStdString(folder.string()));
    return true;
}

bool TOptionsForm6::NeedsRestart() const
{
    // The namespace is needed: a plain NeedsRestart would find this member, which takes no
    // arguments, and not the function that compares the two records.
    return vel::NeedsRestart(running_, choice_.nextStart);
}

TOptionsAnswer ShowOptionsDialog(const TOptionsOpening& opening, QWidget* parent)
{
    TOptionsForm6 form(opening, parent);
    TOptionsAnswer answer;
    // The choice is filled in only on OK. The page and the loaded flag are reported after any
    // ending, so the caller can remember the page and learn of a load, which closes the dialog
    // without OK.
    if (form.exec() == 1)
        answer.chosen = form.Choice();
    answer.page = form.Page();
    answer.settingsLoaded = form.SettingsLoaded();
    return answer;
}

} // namespace vel
