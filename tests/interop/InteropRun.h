// The documents of the interop checks and LibreOffice's text of them, made once per test program:
// LibreOffice converts every file all the checks need in one batch.
#pragma once

#include "services/MessageBox.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {

// One document of a check.
struct TInteropFile {
    std::string name; // its corpus path, e.g. "pandoc/rtf/accent.rtf"
    std::filesystem::path source; // the corpus file
    bool loaded = false; // our reader loaded it
    std::string loadMessage; // the message when it did not
    std::vector<std::string> ourLines; // our reading of the source (TextAgreement's OurLines)
    std::filesystem::path written; // writing checks: our RTF or DOCX of the source
    bool saved = false; // writing checks: our file was written
    std::filesystem::path libreOfficeText; // LibreOffice's text of the source (reading) or of `written`
    bool libreOfficeRead = false; // that text exists: LibreOffice opened the file
    std::filesystem::path libreOfficeHtml; // web-page check: LibreOffice's HTML export of the source
};

struct TInteropRun {
    std::string error; // why LibreOffice did not run (empty when it did)
    std::string log; // what LibreOffice printed
    double seconds = 0;
    std::vector<TInteropFile> reading; // pandoc's RTF files, read by LibreOffice at test time
    std::vector<TInteropFile> docx; // the corpus DOCX files (pandoc, poi), read by LibreOffice at test time
    std::vector<TInteropFile>
        odt; // pandoc's ODT files, read by LibreOffice at test time (a run of their own)
    std::string odtError;
    std::vector<TInteropFile> writing; // the corpus RTF and text files through our RTF writer
    // The corpus RTF files as LibreOffice exports them as web pages (a second LibreOffice run, since
    // one run converts to one format), with LibreOffice's text of the same documents.
    std::vector<TInteropFile> webPages;
    std::string webPageError;
    double webPageSeconds = 0;
    std::vector<TInteropFile> docxWriting; // the corpus RTF and DOCX files through our DOCX writer
};

// The corpus RTF, DOCX and DOC files our reader opens, saved as DOC by our convert command, and
// LibreOffice's text of what we wrote: a run of its own, made by the first DOC-writing check.
struct TDocWritingRun {
    std::string error;
    std::string log;
    double seconds = 0;
    std::vector<TInteropFile> files;
};
const TDocWritingRun& SharedDocWritingRun(IMessageBoxPresenter* presenter);

// Builds the run on the first call (the engine must be set up; `presenter` is put back after our
// convert command, which installs its own) and returns the same run afterwards.
const TInteropRun& SharedInteropRun(IMessageBoxPresenter* presenter);

// The corpus files of one folder with one extension, sorted by name.
std::vector<std::filesystem::path> CorpusFolder(
    const std::string& folder, std::initializer_list<std::string> extensions);
std::vector<std::filesystem::path> CorpusFolder(const std::string& folder, const std::string& extension);

// The bytes of a file ("" when it cannot be read).
std::string FileText(const std::filesystem::path& file);

} // namespace vel::test
