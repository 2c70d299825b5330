// The Options dialog: nearly every user setting on eight pages. It edits a copy of the settings in
// use (TOptionsOpening) and answers it on OK as the user's choices; the Options command applies them
// (shell/settings/OptionsCommands.h). Colours and the spelling underline are previewed on the program
// while the dialog is open; the command puts them back on Cancel.
#pragma once

#include "services/MessageBox.h"
#include "services/settings/OptionBits.h"
#include "shell/settings/OptionsCommands.h"
#include "ui/widgets/StdDlgForm.h"

#include <QStringList>
#include <array>
#include <filesystem>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;

namespace vel {

class TGuiColorComboBox;

class TSpellOptionsPage;
class TValEdit;

class TOptionsForm6 final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TOptionsForm6(const TOptionsOpening& opening, QWidget* parent = nullptr);

    // Fills every control from the working copy; the sender keeps what the user is typing.
    void UpdateControls(QObject* sender = nullptr);
    // The single change handler: copies the controls into the working copy.
    void ControlChange(QObject* sender);
    bool ValidateEdits();
    void DlgButtonClick(QObject* sender) override;

    int Page() const;
    void SetPage(int page);
    // The check box of a bound bit, by its object name.
    QCheckBox* Box(const char* name) const;
    QComboBox& MeasSysCmbBx() const { return *measSys_; }
    TValEdit& HistEdt() const { return *histories_; }
    TValEdit& BellEdt() const { return *bell_; }
    QListWidget& ClipFmtLstBx() const { return *clipFormats_; }
    QComboBox& ColModeCmbBx() const { return *colorModeBox_; }
    QComboBox& ColSchemeCmbBx() const { return *presetBox_; }
    QPushButton& RestoreColModeBtn() const { return *restoreColors_; }
    TSpellOptionsPage& SpellPage() const { return *spellPage_; }
    // Has the command write the working copy to a settings file; Load has it replace the settings
    // file by one (after checking it reads as settings) and schedule a restart.
    bool SaveToFile(const QString& file);
    bool LoadFromFile(const QString& file);
    bool SettingsLoaded() const { return settingsLoaded_; }
    // The user's choices, as confirmed with OK.
    const TOptionsChoice& Choice() const { return choice_; }
    // The changes that take effect at the next start: the user files folder (empty: the default
    // one), the interface size in percent and the interface language ("" English).
    const std::filesystem::path& PendingFolder() const { return choice_.nextStart.folder; }
    int PendingZoom() const { return choice_.nextStart.zoom; }
    const std::string& PendingLanguage() const { return choice_.nextStart.language; }
    bool NeedsRestart() const;
    // A folder picked for the user files: refused (with a message) when it may not hold them.
    bool ChooseUserFolder(const std::filesystem::path& chosen);
    QComboBox& UILangBox() const { return *uiLanguage_; }
    QComboBox& GUIZoomCmbBx() const { return *uiZoom_; }
    bool ColorsChanged() const { return colorsChanged_; }
    // "&Defaults for" (formatted documents, plain text documents) and its buttons: the default font
    // (12000), paragraph (9000) and page settings (260) of that kind's template document, which the
    // command holds and writes on OK.
    QComboBox& DocFmtDefCmbBx() const { return *defaultsFor_; }
    void EditTemplateDefaults(int command);

private:
    QWidget* AddPage(const QString& title);
    QCheckBox* AddBox(QWidget* page, const TOptionBox& box);
    void BuildGeneral(QWidget* page);
    void BuildView(QWidget* page);
    void BuildEdit(QWidget* page);
    void BuildLoadSave(QWidget* page);
    void BuildColors(QWidget* page);
    void BuildSpellcheck(QWidget* page);
    void BuildTextLayout(QWidget* page);
    void BuildAccessibility(QWidget* page);
    void AddBoxesOf(QWidget* page, TOptionsPage which, std::initializer_list<const char*> names);
    void Connect(QCheckBox* box);
    void Connect(QComboBox* box);
    void SpellcheckToggled(bool on);
    void ChooseColor(int entry); // -1: the interface colour
    void PreviewColors();

    TGlobalDynamicOptions& Working();

    QListWidget* categories_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::map<std::string, QCheckBox*> boxes_;
    bool refreshing_ = false;
    bool colorsChanged_ = false;
    bool settingsLoaded_ = false;
    QStringList favoriteFonts_;
    bool fontsChanged_ = false;
    // The choices the dialog answers; running_ what is in use until the next start.
    TOptionsChoice choice_;
    TNextStart running_;

    // General
    TValEdit* histories_ = nullptr;
    QComboBox* measSys_ = nullptr;
    QLineEdit* userName_ = nullptr;
    // View
    QComboBox* fieldShading_ = nullptr;
    QComboBox* viewModeKind_ = nullptr;
    QComboBox* viewMode_ = nullptr;
    // Edit
    QComboBox* searchTool_ = nullptr;
    QComboBox* collapsible_ = nullptr;
    QComboBox* calculate_ = nullptr;
    TValEdit* bell_ = nullptr;
    QListWidget* clipFormats_ = nullptr;
    QPushButton* linkColor_ = nullptr;
    QCheckBox* linkUnderline_ = nullptr;
    // Load/Save
    QLineEdit* userFolder_ = nullptr;
    QCheckBox* safeguard_ = nullptr;
    TValEdit* safeguardMinutes_ = nullptr;
    // Colors
    QComboBox* colorModeBox_ = nullptr;
    QCheckBox* followDesktop_ = nullptr;
    TGuiColorComboBox* uiColor_ = nullptr;
    QComboBox* presetBox_ = nullptr;
    QListWidget* colorItems_ = nullptr;
    QPushButton* itemColor_ = nullptr;
    QPushButton* restoreColors_ = nullptr;
    QComboBox* defaultsFor_ = nullptr;
    // The files the buttons write, through the command that opened the dialog.
    IOptionsFiles* files_ = nullptr;
    // Spellcheck
    TSpellOptionsPage* spellPage_ = nullptr;
    QSlider* underlineBoldness_ = nullptr;
    QPushButton* underlineColor_ = nullptr;
    // Accessibility
    QComboBox* render_ = nullptr;
    QComboBox* uiLanguage_ = nullptr;
    QComboBox* uiZoom_ = nullptr;
    QComboBox* accels_ = nullptr;
    std::array<QRadioButton*, 4> cursorPlace_ {};
};

// Shows the dialog and answers what the user chose.
TOptionsAnswer ShowOptionsDialog(const TOptionsOpening& opening, QWidget* parent);

} // namespace vel
