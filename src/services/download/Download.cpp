/*
 * Fetches an http or https resource into a file with libcurl, and continues a broken download
 * where it stopped when the user chooses to retry. DownloadAddress splits a full address and
 * passes the parts to DownloadFile, which opens the target and runs one attempt after another on a
 * single curl handle. A TTransfer carries the state between that loop and the callbacks: OnHeader
 * notes the lengths, the first block in OnData uses them to decide between continuing and starting
 * over, and OnProgress reports and cancels. The flags the callbacks set tell the loop why curl
 * stopped. A download that does not finish leaves no target file behind.
 */
#include "services/download/Download.h"

#include "platform/SharedLibrary.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/texts/UiTexts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace vel {

namespace {

// Number of the interface text sent as the user agent.
constexpr int kProductNameText = 100;
constexpr long kMaxRedirects = 10;
// Applied to the first request and to redirects alike, so a redirect cannot lead to another
// protocol such as file or ftp.
constexpr const char* kAllowedProtocols = "http,https";

constexpr const char* kCannotConnectText
    = "Cannot connect to the remote host %s.\rPlease make sure that your computer is online, and your "
      "security "
      "software (antivirus, firewall, etc) does not prevent Velmoria from accessing the internet.";
constexpr const char* kWriteErrorText = "Error writing file \"%s\".";
constexpr const char* kTooLargeText
    = "The download from %s was stopped: the file is larger than the program accepts.";

// libcurl, opened at the first download: it brings a TLS library and a dozen protocol libraries
// that no other work needs.
struct TCurlApi {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    // Variadic, so the compiler does not convert arguments to what an option expects; callers must
    // pass exactly a long, a curl_off_t or a pointer, hence the 1L and the casts in Configure.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
};

// The library's functions, or nullptr when it cannot be opened. Its global state is made once per
// process, with the library; it is never torn down between tests.
const TCurlApi* Curl()
{
    // A static initializer runs once, even with several threads calling. A failure is remembered
    // as well: later calls get nullptr without another try.
    static const TCurlApi* const api = []() -> const TCurlApi* {
        // Static, so that the library stays open as long as the function pointers taken from it
        // are in use.
        static TSharedLibrary library(VEL_SONAME_CURL);
        static TCurlApi f;
        const bool resolved = library.Resolve("curl_global_init", f.globalInit)
            && library.Resolve("curl_easy_init", f.easyInit)
            && library.Resolve("curl_easy_reset", f.easyReset)
            && library.Resolve("curl_easy_setopt", f.easySetopt)
            && library.Resolve("curl_easy_perform", f.easyPerform)
            && library.Resolve("curl_easy_getinfo", f.easyGetinfo)
            && library.Resolve("curl_easy_cleanup", f.easyCleanup);
        if (!resolved || f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return &f;
    }();
    return api;
}

// One download's state across its attempts.
struct TTransfer {
    // Opened and closed by DownloadFile; the callbacks only write to it.
    int fd = -1;
    int64_t received = 0; // bytes in the target file
    // Kept across attempts, so that a later answer can be checked against the length learned
    // earlier.
    int64_t total = -1; // the whole file's length as the server gave it; -1 unknown
    int64_t limit = 0;
    bool showProgress = false;

    // Per attempt.
    bool resuming = false;
    // Still true when an answer has brought no data, in which case TakeFirstBlock never ran for
    // the attempt.
    bool firstBlock = true;
    int64_t rangeStart = -1; // the first byte of a partial answer
    int64_t rangeTotal = -1; // the whole length a partial answer names
    int64_t contentLength = -1;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    CURL* curl = nullptr;

    // Clears what belongs to one attempt; `received` and `total` stay, since resuming depends on
    // them. Has to run before each transfer, or a flag left from the last one would be taken for
    // the reason of the next failure.
    void StartAttempt()
    {
        resuming = received > 0;
        firstBlock = true;
        rangeStart = rangeTotal = contentLength = -1;
        tooLarge = writeFailed = cancelled = false;
    }

    bool Truncate()
    {
        received = 0;
        // `ftruncate` leaves the write position where it was; without the seek the next write
        // would leave a gap of zeros at the start of the file.
        return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    }

    // The first block of an answer decides whether it continues the bytes we have: only a partial
    // answer that starts where we stopped, for a file of the same length, does; anything else starts
    // the file over.
    bool TakeFirstBlock()
    {
        firstBlock = false;
        long status = 0;
        Curl()->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // In a partial answer the content length covers only the part sent. With 400 of 1000 bytes
        // here, "bytes 400-999/1000" comes with a content length of 600, and the whole is 1000.
        const int64_t whole = status == 206 ? rangeTotal : contentLength;
        if (resuming) {
            // While no length is known yet, the start position alone decides.
            const bool continues = status == 206 && rangeStart == received && (total < 0 || whole == total);
            if (!continues && !Truncate())
                return false;
        }
        // An answer that names no length does not wipe out one learned before.
        if (whole >= 0)
            total = whole;
        return true;
    }
};

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Reads the digits at the start and stops at the first other character, such as the '-' of a range
// or the CR ending a header. Gives -1 when there are no digits, as for the "*" of an unknown
// length, or when the number does not fit.
int64_t ParseNumber(std::string_view text)
{
    int64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Checked before multiplying: up to this bound, value * 10 + 9 still fits in 64 bits.
        if (value > (INT64_MAX - 9) / 10)
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

// Called by curl for each header line. The data have no closing zero, so only the `n` bytes given
// may be looked at.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A redirect starts a new answer: what the earlier one said no longer holds.
    if (StartsWithNoCase(line, "http/"))
        t.rangeStart = t.rangeTotal = t.contentLength = -1;
    else if (StartsWithNoCase(line, "content-length:"))
        t.contentLength = ParseNumber(line.substr(line.find_first_not_of(' ', 15)));
    else if (StartsWithNoCase(line, "content-range:")) {
        // "Content-Range: bytes 100-199/1000"
        const size_t bytes = line.find("bytes");
        const size_t slash = line.find('/');
        if (bytes != std::string_view::npos && slash != std::string_view::npos) {
            // Skips the word "bytes" and the blanks after it; the example above gives a start of
            // 100 and a total of 1000.
            t.rangeStart = ParseNumber(line.substr(line.find_first_not_of(' ', bytes + 5)));
            t.rangeTotal = ParseNumber(line.substr(slash + 1));
        }
    }
    // Any other count would make curl abort the transfer, so lines of no interest are accepted
    // too.
    return n;
}

// Called by curl for each block of the body. Returning 0 for a block makes curl stop with a write
// error, so the flag set beforehand is what tells the loop the real reason.
size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    // The headers are complete by now, so the file is cut back, if it must be, before the first
    // byte of this answer is written.
    if (t.firstBlock && !t.TakeFirstBlock()) {
        t.writeFailed = true;
        return 0;
    }
    // Counts the bytes that really arrive, including those of earlier attempts, so the limit also
    // holds when the server announces no length or a wrong one.
    if (t.received + int64_t(n) > t.limit) {
        t.tooLarge = true;
        return 0;
    }
    size_t done = 0;
    // One `write` may take less than it was given; the loop goes on with the rest.
    while (done < n) {
        const ssize_t written = ::write(t.fd, data + done, n - done);
        // A signal interrupted the call before anything was written, so it is simply repeated.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            t.writeFailed = true;
            return 0;
        }
        done += size_t(written);
    }
    t.received += int64_t(n);
    return n;
}

// Called by curl during the transfer, also while no data arrive, so a stalled download can still
// be cancelled. Curl's own counts are ignored because they cover one attempt, whereas `received`
// includes the bytes kept from earlier ones.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<TTransfer*>(user);
    if (t.showProgress) {
        Progress().Step(t.received);
        if (Progress().Cancelled()) {
            t.cancelled = true;
            // A value other than 0 makes curl abort; `cancelled` then lets the loop end without an
            // error message.
            return 1;
        }
    }
    return 0;
}

// Sets up the handle for one attempt. Curl keeps the pointer to `t`, so it must stay valid until
// the transfer is over.
void Configure(CURL* curl, const std::string& url, TTransfer& t, const TDownloadLimits& limits)
{
    // Clears the options of the previous attempt, among them the resume position, so everything
    // has to be set again here.
    Curl()->easyReset(curl);
    Curl()->easySetopt(curl, CURLOPT_URL, url.c_str());
    Curl()->easySetopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    Curl()->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    Curl()->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl()->easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The certificate must lead to a trusted authority, and the next option requires that it names
    // the host asked for.
    Curl()->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl()->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    Curl()->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Makes a status of 400 or more a failure; otherwise the server's error page would be saved as
    // the file.
    Curl()->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    Curl()->easySetopt(curl, CURLOPT_USERAGENT, UiText(kProductNameText));
    Curl()->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, long(limits.ConnectTimeout.count()));
    Curl()->easySetopt(curl, CURLOPT_TIMEOUT, long(limits.TotalTimeout.count()));
    // Together with the next option: less than 1 byte per second for the length of StallTimeout
    // ends the attempt.
    Curl()->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl()->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, long(limits.StallTimeout.count()));
    // Stops a file whose announced length is too large before its data are fetched; OnData watches
    // the rest.
    Curl()->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.MaxBytes));
    Curl()->easySetopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    Curl()->easySetopt(curl, CURLOPT_HEADERDATA, &t);
    Curl()->easySetopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    Curl()->easySetopt(curl, CURLOPT_WRITEDATA, &t);
    Curl()->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl()->easySetopt(curl, CURLOPT_XFERINFODATA, &t);
    // Curl calls the progress function only when this is 0.
    Curl()->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!limits.CaFile.empty())
        Curl()->easySetopt(curl, CURLOPT_CAINFO, limits.CaFile.c_str());
    // Asks for the file from the first byte not yet here; with nothing received, the whole file is
    // requested.
    if (t.received > 0)
        Curl()->easySetopt(curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(t.received));
}

// A silent download is never retried, since there is nobody to ask; the loop then ends at the
// first failure that would have raised the question.
bool AskRetry(const std::string& text, uint32_t flags)
{
    if (flags & dlSilent)
        return false;
    return ShowMessageBox(text, TMessageKind::Error, mbAbort | mbRetry) == mrRetry;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool DownloadFile(std::string_view scheme, std::string_view host, std::string_view path, uint32_t flags,
    const std::filesystem::path& target, const TDownloadLimits& limits)
{
    const std::string lowerScheme = scheme.empty() ? std::string("https") : LowerAscii(scheme);
    // Refused before the target is opened, so an existing file is left untouched in these cases.
    if ((lowerScheme != "http" && lowerScheme != "https") || host.empty() || target.empty())
        return false;
    // The slash is added back below, so "/a/b" and "a/b" name the same resource.
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    const std::string url = lowerScheme + "://" + std::string(host) + "/" + std::string(path);

    const TCurlApi* curlApi = Curl();
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    TTransfer t;
    // Empties an existing file at once, so its old content is lost even if the download fails.
    // Only the user may read a newly created one.
    t.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (t.fd < 0) {
        if (!(flags & dlSilent))
            ShowMessageBoxFmtW(kWriteErrorText, target.u16string(), TMessageKind::Error, mbOK);
        return false;
    }
    t.limit = std::max<int64_t>(limits.MaxBytes, 0);
    t.showProgress = (flags & (dlProgressBar | dlStatusProgress)) != 0;
    // Without the library the handle is null: the loop is skipped, the empty file removed and
    // false returned.
    CURL* curl = curlApi ? curlApi->easyInit() : nullptr;
    t.curl = curl;
    bool ok = false;
    bool restarted = false;
    while (curl) {
        t.StartAttempt();
        Configure(curl, url, t, limits);
        const CURLcode result = Curl()->easyPerform(curl);
        // A file shorter than the length the server announced was cut off on the way.
        const bool complete = result == CURLE_OK && (t.total < 0 || t.received == t.total);
        if (complete) {
            ok = true;
            break;
        }
        // Tested before the other failures, because the user's own cancelling needs no message.
        if (t.cancelled)
            break;
        // A server that does not honour the position sends the file from its start: take it so.
        if (result == CURLE_RANGE_ERROR && t.received > 0 && !restarted) {
            // Done without asking and only once per download; a later range error goes on to the
            // question below, so the loop cannot turn forever by itself.
            restarted = true;
            if (!t.Truncate())
                break;
            continue;
        }
        // Either curl refused the announced length or OnData counted too much. Trying again would
        // end the same way, so no retry is offered.
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            if (!(flags & dlSilent))
                ShowMessageBox(FormatText(kTooLargeText, host), TMessageKind::Error, mbOK);
            break;
        }
        // Curl reports a failed callback as its own error, so the flag has to be looked at before
        // the failure is blamed on the connection.
        if (t.writeFailed) {
            if (!AskRetry(FormatText(kWriteErrorText, target.string()), flags))
                break;
            continue;
        }
        // Everything else ends here, including a file that stopped short. After a retry with 400
        // of 1000 bytes here, the next attempt asks for the rest from byte 400.
        if (!AskRetry(FormatText(kCannotConnectText, host), flags))
            break;
    }
    if (curl)
        Curl()->easyCleanup(curl);
    if (t.showProgress)
        Progress().Step(t.received);
    ::close(t.fd);
    // Removes the partial file, so a target that exists after the call is a complete one; an error
    // in removing it is not reported.
    if (!ok)
        std::filesystem::remove(target, ec);
    return ok;
}

// Splits a full address for DownloadFile. Unlike there, the scheme is required: an address without
// "://" is refused instead of being taken as https.
bool DownloadAddress(std::string_view address, uint32_t flags, const std::filesystem::path& target,
    const TDownloadLimits& limits)
{
    const size_t colon = address.find("://");
    if (colon == std::string_view::npos)
        return false;
    const std::string scheme = LowerAscii(address.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = address.substr(colon + 3);
    // The host ends at the first of these characters, or at the end of the address. After the
    // scheme, "host?x=1#top" gives "host" and "?x=1#top"; the steps below turn the latter into
    // "/?x=1".
    const size_t slash = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, slash);
    std::string path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
    // The fragment names a place inside the resource; it is never sent.
    if (const size_t hash = path.find('#'); hash != std::string::npos)
        path.erase(hash);
    if (!path.empty() && path.front() == '?')
        path.insert(path.begin(), '/');
    return DownloadFile(scheme, host, path, flags, target, limits);
}

} // namespace vel
