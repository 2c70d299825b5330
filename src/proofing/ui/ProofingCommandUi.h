// The proofing commands that open windows of their own: the Spellcheck options page (831) and the
// thesaurus (880).
#pragma once

#include "commands/ui/StdDlgForm.h"

#include <array>

class QCheckBox;
class QPushButton;

namespace vel {

// The Spellcheck page of the options, shown alone: the spelling option bits (SCFlags).
class TSpellOptionsPage final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TSpellOptionsPage(uint32_t options, QWidget* parent = nullptr);
    uint32_t Options() const;
    QCheckBox& Box(int i) const { return *boxes_[size_t(i)]; }
    static constexpr int kBoxes = 8;

private:
    void UpdateEnabled();
    std::array<QCheckBox*, kBoxes> boxes_ {};
    uint32_t options_;
};

void InstallProofingCommandUi(QWidget& mainWindow);

} // namespace vel
