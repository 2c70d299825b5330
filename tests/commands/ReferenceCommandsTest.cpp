// List, table-of-contents, index and outline-level commands the way the program runs them: a file read
// by the load method, the command through the command manager and the document's executor, and one
// Undo taking it back.
#include "commands/LoadedDocCommandTest.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/paint/view/ViewPainter.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/Style.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kReferenceCommandsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\b\\f0\\fs28 heading "
      "1;}}"
      "\\pard\\plain\\s0\\f0\\fs20\\par"
      "\\pard\\plain\\s1\\b\\f0\\fs28 Apples{\\field{\\*\\fldinst {XE \"Apple\"}}{\\fldrslt }}\\par"
      "\\pard\\plain\\s0\\f0\\fs20 1.\\tab Red\\par\\pard\\plain\\s0\\f0\\fs20 2.\\tab Green\\par"
      "\\pard\\plain\\s0\\f0\\fs20\\par}";

class ReferenceCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        const auto file = temp.Path() / "references.rtf";
        WriteBytes(file, kReferenceCommandsRtf);
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        CommandTest::TearDown();
    }
    void CaretAt(int32_t par)
    {
        Deselect(*loaded, 0);
        loaded->Caret = { par, 0, 0, 0 };
    }
    int Fields(uint8_t code)
    {
        int count = 0;
        for (TField* mark : MarkList(*loaded))
            count += mark->Kind == mkField && mark->FieldType == code;
        return count;
    }

    std::unique_ptr<TDoc> loaded;
};

TEST_F(ReferenceCommandsTest, NumberingSwitchesATypedListOnAndOff)
{
    SetSelection(*loaded, 2, 0, 3, 4, ssReplace);
    RunCommand(cmNumbering);
    EXPECT_EQ(ParTexts(*loaded)[2], "Red<2>");
    EXPECT_EQ(ParTexts(*loaded)[3], "Green<2>");
    const TListHandle list = loaded->Pars[2]->Format.List();
    ASSERT_NE(list, kNilHandle);
    EXPECT_EQ(loaded->Pars[3]->Format.List(), list);
    RunCommand(cmNumbering);
    EXPECT_EQ(loaded->Pars[2]->Format.List(), kNilHandle);
    RunCommand(cmUndo);
    RunCommand(cmUndo);
    EXPECT_EQ(ParTexts(*loaded)[2], "1.<9>Red<2>");
}

TEST_F(ReferenceCommandsTest, TableOfContentsIndexAndOutlineLevelFromTheMenus)
{
    // A heading one level down takes the next heading style.
    CaretAt(1);
    EXPECT_TRUE(commands->IsCommandEnabled(cmOutlineLevel)) << commands->GetReasonText();
    commands->ExecuteWithArg<cmOutlineLevel>(int32_t(1));
    const TStyle* style = loaded->Styles->At(loaded->Pars[1]->StyleIndex());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->BuiltInId, bs::kHeading1 + 1);

    CaretAt(0);
    RunCommand(cmTableOfContents);
    EXPECT_EQ(Fields(ftToc), 1);
    EXPECT_EQ(ParTexts(*loaded)[0], "Table Of Contents<2>");
    EXPECT_EQ(ParTexts(*loaded)[1].substr(0, 7), "Apples<");
    // Updating in the table replaces it.
    CaretAt(1);
    RunCommand(cmUpdateEntireTableOfContents);
    EXPECT_EQ(Fields(ftToc), 1);

    // A new index takes the instruction the user last confirmed.
    const int32_t last = loaded->StoryCounts[stMain] - 1;
    CaretAt(last);
    GetConfigMan().General().indexInstr = u"INDEX \\h \"A\" \\c \"2\"";
    RunCommand(cmIndexDialog);
    EXPECT_EQ(Fields(ftIndex), 1);
    bool found = false;
    for (const std::string& text : ParTexts(*loaded))
        found = found || text == "Apple, 1<2>";
    // Two columns between continuous section breaks, with a letter heading.
    EXPECT_EQ(ParTexts(*loaded)[size_t(last)], "<3>");
    EXPECT_EQ(ParTexts(*loaded)[size_t(last) + 1], "A<2>");
    EXPECT_EQ(ParTexts(*loaded)[size_t(last) + 3], "<3>");
    EXPECT_TRUE(found);
    RunCommand(cmUndo);
    EXPECT_EQ(Fields(ftIndex), 0);
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

// Margins of 1.25 inches on a Letter page: the text ends 696 pixels from the page's left edge.
constexpr std::string_view kWideMarginsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\stylesheet{\\s0\\f0\\fs24 Normal;}"
      "{\\s1\\b\\f0\\fs32\\snext0 heading 1;}}\\paperw12240\\paperh15840\\margl1800\\margr1800"
      "\\pard\\plain\\s1\\b\\f0\\fs32 Introduction\\par\\pard\\plain\\s0\\f0\\fs24 Some text.\\par"
      "\\pard\\plain\\s1\\b\\f0\\fs32 Results\\par\\pard\\plain\\s0\\f0\\fs24 More text.\\par}";
constexpr int32_t kTextRightPx = (12240 - 1800) / 15;

class TableOfContentsPaint : public LoadedDocCommandTest {
protected:
    std::unique_ptr<TBitmap> FirstPage()
    {
        PaginateToEnd(*loaded);
        std::unique_ptr<TBitmap> bitmap;
        EXPECT_TRUE(PaintPagePicture(*loaded, 0, 100, bitmap));
        return bitmap;
    }
    static int32_t InkRightOf(const TBitmap& page, int32_t x0)
    {
        int32_t ink = 0;
        for (int32_t y = 0; y < page.Height(); ++y)
            for (int32_t x = x0; x < page.Width(); ++x) {
                const uint32_t c = page.Pixel(x, y);
                ink += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 600;
            }
        return ink;
    }
};

// The table as Insert Table of Contents makes it in a document with wide margins, then updated from
// within: its dot leaders and page numbers end at the text's right edge, and the update (nothing in
// the document changed) paints the same page, title whole and in its style.
TEST_F(TableOfContentsPaint, LeadersEndAtTheMarginAndAnUpdateKeepsTheWholeTitle)
{
    LoadRtf(kWideMarginsRtf);
    PaginateToEnd(*loaded);
    CaretAt(0, 0);
    RunCommand(cmTableOfContents);
    ASSERT_EQ(ParTexts(*loaded)[0], "Table Of Contents<2>");
    const auto inserted = FirstPage();
    ASSERT_TRUE(inserted);
    EXPECT_EQ(InkRightOf(*inserted, kTextRightPx + 2), 0);
    EXPECT_GT(InkRightOf(*inserted, kTextRightPx - 12), 0) << "the page numbers end at the margin";

    CaretAt(1, 0);
    RunCommand(cmUpdateEntireTableOfContents);
    const TStyle* title = loaded->Styles->At(loaded->Pars[0]->StyleIndex());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->BuiltInId, bs::kTocTitle);
    const auto updated = FirstPage();
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Width(), inserted->Width());
    ASSERT_EQ(updated->Height(), inserted->Height());
    int32_t differing = 0;
    for (int32_t y = 0; y < inserted->Height(); ++y)
        for (int32_t x = 0; x < inserted->Width(); ++x)
            differing += updated->Pixel(x, y) != inserted->Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace vel::test
