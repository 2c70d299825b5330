// A long table read from RTF starts on the page where it stands even when it begins with a heading row
// or follows a paragraph kept with it: those keep with the first row after them, never with the whole
// table.
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TKeepCase {
    const char* name;
    const char* intro; // the paragraph before the table
    const char* firstRow; // row words of the first row
};

class TableKeepTest : public ImportTest, public ::testing::WithParamInterface<TKeepCase> { };

TEST_P(TableKeepTest, LongTableStartsWhereItStands)
{
    std::string rtf
        = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + GetParam().intro + " Intro\\par ";
    for (int row = 0; row < 80; ++row)
        rtf += std::string("\\trowd") + (row == 0 ? GetParam().firstRow : "")
            + "\\cellx3000\\cellx6000\\pard\\intbl Row " + std::to_string(row) + "\\cell Value\\cell\\row ";
    rtf += "\\pard After\\par}";
    const auto file = temp / "table.rtf";
    WriteBytes(file, rtf);
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    auto pageOf = [&](int32_t index) {
        const TPar* par = doc->ParAt(index);
        return par && !par->Lines.empty() && par->Lines.front()->Box
            ? par->Lines.front()->Box->Page()->PageIndex
            : -1;
    };
    EXPECT_EQ(pageOf(0), 0);
    EXPECT_EQ(pageOf(1), 0); // the first row's first cell
    EXPECT_EQ(pageOf(4), 0); // the second row
    EXPECT_EQ(PageCount(*doc), 2);
    FreeLayout(*doc);
}

INSTANTIATE_TEST_SUITE_P(Keeps, TableKeepTest,
    ::testing::Values(TKeepCase { "HeadingRow", "", "\\trhdr" }, TKeepCase { "KeptIntro", "\\keepn", "" },
        TKeepCase { "KeptIntroAndHeadingRow", "\\keepn", "\\trhdr" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
