// Saved searches and batches of them: a complete search (texts, options, both format criteria) kept
// under a name in the settings as one RTF text, and named batches that run one Replace All per saved
// search over several documents, each document taking back the whole batch with one Undo.
//
// The RTF text is written and read by the program's own document writer and reader, so a damaged
// settings value is read within the reader's limits: it gives the searches before the damage, or none.
#pragma once

#include "find/FindReplace.h"
#include "find/SearchPattern.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

struct TSavedSearch {
    std::u16string Name;
    uint8_t ShowMore = 0;
    uint8_t Options = 0; // exact match, whole words, wildcards (never the direction)
    std::u16string FindText;
    std::u16string ReplaceText;
    TFindFormat FindCriteria;
    TFindFormat ReplaceCriteria;
};

// The list as the settings keep it, and back. A text that is not such a list gives an empty list.
std::string SavedSearchesToRtf(const std::vector<TSavedSearch>& searches);
std::vector<TSavedSearch> SavedSearchesFromRtf(std::string_view rtf);

// The program's list: read from the setting "SavedSearches" on first use, sorted by name without case.
std::vector<TSavedSearch>& SavedSearches();
void SortSavedSearches(std::vector<TSavedSearch>& searches);
void StoreSavedSearches();
const TSavedSearch* FindSavedSearch(std::u16string_view name);
// Forgets the loaded list (the next use reads the settings again).
void ForgetSavedSearches();

// The description shown for a saved search (lines joined by CR LF).
std::string DescribeSavedSearch(const TSavedSearch& search);

// A search from the session as it stands, and the session set to a saved search.
TSavedSearch CaptureSearch(const TFindSession& session);
void ApplySavedSearch(TFindSession& session, const TSavedSearch& search);
bool SameSearch(const TSavedSearch& a, const TSavedSearch& b);

// Why a name cannot be used (empty when it can): blank, holding "|", or (when `othersMustDiffer`)
// the name of another saved search than the one at `self`.
std::string SavedSearchNameProblem(
    const std::vector<TSavedSearch>& searches, std::u16string_view name, int self, bool othersMustDiffer);
int IndexOfSavedSearch(const std::vector<TSavedSearch>& searches, std::u16string_view name);
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

// A batch: its name and the saved searches it runs, in order ("batch|name|name" in the settings).
struct TBatch {
    std::u16string Name;
    std::vector<std::u16string> Searches;
};
TBatch ParseBatch(std::u16string_view entry);
std::u16string BatchEntry(const TBatch& batch);
std::string BatchNameProblem(const std::vector<TBatch>& batches, std::u16string_view name, int self);

// Runs the batch over the documents (from the last to the first) with one Replace All per saved
// search; each document's changes undo together. The session's search is restored afterwards.
// `missing` receives the first saved search the batch names that does not exist (nothing runs then).
// False when Escape stopped it.
bool RunBatchOver(TFindSession& session, const TBatch& batch, const std::vector<TDoc*>& docs, int32_t& count,
    std::u16string& missing);

} // namespace vel
