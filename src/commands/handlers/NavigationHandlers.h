// The handlers of the selection, navigation and reference commands that need no dialog: selecting
// words, sentences, paragraphs and everything, going back to the last edits, overtype, joining,
// splitting and sorting paragraphs, the date and page-count insertions, stepping through bookmarks
// and the link history, and the Select / Copy / Delete / Deactivate operations on the fields, tables
// of contents, indexes and hyperlinks at the caret, locks, notes and the instance-highlighting
// switches. Each edit goes through the target document's executor, so one command is one undo step.
#pragma once

#include "services/settings/SettingsRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;
class TField;

void RegisterNavigationHandlers(TCommandManager& commands);

// What Previous and Next (4225, 4226) browse by: 0 find, 1 graphic, 2 heading, 3 section, 4 page,
// 5 field, 6 hyperlink, 7 bookmark, 8 footnote, 9 endnote, 10 repetition, 11 overlong sentence,
// 12 table (4230-4242 choose it; the choice is the setting NavObjType).
int CurrentBrowseObject();
// Browsing by find, repetition or overlong sentence (0, 10, 11) goes through the Find window and the
// Overused Words window, which hand their way in here when they are made. Until one is handed in
// (and while its window lives) the object cannot be chosen and does not browse.
bool IsUnbuiltBrowseObject(int object);
struct TBrowseRoad {
    // Whether the window that carries the object out is still there.
    std::function<bool()> Ready;
    // Goes to the next (previous) object in the document.
    std::function<void(TDoc& doc, bool next)> Go;
};
void SetBrowseRoad(int object, TBrowseRoad road);

// A bookmark name the program accepts: letters, digits and underscores, not starting with a digit,
// at most 40 characters.
bool IsValidBookmarkName(const std::u16string& name);

// The selection becomes the ranges of the marks (one range per mark, in document order); false when
// there is none.
bool SelectMarks(TDoc& doc, const std::vector<TField*>& marks);

// The letter-case words of the field switch "\*", by case choice 1-4 (0 keeps the case).
inline constexpr const char16_t* kCaseSwitchWords[] = { u"", u"Upper", u"Lower", u"FirstCap", u"Caps" };

// The language the date and time commands write in: the document's, else US English.
int32_t DocLanguage(TDoc& doc);
// The text the date and time commands insert: the moment written with the picture of the language's
// format (date formats first, then time formats) in the letter case, or empty when the index is
// outside the list.
std::u16string FormatDateTimeText(int32_t language, int formatIndex, double moment, int letterCase);
// The moment written with a picture of the language, as a date (or time) field writes it.
std::u16string FormatDateTimePicture(
    int32_t language, const std::u16string& picture, bool time, double moment, int letterCase);
// The language's list: its date formats followed by its time formats, and the first time index; the
// user's edited texts (the settings' date and time options) in place of the built-in ones.
std::vector<std::u16string> DateTimeFormatList(int32_t language, size_t& firstTime);
std::vector<std::u16string> DateTimeFormatList(
    const TDateTimeOptions& options, int32_t language, size_t& firstTime);
// The built-in list of the language's format group.
std::vector<std::u16string> BuiltInDateTimeFormats(int32_t language, size_t& firstTime);
// The first two formats of every list stand for the user's regional short and long date.
inline constexpr int kRegionalDateFormats = 2;
// The first format index offered for the language: 0 for the user's own language, else the first
// after the regional ones.
int FirstOfferedDateTimeFormat(int32_t language);
// The index, or the first offered one when the index falls before it.
int OfferedDateTimeFormat(int32_t language, int index);
// The language's default date (or time) format index: the user's choice, else the group's; never a
// regional format for a language other than the user's.
int DefaultDateTimeFormat(const TDateTimeOptions& options, int32_t language, bool time);
// The user's entry for the language, made on first request.
TDateTimeLanguage& DateTimeLanguageEntry(TDateTimeOptions& options, int32_t language);
// Whether the user changed the language's formats or defaults.
bool DateTimeLanguageChanged(const TDateTimeOptions& options, int32_t language);

} // namespace vel
