// Dialog layouts a language pack may give as text ("Dialogs\_<name>.txt"): the dialog's caption and
// size, then one line per control with its text, place, size, styles, id and class. The printing
// dialogs take their captions and places from it by control id; the text also translates into the
// byte layout of a classic dialog template, whose font placeholder "%F" becomes the interface font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct TDialogTemplateControl {
    std::u16string text;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0, exStyle = 0;
    int32_t id = 0;
    uint16_t classAtom = 0; // 128 button, 129 edit, 130 static, 131 list box, 133 combo box
};

struct TDialogTemplateText {
    std::u16string caption;
    int32_t width = 0, height = 0; // dialog units
    std::vector<TDialogTemplateControl> controls;
    // The control of an id, or nothing.
    const TDialogTemplateControl* Control(int32_t id) const;
};

// Splits one line into its fields: commas inside double quotes do not separate, fields are trimmed.
std::vector<std::string> SplitTemplateLine(std::string_view line);

// Parses the text (UTF-8). Nothing, so that the built-in layout is used, when fewer than three usable
// lines remain, the first line has not exactly three fields or a zero width or height, or a control
// line has not exactly nine fields or a number that does not convert.
std::optional<TDialogTemplateText> ParseDialogTemplateText(std::string_view text);

// The classic in-memory dialog template of the layout (little-endian), with the font placeholder "%F"
// replaced by the face name and its point size written before it.
std::string BuildDialogTemplate(
    const TDialogTemplateText& dialog, std::u16string_view faceName, int pointSize);

// The layout the current language pack gives for a dialog ("PRINTDLG", "PRINTENVDLG"), or nothing.
std::optional<TDialogTemplateText> LanguagePackDialogTemplate(std::string_view name);

} // namespace vel
