/*
 * Answers lookups of document text constants, most of them straight from compile-time arrays by
 * index, linear scan or span. Two lookups need sorted copies, the field keywords and the shape
 * property names; each copy lives in a function-local static that is built on the first call. The
 * engine unit makes those first calls during its set-up, and a lookup that came earlier would
 * simply build its table itself. Each sorted table must be searched with the ordering it was
 * sorted by.
 */
#include "document/model/DocConstants.h"

#include "document/model/CharClasses.h"
#include "services/Engine.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vel {

namespace {

// The type doubles as the index into TFieldTables::byType, so it must stay within 0 to
// kFieldKeywordCount - 1.
struct TKeyword {
    int type;
    std::string_view keyword;
};

// The numbers have gaps. No entry has type 36, for example, so FieldKeyword(36) answers "?".
constexpr TKeyword kKeywords[] = {
    {2, "BOOKMARK"}, {3, "REF"}, {4, "XE"}, {5, "FTNREF"}, {6, "SET"}, {7, "IF"}, {8, "INDEX"}, {9, "TC"},
    {10, "STYLEREF"}, {11, "RD"}, {12, "SEQ"}, {13, "TOC"}, {14, "INFO"}, {15, "TITLE"}, {16, "SUBJECT"},
    {17, "AUTHOR"}, {18, "KEYWORDS"}, {19, "COMMENTS"}, {20, "LASTSAVEDBY"}, {21, "CREATEDATE"},
    {22, "SAVEDATE"}, {23, "PRINTDATE"}, {24, "REVNUM"}, {25, "EDITTIME"}, {26, "NUMPAGES"},
    {27, "NUMWORDS"}, {28, "NUMCHARS"}, {29, "FILENAME"}, {30, "TEMPLATE"}, {31, "DATE"}, {32, "TIME"},
    {33, "PAGE"}, {34, "="}, {35, "QUOTE"}, {37, "PAGEREF"}, {38, "ASK"}, {39, "FILLIN"}, {41, "NEXT"},
    {42, "NEXTIF"}, {43, "SKIPIF"}, {44, "MERGEREC"}, {45, "DDE"}, {46, "DDEAUTO"}, {48, "PRINT"},
    {49, "EQ"}, {51, "MACROBUTTON"}, {52, "AUTONUMOUT"}, {53, "AUTONUMLGL"}, {54, "AUTONUM"},
    {56, "LINK"}, {57, "SYMBOL"}, {58, "EMBED"}, {59, "MERGEFIELD"}, {60, "USERNAME"},
    {61, "USERINITIALS"}, {62, "USERADDRESS"}, {63, "BARCODE"}, {64, "DOCVARIABLE"}, {65, "SECTION"},
    {66, "SECTIONPAGES"}, {67, "INCLUDEPICTURE"}, {68, "INCLUDETEXT"}, {69, "FILESIZE"},
    {70, "FORMTEXT"}, {71, "FORMCHECKBOX"}, {72, "NOTEREF"}, {73, "TOA"}, {74, "TA"}, {75, "MERGESEQ"},
    {77, "PRIVATE"}, {78, "DATABASE"}, {79, "AUTOTEXT"}, {80, "COMPARE"}, {81, "ADDIN"},
    {83, "FORMDROPDOWN"}, {84, "ADVANCE"}, {85, "DOCPROPERTY"}, {88, "HYPERLINK"}, {89, "AUTOTEXTLIST"},
    {90, "LISTNUM"}, {95, "SHAPE"},
};

// The same keywords arranged for both directions: an array indexed by type, and a list for binary
// search by keyword.
struct TFieldTables {
    std::array<std::string_view, kFieldKeywordCount> byType;
    std::vector<TKeyword> sorted; // by keyword

    TFieldTables()
    {
        // Filled first, so that the types the loop below doesn't reach keep the "?" answer.
        byType.fill("?");
        for (const TKeyword& k : kKeywords) {
            byType[size_t(k.type)] = k.keyword;
            sorted.push_back(k);
        }
        // The aliases go into the sorted list only. Both spellings read as type 4, while byType[4]
        // stays "XE", which is what FieldKeyword gives back.
        sorted.push_back({4, "EX"});
        sorted.push_back({4, "E"});
        // Plain byte order, the same comparison as the lower_bound in FieldTypeByKeyword; changing
        // one without the other breaks the search.
        std::sort(sorted.begin(), sorted.end(), [](const TKeyword& a, const TKeyword& b) { return a.keyword < b.keyword; });
    }
};

const TFieldTables& FieldTables()
{
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static const TFieldTables tables;
    return tables;
}

// The positions are the indexes stored in kForeignSwitchWords, so reordering or inserting words
// here means renumbering that table.
constexpr std::string_view kEnglishSwitchWords[] = {"alphabetic", "ALPHABETIC", "Arabic", "Caps", "FirstCap",
    "MERGEFORMAT"};

// Pairs a foreign spelling with the position of its English word in kEnglishSwitchWords.
struct TForeignWord {
    std::u16string_view word;
    int index;
};

// French, German and Spanish forms of each English switch word.
constexpr TForeignWord kForeignSwitchWords[] = {
    {u"alphabetique", 0}, {u"alphabetisch", 0}, {u"alfab\u00e9tico", 0},
    {u"ALPHABETIQUE", 1}, {u"ALPHABETISCH", 1}, {u"ALFAB\u00c9TICO", 1},
    {u"Arabe", 2}, {u"Arabisch", 2}, {u"Ar\u00e1bigo", 2},
    {u"Initialesmaj", 3}, {u"Initial", 3}, {u"May\u00fasculas", 3},
    {u"PremiereMaj", 4}, {u"SatzanfangGross", 4}, {u"PrimeraMay\u00fas", 4},
    {u"FUSIONFORMAT", 5}, {u"FORMATVERBINDEN", 5}, {u"COMFORMATO", 5},
};

// Longer forms stand before their own prefixes, so a scan in index order meets "dollars" before
// "dollar" and "euro" before "eur".
constexpr std::u16string_view kCurrencyWords[] = {u"dollars", u"dollar", u"euros", u"euro", u"usd", u"eur", u"$",
    u"\u20ac", u"\u00a3", u"\u00a5"};

constexpr std::string_view kUrlSchemes[] = {"http", "https", "mailto", "file"};
constexpr std::string_view kPictureExtensions[] = {".bmp", ".emf", ".wmf", ".jpg", ".gif", ".png", ".svg"};
constexpr std::string_view kPreferredFonts[] = {"Arial", "Times New Roman", "Verdana", "Tahoma",
    "Microsoft Sans Serif", "Georgia", "Cambria", "Calibri", "Aptos"};

// The three pattern lists differ in order and length, so an index is meaningful only together with
// its group: index 2 is "dd MMMM yyyy" here, "MMMM dd, yyyy" in group 1 and "dd/MM/yy" in group 2.
constexpr std::string_view kDatePatterns0[] = {"ddddd", "dddddd", "dd MMMM yyyy", "dd/MM/yy", "yyyy-MM-dd",
    "dd-MMM-yy", "dd.MM.yyyy", "dd MMM. yy", "MMMM yy", "MMM-yy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss",
    "dd/MM/yyyy HH:mm tt", "dd/MM/yyyy HH:mm:ss tt", "dddd, dd MMMM yyyy, HH:mm", "dddd, dd MMMM yyyy, hh:mm tt",
    "dddd, dd MMMM yyyy, HH:mm:ss", "dddd, dd MMMM yyyy, hh:mm:ss tt", "HH:mm", "HH:mm:ss", "h:mm tt",
    "h:mm:ss tt"};
constexpr std::string_view kDatePatterns1[] = {"ddddd", "dddddd", "MMMM dd, yyyy", "dd MMMM yyyy", "M/dd/yy",
    "yyyy-MM-dd", "dd-MMM-yy", "M.dd.yyyy", "MMM. dd, yy", "MMMM yy", "M/dd/yyyy HH:mm", "M/dd/yyyy HH:mm:ss",
    "M/dd/yyyy HH:mm tt", "M/dd/yyyy HH:mm:ss tt", "dddd, MMMM dd, yyyy, HH:mm", "dddd, MMMM dd, yyyy, hh:mm tt",
    "dddd, MMMM dd, yyyy, HH:mm:ss", "dddd, MMMM dd, yyyy, hh:mm:ss tt", "HH:mm", "HH:mm:ss", "h:mm tt",
    "h:mm:ss tt"};
constexpr std::string_view kDatePatterns2[] = {"ddddd", "dddddd", "dd/MM/yy", "'le' dd/MM/yy", "dd/MM/yyyy",
    "'le' dd/MM/yyyy", "dd.MM.yyyy", "dd.MM.yy", "yy-MM-dd", "dddd d MMMM yyyy", "'le' d MMMM yyyy",
    "dddd, 'le' d MMMM yyyy", "'le' dddd d MMMM yyyy", "d MMMM, yyyy", "dd-MMM-yyyy", "dd-MMM-yy", "MMMM yyyy",
    "dd/MM/yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm", "dddd, hh:mm",
    "d MMMM yyyy, hh:mm", "dd-MMM-yy, hh:mm", "dddd, dd-MMM-yy hh:mm", "dd-MMM-yy, HH:mm", "dd-MMM-yy, HH:mm:ss",
    "dddd d MMMM yyyy, hh:mm", "dddd d MMMM yyyy, hh:mm:ss", "HH:mm", "HH:mm:ss", "hh 'h' mm"};

// The array of these has a fixed size, kShapePropNameCount. Adding a property means raising that
// count too; a count too high would leave entries with id 0 and an empty name.
struct TShapePropName {
    int32_t id;
    std::string_view name;
};

// In id order for writing.
constexpr TShapePropName kShapeProps[kShapePropNameCount] = {
    {1, "shapeType"}, {120, "fLockAspectRatio"}, {260, "pib"}, {385, "fillColor"}, {443, "fFilled"},
    {508, "fLine"}, {897, "wzDescription"}, {899, "pWrapPolygonVertices"}, {900, "dxWrapDistLeft"},
    {901, "dyWrapDistTop"}, {902, "dxWrapDistRight"}, {903, "dyWrapDistBottom"}, {911, "posh"},
    {912, "posrelh"}, {913, "posv"}, {914, "posrelv"}, {915, "pctHR"}, {916, "alignHR"}, {917, "dxHeightHR"},
    {918, "dxWidthHR"}, {944, "fLayoutInCell"}, {946, "fStandardHR"}, {947, "fNoshadeHR"}, {948, "fHorizRule"},
    {954, "fBehindDocument"},
};

// Independent of the locale; bytes outside A to Z pass through unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Three-way comparison giving -1, 0 or 1. "posh" sorts before "posrelh" because 'h' is below 'r'
// at index 3.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        // Compared unsigned, so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        if (x != y)
            return uint8_t(x) < uint8_t(y) ? -1 : 1;
    }
    // With equal common parts the shorter name comes first, and only equal lengths give 0.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A copy in name order, which leaves kShapeProps itself in id order.
struct TShapeNameIndex {
    std::array<TShapePropName, kShapePropNameCount> sorted;
    TShapeNameIndex()
    {
        std::copy(std::begin(kShapeProps), std::end(kShapeProps), sorted.begin());
        std::sort(sorted.begin(), sorted.end(),
            [](const TShapePropName& a, const TShapePropName& b) { return CompareIgnoringAsciiCase(a.name, b.name) < 0; });
    }
};

const TShapeNameIndex& ShapeNameIndex()
{
    static const TShapeNameIndex index;
    return index;
}

// The two table calls discard their results; they are made only to have the tables built now
// instead of during a later lookup.
void SetUpDocConstants()
{
    InitCharClasses();
    FieldTables();
    ShapeNameIndex();
}

// The class cache is the one table that changes while the program runs; teardown puts it back.
void TearDownDocConstants() { InitCharClasses(); }

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentConstants, "document text constants", SetUpDocConstants,
    TearDownDocConstants);

std::string_view FieldKeyword(int fieldType)
{
    // Must come before the cast to size_t, which would turn -1 into a huge index.
    if (fieldType < 0 || fieldType >= kFieldKeywordCount)
        return "?";
    return FieldTables().byType[size_t(fieldType)];
}

int FieldTypeByKeyword(std::string_view keyword)
{
    const auto& sorted = FieldTables().sorted;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), keyword,
        [](const TKeyword& k, std::string_view w) { return k.keyword < w; });
    // lower_bound gives the first keyword not below the one sought, which may be a different one:
    // "DATES" lands on "DDE". Hence the equality test, and the end test for words beyond the last
    // keyword.
    return it != sorted.end() && it->keyword == keyword ? it->type : -1;
}

// Letter case has to count, as it tells two switch words apart: "alphabetisch" gives 0 and
// "ALPHABETISCH" gives 1.
int ForeignSwitchWordIndex(std::u16string_view word)
{
    for (const TForeignWord& w : kForeignSwitchWords)
        if (w.word == word)
            return w.index;
    return -1;
}

// Accepts the -1 of ForeignSwitchWordIndex and answers it with an empty view, so the two calls can
// be chained: "Arabisch" gives 2, which gives "Arabic".
std::string_view EnglishSwitchWord(int index)
{
    return index >= 0 && index < int(std::size(kEnglishSwitchWords)) ? kEnglishSwitchWords[index] : std::string_view();
}

std::u16string GetCurrencyWord(int index)
{
    if (index < 0 || index >= CurrencyWordCount())
        return {};
    return std::u16string(kCurrencyWords[index]);
}

int CurrencyWordCount() { return int(std::size(kCurrencyWords)); }

// The spans returned here and by DateTimePatterns view static arrays, so they stay valid for the
// whole run and callers need no copy.
std::span<const std::string_view> UrlSchemes() { return kUrlSchemes; }
std::span<const std::string_view> PictureExtensions() { return kPictureExtensions; }
std::span<const std::string_view> PreferredFonts() { return kPreferredFonts; }

int DateTimeFormatGroup(int32_t languageId)
{
    // The low ten bits are the primary language, so every regional variant of French matches: 1036
    // & 0x3FF and 3084 & 0x3FF are both 12. English is compared by its full id below, so 2057 gets
    // group 0.
    if ((languageId & 0x3FF) == 12)
        return 2;
    return languageId == 1033 ? 1 : 0;
}

std::span<const std::string_view> DateTimePatterns(int group)
{
    switch (group) {
    case 1:
        return kDatePatterns1;
    case 2:
        return kDatePatterns2;
    // A group that isn't 1 or 2 gets the general list, so the result is never empty.
    default:
        return kDatePatterns0;
    }
}

int32_t DefaultShapePropValue(int32_t id)
{
    switch (id) {
    case 120:
    case 901:
    case 903:
    case 911:
    case 913:
    case 916:
    case 954:
        return 0;
    case 385:
        return 0xFFFFFF;
    case 900:
    case 902:
        return 114305;
    case 912:
    case 914:
        return 2;
    case 944:
        return 1;
    default:
        // The most negative int32_t, which stays distinct from a real default of 0. Properties
        // that have a name can end here too, such as 260, so callers must test for it before using
        // the value.
        return int32_t(0x80000000u);
    }
}

int32_t ShapePropIdByName(std::string_view name)
{
    if (name.empty())
        return -1;
    const auto& sorted = ShapeNameIndex().sorted;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
        [](const TShapePropName& p, std::string_view n) { return CompareIgnoringAsciiCase(p.name, n) < 0; });
    // The equality test ignores case like the search does, so "PIB" finds "pib" and gives 260.
    return it != sorted.end() && CompareIgnoringAsciiCase(it->name, name) == 0 ? it->id : -1;
}

std::string_view ShapePropNameById(int32_t id)
{
    // A linear scan, as the table is short and the sorted copy is ordered by name, not by id.
    for (const TShapePropName& p : kShapeProps)
        if (p.id == id)
            return p.name;
    return {};
}

// Codes from 127 up also pass, except 160, so a true answer does not mean the code is ASCII.
bool IsRtfPlainChar(uint8_t c) { return !(c < 32 || c == '\\' || c == '{' || c == '}' || c == 160); }

// Doubles as a letter test, since no letter maps to 0: 'B' gives 'b' and '7' gives 0.
uint8_t RtfLowerLetter(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return c;
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c - 'A' + 'a');
    return 0;
}

} // namespace vel
