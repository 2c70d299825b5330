#include "document/model/CharClasses.h"

#include "services/Engine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace vel {

namespace {

std::vector<char16_t> Range(char16_t from, char16_t to)
{
    std::vector<char16_t> v;
    for (char32_t c = from; c <= to; ++c)
        v.push_back(char16_t(c));
    return v;
}

std::vector<char16_t> Join(std::initializer_list<std::vector<char16_t>> parts)
{
    std::vector<char16_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

std::vector<char16_t> Ascii(const char* chars)
{
    std::vector<char16_t> v;
    for (const char* p = chars; *p; ++p)
        v.push_back(char16_t(uint8_t(*p)));
    return v;
}

constexpr std::array<char16_t, 8> kMarkSymbols = { 2, 4, 5, 11, 12, 15, 0x20, 0xA0 };
constexpr std::array<uint8_t, 8> kMarkGlyphs = { 0xB6, 0xA4, 0xA4, 0xB0, '-', '-', 0x20, 0xB0 };

struct TClassTables {
    TCharSet space, spaceOrTab, noBreakSpace, quote, dash, delimiter, breakOrSpace, breakCode, pathDelimiter,
        pathModeDelimiter, url, urlTrim, sentencePunctuation;
    // Two bits per UTF-16 code: 16 KB.
    std::array<uint8_t, 65536 / 4> classes {};
    bool pathMode = false;

    TClassTables() { Build(); }

    void Build()
    {
        const std::vector<char16_t> spaces
            = Join({ { 11, 0x20, 0xA0, 0x1680 }, Range(0x2000, 0x200B), { 0x202F, 0x205F, 0x3000, 0xFEFF } });
        space = TCharSet(spaces);
        spaceOrTab = TCharSet(Join({ spaces, { 9 } }));
        noBreakSpace = TCharSet({ 11, 0xA0, 0x202F, 0xFEFF });
        quote = TCharSet({ 0x22, 0x27, 0x60, 0xAB, 0xBB, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E });
        dash = TCharSet({ 12, 15, 0x2D, 0x2010, 0x2011, 0x2013, 0x2014, 0x2015 });
        delimiter = TCharSet(Join({ Range(2, 10), { 12, 16 }, Ascii("!\"#$%()*+,-./:;<=>?@[\\]^_{|}~"),
            { 0xA1, 0xA3, 0xA9, 0xAB, 0xAE, 0xB0, 0xBB, 0xBF, 0x2011, 0x2013, 0x2014, 0x201C, 0x201D, 0x201E,
                0x2026, 0x20AC, 0x2122 },
            spaces }));
        breakOrSpace = TCharSet(Join({ Range(2, 9), spaces }));
        breakCode = TCharSet(Range(2, 8));
        const std::vector<char16_t> path = Join({ Ascii("\"*/:<>?[\\]{|}"), Range(0, 31) });
        pathDelimiter = TCharSet(path);
        // A path is looked up whole, so its separators and a drive colon do not end it: only what
        // cannot stand in a path at all (controls, wildcards, quotes, brackets) and the blanks do.
        pathModeDelimiter = TCharSet(Join({ Ascii("\"*<>?[]{|}"), Range(0, 31), spaces }));
        // The digits and ASCII letters join the URL characters with the RTF character table.
        url = TCharSet(Join(
            { Ascii("!\"#$%&'()*+,-./:;<=>?@[\\]_~"), Range('0', '9'), Range('A', 'Z'), Range('a', 'z') }));
        urlTrim = TCharSet(Ascii("!\"%&()+,-.:;<>?@]"));
        sentencePunctuation = TCharSet(
            Join({ Ascii("!\"'(),.:;?`"), { 0xAB, 0xBB, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E } }));
        ResetClasses();
    }

    void ResetClasses()
    {
        classes.fill(0xFF); // every code "not yet known"
        for (char16_t c : delimiter.Codes())
            Set(c, ccDelimiter);
        Set(15, ccWord); // the optional hyphen joins the parts of a word
        // Superscript digits, ordinal indicators and vulgar fractions count as letters or digits in
        // Unicode but separate words here.
        for (char16_t c : { 0xB2, 0xB3, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE })
            Set(c, ccDelimiter);
        pathMode = false;
    }

    uint8_t Get(char16_t c) const { return (classes[c >> 2] >> ((c & 3) * 2)) & 3; }
    void Set(char16_t c, uint8_t cls)
    {
        const int shift = (c & 3) * 2;
        classes[c >> 2] = uint8_t((classes[c >> 2] & ~(3 << shift)) | ((cls & 3) << shift));
    }
};

TClassTables& Tables()
{
    static TClassTables tables;
    return tables;
}

// Letters, digits and other numbers, and combining marks (so a decomposed accent stays inside its
// word) are word characters.
bool IsAlphaNumeric(char16_t c)
{
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
        return true;
    switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
        return true;
    default:
        return false;
    }
}

} // namespace

TCharSet::TCharSet(std::vector<char16_t> codes)
    : codes_(std::move(codes))
{
    std::sort(codes_.begin(), codes_.end());
    codes_.erase(std::unique(codes_.begin(), codes_.end()), codes_.end());
}

bool TCharSet::Contains(char16_t c) const
{
    return std::binary_search(codes_.begin(), codes_.end(), c);
}

const TCharSet& SpaceCharSet()
{
    return Tables().space;
}
const TCharSet& SpaceOrTabCharSet()
{
    return Tables().spaceOrTab;
}
const TCharSet& QuoteCharSet()
{
    return Tables().quote;
}
const TCharSet& DashCharSet()
{
    return Tables().dash;
}
const TCharSet& DelimiterCharSet()
{
    return Tables().delimiter;
}
const TCharSet& BreakOrSpaceCharSet()
{
    return Tables().breakOrSpace;
}
const TCharSet& BreakCodeCharSet()
{
    return Tables().breakCode;
}
const TCharSet& PathDelimiterCharSet()
{
    return Tables().pathDelimiter;
}
const TCharSet& PathModeDelimiterCharSet()
{
    return Tables().pathModeDelimiter;
}
const TCharSet& UrlCharSet()
{
    return Tables().url;
}
const TCharSet& UrlTrimCharSet()
{
    return Tables().urlTrim;
}

std::span<const char16_t> MarkSymbolCharSet()
{
    return kMarkSymbols;
}
std::span<const uint8_t> MarkSymbolGlyphs()
{
    return kMarkGlyphs;
}

int IsDelimiterChar(char16_t c)
{
    TClassTables& t = Tables();
    if (t.pathMode)
        return t.pathModeDelimiter.Contains(c) ? 1 : 0;
    uint8_t cls = t.Get(c);
    if (cls == ccUnknown) {
        cls = IsAlphaNumeric(c) ? ccWord : ccDelimiter;
        t.Set(c, cls);
    }
    return cls;
}

bool IsNonBlankDelimiter(char16_t c)
{
    return IsDelimiterChar(c) && !SpaceCharSet().Contains(c);
}

void SetCharClass(char16_t c, TCharClass cls)
{
    Tables().Set(c, cls);
}

void SetApostropheClass(int cls, bool apostropheSeparatesWords)
{
    const TCharClass value = cls == 2 ? (apostropheSeparatesWords ? ccDelimiter : ccWord) : TCharClass(cls);
    for (char16_t c : { u'\u0027', u'\u0060', u'\u2018', u'\u2019' })
        SetCharClass(c, value);
}

void SetPathMode(bool on)
{
    Tables().pathMode = on;
}

bool PathMode()
{
    return Tables().pathMode;
}

char16_t MapSpecialChar(char16_t c)
{
    switch (c) {
    case 9:
        return 9;
    case 11:
        return 7;
    case 12:
        return 8;
    case 15:
        return 6; // an imported 15 is a column break, unlike the program's own optional hyphen 15
    case 16:
    case 0x2011:
        return 12;
    case 31:
    case 0xAD:
        return 15;
    case 0xA0:
        return 11;
    default:
        return 0;
    }
}

bool IsCjkIdeograph(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F);
}

void InitCharClasses()
{
    Tables().Build();
}

// The class cache is the one table of characters that changes while the program runs; set-up builds it
// and teardown puts it back.
VEL_ENGINE_UNIT(TEngineUnitOrder::CharClasses, "character classes", InitCharClasses, InitCharClasses);

} // namespace vel
