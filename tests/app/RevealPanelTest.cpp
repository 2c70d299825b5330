// The Reveal formatting panel and the commands on its bar in the program's main window (offscreen), on
// documents read through the load method: the report and its links, Find Similar with its messages,
// and comparing two fragments, applying one's formatting to the other as one Undo step.
#include "ui/editing/reveal/RevealPanel.h"
#include "app/DocWindowFixture.h"
#include "commands/controls/ControlColors.h"
#include "document/colors/ColorModes.h"
#include "document/pictures/Shape.h"
#include "editing/reveal/RevealFormatting.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/CorpusCopy.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/HyperBox.h"

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QToolButton>

namespace vel::test {
namespace {

// Bold words in two paragraphs; the bold run at the end of the first goes on into the second.
const char* const kBoldRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 {\\b Bold} plain {\\b again}"
      "\\b\\par more\\b0  tail\\par\\pard\\i Italic line\\i0\\par}";

// Two Normal paragraphs bold throughout, and a heading with two italic words.
const char* const kStyledRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\f0\\fs28 heading 1;}}"
      "\\pard\\plain\\s0\\f0\\fs20\\b Bold one\\par Bold two\\par"
      "\\pard\\plain\\s1\\f0\\fs28 Head {\\i slanted} text {\\i again}\\par}";

class RevealPanelTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().View() = TViewOptions();
        GetConfigMan().General().cbCats = { 0xFF, 0xFF };
        // The whole document in the direct-formatting mode, as a fresh program has it.
        GetConfigMan().General().flags |= 0x60;
    }
    TRevealPanel* ShowReveal()
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        QToolButton* button = nullptr;
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmRevealFormatting)
                button = b;
        // A click lays the board out again: its buttons are made anew.
        if (button)
            button->click();
        Settle();
        TRevealPanel* panel = RevealPanel();
        EXPECT_NE(panel, nullptr);
        if (panel)
            panel->Refresh();
        return panel;
    }
    void Select(std::initializer_list<TTextRange> ranges)
    {
        bool first = true;
        for (const TTextRange& r : ranges) {
            SelectRange(*doc, r, first ? uint32_t(ssReplace) : uint32_t(ssAddRange));
            SaveSelectionAsBase(*doc);
            first = false;
        }
    }
    std::string Selected(int i) const
    {
        const TTextRange& r = (*doc->Selection)[i];
        return std::to_string(r.Start.Par) + ":" + std::to_string(r.Start.Offset) + "-"
            + std::to_string(r.End.Par) + ":" + std::to_string(r.End.Offset);
    }
    // The parameter of the first link with the id after the text (-1 when there is none).
    static int ParamOf(const TRevealPanel& panel, int id, const std::u16string& after = {})
    {
        const size_t from = panel.Text().find(after);
        for (const THyperBoxHLink& link : panel.box->Links())
            if (link.id == id && from != std::u16string::npos && size_t(link.start) >= from)
                return link.param;
        return -1;
    }
    static std::string Plain(const std::u16string& markup)
    {
        std::u16string text;
        for (const char16_t c : markup)
            text += c == 13 ? u'\n' : c < 32 ? u'\0' : c;
        std::erase(text, u'\0');
        return Utf16ToUtf8(text);
    }
};

TEST_F(RevealPanelTest, FindSimilarSelectsEveryBoldFragmentAndSaysHowMany)
{
    OpenText("bold.rtf", kBoldRtf);
    Select({ { { 0, 0, 0, 0 }, { 0, 4, 0, 0 } } });
    RunCommand(cmFindSimilarFontFormatting);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "2 similarly formatted fragment(s) found.");
    // "Bold", and "again" running on over the paragraph mark into "more" of the next paragraph.
    ASSERT_EQ(doc->Selection->Count(), 2);
    EXPECT_EQ(Selected(0), "0:0-0:4");
    EXPECT_EQ(Selected(1), "0:11-1:4");
    // The only italic words ("Italic line"): nothing but the selection itself is formatted so, and the
    // box says so.
    messages.shown.clear();
    Select({ { { 2, 0, 0, 0 }, { 2, 11, 0, 0 } } });
    RunCommand(cmFindSimilarFontFormatting);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "The document contains no fragments formatted similarly to the current selection.");
}

TEST_F(RevealPanelTest, CollectingTheSameFragmentTwiceDoesNoWork)
{
    OpenText("bold.rtf", kBoldRtf);
    const TRangeList whole = RevealScopeFragment(*doc, 0);
    CollectRevealedFormatting(*doc, whole, rvWholeScope);
    const int count = RevealState(*doc).CollectCount;
    CollectRevealedFormatting(*doc, whole, rvWholeScope);
    EXPECT_EQ(RevealState(*doc).CollectCount, count);
    CollectRevealedFormatting(*doc, whole, rvWholeScope | rvDirectOnly);
    EXPECT_EQ(RevealState(*doc).CollectCount, count + 1);
}

TEST_F(RevealPanelTest, ComparingTwoFragmentsAndApplyingOnesFormattingIsOneUndoStep)
{
    OpenText("bold.rtf", kBoldRtf);
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    // A two-range selection is compared at once.
    Select({ { { 0, 0, 0, 0 }, { 0, 4, 0, 0 } }, { { 2, 0, 0, 0 }, { 2, 6, 0, 0 } } });
    RunCommand(cmCompareFormatting);
    panel->Refresh();
    EXPECT_EQ(RevealState(*doc).CompareState, 3);
    const std::string report = Plain(panel->Text());
    EXPECT_NE(report.find("Formatting differences:"), std::string::npos) << report;
    EXPECT_NE(report.find("Apply the above formatting to the fragment #2."), std::string::npos) << report;
    const int32_t history = doc->UndoPos;
    const auto [id, param] = panel->FindLink(u"Apply the above formatting to the fragment #2.");
    ASSERT_EQ(id, 20005);
    panel->ActivateLink(id, param);
    TCharFormat format {};
    GetCharFormat(*doc, 2, 1, format);
    EXPECT_EQ(format[2], 1) << "the italic line took the bold";
    EXPECT_NE(format[3], 1) << "and lost its italic";
    ASSERT_GT(doc->UndoPos, history);
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, 14);
    RunCommand(cmUndo);
    EXPECT_EQ(doc->UndoPos, history);
    GetCharFormat(*doc, 2, 1, format);
    EXPECT_EQ(format[3], 1);
    // Close; then a comparison step by step: the same fragment twice is refused.
    panel->ActivateLink(20001, 0);
    EXPECT_EQ(RevealState(*doc).CompareState, 0);
    Select({ { { 0, 0, 0, 0 }, { 0, 4, 0, 0 } } });
    RunCommand(cmCompareFormatting);
    EXPECT_EQ(RevealState(*doc).CompareState, 2);
    panel->ActivateLink(20000, 0);
    EXPECT_EQ(RevealState(*doc).CompareState, 2);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(
        messages.shown.back().text, "Please make a selection different from the first recorded selection.");
    Select({ { { 0, 5, 0, 0 }, { 0, 10, 0, 0 } } });
    panel->ActivateLink(20000, 0);
    EXPECT_EQ(RevealState(*doc).CompareState, 3);
}

TEST_F(RevealPanelTest, ReportOfACorpusDocumentSelectsAndFolds)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/bookmark.rtf"));
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    std::string report = Plain(panel->Text());
    for (const char* part : { "Report only direct formatting", "Font formatting:", "Paragraph formatting:",
             "Styles:", "Language:", "Objects and special characters:", "hyperlinks: 1" })
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    // The hyperlinks' line selects the link.
    const auto [id, param] = panel->FindLink(u"hyperlinks:");
    ASSERT_EQ(id, 3088);
    panel->ActivateLink(id, param);
    ASSERT_TRUE(doc->Selection);
    EXPECT_EQ((*doc->Selection)[0].Start.Par, 1);
    // Collapse All leaves the check box line and the section headers.
    GetControlBoard()->ShowPanel(bpReveal);
    RunCommand(cmHyperBoxCollapseAll);
    panel->Refresh();
    report = Plain(panel->Text());
    EXPECT_EQ(report.find("Font formatting:"), std::string::npos) << report;
    EXPECT_NE(report.find("Font formatting"), std::string::npos) << report;
    EXPECT_EQ(report.find("hyperlinks"), std::string::npos) << report;
    // The mode's check box switches the direct-formatting mode.
    const int32_t flags = GetConfigMan().General().flags;
    panel->ActivateLink(50, 0);
    EXPECT_EQ((GetConfigMan().General().flags ^ flags) & 0x40, 0x40);
}

// Direct formatting over every paragraph of a style is reported as such, with icons that take it away
// or make it the style's own; a group's ranges open under a drawn opener, each with its own icons.
TEST_F(RevealPanelTest, EntirelyFormattedStyleAndRangeIconsActAsOneUndoStepEach)
{
    OpenText("styled.rtf", kStyledRtf);
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    std::string report = Plain(panel->Text());
    EXPECT_NE(report.find("entirely formatted with the following direct formatting:"), std::string::npos)
        << report;
    EXPECT_NE(report.find("include fragments with direct formatting:"), std::string::npos) << report;
    EXPECT_EQ(panel->Text().find(u"[+]"), std::u16string::npos) << "openers are drawn, not written";
    TCharFormat format {};
    auto boldAt = [&](int32_t par) {
        GetCharFormat(*doc, par, 1, format);
        return format[2] == 1;
    };
    auto italicAt = [&](int32_t par, int32_t offset) {
        GetCharFormat(*doc, par, offset, format);
        return format[3] == 1;
    };

    // Remove: both Normal paragraphs lose the bold in one step.
    const int32_t history = doc->UndoPos;
    const int remove = ParamOf(*panel, 6000, u"entirely formatted");
    ASSERT_GT(remove, 0) << report;
    panel->ActivateLink(6000, remove);
    EXPECT_FALSE(boldAt(0));
    EXPECT_FALSE(boldAt(1));
    EXPECT_EQ(doc->UndoPos, history + 1);
    RunCommand(cmUndo);
    EXPECT_TRUE(boldAt(0));
    EXPECT_TRUE(boldAt(1));

    // Include: the Normal style becomes bold and the report has no such direct formatting left.
    panel->Refresh();
    const int include = ParamOf(*panel, 6200, u"entirely formatted");
    ASSERT_GT(include, 0);
    panel->ActivateLink(6200, include);
    TCharFormat style = DefaultCharFormat();
    doc->StyleAt(0)->GetEffectiveFormat(&style, nullptr);
    EXPECT_EQ(style[2], 1);
    panel->Refresh();
    EXPECT_EQ(Plain(panel->Text()).find("entirely formatted"), std::string::npos) << Plain(panel->Text());
    RunCommand(cmUndo);
    panel->Refresh();

    // The italic words: open their list, then take the italic from the first alone.
    const int opener = ParamOf(*panel, 7000);
    ASSERT_GT(opener, 0);
    panel->ActivateLink(7000, opener);
    report = Plain(panel->Text());
    EXPECT_NE(report.find("#1"), std::string::npos) << report;
    EXPECT_GT(ParamOf(*panel, 7001), 0) << "the opener turned into a closer";
    EXPECT_GT(ParamOf(*panel, 9000), 0) << "each range has its font icon";
    const int first = ParamOf(*panel, 10000);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(italicAt(2, 6));
    panel->ActivateLink(10000, first);
    EXPECT_FALSE(italicAt(2, 6));
    EXPECT_TRUE(italicAt(2, 20)) << "the other italic word keeps it";
}

// The objects section lists the tables the document has and its floating pictures (after the inline
// ones); their lines select them.
TEST_F(RevealPanelTest, TablesAndFloatingPicturesOfACorpusDocument)
{
    Open(PrivateCopy(CorpusDir() / "libreoffice" / "rtf" / "0_level_headers.rtf"));
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    const std::string report = Plain(panel->Text());
    EXPECT_NE(report.find("tables: "), std::string::npos) << report;
    const int tables = ParamOf(*panel, 1016);
    ASSERT_GT(tables, 0) << report;
    panel->ActivateLink(1016, tables);
    ASSERT_TRUE(doc->Selection && doc->Selection->Count() > 0);
    EXPECT_TRUE(doc->IsParInTable((*doc->Selection)[0].Start.Par));
    // A picture with square wrapping.
    Open(PrivateCopy(CorpusDir() / "libreoffice" / "rtf" / "image_with_textbox_caption.rtf"));
    panel->Refresh();
    const std::string pictures = Plain(panel->Text());
    ASSERT_NE(pictures.find("floating pictures: 1"), std::string::npos) << pictures;
    ASSERT_GE(ParamOf(*panel, 4100), 0);
    panel->ActivateLink(4100, 0);
    EXPECT_EQ(doc->SelectedShapes.size(), 1u);
}

// A font the system lacks is noted where the report names it.
TEST_F(RevealPanelTest, AFontThisSystemLacksIsNoted)
{
    OpenText(
        "missing.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Zzyqx Nowhere Sans;}}\\pard\\f0\\fs20 Some text\\par}");
    GetConfigMan().General().flags &= ~0x40;
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    const std::string report = Plain(panel->Text());
    EXPECT_NE(report.find("Zzyqx Nowhere Sans"), std::string::npos) << report;
    EXPECT_NE(report.find("unavailable on this system"), std::string::npos) << report;
}

// A language the spelling checker knows is marked as such in the language section.
TEST_F(RevealPanelTest, ALanguageWithASpellingCheckerCarriesItsMark)
{
    OpenText("english.rtf", "{\\rtf1\\ansi\\pard\\lang1033 Some English text\\par}");
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    const std::u16string& text = panel->Text();
    const size_t line = text.find(u"is marked as belonging to the");
    ASSERT_NE(line, std::u16string::npos) << Plain(text);
    const bool marked = text.find(u"\x12"
                                  u"100"
                                  u"\x12",
                            line)
        != std::u16string::npos;
    EXPECT_EQ(marked, SpellcheckManager().HasSpellchecker(1033));
}

// Typing after the report was made shows in the next report: the collection does not outlive an edit.
TEST_F(RevealPanelTest, AReportAfterAnEditShowsTheEdit)
{
    OpenText("bold.rtf", kBoldRtf);
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Plain(panel->Text()).find("underline"), std::string::npos);
    Select({ { { 2, 0, 0, 0 }, { 2, 6, 0, 0 } } });
    RunCommand(cmUnderline);
    panel->Refresh();
    EXPECT_NE(Plain(panel->Text()).find("underline"), std::string::npos) << Plain(panel->Text());
    RunCommand(cmUndo);
    panel->Refresh();
    EXPECT_EQ(Plain(panel->Text()).find("underline"), std::string::npos) << Plain(panel->Text());
}

TEST_F(RevealPanelTest, ItsBoxTakesTheColourModeChosenInTheViewMenu)
{
    OpenText("bold.rtf", kBoldRtf);
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    THyperBox& box = *panel->box;
    const auto ui
        = [](int mode) { return TColor(GetColorMode(GetConfigMan().colorScheme, mode).ui) & 0xFFFFFF; };
    const auto corner = [](QWidget& w) {
        const QColor c = w.grab().toImage().pixelColor(w.width() - 4, w.height() - 4);
        return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    };
    RunCommand(cmLightColorMode);
    Settle();
    EXPECT_EQ(box.BackgroundColor, ui(cmiLight));

    RunCommand(cmDarkColorMode);
    Settle();
    EXPECT_EQ(box.BackgroundColor, ui(cmiDark));
    EXPECT_EQ(box.TextColor, ControlColorsFor(ui(cmiDark)).text);
    EXPECT_EQ(corner(box), ui(cmiDark)) << "the box paints in the new background";
    ASSERT_FALSE(box.Lines().empty());

    RunCommand(cmLightColorMode);
    Settle();
    EXPECT_EQ(box.BackgroundColor, ui(cmiLight));
    EXPECT_EQ(corner(box), ui(cmiLight));
}

TEST_F(RevealPanelTest, TheAutomaticModeFollowsTheDesktopTurningDarkAndBack)
{
    OpenText("bold.rtf", kBoldRtf);
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    TColorSchemeOptions& options = GetConfigMan().colorScheme;
    ChooseColorMode(options, cmiLight, true, false);
    ApplyColorMode();
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    Settle();
    EXPECT_EQ(options.currentMode, cmiDark);
    EXPECT_EQ(panel->box->BackgroundColor, TColor(GetColorMode(options, cmiDark).ui) & 0xFFFFFF);
    QApplication::setPalette(desktop);
    Settle();
    EXPECT_EQ(options.currentMode, cmiLight);
    // A mode the user chose stays when the desktop changes.
    ChooseColorMode(options, cmiLight, false, false);
    QApplication::setPalette(dark);
    Settle();
    EXPECT_EQ(options.currentMode, cmiLight);
    QApplication::setPalette(desktop);
}

// The sections a user opens and closes stay so over another selection, another document and the next
// start (they are the program's, kept in the settings file); the opened lists of fragments belong to
// their document and come back with it.
TEST_F(RevealPanelTest, OpenAndClosedSectionsLastAcrossSelectionsDocumentsAndARestart)
{
    OpenText("styled.rtf", kStyledRtf);
    TDoc* styled = doc;
    TRevealPanel* panel = ShowReveal();
    ASSERT_NE(panel, nullptr);
    panel->resize(420, 900);
    Settle();
    auto shows = [&](const char* text) { return Plain(panel->Text()).find(text) != std::string::npos; };
    // Where a link of the id (single or double click) lies in the box.
    auto pointOf = [&](int id, bool doubleClick) {
        for (int y = 0; y < panel->box->height(); y += 2)
            for (int x = 0; x < panel->box->width(); x += 2)
                if (const THyperBoxHLink* link = panel->box->LinkAtPoint(x, y);
                    link && link->id == id && link->doubleClick == doubleClick)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // A user's double click: the first click, then the second that the system reports as a double click.
    auto doubleClick = [&](QPoint p) {
        QTest::mouseClick(panel->box, Qt::LeftButton, {}, p);
        QTest::mouseDClick(panel->box, Qt::LeftButton, {}, p);
        QTest::mouseRelease(panel->box, Qt::LeftButton, {}, p);
        Settle();
    };
    // The two italic words of the heading: a group of two fragments, opened by its drawn opener.
    const int opener = ParamOf(*panel, lkExpand, u"include fragments with direct formatting");
    ASSERT_GT(opener, 0) << Plain(panel->Text());
    EXPECT_FALSE(shows("#2"));
    panel->ActivateLink(lkExpand, opener);
    ASSERT_TRUE(shows("#2")) << Plain(panel->Text());

    // A click on the font section's opener and a double click on the paragraph section's title.
    const QPoint glyph = pointOf(0, false);
    ASSERT_GE(glyph.x(), 0);
    QTest::mouseClick(panel->box, Qt::LeftButton, {}, glyph);
    Settle();
    EXPECT_FALSE(shows("Font formatting:"));
    const QPoint title = pointOf(1, true);
    ASSERT_GE(title.x(), 0);
    doubleClick(title);
    EXPECT_FALSE(shows("Paragraph formatting:"));
    EXPECT_TRUE(shows("Styles:"));
    // A double click on an opener is one click too many, not two toggles that cancel out.
    doubleClick(pointOf(3, false));
    EXPECT_FALSE(shows("Language:"));
    QTest::mouseClick(panel->box, Qt::LeftButton, {}, pointOf(3, false));
    Settle();
    EXPECT_TRUE(shows("Language:"));
    EXPECT_EQ(GetConfigMan().General().cbCats[1], 0xFC);

    // The report of a selection, then of another document: the same sections are closed.
    panel->scopeBox->setCurrentIndex(0);
    Select({ { { 2, 0, 0, 0 }, { 2, 4, 0, 0 } } });
    panel->Refresh();
    EXPECT_TRUE(shows("The selection includes")) << Plain(panel->Text());
    EXPECT_FALSE(shows("Font formatting:"));
    EXPECT_FALSE(shows("Paragraph formatting:"));
    panel->scopeBox->setCurrentIndex(1);
    OpenText("bold.rtf", kBoldRtf);
    panel->Refresh();
    EXPECT_FALSE(shows("Font formatting:"));
    EXPECT_FALSE(shows("Paragraph formatting:"));
    EXPECT_TRUE(shows("Language:"));

    // The opened group is the styled document's: back there, with its font section open again, the
    // group still lists its fragments.
    dispatcher->ActivateDoc(*styled);
    Settle();
    TakeActive();
    ASSERT_EQ(doc, styled);
    panel->Refresh();
    QTest::mouseClick(panel->box, Qt::LeftButton, {}, pointOf(0, false));
    Settle();
    EXPECT_TRUE(shows("#2")) << Plain(panel->Text());

    // The next start reads the settings file this one writes.
    const uint8_t closed = GetConfigMan().General().cbCats[1];
    EXPECT_EQ(closed, 0xFD);
    const std::string bytes = GetConfigMan().SaveAllToBytes(GetConfigMan().Live());
    GetConfigMan().General().cbCats = { 0xFF, 0xFF };
    SetSettingsStorage(TIniFile::FromBytes(bytes));
    GetConfigMan().LoadAll();
    EXPECT_EQ(GetConfigMan().General().cbCats[1], closed);
    panel->Refresh();
    EXPECT_TRUE(shows("Font formatting:"));
    EXPECT_FALSE(shows("Paragraph formatting:"));
}

} // namespace
} // namespace vel::test
