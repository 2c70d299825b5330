// What the paste learns from a clipboard offer's format list and from URI lists.
#include "services/clipboard/ClipFormats.h"
#include "support/FakeClipboard.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TFakeClipOffer;

// Only local file URIs name files; escapes are decoded; a zero byte or another host is refused.
TEST(ClipFormats, UriListsNameLocalFilesOnly)
{
    const auto uris = ParseUriList("# comment\r\nfile:///home/u/a%20b.txt\r\n\r\nhttps://example.org/x\n");
    ASSERT_EQ(uris.size(), 2u);
    struct TCase {
        const char* uri;
        const char* path;
    };
    const TCase cases[] = {
        { "file:///home/u/a%20b.txt", "/home/u/a b.txt" },
        { "file://localhost/tmp/x", "/tmp/x" },
        { "file://server/share/x", "" },
        { "file:///bad%00name", "" },
        { "https://example.org/x", "" },
        { "file:///ends%2", "/ends%2" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LocalPathOfUri(c.uri), c.path) << c.uri;
}

// RTF and HTML win over the order of the list; otherwise the first picture, file list or text; a
// link list is text only when dragged.
TEST(ClipFormats, TheKindOfAnOfferFollowsItsFormats)
{
    struct TCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> formats;
        TClipOrigin origin;
        TClipKind kind;
        std::string picture;
    };
    const TCase cases[] = {
        { "text", { { "text/plain;charset=utf-8", "a" } }, TClipOrigin::Clipboard, ckText, "" },
        { "rtf last", { { "text/plain", "a" }, { "image/png", "p" }, { "application/rtf", "{" } },
            TClipOrigin::Clipboard, ckRtf, "image/png" },
        { "html", { { "text/plain", "a" }, { "text/html", "<p>" } }, TClipOrigin::Clipboard, ckHtml, "" },
        { "pictures", { { "image/bmp", "B" }, { "image/png", "p" } }, TClipOrigin::Clipboard, ckPicture,
            "image/png" },
        { "files", { { "text/uri-list", "file:///x.txt\r\n" } }, TClipOrigin::Drag, ckFiles, "" },
        { "dragged link", { { "text/uri-list", "https://a.b/\r\n" } }, TClipOrigin::Drag, ckText, "" },
        { "copied link", { { "text/uri-list", "https://a.b/\r\n" } }, TClipOrigin::Clipboard, ckNone, "" },
        { "nothing", { { "application/x-other", "?" } }, TClipOrigin::Clipboard, ckNone, "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeClipOffer offer(c.origin);
        for (const auto& [mime, data] : c.formats)
            offer.Set(mime, data);
        EXPECT_EQ(ClassifyClip(offer, std::chrono::milliseconds(100)), c.kind);
        EXPECT_EQ(BestClipFormat(offer, ckPicture), c.picture);
    }
    TFakeClipOffer own;
    own.Set(std::string(clipmime::Program), std::string("\x05\x02", 2));
    EXPECT_EQ(ClipPrivateWord(own, std::chrono::milliseconds(100)), 0x0205);
}

} // namespace
} // namespace vel
