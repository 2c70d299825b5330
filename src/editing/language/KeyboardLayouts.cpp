/*
 * Finds the keyboard layouts configured on the system and retypes a character as the same key
 * would give it on another layout. Refresh takes layout and variant names from the environment or
 * the system file and adds each layout's language id from the xkeyboard-config rules.
 * TypeCharOnLayout has KeyMapOf compile the layouts with xkbcommon, then goes from character to
 * key and from key to character. The language table and the key maps are built at first use and
 * kept, so a later change of the rules file goes unnoticed until the program restarts.
 */
#include "editing/language/KeyboardLayouts.h"

#include <unicode/uloc.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

namespace vel {

namespace {

constexpr const char* kRulesFile = "/usr/share/X11/xkb/rules/evdev.xml";
constexpr const char* kSystemKeyboardFile = "/etc/default/keyboard";

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    // Empty parts before a comma are kept, so positions in a variant list still match the layout
    // list: ",nodeadkeys" gives an empty part and then nodeadkeys. Empty text gives no parts.
    while (std::getline(in, part, ','))
        out.push_back(part);
    return out;
}

// The value of KEY="value" in a shell-style configuration file.
std::string ConfigValue(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Searching back from position 0 tests only the start of the line, so a line commented out
        // with # does not match. The first match wins.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// The text between <tag> and </tag> on a line, empty when the line has none.
std::string TagText(const std::string& line, const std::string& tag)
{
    const std::string open = "<" + tag + ">";
    const size_t a = line.find(open);
    if (a == std::string::npos)
        return {};
    const size_t b = line.find("</" + tag + ">", a);
    // With a at 4, an opening tag of 6 characters and b at 12, the text is the 2 characters from
    // 10.
    return b == std::string::npos ? std::string() : line.substr(a + open.size(), b - a - open.size());
}

// The two-letter language code of an ISO 639-2 code, as ICU knows them.
std::string TwoLetterLanguage(const std::string& three)
{
    static const std::map<std::string, std::string> codes = [] {
        std::map<std::string, std::string> map;
        for (const char* const* two = uloc_getISOLanguages(); two && *two; ++two)
            map.emplace(uloc_getISO3Language(*two), *two);
        return map;
    }();
    const auto it = codes.find(three);
    return it != codes.end() ? it->second : std::string();
}

// Layout name to language id, read once from the xkeyboard-config rules: each layout's first
// language with its first country, as a locale whose language id ICU knows.
const std::map<std::string, int32_t>& LayoutLanguages()
{
    static const std::map<std::string, int32_t> languages = [] {
        std::map<std::string, int32_t> map;
        std::ifstream in(kRulesFile);
        std::string line;
        bool inLayout = false;
        bool inVariants = false;
        std::string name, country, language;
        auto finish = [&] {
            if (name.empty() || language.empty())
                return;
            const std::string two = TwoLetterLanguage(language);
            if (two.empty())
                return;
            // Language de with country DE asks for de_DE; a locale without an id, or a layout
            // without a country, falls back to the bare language.
            uint32_t id = country.empty() ? 0 : uloc_getLCID((two + "_" + country).c_str());
            if (id == 0)
                id = uloc_getLCID(two.c_str());
            if (id != 0)
                map.emplace(name, int32_t(id));
        };
        while (std::getline(in, line)) {
            if (line.find("<layout>") != std::string::npos) {
                inLayout = true;
                inVariants = false;
                name.clear();
                country.clear();
                language.clear();
            } else if (line.find("</layout>") != std::string::npos) {
                inLayout = false;
            } else if (line.find("<variantList>") != std::string::npos) {
                if (inLayout && !inVariants)
                    finish();
                // Variants carry names and languages of their own. Reading stops here until the
                // next layout begins, so they cannot fill a field the layout left empty.
                inVariants = true;
            } else if (inLayout && !inVariants) {
                if (std::string v = TagText(line, "name"); !v.empty() && name.empty())
                    name = v;
                if (std::string v = TagText(line, "iso3166Id"); !v.empty() && country.empty())
                    country = v;
                if (std::string v = TagText(line, "iso639Id"); !v.empty() && language.empty())
                    language = v;
                // finish may already have run or run again for the same layout at the variant
                // list; emplace keeps the first entry, so a repeat changes nothing.
                if (line.find("</configItem>") != std::string::npos)
                    finish();
            }
        }
        return map;
    }();
    return languages;
}

// What each key gives at its first two levels (plain and shifted) on a layout, and back.
struct TKeyMap {
    // Not an exact inverse of CharOf: a character found on several keys has one entry here but one
    // for each key there.
    std::map<char16_t, std::pair<uint32_t, uint32_t>> KeyOf;
    std::map<std::pair<uint32_t, uint32_t>, char16_t> CharOf;
};

struct TContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct TKeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

const TKeyMap& KeyMapOf(const TKeyboardLayout& layout)
{
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, TKeyMap> maps;
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(layout.Name, layout.Variant);
    if (const auto it = maps.find(key); it != maps.end())
        return it->second;
    // The entry is made before compiling, so a layout that fails stays cached as an empty map and
    // is not tried again. The returned reference stays valid after the lock is released, since
    // std::map does not move its nodes and none is erased.
    TKeyMap& map = maps[key];
    // The flag keeps the XKB_DEFAULT variables from replacing names left empty below, such as the
    // variant.
    std::unique_ptr<xkb_context, TContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return map;
    xkb_rule_names names {};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.Name.c_str();
    names.variant = layout.Variant.c_str();
    std::unique_ptr<xkb_keymap, TKeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return map;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    // The level is the outer loop, so the plain characters of all keys are entered before any
    // shifted one, and emplace does not replace them.
    for (uint32_t level = 0; level < 2; ++level)
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get()); code <= last; ++code) {
            if (level >= xkb_keymap_num_levels_for_key(keymap.get(), code, 0))
                continue;
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, level, &syms) != 1)
                continue;
            const uint32_t unit = xkb_keysym_to_utf32(syms[0]);
            // Keysyms without a character give 0 and are left out like control codes; the other
            // bounds keep the value to a single UTF-16 unit.
            if (unit < 32 || unit > 0xFFFF || (unit >= 0xD800 && unit <= 0xDFFF))
                continue;
            // The plain key wins over a shifted one, and the first key over later ones.
            map.KeyOf.emplace(char16_t(unit), std::make_pair(code, level));
            map.CharOf.emplace(std::make_pair(code, level), char16_t(unit));
        }
    return map;
}

} // namespace

int32_t LanguageOfLayout(const std::string& name)
{
    const auto& languages = LayoutLanguages();
    const auto it = languages.find(name);
    return it != languages.end() ? it->second : 0;
}

void TLayoutManager::Refresh()
{
    std::string names;
    std::string variants;
    if (const char* env = std::getenv("XKB_DEFAULT_LAYOUT"); env && *env) {
        names = env;
        // The variants come from the same source as the layouts, since the two lists are matched
        // by position.
        if (const char* v = std::getenv("XKB_DEFAULT_VARIANT"))
            variants = v;
    } else {
        names = ConfigValue(kSystemKeyboardFile, "XKBLAYOUT");
        variants = ConfigValue(kSystemKeyboardFile, "XKBVARIANT");
    }
    if (names.empty())
        names = "us";
    const std::vector<std::string> layoutNames = SplitCommas(names);
    const std::vector<std::string> variantNames = SplitCommas(variants);
    layouts_.clear();
    for (size_t i = 0; i < layoutNames.size(); ++i) {
        if (layoutNames[i].empty())
            continue;
        TKeyboardLayout layout;
        layout.Name = layoutNames[i];
        layout.Variant = i < variantNames.size() ? variantNames[i] : std::string();
        layout.Language = LanguageOfLayout(layout.Name);
        layouts_.push_back(layout);
    }
    active_ = 0;
}

int32_t TLayoutManager::IndexOfLanguage(int32_t language) const
{
    // Searching from the end returns the last layout of the language. With none, the active one is
    // returned, so the result alone does not tell whether the language was found.
    for (int32_t i = int32_t(layouts_.size()) - 1; i >= 0; --i)
        if (layouts_[size_t(i)].Language == language)
            return i;
    return active_;
}

TLayoutManager& LayoutManager()
{
    static TLayoutManager manager;
    return manager;
}

char16_t TypeCharOnLayout(char16_t c, const TKeyboardLayout& source, const TKeyboardLayout& target)
{
    const TKeyMap& from = KeyMapOf(source);
    const auto key = from.KeyOf.find(c);
    if (key == from.KeyOf.end())
        return c;
    // On us, y is found as key 29 at level 0, which gives z on de; Y at level 1 gives Z. A
    // character the source cannot type, or a key without a character on the target, leaves c
    // unchanged.
    const TKeyMap& to = KeyMapOf(target);
    const auto produced = to.CharOf.find(key->second);
    return produced != to.CharOf.end() ? produced->second : c;
}

} // namespace vel
