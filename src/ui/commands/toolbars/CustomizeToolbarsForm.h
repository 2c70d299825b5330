// The Customize Toolbars dialog (Tools > Customize > Toolbars, and the Document Bar's menu): a
// non-modal window that puts the program into its customising state. Every change goes live into
// the toolbar settings in use; OK keeps them, closing any other way puts back both settings records,
// the toolbar style and the Document Bar as they were when the dialog opened.
#pragma once

#include "commands/toolbars/ToolbarSettings.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace vel {

class TCommandBar;
class TCommandManager;
class TToolbarManager;

class TCustomizeToolbarsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TCustomizeToolbarsForm(TToolbarManager& manager, QWidget* parent = nullptr);
    ~TCustomizeToolbarsForm() override;

    void DlgButtonClick(QObject* sender) override;
    // Fills every control from the settings in use.
    void Refresh();
    // Chooses a toolbar in the list (as a click there does); false when it is not listed.
    bool SelectToolbar(int index);
    // Checks or unchecks a listed toolbar (as a click on its box does).
    bool CheckToolbar(int index, bool checked);
    // The toolbar being customised, -1 none.
    int Customized() const { return customized_; }

    QListWidget& EnabledList() const { return *enabledList_; }
    QComboBox& Categories() const { return *catCombo_; }
    QPushButton& DefaultButton() const { return *defBtn_; }
    QRadioButton& ClassicButton() const { return *classicBtn_; }
    QComboBox& ButtonSizes() const { return *sizeCombo_; }
    // The bar of the available commands (null when no toolbar is customised).
    TCommandBar* Palette() const { return palette_; }
    // The commands the palette offers.
    const std::vector<int>& Offered() const { return offered_; }
    QMenu& OptionsMenu() const { return *optionsMenu_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ControlChange(QObject* sender);
    void OptionChange(int id);
    void FillEnabledList();
    void BuildPalette();
    void Closed(int result);

    TToolbarManager& manager_;
    // The state at opening, put back unless the dialog closes with OK.
    std::array<TToolbarSettings, 2> saved_;
    uint8_t savedStyle_ = 0;
    uint8_t savedDocBarShown_ = 0;
    uint8_t savedDocBarPlace_ = 0;
    bool ok_ = false;
    bool refreshing_ = false;
    int customized_ = -1;
    std::vector<int> listed_;
    std::vector<int> offered_;

    QRadioButton* bandBtn_ = nullptr;
    QRadioButton* classicBtn_ = nullptr;
    QListWidget* enabledList_ = nullptr;
    QCheckBox* contextChk_ = nullptr;
    QComboBox* sizeCombo_ = nullptr;
    QSpinBox* rowEdit_ = nullptr;
    QLabel* rowLabel_ = nullptr;
    QSlider* brightness_ = nullptr;
    QPushButton* moreBtn_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    std::array<QLabel*, 4> infoLabels_ {};
    QLabel* catLabel_ = nullptr;
    QComboBox* catCombo_ = nullptr;
    QLabel* cmdLabel_ = nullptr;
    QScrollArea* paletteArea_ = nullptr;
    QPointer<TCommandBar> palette_;
    int paletteToolbar_ = -2;
    QPushButton* defBtn_ = nullptr;
};

// Opens the dialog (or brings the open one forward).
TCustomizeToolbarsForm* ShowCustomizeToolbars(QWidget* parent);
// The open dialog, or null.
TCustomizeToolbarsForm* CustomizeToolbarsForm();

} // namespace vel
