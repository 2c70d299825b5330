// TToolbarIconCache: the toolbar images drawn in earlier runs, kept in one file of the user's cache
// folder, so that a later start paints its bars without loading the SVG library and drawing every icon
// again. Each image is stored with a stamp of what it was drawn from (the theme file's path, size and
// time of change, or a hash of a built-in drawing's text); an image whose stamp no longer matches is
// drawn afresh. The file is only ever trusted whole: a wrong magic, version or icons folder, a length
// that runs past the end, an absurd size or a wrong checksum makes the whole file count as absent.
#pragma once

#include "commands/toolbars/ToolbarImages.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

namespace vel {

// What an image was drawn from. Theme icons: the resolved file (empty when the theme has none) with
// its size and time of change; built-in drawings: a hash of their SVG text.
struct TIconStamp {
    std::string file;
    uint64_t fileSize = 0;
    int64_t changedNs = 0;
    uint64_t textHash = 0;
    bool operator==(const TIconStamp&) const = default;
};

// An image by its name (after the command's alias), pixel size and colour scheme.
struct TIconKey {
    std::string name;
    int32_t size = 0;
    bool dark = false;
    auto operator<=>(const TIconKey&) const = default;
};

struct TIconCacheEntry {
    TIconStamp stamp;
    TToolbarBitmap bitmap; // empty: the source has no image (remembered so it is not looked at again)
    bool used = false; // asked for or drawn in this run
};
using TIconCacheEntries = std::map<TIconKey, TIconCacheEntry>;

// The file's limits: past them a run's new images are dropped (those not used in this run first).
inline constexpr size_t kIconCacheMaxEntries = 4000;
inline constexpr size_t kIconCacheMaxBytes = size_t(4) << 20;
// The largest image side the file holds (a 400 % screen's large buttons are far below it).
inline constexpr int32_t kIconCacheMaxSide = 1024;
inline constexpr std::string_view kIconCacheMagic = "VELICONS";
inline constexpr uint32_t kIconCacheVersion = 1;

// The file's bytes for the icons folder; entries beyond the limits are left out, unused ones first.
std::string SerializeIconCache(const TIconCacheEntries& entries, std::string_view iconsRoot);
// The entries of a file made for the icons folder, or false when the bytes do not read as one
// exactly (the caller then starts empty).
bool ParseIconCache(std::string_view bytes, std::string_view iconsRoot, TIconCacheEntries& entries);
// FNV-1a, 64 bits: the stamp of built-in drawings and the file's checksum.
uint64_t IconHash(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ull);

class TToolbarIconCache {
public:
    TToolbarIconCache(std::filesystem::path file, std::string iconsRoot);

    // The image stored for the key when its stamp matches (marked used), else null. The file is read
    // on the first call.
    const TToolbarBitmap* Find(const TIconKey& key, const TIconStamp& stamp);
    // A newly drawn image (or the lack of one); the file then needs writing.
    void Put(const TIconKey& key, const TIconStamp& stamp, TToolbarBitmap bitmap);
    bool Dirty() const { return dirty_; }
    // Writes the file (atomically: the old one stays whole when this fails) if anything new was put.
    bool Save(std::error_code& ec);

    enum class TFileState { NotRead, Missing, Ignored, Read };
    TFileState FileState() const { return state_; }
    const std::filesystem::path& File() const { return file_; }

private:
    void ReadOnce();
    std::filesystem::path file_;
    std::string root_;
    TIconCacheEntries entries_;
    TFileState state_ = TFileState::NotRead;
    bool dirty_ = false;
};

} // namespace vel
