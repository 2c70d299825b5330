/*
 * Checks routines that turn values read from a file into document content: starting fields,
 * mapping text, normalising ids, paths and toggles, and resetting cell formats. The field and text
 * tests build a load state over a new document and point its CurPar at the paragraph to be
 * written, which must happen before the routine runs. They then compare that paragraph's stored
 * content, while the other tests call plain functions and need no document.
 */
#include "../ImportTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/tables/TableRow.h"
#include "formats/import/load/ReaderRoutines.h"

#include <cstring>

#include <gtest/gtest.h>

namespace vel {
namespace {

// An instruction as a reader found it and the field it starts ("" for none).
struct FieldCase {
    const char* name;
    std::u16string instruction;
    int type;
    bool inHeaderFooter;
    // Negative means BeginField must return null and leave no open mark; expectedText is then not
    // looked at.
    int expectedType;
    std::u16string expectedText;
};

class BeginFieldTest : public test::ImportTest, public ::testing::WithParamInterface<FieldCase> { };

TEST_P(BeginFieldTest, StartsTheFieldAsTheInstructionSays)
{
    const FieldCase& c = GetParam();
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    TDocLoadState state(*doc, options, TLoadFlags {});
    state.CurPar = doc->Pars[0].get();
    // Two units of text come first, so a correct start offset is 2 and cannot be mistaken for a
    // default of 0.
    state.CurPar->AppendText(u"ab");
    TField* field = BeginField(state, c.instruction, c.type, c.inHeaderFooter);
    if (c.expectedType < 0) {
        EXPECT_EQ(field, nullptr);
        EXPECT_TRUE(state.OpenMarks.empty());
        return;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->FieldType, c.expectedType);
    EXPECT_EQ(field->Text, c.expectedText);
    EXPECT_EQ(field->Range.Start.Offset, 2);
    ASSERT_EQ(state.OpenMarks.size(), 1u);
    CloseOpenMarks(state);
    // The start and end codes enclose nothing yet: ab, start, end.
    const TMemory& content = state.CurPar->Content;
    // The 4 is the size in bytes of "ab" at two bytes a unit, so the start code sits at byte 4 and
    // the end code one entry later.
    ASSERT_EQ(content.Size(), 4 + 2 * kCodeEntrySize);
    EXPECT_EQ(ReadCodeEntry(content.Data() + 4).Code, pcMarkStart);
    EXPECT_EQ(ReadCodeEntry(content.Data() + 4 + kCodeEntrySize).Code, pcMarkEnd);
}

// Blanks around the instruction go and the keyword is raised, so " toc ... " gives "TOC ...". "
// \x01 " has nothing left once blanks and control characters go, so it starts no field even though
// type 33 is passed.
INSTANTIATE_TEST_SUITE_P(Cases, BeginFieldTest,
    ::testing::Values(
        FieldCase { "LowerCaseKeyword", u" toc \\o \"1-3\" ", 13, false, 13, u"TOC \\o \"1-3\"" },
        FieldCase { "TocInHeaderStartsNothing", u" toc \\o \"1-3\"", 13, true, -1, u"" },
        FieldCase { "AliasFindsIndexEntry", u"E \"word\"", kFieldTypeFromKeyword, false, 4, u"XE \"word\"" },
        FieldCase { "UnknownKeyword", u"NOSUCHFIELD x", kFieldTypeFromKeyword, false, -1, u"" },
        FieldCase { "TypeFromKeyword", u"page", kFieldTypeFromKeyword, false, 33, u"PAGE" },
        FieldCase { "ForeignSwitchWord", u"PAGE \\* FUSIONFORMAT", 33, false, 33, u"PAGE \\* MERGEFORMAT" },
        FieldCase {
            "SwitchWordInQuotesStays", u"REF \"FUSIONFORMAT\"", 3, false, 3, u"REF \"FUSIONFORMAT\"" },
        FieldCase { "ControlCharactersGo", u"PAGE\x01\x02 \\* Arabe", 33, false, 33, u"PAGE \\* Arabic" },
        FieldCase { "FormulaKeepsOneEqualsSign", u"=1+2", 34, false, 34, u"=1+2" },
        FieldCase { "EmptyInstruction", u"  \x01 ", 33, false, -1, u"" }),
    [](const auto& info) { return std::string(info.param.name); });

// Mapped text keeps plain units and turns the units that stand for special characters into their
// entries (or drops other control characters), wherever they stand in a run that is read several
// units at a time; units on either side of the range read at once stay plain text.
class MappedText : public test::ImportTest { };

TEST_F(MappedText, TurnsSpecialUnitsIntoEntriesAnywhereInARun)
{
    struct TUnit {
        char16_t unit;
        uint8_t special; // 0: plain text; 0xFF: dropped
    };
    // The plain units include near misses: 0xA1 follows the special 0xA0, and 0x0120 differs from
    // a space only in its high byte.
    const TUnit units[] = { { 0x1F, 15 }, { 0x01, 0xFF }, { u'\t', 9 }, { 0xA0, 11 }, { 0xAD, 15 },
        { 0x2011, 12 }, { 0x7F, 0 }, { 0x9F, 0 }, { 0xA1, 0 }, { 0x0120, 0 }, { 0xFFFF, 0 } };
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    TDocLoadState state(*doc, options, TLoadFlags {});
    for (const TUnit& u : units) {
        // Every position is tried, 1 + 8 + 20 = 29 placements a unit, so each unit stands first,
        // last and in between.
        for (size_t length : { size_t(1), size_t(8), size_t(20) }) {
            for (size_t at = 0; at < length; ++at) {
                std::u16string text(length, u'e');
                text[at] = u.unit;
                TPar mapped(doc.get()), expected(doc.get());
                // Both paragraphs live for one pass only, so CurPar has to be set again each time.
                state.CurPar = &mapped;
                LoadAppendMappedText(state, text);
                if (u.special == 0) {
                    expected.AppendText(text);
                } else {
                    // A tab at position 3 of 8 must give "eee", a code entry with 9, then "eeee".
                    // A dropped unit leaves just the seven letters.
                    expected.AppendText(std::u16string_view(text).substr(0, at));
                    if (u.special != 0xFF)
                        expected.AppendCode(pcSpecialChar, u.special);
                    expected.AppendText(std::u16string_view(text).substr(at + 1));
                }
                ASSERT_TRUE(mapped.Content == expected.Content)
                    << "unit " << int(u.unit) << " at " << at << " of " << length;
                ASSERT_EQ(mapped.CharCount, expected.CharCount);
            }
        }
    }
}

TEST(ReaderRoutines, LanguageIdsAndPaths)
{
    EXPECT_EQ(NormalizeLanguageId(9), 1033);
    EXPECT_EQ(NormalizeLanguageId(300), 1024);
    EXPECT_EQ(NormalizeLanguageId(1031), 1031);
    EXPECT_EQ(NormalizeRelativePath(u"word//media/image1.png"), u"word\\media\\image1.png");
    // The toggle value 129 becomes 127 in paragraph properties, while a plain 1 passes through
    // unchanged.
    EXPECT_EQ(ToggleToParValue(129), 127);
    EXPECT_EQ(ToggleToParValue(1), 1);
}

TEST(ReaderRoutines, CellDefaults)
{
    TCellFormat cell;
    // Filling the cell with a non-zero pattern exposes any checked field that InitCellDefaults
    // leaves alone, including those whose default is 0. This relies on TCellFormat being plain
    // data.
    std::memset(&cell, 0x5A, sizeof cell);
    InitCellDefaults(cell);
    EXPECT_EQ(cell.Right, kUnset32);
    EXPECT_EQ(cell.Padding[3], kUnset32);
    EXPECT_EQ(cell.BackColor, kAutoColor);
    EXPECT_EQ(cell.PatternColor, kUnset32);
    EXPECT_EQ(cell.ShadingPct, -1);
    EXPECT_EQ(cell.Borders[2].Colour, kAutoColor);
    EXPECT_EQ(cell.Borders[2].Width, 0);
    EXPECT_EQ(cell.VAlign, 0);
    EXPECT_EQ(cell.Aux[1], 1u);
}

} // namespace
} // namespace vel
