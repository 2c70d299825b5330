/*
 * Translates between field type numbers and instruction keywords, and from foreign switch words to
 * English ones. A single constant list feeds two tables that are built together on first use: an
 * array indexed by type for number to keyword, and a vector sorted by keyword for a binary search
 * the other way. Switch words pass through a small index that the foreign list shares with the
 * English one. After construction the tables are only read, so the look-ups can come in whatever
 * order.
 */
#include "document/fields/FieldKeywords.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vel {

namespace {

struct TKeyword {
    int type;
    std::string_view keyword;
};

// Rows may stand in any order because the constructor sorts a copy, but each type must be below
// kFieldKeywordCount, as it is used unchecked as an array index. Numbers left out, such as 36 or
// 40, have no keyword.
constexpr TKeyword kKeywords[] = {
    { 2, "BOOKMARK" },
    { 3, "REF" },
    { 4, "XE" },
    { 5, "FTNREF" },
    { 6, "SET" },
    { 7, "IF" },
    { 8, "INDEX" },
    { 9, "TC" },
    { 10, "STYLEREF" },
    { 11, "RD" },
    { 12, "SEQ" },
    { 13, "TOC" },
    { 14, "INFO" },
    { 15, "TITLE" },
    { 16, "SUBJECT" },
    { 17, "AUTHOR" },
    { 18, "KEYWORDS" },
    { 19, "COMMENTS" },
    { 20, "LASTSAVEDBY" },
    { 21, "CREATEDATE" },
    { 22, "SAVEDATE" },
    { 23, "PRINTDATE" },
    { 24, "REVNUM" },
    { 25, "EDITTIME" },
    { 26, "NUMPAGES" },
    { 27, "NUMWORDS" },
    { 28, "NUMCHARS" },
    { 29, "FILENAME" },
    { 30, "TEMPLATE" },
    { 31, "DATE" },
    { 32, "TIME" },
    { 33, "PAGE" },
    { 34, "=" },
    { 35, "QUOTE" },
    { 37, "PAGEREF" },
    { 38, "ASK" },
    { 39, "FILLIN" },
    { 41, "NEXT" },
    { 42, "NEXTIF" },
    { 43, "SKIPIF" },
    { 44, "MERGEREC" },
    { 45, "DDE" },
    { 46, "DDEAUTO" },
    { 48, "PRINT" },
    { 49, "EQ" },
    { 51, "MACROBUTTON" },
    { 52, "AUTONUMOUT" },
    { 53, "AUTONUMLGL" },
    { 54, "AUTONUM" },
    { 56, "LINK" },
    { 57, "SYMBOL" },
    { 58, "EMBED" },
    { 59, "MERGEFIELD" },
    { 60, "USERNAME" },
    { 61, "USERINITIALS" },
    { 62, "USERADDRESS" },
    { 63, "BARCODE" },
    { 64, "DOCVARIABLE" },
    { 65, "SECTION" },
    { 66, "SECTIONPAGES" },
    { 67, "INCLUDEPICTURE" },
    { 68, "INCLUDETEXT" },
    { 69, "FILESIZE" },
    { 70, "FORMTEXT" },
    { 71, "FORMCHECKBOX" },
    { 72, "NOTEREF" },
    { 73, "TOA" },
    { 74, "TA" },
    { 75, "MERGESEQ" },
    { 77, "PRIVATE" },
    { 78, "DATABASE" },
    { 79, "AUTOTEXT" },
    { 80, "COMPARE" },
    { 81, "ADDIN" },
    { 83, "FORMDROPDOWN" },
    { 84, "ADVANCE" },
    { 85, "DOCPROPERTY" },
    { 88, "HYPERLINK" },
    { 89, "AUTOTEXTLIST" },
    { 90, "LISTNUM" },
    { 95, "SHAPE" },
};

struct TFieldTables {
    std::array<std::string_view, kFieldKeywordCount> byType;
    std::vector<TKeyword> sorted; // by keyword

    TFieldTables()
    {
        // Filled first so that the gaps between the listed types read as "?" rather than as empty
        // views.
        byType.fill("?");
        for (const TKeyword& k : kKeywords) {
            byType[size_t(k.type)] = k.keyword;
            sorted.push_back(k);
        }
        // The aliases go into the sorted list only: "E" gives type 4, while type 4 still gives
        // "XE".
        sorted.push_back({ 4, "EX" });
        sorted.push_back({ 4, "E" });
        std::sort(sorted.begin(), sorted.end(),
            [](const TKeyword& a, const TKeyword& b) { return a.keyword < b.keyword; });
    }
};

const TFieldTables& FieldTables()
{
    // Built once, on the first call. The views point at string literals, so results handed out
    // stay valid for the whole run.
    static const TFieldTables tables;
    return tables;
}

// The position of a word here is the index stored in kForeignSwitchWords, so reordering one list
// means renumbering the other.
constexpr std::string_view kEnglishSwitchWords[]
    = { "alphabetic", "ALPHABETIC", "Arabic", "Caps", "FirstCap", "MERGEFORMAT" };

struct TForeignWord {
    std::u16string_view word;
    int index;
};

// French, German and Spanish forms of each English switch word.
constexpr TForeignWord kForeignSwitchWords[] = {
    { u"alphabetique", 0 },
    { u"alphabetisch", 0 },
    { u"alfab\u00e9tico", 0 },
    { u"ALPHABETIQUE", 1 },
    { u"ALPHABETISCH", 1 },
    { u"ALFAB\u00c9TICO", 1 },
    { u"Arabe", 2 },
    { u"Arabisch", 2 },
    { u"Ar\u00e1bigo", 2 },
    { u"Initialesmaj", 3 },
    { u"Initial", 3 },
    { u"May\u00fasculas", 3 },
    { u"PremiereMaj", 4 },
    { u"SatzanfangGross", 4 },
    { u"PrimeraMay\u00fas", 4 },
    { u"FUSIONFORMAT", 5 },
    { u"FORMATVERBINDEN", 5 },
    { u"COMFORMATO", 5 },
};

} // namespace

std::string_view FieldKeyword(int fieldType)
{
    // Tested before the cast to size_t, which would turn a negative type into a huge index.
    if (fieldType < 0 || fieldType >= kFieldKeywordCount)
        return "?";
    return FieldTables().byType[size_t(fieldType)];
}

int FieldTypeByKeyword(std::string_view keyword)
{
    const auto& sorted = FieldTables().sorted;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), keyword,
        [](const TKeyword& k, std::string_view w) { return k.keyword < w; });
    // lower_bound gives the first keyword not less than the one sought, which may be another:
    // "PAG" lands on "PAGE". The equality test turns that into -1.
    return it != sorted.end() && it->keyword == keyword ? it->type : -1;
}

int ForeignSwitchWordIndex(std::u16string_view word)
{
    for (const TForeignWord& w : kForeignSwitchWords)
        if (w.word == word)
            return w.index;
    return -1;
}

std::string_view EnglishSwitchWord(int index)
{
    // The -1 for an unknown foreign word can be passed straight in and gives an empty view.
    return index >= 0 && index < int(std::size(kEnglishSwitchWords)) ? kEnglishSwitchWords[index]
                                                                     : std::string_view();
}

} // namespace vel
