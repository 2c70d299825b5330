// The clip library with 2,000 clips (100 folders of 20: pictures in "Images", documents elsewhere):
// reading the tree cold and rescanning it unchanged, making every thumbnail cold and taking them from
// the cache, and what one keystroke costs the clip-name pop-up (the pattern before the caret and the
// matches over the whole library).
#include "formats/cliplib/ClipLibrary.h"
#include "platform/graphics/Bitmap.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

namespace {

using namespace vel;

constexpr int kFolders = 100;
constexpr int kClipsPerFolder = 20;

// The library, written once per run and removed when the program ends.
class TBenchLibrary {
public:
    TBenchLibrary()
    {
        if (!EngineIsUp())
            StartEngine();
        // The process number keeps runs at the same time apart. The library lies one level below
        // that folder, so the destructor removes the parent.
        root_ = fs::temp_directory_path() / ("velbench-cliplib-" + std::to_string(getpid())) / "Clip Library";
        TBitmap picture(48, 32);
        picture.Fill(0x00336699);
        for (int f = 0; f < kFolders; ++f) {
            // The first 10 of the 100 folders hold pictures, which makes 200 pictures and 1,800
            // RTF documents. Picture folders sit one level deeper, so the scan also meets nested
            // folders.
            const bool pictures = f < kFolders / 10;
            const fs::path folder = pictures ? root_ / "Images" / ("Set " + std::to_string(f))
                                             : root_ / ("Folder " + std::to_string(f));
            fs::create_directories(folder);
            for (int c = 0; c < kClipsPerFolder; ++c) {
                const std::string name = "Clip " + std::to_string(f) + "-" + std::to_string(c);
                // The temporary stream closes at the end of its statement, so each document is
                // written out before the next is begun.
                if (pictures)
                    picture.WritePng(folder / (name + ".png"));
                else
                    std::ofstream(folder / (name + ".rtf"), std::ios::binary)
                        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " << name << " text of the clip\\par}";
            }
        }
        GetConfigMan().clipLib.folder = root_;
    }
    ~TBenchLibrary()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root_.parent_path(), ignored);
    }
    // A copy would remove the folder in its own destructor while the first object still needs it.
    TBenchLibrary(const TBenchLibrary&) = delete;
    TBenchLibrary& operator=(const TBenchLibrary&) = delete;
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// Writes the files on the first call only. The benchmarks call it before their timed loops, so
// that work is not measured. The folder setting is made again on each call, in case something in
// between has changed it.
void EnsureLibrary()
{
    static TBenchLibrary library;
    GetConfigMan().clipLib.folder = library.Root();
}

size_t ClipCount(const TClipLibFolder& folder)
{
    size_t count = folder.Files.size();
    for (const auto& sub : folder.Folders)
        count += ClipCount(*sub);
    return count;
}

// Goes depth first, a folder's own clips before its subfolders. The callable is passed down as an
// lvalue, so one object sees the whole walk and may keep state.
template <class TVisit> void ForEachClip(const TClipLibFolder& folder, TVisit&& visit)
{
    for (size_t i = 0; i < folder.Files.size(); ++i)
        visit(folder.ClipPath(i), folder);
    for (const auto& sub : folder.Folders)
        ForEachClip(*sub, visit);
}

void BM_ClipLibraryScanCold(benchmark::State& state)
{
    EnsureLibrary();
    for (auto _ : state) {
        // Cold refers to the library's own tree: Reset is timed together with the scan, and the
        // system's file cache is left as it is.
        ClipLibrary().Reset();
        benchmark::DoNotOptimize(ClipLibrary().Rescan());
    }
    // 2,000 when the scan found the whole library; any other figure means the time belongs to
    // different content.
    state.counters["clips"] = double(ClipCount(*ClipLibrary().Root()));
}
BENCHMARK(BM_ClipLibraryScanCold)->Unit(benchmark::kMillisecond);

void BM_ClipLibraryRescanUnchanged(benchmark::State& state)
{
    EnsureLibrary();
    ClipLibrary().Reset();
    // Scanned once outside the timing, so the loop meets a tree that already matches the disk.
    ClipLibrary().Rescan();
    int answer = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(answer = ClipLibrary().Rescan());
    state.counters["answer"] = answer;
}
BENCHMARK(BM_ClipLibraryRescanUnchanged)->Unit(benchmark::kMillisecond);

void Thumbnails(benchmark::State& state, bool cold)
{
    EnsureLibrary();
    ClipLibrary().Reset();
    ClipLibrary().Rescan();
    // The cache outlives a single benchmark, so previews made by an earlier one have to go first.
    InlinePreviewCache().Clear();
    const TClipLibFolder& root = *ClipLibrary().Root();
    auto all = [&] {
        ForEachClip(root, [](const fs::path& clip, const TClipLibFolder& folder) {
            benchmark::DoNotOptimize(&InlinePreviewCache().GetPreview(clip, &folder));
        });
    };
    // An untimed round, so that the loop asks for previews that have been made before.
    if (!cold)
        all();
    for (auto _ : state) {
        // Clearing is kept off the clock, which leaves the making of the previews as the timed
        // part.
        if (cold) {
            state.PauseTiming();
            InlinePreviewCache().Clear();
            state.ResumeTiming();
        }
        all();
    }
    state.counters["thumbnails"] = double(InlinePreviewCache().Count());
}
void BM_ClipThumbnailsCold(benchmark::State& state)
{
    Thumbnails(state, true);
}
BENCHMARK(BM_ClipThumbnailsCold)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ClipThumbnailsCached(benchmark::State& state)
{
    Thumbnails(state, false);
}
BENCHMARK(BM_ClipThumbnailsCached)->Unit(benchmark::kMillisecond);

// One keystroke while "*Clip 4" is being typed: the pattern and the matches over 2,000 clips.
void BM_ClipNamePopupKeystroke(benchmark::State& state)
{
    EnsureLibrary();
    ClipLibrary().Reset();
    ClipLibrary().Rescan();
    const std::u16string typed = u"Some words of the letter *Clip 4";
    std::vector<TClipMatch> matches;
    for (auto _ : state) {
        // Drops the last round's matches, so the count reported at the end is that of one
        // keystroke.
        matches.clear();
        const TClipNamePattern pattern = FindClipNamePattern(typed, int32_t(typed.size()));
        CollectClipMatches(*ClipLibrary().Root(), pattern.Name, pattern.Mode, {}, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = double(matches.size());
}
BENCHMARK(BM_ClipNamePopupKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
