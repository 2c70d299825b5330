// What the Sections panel's links do, without a window: the id of each link read as its action and
// hint, and the header and footer links run on a two-section document read from a file through the
// load method: the page option a slot needs first (asked, declined, switched on), a header copied
// from the section it was inherited from and deleted again as one undo step each, a header no page
// can show taken back without a Redo, and a read-only document left alone.
#include "commands/panels/SectionPanelModel.h"
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/NoteHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "commands/panels/SectionReport.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/interfaces/DocWindow.h"
#include "document/pages/Section.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionSteps.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"

#include "TestPaths.h"
#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

// The window's part, recorded.
class TRecordingLinkUi final : public ISectionLinkUi, public INoteDialogs {
public:
    void PopBreakMenu() override { ++breakMenus; }
    bool PreviewHeaderFooter(TDoc&, TSection& section, int slot) override
    {
        previewed = SectionSlotMark(section, slot);
        return true;
    }
    INoteDialogs& NoteDialogs() override { return *this; }
    int NoteDialog(TDoc&, TNoteDialogRequest&) override
    {
        ++noteDialogs;
        return 0;
    }
    void Refresh() override { ++refreshes; }

    int breakMenus = 0;
    int noteDialogs = 0;
    int refreshes = 0;
    const TField* previewed = nullptr;
};

struct TLinkCase {
    int Id;
    TSectionLinkKind Kind;
    int Index;
    int SlotAction;
    bool First;
    const char* Hint;
};

TEST(SectionLinkActionTest, EachIdNamesItsActionAndHint)
{
    using K = TSectionLinkKind;
    const TLinkCase cases[] = {
        { 0, K::Category, 0, -1, false, "" },
        { 6, K::Category, 6, -1, false, "" },
        { srlBreakBefore, K::BreakMenu, -1, -1, true, "Click to change break type" },
        { srlBreakAfter, K::BreakMenu, -1, -1, false, "Click to change break type" },
        { srlColumns, K::Columns, -1, -1, false, "Click to change column settings of highlighted section" },
        { srlPaper, K::PageSettings, pspPaper, -1, false,
            "Click to change paper format of highlighted section" },
        { srlMargins, K::PageSettings, pspMargins, -1, false,
            "Click to change page margins of highlighted section" },
        { srlLineNumbers, K::PageSettings, pspLineNumbers, -1, false,
            "Click to change line numbering options of highlighted section" },
        { srlPageNumbering, K::PageNumbering, -1, -1, false,
            "Click to change page numbering options of highlighted section" },
        { srlMirror, K::PageFlag, srlMirror, -1, false, "" },
        { srlSuppressEndnotes, K::PageFlag, srlSuppressEndnotes, -1, false, "" },
        { srlFirstPage, K::PageFlag, srlFirstPage, -1, false, "" },
        { srlOddEven, K::PageFlag, srlOddEven, -1, false, "" },
        { srlFootnoteSeparator, K::NoteSeparator, -1, -1, true, "" },
        { srlEndnoteSeparator, K::NoteSeparator, -1, -1, false, "" },
        { srlFootnotes, K::NoteOptions, -1, -1, true, "Click to change the footnote/endnote options" },
        { srlEndnotes, K::NoteOptions, -1, -1, false, "Click to change the footnote/endnote options" },
        // The slots, 4 links each: create, view, create own, delete.
        { srlSlot + 0, K::HeaderFooter, 0, 0, false, "Click to create header for highlighted section" },
        { srlSlot + 4 * 1 + 1, K::HeaderFooter, 1, 1, false, "Click to view header" },
        { srlSlot + 4 * 3 + 2, K::HeaderFooter, 3, 2, false,
            "Click to create own footer for highlighted section" },
        { srlSlot + 4 * 5 + 3, K::HeaderFooter, 5, 3, false, "Click to delete footer" },
        { srlSection, K::Highlight, 0, -1, false, "Click to highlight Section 1" },
        { srlSection + 11, K::Highlight, 11, -1, false, "Click to highlight Section 12" },
        { -1, K::None, -1, -1, false, "" },
    };
    for (const TLinkCase& c : cases) {
        const TSectionLinkAction a = SectionLinkAction(c.Id);
        EXPECT_EQ(a.Kind, c.Kind) << c.Id;
        EXPECT_EQ(a.Index, c.Index) << c.Id;
        EXPECT_EQ(a.SlotAction, c.SlotAction) << c.Id;
        EXPECT_EQ(a.First, c.First) << c.Id;
        EXPECT_EQ(SectionLinkHint(c.Id), c.Hint) << c.Id;
        // Only opening a category and highlighting another section work in a read-only document.
        EXPECT_EQ(a.Edits(), c.Kind != K::Category && c.Kind != K::Highlight && c.Kind != K::None) << c.Id;
    }
}

class SectionPanelModelTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        std::ifstream in(
            std::filesystem::path(VEL_SOURCE_DIR) / "tests/commands/panels/data/two-sections.rtf",
            std::ios::binary);
        std::ostringstream rtf;
        rtf << in.rdbuf();
        ASSERT_FALSE(rtf.str().empty()) << "the fixture is missing";
        LoadRtf(rtf.str());
        ASSERT_EQ(loaded->SectionsByIndex.size(), 2u);
        GetConfigMan().General().cbCats = { 0xFF, 0xFF };
    }
    TSection& Section(int i) { return *loaded->SectionsByIndex[size_t(i)]; }
    std::u16string TextOf(const TField* mark)
    {
        const TPar* par = mark ? loaded->ParAt(mark->Range.Start.Par) : nullptr;
        std::u16string text;
        for (int32_t i = 0; par && i + 1 < par->CharCount; ++i)
            text += par->GetChar(i);
        return text;
    }
    int Activations() { return static_cast<THeadlessDocWindow*>(loaded->Form.get())->activations; }

    TRecordingLinkUi ui;
};

// What a slot's link decides before it acts: Create on a slot held already views it; the inherited
// header comes from the section before; first-page and even-page slots need their page option.
TEST_F(SectionPanelModelTest, SlotLinksDecideTheirActionProviderAndMissingOption)
{
    struct TCase {
        int Section, Slot, Action;
        int WantAction, WantFlag;
        int WantProvider; // section index, -1 none
    };
    const TCase cases[] = {
        { 0, 1, hfaCreate, 1, 0, -1 }, // the first section's own header is viewed
        { 1, 1, hfaCreateOwn, hfaCreateOwn, 0, 0 }, // inherited from Section 1
        { 1, 3, hfaCreate, hfaCreate, 0, -1 }, // no footer anywhere
        { 1, 4, hfaCreate, hfaCreate, srlFirstPage, -1 },
        { 1, 0, hfaCreate, hfaCreate, srlOddEven, -1 },
        { 1, 2, hfaCreateOwn, hfaCreateOwn, srlOddEven, -1 },
        { 1, 1, hfaDelete, hfaDelete, 0, 0 },
    };
    for (const TCase& c : cases) {
        TSectionSlotLink link(*loaded, Section(c.Section), c.Slot, c.Action);
        EXPECT_EQ(link.Action(), c.WantAction) << c.Section << "/" << c.Slot;
        EXPECT_EQ(link.MissingFlag(), c.WantFlag) << c.Section << "/" << c.Slot;
        EXPECT_EQ(link.Provider(), c.WantProvider < 0 ? nullptr : &Section(c.WantProvider))
            << c.Section << "/" << c.Slot;
        EXPECT_EQ(link.Question().empty(), c.WantFlag == 0);
    }
    const std::string firstPage = TSectionSlotLink(*loaded, Section(1), 5, hfaCreate).Question();
    EXPECT_NE(firstPage.find("first page of Section 2\" before a First Page footer can be created"),
        std::string::npos)
        << firstPage;
}

TEST_F(SectionPanelModelTest, CreateOwnCopiesTheInheritedHeaderAndDeleteTakesItAwayOneStepEach)
{
    const std::string original = SaveRtf(*loaded);
    const int32_t steps = UndoHistoryCount(*loaded);
    ASSERT_EQ(Section(1).Header, nullptr);

    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 1, hfaCreateOwn).Run(ui), TSlotLinkEnd::Editing);
    TField* own = Section(1).Header;
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Section(0).Header);
    EXPECT_EQ(TextOf(own), u"head one");
    EXPECT_EQ(loaded->EditedHeaderFooter, own) << "the copy is open for editing on a page of Section 2";
    EXPECT_EQ(UndoHistoryCount(*loaded), steps + 1);
    EXPECT_TRUE(messages.shown.empty());

    // A second View click on the one being edited ends the editing.
    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 1, 1).Run(ui), TSlotLinkEnd::Left);
    EXPECT_EQ(loaded->EditedHeaderFooter, nullptr);

    const std::string withCopy = SaveRtf(*loaded);
    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 1, hfaDelete).Run(ui), TSlotLinkEnd::Deleted);
    EXPECT_EQ(Section(1).Header, nullptr);
    EXPECT_EQ(TextOf(Section(0).Header), u"head one") << "the first section keeps its own";
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), withCopy);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), original);
}

// Declining the page option changes nothing; agreeing switches it on and creates the header on the
// section's first page.
TEST_F(SectionPanelModelTest, FirstPageHeaderAsksForItsOptionFirst)
{
    const std::string original = SaveRtf(*loaded);
    messages.script.push_back({ mrNo, false });
    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 4, hfaCreate).Run(ui), TSlotLinkEnd::Declined);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(SaveRtf(*loaded), original);
    EXPECT_FALSE(Section(1).PageSetup.PageFlag2);

    messages.script.push_back({ mrYes, false });
    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 4, hfaCreate).Run(ui), TSlotLinkEnd::Editing);
    EXPECT_TRUE(Section(1).PageSetup.PageFlag2);
    EXPECT_FALSE(Section(0).PageSetup.PageFlag2) << "the option is the section's own";
    EXPECT_NE(Section(1).FirstHeader, nullptr);
    EXPECT_EQ(loaded->EditedHeaderFooter, Section(1).FirstHeader);
}

// A section after a continuous break has no first page of its own: its first-page header is taken
// back as it was made, with nothing left to redo, and the user is told why.
TEST_F(SectionPanelModelTest, HeaderNoPageCanShowIsTakenBackWithoutRedo)
{
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd\\titlepg\\pard\\f0 one\\par\\sect"
            "\\sectd\\sbknone\\titlepg\\pard\\f0 two\\par}");
    ASSERT_EQ(loaded->SectionsByIndex.size(), 2u);
    const std::string original = SaveRtf(*loaded);
    EXPECT_EQ(TSectionSlotLink(*loaded, Section(1), 4, hfaCreate).Run(ui), TSlotLinkEnd::NoPage);
    EXPECT_EQ(SaveRtf(*loaded), original);
    EXPECT_EQ(Section(1).FirstHeader, nullptr);
    EXPECT_FALSE(CanRedo(*loaded));
    EXPECT_EQ(HighlightedSection(*loaded), &Section(1));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(
        messages.shown[0].text.find("no page of the required type belongs to Section 2"), std::string::npos)
        << messages.shown[0].text;
}

// Every link through the one entry the panel calls: a category, a section highlighted, the break
// menu, a page option; a read-only document keeps everything.
TEST_F(SectionPanelModelTest, LinksRunForTheHighlightedSection)
{
    const uint8_t cats = GetConfigMan().General().cbCats[0];
    EXPECT_TRUE(RunSectionLink(*loaded, Section(1), 2, ui));
    EXPECT_EQ(GetConfigMan().General().cbCats[0], uint8_t(cats ^ 4));
    EXPECT_TRUE(RunSectionLink(*loaded, Section(1), srlSection + 0, ui));
    EXPECT_EQ(HighlightedSection(*loaded), &Section(0));
    EXPECT_EQ(Activations(), 0) << "neither takes the keyboard from the panel";

    EXPECT_FALSE(RunSectionLink(*loaded, Section(0), srlBreakBefore, ui)) << "nothing comes before Section 1";
    EXPECT_TRUE(RunSectionLink(*loaded, Section(1), srlBreakBefore, ui));
    EXPECT_EQ(ui.breakMenus, 1);
    EXPECT_EQ(loaded->Caret.Par, Section(0).LastPar) << "the caret stands on the break's paragraph";
    EXPECT_TRUE(RunSectionLink(*loaded, Section(1), srlEndnotes, ui));
    EXPECT_EQ(ui.noteDialogs, 1);

    const std::string before = SaveRtf(*loaded);
    loaded->SetFlag(TModeFlag::ReadOnly, true);
    for (const int id :
        { int(srlMirror), int(srlSlot + 4 + 2), int(srlBreakBefore), int(srlFootnoteSeparator) })
        EXPECT_FALSE(RunSectionLink(*loaded, Section(1), id, ui)) << id;
    EXPECT_EQ(SaveRtf(*loaded), before);
    EXPECT_TRUE(messages.shown.empty());
    loaded->SetFlag(TModeFlag::ReadOnly, false);

    const int32_t steps = UndoHistoryCount(*loaded);
    EXPECT_TRUE(RunSectionLink(*loaded, Section(1), srlMirror, ui));
    EXPECT_EQ(UndoHistoryCount(*loaded), steps + 1);
    EXPECT_NE(SaveRtf(*loaded), before);
    EXPECT_GT(Activations(), 0) << "the document takes the keyboard back";
}

// The list names its rows after the sections; resting the pointer on a row previews the row's whole
// section (a table inside it included), and nothing off the rows or while a header is edited.
TEST_F(SectionPanelModelTest, RowsNameTheirSectionsAndPreviewThemWhole)
{
    std::ifstream in(std::filesystem::path(VEL_SOURCE_DIR) / "tests/commands/panels/data/three-sections.rtf",
        std::ios::binary);
    std::ostringstream rtf;
    rtf << in.rdbuf();
    ASSERT_FALSE(rtf.str().empty()) << "the fixture is missing";
    LoadRtf(rtf.str());
    ASSERT_EQ(loaded->SectionsByIndex.size(), 3u);
    EXPECT_EQ(SectionRowName(0), u"Section 1");
    EXPECT_EQ(SectionRowName(11), u"Section 12");
    EXPECT_EQ(SectionPanelText(*loaded, nullptr, 0xFF), u"\x0F<No section selected>\x0F");
    EXPECT_EQ(SectionPanelText(*loaded, &Section(2), 0xFF), SectionReportText(*loaded, Section(2), 0xFF));

    // The text of a paragraph, its end mark left out.
    auto parText = [&](int32_t par) {
        const TPar* p = loaded->ParAt(par);
        std::u16string text;
        for (int32_t i = 0; p && i + 1 < p->CharCount; ++i)
            text += p->GetChar(i);
        return Utf16ToUtf8(text);
    };
    const struct {
        int Row;
        const char* First; // the text of the preview's first and last paragraphs; null: no preview
        const char* Last;
    } cases[] = {
        { 0, "first section opens", "first section closes" },
        { 1, "second section opens", "second section closes" },
        // After a continuous break: the section still is its own paragraphs.
        { 2, "third section alone", "third section alone" },
        { 3, nullptr, nullptr },
        { -1, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        const std::optional<TTextRange> range = SectionRowPreview(*loaded, c.Row);
        ASSERT_EQ(range.has_value(), c.First != nullptr) << c.Row;
        if (!range)
            continue;
        EXPECT_EQ(parText(range->Start.Par), c.First) << c.Row;
        EXPECT_EQ(range->Start.Offset, 0) << c.Row;
        EXPECT_EQ(parText(range->End.Par), c.Last) << c.Row;
        EXPECT_EQ(range->End.Offset, loaded->ParAt(range->End.Par)->CharCount) << "to the end of its last";
    }
    // While a header is edited the rows preview nothing.
    const int32_t page = FirstPageShowing(*loaded, Section(0).Header);
    ASSERT_GE(page, 0);
    EditHeaderFooter(*loaded, Section(0).Header, page);
    ASSERT_NE(loaded->EditedHeaderFooter, nullptr);
    EXPECT_FALSE(SectionRowPreview(*loaded, 1).has_value());
}

} // namespace
} // namespace vel::test
