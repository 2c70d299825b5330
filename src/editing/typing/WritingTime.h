// Writing statistics of a document: how long the user has spent editing it and how many characters
// were typed, kept per file across sessions in the settings' writing-data list, and the language
// most of its paragraphs are written in.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// Adds the time since the previous edit to the document's writing time. The first edit and a pause of
// more than 30 s count one second each, so time away from the keyboard is not counted.
void AddEditingTime(TDoc& doc);
// Counts characters the user typed (the writing speed is typed characters per minute of writing).
void CountTypedCharacters(TDoc& doc, int32_t count);

double WritingTimeMs(TDoc& doc);
int32_t TypedCharacterCount(TDoc& doc);

// After a successful save: records the writing time (whole seconds), the typed count and today under
// the document's file name.
void StoreEditingTime(TDoc& doc);
// When a document is opened: takes back what an earlier session recorded for its file name.
void RestoreEditingTime(TDoc& doc);
// Sets the document's statistics to zero and forgets its record.
void ResetEditingTime(TDoc& doc);
// Forgets every record (the open documents are reset one by one by the caller).
void ForgetAllEditingTimes();
bool HasEditingTimeRecords();

// The language of most paragraphs of the main text and the notes, read at each paragraph's first
// character; between equal counts the language whose last paragraph comes first wins. 0 when the
// document has no paragraph with a language.
int32_t MostUsedLanguage(const TDoc& doc);

} // namespace vel
