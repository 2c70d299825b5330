/*
 * Finds the help page for a topic number and hands its file URL to the desktop. A topic goes
 * through the index to a page name, then to a file in the language folder, then to an encoded URL,
 * with the contents page as the fallback. THelpPages adds the pause between openings, which topics
 * and contents share because both go through OpenPage.
 */
#include "services/help/HelpPages.h"

#include "platform/Clock.h"
#include "services/events/ProgramEvents.h"
#include "services/folders/AppFolders.h"
#include "services/startup/ProgramTrace.h"
#include "services/texts/ResourceTables.h"

#include <system_error>

namespace vel {

namespace {

constexpr uint64_t kReopenPauseMs = 3000;
constexpr int kShowingHelpEvent = 8300;
constexpr std::string_view kContentsPage = "index.htm";

// Bytes a file URL path can carry as they are; the rest (spaces, non-ASCII, "#", "%", "?") is
// percent-encoded so the browser finds the file the name says.
bool IsUrlPathByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
        || c == '_' || c == '.' || c == '~';
}

// Works on single bytes, so a letter of two UTF-8 bytes becomes two escapes: C3 A9 gives %C3%A9,
// and a space gives %20.
std::string EncodeUrlPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        if (IsUrlPathByte(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string HelpPageForTopic(uint32_t topic)
{
    const TResourceTable& index = HelpIndexTable();
    const long at = index.Find(topic);
    if (at < 0)
        return {};
    std::string page;
    // The index text "_tabs*" gives "_tabs.htm"; an anchor after the star ends up behind the
    // extension.
    for (const char c : index.RawTextAt(size_t(at))) {
        if (c == '*')
            page += ".htm";
        else
            page += c;
    }
    return page;
}

std::string_view HelpLanguageCode(int language)
{
    return language == 1 ? "fr" : "en";
}

fs::path DefaultHelpRoot()
{
    const fs::path installed = GetAppFolder(afCommonData) / "help";
    std::error_code ec;
#ifdef VEL_HELP_SOURCE_DIR
    // A copy run from its build folder has no shared data folder yet.
    if (!fs::is_directory(installed, ec))
        return fs::path(VEL_HELP_SOURCE_DIR);
#endif
    return installed;
}

std::string HelpPageUrl(const fs::path& languageFolder, std::string_view page)
{
    std::string name(page);
    std::string anchor;
    // The anchor is split off first because the file on disk does not carry it in its name.
    if (const size_t hash = name.find('#'); hash != std::string::npos) {
        anchor = name.substr(hash + 1);
        name.resize(hash);
    }
    std::error_code ec;
    // Page names come from our own index, but a name that climbs out of the folder is not a page.
    const bool safeName = !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
    if (!safeName || !fs::is_regular_file(languageFolder / name, ec)) {
        // The anchor belongs to the page that is not shown, so it goes too.
        name = kContentsPage;
        anchor.clear();
    }
    fs::path file = fs::absolute(languageFolder / name, ec).lexically_normal();
    std::string url = "file://" + EncodeUrlPath(file.string());
    if (!anchor.empty())
        url += "#" + EncodeUrlPath(anchor);
    return url;
}

THelpPages::THelpPages(fs::path root, int language, IDesktopLauncher* launcher)
    : root_(std::move(root))
    , language_(language)
    , launcher_(launcher)
{
}

fs::path THelpPages::LanguageFolder() const
{
    const fs::path folder = root_ / std::string(HelpLanguageCode(language_));
    std::error_code ec;
    // French pages are not written yet: the English ones rather than nothing.
    if (!fs::is_directory(folder, ec))
        return root_ / "en";
    return folder;
}

void THelpPages::ShowTopic(uint32_t topic)
{
    const std::string page = HelpPageForTopic(topic);
    if (page.empty()) {
        Trace("help topic " + std::to_string(topic) + ": not in the help index");
        return;
    }
    OpenPage(page);
}

void THelpPages::ShowContents()
{
    // An empty name fails the test in HelpPageUrl and so gives the contents page.
    OpenPage("");
}

bool THelpPages::OpenPage(std::string_view page)
{
    const uint64_t now = Clock().TickMs();
    // The flag is needed because lastOpened_ starts at 0: at tick 1200 the first page would
    // otherwise count as too soon.
    if (opened_ && now - lastOpened_ < kReopenPauseMs)
        return false;
    IDesktopLauncher* launcher = launcher_ ? launcher_ : DesktopLauncher();
    if (!launcher)
        return false;
    const std::string url = HelpPageUrl(LanguageFolder(), page);
    Trace("help page " + url);
    const bool opened = launcher->OpenUrl(url);
    PlayEventSound(kShowingHelpEvent);
    // The pause also starts after a refused opening, but not when there was no launcher.
    lastOpened_ = now;
    opened_ = true;
    return opened;
}

} // namespace vel
