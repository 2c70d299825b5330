// The clipboard history and the classification of clipboard content, with offers made up by the
// tests as another program would offer its data.
#include "services/clipboard/ClipHistory.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/clipboard/ClipContent.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace vel {
namespace {

// An offer with fixed formats; a format mapped to nothing is listed but cannot be read.
class TListedOffer final : public IClipOffer {
public:
    explicit TListedOffer(std::vector<std::pair<std::string, std::string>> formats)
        : formats_(std::move(formats))
    {
    }
    TClipOrigin Origin() const override { return TClipOrigin::Clipboard; }
    std::vector<std::string> Formats() const override
    {
        std::vector<std::string> names;
        for (const auto& [mime, data] : formats_)
            names.push_back(mime);
        return names;
    }
    // Compares the whole name, parameters included, and ignores both the wait and the size limit.
    // An entry with empty data is passed over, so a later entry of the same name that has data
    // would still be read.
    std::optional<TClipBytes> Read(std::string_view mime, std::chrono::milliseconds, size_t) override
    {
        for (const auto& [name, data] : formats_)
            if (name == mime && !data.empty())
                return TClipBytes(data.begin(), data.end());
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::string, std::string>> formats_;
};

TListedOffer Listed(std::initializer_list<std::pair<std::string, std::string>> formats)
{
    return TListedOffer(std::vector<std::pair<std::string, std::string>>(formats));
}

TListedOffer Text(const std::string& text)
{
    return Listed({ { "text/plain", text } });
}

struct TKindCase {
    const char* name;
    std::vector<std::string> formats;
    TClipContentKind kind;
    const char* preferred;
};

class ClipContentKindTest : public ::testing::TestWithParam<TKindCase> { };

// Both functions get the same list, so kind and preferred format must agree. The name has to come
// back exactly as listed, such as "text/plain;charset=utf-8", because an offer like TListedOffer
// finds data only under the full name.
TEST_P(ClipContentKindTest, ClassifiesByPrecedenceAndOrder)
{
    EXPECT_EQ(ClassifyClipFormats(GetParam().formats), GetParam().kind);
    EXPECT_EQ(PreferredClipFormat(GetParam().formats), GetParam().preferred);
}

// The cases set list order against precedence: with image/bmp listed before text/rtf the rich text
// still wins, and text/plain listed first loses to a picture, HTML or a file list. With no known
// format the preferred name is empty.
INSTANTIATE_TEST_SUITE_P(Cases, ClipContentKindTest,
    ::testing::Values(
        TKindCase { "RtfBeforeBitmap", { "image/bmp", "text/rtf" }, TClipContentKind::RichText, "text/rtf" },
        TKindCase {
            "TextThenPicture", { "text/plain", "image/png" }, TClipContentKind::Picture, "image/png" },
        TKindCase { "HtmlAndText", { "text/plain", "text/html" }, TClipContentKind::Html, "text/html" },
        TKindCase {
            "TextAlone", { "text/plain;charset=utf-8" }, TClipContentKind::Text, "text/plain;charset=utf-8" },
        TKindCase { "Files", { "text/plain", "text/uri-list" }, TClipContentKind::Files, "text/uri-list" },
        TKindCase { "OtherRtfName", { "application/rtf" }, TClipContentKind::RichText, "application/rtf" },
        TKindCase { "Nothing", { "application/x-unknown" }, TClipContentKind::Nothing, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipContentTest, AFormatThatCannotBeReadFallsBackInOrder)
{
    TListedOffer offer = Listed({ { "text/html", "" }, { "text/rtf", "{\\rtf1 x}" }, { "text/plain", "x" } });
    std::string mime = "text/html";
    // mime goes in as the wanted format and comes out as the one actually read. Here text/html is
    // listed but yields nothing, and text/plain is taken although the readable text/rtf stands
    // before it in the list.
    const auto bytes = ReadClipWithFallback(offer, mime);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(mime, "text/plain") << "text comes first in the fallback order";
}

struct TCaptionCase {
    const char* name;
    std::u16string text;
    std::string caption;
};

class ClipCaptionTest : public ::testing::TestWithParam<TCaptionCase> { };

TEST_P(ClipCaptionTest, FirstLineTrimmedAndQuoted)
{
    EXPECT_EQ(ClipTextCaption(GetParam().text), GetParam().caption);
}

// Dots do not simply mean that a line was dropped: "one\ntwo" loses its second line without them,
// while the 200-character text (2 blanks, Hello, CR LF and 191 x) gets them after its short first
// line. Eighty letters are cut to 75 before the dots, and blanks alone give an empty caption
// without quotes.
INSTANTIATE_TEST_SUITE_P(Cases, ClipCaptionTest,
    ::testing::Values(TCaptionCase { "LongTextWithBlankFirstLine", u"  Hello\r\n" + std::u16string(191, u'x'),
                          "\"Hello...\"" },
        TCaptionCase { "Short", u"Hi there ", "\"Hi there\"" },
        TCaptionCase { "SecondLineIgnored", u"one\ntwo", "\"one\"" },
        TCaptionCase { "OnlyBlanks", u" \t\r\n", "" },
        TCaptionCase { "CutAt75", std::u16string(80, u'a'), "\"" + std::string(75, 'a') + "...\"" }),
    [](const auto& info) { return std::string(info.param.name); });

class ClipHistoryTest : public test::EngineTest {
protected:
    std::filesystem::path Folder() const { return temp.Path() / "history"; }
    static std::string Captions(const TClipHistory& history)
    {
        std::string out;
        for (const auto& item : history.Items())
            out += (out.empty() ? "" : ",") + item->Caption;
        return out;
    }
};

// The folder is first opened to everyone and given a file, so the constructor has to change the
// mode of an existing folder as well as empty it.
TEST_F(ClipHistoryTest, TheFolderIsPrivateAndEmptiedWhenTheHistoryStarts)
{
    std::filesystem::create_directories(Folder());
    std::filesystem::permissions(Folder(), std::filesystem::perms::all);
    std::ofstream(Folder() / "left-over.tmp") << "from a previous run";
    TClipHistory history(Folder());
    struct stat info { };
    ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

// The two text offers are separate objects with equal data, so the answer must rest on content.
// The file list counts as changed even when the same offer is shown twice in a row.
TEST_F(ClipHistoryTest, SameContentCountsOnceAFileListAlways)
{
    TClipHistory history(Folder());
    TListedOffer first = Text("same");
    TListedOffer second = Text("same");
    EXPECT_TRUE(history.SnapshotChanged(first));
    EXPECT_FALSE(history.SnapshotChanged(second));
    TListedOffer files = Listed({ { "text/uri-list", "file:///a.txt\r\n" } });
    EXPECT_TRUE(history.SnapshotChanged(files));
    EXPECT_TRUE(history.SnapshotChanged(files));
}

TEST_F(ClipHistoryTest, KeepsTheNewestItemsAndShredsTheFilesOfTheOthers)
{
    TClipHistory history(Folder());
    for (const char* text : { "one", "two", "three" }) {
        TListedOffer offer = Text(text);
        ASSERT_TRUE(history.Add(offer, 3));
    }
    // Taken before the fourth item is added, because that Add drops the item from the list.
    const std::filesystem::path oldest = history.Items().back()->FileName();
    TListedOffer fourth = Text("four");
    ASSERT_TRUE(history.Add(fourth, 3));
    EXPECT_EQ(Captions(history), "\"four\",\"three\",\"two\"");
    EXPECT_FALSE(std::filesystem::exists(oldest));

    // Pasting the second item gives its data and brings it to the front.
    auto offer = history.Offer(1);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Origin(), TClipOrigin::History);
    const auto bytes = offer->Read("text/plain", kClipboardReadWait);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "three");
    // Index 1 still means "three" only because Offer left the order alone. Had it already moved
    // the item, this call would bring "four" back to the front.
    history.MoveToFront(1);
    EXPECT_EQ(Captions(history), "\"three\",\"four\",\"two\"");
}

TEST_F(ClipHistoryTest, PicturesAndUntitledItemsAreNumbered)
{
    TClipHistory history(Folder());
    TListedOffer picture = Listed({ { "image/png", "\x89PNG-data" } });
    TListedOffer rtf = Listed({ { "text/rtf", "{\\rtf1 }" } });
    ASSERT_TRUE(history.Add(picture, 10));
    ASSERT_TRUE(history.Add(rtf, 10));
    // Both items draw on one counter: the picture came first and is 1, the RTF without any text is
    // 2, and the newer one stands in front.
    EXPECT_EQ(Captions(history), "Clip 2,Clip 1 (picture)");
    TListedOffer empty = Listed({ { "text/plain", "" } });
    EXPECT_FALSE(history.Add(empty, 10)) << "an item without data is dropped";
    EXPECT_EQ(history.Items().size(), 2u);
}

TEST_F(ClipHistoryTest, AnItemWhoseFileCouldNotBeWrittenWholeIsNeverPasted)
{
    TClipHistory history(Folder());
    // Makes the write step fail as on a full disk. ClearFileFault below lifts the fault so that
    // the second Add can write its file.
    InjectFileFault(TFileStep::Write, ENOSPC);
    TListedOffer offer = Text("lost");
    EXPECT_FALSE(history.Add(offer, 10));
    ClearFileFault();
    EXPECT_TRUE(history.Items().empty());
    EXPECT_TRUE(std::filesystem::is_empty(Folder())) << "no partial file stays behind";

    // A file cut short afterwards is not pasted half.
    TListedOffer kept = Text("complete text");
    ASSERT_TRUE(history.Add(kept, 10));
    // The file still exists but holds only four bytes, so Offer has to notice missing data and not
    // merely a missing file.
    std::filesystem::resize_file(history.Items().front()->FileName(), 4);
    EXPECT_FALSE(history.Offer(0));
}

} // namespace
} // namespace vel
