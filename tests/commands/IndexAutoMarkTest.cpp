// Index AutoMark with a concordance file read by the load method: the words of its first two-column
// table get index entries in the document, which keep through saving.
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kTextRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                      "An apple and a pear.\\par Another apple, pineapple.\\par}";

// A three-column table first (passed over), then the concordance: a repeated word, an empty row and
// a row with a two-paragraph cell are skipped.
constexpr std::string_view kConcordanceRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Words\\par"
      "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl x\\cell y\\cell z\\cell\\row\\pard\\par"
      "\\trowd\\cellx2000\\cellx4000\\intbl  apple \\cell Fruit:Apple\\cell\\row"
      "\\trowd\\cellx2000\\cellx4000\\intbl pear\\cell Pear \"green\"\\cell\\row"
      "\\trowd\\cellx2000\\cellx4000\\intbl apple\\cell Other\\cell\\row"
      "\\trowd\\cellx2000\\cellx4000\\intbl \\cell Empty\\cell\\row"
      "\\trowd\\cellx2000\\cellx4000\\intbl plum\\par more\\cell Plum\\cell\\row"
      "\\pard\\par}";

class IndexAutoMarkTest : public LoadedDocCommandTest { };

TEST_F(IndexAutoMarkTest, TheConcordanceWordsGetEntriesThatKeepThroughSaving)
{
    LoadRtf(kTextRtf);
    const auto concordance = temp / "concordance.rtf";
    WriteBytes(concordance, kConcordanceRtf);
    const std::string before = SaveRtf(*loaded);
    // "apple" once in each paragraph (never inside "pineapple"), "pear" once.
    EXPECT_EQ(AutoMarkIndexEntries(*loaded, concordance, {}), 3);
    EXPECT_TRUE(messages.shown.empty());

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    std::vector<std::u16string> instructions;
    for (const TField* entry : UpdateIndexEntryList(*back.doc, false))
        instructions.push_back(entry->Text);
    std::sort(instructions.begin(), instructions.end());
    const std::vector<std::u16string> expected { u"XE \"Fruit:Apple\"", u"XE \"Fruit:Apple\"",
        u"XE \"Pear \\\"green\\\"\"" };
    EXPECT_EQ(instructions, expected);
    // One undo step takes them all back.
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(IndexAutoMarkTest, AFileWithoutATwoColumnTableIsRefusedByName)
{
    LoadRtf(kTextRtf);
    const auto plain = temp / "plain.rtf";
    WriteBytes(plain, kTextRtf);
    EXPECT_EQ(AutoMarkIndexEntries(*loaded, plain, {}), -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("\"plain.rtf\" document doesn't contain a two-column table"),
        std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(AutoMarkIndexEntries(*loaded, temp / "missing.rtf", {}), -1);
    EXPECT_EQ(UpdateIndexEntryList(*loaded, false).size(), 0u);
}

} // namespace
} // namespace vel::test
