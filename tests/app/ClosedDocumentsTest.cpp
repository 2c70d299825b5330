// Opening and closing documents in the program's main window (offscreen) leaves nothing of them
// behind: what the layers keep about a document and its window (split view, find sessions, counts,
// the panels' choices...) is freed when the document closes, however many were opened.
#include "app/DocWindowFixture.h"
#include "document/doc/DocExtensions.h"
#include "document/fonts/FontManager.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/spelling/OverusedWords.h"
#include "editing/statistics/IdleWordCount.h"
#include "find/FindReplace.h"
#include "find/QuickFind.h"
#include "find/SameWordHighlight.h"
#include "services/CommandIds.h"
#include "shell/NotificationLinks.h"
#include "ui/document/styles/SidePanels.h"
#include "ui/editing/sections/SectionPanel.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// A heading, a footnote and two sections: enough for collapsing, notes and the section panel; a font
// no system has, for the missing-fonts notification.
const char* const kGardenNotes
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Garden Face Nobody Has;}}{\\stylesheet{\\s0 "
      "Normal;}{\\s1\\outlinelevel0 heading 1;}}"
      "\\pard\\s1\\outlinelevel0\\f0 Garden notes\\par"
      "\\pard\\s0\\f0 The garden wakes slowly and the garden path is wet."
      "{\\super\\chftn{\\footnote\\pard\\s0\\f0{\\super\\chftn} A note on the garden.}}\\par"
      "\\sect\\sectd\\sbkpage\\pard\\s0\\f0 The second section walks the {\\f1 garden} again.\\par}";

// The files this process holds open.
size_t OpenFileCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class ClosedDocumentsTest : public DocWindowTest {
protected:
    // Uses what a user reaches in a document's window, so that the layers keep their state about
    // the document: split view, a find and the find panel's hits, the highlighting of the selected
    // word, a selection preview, the status bar's counts, the overused-words index and the panels'
    // choices.
    void UseTheDocument()
    {
        RunCommand(cmSplit);
        TFindSession session;
        session.FindText = u"garden";
        ASSERT_TRUE(session.CompileFindPattern(true));
        EXPECT_TRUE(session.FindNext(*doc));
        // The first slice ends with the first hits' paragraph; the rest follow slice by slice.
        for (int slice = 0; slice < 100 && !CollectPanelHits(*doc, session, INT64_MAX); ++slice) { }
        EXPECT_TRUE(QuickFindComplete(*doc));
        SelectRange(*doc, { { 1, 4, 0, 0 }, { 1, 10, 0, 0 } }, ssReplace);
        StartSameWordHighlight(*doc, false);
        SameWordHighlightStep(*doc, INT64_MAX);
        BeginSelectionPreview(*doc, TTextRange { { 2, 0, 0, 0 }, { 2, 6, 0, 0 } });
        EndSelectionPreview(*doc);
        FinishWordCount(*doc);
        EXPECT_TRUE(BuildWordFrequencies(*doc));
        sections->Highlight(doc->SectionsByIndex.back());
        styles->ChooseStyle(doc->ParAt(0)->StyleIndex());
    }
    TSectionPanel* sections = nullptr;
    TStylePanel* styles = nullptr;
};

TEST_F(ClosedDocumentsTest, AHundredDocumentsOpenedAndClosedLeaveNothingBehind)
{
    const fs::path file = temp / "garden.rtf";
    std::ofstream(file, std::ios::binary) << kGardenNotes;
    ShowControlBoardPanel(bpSections);
    sections = SectionPanel();
    ShowControlBoardPanel(bpStyles);
    styles = StylePanel();
    ASSERT_TRUE(sections && styles);
    const size_t before = TDocExtensions::LiveCount();
    size_t openFiles = 0; // after the first round, which opens what the program keeps open for good

    for (int round = 0; round < 100; ++round) {
        Open(file);
        ASSERT_EQ(dispatcher->OpenDocCount(), 1);
        UseTheDocument();
        if (round == 0) {
            // The document and its window do keep state while it is open.
            EXPECT_GE(doc->ExtensionCount(), 10u);
            EXPECT_EQ(doc->Form->Extensions().Count(), 2u) << "the section and style highlights";
            EXPECT_EQ(sections->Highlighted(), doc->SectionsByIndex.back());
            EXPECT_EQ(MissingDocumentFonts(), std::vector<std::string> { "Garden Face Nobody Has" });
        }
        EXPECT_GT(TDocExtensions::LiveCount(), before);
        RunCommand(cmCloseActiveDocument);
        Settle();
        ASSERT_EQ(dispatcher->OpenDocCount(), 0) << "round " << round;
        ASSERT_EQ(TDocExtensions::LiveCount(), before) << "round " << round;
        // The missing-fonts notification forgets the closed document's fonts, and its serial number.
        ASSERT_TRUE(MissingDocumentFonts().empty()) << "round " << round;
        ASSERT_TRUE(FontManager()->MissingFontUsers().empty()) << "round " << round;
        if (round == 0)
            openFiles = OpenFileCount();
    }
    // The file a load keeps open while its document is edited is closed with the document.
    EXPECT_EQ(OpenFileCount(), openFiles);
}

} // namespace
} // namespace vel::test
