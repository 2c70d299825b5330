// The Word binary reader: documents of the corpus read through the load method (Word 97-2003 and
// Word 6/95, upper- and lower-case stream names, encrypted files refused), and small documents made
// in memory that show where each property lands and how damaged structures are bounded.
#include "../ImportTestSupport.h"
#include "DocTestSupport.h"

#include "document/fonts/FontManager.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/DocLoadState.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vel {
namespace {

using test::TDocFixture;

// Only builds the path. A missing corpus file shows up later, in the load or in an assertion of
// the test.
std::filesystem::path Poi(const std::string& name)
{
    return test::CorpusDir() / "poi" / name;
}

// Binary mode keeps CR, LF and zero bytes as they are, which byte offsets into the file depend on.
// A file that cannot be opened gives an empty string, so the caller has to check what it got.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Puts no separator between paragraphs; only the marks that ParTexts itself shows, such as <2>,
// stand between them.
std::string JoinedText(const TDoc& doc)
{
    std::string text;
    for (const std::string& line : test::ParTexts(doc))
        text += line;
    return text;
}

// Fixture of nearly all tests here. Tests on corpus files use only the inherited message list;
// tests on made-up streams call Read, setting propertiesOnly beforehand and looking at damage
// afterwards.
class DocReader : public test::ImportTest {
protected:
    // Reads streams made in memory into a fresh document, as the load method would hand them over.
    std::unique_ptr<TDoc> Read(const TDocFixture& fixture, bool* ok = nullptr)
    {
        // Needs a name of its own, because the other overload takes the streams by non-const
        // reference.
        TDocStreams streams = test::MakeDocStreams(fixture);
        return Read(streams, ok);
    }
    std::unique_ptr<TDoc> Read(TDocStreams& streams, bool* ok = nullptr)
    {
        auto doc = std::make_unique<TDoc>(false);
        // Has to be set before the streams are read, since the reader finds out from the document
        // how much is wanted.
        doc->SetFlag(TModeFlag::PropertiesOnly, propertiesOnly);
        TDocOpeningOptions options;
        options.Format = dfDoc;
        TLoadFlags flags;
        TDocLoadState state(*doc, options, flags);
        doc->FormatCode = dfDoc;
        // The reader starts in the paragraph a new document already has. The pointer is borrowed:
        // the document goes on owning the paragraph.
        state.CurPar = doc->Pars.front().get();
        bool reported = false;
        const bool read = ReadWordBinaryStreams(state, streams, reported);
        if (ok)
            *ok = read;
        // The load state ends with this function, so its damage bits are copied out. Each Read
        // overwrites them; a test that reads twice sees those of the second read.
        damage = state.Damage;
        return doc;
    }
    uint8_t damage = 0;
    // Google Test makes a new fixture object for each test, so turning this on in one test does
    // not reach the next.
    bool propertiesOnly = false;
};

// --- documents of other programs, through the load method

TEST_F(DocReader, OpensWord97AndWord95DocumentsThroughTheLoadMethod)
{
    // An empty start means that the first paragraph is not compared, only that the document has
    // some text.
    struct TCase {
        const char* file;
        const char* start; // the text of the first paragraph
    };
    for (const TCase& c : { TCase { "simple.doc", "This is a simple file created with Word 97-SR2.<2>" },
             TCase { "Bug50955.doc", "" }, TCase { "Word6_sections.doc", "" },
             TCase { "word95err.doc", "" } }) {
        SCOPED_TRACE(c.file);
        auto loaded = test::LoadFile(test::PrivateCopy(Poi(c.file)));
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.doc->FormatCode, dfDoc);
        EXPECT_GE(loaded.doc->StoryCounts[stMain], 1);
        EXPECT_FALSE(JoinedText(*loaded.doc).empty());
        if (*c.start) {
            EXPECT_EQ(test::ParTexts(*loaded.doc).front(), c.start);
        }
        // The streamed part is evaluated only when the expectation fails, that is, when the list
        // has a first message to show.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    }
}

TEST_F(DocReader, ReadsTheDocumentsPropertiesAndDates)
{
    // Dates are day numbers in which 2000-01-01 is 36526, so the bounds used below, 35000 and
    // 40000, are October 1995 and July 2009. The time of the private copy on disk would lie above
    // them.
    auto loaded = test::LoadFile(test::PrivateCopy(Poi("simple.doc")));
    ASSERT_TRUE(loaded.ok);
    const TDocProperties& properties = loaded.doc->Properties;
    EXPECT_EQ(properties.Title, u"This is a simple file created with Word 97-SR2");
    EXPECT_EQ(properties.Author, u"Bob Otterberg");
    EXPECT_EQ(properties.LastSavedBy, u"Bob Otterberg");
    // Made with Word 97: a date of the late 1990s or later, from the file, not the file system's.
    EXPECT_GT(properties.CreationTime, 35000.0);
    EXPECT_LT(properties.CreationTime, 40000.0);
}

// A Word 6 letter: a centred heading in a larger size, block quotes indented and justified.
TEST_F(DocReader, Word6LetterKeepsItsParagraphAndCharacterFormats)
{
    auto loaded = test::LoadFile(test::PrivateCopy(Poi("57843.doc")));
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const TPar& heading = *doc.Pars.front();
    EXPECT_EQ(test::ParText(heading), "Harold Koplow<2>");
    // Alignment values in the model: 0 left, 1 centred, 2 right, 3 justified.
    EXPECT_EQ(heading.Format.Get(ppAlignment), 1);
    const TPar* quote = nullptr;
    // Runs on to the end without a break, so if several paragraphs begin this way the last one is
    // checked.
    for (const auto& par : doc.Pars)
        if (test::ParText(*par).starts_with("I was a Vice President"))
            quote = par.get();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->Format.Get(ppAlignment), 3);
    EXPECT_GT(quote->Format.Get(ppLeftIndent), 0);
    EXPECT_GT(heading.CharFormatAt(0)[csSize], quote->CharFormatAt(0)[csSize]);
}

TEST_F(DocReader, FindsStreamsWhateverTheLetterCaseOfTheirNames)
{
    auto lower = test::LoadFile(test::PrivateCopy(Poi("47950_lower.doc")));
    auto normal = test::LoadFile(test::PrivateCopy(Poi("47950_normal.doc")));
    ASSERT_TRUE(lower.ok);
    ASSERT_TRUE(normal.ok);
    EXPECT_EQ(test::ParTexts(*lower.doc), test::ParTexts(*normal.doc));
    // Comparing the two documents alone would also succeed if both came out empty; this makes sure
    // that real text was read.
    EXPECT_NE(JoinedText(*lower.doc).find("sample Word document"), std::string::npos)
        << JoinedText(*lower.doc);
}

TEST_F(DocReader, RefusesEncryptedDocumentsAndAddsNothing)
{
    for (const char* file : { "PasswordProtected.doc", "password_tika_binaryrc4.doc" }) {
        SCOPED_TRACE(file);
        // Both files are loaded in one test, so the message of the first must go before the second
        // is counted.
        messages.shown.clear();
        auto loaded = test::LoadFile(test::PrivateCopy(Poi(file)));
        EXPECT_FALSE(loaded.ok);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(
            messages.shown[0].text.find("doesn't support MS Word encrypted documents"), std::string::npos)
            << messages.shown[0].text;
        // A refused load still hands back a document: the single empty paragraph it began with,
        // and nothing from the file.
        EXPECT_EQ(loaded.doc->Pars.size(), 1u);
        EXPECT_EQ(loaded.doc->Pars.front()->CharCount, 0);
    }
}

TEST_F(DocReader, ReadsSectionsStylesAndFontsOfRealDocuments)
{
    auto sections = test::LoadFile(test::PrivateCopy(Poi("Word6_sections.doc")));
    ASSERT_TRUE(sections.ok);
    EXPECT_GE(sections.doc->Sections.size(), 3u);

    for (const auto& section : sections.doc->Sections) {
        // Measures are in twips, 1440 to the inch: 210 mm is 11906 and 297 mm is 16838 after
        // rounding.
        EXPECT_EQ(section->PageSetup.PageWidth, 11906); // A4, from the file
        EXPECT_EQ(section->PageSetup.PageHeight, 16838);
    }

    // Built-in styles take the program's names; a heading paragraph names its style.
    auto headings = test::LoadFile(
        test::PrivateCopy(test::CorpusDir() / "libreoffice" / "doc" / "0_level_headers.doc"));
    ASSERT_TRUE(headings.ok);
    const TStyleList& styles = *headings.doc->Styles;
    bool headingUsed = false;
    for (const auto& par : headings.doc->Pars) {
        // A paragraph holds its style as an index into the style list. Each index has to lead to a
        // style, whatever the file stored.
        const TStyle* style = styles.At(par->Format.Get(ppStyle));
        ASSERT_NE(style, nullptr);
        headingUsed |= style->Name == u"Heading 1";
    }
    EXPECT_TRUE(headingUsed);
}

// Every file a user may meet: what cannot be read is refused with a message, never a crash; a file
// damaged past its header is read as far as it goes.
TEST_F(DocReader, DamagedFilesGiveAMessageNeverACrash)
{
    const std::string bytes = ReadAll(Poi("simple.doc"));
    // The FIB: its identifier stands at the start of a sector.
    size_t fib = bytes.find("\xEC\xA5");
    // The same two bytes can also occur inside other data, so matches that are not on a multiple
    // of 512 are passed over. If none is left the search ends at npos, and the assertion below
    // stops the test before the offset is used.
    while (fib != std::string::npos && fib % 512 != 0)
        fib = bytes.find("\xEC\xA5", fib + 1);
    ASSERT_NE(fib, std::string::npos);
    // Each offset is the start of two neighbouring 32-bit numbers in the FIB. At 402, for example,
    // these are the position and the length of the DOP, as the properties-only test below fills
    // them in.
    for (size_t field : { 162u, 250u, 258u, 274u, 402u, 418u, 202u }) {
        // Two huge values, the second being -1 if taken as signed, and one that is small but still
        // wrong.
        for (uint32_t value : { 0x7FFFFFF0u, 0xFFFFFFFFu, 3u }) {
            SCOPED_TRACE(std::to_string(field) + " " + std::to_string(value));
            // Starts from the intact bytes each time, so one pair of numbers is damaged per round
            // and the trace names the culprit.
            std::string damaged = bytes;
            // Writes the value into both numbers, lowest byte first: 0x7FFFFFF0 becomes F0 FF FF
            // 7F.
            for (size_t half : { 0u, 4u })
                for (int i = 0; i < 4; ++i)
                    damaged[fib + field + half + size_t(i)] = char((value >> (8 * i)) & 0xFF);
            messages.shown.clear();
            auto loaded = test::LoadMemory(damaged, dfDoc, true);
            // Either outcome is accepted, since some damage can be read around. What fails the
            // test is a refusal without a message.
            if (!loaded.ok) {
                EXPECT_FALSE(messages.shown.empty());
            }
        }
    }
    // Cuts in the middle of the file, shortly after the first 512-byte sector, and inside that
    // sector.
    for (size_t cut : { bytes.size() / 2, size_t(600), size_t(10) }) {
        messages.shown.clear();
        auto loaded = test::LoadMemory(bytes.substr(0, cut), dfDoc, true);
        if (!loaded.ok) {
            EXPECT_FALSE(messages.shown.empty());
        }
    }
}

// --- documents made in memory

TEST_F(DocReader, MapsControlCharactersAndCodePageText)
{
    TDocFixture f;
    // The literal is split because a hex escape takes in all hex digits that follow: "\x0b" and
    // "c" written together would be one escape. The bytes 0xA0, 0x93 and 0x94 are code page text:
    // a no-break space and two curly quotes.
    f.text = "a\tb\x0b"
             "c\x1e"
             "d\x1f"
             "e\xA0\x93q\x94\r";
    auto doc = Read(f);
    EXPECT_EQ(test::ParTexts(*doc).front(), "a<9>b<7>c<12>d<15>e<11>\u201Cq\u201D<2>");
}

TEST_F(DocReader, SymbolRunsShowTheCharacterTheyName)
{
    TDocFixture f;
    f.text = "a(b\r";
    // Property 0x6A09, low byte first, then a two-byte font index and a two-byte character. The
    // run covers the whole paragraph, so each of its three characters is replaced while the
    // paragraph mark stays.
    f.chpx = { 0x09, 0x6A, 0, 0, 0x2D, 0xF0 }; // font 0, character U+F02D
    auto doc = Read(f);
    EXPECT_EQ(test::ParTexts(*doc).front(), "\uF02D\uF02D\uF02D<2>");
}

TEST_F(DocReader, KeepsFieldResultsAndLeavesInstructionsOut)
{
    TDocFixture f;
    // 0x13 opens a field, 0x14 ends its instruction and 0x15 closes it. The second field has
    // another one inside its instruction, which has no result; its 0x15 must close only the inner
    // field, or "9" would not be taken as the outer result. The literals are split so that "7" and
    // "9" do not join the escapes before them.
    f.text = "Page \x13 PAGE \x14"
             "7\x15 of \x13 NUMPAGES \x13 X \x15\x14"
             "9\x15.\r";
    auto doc = Read(f);
    EXPECT_EQ(test::ParTexts(*doc).front(), "Page 7 of 9.<2>");
}

TEST_F(DocReader, ReadsOnlyThePropertiesWhenAskedTo)
{
    TDocFixture f;
    f.sepx = { 0x09, 0x30, 2 };
    TDocStreams streams = test::MakeDocStreams(f);
    // A DOP with a zoom of 5 % (shown at 100 %) and its creation date.
    const uint32_t dopAt = uint32_t(streams.Table.size());
    std::vector<uint8_t> dop(84, 0);
    // Packed from the lowest bit up: minute in 6 bits, hour in 5, day in 5, month in 4, then the
    // years since 1900.
    const uint32_t created = 1u | 12u << 6 | 1u << 11 | 1u << 16 | 100u << 20; // 2000-01-01 12:01
    for (int i = 0; i < 4; ++i)
        dop[20 + size_t(i)] = uint8_t(created >> (8 * i));
    // The zoom begins at bit 3 of this byte, hence the shift.
    dop[82] = uint8_t(5 << 3);

    streams.Table.insert(streams.Table.end(), dop.begin(), dop.end());
    // Points the FIB at the new DOP: position at 402, length (84) at 406, both lowest byte first.
    for (int i = 0; i < 4; ++i) {
        streams.Main[402 + size_t(i)] = uint8_t(dopAt >> (8 * i));
        streams.Main[406 + size_t(i)] = uint8_t(dop.size() >> (8 * i));
    }
    propertiesOnly = true;
    bool ok = false;
    auto doc = Read(streams, &ok);
    EXPECT_TRUE(ok);
    // The fixture has text, so an empty first paragraph shows that reading stopped at the
    // properties.
    EXPECT_EQ(doc->Pars.front()->CharCount, 0);
    EXPECT_EQ(doc->Zoom, 100);
    EXPECT_NEAR(doc->Properties.CreationTime, 36526.0 + (12 * 60 + 1) / 1440.0, 1e-9);
}

TEST_F(DocReader, RefusesAnEncryptedFibWithItsMessage)
{
    TDocFixture f;
    // Bit 8 of the flags marks the document as encrypted.
    f.fibFlags = 1u << 8;
    bool ok = true;
    auto doc = Read(f, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("encrypted"), std::string::npos);
    EXPECT_EQ(doc->Pars.front()->CharCount, 0);
}

// One row per character property. The bytes are a two-byte code, low byte first, followed by its
// operand; several may follow one another and are applied in order.
struct TCharCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<uint8_t> chpx;
    int slot;
    int32_t expected;
};

class DocCharSprms : public DocReader, public ::testing::WithParamInterface<TCharCase> { };

TEST_P(DocCharSprms, LandInTheCharacterFormat)
{
    TDocFixture f;
    f.chpx = GetParam().chpx;
    auto doc = Read(f);
    EXPECT_EQ(doc->Pars.front()->CharFormatAt(0)[GetParam().slot], GetParam().expected);
}

// Operand 129 inverts bold: once gives 1 over a plain style, twice gives 0 again. Colours keep red
// in the lowest byte, so 12 34 56 becomes 0x563412. Sizes are half-points: 28 is 14 pt, while 3000
// and 1 are out of range and give 20, that is 10 pt. A raise of 7 half-points becomes 3 whole
// points, and a scale of 601 falls back to 100.
INSTANTIATE_TEST_SUITE_P(Table, DocCharSprms,
    ::testing::Values(TCharCase { "Bold", { 0x35, 0x08, 1 }, csBold, 1 },
        TCharCase { "BoldToggledTwiceShowsTheStyle", { 0x35, 0x08, 129, 0x35, 0x08, 129 }, csBold, 0 },
        TCharCase { "BoldOppositeOfStyle", { 0x35, 0x08, 129 }, csBold, 1 },
        TCharCase { "UnknownUnderlineIsSingle", { 0x3E, 0x2A, 5 }, csUnderline, 1 },
        TCharCase { "DottedUnderlineKept", { 0x3E, 0x2A, 4 }, csUnderline, 4 },
        TCharCase { "ColourIndexZeroIsAutomatic", { 0x42, 0x2A, 0 }, csColor, kAutoColor },
        TCharCase { "ColourIndexRed", { 0x42, 0x2A, 6 }, csColor, 0x0000FF },
        TCharCase { "ColourValue", { 0x70, 0x68, 0x12, 0x34, 0x56, 0x00 }, csColor, 0x563412 },
        TCharCase { "SizeOutOfRangeKeepsTen", { 0x43, 0x4A, 0xB8, 0x0B }, csSize, 20 },
        TCharCase { "SizeOneKeepsTen", { 0x43, 0x4A, 1, 0 }, csSize, 20 },
        TCharCase { "Size14", { 0x43, 0x4A, 28, 0 }, csSize, 28 },
        TCharCase { "Superscript", { 0x48, 0x2A, 1 }, csVertPos, 1 },
        TCharCase { "RaisedHalfPoints", { 0x45, 0x48, 7, 0 }, csVertOffset, 3 },
        TCharCase { "ScaleOutOfRange", { 0x52, 0x48, 0x59, 0x02 }, csScale, 100 },
        TCharCase { "Highlight", { 0x0C, 0x2A, 7 }, csHighlight, 0x00FFFF },
        TCharCase { "FontPastTheTableIsTheDefault", { 0x4F, 0x4A, 9, 0 }, csFont, 0 }),
    [](const auto& info) { return info.param.name; });

// The same layout as the character cases, with a paragraph property in place of the slot.
struct TParCase {
    const char* name;
    std::vector<uint8_t> papx;
    int prop;
    int32_t expected;
};

class DocParSprms : public DocReader, public ::testing::WithParamInterface<TParCase> { };

TEST_P(DocParSprms, LandInTheParagraphFormat)
{
    TDocFixture f;
    f.papx = GetParam().papx;
    auto doc = Read(f);
    EXPECT_EQ(doc->Pars.front()->Format.Get(GetParam().prop), GetParam().expected);
}

// Frame positions are signed: 0xFFF8 is -8 (right), 0xFFFC is -4 (middle), and 0x0140 is a
// measured 320. Line spacing 0xFF10 is -240, the minus meaning exact. Turning automatic space off
// gives 0, not the 20 stored before it. The shading operand has 10 bytes: four of foreground, four
// of background (11 22 33 00, giving 0x332211) and two of pattern.
INSTANTIATE_TEST_SUITE_P(Table, DocParSprms,
    ::testing::Values(TParCase { "Centred", { 0x03, 0x24, 1 }, ppAlignment, 1 },
        TParCase { "DistributedIsLeft", { 0x03, 0x24, 5 }, ppAlignment, 0 },
        // A frame at the right margin or in the middle aligns its paragraph there (a footer's page
        // number); a frame at a measured place, or one whose paragraph has an alignment, leaves it.
        TParCase { "FramedAtTheRight", { 0x18, 0x84, 0xF8, 0xFF }, ppAlignment, 2 },
        TParCase { "FramedInTheMiddle", { 0x18, 0x84, 0xFC, 0xFF }, ppAlignment, 1 },
        TParCase { "FramedAtAPlace", { 0x18, 0x84, 0x40, 0x01 }, ppAlignment, 0 },
        TParCase { "FramedAtTheRightButCentred", { 0x03, 0x24, 1, 0x18, 0x84, 0xF8, 0xFF }, ppAlignment, 1 },
        TParCase { "FirstLineOnlyGivesLeftZero", { 0x11, 0x84, 0x68, 0x01 }, ppLeftIndent, 0 },
        TParCase { "FirstLine", { 0x11, 0x84, 0x68, 0x01 }, ppFirstIndent, 360 },
        TParCase { "AutoSpaceBefore", { 0x5B, 0x24, 1 }, ppSpaceBefore, kAutoSpace },
        TParCase {
            "AutoSpaceTurnedOff", { 0x13, 0xA4, 0x14, 0, 0x5B, 0x24, 1, 0x5B, 0x24, 0 }, ppSpaceBefore, 0 },
        TParCase { "ExactLineSpacing", { 0x12, 0x64, 0x10, 0xFF, 0, 0 }, ppLineSpacing, -240 },
        TParCase { "KeepWithNext", { 0x06, 0x24, 1 }, ppKeepWithNext, 1 },
        TParCase { "ShadingBackground", { 0x4D, 0xC6, 10, 0, 0, 0, 0xFF, 0x11, 0x22, 0x33, 0x00, 0, 0 },
            ppShading, 0x332211 }),
    [](const auto& info) { return info.param.name; });

TEST_F(DocReader, TabChangesKeepTheirStopsInOrder)
{
    TDocFixture f;
    // Add stops at 2880 (right) and 720 (left, dotted), one with alignment 6 (none), then delete
    // 720 again in a second change.
    f.papx = { 0x0D, 0xC6, 11, 0, 3, 0x40, 0x0B, 0xD0, 0x02, 0x10, 0x0E, 2, 0x08, 6, 0x0D, 0xC6, 4, 1, 0xD0,
        0x02, 0 };
    auto doc = Read(f);
    // The paragraph holds only a key to its tab table; the stops themselves are kept by the tab
    // manager.
    const TTabTable* tabs = TabManager().Table(doc->Pars.front()->Format.Get(ppTabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Count(), 1);
    EXPECT_EQ(TabStopPosition(tabs->Stops[0]), 2880);
    EXPECT_EQ(TabStopAlignment(tabs->Stops[0]), taRight);
}

TEST_F(DocReader, FollowsPropertiesInTheDataStreamOnce)
{
    TDocFixture f;
    f.papx = { 0x45, 0x66, 0, 0, 0, 0 };
    // At offset 0 of the data stream: a reference to itself, then centring.
    f.data = { 9, 0, 0x45, 0x66, 0, 0, 0, 0, 0x03, 0x24, 1 };
    auto doc = Read(f);
    EXPECT_EQ(doc->Pars.front()->Format.Get(ppAlignment), 1);
    // Offset 0xFFF0 is far past the 11 bytes of data. The properties are dropped and the damage is
    // noted, but the text is still read.
    f.papx = { 0x45, 0x66, 0xF0, 0xFF, 0, 0 };
    auto outside = Read(f);
    EXPECT_TRUE(damage & ldPartsLeftOut);
    EXPECT_EQ(test::ParTexts(*outside).front(), "Hello<2>");
}

TEST_F(DocReader, AppliesPieceModifiers)
{
    TDocFixture f;
    // With the lowest bit clear the modifier holds a single property: its number in the next seven
    // bits and its value in the high byte, here 0x01AA.
    f.prm = uint16_t((0x55 << 1) | (1 << 8)); // bold on
    EXPECT_EQ(Read(f)->Pars.front()->CharFormatAt(0)[csBold], 1);
    // With the lowest bit set, the remaining bits are an index into the Prc list: 1 >> 1 is 0.
    f.prm = 1; // the first Prc: italic
    f.prc = { 0x36, 0x08, 1 };
    EXPECT_EQ(Read(f)->Pars.front()->CharFormatAt(0)[csItalic], 1);
}

// One row holds three expectations, so each case also shows that the values it does not touch keep
// their defaults: one column, width 0, no line numbering.
struct TSectionCase {
    const char* name;
    std::vector<uint8_t> sepx;
    int32_t columns;
    int32_t firstWidth;
    int32_t countBy;
};

class DocSections : public DocReader, public ::testing::WithParamInterface<TSectionCase> { };

TEST_P(DocSections, ClampTheirValues)
{
    TDocFixture f;
    f.sepx = GetParam().sepx;
    auto doc = Read(f);
    const TSection& section = *doc->Sections.back();
    EXPECT_EQ(section.SectionFormat.ColumnCount, GetParam().columns);
    EXPECT_EQ(section.SectionFormat.Columns[0].Width, GetParam().firstWidth);
    EXPECT_EQ(section.PageSetup.LineNumberCountBy, GetParam().countBy);
}

// The file stores the number of columns less one: 0 means 1, and 69 means 70, which is cut to 64.
// A column width names its column from 0, so index 64 is already past the end, while index 0 with
// 0x0640 gives the first column 1600. Counting by 200 lines is too much and turns numbering off.
INSTANTIATE_TEST_SUITE_P(Table, DocSections,
    ::testing::Values(TSectionCase { "NoColumnsIsOne", { 0x0B, 0x50, 0, 0 }, 1, 0, 0 },
        TSectionCase { "SeventyColumnsIsSixtyFour", { 0x0B, 0x50, 69, 0 }, 64, 0, 0 },
        TSectionCase { "ColumnWidth", { 0x0B, 0x50, 1, 0, 0x03, 0xF2, 0, 0x40, 0x06 }, 2, 1600, 0 },
        TSectionCase { "ColumnIndexPastSixtyFourIgnored", { 0x03, 0xF2, 64, 0x40, 0x06 }, 1, 0, 0 },
        TSectionCase { "LineNumbering", { 0x15, 0x50, 5, 0 }, 1, 0, 5 },
        TSectionCase { "LineNumberingTooSparseIsOff", { 0x15, 0x50, 200, 0 }, 1, 0, 0 }),
    [](const auto& info) { return info.param.name; });

TEST_F(DocReader, ASectionWithoutPropertiesHasTheDefaultPage)
{
    TDocFixture f;
    f.sepx = { 0x09, 0x30, 2 };
    auto doc = Read(f);
    const TPageParams& page = doc->Sections.back()->PageSetup;
    // In twips this is 8.5 by 11 inches, with a left margin of 1.25 inches and a top margin of 1
    // inch.
    EXPECT_EQ(page.PageWidth, 12240);
    EXPECT_EQ(page.PageHeight, 15840);
    EXPECT_EQ(page.LeftMargin, 1800);
    EXPECT_EQ(page.TopMargin, 1440);
}

TEST_F(DocReader, Word6AlignmentsStayInTheModelsRange)
{
    // A stored 4 has no counterpart in the model and becomes left.
    for (const auto& [stored, expected] : { std::pair { 2, 2 }, std::pair { 3, 3 }, std::pair { 4, 0 } }) {
        test::TWord6Fixture f;
        // Word 6 properties have a one-byte code, here 5, where the later format has two bytes.
        f.papx = { 5, uint8_t(stored) };
        TDocStreams streams = test::MakeWord6Streams(f);
        EXPECT_EQ(Read(streams)->Pars.front()->Format.Get(ppAlignment), expected) << stored;
    }
}

TEST_F(DocReader, Word6FramesAtTheRightAlignTheirParagraphThere)
{
    test::TWord6Fixture f;
    // Code 26 with the signed position -8, the same value that means the right margin in the Word
    // 97 cases above.
    f.papx = { 26, 0xF8, 0xFF };
    TDocStreams streams = test::MakeWord6Streams(f);
    EXPECT_EQ(Read(streams)->Pars.front()->Format.Get(ppAlignment), 2);
}

TEST_F(DocReader, Word6RunsReadTheirOneByteSprmsAndEightBitFontNames)
{
    test::TWord6Fixture f;
    f.fonts = { "Times New Roman", "Caf\x80 \x93Sans\x94" };
    // Read as 85 with 1, then 93 with the two-byte font index 1, then 99 with the two-byte size
    // 28. A wrong operand length for one would shift all that follow.
    f.chpx = { 85, 1, 93, 1, 0, 99, 28, 0 }; // bold, the second font, 14 pt
    TDocStreams streams = test::MakeWord6Streams(f);
    auto doc = Read(streams);
    const TCharFormat format = doc->Pars.front()->CharFormatAt(0);
    EXPECT_EQ(format[csBold], 1);
    EXPECT_EQ(format[csSize], 28);
    // The number in the format belongs to the program's font manager, not to the file's font
    // table, so the font is checked by its name.
    const TRegFont* font = FontManager()->Font(format.Font());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name, u"Caf\u20AC \u201CSans\u201D");
    EXPECT_EQ(test::ParTexts(*doc).front(), "Hello<2>");
}

TEST(DocDates, DttmBecomesADateOrNothing)
{
    struct TCase {
        uint32_t dttm;
        double expected;
    };
    // The inverse of what DttmToDateTime takes apart. It checks nothing, so impossible dates can
    // be packed as well.
    auto pack = [](uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute) {
        return minute | hour << 6 | day << 11 | month << 16 | (year - 1900) << 20;
    };
    // Day 61 for 1 March 1900 fixes the start of the count, and noon adds 0.5. Dates that do not
    // exist give 0, as an empty field does: 29 February 2023, months 0 and 13, and 31 April.
    for (const TCase& c :
        { TCase { 0, 0 }, TCase { pack(2000, 1, 1, 0, 0), 36526 }, TCase { pack(2000, 1, 1, 12, 0), 36526.5 },
            TCase { pack(1900, 3, 1, 0, 0), 61 }, TCase { pack(2024, 2, 29, 0, 0), 45351 },
            TCase { pack(2023, 2, 29, 0, 0), 0 }, TCase { pack(2000, 13, 1, 0, 0), 0 },
            TCase { pack(2000, 0, 1, 0, 0), 0 }, TCase { pack(2000, 4, 31, 0, 0), 0 } })
        EXPECT_DOUBLE_EQ(DttmToDateTime(c.dttm), c.expected) << std::hex << c.dttm;
}

} // namespace
} // namespace vel
