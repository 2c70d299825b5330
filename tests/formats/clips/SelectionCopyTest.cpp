// Copies of selections through the real road: documents read by the load method, copied as Copy and
// Cut copy them, rendered as another program would read them, and read back through the load method.
#include "formats/clips/SelectionCopy.h"
#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "document/pictures/Shape.h"
#include "editing/selection/Selection.h"
#include "formats/clips/CfHtml.h"
#include "formats/clips/ClipboardCommands.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/export/selection/SaveSelection.h"
#include "formats/filecommands/FileCommandFixture.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel::test {
namespace {

// A PNG picture of 1 x 2 pixels, as hexadecimal RTF picture data.
constexpr const char* kTinyPng
    = "89504e470d0a1a0a0000000d494844520000000100000002080200000016e321700000000d4944"
      "4154789c63f8cf0002ff01080001ffd990bb350000000049454e44ae426082";

// Built from the whole range and not from a C string, so zero bytes stay in and binary data such
// as a PNG can be compared too.
std::string AsText(const TClipBytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

bool Offers(const TSelectionCopy& copy, std::string_view mime)
{
    const auto formats = copy.Formats();
    return std::find(formats.begin(), formats.end(), mime) != formats.end();
}

// The text of RTF bytes read through the load method.
std::string ReadBackRtf(const TClipBytes& rtf)
{
    // The options hold only the address of this block, so it has to live until LoadDocument has
    // returned.
    TMemory block(rtf);
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    // A text no document here contains: a failed load then shows in the comparison as such and
    // can't pass for an empty document.
    if (!LoadDocument(*doc, options))
        return "<unreadable>";
    // MainText puts "|" between paragraphs, so two copied ranges read back as "beta|delta".
    return MainText(*doc);
}

// What a renderer on the clipboard offers to a reader; counts the renderings.
class TRendererOffer final : public IClipOffer {
public:
    // The counter belongs to the clipboard and is held by reference, so the counts of all offers
    // add up; the clipboard has to outlive its offers.
    TRendererOffer(std::shared_ptr<IClipRenderer> renderer, int& reads)
        : renderer_(std::move(renderer))
        , reads_(reads)
    {
    }
    TClipOrigin Origin() const override { return TClipOrigin::Clipboard; }
    std::vector<std::string> Formats() const override { return renderer_->Formats(); }
    // The time limit and the size limit are ignored, since rendering happens at once in the same
    // process.
    std::optional<TClipBytes> Read(std::string_view mime, std::chrono::milliseconds, size_t) override
    {
        // Counted before rendering, so a request for a format that gives nothing counts as a read
        // too.
        ++reads_;
        TClipBytes bytes = renderer_->Render(mime);
        // A renderer answers a format it doesn't offer with no bytes; the reader must see that as
        // a missing format and not as empty data.
        if (bytes.empty())
            return std::nullopt;
        return bytes;
    }

private:
    std::shared_ptr<IClipRenderer> renderer_;
    int& reads_;
};

// The clipboard of a test: what was put on it, rendered when the test reads it.
class TRecordingClipboard final : public IClipboard {
public:
    // Null stands for an empty clipboard. An offer shares ownership of the renderer, so it stays
    // usable when a later Put replaces the content.
    std::unique_ptr<IClipOffer> Open(std::chrono::milliseconds) override
    {
        if (!content)
            return nullptr;
        return std::make_unique<TRendererOffer>(content, reads);
    }
    // The change count rises with every Put, even when the same selection is copied again, so a
    // reader that wants new content only has to compare the content itself. Resetting `content`
    // directly, as a test does, leaves the count as it is.
    bool Put(std::shared_ptr<IClipRenderer> renderer) override
    {
        content = std::move(renderer);
        ++changes;
        return true;
    }
    bool PutText(std::string_view) override { return false; }
    uint64_t ChangeCount() const override { return changes; }
    // Public so that tests can render the content directly; that goes round the offer and leaves
    // `reads` unchanged, which counts only what comes through Open.
    std::shared_ptr<IClipRenderer> content;
    uint64_t changes = 0;
    int reads = 0;
};

// Puts a recording clipboard in place of the real one for each test. The manager is made after the
// clipboard is installed and destroyed before it is taken away, so it doesn't outlive the
// clipboard it works with.
class SelectionCopyTest : public FileCommandTest {
protected:
    void SetUp() override
    {
        FileCommandTest::SetUp();
        UiPresenters().Clipboard = &clipboard;
        manager = std::make_unique<TClipboardManager>(temp.Path() / "clips");
    }
    void TearDown() override
    {
        // The manager goes first, while its clipboard is still installed. The presenter's pointer
        // is then cleared because it points to a member of this test object and would dangle
        // afterwards.
        manager.reset();
        UiPresenters().Clipboard = nullptr;
        FileCommandTest::TearDown();
    }
    std::unique_ptr<TDoc> OpenRtf(const std::vector<std::string>& paragraphs)
    {
        return Open("source.rtf", SmallRtf(paragraphs));
    }
    // Replaces the whole selection: without SetCount(0) the new ranges would join those of an
    // earlier call.
    static void Select(TDoc& doc, std::initializer_list<TTextRange> ranges)
    {
        doc.Selection->SetCount(0);
        for (const TTextRange& range : ranges)
            doc.Selection->AppendRange(range);
    }
    // The end may lie in another paragraph, and it is exclusive. Range(0, 0, 1, 0) therefore
    // covers all of paragraph 0 with its mark and nothing of paragraph 1.
    static TTextRange Range(int32_t par, int32_t from, int32_t endPar, int32_t to)
    {
        TTextRange range;
        MakeRange(par, from, endPar, to, range);
        return range;
    }

    // Declared before the manager, and so destroyed after it, even if TearDown hasn't reset the
    // manager.
    TRecordingClipboard clipboard;
    std::unique_ptr<TClipboardManager> manager;
};

TEST_F(SelectionCopyTest, OneRangeIsOfferedAsRtfTextAndTheProgramsWord)
{
    auto doc = OpenRtf({ "Hello world, said the {\\b bold} one.", "Second paragraph." });
    ASSERT_TRUE(doc);
    // The first 11 characters, "Hello world": it starts and ends at word boundaries, which the
    // marker check below relies on.
    Select(*doc, { Range(0, 0, 0, 11) });
    auto copy = TSelectionCopy::Make(*doc, 0);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(Offers(*copy, clipmime::Rtf));
    EXPECT_TRUE(Offers(*copy, clipmime::Text));
    EXPECT_TRUE(Offers(*copy, clipmime::Program));
    EXPECT_FALSE(Offers(*copy, clipmime::Png));
    EXPECT_EQ(AsText(copy->Render(clipmime::Text)), "Hello world");
    EXPECT_EQ(ReadBackRtf(copy->Render(clipmime::Rtf)), "Hello world");
    // Two whole words: the paste may space them.
    EXPECT_EQ(copy->Render(clipmime::Program), (TClipBytes { 0, 0 }));
    EXPECT_TRUE(copy->Render(clipmime::Png).empty()) << "a format not offered renders nothing";

    // The copy is a snapshot: the document may change after Copy.
    doc->Pars[0]->Content.Clear();
    EXPECT_EQ(AsText(copy->Render(clipmime::Text)), "Hello world");
}

TEST_F(SelectionCopyTest, SeveralRangesAreSeparatedByParagraphMarks)
{
    auto doc = OpenRtf({ "alpha beta gamma", "delta epsilon" });
    ASSERT_TRUE(doc);
    // In "alpha beta gamma" the characters 6 to 9 are "beta"; in the second paragraph 0 to 4 are
    // "delta".
    Select(*doc, { Range(0, 6, 0, 10), Range(1, 0, 1, 5) });
    auto copy = TSelectionCopy::Make(*doc, 0);
    ASSERT_TRUE(copy);
    // The mark stands between the ranges only; none follows the last one, as its paragraph mark
    // isn't selected.
    EXPECT_EQ(AsText(copy->Render(clipmime::Text)), "beta\ndelta");
    EXPECT_EQ(ReadBackRtf(copy->Render(clipmime::Rtf)), "beta|delta");
    // Both ranges are whole words, yet smart spacing is off, because there is more than one range.
    // The marker's value is in the first of the two bytes.
    EXPECT_EQ(copy->Render(clipmime::Program), (TClipBytes { clipNoSmartSpacing, 0 }));
}

TEST_F(SelectionCopyTest, ASelectionEndingWithItsParagraphMarkKeepsIt)
{
    auto doc = OpenRtf({ "first", "second" });
    ASSERT_TRUE(doc);
    // The end at the start of paragraph 1 takes in the mark of "first" but no character of
    // "second". The text then ends with a line feed, where Range(0, 0, 0, 5) would give "first"
    // alone.
    Select(*doc, { Range(0, 0, 1, 0) });
    auto copy = TSelectionCopy::Make(*doc, 0);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Scratch().endsAtParEnd);
    EXPECT_EQ(AsText(copy->Render(clipmime::Text)), "first\n");
}

// One selection in "one two three", from `from` up to but not including `to`, with the marker it
// has to give.
struct TMarkerCase {
    const char* name;
    int32_t from;
    int32_t to;
    uint16_t marker;
};

// Joins the clipboard fixture with the parameters, so every case gets a fresh document and
// clipboard.
class SelectionMarkerTest : public SelectionCopyTest, public ::testing::WithParamInterface<TMarkerCase> { };

TEST_P(SelectionMarkerTest, WordBoundariesDecideSmartSpacing)
{
    auto doc = OpenRtf({ "one two three" });
    ASSERT_TRUE(doc);
    Select(*doc, { Range(0, GetParam().from, 0, GetParam().to) });
    EXPECT_EQ(SelectionCopyMarker(*doc, true), GetParam().marker);
}

// "two" has the characters 4 to 6 and the blanks are at 3 and 7. So 4 to 7 is "two", 0 to 7 is
// "one two", 5 to 7 is "wo", and 4 to 8 is "two " with its blank. Only the first two both start
// and end at the edge of a word. The lambda makes each name part of the test's name, where only
// letters, digits and underscores may stand.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionMarkerTest,
    ::testing::Values(TMarkerCase { "WholeWord", 4, 7, 0 }, TMarkerCase { "TwoWholeWords", 0, 7, 0 },
        TMarkerCase { "PartOfAWord", 5, 7, clipNoSmartSpacing },
        TMarkerCase { "WordWithTheBlankAfterIt", 4, 8, clipNoSmartSpacing }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionCopyTest, TheOptionLeavesFormatsOut)
{
    auto doc = OpenRtf({ "words here" });
    ASSERT_TRUE(doc);
    Select(*doc, { Range(0, 0, 0, 5) });
    // The flags name the formats to leave out, not those to offer; the 0 of the other tests leaves
    // out none. The program's own word isn't touched by these two flags.
    auto copy = TSelectionCopy::Make(*doc, cfoRtf | cfoText);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(Offers(*copy, clipmime::Rtf));
    EXPECT_FALSE(Offers(*copy, clipmime::Text));
    EXPECT_TRUE(Offers(*copy, clipmime::Program));
}

TEST_F(SelectionCopyTest, ASinglePictureIsOfferedAsAPictureAndNotAsText)
{
    const std::string png = kTinyPng;
    auto doc = Open("picture.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A{\\pict\\pngblip\\picw1\\pich2\\picwgoal15\\pichgoal30 "
            + png + "}B\\par}");
    ASSERT_TRUE(doc);
    // The picture counts as one character: A is at 0, the picture at 1 and B at 2, so this range
    // holds the picture and nothing else.
    Select(*doc, { Range(0, 1, 0, 2) });
    auto copy = TSelectionCopy::Make(*doc, 0);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->Picture(), nullptr);
    EXPECT_TRUE(Offers(*copy, clipmime::Png));
    EXPECT_TRUE(Offers(*copy, clipmime::Rtf));
    EXPECT_FALSE(Offers(*copy, clipmime::Text));
    const TClipBytes picture = copy->Render(clipmime::Png);
    // Checked with ASSERT because the next line reads up to begin() + 4, which would be undefined
    // on a shorter result.
    ASSERT_GE(picture.size(), 8u);
    EXPECT_EQ(AsText(TClipBytes(picture.begin(), picture.begin() + 4)), "\x89PNG");
    // A picture isn't a word, so the paste must not add blanks around it.
    EXPECT_EQ(copy->Render(clipmime::Program), (TClipBytes { clipNoSmartSpacing, 0 }));
}

TEST_F(SelectionCopyTest, SelectedFloatingShapesAloneAreCopiedAsThemselves)
{
    auto doc = Open("floating.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Text{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright300"
        "\\shpbottom600\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
        "{\\pict\\pngblip\\picw1\\pich2 "
            + std::string(kTinyPng) + "}}}}} more\\par}");
    ASSERT_TRUE(doc);
    // ASSERT stops the test here if the shape wasn't read; front() on an empty list would be
    // undefined.
    ASSERT_EQ(doc->Shapes.size(), 1u);
    // No text range remains, so the selected shape, named by its handle, is all there is to copy;
    // that makes the copy a shapesOnly one without a text format.
    doc->Selection->SetCount(0);
    doc->SelectedShapes = { doc->Shapes.front()->Handle() };
    auto copy = TSelectionCopy::Make(*doc, 0);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Scratch().shapesOnly);
    EXPECT_TRUE(Offers(*copy, clipmime::Png));
    EXPECT_TRUE(Offers(*copy, clipmime::Rtf));
    EXPECT_FALSE(Offers(*copy, clipmime::Text));
    EXPECT_NE(AsText(copy->Render(clipmime::Rtf)).find("shpsel"), std::string::npos);
    EXPECT_EQ(AsText(copy->Render(clipmime::Png)).substr(0, 4), "\x89PNG");
}

TEST(CfHtmlTest, TheHeaderCountsBytesOfThePageAndItsFragment)
{
    // The part before the fragment is 14 bytes for the first line and 22 for the start comment,
    // both with their line ends: 36 in all. The fragment has 9 bytes and the whole page 81.
    const std::string page
        = "<html><body>\r\n<!--StartFragment-->\r\n<p>Hi</p>\r\n<!--EndFragment-->\r\n</body></html>";
    const std::string wrapped = WrapHtmlFragment(page);
    ASSERT_EQ(wrapped.size(), kCfHtmlHeaderLength + page.size());
    EXPECT_EQ(wrapped.substr(kCfHtmlHeaderLength), page);
    const std::string header = wrapped.substr(0, kCfHtmlHeaderLength);
    // Offsets count from the start of the header, which is 105 bytes long. The fragment starts at
    // 105 + 36 = 141 and ends at 141 + 9 = 150; the page ends at 105 + 81 = 186, written as
    // 0000000186. Each number is padded to ten digits, so the header's length doesn't depend on
    // the values in it.
    EXPECT_EQ(header,
        "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:"
            + std::string(10 - std::to_string(105 + page.size()).size(), '0')
            + std::to_string(105 + page.size())
            + "\r\nStartFragment:0000000141\r\nEndFragment:0000000150\r\n");
    // The fragment is exactly the part between the two comment lines.
    EXPECT_EQ(wrapped.substr(141, 150 - 141), "<p>Hi</p>");
    // An empty page gives nothing at all, not a header that describes an empty fragment.
    EXPECT_TRUE(WrapHtmlFragment("").empty());
}

TEST_F(SelectionCopyTest, CopyPutsTheSelectionOnTheClipboardAndCutDeletesItAfterwards)
{
    auto doc = OpenRtf({ "keep cut keep" });
    ASSERT_TRUE(doc);
    // The characters 5 to 7 of "keep cut keep", the word "cut" without the blanks around it.
    Select(*doc, { Range(0, 5, 0, 8) });
    ASSERT_TRUE(RunClipCommand(cmCopy, doc.get(), {}));
    ASSERT_TRUE(clipboard.content);
    EXPECT_EQ(AsText(clipboard.content->Render(clipmime::Text)), "cut");

    std::vector<int> ran;
    // Cut copies and then hands cmDelete to the callback. This callback only notes the command, so
    // the text stays in the document and the selection can be used again below.
    ASSERT_TRUE(RunClipCommand(cmCut, doc.get(), [&](int id) { ran.push_back(id); }));
    EXPECT_EQ(ran, (std::vector<int> { cmDelete })) << "Cut deletes the selection as Delete does";

    // A read-only document gives nothing to the clipboard and keeps its text.
    clipboard.content.reset();
    // Both records are emptied first, so that anything found in them afterwards could come only
    // from the refused Cut.
    ran.clear();
    doc->SetFlag(TModeFlag::ReadOnly, true);
    EXPECT_FALSE(RunClipCommand(cmCut, doc.get(), [&](int id) { ran.push_back(id); }));
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(clipboard.content);
}

TEST_F(SelectionCopyTest, TheHistoryTakesEachNewCopyOnceAndReadsNothingWhenItIsOff)
{
    auto doc = OpenRtf({ "alpha beta" });
    ASSERT_TRUE(doc);
    Select(*doc, { Range(0, 0, 0, 5) });
    // The flag is cleared before the copy, so the check has a new change to look at and must still
    // leave it unread.
    GetConfigMan().Edit().flags &= ~kEditFlagKeepClipHistory;
    ASSERT_TRUE(RunClipCommand(cmCopy, doc.get(), {}));
    EXPECT_FALSE(manager->CheckClipboard());
    EXPECT_EQ(clipboard.reads, 0) << "without a history the copy is not rendered";

    GetConfigMan().Edit().flags |= kEditFlagKeepClipHistory;
    GetConfigMan().General().histories = 10;
    // Copied anew so that the change count moves past the one already looked at while the history
    // was off.
    ASSERT_TRUE(RunClipCommand(cmCopy, doc.get(), {}));
    EXPECT_TRUE(manager->CheckClipboard());
    ASSERT_TRUE(RunClipCommand(cmCopy, doc.get(), {}));
    // The third Put raises the change count again, but the content equals the newest entry's, so
    // no second entry is made.
    EXPECT_FALSE(manager->CheckClipboard()) << "the same content again";
    ASSERT_EQ(manager->History().Items().size(), 1u);
    EXPECT_EQ(manager->History().Items()[0]->Caption, "\"alpha\"");
    // The entry stands in for the clipboard only while its paste runs.
    std::vector<std::string> formats;
    // The callback runs inside PasteHistoryItem, so what it saw is kept in `formats` and checked
    // after the call. PastingItem is set only during that time.
    EXPECT_TRUE(manager->PasteHistoryItem(0, [&] {
        ASSERT_TRUE(manager->PastingItem());
        formats = manager->PastingItem()->Formats();
    }));
    // The clipboard's copy offers more formats, but the history entry offers only RTF.
    EXPECT_EQ(formats, (std::vector<std::string> { "text/rtf" }));
    EXPECT_FALSE(manager->PastingItem());
    bool ran = false;
    // The history has one entry, so index 1 is just past the end: the call answers false and must
    // not run the paste.
    EXPECT_FALSE(manager->PasteHistoryItem(1, [&] { ran = true; })) << "no such entry";
    EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------------------------------------------
// Save Selection As

TEST_F(SelectionCopyTest, SavingTwoRangesWritesBothThroughAWorkingCopy)
{
    auto doc = OpenRtf({ "first part", "middle", "last part" });
    ASSERT_TRUE(doc);
    // "first" from paragraph 0 and, as characters 5 to 8 of "last part", "part" from paragraph 2.
    // The "middle" between them must not reach the file.
    Select(*doc, { Range(0, 0, 0, 5), Range(2, 5, 2, 9) });
    // Answers are queued beforehand, because the dialog is asked while SaveSelectionAs runs.
    ui.dialogAnswers.push_back({ true, Path("selection.rtf"), 0 });
    ASSERT_TRUE(SaveSelectionAs(*doc));
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].Title, "Save Selection As");
    auto saved = OpenFile(Path("selection.rtf"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(MainText(*saved), "first|part");
    // One sound for the one save that worked; the failed save further down expects none.
    EXPECT_EQ(ui.sounds, (std::vector<int> { 2060 }));
    // The document's own title is back after the save; the file has the selection's.
    EXPECT_EQ(doc->Properties.Title, u"");
    EXPECT_EQ(saved->Properties.Title, u"first");
}

TEST_F(SelectionCopyTest, AFormatThatCannotBeWrittenOpensTheDialogAgainWithTheDefault)
{
    auto doc = OpenRtf({ "Two words. And more." });
    ASSERT_TRUE(doc);
    Select(*doc, { Range(0, 0, 0, 20) });
    // The first answer picks a format that can't be written, which has to bring the dialog up
    // again; the second answer is for that second dialog.
    ui.dialogAnswers.push_back({ true, Path("selection.odt"), 3 });
    ui.dialogAnswers.push_back({ true, Path("selection.rtf"), -1 });
    ASSERT_TRUE(SaveSelectionAs(*doc));
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[1].Format, DefaultSaveFormat());
    // The refused format must not leave a file under the first name, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Path("selection.odt")));
    EXPECT_TRUE(std::filesystem::exists(Path("selection.rtf")));
    // The suggested name stops at the end of the first sentence and leaves out its full stop,
    // although all 20 characters are selected.
    EXPECT_EQ(ClipNameFromSelection(*doc), u"Two words");
}

TEST_F(SelectionCopyTest, AFailedSaveLeavesTheOldFileAndPlaysNoSound)
{
    auto doc = OpenRtf({ "some text" });
    ASSERT_TRUE(doc);
    std::ofstream(Path("old.rtf")) << "old";
    Select(*doc, { Range(0, 0, 0, 4) });
    // The write step now fails as on a full disk. The old file is already in place, so its content
    // shows whether the failed save touched it.
    InjectFileFault(TFileStep::Write, ENOSPC);
    ui.dialogAnswers.push_back({ true, Path("old.rtf"), 0 });
    EXPECT_FALSE(SaveSelectionAs(*doc));
    // Cleared at once, so the fault can't reach file work outside this save.
    ClearFileFault();
    EXPECT_EQ(ReadBytes(Path("old.rtf")), "old");
    EXPECT_TRUE(ui.sounds.empty());
}

} // namespace
} // namespace vel::test
