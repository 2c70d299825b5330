// The commands whose windows answer a record, the way the program runs them: a file read by the load
// method, the command through the command manager, a stand-in window that answers what a user would
// choose, and the document read afterwards (one Undo taking each change back).
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/EnvelopeHandlers.h"
#include "commands/handlers/HyperlinkHandlers.h"
#include "commands/handlers/ListDialogHandlers.h"
#include "commands/handlers/ReferenceDialogHandlers.h"
#include "commands/handlers/StyleDialogHandlers.h"
#include "commands/handlers/SymbolHandlers.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/envelopes/Envelope.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/lists/ListCommands.h"
#include "editing/marks/MarkList.h"

#include <gtest/gtest.h>

#include <optional>

namespace vel::test {
namespace {

constexpr std::string_view kLetterRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sbasedon0\\b\\f0\\fs32 heading 1;}}"
      "\\pard\\plain\\s1\\b\\f0\\fs32 Introduction\\par"
      "\\pard\\plain\\f0\\fs24 Visit the site today.\\par"
      "\\pard Second paragraph.\\par}";

std::vector<TField*> FieldsOfType(TDoc& doc, uint8_t type)
{
    std::vector<TField*> found;
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkField && mark->FieldType == type)
            found.push_back(mark);
    return found;
}

// Windows that record what they were shown and answer what the test put in place.
class TStandInHyperlinkDialog final : public IHyperlinkDialog {
public:
    std::optional<THyperlinkAnswer> Hyperlink(TDoc&, const THyperlinkRecord& record) override
    {
        shown.push_back(record);
        return answer;
    }
    std::vector<THyperlinkRecord> shown;
    std::optional<THyperlinkAnswer> answer;
};

class TStandInReferenceDialogs final : public IReferenceDialogs {
public:
    void GoTo(int type) override { goTo.push_back(type); }
    std::optional<std::u16string> BookmarkName(TDoc&, const std::u16string& proposed) override
    {
        proposedName = proposed;
        return bookmark;
    }
    std::optional<TTOC_Options> TableOfContents(TDoc&, const TTOC_Options& options, TWorkDoc&) override
    {
        TTOC_Options chosen = options;
        chosen.Levels = 2;
        return cancelToc ? std::nullopt : std::optional<TTOC_Options>(chosen);
    }
    std::vector<int> goTo;
    std::u16string proposedName;
    std::optional<std::u16string> bookmark;
    bool cancelToc = false;
};

class TStandInEnvelopeDialog final : public IEnvelopeDialog {
public:
    std::optional<TEnvelopeInsertion> Envelopes(TDoc* doc) override
    {
        shownWith = doc;
        return answer;
    }
    void OfferToAddAddress(const std::u16string& address) override { offered.push_back(address); }
    TDoc* shownWith = nullptr;
    std::optional<TEnvelopeInsertion> answer;
    std::vector<std::u16string> offered;
};

class TStandInSymbolWindow final : public ISymbolWindow {
public:
    void SetInserter(TSymbolInserter insert) override { this->insert = std::move(insert); }
    void SetCopier(TSymbolCopier copy) override { this->copy = std::move(copy); }
    void Show() override { ++shown; }
    TSymbolInserter insert;
    TSymbolCopier copy;
    int shown = 0;
};

class TStandInListDialogs final : public IListDialogs {
public:
    bool ListFormat(TListFormRequest& request, TDoc&) override
    {
        shownLevel = request.Level;
        if (kind < 0)
            return true; // "(No list)"
        request.Chosen = DefaultListDefinition(kind);
        return true;
    }
    bool BulletSymbol(TListLevel&) override { return false; }
    bool BulletPicture(TListLevel&, TDoc&) override { return false; }
    bool CopyBulletPicture(const TListLevel&) override { return false; }
    int kind = 1;
    int32_t shownLevel = -1;
};

class DialogHandlersTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kLetterRtf);
    }
    // Selects the text of a paragraph between two offsets.
    void Select(int32_t par, int32_t from, int32_t to)
    {
        SetSelection(*loaded, par, from, par, to, ssReplace);
    }
};

// Insert Hyperlink shows the selected text and puts the answered instruction on it; Edit Hyperlink
// shows the link's target and changes its instruction; Deactivate leaves the text without the link.
TEST_F(DialogHandlersTest, HyperlinkDialogAnswersAreAppliedAsOneStepEach)
{
    TStandInHyperlinkDialog dialog;
    RegisterHyperlinkHandlers(*commands, dialog);
    Select(1, 10, 14); // "site"
    dialog.answer
        = THyperlinkAnswer { .Instruction = BuildHyperlinkInstruction(u"https://example.org/", u"", u"Tip"),
              .Text = u"site" };
    RunUndoable(cmInsertHyperlink);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_FALSE(dialog.shown[0].Edit);
    EXPECT_TRUE(dialog.shown[0].TextEditable);
    EXPECT_EQ(dialog.shown[0].Text, u"site");
    ASSERT_EQ(FieldsOfType(*loaded, ftHyperlink).size(), 1u);
    EXPECT_NE(FieldsOfType(*loaded, ftHyperlink)[0]->Text.find(u"example.org"), std::u16string::npos);

    CaretAt(1, 11);
    dialog.answer = THyperlinkAnswer { .Deactivate = false,
        .Instruction = BuildHyperlinkInstruction(u"https://other.net/", u"", u""),
        .Text = {} };
    RunUndoable(cmEditHyperlink);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(dialog.shown[1].Edit);
    EXPECT_EQ(dialog.shown[1].Target, u"https://example.org/");
    EXPECT_EQ(dialog.shown[1].Tip, u"Tip");
    ASSERT_EQ(FieldsOfType(*loaded, ftHyperlink).size(), 1u);
    EXPECT_NE(FieldsOfType(*loaded, ftHyperlink)[0]->Text.find(u"other.net"), std::u16string::npos);

    CaretAt(1, 11);
    dialog.answer = THyperlinkAnswer { .Deactivate = true, .Instruction = {}, .Text = {} };
    RunUndoable(cmEditHyperlink);
    EXPECT_TRUE(FieldsOfType(*loaded, ftHyperlink).empty());
    EXPECT_EQ(ParTexts(*loaded)[1], "Visit the site today.<2>");

    // Cancel changes nothing.
    const std::string before = SaveRtf(*loaded);
    dialog.answer.reset();
    Select(1, 0, 5);
    RunCommand(cmInsertHyperlink);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

// New Bookmark proposes a name and marks the selection with the answered one; Table of Contents is
// built from the headings with the answered options, and a cancelled dialog builds nothing.
TEST_F(DialogHandlersTest, BookmarkAndTableOfContentsTakeTheAnsweredValues)
{
    TStandInReferenceDialogs dialogs;
    RegisterReferenceDialogHandlers(*commands, dialogs);
    Select(1, 10, 14);
    dialogs.bookmark = u"TheSite";
    RunUndoable(cmNewBookmark);
    EXPECT_FALSE(dialogs.proposedName.empty());
    const TField* mark = BookmarkByName(*loaded, u"TheSite");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(MarkRange(*loaded, *mark).Start.Offset, 10);

    CaretAt(0, 0);
    dialogs.cancelToc = true;
    RunCommand(cmTableOfContents);
    EXPECT_TRUE(FieldsOfType(*loaded, ftToc).empty());
    dialogs.cancelToc = false;
    RunUndoable(cmTableOfContents);
    ASSERT_EQ(FieldsOfType(*loaded, ftToc).size(), 1u);
    TTOC_Options built;
    ParseTocInstruction(FieldsOfType(*loaded, ftToc)[0]->Text, built);
    EXPECT_EQ(built.Levels, 2);
    bool listed = false;
    for (const std::string& text : ParTexts(*loaded))
        listed = listed || text.find("Introduction") != std::string::npos;
    EXPECT_TRUE(listed);

    commands->ExecuteWithArg<cmGoToPlace>(int32_t(3));
    RunCommand(cmGoTo);
    EXPECT_EQ(dialogs.goTo, (std::vector<int> { 3, -1 }));
}

// Add to Document puts one envelope section per addressee after the letter, as one step, and offers
// to keep a typed address.
TEST_F(DialogHandlersTest, EnvelopesAreAddedToTheTargetDocument)
{
    TStandInEnvelopeDialog dialog;
    RegisterEnvelopeDialogHandler(*commands, dialog);
    dialog.answer
        = TEnvelopeInsertion { { u"Ann Smith\r\n1 High Street", u"Bob Jones\r\nMain Road" }, u"Home", true };
    RunUndoable(cmEnvelopes);
    EXPECT_EQ(dialog.shownWith, loaded.get());
    UpdateSectionRanges(*loaded);
    EXPECT_EQ(loaded->Sections.size(), 3u);
    EXPECT_EQ(CountEnvelopePages(*loaded), 2);
    EXPECT_EQ(dialog.offered, (std::vector<std::u16string> { u"Ann Smith\r\n1 High Street" }));
    // Closed or printed: nothing is added.
    dialog.answer.reset();
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmEnvelopes);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

// The Symbol window's Insert button goes through the command's inserter into the target document.
TEST_F(DialogHandlersTest, SymbolWindowInsertsThroughTheCommand)
{
    TStandInSymbolWindow window;
    RegisterSymbolHandlers(*commands, window);
    RunCommand(cmInsertSymbol);
    EXPECT_EQ(window.shown, 1);
    ASSERT_TRUE(window.insert);
    CaretAt(2, 0);
    window.insert({ U'\u00A9', u"Arial" });
    EXPECT_EQ(ParTexts(*loaded)[2], "\xC2\xA9Second paragraph.<2>");
}

// Format > List applies the answered list to the selected paragraphs, and "(No list)" removes it.
TEST_F(DialogHandlersTest, ListDialogAnswerIsAppliedAndRemoved)
{
    TStandInListDialogs dialogs;
    RegisterListDialogHandlers(*commands, dialogs);
    SetSelection(*loaded, 1, 0, 2, 3, ssReplace);
    RunUndoable(cmList);
    EXPECT_EQ(dialogs.shownLevel, 0);
    for (const int32_t p : { 1, 2 })
        EXPECT_NE(ListOfHandle(loaded->ParAt(p)->Format.List()), nullptr) << p;
    EXPECT_EQ(ListOfHandle(loaded->ParAt(0)->Format.List()), nullptr);
    dialogs.kind = -1;
    RunUndoable(cmList);
    for (const int32_t p : { 1, 2 })
        EXPECT_EQ(ListOfHandle(loaded->ParAt(p)->Format.List()), nullptr) << p;
}

// Apply Document Template: the template's styles come in while previewed, go again when taken back,
// and stay as one undo step when kept.
TEST_F(DialogHandlersTest, TemplateStylesArePreviewedTakenBackAndKept)
{
    class TTemplateDialog final : public IStyleDialogs {
    public:
        std::unique_ptr<TFormatStyleListInfo> StyleList(TDoc&) override { return nullptr; }
        void ApplyTemplate(TTemplateStyles& styles) override
        {
            styles.Apply(*source);
            foundWhilePreviewed = styles.Doc().Styles->FindByDisplayName(u"Banner") >= 0;
            styles.Revert();
            foundAfterRevert = styles.Doc().Styles->FindByDisplayName(u"Banner") >= 0;
            if (keep)
                styles.Apply(*source);
        }
        TDoc* source = nullptr;
        bool keep = false;
        bool foundWhilePreviewed = false;
        bool foundAfterRevert = true;
    } dialog;
    TLoaded source = LoadMemory("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs32 Normal;}"
                                "{\\s5\\sbasedon0\\b\\f0\\fs40 Banner;}}\\pard\\plain\\f0\\fs32 x\\par}",
        0, true);
    ASSERT_TRUE(source.doc);
    dialog.source = source.doc.get();
    RegisterStyleDialogHandlers(*commands, dialog);
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmApplyDocumentTemplate);
    EXPECT_TRUE(dialog.foundWhilePreviewed);
    EXPECT_FALSE(dialog.foundAfterRevert);
    EXPECT_EQ(SaveRtf(*loaded), before);
    dialog.keep = true;
    RunUndoable(cmApplyDocumentTemplate);
    EXPECT_GE(loaded->Styles->FindByDisplayName(u"Banner"), 0);
}

} // namespace
} // namespace vel::test
