// The Font Format dialog: edits a private copy of a character format (23 slots, unset allowed with
// ffoAllowUnset) and writes it back on OK. It serves the Font format command, the Format Brush and
// every other caller that edits a character format; none of them is changed before OK.
#pragma once

#include "document/model/CharFormat.h"
#include "ui/widgets/StdDlgForm.h"

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vel {

class TColorComboBox;
class TDecimalEdit;
class TDoc;

class TFontFormatForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TFontFormatForm(const TCharFormat& record, uint8_t options, TDoc* doc, QWidget* parent = nullptr);

    const TCharFormat& Record() const { return record_; }
    // The values the user confirmed with "&Default..." to become the default template's, if any.
    const std::optional<TCharFormat>& AsDefault() const { return asDefault_; }
    void DlgButtonClick(QObject* sender) override;
    bool Validate() override;
    // Refills every control from the record except the sender, then repaints the preview.
    void UpdateControls(QObject* sender = nullptr);
    // The shared change handler of the controls.
    void ControlChange(QObject* sender);
    // Unsets the slot of a value control (the "&Clear" menu).
    void ClearSlot(QWidget& control);

    QTabWidget* pageControl = nullptr;
    QLineEdit* fontEdit = nullptr;
    QListWidget* fontList = nullptr;
    TDecimalEdit* sizeEdit = nullptr;
    QListWidget* sizeList = nullptr;
    TColorComboBox* colorBox = nullptr;
    TColorComboBox* hiliteBox = nullptr;
    QComboBox* underlineStyleBox = nullptr;
    TColorComboBox* underlineColorBox = nullptr;
    QCheckBox* boldBox = nullptr;
    QCheckBox* italicBox = nullptr;
    QCheckBox* strikeBox = nullptr;
    QCheckBox* doubleStrikeBox = nullptr;
    QCheckBox* superBox = nullptr;
    QCheckBox* subBox = nullptr;
    QCheckBox* smallCapsBox = nullptr;
    QCheckBox* allCapsBox = nullptr;
    QCheckBox* shadowBox = nullptr;
    QCheckBox* outlineBox = nullptr;
    QCheckBox* embossBox = nullptr;
    QCheckBox* engraveBox = nullptr;
    TDecimalEdit* scaleEdit = nullptr;
    QComboBox* spacingTypeBox = nullptr;
    TDecimalEdit* spacingEdit = nullptr;
    QComboBox* positionTypeBox = nullptr;
    TDecimalEdit* positionEdit = nullptr;
    QCheckBox* kernBox = nullptr;
    TDecimalEdit* kernEdit = nullptr;
    QLabel* preview = nullptr;
    QPushButton* defaultButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* pasteButton = nullptr;

private:
    void BuildFontPage(QWidget& page);
    void BuildSpacingPage(QWidget& page);
    void ConnectControls();
    void PaintPreview();
    void ApplyAsDefault();
    void CheckChanged(QCheckBox* box);

    TCharFormat record_;
    std::optional<TCharFormat> asDefault_;
    uint8_t options_;
    TDoc* doc_;
    std::u16string fontName_;
    // The text's font when the font manager has no name for it (the box opens blank): OK keeps it.
    int32_t unnamedFont_ = kUnset32;
    bool ready_ = false;
};

// The page the dialog opened on last (kept while the program runs).
int& LastFontFormatPage();

// Runs the dialog on the record; true (and the record changed, its language unset) on OK.
// With `asDefault` (the document's own font command) "&Default..." is offered: what the user
// confirmed there is answered in it, whether the dialog ends with OK or Cancel.
bool ShowFontFormatDialog(TCharFormat& record, uint8_t options, uint32_t helpTopic, TDoc* doc,
    std::optional<TCharFormat>* asDefault = nullptr);

} // namespace vel
