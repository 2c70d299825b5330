// Which file a path names and which version of it: what caches of data read from a file (font faces,
// font programs) compare before they trust what they kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vel {

struct TFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0; // last modification, nanoseconds since the epoch

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file a path names (links followed); nothing when it cannot be read.
std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& file);
// The identity of an open file.
std::optional<TFileIdentity> FileIdentityOf(int fd);

} // namespace vel
