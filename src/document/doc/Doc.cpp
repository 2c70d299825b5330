/*
 * Builds, fills and tears down a document and keeps its paragraphs, stories, mode flags and owned
 * objects consistent. Paragraphs of all stories lie in one vector, and StoryCounts alone tells
 * where each story begins, so the two must change together. Mode flags are changed for a while by
 * pushing them on a stack and popping them in reverse order. Structural changes mostly just mark
 * derived data as stale. Guarded-work brackets, default names and the list of documents being read
 * are program-wide state, which the destructor clears of its own document.
 */
#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"

#include "document/interfaces/CommandServices.h"
#include "document/interfaces/DocWindow.h"
#include "document/interfaces/EditingServices.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/ViewServices.h"
#include "document/model/LayoutService.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "platform/graphics/Canvas.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace vel {

namespace {

// Program-wide state of the document object.
int32_t gSerialCounter = 0;
// The next number DefaultDocName tries, 1 to 99 and then 1 again; shared by all documents.
int32_t gDefaultNameCounter = 1;
// The document of the latest bracket. It stays named after the bracket ends, until
// ResetGuardedWork, the document's destructor or an engine reset clears it.
TDoc* gGuardedDoc = nullptr;
int32_t gGuardedDepth = 0;
// Set while an interruption unwinds; the next outermost BeginGuardedWork or ResetGuardedWork
// forgets it.
TDoc* gInterruptedDoc = nullptr;

void ResetDocumentEngineState()
{
    gSerialCounter = 0;
    gDefaultNameCounter = 1;
    gGuardedDoc = nullptr;
    gGuardedDepth = 0;
    gInterruptedDoc = nullptr;
}

// A new flag stack holds 16 entries of 16 bits.
constexpr size_t kInitialFlagStackEntries = 16;

// The message of a refused editing command, and the reason of a read-only document.
constexpr const char* kUnavailableTemplate = "This command is currently unavailable because %s.";
constexpr const char* kReadOnlyReason = "the active document was opened as read-only";
constexpr const char* kBeingReadMessage
    = "The document is still being read. It can be edited and saved as soon as the whole file is read.";

// The documents whose file is still being read (the main thread's; a handful at most).
std::vector<const TDoc*>& DocsBeingRead()
{
    // A local static is built on first use, so the list does not depend on the order in which
    // other static objects are initialised.
    static std::vector<const TDoc*> docs;
    return docs;
}

// Characters that cannot stand in a file name.
bool IsPathDelimiter(char16_t c)
{
    return c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
        || c == u'>' || c == u'|';
}

// Now as a date value: days since 1899-12-30 with the time of day as the fraction.
double NowAsDateTime()
{
    using namespace std::chrono;
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    constexpr double kUnixEpochAsDate = 25569.0; // 1970-01-01
    // Noon UTC on 1970-01-01 is 43200 seconds, which gives 25569.5.
    return kUnixEpochAsDate + seconds / 86400.0;
}

bool IsSentenceEnd(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The first sentence of a paragraph's text: up to and including the first ".", "!" or "?" that is
// followed by a blank, a special character or the end.
std::u16string FirstSentence(const TPar& par)
{
    std::u16string text;
    {
        TParText chars(par);
        for (int32_t i = 0; i < par.CharCount; ++i) {
            const char16_t c = chars[size_t(i)];
            // The text stops at the first end mark or section break, so none of these characters
            // gets into the sentence.
            if (c == scParEnd || c == scCellEnd || c == scRowEnd || c == scSectionBreak)
                break;
            text += c;
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The follower check keeps "3.5 metres. Next" from ending after "3.": the result is "3.5
        // metres.". Any character up to the blank counts as a follower, control characters
        // included.
        if (IsSentenceEnd(text[i]) && (i + 1 == text.size() || text[i + 1] <= u' '))
            return text.substr(0, i + 1);
    }
    // Without a sentence end the whole text is the answer.
    return text;
}

// Strips only U+0020, which suffices after SanitizeFileName has turned control characters into
// blanks. A string of nothing but blanks becomes empty.
std::u16string TrimBlanks(const std::u16string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] == u' ')
        ++begin;
    while (end > begin && s[end - 1] == u' ')
        --end;
    return s.substr(begin, end - begin);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Post-edit actions

TPostActions::TPostActions()
    : NewFragment(AcquireFragment())
{
}

// Makes the record ready for the next edit. The fragment object is emptied and kept, so pointers
// to it stay valid.
void TPostActions::Clear()
{
    RepaginateFrom = kUnset32;
    CaretX = kUnset32;
    ClearRange(NewSelection);
    ClearRange(RepaintRange);
    ResetFragment(*NewFragment);
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

TDoc::TDoc(bool withWindow)
{
    // Counted up before use, so the first document after a reset gets 1.
    serialNumber_ = ++gSerialCounter;
    const int32_t encoding = EngineService<IDocSettings>().NewTextEncoding();
    // Without a setting, UTF-8 without a byte-order mark (0), as the tools of this system expect.
    TextEncoding = encoding < 0 ? 0 : encoding;

    Selection = AcquireFragment();
    for (TFragmentPtr& fragment : WorkFragments)
        fragment = AcquireFragment();
    flagStack_.assign(kInitialFlagStackEntries, 0);
    Properties.CreationTime = NowAsDateTime();
    Styles = std::make_unique<TStyleList>();
    Styles->Doc = this;

    Pars.push_back(NewPar());
    // The counts must add up to the size of Pars: one paragraph, in the first story.
    StoryCounts = { 1, 0, 0, 0 };

    auto section = std::make_unique<TSection>(this);
    section->SetDefaults();
    Sections.push_back(std::move(section));
    SectionsByIndex.push_back(Sections.front().get());

    FootnoteRefFormat = UnsetCharFormat();
    // The reference formats set the vertical position and leave every other item unset; endnotes
    // start as a copy of footnotes.
    FootnoteRefFormat[csVertPos] = 1;
    EndnoteRefFormat = FootnoteRefFormat;
    NormalCharFormat = UnsetCharFormat();
    NormalCharFormat[csFont] = -1;

    // Derived data has not been computed yet, so it starts out as stale. Building stays set on a
    // document without a window until InitNewDocument clears it.
    for (TModeFlag flag : { TModeFlag::Building, TModeFlag::SectionRangesStale,
             TModeFlag::ColumnGeometryStale, TModeFlag::MarksStale, TModeFlag::OutlineChanged })
        SetFlag(flag, true);

    EngineService<ILayoutService>().SetZoom(*this, 100);

    if (withWindow) {
        Form = EngineService<IDocWindowFactory>().CreateDocWindow(*this);
        // The factory may give no window; the headless one then stands in, so a document made with
        // a window has a Form.
        if (!Form)
            Form = std::make_unique<THeadlessDocWindow>();
        SetFlag(TModeFlag::Building, false);
        SetFlag(TModeFlag::HasWindow, true);
    }
}

// Frees the document in a fixed order: program-wide references first, then files, shell and
// window, then history, and the content last. Members would otherwise be destroyed in the reverse
// order of their declaration, which need not respect these dependencies.
TDoc::~TDoc()
{
    // A freed document is named by no bracket any more.
    if (gGuardedDoc == this)
        gGuardedDoc = nullptr;
    if (gInterruptedDoc == this)
        gInterruptedDoc = nullptr;
    // Harmless for a document that is not in the list, so no check comes first.
    SetDocBeingRead(*this, false);
    // The editing engine lets go of the program-wide places that name the document.
    EngineService<ICommandExecutor>().DocumentFreed(*this);
    EngineService<IDocSaver>().CloseFileHandle(*this);
    if (Flag(TModeFlag::TempFileInUse))
        CloseTempFile();
    IDocShell& shell = EngineService<IDocShell>();
    // The shell must drop its pointer before the window goes, or it would go on naming a freed
    // document.
    if (shell.ActiveDoc() == this)
        shell.ForgetActiveDoc(*this);
    if (Form) {
        const bool ending = shell.ProgramEnding();
        // The window is told to detach and close only when it outlives neither the program's end
        // nor a DestroyWindowWithDoc request; in those two cases it is just deleted.
        if (!Flag(TModeFlag::DestroyWindowWithDoc) && !ending)
            Form->DetachAndClose();
        Form.reset();
    }
    // Undo steps own paragraphs' objects that are out of the text; they go before the paragraphs.
    UndoList.clear();
    // What the layers keep about the document goes with its history, before its content.
    extensions_.Clear();
    // Paragraphs go first: they may still ask the document about their marks and lists.
    Pars.clear();
    Pages.clear();
    ResetTableCaches();
    Marks.clear();
    Shapes.clear();
    SectionsByIndex.clear();
    Sections.clear();
    Rows.clear();
    Lists.clear();
    Styles.reset();
}

// Can be called again without effect: the handle is then -1 and the name empty. The handle is
// closed before the file is removed, and a failed removal is ignored because the error_code form
// does not throw.
void TDoc::CloseTempFile()
{
    if (TempFileHandle >= 0) {
        ::close(TempFileHandle);
        TempFileHandle = -1;
    }
    if (!TempFileName.empty()) {
        std::error_code ec;
        std::filesystem::remove(TempFileName, ec);
        TempFileName.clear();
    }
    SetFlag(TModeFlag::TempFileInUse, false);
}

// Turns a freshly constructed document into an empty one ready for typing. Layout, built-in styles
// and caret are set up while five flags are held, which are then restored before the final flag
// values are set. It relies on the constructor's first paragraph being there.
void TDoc::InitNewDocument()
{
    Properties.Author = EngineService<IDocSettings>().UserName();
    Properties.LastSavedBy = Properties.Author;
    Properties.CreationTime = NowAsDateTime();
    Properties.RevisionTime = Properties.CreationTime;
    SetFlag(TModeFlag::CaretFollowsView, false);
    SetFlag(TModeFlag::PaginationComplete, false);

    const TModeFlag held[] = { TModeFlag::HoldScreenUpdates, TModeFlag::ReadClientRectAgain,
        TModeFlag::NoRepaintAfterZoom, TModeFlag::Building, TModeFlag::NoScrollToCaret };
    for (TModeFlag flag : held)
        PushFlagSet(flag);
    TPar& first = *Pars.front();
    // Only a wholly empty paragraph gets a size and an end mark, so existing content is not given
    // a second end mark.
    if (first.CharCount == 0 && first.Content.Empty()) {
        first.AppendCode(uint8_t(csSize), 20);
        first.AppendCode(pcSpecialChar, scParEnd);
    }
    EngineService<ILayoutService>().ResetPageLayout(*this);
    Styles->EnsureBuiltInStyles();
    Caret = TTextPos {};
    // The count comes from the array itself, so adding a flag to it keeps pushes and pops paired.
    PopFlags(int(std::size(held)));

    for (TModeFlag flag :
        { TModeFlag::NewDocumentReady6, TModeFlag::NewDocumentReady8, TModeFlag::CaretFollowsView,
            TModeFlag::KeyboardFollow, TModeFlag::NoFileYet, TModeFlag::NewDocumentReady52 })
        SetFlag(flag, true);
    // Popping restores the earlier values, which may have been set: Building, for one, is still on
    // when the document has no window. These flags are therefore cleared outright.
    for (TModeFlag flag : { TModeFlag::HoldScreenUpdates, TModeFlag::ReadClientRectAgain,
             TModeFlag::NoRepaintAfterZoom, TModeFlag::Building })
        SetFlag(flag, false);
}

// The paragraph points back to this document but is not in Pars yet; the caller owns it until it
// is handed to AppendPar or stored.
std::unique_ptr<TPar> TDoc::NewPar()
{
    auto par = std::make_unique<TPar>(this);
    par->Format = DefaultParFormat();
    return par;
}

std::unique_ptr<TDoc> NewDocWithForm()
{
    return std::make_unique<TDoc>(true);
}

std::unique_ptr<TDoc> NewDocWithoutForm()
{
    return std::make_unique<TDoc>(false);
}

// Members are initialised in the order of their declaration, so doc_ must be declared before
// owned_; otherwise get() would read a pointer already moved from.
TWorkDoc::TWorkDoc(std::unique_ptr<TDoc> working)
    : doc_(working.get())
    , owned_(std::move(working))
{
}

// Leaves owned_ empty, so the destructor forgets the document without deleting it.
TWorkDoc TWorkDoc::Borrow(TDoc* open)
{
    TWorkDoc ref;
    ref.doc_ = open;
    return ref;
}

TWorkDoc::~TWorkDoc()
{
    FreeDocUnlessOpen(*this);
}

// The source's doc_ is nulled as well, since a raw pointer would keep its value after a plain
// move.
TWorkDoc::TWorkDoc(TWorkDoc&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr))
    , owned_(std::move(other.owned_))
{
}

// The document held so far is let go first. The self-check is needed because that step would
// otherwise free the very document being assigned.
TWorkDoc& TWorkDoc::operator=(TWorkDoc&& other) noexcept
{
    if (this != &other) {
        FreeDocUnlessOpen(*this);
        doc_ = std::exchange(other.doc_, nullptr);
        owned_ = std::move(other.owned_);
    }
    return *this;
}

// Ends the reference in one of three ways: a borrowed document is left alone, an owned one that is
// open is released to its new owner, and an owned one that is not open is deleted.
void FreeDocUnlessOpen(TWorkDoc& doc)
{
    if (doc.owned_) {
        if (EngineService<IDocShell>().IsDocOpen(*doc.owned_))
            (void)doc.owned_.release(); // the dispatcher took the document over when it opened it
        else
            doc.owned_.reset();
    }
    doc.doc_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Whole-document queries

bool TDoc::IsActive() const
{
    return EngineService<IDocShell>().ActiveDoc() == this;
}

bool TDoc::IsTemplate() const
{
    // A document without a file is no template, whatever folder its FileName points to.
    return !Flag(TModeFlag::NoFileYet) && EngineService<IDocShell>().IsInTemplatesFolder(FileName);
}

void SetDocBeingRead(const TDoc& doc, bool beingRead)
{
    std::vector<const TDoc*>& docs = DocsBeingRead();
    // Erasing first keeps a document from being listed twice, so a single call with false is
    // enough to take it out.
    docs.erase(std::remove(docs.begin(), docs.end(), &doc), docs.end());
    if (beingRead)
        docs.push_back(&doc);
}

bool DocBeingRead(const TDoc& doc)
{
    const std::vector<const TDoc*>& docs = DocsBeingRead();
    return std::find(docs.begin(), docs.end(), &doc) != docs.end();
}

bool AnyDocBeingRead()
{
    return !DocsBeingRead().empty();
}

const char* DocBeingReadMessage()
{
    return kBeingReadMessage;
}

bool TDoc::IsReadOnly() const
{
    // Half a document is never edited, whatever the read-only setting says.
    if (DocBeingRead(*this))
        return true;
    if (!Flag(TModeFlag::ReadOnly))
        return false;
    // The read-only flag alone does not refuse edits; a user setting can switch the refusal off.
    return !EngineService<IDocSettings>().ReadOnlyRefusalOff();
}

// The gate in front of an editing command: true means the edit was refused and the user has been
// told, so the caller must stop.
bool TDoc::CheckReadOnly()
{
    if (!IsReadOnly())
        return false;
    EngineService<ICommandService>().RecordUnavailableReason(kReasonReadOnly);
    if (DocBeingRead(*this))
        ShowInfoBox(kBeingReadMessage);
    else
        ShowInfoBox(FormatText(kUnavailableTemplate, kReadOnlyReason));
    return true;
}

void TDoc::SetModified(bool modified)
{
    const uint8_t value = modified ? 1 : 0;
    // Only a real change refreshes the command states, so repeated calls while typing cost little.
    if (Modified == value)
        return;
    Modified = value;
    EngineService<ICommandService>().MarkStatesForRefresh();
}

bool TDoc::NeedsSaving() const
{
    return Modified != 0 || Flag(TModeFlag::NoFileYet);
}

std::filesystem::path TDoc::DefaultDocName()
{
    const std::filesystem::path folder = EngineService<IDocSettings>().NewDocumentsFolder();
    const char* extension = DefaultExtensionOfFormat(FormatCode);
    std::filesystem::path candidate;
    // The numbers are finite in practice; the bound only keeps a folder of a million documents from
    // turning this into an endless loop.
    for (int32_t attempt = 1; attempt <= 1000000; ++attempt) {
        int32_t number = attempt;
        // The first 100 tries follow the shared counter, whose cycle of 99 they cover in full.
        // After that the attempt number is used, so the names go on at "Doc101".
        if (attempt <= 100) {
            number = gDefaultNameCounter;
            // The counter moves on even if the name is never used, so two unsaved documents made
            // in a row are offered different names.
            gDefaultNameCounter = gDefaultNameCounter >= 99 ? 1 : gDefaultNameCounter + 1;
        }
        char name[32];
        std::snprintf(name, sizeof(name), "Doc%.2d%s", number, extension);
        candidate = folder / name;
        std::error_code ec;
        // An error while checking also reads as "does not exist" and ends the search with this
        // name.
        if (!std::filesystem::exists(candidate, ec))
            break;
    }
    return candidate;
}

std::u16string SanitizeFileName(const std::u16string& name, bool controlOnly)
{
    std::u16string result = name;
    for (char16_t& c : result) {
        // Characters are replaced, not removed, and only the ends are trimmed: "Report: 2/3"
        // becomes "Report  2 3" with two blanks after the first word. With controlOnly it stays as
        // it is.
        if (c < 32 || (!controlOnly && IsPathDelimiter(c)))
            c = u' ';
    }
    return TrimBlanks(result);
}

std::filesystem::path TDoc::SuggestFileName(const std::filesystem::path& defaultName, bool plain) const
{
    std::u16string name;
    const int32_t last = LastParOfStory(stMain);
    // Goes through the main story until a paragraph yields a usable name; one whose sentence
    // sanitises to nothing is passed over.
    for (int32_t i = FirstParOfStory(stMain); i <= last && name.empty(); ++i) {
        const TPar& par = *Pars[size_t(i)];
        // A single character can only be the end mark.
        if (par.CharCount <= 1)
            continue;
        std::u16string sentence = FirstSentence(par);
        // Removes all closing marks, so "Really?!" becomes "Really".
        while (!sentence.empty() && IsSentenceEnd(sentence.back()))
            sentence.pop_back();
        name = SanitizeFileName(sentence, plain);
    }
    if (name.empty())
        return defaultName;
    // The plain form is the bare sentence, without folder, extension or length limit.
    if (plain)
        return std::filesystem::path(Utf16ToUtf8(name));
    const std::u16string folder = defaultName.parent_path().u16string();
    const std::u16string extension = defaultName.extension().u16string();
    // Folder, name and extension share 256 UTF-16 units, and the name gets 100 at most: a folder
    // of 190 and an extension of 4 leave 62. The sum is signed so that a long folder gives a
    // negative room instead of wrapping round.
    const int64_t room = std::min<int64_t>(100, 256 - int64_t(folder.size()) - int64_t(extension.size()));
    if (room <= 0)
        return defaultName;
    // The cut may fall right after a blank, so the name is trimmed once more.
    name = SanitizeFileName(name.substr(0, size_t(room)), false);
    if (name.empty())
        return defaultName;
    return defaultName.parent_path() / std::filesystem::path(Utf16ToUtf8(name + extension));
}

void TDoc::ForgetPanelItems()
{
    // While this flag is set, code that rebuilds the panels can keep its items.
    if (Flag(TModeFlag::KeepPanelItems))
        return;
    BookmarkPanelItem = nullptr;
    IndexPanelItem = nullptr;
    PanelWorkText.clear();
}

void TDoc::SetBookmarkPanelItem(TField* item)
{
    // A null item keeps the current one.
    if (item)
        BookmarkPanelItem = item;
    // The complement marks the stored top and keeps its value: 5 becomes -6, and 0 becomes -1,
    // which negation could not mark. Negative values are left alone, so a second call does not
    // undo the mark.
    if (BookmarkPanelTop >= 0)
        BookmarkPanelTop = ~BookmarkPanelTop;
}

void TDoc::SetIndexPanelItem(TField* item)
{
    if (item)
        IndexPanelItem = item;
    if (IndexPanelTop >= 0)
        IndexPanelTop = ~IndexPanelTop;
}

void TDoc::FillOutputRect(TCanvas* canvas, const TRect& rect, int32_t colour)
{
    // PDF output takes precedence over the canvas; with neither, nothing is drawn.
    if (PdfOutput)
        PdfOutput->FillRect(rect, colour);
    else if (canvas)
        canvas->FillRect(rect, TColor(colour));
}

int32_t TDoc::UsableDefaultTabWidth() const
{
    return DefaultTabWidth > 0 ? DefaultTabWidth : 720;
}

// ---------------------------------------------------------------------------------------------------
// Stories

TPar* TDoc::ParAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= Pars.size())
        return nullptr;
    return Pars[size_t(index)].get();
}

int TDoc::StoryOfPar(int32_t index) const
{
    // With story counts 5, 2, 0, 1, index 5 belongs to story 1 and index 7 to story 3; the empty
    // story is skipped because the running end does not move. Index 8 is past the end and gives
    // kStoryCount.
    if (index < 0)
        return kStoryCount;
    int32_t end = 0;
    for (int story = 0; story < kStoryCount; ++story) {
        end += StoryCounts[size_t(story)];
        if (index < end)
            return story;
    }
    return kStoryCount;
}

bool TDoc::IsNotePar(int32_t index) const
{
    const int story = StoryOfPar(index);
    return story == stFootnotes || story == stEndnotes;
}

int32_t TDoc::FirstParOfStory(int story) const
{
    int32_t first = 0;
    for (int i = 0; i < story && i < kStoryCount; ++i)
        first += StoryCounts[size_t(i)];
    return first;
}

int32_t TDoc::LastParOfStory(int story) const
{
    // For an empty story this is one less than its first index, so a loop from first to last does
    // not run.
    return FirstParOfStory(story) + StoryCounts[size_t(std::clamp(story, 0, kStoryCount - 1))] - 1;
}

TPar* TDoc::AppendPar(int story, std::unique_ptr<TPar> par)
{
    story = std::clamp(story, 0, kStoryCount - 1);
    // The new paragraph goes behind the last one of its story, before the next story begins.
    const int32_t at = FirstParOfStory(story) + StoryCounts[size_t(story)];
    TPar* raw = par.get();
    Pars.insert(Pars.begin() + at, std::move(par));
    ++StoryCounts[size_t(story)];
    // Everything from the insertion point on has moved by one, so each stored Index is written
    // again.
    for (size_t i = size_t(at); i < Pars.size(); ++i)
        Pars[i]->Index = int32_t(i);
    ResetTableCaches();
    SetFlag(TModeFlag::SectionRangesStale, true);
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// Mode flags

void TDoc::PushFlagEntry(TModeFlag flag)
{
    // The stack only grows; it doubles when full.
    if (size_t(flagStackUsed_) == flagStack_.size())
        flagStack_.resize(flagStack_.size() * 2, 0);
    const uint16_t saved = Flag(flag) ? 0x8000 : 0;
    // The high bit keeps the old value and the low byte names the flag: flag 0x12, when set, is
    // stored as 0x8012. Flag numbers must therefore stay below 256.
    flagStack_[size_t(flagStackUsed_++)] = uint16_t(saved | uint16_t(flag));
}

TModeFlag TDoc::PushFlagSet(TModeFlag flag)
{
    PushFlagEntry(flag);
    SetFlag(flag, true);
    return flag;
}

TModeFlag TDoc::PushFlagClear(TModeFlag flag)
{
    PushFlagEntry(flag);
    SetFlag(flag, false);
    return flag;
}

void TDoc::PushTwoFlagsSet(TModeFlag a, TModeFlag b)
{
    // Takes two entries, so it needs two pops.
    PushFlagSet(a);
    PushFlagSet(b);
}

void TDoc::PushFlagSetIf(TModeFlag flag, bool condition)
{
    // The entry is pushed even when the condition fails, so the caller can pop without asking
    // again.
    PushFlagEntry(flag);
    if (condition)
        SetFlag(flag, true);
}

void TDoc::PopFlag()
{
    // Pushes and pops are paired by their callers; a pop on an empty stack is a caller's fault that
    // must not reach outside the stack.
    if (flagStackUsed_ == 0)
        return;
    // The entry itself names the flag, so pops must come in the reverse order of the pushes for
    // nested changes of one flag to end at its first value.
    const uint16_t entry = flagStack_[size_t(--flagStackUsed_)];
    SetFlag(TModeFlag(entry & 0xFF), (entry & 0x8000) != 0);
}

void TDoc::PopFlags(int count)
{
    for (int i = 0; i < count; ++i)
        PopFlag();
}

// ---------------------------------------------------------------------------------------------------
// Guarded work

void TDoc::BeginGuardedWork()
{
    // New work at the outermost level: an earlier interruption was dealt with.
    if (gGuardedDepth == 0)
        gInterruptedDoc = nullptr;
    gGuardedDoc = this;
    ++gGuardedDepth;
}

// Only lowers the depth; the document stays named, so that code running after the bracket can
// still ask for it.
void TDoc::EndGuardedWork()
{
    if (gGuardedDepth > 0)
        --gGuardedDepth;
}

TDoc* GuardedWorkDoc()
{
    return gGuardedDoc;
}

int32_t GuardedWorkDepth()
{
    return gGuardedDepth;
}

TDoc* InterruptedWorkDoc()
{
    return gInterruptedDoc;
}

void MarkGuardedWorkInterrupted(TDoc& doc)
{
    // The innermost bracket names the document; the outer ones of the same unwinding keep it.
    if (!gInterruptedDoc)
        gInterruptedDoc = &doc;
}

void ResetGuardedWork()
{
    gInterruptedDoc = nullptr;
    // Inside an open bracket the document must stay known, so it is forgotten only at depth 0.
    if (gGuardedDepth == 0)
        gGuardedDoc = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Owned objects

TTableRow* TDoc::AddRow(std::unique_ptr<TTableRow> row)
{
    Rows.push_back(std::move(row));
    // The raw pointer stays valid while Rows grows, because the vector moves only the owning
    // pointers.
    return Rows.back().get();
}

// Hands ownership to the caller, or gives null when the row is not in Rows. The search starts at
// the end, where AddRow puts new rows.
std::unique_ptr<TTableRow> TDoc::DetachRow(TTableRow* row)
{
    for (auto it = Rows.end(); it != Rows.begin();) {
        --it;
        if (it->get() == row) {
            std::unique_ptr<TTableRow> owned = std::move(*it);
            Rows.erase(it);
            return owned;
        }
    }
    return nullptr;
}

TField* TDoc::AddMark(std::unique_ptr<TField> mark)
{
    Marks.push_back(std::move(mark));
    return Marks.back().get();
}

std::unique_ptr<TField> TDoc::DetachMark(TField* mark)
{
    for (auto it = Marks.end(); it != Marks.begin();) {
        --it;
        if (it->get() == mark) {
            std::unique_ptr<TField> owned = std::move(*it);
            Marks.erase(it);
            // The panels hold plain pointers to marks; one left in place would dangle once the
            // caller frees the mark.
            if (BookmarkPanelItem == mark)
                BookmarkPanelItem = nullptr;
            if (IndexPanelItem == mark)
                IndexPanelItem = nullptr;
            return owned;
        }
    }
    return nullptr;
}

TAutoList* TDoc::AddList(std::unique_ptr<TAutoList> list)
{
    Lists.push_back(std::move(list));
    return Lists.back().get();
}

TShape* TDoc::AddShape(std::unique_ptr<TShape> shape)
{
    shape->Doc = this;
    Shapes.push_back(std::move(shape));
    return Shapes.back().get();
}

TSection* TDoc::AddSection(std::unique_ptr<TSection> section)
{
    section->Doc = this;
    Sections.push_back(std::move(section));
    // The new section changes the ranges and column geometry, which are not worked out here but
    // flagged as stale.
    SetFlag(TModeFlag::SectionRangesStale, true);
    SetFlag(TModeFlag::ColumnGeometryStale, true);
    return Sections.back().get();
}

// ---------------------------------------------------------------------------------------------------
// What paragraphs ask of their document

TMarkInfo TDoc::GetMarkInfo(THandle mark) const
{
    TMarkInfo info;
    const TField* field = MarkOfHandle(mark);
    // A handle that names no mark yields the default record.
    if (!field)
        return info;
    info.Kind = field->Kind;
    info.FieldType = field->FieldType;
    // DataValue is passed on as a shape only for this kind of mark.
    if (field->Kind == mkShapeAnchor)
        info.AnchoredShape = field->DataValue;
    return info;
}

bool TDoc::IsHorizontalRule(THandle shape) const
{
    const TShape* s = ShapeOfHandle(shape);
    return s && s->IsHorizontalRule();
}

void TDoc::SetShapeAnchor(THandle shape, TPar* par, int32_t position, THandle /*mark*/)
{
    if (TShape* s = ShapeOfHandle(shape)) {
        s->AnchorPar = par;
        s->AnchorOffset = position;
    }
}

bool TDoc::IsNumberedListLevel(THandle list, int32_t level) const
{
    const TAutoList* autoList = ListOfHandle(list);
    return autoList && autoList->IsNumberedLevel(level);
}

int32_t TDoc::ListLevelFollow(THandle list, int32_t level) const
{
    const TAutoList* autoList = ListOfHandle(list);
    return autoList ? autoList->LevelFor(level).Follow : 0;
}

void TDoc::RenumberListsIfStale()
{
    // The flag is not cleared here, so repeated calls are cheap only once the numbering service
    // has reset it.
    if (!Flag(TModeFlag::ListsStale))
        return;
    EngineService<IListNumbering>().RenumberLists(*this);
}

THandle TDoc::FindFontForChar(char32_t ch, THandle font)
{
    return ModelFontServices().FindFontForChar(ch, font);
}

const TStyle* TDoc::StyleAt(int32_t index) const
{
    return Styles ? Styles->At(index) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sort comparisons

int CompareIndexTexts(const std::u16string& a, const std::u16string& b)
{
    UErrorCode status = U_ZERO_ERROR;
    // Made once per thread and kept, as creating a collator is costly; a later change of the
    // default locale has no effect on it.
    static thread_local std::unique_ptr<icu::Collator> collator;
    if (!collator) {
        // The C and POSIX locales sort by code unit; the index wants a language's order, so they get
        // the root order instead.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string(locale.getVariant()) == "POSIX" || std::string(locale.getLanguage()).empty())
            locale = icu::Locale::getRoot();
        collator.reset(icu::Collator::createInstance(locale, status));
        // Accents still count at this strength, so "resume" and "résumé" differ while "Index" and
        // "index" are equal.
        if (collator)
            collator->setStrength(icu::Collator::SECONDARY); // ignore case
    }
    size_t ia = 0;
    size_t ib = 0;
    while (true) {
        // Compares one colon-separated level at a time. Without a further colon, find gives npos,
        // which min turns into the text's end.
        const size_t ea = std::min(a.find(u':', ia), a.size());
        const size_t eb = std::min(b.find(u':', ib), b.size());
        int result = 0;
        if (collator && U_SUCCESS(status)) {
            status = U_ZERO_ERROR;
            result
                = collator->compare(a.data() + ia, int32_t(ea - ia), b.data() + ib, int32_t(eb - ib), status);
        } else {
            // Without a collator the order is by code unit, brought to -1, 0 or 1 like the
            // collator's results.
            result = a.compare(ia, ea - ia, b, ib, eb - ib);
            result = result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        if (result != 0)
            return result;
        const bool aMore = ea < a.size();
        const bool bMore = eb < b.size();
        // All levels so far are equal, so the text with fewer levels comes first: "Fruit" sorts
        // before "fruit:Apple".
        if (!aMore || !bMore)
            return aMore == bMore ? 0 : (aMore ? 1 : -1);
        ia = ea + 1;
        ib = eb + 1;
    }
}

// The same reset serves both hooks, so no counter or document pointer carries over from one engine
// run to the next.
VEL_ENGINE_UNIT(
    TEngineUnitOrder::DocumentEngine, "document object", ResetDocumentEngineState, ResetDocumentEngineState);

} // namespace vel
