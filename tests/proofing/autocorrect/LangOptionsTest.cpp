// AutoCorrect's per-language records: the built-in lists compiled into the program, the settings
// section written as differences from them and read back, the stored-list escapes, the one
// case-insensitive order of the replacement keys, and the ordinal test.
#include "proofing/autocorrect/LangOptions.h"

#include "platform/TextConv.h"
#include "services/languages/LanguageIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>
#include <utility>

namespace vel {
namespace {

class AutocorrectLangOptionsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        UseSettings("");
    }
    void TearDown() override
    {
        AutocorrectManager().Clear();
        SetSettingsStorage(std::make_unique<TSettingsStorage>());
        EngineTest::TearDown();
    }
    // The settings as a reading ini file; the records are made again from it.
    static void UseSettings(const std::string& bytes)
    {
        AutocorrectManager().Clear();
        SetSettingsStorage(TIniFile::FromBytes(bytes));
    }
    // What SaveAll writes for the loaded records.
    static std::string Saved()
    {
        TIniFile out(std::filesystem::path {}, true);
        AutocorrectManager().SaveAll(out);
        return out.FileBytes();
    }
    static bool HasPair(const TAutocorrectLangOptions& o, std::u16string_view key, std::u16string_view value)
    {
        const int32_t i = o.FindPairExact(key);
        return i >= 0 && o.GetPair(i).Value == value;
    }
};

TEST_F(AutocorrectLangOptionsTest, BuiltInListsComeFromTheCompiledResources)
{
    TAutocorrectLangOptions& english = AutocorrectLangOptions(kLanguageEnglishUs);
    EXPECT_TRUE(HasPair(english, u"teh", u"the"));
    EXPECT_TRUE(HasPair(english, u"<<", u"\u00AB"));
    EXPECT_TRUE(english.IsCapSentException(u"etc."));
    EXPECT_TRUE(english.IsOtherException(u"GHz"));
    EXPECT_FALSE(english.IsOtherException(u"ghz")) << "an entry with capitals matches only its own case";
    EXPECT_FALSE(english.OrdinalsStored);
    EXPECT_EQ(english.Ordinals.size(), 13u);
    // A language without lists of its own gets the eight typographic pairs and no exceptions.
    TAutocorrectLangOptions& polish = AutocorrectLangOptions(MakeLanguageId(21, 1));
    EXPECT_EQ(polish.RplcTxt.size(), 8u);
    EXPECT_TRUE(HasPair(polish, u"(c)", u"\u00A9"));
    EXPECT_TRUE(HasPair(polish, u"- ", u"\u2013 "));
    EXPECT_TRUE(polish.CapSentEx.empty());
    EXPECT_TRUE(polish.OtherEx.empty());
    EXPECT_TRUE(polish.OrdinalsStored);
    EXPECT_EQ(polish.LongestKey, 4);
}

TEST_F(AutocorrectLangOptionsTest, FrontCodingSharesTheStartOfThePreviousItem)
{
    const std::string bytes = std::string("Britian\tBritain\n") + char(17) + "tish\t" + char(17) + "ish";
    const std::vector<std::u16string> items = DecodeFrontCodedList(bytes);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], u"Brittish\tBritish");
}

// Keys that differ only in case are all kept and all found; the replacement keeps its place in the
// one order it is searched by.
TEST_F(AutocorrectLangOptionsTest, KeysDifferingOnlyInCaseAreAllFound)
{
    TAutocorrectLangOptions& o = AutocorrectLangOptions(MakeLanguageId(21, 1));
    o.SetPair(u"Abc", u"one");
    o.SetPair(u"abc", u"two");
    o.SetPair(u"ABC", u"three");
    o.SetPair(u"abd", u"four");
    EXPECT_TRUE(HasPair(o, u"Abc", u"one"));
    EXPECT_TRUE(HasPair(o, u"abc", u"two"));
    EXPECT_TRUE(HasPair(o, u"ABC", u"three"));
    EXPECT_TRUE(HasPair(o, u"abd", u"four"));
    o.SetPair(u"abc", u"again");
    EXPECT_TRUE(HasPair(o, u"abc", u"again"));
    EXPECT_EQ(o.RplcTxt.size(), 12u);
}

// The key order is the full case folding's, also where a quick path compares ASCII text: folding
// lowers capitals (so "_" sorts before "b" but after "B" unfolded), and text beyond ASCII ("ß" folds
// to "ss") is compared as the folding has it.
TEST(AutocorrectKeyOrderTest, CaseInsensitiveOrderIsTheFullFoldings)
{
    const std::pair<std::u16string_view, std::u16string_view> kPairs[]
        = { { u"a_", u"aB" }, { u"aB", u"a_" }, { u"teh", u"TEH" }, { u"ab", u"abc" }, { u"ABC", u"ab" },
              { u"", u"a" }, { u"[", u"a" }, { u"z", u"\u00E9" }, { u"stra\u00DFe", u"STRASSE" },
              { u"stra\u00DFe", u"strasse!" }, { u"\u00C9t\u00E9", u"\u00E9T\u00C9" }, { u"a\u00E9", u"ab" },
              { u"ab", u"a\u00E9" }, { u"1st", u"1ST" }, { u"<<", u"<=" } };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& [a, b] : kPairs) {
        UErrorCode status = U_ZERO_ERROR;
        const int folded = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
            reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()),
            U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_EQ(sign(CompareTextNoCase(a, b)), sign(folded))
            << Utf16ToUtf8(a) << " against " << Utf16ToUtf8(b);
    }
}

// Removing a built-in pair, changing one and adding one writes exactly those differences; reading
// the settings back gives the same list, and the removed pair does not come back.
TEST_F(AutocorrectLangOptionsTest, ListsAreSavedAsDifferencesFromTheBuiltInOnes)
{
    TAutocorrectLangOptions& o = AutocorrectLangOptions(kLanguageEnglishUs);
    o.DeletePair(o.FindPairExact(u"teh"));
    o.SetPair(u"hte", u"THE");
    o.SetPair(u"velm", u"Velmoria");
    o.OtherEx.push_back(u"kHz2");
    TAutocorrectLangOptions::SortTextList(o.OtherEx);
    const std::vector<std::u16string> before = o.RplcTxt;
    const std::string bytes = Saved();
    EXPECT_NE(bytes.find("[Autocorrect\\9]"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("RplcTxt_Rmv=hte\tthe||teh\tthe"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("RplcTxt=hte\tTHE||velm\tVelmoria"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("OtherEx=kHz2"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("CapSentEx"), std::string::npos) << "unchanged lists write nothing";
    UseSettings(bytes);
    TAutocorrectLangOptions& back = AutocorrectLangOptions(kLanguageEnglishUs);
    EXPECT_EQ(back.RplcTxt, before);
    EXPECT_EQ(back.FindPairExact(u"teh"), -1);
    EXPECT_TRUE(back.IsOtherException(u"kHz2"));
}

// A stored "^^" is the superscript tag; "|" and "^" typed by the user survive the list separator.
TEST_F(AutocorrectLangOptionsTest, StoredValuesKeepBarsAndCarets)
{
    UseSettings("[Autocorrect\\9]\nRplcTxt=1o\t1^^o||x\tSmall\n");
    TAutocorrectLangOptions& o = AutocorrectLangOptions(kLanguageEnglishUs);
    EXPECT_TRUE(HasPair(o, u"1o", u"1[sup]o"));
    o.SetPair(u"a||b", u"c^^d|e^");
    const std::string bytes = Saved();
    UseSettings(bytes);
    TAutocorrectLangOptions& back = AutocorrectLangOptions(kLanguageEnglishUs);
    EXPECT_TRUE(HasPair(back, u"a||b", u"c^^d|e^")) << bytes;
    EXPECT_TRUE(HasPair(back, u"1o", u"1[sup]o"));
}

TEST_F(AutocorrectLangOptionsTest, SpacingSetsAndFlagsRoundTrip)
{
    TAutocorrectLangOptions& french = AutocorrectLangOptions(MakeLanguageId(plFrench, 1));
    EXPECT_FALSE(french.SR.Contains(u'!'));
    EXPECT_EQ(french.QuoteStyle, 1);
    std::vector<char16_t> codes(french.SR.Codes().begin(), french.SR.Codes().end());
    codes.push_back(u'!');
    french.SR = TCharSet(codes);
    french.Flags2 = 31 | acThinSpacePunctuation;
    french.QuoteStyle = 0;
    const std::string bytes = Saved();
    EXPECT_NE(bytes.find("SR=!"), std::string::npos) << bytes;
    UseSettings(bytes);
    TAutocorrectLangOptions& back = AutocorrectLangOptions(MakeLanguageId(plFrench, 1));
    EXPECT_TRUE(back.SR.Contains(u'!'));
    EXPECT_EQ(back.Flags2, 31 | acThinSpacePunctuation);
    EXPECT_EQ(back.QuoteStyle, 0);
}

// A language that was not used in this run keeps its section when the settings are written.
TEST_F(AutocorrectLangOptionsTest, SectionsOfUnusedLanguagesAreKept)
{
    UseSettings("[Autocorrect\\7]\nQuotes=0\nRplcTxt=abc\tdef\n");
    AutocorrectLangOptions(kLanguageEnglishUs).SetPair(u"zz", u"top");
    const std::string bytes = Saved();
    const size_t german = bytes.find("[Autocorrect\\7]");
    ASSERT_NE(german, std::string::npos) << bytes;
    EXPECT_LT(bytes.find("Quotes=0", german), bytes.find("[Autocorrect\\9]")) << bytes;
    EXPECT_LT(bytes.find("RplcTxt=abc\tdef", german), bytes.find("[Autocorrect\\9]")) << bytes;
    EXPECT_NE(bytes.find("RplcTxt=zz\ttop"), std::string::npos) << bytes;
    // Saving into a store that is not an ini file writes nothing (and does not fail).
    TSettingsStorage null;
    AutocorrectManager().SaveAll(null);
}

struct TOrdinalCase {
    const char16_t* Word;
    int32_t Start;
    int32_t Length;
};

class AutocorrectOrdinalTest : public AutocorrectLangOptionsTest,
                               public ::testing::WithParamInterface<TOrdinalCase> { };

TEST_P(AutocorrectOrdinalTest, EnglishOrdinals)
{
    const TOrdinalCase& c = GetParam();
    const auto [start, length] = IsOrdinalWord(AutocorrectLangOptions(kLanguageEnglishUs), c.Word);
    EXPECT_EQ(length, c.Length);
    if (c.Length) {
        EXPECT_EQ(start, c.Start);
    }
}

INSTANTIATE_TEST_SUITE_P(Words, AutocorrectOrdinalTest,
    ::testing::Values(TOrdinalCase { u"21st", 2, 2 }, TOrdinalCase { u"11st", 0, 0 },
        TOrdinalCase { u"11th", 2, 2 }, TOrdinalCase { u"2ND", 1, 2 }, TOrdinalCase { u"IInd", 2, 2 },
        TOrdinalCase { u"XXXIst", 0, 0 }, TOrdinalCase { u"103rd", 3, 2 }, TOrdinalCase { u"first", 0, 0 },
        TOrdinalCase { u"12", 0, 0 }));

TEST_F(AutocorrectLangOptionsTest, FrenchLigatures)
{
    TAutocorrectLangOptions& french = AutocorrectLangOptions(MakeLanguageId(plFrench, 1));
    EXPECT_EQ(ConvertFrenchLigatures(french, u"soeur"), u"s\u0153ur");
    EXPECT_EQ(ConvertFrenchLigatures(french, u"coefficient"), u"coefficient");
    EXPECT_EQ(ConvertFrenchLigatures(french, u"moelle"), u"moelle");
    EXPECT_EQ(ConvertFrenchLigatures(french, u"OEuvre"), u"\u0152uvre");
    std::u16string word = u"\u0152uvre";
    EXPECT_TRUE(ExpandLigatures(word));
    EXPECT_EQ(word, u"Oeuvre");
}

} // namespace
} // namespace vel
