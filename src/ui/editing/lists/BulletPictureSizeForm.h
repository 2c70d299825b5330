// The size of a list level's picture bullet: either it follows the font size of the paragraph end
// mark (variable) or it is drawn as a label of a fixed size in points. The preview shows the bullet at
// the chosen size.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <cstdint>

class QLabel;
class QRadioButton;

namespace vel {

class TAutoList;
class TDoc;
class TUpDownEdit;
struct TListLevel;

class TBulPicSizeForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TBulPicSizeForm(TListLevel& level, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    // The size slot (half-points) the dialog stands for now: the unset marker while the size is
    // variable.
    int32_t SizeSlot() const;

    QRadioButton* variableButton = nullptr;
    QRadioButton* fixedButton = nullptr;
    TUpDownEdit* sizeEdit = nullptr;
    QLabel* preview = nullptr;

private:
    void ControlChange(QObject* sender);
    void RepaintPreview();
    TListLevel& level_;
    int points_ = 12;
    bool ready_ = false;
};

// The size, in points, at which a picture `heightTwips` high shows at its own height as a bullet: the
// smallest size from 2 to 2000 whose label height (85 % of the font's pixel height) reaches the
// picture's pixel height; the picture's height in points when none does.
int32_t NaturalBulletPoints(int32_t heightTwips);

// Edits the picture-bullet size of a level of the list; true on OK (the level's size slot then holds
// the choice).
bool ShowBulletPictureSizeDialog(TAutoList& list, int level, QWidget* parent);

} // namespace vel
