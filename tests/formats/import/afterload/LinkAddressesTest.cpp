/*
 * Checks how a link's address is resolved against the address of its page, and how addresses are
 * told apart as web or local. The first test runs once per table row and compares one resolved
 * address; the second calls the two classifying functions directly.
 */
#include "formats/import/afterload/LinkAddresses.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct ResolveCase {
    const char* name;
    std::u16string base, address, expected;
};

class ResolveAddress : public ::testing::TestWithParam<ResolveCase> { };

TEST_P(ResolveAddress, AgainstPageAddress)
{
    const ResolveCase& c = GetParam();
    // Both sides become UTF-8, so a mismatch prints as readable text.
    EXPECT_EQ(Utf16ToUtf8(ResolveRelativeAddress(c.base, c.address)), Utf16ToUtf8(c.expected));
}

// The base's query goes before its folder is found: in "/c/d?x=/y" the folder is "/c/", although
// the last slash stands in the query. Surplus "../" steps stop at the host's root.
INSTANTIATE_TEST_SUITE_P(Addresses, ResolveAddress,
    ::testing::Values(ResolveCase { "SameFolder", u"http://a.b/c/d.html", u"e.png", u"http://a.b/c/e.png" },
        ResolveCase { "ParentFolder", u"http://a.b/c/d/e.html", u"../f.png", u"http://a.b/c/f.png" },
        ResolveCase { "TooManyParents", u"http://a.b/c.html", u"../../f.png", u"http://a.b/f.png" },
        ResolveCase { "RootRelative", u"https://a.b/c/d.html?q=1", u"/x/y.png", u"https://a.b/x/y.png" },
        ResolveCase { "SchemeRelative", u"https://a.b/c", u"//cdn.b/x.png", u"https://cdn.b/x.png" },
        ResolveCase { "AbsoluteStays", u"http://a.b/c", u"ftp://x/y", u"ftp://x/y" },
        ResolveCase { "QueryOfBaseDropped", u"http://a.b/c/d?x=/y", u"e.png?s=1", u"http://a.b/c/e.png?s=1" },
        ResolveCase { "HostOnlyBase", u"http://a.b", u"e.png", u"http://a.b/e.png" },
        ResolveCase { "NoBase", u"", u"e.png", u"e.png" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkAddresses, SchemesAndLocalFiles)
{
    EXPECT_TRUE(IsWebAddress(u"HTTPS://a.b/c"));
    EXPECT_TRUE(IsWebAddress(u"http://a"));
    // The scheme must match whole, and "//" must follow its colon.
    EXPECT_FALSE(IsWebAddress(u"httpx://a"));
    EXPECT_FALSE(IsWebAddress(u"http:a"));
    EXPECT_FALSE(IsWebAddress(u"file:///etc/x"));
    std::filesystem::path file;
    EXPECT_TRUE(LocalFileOfAddress(u"file:///tmp/a.png", file));
    EXPECT_EQ(file, "/tmp/a.png");
    // Without a scheme the address counts as a local path and stays relative.
    EXPECT_TRUE(LocalFileOfAddress(u"pics/a.png", file));
    EXPECT_EQ(file, "pics/a.png");
    EXPECT_FALSE(LocalFileOfAddress(u"http://a/b.png", file));
    EXPECT_FALSE(LocalFileOfAddress(u"smb://host/b.png", file));
}

} // namespace
} // namespace vel
