// Desktop entries as links to documents: what a [Desktop Entry] group leads to, file URLs both ways,
// and an entry written for a document read back to that document.
#include "services/links/DesktopLinks.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// One entry text with the name and target expected from it. The two are independent: an entry
// without a usable target can still yield its name.
struct TEntryCase {
    const char* what;
    const char* text;
    const char* name;
    const char* target; // "" when the entry leads nowhere
};

TEST(DesktopLinks, EntriesLeadOnlyToAbsoluteLocalFiles)
{
    // In the second case the value escapes are resolved first to last: \s gives a blank, \n a line
    // break, a doubled backslash a single one, and the unknown \q stays as written. In the third,
    // %23 becomes a # that belongs to the file name, while a literal # or ? in a later case ends
    // the path.
    const TEntryCase cases[] = {
        { "plain link", "[Desktop Entry]\nType=Link\nName=Letter\nURL=file:///home/a/Letter.rtf\n", "Letter",
            "/home/a/Letter.rtf" },
        { "escapes in values", "[Desktop Entry]\nType=Link\nName=\\sTwo\\nlines\\\\x\\q\nURL=file:///a\\sb\n",
            " Two\nlines\\x\\q", "/a b" },
        { "percent escapes", "[Desktop Entry]\nType=Link\nURL=file:///d/Q3%20report%20%231%C3%A9.rtf\n", "",
            "/d/Q3 report #1\xC3\xA9.rtf" },
        { "localhost, CRLF, BOM, blanks around =",
            "\xEF\xBB\xBF[Desktop Entry]\r\nType = Link\r\nURL = file://localhost/x.rtf\r\n", "", "/x.rtf" },
        { "comments, localised name, other groups",
            "# c\n[Other]\nURL=file:///wrong\n[Desktop Entry]\nName[de]=Brief\nName=Letter\nType=Link\n"
            "URL=file:///right\n[Desktop Action x]\nURL=file:///also-wrong\n",
            "Letter", "/right" },
        { "first of a repeated key", "[Desktop Entry]\nType=Link\nURL=file:///one\nURL=file:///two\n", "",
            "/one" },
        { "query and fragment cut", "[Desktop Entry]\nType=Link\nURL=file:///a.rtf?x=1#top\n", "", "/a.rtf" },
        { "missing URL", "[Desktop Entry]\nType=Link\nName=Nothing\n", "Nothing", "" },
        { "web URL", "[Desktop Entry]\nType=Link\nURL=https://example.org/a.rtf\n", "", "" },
        { "relative file URL", "[Desktop Entry]\nType=Link\nURL=file:docs/a.rtf\n", "", "" },
        { "bare relative path", "[Desktop Entry]\nType=Link\nURL=docs/a.rtf\n", "", "" },
        { "remote host", "[Desktop Entry]\nType=Link\nURL=file://server/share/a.rtf\n", "", "" },
        { "host without path", "[Desktop Entry]\nType=Link\nURL=file://localhost\n", "", "" },
        { "encoded NUL", "[Desktop Entry]\nType=Link\nURL=file:///a%00.rtf\n", "", "" },
        { "an application", "[Desktop Entry]\nType=Application\nExec=rm -rf ~\nURL=file:///a.rtf\n", "", "" },
        { "no group", "Type=Link\nURL=file:///a.rtf\n", "", "" },
    };
    for (const TEntryCase& c : cases) {
        const TDesktopLink link = ParseDesktopLink(c.text);
        EXPECT_EQ(link.name, c.name) << c.what;
        // An empty target is how a refusal shows; an application entry gets none even though its
        // URL names a local file.
        EXPECT_EQ(link.target.string(), c.target) << c.what;
    }
}

TEST(DesktopLinks, AWrittenEntryLeadsBackToItsDocument)
{
    // Names that break if encoding is left out: a literal # or ? would end the path, and the %20
    // inside "a%20b?.docx" would come back as a blank unless its percent sign is itself escaped.
    const std::filesystem::path documents[] = { "/home/u/Q3 report #1.rtf", "/tmp/a%20b?.docx",
        "/home/u/\xC3\xA9t\xC3\xA9/notes.txt", "/x/100%.rtf" };
    for (const auto& document : documents) {
        // The line break and the backslash must be escaped by the writer, or the name would end
        // early or read back changed.
        const std::string name = document.filename().string() + "\n\\ tail";
        // The added leading blank would be lost to trimming after the = sign if it were written as
        // it is.
        const std::string text = DesktopLinkText(document, " " + name);
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << "one line per key: " << text;
        const TDesktopLink link = ParseDesktopLink(text);
        EXPECT_EQ(link.type, "Link");
        EXPECT_EQ(link.name, " " + name);
        EXPECT_EQ(link.target, document) << link.url;
        // The URL must consist of visible ASCII without # and ?. The cast matters where char is
        // unsigned or signed alike: bytes from 0x80 up are compared as 128 to 255.
        for (const char c : link.url)
            EXPECT_TRUE(c > ' ' && c != '#' && c != '?' && static_cast<unsigned char>(c) < 0x80) << link.url;
    }
    // Slashes separate folders and stay as they are; the blank and the # inside the names are
    // escaped.
    EXPECT_EQ(FileUrlOf("/a b/c#d"), "file:///a%20b/c%23d");
    // The scheme is matched without regard to case, but the path keeps its capital A, because file
    // names here are case-sensitive.
    EXPECT_EQ(LocalPathOfFileUrl("FILE:///A"), std::filesystem::path("/A"));
}

} // namespace
} // namespace vel
