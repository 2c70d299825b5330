/*
 * Follows a document from creation to destruction against fake services that stand in for the
 * dispatcher, the settings and the window. The tests cover the starting values, who frees a
 * document and what goes with it, the bookkeeping for stories, flags and guarded work, then file
 * names, panel items and the smaller lookups. What a document reports outwards is read back from
 * the fake's records, so a setting that matters at creation is put into the fake before the
 * document is made.
 */
#include "document/doc/Doc.h"
#include "support/FakeDocServices.h"

#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <stdexcept>

namespace vel {
namespace {

// The documents are locals of the test bodies and so are freed before this member. That order
// matters, because a document still calls the services while it is destroyed.
class DocTest : public test::EngineTest {
protected:
    TFakeDocServices services;
};

// A window that tells a test what happened to it after its document is gone.
struct TWindowProbe {
    bool detached = false;
    bool destroyed = false;
};

// The window dies with its document, so what happened to it is written into a probe outside. The
// probe is held by reference and must be declared before the document that owns the window.
class TProbeWindow final : public IDocWindow {
public:
    explicit TProbeWindow(TWindowProbe& probe)
        : probe_(probe)
    {
    }
    ~TProbeWindow() override { probe_.destroyed = true; }
    int32_t ClientWidth() const override { return 0; }
    int32_t ClientHeight() const override { return 0; }
    void ZoomChanged(int32_t) override { }
    void SetScrollPosition(int32_t, int32_t) override { }
    void GetScrollPosition(int32_t& x, int32_t& y) const override { x = y = 0; }
    void SetScrollBars(int32_t, int32_t, int32_t, int32_t) override { }
    void ViewWidthChanged() override { }
    void UpdateCaret() override { }
    void HideCaret() override { }
    void ShowCaret() override { }
    void Invalidate() override { }
    void RepaintRulers() override { }
    void ShowStatusMessage(const std::string&) override { }
    void DetachAndClose() override { probe_.detached = true; }

private:
    TWindowProbe& probe_;
};

TEST_F(DocTest, NewWorkingDocument)
{
    auto doc = NewDocWithoutForm();
    EXPECT_EQ(doc->Form, nullptr);
    EXPECT_TRUE(doc->Flag(TModeFlag::Building)) << "a working document is never shown";
    EXPECT_FALSE(doc->Flag(TModeFlag::HasWindow));
    // A new document starts with these marked as out of date, since nothing has been worked out
    // for it yet.
    for (TModeFlag flag : { TModeFlag::SectionRangesStale, TModeFlag::ColumnGeometryStale,
             TModeFlag::MarksStale, TModeFlag::OutlineChanged })
        EXPECT_TRUE(doc->Flag(flag)) << int(flag);
    EXPECT_EQ(doc->ParCount(), 1);
    EXPECT_EQ(doc->StoryCounts[0], 1);
    ASSERT_EQ(doc->Sections.size(), 1u);
    EXPECT_EQ(doc->Sections[0]->Doc, doc.get());
    EXPECT_EQ(doc->Sections[0]->PageNumberStart, -1);
    EXPECT_EQ(doc->FootnoteRefFormat[csVertPos], 1);
    // The reference format sets the vertical position and leaves bold unset, so bold is not forced
    // off by it.
    EXPECT_EQ(doc->FootnoteRefFormat[csBold], kUnset32);
    EXPECT_EQ(doc->NormalCharFormat[csFont], -1);
    EXPECT_EQ(doc->DefaultTabWidth, 720);
    EXPECT_EQ(doc->HyphenateCapitals, 1);
    EXPECT_EQ(doc->HyphenationZone, 360);
    EXPECT_EQ(doc->SplitRatio, 5000);
    EXPECT_EQ(doc->UndoPos, -1);
    EXPECT_EQ(doc->PostActions.RepaginateFrom, kUnset32);
    EXPECT_EQ(doc->FlagStackCapacity(), 32);
    EXPECT_EQ(doc->TextEncoding, 0) << "a negative setting gives UTF-8 without a byte-order mark";
    EXPECT_TRUE(IsFragmentEmpty(doc->Selection.get()));
    ASSERT_NE(doc->Styles, nullptr);
    EXPECT_EQ(doc->Styles->Doc, doc.get());
    EXPECT_EQ(doc->Styles->Count(), 0);
}

TEST_F(DocTest, DocumentWithWindow)
{
    // Set before the document is made, because the encoding is taken over during creation.
    services.newTextEncoding = 2;
    auto doc = NewDocWithForm();
    ASSERT_NE(doc->Form, nullptr);
    ASSERT_EQ(services.windows.size(), 1u);
    EXPECT_EQ(doc->Form.get(), services.windows[0]);
    EXPECT_FALSE(doc->Flag(TModeFlag::Building));
    EXPECT_TRUE(doc->Flag(TModeFlag::HasWindow));
    EXPECT_EQ(doc->TextEncoding, 2);
}

TEST_F(DocTest, SerialNumbersCountTheDocumentsOfTheRun)
{
    auto a = NewDocWithoutForm();
    auto b = NewDocWithForm();
    // Expecting 1 relies on a counter that no earlier document of the process has moved. The
    // number of the freed document is not given out again: after 1 and 2 comes 3.
    EXPECT_EQ(a->SerialNumber(), 1);
    EXPECT_EQ(b->SerialNumber(), 2);
    a.reset();
    EXPECT_EQ(NewDocWithoutForm()->SerialNumber(), 3) << "the counter only grows";
}

TEST_F(DocTest, DestroyingClosesTheWindowAndForgetsTheDocument)
{
    TWindowProbe probe;
    auto doc = NewDocWithoutForm();
    doc->Form = std::make_unique<TProbeWindow>(probe);
    services.activeDoc = doc.get();
    // Kept for comparing addresses after the document is gone; it must not be dereferenced then.
    const TDoc* raw = doc.get();
    doc.reset();
    EXPECT_TRUE(probe.detached) << "the window only drops its link and closes";
    EXPECT_TRUE(probe.destroyed);
    ASSERT_EQ(services.closedFileHandles.size(), 1u);
    EXPECT_EQ(services.closedFileHandles[0], raw);
    EXPECT_EQ(services.activeDoc, nullptr);

    TWindowProbe second;
    doc = NewDocWithoutForm();
    doc->Form = std::make_unique<TProbeWindow>(second);
    // With this flag the window is destroyed without being told to detach first; without it, as
    // above, DetachAndClose comes before the destruction.
    doc->SetFlag(TModeFlag::DestroyWindowWithDoc, true);
    doc.reset();
    EXPECT_FALSE(second.detached) << "flag 129: the window goes with the document";
    EXPECT_TRUE(second.destroyed);
}

TEST_F(DocTest, DestroyingDeletesTheDocumentsTemporaryFile)
{
    const auto file = temp / "doc.tmp";
    std::ofstream(file) << "x";
    auto doc = NewDocWithoutForm();
    doc->TempFileName = file;
    // The handle passes to the document, so the test does not close it. The stream above was a
    // temporary and has already written and closed the file.
    doc->TempFileHandle = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(doc->TempFileHandle, 0);
    doc->SetFlag(TModeFlag::TempFileInUse, true);
    doc.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DocTest, DestroyingAWorkingDocumentFreesItsContent)
{
    auto doc = NewDocWithoutForm();
    auto row = std::make_unique<TTableRow>();
    // Handles are kept instead of pointers because they can still be looked up after the object is
    // freed: the lookup then answers null.
    const TTableRowHandle rowHandle = row->Handle();
    doc->AddRow(std::move(row));
    const TMarkHandle markHandle = doc->AddMark(NewBookmark(u"b"))->Handle();
    const TSectionHandle sectionHandle = doc->Sections[0]->Handle();
    // Counted while the document still holds its fragments. Freed fragments go back to the pool,
    // so the number has to rise by at least 1 + 4 + 2 = 7.
    const size_t pooled = PooledFragmentCount();
    doc.reset();
    EXPECT_EQ(TableRowOfHandle(rowHandle), nullptr);
    EXPECT_EQ(MarkOfHandle(markHandle), nullptr);
    EXPECT_EQ(SectionOfHandle(sectionHandle), nullptr);
    EXPECT_GE(PooledFragmentCount(), pooled + 7)
        << "selection, four working fragments, two post-action records";
}

TEST_F(DocTest, FreeDocUnlessOpen)
{
    auto working = NewDocWithoutForm();
    const TSectionHandle workingSection = working->Sections[0]->Handle();
    {
        // The reference takes ownership, and the end of this block is what frees the document.
        TWorkDoc ref(std::move(working));
        EXPECT_TRUE(ref.IsOwned());
    }
    EXPECT_EQ(SectionOfHandle(workingSection), nullptr) << "a working document is freed";

    auto open = NewDocWithForm();
    services.openDocs.insert(open.get());
    const TSectionHandle openSection = open->Sections[0]->Handle();
    {
        TWorkDoc ref = TWorkDoc::Borrow(open.get());
        EXPECT_FALSE(ref.IsOwned());
        // The reference is emptied even though the document lives on, so it cannot be used by
        // mistake afterwards.
        FreeDocUnlessOpen(ref);
        EXPECT_FALSE(ref);
    }
    EXPECT_NE(SectionOfHandle(openSection), nullptr) << "an open document stays with the dispatcher";

    // A working document the dispatcher took over while it was in use is not freed either.
    TDoc* adopted = nullptr;
    {
        auto doc = NewDocWithoutForm();
        // The address has to be read before the move, which leaves doc empty.
        adopted = doc.get();
        TWorkDoc ref(std::move(doc));
        // Entered while the reference still owns the document. At the end of the block the
        // reference finds it among the open ones and lets go of it without freeing.
        services.openDocs.insert(adopted);
    }
    EXPECT_NE(SectionOfHandle(adopted->Sections[0]->Handle()), nullptr);
    // The fake keeps plain pointers and frees nothing, so the test takes the document back and
    // frees it at the end.
    std::unique_ptr<TDoc> dispatcherOwned(adopted);
}

TEST_F(DocTest, Stories)
{
    auto doc = NewDocWithoutForm();
    test::TDocBuilder build(*doc);
    // A new document already has one paragraph, but the builder fills that one first: main text
    // gets 0 to 2, the footnotes 3 and 4, the endnote 5 and the header 6. Index 7 is therefore the
    // first one outside.
    for (int i = 0; i < 3; ++i)
        build.Par(u"main");
    build.Par(u"foot", { .story = stFootnotes });
    build.Par(u"foot", { .story = stFootnotes });
    build.Par(u"end", { .story = stEndnotes });
    build.Par(u"head", { .story = stHeadersFooters });
    EXPECT_EQ(doc->StoryOfPar(0), stMain);
    EXPECT_EQ(doc->StoryOfPar(3), stFootnotes) << "the first footnote paragraph";
    EXPECT_EQ(doc->StoryOfPar(5), stEndnotes);
    EXPECT_EQ(doc->StoryOfPar(6), stHeadersFooters);
    EXPECT_EQ(doc->StoryOfPar(7), 4) << "the paragraph count is past the last story";
    // An index below zero gets the same answer as one past the end, so a caller must check for 4
    // before treating the result as a story.
    EXPECT_EQ(doc->StoryOfPar(-1), 4);
    EXPECT_TRUE(doc->IsNotePar(4));
    EXPECT_TRUE(doc->IsNotePar(5));
    EXPECT_FALSE(doc->IsNotePar(6));
    EXPECT_EQ(doc->FirstParOfStory(stFootnotes), 3);
    EXPECT_EQ(doc->LastParOfStory(stFootnotes), 4);
    EXPECT_EQ(doc->LastParOfStory(stHeadersFooters), 6);
    EXPECT_EQ(doc->ParAt(7), nullptr);
    EXPECT_EQ(doc->ParAt(4)->GetIndex(), 4);
}

TEST_F(DocTest, FlagStackRestoresWhatItFound)
{
    auto doc = NewDocWithoutForm();
    doc->SetFlag(TModeFlag::HoldScreenUpdates, false);
    doc->PushFlagSet(TModeFlag::HoldScreenUpdates);
    // The first push remembers false and the second remembers true, so the first pop leaves the
    // flag set and the second one clears it.
    doc->PushFlagSet(TModeFlag::HoldScreenUpdates);
    doc->PopFlag();
    EXPECT_TRUE(doc->Flag(TModeFlag::HoldScreenUpdates));
    doc->PopFlag();
    EXPECT_FALSE(doc->Flag(TModeFlag::HoldScreenUpdates));

    const TModeFlag flag = TModeFlag::NoScrollToCaret;
    doc->SetFlag(flag, true);
    // With a false condition the flag is left alone, and the matching pop does not change it
    // either, so a caller can write the pair without a test of its own.
    doc->PushFlagSetIf(flag, false);
    EXPECT_TRUE(doc->Flag(flag));
    doc->PopFlag();
    EXPECT_TRUE(doc->Flag(flag));

    doc->PushFlagClear(flag);
    EXPECT_FALSE(doc->Flag(flag));
    doc->PushTwoFlagsSet(TModeFlag::CollapsedRangesStale, TModeFlag::LayoutAtZoom);
    EXPECT_TRUE(doc->Flag(TModeFlag::CollapsedRangesStale) && doc->Flag(TModeFlag::LayoutAtZoom));
    // Three flags were pushed since the stack was empty: one cleared and two set together. Two
    // flags in one call still count as two pops.
    doc->PopFlags(3);
    EXPECT_TRUE(doc->Flag(flag));
    EXPECT_FALSE(doc->Flag(TModeFlag::CollapsedRangesStale) || doc->Flag(TModeFlag::LayoutAtZoom));
    EXPECT_EQ(doc->FlagStackUsed(), 0);

    doc->PopFlag(); // unpaired: ignored rather than reading outside the stack
    EXPECT_EQ(doc->FlagStackUsed(), 0);
}

TEST_F(DocTest, FlagStackGrowsByDoublingWithoutLosingEntries)
{
    auto doc = NewDocWithoutForm();
    // Seventeen flags in a row; the stack does not care whether a flag has a name.
    auto flag = [](int i) { return TModeFlag(100 + i); };
    // Alternating values show up an entry restored to the wrong flag, which equal values would
    // hide.
    for (int i = 0; i < 17; ++i)
        doc->SetFlag(flag(i), i % 2 == 0);
    // A push takes two places, so 16 pushes fill the starting 32 exactly without growing. The
    // seventeenth doubles the stack to 64 and uses 34.
    for (int i = 0; i < 16; ++i)
        doc->PushFlagClear(flag(i));
    EXPECT_EQ(doc->FlagStackCapacity(), 32);
    doc->PushFlagClear(flag(16));
    EXPECT_EQ(doc->FlagStackCapacity(), 64);
    EXPECT_EQ(doc->FlagStackUsed(), 34);
    // Counted in pushes, not in places: 17 here empties all 34.
    doc->PopFlags(17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(doc->Flag(flag(i)), i % 2 == 0) << 100 + i;
}

TEST_F(DocTest, GuardedWorkNamesTheDocumentAnErrorLeftUnfinished)
{
    auto doc = NewDocWithoutForm();
    {
        TGuardedWork outer(*doc);
        TGuardedWork inner(*doc);
        EXPECT_EQ(GuardedWorkDepth(), 2);
    }
    EXPECT_EQ(GuardedWorkDepth(), 0);
    try {
        // Begun by hand and not through TGuardedWork, whose end would undo it while the exception
        // passes. The depth therefore stays at 1 and still names the document.
        doc->BeginGuardedWork();
        throw std::runtime_error("unexpected");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(GuardedWorkDepth(), 1);
    EXPECT_EQ(GuardedWorkDoc(), doc.get());
    doc->EndGuardedWork();
    // One end more than there were beginnings. The depth is shared outside the document, so it
    // must also be back at 0 for whatever runs next.
    doc->EndGuardedWork();
    EXPECT_EQ(GuardedWorkDepth(), 0) << "never below zero";
}

TEST_F(DocTest, ReadOnlyRefusal)
{
    auto doc = NewDocWithoutForm();
    EXPECT_FALSE(doc->CheckReadOnly());
    EXPECT_TRUE(messages.shown.empty());
    doc->SetFlag(TModeFlag::ReadOnly, true);
    // Unlike IsReadOnly, this check has effects: it shows the message and records a reason with
    // the services. Calling it twice would tell the user twice.
    EXPECT_TRUE(doc->CheckReadOnly());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "This command is currently unavailable because the active document was opened as read-only.");
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Information);
    ASSERT_EQ(services.reasons.size(), 1u);
    EXPECT_EQ(services.reasons[0], 110);
    // The setting overrides the document's own flag, which is still set, and no second message
    // appears.
    services.readOnlyRefusalOff = true;
    EXPECT_FALSE(doc->IsReadOnly());
    EXPECT_FALSE(doc->CheckReadOnly());
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(DocTest, ModifiedStateAndSaving)
{
    auto doc = NewDocWithoutForm();
    EXPECT_FALSE(doc->NeedsSaving());
    doc->SetModified(true);
    doc->SetModified(true);
    EXPECT_EQ(services.commandStateRefreshes, 1) << "only a change refreshes the command states";
    EXPECT_TRUE(doc->NeedsSaving());
    doc->SetModified(false);
    EXPECT_EQ(services.commandStateRefreshes, 2);
    // A document without a file needs saving even when it is unmodified, as it is here after the
    // false above.
    doc->SetFlag(TModeFlag::NoFileYet, true);
    EXPECT_TRUE(doc->NeedsSaving());
}

TEST_F(DocTest, TemplatesAndActiveDocument)
{
    auto doc = NewDocWithoutForm();
    services.templatesFolder = temp / "Templates";
    // Lying in the templates folder is what makes it a template; the flag set below overrules the
    // location.
    doc->FileName = temp / "Templates" / "Letter.rtf";
    EXPECT_TRUE(doc->IsTemplate());
    doc->SetFlag(TModeFlag::NoFileYet, true);
    EXPECT_FALSE(doc->IsTemplate()) << "a new document from a template is no template";
    EXPECT_FALSE(doc->IsActive());
    services.activeDoc = doc.get();
    EXPECT_TRUE(doc->IsActive());
}

TEST_F(DocTest, DefaultNamesSkipExistingFilesAndWrap)
{
    services.newDocumentsFolder = temp.Path();
    std::ofstream(temp / "Doc01.rtf") << "x";
    auto doc = NewDocWithoutForm();
    EXPECT_EQ(doc->DefaultDocName(), temp / "Doc02.rtf");
    // No file was written for Doc02, yet the next name is Doc03: the counter moves with the calls
    // and not with what is on disk.
    EXPECT_EQ(doc->DefaultDocName(), temp / "Doc03.rtf");
    // The format changes the extension but not the counter, which goes on from 3 to 4.
    doc->FormatCode = 6;
    EXPECT_EQ(doc->DefaultDocName(), temp / "Doc04.txt");
    for (int n = 5; n <= 99; ++n)
        doc->DefaultDocName();
    EXPECT_EQ(doc->DefaultDocName(), temp / "Doc01.txt") << "99 wraps to 1; only Doc01.rtf exists";
}

TEST_F(DocTest, DefaultNamesUseTheTryNumberOnceTheCounterRanOut)
{
    services.newDocumentsFolder = temp.Path();
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof(name), "Doc%.2d.rtf", n);
        std::ofstream(temp / name) << "x";
    }
    auto doc = NewDocWithoutForm();
    // With 01 to 99 all taken, the name leaves the two-digit range instead of returning one that
    // is in use.
    EXPECT_EQ(doc->DefaultDocName(), temp / "Doc101.rtf");
}

TEST_F(DocTest, SuggestedFileNames)
{
    auto doc = NewDocWithoutForm();
    const std::filesystem::path def = temp / "Doc07.rtf";
    EXPECT_EQ(doc->SuggestFileName(def, false), def) << "a document without text proposes the default";

    test::TDocBuilder build(*doc);
    build.Par(u"");
    build.Par(u"...");
    build.Par(u"Annual report: draft 2.5 done! Second sentence.");
    // The empty paragraph and the one of dots offer no name, so the third is used, up to the end
    // of its first sentence. The dot in "2.5" does not end it, but the "!" does. The colon becomes
    // a space beside the one already there, hence two spaces. Folder and extension come from the
    // default.
    EXPECT_EQ(doc->SuggestFileName(def, false), temp / "Annual report  draft 2.5 done.rtf");
    // With true the title comes back alone, without folder or extension, and keeps its colon.
    EXPECT_EQ(doc->SuggestFileName(def, true), std::filesystem::path("Annual report: draft 2.5 done"));

    auto longDoc = NewDocWithoutForm();
    test::TDocBuilder longBuild(*longDoc);
    longBuild.Par(std::u16string(300, u'x'));
    const auto longName = longDoc->SuggestFileName(def, false);
    // The limit of 100 characters applies to the name before the extension, so ".rtf" is not cut
    // off.
    EXPECT_EQ(longName.stem().u16string().size(), 100u);
    EXPECT_EQ(longName.extension(), ".rtf");
}

TEST_F(DocTest, SanitizingFileNames)
{
    // The tab becomes a space in both modes and the outer spaces go. The slash and the colon are
    // replaced when the flag is false and kept when it is true.
    EXPECT_EQ(SanitizeFileName(u"  a\tb/c:d  ", false), u"a b c d");
    EXPECT_EQ(SanitizeFileName(u"  a\tb/c:d  ", true), u"a b/c:d");
    // Nothing usable gives an empty string, so a caller needs a name to fall back on.
    EXPECT_EQ(SanitizeFileName(u"\x01\x02", false), u"");
}

TEST_F(DocTest, InitNewDocument)
{
    auto doc = NewDocWithForm();
    doc->InitNewDocument();
    EXPECT_EQ(doc->Properties.Author, u"Test User");
    EXPECT_EQ(doc->Properties.LastSavedBy, u"Test User");
    EXPECT_GT(doc->Properties.CreationTime, 40000.0);
    EXPECT_EQ(doc->Properties.RevisionTime, doc->Properties.CreationTime);
    const TPar& first = *doc->Pars[0];
    // The single character is the paragraph end itself: an empty document still has one paragraph
    // with its end code.
    EXPECT_EQ(first.CharCount, 1);
    EXPECT_EQ(first.GetLastChar(), scParEnd);
    EXPECT_EQ(first.CharFormatAt(0)[csSize], 20);
    for (TModeFlag flag :
        { TModeFlag::NewDocumentReady6, TModeFlag::NewDocumentReady8, TModeFlag::CaretFollowsView,
            TModeFlag::KeyboardFollow, TModeFlag::NoFileYet, TModeFlag::NewDocumentReady52 })
        EXPECT_TRUE(doc->Flag(flag)) << int(flag);
    // These must be down when the setup is finished, and the empty flag stack below shows that its
    // pushes and pops were paired.
    for (TModeFlag flag : { TModeFlag::HoldScreenUpdates, TModeFlag::ReadClientRectAgain,
             TModeFlag::NoRepaintAfterZoom, TModeFlag::Building })
        EXPECT_FALSE(doc->Flag(flag)) << int(flag);
    EXPECT_EQ(doc->FlagStackUsed(), 0);
    ASSERT_GT(doc->Styles->Count(), 0) << "the built-in styles are made usable";
    EXPECT_EQ((*doc->Styles)[0].Name, u"Normal");
}

TEST_F(DocTest, PanelItems)
{
    auto doc = NewDocWithoutForm();
    TField* mark = doc->AddMark(NewBookmark(u"b"));
    doc->BookmarkPanelTop = 5;
    doc->SetBookmarkPanelItem(mark);
    EXPECT_EQ(doc->BookmarkPanelItem, mark);
    // An out-of-date row is stored as its complement, ~5 = -6, which is negative and still holds
    // the 5. Complementing again would give 5 and make it look current, so a second call must
    // leave it alone.
    EXPECT_EQ(doc->BookmarkPanelTop, ~5);
    doc->SetBookmarkPanelItem(nullptr);
    EXPECT_EQ(doc->BookmarkPanelItem, mark) << "nil keeps the item";
    EXPECT_EQ(doc->BookmarkPanelTop, ~5) << "an out-of-date top row stays out of date";
    doc->SetFlag(TModeFlag::KeepPanelItems, true);
    doc->ForgetPanelItems();
    EXPECT_EQ(doc->BookmarkPanelItem, mark);
    doc->SetFlag(TModeFlag::KeepPanelItems, false);
    doc->ForgetPanelItems();
    EXPECT_EQ(doc->BookmarkPanelItem, nullptr);
    doc->SetIndexPanelItem(mark);
    doc->DetachMark(mark);
    // The panel keeps a bare pointer to the mark, which would be left behind if taking the mark
    // out did not clear it.
    EXPECT_EQ(doc->IndexPanelItem, nullptr) << "a mark taken out of the document is no panel item";
}

TEST_F(DocTest, DefaultTabWidthFromFilesStaysPositive)
{
    auto doc = NewDocWithoutForm();
    // Zero and negative widths fall back to 720, since such a step would never move a tab forward.
    // The smallest positive width, 1, is used as it is.
    for (auto [stored, used] : { std::pair { 720, 720 }, { 1, 1 }, { 0, 720 }, { -360, 720 } }) {
        doc->DefaultTabWidth = stored;
        EXPECT_EQ(doc->UsableDefaultTabWidth(), used) << stored;
    }
}

TEST_F(DocTest, MarksAndListsAnswerTheirParagraphs)
{
    auto doc = NewDocWithoutForm();
    TField* anchor = doc->AddMark(NewMark(uint8_t(mkShapeAnchor)));
    anchor->DataValue = 99;
    const TMarkInfo info = doc->GetMarkInfo(anchor->Handle());
    EXPECT_EQ(info.Kind, mkShapeAnchor);
    // For a shape anchor the mark's data value is handed out as the shape's number. A nil handle
    // gets an answer of kind mkNone instead of failing.
    EXPECT_EQ(info.AnchoredShape, 99u);
    EXPECT_EQ(doc->GetMarkInfo(kNilHandle).Kind, mkNone);
    TAutoList* list = doc->AddList(NewAutoList());
    list->Levels[1].NumberFormat = nfBullet;
    list->Levels[1].Follow = 2;
    // Level 0 is left as created and counts as numbered; level 1 does not, because bullets have no
    // number. A nil list handle answers false.
    EXPECT_TRUE(doc->IsNumberedListLevel(list->Handle(), 0));
    EXPECT_FALSE(doc->IsNumberedListLevel(list->Handle(), 1));
    EXPECT_EQ(doc->ListLevelFollow(list->Handle(), 1), 2);
    EXPECT_FALSE(doc->IsNumberedListLevel(kNilHandle, 0));
}

TEST_F(DocTest, PostActionsClear)
{
    auto doc = NewDocWithoutForm();
    TPostActions& actions = doc->PostActions;
    actions.RepaginateFrom = 3;
    actions.CaretX = 100;
    MakeRange(1, 0, 2, 0, actions.NewSelection);
    actions.NewFragment->SetRange(TTextRange { { 1, 1 }, { 1, 4 } });
    // A second range is added so that clearing has to empty the whole fragment and not just its
    // first range.
    actions.NewFragment->AppendRange(TTextRange { { 2, 1 }, { 2, 4 } });
    actions.Clear();
    EXPECT_EQ(actions.RepaginateFrom, kUnset32);
    EXPECT_EQ(actions.CaretX, kUnset32);
    EXPECT_TRUE(IsRangeEmpty(actions.NewSelection));
    EXPECT_TRUE(IsFragmentEmpty(actions.NewFragment.get()));
}

TEST_F(DocTest, OutputRectanglesGoToThePdfWhileItExports)
{
    struct TRecordingPdf : IPdfOutput {
        void FillRect(const TRect& rect, int32_t colour) override
        {
            rects.push_back(rect);
            colours.push_back(colour);
        }
        std::vector<TRect> rects;
        std::vector<int32_t> colours;
    } pdf;
    auto doc = NewDocWithoutForm();
    // Does nothing, and the count of one rectangle below confirms that this call left no trace.
    doc->FillOutputRect(nullptr, TRect { 1, 2, 3, 4 }, 0x00FF00); // no canvas, no export: nothing to do
    // A plain pointer: the recorder is declared before the document and so outlives it.
    doc->PdfOutput = &pdf;
    doc->FillOutputRect(nullptr, TRect { 1, 2, 3, 4 }, 0x00FF00);
    ASSERT_EQ(pdf.rects.size(), 1u);
    EXPECT_EQ(pdf.rects[0].right, 3);
    EXPECT_EQ(pdf.colours[0], 0x00FF00);
}

TEST_F(DocTest, IndexTextsCompareSegmentBySegment)
{
    // The colon splits a text into segments. "Apple" equals "Apple", so "core" against "peel"
    // decides. A text that runs out of segments comes first, which puts "Apple" before
    // "Apple:core". In the last case "Apple" against "Apples" settles it before "zebra" is looked
    // at.
    EXPECT_LT(CompareIndexTexts(u"Apple:core", u"Apple:peel"), 0);
    EXPECT_LT(CompareIndexTexts(u"apple", u"Banana"), 0) << "case does not decide the order";
    EXPECT_EQ(CompareIndexTexts(u"APPLE:Core", u"apple:core"), 0);
    EXPECT_LT(CompareIndexTexts(u"Apple", u"Apple:core"), 0);
    EXPECT_GT(CompareIndexTexts(u"Apple:core", u"Apple"), 0);
    EXPECT_LT(CompareIndexTexts(u"Apple:zebra", u"Apples"), 0) << "the first segment decides first";
}

} // namespace
} // namespace vel
