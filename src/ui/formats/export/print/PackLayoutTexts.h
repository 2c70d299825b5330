// The printing dialogs take their caption and control texts from a language pack's layout of them
// ("Dialogs/_PRINTDLG.txt", "Dialogs/_PRINTENVDLG.txt"), matched by control id. The texts the program
// writes itself (page counts, printer states) stay its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace vel {

class TPrinterGroup;

// A control of the dialog and the id its layout gives it. An id may stand several times: its n-th
// control takes the text of the n-th control line with that id.
using TLayoutControls = std::vector<std::pair<int32_t, QWidget*>>;

// The printer group's controls by the ids both printing layouts give them.
TLayoutControls PrinterGroupLayoutControls(TPrinterGroup& group);

// Sets the caption and the texts of the controls from the current pack's layout named `name`; nothing
// changes when the pack has none or its layout is refused (the built-in texts stay as a whole). A
// control line with an empty text leaves its control's text.
void ApplyPackLayoutTexts(QWidget& dialog, std::string_view name, const TLayoutControls& controls);

} // namespace vel
