// The program's folders for a test: the program's, the settings' and the user data folders (and with
// them the trash) placed under the test's own temp folder, and put back afterwards.
#pragma once

#include <filesystem>

namespace vel::test {

void PlaceFoldersUnder(const std::filesystem::path& root);
void RestoreDefaultFolders();

} // namespace vel::test
