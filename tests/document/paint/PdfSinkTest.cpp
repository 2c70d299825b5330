/*
 * Checks how link addresses become PDF link targets, and how annotations are written out as
 * dictionary text. No document or painter is needed: values go straight into the functions and the
 * resulting strings are compared.
 */
#include "document/paint/pdf/PdfSink.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct LinkCase {
    const char* name;
    const char16_t* address;
    const char16_t* location;
    const char* uri;
};

class HyperlinkTargets : public ::testing::TestWithParam<LinkCase> { };

// Local paths must give a URI action too, since a launch action would have a viewer open the file
// itself.
TEST_P(HyperlinkTargets, BecomeUriActionsNeverLaunchActions)
{
    TPdfLinkAnnotation link;
    link.Target = HyperlinkTarget(GetParam().address, GetParam().location, "/home/ann/docs");
    EXPECT_EQ(link.Target.Kind, TPdfLinkTarget::UriAction);
    EXPECT_EQ(link.Target.Uri, GetParam().uri);
    EXPECT_EQ(link.Dictionary().find("Launch"), std::string::npos);
    EXPECT_NE(link.Dictionary().find("/S /URI"), std::string::npos);
}

// Relative paths start from the folder given above, so ".." climbs from docs to its parent. Spaces
// and # inside a path are escaped, but an existing %20 is not escaped twice.
INSTANTIATE_TEST_SUITE_P(Cases, HyperlinkTargets,
    ::testing::Values(LinkCase { "Web", u"http://example.org/a b", u"", "http://example.org/a%20b" },
        LinkCase { "WebWithLocation", u"https://example.org/p", u"sec 2", "https://example.org/p#sec%202" },
        LinkCase { "Mail", u"mailto:ann@example.org", u"", "mailto:ann@example.org" },
        LinkCase { "NonAscii", u"http://example.org/\u00e9", u"", "http://example.org/%C3%A9" },
        LinkCase { "KeepsEncoded", u"http://example.org/a%20b", u"", "http://example.org/a%20b" },
        LinkCase {
            "RelativePath", u"..\\other\\report #1.doc", u"", "file:///home/ann/other/report%20%231.doc" },
        LinkCase { "AbsolutePath", u"/tmp/x.pdf", u"", "file:///tmp/x.pdf" },
        LinkCase { "DriveLetterIsNoScheme", u"C:\\Docs\\a.doc", u"", "file:///C:/Docs/a.doc" },
        LinkCase { "PathWithLocation", u"notes.doc", u"intro", "file:///home/ann/docs/notes.doc#intro" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfLinkRect, IsWrittenLowerLeftFirstWhateverTheOrderGiven)
{
    // Left and right of the overlap, line bottom and top (PDF y runs upwards).
    TPdfRect r = TPdfRect::FromEdges(300, 72, 700.5, 712);
    EXPECT_EQ(r.Text(), "72 700.5 300 712");
    TPdfLinkAnnotation link;
    link.Rect = r;
    // The kind is left at its default, which writes a GoTo action with the page and top position.
    link.Target.Page = 2;
    link.Target.Top = 120;
    EXPECT_EQ(link.Dictionary(),
        "/Type /Annot /Subtype /Link /F 4 /Border [0 0 0] /Rect [72 700.5 300 712] /A << /S /GoTo /D [2 /XYZ "
        "null "
        "120 null] >>");
    TPdfLinkAnnotation uri;
    uri.Target.Kind = TPdfLinkTarget::UriAction;
    uri.Target.Uri = "http://x.org/(a)";
    // Parentheses delimit PDF strings, so those inside the address need a backslash.
    EXPECT_NE(uri.Dictionary().find("/URI (http://x.org/\\(a\\))"), std::string::npos);
}

TEST(PdfScheme, SchemesNeedTwoLettersBeforeTheColon)
{
    EXPECT_TRUE(HasUriScheme(u"http://a"));
    EXPECT_TRUE(HasUriScheme(u"svn+ssh://a"));
    // A single letter before the colon is taken as a drive, not a scheme.
    EXPECT_FALSE(HasUriScheme(u"C:\\a"));
    EXPECT_FALSE(HasUriScheme(u"report.doc"));
    // A scheme has to begin with a letter, so a leading digit rules it out.
    EXPECT_FALSE(HasUriScheme(u"1abc:x"));
}

} // namespace
} // namespace vel
