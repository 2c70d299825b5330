#include "core/dispatcher/OpeningPrefetch.h"

#include "document/fonts/FontSource.h"
#include "platform/TextConv.h"
#include "platform/graphics/FontFace.h"
#include "services/startup/CommandLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace vel {

namespace {

// At most this many fonts of the font table are looked up ahead: a document's opening page uses a
// few, and a font table may name hundreds.
constexpr size_t kPreparedFontLimit = 8;

struct TPrefetch {
    std::mutex mutex;
    std::thread worker;
    // Written by the worker only; read after it was joined.
    std::optional<TOpeningStretch> stretch;
    // Kept alive until the document has shown its first pages: the face cache holds faces only
    // while someone uses them.
    std::vector<TFontFacePtr> faces;

    ~TPrefetch()
    {
        if (worker.joinable())
            worker.join();
    }
};

TPrefetch& Prefetch()
{
    static TPrefetch prefetch;
    return prefetch;
}

// Joins the worker (the caller holds the mutex); its results are then the caller's to read.
void JoinWorker(TPrefetch& prefetch)
{
    if (prefetch.worker.joinable())
        prefetch.worker.join();
}

// The names of the font table at the start of an RTF text ("{\fonttbl{\f0\froman Times New
// Roman;}..."): each font group's plain text up to its ";". Only what the opening stretch holds.
std::vector<std::string> FontTableNames(std::string_view rtf)
{
    std::vector<std::string> names;
    const size_t table = rtf.find("{\\fonttbl");
    if (table == std::string_view::npos)
        return names;
    size_t at = table + 9;
    int depth = 1;
    std::string name;
    bool inName = false;
    while (at < rtf.size() && depth > 0 && names.size() < kPreparedFontLimit) {
        const char c = rtf[at];
        if (c == '{') {
            ++depth;
            ++at;
            if (depth == 2) {
                name.clear();
                inName = true;
            }
            continue;
        }
        if (c == '}') {
            --depth;
            ++at;
            continue;
        }
        if (c == '\\') {
            // A control word or symbol, with its number and the space that ends it. The text of a
            // nested group ("{\*\panose ...}", "{\*\falt ...}") is not part of the name.
            ++at;
            if (at < rtf.size() && rtf[at] == '\'') {
                at += 3;
                continue;
            }
            while (
                at < rtf.size() && ((rtf[at] >= 'a' && rtf[at] <= 'z') || (rtf[at] >= 'A' && rtf[at] <= 'Z')))
                ++at;
            while (at < rtf.size() && (rtf[at] == '-' || (rtf[at] >= '0' && rtf[at] <= '9')))
                ++at;
            if (at < rtf.size() && rtf[at] == ' ')
                ++at;
            continue;
        }
        if (c == ';' && depth == 2 && inName) {
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (!name.empty())
                names.push_back(name);
            inName = false;
        } else if (inName && depth == 2 && c != '\r' && c != '\n' && (c != ' ' || !name.empty())) {
            name += c;
        }
        ++at;
    }
    return names;
}

// The code page of "\ansicpgN" in the header; 1252 when none is given.
int HeaderCodePage(std::string_view rtf)
{
    const size_t at = rtf.find("\\ansicpg");
    if (at == std::string_view::npos || at > 512)
        return 1252;
    int codePage = 0;
    for (size_t i = at + 8; i < rtf.size() && i < at + 14 && rtf[i] >= '0' && rtf[i] <= '9'; ++i)
        codePage = codePage * 10 + (rtf[i] - '0');
    return codePage > 0 ? codePage : 1252;
}

// The faces the document's fonts resolve to, in the styles its opening page is likely to use.
std::vector<TFontFacePtr> PrepareFaces(const std::vector<std::string>& names)
{
    std::vector<TFontFacePtr> faces;
    // The font manager compares a name's match with the system's fallback face.
    MatchSystemFace(u"velmoria-no-such-family", false, false);
    for (const std::string& name : names) {
        const std::u16string family = Utf8ToUtf16(name);
        for (const auto& [bold, italic] :
            { std::pair { false, false }, { true, false }, { false, true }, { true, true } })
            if (const auto match = MatchSystemFace(family, bold, italic))
                if (TFontFacePtr face = LoadFontFace(match->file, match->index))
                    faces.push_back(std::move(face));
    }
    return faces;
}

void RunPrefetch(fs::path file)
{
    pthread_setname_np(pthread_self(), "vel-opening");
    std::optional<TOpeningStretch> stretch = ReadOpeningStretch(file);
    PrepareSystemFonts();
    std::vector<TFontFacePtr> faces;
    if (stretch) {
        const std::string_view rtf(
            reinterpret_cast<const char*>(stretch->bytes.data()), stretch->bytes.size());
        IsCodePageSupported(HeaderCodePage(rtf));
        faces = PrepareFaces(FontTableNames(rtf));
    }
    // The joining thread reads these after join(): the thread's end happens before its join returns.
    TPrefetch& prefetch = Prefetch();
    prefetch.stretch = std::move(stretch);
    prefetch.faces = std::move(faces);
}

} // namespace

std::optional<TOpeningStretch> ReadOpeningStretch(const fs::path& file)
{
    const std::optional<TFileIdentity> identity = FileIdentityOf(file);
    if (!identity || identity->size < kReadAheadMinFileBytes)
        return std::nullopt;
    TOpeningStretch stretch;
    stretch.file = file;
    stretch.identity = *identity;
    stretch.bytes.resize(kReadAheadBytes);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    size_t got = 0;
    while (got < stretch.bytes.size()) {
        const ssize_t n = ::read(fd, stretch.bytes.data() + got, stretch.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got < stretch.bytes.size() || std::memcmp(stretch.bytes.data(), "{\\rtf", 5) != 0)
        return std::nullopt;
    // A file rewritten while it was read may mix two versions: it is read again when opened.
    if (FileIdentityOf(file) != identity)
        return std::nullopt;
    return stretch;
}

void StartOpeningPrefetch(int argc, const char* const* argv)
{
    const TCommandLine line = ParseCommandLine(argc, argv);
    if (line.mode != TStartMode::Open || line.files.empty())
        return;
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.mutex);
    if (prefetch.worker.joinable())
        return;
    try {
        prefetch.worker = std::thread(RunPrefetch, line.files.front());
    } catch (const std::system_error&) {
        // No thread: the document is read on the document thread, as without a worker.
    }
}

void WaitForOpeningPrefetch()
{
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.mutex);
    JoinWorker(prefetch);
}

std::optional<TOpeningStretch> TakePrefetchedOpening(const fs::path& file)
{
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.mutex);
    JoinWorker(prefetch);
    std::optional<TOpeningStretch> stretch = std::move(prefetch.stretch);
    prefetch.stretch.reset();
    if (!stretch)
        return std::nullopt;
    std::error_code ec;
    if (!fs::equivalent(stretch->file, file, ec) || ec || FileIdentityOf(file) != stretch->identity)
        return std::nullopt;
    return stretch;
}

void EndOpeningPrefetch()
{
    TPrefetch& prefetch = Prefetch();
    std::lock_guard lock(prefetch.mutex);
    JoinWorker(prefetch);
    prefetch.stretch.reset();
    prefetch.faces.clear();
}

} // namespace vel
