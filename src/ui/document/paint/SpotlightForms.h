// Spotlight: the settings dialog with its live preview and the commands that switch the mode of the
// active document; and the dialog that picks the two keyboard layouts for converting text typed on
// the wrong one (Convert Text Between Keyboard Layouts).
#pragma once

#include "shell/dispatcher/SpotlightCommands.h"
#include "ui/widgets/StdDlgForm.h"

#include <QImage>
#include <QPointer>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTimer;

namespace vel {

class TValEdit;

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

// Runs the settings dialog alone; true and the new values on OK.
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

// The dialogs of the Spotlight commands.
class TQtSpotlightDialogs final : public ISpotlightDialogs {
public:
    // The window the dialogs open over (the main window installing them).
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<TSpotlightSettings> SpotlightSettings(const TSpotlightSettings& shown) override;
    std::optional<TKeyLayoutPair> KeyLayouts(const TKeyLayoutPair& shown) override;
    bool ActivateKeyboardLayout(int32_t index) override;
    int32_t ScreenHeight() override;

private:
    QPointer<QWidget> parent_;
};

// Spotlight 8120, its settings 8121, Close Spotlight 8122 and Convert Text Between Keyboard
// Layouts 3960.
void InstallSpotlightCommands(QWidget& mainWindow);

} // namespace vel
