// "Text Cursor Options": the thickness and colour of the text cursor in insert and overwrite mode,
// the indicator beside it, and the big cursor shown briefly at navigation targets.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vel {

// The text cursor record of the edit options.
struct TCaretRecord {
    uint8_t flags = 2; // bit 0 indicator shown, bit 1 big cursor at targets, bit 2 circle indicator
    uint8_t thickness = 0; // 0 automatic, 1..20 pixels
    uint8_t overwriteThickness = 5;
    uint8_t indicatorSize = 1; // 1..9
    int32_t color = 0; // 0 automatic
    int32_t overwriteColor = 0xFF;
    int32_t indicatorColor = 0xFF00;
    bool operator==(const TCaretRecord&) const = default;
};
inline constexpr uint8_t kCaretIndicator = 1;
inline constexpr uint8_t kCaretBigAtTargets = 2;
inline constexpr uint8_t kCaretCircle = 4;

class TCaretOptForm2 final : public TStdDlgForm {
    Q_OBJECT
public:
    TCaretOptForm2(const TCaretRecord& options, QWidget* parent = nullptr);
    const TCaretRecord& Options() const { return options_; }
    QCheckBox& IndicatorBox() const { return *indicator_; }
    QRadioButton& CircleBtn() const { return *circle_; }
    QSpinBox& SizeEdit() const { return *size_; }
    QComboBox& ThicknessBox() const { return *thickness_; }
    QPushButton& DefaultBtn() const { return *default_; }
    // Takes a colour chosen for one of the three colour buttons (0 standard, 1 overwrite, 2
    // indicator); white stands for the automatic colour.
    void SetColor(int which, int32_t color);

private:
    void Rebuild();
    void Fill();
    TCaretRecord options_;
    bool filling_ = false;
    QComboBox* thickness_;
    QComboBox* overwriteThickness_;
    std::array<QPushButton*, 3> colors_ {};
    QCheckBox* indicator_;
    QRadioButton* triangle_;
    QRadioButton* circle_;
    QSpinBox* size_;
    QCheckBox* big_;
    QPushButton* default_;
};

// Reads and writes the record of the edit options' cursor fields.
TCaretRecord CaretOptionsOf(const struct TEditOptions& edit);
void SetCaretOptions(struct TEditOptions& edit, const TCaretRecord& options);
// Runs the dialog on a copy; true (and the record changed) on OK.
bool ShowCaretOptionsDialog(TCaretRecord& options, QWidget* parent);

} // namespace vel
