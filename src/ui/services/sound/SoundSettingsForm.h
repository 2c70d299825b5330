// The Sounds dialog: the sound scheme, which events sound, custom WAVE files, the typewriter of the
// scheme and the volume. It edits the sound manager's settings as the user goes and reloads the
// manager at once, so every change is heard; Cancel puts the settings back as they were.
#pragma once

#include "services/sound/SoundManager.h"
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
    TSoundSettingsForm2(TSoundManager& manager, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    // The id of the selected row's event (0 without a selection).
    int SelectedEvent() const;
    // Plays an event as Play does: ignoring the disabled list; errors shown only when asked.
    bool PreviewEvent(int eventId, bool showErrors);
    // Brings the controls up to date with the settings (repainting the rows when asked).
    void Refresh(bool repaintList);
    // The icon state of an event's row: -1 none, 0 no sound but disabled, 1/2 the scheme's sound
    // enabled/disabled, 3/4 a custom sound enabled/disabled.
    int RowState(int eventId);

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

    TSoundManager& manager_;
    TSoundSettings saved_;
    bool ready_ = false;
    // When the volume bar last moved (the program clock's milliseconds); nothing when no preview waits.
    std::optional<uint64_t> volumeChanged_;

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

// Shows the dialog for the program's sound manager; true when it closed with OK.
bool ShowSoundSettingsDialog(QWidget* parent);

} // namespace vel
