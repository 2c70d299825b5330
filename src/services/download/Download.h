// Downloads over HTTP and HTTPS into a local file: the one road by which the program fetches anything
// from the network (pictures of pasted web pages, language packs, sound schemes, update information).
//
// Only "http" and "https" addresses are ever fetched, redirects included; certificates are verified;
// every download has a size limit and time limits, so an address in a document or on the clipboard can
// neither read local files nor keep the program waiting or filling the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vel {

// Flags of a download (bits).
enum TDownloadFlag : uint32_t {
    dlSilent = 1, // never ask: a failure fails at once, without a message
    dlProgressBar = 4, // report the bytes received to the progress display
    dlStatusProgress = 8, // the same, for callers that show it in the status bar
};

struct TDownloadLimits {
    int64_t MaxBytes = int64_t(64) << 20;
    std::chrono::seconds ConnectTimeout { 20 };
    std::chrono::seconds TotalTimeout { 300 };
    // A transfer that receives nothing for this long counts as broken.
    std::chrono::seconds StallTimeout { 30 };
    // The certificate authorities (a PEM file) to check the server against instead of the system's;
    // empty for the system's.
    std::filesystem::path CaFile;
};

// Fetches scheme://host/path into `target` (its folder is created). An empty scheme means "https";
// a scheme other than "http" or "https" fetches nothing. A connection or read failure asks "Abort"
// or "Retry" (unless dlSilent); a retry continues from the bytes already written when the server
// allows it. True when the whole file was written; otherwise the target file does not exist.
bool DownloadFile(std::string_view scheme, std::string_view host, std::string_view path, uint32_t flags,
    const std::filesystem::path& target, const TDownloadLimits& limits = {});

// The same for a whole address; false at once for an address that is not http or https.
bool DownloadAddress(std::string_view address, uint32_t flags, const std::filesystem::path& target,
    const TDownloadLimits& limits = {});

} // namespace vel
