/*
 * Turns WordprocessingML names into small numbers and builds the long URI and type strings. A
 * lookup takes the first letter of the name, reads from that table's index the stretch of
 * positions with this letter, and searches the stretch by halving. The indexes sit in one shared
 * static object; the accessors build them when the built flag is off, so a lookup works before
 * set-up and after tear-down.
 */
#include "containers/ooxml/OoxmlNames.h"

#include "services/Engine.h"

#include <cstring>

namespace vel {

// The order is by byte, so "doNotHyphenateCaps" stands before "docDefaults" ('N' is below 'c'). A
// new name shifts the positions of those after it, so the TWmlElement numbers and kWmlElementCount
// must change with it.
const std::array<std::string_view, kWmlElementCount> WmlElementNames = {
    "autoHyphenation",
    "b",
    "bookmarkEnd",
    "bookmarkStart",
    "br",
    "caps",
    "col",
    "color",
    "cols",
    "consecutiveHyphenLimit",
    "contextualSpacing",
    "defaultTabStop",
    "doNotHyphenateCaps",
    "docDefaults",
    "drawing",
    "dstrike",
    "emboss",
    "endnotePr",
    "endnoteRef",
    "endnoteReference",
    "evenAndOddHeaders",
    "fldChar",
    "fldSimple",
    "footerReference",
    "footnotePr",
    "footnoteRef",
    "footnoteReference",
    "framePr",
    "headerReference",
    "highlight",
    "hyperlink",
    "hyphenationZone",
    "i",
    "imprint",
    "ind",
    "instrText",
    "isLgl",
    "jc",
    "keepLines",
    "keepNext",
    "kern",
    "kerning",
    "lang",
    "lnNumType",
    "lvl",
    "lvlJc",
    "lvlPicBulletId",
    "lvlRestart",
    "lvlText",
    "mirrorMargins",
    "noBreakHyphen",
    "noEndnote",
    "noProof",
    "numFmt",
    "numPr",
    "numRestart",
    "numStart",
    "numStyleLink",
    "object",
    "outline",
    "outlineLvl",
    "p",
    "pBdr",
    "pPr",
    "pStyle",
    "pageBreakBefore",
    "pgMar",
    "pgNum",
    "pgNumType",
    "pgSz",
    "pict",
    "pos",
    "position",
    "ptab",
    "r",
    "rFonts",
    "rPr",
    "rStyle",
    "sectPr",
    "shadow",
    "shd",
    "smallCaps",
    "softHyphen",
    "spacing",
    "start",
    "strike",
    "style",
    "suff",
    "suppressAutoHyphens",
    "suppressLineNumbers",
    "sym",
    "sz",
    "t",
    "tab",
    "tabs",
    "tbl",
    "tc",
    "titlePg",
    "tr",
    "trPr",
    "type",
    "u",
    "vertAlign",
    "w",
    "widowControl",
    "zoom",
};

// The count in the header must match the entries: a larger one would leave empty views at the end,
// and BuildIndex takes the first character of each entry.
const std::array<std::string_view, kWmlValueCount> WmlValueNames = {
    "bar",
    "begin",
    "beneathText",
    "bestFit",
    "both",
    "bullet",
    "cardinalText",
    "center",
    "character",
    "chicago",
    "clear",
    "column",
    "continuous",
    "decimal",
    "decimalZero",
    "default",
    "docEnd",
    "dot",
    "eachPage",
    "eachSect",
    "end",
    "even",
    "evenPage",
    "first",
    "fullPage",
    "heavy",
    "hyphen",
    "left",
    "lowerLetter",
    "lowerRoman",
    "middleDot",
    "none",
    "nothing",
    "numbering",
    "oddPage",
    "ordinal",
    "ordinalText",
    "page",
    "pageBottom",
    "paragraph",
    "right",
    "sectEnd",
    "separate",
    "space",
    "subscript",
    "superscript",
    "textFit",
    "textWrapping",
    "underscore",
    "upperLetter",
    "upperRoman",
};

namespace {

struct TIndexes {
    TOoxmlNameIndex elements;
    TOoxmlNameIndex values;
    bool built = false;
};

TIndexes& Indexes()
{
    // Made on the first call, so it is there even for a caller that runs during static
    // initialization.
    static TIndexes indexes;
    return indexes;
}

// Walks from the last position to the first, so that the final write to first is the letter's
// lowest position, while last keeps the highest. In the element table b is met at 5, 4, 3 and 2,
// which gives last 5 and first 2. Positions are stored in a byte and 255 means none, so a table
// must have fewer than 255 names.
template <size_t N> void BuildIndex(const std::array<std::string_view, N>& table, TOoxmlNameIndex& index)
{
    index.first.fill(255);
    index.last.fill(255);
    for (size_t position = N; position >= 1; --position) {
        const char c = table[position - 1].front();
        if (c < 'a' || c > 'z')
            continue;
        const size_t letter = size_t(c - 'a');
        index.first[letter] = uint8_t(position);
        if (index.last[letter] == 255 || index.last[letter] < position)
            index.last[letter] = uint8_t(position);
    }
}

void EnsureIndexes()
{
    if (!Indexes().built)
        BuildOoxmlNameIndexes();
}

// Returns a 1-based position. For "b" in the element table the stretch is 2 to 5: middle 3 is
// "bookmarkEnd", which is greater, so high becomes 2 and the next middle, 2, matches.
template <size_t N>
int Lookup(const std::array<std::string_view, N>& table, const TOoxmlNameIndex& index, std::string_view name)
{
    if (name.empty() || name.front() < 'a' || name.front() > 'z')
        return 0;
    const size_t letter = size_t(name.front() - 'a');
    if (index.last[letter] == 255)
        return 0;
    int low = index.first[letter];
    int high = index.last[letter];
    // Byte-wise order, as the tables are sorted: capitals come before small letters.
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = table[size_t(middle - 1)].compare(name);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

void TearDownOoxmlNames()
{
    // The arrays keep their contents; with the flag off the next accessor call fills them again.
    Indexes().built = false;
}

} // namespace

std::string FormatOpenXmlSchemaUri(std::string_view path)
{
    return std::string(kOpenXmlSchemaRoot) + std::string(path);
}

std::string FormatWmlContentType(std::string_view name)
{
    return "application/vnd.openxmlformats-officedocument.wordprocessingml." + std::string(name) + "+xml";
}

std::string FormatOfficeRelationshipType(std::string_view name)
{
    return FormatOpenXmlSchemaUri("/officeDocument/2006/relationships/") + std::string(name);
}

void BuildOoxmlNameIndexes()
{
    TIndexes& indexes = Indexes();
    BuildIndex(WmlElementNames, indexes.elements);
    BuildIndex(WmlValueNames, indexes.values);
    indexes.built = true;
}

VEL_ENGINE_UNIT(TEngineUnitOrder::OoxmlConstants, "ooxml names", BuildOoxmlNameIndexes, TearDownOoxmlNames);

const TOoxmlNameIndex& WmlElementIndex()
{
    EnsureIndexes();
    return Indexes().elements;
}

const TOoxmlNameIndex& WmlValueIndex()
{
    EnsureIndexes();
    return Indexes().values;
}

int LookupWmlElement(std::string_view qualifiedName)
{
    if (!qualifiedName.starts_with("w:"))
        return 0;
    // "w:tbl" is looked up as "tbl" and gives 96; "w:" alone leaves an empty name and gives 0.
    return Lookup(WmlElementNames, WmlElementIndex(), qualifiedName.substr(2));
}

int LookupWmlValue(std::string_view value)
{
    return Lookup(WmlValueNames, WmlValueIndex(), value);
}

} // namespace vel
