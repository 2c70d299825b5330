// The one escaper of markup text: each writer's choice of escapes gives exactly the references that
// writer has always written (the HTML pages, the notes, SVG drawings and XML parts read them back).
#include <gtest/gtest.h>

#include "platform/MarkupEscape.h"

#include <string>

namespace vel {
namespace {

TEST(MarkupEscape, WritesTheReferencesEachPlaceNeeds)
{
    const std::string text = "a&b<c>\"d'e\tf\rg\nh\x01i";
    struct TCase {
        unsigned escapes;
        const char* expected;
    };
    const TCase cases[] = {
        { 0, "a&amp;b<c>\"d'e\tf\rg\nh\x01i" },
        { meAngles, "a&amp;b&lt;c&gt;\"d'e\tf\rg\nh\x01i" },
        { meAngles | meQuotes, "a&amp;b&lt;c&gt;&quot;d'e\tf\rg\nh\x01i" },
        { meQuotes | meCrAsReference, "a&amp;b<c>&quot;d'e\tf&#13;g\nh\x01i" },
        { meAngles | meQuotes | meBreaksAsBr, "a&amp;b&lt;c&gt;&quot;d'e\tf<br>g<br>h\x01i" },
        { meAngles | meQuotes | meDropControls, "a&amp;b&lt;c&gt;&quot;d'e\tfghi" },
        { meAngles | meQuotes | meApostrophes | meLfAsReference,
            "a&amp;b&lt;c&gt;&quot;d&apos;e\tf\rg&#xA;h\x01i" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MarkupEscaped(text, c.escapes), c.expected) << "escapes " << c.escapes;
    EXPECT_EQ(HtmlEscaped("Tom & <Jerry> \"x\""), "Tom &amp; &lt;Jerry&gt; &quot;x&quot;");
    // Bytes of UTF-8 characters pass as they are.
    EXPECT_EQ(MarkupEscaped("\xC3\xA9<", meAngles | meDropControls), "\xC3\xA9&lt;");
}

} // namespace
} // namespace vel
