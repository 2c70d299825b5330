// File paths written in a document read from RTF are found whole under the pointer or caret, from any
// of their characters: this system's absolute and home paths as well as drive paths of documents
// written elsewhere.
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class PathLookupTest : public ImportTest { };

TEST_F(PathLookupTest, PathsOfALoadedDocumentAreFoundWhole)
{
    const auto file = temp / "paths.rtf";
    WriteBytes(file,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 "
        "Open /home/u/report.docx or C:\\\\Users\\\\x.docx, not and/or.\\par}");
    const TLoaded loaded = LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const std::u16string text = u"Open /home/u/report.docx or C:\\Users\\x.docx, not and/or.";
    struct TCase {
        std::u16string_view at;
        int32_t start, count;
    } cases[] = { { u"home", 5, 19 }, { u"report", 5, 19 }, { u"Users", 28, 15 }, { u"and/or", 0, 0 } };
    for (const TCase& c : cases) {
        const int32_t at = int32_t(text.find(c.at)) + 1;
        TTextSpan span;
        GetFilePathAt(*loaded.doc, { 0, at, 0, 0 }, span);
        EXPECT_EQ(span.Count, c.count) << "at " << at;
        if (c.count) {
            EXPECT_EQ(span.Start, c.start);
        }
    }
}

} // namespace
} // namespace vel::test
