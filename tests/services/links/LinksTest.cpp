/*
 * Tests how a piece of text is recognised as a link, taken apart, resolved against a base address
 * and finally opened. The first tests call the text functions directly with tables of cases. The
 * later ones pass a target to OpenHyperlink with a fake desktop and fake document targets, then
 * compare the returned outcome with what the fakes recorded and with the messages shown. The fakes
 * can be told to fail and the message boxes to answer no, so failing and declined paths run
 * without opening anything.
 */
#include "services/links/Links.h"

#include "support/EngineFixture.h"

namespace vel {
namespace {

// The endings that let a bare name pass as a web address. They are passed in by the caller, so
// example.com is recognised and example.xyz is not.
const std::vector<std::string> kDomains
    = { "au", "com", "de", "edu", "fr", "gov", "net", "nz", "org", "tv", "uk" };

struct TAddressCase {
    const char* text;
    bool webAddress;
};

class WebAddressTest : public ::testing::TestWithParam<TAddressCase> { };

TEST_P(WebAddressTest, Recognised)
{
    EXPECT_EQ(LooksLikeWebAddress(GetParam().text, kDomains), GetParam().webAddress) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, WebAddressTest,
    ::testing::Values(TAddressCase { "www.example.org", true }, TAddressCase { "WWW.Example.xyz", true },
        TAddressCase { "example.com", true }, // a known ending
        TAddressCase { "example.xyz", false }, // unknown ending, no scheme, no @
        TAddressCase { "1.2", false }, // a version number: the ending is a number
        TAddressCase { "ada@example.xyz", true }, TAddressCase { "https://example.xyz/a", true },
        TAddressCase { "http://localhost", false }, // no dot domain
        TAddressCase { "", false }, TAddressCase { "end.", false }));

TEST(UrlTest, SchemesAndEncoding)
{
    EXPECT_TRUE(HasUrlScheme("MAILTO:ada@example.com"));
    // Only certain schemes count, so a well-formed address with another one is reported as having
    // none.
    EXPECT_FALSE(HasUrlScheme("gopher://x"));
    EXPECT_EQ(EnsureUrlScheme("example.com/a"), "http://example.com/a");
    EXPECT_EQ(EnsureUrlScheme("www.example.com"), "http://www.example.com");
    EXPECT_EQ(EnsureUrlScheme("https://example.com"), "https://example.com");
    EXPECT_EQ(StripFileScheme("file:///home/ada/a.rtf"), "/home/ada/a.rtf");
    // Encoding works on UTF-8 bytes, so the one letter é becomes two escapes.
    EXPECT_EQ(PercentEncodeURL("a b\xC3\xA9"), "a%20b%C3%A9");
    // The scheme is returned in lower case, so callers can compare it directly, whatever the
    // spelling in the document.
    EXPECT_EQ(UrlSchemeOf("JavaScript:alert(1)"), "javascript");
    EXPECT_EQ(UrlSchemeOf("C:\\docs\\a.rtf"), "") << "a drive letter is no scheme";
    EXPECT_EQ(UrlSchemeOf("/home/ada/a:b.rtf"), "");
    // The first URL line is empty and is passed over; the search goes on to the next one that has
    // a value.
    EXPECT_EQ(GetInternetShortcutURL("[InternetShortcut]\r\nURL=\r\nURL=https://example.com\r\n"),
        "https://example.com");
}

TEST(UrlTest, ParseComponents)
{
    // The surrounding blanks are trimmed. The path comes back without its leading slash, and
    // absolutePath keeps that fact for putting the address together again.
    const TURLComponents web = ParseURLComponents(" http://host.org/a/b.htm;p?q=1#frag ");
    EXPECT_EQ(web.scheme, "http");
    EXPECT_EQ(web.host, "host.org");
    EXPECT_EQ(web.path, "a/b.htm");
    EXPECT_TRUE(web.absolutePath);
    EXPECT_EQ(web.params, "p");
    EXPECT_EQ(web.query, "q=1");
    EXPECT_EQ(web.fragment, "frag");

    // Here the drive letter does come back as the scheme, unlike with UrlSchemeOf, so a caller
    // that may get Windows paths has to tell the two apart.
    const TURLComponents drive = ParseURLComponents("C:\\docs\\a.rtf");
    EXPECT_EQ(drive.scheme, "C");
    EXPECT_EQ(drive.path, "\\docs\\a.rtf");
    EXPECT_FALSE(drive.isFile);

    const TURLComponents file = ParseURLComponents("file:///home/ada/a.rtf");
    EXPECT_TRUE(file.isFile);
    EXPECT_EQ(file.host, "home");
    // An address that starts with two slashes names a host without a scheme, and http is filled
    // in.
    EXPECT_EQ(ParseURLComponents("//host.org/x").scheme, "http");
}

// A base address, a reference found in it, and the address expected from joining the two.
struct TResolveCase {
    const char* base;
    const char* relative;
    const char* resolved;
};

class ResolveUrlTest : public ::testing::TestWithParam<TResolveCase> { };

TEST_P(ResolveUrlTest, Resolves)
{
    EXPECT_EQ(ResolveURL(GetParam().base, GetParam().relative), GetParam().resolved);
}

// The last segment of the base is dropped first: /a/b/c.htm gives the folder /a/b/, and "../d.htm"
// then leads to /a/d.htm. Surplus ".." steps stop at the root of the host. A lone fragment keeps
// the file and the query, an empty reference returns the base, and an empty base returns the
// reference.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveUrlTest,
    ::testing::Values(TResolveCase { "http://h.org/a/b/c.htm", "../d.htm", "http://h.org/a/d.htm" },
        TResolveCase { "http://h.org/a/b/c.htm?x=1", "#top", "http://h.org/a/b/c.htm?x=1#top" },
        TResolveCase { "http://h.org/a/b/c.htm", "./e/f.htm", "http://h.org/a/b/e/f.htm" },
        TResolveCase { "http://h.org/a/c.htm", "../../../x.htm", "http://h.org/x.htm" },
        TResolveCase { "http://h.org/a/b/c.htm", "/root.htm", "http://h.org/root.htm" },
        TResolveCase { "http://h.org/a/b/c.htm", "https://o.net/z", "https://o.net/z" },
        TResolveCase { "http://h.org/a/c.htm", "..", "http://h.org/" }, TResolveCase { "", "x.htm", "x.htm" },
        TResolveCase { "http://h.org/a", "", "http://h.org/a" }));

// A desktop that records what it is asked to open.
class TFakeDesktop final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override
    {
        // Recorded before the result is returned, so an attempt that fails shows up in the list as
        // well.
        opened.push_back("url " + url);
        return works;
    }
    bool OpenPath(const fs::path& path) override
    {
        opened.push_back("path " + path.string());
        return works;
    }
    bool ShowInFolder(const fs::path& path) override
    {
        opened.push_back("show " + path.string());
        return works;
    }
    std::vector<std::string> opened;
    bool works = true;
};

// Decides by path alone: one configured document counts as already open, and files ending in
// exactly ".rtf" can be opened as documents. Other files are turned down, which leaves them to the
// desktop.
class TFakeTargets final : public ILinkTargets {
public:
    bool ActivateOpenDocument(const fs::path& path) override { return path == openDocument; }
    bool OpenAsDocument(const fs::path& path) override { return path.extension() == ".rtf"; }
    void CopyText(const std::string& text) override { clipboard = text; }
    fs::path openDocument;
    std::string clipboard;
};

// The base class supplies the message recorder and the temporary folder; each test gets fresh
// fakes, with a desktop that works.
class OpenHyperlinkTest : public test::EngineTest {
protected:
    TLinkOutcome Open(std::string_view target) { return OpenHyperlink(target, kDomains, desktop, targets); }
    TFakeDesktop desktop;
    TFakeTargets targets;
};

TEST_F(OpenHyperlinkTest, WebAndMailOpenDirectly)
{
    EXPECT_EQ(Open(" www.example.org/a b "), TLinkOutcome::OpenedWeb);
    EXPECT_EQ(Open("https://example.xyz"), TLinkOutcome::OpenedWeb);
    EXPECT_EQ(Open("ada@example.org"), TLinkOutcome::OpenedMail);
    EXPECT_EQ(Open("mailto:bob@example.xyz"), TLinkOutcome::OpenedMail);
    EXPECT_EQ(desktop.opened,
        (std::vector<std::string> { "url http://www.example.org/a b", "url https://example.xyz",
            "url MAILTO:ada@example.org", "url mailto:bob@example.xyz" }));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OpenHyperlinkTest, ABrowserThatFailsLeavesTheAddressOnTheClipboard)
{
    desktop.works = false;
    EXPECT_EQ(Open("example.com"), TLinkOutcome::Failed);
    // The clipboard gets the completed address with its scheme, not the text of the link, so it
    // can be pasted into a browser as it is.
    EXPECT_EQ(targets.clipboard, "http://example.com");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("http://example.com"), std::string::npos);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
}

TEST_F(OpenHyperlinkTest, ProgramsAndOtherSchemesAskFirstWithNoAsDefault)
{
    // Answers no to the coming questions, so that a launch without asking would show in
    // desktop.opened.
    messages.defaultAnswer = { mrNo, false };
    EXPECT_EQ(Open("/home/ada/run.sh"), TLinkOutcome::Declined);
    EXPECT_EQ(Open("javascript:alert(1)"), TLinkOutcome::Declined);
    EXPECT_EQ(Open("smb://server/share"), TLinkOutcome::Declined);
    EXPECT_TRUE(desktop.opened.empty()) << "declining opens nothing";
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].optionalMessage, 11);
    EXPECT_EQ(messages.shown[0].defaultButton, mbiNo);
    EXPECT_TRUE(messages.shown[0].text.starts_with("Opening /home/ada/run.sh\r\r"));

    messages.defaultAnswer = { mrYes, false };
    // The file scheme is removed before the launch, so the desktop receives a plain path. The
    // earlier refusals left no entry, which makes this the only one.
    EXPECT_EQ(Open("file:///home/ada/run.sh"), TLinkOutcome::OpenedFile);
    EXPECT_EQ(desktop.opened, (std::vector<std::string> { "path /home/ada/run.sh" }));
}

TEST_F(OpenHyperlinkTest, DocumentsPicturesAndMedia)
{
    targets.openDocument = "/home/ada/Open.rtf";
    // The fake would accept this file as a document to open as well, so the outcome proves that a
    // document already open is looked for first.
    EXPECT_EQ(Open("/home/ada/Open.rtf"), TLinkOutcome::ActivatedDocument);
    EXPECT_EQ(Open("/home/ada/Other.rtf"), TLinkOutcome::OpenedDocument);
    // The capital extension shows that picture types are matched without regard to case.
    EXPECT_EQ(Open("/home/ada/Photo.JPG"), TLinkOutcome::OpenedFile);
    EXPECT_EQ(Open("/home/ada/song.mp3"), TLinkOutcome::OpenedFile);
    EXPECT_TRUE(messages.shown.empty()) << "pictures and media run nothing: no question";

    desktop.works = false;
    EXPECT_EQ(Open("/home/ada/gone.png"), TLinkOutcome::Failed);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The text uses a bare carriage return as its line break, and the path is quoted in full.
    EXPECT_EQ(messages.shown[0].text,
        "Unable to open \"/home/ada/gone.png\".\rHyperlink might be associated with an "
        "obsolete file.");
}

TEST_F(OpenHyperlinkTest, ShowInFolderOpensTheFolderOfAMissingFile)
{
    ShowInFolder(temp.Path(), desktop);
    ShowInFolder(temp.Path() / "missing.rtf", desktop);
    // An existing path is shown in its folder. For a missing file there is nothing to select, so
    // its parent folder is opened as a path instead, which explains the two different prefixes.
    EXPECT_EQ(desktop.opened,
        (std::vector<std::string> { "show " + temp.Path().string(), "path " + temp.Path().string() }));
}

} // namespace
} // namespace vel
