// The program's folders for a test: the program's, the settings' and the user data folders (and with
// them the trash) placed under the test's own temp folder, and put back afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace vel::test {

void PlaceFoldersUnder(const std::filesystem::path& root);
void RestoreDefaultFolders();

// A new folder for documents that must not lie in a temporary folder (the file commands save a
// document found in /tmp, /var/tmp or $TMPDIR under another name): beside the working folder, or,
// when that is itself temporary (a checkout under /tmp), under the user's cache folder. The folder is
// removed when the test ends, passed or failed.
std::filesystem::path NewDocumentFolder(const std::string& prefix);

} // namespace vel::test
