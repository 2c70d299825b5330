// File > Open of a text file in a Windows code page, in the program's window set up in the program's
// order: the encoding question is installed before the engine starts (as main() installs its dialog),
// survives that start, is asked with the guessed encoding, and its answer decodes the file.
#include "app/DocWindowFixture.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/text/TextDecoding.h"

#include <fstream>

namespace vel::test {
namespace {

// The test's stand-in for the encoding dialog: notes what it was asked and answers with the guess.
class StandInEncodingDialog final : public ITextEncodingDialog {
public:
    bool AskEncoding(
        std::span<const uint8_t> bytes, int proposed, const std::u16string&, int& chosen) override
    {
        asked.push_back(proposed);
        shownBytes = bytes.size();
        chosen = proposed;
        return true;
    }
    std::vector<int> asked;
    size_t shownBytes = 0;
};

class TextEncodingRoadTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        LoadEnvironment().EncodingDialog = &dialog;
        DocWindowTest::SetUp();
    }
    void TearDown() override
    {
        DocWindowTest::TearDown();
        EXPECT_EQ(LoadEnvironment().EncodingDialog, nullptr) << "the engine's end lets go of the window";
    }
    StandInEncodingDialog dialog;
};

TEST_F(TextEncodingRoadTest, OpeningACyrillicTextFileAsksItsEncodingAndReadsIt)
{
    ASSERT_EQ(LoadEnvironment().EncodingDialog, &dialog) << "the engine's start cleared the question";
    // "Привет мир" and a second line, in Windows-1251.
    OpenText("cyrillic.txt", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\r\n\xC4\xE0");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(dialog.asked, std::vector<int>({ teCp1251 })) << "Windows-1251 (Cyrillic) proposed once";
    EXPECT_EQ(dialog.shownBytes, 14u) << "the preview shows the file's bytes";
    EXPECT_EQ(Text(0), "Привет мир");
    EXPECT_EQ(Text(1), "Да");
    EXPECT_EQ(doc->TextEncoding, teCp1251);
}

} // namespace
} // namespace vel::test
