#include "ConvertCommand.h"
#include "ConsoleText.h"
#include "ReadOnlyLoad.h"
#include "StdinPasswords.h"

#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/export/epub/EpubExport.h"
#include "formats/export/html/SaveAsWebPage.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/text/TextDecoding.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace vel {

namespace {

// Messages go to standard error; a question about a file in use is answered Yes (work on a copy),
// every other question Cancel, so nothing is retried forever.
class TConvertMessages final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        PrintMessageText(request.text);
        if (request.buttons & mbYes)
            return { mrYes, false };
        if (request.buttons & mbOK)
            return { mrOk, false };
        return { mrCancel, false };
    }
};

// Not a document format: the PDF export.
constexpr int32_t kPdfFormat = 0x7000;
// The output is a web page with its pictures (Save As Web Page).
constexpr int32_t kWebPage = 0xF000;
// The output is an EPUB book (Save As eBook, with the metadata batch conversion gives a book).
constexpr int32_t kEpubBook = 0xE000;

// The format code of an output file's extension, or -1.
int32_t FormatOfExtension(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".rtf")
        return 0;
    if (ext == ".doc")
        return 1;
    if (ext == ".docx")
        return 2;
    if (ext == ".txt")
        return 6;
    if (ext == ".cod")
        return 4;
    if (ext == ".pdf")
        return kPdfFormat;
    if (ext == ".htm" || ext == ".html")
        return kWebPage;
    if (ext == ".epub")
        return kEpubBook;
    return -1;
}

// The password an encrypted output is saved with, asked as the save dialog asks it (here: the next
// line of standard input).
bool AskDocumentPassword(TDoc& doc)
{
    TSecret password;
    if (!AskSavePassword(password))
        return false;
    DocFileState(doc).Password = EncryptionManager().ScramblePassword(password);
    return true;
}

// The PDF options of the command line, with the document's own properties.
bool PdfOptionsOf(const TDoc& doc, std::span<char* const> args, TPDFDoc_Options& options)
{
    options.Title = doc.Properties.Title;
    options.Subject = doc.Properties.Subject;
    options.Author = doc.Properties.Author;
    options.Keywords = doc.Properties.Keywords;
    for (const char* arg : args) {
        if (std::strcmp(arg, "--pdfa") == 0)
            options.Flags |= pdfoPdfA;
        else if (std::strcmp(arg, "--no-outlines") == 0)
            options.Flags &= ~pdfoOutlines;
        else if (std::strcmp(arg, "--password-stdin") == 0)
            std::getline(std::cin, options.Password);
        else {
            std::fprintf(stderr, "doctool convert: unknown option %s\n", arg);
            return false;
        }
    }
    return true;
}

} // namespace

int RunConvertCommand(const char* in, const char* out, std::span<char* const> options)
{
    const int32_t format = FormatOfExtension(out);
    if (format < 0) {
        std::fprintf(stderr,
            "doctool convert: the output must end in .rtf, .doc, .docx, .txt, .cod, .pdf, .epub, .htm or "
            ".html\n");
        return 2;
    }
    // Passwords always come from standard input; the option is for PDF output (and accepted for the
    // other formats, whose encrypted input or output reads them anyway).
    const bool onlyPasswordOption = options.size() == 1 && std::strcmp(options[0], "--password-stdin") == 0;
    if (format != kPdfFormat && !options.empty() && !onlyPasswordOption) {
        std::fprintf(stderr, "doctool convert: options are for PDF output only\n");
        return 2;
    }
    TConvertMessages messages;
    MessageBoxes().SetPresenter(&messages);
    TStdinPasswords passwords;
    UiPresenters().Passwords = &passwords;
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Source = 0;
    opening.Format = 7; // detect
    opening.FileName = in;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    flags.WorkDocument = true;
    int status = 1;
    const bool loaded = LoadForReading(*doc, opening, flags);
    if (loaded && format == kEpubBook) {
        std::string error;
        status = ExportEbook(*doc, out, DocumentEbookMetadata(*doc, in), error) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "doctool convert: %s\n", error.c_str());
    } else if (loaded && format == kWebPage) {
        status = SaveAsWebPage(*doc, out, false) == 0 ? 0 : 1;
    } else if (loaded && format == kPdfFormat) {
        TPDFDoc_Options pdf;
        if (!PdfOptionsOf(*doc, options, pdf))
            status = 2;
        else
            status = ExportToPdf(*doc, out, pdf) ? 0 : 1;
    } else if (loaded && format == 4 && !AskDocumentPassword(*doc)) {
        std::fprintf(stderr, "doctool convert: an encrypted document needs a password (--password-stdin)\n");
        status = 2;
    } else if (loaded) {
        TDocSavingOptions saving;
        saving.Destination = 0;
        saving.Format = format;
        // Text keeps the encoding of a text source; everything else becomes UTF-8.
        saving.TextEncoding = doc->FormatCode == 6 && doc->TextEncoding >= 0 ? doc->TextEncoding : teUtf8;
        saving.Range = MainTextRange(*doc);
        saving.FileName = out;
        status = SaveDocument(*doc, saving) == 0 ? 0 : 1;
    }
    UiPresenters().Passwords = nullptr;
    MessageBoxes().SetPresenter(nullptr);
    return status;
}

} // namespace vel
