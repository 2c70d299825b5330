#include "document/fonts/FontSource.h"

#include "platform/TextConv.h"

#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <tuple>

namespace vel {

namespace {

FcConfig* Config()
{
    static bool ok = FcInit();
    return ok ? FcConfigGetCurrent() : nullptr;
}

// Fontconfig answers questions on several threads at once (the start-up read-ahead asks beside the
// window), but not beside a change of its fonts: adding or clearing this process's own fonts grows
// or frees the font set a match is reading, and a rescan replaces the whole configuration. Questions
// hold this lock shared, changes hold it alone.
std::shared_mutex& FontSetLock()
{
    static std::shared_mutex lock;
    return lock;
}

} // namespace

void LoadFontConfiguration()
{
    Config();
}

namespace {

std::string FcString(FcPattern* p, const char* object)
{
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

std::vector<TEnumeratedFace> ListSystemFaces()
{
    std::vector<TEnumeratedFace> out;
    const std::shared_lock fonts(FontSetLock());
    FcConfig* config = Config();
    if (!config)
        return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::set<std::u16string> seen;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            const std::u16string family = Utf8ToUtf16(FcString(font, FC_FAMILY));
            if (family.empty() || family[0] == u'@' || !seen.insert(family).second)
                continue;
            TEnumeratedFace face;
            face.family = family;
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                // Symbol-encoded fonts map their glyphs into the private use area at U+F020-U+F0FF.
                if (FcCharSetHasChar(cs, 'A'))
                    face.charSet = kAnsiCharSet;
                else if (FcCharSetHasChar(cs, 0xF041) || FcCharSetHasChar(cs, 0xF020))
                    face.charSet = kSymbolCharSet;
                else
                    face.charSet = kDefaultCharSet;
            }
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            // Pitch in the low bits (1 fixed, 2 variable); fixed-pitch faces belong to the modern family.
            face.pitchAndFamily = spacing >= FC_MONO ? (0x30 | 1) : 2;
            out.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

// Answers of the system's font matching, by requested name and style: the same request always gets
// the same face until the installed fonts change, and one match costs a fontconfig substitution
// (a fraction of a millisecond) that loading and laying out ask for again and again. The list of
// installed families and the family found for a character the requested family lacks are kept the
// same way: each costs a pass over every installed font.
struct TMatchCache {
    std::mutex mutex;
    // Counts the changes of the installed fonts: an answer worked out before a change (on another
    // thread, while the change was made) is given but not kept.
    uint64_t generation = 0;
    std::map<std::tuple<std::u16string, bool, bool>, std::optional<TMatchedFace>> answers;
    std::optional<std::vector<TEnumeratedFace>> faces;
    std::map<std::pair<std::u16string, char32_t>, std::u16string> familyForChar;
    // The family found for a substituted request without its character and which installed fonts
    // have that character: all that fontconfig's sort of the request depends on.
    struct TSortAnswer {
        FcPattern* request;
        std::vector<bool> coverage;
        std::u16string family;
    };
    std::multimap<FcChar32, TSortAnswer> bySort;
    void ForgetSorts()
    {
        for (auto& [hash, answer] : bySort)
            FcPatternDestroy(answer.request);
        bySort.clear();
    }
};

TMatchCache& MatchCache()
{
    static TMatchCache cache;
    return cache;
}

void ForgetMatches()
{
    std::lock_guard lock(MatchCache().mutex);
    ++MatchCache().generation;
    MatchCache().answers.clear();
    MatchCache().faces.reset();
    MatchCache().familyForChar.clear();
    MatchCache().ForgetSorts();
}

std::optional<TMatchedFace> MatchWithFontconfig(const std::u16string& family, bool bold, bool italic)
{
    const std::shared_lock fonts(FontSetLock());
    FcConfig* config = Config();
    if (!config)
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    const std::string name = Utf16ToUtf8(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    TMatchedFace m;
    m.file = FcString(match, FC_FILE);
    FcPatternGetInteger(match, FC_INDEX, 0, &m.index);
    m.family = FcString(match, FC_FAMILY);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A match reports the weight and slant asked for even when the family lacks them; fontconfig then
    // marks that it would embolden or shear the face, and the face itself is regular or upright.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    FcMatrix* matrix = nullptr;
    const bool sheared
        = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0;
    m.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
    m.italic = slant != FC_SLANT_ROMAN && !sheared;
    FcPatternDestroy(match);
    if (m.file.empty())
        return std::nullopt;
    return m;
}

} // namespace

std::optional<TMatchedFace> MatchSystemFace(const std::u16string& family, bool bold, bool italic)
{
    TMatchCache& cache = MatchCache();
    const auto key = std::make_tuple(family, bold, italic);
    uint64_t generation = 0;
    {
        std::lock_guard lock(cache.mutex);
        if (const auto it = cache.answers.find(key); it != cache.answers.end())
            return it->second;
        generation = cache.generation;
    }
    auto answer = MatchWithFontconfig(family, bold, italic);
    std::lock_guard lock(cache.mutex);
    if (cache.generation == generation)
        cache.answers.emplace(key, answer);
    return answer;
}

std::vector<TEnumeratedFace> EnumerateSystemFaces()
{
    TMatchCache& cache = MatchCache();
    uint64_t generation = 0;
    {
        std::lock_guard lock(cache.mutex);
        if (cache.faces)
            return *cache.faces;
        generation = cache.generation;
    }
    std::vector<TEnumeratedFace> faces = ListSystemFaces();
    std::lock_guard lock(cache.mutex);
    if (cache.generation == generation)
        cache.faces = faces;
    return faces;
}

std::u16string SystemFamilyForChar(char32_t ch, const std::u16string& preferred)
{
    TMatchCache& cache = MatchCache();
    const auto key = std::make_pair(preferred, ch);
    uint64_t generation = 0;
    {
        std::lock_guard lock(cache.mutex);
        if (const auto it = cache.familyForChar.find(key); it != cache.familyForChar.end())
            return it->second;
        generation = cache.generation;
    }
    // The first font with the character in fontconfig's order for a request of the preferred family
    // and that character. The character has to be part of the request: the order of the fonts that
    // have it is not the same as in the order for the family alone, as the first font ranked for each
    // of the request's languages moves up and which font that is depends on the character.
    std::u16string found;
    const std::shared_lock fonts(FontSetLock());
    FcConfig* config = Config();
    if (!config)
        return found;
    FcPattern* pattern = FcPatternCreate();
    const std::string name = Utf16ToUtf8(preferred);
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, FcChar32(ch));
    FcPatternAddCharSet(pattern, FC_CHARSET, cs);
    FcCharSetDestroy(cs);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // Characters that the same installed fonts have get the same sort, so the answer for one serves
    // the others: a CJK text asks for dozens of characters that only one font has.
    FcCharSet* requested = nullptr;
    FcValue extra;
    const bool single = FcPatternGetCharSet(pattern, FC_CHARSET, 0, &requested) == FcResultMatch
        && FcPatternGet(pattern, FC_CHARSET, 1, &extra) != FcResultMatch && FcCharSetCount(requested) == 1
        && FcCharSetHasChar(requested, FcChar32(ch));
    FcPattern* request = nullptr;
    FcChar32 hash = 0;
    std::vector<bool> coverage;
    if (single) {
        request = FcPatternDuplicate(pattern);
        FcPatternDel(request, FC_CHARSET);
        hash = FcPatternHash(request);
        for (FcSetName setName : { FcSetSystem, FcSetApplication }) {
            const FcFontSet* set = FcConfigGetFonts(config, setName);
            for (int i = 0; set && i < set->nfont; ++i) {
                FcCharSet* fcs = nullptr;
                coverage.push_back(FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) == FcResultMatch
                    && fcs && FcCharSetHasChar(fcs, FcChar32(ch)));
            }
        }
        std::lock_guard lock(cache.mutex);
        for (auto [it, end] = cache.bySort.equal_range(hash); it != end; ++it)
            if (it->second.coverage == coverage && FcPatternEqual(it->second.request, request)) {
                found = it->second.family;
                if (cache.generation == generation)
                    cache.familyForChar.emplace(key, found);
                FcPatternDestroy(request);
                FcPatternDestroy(pattern);
                return found;
            }
    }
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (sorted) {
        for (int i = 0; i < sorted->nfont && found.empty(); ++i) {
            FcCharSet* fcs = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &fcs) == FcResultMatch && fcs
                && FcCharSetHasChar(fcs, FcChar32(ch)))
                found = Utf8ToUtf16(FcString(sorted->fonts[i], FC_FAMILY));
        }
        FcFontSetDestroy(sorted);
    }
    std::lock_guard lock(cache.mutex);
    if (cache.generation != generation) {
        if (request)
            FcPatternDestroy(request);
        return found;
    }
    if (request)
        cache.bySort.emplace(hash, TMatchCache::TSortAnswer { request, std::move(coverage), found });
    cache.familyForChar.emplace(key, found);
    return found;
}

bool AddProcessFontFile(const std::filesystem::path& file)
{
    const std::unique_lock fonts(FontSetLock());
    FcConfig* config = Config();
    ForgetMatches();
    return config && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
}

void ClearProcessFonts()
{
    const std::unique_lock fonts(FontSetLock());
    ForgetMatches();
    if (FcConfig* config = Config())
        FcConfigAppFontClear(config);
}

void RescanSystemFonts()
{
    const std::unique_lock fonts(FontSetLock());
    ForgetMatches();
    if (Config())
        FcInitBringUptoDate();
}

} // namespace vel
