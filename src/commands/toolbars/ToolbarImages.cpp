#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ToolbarIconCache.h"
#include "commands/toolbars/ToolbarTables.h"
#include "containers/pictures/SvgImage.h"

#include <velres/ToolbarResources.h>

#include <algorithm>
#include <cairo.h>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

namespace vel {

namespace fs = std::filesystem;

std::map<int, std::string> ParseToolbarImageTable(std::string_view text)
{
    std::map<int, std::string> table;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string_view::npos || tab + 1 >= line.size())
            continue;
        int id = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
        if (ec != std::errc() || ptr != line.data() + tab)
            continue;
        table[id] = std::string(line.substr(tab + 1));
    }
    return table;
}

const std::map<int, std::string>& ToolbarImageTable()
{
    static const std::map<int, std::string> table = ParseToolbarImageTable(res::kToolbarImagesTable);
    return table;
}

std::string ToolbarImageName(int id)
{
    const auto& table = ToolbarImageTable();
    auto found = table.find(ImageAlias(id));
    if (found == table.end())
        found = table.find(id);
    return found == table.end() ? std::string() : found->second;
}

// Images drawn ahead on a helper thread. Each is drawn once: by the helper, or by the caller that
// needs it before the helper has begun it.
struct TToolbarImageSource::TPrefetchJob {
    enum class TState { Waiting, Drawing, Done };
    TIconKey key;
    TIconStamp stamp; // taken before the file was read, as RenderName takes it
    std::string svg;
    TState state = TState::Waiting;
    TToolbarBitmap bitmap;
    bool kept = false; // in the cache
};

struct TToolbarImageSource::TPrefetch {
    std::mutex mutex;
    std::condition_variable drawn;
    std::vector<TPrefetchJob> jobs; // not resized once the helper runs
    bool stop = false;
};

TToolbarImageSource::TToolbarImageSource(fs::path iconsRoot)
    : root_(std::move(iconsRoot))
{
}

TToolbarImageSource::~TToolbarImageSource()
{
    if (prefetch_) {
        std::lock_guard lock(prefetch_->mutex);
        prefetch_->stop = true;
    }
    if (prefetcher_.joinable())
        prefetcher_.join();
}

void TToolbarImageSource::UseCacheFile(const fs::path& file)
{
    cache_ = std::make_unique<TToolbarIconCache>(file, root_.string());
}

bool TToolbarImageSource::SaveCache(std::error_code& ec)
{
    ec.clear();
    KeepDrawnAhead();
    return !cache_ || cache_->Save(ec);
}

bool TToolbarImageSource::CacheDirty() const
{
    if (!cache_)
        return false;
    if (cache_->Dirty())
        return true;
    if (!prefetch_)
        return false;
    std::lock_guard lock(prefetch_->mutex);
    return std::any_of(prefetch_->jobs.begin(), prefetch_->jobs.end(),
        [](const TPrefetchJob& job) { return job.state == TPrefetchJob::TState::Done && !job.kept; });
}

bool TToolbarImageSource::DrawingAhead() const
{
    if (!prefetch_)
        return false;
    std::lock_guard lock(prefetch_->mutex);
    return std::any_of(prefetch_->jobs.begin(), prefetch_->jobs.end(),
        [](const TPrefetchJob& job) { return job.state != TPrefetchJob::TState::Done; });
}

void TToolbarImageSource::KeepDrawnAhead()
{
    // The helper draws what the shown bars hold, also buttons no one paints (a bar wider than the
    // window): kept only when asked for, those would be drawn again at every start.
    if (!cache_ || !prefetch_)
        return;
    std::lock_guard lock(prefetch_->mutex);
    for (TPrefetchJob& job : prefetch_->jobs)
        if (job.state == TPrefetchJob::TState::Done && !job.kept) {
            job.kept = true;
            if (!cache_->Find(job.key, job.stamp))
                cache_->Put(job.key, job.stamp, job.bitmap);
        }
}

namespace {

// Sizes of the theme's drawings in the order they are preferred: the 22-pixel set is drawn for
// toolbars; the others fill the gaps.
int SizeRank(const fs::path& folder)
{
    static constexpr std::string_view kOrder[] = { "22", "24", "32", "16", "48", "64", "symbolic" };
    const std::string name = folder.filename().string();
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (name == kOrder[i])
            return int(i);
    return int(std::size(kOrder));
}

// Contexts in the order they are searched: a command's image is usually an action.
int ContextRank(const std::string& context)
{
    static constexpr std::string_view kOrder[] = { "actions", "apps", "mimetypes", "places", "devices",
        "status", "categories", "preferences", "emblems" };
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (context == kOrder[i])
            return int(i);
    return int(std::size(kOrder));
}

std::string ReadFileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

void TToolbarImageSource::ListFolders(bool dark)
{
    listed_[dark] = true;
    const fs::path theme = root_ / (dark ? "breeze-dark" : "breeze");
    std::vector<std::pair<int, fs::path>> ranked;
    std::error_code ec;
    for (const fs::directory_entry& context : fs::directory_iterator(theme, ec)) {
        if (!context.is_directory(ec))
            continue;
        const int contextRank = ContextRank(context.path().filename().string());
        for (const fs::directory_entry& sizeFolder : fs::directory_iterator(context.path(), ec))
            if (sizeFolder.is_directory(ec))
                ranked.emplace_back(contextRank * 100 + SizeRank(sizeFolder.path()), sizeFolder.path());
    }
    // Folders of one rank keep the order the theme lists them in.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [rank, folder] : ranked)
        folders_[dark].push_back(std::move(folder));
}

fs::path TToolbarImageSource::FindThemeIcon(std::string_view name, bool dark)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return {};
    if (const auto known = found_[dark].find(name); known != found_[dark].end())
        return known->second;
    if (!listed_[dark])
        ListFolders(dark);
    fs::path file;
    const std::string fileName = std::string(name) + ".svg";
    std::error_code ec;
    for (const fs::path& folder : folders_[dark]) {
        fs::path candidate = folder / fileName;
        if (fs::is_regular_file(candidate, ec)) {
            file = std::move(candidate);
            break;
        }
    }
    found_[dark].emplace(std::string(name), file);
    return file;
}

std::string TToolbarImageSource::ImageSvg(std::string_view imageName, bool dark)
{
    if (imageName.starts_with(kOwnIconPrefix)) {
        const std::string_view own = imageName.substr(kOwnIconPrefix.size());
        for (size_t i = 0; i < res::kOwnIconCount; ++i) {
            if (own != res::kOwnIcons[i].name)
                continue;
            std::string svg(res::kOwnIcons[i].svg);
            if (dark)
                for (size_t at = svg.find(kOwnIconInk); at != std::string::npos;
                     at = svg.find(kOwnIconInk, at))
                    svg.replace(at, kOwnIconInk.size(), kOwnIconInkDark);
            return svg;
        }
        return {};
    }
    const fs::path file = FindThemeIcon(imageName, dark);
    return file.empty() ? std::string() : ReadFileText(file);
}

TToolbarBitmap TToolbarImageSource::Draw(const std::string& svg, int32_t size)
{
    TToolbarBitmap bitmap;
    if (svg.empty())
        return bitmap;
    ++svgRenders_;
    TSVGImage image;
    image.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
    if (!image.IsValid())
        return bitmap;
    bitmap.width = bitmap.height = size;
    bitmap.pixels.assign(size_t(size) * size_t(size), 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32, size, size, size * 4);
    cairo_t* cr = cairo_create(surface);
    const bool drawn = image.DrawTransparent(cr, 0, 0, size, size);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!drawn)
        return {};
    return bitmap;
}

TIconStamp TToolbarImageSource::StampOf(std::string_view imageName, bool dark, std::string& svg)
{
    TIconStamp stamp;
    if (imageName.starts_with(kOwnIconPrefix)) {
        svg = ImageSvg(imageName, dark);
        stamp.textHash = IconHash(svg);
        return stamp;
    }
    const fs::path file = FindThemeIcon(imageName, dark);
    if (file.empty())
        return stamp;
    // The file the link leads to, as it is read: a theme update replaces it (new size or time). Looked
    // at once a run (the images drawn ahead and the bars ask for the same ones): a file replaced later
    // in the run is drawn new under its older stamp, so the next start draws it again.
    stamp.file = file.string();
    if (const auto known = fileStamps_.find(stamp.file); known != fileStamps_.end())
        return known->second;
    struct stat st { };
    if (::stat(file.c_str(), &st) == 0) {
        stamp.fileSize = uint64_t(st.st_size);
        stamp.changedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    fileStamps_.emplace(stamp.file, stamp);
    return stamp;
}

TToolbarBitmap TToolbarImageSource::RenderName(std::string_view imageName, int32_t size, bool dark)
{
    if (size <= 0 || imageName.empty())
        return {};
    if (!cache_ || size > kIconCacheMaxSide)
        return Draw(ImageSvg(imageName, dark), size);
    // The stamp is taken before the file is read: a file changed in between is drawn new but kept
    // under the older stamp, so the next start draws it again rather than showing a stale image.
    std::string svg;
    const TIconStamp stamp = StampOf(imageName, dark, svg);
    const TIconKey key { std::string(imageName), size, dark };
    if (const TToolbarBitmap* cached = cache_->Find(key, stamp))
        return *cached;
    if (prefetch_) {
        std::unique_lock lock(prefetch_->mutex);
        const auto job = std::find_if(prefetch_->jobs.begin(), prefetch_->jobs.end(),
            [&](const TPrefetchJob& j) { return j.key == key; });
        if (job != prefetch_->jobs.end()) {
            if (job->state == TPrefetchJob::TState::Waiting)
                DrawJob(*prefetch_, *job, lock);
            else
                prefetch_->drawn.wait(lock, [&] { return job->state == TPrefetchJob::TState::Done; });
            cache_->Put(key, job->stamp, job->bitmap);
            job->kept = true;
            return job->bitmap;
        }
    }
    if (!imageName.starts_with(kOwnIconPrefix) && !stamp.file.empty())
        svg = ReadFileText(stamp.file);
    TToolbarBitmap bitmap = Draw(svg, size);
    cache_->Put(key, stamp, bitmap);
    return bitmap;
}

void TToolbarImageSource::Prefetch(const std::vector<std::pair<std::string, int32_t>>& images, bool dark)
{
    if (!cache_ || prefetch_)
        return;
    auto state = std::make_shared<TPrefetch>();
    std::set<TIconKey> asked;
    for (const auto& [name, size] : images) {
        TIconKey key { name, size, dark };
        if (name.empty() || size <= 0 || size > kIconCacheMaxSide || !asked.insert(key).second)
            continue;
        std::string svg;
        const TIconStamp stamp = StampOf(name, dark, svg);
        if (cache_->Find(key, stamp))
            continue;
        if (!name.starts_with(kOwnIconPrefix) && !stamp.file.empty())
            svg = ReadFileText(stamp.file);
        if (svg.empty())
            continue; // nothing to draw: RenderName remembers it as it always did
        state->jobs.push_back({ std::move(key), stamp, std::move(svg), TPrefetchJob::TState::Waiting, {} });
    }
    if (state->jobs.empty())
        return;
    prefetch_ = state;
    try {
        prefetcher_ = std::thread([this, state] {
            std::unique_lock lock(state->mutex);
            for (TPrefetchJob& job : state->jobs) {
                if (state->stop)
                    break;
                if (job.state == TPrefetchJob::TState::Waiting)
                    DrawJob(*state, job, lock);
            }
        });
    } catch (const std::system_error&) {
        prefetch_.reset(); // no helper: every image is drawn when asked for, as before
    }
}

void TToolbarImageSource::DrawJob(TPrefetch& state, TPrefetchJob& job, std::unique_lock<std::mutex>& lock)
{
    // Claimed under the lock, drawn without it: no one else touches a job being drawn.
    job.state = TPrefetchJob::TState::Drawing;
    lock.unlock();
    TToolbarBitmap bitmap = Draw(job.svg, job.key.size);
    lock.lock();
    job.bitmap = std::move(bitmap);
    job.svg = {};
    job.state = TPrefetchJob::TState::Done;
    state.drawn.notify_all();
}

TToolbarBitmap TToolbarImageSource::Render(int id, int32_t size, bool dark)
{
    return RenderName(ToolbarImageName(id), size, dark);
}

} // namespace vel
