// The font and paragraph format commands: the change record of a command is built from the format
// the selection has in common (or, while the Format Brush is on, from the brush's formats), and one
// executor call applies what the record changes, so each command is one undo step. Commands that
// need a dialog ask for it through IFormatDialogs, which the program's windows install.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;
struct TDropCapRecord;

// Font Format dialog options.
enum TFontFormatOption : uint8_t { ffoAllowUnset = 1, ffoNoHighlight = 4, ffoAnyHighlight = 8 };
// Paragraph Format dialog options.
enum TParFormatOption : uint8_t { pfoAllowUnset = 1, pfoNoOutline = 2 };

// Help topics of the two dialogs, for the document and for the Format Brush.
inline constexpr uint32_t kFontDialogHelp = 9000;
inline constexpr uint32_t kFontDialogBrushHelp = 9100;
inline constexpr uint32_t kParDialogHelp = 10000;
inline constexpr uint32_t kParDialogBrushHelp = 10100;

// The tab argument of the tabs command that selects no stop.
inline constexpr int32_t kNoTabPosition = kUnset32;

// The dialogs the format commands open. Each edits its values in place and answers true on OK only.
// The Font and Paragraph dialogs also answer in `asDefault` the format the user confirmed, with
// "&Default...", to become that of the default template (kept whether the dialog then ends with OK
// or Cancel); the command writes the template.
class IFormatDialogs {
public:
    virtual ~IFormatDialogs() = default;
    virtual bool FontFormat(
        TCharFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TCharFormat>& asDefault)
        = 0;
    virtual bool ParFormat(
        TParFormat& record, uint8_t options, uint32_t helpTopic, std::optional<TParFormat>& asDefault)
        = 0;
    // The document's default tab width (0 = not offered) and the tab table index; `selectPosition`
    // names the stop to show first (kNoTabPosition: the first).
    virtual bool Tabs(int32_t& defaultTabWidth, int32_t& tabIndex, int32_t selectPosition) = 0;
    // The border set index and the shading colour (negative: none; unset allowed with `allowUnset`).
    virtual bool Borders(int32_t& borderSet, int32_t& shading, bool allowUnset) = 0;
    // A percentage for Proportional font scaling.
    virtual bool ScaleFont(int32_t& percent) = 0;
    // Drop cap settings (unset fields: mixed) and the font name (empty: the text's own font).
    virtual bool DropCap(TDropCapRecord& record, std::u16string& fontName) = 0;
};

// True when the command edits the Format Brush's formats instead of the document.
bool InFormatBrushMode(const TCommandManager& commands, int id);

// The format a command starts from: the brush's in Format Brush mode, else what the selection has in
// common (the typing format at a caret).
TCharFormat CurrentCharFormat(TCommandManager& commands, TDoc& doc, int id);
TParFormat CurrentParFormat(TCommandManager& commands, TDoc& doc, int id);

// Applies a change record: into the brush in Format Brush mode, else what differs from the current
// format to the selection (flag: the dcFormatCharacters flag). The language slot is left as the text
// has it. Nothing happens when the record changes nothing.
void ApplyCharChange(TCommandManager& commands, TDoc& doc, int id, TCharFormat record, uint8_t flag = 0);
void ApplyParChange(TCommandManager& commands, TDoc& doc, int id, TParFormat record);

// The half-points of a font size written as a text of points ("10.5"), as the font-size hot keys keep
// it; 0 when the text is no number, which the Font size command refuses like any size out of range.
int32_t FontSizeHalfPointsOfText(const std::u16string& points);

// The font and paragraph commands that need no dialog (copy and paste of formats, the underline
// kinds, spacing and offset steps, the colour commands and tools, the paragraph toggles).
void RegisterFormatHandlers(TCommandManager& commands);
// The commands with dialogs: Font format, Paragraph format, Tabs, Paragraph borders & shading,
// Proportional font scaling, Insert drop cap and Drop cap format (with Remove drop cap). The dialogs must
// outlive the manager's handlers.
void RegisterFormatDialogHandlers(TCommandManager& commands, IFormatDialogs& dialogs);

} // namespace vel
