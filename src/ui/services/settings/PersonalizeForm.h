// "Quick Personalization": a wizard that sets the most visible choices while the user watches them
// take effect on the real main window. It answers what the user finished with; its command
// (shell/settings/PersonalizeCommands.h) keeps that, or puts back everything on Cancel.
#pragma once

#include "services/settings/ConfigMan.h"
#include "shell/settings/PersonalizeCommands.h"
#include "ui/widgets/FormEx.h"

#include "document/model/CharFormat.h"

#include <map>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class QTimer;

namespace vel {

class TDoc;
class TGuiColorComboBox;

class TPersonalizeForm2 final : public TFormEx {
    Q_OBJECT
public:
    explicit TPersonalizeForm2(const TPersonalizeOpening& opening, QWidget* parent = nullptr);

    // The steps in the order shown, by their ids.
    enum TStep : int {
        psToolbars = 0,
        psToolbarButtons = 1,
        psDocumentBar = 2,
        psAutohide = 3,
        psControlBoard = 4,
        psColors = 5,
        psRulers = 6,
        psDocumentText = 7,
        psBackups = 8
    };
    const std::vector<int>& Steps() const { return steps_; }
    int CurrentStep() const { return steps_[size_t(index_)]; }
    void GoTo(int index);
    QPushButton& NextBtn() const { return *next_; }
    QPushButton& BackBtn() const { return *back_; }
    QPushButton& CancelBtn() const { return *cancel_; }
    QComboBox& ColorModeBox() const { return *colorMode_; }
    QComboBox& PresetBox() const { return *preset_; }
    TGuiColorComboBox& UiColorBox() const { return *uiColor_; }
    QCheckBox& RulersBox() const { return *rulers_; }
    QCheckBox& AnimationBox() const { return *animation_; }
    QCheckBox& BackupsBox() const { return *backups_; }
    QCheckBox& SoundsBox() const { return *sounds_; }
    QComboBox& FontBox() const { return *font_; }
    QComboBox& SizeBox() const { return *size_; }
    // The toolbar button size (0 small, 1 normal, 2 large) and spacing (0 compact, 1 uncondensed)
    // choices.
    QButtonGroup& ButtonSizeGroup() const { return *buttonSize_; }
    QButtonGroup& ButtonSpacingGroup() const { return *buttonSpacing_; }
    // The spelling languages: one checkable row each, its language id in Qt::UserRole; the
    // installed spellcheckers are checked.
    QListWidget& SpellingList() const { return *spelling_; }
    // The picture of the side pane, as shown (scaled to the pane's width).
    const QLabel& Picture() const { return *picture_; }
    // The choices as the wizard answers them: finished when it closed with Finish.
    TPersonalizeAnswer Answer() const;
    // The box or radio button that runs a command, by the command's id (null when the step has none).
    QAbstractButton* CommandButton(int id) const;
    // The documents the wizard opened so that the Document Bar has buttons to show; closed without
    // questions when it ends.
    const std::vector<TDoc*>& DemoDocuments() const { return demoDocs_; }
    void CloseDemoDocuments();

protected:
    bool CloseQuery() override;

private:
    QWidget* BuildStep(int id);
    void Refresh();
    // A box (a command that switches something on and off) or a radio button (one choice of a group)
    // that runs the command and shows its state.
    QAbstractButton* AddCommandButton(QWidget* page, const char* caption, int id, bool radio);
    void ShowTemplateFont();
    TCharFormat ChosenFont() const;
    void ApplyDemoFont();
    // The document text step types the sample into its document a character at a time, after a
    // pause of 100 to 799 ms each, over again once it is whole; leaving the step takes it away.
    void StartTypingDemo();
    void StopTypingDemo();
    void TypeDemoCharacter();
    void BuildSpellingList(QWidget* page);
    void ApplyButtonChoice();

    const TPersonalizeOpening opening_;
    bool refreshing_ = false;
    bool answered_ = false;
    bool finished_ = false;
    std::vector<int> steps_;
    int index_ = 0;
    QLabel* title_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* stepText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QComboBox* colorMode_ = nullptr;
    TGuiColorComboBox* uiColor_ = nullptr;
    QComboBox* preset_ = nullptr;
    QCheckBox* rulers_ = nullptr;
    QCheckBox* animation_ = nullptr;
    QCheckBox* backups_ = nullptr;
    QCheckBox* sounds_ = nullptr;
    QComboBox* font_ = nullptr;
    QComboBox* size_ = nullptr;
    QButtonGroup* buttonSize_ = nullptr;
    QButtonGroup* buttonSpacing_ = nullptr;
    QListWidget* spelling_ = nullptr;
    std::map<int, QAbstractButton*> commandButtons_;
    std::vector<TDoc*> demoDocs_;
    QTimer* typingDemo_ = nullptr;
    size_t demoTyped_ = 0;
    uint32_t demoRandom_ = 0;
};

// Runs the wizard over the main window, maximised while it runs, and answers the user's choices. The
// documents it opened are closed and the windows given back their places before it answers.
TPersonalizeAnswer ShowPersonalizeWizard(const TPersonalizeOpening& opening, QWidget* parent);

} // namespace vel
