// Rules of the source tree that the compiler cannot see: the layers include only downwards, Qt stays
// under ui/ (the windows) and app/ (the start-up), code names commands by name, never by number, and
// no table keyed by a document holds what is kept about it.
#include <gtest/gtest.h>

#include "TestPaths.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSrc = fs::path(VEL_SOURCE_DIR) / "src";
const fs::path kResources = fs::path(VEL_SOURCE_DIR) / "resources";
const fs::path kTests = fs::path(VEL_SOURCE_DIR) / "tests";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Every source file below a folder (src/ unless told), by its path relative to it with forward slashes.
std::vector<std::string> SourceFiles(const fs::path& root = kSrc)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inc"))
            files.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// ---- Layers ----------------------------------------------------------------------------------------

// The layers of src/CMakeLists.txt, each with the layers it builds on directly. The windows (ui/) sit
// on top of all of them, and the program's start-up (app/) on top of the windows.
struct TLayer {
    const char* name;
    std::vector<const char*> below;
};
const std::map<std::string, TLayer>& Layers()
{
    static const std::map<std::string, TLayer> layers = {
        { "platform", { "platform", {} } },
        { "gfx", { "platform/graphics", { "platform" } } },
        { "services", { "services", { "platform" } } },
        { "containers", { "containers", { "services", "gfx" } } },
        { "model", { "document/model", { "services" } } },
        { "fonts", { "document/fonts, document/colors", { "model", "gfx" } } },
        { "doc", { "document", { "fonts", "containers" } } },
        { "layout", { "document/layout", { "doc" } } },
        { "paint", { "document/paint", { "layout" } } },
        { "proofing", { "proofing", { "doc" } } },
        { "editing", { "editing", { "paint", "proofing" } } },
        { "formats", { "formats", { "editing", "paint", "containers" } } },
        // Replacing edits the document and saved searches are read and written as files, so the
        // search session sits above both.
        { "find", { "find", { "formats" } } },
        { "commands", { "commands", { "find" } } },
        { "shell", { "shell", { "commands" } } },
    };
    return layers;
}

// The two folders where Qt may be used: every window, dialog, panel and widget under ui/, the
// program's start-up under app/.
bool IsQtFile(const std::string& path)
{
    return StartsWith(path, "ui/") || StartsWith(path, "app/");
}

std::string LayerOf(const std::string& path)
{
    static const std::pair<const char*, const char*> kFolders[]
        = { { "app/", "app" }, { "ui/", "ui" }, { "shell/", "shell" }, { "commands/", "commands" },
              { "formats/", "formats" }, { "editing/", "editing" }, { "find/", "find" },
              { "proofing/", "proofing" }, { "document/paint/", "paint" }, { "document/layout/", "layout" },
              { "document/model/", "model" }, { "document/fonts/", "fonts" }, { "document/colors/", "fonts" },
              { "document/", "doc" }, { "containers/", "containers" }, { "services/", "services" },
              { "platform/graphics/", "gfx" }, { "platform/", "platform" } };
    for (const auto& [folder, layer] : kFolders) {
        if (StartsWith(path, folder))
            return layer;
    }
    return "";
}

std::set<std::string> Reachable(const std::string& layer)
{
    std::set<std::string> seen;
    std::vector<std::string> todo { layer };
    while (!todo.empty()) {
        const std::string at = todo.back();
        todo.pop_back();
        for (const char* below : Layers().at(at).below) {
            if (seen.insert(below).second)
                todo.push_back(below);
        }
    }
    return seen;
}

// One #include of a source file below src/.
struct TInclude {
    std::string file; // the including file, relative to src/
    size_t line; // from 1
    std::string name; // as written between the quotes or angle brackets
    bool angled;
    std::string target; // the included file relative to src/; empty for angled and generated headers
    std::string Where() const { return "src/" + file + ":" + std::to_string(line) + ": "; }
};

// Every include of every source file below src/, read once for all the rules.
const std::vector<TInclude>& Includes()
{
    static const std::vector<TInclude> includes = [] {
        std::vector<TInclude> found;
        for (const std::string& file : SourceFiles()) {
            const std::vector<std::string> lines = Lines(ReadText(kSrc / file));
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                const size_t hash = line.find_first_not_of(" \t");
                if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0)
                    continue;
                const size_t open = line.find_first_of("\"<", hash + 8);
                if (open == std::string::npos)
                    continue;
                const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
                TInclude include { file, i + 1, line.substr(open + 1, close - open - 1), line[open] == '<',
                    "" };
                if (!include.angled) {
                    if (fs::exists(kSrc / include.name))
                        include.target = include.name;
                    else if (const fs::path beside = (kSrc / file).parent_path() / include.name;
                             fs::exists(beside))
                        include.target = fs::relative(beside, kSrc).generic_string();
                    // else: a generated or resource header (velres/...)
                }
                found.push_back(std::move(include));
            }
        }
        return found;
    }();
    return includes;
}

TEST(SourceRules, EngineLayersIncludeOnlyLayersBelowThem)
{
    EXPECT_GT(Includes().size(), 1000u)
        << "the walk over src/ found almost no includes: is VEL_SOURCE_DIR right?";
    for (const TInclude& include : Includes()) {
        const std::string layer = LayerOf(include.file);
        const std::string targetLayer = LayerOf(include.target);
        if (include.target.empty() || IsQtFile(include.file) || IsQtFile(include.target) || layer.empty()
            || targetLayer == layer)
            continue;
        if (!Reachable(layer).count(targetLayer))
            ADD_FAILURE() << include.Where() << "layer " << layer << " includes \"" << include.name
                          << "\" of layer " << targetLayer << ", which is not below it";
    }
}

// ---- Windows under one roof ------------------------------------------------------------------------

// Qt's headers: <QWidget>, <QtCore/QString>, <qnamespace.h>.
bool IsQtHeader(const std::string& name)
{
    return ((name.size() > 1 && name[0] == 'Q' && std::isupper(uint8_t(name[1]))) || StartsWith(name, "Qt")
               || StartsWith(name, "q"))
        && name.find('.') == std::string::npos;
}

// Every window, dialog, panel and widget lives under src/ui/, which mirrors the engine's folders, and
// the tests mirror src/. A ui/ folder inside an engine folder (or a dialogs/ folder beside them) would
// start a second home for Qt code among the engine's files.
TEST(SourceRules, NoEngineFolderHoldsAUiFolder)
{
    const fs::path tests = fs::path(VEL_SOURCE_DIR) / "tests";
    for (const fs::path& root : { kSrc, tests }) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
            const std::string rel = fs::relative(e.path(), root).generic_string();
            const std::string name = e.path().filename().string();
            if (e.is_directory() && ((name == "ui" && rel != "ui") || rel == "dialogs"))
                ADD_FAILURE() << root.filename().string() << "/" << rel
                              << "/: windows, dialogs, panels and widgets belong under "
                              << root.filename().string()
                              << "/ui/, at the path of the engine code they serve";
        }
    }
}

TEST(SourceRules, QtIsIncludedOnlyUnderUiAndApp)
{
    for (const TInclude& include : Includes()) {
        if (include.angled && IsQtHeader(include.name) && !IsQtFile(include.file))
            ADD_FAILURE() << include.Where() << "Qt header <" << include.name
                          << "> outside src/ui/ and src/app/";
    }
}

// velcore is built from the engine's folders alone: an engine file that included a window's header
// would pull Qt into the engine, or fail to link.
TEST(SourceRules, EngineNeverIncludesTheWindows)
{
    for (const TInclude& include : Includes()) {
        if (!IsQtFile(include.file) && IsQtFile(include.target))
            ADD_FAILURE() << include.Where() << "engine code includes \"" << include.name
                          << "\" of the windows (src/ui/, src/app/)";
    }
}

// The start-up (app/) makes the windows; the windows never reach back into it.
TEST(SourceRules, WindowsNeverIncludeTheStartUp)
{
    for (const TInclude& include : Includes()) {
        if (LayerOf(include.file) == "ui" && LayerOf(include.target) == "app")
            ADD_FAILURE() << include.Where() << "a window includes \"" << include.name
                          << "\" of the start-up (src/app/)";
    }
}

// ---- Commands by name ------------------------------------------------------------------------------

// The names of services/CommandIds.h, by id.
std::map<int, std::string> CommandNames()
{
    std::map<int, std::string> names;
    for (const std::string& line : Lines(ReadText(kSrc / "services/CommandIds.h"))) {
        if (!StartsWith(line, "    cm"))
            continue;
        const size_t eq = line.find(" = ");
        const size_t comma = line.find(',', eq);
        if (eq == std::string::npos || comma == std::string::npos)
            continue;
        const int id = std::stoi(line.substr(eq + 3, comma - eq - 3));
        const bool fresh = names.emplace(id, line.substr(4, eq - 4)).second;
        EXPECT_TRUE(fresh) << "command " << id << " has two names in services/CommandIds.h";
    }
    return names;
}

// The ids the resources name: the display names, the hot keys and the menus.
std::set<int> ResourceCommandIds()
{
    std::set<int> ids;
    for (const std::string& line : Lines(ReadText(kResources / "tables/Commands.txt"))) {
        if (!line.empty() && std::isdigit(uint8_t(line[0])))
            ids.insert(std::stoi(line));
    }
    for (const std::string& line : Lines(ReadText(kResources / "tables/HotKeys.txt"))) {
        const size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos
            && std::stoi(line.substr(tab + 1)) != 0)
            ids.insert(std::stoi(line.substr(tab + 1)));
    }
    for (const fs::directory_entry& e : fs::directory_iterator(kResources / "menus")) {
        for (const std::string& line : Lines(ReadText(e.path()))) {
            const size_t tilde = line.rfind('~');
            if (tilde != std::string::npos && tilde + 1 < line.size()
                && std::isdigit(uint8_t(line[tilde + 1])) && std::stoi(line.substr(tilde + 1)) != 0)
                ids.insert(std::stoi(line.substr(tilde + 1)));
        }
    }
    return ids;
}

TEST(SourceRules, EveryCommandOfTheResourcesHasOneName)
{
    const std::map<int, std::string> names = CommandNames();
    const std::set<int> ids = ResourceCommandIds();
    EXPECT_GT(ids.size(), 500u);
    for (const int id : ids) {
        EXPECT_TRUE(names.count(id))
            << "command " << id
            << " is in the resources but has no name: run python3 tools/gen/make_command_ids.py";
    }
}

// Code with comments, strings and character literals blanked out, line by line.
std::vector<std::string> CodeLines(const std::string& text)
{
    std::string code = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = Str;
            else if (c == '\'' && !(i > 0 && std::isxdigit(uint8_t(code[i - 1])))) // not a digit separator
                state = Chr;
            continue;
        case Line:
            if (c == '\n')
                state = Code;
            break;
        case Block:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                ++i;
                state = Code;
                continue;
            }
            break;
        case Str:
        case Chr:
            if (c == '\\') {
                code[i] = ' ';
                if (next != '\n')
                    code[++i] = ' ';
                continue;
            }
            if (c == (state == Str ? '"' : '\'')) {
                state = Code;
                continue;
            }
            break;
        }
        if (c != '\n')
            code[i] = ' ';
    }
    return Lines(code);
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether a name in the code speaks of a command id: id, cmd, commandId, kCutCommand, IsCommandEnabled.
// Other ids (textId, kFirstTextId) are not commands.
bool IsCommandWord(const std::string& word)
{
    static const std::set<std::string> kWords = { "id", "Id", "ID", "cmd", "Cmd", "command", "Command" };
    if (word == "ExecuteCommand" || word == "TDocCommand") // the editing executor's codes, not commands
        return false;
    return kWords.count(word) || EndsWith(word, "Cmd") || EndsWith(word, "CmdId") || StartsWith(word, "cmd")
        || StartsWith(word, "command") || word.find("Command") != std::string::npos
        || word.find("Cmd") != std::string::npos;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
        if (std::isalnum(uint8_t(c)) || c == '_') {
            word += c;
        } else if (!word.empty()) {
            if (!std::isdigit(uint8_t(word[0])))
                words.push_back(word);
            word.clear();
        }
    }
    return words;
}

bool HasWord(const std::string& line, const std::string& word)
{
    const std::vector<std::string> words = Words(line);
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whole numbers of three to six digits standing alone (not part of a name, a float or a hex number),
// each with its column.
std::vector<std::pair<size_t, int>> NumberPositions(const std::string& line)
{
    std::vector<std::pair<size_t, int>> numbers;
    for (size_t i = 0; i < line.size();) {
        if (!std::isdigit(uint8_t(line[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (
            end < line.size() && (std::isalnum(uint8_t(line[end])) || line[end] == '.' || line[end] == '\''))
            ++end;
        const bool joined
            = i > 0 && (std::isalnum(uint8_t(line[i - 1])) || line[i - 1] == '_' || line[i - 1] == '.');
        const std::string token = line.substr(i, end - i);
        if (!joined && token.size() >= 3 && token.size() <= 6
            && std::all_of(token.begin(), token.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
            numbers.emplace_back(i, std::stoi(token));
        i = end;
    }
    return numbers;
}

// The places (line, column) of the numbers in braced lists, innermost braces only, of three or more
// different numbers that are all command ids.
std::set<std::pair<size_t, size_t>> ListsOfIds(
    const std::vector<std::string>& lines, const std::map<int, std::string>& names)
{
    std::set<std::pair<size_t, size_t>> places;
    std::vector<std::pair<size_t, size_t>> found;
    std::set<int> values;
    bool allIds = true;
    bool open = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::vector<std::pair<size_t, int>> numbers = NumberPositions(line);
        size_t next = 0;
        for (size_t c = 0; c <= line.size(); ++c) {
            const bool end = c == line.size();
            if (!end && line[c] != '{' && line[c] != '}')
                continue;
            // The numbers between the last brace and this one belong to the list open between them.
            for (; next < numbers.size() && (end || numbers[next].first < c); ++next) {
                if (!open)
                    continue;
                allIds = allIds && names.count(numbers[next].second) > 0;
                allIds = allIds && values.insert(numbers[next].second).second;
                found.emplace_back(i, numbers[next].first);
            }
            if (end)
                break;
            if (line[c] == '}' && open && allIds && values.size() >= 3)
                places.insert(found.begin(), found.end());
            open = line[c] == '{';
            found.clear();
            values.clear();
            allIds = true;
        }
    }
    return places;
}

// The words of a name in capitals of four letters or more: kShowNextMisspelling -> Show, Next,
// Misspelling.
std::set<std::string> NameWords(const std::string& name)
{
    std::set<std::string> words;
    std::string word;
    for (const char c : name + "_") {
        if (std::isupper(uint8_t(c)) || !std::isalpha(uint8_t(c))) {
            if (word.size() >= 4)
                words.insert(word);
            word.clear();
        }
        if (std::isalpha(uint8_t(c)))
            word += c;
    }
    return words;
}

// A constant that holds a command's id under a name like the command's own: constexpr int
// kInsertPicture = 3600. Constants that merely hold the same number (kLevelIndent = 360) share no
// word with the command's name.
bool ConstantNamesCommand(const std::string& line, size_t at, const std::string& command)
{
    size_t i = at;
    while (i > 0 && std::isspace(uint8_t(line[i - 1])))
        --i;
    if (i == 0 || (line[i - 1] != '=' && line[i - 1] != '{'))
        return false;
    --i;
    while (i > 0 && std::isspace(uint8_t(line[i - 1])))
        --i;
    size_t start = i;
    while (start > 0 && (std::isalnum(uint8_t(line[start - 1])) || line[start - 1] == '_'))
        --start;
    const std::string constant = line.substr(start, i - start);
    if (constant.size() < 2 || constant[0] != 'k' || !std::isupper(uint8_t(constant[1])))
        return false;
    const std::set<std::string> a = NameWords(constant.substr(1)), b = NameWords(command.substr(2));
    return std::any_of(a.begin(), a.end(), [&](const std::string& w) { return b.count(w) > 0; });
}

// The engine layers below editing know nothing of commands: a list of numbers there is never a list of
// ids.
bool MayHoldCommandLists(const std::string& file)
{
    static const std::set<std::string> kBelowCommands
        = { "platform", "gfx", "services", "containers", "model", "fonts", "doc", "layout", "paint" };
    return !kBelowCommands.count(LayerOf(file));
}

// A number is read as a command id where the code speaks of commands: a case label of a switch over
// an id, a line that names an id or a command (comparisons, calls, constants), the lines of an
// argument or initializer list begun on such a line, a constant named like the command, and a braced
// list of three or more different numbers that are all command ids (a table of toggles, an enum of
// menu places).
TEST(SourceRules, CodeNamesCommandsByName)
{
    const std::map<int, std::string> names = CommandNames();
    ASSERT_GT(names.size(), 500u);
    std::vector<std::string> faults;
    for (const std::string& file : SourceFiles()) {
        if (file == "services/CommandIds.h")
            continue;
        const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
        const auto report = [&](size_t line, int number, const std::string& name) {
            faults.push_back("src/" + file + ":" + std::to_string(line + 1) + ": command "
                + std::to_string(number) + " by number: write " + name
                + " (services/CommandIds.h; python3 tools/gen/name_command_numbers.py src/" + file
                + " does it)");
        };
        const std::set<std::pair<size_t, size_t>> listed
            = MayHoldCommandLists(file) ? ListsOfIds(lines, names) : std::set<std::pair<size_t, size_t>> {};
        bool switchOverId = false;
        int openList = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::vector<std::string> words = Words(line);
            const bool isCase = HasWord(line, "case");
            if (HasWord(line, "switch")) {
                const std::vector<std::string> subject = Words(line.substr(line.find("switch")));
                switchOverId = std::any_of(subject.begin() + 1, subject.end(), IsCommandWord);
            }
            const bool speaksOfCommands = !isCase && std::any_of(words.begin(), words.end(), IsCommandWord);
            const bool inContext = openList > 0 || speaksOfCommands || (isCase && switchOverId);
            // Brackets left open on the line, not counting a block's opening brace at its end.
            std::string body = line;
            while (!body.empty() && std::isspace(uint8_t(body.back())))
                body.pop_back();
            if (!body.empty() && body.back() == '{')
                body.pop_back();
            const int opened
                = int(std::count(body.begin(), body.end(), '(') + std::count(body.begin(), body.end(), '{'))
                - int(std::count(body.begin(), body.end(), ')') + std::count(body.begin(), body.end(), '}'));
            if (openList > 0)
                openList = std::max(0, openList + opened);
            else if (speaksOfCommands && opened > 0)
                openList = opened;
            for (const auto& [at, number] : NumberPositions(line)) {
                const auto named = names.find(number);
                if (named == names.end())
                    continue;
                if (inContext || ConstantNamesCommand(line, at, named->second) || listed.count({ i, at }))
                    report(i, number, named->second);
            }
        }
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

// ---- Per-document state ----------------------------------------------------------------------------

// A window, dialog or panel answers a record through the interface its engine handler declares; the
// handler is registered and the edit made beside the engine code, where tests reach them without Qt.
TEST(SourceRules, WindowsRegisterNoHandlerAndMakeNoEdit)
{
    const std::regex forbidden(
        R"(\bRegister(Arg)?Handlers?\s*\(|\bRegisterCommands\s*\(|\bExecuteCommand\s*<)");
    for (const std::string& file : SourceFiles()) {
        if (!StartsWith(file, "ui/"))
            continue;
        const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
        for (size_t n = 0; n < lines.size(); ++n)
            if (std::regex_search(lines[n], forbidden))
                ADD_FAILURE() << "src/" << file << ":" << n + 1
                              << ": a window registers a command handler or runs an edit: "
                              << "declare an interface beside the engine handler and answer it with a record";
    }
}

// The windows show settings and answer the user's choices; keeping them (the live settings saved, the
// settings file written, the choices that wait for the next start recorded) is the engine's, after
// the dialog has answered, so Cancel can change nothing. The same holds for the files settings are
// kept in: a settings file the user names and the default templates. The main window's save hook
// answers the engine's own request; the "Default..." buttons of the font, paragraph and page setup
// dialogs named below still write the default template themselves.
TEST(SourceRules, WindowsWriteNoSettings)
{
    struct TKeeping {
        std::regex writes;
        std::set<std::string> stillKeeping;
    };
    const TKeeping kinds[] = {
        { std::regex(R"(\bAutoSaveSettings\s*\(|\.\s*SaveAll\s*\(|\bWrite\s*\(\s*sdk\w+)"),
            { "ui/shell/mainwin/MainForm.cpp" } },
        { std::regex(R"(\b(SaveIfChanged|ChangeDefaultTemplate|ApplyToDefaultTemplate|MakeDefaultPageSetup)"
                     R"(|SaveSettingsFile|LoadSettingsFile)\s*\()"),
            {} },
        // The live settings changed in place: assigned through GetConfigMan(), or a reference to them
        // that is not const. The windows listed still do so and wait for their commands to take over.
        { std::regex(R"(\bGetConfigMan\s*\(\s*\)[\w.()\[\]\s]*(=[^=]|[-+|&^]=|\+\+|--))"
                     R"(|(^|[;{])\s*(?!const\b)[\w:<>]+\s*&\s*\w+\s*=\s*GetConfigMan\s*\(\s*\))"),
            { "ui/commands/menus/FavoritesForms.cpp", "ui/commands/palette/FormatPalPanel.cpp",
                "ui/commands/toolbars/DocBar.cpp", "ui/commands/toolbars/ToolbarDropDowns.cpp",
                "ui/commands/toolbars/ToolbarManager.cpp", "ui/editing/formatting/FormatControls.cpp",
                "ui/editing/lists/ListForm.cpp", "ui/editing/references/ReferenceForms.cpp",
                "ui/editing/statistics/TargetForm.cpp", "ui/find/FindReplaceForm.cpp",
                "ui/find/SavedSearchForms.cpp", "ui/formats/addressbook/AddressBookForms.cpp",
                "ui/formats/filecommands/FilePreviewPanel.cpp", "ui/proofing/AutocorrectForms.cpp",
                "ui/proofing/WordCompletionForms.cpp", "ui/services/settings/BackupFilesForm.cpp",
                "ui/services/settings/OptionsForm.cpp", "ui/services/settings/PersonalizeForm.cpp",
                "ui/services/settings/SmallSettingsForms.cpp", "ui/shell/docwindow/DocForm.cpp",
                "ui/shell/mainwin/MainForm.cpp", "ui/shell/statusbar/StatusBar.cpp",
                "ui/widgets/ColorModeRepaint.cpp" } },
    };
    for (const TKeeping& kind : kinds) {
        for (const std::string& file : SourceFiles()) {
            if (!StartsWith(file, "ui/") || kind.stillKeeping.count(file))
                continue;
            const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
            for (size_t n = 0; n < lines.size(); ++n)
                if (std::regex_search(lines[n], kind.writes))
                    ADD_FAILURE() << "src/" << file << ":" << n + 1
                                  << ": a window keeps settings itself; answer the choices as a record and "
                                     "let the command that asked apply and save them";
        }
        for (const std::string& file : kind.stillKeeping)
            EXPECT_TRUE(fs::exists(kSrc / file)) << file << " is gone: take it off the list";
    }
}

// What a side panel lists, reports and previews is engine code (the models of commands/panels/ and
// find/QuickFindPanel.h), where tests reach it without a window. A panel's window that reads the
// document's paragraphs or takes the quick find's snippets apart itself is doing its model's work.
TEST(SourceRules, SidePanelsLeaveReadingTheDocumentToTheirModels)
{
    const std::regex panel(R"(:\s*public\s+TBoardPanelBase\b)");
    const std::regex reads(R"(\bParAt\s*\(|\bCharCount\b|\bGetChar\s*\(|\bkSnippet\w*Mark\b)");
    int panels = 0;
    for (const std::string& header : SourceFiles()) {
        if (!StartsWith(header, "ui/") || fs::path(header).extension() != ".h"
            || !std::regex_search(ReadText(kSrc / header), panel))
            continue;
        ++panels;
        for (const std::string& file : { header, header.substr(0, header.size() - 2) + ".cpp" }) {
            if (!fs::exists(kSrc / file))
                continue;
            const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
            for (size_t n = 0; n < lines.size(); ++n)
                if (std::regex_search(lines[n], reads))
                    ADD_FAILURE() << "src/" << file << ":" << n + 1
                                  << ": a side panel reads the document itself; let its model answer with "
                                     "the rows, texts or ranges to show";
        }
    }
    EXPECT_GT(panels, 0) << "no side panel found: has TBoardPanelBase been renamed?";
}

// A command's argument is the record its command declares (commands/manager/CommandArgs.h), checked by
// the compiler from the caller to the handler. A value typed only at run time (std::any) would bring
// back handlers that guess at what they were given and do nothing when they guess wrong.
TEST(SourceRules, NoArgumentTravelsUntyped)
{
    const std::regex untyped(R"(\bstd::any\b|\bany_cast\b|#\s*include\s*<any>)");
    for (const std::string& file : SourceFiles()) {
        const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
        for (size_t n = 0; n < lines.size(); ++n)
            if (std::regex_search(lines[n], untyped))
                ADD_FAILURE()
                    << "src/" << file << ":" << n + 1
                    << ": a value passed as std::any; give it a record (a command's argument: "
                    << "TCommandArgOf in commands/manager/CommandArgs.h and its row's argument kind)";
    }
}

// What a layer keeps about a document is one of the document's extensions, or its window's
// (document/doc/DocExtensions.h), and goes with it. A table keyed by a document's address or serial
// number outlives the documents it names: it grows with every document of the run, and a later
// document at a freed one's address meets the state of the earlier one.
TEST(SourceRules, NoTableKeyedByADocument)
{
    const std::regex byAddress(
        R"(\b(static|thread_local)\b.*\b(map|set|multimap|unordered_map|unordered_set)<\s*)"
        R"((std::(pair|tuple)<\s*)?(const\s+)?TDoc\s*\*)");
    const std::regex bySerial(
        R"((\[|\b(find|erase|count|contains|emplace|try_emplace|at)\()\s*[\w.>&*-]*SerialNumber\(\)\s*[\]),])");
    for (const std::string& file : SourceFiles()) {
        const std::vector<std::string> lines = CodeLines(ReadText(kSrc / file));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (std::regex_search(lines[i], byAddress) || std::regex_search(lines[i], bySerial))
                ADD_FAILURE() << "src/" << file << ":" << i + 1
                              << ": state kept in a table keyed by a document; make it an extension of the "
                                 "document (doc.Extension<T>()) or of its window (doc.Form->Extensions())";
        }
    }
}

// A file name says what the file holds, once: two folders with a file of the same name (a reader's
// and a writer's part, two "command tables") leave a reader of an include, a build message or a stack
// to guess which one is meant, and put both in one unity batch's list under one name. A header and its
// source share the name only in one folder.
TEST(SourceRules, EveryFileNameIsUsedOnce)
{
    std::map<std::string, std::set<std::string>> foldersByName;
    for (const std::string& file : SourceFiles()) {
        const fs::path path(file);
        foldersByName[path.stem().string()].insert(path.parent_path().generic_string());
    }
    for (const auto& [name, folders] : foldersByName) {
        if (folders.size() < 2)
            continue;
        std::string where;
        for (const std::string& folder : folders)
            where += " src/" + folder;
        ADD_FAILURE() << "file name " << name << " is used in" << where
                      << "; rename the files so that the name says which thing each one is";
    }
}

// ---- Sizes -----------------------------------------------------------------------------------------

constexpr size_t kMostFileLines = 1500;
constexpr size_t kMostFunctionLines = 200;

// The files and functions over the limits that are still to be split (not to grow, and to leave
// this list when they are split).
const std::set<std::string> kLongFilesToSplit = {
    "ui/commands/toolbars/CommandBar.cpp",
    "ui/shell/docwindow/DocInput.cpp",
};
const std::set<std::string> kLongFunctionsToSplit = {
    "commands/panels/RevealReport.cpp BuildText",
    "formats/import/doc/DocSprms.cpp ApplySprm",
    "platform/graphics/metafile/EmfPlayer.cpp Play",
    "ui/editing/lists/ListForm.cpp TListForm",
    "platform/graphics/metafile/WmfPlayer.cpp Play",
    "editing/references/Index.cpp GenerateIndex",
    "find/FindReplace.cpp FindOrReplaceAll",
    "proofing/spelling/SpellSuggest.cpp CollectSuggestions",
    "formats/import/doc/DocTables.cpp ApplyTableSprm",
    "ui/editing/envelopes/EnvelopeForm.cpp TEnvelopeForm",
};

struct TFunctionSpan {
    std::string name;
    size_t first = 0; // the signature's first line, from 1
    size_t lines = 0; // from the signature to the closing brace
};

// The functions of a file as the formatter lays them out: a body opens with a "{" alone on its line
// after a signature that ends with ")" (or const, override, noexcept, final), and closes with a "}"
// alone at the same indent. The signature starts at the line before it at that indent that is not a
// member initializer (": ..." or ", ..."); its name is the word before its first "(".
std::vector<TFunctionSpan> FunctionSpans(const std::vector<std::string>& lines)
{
    static const std::regex signatureEnd(R"((\)|\bconst|\boverride|\bnoexcept|\bfinal)\s*$)");
    static const std::regex name(R"(([~\w]+)\s*\()");
    std::vector<TFunctionSpan> spans;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line.compare(indent, std::string::npos, "{") != 0)
            continue;
        if (!std::regex_search(lines[i - 1], signatureEnd))
            continue;
        const std::string margin(indent, ' ');
        size_t start = i - 1;
        auto continuation = [&](const std::string& l) {
            return !StartsWith(l, margin)
                || (l.size() > indent && (l[indent] == ' ' || l[indent] == ':' || l[indent] == ','));
        };
        while (start > 0 && continuation(lines[start]))
            --start;
        std::smatch m;
        if (!std::regex_search(lines[start], m, name))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end] != margin + "}")
            ++end;
        spans.push_back({ m[1].str(), start + 1, end - start + 1 });
    }
    return spans;
}

// A file or a function too long to take in at once hides its parts: it is split where its parts are
// (a topic of its own into a file of its own, a step of a long function into a function named for it).
TEST(SourceRules, NoFileOver1500LinesAndNoFunctionOver200)
{
    for (const std::string& file : SourceFiles()) {
        const std::vector<std::string> lines = Lines(ReadText(kSrc / file));
        if (lines.size() > kMostFileLines && !kLongFilesToSplit.contains(file))
            ADD_FAILURE() << "src/" << file << " has " << lines.size() << " lines (at most " << kMostFileLines
                          << "); move a topic of it into a file of its own";
        for (const TFunctionSpan& span : FunctionSpans(lines))
            if (span.lines > kMostFunctionLines && !kLongFunctionsToSplit.contains(file + " " + span.name))
                ADD_FAILURE() << "src/" << file << ":" << span.first << ": " << span.name << " has "
                              << span.lines << " lines (at most " << kMostFunctionLines
                              << "); give its steps functions of their own";
    }
}

// ---- Commands by name in the tests -----------------------------------------------------------------

// The calls whose first argument is a command id: the command manager's runs and questions, the hot
// keys' and the status bar's, and the fixtures' own helpers that run or ask about one command
// (RunUndoable, RunAndUndo, RecordRuns, Run, State).
const std::set<std::string>& CommandCalls()
{
    static const std::set<std::string> kCalls = { "RunCommand", "RunCommandWithArg", "Execute",
        "ExecuteWithArg", "CommandClick", "IsCommandEnabled", "GetCommandState", "GetCommandName",
        "GetCommandHint", "HasHandler", "SpecialCharOfCommand", "GetHotKeyText", "SetCommandHotKeys",
        "GetDefaultHotKeys", "GetCommandHotKeys", "DeleteOverride", "RunClipCommand", "RunGalleryCommand",
        "GalleryCommandEnabled", "RecordRuns", "RunUndoable", "RunAndUndo", "Run", "State" };
    return kCalls;
}

// The calls that answer a command id, checked against the one expected: EXPECT_EQ(FindCommand(key), 4120).
const std::set<std::string>& CommandAnswers()
{
    static const std::set<std::string> kAnswers = { "FindCommand", "StatusCellCommand" };
    return kAnswers;
}

size_t SkipSpaces(const std::string& line, size_t i)
{
    while (i < line.size() && std::isspace(uint8_t(line[i])))
        ++i;
    return i;
}

// The number that stands alone as one argument at `at` (followed by a comma or the closing
// parenthesis), or -1.
int ArgumentNumber(const std::string& line, size_t at)
{
    at = SkipSpaces(line, at);
    size_t end = at;
    while (end < line.size() && std::isdigit(uint8_t(line[end])))
        ++end;
    const size_t after = SkipSpaces(line, end);
    if (end == at || end - at > 6 || after >= line.size() || (line[after] != ',' && line[after] != ')'))
        return -1;
    return std::stoi(line.substr(at, end - at));
}

// Tests name commands as the code does: a command given to a call that runs or asks about it, or
// expected from a call that answers one, is written by its name. Only these calls are read, so a help
// topic, a sound event or a size is never taken for a command, and a number with no name (an id a
// test makes up on purpose) passes. Data a test writes in a stored format sits in strings, which are
// not read. Tables of cases hold their command as a TCommandId, which the compiler keeps named.
TEST(SourceRules, TestsNameCommandsByName)
{
    const std::map<int, std::string> names = CommandNames();
    ASSERT_GT(names.size(), 500u);
    std::vector<std::string> faults;
    for (const std::string& file : SourceFiles(kTests)) {
        const std::vector<std::string> lines = CodeLines(ReadText(kTests / file));
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            for (size_t c = 0; c < line.size();) {
                if (!std::isalpha(uint8_t(line[c])) && line[c] != '_') {
                    ++c;
                    continue;
                }
                size_t end = c;
                while (end < line.size() && (std::isalnum(uint8_t(line[end])) || line[end] == '_'))
                    ++end;
                const std::string word = line.substr(c, end - c);
                const size_t open = SkipSpaces(line, end);
                c = end;
                if (open >= line.size() || line[open] != '(')
                    continue;
                int number = -1;
                if (CommandCalls().count(word)) {
                    number = ArgumentNumber(line, open + 1);
                } else if (CommandAnswers().count(word)) {
                    // The argument after the call's closing parenthesis.
                    int depth = 0;
                    size_t close = open;
                    for (; close < line.size(); ++close) {
                        depth += line[close] == '(' ? 1 : line[close] == ')' ? -1 : 0;
                        if (depth == 0)
                            break;
                    }
                    const size_t comma = close < line.size() ? SkipSpaces(line, close + 1) : line.size();
                    if (comma < line.size() && line[comma] == ',')
                        number = ArgumentNumber(line, comma + 1);
                }
                const auto named = names.find(number);
                if (named != names.end())
                    faults.push_back("tests/" + file + ":" + std::to_string(i + 1) + ": command "
                        + std::to_string(number) + " by number in " + word + "(): write " + named->second
                        + " (services/CommandIds.h)");
            }
        }
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

} // namespace
