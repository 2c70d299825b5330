// TFontManager: the font registry (face name -> TRegFont, reached from character formats by handle),
// the favourite fonts, and the caches of shared fonts with their metrics and widths and of kerning
// tables. Layout measures every character through the current shared font; screen, printer and PDF
// select the same fonts, so the same metrics serve all three.
#pragma once

#include "document/fonts/RegFont.h"
#include "document/fonts/SharedFont.h"
#include "document/model/ModelFontServices.h"
#include "platform/graphics/Canvas.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel {

// How the manager starts: a portable copy adds the fonts of its program folder's "Fonts" subfolder.
struct TFontManagerOptions {
    bool portable = false;
    std::filesystem::path programFolder;
    // Tests leave the system's fonts out and register their own faces.
    bool enumerateSystemFonts = true;
};

class TFontManager final : public IModelFontServices {
public:
    explicit TFontManager(const TFontManagerOptions& options);
    ~TFontManager() override;
    // Asks the system now, on any thread, what making a manager and laying out the usual faces will
    // ask it (the installed faces, the faces documents name most and their look-alikes): the answers
    // are kept (FontSource.h), so a manager made later finds them.
    static void AskSystemAhead();
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    // --- the registry
    // Marks every face the system has as installed (the first character set seen wins).
    void EnumerateFonts();
    // The entry of a name, registering it when unknown (never fails). A name ending in " CE", " Cyr",
    // " Greek", " Tur" or " Baltic" falls back to the entry without that suffix when there is one.
    TRegFont& FindOrAddFont(std::u16string_view name, int32_t charSet);
    // The entry of a name, or null (no suffix rule, nothing registered).
    TRegFont* FindFont(std::u16string_view name) const;
    TRegFont* Font(TFontHandle handle) const { return handles_.Get(handle); }
    size_t FontCount() const { return byName_.size(); }
    // The names for a font list: favourites the registry knows first, then (unless `favouritesOnly`)
    // every installed entry that is not a favourite, in name order.
    std::vector<std::pair<std::u16string, TRegFont*>> GetFontNames(bool favouritesOnly) const;
    // Checks a typed font name: an unknown name asks "The "%s" font is unavailable on this system. Use
    // this font anyway?" (optional question 0), No answers false; an empty name is accepted only while
    // the value is mixed (`entry` = kUnset32), else "This value cannot be blank." is reported. On
    // success `entry` is the name's handle. `focus`, when given, puts the focus on the edit first.
    bool CheckFontName(
        int32_t& entry, std::u16string_view typedName, const std::function<void()>& focus = {});

    // Faces given directly for an entry (tests, fonts held in memory): regular, bold, italic and bold
    // italic; missing styles use the regular face, emboldened or slanted. The entry counts as installed.
    TRegFont& RegisterFaces(std::u16string_view name, TFontFacePtr regular, TFontFacePtr bold = nullptr,
        TFontFacePtr italic = nullptr, TFontFacePtr boldItalic = nullptr);

    std::vector<std::u16string> FavouriteFonts; // sorted ignoring case
    void SetFavouriteFonts(std::vector<std::u16string> names);
    // Faces DirectWrite lists: none on this platform, where text is always drawn by the canvas.
    std::vector<std::u16string> DirectWriteFaces;
    std::vector<std::filesystem::path> PrivateFontFiles;

    // --- shared fonts
    // Makes the shared font of (record, height) current and, when `select` is set, selects it into
    // `canvas`. Height is the cell height in device units.
    TSharedFont& SelectSharedFont(const TCharFormat& record, int32_t height, bool select, TCanvas* canvas);
    TSharedFont* CurrentFont() const { return current_; }
    // The width of a character in the current font (0 when there is none).
    int32_t GetCharWidth(char32_t code)
    {
        // The hot path of line breaking: a measured code below 256 of a font already at the
        // measuring canvas is one table read.
        if (current_ && selectedIn_ == measuring_ && code < 256 && current_->Widths[code] != kUnmeasuredWidth)
            return current_->Widths[code];
        return GetCharWidthSlow(code);
    }
    // The canvas widths are measured with (the service bitmap's canvas); the current font is
    // remembered as selected there after measuring.
    void SetMeasuringCanvas(TCanvas* canvas) { measuring_ = canvas; }
    // Forget a canvas that is going away, so it is never used again.
    void ForgetCanvas(TCanvas* canvas);
    // Sorts the cache by use and frees all but the 128 most used fonts (the current one stays).
    void TrimCache();
    size_t SharedFontCount() const { return cache_.size(); }
    static constexpr size_t kMaxSharedFonts = 128;
    // The font description of (record, height) without touching the cache (printing, PDF).
    TFontDesc MakeFontDesc(const TCharFormat& record, int32_t height);

    // --- kerning
    TKerningPairs& SelectKerningPairs(const TCharFormat& record, int32_t height, TCanvas* canvas);
    TKerningPairs* CurrentKerningPairs() const { return currentKerning_; }
    size_t KerningTableCount() const { return kerningTables_.size(); }

    // --- font changes
    // The installed fonts changed: enumerate again, drop all shared fonts and kerning tables, free the
    // entries' attachments, and tell the listeners (missing-font notifications, document reformatting,
    // the symbol window).
    void FontsChanged();
    void AddFontsChangedListener(std::function<void()> listener)
    {
        listeners_.push_back(std::move(listener));
    }
    // The font-smoothing setting: 0 default, 1 not anti-aliased, 2 sub-pixel. Applies to new fonts.
    uint8_t Quality = 0;

    // --- IModelFontServices
    TFontHandle DefaultFont() const override { return defaultFont_; }
    bool IsSymbolFont(TFontHandle font) const override;
    bool IsInstalledFont(TFontHandle font) const override;
    void AddFontUser(TFontHandle font, int32_t docSerial) override;
    TFontHandle FindFontForChar(char32_t ch, TFontHandle font) override;
    // The documents (serial numbers) that use each missing font, for the missing-fonts notification.
    const std::map<TFontHandle, std::vector<int32_t>>& MissingFontUsers() const { return missingUsers_; }
    // Drops the documents for which `gone` answers true; a font no document uses any more is dropped
    // with its last user.
    void DropFontUsers(const std::function<bool(int32_t docSerial)>& gone);

    // The face that draws an entry in a style, and whether it must be emboldened or slanted.
    const TRegFont::TResolved& ResolveFace(TRegFont& entry, bool bold, bool italic);

private:
    int32_t GetCharWidthSlow(char32_t code);
    TFontFacePtr SymbolStandIn(
        const TFontFacePtr& matched, const std::array<char32_t, 256>& table, bool bold, bool italic) const;
    std::unique_ptr<TSharedFont> CreateSharedFont(const TCharFormat& record, int32_t height);
    static std::u16string FoldName(std::u16string_view name);
    TRegFont& AddEntry(std::u16string_view name);
    // Settles a pending look-alike question of an entry (see TRegFont::LookAlikePending).
    void SettleLookAlike(TRegFont& entry) const;
    void AddPrivateFonts(const std::filesystem::path& programFolder);

    std::map<std::u16string, std::unique_ptr<TRegFont>> byName_; // key: case-folded name
    THandleRegistry<TRegFont> handles_;
    TFontHandle defaultFont_ = kNilHandle;

    std::vector<std::unique_ptr<TSharedFont>> cache_; // most recently created first
    TSharedFont* current_ = nullptr;
    TCanvas* selectedIn_ = nullptr; // where the current font was last selected
    TCanvas* measuring_ = nullptr;
    std::vector<std::unique_ptr<TKerningPairs>> kerningTables_;
    TKerningPairs* currentKerning_ = nullptr;
    std::vector<std::function<void()>> listeners_;
    std::map<TFontHandle, std::vector<int32_t>> missingUsers_;
    bool enumerate_ = true;
    TFontFacePtr lastResort_;
    // Fallback faces found for (font, character): asking the system costs milliseconds, and
    // analysing a paragraph asks for every character its font lacks. Cleared when fonts change.
    std::unordered_map<uint64_t, TFontHandle> fallbackCache_;
};

// The program's font manager (null outside set-up and teardown of the engine).
TFontManager* FontManager();
void SetFontManager(std::unique_ptr<TFontManager> manager);

// The program's default text font, registered at creation with "Times New Roman", "Symbol" and "Wingdings".
inline constexpr char16_t kDefaultFontName[] = u"Arial";

} // namespace vel
