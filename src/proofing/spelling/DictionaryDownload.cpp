/*
 * Keeps a queue of languages that lack a spelling dictionary and serves it from zip archives on a
 * configured server. gNext splits the queue: entries before it have been taken, those from it on
 * still wait for their offer. DownloadQueued is the loop behind both public download calls: it
 * takes a language, may ask the user, checks the server address, fetches the archive into a
 * temporary file, passes it to InstallDictionaryArchive and has the spellcheck manager scan again.
 * gBusy bars a second run while one is under way. This state lives in plain globals without a
 * lock, so callers must stay on one thread.
 */
#include "proofing/spelling/DictionaryDownload.h"

#include "containers/zip/ZipReader.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/MessageBox.h"
#include "services/download/Download.h"
#include "services/files/TempFiles.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <map>

namespace vel {

namespace {

struct TDownloadable {
    int32_t Language;
    const char* Code;
};

// The first matching row wins in DictionaryDownloadIndex, and a row's position is the index that
// function returns. A small number such as 7 is a primary language alone and serves its variants;
// one such as 1033 (0x409) also carries a variant in the bits above the low ten. The code names
// the archive on the server: "de_new" is fetched as download/spellcheck/de_new.zip.
constexpr std::array<TDownloadable, 30> kDownloadable { {
    { 2, "bg" },
    { 5, "cz" },
    { 6, "da" },
    { 19, "du" },
    { 1033, "en_us" },
    { 2057, "en_uk" },
    { 37, "et" },
    { 12, "fr" },
    { 7, "de_new" },
    { 8, "gr" },
    { 14, "hu" },
    { 2108, "ir" },
    { 16, "it" },
    { 118, "la" },
    { 38, "lv" },
    { 39, "lt" },
    { 1044, "no_bokmal" },
    { 2068, "no_nynorsk" },
    { 21, "pl" },
    { 1046, "pt_br" },
    { 2070, "pt_pt" },
    { 25, "ru" },
    { 1050, "sr_cr" },
    { 3098, "sr_cy" },
    { 27, "sk" },
    { 36, "sl" },
    { 10, "es" },
    { 29, "se" },
    { 31, "tr" },
    { 34, "ua" },
} };

// No server is set until the settings name one ("SpellServer" in section "General"): dictionaries
// then come from the system (SpellcheckManager offers every Hunspell dictionary installed there).
constexpr const char* kDefaultServer = "";
// The optional message that offers a download.
constexpr int kMsgOfferDownload = 40;
// An archive bigger than this is no dictionary.
constexpr int64_t kMaxArchiveBytes = int64_t(48) << 20;
// Nor is an entry that unpacks to more than this.
constexpr uint32_t kMaxEntryBytes = 96u << 20;

// Written in lower case with the dot, because IsPlainDictionaryName looks up an extension that it
// has lowered first.
constexpr std::array<const char*, 6> kDictionaryExtensions { ".asc", ".zlx", ".dic", ".aff", ".hyph",
    ".thes" };

// Doubles as a marker: DownloadQueued compares `why` with this text to tell an archive that adds
// nothing from a real failure, so it must be passed on unchanged.
constexpr const char* kNothingNew = "the archive brings no new spellchecker for the language";

// A language stays here after it has been taken, so queueing it again does nothing until it is
// cancelled or the queue is reset.
std::vector<int32_t> gQueue;
// Index of the next language to take, between 0 and gQueue.size(). Erasing an entry in front of it
// must lower it by one.
size_t gNext = 0;
// Nonzero while DownloadQueued runs.
int gBusy = 0;

// Lowers ASCII letters and leaves other bytes alone, whatever the locale: ".DIC" becomes ".dic".
std::string DictionaryDownloadLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// A plain file name: no folder part, no drive, no step up, not hidden, with a dictionary extension.
bool IsPlainDictionaryName(const std::string& name)
{
    // A name with a folder or drive part is refused whole, not cut to its last part: it is later
    // joined to the target folder, and "../x.dic" would lead out of it.
    if (name.empty() || name.size() > 200 || name.find_first_of("/\\:") != std::string::npos || name[0] == '.'
        || name.find("..") != std::string::npos)
        return false;
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and count
    // as a control character.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32)
            return false;
    const std::string extension = DictionaryDownloadLower(std::filesystem::path(name).extension().string());
    return std::find(kDictionaryExtensions.begin(), kDictionaryExtensions.end(), extension)
        != kDictionaryExtensions.end();
}

bool IsLoopbackHost(std::string_view host)
{
    const size_t colon = host.rfind(':');
    std::string_view name = host;
    if (!host.empty() && host.front() == '[')
        name = host.substr(0, host.find(']') + 1);
    else if (colon != std::string_view::npos)
        name = host.substr(0, colon);
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

} // namespace

int DictionaryDownloadIndex(int32_t language)
{
    // For the five primary languages named here the whole variant must match; for the others the
    // low ten bits suffice. A variant of 1031 (0x407) has primary 7 and finds "de_new". A variant
    // of 2057 (0x809) has primary 9 and finds "en_uk" alone, and 3081 (0xC09), also primary 9, has
    // no row and gives -1.
    const int32_t variant = SpellingVariant(language);
    const int32_t primary = variant & 0x3FF;
    const bool whole = primary == 9 || primary == 20 || primary == 22 || primary == 26 || primary == 60;
    for (size_t i = 0; i < kDownloadable.size(); ++i)
        if (whole ? kDownloadable[i].Language == variant : (kDownloadable[i].Language & 0x3FF) == primary)
            return int(i);
    return -1;
}

std::vector<int32_t> DownloadableDictionaryLanguages()
{
    std::vector<int32_t> languages;
    // A number below 1 << kSublanguageShift has no variant bits, so the default one is added; the
    // others are already whole.
    for (const TDownloadable& entry : kDownloadable)
        languages.push_back(entry.Language < (1 << kSublanguageShift)
                ? MakeLanguageId(entry.Language, kSublanguageDefault)
                : entry.Language);
    return languages;
}

std::string DictionaryArchiveCode(int32_t language)
{
    const int i = DictionaryDownloadIndex(language);
    return i < 0 ? std::string() : kDownloadable[size_t(i)].Code;
}

void QueueDictionaryDownload(int32_t language)
{
    if (std::find(gQueue.begin(), gQueue.end(), language) == gQueue.end())
        gQueue.push_back(language);
}

void CancelDictionaryDownload(int32_t language)
{
    const auto it = std::find(gQueue.begin(), gQueue.end(), language);
    if (it == gQueue.end())
        return;
    // Keeps gNext on the same language. With {A, B, C} and gNext at 2, cancelling A leaves {B, C},
    // and gNext must become 1 to still point at C.
    if (size_t(it - gQueue.begin()) < gNext)
        --gNext;
    gQueue.erase(it);
}

const std::vector<int32_t>& DictionaryDownloadQueue()
{
    return gQueue;
}

size_t NextDictionaryDownload()
{
    return gNext;
}

void ResetDictionaryDownloads()
{
    // gBusy is cleared too, so this must not be called from within a running download, whose guard
    // would then count down from zero.
    gQueue.clear();
    gNext = 0;
    gBusy = 0;
}

bool DictionaryDownloadBusy()
{
    return gBusy != 0;
}

std::string DictionaryServer()
{
    TSettingsStorage& store = SettingsStorage();
    // The section has to be opened first, as ReadString is given the key alone.
    store.OpenSection("General");
    return store.ReadString("SpellServer", kDefaultServer);
}

bool IsAllowedDictionaryServer(std::string_view address)
{
    const size_t sep = address.find("://");
    if (sep == std::string_view::npos)
        return false;
    const std::string scheme = DictionaryDownloadLower(address.substr(0, sep));
    std::string_view host = address.substr(sep + 3);
    // Without a slash find returns npos and substr keeps the whole rest, port included.
    host = host.substr(0, host.find('/'));
    if (host.empty() || host.find('@') != std::string_view::npos)
        return false;
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(host));
}

bool InstallDictionaryArchive(const std::filesystem::path& archive, int32_t language,
    const std::filesystem::path& folder, std::vector<std::filesystem::path>& installed, std::string& why)
{
    // Works in two passes: the first reads the usable entries into memory and looks for a settings
    // file of the language, the second writes them. On failure `why` holds the reason and
    // `installed` is empty.
    installed.clear();
    std::unique_ptr<TUnpackedZip> zip = TUnpackedZip::OpenFile(archive, {});
    if (!zip || zip->Count() == 0) {
        why = zip ? zip->LastError() : "the archive cannot be opened";
        if (why.empty())
            why = "the archive holds nothing";
        return false;
    }
    // Everything is read and checked before anything is written: a broken entry installs nothing.
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
    bool hasLanguage = false;
    std::error_code ec;
    for (int i = 0; i < zip->Count(); ++i) {
        const TZipEntry& entry = zip->Entry(i);
        if (!IsPlainDictionaryName(entry.name) || entry.size > kMaxEntryBytes)
            continue;
        const std::filesystem::path target = folder / entry.name;
        // Existing files are kept. If the settings file of the language is already there, it is
        // skipped here, hasLanguage stays false and the result is kNothingNew.
        if (std::filesystem::exists(target, ec))
            continue;
        std::vector<uint8_t> bytes;
        if (!zip->ReadEntry(entry, bytes)) {
            why = zip->LastError().empty() ? "a damaged entry" : zip->LastError();
            return false;
        }
        // One settings file that parses and has the same spelling variant is enough. One that does
        // not is still added to the files to write; it just does not count as a checker for the
        // language.
        if (DictionaryDownloadLower(target.extension().string()) == ".asc") {
            TSpellcheckerSettings settings;
            std::string error;
            if (ParseSpellcheckerSettings(
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), settings,
                    error)
                && SpellingVariant(settings.Language) == SpellingVariant(language))
                hasLanguage = true;
        }
        files.emplace_back(target, std::move(bytes));
    }
    if (!hasLanguage) {
        why = kNothingNew;
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    for (const auto& [target, bytes] : files) {
        if (!WriteFileAtomic(target, std::string(bytes.begin(), bytes.end()), ec)) {
            // The message is taken before the clean-up, because each remove below overwrites `ec`.
            // Removing what was already written leaves no half-installed dictionary.
            why = ec.message();
            for (const std::filesystem::path& done : installed)
                std::filesystem::remove(done, ec);
            installed.clear();
            return false;
        }
        installed.push_back(target);
    }
    return true;
}

namespace {

// The download loop; `ask` puts the question first (the user has not said yes yet), `single` stops
// after the next language.
bool DownloadQueued(bool silent, bool ask, bool single)
{
    if (gBusy != 0)
        return false;
    ++gBusy;
    // Lowers gBusy on each way out, the early returns and an exception included.
    struct TLeave {
        ~TLeave() { --gBusy; }
    } leave;
    // `taken` is set after a `continue` as well, so with `single` the loop ends after one language
    // even if that one was declined or failed.
    for (bool taken = false; gNext < gQueue.size() && !(single && taken); taken = true) {
        // gNext moves on before the question, so a language that is declined or fails is not
        // offered again by the next call.
        const int32_t language = gQueue[gNext++];
        // Its offer in the notifications has been answered by this download.
        Notifications().Cancel(nkProofingModule, std::to_string(language));
        const std::string name = GetLanguageName(language);
        if (ask
            && ShowOptionalMessageBox(
                   FormatText("The proofing module for language %s is unavailable or not completely "
                              "installed.\r\rWould you like to download and install it now?",
                       name),
                   TMessageKind::Confirm, kMsgOfferDownload)
                != mrYes)
            continue;
        const std::string code = DictionaryArchiveCode(language);
        const std::string server = DictionaryServer();
        // Silent mode gives up at the first language it cannot serve and leaves the rest queued;
        // otherwise the loop goes on to the next one.
        if (code.empty() || !IsAllowedDictionaryServer(server)) {
            if (!silent && server.empty())
                ShowWarningBoxFmt("No spellchecker is installed for language %s, and no server to download "
                                  "dictionaries from is set.\r\rThe dictionaries installed on this system "
                                  "(in /usr/share/hunspell) are offered for every language they serve: "
                                  "install the system's Hunspell dictionary for this language to check it.",
                    name);
            else if (!silent)
                ShowWarningBoxFmt("No spellchecker is installed for language %s.", name);
            if (silent)
                return false;
            continue;
        }
        const size_t sep = server.find("://");
        const std::string scheme = server.substr(0, sep);
        std::string host = server.substr(sep + 3);
        host = host.substr(0, host.find('/'));
        const std::filesystem::path temp = NewTempFileName(0);
        TDownloadLimits limits;
        limits.MaxBytes = kMaxArchiveBytes;
        const bool fetched = DownloadFile(scheme, host, "download/spellcheck/" + code + ".zip",
            dlStatusProgress | (silent ? uint32_t(dlSilent) : 0u), temp, limits);
        std::error_code ec;
        if (!fetched) {
            std::filesystem::remove(temp, ec);
            if (silent)
                return false;
            continue;
        }
        TSpellcheckManager& manager = SpellcheckManager();
        std::vector<std::filesystem::path> installed;
        std::string why;
        const bool ok = InstallDictionaryArchive(temp, language, manager.SpellingFolder(), installed, why);
        std::filesystem::remove(temp, ec);
        if (!ok) {
            // `installed` is empty after a failed write too, so the text of `why` is what decides
            // between the two messages.
            if (installed.empty() && why == kNothingNew)
                ShowInfoBoxFmt("The spellchecker for language %s is already installed.", name);
            else
                ShowErrorBox(
                    FormatText("The spellchecker for language %s could not be installed: ", name) + why);
            if (silent)
                return false;
            continue;
        }
        // The scan comes after the files are in place. The first success ends the loop, and
        // languages still queued wait for another call.
        manager.ScanSpellcheckers();
        manager.InvalidateResults();
        return true;
    }
    return false;
}

} // namespace

bool DownloadQueuedDictionary(bool silent)
{
    return DownloadQueued(silent, !silent, false);
}

bool DownloadDictionaryNow(int32_t language)
{
    // Cancelling and queueing again puts the language at the end, at or after gNext, even if it
    // was taken before; the rotation then moves it to gNext. With {A, B, C}, gNext at 1 and C
    // wanted, the queue becomes {A, C, B} and C is taken next, while B keeps its turn.
    CancelDictionaryDownload(language);
    QueueDictionaryDownload(language);
    // The languages queued after it wait for their own offer.
    const auto it = std::find(gQueue.begin(), gQueue.end(), language);
    std::rotate(gQueue.begin() + std::ptrdiff_t(gNext), it, it + 1);
    return DownloadQueued(false, false, true);
}

std::vector<int32_t> TakeDictionaryOffers()
{
    std::vector<int32_t> offers;
    if (gBusy != 0)
        return offers;
    // The offers are copied and remain in the queue, so the same language cannot be queued and
    // offered a second time.
    offers.assign(gQueue.begin() + std::ptrdiff_t(gNext), gQueue.end());
    gNext = gQueue.size();
    return offers;
}

} // namespace vel
