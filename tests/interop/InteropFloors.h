// The agreement each interop check holds today, in one place. A change that makes a figure fall
// below its floor fails the check; when the reader or the writer gets better, raise the floor to
// the new figure the check prints ("[ interop ] ...: W of F files agree whole, L of N lines agree").
#pragma once

#include <chrono>
#include <cstddef>

namespace vel::test {

struct TAgreementFloor {
    size_t wholeFiles; // documents whose lines all agree
    size_t agreeingLines; // LibreOffice's lines matched by ours, over all documents
};

// Our reading of LibreOffice's RTF saves vs LibreOffice's own text export of the same documents.
inline constexpr TAgreementFloor kLibreOfficeSavesFloor { 76, 588 }; // of 85 files, 596 lines
// Our reading of pandoc's RTF files vs LibreOffice's reading of them, made at test time.
inline constexpr TAgreementFloor kPandocRtfFloor { 12, 107 }; // of 15 files, 112 lines
// LibreOffice's reading of the RTF we write vs our own text of the same documents. LibreOffice
// recomputes DATE fields when it opens a file, so text_in_shape_format.rtf never agrees whole.
inline constexpr TAgreementFloor kWrittenRtfFloor { 183, 1312 }; // of 186 files, 1315 lines

// Our reading of LibreOffice's web pages of the corpus RTF files vs LibreOffice's text of the same
// documents.
inline constexpr TAgreementFloor kLibreOfficeWebPagesFloor { 88, 703 }; // of 100 files, 708 lines

// Our web pages of the corpus RTF files read back by our HTML import vs our reading of the RTF.
inline constexpr TAgreementFloor kHtmlRoundTripFloor { 94, 716 }; // of 101 files, 725 lines

// LibreOffice's reading of the DOCX we write of the corpus RTF files vs our own text of them.
inline constexpr TAgreementFloor kWrittenDocxFloor { 98, 716 }; // of 101 files, 719 lines
// pdftotext's text of our PDF exports of every corpus file we read vs our own text of them (counted
// in our lines found in the PDF's words, in order).
inline constexpr TAgreementFloor kPdfTextFloor { 85, 692 }; // of 101 files, 719 lines

// Corpus files LibreOffice itself cannot open (pandoc's image.rtf today): more means the run broke.
inline constexpr size_t kMostCorpusFilesLibreOfficeRejects = 1;

// One LibreOffice run converts every file of the checks; past this it is stopped and the checks fail.
inline constexpr std::chrono::seconds kLibreOfficeTimeout { 150 };

} // namespace vel::test
