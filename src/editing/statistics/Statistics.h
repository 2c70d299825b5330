// Document statistics: pages, words, sentences, characters with and without blanks, paragraphs,
// lines, note references, pictures and tables of the selection, or of the main text with its notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// How much is counted: everything; for the idle-time count of the status bar only words, characters
// and pictures, without laying the document out; for the statistics fields no paragraphs, lines,
// tables or sentences.
enum class TStatsMode : uint8_t { Full, Idle, Fields };

// Counts the selection, or without one the text from the document's start to the end of the endnote
// story. Except for the idle count the document is paginated first so that pages and lines are
// known; the pages are those the counted ranges touch. Row ends and the continuation cells of
// vertically merged cells are not counted.
void GatherStatistics(TDoc& doc, TDocStatistics& out, TStatsMode mode = TStatsMode::Full);

// The report shown by the Word Count command: the selected-fragment line with a selection, the page
// count, the main block of counts, file size and format, then the dates and the last author.
std::string StatisticsReport(TDoc& doc, const TDocStatistics& stats, bool printLayout);

// The report's caption: selection, header/footer or document statistics.
std::string StatisticsCaption(const TDoc& doc);

// Counts with progress on the status bar and shows the report with its caption and event sound.
void ShowStatistics(TDoc& doc);

// One document of a count over several: the document and the size its file counts with (0 for one
// that has no file of its own yet).
struct TCountedDoc {
    TDoc* doc = nullptr;
    int64_t fileSize = 0;
};
// The report of a count over several documents: each one's whole text counted (its selection set
// aside meanwhile) and added up, pages only of those in print layout, the file sizes added, and the
// formats present, each with how many documents have it when there is more than one format.
std::string DocumentsStatisticsReport(const std::vector<TCountedDoc>& docs);
// Counts the documents and shows the report under "Selected Documents Statistics".
void ShowDocumentsStatistics(const std::vector<TCountedDoc>& docs);

} // namespace vel
