// Font faces for metafile text, found through fontconfig.
#include "platform/graphics/metafile/Metafile.h"

#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <tuple>

namespace vel {

namespace {

// Chooses the face for metafile text: ResolveMetafileFont asks the resolver when one is set and
// otherwise uses a cached fontconfig lookup. The resolver is a function-local static handed out by
// reference, so it is built on first use and shared.
TMetafileFontResolver& Resolver()
{
    static TMetafileFontResolver resolver;
    return resolver;
}

TFontFacePtr FontconfigFace(const std::string& family, int weight, bool italic)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, TFontFacePtr> cache;
    // Weights collapse to two before the lookup, so 400 and 500 share one cache entry and 600 and
    // 700 another.
    const bool bold = weight >= 600;
    std::lock_guard lock(mutex);
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    TFontFacePtr face;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FAMILY,
            reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The file string belongs to the match, so the face is loaded before that pattern
                // is destroyed.
                face = LoadFontFace(reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // A null face is cached too, so a family that failed is not searched for again.
    cache.emplace(key, face);
    return face;
}

} // namespace

TFontFacePtr ResolveMetafileFont(const std::string& family, int weight, bool italic)
{
    if (Resolver())
        return Resolver()(family, weight, italic);
    return FontconfigFace(family, weight, italic);
}

} // namespace vel
