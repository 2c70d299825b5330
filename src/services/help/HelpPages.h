// Where the help of a dialog or command lives. Topics are numbers (a dialog's help topic, a command
// id); the help index maps them to page names of the help that ships with the program, HTML files
// under share/velmoria/help/<language>. A page name may carry "*" for ".htm" and a "#" anchor.
#pragma once

#include "services/links/Links.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

namespace fs = std::filesystem;

// The page of a topic with "*" turned into ".htm" ("_tabs.htm", "_general_settings.htm#Measurements");
// "" when the index has no such topic.
std::string HelpPageForTopic(uint32_t topic);

// "en" for 0, "fr" for 1; anything else is English.
std::string_view HelpLanguageCode(int language);

// The folder holding the help of every language: the shared data folder's "help", or, in a copy run
// from its build folder, the pages in the source tree.
fs::path DefaultHelpRoot();

// The file URL of a page in a language folder, its anchor kept as the URL's fragment. A page that is
// not there (a topic whose page has not been written) gives the contents page instead, so the user
// lands on the help rather than on the browser's "file not found"; an empty page name is the contents.
std::string HelpPageUrl(const fs::path& languageFolder, std::string_view page);

// Opens help pages through the desktop. One page at most every 3 seconds: the help key held down or
// a double click on a help button opens one browser tab, not many.
class THelpPages {
public:
    // `launcher` nullptr: the program's launcher (DesktopLauncher()) at the time of opening.
    THelpPages(fs::path root, int language, IDesktopLauncher* launcher = nullptr);

    // Nothing for a topic the index does not list.
    void ShowTopic(uint32_t topic);
    void ShowContents();
    // False when the page was not handed over (too soon after the last, no launcher, refused).
    bool OpenPage(std::string_view page);

    fs::path LanguageFolder() const;

private:
    fs::path root_;
    int language_;
    IDesktopLauncher* launcher_;
    uint64_t lastOpened_ = 0;
    bool opened_ = false;
};

} // namespace vel
