#include "document/fonts/FontManager.h"
#include "document/fonts/FontSource.h"

#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/ServiceBitmap.h"
#include "support/EngineFixture.h"
#include "support/TestHome.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vel {
namespace {

// A manager without the system's fonts, with one test face of chosen metrics.
class FixedFontTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFontManagerOptions options;
        options.enumerateSystemFonts = false;
        fm = std::make_unique<TFontManager>(options);
        TFixedMetricsFaceDescription desc;
        desc.family = "Test Face";
        desc.ascent = 1000; // a 20-pixel cell has an em of 16 and an internal leading of 4
        desc.descent = 250;
        desc.advances[U'i'] = 250;
        desc.kerning = { { u'V', u'A', -50 }, { u'A', u'V', -100 }, { u'T', u'o', -25 } };
        face = MakeFixedMetricsFace(desc);
        entry = &fm->RegisterFaces(u"Test Face", face);
        GetDefaultCharFormat(record);
        record.SetFont(entry->Handle);
    }
    std::unique_ptr<TFontManager> fm;
    TFontFacePtr face;
    TRegFont* entry = nullptr;
    TCharFormat record {};
};

TEST_F(FixedFontTest, SameKeySharesOneFontAndCountsUses)
{
    TSharedFont& a = fm->SelectSharedFont(record, 20, false, nullptr);
    TCharFormat other = record;
    other[csColor] = 0x0000FF;
    other[csUnderline] = 1;
    TSharedFont& b = fm->SelectSharedFont(other, 20, false, nullptr);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.UseCount, 2);
    EXPECT_EQ(fm->SharedFontCount(), 1u);
    // Bold, italic, scale, the face or the height make another font.
    for (int slot : { csBold, csItalic, csScale }) {
        TCharFormat changed = record;
        changed[slot] = slot == csScale ? 50 : 1;
        EXPECT_NE(&fm->SelectSharedFont(changed, 20, false, nullptr), &a) << slot;
    }
    EXPECT_NE(&fm->SelectSharedFont(record, 21, false, nullptr), &a);
    EXPECT_EQ(fm->SharedFontCount(), 5u);
    // Back to the first key: found in the cache.
    EXPECT_EQ(&fm->SelectSharedFont(record, 20, false, nullptr), &a);
    EXPECT_EQ(a.UseCount, 3);
}

TEST_F(FixedFontTest, SpecialSpacesComeFromTheEmSize)
{
    fm->SelectSharedFont(record, 20, false, nullptr);
    const TSharedFont& f = *fm->CurrentFont();
    EXPECT_EQ(f.Metrics.InternalLeading, 4);
    EXPECT_EQ(fm->GetCharWidth(0x2003), 16); // em space
    EXPECT_EQ(fm->GetCharWidth(0x2002), 8); // en space
    EXPECT_EQ(fm->GetCharWidth(0x2005), 4); // four-per-em space
    EXPECT_EQ(fm->GetCharWidth(U'i'), 4); // 250 units of a 16-pixel em
    EXPECT_EQ(fm->GetCharWidth(U'x'), 8);
    EXPECT_EQ(fm->GetCharWidth(0x4E00), 8);
    // Wide characters are kept sorted with their widths.
    EXPECT_EQ(f.WideCodes, (std::vector<char16_t> { 0x2002, 0x2003, 0x2005, 0x4E00 }));
    EXPECT_EQ(f.Widths[U'i'], 4);
    EXPECT_EQ(f.Widths[U'j'], kUnmeasuredWidth);
}

TEST_F(FixedFontTest, CharacterScaleNarrowsTheFont)
{
    TCharFormat half = record;
    half[csScale] = 50;
    const TSharedFont& f = fm->SelectSharedFont(half, 20, false, nullptr);
    EXPECT_EQ(f.Metrics.AveCharWidth, 4); // half of 8
    EXPECT_EQ(fm->GetCharWidth(U'x'), 4);
    EXPECT_EQ(f.Metrics.Height, 20); // the height stays
}

struct TGapCase {
    const char* name;
    int32_t macAscent, macDescent, lineGap; // design units of a 1000-unit em, drawn at 10 pixels
    int32_t ascent, descent, extraAscent;
};
class LineGapTest : public test::EngineTest, public ::testing::WithParamInterface<TGapCase> { };

TEST_P(LineGapTest, TheLineGapIsSplitBetweenAscentAndDescent)
{
    const TGapCase& c = GetParam();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    TFontManager fm(options);
    TFixedMetricsFaceDescription desc;
    desc.ascent = c.macAscent;
    desc.descent = -c.macDescent;
    desc.lineGap = c.lineGap;
    TCharFormat record;
    GetDefaultCharFormat(record);
    record.SetFont(fm.RegisterFaces(u"Gap", MakeFixedMetricsFace(desc)).Handle);
    const TSharedFont& f = fm.SelectSharedFont(record, 10, false, nullptr);
    EXPECT_EQ(f.Metrics.Ascent, c.ascent);
    EXPECT_EQ(f.Descent, c.descent);
    EXPECT_EQ(f.LineHeight, c.ascent + c.descent);
    EXPECT_EQ(f.ExtraAscent, c.extraAscent);
}

INSTANTIATE_TEST_SUITE_P(Gaps, LineGapTest,
    ::testing::Values(TGapCase { "no_gap", 800, -200, 0, 8, 2, 0 },
        // A 3-pixel gap: 1 above (halved toward zero), 2 below.
        TGapCase { "odd_gap", 800, -200, 300, 9, 4, 1 }, TGapCase { "even_gap", 800, -200, 400, 10, 4, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixedFontTest, KerningTablesFollowTheFontKey)
{
    TKerningPairs& t = fm->SelectKerningPairs(record, 20, nullptr);
    EXPECT_EQ(GetKernAmount(&t, u'A', u'V'), -2); // -100 units of a 16-pixel em
    EXPECT_EQ(GetKernAmount(&t, u'V', u'A'), -1);
    EXPECT_EQ(GetKernAmount(&t, u'A', u'A'), 0);
    EXPECT_EQ(GetKernAmount(nullptr, u'A', u'V'), 0);
    // A pair that rounds to nothing at this size does not kern (-25 units of a 16-pixel em).
    EXPECT_EQ(GetKernAmount(&t, u'T', u'o'), 0);
    TCharFormat coloured = record;
    coloured[csColor] = 0xFF;
    EXPECT_EQ(&fm->SelectKerningPairs(coloured, 20, nullptr), &t);
    TKerningPairs& big = fm->SelectKerningPairs(record, 200, nullptr);
    EXPECT_EQ(GetKernAmount(&big, u'A', u'V'), -16);
    EXPECT_EQ(&fm->SelectKerningPairs(record, 20, nullptr), &t);
    EXPECT_EQ(fm->KerningTableCount(), 2u);
}

TEST_F(FixedFontTest, SelectingIntoCanvasesRemembersWhereTheFontIs)
{
    TRecordingCanvas screen, printer;
    fm->SelectSharedFont(record, 20, true, &screen);
    fm->SelectSharedFont(record, 20, true, &screen); // already there: not selected again
    EXPECT_EQ(screen.Lines().size(), 1u);
    fm->SelectSharedFont(record, 20, true, &printer);
    EXPECT_EQ(printer.Lines().size(), 1u);
    EXPECT_EQ(printer.Lines()[0], "SelectFont Test Face 16");
    // Measuring moves the font to the measuring canvas; the next selection on the screen selects again.
    TRecordingCanvas measuring;
    fm->SetMeasuringCanvas(&measuring);
    fm->GetCharWidth(U'a');
    EXPECT_EQ(measuring.Lines().size(), 1u);
    fm->SelectSharedFont(record, 20, true, &screen);
    EXPECT_EQ(screen.Lines().size(), 2u);
    fm->ForgetCanvas(&measuring);
    fm->GetCharWidth(U'a');
    EXPECT_EQ(measuring.Lines().size(), 1u);
}

TEST_F(FixedFontTest, TrimKeepsTheMostUsedFontsAndTheCurrentOne)
{
    TSharedFont& favourite = fm->SelectSharedFont(record, 5, false, nullptr);
    for (int i = 0; i < 2; ++i)
        fm->SelectSharedFont(record, 5, false, nullptr);
    for (int h = 6; h < 6 + 140; ++h)
        for (int i = 0; i < 2; ++i)
            fm->SelectSharedFont(record, h, false, nullptr);
    // The current font is the least used of all.
    TSharedFont& current = fm->SelectSharedFont(record, 300, false, nullptr);
    EXPECT_EQ(fm->SharedFontCount(), 142u);
    fm->TrimCache();
    EXPECT_EQ(fm->SharedFontCount(), 129u);
    EXPECT_EQ(fm->CurrentFont(), &current);
    const size_t before = fm->SharedFontCount();
    EXPECT_EQ(&fm->SelectSharedFont(record, 5, false, nullptr), &favourite);
    EXPECT_EQ(fm->SharedFontCount(), before); // still cached
    fm->SelectSharedFont(record, 6, false, nullptr); // among the oldest of equal use: freed
    EXPECT_EQ(fm->SharedFontCount(), before + 1);
}

struct TSuffixCase {
    const char* name;
    std::u16string typed;
    bool sameEntry; // resolves to the "Test Face" entry
};
class SuffixTest : public FixedFontTest, public ::testing::WithParamInterface<TSuffixCase> { };

TEST_P(SuffixTest, CharacterSetSuffixesResolveToTheBaseFace)
{
    const size_t before = fm->FontCount();
    TRegFont& found = fm->FindOrAddFont(GetParam().typed, kDefaultCharSet);
    EXPECT_EQ(&found == entry, GetParam().sameEntry);
    EXPECT_EQ(fm->FontCount(), before + (GetParam().sameEntry ? 0 : 1));
    if (!GetParam().sameEntry) {
        EXPECT_EQ(found.Name, GetParam().typed);
        EXPECT_EQ(found.Installed, 0);
        EXPECT_NE(found.Handle, kNilHandle);
        EXPECT_EQ(fm->Font(found.Handle), &found);
    }
}

INSTANTIATE_TEST_SUITE_P(Suffixes, SuffixTest,
    ::testing::Values(TSuffixCase { "exact", u"Test Face", true }, TSuffixCase { "case", u"TEST face", true },
        TSuffixCase { "ce", u"Test Face CE", true }, TSuffixCase { "cyr_lower", u"Test Face cyr", true },
        TSuffixCase { "greek", u"Test Face Greek", true }, TSuffixCase { "tur", u"Test Face Tur", true },
        TSuffixCase { "baltic", u"Test Face Baltic", true },
        TSuffixCase { "other_word", u"Test Face Bold", false },
        TSuffixCase { "unregistered_base", u"Nobody Has CE", false },
        TSuffixCase { "two_words", u"Nobody Has", false },
        TSuffixCase { "trailing_space", u"Test Face ", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixedFontTest, SymbolCharacterSetIsRemembered)
{
    TRegFont& sym = fm->FindOrAddFont(u"Some Symbols", kSymbolCharSet);
    EXPECT_TRUE(sym.IsSymbol);
    EXPECT_TRUE(fm->IsSymbolFont(sym.Handle));
    EXPECT_FALSE(fm->IsInstalledFont(sym.Handle));
    EXPECT_TRUE(fm->IsInstalledFont(entry->Handle));
}

TEST_F(FixedFontTest, CheckFontNameAsksAboutUnknownNames)
{
    int32_t value = int32_t(entry->Handle);
    messages.script.push_back({ mrNo, false });
    EXPECT_FALSE(fm->CheckFontName(value, u"Imaginary Face"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "The \"Imaginary Face\" font is unavailable on this system. Use this font anyway?");
    EXPECT_EQ(messages.shown[0].optionalMessage, 7) << "the unavailable-font question has its own answer";
    EXPECT_EQ(value, int32_t(entry->Handle));

    messages.script.push_back({ mrYes, false });
    EXPECT_TRUE(fm->CheckFontName(value, u"Imaginary Face"));
    EXPECT_EQ(value, int32_t(fm->FindFont(u"Imaginary Face")->Handle));

    EXPECT_TRUE(fm->CheckFontName(value, u"test face")); // known: no question
    EXPECT_EQ(value, int32_t(entry->Handle));
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(FixedFontTest, BlankNamesAreAcceptedOnlyForMixedValues)
{
    int32_t mixed = kUnset32;
    EXPECT_TRUE(fm->CheckFontName(mixed, u""));
    EXPECT_EQ(mixed, kUnset32);
    EXPECT_TRUE(messages.shown.empty());
    int32_t value = int32_t(entry->Handle);
    bool focused = false;
    EXPECT_FALSE(fm->CheckFontName(value, u"", [&] { focused = true; }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "This value cannot be blank.");
    EXPECT_TRUE(focused);
}

TEST_F(FixedFontTest, FontNamesListFavouritesFirst)
{
    fm->RegisterFaces(u"Another", face);
    fm->FindOrAddFont(u"Not Installed", kDefaultCharSet);
    fm->SetFavouriteFonts({ u"Another", u"Unknown Favourite" });
    auto names = fm->GetFontNames(false);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0].first, u"Another");
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_NE(names[i].first, u"Another");
        EXPECT_TRUE(names[i].second->Installed);
    }
    EXPECT_EQ(fm->GetFontNames(true).size(), 1u);
}

struct TNote : TRegFontAttachment {
    explicit TNote(int& alive)
        : alive(alive)
    {
        ++alive;
    }
    ~TNote() override { --alive; }
    int& alive;
};

TEST_F(FixedFontTest, FontsChangedDropsCachesAndAttachments)
{
    int alive = 0;
    entry->Attached[0] = std::make_unique<TNote>(alive);
    fm->SelectSharedFont(record, 20, false, nullptr);
    fm->SelectKerningPairs(record, 20, nullptr);
    int told = 0;
    fm->AddFontsChangedListener([&] { ++told; });
    fm->FontsChanged();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(fm->SharedFontCount(), 0u);
    EXPECT_EQ(fm->CurrentFont(), nullptr);
    EXPECT_EQ(fm->CurrentKerningPairs(), nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(entry->Installed); // its faces are still given
    EXPECT_EQ(fm->Font(entry->Handle), entry); // handles stay valid
}

// ---- with the system's fonts (fonts-liberation2 and fonts-dejavu-core)

class SystemFontTest : public test::EngineTest { };

TEST_F(SystemFontTest, CommonFaceNamesResolveToMetricCompatibleFaces)
{
    TFontManager& fm = *FontManager();
    TRegFont* arial = fm.FindFont(u"arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->Name, u"Arial");
    EXPECT_TRUE(arial->Installed);
    EXPECT_EQ(ModelFontServices().DefaultFont(), arial->Handle);
    const auto& r = fm.ResolveFace(*arial, false, false);
    ASSERT_TRUE(r.face);
    EXPECT_EQ(arial->UsedFamily, "Liberation Sans");
    EXPECT_EQ(
        fm.ResolveFace(*fm.FindFont(u"Times New Roman"), false, false).face->Family(), "Liberation Serif");
    // Bold comes from the bold face, not from emboldening.
    const auto& bold = fm.ResolveFace(*arial, true, false);
    EXPECT_FALSE(bold.syntheticBold);
    EXPECT_NE(bold.face, r.face);
    EXPECT_TRUE(fm.FindFont(u"Liberation Sans")->Installed);
    EXPECT_TRUE(fm.FindFont(u"DejaVu Sans")->Installed);
}

// Whether the system draws a name it does not list with a look-alike face is asked when it matters,
// not when a document's font table names it: tables naming thousands of unused fonts load quickly.
TEST_F(SystemFontTest, LookAlikeFacesAreFoundWhenFirstNeeded)
{
    TFontManager& fm = *FontManager();
    TRegFont& courier = fm.FindOrAddFont(u"Courier New", kAnsiCharSet);
    TRegFont& unknown = fm.FindOrAddFont(u"Velmoria Imaginary Grotesque", kAnsiCharSet);
    EXPECT_TRUE(courier.LookAlikePending);
    EXPECT_TRUE(unknown.LookAlikePending);
    const auto listed = [&fm](const TRegFont& entry) {
        const auto names = fm.GetFontNames(false);
        return std::any_of(
            names.begin(), names.end(), [&](const auto& name) { return name.second == &entry; });
    };
    EXPECT_FALSE(listed(courier));

    EXPECT_TRUE(fm.IsInstalledFont(courier.Handle));
    EXPECT_EQ(courier.UsedFamily, "Liberation Mono");
    EXPECT_FALSE(fm.IsInstalledFont(unknown.Handle));
    EXPECT_FALSE(courier.LookAlikePending || unknown.LookAlikePending);
    EXPECT_TRUE(listed(courier));
    EXPECT_FALSE(listed(unknown));

    // Drawing a pending name settles it too; after a change of fonts it is asked again.
    TRegFont& helvetica = fm.FindOrAddFont(u"Helvetica", kAnsiCharSet);
    fm.ResolveFace(helvetica, false, false);
    EXPECT_FALSE(helvetica.LookAlikePending);
    EXPECT_TRUE(helvetica.Installed);
    fm.FontsChanged();
    EXPECT_TRUE(courier.LookAlikePending);
    EXPECT_TRUE(fm.IsInstalledFont(courier.Handle));
}

TEST_F(SystemFontTest, TextWithoutAFontFallsBackOnlyWhereTheDefaultFontLacksTheCharacter)
{
    TFontManager& fm = *FontManager();
    // The default format names no font: it is shown in the default font, so the default font is the
    // one asked, and Latin letters stay in it.
    for (char32_t c : { U'h', U'T', U' ', U'w' })
        EXPECT_EQ(fm.FindFontForChar(c, kNilHandle), kNilHandle) << uint32_t(c);
    const TFontHandle snowman = fm.FindFontForChar(U'\u2603', kNilHandle);
    ASSERT_NE(snowman, kNilHandle);
    EXPECT_NE(snowman, ModelFontServices().DefaultFont());
}

TEST_F(SystemFontTest, MetricsOfTheDefaultFontMatchItsDesign)
{
    TFontManager& fm = *FontManager();
    TCharFormat record;
    GetDefaultCharFormatWithFont(record);
    // 2288 units of cell at 1 pixel per 128 units: a cell of 17.875 pixels rounds to 18.
    const TSharedFont& f = fm.SelectSharedFont(record, 18, false, nullptr);
    EXPECT_NEAR(f.Handle.emPixels, 18.0 * 2048 / 2288, 1e-9);
    EXPECT_EQ(f.Metrics.Height, 18);
    EXPECT_EQ(f.Metrics.InternalLeading, 2);
    EXPECT_EQ(f.LineHeight, f.Metrics.Ascent + f.Descent);
    EXPECT_EQ(fm.GetCharWidth(U'W'), 15); // 1933 units of a 16.1-pixel em
    EXPECT_EQ(fm.GetCharWidth(U' '), 4); // 569 units
    TKerningPairs& kern = fm.SelectKerningPairs(record, 180, nullptr);
    EXPECT_LT(GetKernAmount(&kern, u'A', u'V'), 0);
}

TEST_F(SystemFontTest, CharactersTheFontLacksFindAnotherFont)
{
    TFontManager& fm = *FontManager();
    const TFontHandle arial = fm.DefaultFont();
    EXPECT_EQ(fm.FindFontForChar(U'A', arial), arial);
    // The snowman is in DejaVu Sans but not in the sans look-alike.
    const TFontHandle other = fm.FindFontForChar(0x2603, arial);
    ASSERT_NE(other, kNilHandle);
    EXPECT_NE(other, arial);
    EXPECT_TRUE(fm.Font(other)->Installed);
    EXPECT_EQ(fm.FindFontForChar(0x10FFFD, arial), kNilHandle);
}

TEST_F(SystemFontTest, PortableCopiesAddTheirOwnFonts)
{
    const auto folder = temp.Path() / "program";
    std::filesystem::create_directories(folder / "Fonts" / "more");
    std::filesystem::copy_file(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / "Fonts" / "more" / "Own.TTF");
    std::ofstream(folder / "Fonts" / "readme.txt") << "not a font";
    TFontManagerOptions options;
    options.portable = true;
    options.programFolder = folder;
    {
        TFontManager fm(options);
        ASSERT_EQ(fm.PrivateFontFiles.size(), 1u);
        EXPECT_EQ(fm.PrivateFontFiles[0].filename(), "Own.TTF");
    }
    TFontManagerOptions installed;
    installed.programFolder = folder;
    EXPECT_TRUE(TFontManager(installed).PrivateFontFiles.empty());
}

// The start-up read-ahead asks fontconfig beside the window, which may add the program's own fonts
// meanwhile: an answer worked out before they were added is never kept past them.
TEST_F(SystemFontTest, OwnFontsAddedWhileAnotherThreadAsksAreListedAndMatchedAtOnce)
{
    // DejaVu Sans under a family name no installed font has (the names of the Mac and the Windows records).
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const auto utf16 = [](std::string_view ascii) {
        std::string out;
        for (const char c : ascii)
            out += { '\0', c };
        return out;
    };
    for (const auto& [from, to] : { std::pair { std::string("DejaVu Sans"), std::string("Private One") },
             std::pair { utf16("DejaVu Sans"), utf16("Private One") } })
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at))
            bytes.replace(at, from.size(), to);
    const auto file = temp.Path() / "Own.ttf";
    std::ofstream(file, std::ios::binary) << bytes;
    const std::u16string family = u"Private One";
    const auto listed = [&family] {
        const std::vector<TEnumeratedFace> faces = EnumerateSystemFaces();
        return std::any_of(
            faces.begin(), faces.end(), [&](const TEnumeratedFace& f) { return f.family == family; });
    };
    ASSERT_FALSE(listed());

    // Stopped and joined however the test ends.
    const std::jthread asking([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            TFontManager::AskSystemAhead();
            EnumerateSystemFaces();
            MatchSystemFace(family, false, false);
            SystemFamilyForChar(U'A', family);
        }
    });
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(AddProcessFontFile(file));
        EXPECT_TRUE(listed()) << round;
        const auto match = MatchSystemFace(family, false, false);
        ASSERT_TRUE(match) << round;
        EXPECT_EQ(match->file, file) << round;
        EXPECT_EQ(SystemFamilyForChar(U'A', family), family) << round;
        ClearProcessFonts();
        EXPECT_FALSE(listed()) << round;
        EXPECT_NE(MatchSystemFace(family, false, false)->file, file) << round;
    }
}

TEST_F(SystemFontTest, AddFontUserKeepsEachDocumentOnce)
{
    TFontManager& fm = *FontManager();
    const TFontHandle missing = fm.FindOrAddFont(u"Missing Face For Test", kDefaultCharSet).Handle;
    fm.AddFontUser(missing, 7);
    fm.AddFontUser(missing, 7);
    fm.AddFontUser(missing, 9);
    EXPECT_EQ(fm.MissingFontUsers().at(missing), (std::vector<int32_t> { 7, 9 }));
}

TEST_F(SystemFontTest, DroppedFontUsersTakeTheFontsOnlyTheyUsedWithThem)
{
    TFontManager& fm = *FontManager();
    const TFontHandle shared = fm.FindOrAddFont(u"Missing Shared Face For Test", kDefaultCharSet).Handle;
    const TFontHandle own = fm.FindOrAddFont(u"Missing Own Face For Test", kDefaultCharSet).Handle;
    fm.AddFontUser(shared, 7);
    fm.AddFontUser(shared, 9);
    fm.AddFontUser(own, 9);
    fm.DropFontUsers([](int32_t doc) { return doc == 9; });
    EXPECT_EQ(fm.MissingFontUsers().at(shared), (std::vector<int32_t> { 7 }));
    EXPECT_FALSE(fm.MissingFontUsers().contains(own)) << "no document uses it any more";
}

} // namespace
} // namespace vel

namespace vel {
namespace {

TEST_F(SystemFontTest, MeasuringFollowsTheServiceBitmapWhenItIsMadeAgain)
{
    TFontManager& fm = *FontManager();
    TServiceBitmap& sb = *ServiceBitmap();
    sb.RecreateDib();
    TCharFormat record;
    GetDefaultCharFormatWithFont(record);
    fm.SelectSharedFont(record, 20, false, nullptr);
    fm.GetCharWidth(U'a');
    EXPECT_EQ(sb.Canvas().Font().face, fm.CurrentFont()->Handle.face);
    // The old canvas goes away; the next measurement selects the font into the new one.
    sb.RecreateDib();
    EXPECT_EQ(sb.Canvas().Font().face, nullptr);
    EXPECT_EQ(fm.GetCharWidth(U'b'), fm.CurrentFont()->Widths[U'b']);
    EXPECT_EQ(sb.Canvas().Font().face, fm.CurrentFont()->Handle.face);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// The whole road of a line of text: the layout's widths and kerning from the manager, the glyphs
// from the canvas, kept as a picture for a person to look at.
TEST_F(SystemFontTest, TextDrawnAtTheMeasuredAdvancesStaysInItsBox)
{
    TFontManager& fm = *FontManager();
    TBitmap bmp(420, 60);
    bmp.Fill(0xFFFFFF);
    TCairoCanvas canvas(bmp);
    canvas.SetBkMode(TBkMode::Transparent);
    TCharFormat record;
    GetDefaultCharFormatWithFont(record);
    const std::u16string text = u"AVAST! Typography, Wave & Tomorrow";
    int32_t y = 4;
    for (int bold = 0; bold < 2; ++bold) {
        record[csBold] = bold;
        const TSharedFont& f = fm.SelectSharedFont(record, 24, true, &canvas);
        const TKerningPairs& kern = fm.SelectKerningPairs(record, 24, &canvas);
        std::vector<int32_t> adv;
        int32_t total = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            int32_t w = fm.GetCharWidth(text[i]);
            if (i + 1 < text.size())
                w += GetKernAmount(&kern, text[i], text[i + 1]);
            adv.push_back(w);
            total += w;
        }
        EXPECT_LT(adv[0], fm.GetCharWidth(u'A')); // "AV" is kerned
        canvas.SetTextColor(0x000000);
        canvas.TextOut(10, y, text, adv);
        // Ink only inside the cell of the line, from x 10 to 10 + total.
        int inside = 0, outside = 0;
        for (int32_t py = y; py < y + f.Metrics.Height; ++py)
            for (int32_t px = 0; px < bmp.Width(); ++px) {
                const bool ink = (bmp.Pixel(px, py) & 0xFF) < 0x80;
                (px >= 8 && px < 10 + total + 2 ? inside : outside) += ink;
            }
        EXPECT_GT(inside, 200);
        EXPECT_EQ(outside, 0);
        y += 28;
    }
    ASSERT_TRUE(bmp.WritePng(temp / "text.png"));
    test::KeepForLooking(temp / "text.png", "text-sample.png");
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// fontconfig answers a bold or italic request for a family without such a face with the regular face,
// marked to be emboldened or sheared: the face is then not bold or italic itself, and the program
// draws the style synthetically.
TEST(SystemFaces, AStyleTheFamilyLacksIsNotReportedAsTheFacesOwn)
{
    const auto real = MatchSystemFace(u"Liberation Sans", true, true);
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->bold);
    EXPECT_TRUE(real->italic);
    const auto lacking = MatchSystemFace(u"OpenSymbol", true, true);
    ASSERT_TRUE(lacking);
    EXPECT_EQ(lacking->family, "OpenSymbol");
    EXPECT_FALSE(lacking->bold);
    EXPECT_FALSE(lacking->italic);
}

} // namespace
} // namespace vel
