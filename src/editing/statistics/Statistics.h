// Document statistics: pages, words, sentences, characters with and without blanks, paragraphs,
// lines, note references, pictures and tables of the selection, or of the main text with its notes.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

struct TDocStatistics {
    int32_t Pages;
    int32_t Words;
    int32_t Sentences;
    int32_t CharsNoSpaces;
    int32_t CharsWithSpaces;
    int32_t Paragraphs;
    int32_t Lines;
    int32_t Footnotes;
    int32_t Endnotes;
    int32_t Pictures;
    int32_t Tables;
    int32_t FileSize;
    int32_t Format;
};
static_assert(sizeof(TDocStatistics) == 52);

// Counts the selection, or without one the text from the document's start to the end of the endnote
// story. The document is paginated first so that pages and lines are known.
void GatherStatistics(TDoc& doc, TDocStatistics& out);

// The report shown by the Word Count command: the selected-fragment line with a selection, the page
// count, the main block of counts, file size and format.
std::string StatisticsReport(TDoc& doc, const TDocStatistics& stats, bool printLayout);

} // namespace vel
