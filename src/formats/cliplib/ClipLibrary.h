// The clip library: a folder tree in the user's data folder whose files, the clips, are pictures and
// documents kept for insertion into documents. This is the program's model of that tree (read from
// disk, rescanned by comparing a fresh reading with the tree in memory so that folder objects held
// by the panel survive), the queries the rest of the program asks of it (top-level folders, finding
// a folder, the picture-bullets folder, clips and folders by name prefix) and the thumbnails that
// draw clips as 40-pixel pictures, made by our own painter and cached per clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

class TBitmap;

namespace fs = std::filesystem;

// The library's top-level folders that mean something: picture clips, symbol clips, table clips.
inline constexpr std::string_view kClipImagesFolder = "Images";
inline constexpr std::string_view kClipSymbolsFolder = "Symbols";
inline constexpr std::string_view kClipTablesFolder = "Tables";

// One clip file: its name (with extension, no folder) and the stamp of its last write. The stamp is
// the whole modification time, so a clip rewritten on another day at the same time of day is seen
// as changed.
struct TClipFile {
    std::string Name;
    int64_t Stamp = 0;
    bool operator==(const TClipFile&) const = default;
};

// A folder of the library with its subfolders (owned) and its clip files, both sorted by name.
class TClipLibFolder {
public:
    explicit TClipLibFolder(TClipLibFolder* parent = nullptr)
        : Parent(parent)
    {
    }
    TClipLibFolder(const TClipLibFolder&) = delete;
    TClipLibFolder& operator=(const TClipLibFolder&) = delete;

    // Fills the folder from disk, recursively. A folder that cannot be listed is empty.
    void Scan(const fs::path& path, int depth = 0);
    bool HasClips() const { return !Files.empty(); }
    fs::path ClipPath(size_t index) const { return Path / Files[index].Name; }

    std::string Name;
    fs::path Path;
    TClipLibFolder* Parent = nullptr;
    std::vector<std::unique_ptr<TClipLibFolder>> Folders;
    std::vector<TClipFile> Files;
};

// 0 equal, 1 only the file lists differ, 2 the folder structure differs.
int CompareClipFolders(const TClipLibFolder& fresh, const TClipLibFolder& old);

// Requests any part of the program raises for the library; the panel serves them when it refreshes.
struct TClipLibRequests {
    bool Update = false; // rescan the library
    bool Rebuild = false; // the next rescan treats the library as changed in structure
    bool PreviewRefresh = false; // the panel redraws its preview
};

class TClipLibrary {
public:
    // The library folder: "Clip Library" in the user's data folder (the settings say where).
    fs::path Folder() const;
    // Null until the first rescan.
    TClipLibFolder* Root() const { return root_.get(); }
    // Reads the tree from disk and merges it: 0 nothing changed, 1 only file lists changed (folder
    // objects kept), 2 the structure changed or there was no tree yet. Makes sure "Images" exists.
    int Rescan();
    // The folder "Images/Bullets" of the library, or null.
    TClipLibFolder* GetPictureBulletsFolder() const;
    TClipLibRequests& Requests() { return requests_; }
    // Forgets the tree (the next rescan answers 2).
    void Reset() { root_.reset(); }

private:
    std::unique_ptr<TClipLibFolder> root_;
    TClipLibRequests requests_;
};

// The one library of the program, made on first use without reading the disk.
TClipLibrary& ClipLibrary();
// Asks for a rescan at the panel's next refresh (after saving into the library, renaming, deleting).
void RequestClipLibraryUpdate(bool rebuild = false);

// Whether the folder lies in the top-level folder of the name (names compared as the file system
// does: exactly). The library root lies in none.
bool IsInTopFolder(const TClipLibFolder* folder, std::string_view name);
inline bool IsInImagesFolder(const TClipLibFolder* f)
{
    return IsInTopFolder(f, kClipImagesFolder);
}
inline bool IsInSymbolsFolder(const TClipLibFolder* f)
{
    return IsInTopFolder(f, kClipSymbolsFolder);
}
// The folder of the path within `folder` (itself or a descendant), or null.
TClipLibFolder* FindClipFolder(TClipLibFolder* folder, const fs::path& path);
// Whether a clip is a picture (by its extension); other clips are documents.
bool IsPictureClip(const fs::path& clip);
// A document clip loaded quietly (no questions, no messages) into a document without a window;
// null when it cannot be read.
std::unique_ptr<TDoc> LoadClipDocument(const fs::path& clip);

// One match of CollectClipMatches: a clip's path, or a folder's path, with its folder.
struct TClipMatch {
    fs::path Path;
    TClipLibFolder* Folder = nullptr;
    bool IsFolder = false;
};
// Modes of CollectClipMatches: the clips of the whole library, the folders, the current folder's clips.
enum TClipMatchMode : int { cmmAllClips = 1, cmmFolders = 2, cmmCurrentFolder = 3 };
// Clips whose names (without extension) or folders whose names begin with the prefix (compared
// without regard to case); mode 3 looks only in the folder whose path is `currentFolder`.
void CollectClipMatches(TClipLibFolder& folder, std::u16string_view prefix, int mode,
    const fs::path& currentFolder, std::vector<TClipMatch>& out);

// What the text typed before the caret asks the clip-name pop-up for: the match mode (0 nothing), the
// name typed and the paragraph offset of the first asterisk. One or two asterisks need three
// letters at least; four asterisks are no pattern.
struct TClipNamePattern {
    int Mode = 0;
    std::u16string Name;
    int32_t Start = 0;
};
TClipNamePattern FindClipNamePattern(std::u16string_view textBeforeCaret, int32_t caretOffset);

// The thumbnails of clips: 40 x 40 pixels, made once per clip and kept while the clip's stamp stays.
class TInlinePreviewCache {
public:
    static constexpr int32_t kSize = 40;
    static constexpr int32_t kSymbolLimit = 30;

    TInlinePreviewCache();
    ~TInlinePreviewCache();
    // The clip's thumbnail; `folder` holds the clip (the Symbols folder draws smaller). A clip that
    // cannot be read gives the one blank thumbnail the cache owns, not entered, so the next request
    // tries again.
    const TBitmap& GetPreview(const fs::path& clip, const TClipLibFolder* folder);
    // "NAME\rSize: WxH pixels" for a picture clip whose thumbnail was made; empty otherwise.
    std::string GetHint(const fs::path& clip) const;
    // Drops the thumbnails of clips whose stamp changed and of clips that are gone; answers the
    // paths dropped.
    std::vector<fs::path> Validate(const TClipLibFolder* root);
    void Clear();
    bool Contains(const fs::path& clip) const { return entries_.count(clip) != 0; }
    size_t Count() const { return entries_.size(); }
    const TBitmap& Blank() const { return *blank_; }

private:
    struct TEntry {
        int64_t Stamp = 0;
        int32_t Width = 0; // a picture's own size; 0 for a document clip
        int32_t Height = 0;
        std::unique_ptr<TBitmap> Bitmap;
    };
    std::map<fs::path, TEntry> entries_;
    std::unique_ptr<TBitmap> blank_;
};

TInlinePreviewCache& InlinePreviewCache();

// The stamp a clip file has now (0 when it cannot be read).
int64_t ClipStamp(const fs::path& file);

} // namespace vel
