#include "document/layout/pages/PageFixture.h"

#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"

namespace vel::test {
namespace {

using DropCapFlowTest = PageTest;

TEST_F(DropCapFlowTest, TextWrapsBesideTheDropCapBox)
{
    std::u16string words;
    for (int i = 0; i < 40; ++i)
        words += u"abcd ";
    TPar& par = Add(u"D" + words);
    auto mark = std::make_unique<TField>(uint8_t(mkDropCap));
    auto settings = std::make_unique<TDropCapSettings>();
    settings->Values[1] = -720; // three lines high
    mark->OwnedData = std::move(settings);
    TField* cap = doc->AddMark(std::move(mark));
    MakeRange(0, 0, 0, 1, cap->Range);
    // The drop-cap marks go around the first letter.
    TMemory rest;
    const size_t head = kCodeEntrySize + 2; // the size entry and "D"
    rest.Append(par.Content.Data() + head, par.Content.Size() - head);
    par.Content.SetSize(kCodeEntrySize);
    par.AppendCode(pcMarkStart, cap->Handle());
    par.AppendText(u"D");
    par.AppendCode(pcMarkEnd, cap->Handle());
    par.Content.Append(rest.Data(), rest.Size());
    par.RecountChars();
    par.ContentChanged();
    Add(u"next");
    Layout();
    ASSERT_GE(par.Lines.size(), 2u);
    const TLine& capLine = *par.Lines.front();
    ASSERT_NE(capLine.Box, nullptr) << DumpLayout(*doc);
    EXPECT_TRUE(capLine.Box->Flags & bfDropCap);
    EXPECT_EQ(capLine.Box->Height(), 720);
    EXPECT_EQ(capLine.Box->Parent, par.Lines[1]->Box);
    // Beside the drop cap the lines are narrower than the nine words of a free line.
    EXPECT_LT(par.Lines[1]->CharCount, 45) << DumpLayout(*doc);
    int32_t below = -1;
    for (const TLine* l : par.Lines)
        if (l->Box && !(l->Flags & lfDropCap) && l->Top >= 720 && below < 0)
            below = l->CharCount;
    EXPECT_EQ(below, 45) << DumpLayout(*doc);
    EXPECT_GE(PageTopOfLine(1, 0), 720 + 720);
}

} // namespace
} // namespace vel::test
