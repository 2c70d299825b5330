/*
 * Reads the clip folder tree from disk, answers searches over it and keeps a thumbnail per clip. A
 * rescan builds a fresh tree, compares it with the one in memory, and either keeps the old folder
 * objects with new file lists or replaces the whole tree. Any difference then makes the thumbnail
 * cache drop entries whose path is gone or whose stamp changed, so tree and cache must form paths
 * and stamps alike. Thumbnails are made on request, from a picture or from the first visible
 * character of a document. The tree and the cache are single shared objects, and folder pointers
 * last only until a rescan finds a changed structure.
 */
#include "formats/cliplib/ClipLibrary.h"

#include "containers/pictures/Raster.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ImportServices.h"
#include "document/model/CharFormat.h"
#include "document/model/Par.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/insert/PictureLoader.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>
#include <system_error>

namespace vel {

namespace {

// Folders deeper than this are not read: a tree that deep is a loop or a mistake, never a library.
constexpr int kMaxFolderDepth = 32;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int32_t kThumbnailPoints = 18;
constexpr size_t kMinClipNameLength = 3;

bool IsHiddenName(const std::string& name)
{
    return name.empty() || name.front() == '.';
}

// The ancestor of the folder that sits right below the library root (the folder itself when it
// does), or null for the root.
const TClipLibFolder* TopFolderOf(const TClipLibFolder* folder)
{
    // The root is the only folder without a parent, so the climb stops one step below it: from
    // Images/Bullets/Round it answers Images.
    if (!folder || !folder->Parent)
        return nullptr;
    while (folder->Parent->Parent)
        folder = folder->Parent;
    return folder;
}

bool StartsWithNoCase(std::u16string_view name, std::u16string_view prefix)
{
    // Tested first because both strings below are cut to the prefix's length. An empty prefix
    // matches every name.
    if (prefix.size() > name.size())
        return false;
    // These strings alias the views' characters instead of copying them, so they must not outlive
    // this call.
    const icu::UnicodeString a(false, name.data(), int32_t(prefix.size()));
    const icu::UnicodeString b(false, prefix.data(), int32_t(prefix.size()));
    return a.caseCompare(b, U_FOLD_CASE_DEFAULT) == 0;
}

// Only the last extension goes: "photo.final.png" gives "photo.final".
std::u16string StemOf(const std::string& fileName)
{
    return Utf8ToUtf16(fs::path(fileName).stem().string());
}

// Draws `source` centred in the 40 x 40 thumbnail, scaled down when it exceeds the limit.
void DrawCentred(TBitmap& thumb, const TBitmap& source, int32_t width, int32_t height, int32_t limit)
{
    int32_t w = width;
    int32_t h = height;
    if (w > limit || h > limit) {
        // The smaller percentage of the two sides keeps the proportions. For 1000 x 500 and limit
        // 40 it is min(8, 4) = 4, which gives 40 x 20, drawn at (0, 10).
        const int32_t percent = std::min(limit * 100 / std::max(1, h), limit * 100 / std::max(1, w));
        // The 50 rounds to the nearest pixel, and the floor of 2 keeps a very flat picture
        // visible: 1000 x 10 at 4 percent would otherwise have height 0.
        w = std::max<int32_t>(2, int32_t((int64_t(width) * percent + 50) / 100));
        h = std::max<int32_t>(2, int32_t((int64_t(height) * percent + 50) / 100));
    }
    const int32_t size = TInlinePreviewCache::kSize;
    TCairoCanvas canvas(thumb);
    canvas.SetStretchMode(TStretchMode::Smooth);
    // The source rectangle is taken from the bitmap and not from width and height, because the
    // bitmap may already be reduced while those two hold the picture's natural size.
    canvas.DrawBitmap(source, TRect::FromBox(0, 0, source.Width(), source.Height()),
        TRect::FromBox((size - w) / 2, (size - h) / 2, w, h));
    canvas.Flush();
}

// A picture clip's thumbnail and its own size; false when the picture cannot be read.
bool MakePictureThumbnail(
    const fs::path& clip, int32_t limit, TBitmap& thumb, int32_t& width, int32_t& height)
{
    std::unique_ptr<TDoc> scratch = NewDocWithoutForm();
    scratch->Styles->EnsureBuiltInStyles();
    TShape* shape = LoadPictureShape(*scratch, clip, ptDetect, plNoMessage);
    if (!shape || !shape->Graphic)
        return false;
    // The natural size goes back to the caller even when the pixels are reduced below, so the hint
    // can tell the picture's real dimensions.
    shape->Graphic->GetNaturalPixelSize(width, height);
    if (width <= 0 || height <= 0)
        return false;
    // A large picture is averaged down first: the thumbnail never needs more than a few times its
    // own pixels, and decoding stays cheap for big photographs.
    TRaster raster = shape->Graphic->CreateBitmap(std::max(width, height) > 4 * limit ? 4 * limit : 0);
    if (raster.Empty())
        return false;
    std::unique_ptr<TBitmap> pixels = ToSurfaceBitmap(raster);
    if (!pixels)
        return false;
    thumb.Fill(kWhite);
    DrawCentred(thumb, *pixels, width, height, limit);
    return true;
}

// A document clip's thumbnail: its first character in its own font at 18 points on the page colour.
bool MakeDocumentThumbnail(const fs::path& clip, TBitmap& thumb)
{
    const std::unique_ptr<TDoc> scratch = LoadClipDocument(clip);
    // The last character of the paragraph is not counted as text, so a first paragraph with a
    // single character gives no thumbnail.
    const TPar* par = scratch ? scratch->ParAt(0) : nullptr;
    if (!par || par->CharCount < 2)
        return false;
    // A paragraph holding only characters below 32 keeps this blank and still counts as made, with
    // an empty white thumbnail.
    char16_t shown = u' ';
    {
        TParText chars(*par);
        for (int32_t i = 0; i + 1 < par->CharCount; ++i) {
            const char16_t c = chars[size_t(i)];
            if (c >= 32) {
                shown = c;
                break;
            }
        }
    }
    TCharFormat format = par->CharFormatAt(0);
    // The size is stored in half points, so 18 points are 36.
    format[csSize] = kThumbnailPoints * 2;
    // The format comes from the paragraph's first character even when the character shown stands
    // later. An automatic colour becomes black, which is readable on the white ground.
    const TColor color = format[csColor] == kAutoColor ? RGBColor(0, 0, 0) : TColor(format[csColor]);
    thumb.Fill(kWhite);
    TFontManager* fonts = FontManager();
    // Without fonts the white thumbnail is still a success, so the cache enters it and does not
    // try again until the entry is dropped.
    if (!fonts)
        return true;
    TCairoCanvas canvas(thumb);
    // 18 points at 96 pixels per inch are 18 * 96 / 72 = 24 pixels.
    canvas.SelectFont(fonts->MakeFontDesc(format, -(kThumbnailPoints * 96 / 72)));
    canvas.SetBkMode(TBkMode::Transparent);
    canvas.SetTextColor(color);
    std::vector<int32_t> advances;
    const std::u16string text(1, shown);
    canvas.MeasureText(text, advances);
    const int32_t width = advances.empty() ? 0 : advances[0];
    const TCanvasTextMetrics metrics = canvas.TextMetrics();
    const int32_t size = TInlinePreviewCache::kSize;
    // A glyph wider than the thumbnail starts left of it and is cut on both sides: width 50 gives
    // the start (40 - 50) / 2 = -5.
    canvas.IntersectClipRect(TRect::FromBox(0, 0, size, size));
    canvas.TextOut((size - width) / 2, (size - metrics.height) / 2, text);
    canvas.Flush();
    return true;
}

void CollectStamps(const TClipLibFolder& folder, std::map<fs::path, int64_t>& out)
{
    for (const auto& sub : folder.Folders)
        CollectStamps(*sub, out);
    // The key is built just as ClipPath builds it; a thumbnail requested under another spelling of
    // the path finds no partner here and is dropped by Validate.
    for (const TClipFile& file : folder.Files)
        out[folder.Path / file.Name] = file.Stamp;
}

// Moves the file lists of a tree of the same shape into the kept tree.
void TakeFileLists(TClipLibFolder& kept, TClipLibFolder& fresh)
{
    // Pairing subfolders by index is right only after CompareClipFolders answered less than 2:
    // both trees then have the same names in the same sorted order.
    kept.Files = std::move(fresh.Files);
    for (size_t i = 0; i < kept.Folders.size() && i < fresh.Folders.size(); ++i)
        TakeFileLists(*kept.Folders[i], *fresh.Folders[i]);
}

} // namespace

std::unique_ptr<TDoc> LoadClipDocument(const fs::path& clip)
{
    std::unique_ptr<TDoc> doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = dfDetect;
    options.FileName = clip;
    // The counter is raised for the whole load. Every exception is caught below so that the
    // matching decrement is always reached.
    ++LoadEnvironment().QuietWorkCounter;
    bool loaded = false;
    try {
        loaded = EngineService<IDocLoader>().Load(*doc, options);
    } catch (...) {
        loaded = false;
    }
    --LoadEnvironment().QuietWorkCounter;
    return loaded ? std::move(doc) : nullptr;
}

int64_t ClipStamp(const fs::path& file)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    // Must give the same number as the stamp taken in Scan, 0 on error included, since Validate
    // compares the two for equality.
    return error ? 0 : int64_t(time.time_since_epoch().count());
}

void TClipLibFolder::Scan(const fs::path& path, int depth)
{
    Folders.clear();
    Files.clear();
    Path = path;
    // A path ending in a separator has no file name: "lib/" becomes "lib". Otherwise Name would be
    // empty and comparisons with paths written without the separator would fail.
    if (Path.has_filename() == false)
        Path = Path.parent_path();
    Name = Path.filename().string();
    // Only the root makes the images folder, before the listing so that the same scan finds it. A
    // failure is ignored and the listing then shows what there is.
    if (!Parent) {
        std::error_code ignored;
        fs::create_directories(Path / std::string(kClipImagesFolder), ignored);
    }
    // The root has depth 0. A folder at depth 33 still appears in its parent with name and path,
    // but without contents.
    if (depth > kMaxFolderDepth)
        return;
    std::error_code error;
    fs::directory_iterator it(Path, fs::directory_options::skip_permission_denied, error);
    if (error)
        return;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (IsHiddenName(name))
            continue;
        std::error_code typeError;
        // Linked folders are not followed: a link back up the tree would never end.
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            auto folder = std::make_unique<TClipLibFolder>(this);
            folder->Scan(entry.path(), depth + 1);
            Folders.push_back(std::move(folder));
        } else if (entry.is_regular_file(typeError)) {
            // Devices, sockets and pipes are no clips.
            std::error_code timeError;
            const fs::file_time_type time = entry.last_write_time(timeError);
            Files.push_back({ name, timeError ? 0 : int64_t(time.time_since_epoch().count()) });
        }
    }
    // Directory order is arbitrary. CompareClipFolders and TakeFileLists match entries by index,
    // so both lists need one fixed order.
    std::sort(Folders.begin(), Folders.end(), [](const auto& a, const auto& b) { return a->Name < b->Name; });
    std::sort(Files.begin(), Files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
}

int CompareClipFolders(const TClipLibFolder& fresh, const TClipLibFolder& old)
{
    // Equal folder counts are checked before the loop, which indexes both lists with the same
    // numbers.
    if (fresh.Name != old.Name || fresh.Folders.size() != old.Folders.size())
        return 2;
    int answer = fresh.Files.size() != old.Files.size() ? 1 : 0;
    for (size_t i = fresh.Folders.size(); i-- > 0;) {
        const int pair = CompareClipFolders(*fresh.Folders[i], *old.Folders[i]);
        if (pair == 2)
            return 2;
        // The highest answer wins, so one changed file deep in the tree makes the root answer 1,
        // while a 2 ends the comparison at once.
        answer = std::max(answer, pair);
    }
    if (answer == 0 && fresh.Files != old.Files)
        answer = 1;
    return answer;
}

fs::path TClipLibrary::Folder() const
{
    return GetConfigMan().clipLib.folder;
}

int TClipLibrary::Rescan()
{
    auto fresh = std::make_unique<TClipLibFolder>();
    fresh->Scan(Folder());
    int answer = 2;
    if (!root_) {
        root_ = std::move(fresh);
    } else {
        // With 1 the old folder objects stay and only receive the new file lists, so pointers to
        // them remain valid. With 2 the old tree is destroyed and every pointer into it dangles.
        // With 0 the fresh tree is discarded.
        answer = CompareClipFolders(*fresh, *root_);
        if (answer == 1)
            TakeFileLists(*root_, *fresh);
        else if (answer == 2)
            root_ = std::move(fresh);
    }
    // Runs after the tree is updated, because the cache is checked against the stamps in root_.
    // References to dropped thumbnails end here.
    if (answer != 0)
        InlinePreviewCache().Validate(root_.get());
    return answer;
}

TClipLibFolder* TClipLibrary::GetPictureBulletsFolder() const
{
    return root_ ? FindClipFolder(root_.get(), root_->Path / std::string(kClipImagesFolder) / "Bullets")
                 : nullptr;
}

TClipLibrary& ClipLibrary()
{
    static TClipLibrary library;
    return library;
}

void RequestClipLibraryUpdate(bool rebuild)
{
    TClipLibRequests& requests = ClipLibrary().Requests();
    requests.Update = true;
    // A rebuild once asked for is not taken back by a later plain update request.
    requests.Rebuild = requests.Rebuild || rebuild;
}

bool IsInTopFolder(const TClipLibFolder* folder, std::string_view name)
{
    const TClipLibFolder* top = TopFolderOf(folder);
    return top && top->Name == name;
}

TClipLibFolder* FindClipFolder(TClipLibFolder* folder, const fs::path& path)
{
    if (!folder)
        return nullptr;
    fs::path wanted = path;
    if (!wanted.has_filename())
        wanted = wanted.parent_path();
    if (folder->Path == wanted)
        return folder;
    // Paths are compared as spelled, without asking the disk, so the wanted path must be written
    // the way Scan built the folder's own.
    for (size_t i = folder->Folders.size(); i-- > 0;)
        if (TClipLibFolder* found = FindClipFolder(folder->Folders[i].get(), wanted))
            return found;
    return nullptr;
}

bool IsPictureClip(const fs::path& clip)
{
    return HasPictureExtension(clip);
}

void CollectClipMatches(TClipLibFolder& folder, std::u16string_view prefix, int mode,
    const fs::path& currentFolder, std::vector<TClipMatch>& out)
{
    if (mode == cmmAllClips || mode == cmmCurrentFolder) {
        // The trailing separator is removed as in Scan, so that the comparison with folder.Path
        // can succeed.
        fs::path current = currentFolder;
        if (!current.has_filename())
            current = current.parent_path();
        if (mode == cmmAllClips || folder.Path == current)
            for (size_t i = folder.Files.size(); i-- > 0;)
                if (StartsWithNoCase(StemOf(folder.Files[i].Name), prefix))
                    out.push_back({ folder.ClipPath(i), &folder, false });
    } else if (StartsWithNoCase(Utf8ToUtf16(folder.Name), prefix)) {
        // In folder mode the starting folder itself can match too, not only its descendants.
        out.push_back({ folder.Path, &folder, true });
    }
    // The descent goes on in each mode, since the current folder may lie anywhere below. A
    // folder's own matches come before those of its subfolders.
    for (const auto& sub : folder.Folders)
        CollectClipMatches(*sub, prefix, mode, currentFolder, out);
}

TClipNamePattern FindClipNamePattern(std::u16string_view text, int32_t caretOffset)
{
    TClipNamePattern pattern;
    // Only the last run of asterisks counts; earlier ones are ordinary text.
    const size_t star = text.rfind(u'*');
    if (star == std::u16string_view::npos)
        return pattern;
    size_t first = star;
    while (first > 0 && text[first - 1] == u'*')
        --first;
    const size_t stars = star - first + 1;
    const std::u16string_view name = text.substr(star + 1);
    if (stars > 3 || name.find(u'\r') != std::u16string_view::npos)
        return pattern;
    // Three asterisks may stand without a name: the empty prefix then matches every clip of the
    // current folder.
    if (stars < 3 && name.size() < kMinClipNameLength)
        return pattern;
    pattern.Mode = stars == 3 ? cmmCurrentFolder : stars == 2 ? cmmFolders : cmmAllClips;
    pattern.Name = std::u16string(name);
    // Counts back from the caret to the first asterisk. For "see **arr" with the caret at 9, first
    // is 4 and Start is 9 - (9 - 4) = 4, with folder mode and the name "arr".
    pattern.Start = caretOffset - int32_t(text.size() - first);
    return pattern;
}

// ---- thumbnails ----

TInlinePreviewCache::TInlinePreviewCache()
    : blank_(std::make_unique<TBitmap>(kSize, kSize))
{
    blank_->Fill(kWhite);
}

// Defined here and not in the header, where TBitmap is only declared and the owning pointers could
// not destroy it.
TInlinePreviewCache::~TInlinePreviewCache() = default;

const TBitmap& TInlinePreviewCache::GetPreview(const fs::path& clip, const TClipLibFolder* folder)
{
    // A hit is returned without looking at the disk; changed clips are noticed only by Validate.
    // The reference holds until the entry is dropped or the cache is cleared.
    if (auto it = entries_.find(clip); it != entries_.end())
        return *it->second.Bitmap;
    auto thumb = std::make_unique<TBitmap>(kSize, kSize);
    TEntry entry;
    bool made = false;
    try {
        if (IsPictureClip(clip))
            made = MakePictureThumbnail(
                clip, IsInSymbolsFolder(folder) ? kSymbolLimit : kSize, *thumb, entry.Width, entry.Height);
        else
            made = MakeDocumentThumbnail(clip, *thumb);
    } catch (const std::exception&) {
        made = false;
    }
    if (!made)
        return *blank_;
    entry.Stamp = ClipStamp(clip);
    entry.Bitmap = std::move(thumb);
    return *entries_.emplace(clip, std::move(entry)).first->second.Bitmap;
}

std::string TInlinePreviewCache::GetHint(const fs::path& clip) const
{
    const auto it = entries_.find(clip);
    // Nothing is loaded here, so the size is known only after GetPreview has made the picture's
    // thumbnail.
    if (it == entries_.end() || it->second.Width == 0)
        return {};
    return clip.filename().string() + "\rSize: " + std::to_string(it->second.Width) + "x"
        + std::to_string(it->second.Height) + " pixels";
}

std::vector<fs::path> TInlinePreviewCache::Validate(const TClipLibFolder* root)
{
    std::map<fs::path, int64_t> current;
    // Without a tree the map stays empty and every thumbnail is dropped.
    if (root)
        CollectStamps(*root, current);
    std::vector<fs::path> dropped;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto found = current.find(it->first);
        if (found == current.end() || found->second != it->second.Stamp) {
            dropped.push_back(it->first);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

void TInlinePreviewCache::Clear()
{
    entries_.clear();
}

TInlinePreviewCache& InlinePreviewCache()
{
    static TInlinePreviewCache cache;
    return cache;
}

} // namespace vel
