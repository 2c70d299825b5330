// The Sounds dialog: the sound scheme, which events sound, custom WAVE files, the typewriter of the
// scheme and the volume. It shows a TSoundChoice and hands it each change, which is heard at once;
// the settings command keeps the choice on OK and restores the old settings on Cancel.
#pragma once

#include "services/sound/SoundChoice.h"
#include "ui/widgets/StdDlgForm.h"

#include <QImage>
#include <QPalette>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;

namespace vel {

// The picture of an event's row for its icon state (RowState): a speaker, crossed out when the event
// is switched off, in the accent colour for a custom sound; null for state -1.
QImage SoundRowIcon(int state, const QPalette& palette, int scalePercent = 100);

class TSoundSettingsForm2 final : public TStdDlgForm {
    Q_OBJECT
public:
    TSoundSettingsForm2(TSoundChoice& choice, QWidget* parent = nullptr);

    // The id of the selected row's event (0 without a selection).
    int SelectedEvent() const;
    // Plays an event as Play does: ignoring the disabled list; errors shown only when asked.
    bool PreviewEvent(int eventId, bool showErrors);
    // Brings the controls up to date with the settings (repainting the rows when asked).
    void Refresh(bool repaintList);

    // The scheme and WAVE file choosers ask through these (tests answer them).
    std::function<QString()> chooseScheme;
    std::function<QString()> chooseWave;

    QLineEdit* SchemeEdit() const { return schemeEdt_; }
    QPushButton* RemoveButton() const { return rmvBtn_; }
    QListWidget* EventList() const { return eventLst_; }
    QComboBox* TypewriterBox() const { return twBox_; }
    QLineEdit* CustomEdit() const { return custSndEdt_; }
    QPushButton* CustomBrowseButton() const { return custBrowseBtn_; }
    QPushButton* CustomClearButton() const { return custClearBtn_; }
    QPushButton* PlayButton() const { return playBtn_; }
    QCheckBox* EnabledCheck() const { return enableChk_; }
    QPushButton* EnableAllButton() const { return enableAllBtn_; }
    QPushButton* DisableAllButton() const { return disableAllBtn_; }
    QSlider* VolumeBar() const { return volBar_; }
    QLabel* VolumeLabel() const { return volLbl_; }
    // Runs the timer's step now (the delayed preview of a volume change).
    void TimerStep();

private:
    void FillTypewriterList();
    void RepaintRows();
    // The events of the list, in its order.
    std::vector<int> EventIds() const;

    TSoundChoice& choice_;
    bool ready_ = false;

    QLineEdit* schemeEdt_ = nullptr;
    QPushButton* browseBtn_ = nullptr;
    QPushButton* rmvBtn_ = nullptr;
    QGroupBox* events_ = nullptr;
    QListWidget* eventLst_ = nullptr;
    QComboBox* twBox_ = nullptr;
    QLineEdit* custSndEdt_ = nullptr;
    QPushButton* custBrowseBtn_ = nullptr;
    QPushButton* custClearBtn_ = nullptr;
    QPushButton* playBtn_ = nullptr;
    QCheckBox* enableChk_ = nullptr;
    QPushButton* enableAllBtn_ = nullptr;
    QPushButton* disableAllBtn_ = nullptr;
    QLabel* volLbl_ = nullptr;
    QSlider* volBar_ = nullptr;
    QTimer* timer_ = nullptr;
};

// Shows the dialog over a choice; the chosen settings on OK, nullopt on Cancel.
std::optional<TSoundSettings> ShowSoundSettingsDialog(TSoundChoice& choice, QWidget* parent);

} // namespace vel
