#include "PageFixture.h"

#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"

namespace vel::test {
namespace {

using PaginateTest = PageTest;

TEST_F(PaginateTest, GoldenDumpOfTwoPages)
{
    Add(u"Short.");
    AddLines(11);
    Layout();
    EXPECT_EQ(DumpLayout(*doc), "");
}

} // namespace
} // namespace vel::test
