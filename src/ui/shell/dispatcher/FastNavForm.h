// The fast-navigation window: ten numbered buttons, one per slot of the document dispatcher. A digit
// or a click marks the caret's place in a free slot (the window closes) or frees a used one (the
// window stays, the button turns free). Ctrl and the slot's digit later jump to a marked place.
#pragma once

#include "ui/widgets/FormEx.h"

#include <array>

class QPushButton;

namespace vel {

class TDoc;

class TFastNavForm final : public TFormEx {
public:
    TFastNavForm(TDoc& doc, QWidget* parent);

    // Each button's hint and colour from its slot.
    void UpdateHints();
    // The action of a button or digit key for slot 0-9.
    void PickSlot(int slot);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDoc& doc_;
    // Button i carries slot i + 1, the last one slot 0: the buttons read 1 ... 9, 0.
    std::array<QPushButton*, 10> buttons_ {};
};

// Opens the window for a document, modally.
void ShowFastNavigation(TDoc& doc, QWidget* parent);

} // namespace vel
