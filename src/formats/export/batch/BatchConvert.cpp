/*
 * Converts a list of files to one format, one document at a time, and gathers what failed. Each
 * file is loaded, given a path under the target folder, and written as PDF, as an e-book or by the
 * save method. During the run, message boxes go to a collector whose last text explains a failure.
 * File syncing trails behind the conversion, so a success counted in the loop can still be
 * withdrawn at the end.
 */
#include "formats/export/batch/BatchConvert.h"

#include "document/doc/Doc.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/cod/Secret.h"
#include "formats/export/epub/EpubExport.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/text/TextDecoding.h"
#include "platform/Files.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace vel {

namespace fs = std::filesystem;

namespace {

// The lambda takes an unsigned char because std::tolower has undefined behaviour for negative
// values, which bytes above 127 can be in a plain char.
std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Errors are not reported: a folder that cannot be read adds nothing and the walk goes on.
// Subfolders are noted first and entered after the loop, when this folder's iterator is gone, so
// one directory is open at a time however deep the tree is.
void Collect(const fs::path& folder, const std::vector<std::string>& extensions, bool subfolders, int depth,
    std::vector<fs::path>& out)
{
    std::error_code ec;
    std::vector<fs::path> folders;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (IsHidden(path))
            continue;
        // A link is never followed: a link to a folder could lead back into the tree or out of it.
        if (it->is_symlink(ec))
            continue;
        if (it->is_directory(ec)) {
            // The starting folder has depth 0, so folders down to level 64 are read and deeper
            // ones are left out.
            if (subfolders && depth < 64)
                folders.push_back(path);
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        // The path's extension includes its dot and the wanted ones do not, so "RTF" matches
        // "Letter.rtf" as ".rtf" on both sides.
        const std::string extension = Lower(path.extension().string());
        for (const std::string& wanted : extensions)
            if (extension == "." + Lower(wanted))
                out.push_back(path);
    }
    for (const fs::path& sub : folders)
        Collect(sub, extensions, subfolders, depth + 1, out);
}

// Messages of the load and save methods during a run: kept for the list at the end instead of one
// box per file; questions get their safe answer.
class TBatchMessages final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        // Information and questions do not replace the kept text, so a real error is not hidden by
        // a later notice.
        if (request.kind == TMessageKind::Error || request.kind == TMessageKind::Warning)
            last = request.text;
        // Tried in the order Yes, OK, Cancel: a box with Yes, No and Cancel is answered Yes.
        if (request.buttons & mbYes)
            return { mrYes, false };
        if (request.buttons & mbOK)
            return { mrOk, false };
        return { mrCancel, false };
    }
    std::string last;
};

} // namespace

// The result points into the constant table, so it stays valid for the whole program and a request
// may keep it.
const TBatchTarget* FindBatchTarget(std::string_view name)
{
    const std::string wanted = Lower(std::string(name));
    for (const TBatchTarget& target : kBatchTargets)
        if (Lower(std::string(target.Name)) == wanted)
            return &target;
    return nullptr;
}

std::vector<fs::path> CollectBatchFiles(
    const fs::path& folder, const std::vector<std::string>& extensions, bool subfolders)
{
    std::vector<fs::path> files;
    Collect(folder, extensions, subfolders, 0, files);
    // Directory iteration has no defined order; sorting fixes the order in which files are
    // converted and numbered.
    std::sort(files.begin(), files.end(),
        [](const fs::path& a, const fs::path& b) { return Lower(a.string()) < Lower(b.string()); });
    return files;
}

std::optional<std::string> CheckBatchFolders(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return "The specified source folder doesn't exist.";
    if (target.empty())
        return "Please choose a folder to save converted documents to.";
    // Both compared as the system resolves them, links and ".." included.
    const fs::path from = fs::weakly_canonical(source, ec);
    const fs::path to = fs::weakly_canonical(target, ec);
    // Compares whole path components, not characters. For source /docs, the target /docs/out
    // matches until the source runs out and is refused, while /docs2 differs at the second
    // component and is accepted. The empty component left by a trailing slash ends the source
    // early.
    auto fromIt = from.begin();
    auto toIt = to.begin();
    for (; fromIt != from.end() && !fromIt->empty(); ++fromIt, ++toIt)
        if (toIt == to.end() || *fromIt != *toIt)
            return std::nullopt;
    return "The target folder must not be the source folder or a folder inside it.";
}

TBatchResult RunBatchConversion(const TBatchRequest& request)
{
    TBatchResult result;
    if (!request.Format)
        return result;
    const TBatchTarget& format = *request.Format;
    TBatchMessages messages;
    IMessageBoxPresenter* previous = MessageBoxes().Presenter();
    std::optional<TScrambledPassword> password;
    // The question comes before the presenter is replaced and the quiet counter raised, so the
    // user really sees it and Cancel can return with nothing to restore. The plain secret is wiped
    // at the end of this block; the scrambled copy serves the whole run.
    if (format.Code == 4) {
        TSecret secret;
        if (!AskSavePassword(secret)) {
            result.Stopped = true;
            return result;
        }
        password = EncryptionManager().ScramblePassword(secret);
    }
    // The collector is a local object, so the previous presenter must be put back before this
    // method returns. Code added between here and the end must not return early, or the presenter
    // would dangle and the quiet counter stay raised.
    MessageBoxes().SetPresenter(&messages);
    ++LoadEnvironment().QuietWorkCounter;
    // The converted files are synced and put in place by a worker while the next document converts,
    // and each target folder is synced once, after the run has renamed its files into it.
    TSyncBatch syncs(request.Target);
    std::map<fs::path, fs::path> sources; // of each converted file handed over
    const int count = int(request.Files.size());
    for (int i = 0; i < count; ++i) {
        const fs::path& file = request.Files[size_t(i)];
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            continue; // removed since the list was made
        if (request.Progress)
            request.Progress(i + 1, count, file);
        // Without this, a file that fails silently would be listed with the reason of an earlier
        // one.
        messages.last.clear();
        auto doc = format.Code == kBatchPdf ? NewDocWithForm() : NewDocWithoutForm();
        TDocOpeningOptions opening;
        opening.Source = 0;
        opening.Format = dfDetect;
        opening.FileName = file;
        TLoadFlags flags = DefaultLoadFlags(*doc);
        flags.CompleteDocument = true;
        flags.WorkDocument = true;
        if (!LoadDocument(*doc, opening, flags)) {
            result.Failures.push_back(
                { file, messages.last.empty() ? "The document could not be opened." : messages.last });
            continue;
        }
        // With source /in and target /out, /in/a/b.rtf gives a/b.rtf and becomes /out/a/b.docx for
        // DOCX. A file outside the source would climb out of the target through "..", so it keeps
        // its name alone and goes to the top of the target.
        fs::path relative = file.lexically_relative(request.Source);
        if (relative.empty() || *relative.begin() == "..")
            relative = file.filename();
        fs::path out = request.Target / relative;
        out.replace_extension("." + std::string(format.Extension));
        fs::create_directories(out.parent_path(), ec);
        bool written = false;
        std::string reason;
        if (format.Code == kBatchPdf) {
            TPDFDoc_Options pdf = request.Pdf;
            pdf.Title = doc->Properties.Title;
            pdf.Subject = doc->Properties.Subject;
            pdf.Author = doc->Properties.Author;
            pdf.Keywords = doc->Properties.Keywords;
            written = ExportToPdf(*doc, out, pdf);
        } else if (format.Code == kBatchEpub) {
            written = ExportEbook(*doc, out, DocumentEbookMetadata(*doc, file), reason);
            if (written) {
                syncs.Settle(); // the converter reads the book
                ConvertToMobi(out);
            }
        } else {
            // Holds a value for the COD target only; each document is new, so each must be given
            // the password.
            if (password)
                DocFileState(*doc).Password = *password;
            TDocSavingOptions saving;
            saving.Destination = 0;
            saving.Format = format.Code;
            saving.TextEncoding = teUtf8;
            saving.Range = MainTextRange(*doc);
            saving.FileName = out;
            written = SaveDocument(*doc, saving) == 0;
        }
        if (written) {
            ++result.Converted;
            // Keyed by the normalized output path, so that a later sync failure, which knows only
            // its target, can be traced to the source file.
            sources[out.lexically_normal()] = file;
        } else {
            // The exporter's own reason comes first, then the last error or warning collected,
            // then a general sentence.
            if (reason.empty())
                reason
                    = messages.last.empty() ? "The converted document could not be written." : messages.last;
            result.Failures.push_back({ file, reason });
        }
    }
    // A failed sync turns a counted success into a failure: with 10 converted and one such
    // failure, the result is 9 and one more entry in the list. A target missing from the map was
    // never counted, so it must not lower the count.
    for (const TSyncBatch::TFailure& failure : syncs.Finish()) {
        const auto source = sources.find(failure.Target.lexically_normal());
        if (source == sources.end())
            continue;
        --result.Converted;
        result.Failures.push_back({ source->second,
            "The converted document could not be written: " + failure.Error.message() + "." });
    }
    --LoadEnvironment().QuietWorkCounter;
    MessageBoxes().SetPresenter(previous);
    return result;
}

std::string BatchFailureReport(const TBatchResult& result)
{
    if (result.Failures.empty())
        return {};
    std::string text = "The following documents could not be converted:";
    for (const TBatchFailure& failure : result.Failures) {
        std::string reason = failure.Reason;
        // The report gives each file one line, so line breaks inside a reason become spaces.
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        text += "\n" + failure.File.string() + ": " + reason;
    }
    return text;
}

std::string BatchStatusText(int number, int count, const std::filesystem::path& file)
{
    // For file 3 of 12 this gives "Converting document 3 of 12 (letter.rtf) ...", without the
    // folder.
    return "Converting document " + std::to_string(number) + " of " + std::to_string(count) + " ("
        + file.filename().string() + ") ...";
}

} // namespace vel
