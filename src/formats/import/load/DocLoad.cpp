#include "formats/import/load/DocLoad.h"

#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/fields/MarkRanges.h"
#include "document/model/LayoutService.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/lists/ListNumbering.h"
#include "formats/cod/CodReader.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/doc/DocReader.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/html/HtmlReader.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/FormatDetection.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/PictureShapes.h"
#include "formats/import/load/SourceFile.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/rtf/RtfReader.h"
#include "formats/import/text/PlainTextReader.h"
#include "formats/import/wri/WriReader.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/download/Download.h"
#include "services/folders/Mounts.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

TLoadFlags DefaultLoadFlags(const TDoc& doc)
{
    TLoadFlags flags;
    flags.CompleteDocument = doc.Form != nullptr;
    return flags;
}

TDocLoadState::TDocLoadState(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags)
    : Doc(doc)
    , Options(options)
    , Flags(flags)
{
    DefaultChar = DefaultCharFormat();
    DefaultPar = DefaultParFormat();
}

TDocLoadState::~TDocLoadState()
{
    Package.reset();
    if (Fd >= 0)
        ::close(Fd);
    if (DeleteTempCopy && !TempCopy.empty()) {
        std::error_code ec;
        std::filesystem::remove(TempCopy, ec);
    }
}

namespace {

std::u16string WideName(const std::filesystem::path& file)
{
    return file.u16string();
}

// The one message about a damaged document: a line for each kind of damage the readers met.
std::string DamageMessage(uint8_t damage, const std::filesystem::path& name)
{
    static constexpr std::pair<uint8_t, int> kLines[] = { { ldEndsEarly, txt::kDamageEndsEarly },
        { ldPictureCutOff, txt::kDamagePictureCutOff }, { ldBinaryBeyondEnd, txt::kDamageBinaryBeyondEnd },
        { ldNestedTooDeeply, txt::kDamageNestedTooDeeply }, { ldPartsLeftOut, txt::kDamagePartsLeftOut } };
    std::string lines;
    for (const auto& [bit, text] : kLines)
        if (damage & bit)
            lines += "\r\r" + ImportText(text);
    return FormatText2(ImportText(txt::kDocumentDamaged), name.string(), lines);
}

// A reader for a format this build cannot read yet: the user learns the format, not a page of noise.
bool ReportNotSupported(TDocLoadState& state, bool& errorReported)
{
    const std::string name = state.FromFile ? state.Options.FileName.string() : std::string();
    std::string format = FormatDisplayName(state.Doc.FormatCode);
    if (format.empty())
        format = "HTML";
    ShowMessageBox(
        FormatText2(ImportText(txt::kFormatNotSupported), name, format), TMessageKind::Error, mbOK);
    errorReported = true;
    return false;
}

bool RunReader(TDocLoadState& state, bool& errorReported)
{
    try {
        switch (state.Doc.FormatCode) {
        case dfRtf:
            return ReadRtf(state, errorReported);
        case dfProtected:
            // The file's blocks reach the reader deciphered; a memory block has no cipher here.
            if (state.InputFilter)
                return ReadRtf(state, errorReported);
            return ReportNotSupported(state, errorReported);
        case dfDocx:
            return ReadDocx(state, errorReported);
        case dfDoc:
            return ReadWordBinary(state, errorReported);
        case dfOdt:
            return ReadOpenDocument(state, errorReported);
        case dfWri:
            return ReadWindowsWrite(state, errorReported);
        case dfClipboardHtml:
            return ReadClipboardHtml(state, errorReported);
        default:
            return ReadPlainText(state, errorReported);
        }
    } catch (const ELoadAbort&) {
        errorReported = true;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// The code entry of the paragraph's last position, or npos when the last item is no code entry.
size_t LastCodeOffset(const TPar& par)
{
    if (par.CharCount == 0)
        return std::string::npos;
    const size_t offset = par.CharByteOffset(par.CharCount - 1);
    if (!IsCodeEntryAt(par.Content.Data(), par.Content.Size(), offset))
        return std::string::npos;
    return offset;
}

void RemoveLastCharCode(TPar& par)
{
    const size_t offset = LastCodeOffset(par);
    if (offset == std::string::npos)
        return;
    par.Content.Erase(offset, kCodeEntrySize);
    par.RecountChars();
    par.ContentChanged();
}

void RemovePar(TDoc& doc, int32_t index)
{
    doc.Pars.erase(doc.Pars.begin() + index);
    --doc.StoryCounts[stMain];
    for (size_t i = size_t(index); i < doc.Pars.size(); ++i)
        doc.Pars[i]->Index = int32_t(i);
    doc.ResetTableCaches();
}

// Removes a mark's start and end codes and the mark itself; its text stays.
void DeleteMarkKeepingText(TDoc& doc, TField* mark)
{
    if (!mark)
        return;
    const uint32_t handle = uint32_t(mark->Handle());
    for (auto& par : doc.Pars) {
        TMemory& content = par->Content;
        bool changed = false;
        size_t offset = 0;
        while (offset + 2 <= content.Size()) {
            if (IsCodeEntryAt(content.Data(), content.Size(), offset)) {
                const TCodeEntry entry = ReadCodeEntry(content.Data() + offset);
                if (IsMarkerCode(entry.Code) && entry.Value == handle) {
                    content.Erase(offset, kCodeEntrySize);
                    changed = true;
                    continue;
                }
                offset += kCodeEntrySize;
            } else {
                offset += 2;
            }
        }
        if (changed)
            par->ContentChanged();
    }
    doc.DetachMark(mark);
}

// Steps that make every document read alike, whatever the reader: sections, the trailing empty
// paragraph, the closing paragraph mark and the stories.
void CompleteDocument(TDocLoadState& state)
{
    TDoc& doc = state.Doc;
    if (!doc.Sections.empty()) {
        const TPageParams& first = doc.Sections.front()->PageSetup;
        for (auto& section : doc.Sections) {
            TPageParams& page = section->PageSetup;
            page.MirrorMargins = first.MirrorMargins;
            page.FacingPages = first.FacingPages;
            for (int32_t* margin :
                { &page.LeftMargin, &page.RightMargin, &page.TopMargin, &page.BottomMargin })
                *margin = std::max(*margin, 0);
        }
    }

    // A reader leaves an empty paragraph after the last paragraph mark: its codes join the paragraph
    // before it.
    const int32_t cur = state.CurPar->GetIndex();
    if (state.CurPar->CharCount == 0 && doc.StoryCounts[stMain] >= 2 && cur > 0) {
        TPar& previous = *doc.Pars[size_t(cur - 1)];
        if (previous.GetLastChar() != scSectionBreak) {
            previous.Content.Append(state.CurPar->Content.Data(), state.CurPar->Content.Size());
            previous.ContentChanged();
            RemovePar(doc, cur);
            state.CurPar = &previous;
        }
    }

    int32_t parsRead = doc.StoryCounts[stMain];
    const char16_t last = state.CurPar->GetLastChar();
    const bool closed = last == scParEnd || last == scRowEnd || (last == scCellEnd && state.Flags.Fragment);
    if (!closed) {
        if (state.Flags.CompleteDocument) {
            if (last == scSectionBreak)
                RemoveLastCharCode(*state.CurPar);
            state.CurPar->AppendCode(pcSpecialChar, scParEnd);
            state.CurPar->Format.Set(ppInTable, 0);
        } else if (last != scSectionBreak) {
            --parsRead;
        }
    }
    const uint16_t openFlags = LoadEnvironment().OpenFlags;
    if ((openFlags & ofFragment) && !(openFlags & ofTemplate) && doc.FormatCode < dfText
        && state.CurPar->GetLastChar() == scParEnd) {
        RemoveLastCharCode(*state.CurPar);
        --parsRead;
    }
    state.Options.ParCount = std::max(parsRead, 0);

    for (int story = stFootnotes; story <= stHeadersFooters; ++story) {
        for (auto& par : state.StoryPars[size_t(story)])
            doc.AppendPar(story, std::move(par));
        state.StoryPars[size_t(story)].clear();
    }
}

// Linked pictures are downloaded only when the caller allowed it, and only from http and https.
void ConnectLinkedPictures(const TDocLoadState& state, TLinkedPictureOptions& pictures)
{
    // A preview loads nothing from the network, whatever the caller asked.
    pictures.FetchWebPictures = state.Options.FetchWebPictures && !state.Flags.Preview;
    pictures.Download = [](const std::u16string& address, const std::filesystem::path& file) {
        TDownloadLimits limits;
        limits.MaxBytes = kMaxPictureFileBytes;
        return DownloadAddress(Utf16ToUtf8(address), dlSilent, file, limits);
    };
    pictures.LoadPicture = [](TDoc& doc, const std::filesystem::path& file) -> uint32_t {
        std::unique_ptr<TShape> shape = LoadPictureShape(doc, file);
        return shape ? uint32_t(doc.AddShape(std::move(shape))->Handle()) : 0;
    };
}

// The passes that turn what the file formats leave behind into the model's conventions, in their
// fixed order; the marks the reader collected for deletion go between the bookmark passes and the
// style sheet.
void RunAfterLoadPasses(TDocLoadState& state, TAfterLoadContext& ctx)
{
    TDoc& doc = state.Doc;
    ctx.Format = doc.FormatCode;
    ctx.ListsRead = state.ListsRead;
    ctx.ParListsComplete = state.ParListsComplete;
    ctx.ListAliases = state.ListAliases;
    ctx.ImportedStyles = state.ImportedStyles.get();
    ctx.CompleteDocument = state.Flags.CompleteDocument;
    ctx.CaretPar = state.CaretPar;
    ctx.CaretOffset = state.CaretOffset;
    if (state.TargetAmount > 0) {
        ctx.WritingTarget.Present = true;
        ctx.WritingTarget.Amount = state.TargetAmount;
        ctx.WritingTarget.Unit = state.TargetUnit;
        ctx.WritingTarget.Baseline = state.TargetBase;
    }
    ctx.PasteSourceAddress = state.PasteSourceAddress;
    ConnectLinkedPictures(state, ctx.Pictures);
    ApplyPictureBullets(ctx);
    if (doc.FormatCode == dfDoc)
        RestoreReservedBookmarks(ctx);
    RenameImportedBookmarks(ctx);
    for (auto it = state.MarksToDelete.rbegin(); it != state.MarksToDelete.rend(); ++it)
        DeleteMarkKeepingText(doc, *it);
    state.MarksToDelete.clear();
    CompactStyleList(ctx);
    if (!state.ListsRead
        && (doc.FormatCode == dfRtf || doc.FormatCode == dfDoc || doc.FormatCode == dfProtected)
        && !doc.Lists.empty())
        ConvertLegacyLists(ctx);
    ZeroUnsetListIndents(ctx);
    ResolveLinkedPictures(ctx);
    if (state.Flags.RecoveryCopy && state.RestoreFormat != kUnset32)
        doc.FormatCode = state.RestoreFormat;
    ApplyNoteReferenceStyles(ctx);
    if (ctx.WritingTarget.Present && ctx.WritingTarget.Amount > 0) {
        EditState(doc).WritingTarget.Amount = ctx.WritingTarget.Amount;
        EditState(doc).WritingTarget.Unit = std::clamp(ctx.WritingTarget.Unit, 0, 2);
        EditState(doc).WritingTarget.Base = ctx.WritingTarget.Baseline;
    }
    state.CaretPar = ctx.CaretPar;
    state.CaretOffset = ctx.CaretOffset;
}

void PlaceCaret(TDocLoadState& state, TAfterLoadContext& ctx)
{
    TDoc& doc = state.Doc;
    TTextPos caret {};
    if (LoadEnvironment().Settings.RestoreCaret) {
        const int32_t lastPar = std::max(doc.LastParOfStory(stMain), 0);
        caret.Par = std::clamp(state.CaretPar, 0, lastPar);
        const int32_t length = doc.Pars[size_t(caret.Par)]->CharCount;
        caret.Offset = std::clamp(state.CaretOffset, 0, std::max(length - 1, 0));
    }
    // Documents opened whole get their list labels now (working documents too: a converter or a
    // reader of the text sees the numbers); fragments for pasting are numbered where they land.
    if (doc.Form || state.Flags.CompleteDocument) {
        doc.PushTwoFlagsSet(TModeFlag::HeaderFooterEditLayout, TModeFlag::LayingOutHeadersFooters);
        RenumberLists(doc);
        doc.PopFlags(2);
    }
    ILayoutService& layout = EngineService<ILayoutService>();
    layout.ResetPageLayout(doc);
    layout.SetZoom(doc, doc.Zoom);
    NormalizeShapes(ctx);
    if (!doc.Rows.empty())
        NormalizeTables(ctx);
    doc.Caret = caret;
}

double FileTimeAsDate(const struct stat& st)
{
    constexpr double kUnixEpochAsDate = 25569.0; // 1970-01-01 as days since 1899-12-30
    return kUnixEpochAsDate + double(st.st_mtime) / 86400.0;
}

// A text or Write file is read into the template of its format (a file of the templates folder is read
// as it is): the document takes the template's style sheet, first page setup and zoom, and the text
// reader starts its paragraphs in the template's format. The template is kept until reading ends.
TWorkDoc ApplyTemplate(TDocLoadState& state)
{
    // A template that is itself a text file is read without a template.
    static bool loadingTemplate = false;
    TDoc& doc = state.Doc;
    ITemplateSource* source = LoadEnvironment().Templates;
    if (!source || !state.FromFile || loadingTemplate || (doc.FormatCode != dfWri && doc.FormatCode != dfText)
        || source->IsInTemplatesFolder(state.Options.FileName))
        return {};
    // The template is read quietly: the progress shown is the file's.
    struct TLoadingTemplate {
        TLoadingTemplate()
        {
            loadingTemplate = true;
            ++LoadEnvironment().QuietWorkCounter;
        }
        ~TLoadingTemplate()
        {
            loadingTemplate = false;
            --LoadEnvironment().QuietWorkCounter;
        }
    };
    TWorkDoc templ;
    {
        const TLoadingTemplate loading;
        templ = source->TemplateFor(doc.FormatCode);
    }
    if (!templ || !templ->Styles || !doc.Styles || templ->Sections.empty() || doc.Sections.empty())
        return {};
    doc.Styles->Assign(*templ->Styles);
    doc.Sections.front()->Assign(*templ->Sections.front());
    doc.Zoom = templ->Zoom;
    doc.ZoomMode = templ->ZoomMode;
    state.Template = templ.Get();
    return templ;
}

// Cleanup A: nothing was read; the question or the error box was the message.
bool Abandon(TDocLoadState& state, bool progress)
{
    if (progress)
        Progress().End();
    state.Package.reset();
    return false;
}

} // namespace

bool LoadDocument(TDoc& doc, TDocOpeningOptions& options)
{
    return LoadDocument(doc, options, DefaultLoadFlags(doc));
}

bool LoadDocument(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags)
{
    if (options.Format == -1)
        return false;
    TLoadEnvironment& env = LoadEnvironment();
    TDocLoadState state(doc, options, flags);
    TDocLoadInfo& info = DocLoadInfo(doc);
    bool progress = false;
    int64_t fileSize = 0;
    struct stat st { };

    if (options.Source != 0) {
        const TMemory* block = options.Block;
        state.In.InitMemory(block ? block->Data() : nullptr, block ? block->Size() : 0);
        doc.FormatCode = options.Format;
    } else {
        state.FromFile = true;
        if (!OpenSourceFile(state))
            return false;
        if (::fstat(state.Fd, &st) == 0)
            fileSize = st.st_size;
        state.In.InitFile(state.Fd, fileSize, state.OpenedName);
        if (env.QuietWorkCounter == 0 && !flags.Preview) {
            Progress().Begin(
                FormatText(ImportText(txt::kLoadingDocument), options.FileName.filename().string()),
                fileSize);
            progress = true;
            state.In.SetProgress(true);
        }
        try {
            state.Detecting = true;
            state.In.Refill();
            state.Detecting = false;
        } catch (const ELoadAbort&) {
            return Abandon(state, progress);
        }
        int32_t format = options.Format;
        if (format < 0 || format > dfText) {
            format = DetectFormat(state);
        } else if (!CheckFormat(state, format)) {
            if (flags.Preview) {
                format = -1;
            } else {
                const std::string question = FormatText2(
                    ImportText(txt::kNotValidFormat), options.FileName.string(), FormatDisplayName(format));
                format = ShowMessageBox(question, TMessageKind::Confirm, mbYesNo) == mrYes
                    ? DetectFormat(state)
                    : -1;
            }
        }
        if (format == kForeignWordProcessor) {
            if (!flags.Preview)
                ShowMessageBox(FormatText2(ImportText(txt::kOtherWordProcessor), options.FileName.string(),
                                   ForeignFormatName(state)),
                    TMessageKind::Error, mbOK);
            format = -1;
        }
        if (format == kUnreadableContainer || format == kEncryptedPackage || format == kOldWordFormat
            || format == kDamagedCompoundFile) {
            const int text = format == kEncryptedPackage ? txt::kEncryptedByOtherProgram
                : format == kOldWordFormat               ? txt::kOldWordFormat
                : format == kDamagedCompoundFile         ? txt::kDocumentTooLarge
                                                         : txt::kUnknownContainer;
            if (!flags.Preview)
                ShowMessageBoxFmtW(ImportText(text), WideName(options.FileName), TMessageKind::Error, mbOK);
            format = -1;
        }
        // A preview never asks for a password: a protected file shows no preview.
        if (format == dfProtected && flags.Preview)
            format = -1;
        if (format == -1) {
            options.Format = -1;
            return Abandon(state, progress);
        }
        doc.FormatCode = format;
        options.Format = format;
        // A password-protected file is read again from its start, this time deciphered, once its
        // password is known and checked.
        if (format == dfProtected && !BeginCodReading(state, fileSize))
            return Abandon(state, progress);
    }

    // A file's creation date is its own: the date it carries, else the date its file was last
    // written (below), never the moment it was opened.
    if (state.FromFile)
        doc.Properties.CreationTime = 0;

    state.CurPar = doc.Pars.front().get();
    state.CaretPar = 0;
    state.CaretOffset = 0;

    TWorkDoc templ = ApplyTemplate(state);
    bool errorReported = false;
    const bool ok = RunReader(state, errorReported);
    state.Template = nullptr;
    templ = TWorkDoc();
    state.Package.reset();
    if (progress)
        Progress().End();

    if (!ok) {
        if (!errorReported && !flags.Preview) {
            const std::filesystem::path& name = state.FromFile ? options.FileName : std::filesystem::path();
            ShowMessageBoxFmtW(
                ImportText(txt::kErrorOpeningDocument), WideName(name), TMessageKind::Error, mbOK);
        }
        return false;
    }

    options.Format = doc.FormatCode;
    info.LineBreakStyle = state.LineBreakStyle;
    if (state.FromFile) {
        if (!flags.RecoveryCopy)
            doc.FileName = options.FileName;
        info.FileSize = fileSize;
        const bool fromCopy = doc.Flag(TModeFlag::OpenedFromCopy);
        if (info.FileHandle >= 0)
            ::close(info.FileHandle);
        info.FileHandle = -1;
        // A file on a medium that may be pulled out is not kept open.
        if (!doc.Flag(TModeFlag::ReadOnly) && !fromCopy && !flags.RecoveryCopy && !flags.Preview
            && !IsRemovableDrive(state.OpenedName)) {
            info.FileHandle = state.Fd; // keeps the lock while the document is edited
            state.Fd = -1;
        }
        if (fromCopy || flags.RecoveryCopy)
            info.FileSize = 0;
        if (flags.RecoveryCopy) {
            // The safeguard copy becomes the document's own again: it is written over by the next
            // safeguard copy, deleted by the next save, and the document counts as changed.
            TDocFileState& file = DocFileState(doc);
            file.RecoveryName = state.OpenedName;
            file.HasRecoveryCopy = true;
            file.IsRecoveryCopy = true;
            doc.SetModified(true);
        }
        if (doc.Properties.CreationTime == 0)
            doc.Properties.CreationTime = FileTimeAsDate(st);
    }

    CompleteDocument(state);
    info.HasTables = !doc.Rows.empty();
    TAfterLoadContext ctx(doc);
    RunAfterLoadPasses(state, ctx);
    PlaceCaret(state, ctx);
    // Readers and the passes place marks by their codes; the ranges follow from where those stand.
    RefreshMarkRanges(doc);

    if (state.Damage && !flags.Preview) {
        const std::filesystem::path& name = state.FromFile ? options.FileName : std::filesystem::path();
        ShowMessageBox(DamageMessage(state.Damage, name), TMessageKind::Warning, mbOK);
    }
    return true;
}

} // namespace vel
