// The Hunspell engine, opened by its system name when the first engine checker loads (never from the
// spelling folder): a start that checks no spelling does not load it. One handle per dictionary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TSpellEngine {
public:
    // Opens the dictionary with its affix file; null with `error` set when the library or the
    // dictionary cannot be opened.
    static std::unique_ptr<TSpellEngine> Open(
        const std::filesystem::path& affix, const std::filesystem::path& dictionary, std::string& error);
    ~TSpellEngine();
    TSpellEngine(const TSpellEngine&) = delete;
    TSpellEngine& operator=(const TSpellEngine&) = delete;

    bool Spell(std::u16string_view word) const;
    std::vector<std::u16string> Suggest(std::u16string_view word) const;

private:
    TSpellEngine() = default;
    std::string Encode(std::u16string_view word) const;
    std::u16string Decode(std::string_view bytes) const;

    void* handle_ = nullptr;
    std::string encoding_;
};

} // namespace vel
