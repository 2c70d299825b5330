/*
 * Saves the selected part of a document as a file of its own and derives a name and title from the
 * selected text. SaveSelectionAs repeats the dialog until name and format pass the checks, sets
 * password and title on the document for the time of the save, and calls SaveSelectionToFile. That
 * method settles the encoding, builds a working copy when the selection is not one plain range,
 * and hands the result to SaveDocument. The preferred format is kept in a variable shared by all
 * documents.
 */
#include "formats/export/selection/SaveSelection.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/CharClasses.h"
#include "document/text/TextExtraction.h"
#include "formats/clips/SelectionCopy.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoadInfo.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSaveSelectionTitle = "Save Selection As";
constexpr int kSavedEvent = 2060;
constexpr size_t kClipNameLength = 50;

// The format the last selection was saved in (the program's run); -1 until then.
int32_t gLastSelectionFormat = -1;

// A remembered format counts only while it can still be written; otherwise, as with the initial
// -1, the default format is used.
int32_t LastSelectionFormat()
{
    return gLastSelectionFormat >= 0 && IsSaveableFormat(gLastSelectionFormat) ? gLastSelectionFormat
                                                                               : DefaultSaveFormat();
}

// Empty ranges are dropped and a missing selection gives an empty list, so callers need only test
// the result for empty.
std::vector<TTextRange> Ranges(const TDoc& doc)
{
    std::vector<TTextRange> ranges;
    const TCompoundFragment* selection = doc.Selection.get();
    for (int32_t i = 0; selection && i < selection->Count(); ++i)
        if (!IsRangeEmpty((*selection)[i]))
            ranges.push_back((*selection)[i]);
    return ranges;
}

// Also true for the document's own file name, so the selection cannot replace the file it comes
// from. Without a shell only that own name is compared.
bool IsOtherOpenDocument(const TDoc& doc, const fs::path& name)
{
    const IDocShell* shell = InstalledEngineServices().Shell;
    const TDoc* open = shell ? shell->FindOpenDoc(name) : nullptr;
    return (open && open != &doc) || SameFileName(name, doc.FileName);
}

// The first sentence of the selection without its closing punctuation, for the title property.
std::u16string FirstSentenceTitle(const TDoc& doc)
{
    std::u16string title = ClipNameFromSelection(doc);
    while (!title.empty() && (title.back() == u'!' || title.back() == u'.' || title.back() == u'?'))
        title.pop_back();
    return title;
}

} // namespace

std::u16string ClipNameFromSelection(const TDoc& doc)
{
    const std::vector<TTextRange> ranges = Ranges(doc);
    if (ranges.empty())
        return {};
    const TTextRange& first = ranges.front();
    const TPar* par = doc.ParAt(first.Start.Par);
    if (!par)
        return {};
    TTextRange span = first;
    // A range over several paragraphs is cut to the first one and stops before its last character:
    // with 12 characters and a start at 3, the span is 3 to 11.
    if (span.End.Par != span.Start.Par)
        MakeRange(first.Start.Par, first.Start.Offset, first.Start.Par, par->CharCount - 1, span);
    TTextRange sentence;
    GetSentenceAt(doc, span.Start, sentence);
    // The sentence is clipped to the span, because the selection may begin or end inside it:
    // sentence 0 to 20 and span 5 to 12 give 5 to 12.
    if (sentence.Start.Par != span.Start.Par || ComparePositions(sentence.Start, span.Start) < 0)
        sentence.Start = span.Start;
    if (sentence.End.Par != span.Start.Par || ComparePositions(sentence.End, span.End) > 0)
        sentence.End = span.End;
    std::u16string text = GetRangeTextInPar(doc, sentence, 0);
    while (!text.empty() && (text.back() <= 32 || IsDelimiterChar(text.back())))
        text.pop_back();
    if (text.size() > kClipNameLength)
        text.resize(kClipNameLength);
    return SanitizeFileName(text, false);
}

bool SaveSelectionToFile(TDoc& doc, const fs::path& file, int32_t format)
{
    const std::vector<TTextRange> ranges = Ranges(doc);
    if (ranges.empty())
        return false;
    const int32_t ownEncoding = doc.TextEncoding;
    TDocLoadInfo& info = DocLoadInfo(doc);
    const int32_t ownLineBreaks = info.LineBreakStyle;
    if (format == dfText && !ChooseTextEncoding(doc, doc.Selection.get()))
        return false;
    // The choice made by ChooseTextEncoding is read from the document here and the document's own
    // values are put back, so it applies to this file only.
    const int32_t encoding = doc.TextEncoding;
    const int32_t lineBreaks = DocLoadInfo(doc).LineBreakStyle;
    doc.TextEncoding = ownEncoding;
    info.LineBreakStyle = ownLineBreaks;

    // Several ranges, selected shapes, or a part of a table in DOCX: the selection is put together
    // in a working copy first.
    const bool viaCopy = ranges.size() > 1 || !doc.SelectedShapes.empty()
        || (format == dfDocx && doc.IsParInTable(ranges.front().Start.Par));
    TScratchCopy copy;
    TDoc* written = &doc;
    TTextRange range = ranges.front();
    if (viaCopy) {
        copy = CopySelectionToScratch(doc);
        if (!copy.doc)
            return false;
        written = copy.doc.get();
        range = MainTextRange(*written);
        // A copy with a single main-text paragraph uses the range reported by the copying instead
        // of the full main-text range.
        if (written->LastParOfStory(stMain) == 0)
            range = copy.range;
        // The working copy is a separate document, so the properties, including a title set by
        // SaveSelectionAs, and the password must be carried over to reach the file.
        written->Properties = doc.Properties;
        DocFileState(*written).Password = DocFileState(doc).Password;
    }

    TDocSavingOptions options;
    options.Destination = 0;
    options.Flags = sfCopy;
    options.Range = range;
    options.Format = format;
    options.TextEncoding = encoding;
    options.FileName = file;
    TSaveSettings settings = UserSaveSettings();
    settings.PartialSave = true;
    settings.LineBreakStyle = lineBreaks;
    return SaveDocument(*written, options, settings) == srOk;
}

bool SaveSelectionAs(TDoc& doc)
{
    IFileCommandUi* ui = UiPresenters().FileUi;
    if (!ui || Ranges(doc).empty())
        return false;
    // Taken before anything is changed; both are put back after the save step, whether it
    // succeeded, failed or was cancelled at the properties.
    const TDocProperties ownProperties = doc.Properties;
    TDocFileState& state = DocFileState(doc);
    const TScrambledPassword ownPassword = state.Password;

    TSaveDialogRequest request;
    request.Title = std::string(kSaveSelectionTitle);
    request.Mode = sdmCopy;
    request.Format = LastSelectionFormat();
    fs::path proposed = doc.DefaultDocName();
    proposed.replace_extension(DefaultExtensionOfFormat(request.Format));
    request.FileName = proposed;
    const TCompoundFragment* selection = doc.Selection.get();
    for (;;) {
        if (!ui->RunSaveDialog(request))
            return false;
        if (IsOtherOpenDocument(doc, request.FileName)) {
            ShowFileMessage(
                ftCannotOverwriteOpenDocument, request.FileName.filename(), TMessageKind::Warning);
            continue;
        }
        const TTextRange* first = selection && selection->Count() > 0 ? &(*selection)[0] : nullptr;
        // When this returns true, the default format replaces the chosen one, the extension
        // follows and the dialog opens again. The default is also remembered for later selections,
        // even if this save is then cancelled.
        if (FormatLossWarning(doc, first, request.Format)) {
            gLastSelectionFormat = DefaultSaveFormat();
            request.Format = gLastSelectionFormat;
            request.FileName.replace_extension(DefaultExtensionOfFormat(request.Format));
            continue;
        }
        break;
    }
    // Asked only after the loop has settled the format; cancelling returns before the password or
    // title is changed.
    if (request.Format == dfProtected) {
        TSecret password;
        if (!AskSavePassword(password))
            return false;
        state.Password = EncryptionManager().ScramblePassword(password);
    }
    if (const std::u16string title = FirstSentenceTitle(doc); !title.empty())
        doc.Properties.Title = title;
    bool saved = false;
    if (EditPropertiesOnSave(doc, true))
        saved = SaveSelectionToFile(doc, request.FileName, request.Format);
    doc.Properties = ownProperties;
    state.Password = ownPassword;
    if (saved) {
        gLastSelectionFormat = request.Format;
        ui->PlayEventSound(kSavedEvent);
    }
    return saved;
}

} // namespace vel
