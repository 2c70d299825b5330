// Small capitals of a file read from RTF are painted as line breaking measured them: the letters
// written in lower case as capitals of the smaller font, the others at full size.
#include "document/layout/pages/Paginate.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class SmallCapsPaintTest : public ImportTest { };

TEST_F(SmallCapsPaintTest, LowerCaseLettersAreDrawnSmaller)
{
    const auto file = temp / "scaps.rtf";
    WriteBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 {\\scaps Small}\\par}");
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    TRecordingCanvas canvas(816, 1056);
    PaintPageImage(*doc, 0, canvas);
    FreeLayout(*doc);

    // The em size of the font selected when each run was drawn.
    double em = 0, full = 0, small = 0;
    for (const std::string& line : canvas.Lines()) {
        if (line.starts_with("SelectFont "))
            em = std::stod(line.substr(line.rfind(' ') + 1));
        else if (line.starts_with("TextOut ") && line.find("\"S\"") != std::string::npos)
            full = em;
        else if (line.starts_with("TextOut ") && line.find("\"MALL\"") != std::string::npos)
            small = em;
    }
    ASSERT_GT(full, 0) << canvas.Text();
    ASSERT_GT(small, 0) << canvas.Text();
    EXPECT_NEAR(small / full, 0.8, 0.05);
}

} // namespace
} // namespace vel::test
