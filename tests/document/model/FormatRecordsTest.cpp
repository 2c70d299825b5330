/*
 * Checks packed paragraph records, slot-based character records, the operations that combine them
 * and the table that turns character records into handles. In both kinds a property can be unset,
 * which reads as kUnset32, and overlaying, filling, intersecting and removing equal values all
 * turn on that state. Paragraph properties have different widths and uneven offsets, so the tests
 * reach them through SetParAttr and GetParAttr, while character slots are indexed directly. The
 * interning tests run on the engine fixture and treat a handle as a position in a growing table.
 */
#include "document/model/CharFormat.h"
#include "document/model/CharFormatTable.h"
#include "document/model/ParFormat.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

struct TParAttrCase {
    const char* name;
    int prop;
    int32_t stored; // passed to SetParAttr
    // Differs from stored when the value is too wide for its field or falls on the pattern that
    // means unset.
    int32_t read; // what GetParAttr answers
    bool unset;
};

class ParAttr : public ::testing::TestWithParam<TParAttrCase> { };

TEST_P(ParAttr, StoresAtItsWidthAndReadsSignExtended)
{
    const TParAttrCase& c = GetParam();
    TParFormat f = DefaultParFormat();
    // Taken before the write, so that the loop below can show a write of the wrong width spilling
    // into a neighbouring property.
    const TParFormat before = f;
    SetParAttr(f, c.prop, c.stored);
    EXPECT_EQ(GetParAttr(f, c.prop), c.read);
    EXPECT_EQ(IsParAttrUnset(f, c.prop), c.unset);
    // No other property changed.
    for (int i = 0; i < kParPropCount; ++i) {
        if (i != c.prop) {
            EXPECT_EQ(GetParAttr(f, i), GetParAttr(before, i)) << "property " << i;
        }
    }
}

// The lowest value of a narrow field is reserved for unset: 0x80 is -128 in one byte, -32768 is
// the lowest in two, and both read as kUnset32. Values that are too wide lose their upper bytes,
// so 0x12345 comes back as 0x2345.
INSTANTIATE_TEST_SUITE_P(Props, ParAttr,
    ::testing::Values(TParAttrCase { "NegativeLeftIndent", ppLeftIndent, -720, -720, false },
        TParAttrCase { "UnsetOnFourBytes", ppList, kUnset32, kUnset32, true },
        TParAttrCase { "UnsetOnOneByte", ppOutlineLevel, kUnset32, kUnset32, true },
        TParAttrCase { "UnsetOnTwoBytes", ppSpaceBefore, kUnset32, kUnset32, true },
        TParAttrCase { "AutoSpace", ppSpaceAfter, kAutoSpace, kAutoSpace, false },
        TParAttrCase { "TruncatedToTwoBytes", ppFirstIndent, 0x12345, 0x2345, false },
        TParAttrCase { "MinusHalfRangeReadsUnset", ppRightIndent, -32768, kUnset32, true },
        TParAttrCase { "OneByteMinus128ReadsUnset", ppAlignment, 0x80, kUnset32, true },
        TParAttrCase { "TabsAtOddOffset", ppTabs, 300, 300, false },
        TParAttrCase { "ListHandleAtOffset27", ppList, 0x01000005, 0x01000005, false },
        TParAttrCase { "Shading", ppShading, 0x00FF00, 0x00FF00, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParFormat, PropertiesSitAtTheirByteOffsets)
{
    // Values lie low byte first and without padding: the tabs value fills bytes 25 and 26, the
    // list handle 27 to 30, and the level follows at 31. Code that reads the bytes directly
    // depends on these places.
    TParFormat f {};
    SetParAttr(f, ppTabs, 0x0201);
    SetParAttr(f, ppList, 0x06050403);
    SetParAttr(f, ppListLevel, 7);
    EXPECT_EQ(f.Bytes[25], 0x01);
    EXPECT_EQ(f.Bytes[26], 0x02);
    EXPECT_EQ(f.Bytes[27], 0x03);
    EXPECT_EQ(f.Bytes[30], 0x06);
    EXPECT_EQ(f.Bytes[31], 7);
}

TEST(ParFormat, ProgramRecords)
{
    const TParFormat& d = DefaultParFormat();
    EXPECT_EQ(GetParAttr(d, ppLineSpacing), 240);
    EXPECT_EQ(GetParAttr(d, ppLineRule), 1);
    EXPECT_EQ(GetParAttr(d, ppOutlineLevel), 9);
    EXPECT_EQ(GetParAttr(d, ppShading), kAutoColor);
    EXPECT_EQ(GetParAttr(d, ppAlignment), 0);
    EXPECT_TRUE(IsParFormatEmpty(UnsetParFormat()));
    EXPECT_EQ(GetParAttr(TableParFormat(), ppInTable), 1);
    // The two writer bases are not interchangeable: widow control is 1 in this one and 0 in the
    // RTF one.
    EXPECT_TRUE(IsParAttrUnset(DocWriterBaseParFormat(), ppAlignment));
    EXPECT_EQ(GetParAttr(DocWriterBaseParFormat(), ppWidowControl), 1);
    EXPECT_EQ(GetParAttr(RtfWriterBaseParFormat(), ppWidowControl), 0);
    EXPECT_EQ(GetParAttr(RtfWriterBaseParFormat(), ppShading), 0);
}

TEST(ParFormat, RemoveEqualTreatsIndentsAndSpacingAsPairs)
{
    TParFormat a = DefaultParFormat(), b = DefaultParFormat();
    // Equal left indents, different first-line indents: both kept.
    SetParAttr(a, ppLeftIndent, 720);
    SetParAttr(b, ppLeftIndent, 720);
    SetParAttr(a, ppFirstIndent, -360);
    // RemoveEqualParProps changes its first argument, so it works on a copy and a keeps its
    // values.
    TParFormat t = a;
    RemoveEqualParProps(t, b);
    EXPECT_EQ(GetParAttr(t, ppFirstIndent), -360);
    EXPECT_EQ(GetParAttr(t, ppLeftIndent), 720);
    EXPECT_TRUE(IsParAttrUnset(t, ppLineSpacing));
    EXPECT_TRUE(IsParAttrUnset(t, ppShading));

    // Both first-line indents 0, different left indents: only the first-line indent drops out.
    a = DefaultParFormat();
    // b still has a left indent of 720 and a first-line indent of 0. The pair is not symmetric: a
    // differing first-line indent keeps an equal left one, but a differing left indent does not
    // keep an equal first-line one.
    SetParAttr(a, ppLeftIndent, 1440);
    t = a;
    RemoveEqualParProps(t, b);
    EXPECT_TRUE(IsParAttrUnset(t, ppFirstIndent));
    EXPECT_EQ(GetParAttr(t, ppLeftIndent), 1440);

    // Same spacing value under another rule keeps both halves.
    a = DefaultParFormat();
    // Both records hold 240, but under rule 0 here and rule 1 in b. Dropping the equal 240 alone
    // would leave a rule without the value it applies to.
    SetParAttr(a, ppLineRule, 0);
    t = a;
    RemoveEqualParProps(t, b);
    EXPECT_EQ(GetParAttr(t, ppLineSpacing), 240);
    EXPECT_EQ(GetParAttr(t, ppLineRule), 0);
}

TEST(ParFormat, FillOverlayIntersect)
{
    TParFormat partial = UnsetParFormat();
    SetParAttr(partial, ppAlignment, 2);
    SetParAttr(partial, ppSpaceBefore, 120);
    TParFormat full = DefaultParFormat();
    // Only properties that are set in partial are written, so the line spacing of full survives.
    OverlayParFormat(full, partial);
    EXPECT_EQ(GetParAttr(full, ppAlignment), 2);
    EXPECT_EQ(GetParAttr(full, ppLineSpacing), 240);

    TParFormat filled = partial;
    // The opposite direction: the gaps of partial are filled from the defaults. Both ways must end
    // in the same record.
    FillUnsetParProps(filled, DefaultParFormat());
    EXPECT_TRUE(ParFormatsEqual(filled, full));

    TParFormat common = full;
    // Values that differ become unset, such as alignment 2 against 0, and shared ones stay.
    IntersectParFormats(common, DefaultParFormat());
    EXPECT_TRUE(IsParAttrUnset(common, ppAlignment));
    EXPECT_TRUE(IsParAttrUnset(common, ppSpaceBefore));
    EXPECT_EQ(GetParAttr(common, ppOutlineLevel), 9);
}

TEST(CharFormat, ProgramRecords)
{
    const TCharFormat& d = DefaultCharFormat();
    EXPECT_EQ(d[csFont], 0);
    EXPECT_EQ(d[csSize], 24);
    EXPECT_EQ(d[csColor], kAutoColor);
    EXPECT_EQ(d[csHighlight], kAutoColor);
    EXPECT_EQ(d[csUnderlineColor], kAutoColor);
    EXPECT_EQ(d[csCharStyle], -1);
    EXPECT_EQ(d[csScale], 100);
    // Checked separately because the comparison below would also pass if both sides were 0.
    EXPECT_NE(d[csLanguage], 0);
    EXPECT_EQ(d[csLanguage], DefaultLanguageId());
    EXPECT_TRUE(IsCharFormatEmpty(UnsetCharFormat()));
    EXPECT_EQ(WriterBaseCharFormat()[csFont], kUnset32);
    EXPECT_EQ(WriterBaseCharFormat()[csLanguage], 0);
    TCharFormat bold;
    GetDefaultBoldCharFormat(bold);
    EXPECT_EQ(bold[csBold], 1);
}

TEST(CharFormat, SlotBySlotCombinations)
{
    TCharFormat a = DefaultCharFormat();
    TCharFormat b = DefaultCharFormat();
    b[csSize] = 32;
    TCharFormat t = a;
    // Intersecting with an equal record changes nothing. Against b only the size differs, 24 to
    // 32, so the loop expects kUnset32 in that one slot.
    IntersectCharFormats(t, a);
    EXPECT_TRUE(CharFormatsEqual(t, a));
    IntersectCharFormats(t, b);
    for (int i = 0; i < kCharSlotCount; ++i)
        EXPECT_EQ(t[i] == kUnset32, i == csSize) << "slot " << i;
    EXPECT_TRUE(HasUnsetCharProps(t));

    TCharFormat diff = b;
    // diff shrinks to the slot where b departs from a. Laying it over a, or filling its gaps from
    // a, gives b back, which holds only while the same base record is used both times.
    RemoveEqualCharProps(diff, a);
    TCharFormat expected;
    ClearCharFormat(expected);
    expected[csSize] = 32;
    EXPECT_EQ(diff, expected);

    TCharFormat applied = a;
    OverlayCharFormat(applied, diff);
    EXPECT_EQ(applied, b);
    FillUnsetCharProps(diff, a);
    EXPECT_EQ(diff, b);
}

class CharFormatInterning : public test::EngineTest { };

TEST_F(CharFormatInterning, SameRecordSameHandleNewRecordAppended)
{
    TCharFormat a = DefaultCharFormat();
    TCharFormat b = a;
    b[csBold] = 1;
    const TCharFormatHandle ha = InternPropRecord(a);
    // Read between the two calls, because the handle of a new record is the byte size the table
    // had before it was appended. A record that is already there gets its old handle again.
    const size_t sizeBefore = InternedCharFormatBytes();
    const TCharFormatHandle hb = InternPropRecord(b);
    EXPECT_EQ(hb, sizeBefore);
    EXPECT_EQ(InternPropRecord(a), ha);
    EXPECT_EQ(InternPropRecord(b), hb);
    EXPECT_EQ(InternedCharFormat(hb), b);
}

TEST_F(CharFormatInterning, HandlesStayDistinctBeyondSixteenBits)
{
    // Far more distinct formats than a 16-bit handle can reach; each must restore to itself.
    TCharFormat f = DefaultCharFormat();
    std::vector<TCharFormatHandle> handles;
    for (int32_t i = 0; i < 2000; ++i) {
        f[csColor] = i;
        handles.push_back(InternPropRecord(f));
    }
    // Handles count bytes, not records, so 2000 records are enough to pass 65535.
    EXPECT_GT(handles.back(), 65535u);
    for (int32_t i = 0; i < 2000; i += 97)
        EXPECT_EQ(InternedCharFormat(handles[size_t(i)])[csColor], i);
}

TEST_F(CharFormatInterning, RestoreScalesSizeAndKerningDown)
{
    TCharFormat f = DefaultCharFormat();
    // 24 * 16 + 8 is 392, and 392 / 16 = 24.5 is restored as 25.
    f[csSize] = 24 * 16 + 8; // 8/16 rounds up
    f[csKerning] = 0;
    TCharFormat out;
    RestoreCharFormat(InternPropRecord(f), out);
    EXPECT_EQ(out[csSize], 25);
    EXPECT_EQ(out[csKerning], 0);
    // 16 * 20 + 7 is 327, and 327 / 16 = 20.4 is restored as 20.
    f[csKerning] = 16 * 20 + 7; // 7/16 rounds down
    RestoreCharFormat(InternPropRecord(f), out);
    EXPECT_EQ(out[csKerning], 20);
    // Negative values go toward zero here: -15 gives 0, and -63, which is -3.9 sixteenths, gives
    // -3 and not -4.
    EXPECT_EQ(LayoutToTwipsScale(-15), 0);
    EXPECT_EQ(LayoutToTwipsScale(-16 * 3 - 15), -3);
}

} // namespace
} // namespace vel
