/*
 * Checks words and collects suggestions through the Hunspell library, which is loaded at run time.
 * Api resolves its functions once for all engines; each TSpellEngine then owns one handle, created
 * in Open and destroyed with the object. Words go in through Encode and suggestions come back
 * through Decode, both using the encoding the dictionary reports.
 */
#include "proofing/spelling/SpellEngine.h"

#include "platform/SharedLibrary.h"
#include "proofing/spelling/SpellLexicon.h"

#include <unicode/unistr.h>

namespace vel {

namespace {

// The library's C interface, as its header declares it.
struct THunspellApi {
    void* (*Create)(const char* affix, const char* dictionary) = nullptr;
    void (*Destroy)(void* handle) = nullptr;
    int (*Spell)(void* handle, const char* word) = nullptr;
    int (*Suggest)(void* handle, char*** list, const char* word) = nullptr;
    void (*FreeList)(void* handle, char*** list, int n) = nullptr;
    char* (*Encoding)(void* handle) = nullptr;
};

// `resolved` is set once all six functions are found, so after a failure the next call tries
// again. On failure `error` is set and the result is null.
const THunspellApi* Api(std::string& error)
{
    static TSharedLibrary library(VEL_SONAME_HUNSPELL);
    static THunspellApi api;
    static bool resolved = false;
    if (!resolved) {
        if (!library.Open() || !library.Resolve("Hunspell_create", api.Create)
            || !library.Resolve("Hunspell_destroy", api.Destroy)
            || !library.Resolve("Hunspell_spell", api.Spell)
            || !library.Resolve("Hunspell_suggest", api.Suggest)
            || !library.Resolve("Hunspell_free_list", api.FreeList)
            || !library.Resolve("Hunspell_get_dic_encoding", api.Encoding)) {
            error = library.Error();
            return nullptr;
        }
        resolved = true;
    }
    return &api;
}

// Valid only after Api has succeeded once. The callers hold a handle, which Open creates after
// that success.
const THunspellApi& LoadedApi()
{
    std::string unused;
    return *Api(unused);
}

} // namespace

std::unique_ptr<TSpellEngine> TSpellEngine::Open(
    const std::filesystem::path& affix, const std::filesystem::path& dictionary, std::string& error)
{
    const THunspellApi* api = Api(error);
    if (!api)
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used. If Create fails, the
    // destructor sees a null handle and skips Destroy.
    std::unique_ptr<TSpellEngine> engine(new TSpellEngine);
    engine->handle_ = api->Create(affix.c_str(), dictionary.c_str());
    if (!engine->handle_) {
        error = "the engine refused \"" + dictionary.string() + "\"";
        return nullptr;
    }
    const char* encoding = api->Encoding(engine->handle_);
    engine->encoding_ = encoding ? encoding : "ISO8859-1";
    return engine;
}

TSpellEngine::~TSpellEngine()
{
    if (handle_)
        LoadedApi().Destroy(handle_);
}

std::string TSpellEngine::Encode(std::u16string_view word) const
{
    if (encoding_ == "UTF-8") {
        std::string out;
        // The `false` says that the text is not zero-terminated; ICU reads the caller's characters
        // in place, without copying them.
        icu::UnicodeString(false, reinterpret_cast<const UChar*>(word.data()), int32_t(word.size()))
            .toUTF8String(out);
        return out;
    }
    return ToCodePage(word, encoding_.c_str());
}

std::u16string TSpellEngine::Decode(std::string_view bytes) const
{
    if (encoding_ == "UTF-8") {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(bytes);
        return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
    }
    return FromCodePage(bytes, encoding_.c_str());
}

bool TSpellEngine::Spell(std::u16string_view word) const
{
    const std::string w = Encode(word);
    // A word that is empty or cannot be encoded counts as misspelled, without asking the engine.
    return !w.empty() && LoadedApi().Spell(handle_, w.c_str()) != 0;
}

std::vector<std::u16string> TSpellEngine::Suggest(std::u16string_view word) const
{
    std::vector<std::u16string> out;
    const std::string w = Encode(word);
    if (w.empty())
        return out;
    char** list = nullptr;
    const int n = LoadedApi().Suggest(handle_, &list, w.c_str());
    for (int i = 0; i < n; ++i)
        out.push_back(Decode(list[i]));
    // The library allocated the list, so it must free it; the suggestions have been copied into
    // `out` by then.
    if (list)
        LoadedApi().FreeList(handle_, &list, n);
    return out;
}

} // namespace vel
