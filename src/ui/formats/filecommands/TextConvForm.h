// "File Conversion": the encoding of a text file being opened, or the encoding and line ends of a
// document being saved as text, with a live preview of how the text reads (or will be written).
#pragma once

#include "formats/import/load/LoadEnvironment.h"
#include "ui/widgets/StdDlgForm.h"

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace vel {

// What the dialog shows and what it gives back (copied back only on OK).
struct TTextConvParams {
    enum : uint8_t { Opening = 0, Saving = 1 };
    uint8_t direction = Opening;
    uint8_t lineEnding = 0; // TLineBreakStyle, saving only
    std::vector<uint8_t> bytes; // opening: the file's first bytes
    std::u16string text; // saving: the document's text
    int32_t encoding = 0; // TTextEncoding 0..11
    std::u16string fontName;
};

// The most characters the preview shows.
inline constexpr size_t kTextConvPreviewLimit = 64000;

// The preview text for an encoding: opening decodes the bytes; saving shows the text as the encoding
// keeps it (a code page's missing characters as they would be written). Line ends become CR LF each.
std::u16string TextConvPreview(const TTextConvParams& params, int32_t encoding);

class TTextConvForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTextConvForm(TTextConvParams& params, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    QListWidget* Encodings() const { return list_; }
    QComboBox* LineEnds() const { return lineEnds_; }
    QPlainTextEdit* Preview() const { return preview_; }
    void UpdatePreview();

private:
    TTextConvParams& params_;
    QLabel* mainLabel_;
    QListWidget* list_;
    QComboBox* lineEnds_ = nullptr;
    QPlainTextEdit* preview_;
};

// Runs the dialog; true on OK with the choices in `params`, false on Cancel (params unchanged).
bool RunTextConversion(TTextConvParams& params, QWidget* parent);

// The encoding question of the text reader, answered by the dialog.
class TQtTextEncodingDialog final : public ITextEncodingDialog {
public:
    bool AskEncoding(
        std::span<const uint8_t> bytes, int proposed, const std::u16string& fontName, int& chosen) override;
};

// Installs the dialog as the loader's encoding question (at start-up).
void InstallTextConversionDialog();

} // namespace vel
