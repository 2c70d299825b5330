/*
 * Keeps at most one language pack open and serves its files to the rest of the program.
 * LoadLanguagePack closes the previous pack, settles the language, opens a test folder or a zip as
 * an ILanguagePackSource and passes the texts found by ParseGeneralTxt to ReplaceUiTexts.
 * ReadLanguagePackFile and FindLanguagePackFile then use that same source, one giving bytes, the
 * other a path on disk. They share the single TOpenPack behind Pack(), which CloseLanguagePack
 * empties along with the texts and tables derived from it.
 */
#include "services/texts/LanguagePack.h"

#include "platform/Files.h"
#include "platform/Random.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/texts/ResourceTables.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vel {

namespace {

// testFolder is set only together with a TFolderPackSource, and the cast in FindLanguagePackFile
// relies on that.
struct TOpenPack {
    std::unique_ptr<ILanguagePackSource> source;
    fs::path testFolder; // set in test mode
    fs::path extractionFolder; // made on the first extraction
    std::string language;
    int version = 0;
    bool french = false;
};

TOpenPack& Pack()
{
    static TOpenPack pack;
    return pack;
}

// Compares whole path components, so "/data/lang2" is not under "/data/lang" although the strings
// share a prefix. Both paths must be resolved beforehand, since ".." is not interpreted; the root
// counts as under itself.
bool IsUnder(const fs::path& child, const fs::path& root)
{
    auto r = root.begin();
    auto c = child.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty() && std::next(r) == root.end())
            break; // a trailing separator of the root
        if (c == child.end() || *c != *r)
            return false;
    }
    return true;
}

// The markup escapes of "General.txt", sorted by name.
struct TEscape {
    const char* name;
    uint8_t code;
};
// FindEscape does a binary search here, so a new name has to go in at its place in byte order. The
// longest name has 18 letters, which is the limit ParseGeneralTxt sets on the names it looks up.
constexpr TEscape kEscapes[]
    = { { ";", 59 }, { "[", 91 }, { "a", 1 }, { "acmdend", 3 }, { "acmdprm", 58 }, { "acmdstart", 2 },
          { "adblclk", 5 }, { "afnprt", 4 }, { "b", 12 }, { "backcolor", 16 }, { "bigindent", 21 },
          { "br", 13 }, { "center", 22 }, { "checked", 9 }, { "collapse", 6 }, { "collapseexpandstub", 11 },
          { "colorbox", 19 }, { "expand", 7 }, { "graytext", 15 }, { "hr", 17 }, { "img", 18 },
          { "indent", 20 }, { "ralign", 23 }, { "tab", 9 }, { "textcolor", 14 }, { "unchecked", 8 } };

int FindEscape(std::string_view name)
{
    const auto it = std::lower_bound(std::begin(kEscapes), std::end(kEscapes), name,
        [](const TEscape& e, std::string_view n) { return std::string_view(e.name) < n; });
    if (it != std::end(kEscapes) && name == it->name)
        return it->code;
    return -1;
}

int ParseVersion(std::string_view text)
{
    size_t i = 0;
    if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
        i = 3;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    long long v = 0;
    bool any = false;
    // The bound lets v reach at most 999999999, which fits an int; further digits are ignored.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000; ++i) {
        v = v * 10 + (text[i] - '0');
        any = true;
    }
    return any ? int(v) : 0;
}

} // namespace

std::string NormalizePackEntryName(std::string_view name)
{
    std::string out;
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return {};
    size_t start = 0;
    // The loop also runs when start equals the size, so a trailing separator produces an empty
    // part and the name is refused. "Menus\File.txt" comes out as "Menus/File.txt".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        for (const char c : part) {
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be refused as control characters.
            if (uint8_t(c) < 0x20 || c == ':')
                return {};
        }
        if (!out.empty())
            out += '/';
        out += part;
        start = end + 1;
    }
    return out;
}

TFolderPackSource::TFolderPackSource(fs::path root)
    : root_(std::move(root))
{
}

fs::path TFolderPackSource::EntryPath(std::string_view name) const
{
    const std::string normal = NormalizePackEntryName(name);
    if (normal.empty())
        return {};
    std::error_code ec;
    const fs::path candidate = root_ / fs::path(normal);
    if (!fs::is_regular_file(candidate, ec))
        return {};
    // Links may point anywhere; only what really lies inside the folder is part of the pack.
    const fs::path realRoot = fs::canonical(root_, ec);
    if (ec)
        return {};
    // The root is resolved as well because it may itself be reached through a link; comparing it
    // unresolved would then refuse valid entries.
    const fs::path realFile = fs::canonical(candidate, ec);
    if (ec || !IsUnder(realFile, realRoot))
        return {};
    return realFile;
}

bool TFolderPackSource::ReadEntry(std::string_view name, std::string& bytes)
{
    const fs::path file = EntryPath(name);
    if (file.empty())
        return false;
    std::error_code ec;
    return ReadFileBytes(file, bytes, ec);
}

std::vector<std::string> TFolderPackSource::ListEntries()
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so the second test is what leaves linked files out.
        // Linked folders are not entered, as the iterator is not told to follow them.
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            names.push_back(fs::relative(it->path(), root_, ec).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TNoDownloads::Download(const std::string& /*url*/, const fs::path& /*dest*/)
{
    return false;
}

// Dots and separators are refused, so the name plus ".zip" stays a single file name inside the
// Lang folder.
bool IsValidLanguageName(std::string_view name)
{
    if (name.empty() || name.size() > 32)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_';
    });
}

// Makes one pass with pos as the cursor all the lambdas share: each round skips blanks and
// comments, reads a number and copies its text. Where an entry should start but no digit stands,
// parsing ends and keeps what it has. A repeated id gives one entry per occurrence, in file order.
TGeneralTexts ParseGeneralTxt(std::string_view bytes)
{
    constexpr char kEnd = char(0xFF);
    std::string data(bytes);
    if (data.size() >= 3 && uint8_t(data[0]) == 0xEF && uint8_t(data[1]) == 0xBB && uint8_t(data[2]) == 0xBF)
        data.erase(0, 3);
    // The byte 0xFF cannot occur in UTF-8, so it serves as the end mark; at() also returns it for
    // positions past the end.
    data += kEnd;

    TGeneralTexts result;
    result.block.reserve(131072);
    result.block.append(2, '\0');
    size_t pos = 0;
    auto at = [&data](size_t i) { return i < data.size() ? data[i] : kEnd; };
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    auto skipToLineEnd = [&]() {
        while (at(pos) != kEnd && !isBreak(at(pos)))
            ++pos;
    };
    // Past one line break; a CR LF or LF CR pair counts as one.
    auto skipBreak = [&]() {
        const char c = at(pos);
        ++pos;
        if (isBreak(at(pos)) && at(pos) != c)
            ++pos;
    };

    for (;;) {
        // Blanks, line breaks and comment lines between entries.
        for (;;) {
            const char c = at(pos);
            if (c != kEnd && uint8_t(c) < 33) {
                ++pos;
            } else if (c == ';') {
                skipToLineEnd();
            } else {
                break;
            }
        }
        int number = 0;
        bool digits = false;
        while (at(pos) >= '0' && at(pos) <= '9') {
            // Caps the value without leaving digits behind: 12345678 becomes 123456 and the
            // remaining digits are still consumed.
            if (number < 100000)
                number = number * 10 + (at(pos) - '0');
            digits = true;
            ++pos;
        }
        if (!digits)
            break;
        while (at(pos) == ' ' || at(pos) == '\t')
            ++pos;
        if (at(pos) == ';')
            skipToLineEnd();
        // The text may start on a following line; comment lines before it are skipped.
        while (isBreak(at(pos))) {
            skipBreak();
            if (at(pos) == ';')
                skipToLineEnd();
        }
        // A text can end at an odd offset, so a zero byte is added where needed to start the next
        // one at an even offset.
        if (result.block.size() % 2)
            result.block += '\0';
        const size_t offset = result.block.size();
        for (;;) {
            const char c = at(pos);
            if (c == kEnd)
                break;
            if (c == '[') {
                size_t j = pos + 1;
                // "[" and ";" are let through for the escapes "[[]" and "[;]", which stand for a
                // plain bracket and a plain semicolon.
                while (j - pos - 1 < 18 && (std::isalpha(uint8_t(at(j))) || at(j) == '[' || at(j) == ';'))
                    ++j;
                if (j > pos + 1 && at(j) == ']') {
                    const int code = FindEscape(std::string_view(data).substr(pos + 1, j - pos - 1));
                    if (code >= 0) {
                        result.block += char(code);
                        pos = j + 1;
                        continue;
                    }
                }
                // An unknown or unclosed name is not an error: the bracket is kept as text and the
                // scan goes on right after it.
                result.block += '[';
                ++pos;
                continue;
            }
            if (isBreak(c)) {
                skipBreak();
                const char n = at(pos);
                // Only an empty line, a comment line or the end closes a text. "5 Open", then
                // "file", then an empty line gives "Openfile"; an entry number on the very next
                // line would be taken as part of the text.
                if (isBreak(n) || n == ';' || n == kEnd)
                    break;
                continue; // the next line continues the text with nothing in between
            }
            result.block += c;
            ++pos;
        }
        result.block += '\0';
        if (IsTextId(number))
            result.entries.emplace_back(number, offset);
        else
            result.block.resize(offset); // a text for an unknown id is dropped
    }
    return result;
}

void CloseLanguagePack()
{
    TOpenPack& pack = Pack();
    // The folder's path is stored in the pack, so the deletion has to come before the pack is
    // emptied.
    if (!pack.extractionFolder.empty()) {
        std::error_code ec;
        fs::remove_all(pack.extractionFolder, ec);
    }
    pack = TOpenPack {};
    ResetUiTexts();
    // The override tables are cached from the pack just closed and would otherwise outlive it.
    ResetOverrideTables();
}

// An empty name stands for built-in English throughout. A failed download or opening notes its
// reason and then clears name, so the later stages pass it over and do not overwrite the reason.
TLanguagePackResult LoadLanguagePack(const TLanguagePackRequest& request)
{
    CloseLanguagePack();
    TOpenPack& pack = Pack();
    std::string name = request.settingLanguage;
    const fs::path langFolder = request.userDataFolder / "Lang";
    TLanguagePackResult result;

    if (request.switchLanguage || request.fetchAgain) {
        if (request.switchLanguage)
            name = *request.switchLanguage;
        if (name == "en") {
            name.clear();
        } else if (IsValidLanguageName(name)) {
            const fs::path packFile = langFolder / (name + ".zip");
            std::error_code ec;
            // A forced fetch removes the old zip first, because a file that exists is not
            // downloaded again below. If the download then fails, the old pack is gone and English
            // is used.
            if (request.fetchAgain)
                fs::remove(packFile, ec);
            if (!fs::exists(packFile, ec)) {
                bool fetched = false;
                if (!request.packUrlTemplate.empty()) {
                    fs::create_directories(langFolder, ec);
                    fetched = EngineService<ILanguagePackDownloader>().Download(
                        FormatText(request.packUrlTemplate, name), packFile);
                }
                if (!fetched) {
                    result.unavailable = name;
                    result.why = request.packUrlTemplate.empty() ? TLanguagePackResult::NoServer
                                                                 : TLanguagePackResult::DownloadFailed;
                    name.clear();
                }
            }
        }
    }
    // A name that cannot be part of a file name never reaches the disk: English is used instead.
    if (!IsValidLanguageName(name) || name == "en")
        name.clear();

    std::error_code ec;
    const fs::path testFolder = langFolder / "Test";
    // The check for an empty folder keeps "Lang/Test" from being looked up relative to the working
    // directory. A test folder wins over any zip; name is cleared, so the language is reported as
    // "" and french as false.
    if (!request.userDataFolder.empty() && fs::is_directory(testFolder, ec)) {
        result.testMode = true;
        pack.testFolder = testFolder;
        pack.source = std::make_unique<TFolderPackSource>(testFolder);
        name.clear();
    } else if (!name.empty()) {
        const fs::path packFile = langFolder / (name + ".zip");
        if (fs::exists(packFile, ec))
            pack.source = EngineService<ILanguagePackOpener>().OpenPack(packFile);
        if (!pack.source) {
            result.unavailable = name;
            // The source is null both for an absent file and for one the opener rejected; looking
            // at the disk again tells them apart.
            if (fs::exists(packFile, ec))
                result.why = TLanguagePackResult::Unreadable;
            else
                result.why = request.packUrlTemplate.empty() ? TLanguagePackResult::NoServer
                                                             : TLanguagePackResult::Missing;
            name.clear();
        }
    }
    std::string bytes;
    if (pack.source && pack.source->ReadEntry("Version.txt", bytes))
        pack.version = ParseVersion(bytes);
    pack.french = name == "fr";
    pack.language = name;

    result.language = name;
    result.version = pack.version;
    result.french = pack.french;
    if (pack.source && pack.source->ReadEntry("General.txt", bytes) && !bytes.empty()) {
        TGeneralTexts texts = ParseGeneralTxt(bytes);
        result.textsReplaced = int(texts.entries.size());
        // The offsets in entries count from the start of this block, so the two belong together.
        ReplaceUiTexts(std::move(texts.block), texts.entries);
    }
    return result;
}

bool ReadLanguagePackFile(std::string_view name, std::string& bytes)
{
    TOpenPack& pack = Pack();
    return pack.source && pack.source->ReadEntry(name, bytes);
}

bool FindLanguagePackFile(std::string_view name, fs::path& path)
{
    TOpenPack& pack = Pack();
    if (!pack.source)
        return false;
    if (!pack.testFolder.empty()) {
        path = static_cast<TFolderPackSource&>(*pack.source).EntryPath(name);
        return !path.empty();
    }
    // The name also becomes a path on disk here, so it is normalised before it is joined to the
    // extraction folder.
    const std::string normal = NormalizePackEntryName(name);
    std::string bytes;
    if (normal.empty() || !pack.source->ReadEntry(normal, bytes))
        return false;
    std::error_code ec;
    if (pack.extractionFolder.empty()) {
        const fs::path folder = PrivateTempFolder() / ("lang-" + RandomName(12));
        // create_directory returns false for a folder that already exists, so such a folder is
        // never adopted. extractionFolder is set only after this succeeds, and closing the pack
        // therefore deletes only a folder made here.
        if (!fs::create_directory(folder, ec))
            return false;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
        pack.extractionFolder = folder;
    }
    const fs::path target = pack.extractionFolder / fs::path(normal);
    fs::create_directories(target.parent_path(), ec);
    if (!WriteFileAtomic(target, bytes, ec))
        return false;
    path = target;
    return true;
}

// The reference stays valid across loads because the pack is reassigned in place, but its content
// changes; copy it to keep the old value.
const std::string& CurrentInterfaceLanguage()
{
    return Pack().language;
}

} // namespace vel

namespace vel {
namespace {
// The pack stays open for the whole run; shut-down deletes its extraction folder.
void TearDownTexts()
{
    CloseLanguagePack();
}
} // namespace
VEL_ENGINE_UNIT(TEngineUnitOrder::UiTexts, "texts", nullptr, TearDownTexts);
} // namespace vel
