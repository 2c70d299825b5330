/*
 * Maps RTF control word names to keyword numbers and back, a number being the name's position in
 * one sorted table. That position is what callers compare with the rk_ constants, so adding or
 * moving a name shifts the numbers after it and the constants must follow. Names of one or two
 * letters are found by direct indexing, longer ones through a hash table. The index is built once,
 * at engine start or by the first lookup, and is only read afterwards.
 */
#include "formats/import/rtf/RtfKeywords.h"

#include "services/Engine.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace vel {

namespace {

// Sorted in ascending byte order: the index relies on all names sharing their first two letters
// standing next to each other.
constexpr const char* kKeywords[kRtfKeywordCount] = {
    "aenddoc",
    "aendnotes",
    "aftncn",
    "aftnnalc",
    "aftnnar",
    "aftnnauc",
    "aftnnchi",
    "aftnnrlc",
    "aftnnruc",
    "aftnrestart",
    "aftnrstcont",
    "aftnsep",
    "aftnsepc",
    "aftnstart",
    "alntblind",
    "alt",
    "annotation",
    "ansicpg",
    "atnauthor",
    "atnicn",
    "atnid",
    "atnref",
    "atntime",
    "atrfend",
    "atrfstart",
    "author",
    "autosavedorigfmt",
    "autosavedorigname",
    "b",
    "bin",
    "bkmkend",
    "bkmkstart",
    "blue",
    "brdrb",
    "brdrbtw",
    "brdrcf",
    "brdrdash",
    "brdrdashd",
    "brdrdashdd",
    "brdrdashdotstr",
    "brdrdashsm",
    "brdrdb",
    "brdrdot",
    "brdremboss",
    "brdrengrave",
    "brdrhair",
    "brdrinset",
    "brdrl",
    "brdrnone",
    "brdroutset",
    "brdrr",
    "brdrs",
    "brdrt",
    "brdrth",
    "brdrthtnlg",
    "brdrthtnmg",
    "brdrthtnsg",
    "brdrtnthlg",
    "brdrtnthmg",
    "brdrtnthsg",
    "brdrtnthtnlg",
    "brdrtnthtnmg",
    "brdrtnthtnsg",
    "brdrtriple",
    "brdrw",
    "brdrwavy",
    "brdrwavydb",
    "brsp",
    "bullet",
    "buptim",
    "bxe",
    "caps",
    "category",
    "cbpat",
    "cell",
    "cellx",
    "cf",
    "cfpat",
    "charscalex",
    "chcbpat",
    "chcfpat",
    "chftn",
    "chftnsep",
    "chftnsepc",
    "chshdng",
    "clbrdrb",
    "clbrdrl",
    "clbrdrr",
    "clbrdrt",
    "clcbpat",
    "clcfpat",
    "clipbank",
    "clpadb",
    "clpadfb",
    "clpadfl",
    "clpadfr",
    "clpadft",
    "clpadl",
    "clpadr",
    "clpadt",
    "clrltvwdth",
    "clshdng",
    "clvertalb",
    "clvertalc",
    "clvertalt",
    "clvmgf",
    "clvmrg",
    "collapsedh",
    "colno",
    "colortbl",
    "cols",
    "colsr",
    "colsx",
    "column",
    "colw",
    "comment",
    "company",
    "contextualspace",
    "cpg",
    "creatim",
    "cs",
    "ctrl",
    "datafield",
    "deflang",
    "deflangcoding",
    "deftab",
    "deleted",
    "dn",
    "do",
    "doccomm",
    "dptxbxtext",
    "dropcapli",
    "dropcapt",
    "ds",
    "dskcharnr",
    "dskparnr",
    "dxfrtext",
    "dy",
    "embo",
    "emdash",
    "emfblip",
    "endash",
    "endnhere",
    "expnd",
    "expndtw",
    "f",
    "facingp",
    "falt",
    "fcharset",
    "fet",
    "fi",
    "field",
    "file",
    "filetbl",
    "fldinst",
    "fldrslt",
    "fn",
    "fnetwork",
    "fontemb",
    "fontfile",
    "fonttbl",
    "footer",
    "footerf",
    "footerl",
    "footerr",
    "footery",
    "footnote",
    "fs",
    "ftnalt",
    "ftnbj",
    "ftncn",
    "ftnnalc",
    "ftnnar",
    "ftnnauc",
    "ftnnchi",
    "ftnnrlc",
    "ftnnruc",
    "ftnrestart",
    "ftnrstcont",
    "ftnrstpg",
    "ftnsep",
    "ftnsepc",
    "ftnstart",
    "ftntj",
    "generator",
    "green",
    "header",
    "headerf",
    "headerl",
    "headerr",
    "headery",
    "highlight",
    "hr",
    "htmautsp",
    "hyphauto",
    "hyphcaps",
    "hyphconsec",
    "hyphhotz",
    "hyphpar",
    "i",
    "ilvl",
    "impr",
    "info",
    "intbl",
    "ixe",
    "jclisttab",
    "jpegblip",
    "jpegdata",
    "keep",
    "keepn",
    "keepnoff",
    "keepoff",
    "kerning",
    "keycode",
    "keywords",
    "landscape",
    "lang",
    "ldblquote",
    "levelfollow",
    "leveljc",
    "levellegal",
    "levelnfc",
    "levelnorestart",
    "levelnumbers",
    "levelpicture",
    "levelstartat",
    "leveltext",
    "lfolevel",
    "li",
    "line",
    "linebetcol",
    "linecont",
    "linemod",
    "lineppage",
    "linerestart",
    "linestarts",
    "linex",
    "list",
    "listhybrid",
    "listid",
    "listlevel",
    "listoverride",
    "listoverridecount",
    "listoverridestartat",
    "listoverridetable",
    "listpicture",
    "listsimple",
    "listtable",
    "listtext",
    "lndscpsxn",
    "lquote",
    "ls",
    "mac",
    "manager",
    "margb",
    "margbsxn",
    "margl",
    "marglsxn",
    "margmirror",
    "margr",
    "margrsxn",
    "margt",
    "margtsxn",
    "min",
    "mo",
    "nextfile",
    "nofchars",
    "nofcharsws",
    "nofpages",
    "nofwords",
    "noline",
    "nonshppict",
    "nosupersub",
    "nowidctlpar",
    "objalias",
    "objclass",
    "objdata",
    "object",
    "objname",
    "objsect",
    "objtime",
    "operator",
    "outl",
    "outlinelevel",
    "page",
    "pagebb",
    "pagebboff",
    "paperh",
    "paperw",
    "par",
    "pard",
    "pghsxn",
    "pgncont",
    "pgndec",
    "pgnlcltr",
    "pgnlcrm",
    "pgnrestart",
    "pgnstarts",
    "pgnucltr",
    "pgnucrm",
    "pgwsxn",
    "pich",
    "pichgoal",
    "picprop",
    "picscalex",
    "picscaley",
    "pict",
    "picw",
    "picwgoal",
    "plain",
    "pn",
    "pnf",
    "pngblip",
    "pnhang",
    "pnindent",
    "pnlvl",
    "pnlvlblt",
    "pnprev",
    "pnseclvl",
    "pnstart",
    "pntext",
    "pntxta",
    "pntxtb",
    "printim",
    "private1",
    "qc",
    "qj",
    "ql",
    "qr",
    "rdblquote",
    "red",
    "result",
    "revtbl",
    "revtim",
    "ri",
    "row",
    "rquote",
    "rxe",
    "s",
    "sa",
    "saauto",
    "saftnnalc",
    "saftnnar",
    "saftnnauc",
    "saftnnchi",
    "saftnnrlc",
    "saftnnruc",
    "saftnrestart",
    "saftnrstcont",
    "saftnstart",
    "sb",
    "sbasedon",
    "sbauto",
    "sbkcol",
    "sbkeven",
    "sbknone",
    "sbkodd",
    "sbkpage",
    "scaps",
    "sec",
    "sect",
    "sectd",
    "sectfullsaved",
    "sftnbj",
    "sftnnalc",
    "sftnnar",
    "sftnnauc",
    "sftnnchi",
    "sftnnrlc",
    "sftnnruc",
    "sftnrestart",
    "sftnrstcont",
    "sftnrstpg",
    "sftnstart",
    "sftntj",
    "shad",
    "shading",
    "shift",
    "shp",
    "shpbottom",
    "shpbottompg",
    "shpfhdr",
    "shpinst",
    "shpleft",
    "shpleftpg",
    "shppict",
    "shpright",
    "shprightpg",
    "shprslt",
    "shpsel",
    "shptop",
    "shptoppg",
    "shptxt",
    "shpwr",
    "shpwrk",
    "shpz",
    "sl",
    "slmult",
    "sn",
    "snext",
    "sp",
    "stloverrides",
    "strike",
    "striked",
    "stylesheet",
    "sub",
    "subject",
    "super",
    "sv",
    "svgdata",
    "tab",
    "tb",
    "tblseltype",
    "tc",
    "template",
    "title",
    "titlepg",
    "tldot",
    "tlhyph",
    "tlul",
    "tqc",
    "tqdec",
    "tqr",
    "trbrdrb",
    "trbrdrh",
    "trbrdrl",
    "trbrdrr",
    "trbrdrt",
    "trbrdrv",
    "trcbpat",
    "trcfpat",
    "trftswidth",
    "trgaph",
    "trhdr",
    "trkeep",
    "trleft",
    "trowd",
    "trpaddb",
    "trpaddfb",
    "trpaddfl",
    "trpaddfr",
    "trpaddft",
    "trpaddl",
    "trpaddr",
    "trpaddt",
    "trqc",
    "trql",
    "trqr",
    "trrh",
    "trshdng",
    "trwwidth",
    "tx",
    "txe",
    "u",
    "uc",
    "ud",
    "ul",
    "ulc",
    "uld",
    "uldash",
    "uldashd",
    "uldashdd",
    "uldb",
    "ulhwave",
    "ulldash",
    "ulnone",
    "ulth",
    "ulthd",
    "ulthdash",
    "ulthdashd",
    "ulthdashdd",
    "ulthldash",
    "ululdbwave",
    "ulw",
    "ulwave",
    "up",
    "upr",
    "useltbaln",
    "version",
    "viewscale",
    "viewzk",
    "widctlpar",
    "widowctrl",
    "wmetafile",
    "wrttarg",
    "wrttargrelto",
    "wrttargtype",
    "xe",
    "yr",
    "yxe",
    "zoomtofitpage",
};

// One slot serves each pair of starting letters, with -1 for nothing found. For "do", `exact` is
// the number of "do" itself and `first` that of "doccomm". A negative `first` lets a lookup reject
// a longer name without probing the hash table.
struct TwoLetterSlot {
    int16_t exact = -1; // the keyword made of exactly these two letters
    int16_t first = -1; // first and last keyword of three or more letters with this prefix
    int16_t last = -1;
};

// Names of three or more letters are found by hash in an open-addressed table (linear probing),
// a quarter full: one probe answers most lookups, where a walk over the names sharing the first two
// letters would compare against several (some prefixes start dozens of names).
constexpr size_t kHashSlots = 2048;
// With 2048 slots this allows up to 512 keywords. The spare room is also what ends a search:
// probing stops at an empty slot, so a full table would loop forever on an unknown name. The slot
// count must stay a power of two, because positions are wrapped with a mask of kHashSlots - 1.
static_assert(kHashSlots >= 4 * size_t(kRtfKeywordCount));

// Uses the same seed and step that are open to callers through the header, so a hash gathered
// letter by letter while a name is read equals the one computed here. Changing the calculation in
// one place alone would make lookups miss. Overflow simply wraps, as unsigned arithmetic does.
uint32_t HashName(std::string_view name)
{
    uint32_t h = kRtfKeywordHashSeed;
    for (char c : name)
        h = RtfKeywordHashStep(h, c);
    return h;
}

// Keyword numbers are held as int16_t and name lengths as uint8_t, which keeps the tables small
// but limits a keyword to 255 characters.
struct KeywordIndex {
    std::array<uint8_t, kRtfKeywordCount> lengths {};
    // Indexed by the letter's distance from 'a', so "f" is at 5.
    std::array<int16_t, 26> single {};
    std::array<TwoLetterSlot, 26 * 26> pairs {};
    // Holds keyword numbers rather than names; a candidate is confirmed against the name table.
    std::array<int16_t, kHashSlots> hashed {};
};

// Written only while the index is being built; readers must pass through BuildRtfKeywordIndex
// first.
KeywordIndex gIndex;
std::once_flag gIndexBuilt;
// Lets later calls see with one atomic load that the index is complete, without entering
// call_once.
std::atomic<bool> gIndexReady { false };

void BuildIndexOnce()
{
    // Empty entries must be -1 because 0 is a real keyword number, that of "aenddoc". The zeros
    // from static initialization would make missing names look like that keyword.
    gIndex.single.fill(-1);
    gIndex.pairs.fill(TwoLetterSlot {});
    gIndex.hashed.fill(-1);
    for (int i = 0; i < kRtfKeywordCount; ++i) {
        const std::string_view name = kKeywords[i];
        gIndex.lengths[size_t(i)] = uint8_t(name.size());
        if (name.size() == 1) {
            gIndex.single[size_t(name[0] - 'a')] = int16_t(i);
            continue;
        }
        // The pair is read as a two-digit number in base 26: "bin" gives 1 * 26 + 8 = 34. Every
        // name in the table must therefore start with lowercase letters in its first two places,
        // or the position would fall in the wrong slot or outside the array.
        TwoLetterSlot& slot = gIndex.pairs[size_t((name[0] - 'a') * 26 + (name[1] - 'a'))];
        if (name.size() == 2) {
            slot.exact = int16_t(i);
        } else {
            slot.last = int16_t(i);
            // Names are visited in ascending order, so the first one met for a prefix has the
            // lowest number and later ones leave it alone.
            if (slot.first < 0)
                slot.first = int16_t(i);
            // The first of equal names wins, as a walk in keyword order would find it.
            for (size_t at = HashName(name) & (kHashSlots - 1);; at = (at + 1) & (kHashSlots - 1)) {
                // A slot taken by another name sends the search to the next one, and the mask
                // carries it from 2047 back to 0. Lookup must probe in this same order to find
                // what is stored here.
                const int16_t held = gIndex.hashed[at];
                if (held < 0) {
                    gIndex.hashed[at] = int16_t(i);
                    break;
                }
                if (std::string_view(kKeywords[held]) == name)
                    break;
            }
        }
    }
}

// Guards the array positions computed from letters. Uppercase is refused too, which fits RTF,
// where control words are case-sensitive.
bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

// Any number outside the table gives an empty view, so the -1 of a failed lookup may be passed in.
std::string_view RtfKeywordName(int index)
{
    return index >= 0 && index < kRtfKeywordCount ? std::string_view(kKeywords[index]) : std::string_view();
}

void BuildRtfKeywordIndex()
{
    // The acquire here pairs with the release store below: a thread that reads true also sees the
    // filled tables.
    if (gIndexReady.load(std::memory_order_acquire))
        return;
    // Threads arriving together wait here until one of them has built the index, so none goes on
    // to read it half filled.
    std::call_once(gIndexBuilt, BuildIndexOnce);
    gIndexReady.store(true, std::memory_order_release);
}

int LookupRtfKeyword(std::string_view name)
{
    // Names shorter than three letters never reach the hash table, so no hash is computed for them
    // and 0 is passed as a filler.
    return LookupRtfKeyword(name, name.size() >= 3 ? HashName(name) : 0);
}

// For a name of three or more letters, `nameHash` must equal HashName(name). A different value
// starts the probe at the wrong slot and can report a known keyword as missing.
int LookupRtfKeyword(std::string_view name, uint32_t nameHash)
{
    // Building on demand makes a lookup valid even before the engine has run its start-up units.
    BuildRtfKeywordIndex();
    // Both letters are checked before they are used as array positions, and the size is tested
    // between them so that name[1] is not read from a one-letter name.
    if (name.empty() || !IsLowerLetter(name[0]))
        return -1;
    if (name.size() == 1)
        return gIndex.single[size_t(name[0] - 'a')];
    if (!IsLowerLetter(name[1]))
        return -1;
    const TwoLetterSlot& slot = gIndex.pairs[size_t((name[0] - 'a') * 26 + (name[1] - 'a'))];
    if (name.size() == 2)
        return slot.exact;
    // Besides prefixes that start no longer keyword, this refuses names whose length could not
    // match a stored one-byte length.
    if (slot.first < 0 || name.size() > 255)
        return -1;
    // The lengths are compared first, so the names' own lengths need not be measured.
    for (size_t at = nameHash & (kHashSlots - 1);; at = (at + 1) & (kHashSlots - 1)) {
        const int16_t i = gIndex.hashed[at];
        // An empty slot proves the name absent: building would have put it here or earlier, and
        // nothing is ever removed from the table.
        if (i < 0)
            return -1;
        // Equal lengths are required before the bytes are compared, so "par" cannot match the
        // start of "pard" and memcmp stays within both names.
        if (gIndex.lengths[size_t(i)] == name.size()
            && std::memcmp(name.data(), kKeywords[i], name.size()) == 0)
            return i;
    }
}

// Registers the build as an engine unit, so that the cost is normally paid at start-up rather than
// in the first lookup. A repeated call is harmless.
VEL_ENGINE_UNIT(TEngineUnitOrder::RtfKeywords, "rtf keywords", BuildRtfKeywordIndex, nullptr);

} // namespace vel
