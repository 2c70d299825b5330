/*
 * Joins the file name and, only for a nonzero error code, the system's reason into the text of one
 * error box.
 */
#include "services/settings/SettingsErrors.h"

#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

namespace vel {

void ReportSettingsWriteError(const std::filesystem::path& file, const std::error_code& ec)
{
    std::string text = FormatText(UiText(kTextCannotWriteSettings), file.string());
    if (ec) {
        text += "\r\r";
        text += ec.message();
    }
    ShowErrorBox(text);
}

} // namespace vel
