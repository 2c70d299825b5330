// What the Styles and Lists panels answer about a document read through the load method: the style
// they highlight (the chosen one, else the caret paragraph's) and whether the selection lies wholly
// in the highlighted list.
#include "commands/LoadedDocCommandTest.h"
#include "commands/panels/StyleListPanelHandlers.h"
#include "document/lists/AutoList.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel::test {
namespace {

// Two bulleted paragraphs, a quoted paragraph outside the list, and a third bulleted one.
constexpr std::string_view kListAndQuote
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
      "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s3\\sbasedon0\\f0\\fs20\\i Quote;}}"
      "{\\*\\listtable{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
      "\\pard\\plain\\s0\\ls1\\fi-360\\li720\\f0\\fs20 One\\par"
      "\\pard\\plain\\s0\\ls1\\fi-360\\li720\\f0\\fs20 Two\\par"
      "\\pard\\plain\\s3\\f0\\fs20\\i Quoted\\par"
      "\\pard\\plain\\s0\\ls1\\fi-360\\li720\\f0\\fs20 Three\\par}";

class StyleListPanelChoiceTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kListAndQuote);
        ASSERT_NE(loaded->Styles, nullptr);
        ASSERT_EQ(loaded->ParCount(), 4);
    }
    const TAutoList* ListOf(int32_t par) const
    {
        const TListHandle handle = loaded->Pars[size_t(par)]->Format.List();
        const auto it = std::find_if(loaded->Lists.begin(), loaded->Lists.end(),
            [&](const auto& list) { return list->Handle() == handle; });
        return it == loaded->Lists.end() ? nullptr : it->get();
    }
    int32_t StyleNamed(std::u16string_view display) const
    {
        for (int32_t i = 0; i < loaded->Styles->Count(); ++i)
            if ((*loaded->Styles)[i].DisplayName == display)
                return i;
        return -1;
    }
};

TEST_F(StyleListPanelChoiceTest, SelectionBelongsOnlyWhenEveryTouchedParagraphIsInTheList)
{
    const TAutoList* list = ListOf(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ListOf(2), nullptr) << "the quoted paragraph is outside the list";
    struct TCase {
        int32_t fromPar, fromOffset, toPar, toOffset;
        bool belongs;
    };
    const TCase cases[] = {
        { 1, 1, 1, 1, true }, // the caret in a list paragraph
        { 2, 2, 2, 2, false }, // the caret in the quoted paragraph
        { 0, 1, 1, 2, true }, // across the first two items
        { 1, 0, 2, 3, false }, // partly outside: into the quoted paragraph
        { 0, 0, 3, 5, false }, // the whole text, the quoted paragraph included
        { 3, 0, 3, 5, true }, // the item after the gap
    };
    for (const TCase& c : cases) {
        if (c.fromPar == c.toPar && c.fromOffset == c.toOffset)
            CaretAt(c.fromPar, c.fromOffset);
        else
            SetSelection(*loaded, c.fromPar, c.fromOffset, c.toPar, c.toOffset, ssReplace);
        EXPECT_EQ(SelectionAllInList(*loaded, *list), c.belongs)
            << c.fromPar << ":" << c.fromOffset << "-" << c.toPar << ":" << c.toOffset;
    }
}

TEST_F(StyleListPanelChoiceTest, ChosenStyleFallsBackToTheCaretParagraphsStyle)
{
    const int32_t quote = StyleNamed(u"Quote");
    const int32_t normal = StyleNamed(u"Normal");
    ASSERT_GE(quote, 0);
    ASSERT_GE(normal, 0);
    ASSERT_NE(quote, normal);
    const std::u16string normalName = (*loaded->Styles)[normal].Name;
    struct TCase {
        int32_t caretPar;
        std::u16string chosen;
        int32_t expected;
    };
    const TCase cases[] = {
        { 2, u"", quote }, // nothing chosen: the caret paragraph's style
        { 0, u"", normal }, // the caret in a list paragraph of the default style
        { 2, normalName, normal }, // a chosen style wins over the caret's
        { 2, u"No such style", quote }, // a chosen style that is gone: the caret's again
    };
    for (const TCase& c : cases) {
        CaretAt(c.caretPar, 0);
        EXPECT_EQ(PanelChosenStyle(*loaded, c.chosen), c.expected)
            << c.caretPar << " " << Utf16ToUtf8(c.chosen);
    }
}

} // namespace
} // namespace vel::test
