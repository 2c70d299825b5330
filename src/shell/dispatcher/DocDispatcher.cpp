#include "shell/dispatcher/DocDispatcher.h"

#include "document/doc/DocBeingRead.h"
#include "document/doc/ModeFlags.h"
#include "document/pictures/DocShapes.h"
#include "editing/typing/WritingTime.h"

#include "commands/handlers/TemplateDefaults.h"
#include "commands/manager/CommandManager.h"
#include "containers/zip/ZipReadAhead.h"
#include "containers/zip/ZipWriter.h"
#include "document/interfaces/ServiceRelays.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/ParTextCache.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "editing/fields/PageFieldRefresh.h"
#include "editing/insert/InsertCommands.h"
#include "editing/selection/Selection.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "services/folders/StoredPaths.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/dispatcher/StartupReadAhead.h"
#include "shell/docwindow/DocFormLayout.h"
#include "shell/mainwin/ShellFlags.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

namespace {

TDocDispatcher* gDispatcher = nullptr;

// Opened text and Write files take the template a new document of their format is made from.
class TOpenedFileTemplates final : public ITemplateSource {
public:
    TWorkDoc TemplateFor(int32_t format) override
    {
        if (!gDispatcher)
            return {};
        return gDispatcher->LoadTemplateDoc(TDocDispatcher::GetNewDocTemplate(format));
    }
    bool IsInTemplatesFolder(const std::filesystem::path& file) const override
    {
        return gDispatcher && gDispatcher->IsInTemplatesFolder(file);
    }
};

TOpenedFileTemplates gOpenedFileTemplates;

// General Flags bit 24: a new document is created at start-up.
constexpr int32_t kGfNewDocAtStartup = 1 << 24;
// LoadSave Flags bit 7: the untouched empty document of the start is replaced by the first document
// opened.
constexpr int32_t kLsfReplaceInitialDoc = 1 << 7;

// The background layout waits for the user to pause this long, then lays out pages a few at a time
// for at most one slice per timer tick, up to a page limit (further pages are laid out when the user
// goes there).
constexpr uint64_t kBackgroundLayoutIdleMs = 300;
constexpr uint64_t kBackgroundLayoutSliceMs = 50;
constexpr int32_t kBackgroundLayoutStep = 5;
constexpr int32_t kBackgroundLayoutPageLimit = 1000;
// The page numbers and counts of headers and footers follow the edits after this pause.
constexpr uint64_t kPageNumbersIdleMs = 5000;
// A long RTF or DOCX file opened at the start shows its first pages from its opening stretch, read
// first; the whole file is read once they are painted. Files shorter than the threshold are read whole.
// The stretch is short: what it holds is read, numbered, mapped and laid out before the first paint.
// Where the file's header (styles, lists, a theme) leaves too little text in it for a first page
// however small its print, the longer stretch is read instead. A DOCX file is compressed and its
// markup is wordier than RTF, so its threshold is on the packed file and its stretch is of the
// unpacked main text.
constexpr int64_t kReadAheadMinFileBytes = int64_t(1) << 20;
constexpr size_t kReadAheadShortBytes = size_t(48) << 10;
constexpr size_t kReadAheadLongBytes = size_t(192) << 10;
constexpr size_t kReadAheadLongPackageText = size_t(512) << 10;
constexpr int64_t kReadAheadPageText = 12000;

constexpr const char* kDocLimitText = "No more than %d documents can be opened at a time.";
constexpr const char* kRevertText
    = "You are trying to open \"%s\". This document is already being edited in Velmoria.\rDo you want to "
      "ignore all possible changes made to the currently open document and revert to the version of "
      "\"%0:s\" that was last saved on your hard drive?";
constexpr int kRevertOptionalMessage = 1;

enum class TStretchRead { NotRead, TooLittleText, Read };

// The main text's characters, up to `minText`.
int64_t MainTextUpTo(const TDoc& doc, int64_t minText)
{
    int64_t text = 0;
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t i = doc.FirstParOfStory(stMain); i <= last && text < minText; ++i)
        if (const TPar* par = doc.ParAt(i))
            text += par->CharCount;
    return text;
}

// Reads the opening stretch of a long DOCX file into `doc`: the blocks of the first `length` bytes
// of its main text. NotRead when the package is short or its main text is not long enough to be
// worth a stretch (it is then read whole by the usual road).
TStretchRead LoadPackageStretch(TDoc& doc, const fs::path& path, size_t length, int64_t minText)
{
    TDocOpeningOptions opening;
    opening.Source = 0;
    opening.Format = dfDocx;
    opening.FileName = path;
    opening.OpeningStretch = length;
    TLoadFlags flags = DefaultLoadFlags(doc);
    flags.Preview = true;
    if (!LoadDocument(doc, opening, flags) || !opening.StretchOnly || doc.ParCount() == 0)
        return TStretchRead::NotRead;
    return MainTextUpTo(doc, minText) < minText ? TStretchRead::TooLittleText : TStretchRead::Read;
}

// Reads the opening `length` bytes of a long RTF file into `doc` (quietly: what ends early there is
// no damage), or the opening stretch of a long DOCX file; NotRead when the file is short, is neither
// or the stretch cannot be read, TooLittleText when its main text has fewer than `minText`
// characters. `longer` asks for the longer stretch.
TStretchRead LoadOpeningStretch(TDoc& doc, const fs::path& path, bool longer, int64_t minText)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || int64_t(size) < std::min(kReadAheadMinFileBytes, kReadAheadMinPackageBytes))
        return TStretchRead::NotRead;
    const size_t length = longer ? kReadAheadLongBytes : kReadAheadShortBytes;
    std::vector<uint8_t> bytes(std::min<size_t>(length, size_t(size)));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return TStretchRead::NotRead;
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0)
        return LoadPackageStretch(
            doc, path, longer ? kReadAheadLongPackageText : kReadAheadShortPackageText, minText);
    if (int64_t(size) < kReadAheadMinFileBytes || got < bytes.size()
        || std::memcmp(bytes.data(), "{\\rtf", 5) != 0)
        return TStretchRead::NotRead;
    const TMemory block(bytes);
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    TLoadFlags flags = DefaultLoadFlags(doc);
    flags.Preview = true;
    if (!LoadDocument(doc, opening, flags) || doc.ParCount() == 0)
        return TStretchRead::NotRead;
    return MainTextUpTo(doc, minText) < minText ? TStretchRead::TooLittleText : TStretchRead::Read;
}
constexpr const char* kSaveChangesText = "Document \"%s\" has been modified. Save changes?";
constexpr const char* kCannotOpenText = "Cannot open file \"%s\".";
constexpr const char* kMailErrorText = "Error launching mail client.";
constexpr const char* kDocWillCloseText = "%s. Document \"%s\" will be closed.";
constexpr const char* kOfferEmergencySaveText
    = "Document \"%s\" was modified. Velmoria could try to save it under a different name. Would you "
      "like to save this document under a different name?";
constexpr const char* kEmergencyNameTemplate = "Emergency saving %s";

std::string PathText(const fs::path& path)
{
    return path.string();
}

bool FileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The template with its first "%s" replaced by `first` and its second by `second`.
std::string FormatTwo(std::string_view templ, std::string_view first, std::string_view second)
{
    std::string text(templ);
    for (std::string_view arg : { first, second }) {
        const size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, arg);
    }
    return text;
}

// "name (1).ext", "name (2).ext", ... for a name that is taken already.
fs::path NumberedName(const fs::path& name, int counter)
{
    return fs::path(name.stem().string() + " (" + std::to_string(counter) + ")" + name.extension().string());
}

} // namespace

uint16_t& DispatcherState()
{
    static uint16_t state = 0;
    return state;
}

TDocDispatcher* GetDocDispatcher()
{
    return gDispatcher;
}

TDoc* GetActiveDoc()
{
    return gDispatcher ? gDispatcher->GetActiveDoc() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

TDocDispatcher::TDocDispatcher(IDocHost& host, IRecentFiles& recent)
    : host_(host)
    , recent_(recent)
{
    gDispatcher = this;
    LoadEnvironment().Templates = &gOpenedFileTemplates;
    ShellRelay().Attach(*this);
    // "&Default..." of the format dialogs writes the template this dispatcher loads and keeps.
    SetDefaultTemplateWriter(ChangeDefaultTemplate);
    DispatcherState() = 0;
    // The first autosave interval starts with the program.
    lastSafeCopyTick_ = Clock().TickMs();
}

TDocDispatcher::~TDocDispatcher()
{
    while (!docs_.empty())
        CloseDoc(docs_.back().get(), true);
    ShellRelay().Detach(*this);
    if (gDispatcher == this) {
        gDispatcher = nullptr;
        if (LoadEnvironment().Templates == &gOpenedFileTemplates)
            LoadEnvironment().Templates = nullptr;
    }
}

int TDocDispatcher::IndexOf(const TDoc& doc) const
{
    for (size_t i = docs_.size(); i-- > 0;)
        if (docs_[i].get() == &doc)
            return int(i);
    return -1;
}

TOpenDocInfo* TDocDispatcher::InfoOf(const TDoc& doc)
{
    const int i = IndexOf(doc);
    return i < 0 ? nullptr : &info_[size_t(i)];
}

// ---------------------------------------------------------------------------------------------------
// Finding open documents

fs::path TDocDispatcher::NormalisedPath(const fs::path& path)
{
    if (path.empty())
        return path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        absolute = path;
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

TDoc* TDocDispatcher::FindOpenDoc(const fs::path& path, bool normalise) const
{
    if (path.empty())
        return nullptr;
    const fs::path wanted = normalise ? NormalisedPath(path) : path;
    for (size_t i = docs_.size(); i-- > 0;) {
        TDoc& doc = *docs_[i];
        if (doc.FileName.empty() || doc.Flag(TModeFlag::NoFileYet))
            continue;
        if (doc.FileName == wanted || NormalisedPath(doc.FileName) == wanted)
            return &doc;
    }
    return nullptr;
}

TDoc* TDocDispatcher::FindOpenDoc(const std::filesystem::path& fileName) const
{
    return FindOpenDoc(fileName, true);
}

TDoc* TDocDispatcher::FindDocByKey(int32_t key) const
{
    for (const auto& doc : docs_)
        if (doc->SerialNumber() == key)
            return doc.get();
    return nullptr;
}

bool TDocDispatcher::IsDocOpen(const TDoc& doc) const
{
    return IndexOf(doc) >= 0;
}

bool TDocDispatcher::CheckDocLimit()
{
    if (int(docs_.size()) < kMaxOpenDocs || (DispatcherState() & dsNoDocLimit))
        return true;
    ShowInfoBoxFmtInt(kDocLimitText, kMaxOpenDocs);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool TDocDispatcher::OpenFile(const fs::path& path)
{
    if (!IsDocProjectFile(path) && !CheckDocLimit())
        return false;
    if (IsPictureFile(path))
        return OpenPictureAsDocument(path);
    if (IsDocProjectFile(path))
        return OpenProject(path);
    const uint32_t flags = (DispatcherState() & dsReopeningLastRun) ? (odNormal | odNoRecent) : odNormal;
    return OpenDoc(path, dfDetect, flags);
}

bool TDocDispatcher::OpenPictureAsDocument(const fs::path& path)
{
    // A picture opened (or dropped on the window) becomes a new document holding it, centred, as
    // Insert > Picture puts it in; the document starts unmodified and named after the picture.
    TDoc* doc = NewDefaultDoc();
    if (!doc)
        return false;
    TCommandManager* commands = GetCommandManager();
    if (commands)
        commands->PushTargetDoc(doc);
    try {
        if (commands) {
            commands->Execute(cmCenteredAlign);
            commands->Execute(cmCenterDocumentWindowHorizontally);
        }
        InsertFile(*doc, path);
    } catch (...) {
        if (commands)
            commands->PopTargetDoc();
        throw;
    }
    if (commands)
        commands->PopTargetDoc();
    doc->SetModified(false);
    fs::path named = doc->FileName.parent_path() / path.filename();
    named.replace_extension(doc->FileName.extension());
    if (!FindOpenDoc(named, true))
        doc->FileName = named;
    Trace("picture opened as a new document: " + PathText(path));
    UpdateDocCaptions(doc);
    host_.RequestUpdateBars();
    return true;
}

bool TDocDispatcher::OpenDoc(const fs::path& given, int32_t kind, uint32_t flags)
{
    if (flags & odClipBank)
        return ShowClipBank(*this);
    const fs::path path = NormalisedPath(given);
    if (TDoc* open = FindOpenDoc(path, false)) {
        ActivateDoc(*open);
        const TOpenDocInfo* info = InfoOf(*open);
        const bool pristine
            = !open->Modified && !open->Flag(TModeFlag::NoFileYet) && !(info && info->restored);
        bool revert = false;
        if (!(DispatcherState() & dsOpeningStartupDocs) && !pristine)
            revert = ShowOptionalMessageBoxFmtW(
                         kRevertText, path.u16string(), TMessageKind::Confirm, kRevertOptionalMessage)
                == mrYes;
        if (!revert) {
            if (!(flags & odNoRecent))
                AddToRecentLists(path);
            UpdateDocCaptions(open);
            return false;
        }
        CloseDoc(open, true);
    }
    if (!(flags & odRestored) && !CheckDocLimit())
        return false;

    const bool activeBefore = active_ != nullptr;
    auto doc = NewDocWithForm();
    const TGlobalDynamicOptions& options = GetConfigMan().Live();
    const int32_t format = FormatOfFileName(path);
    doc->ViewMode = ViewModeFromStored(
        format == dfText || format == kUnknownFormat ? options.viewModeTxt : options.viewMode);
    if (DispatcherState() & dsOpenReadOnly)
        doc->SetFlag(TModeFlag::ReadOnly, true);

    DispatcherState() |= dsLoadingFile;
    // A document opened read-only on request is read with read access and a shared lock, so a
    // file that another start is reading, or that the user may not write, opens without a question.
    const uint16_t openFlagsBefore = LoadEnvironment().OpenFlags;
    if (DispatcherState() & dsOpenReadOnly)
        LoadEnvironment().OpenFlags |= ofReadOnly;
    struct TRestoreOpenFlags {
        uint16_t flags;
        ~TRestoreOpenFlags() { LoadEnvironment().OpenFlags = flags; }
    } restoreOpenFlags { openFlagsBefore };
    bool loaded = false;
    bool beingRead = false;
    // Only the files named for a start that opens them for the user are read ahead: not a Safe
    // Copy, not a file to print, not a document the previous run left.
    if (readAhead_ && !(flags & odRestored) && (kind == dfRtf || kind == dfDocx || kind > dfText)) {
        // Whatever a stretch left in the document goes with it.
        const auto freshDoc = [&] {
            const TViewMode mode = doc->ViewMode;
            doc = NewDocWithForm();
            doc->ViewMode = mode;
            if (DispatcherState() & dsOpenReadOnly)
                doc->SetFlag(TModeFlag::ReadOnly, true);
        };
        TStretchRead stretch = LoadOpeningStretch(*doc, path, false, kReadAheadPageText);
        if (stretch == TStretchRead::TooLittleText) {
            freshDoc();
            stretch = LoadOpeningStretch(*doc, path, true, 0);
        }
        beingRead = stretch == TStretchRead::Read;
        if (beingRead) {
            loaded = true;
            SetDocBeingRead(*doc, true);
            Trace("read ahead: the opening stretch of " + PathText(path));
        } else
            freshDoc();
    }
    if (beingRead) {
    } else if (FileExists(path) || !IsDefaultTemplatePath(path)) {
        TDocOpeningOptions opening;
        opening.Source = 0;
        opening.Format = kind;
        opening.FileName = path;
        TLoadFlags loadFlags = DefaultLoadFlags(*doc);
        // A Safe Copy gives back the document it was written for: its name and format.
        loadFlags.RecoveryCopy = (flags & odRestored) != 0;
        loaded = LoadDocument(*doc, opening, loadFlags);
    } else {
        loaded = LoadBuiltInTemplate(*doc, path);
        doc->FileName = path;
    }
    DispatcherState() &= uint16_t(~dsLoadingFile);
    if (!loaded) {
        Trace("not opened: " + PathText(path));
        return false;
    }
    if (!(flags & odRestored))
        doc->FileName = path;
    else
        // The copy's own name tells nothing of its kind: the restored document is viewed as one of
        // the format it gave back.
        doc->ViewMode
            = ViewModeFromStored(doc->FormatCode == dfText ? options.viewModeTxt : options.viewMode);
    RestoreEditingTime(*doc);
    TOpenDocInfo info;
    info.restored = (flags & odRestored) != 0;
    // Read-only opening asked for by a list entry ("!r" of the previous run's list or a project).
    info.readOnlyRequested = (DispatcherState() & dsOpenReadOnly) != 0;
    info.beingRead = beingRead;
    info.kindAsked = kind;
    DispatcherState() |= dsAddingDocument;
    if (!(flags & (odRestored | odNoRecent | odClipBank)))
        AddToRecentLists(path);
    AddLoadedDoc(std::move(doc), info, activeBefore);
    ReplaceInitialEmptyDoc();
    ++createdCount_;
    if (!(DispatcherState() & dsReopeningLastRun))
        host_.SetStatusMessage(0, {});
    DispatcherState() &= uint16_t(~dsAddingDocument);
    Trace("opened " + PathText(path));
    return true;
}

bool TDocDispatcher::AddLoadedDoc(std::unique_ptr<TDoc> doc, const TOpenDocInfo& info, bool activeBefore)
{
    TDoc& added = *doc;
    // Typing right after opening takes the format of the text at the caret, not the program's default.
    if (added.ParCount() > 0)
        CaretFormatsChanged(added);
    docs_.push_back(std::move(doc));
    info_.push_back(info);
    UpdateDocCaptions(&added);
    host_.LockWindowUpdates(true);
    const bool maximize = GetConfigMan().Live().maximizeNewDocs != 0 && !activeBefore;
    if (added.Form)
        added.Form->ShowInFrame(maximize ? TDocWindowState::Maximized : TDocWindowState::Normal);
    host_.LockWindowUpdates(false);
    ActivateDoc(added);
    host_.RequestUpdateBars();
    return true;
}

void TDocDispatcher::ReplaceInitialEmptyDoc()
{
    if (createdCount_ != 1 || docs_.size() < 2)
        return;
    if (!(GetConfigMan().LoadSave().flags & kLsfReplaceInitialDoc))
        return;
    TDoc* first = docs_.front().get();
    if (!first->Flag(TModeFlag::NoFileYet) || first->Modified || !first->UndoList.empty())
        return;
    Trace("the untouched new document makes way");
    CloseDoc(first, true);
}

void TDocDispatcher::AddToRecentLists(const fs::path& path)
{
    if (GetConfigMan().General().histories <= 0)
        return;
    recent_.AddRecentDocument(path);
    recent_.AddRecentFolder(path.parent_path());
}

// ---------------------------------------------------------------------------------------------------
// Templates and new documents

fs::path TDocDispatcher::GetTemplatesFolder()
{
    return GetAppFolder(afUserData) / "Templates";
}

bool TDocDispatcher::EnsureTemplatesFolder()
{
    std::error_code ec;
    fs::create_directories(GetTemplatesFolder(), ec);
    return fs::is_directory(GetTemplatesFolder(), ec);
}

void TDocDispatcher::EnsureDefaultTemplates()
{
    const fs::path folder = GetTemplatesFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    const std::pair<std::string_view, std::string_view> files[] = {
        { kNormalTemplate, res::kNormalTemplateRtf },
        { kClipBankTemplate, res::kNormalTemplateRtf },
        { kPlainTemplate, res::kPlainTemplateRtf },
    };
    for (const auto& [name, bytes] : files) {
        const fs::path target = folder / std::string(name);
        if (fs::exists(target, ec))
            continue;
        std::error_code writeError;
        if (!WriteFileAtomic(target, bytes, writeError))
            Trace("template not written: " + PathText(target) + ": " + writeError.message());
    }
}

bool TDocDispatcher::IsDefaultTemplatePath(const fs::path& path)
{
    const fs::path folder = GetTemplatesFolder();
    const fs::path p = path.lexically_normal();
    return p == (folder / std::string(kNormalTemplate)).lexically_normal()
        || p == (folder / std::string(kPlainTemplate)).lexically_normal();
}

bool TDocDispatcher::IsInTemplatesFolder(const std::filesystem::path& path) const
{
    const std::string folder = GetTemplatesFolder().lexically_normal().string();
    const std::string p = path.lexically_normal().string();
    return !folder.empty() && p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0;
}

fs::path TDocDispatcher::GetNewDocTemplate(int32_t format)
{
    const TDefDocTemplates& t = GetConfigMan().Live().defDocTemplates;
    const std::u16string* name = &t.templateRtf;
    switch (format) {
    case 1:
        name = &t.templateDoc;
        break;
    case 2:
        name = &t.templateDocx;
        break;
    case 4:
        name = &t.templateCod;
        break;
    case 6:
        name = &t.templateTxt;
        break;
    default:
        break;
    }
    return fs::path(*name);
}

std::vector<fs::path> TDocDispatcher::ListTemplateFiles()
{
    std::vector<fs::path> files { GetTemplatesFolder() / std::string(kNormalTemplate),
        GetTemplatesFolder() / std::string(kPlainTemplate) };
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(GetTemplatesFolder(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const int32_t format = FormatOfFileName(it->path());
        if (it->is_regular_file(ec) && format != kUnknownFormat && format != dfOdt)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

bool TDocDispatcher::LoadBuiltInTemplate(TDoc& doc, const fs::path& path)
{
    const std::string_view bytes
        = path.filename() == std::string(kPlainTemplate) ? res::kPlainTemplateRtf : res::kNormalTemplateRtf;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    return LoadDocument(doc, opening);
}

TWorkDoc TDocDispatcher::LoadTemplateDoc(const fs::path& given)
{
    fs::path path = given.empty() ? fs::path(std::string(kNormalTemplate)) : given;
    // Stored template names are relative to the templates folder, sub-folders included.
    if (path.is_relative())
        path = GetTemplatesFolder() / path;
    if (TDoc* open = FindOpenDoc(path, true))
        return TWorkDoc::Borrow(open);
    DispatcherState() |= dsLoadingTemplate;
    TWorkDoc work(NewDocWithoutForm());
    bool loaded = false;
    if (FileExists(path)) {
        TDocOpeningOptions opening;
        opening.Format = dfDetect;
        opening.FileName = path;
        loaded = LoadDocument(*work.Get(), opening);
    }
    if (!loaded) {
        const fs::path name = path.filename();
        if (name != std::string(kNormalTemplate) && name != std::string(kPlainTemplate)) {
            ShowMessageBoxFmtW(kCannotOpenText, path.u16string(), TMessageKind::Error, mbOK);
            path = GetTemplatesFolder() / std::string(kNormalTemplate);
        }
        work = TWorkDoc(NewDocWithoutForm());
        loaded = LoadBuiltInTemplate(*work.Get(), path);
    }
    DispatcherState() &= uint16_t(~dsLoadingTemplate);
    if (loaded)
        work->FileName = path;
    return work;
}

bool TDocDispatcher::NewDoc(const fs::path& templatePath, int32_t format, int source)
{
    if (!CheckDocLimit())
        return false;
    const fs::path templ = source == nsFormatTemplate ? GetNewDocTemplate(format) : templatePath;
    TWorkDoc work = LoadTemplateDoc(templ);
    if (!work)
        return false;
    TMemory content;
    TDocSavingOptions saving;
    saving.Destination = 1;
    saving.Output = &content;
    saving.Format = dfRtf;
    saving.Flags = sfCopy;
    saving.Range = MainTextRange(*work.Get());
    if (SaveDocument(*work.Get(), saving) != srOk)
        return false;

    const bool activeBefore = active_ != nullptr;
    int32_t newFormat = format;
    if (source != nsFormatTemplate)
        newFormat = IsFormatInSaveList(work->FormatCode) ? work->FormatCode
                                                         : GetConfigMan().Live().defDocTemplates.defDocFmt;
    auto doc = NewDocWithForm();
    const TGlobalDynamicOptions& options = GetConfigMan().Live();
    doc->ViewMode = ViewModeFromStored(newFormat == 6 ? options.viewModeTxt : options.viewMode);
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &content;
    if (!LoadDocument(*doc, opening))
        return false;
    if (newFormat == 4) {
        // A new password-protected document gets its password now; its first save writes it behind
        // that password without asking again.
        TSecret password;
        if (!AskSavePassword(password))
            return false;
        DocFileState(*doc).Password = EncryptionManager().ScramblePassword(password);
    }
    doc->FormatCode = newFormat == kUnknownFormat ? 0 : newFormat;
    doc->InitNewDocument();
    doc->FileName = doc->DefaultDocName();
    if (source == nsTemplateFile && !templ.extension().empty() && IsDocumentFileName(templ))
        doc->FileName.replace_extension(templ.extension());
    doc->SetModified(false);
    SetCaretPos(*doc, TTextPos {}, 0);
    AddLoadedDoc(std::move(doc), {}, activeBefore);
    ++createdCount_;
    host_.SetStatusMessage(0, {});
    return true;
}

TDoc* TDocDispatcher::NewDefaultDoc()
{
    const int32_t format = GetConfigMan().Live().defDocTemplates.defDocFmt;
    // Not made (the limit, a template that would not load): no other document stands in for it.
    if (!NewDoc({}, IsFormatInSaveList(format) ? format : 0, nsFormatTemplate))
        return nullptr;
    return docs_.empty() ? nullptr : docs_.back().get();
}

// ---------------------------------------------------------------------------------------------------
// Closing

bool TDocDispatcher::FileSave(TDoc& doc)
{
    if (saver_)
        return saver_->FileSave(doc);
    // The Save command itself, as Ctrl+S runs it: the format questions, the backup copy and the
    // Save As dialog where the document's own file cannot take it.
    return vel::FileSave(doc) == scSaved;
}

bool TDocDispatcher::QueryCloseDoc(TDoc& doc)
{
    // The clip bank's window only hides; the bank is written to its file at exit.
    if (!doc.Modified || &doc == ShownClipBank())
        return true;
    ActivateDoc(doc);
    const int answer = ShowMessageBoxFmtW(
        kSaveChangesText, doc.FileName.filename().u16string(), TMessageKind::Confirm, mbYesNoCancel);
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    const bool saved = FileSave(doc);
    if (saved)
        UpdateDocCaptions(&doc);
    return saved;
}

TDoc* ShownClipBank()
{
    TClipboardManager* manager = GetClipboardManager();
    return manager && manager->HasClipBank() && manager->ClipBank().windowShown ? &manager->ClipBank().Doc()
                                                                                : nullptr;
}

bool ShowClipBank(TDocDispatcher& dispatcher)
{
    TClipboardManager* manager = GetClipboardManager();
    if (!manager)
        return false;
    TClipBank& clipBank = manager->ClipBank();
    TDoc& bank = clipBank.Doc();
    if (!clipBank.windowShown) {
        // The bank is loaded without a window of the screen; the first showing gives it one, which
        // then stays with it, hidden between showings.
        if (!bank.Form || dynamic_cast<THeadlessDocWindow*>(bank.Form.get()))
            if (std::unique_ptr<IDocWindow> window = EngineService<IDocWindowFactory>().CreateDocWindow(bank))
                bank.Form = std::move(window);
        clipBank.windowShown = true;
        bank.Form->SetCaption(ClipBankDisplayName());
        const bool maximize = GetConfigMan().Live().maximizeNewDocs != 0 && !dispatcher.GetActiveDoc();
        bank.Form->ShowInFrame(maximize ? TDocWindowState::Maximized : TDocWindowState::Normal);
        Trace("clip bank shown");
    }
    dispatcher.ActivateDoc(bank);
    dispatcher.RequestUpdateBars();
    return true;
}

void TDocDispatcher::CloseDoc(TDoc* doc, bool final)
{
    (void) final;
    if (doc && doc == ShownClipBank()) {
        // The bank is not freed: its window hides (the window's own close does that) and the next
        // document becomes the active one.
        host_.LockWindowUpdates(true);
        GetClipboardManager()->ClipBank().windowShown = false;
        const bool wasActive = active_ == doc;
        if (wasActive) {
            active_ = nullptr;
            if (!docs_.empty() && !ProgramEnding())
                ActivateDoc(*docs_.back());
            else
                host_.ActiveDocChanged(nullptr);
        }
        Trace("clip bank hidden");
        host_.RequestUpdateBars();
        host_.LockWindowUpdates(false);
        return;
    }
    const int index = doc ? IndexOf(*doc) : -1;
    if (index < 0)
        return;
    host_.LockWindowUpdates(true);
    if ((DispatcherState() & dsSideBySide) && IsComparedSideBySide(*doc)) {
        try {
            CompareSideBySide(nullptr, nullptr);
        } catch (const std::exception&) {
            // The comparison's end may fail with the document half gone; the list must stay sound.
        }
    }
    if (docs_.size() == 1 && !ProgramEnding() && doc->Form)
        GetConfigMan().Live().maximizeNewDocs
            = doc->Form->WindowState() == TDocWindowState::Maximized ? 1 : 0;
    const TOpenDocInfo info = info_[size_t(index)];
    if (!doc->Flag(TModeFlag::NoFileYet) && !info.restored && !info.beingRead
        && !(DispatcherState() & dsReopeningLastRun))
        recent_.AddRecentlyClosed(doc->FileName);

    const size_t before = selected_.size();
    selected_.erase(std::remove(selected_.begin(), selected_.end(), doc), selected_.end());
    if (selected_.size() == 1)
        selected_.clear();
    if (selected_.size() != before)
        host_.RequestUpdateBars();
    if (returnSlot_.Doc == doc)
        returnSlot_ = {};
    if (activeBeforeComparison_ == doc)
        activeBeforeComparison_ = nullptr;

    std::unique_ptr<TDoc> owned = std::move(docs_[size_t(index)]);
    docs_.erase(docs_.begin() + index);
    info_.erase(info_.begin() + index);
    ValidateSlots();
    const bool wasActive = active_ == owned.get();
    if (wasActive)
        active_ = nullptr;
    Trace("closed " + PathText(owned->FileName));
    owned.reset();

    if (docs_.empty()) {
        active_ = nullptr;
        host_.ActiveDocChanged(nullptr);
        host_.UpdateBarsNow();
        host_.HideToolWindows();
    } else if (wasActive && !ProgramEnding()) {
        ActivateDoc(*docs_.back());
    }
    host_.RequestUpdateBars();
    host_.LockWindowUpdates(false);
}

bool TDocDispatcher::HasDocsBeingRead() const
{
    return std::any_of(info_.begin(), info_.end(), [](const TOpenDocInfo& info) { return info.beingRead; });
}

void TDocDispatcher::ReadOpenedDocsToTheEnd()
{
    for (size_t index = 0; index < docs_.size(); ++index) {
        if (!info_[index].beingRead)
            continue;
        TDoc* shown = docs_[index].get();
        const fs::path path = shown->FileName;
        auto doc = NewDocWithForm();
        doc->ViewMode = shown->ViewMode;
        doc->SetFlag(TModeFlag::ReadOnly, shown->Flag(TModeFlag::ReadOnly));
        TDocOpeningOptions opening;
        opening.Source = 0;
        opening.Format = info_[index].kindAsked;
        opening.FileName = path;
        DispatcherState() |= dsLoadingFile;
        const bool loaded = LoadDocument(*doc, opening, DefaultLoadFlags(*doc));
        DispatcherState() &= uint16_t(~dsLoadingFile);
        if (!loaded) {
            // The file changed or went away since its start was read: what shows of it is not the
            // document any more (the reader has told why).
            Trace("not read to the end: " + PathText(path));
            CloseDoc(shown, true);
            --index;
            continue;
        }
        doc->FileName = path;
        RestoreEditingTime(*doc);
        TOpenDocInfo info = info_[index];
        info.beingRead = false;
        const TDocWindowState state = shown->Form ? shown->Form->WindowState() : TDocWindowState::Normal;
        const bool wasActive = active_ == shown;
        TDoc& added = *doc;
        if (added.ParCount() > 0)
            CaretFormatsChanged(added);
        host_.LockWindowUpdates(true);
        docs_.insert(docs_.begin() + std::ptrdiff_t(index) + 1, std::move(doc));
        info_.insert(info_.begin() + std::ptrdiff_t(index) + 1, info);
        UpdateDocCaptions(&added);
        if (added.Form)
            added.Form->ShowInFrame(state);
        // The window of the opening stretch goes: nothing in it was edited (it refused every edit).
        CloseDoc(shown, true);
        host_.LockWindowUpdates(false);
        if (wasActive)
            ActivateDoc(added);
        host_.RequestUpdateBars();
        Trace("read to the end: " + PathText(path));
    }
}

bool TDocDispatcher::CloseAllDocuments()
{
    while (!docs_.empty())
        CloseDoc(docs_.back().get(), true);
    return true;
}

void TDocDispatcher::DropFiles(const std::vector<fs::path>& files, int mode)
{
    if (mode != 0) {
        // Inserting dropped files into a document comes with the editing engine's paste.
        Trace("dropped files not inserted (mode " + std::to_string(mode) + ")");
        return;
    }
    for (const fs::path& file : files) {
        if (!IsDocProjectFile(file) && int(docs_.size()) >= kMaxOpenDocs
            && !(DispatcherState() & dsNoDocLimit)) {
            CheckDocLimit();
            break;
        }
        OpenFile(file);
    }
}

// ---------------------------------------------------------------------------------------------------
// Activation and captions

void TDocDispatcher::MoveDoc(int from, int to)
{
    const int count = int(docs_.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto doc = std::move(docs_[size_t(from)]);
    TOpenDocInfo info = std::move(info_[size_t(from)]);
    docs_.erase(docs_.begin() + from);
    info_.erase(info_.begin() + from);
    docs_.insert(docs_.begin() + to, std::move(doc));
    info_.insert(info_.begin() + to, std::move(info));
}

void TDocDispatcher::ActivateDoc(TDoc& doc)
{
    if (IndexOf(doc) < 0 && &doc != ShownClipBank())
        return;
    if (doc.Form)
        doc.Form->Activate();
    DocWindowActivated(&doc);
}

void TDocDispatcher::DocWindowActivated(TDoc* doc)
{
    if (doc && IndexOf(*doc) < 0 && doc != ShownClipBank())
        doc = nullptr;
    if (doc == active_)
        return;
    active_ = doc;
    host_.ActiveDocChanged(doc);
    host_.RequestUpdateBars();
}

void TDocDispatcher::ForgetActiveDoc(const TDoc& doc)
{
    if (active_ == &doc)
        active_ = nullptr;
}

bool TDocDispatcher::ActivateOpenDocument(const fs::path& path)
{
    TDoc* doc = FindOpenDoc(path, true);
    if (!doc)
        return false;
    ActivateDoc(*doc);
    return true;
}

std::u16string TDocDispatcher::CaptionOf(const TDoc& doc)
{
    std::u16string caption = doc.FileName.filename().u16string();
    const int index = IndexOf(doc);
    const TOpenDocInfo info = index >= 0 ? info_[size_t(index)] : TOpenDocInfo {};
    const char* decoration = nullptr;
    if (info.copy)
        decoration = "%s (copy)";
    else if (doc.Flag(TModeFlag::ReadOnly))
        decoration = "%s (read-only)";
    else if (info.restored)
        decoration = "%s (restored)";
    if (decoration)
        caption = Utf8ToUtf16(FormatText(decoration, Utf16ToUtf8(caption)));
    return caption;
}

void TDocDispatcher::UpdateDocCaptions(TDoc* doc)
{
    for (const auto& open : docs_)
        if ((!doc || open.get() == doc) && open->Form)
            open->Form->SetCaption(CaptionOf(*open));
    host_.RequestUpdateBars();
}

void TDocDispatcher::RequestUpdateBars()
{
    host_.RequestUpdateBars();
}

void TDocDispatcher::SetStateMarker(int marker)
{
    (void)marker;
    host_.RequestUpdateBars();
}

bool TDocDispatcher::ProgramEnding() const
{
    return MessageBoxes().QuitFlag();
}

// ---------------------------------------------------------------------------------------------------
// Zip and e-mail

bool TDocDispatcher::WriteDocForSending(TDoc& doc, fs::path& file, std::vector<fs::path>& temporaries)
{
    const TOpenDocInfo* info = InfoOf(doc);
    if (!doc.Flag(TModeFlag::NoFileYet) && !doc.Modified && !(info && info->copy)
        && FileExists(doc.FileName)) {
        file = doc.FileName;
        return true;
    }
    fs::path target = GetTempFolder() / doc.FileName.filename();
    std::error_code ec;
    if (fs::exists(target, ec))
        target = NewTempFileNameExt(doc.FileName.extension().string());
    TDocSavingOptions saving;
    saving.Format = IsFormatInSaveList(doc.FormatCode) ? doc.FormatCode : 0;
    saving.Flags = sfCopy;
    saving.FileName = target;
    saving.Range = MainTextRange(doc);
    if (SaveDocument(doc, saving) != srOk) {
        fs::remove(target, ec);
        return false;
    }
    temporaries.push_back(target);
    file = target;
    return true;
}

bool TDocDispatcher::SaveDocsToZip(const std::vector<TDoc*>& docs, const fs::path& zipPath)
{
    std::vector<fs::path> temporaries;
    TZipFile zip;
    bool ok = zip.CreateArchive(zipPath);
    for (TDoc* doc : docs) {
        if (!ok)
            break;
        fs::path file;
        ok = WriteDocForSending(*doc, file, temporaries)
            && zip.AddFile(file, doc->FileName.filename().string());
    }
    ok = ok && zip.Finish();
    std::error_code ec;
    if (!ok)
        fs::remove(zipPath, ec);
    for (const fs::path& t : temporaries)
        fs::remove(t, ec);
    return ok;
}

void TDocDispatcher::EmailDocs(const std::vector<TDoc*>& docs)
{
    std::vector<fs::path> temporaries;
    std::vector<fs::path> attachments;
    const fs::path folder = NewTempFolder();
    bool ok = !folder.empty();
    std::error_code ec;
    for (TDoc* doc : docs) {
        if (!ok)
            break;
        fs::path file;
        if (!WriteDocForSending(*doc, file, temporaries)) {
            ok = false;
            break;
        }
        const fs::path name = doc->FileName.filename();
        fs::path target = folder / name;
        for (int counter = 1; fs::exists(target, ec); ++counter)
            target = folder / NumberedName(name, counter);
        fs::copy_file(file, target, ec);
        ok = !ec;
        attachments.push_back(target);
    }
    for (const fs::path& t : temporaries)
        fs::remove(t, ec);
    if (!ok || !host_.SendMail(attachments))
        ShowErrorBox(kMailErrorText);
    // The copies stay in the private temp folder while the mail program reads them; the folder goes
    // with the program's temp files at exit.
}

void TDocDispatcher::EmailDocsAsZip(const std::vector<TDoc*>& docs, const fs::path& zipName)
{
    const fs::path folder = NewTempFolder();
    const fs::path zip = folder / zipName.filename();
    if (folder.empty() || !SaveDocsToZip(docs, zip) || !host_.SendMail({ zip }))
        ShowErrorBox(kMailErrorText);
}

// ---------------------------------------------------------------------------------------------------
// Picture memory

bool TDocDispatcher::FreePictureMemory(TShape& shape)
{
    if (!IsPictureMemoryHigh())
        return true;
    // Each document names its least used picture; the least used of those gives its data up.
    TShape* oldest = nullptr;
    for (const auto& doc : docs_) {
        TShape* candidate = OldestPictureShape(*doc, &shape);
        if (candidate && (!oldest || candidate->Graphic->PaintCount < oldest->Graphic->PaintCount))
            oldest = candidate;
    }
    if (!oldest)
        return false;
    const int32_t ownUse = shape.Graphic ? shape.Graphic->PaintCount : 0;
    if (&shape != lastKeptPicture_ && oldest->Graphic->PaintCount >= ownUse)
        return false;
    oldest->Graphic->SetUnloaded(true);
    lastKeptPicture_ = &shape;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Many documents

void TDocDispatcher::RelayoutDocWindows()
{
    for (const auto& doc : docs_)
        if (doc->Form && doc->Form->WindowState() != TDocWindowState::Minimized)
            doc->Form->Relayout();
    host_.UpdateBarsNow();
}

void TDocDispatcher::ReformatAllDocs()
{
    for (const auto& doc : docs_) {
        ReformatDoc(*doc);
        if (doc->Form)
            doc->Form->Relayout();
    }
}

// ---------------------------------------------------------------------------------------------------
// Errors inside document work

bool TDocDispatcher::EmergencySave(TDoc& doc)
{
    const fs::path name = doc.FileName.filename();
    fs::path folder = doc.FileName.parent_path();
    if (folder.empty())
        folder = GetConfigMan().context.userDataFolder;
    int32_t format = IsFormatInSaveList(doc.FormatCode) ? doc.FormatCode : 0;
    fs::path target = folder / FormatText(kEmergencyNameTemplate, name.string());
    if (format != doc.FormatCode || target.extension().empty())
        target.replace_extension(std::string(DocFormatInfo(format).extension));

    std::string reason;
    bool saved = false;
    try {
        TDocSavingOptions saving;
        saving.Format = format;
        saving.Flags = sfCopy;
        saving.FileName = target;
        saving.Range = MainTextRange(doc);
        const int result = SaveDocument(doc, saving);
        saved = result == srOk && FileExists(target);
        if (result == srUnsupported)
            reason = "Velmoria cannot write this document's format";
        else if (!saved)
            reason = ::access(folder.c_str(), W_OK) != 0 ? "the folder cannot be written to"
                                                         : "writing the document stopped with an error";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (saved) {
        ShowInfoBoxFmt("The document was saved as \"%s\".", PathText(target));
        return true;
    }
    ShowErrorBox("The document could not be saved as \"" + PathText(target) + "\": " + reason + ".");
    return false;
}

void TDocDispatcher::HandleException(const std::string& message)
{
    // Only a document whose work has ended (broken off by this error) may be closed here; one whose
    // work is still on the stack would be freed under it.
    TDoc* doc = GuardedWorkDepth() == 0 ? InterruptedWorkDoc() : nullptr;
    if (inExceptionHandler_ || !doc || IndexOf(*doc) < 0) {
        if (!inExceptionHandler_)
            ResetGuardedWork();
        ShowErrorBox(message);
        return;
    }
    inExceptionHandler_ = true;
    try {
        FreeLayout(*doc);
    } catch (const std::exception&) {
        // The layout is being thrown away because it may be broken; a failure changes nothing.
    }
    host_.MinimizeMainWindow();
    const std::string name = doc->FileName.filename().string();
    ShowErrorBox(FormatTwo(kDocWillCloseText, message, name));
    if (doc->Modified
        && ShowMessageBoxFmt(kOfferEmergencySaveText, name, TMessageKind::Confirm, mbYesNo) == mrYes)
        EmergencySave(*doc);
    try {
        CloseDoc(doc, true);
    } catch (const std::exception&) {
        // Closing a document in a broken state may fail again; the list of documents stays sound.
    }
    ResetGuardedWork();
    host_.SetStatusMessage(0, {});
    host_.RestoreMainWindow();
    inExceptionHandler_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Idle work

bool TDocDispatcher::IdleWork()
{
    ReopenClipBank();
    for (const auto& doc : docs_)
        ServeRepaintRequest(*doc);
    if (TDoc* bank = ShownClipBank())
        ServeRepaintRequest(*bank);
    return false;
}

bool TDocDispatcher::BackgroundLayoutStep(TDoc& doc)
{
    if (IsDocFormDragging(doc.Form.get()) || doc.Flag(TModeFlag::Building))
        return false;
    const TCommandManager* commands = GetCommandManager();
    const auto idleFor = [commands](uint64_t ms) { return !commands || commands->IdleFor(uint32_t(ms)); };
    if (doc.Flag(TModeFlag::PaginationComplete)) {
        // Once the pages are all there, the counts that headers and footers show follow the edits
        // (a long document waits until the user has left it alone for a while).
        if (idleFor(kPageNumbersIdleMs) && RefreshPageFields(doc, false, idleFor(kLongDocumentIdleMs))
            && doc.Form)
            doc.Form->Relayout();
        return false;
    }
    // The rest of a very long document is laid out when the user goes there, not in the background.
    if (PageCount(doc) >= kBackgroundLayoutPageLimit || !idleFor(kBackgroundLayoutIdleMs))
        return false;
    const int32_t step
        = doc.ViewMode == TViewMode::PrintLayout && !doc.Shapes.empty() ? 1 : kBackgroundLayoutStep;
    const uint64_t start = Clock().TickMs();
    const int32_t before = PageCount(doc);
    // No text changes within the slice: a paragraph running over the steps is read once.
    const TKeepParTextCache keepText;
    while (!doc.Flag(TModeFlag::PaginationComplete) && Clock().TickMs() - start < kBackgroundLayoutSliceMs
        && PageCount(doc) < kBackgroundLayoutPageLimit) {
        const int32_t count = PageCount(doc);
        // The last page is inclusive: pages count to count + step - 1.
        Paginate(doc, count, std::min(count + step, kBackgroundLayoutPageLimit) - 1);
        if (PageCount(doc) == count && !doc.Flag(TModeFlag::PaginationComplete))
            break;
    }
    const int32_t after = PageCount(doc);
    if (after == before && !doc.Flag(TModeFlag::PaginationComplete))
        return false;
    // The new pages were arranged after the old ones (the scroll bars follow); the view is painted
    // again only when one of them shows in it.
    if (doc.Form && NewPagesVisible(doc, before, after))
        doc.Form->Invalidate();
    host_.RequestUpdateBars();
    return true;
}

bool TDocDispatcher::NewPagesVisible(TDoc& doc, int32_t first, int32_t end) const
{
    const int32_t top = doc.ScrollPos[1];
    const int32_t bottom = top + doc.Form->ClientHeight();
    for (int32_t i = first; i < end; ++i)
        if (const TPage* page = PageAt(doc, i);
            page && page->PixelRect.top < bottom && page->PixelRect.bottom > top)
            return true;
    // A page count that stopped short may leave empty room at the end of the view.
    return doc.Flag(TModeFlag::PaginationComplete);
}

// ---------------------------------------------------------------------------------------------------
// Start-up documents

bool TDocDispatcher::HasDocumentsToReopen()
{
    return (GetConfigMan().LoadSave().flags & kLsfReloadDocs)
        && !GetConfigMan().LoadSave().docsToReload.empty();
}

void TDocDispatcher::OpenStartupDocuments(const TCommandLine& line)
{
    DispatcherState() |= dsOpeningStartupDocs;
    EnsureTemplatesFolder();
    EnsureDefaultTemplates();
    RestoreSafeCopies();
    if (line.mode != TStartMode::PrintAndQuit && HasDocumentsToReopen()) {
        DispatcherState() |= dsReopeningLastRun;
        const std::string entries = Utf16ToUtf8(GetConfigMan().LoadSave().docsToReload);
        size_t start = 0;
        while (start <= entries.size()) {
            size_t end = entries.find(';', start);
            if (end == std::string::npos)
                end = entries.size();
            std::string entry = entries.substr(start, end - start);
            start = end + 1;
            if (entry.empty())
                continue;
            const bool readOnly = entry.size() > 2 && entry.compare(entry.size() - 2, 2, "!r") == 0;
            if (readOnly) {
                entry.resize(entry.size() - 2);
                DispatcherState() |= dsOpenReadOnly;
            }
            OpenFile(NormalisedPath(DecodeStoredPath(entry)));
            DispatcherState() &= uint16_t(~dsOpenReadOnly);
        }
        for (const auto& doc : docs_)
            RestorePlacement(*doc);
        const fs::path toActivate = NormalisedPath(GetConfigMan().LoadSave().reloadDocToActivate);
        if (TDoc* doc = FindOpenDoc(toActivate, false))
            ActivateDoc(*doc);
        else
            GetConfigMan().LoadSave().reloadDocToActivate.clear();
        host_.SetStatusMessage(0, {});
        DispatcherState() &= uint16_t(~dsReopeningLastRun);
    }
    std::vector<fs::path> opened;
    if (line.mode == TStartMode::Open || line.mode == TStartMode::PrintAndQuit) {
        readAhead_ = line.mode == TStartMode::Open;
        // A start that only prints reads its files without holding them for writing, so that
        // another start printing the same file at the same time reads it too; a file that a
        // program holds for writing is printed from a copy, without the question on the copy
        // (nobody sees the minimised window that would wait for the answer).
        const uint16_t openFlagsBefore = LoadEnvironment().OpenFlags;
        if (line.mode == TStartMode::PrintAndQuit)
            LoadEnvironment().OpenFlags |= ofReadOnly | ofNoCopyOffer;
        for (const fs::path& file : line.files) {
            const fs::path path = NormalisedPath(file);
            if (!OpenFile(path))
                break;
            docToActivate_ = path;
            opened.push_back(path);
        }
        LoadEnvironment().OpenFlags = openFlagsBefore;
        readAhead_ = false;
        // What the start read ahead and no opening took is not needed any more.
        DropEntryEnds();
        if (TDoc* doc = FindOpenDoc(docToActivate_, false))
            ActivateDoc(*doc);
    }
    // Each listed document is printed in turn (the print command reads the printer named on the
    // command line and whether its dialog confirms itself); the program then quits.
    if (line.mode == TStartMode::PrintAndQuit)
        for (const fs::path& path : opened)
            if (TDoc* doc = FindOpenDoc(path, false)) {
                ActivateDoc(*doc);
                Trace("print " + PathText(path));
                RunCommand(cmPrintDocument);
            }
    if (docs_.empty() && line.mode != TStartMode::PrintAndQuit
        && (GetConfigMan().General().flags & kGfNewDocAtStartup) && !line.Has(csNoNewDoc))
        NewDefaultDoc();
    if (docs_.empty())
        UpdateDocCaptions(nullptr);
    // The clip bank's window, shown at the last exit, opens once the program is idle.
    if (line.mode != TStartMode::PrintAndQuit && (GetConfigMan().View().flags & kViewClipBankShown))
        ShellRequests().openClipBankPending = true;
    DispatcherState() &= uint16_t(~dsOpeningStartupDocs);
}

void TDocDispatcher::OpenHandedOverFile(const fs::path& path, bool print)
{
    if (OpenFile(NormalisedPath(path)) && print) {
        Trace("print handed-over " + PathText(path));
        RunCommand(cmPrintDocument);
    }
}

} // namespace vel
