// Page numbers and then a footnote, as a user puts them into a document on a virtual display:
// Insert > Page Numbers > OK (the footer is being edited afterwards), Esc back to the text,
// Insert > Footnote & Endnote > Insert, the note's words typed, Save As. The saved file read back
// through the load method: the footer holds the page number and nothing else, the footnote the typed
// words, the body the note's reference. A note put into a document whose footnote story was empty
// used to take the footer's start with it, so every page's footer showed the note.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/fields/Field.h"
#include "formats/import/ImportTestSupport.h"
#include "support/TestFolders.h"

#include <fstream>

namespace vel {
namespace {

constexpr const char* kNoteWords = "Source of the figures";

std::string StoryText(const TDoc& doc, int story)
{
    std::string text;
    for (const std::string& par : test::DescribeStory(doc, story))
        text += par + "|";
    return text;
}

class FooterNoteRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool InDialog(const QString& title)
    {
        const std::optional<QString> dialog = Window(title);
        return dialog && Focus(*dialog);
    }
};

TEST_F(FooterNoteRoadTest, NoteAfterPageNumbersStaysOutOfTheFooter)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("footer-note-road");
    const fs::path file = folder / "Report.rtf";
    const fs::path saved = folder / "Saved.rtf";
    fs::remove(saved);
    std::ofstream(file) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                           "\\pard Figures for the year.\\par}";

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Report.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not show its document view";
    const auto toMain = [&] { return Focus(*window); };

    // Insert > Page Numbers...: bottom, right, OK. The footer is edited afterwards; Esc leaves it.
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "ctrl+End", "alt+i", "n" }));
    ASSERT_TRUE(InDialog("^Insert Page Numbers$")) << "Page Numbers did not open";
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("^Insert Page Numbers$"));
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "Escape" }));

    // Insert > Footnote & Endnote...: Insert, then the note's words.
    ASSERT_TRUE(Keys({ "alt+i", "o" }));
    ASSERT_TRUE(InDialog("^Footnote & Endnote$")) << "the note dialog did not open";
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("^Footnote & Endnote$"));
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Type(kNoteWords));

    // Save As, under a new name.
    ASSERT_TRUE(Keys({ "F12" }));
    ASSERT_TRUE(InDialog("Save Document As")) << "no save dialog";
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(saved.string()));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WaitFor([&] {
        std::error_code ec;
        return fs::exists(saved, ec) && fs::file_size(saved, ec) > 0;
    })) << "the document was not saved\n"
        << TraceTail();
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);

    std::unique_ptr<TDoc> doc = test::LoadForLayout(saved);
    ASSERT_TRUE(doc);
    // The footer: one paragraph, the PAGE field alone.
    const std::string footer = StoryText(*doc, stHeadersFooters);
    EXPECT_EQ(test::DescribeStory(*doc, stHeadersFooters).size(), 1u) << footer;
    EXPECT_NE(footer.find("[F33"), std::string::npos) << footer;
    EXPECT_EQ(footer.find(kNoteWords), std::string::npos) << footer;
    EXPECT_EQ(footer.find("[N"), std::string::npos) << footer;
    EXPECT_EQ(footer.find("[R"), std::string::npos) << footer;
    // The footnote: its own number and the typed words.
    const std::string notes = StoryText(*doc, stFootnotes);
    EXPECT_EQ(test::DescribeStory(*doc, stFootnotes).size(), 1u) << notes;
    EXPECT_NE(notes.find(kNoteWords), std::string::npos) << notes;
    EXPECT_NE(notes.find("[N"), std::string::npos) << notes;
    // The body: its text and the note's reference.
    const std::string body = StoryText(*doc, stMain);
    EXPECT_NE(body.find("Figures for the year."), std::string::npos) << body;
    EXPECT_NE(body.find("[R"), std::string::npos) << body;
    EXPECT_EQ(body.find(kNoteWords), std::string::npos) << body;
}

} // namespace
} // namespace vel
