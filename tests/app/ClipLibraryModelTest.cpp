// The clip library model (formats/cliplib) on real folders: rescans that keep the objects the panel holds,
// the folders that mean something, name matching, and thumbnails painted by our own painter from real picture
// files and corpus documents, kept until their file changes or goes.
#include "formats/cliplib/ClipLibrary.h"

#include "platform/graphics/Bitmap.h"
#include "services/settings/ConfigMan.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Fixture around the shared library and preview cache, which outlive a single test. Both are
// emptied before and after a test, so neither a tree nor a thumbnail of one temporary folder
// reaches the next test.
class ClipLibraryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        library = temp / "Clip Library";
        // The folder is only named here, not created: the first rescan test asserts that it does
        // not exist yet, and Write and Picture create the parents they need.
        GetConfigMan().clipLib.folder = library;
        ClipLibrary().Reset();
        ClipLibrary().Requests() = {};
        InlinePreviewCache().Clear();
    }
    void TearDown() override
    {
        ClipLibrary().Reset();
        InlinePreviewCache().Clear();
        EngineTest::TearDown();
    }
    // Returns the full path under the library. An existing file is truncated, and nothing is
    // rescanned, so a test calls Rescan itself before it expects the tree to know the clip.
    fs::path Write(const fs::path& relative, const std::string& text = "{\\rtf1 Clip\\par}")
    {
        const fs::path file = library / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // A picture file of the size in one colour, written by our PNG writer.
    fs::path Picture(const fs::path& relative, int32_t width, int32_t height)
    {
        const fs::path file = library / relative;
        fs::create_directories(file.parent_path());
        TBitmap bitmap(width, height);
        // A colour other than white, so that InkOf counts the whole picture as ink.
        bitmap.Fill(0x00204080);
        EXPECT_TRUE(bitmap.WritePng(file));
        return file;
    }
    // Searches the tree that the library holds now; the result is null when it has no such folder.
    // The pointer is good only while that tree stays, so tests look it up again after a structural
    // change.
    TClipLibFolder* Folder(const std::string& relative)
    {
        return FindClipFolder(ClipLibrary().Root(), library / relative);
    }
    fs::path library;
};

// The box of the thumbnail's pixels that are not white.
struct TInk {
    // The start values make the first inked pixel set all four edges, for bitmaps up to 1000
    // pixels a side. With no ink, right and bottom stay -1 and both sizes come out as 0.
    int32_t left = 1000, top = 1000, right = -1, bottom = -1;
    // Both edges belong to the box, hence the 1: ink from column 5 to column 34 is 34 - 5 + 1 = 30
    // wide.
    int32_t Width() const { return right < 0 ? 0 : right - left + 1; }
    int32_t Height() const { return bottom < 0 ? 0 : bottom - top + 1; }
};
// Scans the whole bitmap and widens the box at each inked pixel. The mask drops the top byte, so a
// white pixel counts as white whatever that byte holds.
TInk InkOf(const TBitmap& bitmap)
{
    TInk ink;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            if ((bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// Rescan answers 0 for no change, 1 when only file lists changed and 2 for a new structure. The
// pointer comparisons matter because a holder of folder objects may keep them after 0 or 1.
TEST_F(ClipLibraryTest, RescansKeepTheTreeUnlessItsStructureChanged)
{
    // No library yet: it is made with its "Images" folder, and the answer is a new structure.
    ASSERT_FALSE(fs::exists(library));
    EXPECT_EQ(ClipLibrary().Rescan(), 2);
    EXPECT_TRUE(fs::is_directory(library / "Images"));
    TClipLibFolder* root = ClipLibrary().Root();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Folders.size(), 1u);

    // Unchanged: the same objects.
    EXPECT_EQ(ClipLibrary().Rescan(), 0);
    EXPECT_EQ(ClipLibrary().Root(), root);

    // A clip added or rewritten changes file lists only: the folder objects stay.
    const fs::path clip = Write("Images/Greeting.rtf");
    // Taken before the rescan on purpose: the new clip must then show up in this same object's
    // file list.
    TClipLibFolder* images = Folder("Images");
    EXPECT_EQ(ClipLibrary().Rescan(), 1);
    EXPECT_EQ(ClipLibrary().Root(), root);
    EXPECT_EQ(Folder("Images"), images);
    ASSERT_EQ(images->Files.size(), 1u);
    // The time is moved by hand, because a rewrite right after the first write could land on the
    // same timestamp and look unchanged.
    fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(5));
    EXPECT_EQ(ClipLibrary().Rescan(), 1);
    EXPECT_EQ(Folder("Images"), images);

    // A folder added, or renamed, is a new structure.
    fs::create_directories(library / "Letters");
    EXPECT_EQ(ClipLibrary().Rescan(), 2);
    // A rename leaves the number of folders as it was, so the answer 2 shows that names are
    // compared and not just counts.
    fs::rename(library / "Letters", library / "Notes");
    EXPECT_EQ(ClipLibrary().Rescan(), 2);
    EXPECT_NE(Folder("Notes"), nullptr);
    EXPECT_EQ(Folder("Letters"), nullptr);
}

// The entries are written in reverse order, b before a and Zeta before Alpha, so creation order
// alone cannot give the expected lists.
TEST_F(ClipLibraryTest, HiddenEntriesAreNoPartOfTheTreeAndEntriesAreSorted)
{
    Write("b.rtf");
    Write("a.rtf");
    Write(".hidden.rtf");
    Write(".cache/inside.rtf");
    Write("Zeta/z.rtf");
    Write("Alpha/a.rtf");
    ClipLibrary().Rescan();
    const TClipLibFolder& root = *ClipLibrary().Root();
    ASSERT_EQ(root.Files.size(), 2u);
    EXPECT_EQ(root.Files[0].Name, "a.rtf");
    EXPECT_EQ(root.Files[1].Name, "b.rtf");
    std::vector<std::string> folders;
    for (const auto& folder : root.Folders)
        folders.push_back(folder->Name);
    // No Write made "Images": the rescan adds it even to a library folder that already exists with
    // other content. The hidden ".cache" folder is absent although it holds a clip.
    EXPECT_EQ(folders, (std::vector<std::string> { "Alpha", "Images", "Zeta" }));
}

// Needs a case-sensitive file system, since "Symbols" and "symbols" must exist side by side.
TEST_F(ClipLibraryTest, TopFoldersAndFolderPathsCompareAsTheFileSystemDoes)
{
    Write("Images/Bullets/dot.rtf");
    Write("Symbols/Greek/alpha.rtf");
    Write("symbols/lower.rtf");
    ClipLibrary().Rescan();
    EXPECT_TRUE(IsInImagesFolder(Folder("Images/Bullets")));
    EXPECT_TRUE(IsInSymbolsFolder(Folder("Symbols/Greek")));
    EXPECT_TRUE(IsInSymbolsFolder(Folder("Symbols")));
    // Another folder whose name differs only in case is another folder here.
    ASSERT_NE(Folder("symbols"), nullptr);
    EXPECT_FALSE(IsInSymbolsFolder(Folder("symbols")));
    EXPECT_EQ(FindClipFolder(ClipLibrary().Root(), library / "IMAGES"), nullptr);
    // The library itself lies in no top folder.
    EXPECT_FALSE(IsInImagesFolder(ClipLibrary().Root()));
    EXPECT_EQ(ClipLibrary().GetPictureBulletsFolder(), Folder("Images/Bullets"));

    fs::remove_all(library / "Images/Bullets");
    ClipLibrary().Rescan();
    EXPECT_EQ(ClipLibrary().GetPictureBulletsFolder(), nullptr);
}

// The typed "ab" matches without regard to case, but only at the start of a name: "Abacus" and
// "abstract" match, while "Cab" and the folder "Xab" merely contain it.
TEST_F(ClipLibraryTest, MatchesByNamePrefixInEachMode)
{
    Write("Abc/Abacus.rtf");
    Write("abd/Cab.rtf");
    Write("Xab/abstract.txt");
    ClipLibrary().Rescan();
    // The current folder matters only to cmmCurrentFolder, so other modes leave it empty. Folders
    // get a trailing slash to tell them from clips, and sorting keeps the test independent of the
    // order in which matches are collected.
    auto names = [&](int mode, const fs::path& current = {}) {
        std::vector<TClipMatch> matches;
        CollectClipMatches(*ClipLibrary().Root(), u"ab", mode, current, matches);
        std::vector<std::string> out;
        for (const TClipMatch& match : matches)
            out.push_back(match.Path.lexically_relative(library).string() + (match.IsFolder ? "/" : ""));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(cmmFolders), (std::vector<std::string> { "Abc/", "abd/" }));
    EXPECT_EQ(names(cmmAllClips), (std::vector<std::string> { "Abc/Abacus.rtf", "Xab/abstract.txt" }));
    EXPECT_EQ(names(cmmCurrentFolder, library / "Xab"), (std::vector<std::string> { "Xab/abstract.txt" }));
    EXPECT_TRUE(names(cmmCurrentFolder, library / "abd").empty());
}

struct TThumbCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only characters
    // GoogleTest accepts there.
    const char* name;
    const char* folder;
    int32_t width, height;
    // The size expected inside the 40 x 40 thumbnail, after any scaling.
    int32_t shownWidth, shownHeight;
};

// Uses WithParamInterface because the fixture already derives from the GoogleTest base class,
// which TestWithParam would bring in a second time.
class ClipThumbnailTest : public ClipLibraryTest, public ::testing::WithParamInterface<TThumbCase> { };

TEST_P(ClipThumbnailTest, PictureIsCentredAndScaledToItsFoldersLimit)
{
    const TThumbCase& c = GetParam();
    const fs::path clip = Picture(fs::path(c.folder) / "pic.png", c.width, c.height);
    ClipLibrary().Rescan();
    const TBitmap& thumb = InlinePreviewCache().GetPreview(clip, Folder(c.folder));
    ASSERT_EQ(thumb.Width(), 40);
    ASSERT_EQ(thumb.Height(), 40);
    const TInk ink = InkOf(thumb);
    // Smooth scaling may blur one edge pixel.
    EXPECT_NEAR(ink.Width(), c.shownWidth, 1);
    EXPECT_NEAR(ink.Height(), c.shownHeight, 1);
    // The margin is halved in whole numbers: a 38 x 29 picture starts at column (40 - 38) / 2 = 1
    // and row (40 - 29) / 2 = 5.
    EXPECT_NEAR(ink.left, (40 - c.shownWidth) / 2, 1);
    EXPECT_NEAR(ink.top, (40 - c.shownHeight) / 2, 1);
}

// The same 35 x 35 picture fits "Images" unscaled but shrinks in "Symbols", whose limit is 30. The
// percentage is cut to a whole number, so the 640 x 480 picture gets 6 instead of 6.25 and ends at
// 38 x 29, not 40 x 30.
INSTANTIATE_TEST_SUITE_P(Sizes, ClipThumbnailTest,
    ::testing::Values(TThumbCase { "SmallInImages", "Images", 30, 20, 30, 20 },
        TThumbCase { "SmallInSymbols", "Symbols", 30, 20, 30, 20 },
        TThumbCase { "FitsImagesOnly", "Images", 35, 35, 35, 35 },
        // p = 30 * 100 / 35 = 85: 35 * 85 / 100 = 29.75, 30 pixels.
        TThumbCase { "ScaledInSymbols", "Symbols", 35, 35, 30, 30 },
        // p = 40 * 100 / 640 = 6: 38 x 29 pixels.
        TThumbCase { "LargeInImages", "Images", 640, 480, 38, 29 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipLibraryTest, HintGivesTheFileNameAndWidthByHeight)
{
    const fs::path clip = Picture("Images/photo.png", 64, 48);
    ClipLibrary().Rescan();
    // The hint comes from the cached preview, so it is empty until GetPreview has run for the
    // clip. The size it then tells is the picture's own, not the thumbnail's.
    EXPECT_EQ(InlinePreviewCache().GetHint(clip), "");
    InlinePreviewCache().GetPreview(clip, Folder("Images"));
    EXPECT_EQ(InlinePreviewCache().GetHint(clip), "photo.png\rSize: 64x48 pixels");
    // A document clip has no size to tell.
    const fs::path doc = Write("Images/note.rtf");
    ClipLibrary().Rescan();
    InlinePreviewCache().GetPreview(doc, Folder("Images"));
    EXPECT_EQ(InlinePreviewCache().GetHint(doc), "");
}

TEST_F(ClipLibraryTest, ThumbnailsLeaveTheCacheWhenTheirClipChangesOnAnyDayOrGoes)
{
    const fs::path changed = Picture("Images/changed.png", 20, 20);
    const fs::path gone = Picture("Images/gone.png", 20, 20);
    const fs::path kept = Picture("Images/kept.png", 20, 20);
    ClipLibrary().Rescan();
    for (const fs::path& clip : { changed, gone, kept })
        InlinePreviewCache().GetPreview(clip, Folder("Images"));
    ASSERT_EQ(InlinePreviewCache().Count(), 3u);

    // Rewritten a day later at the same time of day: still a change.
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::hours(24));
    fs::remove(gone);
    // The rescan itself drops the outdated thumbnails, as no preview is requested before the
    // checks below. The kept clip shows that the cache is not simply cleared.
    EXPECT_EQ(ClipLibrary().Rescan(), 1);
    EXPECT_FALSE(InlinePreviewCache().Contains(changed));
    EXPECT_FALSE(InlinePreviewCache().Contains(gone));
    EXPECT_TRUE(InlinePreviewCache().Contains(kept));
}

TEST_F(ClipLibraryTest, AnUnreadableClipGivesTheOneBlankThumbnailAndIsTriedAgain)
{
    const fs::path broken = Write("Images/broken.png", "not a picture at all");
    const fs::path empty = Write("empty.txt", "");
    ClipLibrary().Rescan();
    const TBitmap& first = InlinePreviewCache().GetPreview(broken, Folder("Images"));
    const TBitmap& second = InlinePreviewCache().GetPreview(empty, ClipLibrary().Root());
    // Addresses are compared: both failures must return the one shared blank bitmap, not equal
    // copies of it.
    EXPECT_EQ(&first, &InlinePreviewCache().Blank());
    EXPECT_EQ(&second, &InlinePreviewCache().Blank());
    EXPECT_EQ(InkOf(first).Width(), 0);
    // Failures are not stored, which is what lets a mended file be tried again below without a
    // rescan.
    EXPECT_EQ(InlinePreviewCache().Count(), 0u);
    // Mended, the next request makes a real thumbnail.
    TBitmap bitmap(10, 10);
    bitmap.Fill(0);
    ASSERT_TRUE(bitmap.WritePng(broken));
    EXPECT_NE(&InlinePreviewCache().GetPreview(broken, Folder("Images")), &InlinePreviewCache().Blank());
}

TEST_F(ClipLibraryTest, ADocumentClipShowsItsFirstCharacter)
{
    const fs::path source = PrivateCopy(CorpusDir() / "pandoc/rtf/heading.rtf");
    fs::create_directories(library);
    const fs::path clip = library / "heading.rtf";
    fs::copy_file(source, clip);
    ClipLibrary().Rescan();
    const TBitmap& thumb = InlinePreviewCache().GetPreview(clip, ClipLibrary().Root());
    ASSERT_NE(&thumb, &InlinePreviewCache().Blank());
    const TInk ink = InkOf(thumb);
    EXPECT_GT(ink.Width(), 3);
    // Column 20 is the middle of the 40-pixel thumbnail. Ink from column 13 to 26, for instance,
    // is 14 wide and has its middle at 13 + 7 = 20.
    EXPECT_GT(ink.Height(), 5);
    // Centred within a few pixels.
    EXPECT_NEAR(ink.left + ink.Width() / 2, 20, 4);
}

struct TPatternCase {
    const char* name;
    const char16_t* text;
    int mode;
    const char16_t* typed;
};

class ClipNamePatternTest : public ::testing::TestWithParam<TPatternCase> { };

TEST_P(ClipNamePatternTest, TextBeforeTheCaretNamesAMode)
{
    const std::u16string text = GetParam().text;
    // The caret is passed as if the text began at position 5, so Start must come back in the
    // caller's positions and not as an index. In "see *abc" the caret is 8 + 5 = 13 and the
    // asterisk at index 4 gives Start 9.
    const TClipNamePattern pattern = FindClipNamePattern(text, int32_t(text.size()) + 5);
    EXPECT_EQ(pattern.Mode, GetParam().mode);
    if (pattern.Mode != 0) {
        EXPECT_EQ(pattern.Name, GetParam().typed);
        // The range to replace starts at the first asterisk.
        const size_t first = size_t(pattern.Start - 5);
        EXPECT_EQ(text[first], u'*');
        // The test for index 0 comes first because "**Let" has no character before its asterisk to
        // look at.
        EXPECT_TRUE(first == 0 || text[first - 1] != u'*');
    }
}

// The number of asterisks picks the mode: one for all clips, two for folders, three for the
// current folder, and four for none. After one asterisk two letters are too few and three suffice,
// while three asterisks accept an empty name.
INSTANTIATE_TEST_SUITE_P(Patterns, ClipNamePatternTest,
    ::testing::Values(TPatternCase { "TwoLetters", u"see *ab", 0, u"" },
        TPatternCase { "ThreeLetters", u"see *abc", cmmAllClips, u"abc" },
        TPatternCase { "Folders", u"**Let", cmmFolders, u"Let" },
        TPatternCase { "CurrentFolderEmptyName", u"x ***", cmmCurrentFolder, u"" },
        TPatternCase { "FourAsterisks", u"****abc", 0, u"" },
        TPatternCase { "NoAsterisk", u"abcdef", 0, u"" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
