// Ctrl+T and Ctrl+Shift+T (Increase and Decrease first line outdent) on a file read by the load
// method: the paragraph's left indent moves by a step while its first line stays where it was, as one
// undo step, and the file written keeps both indents.
#include "commands/LoadedDocCommandTest.h"
#include "document/model/ParFormat.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kIndentedRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\pard\\li720\\fi0 Indented paragraph of text.\\par"
      "\\pard Plain paragraph.\\par}";

struct THangingCase {
    const char* name;
    TCommandId command;
    int32_t left;
    int32_t first;
};

class HangingIndentTest : public LoadedDocCommandTest, public testing::WithParamInterface<THangingCase> { };

TEST_P(HangingIndentTest, TheLeftIndentStepsWhileTheFirstLineStays)
{
    LoadRtf(kIndentedRtf);
    CaretAt(0, 4);
    RunUndoable(GetParam().command);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    const TParFormat& format = back.doc->ParAt(0)->Format;
    EXPECT_EQ(format.Get(ppLeftIndent), GetParam().left);
    EXPECT_EQ(format.Get(ppFirstIndent), GetParam().first);
    EXPECT_EQ(format.Get(ppLeftIndent) + format.Get(ppFirstIndent), 720) << "the first line moved";
    EXPECT_EQ(back.doc->ParAt(1)->Format.Get(ppLeftIndent), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HangingIndentTest,
    testing::Values(THangingCase { "CtrlT", cmIncreaseFirstLineOutdent, 1080, -360 },
        THangingCase { "CtrlShiftT", cmDecreaseFirstLineOutdent, 360, 360 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
