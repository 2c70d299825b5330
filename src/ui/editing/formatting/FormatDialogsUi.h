// The format dialogs as the format commands see them: the Font Format, Paragraph Format, Tabs,
// Paragraph Borders & Shading and Proportional Font Scaling dialogs, installed into the command
// manager when the main window is made.
#pragma once

#include "commands/handlers/FormatHandlers.h"

class QWidget;

namespace vel {

class TQtFormatDialogs final : public IFormatDialogs {
public:
    bool FontFormat(TCharFormat& record, uint8_t options, uint32_t helpTopic,
        std::optional<TCharFormat>& asDefault) override;
    bool ParFormat(TParFormat& record, uint8_t options, uint32_t helpTopic,
        std::optional<TParFormat>& asDefault) override;
    bool Tabs(int32_t& defaultTabWidth, int32_t& tabIndex, int32_t selectIndex) override;
    bool Borders(int32_t& borderSet, int32_t& shading, bool allowUnset) override;
    bool ScaleFont(int32_t& percent) override;
    bool DropCap(TDropCapRecord& record, std::u16string& fontName) override;
};

// Registers Font format (12000), Paragraph format (9000), Tabs (209100), Paragraph borders & shading
// (9285), Proportional font scaling (12300), the drop cap commands (3595, 15130, 15132) and Insert and
// Edit hyperlink (4540, 4541) with the program's dialogs.
void InstallFormatCommandUi(QWidget& parent);

} // namespace vel
