/*
 * Reads the model's numbered texts twice over: first the built-in English words, then the same
 * numbers after a language pack has replaced some of them. The pack is one block of text with a
 * table of offsets, and it reaches unit names, style names and any style manager created
 * afterwards.
 */
#include "document/descriptions/ModelTexts.h"
#include "document/pages/PaperSizes.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleManager.h"
#include "services/texts/UiTexts.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every text the model reads by number has built-in English words.
TEST(ModelTexts, EveryNumberTheModelReadsHasAText)
{
    std::vector<int> ids = { txt::kAny, txt::kNone, txt::kStyleReplace, txt::kStyleNumbered,
        txt::kStyleHotKey, txt::kAuto, txt::kPaperCustom, txt::kPaperJisB4 };
    for (int id = txt::kUnitCm; id < txt::kUnitCm + 5; ++id)
        ids.push_back(id);
    for (int id = txt::kPaperFirst; id < txt::kPaperCustom; ++id)
        ids.push_back(id);
    for (int id = txt::kStyleNameFirst; id < txt::kStyleNameFirst + kBuiltInStyleCount; ++id)
        ids.push_back(id);
    for (int id = 1243; id <= 1345; ++id)
        ids.push_back(id);
    for (int id : ids)
        EXPECT_FALSE(ModelText(id).empty()) << id;
    EXPECT_EQ(ModelText(txt::kUnitCm + 1), "\"");
    EXPECT_EQ(GetPaperSizeName(kPaperJisB4, false), "B4 (JIS), 257 x 364 mm");
}

class LanguagePackTextsTest : public test::EngineTest {
protected:
    // The replaced texts outlive the test body, so they are put back here, or later tests would
    // read the German words.
    void TearDown() override
    {
        ResetUiTexts();
        test::EngineTest::TearDown();
    }
};

TEST_F(LanguagePackTextsTest, ReplacedTextsReachUnitsAndStyleNames)
{
    std::string block;
    std::vector<std::pair<int, size_t>> entries;
    for (const auto& [id, text] : { std::pair { txt::kUnitCm + 2, " Pkt." },
             std::pair { txt::kStyleNameFirst + 1, "Überschrift 1" } }) {
        // The offset is taken before the text goes in: " Pkt." starts at 0 and fills 5 bytes plus
        // its zero, so the next entry starts at 6.
        entries.emplace_back(id, block.size());
        block += text;
        block += '\0';
    }
    ReplaceUiTexts(std::move(block), entries);
    EXPECT_EQ(ModelText(txt::kUnitCm + 2), " Pkt.");
    EXPECT_EQ(LocalizedStyleName(1), u"Überschrift 1");

    // The manager builds its name lists when created, after the language pack is in.
    TStyleManager manager;
    TStyleList list;
    list.AddStyle().Name = u"überschrift 1";
    // The lower-case local name still matches; Name turns English while DisplayName keeps the
    // local form.
    manager.RecognizeBuiltInStyles(list);
    EXPECT_EQ(list[0].BuiltInId, 1);
    EXPECT_EQ(list[0].Name, u"Heading 1");
    EXPECT_EQ(list[0].DisplayName, u"Überschrift 1");
}

} // namespace
} // namespace vel
