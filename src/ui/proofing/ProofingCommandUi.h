// The proofing commands that open windows of their own (the thesaurus, 880) and the Spellcheck page
// of the Options dialog.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;

namespace vel {

// The Spellcheck page of the Options dialog: the spelling option bits (SCFlags).
class TSpellOptionsPage final : public QWidget {
    Q_OBJECT
public:
    explicit TSpellOptionsPage(QWidget* parent = nullptr);
    void SetOptions(uint32_t options);
    uint32_t Options() const;
    QCheckBox& Box(int i) const { return *boxes_[size_t(i)]; }
    static constexpr int kBoxes = 8;

Q_SIGNALS:
    // A box was clicked (not while the page is filled).
    void Changed();

private:
    void UpdateEnabled();
    std::array<QCheckBox*, kBoxes> boxes_ {};
    uint32_t options_ = 0;
    bool filling_ = false;
};

void InstallProofingCommandUi(QWidget& mainWindow);

} // namespace vel
