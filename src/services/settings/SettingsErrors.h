// How the settings code tells the user that the settings file could not be written.
#pragma once

#include <filesystem>
#include <system_error>

namespace vel {

// Shows the error box "Cannot write the settings file ..." with the file name and the system's reason.
void ReportSettingsWriteError(const std::filesystem::path& file, const std::error_code& ec);

} // namespace vel
