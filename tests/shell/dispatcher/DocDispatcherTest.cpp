// The document dispatcher as the program uses it: real files opened through the load method, new
// documents from the templates, the close question, the limit of open documents, the emergency copy
// after an error inside document work, zip and mail copies, fast navigation and side-by-side pairs.
#include "shell/dispatcher/DocDispatcher.h"
#include "document/doc/ModeFlags.h"

#include "commands/manager/CommandManager.h"
#include "containers/zip/ZipReader.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/CommandLine.h"
#include "services/startup/ProcessEnvironment.h"
#include "shell/Velcore.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/dispatcher/LinkTargets.h"
#include "shell/mainwin/MainTimers.h"
#include "support/EngineFixture.h"
#include "support/RecordingLauncher.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace vel {
namespace {

// The main window as the dispatcher sees it: it records what it is asked.
class TRecordingHost final : public IDocHost {
public:
    void RequestUpdateBars() override { ++barRequests; }
    void UpdateBarsNow() override { ++barUpdates; }
    void SetStatusMessage(int mode, const std::string& text) override { messages.push_back({ mode, text }); }
    void HideToolWindows() override { ++toolWindowsHidden; }
    TRect DocumentArea() const override { return TRect::FromBox(0, 0, 1008, 708); }
    void LockWindowUpdates(bool lock) override { lockDepth += lock ? 1 : -1; }
    void MinimizeMainWindow() override { minimized = true; }
    void RestoreMainWindow() override { minimized = false; }
    void ActiveDocChanged(TDoc* doc) override { active = doc; }
    bool SendMail(const std::vector<fs::path>& files) override
    {
        for (const fs::path& file : files)
            mailed.push_back({ file.filename().string(), fs::exists(file) });
        return mailWorks;
    }
    void SetMainCaption(const std::string& text) override { caption = text; }

    int barRequests = 0;
    int barUpdates = 0;
    int toolWindowsHidden = 0;
    int lockDepth = 0;
    bool minimized = false;
    TDoc* active = nullptr;
    std::vector<std::pair<int, std::string>> messages;
    std::vector<std::pair<std::string, bool>> mailed; // name, existed when handed over
    bool mailWorks = true;
    std::string caption;
};

class TRecordingRecent final : public IRecentFiles {
public:
    void AddRecentDocument(const fs::path& path) override { documents.push_back(path); }
    void AddRecentlyClosed(const fs::path& path) override { closed.push_back(path); }
    void AddRecentFolder(const fs::path& folder) override { folders.push_back(folder); }
    std::vector<fs::path> documents, closed, folders;
};

class TScriptedSaver final : public IDocFileSaver {
public:
    bool FileSave(TDoc& doc) override
    {
        ++calls;
        if (works)
            doc.SetModified(false);
        return works;
    }
    bool works = true;
    int calls = 0;
};

class DocDispatcherTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        dispatcher = std::make_unique<TDocDispatcher>(host, recent);
        dispatcher->SetFileSaver(&saver);
    }
    void TearDown() override
    {
        dispatcher.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    // A corpus document copied into the test's folder under a name of the test's choice.
    fs::path Corpus(const std::string& corpusName, const std::string& name)
    {
        const fs::path target = temp / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(
            test::CorpusDir() / "pandoc" / "rtf" / corpusName, target, fs::copy_options::overwrite_existing);
        return target;
    }
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const TMessageBoxRequest& request : messages.shown)
            texts.push_back(request.text);
        return texts;
    }

    TRecordingHost host;
    TRecordingRecent recent;
    TScriptedSaver saver;
    std::unique_ptr<TDocDispatcher> dispatcher;
};

TEST_F(DocDispatcherTest, OpensEachFileInItsOwnShownWindowWithItsNameAsCaption)
{
    const fs::path files[] = { Corpus("footnote.rtf", "Footnote.rtf"), Corpus("link.rtf", "Link.rtf"),
        Corpus("table_simple.rtf", "Table.rtf") };
    for (const fs::path& file : files)
        ASSERT_TRUE(dispatcher->OpenFile(file));
    ASSERT_EQ(dispatcher->OpenDocCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TDoc& doc = *dispatcher->OpenDocs()[size_t(i)];
        auto* window = dynamic_cast<THeadlessDocWindow*>(doc.Form.get());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->shown);
        EXPECT_EQ(window->caption, files[i].filename().u16string());
        int32_t chars = 0;
        for (int32_t p = 0; p < doc.ParCount(); ++p)
            chars += doc.ParAt(p)->CharCount;
        EXPECT_GT(chars, 5) << "the document was read";
        EXPECT_FALSE(doc.Modified);
    }
    EXPECT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs().back().get()) << "the last opened is active";
    EXPECT_EQ(host.active, dispatcher->GetActiveDoc());
    EXPECT_EQ(recent.documents, std::vector<fs::path>(std::begin(files), std::end(files)));
    EXPECT_EQ(host.lockDepth, 0);
    EXPECT_TRUE(messages.shown.empty());
}

// Two names that differ only in case are two files here; a second road to the same file (a relative
// path, a symbolic link) finds the open document.
TEST_F(DocDispatcherTest, OpenDocumentsAreKnownByTheirCanonicalPathComparedCaseSensitively)
{
    const fs::path upper = Corpus("accent.rtf", "A.rtf");
    const fs::path lower = Corpus("link.rtf", "a.rtf");
    ASSERT_TRUE(dispatcher->OpenFile(upper));
    ASSERT_TRUE(dispatcher->OpenFile(lower));
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);

    fs::create_directories(temp / "sub");
    fs::create_symlink(upper, temp / "sub" / "link.rtf");
    TDoc* first = dispatcher->OpenDocs()[0].get();
    EXPECT_EQ(dispatcher->FindOpenDoc(temp / "sub" / "link.rtf", true), first);
    EXPECT_EQ(dispatcher->FindOpenDoc(temp / "sub" / ".." / "A.rtf", true), first);
    EXPECT_FALSE(dispatcher->OpenFile(temp / "sub" / "link.rtf"))
        << "an unchanged open document is only activated";
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    EXPECT_EQ(dispatcher->GetActiveDoc(), first);
    EXPECT_TRUE(messages.shown.empty()) << "nothing to revert, nothing asked";
}

// An opened file takes the view mode the settings keep for its kind (plain text has a setting of its
// own). The settings hold the mode as a number; one that names no mode opens in Print Layout.
struct TOpenedViewCase {
    const char* name;
    const char* file;
    int32_t storedForDocuments, storedForText;
    TViewMode expected;
};

class OpenedViewModeTest : public DocDispatcherTest,
                           public ::testing::WithParamInterface<TOpenedViewCase> { };

TEST_P(OpenedViewModeTest, TheSettingsChooseTheViewOfAnOpenedFile)
{
    const TOpenedViewCase& c = GetParam();
    TGlobalDynamicOptions& options = GetConfigMan().Live();
    options.viewMode = c.storedForDocuments;
    options.viewModeTxt = c.storedForText;
    fs::path file = temp / c.file;
    if (file.extension() == ".txt")
        std::ofstream(file) << "A line of plain text.\nAnd a second one.\n";
    else
        file = Corpus("footnote.rtf", c.file);
    const bool opened = dispatcher->OpenFile(file);
    options.viewMode = 0;
    options.viewModeTxt = 2;
    ASSERT_TRUE(opened);
    EXPECT_EQ(dispatcher->GetActiveDoc()->ViewMode, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenedViewModeTest,
    ::testing::Values(TOpenedViewCase { "DocumentInDraft", "Notes.rtf", 1, 2, TViewMode::Draft },
        TOpenedViewCase { "DocumentInPrintLayout", "Notes.rtf", 0, 1, TViewMode::PrintLayout },
        TOpenedViewCase { "TextInDraftWrap", "Notes.txt", 0, 2, TViewMode::DraftWrap },
        TOpenedViewCase { "TextInDraft", "Notes.txt", 2, 1, TViewMode::Draft },
        TOpenedViewCase { "NumberOutOfRangeIsPrintLayout", "Notes.rtf", 7, 2, TViewMode::PrintLayout }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocDispatcherTest, OpeningAModifiedOpenDocumentAsksWhetherToRevert)
{
    const fs::path file = Corpus("footnote.rtf", "Notes.rtf");
    ASSERT_TRUE(dispatcher->OpenFile(file));
    TDoc* doc = dispatcher->OpenDocs()[0].get();
    doc->SetModified(true);

    messages.script.push_back({ mrNo, false });
    EXPECT_FALSE(dispatcher->OpenFile(file));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(
        messages.shown[0].text.find("This document is already being edited in Velmoria."), std::string::npos);
    EXPECT_EQ(dispatcher->OpenDocs()[0].get(), doc) << "No keeps the edited document";
    EXPECT_TRUE(doc->Modified);

    messages.script.push_back({ mrYes, false });
    EXPECT_TRUE(dispatcher->OpenFile(file));
    ASSERT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_FALSE(dispatcher->OpenDocs()[0]->Modified) << "Yes reads the file from disk again";
}

TEST_F(DocDispatcherTest, NoMoreThanAHundredDocumentsAreOpen)
{
    for (int i = 0; i < kMaxOpenDocs; ++i)
        ASSERT_NE(dispatcher->NewDefaultDoc(), nullptr) << i;
    ASSERT_EQ(dispatcher->OpenDocCount(), kMaxOpenDocs);
    EXPECT_FALSE(dispatcher->OpenFile(Corpus("accent.rtf", "one more.rtf")));
    EXPECT_FALSE(dispatcher->NewDoc({}, 0, nsFormatTemplate));
    EXPECT_EQ(dispatcher->OpenDocCount(), kMaxOpenDocs);
    EXPECT_EQ(
        ShownTexts(), (std::vector<std::string>(2, "No more than 100 documents can be opened at a time.")));

    // Dropping files stops at the limit with one message.
    messages.shown.clear();
    dispatcher->DropFiles({ temp / "one more.rtf", Corpus("link.rtf", "two more.rtf") }, 0);
    EXPECT_EQ(messages.shown.size(), 1u);

    DispatcherState() |= dsNoDocLimit;
    EXPECT_TRUE(dispatcher->OpenFile(temp / "one more.rtf"));
    DispatcherState() &= uint16_t(~dsNoDocLimit);
    EXPECT_EQ(dispatcher->OpenDocCount(), kMaxOpenDocs + 1);
}

// A new document comes from the format's template in the templates folder; without one it comes from
// the built-in copy, and a missing template of the user's is reported and replaced by the built-in one.
TEST_F(DocDispatcherTest, NewDocumentsComeFromTemplatesWithTheBuiltInOnesAsFallback)
{
    ASSERT_NE(dispatcher->NewDefaultDoc(), nullptr) << "no templates folder yet: the built-in template";
    TDoc& first = *dispatcher->OpenDocs().back();
    EXPECT_TRUE(first.Flag(TModeFlag::NoFileYet));
    EXPECT_FALSE(first.Modified);

    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    TDocDispatcher::EnsureDefaultTemplates();
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    for (const char* name : { "Normal.rtf", "Plain.rtf", "Doziza Vode.rtf" })
        EXPECT_TRUE(fs::exists(folder / name)) << name;

    // The user's own template: its text goes into the new document.
    const fs::path letter = Corpus("accent.rtf", "data/velmoria/Templates/Letter.rtf");
    ASSERT_TRUE(dispatcher->NewDoc(letter, 0, nsTemplateFile));
    TDoc& fromLetter = *dispatcher->OpenDocs().back();
    TWorkDoc original = dispatcher->LoadTemplateDoc(letter);
    ASSERT_TRUE(original);
    EXPECT_EQ(fromLetter.ParCount(), original->ParCount());
    EXPECT_NE(fromLetter.FileName, letter) << "a new document gets an untitled name";

    ASSERT_TRUE(dispatcher->NewDoc(folder / "Gone.rtf", 0, nsTemplateFile));
    EXPECT_EQ(ShownTexts(),
        std::vector<std::string> { "Cannot open file \"" + (folder / "Gone.rtf").string() + "\"." });
}

// An opened text file takes the template a new text document is made from: the template's style
// sheet, page setup and zoom, and every line starts in the format the template's text starts with. A
// text file kept in the templates folder is read as it is, and so is a file that is not text.
TEST_F(DocDispatcherTest, TextFilesOpenInTheTemplateOfTheirFormat)
{
    const auto fontName = [](const TCharFormat& format) {
        const TRegFont* font = FontManager()->Font(format.Font());
        return font ? Utf16ToUtf8(font->Name) : std::string();
    };
    const fs::path notes = temp / "Notes.txt";
    std::ofstream(notes) << "First line\nSecond line\n";

    // No templates folder yet: the built-in plain-text template (Courier New, 10 points).
    ASSERT_TRUE(dispatcher->OpenFile(notes));
    TDoc& plain = *dispatcher->GetActiveDoc();
    ASSERT_GE(plain.StoryCounts[stMain], 2);
    for (int par = 0; par < 2; ++par) {
        const TCharFormat format = plain.Pars[size_t(par)]->CharFormatAt(0);
        EXPECT_EQ(fontName(format), "Courier New") << "line " << par;
        EXPECT_EQ(format[csSize], 20) << "line " << par;
    }
    EXPECT_EQ(fontName((*plain.Styles)[0].CharFormat), "Courier New") << "the template's Normal style";
    EXPECT_EQ(plain.Pars[1]->GetChar(0), u'S');

    // The user's template for text documents: its margins, zoom and font come with it.
    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    std::ofstream(folder / "Wide.rtf")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\paperw12240\\paperh15840\\margl720"
           "\\margr720\\viewscale150\\pard\\plain\\f0\\fs28 \\par}";
    GetConfigMan().Live().defDocTemplates.templateTxt = u"Wide.rtf";
    const fs::path wide = temp / "Wide.txt";
    std::ofstream(wide) << "Text\n";
    ASSERT_TRUE(dispatcher->OpenFile(wide));
    TDoc& widened = *dispatcher->GetActiveDoc();
    EXPECT_EQ(widened.Sections.front()->PageSetup.LeftMargin, 720);
    EXPECT_EQ(widened.Sections.front()->PageSetup.RightMargin, 720);
    EXPECT_EQ(widened.Zoom, 150);
    EXPECT_EQ(fontName(widened.Pars[0]->CharFormatAt(0)), "Times New Roman");
    EXPECT_EQ(widened.Pars[0]->CharFormatAt(0)[csSize], 28);

    // A text file in the templates folder, and an RTF file, keep what they hold.
    const fs::path inFolder = folder / "Kept.txt";
    std::ofstream(inFolder) << "Kept\n";
    ASSERT_TRUE(dispatcher->OpenFile(inFolder));
    EXPECT_EQ(dispatcher->GetActiveDoc()->Sections.front()->PageSetup.LeftMargin, 1440);
    EXPECT_NE(dispatcher->GetActiveDoc()->Pars[0]->CharFormatAt(0)[csSize], 28);
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    EXPECT_NE(dispatcher->GetActiveDoc()->Zoom, 150);
    GetConfigMan().Live().defDocTemplates.templateTxt = u"Plain.rtf";
}

struct TCloseCase {
    const char* name;
    bool modified;
    int answer; // the answer to the save question
    bool saveWorks;
    bool closes;
    int saves;
};

class DocCloseQueryTest : public DocDispatcherTest, public ::testing::WithParamInterface<TCloseCase> { };

TEST_P(DocCloseQueryTest, AModifiedDocumentIsAlwaysAskedAbout)
{
    const TCloseCase& c = GetParam();
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDoc& doc = *dispatcher->OpenDocs()[0];
    doc.SetModified(c.modified);
    saver.works = c.saveWorks;
    messages.script.push_back({ c.answer, false });
    EXPECT_EQ(dispatcher->QueryCloseDoc(doc), c.closes);
    EXPECT_EQ(saver.calls, c.saves);
    if (!c.modified) {
        EXPECT_TRUE(messages.shown.empty());
        return;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Document \"Notes.rtf\" has been modified. Save changes?");
    EXPECT_EQ(messages.shown[0].buttons, mbYesNoCancel);
}

INSTANTIATE_TEST_SUITE_P(Answers, DocCloseQueryTest,
    ::testing::Values(TCloseCase { "Unmodified", false, mrCancel, true, true, 0 },
        TCloseCase { "Cancel", true, mrCancel, true, false, 0 },
        TCloseCase { "DontSave", true, mrNo, true, true, 0 },
        TCloseCase { "SaveWorks", true, mrYes, true, true, 1 },
        TCloseCase { "SaveFails", true, mrYes, false, false, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocDispatcherTest, ClosingTheLastDocumentLeavesNoActiveDocumentAndListsItAsClosed)
{
    const fs::path file = Corpus("link.rtf", "Link.rtf");
    ASSERT_TRUE(dispatcher->OpenFile(file));
    dispatcher->SetSlot(kReturnSlot, *dispatcher->OpenDocs()[0]);
    dispatcher->CloseDoc(dispatcher->OpenDocs()[0].get(), false);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(dispatcher->GetActiveDoc(), nullptr);
    EXPECT_EQ(host.active, nullptr);
    EXPECT_EQ(host.toolWindowsHidden, 1);
    EXPECT_EQ(recent.closed, std::vector<fs::path> { file });
    EXPECT_EQ(dispatcher->SlotDoc(kReturnSlot), nullptr);
}

// Opening a document right after start-up closes the untouched empty document made at the start.
TEST_F(DocDispatcherTest, TheUntouchedStartDocumentMakesWayForTheFirstOpenedOne)
{
    ASSERT_NE(dispatcher->NewDefaultDoc(), nullptr);
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("accent.rtf", "Accent.rtf")));
    ASSERT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_EQ(dispatcher->OpenDocs()[0]->FileName.filename(), "Accent.rtf");

    ASSERT_NE(dispatcher->NewDefaultDoc(), nullptr);
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("link.rtf", "Link.rtf")));
    EXPECT_EQ(dispatcher->OpenDocCount(), 3) << "only the document of the start makes way";
}

class DocEmergencyTest : public DocDispatcherTest {
protected:
    // Work on the document breaks off with an error that reaches the program's loop.
    void BreakOffWorkOn(TDoc& doc, const std::string& message)
    {
        try {
            TGuardedWork guard(doc);
            throw std::runtime_error(message);
        } catch (const std::exception& error) {
            dispatcher->HandleException(error.what());
        }
    }
};

// An error inside work on a modified document closes it after offering a copy next to it; the user
// learns where the copy went, or where and why it could not be written.
TEST_F(DocEmergencyTest, ACopyIsOfferedAndItsPlaceReported)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDoc* doc = dispatcher->OpenDocs()[0].get();
    doc->SetModified(true);
    messages.script = { { mrOk, false }, { mrYes, false } };
    BreakOffWorkOn(*doc, "Index out of range");
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(GuardedWorkDepth(), 0);
    EXPECT_FALSE(host.minimized) << "the main window comes back";
    const fs::path copy = temp / "Emergency saving Notes.rtf";
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(ShownTexts(),
        (std::vector<std::string> { "Index out of range. Document \"Notes.rtf\" will be closed.",
            "Document \"Notes.rtf\" was modified. Velmoria could try to save it under a different name. "
            "Would "
            "you like to save this document under a different name?",
            "The document was saved as \"" + copy.string() + "\"." }));
}

TEST_F(DocEmergencyTest, ACopyThatCannotBeWrittenIsReportedWithItsPlaceAndReason)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDoc* doc = dispatcher->OpenDocs()[0].get();
    doc->SetModified(true);
    doc->FileName = temp / "gone" / "Notes.rtf"; // its folder was removed meanwhile
    messages.script = { { mrOk, false }, { mrYes, false } };
    BreakOffWorkOn(*doc, "Index out of range");
    const std::vector<std::string> texts = ShownTexts();
    // The writer says what failed; the last word says which copy could not be made, and why.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(texts[2].starts_with(
        "Cannot create file \"" + (temp / "gone" / "Emergency saving Notes.rtf").string() + "\"."))
        << texts[2];
    EXPECT_EQ(texts[3],
        "The document could not be saved as \"" + (temp / "gone" / "Emergency saving Notes.rtf").string()
            + "\": the folder cannot be written to.");
    EXPECT_EQ(messages.shown[3].kind, TMessageKind::Error);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
}

TEST_F(DocEmergencyTest, NoCopyIsMadeWhenTheUserDeclines)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    dispatcher->OpenDocs()[0]->SetModified(true);
    messages.script = { { mrOk, false }, { mrNo, false } };
    BreakOffWorkOn(*dispatcher->OpenDocs()[0], "Broken table");
    EXPECT_EQ(ShownTexts().size(), 2u) << "nothing is reported as saved";
    EXPECT_FALSE(fs::exists(temp / "Emergency saving Notes.rtf"));
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(GuardedWorkDepth(), 0);
}

TEST_F(DocEmergencyTest, AnErrorOutsideDocumentWorkIsOnlyShown)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    dispatcher->HandleException("Out of paper");
    EXPECT_EQ(ShownTexts(), std::vector<std::string> { "Out of paper" });
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
}

TEST_F(DocDispatcherTest, DocumentsGoIntoAZipUnderTheirOwnNames)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    ASSERT_NE(dispatcher->NewDefaultDoc(), nullptr);
    std::vector<TDoc*> docs { dispatcher->OpenDocs()[0].get(), dispatcher->OpenDocs()[1].get() };
    const fs::path zipPath = temp / "both.zip";
    ASSERT_TRUE(dispatcher->SaveDocsToZip(docs, zipPath));
    auto zip = TUnpackedZip::OpenFile(zipPath, {});
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip->Count(), 2);
    EXPECT_NE(zip->Find(zip->KeyOf("Notes.rtf")), nullptr);
    EXPECT_NE(zip->Find(zip->KeyOf(docs[1]->FileName.filename().string())), nullptr) << "the new document";
    EXPECT_FALSE(fs::exists(GetTempFolder() / docs[1]->FileName.filename())) << "the temporary copy is gone";

    EXPECT_FALSE(dispatcher->SaveDocsToZip(docs, temp / "no folder" / "both.zip"));
    EXPECT_FALSE(fs::exists(temp / "no folder" / "both.zip"));
}

TEST_F(DocDispatcherTest, MailedDocumentsWithOneNameAreNumbered)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "one/Report.rtf")));
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("link.rtf", "two/Report.rtf")));
    std::vector<TDoc*> docs { dispatcher->OpenDocs()[0].get(), dispatcher->OpenDocs()[1].get() };
    dispatcher->EmailDocs(docs);
    EXPECT_EQ(host.mailed,
        (std::vector<std::pair<std::string, bool>> { { "Report.rtf", true }, { "Report (1).rtf", true } }));
    EXPECT_TRUE(messages.shown.empty());

    host.mailWorks = false;
    dispatcher->EmailDocs(docs);
    EXPECT_EQ(ShownTexts(), std::vector<std::string> { "Error launching mail client." });
}

TEST_F(DocDispatcherTest, AFastNavigationSlotEmptiesWhenItsDocumentCloses)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("link.rtf", "Link.rtf")));
    TDoc* notes = dispatcher->OpenDocs()[0].get();
    TDoc* link = dispatcher->OpenDocs()[1].get();
    dispatcher->SetSlot(3, *notes);
    EXPECT_TRUE(dispatcher->GoToSlot(3));
    EXPECT_EQ(dispatcher->GetActiveDoc(), notes);
    EXPECT_EQ(dispatcher->SlotDoc(kReturnSlot), link) << "the place left is remembered";
    EXPECT_FALSE(dispatcher->GoToSlot(4)) << "an empty slot";

    dispatcher->CloseDoc(notes, false);
    EXPECT_EQ(dispatcher->SlotDoc(3), nullptr);
    EXPECT_FALSE(dispatcher->GoToSlot(3));
}

TEST_F(DocDispatcherTest, SideBySideSplitsTheAreaAndPutsTheWindowsBack)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("link.rtf", "Link.rtf")));
    TDoc* first = dispatcher->OpenDocs()[0].get();
    TDoc* second = dispatcher->OpenDocs()[1].get();
    const TRect before = TRect::FromBox(30, 40, 500, 400);
    first->Form->SetNormalRect(before);
    second->Form->SetWindowState(TDocWindowState::Maximized);

    dispatcher->CompareSideBySide(first, second);
    EXPECT_TRUE(DispatcherState() & dsSideBySide);
    EXPECT_EQ(first->Form->NormalRect(), TRect::FromBox(4, 4, 500, 700));
    EXPECT_EQ(second->Form->NormalRect(), TRect::FromBox(504, 4, 500, 700));
    EXPECT_EQ(second->Form->WindowState(), TDocWindowState::Normal);
    EXPECT_EQ(dispatcher->GetActiveDoc(), first);

    dispatcher->CompareSideBySide(nullptr, nullptr);
    EXPECT_FALSE(DispatcherState() & dsSideBySide);
    EXPECT_EQ(first->Form->NormalRect(), before);
    EXPECT_EQ(second->Form->WindowState(), TDocWindowState::Maximized);
    EXPECT_EQ(dispatcher->GetActiveDoc(), second) << "the document active before is active again";
}

TEST(DocFormats, SaveFilterListsOnlyWritableFormatsByWhatTheyAre)
{
    const TFileFilters save = DocSaveFilters();
    std::vector<std::string> names;
    for (const TFileFilter& filter : save)
        names.push_back(FilterText(filter));
    EXPECT_EQ(names.size(), 5u);
    // Formats are named by what they are, never by a program that writes them.
    for (const std::string& name : names) {
        EXPECT_EQ(name.find("MS "), std::string::npos) << name;
        EXPECT_EQ(name.find("Word"), std::string::npos) << name;
    }
    for (int index = 1; index <= 5; ++index)
        EXPECT_EQ(SaveFilterIndexOfFormat(FormatOfSaveFilterIndex(index)), index);
    EXPECT_EQ(FormatOfSaveFilterIndex(0), kUnknownFormat);
    EXPECT_FALSE(IsFormatInSaveList(3)) << "ODT is read only";
    EXPECT_EQ(PictureKindOfFile("photo.JPEG"), 3);
    EXPECT_FALSE(IsPictureFile("notes.rtf"));
    EXPECT_EQ(WithDocSaveExtension("Letter.rtf", SaveFilterIndexOfFormat(2)), fs::path("Letter.docx"));
}

} // namespace
} // namespace vel

namespace vel {
namespace {

struct TLinkCase {
    const char* name;
    const char* target; // a file name in the test's folder
    bool optionOn; // LoadSave flag: documents of our formats open in the program
    bool openedHere;
    bool asked; // the harmful-file question
};

class LinkToFileTest : public DocDispatcherTest, public ::testing::WithParamInterface<TLinkCase> { };

// A followed link reaches the program's own targets: a document of a format the program reads opens
// in it (when the user's option says so); anything else goes to the desktop after the question.
TEST_P(LinkToFileTest, OpensDocumentsHereAndAsksForEverythingElse)
{
    const TLinkCase& c = GetParam();
    const fs::path target = Corpus("accent.rtf", c.target);
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("link.rtf", "Links.rtf")));
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    const int32_t flags = loadSave.flags;
    constexpr int32_t kOpenLinkedDocs = 1 << 8;
    loadSave.flags = c.optionOn ? flags | kOpenLinkedDocs : flags & ~kOpenLinkedDocs;
    messages.script.push_back({ mrNo, false });
    test::TRecordingLauncher desktop;
    TProgramLinkTargets targets;
    const TLinkOutcome outcome
        = OpenHyperlink("file://" + target.string(), GetConfigMan().TopLevelDomains(), desktop, targets);
    loadSave.flags = flags;
    EXPECT_EQ(outcome, c.openedHere ? TLinkOutcome::OpenedDocument : TLinkOutcome::Declined);
    EXPECT_EQ(dispatcher->OpenDocCount(), c.openedHere ? 2 : 1);
    if (c.openedHere) {
        EXPECT_EQ(dispatcher->GetActiveDoc()->FileName, TDocDispatcher::NormalisedPath(target));
    }
    EXPECT_EQ(messages.shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(messages.shown[0].text.rfind("Opening ", 0), 0u) << messages.shown[0].text;
    }
    EXPECT_TRUE(desktop.opened.empty()) << "nothing was handed to another program";

    // Following it again brings the open document's window to the front instead.
    if (c.openedHere) {
        dispatcher->ActivateDoc(*dispatcher->OpenDocs()[0]);
        EXPECT_EQ(OpenHyperlink(target.string(), GetConfigMan().TopLevelDomains(), desktop, targets),
            TLinkOutcome::ActivatedDocument);
        EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkToFileTest,
    ::testing::Values(TLinkCase { "RtfOpensHere", "Other.rtf", true, true, false },
        TLinkCase { "RtfWithTheOptionOffIsAskedAbout", "Other.rtf", false, false, true },
        TLinkCase { "AProgramIsAskedAbout", "run.sh", true, false, true },
        TLinkCase { "AnUnknownTypeIsAskedAbout", "notes.xyz", true, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// The previous run's documents, the automatic backup copies and the background layout

// A clock that moves on by a step each time it is read, as time passes while work runs.
class TSteppingClock final : public IClock {
public:
    uint64_t TickMs() const override { return now += step; }
    mutable uint64_t now = 100000;
    uint64_t step = 0;
};

class DocDispatcherTimersTest : public DocDispatcherTest {
protected:
    void SetUp() override
    {
        DocDispatcherTest::SetUp();
        SetClock(&clock);
        savedLoadSave = GetConfigMan().LoadSave();
    }
    void TearDown() override
    {
        GetConfigMan().LoadSave() = savedLoadSave;
        SetClock(nullptr);
        DocDispatcherTest::TearDown();
    }
    // Text typed into the document's first paragraph (as the file commands' tests type it).
    static void Type(TDoc& doc, const std::u16string& text)
    {
        TPar& par = *doc.Pars.front();
        TMemory content;
        AppendContentText(content, text);
        content.Append(par.Content.Data(), par.Content.Size());
        par.Content = std::move(content);
        par.RecountChars();
        par.ContentChanged();
        doc.SetModified(true);
    }
    // A document of many short paragraphs, written as RTF and read through the load method.
    fs::path LongRtf(int paragraphs)
    {
        const fs::path file = temp / "Long.rtf";
        std::ofstream out(file);
        out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n";
        for (int i = 0; i < paragraphs; ++i)
            out << "Paragraph " << i << " of the long document.\\par\n";
        out << "}";
        return file;
    }
    static std::vector<std::string> FilesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file())
                names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TSteppingClock clock;
    TLoadSaveOptions savedLoadSave;
};

TEST_F(DocDispatcherTimersTest, TheOpenDocumentsComeBackAtTheNextStartInTheirPlacesAndReadOnlyStays)
{
    GetConfigMan().LoadSave().flags |= kLsfReloadDocs;
    const fs::path first = Corpus("footnote.rtf", "First.rtf");
    ASSERT_TRUE(dispatcher->OpenFile(first));
    // Opened read-only on request, as a reload entry with "!r" opens it.
    DispatcherState() |= dsOpenReadOnly;
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("table_simple.rtf", "Table.rtf")));
    DispatcherState() &= uint16_t(~dsOpenReadOnly);
    dispatcher->NewDefaultDoc(); // untitled: nothing to reopen
    const TRect placed = TRect::FromBox(40, 30, 500, 400);
    dispatcher->OpenDocs()[0]->Form->SetWindowState(TDocWindowState::Normal);
    dispatcher->OpenDocs()[0]->Form->SetNormalRect(placed);
    dispatcher->ActivateDoc(*dispatcher->OpenDocs()[0]);

    dispatcher->RememberOpenDocuments();
    const TLoadSaveOptions& remembered = GetConfigMan().LoadSave();
    const fs::path table = TDocDispatcher::NormalisedPath(temp / "Table.rtf");
    EXPECT_EQ(Utf16ToUtf8(remembered.docsToReload),
        TDocDispatcher::NormalisedPath(first).string() + ";" + table.string() + "!r");
    EXPECT_EQ(remembered.reloadDocToActivate, TDocDispatcher::NormalisedPath(first));
    ASSERT_FALSE(remembered.docWndPlacement.empty());

    // The next start opens them again: the second read-only, the first in its place and active.
    dispatcher = std::make_unique<TDocDispatcher>(host, recent);
    recent.documents.clear();
    TCommandLine line;
    line.mode = TStartMode::NoFiles;
    dispatcher->OpenStartupDocuments(line);
    ASSERT_EQ(dispatcher->OpenDocCount(), 2);
    TDoc& reopened = *dispatcher->OpenDocs()[0];
    EXPECT_EQ(reopened.FileName, TDocDispatcher::NormalisedPath(first));
    EXPECT_FALSE(reopened.IsReadOnly());
    EXPECT_EQ(reopened.Form->NormalRect(), placed);
    EXPECT_EQ(dispatcher->GetActiveDoc(), &reopened);
    EXPECT_EQ(dispatcher->OpenDocs()[1]->FileName, table);
    EXPECT_TRUE(dispatcher->OpenDocs()[1]->IsReadOnly());
    EXPECT_TRUE(recent.documents.empty()) << "reopening adds nothing to the recent lists";
}

// A document opened read-only on request reads its file with a shared lock: a file that another
// start is reading (printing it, say) opens at once, neither refused as in use nor read from a copy,
// and the program keeps no lock on it afterwards.
TEST_F(DocDispatcherTest, ARequestedReadOnlyOpeningSharesTheFileWithOtherReaders)
{
    const fs::path file = Corpus("table_simple.rtf", "Shared.rtf");
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
    messages.script.push_back({ mrNo, false }); // a copy question, should one come, is refused

    DispatcherState() |= dsOpenReadOnly;
    const bool opened = dispatcher->OpenFile(file);
    DispatcherState() &= uint16_t(~dsOpenReadOnly);
    ASSERT_TRUE(opened) << (ShownTexts().empty() ? std::string() : ShownTexts()[0]);
    TDoc& doc = *dispatcher->GetActiveDoc();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_FALSE(doc.Flag(TModeFlag::OpenedFromCopy));
    EXPECT_EQ(LoadEnvironment().OpenFlags & ofReadOnly, 0) << "the request ends with the opening";
    ::close(reader);

    // Nothing of ours holds the file now: another program may take it for writing.
    const int writer = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    ::close(writer);
}

TEST_F(DocDispatcherTimersTest, AModifiedDocumentGetsOneBackupCopyPerIntervalAndOnlyWhenItChanged)
{
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    loadSave.flags |= kLsfMakeBackups;
    loadSave.backupFolder = temp / "Backups";
    loadSave.backupMinDiff = 0; // one minute
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDoc& doc = *dispatcher->GetActiveDoc();

    EXPECT_TRUE(dispatcher->BackupPass(200000));
    EXPECT_TRUE(FilesIn(loadSave.backupFolder).empty()) << "an unmodified document gets no copy";

    Type(doc, u"typed before the pause");
    EXPECT_TRUE(dispatcher->BackupPass(300000));
    const std::vector<std::string> copies = FilesIn(loadSave.backupFolder);
    ASSERT_FALSE(copies.empty());
    // The newest copy holds what the user typed, read back through the load method.
    fs::path newest;
    for (fs::recursive_directory_iterator it(loadSave.backupFolder), end; it != end; ++it)
        if (it->is_regular_file() && (newest.empty() || it->last_write_time() > fs::last_write_time(newest)))
            newest = it->path();
    std::ifstream in(newest, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("typed before the pause"), std::string::npos);

    // Within the interval, and afterwards without a change since the copy: no further copy.
    EXPECT_TRUE(dispatcher->BackupPass(330000));
    EXPECT_TRUE(dispatcher->BackupPass(400000));
    EXPECT_EQ(FilesIn(loadSave.backupFolder), copies);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocDispatcherTimersTest, AFailedBackupWriteIsToldOnceAndTriedAgainAfterTheInterval)
{
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    loadSave.flags |= kLsfMakeBackups;
    loadSave.backupMinDiff = 0;
    // The backup folder's place is taken by a file: no copy can be written there.
    loadSave.backupFolder = temp / "NotAFolder";
    std::ofstream(loadSave.backupFolder) << "x";
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    Type(*dispatcher->GetActiveDoc(), u"changed");

    EXPECT_FALSE(dispatcher->BackupPass(200000));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Notes.rtf"), std::string::npos) << messages.shown[0].text;
    EXPECT_TRUE(dispatcher->BackupPass(230000)) << "within the interval the document is not tried";
    EXPECT_FALSE(dispatcher->BackupPass(270000)) << "after the interval it is tried again";
    EXPECT_EQ(messages.shown.size(), 1u) << "and the failure is not told again";
}

TEST_F(DocDispatcherTimersTest, BackgroundLayoutWaitsForAPauseThenAddsPagesInSlicesWithoutRepaintingTheView)
{
    ASSERT_TRUE(dispatcher->OpenFile(LongRtf(4000)));
    TDoc& doc = *dispatcher->GetActiveDoc();
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc.Form.get());
    ASSERT_NE(window, nullptr);
    const int32_t before = PageCount(doc);
    ASSERT_FALSE(doc.Flag(TModeFlag::PaginationComplete)) << "a long document is laid out on demand";
    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);

    // The user has just typed: nothing yet.
    commands->StampActivity();
    clock.now += 100;
    EXPECT_FALSE(dispatcher->BackgroundLayoutStep(doc));
    EXPECT_EQ(PageCount(doc), before);

    // After the pause, one slice: time passes 10 ms per reading of the clock, so the 50 ms slice
    // ends after a few steps of at most five pages each. The first pages show in the window.
    clock.now += 300;
    clock.step = 10;
    int invalidations = window->invalidations;
    const int relayouts = window->relayouts;
    EXPECT_TRUE(dispatcher->BackgroundLayoutStep(doc));
    const int32_t first = PageCount(doc);
    EXPECT_GT(first, before);
    EXPECT_LE(first - before, 4 * 5);
    EXPECT_GT(window->invalidations, invalidations) << "the pages in the window are painted";
    // The next slice's pages lie below the window: the view is not painted again, only the scroll
    // bars follow; and no slice relays the whole window out.
    invalidations = window->invalidations;
    const int scrollBarUpdates = window->scrollBarUpdates;
    EXPECT_TRUE(dispatcher->BackgroundLayoutStep(doc));
    EXPECT_GT(PageCount(doc), first);
    EXPECT_LE(PageCount(doc) - first, 4 * 5);
    EXPECT_EQ(window->invalidations, invalidations) << "pages below the window do not repaint it";
    EXPECT_GT(window->scrollBarUpdates, scrollBarUpdates);
    EXPECT_EQ(window->relayouts, relayouts);

    // Slice after slice to the end; the pages arranged a slice at a time stand where a whole
    // arrangement puts them.
    for (int i = 0; i < 200 && !doc.Flag(TModeFlag::PaginationComplete); ++i)
        dispatcher->BackgroundLayoutStep(doc);
    ASSERT_TRUE(doc.Flag(TModeFlag::PaginationComplete));
    std::vector<TRect> sliced;
    for (int32_t i = 0; i < PageCount(doc); ++i)
        sliced.push_back(PageAt(doc, i)->PixelRect);
    ArrangePages(doc);
    for (int32_t i = 0; i < PageCount(doc); ++i)
        EXPECT_EQ(PageAt(doc, i)->PixelRect, sliced[size_t(i)]) << "page " << i;
}

TEST_F(DocDispatcherTimersTest, AProjectOpensItsMembersAndWritesThemBackByteForByte)
{
    const fs::path first = Corpus("footnote.rtf", "proj/First.rtf");
    const fs::path second = Corpus("link.rtf", "proj/Second.rtf");
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("table_simple.rtf", "Other.rtf")));
    const fs::path project = temp / "proj" / "Work.vdpr";
    // Names without a folder lie beside the project; the second is the active one and read-only.
    std::ofstream(project, std::ios::binary) << "First.rtf\n*Second.rtf!r";

    ASSERT_TRUE(dispatcher->OpenFile(project));
    ASSERT_EQ(dispatcher->OpenDocCount(), 2) << "the documents open before went";
    EXPECT_EQ(dispatcher->OpenDocs()[0]->FileName, TDocDispatcher::NormalisedPath(first));
    TDoc& active = *dispatcher->GetActiveDoc();
    EXPECT_EQ(active.FileName, TDocDispatcher::NormalisedPath(second));
    EXPECT_TRUE(active.IsReadOnly());
    EXPECT_EQ(host.caption, "Velmoria Word Processor - [Project \"Work\"]");

    // Saved again: full paths, CR LF, "*" and "!r" kept; saved once more unchanged: not rewritten.
    ASSERT_TRUE(dispatcher->SaveProject());
    std::ifstream in(project, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes,
        TDocDispatcher::NormalisedPath(first).string() + "\r\n*"
            + TDocDispatcher::NormalisedPath(second).string() + "!r");
    const auto written = fs::last_write_time(project);
    fs::last_write_time(project, written - std::chrono::hours(1));
    ASSERT_TRUE(dispatcher->SaveProject());
    EXPECT_EQ(fs::last_write_time(project), written - std::chrono::hours(1));

    // Opening it again while it is open does nothing; a file with control bytes is no project.
    EXPECT_FALSE(dispatcher->OpenFile(project));
    const fs::path binary = temp / "Binary.vdpr";
    std::ofstream(binary, std::ios::binary) << "First.rtf\t\r\n";
    EXPECT_FALSE(dispatcher->OpenFile(binary));
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    EXPECT_EQ(dispatcher->Project()->Path(), TDocDispatcher::NormalisedPath(project));
    EXPECT_TRUE(messages.shown.empty());

    dispatcher->DropProject(true);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(host.caption, "Velmoria Word Processor");
}

// The main window's timer as a whole, run on the test's clock.
class TRecordingTimerHost final : public IMainTimerHost {
public:
    bool MainWindowEnabled() const override { return enabled; }
    void SaveSettings() override { ++saves; }
    bool enabled = true;
    int saves = 0;
};

TEST_F(DocDispatcherTimersTest, TheFrequentTimerWritesNothingWhileABoxWaitsThenCopiesAndSavesTheSettings)
{
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    loadSave.flags |= kLsfMakeBackups;
    loadSave.backupFolder = temp / "Backups";
    loadSave.autoSave = 1;
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDoc& doc = *dispatcher->GetActiveDoc();
    Type(doc, u"worth keeping");
    TRecordingTimerHost host;
    TMainTimers timers(host);
    // The timers wait for the start-up to end; here it has.
    const bool startingUp = std::exchange(ProcessState().startingUp, false);

    // A message box waits: no copy and no settings; the pages are still laid out.
    host.enabled = false;
    clock.now += 10 * 60000;
    timers.Frequent(*dispatcher, clock.now);
    EXPECT_TRUE(FilesIn(loadSave.backupFolder).empty());
    EXPECT_FALSE(DocFileState(doc).HasRecoveryCopy);
    EXPECT_EQ(host.saves, 0);
    EXPECT_GT(PageCount(doc), 0);

    // Once it is gone: the backup copy, the Safe Copy, then the settings, in one tick.
    host.enabled = true;
    timers.Frequent(*dispatcher, clock.now);
    EXPECT_FALSE(FilesIn(loadSave.backupFolder).empty());
    EXPECT_TRUE(DocFileState(doc).HasRecoveryCopy);
    EXPECT_EQ(host.saves, 1);
    // The next tick within the interval writes nothing more.
    timers.Frequent(*dispatcher, clock.now + 100);
    EXPECT_EQ(host.saves, 1);
    ProcessState().startingUp = startingUp;
}

} // namespace
} // namespace vel
