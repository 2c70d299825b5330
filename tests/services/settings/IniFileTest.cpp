/*
 * Checks the INI settings store from both sides: text is parsed and read back through typed
 * getters, and values go through typed writers and are compared byte for byte with the resulting
 * file text. Keys are read from and written to the section opened last, so each test calls
 * OpenSection before it touches a key. Most cases stay in memory, using Parse for reading and
 * FileBytes for writing. The last two go to disk, where a store writes when it is committed, or on
 * destruction if it never was.
 */
#include "services/settings/IniFile.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

std::unique_ptr<TIniFile> Parse(std::string_view text)
{
    return TIniFile::FromBytes(text);
}

TEST(IniFileRead, KeysAndValuesKeepEveryCharacter)
{
    // The first = splits a line, so Key holds "a=b". Blanks are kept on both sides: " Spaced = 5"
    // gives the key " Spaced " and the value " 5". The header "[View] " loses its first and last
    // characters, which leaves the name "View]", so Z is found only there. "ab=" is long enough to
    // count as a present empty value, while "x=" is not.
    auto ini = Parse(
        "[General]\r\nKey=a=b\r\n Spaced = 5\r\nTrail=5 \r\nHex=$1F\r\nab=\r\nx=\r\n[View] \r\nZ=1\r\n");
    ini->OpenSection("General");
    EXPECT_EQ(ini->ReadStr("Key"), "a=b");
    EXPECT_EQ(ini->ReadStr(" Spaced "), " 5");
    EXPECT_EQ(ini->ReadStr("Spaced"), "") << "blanks belong to the key";
    EXPECT_EQ(ini->ReadInt(" Spaced ", 0, 100, 7), 5) << "leading blanks of a number are skipped";
    EXPECT_EQ(ini->ReadInt("Trail", 0, 100, 7), 7) << "a trailing blank makes the number unparsable";
    EXPECT_EQ(ini->ReadIntDef("Hex", 0), 31);
    EXPECT_EQ(ini->ReadInt("ab", 0, 100, 7), 7);
    EXPECT_EQ(ini->ReadWideStrDef("ab", u"def"), u"") << "a present empty value is not the default";
    EXPECT_EQ(ini->ReadWideStrDef("x", u"def"), u"def") << "a two-character line is ignored";
    ini->OpenSection("View");
    EXPECT_EQ(ini->ReadIntDef("Z", 0), 0) << "the header's last character is dropped, whatever it is";
    ini->OpenSection("View]");
    EXPECT_EQ(ini->ReadIntDef("Z", 0), 1);
}

TEST(IniFileRead, SectionsMergeNamesAreCaseSensitiveAndFirstKeyWins)
{
    // Edit appears twice and its keys end up in one section, so C from the second block is found
    // beside A from the first. The line top=1 stands before any header, and SectionNames reports
    // no nameless section for it.
    auto ini
        = Parse("top=1\n[Edit]\nA=1\nA=2\n[View]\nB=2\n[Edit]\nC=3\n[edit]\nD=4\nremark without equals\n");
    ini->OpenSection("Edit");
    EXPECT_EQ(ini->ReadIntDef("A", 0), 1);
    EXPECT_EQ(ini->ReadIntDef("C", 0), 3);
    EXPECT_EQ(ini->ReadIntDef("D", 0), 0);
    EXPECT_EQ(ini->ReadIntDef("a", 0), 0);
    EXPECT_EQ(ini->KeyNames("edit"), std::vector<std::string> { "D" }) << "a line without = is dropped";
    ini->OpenSection("Nowhere");
    EXPECT_EQ(ini->ReadIntDef("A", 9), 9);
    EXPECT_EQ(ini->SectionNames(), (std::vector<std::string> { "Edit", "View", "edit" }));
}

TEST(IniFileRead, LineEndsOfEveryKindAndNulEndsText)
{
    // The length is given because building the string from the bare literal would stop at the
    // embedded NUL. E=5 would then never reach the parser, and the last check would pass without
    // testing anything.
    auto ini = Parse(std::string("[S]\rA=1\n\rB=2\r\nC=3\nD=4\0E=5\n", 27));
    ini->OpenSection("S");
    EXPECT_EQ(ini->ReadIntDef("A", 0), 1);
    EXPECT_EQ(ini->ReadIntDef("B", 0), 2);
    EXPECT_EQ(ini->ReadIntDef("C", 0), 3);
    EXPECT_EQ(ini->ReadIntDef("D", 0), 4);
    EXPECT_EQ(ini->ReadIntDef("E", 0), 0);
}

TEST(IniFileRead, EncodingByteOrderMarkUtf8AndWindows1252)
{
    auto bom = Parse("\xEF\xBB\xBF[S]\nName=Caf\xC3\xA9\n");
    bom->OpenSection("S");
    EXPECT_EQ(bom->ReadWideStr("Name"), u"Caf\u00e9");
    auto utf8 = Parse("[S]\nName=Caf\xC3\xA9\n");
    utf8->OpenSection("S");
    EXPECT_EQ(utf8->ReadWideStr("Name"), u"Caf\u00e9");
    // The byte E9 followed by a blank is not valid UTF-8, so the text is read as Windows-1252,
    // where E9 is é and 80 is the euro sign.
    auto ansi = Parse("[S]\nName=Caf\xE9 \x80\n");
    ansi->OpenSection("S");
    EXPECT_EQ(ansi->ReadWideStr("Name"), u"Caf\u00e9 \u20ac");
}

// One row for ReadInt: the text stored under K, the allowed range, the default and the result. The
// name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct TIntCase {
    const char* name;
    const char* value;
    int32_t min, max, def, expected;
};

class IniFileReadInt : public ::testing::TestWithParam<TIntCase> { };

TEST_P(IniFileReadInt, ParsesClampsAndKeepsTheDefault)
{
    const TIntCase& c = GetParam();
    auto ini = Parse(std::string("[S]\nK=") + c.value + "\n");
    ini->OpenSection("S");
    EXPECT_EQ(ini->ReadInt("K", c.min, c.max, c.def), c.expected);
}

// A parsed number is clamped to the range, but text that does not parse gives the default. In
// OutOfRangeDefaultKept the value -1 equals the default and comes back as -1, although 0 is the
// minimum; in ClampedLow -9 differs from the default 2 and becomes 0. Hex fills all 32 bits, so
// $FFFFFFFF is -1, whereas decimal 2147483648 is one too large and yields the default.
INSTANTIATE_TEST_SUITE_P(Cases, IniFileReadInt,
    ::testing::Values(TIntCase { "Plain", "42", 0, 100, 7, 42 },
        TIntCase { "Negative", "-5", -10, 10, 0, -5 }, TIntCase { "Plus", "+5", 0, 10, 0, 5 },
        TIntCase { "ClampedHigh", "9", 0, 4, -1, 4 }, TIntCase { "ClampedLow", "-9", 0, 4, 2, 0 },
        TIntCase { "OutOfRangeDefaultKept", "-1", 0, 4, -1, -1 },
        TIntCase { "HexUpper", "$FF", 0, 1000, 0, 255 },
        TIntCase { "HexAllBits", "$FFFFFFFF", INT32_MIN, INT32_MAX, 0, -1 },
        TIntCase { "HexTooLong", "$123456789", INT32_MIN, INT32_MAX, 3, 3 },
        TIntCase { "Overflow", "2147483648", INT32_MIN, INT32_MAX, 3, 3 },
        TIntCase { "MinimumInt", "-2147483648", INT32_MIN, INT32_MAX, 3, INT32_MIN },
        TIntCase { "Letters", "12a", 0, 100, 3, 3 }, TIntCase { "SignOnly", "-", 0, 100, 3, 3 },
        TIntCase { "BoolTwo", "2", 0, 1, 0, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileRead, BoolsAreClampedIntegers)
{
    // Two clamps to 1 and Minus to 0, so Minus is false even though its default is true. Junk is
    // no number and leaves the default.
    auto ini = Parse("[S]\nTwo=2\nMinus=-1\nJunk=yes\n");
    ini->OpenSection("S");
    EXPECT_TRUE(ini->ReadBool("Two", false));
    EXPECT_FALSE(ini->ReadBool("Minus", true));
    EXPECT_TRUE(ini->ReadBool("Junk", true));
}

TEST(IniFileTyped, PackedBytesTakeTheDefaultByteWhenOutOfRange)
{
    auto ini = Parse("[S]\nK=1684276485\n"); // bytes 5, 5, 100, 100 (lowest first)
    ini->OpenSection("S");
    uint8_t b[4];
    // Each byte is checked against the matching byte of the limits, lowest first, and is replaced
    // rather than clamped. The maximum 0x5F5F0303 allows 3, 3, 95 and 95, so 5, 5, 100 and 100 all
    // fail and the bytes of 0x4B4B0201 are used.
    ini->ReadPackedBytes("K", &b[0], &b[1], &b[2], &b[3], 0, 0x5F5F0303, 0x4B4B0201);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 0x4B);
    EXPECT_EQ(b[3], 0x4B);
    uint8_t two[2] = { 9, 9 };
    // A null pointer skips that byte. With the key absent, 0x0302 supplies 2 and then 3,
    // overwriting the nines.
    ini->ReadPackedBytes("Absent", &two[0], &two[1], nullptr, &b[3], 0, 0xFFFF, 0x0302);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(two[1], 3);
}

TEST(IniFileTyped, HexBlocks)
{
    // Two digits make one byte, in either case. The lone last digit of Odd is dropped.
    auto ini = Parse("[S]\nFull=0aFf10\nOdd=0a1\nShort=01020\nStop=01zz03\n");
    ini->OpenSection("S");
    EXPECT_EQ(ini->ReadHexBinary("Full"), (std::vector<uint8_t> { 0x0A, 0xFF, 0x10 }));
    EXPECT_EQ(ini->ReadHexBinary("Odd"), (std::vector<uint8_t> { 0x0A }));
    EXPECT_TRUE(ini->ReadHexBinary("Absent").empty());
    const std::vector<uint8_t> stop = ini->ReadHexBinary("Stop");
    ASSERT_EQ(stop.size(), 3u);
    EXPECT_EQ(stop[0], 1);
    EXPECT_EQ(stop[1], 0) << "decoding stops at a bad pair; the rest is zero";

    const uint8_t def[3] = { 7, 8, 9 };
    uint8_t dest[3] = {};
    // Short holds two whole bytes for a target of three. The default then replaces the entire
    // block; the two are not mixed.
    ini->ReadHexBinaryInto("Short", dest, def);
    EXPECT_EQ(std::vector<uint8_t>(dest, dest + 3), (std::vector<uint8_t> { 7, 8, 9 }));
    ini->ReadHexBinaryInto("Full", dest, def);
    EXPECT_EQ(std::vector<uint8_t>(dest, dest + 3), (std::vector<uint8_t> { 0x0A, 0xFF, 0x10 }));
}

TEST(IniFileTyped, NullStoreReadsDefaultsAndWritesNothing)
{
    TSettingsStorage null;
    null.OpenSection("General");
    null.WriteInt("K", 5);
    EXPECT_EQ(null.ReadInt("K", 0, 10, 3), 3);
    EXPECT_EQ(null.ReadWideStrDef("K", u"d"), u"d");
    EXPECT_EQ(null.ReadStr("K"), "");
    // Left uninitialised on purpose: the call must fill them from the default even though there is
    // no store behind it.
    uint8_t b0, b1;
    null.ReadPackedBytes("K", &b0, &b1, nullptr, nullptr, 0, 0xFFFF, 0x0201);
    EXPECT_EQ(b0, 1);
    EXPECT_EQ(b1, 2);
}

TEST(IniFileWrite, SectionsWithoutKeysVanishAndValuesAreNeverCut)
{
    TIniFile ini({}, true);
    ini.OpenSection("Empty");
    ini.OpenSection("First");
    ini.WriteString("Brackets", "[x]");
    ini.WriteString("Open", "[");
    ini.OpenSection("Second");
    ini.WriteInt("Neg", -12);
    ini.WriteBool("On", true);
    ini.OpenSection("Last");
    // Neither Empty nor Last leaves a header, since no key was written to them. A blank line
    // separates sections, and no line end follows the last value.
    EXPECT_EQ(ini.FileBytes(), "[First]\r\nBrackets=[x]\r\nOpen=[\r\n\r\n[Second]\r\nNeg=-12\r\nOn=1");
}

TEST(IniFileWrite, ByteOrderMarkOnlyWhenNeeded)
{
    TIniFile ascii({}, true);
    ascii.OpenSection("S");
    ascii.WriteString("A", "plain");
    EXPECT_EQ(ascii.FileBytes(), "[S]\r\nA=plain");
    TIniFile accented({}, true);
    accented.OpenSection("S");
    accented.WriteWideStr("A", u"\u00e9");
    EXPECT_EQ(accented.FileBytes(), "\xEF\xBB\xBF[S]\r\nA=\xC3\xA9");
}

TEST(IniFileWrite, PrefixesNestAndTypedWritersFollowTheirRules)
{
    TIniFile ini({}, true);
    ini.PushSectionPrefix("Sounds\\");
    ini.PushSectionPrefix("Scheme\\");
    ini.OpenSection("Events");
    ini.PopSectionPrefix();
    ini.WriteIntIfNotDefault("Same", 5, 5);
    ini.WriteIntIfNotDefault("Diff", 6, 5);
    ini.WriteIntIfNonZero("Zero", 0);
    ini.WriteStrIfNotEmpty("Empty", "");
    ini.WriteWideStrIfNotDefault("Def", u"x", u"x");
    // The first pointer gives the lowest byte. Bytes 1 and 2 pack to 0x0201, which equals the
    // default, so Packed is left out; swapped, they give 0x0102, written as 258.
    const uint8_t a = 1, b = 2;
    ini.WritePackedBytes("Packed", &a, &b, nullptr, nullptr, 0x0201);
    ini.WritePackedBytes("Packed2", &b, &a, nullptr, nullptr, 0x0201);
    const uint8_t block[] = { 0x00, 0xAB, 0x7F };
    ini.WriteHexBinary("Hex", block);
    ini.WriteList("List", { "a", "b c" });
    ini.OpenSection("Other");
    ini.WriteInt("K", 1);
    EXPECT_EQ(ini.FileBytes(),
        "[Sounds\\Scheme\\Events]\r\nDiff=6\r\nPacked2=258\r\nHex=00ab7f\r\nList=a||b "
        "c\r\n\r\n[Sounds\\Other]\r\nK=1");
}

TEST(IniFileWrite, RoundTripThroughTheDisk)
{
    test::TTempDir dir;
    const fs::path file = dir / "rt.ini";
    {
        TIniFile out(file, true);
        out.OpenSection("General");
        out.WriteWideStr("Name", u"Z\u00fcrich \u4e2d");
        out.WriteInt("Min", INT32_MIN);
        // The empty middle item must survive. With || between items the value is one||||three, and
        // reading it back has to yield three items, not two.
        out.WriteList("L", { "one", "", "three" });
        std::error_code ec;
        ASSERT_TRUE(out.Commit(ec)) << ec.message();
    }
    TIniFile in(file, false);
    in.OpenSection("General");
    EXPECT_EQ(in.ReadWideStr("Name"), u"Z\u00fcrich \u4e2d");
    EXPECT_EQ(in.ReadIntDef("Min", 0), INT32_MIN);
    EXPECT_EQ(in.ReadList("L"), (std::vector<std::string> { "one", "", "three" }));
    EXPECT_THROW(TIniFile(dir / "missing.ini", false), std::system_error);
}

// Uses the engine fixture because these tests need its temp folder and its record of the messages
// shown.
class IniFileFailure : public test::EngineTest { };

TEST_F(IniFileFailure, AFailedWriteIsReportedAndWhatStoodThereSurvives)
{
    // A folder standing where the file should go cannot be replaced by a file, whatever our rights.
    const fs::path file = temp / "Velmoria.ini";
    fs::create_directories(file);
    std::error_code ec;
    // Puts a file in the folder so that the end of the test can tell whether the old content was
    // left alone.
    ASSERT_TRUE(WriteFileAtomic(file / "inside.txt", std::string_view("kept"), ec));
    {
        // The block ends before the messages are checked, so the destructor has already run. A
        // failed Commit must not lead to a second, reported attempt there.
        TIniFile ini(file, true);
        ini.OpenSection("General");
        ini.WriteInt("New", 2);
        EXPECT_FALSE(ini.Commit(ec));
        EXPECT_TRUE(ec);
    }
    EXPECT_TRUE(messages.shown.empty()) << "an explicit commit leaves reporting to its caller";
    {
        TIniFile ini(file, true); // never committed: its destructor writes and reports
        ini.OpenSection("General");
        ini.WriteInt("New", 3);
    }
    // Stops the test here if nothing was shown, since the next lines index the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Velmoria.ini"), std::string::npos);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(ReadFileBytes(file / "inside.txt"), "kept");
}

} // namespace
} // namespace vel
