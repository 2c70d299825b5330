// The page colour of a DOCX (w:background w:color) shows when the document's settings ask for its
// background to be shown (w:displayBackgroundShape), as the program that wrote it shows it; automatic
// text on a dark page colour turns light. Read, laid out and painted.
#include "document/doc/Doc.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "formats/import/docx/DocxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vel::test {
namespace {

struct TPageColorCase {
    const char* name;
    std::string settings;
    int32_t pageColor; // in the document
    uint32_t corner; // the painted page's corner pixel, RGB
};

class PageColorPaint : public ImportTest, public ::testing::WithParamInterface<TPageColorCase> { };

TEST_P(PageColorPaint, PagesAreLaidInIt)
{
    const TPageColorCase& c = GetParam();
    const auto file = temp / "background.docx";
    ASSERT_TRUE(WriteDocx(file,
        { .body = "<w:p><w:r><w:t>Text in the automatic colour.</w:t></w:r></w:p>",
            .beforeBody = "<w:background w:color=\"1F3864\"/>",
            .settings = c.settings }));
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageColor, c.pageColor);
    const auto page = PaintedPage(*doc);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Pixel(2, 2) & 0xFFFFFF, c.corner);
    // The text (the first line, an inch from the top and the left) is drawn: some of its pixels
    // stand out from the page.
    int32_t ink = 0;
    for (int32_t y = 96; y < 96 + 24; ++y)
        for (int32_t x = 96; x < 96 + 200; ++x) {
            const uint32_t p = page->Pixel(x, y) & 0xFFFFFF;
            const int32_t light = int32_t((p >> 16) & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t(p & 0xFF);
            const int32_t ground = int32_t((c.corner >> 16) & 0xFF) + int32_t((c.corner >> 8) & 0xFF)
                + int32_t(c.corner & 0xFF);
            ink += std::abs(light - ground) > 300 ? 1 : 0;
        }
    EXPECT_GT(ink, 100);
}

INSTANTIATE_TEST_SUITE_P(Settings, PageColorPaint,
    ::testing::Values(TPageColorCase { "Shown", "<w:displayBackgroundShape/>", 0x64381F, 0x1F3864 },
        TPageColorCase { "NotAskedFor", "<w:defaultTabStop w:val=\"720\"/>", kAutoColor, 0xFFFFFF }),
    [](const auto& info) { return std::string(info.param.name); });

// Saved as DOCX, the document keeps its page colour, shown as before.
class PageColorSave : public ImportTest { };

TEST_F(PageColorSave, IsKeptWhenTheDocumentIsSavedAsDocx)
{
    const auto file = temp / "background.docx";
    ASSERT_TRUE(WriteDocx(file,
        { .body = "<w:p><w:r><w:t>Text.</w:t></w:r></w:p>",
            .beforeBody = "<w:background w:color=\"1F3864\"/>",
            .settings = "<w:displayBackgroundShape/>" }));
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    const auto saved = temp / "saved.docx";
    ASSERT_EQ(SaveToFile(*doc, saved, 2), 0);
    const auto reread = LoadForLayout(saved);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->PageColor, 0x64381F);
}

} // namespace
} // namespace vel::test
