/*
 * Carries a save from the options to the finished output. SaveDocument prepares the document and a
 * TDocSaveState, then calls SaveOnce until an attempt ends without a retry; RunWriter picks the
 * writer by format and flags. Writers put bytes in the state's buffer, and FlushOutput enciphers
 * them when asked and passes them to the temporary file or the memory stream. The tables of
 * colours, fonts and lists must be complete before a writer looks up an index in them. A retry
 * travels as the exception ESaveRetry, so an attempt can be dropped from any depth and begun
 * again.
 */
#include "formats/export/save/DocSave.h"

#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "editing/EditState.h"
#include "editing/undo/UndoStack.h"
#include "formats/cod/CodCipher.h"
#include "formats/cod/CodWriter.h"
#include "formats/export/doc/DocWriter.h"
#include "formats/export/docx/DocxWriter.h"
#include "formats/export/html/HtmlWriter.h"
#include "formats/export/rtf/RtfWriter.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/export/save/SaveAllLists.h"
#include "formats/export/save/SavedWritingTarget.h"
#include "formats/export/text/PlainTextWriter.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/Files.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/files/FileRoutines.h"
#include "services/languages/CodePageClass.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace vel {

namespace {

// This is the starting size; a single request larger than the buffer makes it grow, and it stays
// grown for the rest of the save.
constexpr size_t kOutputBufferSize = 64 * 1024;

constexpr const char* kWriteErrorText = "Error writing file \"%s\".";
constexpr const char* kCreateErrorText = "Cannot create file \"%s\".";

// A failed file operation, asked as Retry or Cancel: the text with the file's name, then the reason
// (a full disk, a missing permission) when the system gave one.
int AskAfterFileFailure(const char* templ, const std::filesystem::path& file, const std::error_code& error)
{
    std::string text = FormatText(templ, file.string());
    if (error)
        text += "\r\r" + FileErrorReason(error);
    return ShowMessageBox(text, TMessageKind::Error, mbCancelRetry);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Output

TDocSaveState::TDocSaveState(TDoc& doc, const TDocSavingOptions& options, const TSaveSettings& settings)
    : Doc(doc)
    , Options(options)
    , Settings(settings)
    , buffer_(kOutputBufferSize)
{
}

TDocSaveState::~TDocSaveState() = default;

uint8_t* TDocSaveState::Reserve(size_t count)
{
    // Comparing with the room left, not adding count to size_, keeps a huge count from wrapping
    // round. After the flush size_ is 0, so the buffer grows only when count exceeds its whole
    // size. The returned pointer holds only until the next flush or growth.
    if (count > buffer_.size() - size_) {
        FlushOutput();
        if (count > buffer_.size())
            buffer_.resize(count);
    }
    return buffer_.data() + size_;
}

void TDocSaveState::FlushOutput()
{
    if (size_ == 0)
        return;
    if (cipher_) {
        // Bytes are enciphered in place, past what is left of the plain prefix. With a prefix of
        // 100 and 300 bytes in the first flush, 100 stay plain and 200 are enciphered; at the next
        // flush written_ is 300, so nothing is left plain.
        const size_t plain
            = written_ < plainPrefix_ ? size_t(std::min<uint64_t>(plainPrefix_ - written_, size_)) : 0;
        cipher_->Encipher({ buffer_.data() + plain, size_ - plain });
    }
    if (!ToFile()) {
        if (Options.Output)
            Options.Output->Append(buffer_.data(), size_);
    } else if (!file_ || !file_->Write(buffer_.data(), size_)) {
        // The temporary file cannot take the bytes (disk full, quota, I/O error). The old file is
        // untouched; Retry starts the save over in a fresh temporary file.
        const int answer = AskAfterFileFailure(
            kWriteErrorText, Options.FileName, file_ ? file_->Error() : std::error_code());
        if (answer == mrRetry)
            throw ESaveRetry();
        throw ESaveAbort();
    }
    // Advanced only after the bytes were handed on, because the prefix calculation above needs the
    // position at which the buffer starts in the whole output.
    written_ += size_;
    size_ = 0;
}

void TDocSaveState::FailWrite(const std::filesystem::path& file, const std::error_code& error)
{
    if (AskAfterFileFailure(kWriteErrorText, file, error) == mrRetry)
        throw ESaveRetry();
    throw ESaveAbort();
}

void TDocSaveState::ResetOutput()
{
    // Bytes of a failed flush are still in the buffer at this point, as the exception leaves
    // before size_ is cleared; they must not reach the new file. The cipher is a borrowed pointer
    // set for one attempt, so it goes too.
    size_ = 0;
    written_ = 0;
    cipher_ = nullptr;
    plainPrefix_ = 0;
    ParCounter = 0;
}

void TDocSaveState::EmitProgressStep()
{
    ++ParCounter;
    // A save to memory still counts its paragraphs but shows no progress and cannot be cancelled
    // here.
    if (ToFile()) {
        Progress().Step(ParCounter);
        if (Progress().Cancelled())
            throw ESaveAbort();
    }
}

// ---------------------------------------------------------------------------------------------------
// Tables

int32_t TDocSaveState::ColorIndex(int32_t colour) const
{
    // The binary search relies on the order AddColor keeps. With the table {automatic, 0, 255},
    // colour 255 gives 2, and 128, which is absent, gives 0. An index is final only once
    // collecting has ended, since a later insertion can shift it.
    const auto it = std::lower_bound(Colors.begin(), Colors.end(), colour);
    if (it == Colors.end() || *it != colour)
        return 0;
    return int32_t(it - Colors.begin());
}

void TDocSaveState::AddColor(int32_t colour)
{
    // Inserting at the lower bound keeps the table sorted and free of duplicates. The unset marker
    // may get in this way; CollectSaveTables takes it out at the end.
    const auto it = std::lower_bound(Colors.begin(), Colors.end(), colour);
    if (it == Colors.end() || *it != colour)
        Colors.insert(it, colour);
}

TFontHandle TDocSaveState::ResolveFont(int32_t slot) const
{
    TFontHandle font = TFontHandle(slot);
    // An unset slot, a nil handle and a handle the font manager does not know all end at the
    // default font. With no font manager the handle cannot be checked, so a non-nil one is
    // returned as it is.
    if (slot == kUnset32 || font == kNilHandle || (FontManager() && !FontManager()->Font(font)))
        font = ModelFontServices().DefaultFont();
    return font;
}

TFontUse& TDocSaveState::UseFont(TFontHandle font)
{
    // The name and symbol flag are filled in on first use only. The returned reference stays valid
    // while more fonts are added, because map nodes do not move; ScanParagraph holds on to it for
    // that reason.
    auto [it, added] = Fonts.try_emplace(font);
    if (added) {
        TFontUse& use = it->second;
        const TRegFont* entry = FontManager() ? FontManager()->Font(font) : nullptr;
        use.Name = entry ? entry->Name : u"Times New Roman";
        use.Symbol = entry ? entry->IsSymbol != 0 : false;
    }
    return it->second;
}

void TDocSaveState::MarkListUsed(const TAutoList* list)
{
    // Zero means used but not yet numbered. CollectSaveTables gives the numbers later and drops
    // entries still at zero.
    if (list && !ListNumbers.count(list))
        ListNumbers.emplace(list, 0);
}

namespace {

void AddBorderColors(TDocSaveState& state, int32_t borderIndex)
{
    if (borderIndex <= 0)
        return;
    const TBorderSet& set = GetBorderSet(borderIndex);
    for (const TBorderSide& side : set.Sides)
        if (side.Style != kNoBorderStyle)
            state.AddColor(side.Colour);
}

void AddParFormatColors(TDocSaveState& state, const TParFormat& format)
{
    AddBorderColors(state, format.Get(ppBorders));
    const int32_t shading = format.Get(ppShading);
    // The automatic colour is negative as a signed value, so it has to be let through by name;
    // other negative values, the unset marker among them, are no colours.
    if (shading >= 0 || shading == kAutoColor)
        state.AddColor(shading);
}

void AddCharFormat(TDocSaveState& state, const TCharFormat& format)
{
    // Unset slots are skipped here, and so is a font slot of 0 below, so a format that leaves the
    // font open adds no entry of its own.
    for (int slot : { csUnderlineColor, csColor, csHighlight })
        if (format[slot] != kUnset32)
            state.AddColor(format[slot]);
    if (format[csFont] != kUnset32 && format[csFont] != 0)
        state.UseFont(state.ResolveFont(format[csFont]));
}

void ScanParagraph(TDocSaveState& state, const TPar& par, bool scanCharsets)
{
    state.MarkListUsed(ListOfHandle(par.Format.List()));
    AddParFormatColors(state, par.Format);
    // Each paragraph starts again from the default font; a font code in the content changes it for
    // the characters that follow.
    TFontHandle font = state.ResolveFont(DefaultCharFormat()[csFont]);
    TFontUse* use = &state.UseFont(font);
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode) {
            const uint8_t code = item.Entry.Code;
            const int32_t value = int32_t(item.Entry.Value);
            if (code == csFont) {
                font = state.ResolveFont(value);
                // The pointer must follow the font, since the character sets found below are
                // charged to the entry it names.
                use = &state.UseFont(font);
            } else if ((code == csUnderlineColor || code == csColor || code == csHighlight)
                && value != kUnset32) {
                state.AddColor(value);
            }
            continue;
        }
        // Units below 128 set no bit, and symbol fonts are left out altogether. A Cyrillic letter
        // of class 2 turns on bit 2, so an empty mask becomes 4.
        if (scanCharsets && item.Unit >= 128 && !use->Symbol) {
            const int bit = CodePageClassOfChar(item.Unit);
            if (bit <= 15)
                use->CharsetMask |= 1u << bit;
        }
    }
}

} // namespace

bool IsWholeEmptyPar(TDoc& doc, const TField& mark)
{
    const int32_t index = mark.Range.Start.Par;
    TPar* par = doc.ParAt(index);
    // The paragraph end counts as one character, so a count of 1 is still an empty paragraph. A
    // mark that reaches into another paragraph does not qualify.
    if (!par || mark.Range.End.Par != index || par->CharCount > 1)
        return false;
    // Analyze has to come before Flags is read: one character may still come with an anchored
    // shape or a rule, which the flags tell.
    par->Analyze();
    return !(par->Flags & (pfHasShapeAnchors | pfHasInlineShapes | pfHasHorizontalRule));
}

void CollectSaveTables(TDocSaveState& state)
{
    TDoc& doc = state.Doc;
    // Each attempt runs this pass anew, so the tables are emptied first; otherwise a retry would
    // build on the list numbers and fonts of the stopped attempt.
    state.Colors.assign(1, kAutoColor);
    state.Fonts.clear();
    state.ListNumbers.clear();
    state.UsedLists.clear();
    state.UseFont(state.ResolveFont(DefaultCharFormat()[csFont]));

    for (int32_t i = 0; i < doc.Styles->Count(); ++i) {
        const TStyle& style = (*doc.Styles)[i];
        TCharFormat effectiveChar;
        TParFormat effectivePar;
        style.GetEffectiveFormat(&effectiveChar, &effectivePar);
        // Both the style's own format and the one with inherited values are scanned, so a colour
        // is in the table whichever of the two a writer puts out.
        for (const TParFormat* format : std::array<const TParFormat*, 2> { &style.ParFormat, &effectivePar })
            AddParFormatColors(state, *format);
        for (const TCharFormat* format :
            std::array<const TCharFormat*, 2> { &style.CharFormat, &effectiveChar })
            AddCharFormat(state, *format);
        if (style.HasList())
            state.MarkListUsed(ListOfHandle(effectivePar.List()));
    }
    for (const auto& row : doc.Rows) {
        const int32_t cells = UsableCellCount(row->Format);
        for (int32_t c = 0; c < cells; ++c) {
            const TCellFormat& cell = row->Format.Cells[c];
            for (const TBorderSide& side : cell.Borders)
                if (side.Style != kNoBorderStyle)
                    state.AddColor(side.Colour);
            // No test is needed here: duplicates are ignored by AddColor and an unset colour is
            // removed at the end.
            state.AddColor(cell.BackColor);
        }
    }
    // Looking up the class of each character is the costly part of the scan, so it is done for
    // these two formats alone.
    const bool scanCharsets = state.Options.Format == dfRtf || state.Options.Format == dfProtected;
    // The scan covers the whole document and not just Options.Range, so a saved selection may
    // declare fonts and colours its text does not use.
    for (const auto& par : doc.Pars)
        ScanParagraph(state, *par, scanCharsets);

    if (state.Options.Flags & sfAllLists)
        for (const auto& list : doc.Lists)
            state.MarkListUsed(list.get());
    // Numbers follow the order of the document's list table, not the order of use. If the first
    // and third of three lists are used, they get 1 and 2, and list n stands at UsedLists[n - 1].
    int32_t number = 0;
    for (const auto& list : doc.Lists) {
        if (!state.ListNumbers.count(list.get()))
            continue;
        state.ListNumbers[list.get()] = ++number;
        state.UsedLists.push_back(list.get());
        // Level formats are read only for lists that will be written, and their fonts and colours
        // must be in the tables before the writer starts.
        for (const TListLevel& level : list->Levels) {
            if (level.CharFormat[csFont] != kUnset32 && level.CharFormat[csFont] != 0)
                state.UseFont(state.ResolveFont(level.CharFormat[csFont]));
            for (int slot : { csUnderlineColor, csColor })
                if (level.CharFormat[slot] != kUnset32)
                    state.AddColor(level.CharFormat[slot]);
        }
    }
    // Lists a paragraph names that the document does not own are not written.
    for (auto it = state.ListNumbers.begin(); it != state.ListNumbers.end();)
        it = it->second == 0 ? state.ListNumbers.erase(it) : std::next(it);

    // Colours sort as signed values, so the automatic colour (0xFF000000) stays entry 0; the unset
    // marker, the only value below it, goes.
    const auto unset = std::lower_bound(state.Colors.begin(), state.Colors.end(), kUnset32);
    // While the marker is present the automatic colour sits at index 1; the erase moves it to 0
    // and shifts the others down with it.
    if (unset != state.Colors.end() && *unset == kUnset32)
        state.Colors.erase(unset);
}

// ---------------------------------------------------------------------------------------------------
// The save method

std::optional<TSavedWritingTarget> WritingTargetToSave(const TDoc& doc, bool copy, bool keepingCopy)
{
    const TEditState* edit = FindEditState(doc);
    // A target is kept only while it is set and not yet reached. A copy goes without it unless the
    // caller says that the copy keeps it.
    if (!edit || edit->WritingTarget.Amount <= 0 || edit->WritingTarget.Reached || (copy && !keepingCopy))
        return std::nullopt;
    return TSavedWritingTarget { edit->WritingTarget.Amount, edit->WritingTarget.Unit,
        edit->WritingTarget.Base };
}

TTextRange MainTextRange(const TDoc& doc)
{
    TTextRange range;
    // The index is negative when the story has no paragraph; ParAt is then not called and the end
    // offset is 0.
    const int32_t last = doc.LastParOfStory(stMain);
    MakeRange(0, 0, last, last >= 0 ? doc.ParAt(last)->CharCount : 0, range);
    return range;
}

namespace {

// Now as a date value: days since 1899-12-30 with the time of day as the fraction.
double NowAsDateTime()
{
    using namespace std::chrono;
    // The clock counts from the start of 1970 in UTC. For example, 43200 seconds give 25569.5,
    // noon on that first day.
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    constexpr double kUnixEpochAsDate = 25569.0; // 1970-01-01
    return kUnixEpochAsDate + seconds / 86400.0;
}

void FindNotes(TDocSaveState& state)
{
    TDoc& doc = state.Doc;
    // The flags keep their initial false when only selected shapes are saved.
    if (state.HasFlag(sfSelectedShapes))
        return;
    state.HasFootnotes = doc.StoryCounts[stFootnotes] > 0;
    state.HasEndnotes = doc.StoryCounts[stEndnotes] > 0;
    // For the whole main text the story counts already give the answer; the walk over the marks is
    // needed only for a part of it.
    if (!(state.HasFootnotes || state.HasEndnotes) || RangesEqual(state.Options.Range, MainTextRange(doc)))
        return;
    state.HasFootnotes = state.HasEndnotes = false;
    for (const auto& mark : doc.Marks) {
        if (mark->Kind != mkNoteReference || !RangeContainsPos(mark->Range.Start, state.Options.Range))
            continue;
        // Bit 0 of the partner's NoteFlags marks an endnote. A reference without a partner counts
        // as a footnote.
        const bool endnote = mark->Partner && (mark->Partner->NoteFlags & 1);
        (endnote ? state.HasEndnotes : state.HasFootnotes) = true;
    }
}

void SpreadUnsetCellWidths(TDocSaveState& state)
{
    TDoc& doc = state.Doc;
    // The width to fill comes from the first section, so without one there is nothing to measure
    // against.
    if (state.HasFlag(sfSelectedShapes) || doc.Rows.empty() || doc.Sections.empty())
        return;
    std::vector<TTableRow*> rows;
    for (const auto& row : doc.Rows) {
        const int32_t cells = UsableCellCount(row->Format);
        for (int32_t c = 0; c < cells; ++c)
            if (row->Format.Cells[c].Right == kUnset32) {
                rows.push_back(row.get());
                // One unset cell is enough, and leaving the loop keeps the row from being listed
                // twice.
                break;
            }
    }
    if (rows.empty())
        return;
    // The text width is the page less both margins: 12000 with margins of 1000 gives 10000. These
    // are pointers to the document's own rows, so the fitting works on the document and not on a
    // copy.
    const TPageParams& page = doc.Sections.front()->PageSetup;
    FitTableRowsToWidth(rows, page.PageWidth - page.LeftMargin - page.RightMargin, true);
}

bool CanSaveFormatCode(int32_t format)
{
    // This list is narrower than what RunWriter takes: dfClipboardHtml is written there but is not
    // reported as a format to save in.
    return format == dfRtf || format == dfDoc || format == dfDocx || format == dfProtected
        || format == dfText;
}

int RunWriter(TDocSaveState& state)
{
    const int32_t format = state.Options.Format;
    // This test comes first because the web page flag overrides the format, whatever it is.
    if (state.HasFlag(sfWebPage) || format == dfClipboardHtml) {
        // A page saved without Save As Web Page names its pictures as it meets them, beside it.
        if (HtmlWebPage().Prepared)
            return WriteHtmlDocument(state);
        // The reset after the writer is skipped when it throws, so this one also clears what a
        // stopped attempt left behind. A prepared page, handled above, must not be reset, or its
        // preparation would be lost.
        ResetHtmlWebPage();
        const int result = WriteHtmlDocument(state);
        ResetHtmlWebPage();
        return result;
    }
    // The tables are not collected on this path before WriteCod is called, unlike for the formats
    // below.
    if (format == dfProtected)
        return WriteCod(state);
    if (format < dfText) {
        CollectSaveTables(state);
        if (format == dfDoc)
            return WriteDocFile(state);
        return format == dfDocx ? WriteDocx(state) : WriteRtf(state);
    }
    return WritePlainText(state);
}

// One attempt: creates the temporary file (asking Retry or Cancel when that fails), runs the writer
// and commits. Returns the result, or throws ESaveRetry.
int SaveOnce(TDocSaveState& state, const std::filesystem::path& target)
{
    std::unique_ptr<TAtomicFileWriter> file;
    if (state.ToFile()) {
        file = std::make_unique<TAtomicFileWriter>(target);
        if (file->Error()) {
            const int answer = AskAfterFileFailure(kCreateErrorText, target, file->Error());
            if (answer == mrRetry)
                throw ESaveRetry();
            return srCannotCreate;
        }
    }
    // This has to precede the writer, as the state is shared by all attempts and may still hold
    // bytes and counts of the last one.
    state.ResetOutput();
    state.AttachFile(file.get());
    int result;
    try {
        result = RunWriter(state);
        // The last partial buffer is written inside the try block, because this flush can fail and
        // ask for a retry like any other.
        if (result == srOk)
            state.FlushOutput();
    } catch (const ESaveRetry&) {
        // The state outlives this attempt's file, so its pointer is cleared before the file object
        // is destroyed. ESaveRetry is itself a std::exception and must be caught ahead of the
        // general handler, which would turn the retry into srFailed. A cancel, thrown as
        // ESaveAbort, does end there.
        state.AttachFile(nullptr);
        throw;
    } catch (const std::exception&) {
        result = srFailed;
    }
    state.AttachFile(nullptr);
    if (result != srOk || !file)
        return result;
    // Until this call succeeds the target has not been replaced. A retry here repeats the whole
    // save, not just the commit.
    if (!file->Commit()) {
        const int answer = AskAfterFileFailure(kWriteErrorText, target, file->Error());
        if (answer == mrRetry)
            throw ESaveRetry();
        return srFailed;
    }
    return srOk;
}

} // namespace

int SaveDocument(TDoc& doc, TDocSavingOptions& options, const TSaveSettings& settings)
{
    // The state holds its own copies of the options and settings, so the defaults filled in below
    // do not reach the caller's records.
    TDocSaveState state(doc, options, settings);
    // A style outside 0 to 3, such as the default -1, is taken from the load record for a text
    // document and becomes 0, CR LF, for others.
    if (state.Settings.LineBreakStyle < 0 || state.Settings.LineBreakStyle > 3)
        state.Settings.LineBreakStyle = doc.FormatCode == dfText ? DocLoadInfo(doc).LineBreakStyle : 0;
    if (state.ToFile() && state.Options.FileName.empty())
        state.Options.FileName = doc.FileName;
    const std::filesystem::path target = state.Options.FileName;
    // Both destination checks come before the document is touched, so these early returns have
    // nothing to undo.
    if (state.ToFile() && target.empty())
        return srFailed;
    if (!state.ToFile() && !options.Output)
        return srFailed;

    FindNotes(state);
    doc.PushFlagSet(TModeFlag::Saving);
    doc.Properties.LastSavedBy = EngineService<IDocSettings>().UserName();
    const bool copy = state.HasFlag(sfCopy);
    // Kept so that a failed save can put the old time back. The new time is set before writing
    // because the writer reads the document's properties; copies, safeguard copies and memory
    // output leave it alone.
    const double savedRevision = doc.Properties.RevisionTime;
    if (state.ToFile() && !settings.SafeguardCopy && !copy)
        doc.Properties.RevisionTime = NowAsDateTime();
    if (state.Options.Format < dfText || state.HasFlag(sfWebPage) || state.Options.Format == dfClipboardHtml)
        SpreadUnsetCellWidths(state);

    const bool showProgress = state.ToFile();
    if (showProgress) {
        const TTextRange& range = state.Options.Range;
        const TFileCommandText caption = settings.BackupCopy ? ftCreatingBackup
            : settings.SafeguardCopy                         ? ftCreatingSafeCopy
                                                             : ftSavingDocument;
        // The status bar names the file, not its whole path.
        const std::filesystem::path& shown
            = settings.OriginalFileName.empty() ? target : settings.OriginalFileName;
        // The number of steps is the number of paragraphs in the range: paragraphs 3 to 7 give 5.
        // It is at least 1, even for an empty range.
        Progress().Begin(FormatText(FileCommandText(caption), shown.filename().string()),
            std::max(range.End.Par - range.Start.Par + 1, 1));
    }
    // Memory output is appended, so the stream may already hold data. If it had 200 bytes, a retry
    // cuts it back to 200 and leaves the caller's part intact.
    const size_t outputMark = options.Output ? options.Output->Size() : 0;
    int result = srFailed;
    // Whatever ends the save, the document leaves its saving mode and the progress display ends.
    const auto endSaving = [&] {
        doc.PopFlag();
        if (showProgress)
            Progress().End();
    };
    try {
        // Only ESaveRetry goes round again; any returned result, good or bad, leaves the loop.
        for (;;) {
            try {
                result = SaveOnce(state, target);
                break;
            } catch (const ESaveRetry&) {
                if (options.Output)
                    options.Output->SetSize(outputMark);
            }
        }
    } catch (...) {
        // SaveOnce turns ordinary exceptions of the writer into srFailed, so this branch serves
        // what escapes from elsewhere, such as creating the file object. It undoes the same things
        // as the normal path before passing the exception on.
        endSaving();
        doc.Properties.RevisionTime = savedRevision;
        throw;
    }
    endSaving();

    if (result != srOk) {
        doc.Properties.RevisionTime = savedRevision;
        return result;
    }
    // Only a file save of the document itself gives it the new name and format; web pages, copies
    // and memory output leave both as they were.
    if (state.ToFile() && !state.HasFlag(sfWebPage) && !copy) {
        // The kept handle of the old file names a file that the new one has replaced.
        if (doc.FileName == target)
            CloseDocFileHandle(doc);
        doc.FileName = target;
        const int32_t format = state.Options.Format;
        // Codes from dfText upwards are stored as dfText, with dfClipboardHtml kept as the
        // exception. The next save reads this code when it chooses the line break style.
        doc.FormatCode = format == dfClipboardHtml ? dfClipboardHtml : format >= dfText ? dfText : format;
        doc.SetFlag(TModeFlag::NoFileYet, false);
        // The state just written is the unmodified one: undoing from here modifies the document,
        // and coming back here by undo or redo makes it unmodified again.
        NoteDocumentSaved(doc);
    }
    // This also runs after saving a copy or a web page, though the document's name has not changed
    // then.
    if (state.ToFile())
        EngineService<IDocShell>().RequestUpdateBars();
    return srOk;
}

bool CanSaveFormat(int32_t format)
{
    return CanSaveFormatCode(format);
}

void TDocSaver::CloseFileHandle(TDoc& doc)
{
    // The handle belongs to the load record, so it is released by dropping that record and not by
    // a separate close.
    ForgetDocLoadInfo(doc);
}

} // namespace vel
