// The Drop Cap dialog: where the first letter stands (none, dropped into the text, in the margin),
// how many lines it drops, its distance from the text and its font.
#pragma once

#include "editing/marks/DropCaps.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <string>

class QComboBox;
class QToolButton;

namespace vel {

class TDecimalEdit;

class TDropCapForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TDropCapForm(const TDropCapRecord& record, const std::u16string& fontName, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // The record as the controls give it (blank edits leave their fields unset).
    TDropCapRecord Record() const;
    std::u16string FontName() const;
    void ControlChange();

    std::array<QToolButton*, 3> tiles {};
    TDecimalEdit* linesEdit = nullptr;
    TDecimalEdit* distanceEdit = nullptr;
    QComboBox* fontBox = nullptr;

private:
    TDropCapRecord record_;
};

bool ShowDropCapDialog(TDropCapRecord& record, std::u16string& fontName);

} // namespace vel
