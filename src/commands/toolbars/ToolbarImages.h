// Toolbar images by command id: the table resources/tables/ToolbarImages.txt names for each command an
// icon of the installed Breeze theme or one of the program's own drawings; an alias shows another
// command's image. The icons are SVG, drawn at the size the bars ask for, so a high-DPI screen gets
// sharp icons without scaling a bitmap.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vel {

// Glyph ids of the bars' own images.
enum TToolbarGlyph : int {
    tgScrollLeft = 151120,
    tgScrollRight = 151121,
    tgScrollUp = 151122,
    tgScrollDown = 151123,
    tgDropArrow = 151130,
    tgClipBankDoc = 1000000022,
    tgClipBankCollecting = 1000000023,
    tgCloseBox = 1000000027,
};

inline constexpr std::string_view kOwnIconPrefix = "own:";

// The table's lines: id -> image name ("own:NAME" or a theme icon name). Lines that do not read as
// "number<TAB>name" and comments are skipped.
std::map<int, std::string> ParseToolbarImageTable(std::string_view text);
// The built-in table.
const std::map<int, std::string>& ToolbarImageTable();
// The image name of a command after its alias; empty when it has none.
std::string ToolbarImageName(int id);

// Premultiplied ARGB pixels (Cairo's and Qt's common layout), row after row.
struct TToolbarBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
};

class TToolbarIconCache;
struct TIconStamp;

// Where the theme icons come from: a theme folder (…/icons/breeze and …/icons/breeze-dark). With a
// cache file the images drawn in earlier runs are taken from it while their sources are unchanged.
class TToolbarImageSource {
public:
    explicit TToolbarImageSource(std::filesystem::path iconsRoot = "/usr/share/icons");
    ~TToolbarImageSource();
    // Keeps the drawn images in the file (read when the first image is asked for).
    void UseCacheFile(const std::filesystem::path& file);
    // Writes the cache file when images were drawn since it was read or written (those drawn ahead
    // included); false (with the error) when the write failed, the old file then stays as it was.
    bool SaveCache(std::error_code& ec);
    bool CacheDirty() const;
    TToolbarIconCache* Cache() const { return cache_.get(); }
    // How many SVG drawings were rendered (the cache's hits are not), on any thread.
    int SvgRenders() const { return svgRenders_; }
    // The theme file of an icon name: actions first, 22-pixel drawings before the other sizes.
    std::filesystem::path FindThemeIcon(std::string_view name, bool dark);
    // The SVG text of an image name, or empty when there is none. Own drawings are recoloured for
    // dark schemes.
    std::string ImageSvg(std::string_view imageName, bool dark);
    // The command's image (after its alias) drawn at size x size pixels; empty when it has none.
    TToolbarBitmap Render(int id, int32_t size, bool dark);
    // Any image name drawn.
    TToolbarBitmap RenderName(std::string_view imageName, int32_t size, bool dark);
    // Starts drawing on a helper thread the images (name, pixel size) that the cache file lacks, so
    // that a first start (or one after the theme changed) does not draw them all while it paints
    // its first window. RenderName takes a drawn image from there, waits for one being drawn, or
    // draws one not yet begun itself. Once per source; does nothing without a cache file.
    void Prefetch(const std::vector<std::pair<std::string, int32_t>>& images, bool dark);
    // Whether images asked for ahead are still waiting or being drawn.
    bool DrawingAhead() const;

private:
    struct TPrefetch;
    struct TPrefetchJob;
    // Draws a waiting job of the helper's list; `lock` holds the list's mutex, let go while drawing.
    void DrawJob(TPrefetch& state, TPrefetchJob& job, std::unique_lock<std::mutex>& lock);
    // Puts the images the helper has drawn into the cache, asked for or not.
    void KeepDrawnAhead();
    void ListFolders(bool dark);
    TToolbarBitmap Draw(const std::string& svg, int32_t size);
    // The stamp of what an image name is drawn from; `svg` gets a built-in drawing's text.
    TIconStamp StampOf(std::string_view imageName, bool dark, std::string& svg);
    std::filesystem::path root_;
    std::unique_ptr<TToolbarIconCache> cache_;
    std::atomic<int> svgRenders_ = 0;
    std::shared_ptr<TPrefetch> prefetch_;
    std::thread prefetcher_;
    // The theme's drawing folders, most preferred first (listed once; an icon is looked up by its
    // file name in each rather than every file of the theme being read first).
    std::vector<std::filesystem::path> folders_[2];
    bool listed_[2] {};
    // Icons looked up so far, found or not.
    std::map<std::string, std::filesystem::path, std::less<>> found_[2];
    // The stamps of the theme files looked at so far, by path.
    std::map<std::string, TIconStamp> fileStamps_;
};

// The text colour of the program's own drawings and the colour it becomes in dark schemes.
inline constexpr std::string_view kOwnIconInk = "#232629";
inline constexpr std::string_view kOwnIconInkDark = "#fcfcfc";

} // namespace vel
