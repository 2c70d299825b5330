// Spotlight: the settings dialog with its live preview and the commands that switch the mode of the
// active document; and the dialog that picks the two keyboard layouts for converting text typed on
// the wrong one (Convert Text Between Keyboard Layouts).
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QImage>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTimer;

namespace vel {

class TValEdit;

// The bits of the "Spotlight" setting.
enum TSpotlightBits : uint32_t {
    sbBlur = 0x01,
    sbDimLight = 0x02,
    sbDimModerate = 0x04,
    sbDimStrong = 0x08,
    sbDimHeavy = 0x10,
    sbDimMask = 0x1E,
    sbParagraph = 0x20,
    sbCentre = 0x40,
    sbNeverChosen = 0x80,
    sbHideCursor = 0x100,
};

class TSpotlightForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TSpotlightForm(uint32_t flags, int32_t minHeight, QWidget* parent = nullptr);
    ~TSpotlightForm() override;
    void DlgButtonClick(QObject* sender) override;

    uint32_t Flags() const { return flags_; }
    int32_t MinHeight() const { return height_; }
    // The preview as last drawn: the sample text under the dialog's settings.
    const QImage& Preview() const { return preview_; }

    QRadioButton* LineBtn = nullptr;
    QRadioButton* ParBtn = nullptr;
    QCheckBox* BlurBox = nullptr;
    QCheckBox* DimBox = nullptr;
    QComboBox* DimBox2 = nullptr;
    QCheckBox* CenterBox = nullptr;
    QCheckBox* HBox = nullptr;
    TValEdit* HEdit = nullptr;
    QCheckBox* CursorBox = nullptr;
    QLabel* PreviewImg = nullptr;

private:
    void FillControls();
    void ControlChanged(QObject* sender);
    void DrawPreview();
    int32_t ScaledDefaultHeight() const;

    uint32_t flags_;
    int32_t height_;
    bool filling_ = false;
    QString caretText_ = QStringLiteral("|");
    QTimer* blink_ = nullptr;
    QImage preview_;
};

// Runs the settings dialog; true and the new values on OK. Whatever the answer, the "never chosen"
// bit is cleared in the caller's flags and in the setting. The Spotlight of every document window is
// suspended while the dialog is open.
bool ShowSpotlightSettings(uint32_t& flags, int32_t& minHeight, QWidget* parent = nullptr);

class TChooseKeyLayoutForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // Source and destination are indexes into the layout manager's list.
    TChooseKeyLayoutForm(int32_t source, int32_t destination, QWidget* parent = nullptr);
    int32_t Source() const { return source_; }
    int32_t Destination() const { return destination_; }

    QListWidget* SrcBx = nullptr;
    QListWidget* DestBx = nullptr;

private:
    void Pick(bool sourceSide);
    void ShowSelection();
    int32_t source_;
    int32_t destination_;
};

// Runs the layout dialog with the pair given; true and the chosen pair on OK.
bool ShowChooseKeyLayouts(int32_t& source, int32_t& destination, QWidget* parent = nullptr);

// Makes the layout (its index in the layout manager's list) the keyboard's active group on an X11
// display; nothing elsewhere. False when it could not.
bool ActivateKeyboardLayout(int32_t index);

// Spotlight 8120, its settings 8121, Close Spotlight 8122 and Convert Text Between Keyboard
// Layouts 3960.
void InstallSpotlightCommands(QWidget& mainWindow);

} // namespace vel
