/*
 * Finds a font able to draw a given character by testing candidates in order of preference against
 * the character list of each. The lists are loaded lazily and attached to the registry entries, so
 * a repeated search costs a binary search per font. FontFits is the common test, and it may
 * rewrite the character for symbol fonts.
 */
#include "editing/content/FontFallback.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/ParContent.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace vel {

namespace {

// The slot of a registry entry that holds its coverage.
constexpr size_t kCoverageSlot = 0;

// The faces tried when neither the font nor the document's fonts draw a character.
constexpr const char16_t* kFallbackFaces[] = { u"Arial", u"Times New Roman", u"Verdana", u"Tahoma",
    u"Microsoft Sans Serif", u"Georgia", u"Cambria", u"Calibri", u"Aptos" };

// Hangs on a registry entry through its attachment slot and therefore lives as long as the
// attachment does.
class TFontCoverage final : public TRegFontAttachment {
public:
    std::vector<char32_t> Codes;
};

// Every font a font code of the document names, from the last paragraph to the first.
std::vector<TFontHandle> FontsInUse(const TDoc& doc)
{
    std::vector<TFontHandle> fonts;
    // The set filters repeats while the vector keeps the order of discovery, which is the order of
    // trial.
    std::unordered_set<TFontHandle> seen;
    for (int32_t p = doc.ParCount() - 1; p >= 0; --p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcFont && seen.insert(item.Entry.Value).second)
                fonts.push_back(item.Entry.Value);
    }
    return fonts;
}

} // namespace

TRegFont* FontEntryOf(TFontHandle font)
{
    TFontManager* manager = FontManager();
    if (!manager)
        return nullptr;
    if (TRegFont* entry = manager->Font(font))
        return entry;
    return manager->Font(manager->DefaultFont());
}

const std::vector<char32_t>& LoadFontCoverage(TRegFont& entry)
{
    auto& slot = entry.Attached[kCoverageSlot];
    auto* coverage = dynamic_cast<TFontCoverage*>(slot.get());
    if (!coverage) {
        // The attachment is stored even when no face could be resolved. Its list is then empty, so
        // the font fits nothing and is not resolved again on every search.
        auto made = std::make_unique<TFontCoverage>();
        if (TFontManager* manager = FontManager())
            if (const TFontFacePtr& face = manager->ResolveFace(entry, false, false).face)
                made->Codes = face->CharacterMap();
        // The raw pointer is taken before the move, which leaves `made` null.
        coverage = made.get();
        slot = std::move(made);
    }
    return coverage->Codes;
}

bool FontFits(TRegFont& entry, char32_t& ch)
{
    const std::vector<char32_t>& codes = LoadFontCoverage(entry);
    if (std::binary_search(codes.begin(), codes.end(), ch))
        return true;
    // For example, U+F041 is looked up as 0x41. The character is changed only on a match, so a
    // font that fails leaves it intact for the next candidate.
    if (entry.IsSymbol && ch >= 0xF000 && std::binary_search(codes.begin(), codes.end(), ch - 0xF000)) {
        ch -= 0xF000;
        return true;
    }
    return false;
}

TRegFont* FindFontForText(TDoc& doc, char32_t& ch, TRegFont* font, bool fontsInUse)
{
    TFontManager* manager = FontManager();
    if (!manager)
        return nullptr;
    if (font && FontFits(*font, ch))
        return font;
    if (fontsInUse) {
        // The font passed in is skipped because it has already been tried above.
        for (const TFontHandle handle : FontsInUse(doc))
            if (TRegFont* entry = manager->Font(handle); entry && entry != font && FontFits(*entry, ch))
                return entry;
        for (const std::u16string& name : manager->FavouriteFonts)
            if (TRegFont* entry = manager->FindFont(name); entry && FontFits(*entry, ch))
                return entry;
    }
    for (const char16_t* name : kFallbackFaces)
        if (TRegFont* entry = manager->FindFont(name); entry && FontFits(*entry, ch))
            return entry;
    // This comes last because it may load the character list of every registered font.
    for (const auto& [name, entry] : manager->GetFontNames(false))
        if (entry && FontFits(*entry, ch))
            return entry;
    return nullptr;
}

} // namespace vel
