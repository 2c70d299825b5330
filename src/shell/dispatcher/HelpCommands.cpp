/*
 * Turns the command manager's names and hot keys into two HTML pages, and assembles the About
 * box's text. The page builders only return strings; WriteHelpPages puts both into one fresh
 * folder, since the contents page links to hotkeys.html by its bare name. The registered handlers
 * keep pointers to the manager and the window, so both must outlive them. Help itself goes through
 * the shell's help manager, while the hot-key page is written here and handed to the window to
 * open.
 */
#include "shell/dispatcher/HelpCommands.h"

#include "commands/manager/CommandManager.h"
#include "platform/Files.h"
#include "platform/MarkupEscape.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/FileMenuCommands.h"
#include "shell/dispatcher/UpdateCommands.h"

#include <array>
#include <utility>

namespace vel {

namespace {

constexpr int kAboutEvent = 9000;
constexpr const char* kHelpNotWritten = "The help pages could not be written to \"%s\".";

// The families the contents page lists, in menu order.
constexpr std::array<std::pair<const char*, std::pair<int, int>>, 7> kFamilies { {
    { "File and tools", { 100, 2999 } },
    { "Editing", { 3000, 5999 } },
    { "View", { 6000, 8999 } },
    { "Paragraphs", { 9000, 11999 } },
    { "Characters", { 12000, 14999 } },
    { "Objects and tables", { 15000, 17999 } },
    { "Windows", { 90000, 92999 } },
} };

// Leaves the body element open: each page builder appends its content and then the closing tags.
// The title is escaped for both places it appears in, so callers pass plain text.
std::string PageStart(const std::string& title)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title)
        + "</title><style>body{font-family:sans-serif;max-width:60em;margin:2em auto;}"
          "td,th{padding:2px 12px;text-align:left;}</style></head><body>\n<h1>"
        + HtmlEscaped(title) + "</h1>\n";
}

// Names as the menus show them, without their access-key marks.
std::string Plain(std::string name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Drops an ampersand that stands before any other character, so "&Open" gives "Open". In
        // "Save && Close" the first one is kept, because another follows it, and the second is
        // dropped, which leaves "Save & Close".
        if (name[i] == '&' && i + 1 < name.size() && name[i + 1] != '&')
            continue;
        out += name[i];
    }
    return out;
}

} // namespace

std::string HotKeysPage(TCommandManager& commands)
{
    std::string page = PageStart("Velmoria hot keys");
    page += "<table>\n<tr><th>Command</th><th>Keys</th></tr>\n";
    // Walks the whole id range up to, but not including, kFirstArgCommand. Ids without a command
    // give an empty name and are passed over, so gaps in the numbering do no harm.
    for (int id = cmCreateNewDocument; id < kFirstArgCommand; ++id) {
        const std::string name = commands.GetCommandName(id, TCommandManager::cnEmptyWhenUnknown);
        if (name.empty())
            continue;
        const std::string keys = commands.GetHotKeyText(id);
        if (keys.empty())
            continue;
        // Plain has to run before HtmlEscaped: the other way round it would eat the ampersands
        // that begin the HTML entities.
        page += "<tr><td>" + HtmlEscaped(Plain(name)) + "</td><td>" + HtmlEscaped(keys) + "</td></tr>\n";
    }
    return page + "</table>\n</body></html>\n";
}

std::string HelpContentsPage(TCommandManager& commands)
{
    std::string page = PageStart("Velmoria help");
    page += "<p>Every feature of Velmoria is a command: it runs from its menu item, from its keys, and "
            "from the toolbars. The commands of this copy are listed below by family; "
            "<a href=\"hotkeys.html\">the hot keys</a> have a page of their own.</p>\n";
    for (const auto& [title, range] : kFamilies) {
        page += "<h2>" + HtmlEscaped(title) + "</h2>\n<table>\n";
        // Both ends of a family's range belong to it, hence the <=. Unlike the hot-key page, a
        // command without keys still gets its row here, with an empty second cell.
        for (int id = range.first; id <= range.second; ++id) {
            const std::string name = commands.GetCommandName(id, TCommandManager::cnEmptyWhenUnknown);
            if (name.empty())
                continue;
            page += "<tr><td>" + HtmlEscaped(Plain(name)) + "</td><td>"
                + HtmlEscaped(commands.GetHotKeyText(id)) + "</td></tr>\n";
        }
        page += "</table>\n";
    }
    return page + "</body></html>\n";
}

std::filesystem::path WriteHelpPages(TCommandManager& commands, bool hotKeys)
{
    const std::filesystem::path folder = NewTempFolder();
    std::error_code ec;
    // The tests run left to right and stop at the first failure, so nothing is written without a
    // folder. Both pages are written whichever one was asked for, or the link between them would
    // lead nowhere.
    if (folder.empty() || !WriteFileAtomic(folder / "index.html", HelpContentsPage(commands), ec)
        || !WriteFileAtomic(folder / "hotkeys.html", HotKeysPage(commands), ec)) {
        ShowErrorBox(FormatText(kHelpNotWritten, folder.string()));
        return {};
    }
    return folder / (hotKeys ? "hotkeys.html" : "index.html");
}

std::string AboutText()
{
    std::string text = "Velmoria (version 5.0.0.10)\nA word processor for Linux by the Velmoria developers.";
    text += "\n\nEncryption: the PC1 128-256 bits algorithm.";
    text += "\n\nThis software is based in part on the work of the Independent JPEG Group.";
    text += "\n\nData compression by the zlib library of Jean-loup Gailly and Mark Adler.";
    // The libraries linked into the program, each under its own licence.
    text += "\n\nBuilt with Qt (LGPL 3), Cairo (LGPL 2.1 / MPL 1.1), FreeType (FreeType License), HarfBuzz "
            "(MIT), Fontconfig (MIT), ICU (Unicode License), libgsf and librsvg (LGPL 2.1), libcurl (curl "
            "License), Hunspell (MPL 1.1 / LGPL 2.1 / GPL 2), libjpeg-turbo (IJG / BSD) and CUPS (Apache "
            "2.0).";
    if (IsPortableCopy())
        text += "\n\n\nPortable copy";
    return text;
}

void RegisterHelpCommands(TCommandManager& commands, IDocCommandWindow& window)
{
    // Named so that it lives to the end of the function and spans every registration below,
    // including those made by RegisterUpdateCommands.
    const TRegistrarScope scope(commands, TRegistrar::HelpCommands);
    TCommandManager* manager = &commands;
    IDocCommandWindow* w = &window;
    // Without a help manager the command does nothing.
    commands.RegisterHandler(cmHelp, [](int) {
        if (IHelpManager* help = ShellManagers().help.get())
            help->ShowContents();
    });
    commands.RegisterHandler(cmHelpHotKeys, [manager, w](int) {
        // Written afresh each time: the page lists the keys as the user has set them now.
        const std::filesystem::path page = WriteHelpPages(*manager, true);
        // An empty path means WriteHelpPages has already shown its error box, so nothing more is
        // said here.
        if (!page.empty())
            w->OpenLocalPage(page);
    });
    RegisterUpdateCommands(commands);
    commands.RegisterHandler(cmAboutVelmoria, [w](int) {
        PlayEventSound(kAboutEvent);
        w->ShowAbout(AboutText());
    });
}

} // namespace vel
