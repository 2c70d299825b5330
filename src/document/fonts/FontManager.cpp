#include "document/fonts/FontManager.h"
#include "platform/AsciiCase.h"

#include "document/fonts/FontSource.h"
#include "document/fonts/SymbolEncoding.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "platform/graphics/Direct2D.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <set>
#include <unicode/unistr.h>

namespace vel {

namespace {

std::unique_ptr<TFontManager>& Instance()
{
    static std::unique_ptr<TFontManager> instance;
    return instance;
}

constexpr int kTextFontUnavailable = 577;

// Suffixes of the character-set variants that older systems listed as faces of their own.
constexpr std::u16string_view kCharSetSuffixes[] = { u" CE", u" Cyr", u" Greek", u" Tur", u" Baltic" };

// The name without a listed character-set suffix, or empty when it has none. The suffix must be
// the name's last word, of printable ASCII, after a space.
std::u16string_view StripCharSetSuffix(std::u16string_view name)
{
    const size_t space = name.rfind(u' ');
    if (space == std::u16string_view::npos || space + 1 >= name.size())
        return {};
    for (size_t i = space + 1; i < name.size(); ++i)
        if (name[i] <= 0x20 || name[i] >= 0x7F)
            return {};
    const std::u16string_view tail = name.substr(space);
    for (std::u16string_view suffix : kCharSetSuffixes)
        if (EqualsIgnoringAsciiCase(tail, suffix))
            return name.substr(0, space);
    return {};
}

int StyleIndex(bool bold, bool italic)
{
    return (bold ? 1 : 0) | (italic ? 2 : 0);
}

// The face used when the system has no font at all: plain metrics, so layout still works.
TFontFacePtr LastResortFace()
{
    TFixedMetricsFaceDescription desc;
    desc.family = "Velmoria Fallback";
    desc.ascent = 905;
    desc.descent = 212;
    desc.lineGap = 33;
    desc.defaultAdvance = 556;
    desc.advances[U' '] = 278;
    return MakeFixedMetricsFace(desc);
}

// The service bitmap is made with the graphics unit at the size of a common screen; the window
// makes it again at the real screen's size. Its pixels come when the window first needs them.
void SetUpGraphics()
{
    SetServiceBitmap(std::make_unique<TServiceBitmap>(1920, 1080));
    InitDirect2D();
}
void TearDownGraphics()
{
    DoneDirect2D();
    SetServiceBitmap(nullptr);
}

void SetUpFontManager()
{
    TFontManagerOptions options;
    options.portable = IsPortableCopy();
    options.programFolder = FolderSetup().programFolder;
    SetFontManager(std::make_unique<TFontManager>(options));
    // Widths are measured against the service bitmap's canvas, which the window makes again when
    // the screen changes; the manager must never keep the old one.
    if (TServiceBitmap* sb = ServiceBitmap()) {
        if (sb->HasPixels())
            FontManager()->SetMeasuringCanvas(&sb->Canvas());
        sb->OnCanvasReplaced = [](TCanvas* old, TCanvas* now) {
            if (TFontManager* fm = FontManager()) {
                if (old)
                    fm->ForgetCanvas(old);
                fm->SetMeasuringCanvas(now);
            }
        };
    }
}
void TearDownFontManager()
{
    if (TServiceBitmap* sb = ServiceBitmap())
        sb->OnCanvasReplaced = nullptr;
    SetFontManager(nullptr);
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::Graphics, "graphics", SetUpGraphics, TearDownGraphics);
VEL_ENGINE_UNIT(TEngineUnitOrder::FontManager, "fonts", SetUpFontManager, TearDownFontManager);

TFontManager* FontManager()
{
    return Instance().get();
}

void SetFontManager(std::unique_ptr<TFontManager> manager)
{
    Instance() = std::move(manager);
}

namespace {

// A name no font has: the system's answer for it is its fallback face.
constexpr char16_t kNoSuchFamily[] = u"velmoria-no-such-family";
// The faces a manager settles when it is made.
constexpr std::u16string_view kTextFacesAtStart[] = { kDefaultFontName, u"Times New Roman" };
constexpr std::u16string_view kSymbolFacesAtStart[] = { u"Symbol", u"Wingdings" };
// The installed faces that may stand in for a symbol face the system lacks (a bullet's face, say).
constexpr const char16_t* kSymbolStandIns[] = { u"OpenSymbol", u"DejaVu Sans" };

} // namespace

void TFontManager::AskSystemAhead()
{
    EnumerateSystemFaces();
    MatchSystemFace(kNoSuchFamily, false, false);
    for (std::u16string_view name : kTextFacesAtStart)
        for (const bool bold : { false, true })
            for (const bool italic : { false, true })
                MatchSystemFace(std::u16string(name), bold, italic);
    for (std::u16string_view name : kSymbolFacesAtStart)
        MatchSystemFace(std::u16string(name), false, false);
    for (const char16_t* family : kSymbolStandIns)
        MatchSystemFace(family, false, false);
}

TFontManager::TFontManager(const TFontManagerOptions& options)
    : enumerate_(options.enumerateSystemFonts)
    , lastResort_(LastResortFace())
{
    if (options.portable && !options.programFolder.empty())
        AddPrivateFonts(options.programFolder);
    if (enumerate_)
        EnumerateFonts();
    for (std::u16string_view name : kTextFacesAtStart)
        SettleLookAlike(FindOrAddFont(name, kDefaultCharSet));
    // The two symbol fonts documents name most are symbol fonts even where they are not installed:
    // their characters are glyph positions, not letters.
    for (std::u16string_view name : kSymbolFacesAtStart)
        SettleLookAlike(FindOrAddFont(name, kSymbolCharSet));
    defaultFont_ = FindFont(kDefaultFontName)->Handle;
}

TFontManager::~TFontManager()
{
    cache_.clear();
    if (!PrivateFontFiles.empty())
        ClearProcessFonts();
}

void TFontManager::AddPrivateFonts(const std::filesystem::path& programFolder)
{
    std::error_code ec;
    const auto folder = programFolder / "Fonts";
    if (!std::filesystem::is_directory(folder, ec))
        return;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string ext = it->path().extension().string();
        std::transform(
            ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if ((ext == ".otf" || ext == ".ttc" || ext == ".ttf") && AddProcessFontFile(it->path()))
            PrivateFontFiles.push_back(it->path());
    }
    // The fonts are there for everyone who lists fonts from now on.
    if (!PrivateFontFiles.empty())
        for (auto& listener : listeners_)
            listener();
}

std::u16string TFontManager::FoldName(std::u16string_view name)
{
    icu::UnicodeString s(false, reinterpret_cast<const UChar*>(name.data()), int32_t(name.size()));
    icu::UnicodeString folded(s);
    folded.foldCase();
    return std::u16string(reinterpret_cast<const char16_t*>(folded.getBuffer()), size_t(folded.length()));
}

TRegFont* TFontManager::FindFont(std::u16string_view name) const
{
    auto it = byName_.find(FoldName(name));
    return it != byName_.end() ? it->second.get() : nullptr;
}

TRegFont& TFontManager::AddEntry(std::u16string_view name)
{
    auto entry = std::make_unique<TRegFont>();
    entry->Name = std::u16string(name);
    entry->Handle = handles_.Register(entry.get());
    TRegFont& ref = *entry;
    byName_.emplace(FoldName(name), std::move(entry));
    return ref;
}

void TFontManager::EnumerateFonts()
{
    std::set<TRegFont*> seenThisPass;
    for (const TEnumeratedFace& face : EnumerateSystemFaces()) {
        TRegFont* entry = FindFont(face.family);
        if (!entry)
            entry = &AddEntry(face.family);
        if (!seenThisPass.insert(entry).second)
            continue; // the first character set seen wins
        entry->CharSet = face.charSet;
        entry->PitchAndFamily = face.pitchAndFamily;
        entry->Installed = 1;
        entry->DirectWriteAvailable = 1;
        entry->IsSymbol = face.charSet == kSymbolCharSet;
    }
    for (auto& [key, entry] : byName_) {
        if (entry->Given[0])
            entry->Installed = 1;
        // Faces listed by DirectWrite: none here, the table stays empty.
        if (!entry->DirectWriteAvailable
            && std::find(DirectWriteFaces.begin(), DirectWriteFaces.end(), entry->Name)
                != DirectWriteFaces.end())
            entry->DirectWriteAvailable = 1;
    }
}

TRegFont& TFontManager::FindOrAddFont(std::u16string_view name, int32_t charSet)
{
    if (TRegFont* entry = FindFont(name))
        return *entry;
    if (std::u16string_view base = StripCharSetSuffix(name); !base.empty())
        if (TRegFont* entry = FindFont(base))
            return *entry;
    TRegFont& entry = AddEntry(name);
    entry.CharSet = charSet;
    entry.IsSymbol = charSet == kSymbolCharSet;
    entry.DirectWriteAvailable
        = std::find(DirectWriteFaces.begin(), DirectWriteFaces.end(), entry.Name) != DirectWriteFaces.end();
    entry.Installed = 0;
    // Whether the system maps the name to a look-alike face is asked when it is first needed: a
    // document's font table may name a hundred thousand fonts and use three of them.
    entry.LookAlikePending = enumerate_ && !name.empty();
    return entry;
}

void TFontManager::SettleLookAlike(TRegFont& entry) const
{
    if (!entry.LookAlikePending)
        return;
    entry.LookAlikePending = 0;
    if (entry.Installed || entry.Given[0])
        return;
    // A face this system lacks but that it maps to a metric-compatible face by its own rules ("Arial"
    // to its look-alike) draws and measures the same, so documents using it are not missing a font.
    // Any other unknown name gets the system's fallback face, which the name of no font gets too.
    const auto fallback = MatchSystemFace(kNoSuchFamily, false, false);
    const auto match = MatchSystemFace(entry.Name, false, false);
    if (match
        && (!fallback || match->file != fallback->file
            || EqualsIgnoringAsciiCase(Utf8ToUtf16(match->family), entry.Name))) {
        entry.Installed = 1;
        entry.UsedFamily = match->family;
    }
}

TRegFont& TFontManager::RegisterFaces(std::u16string_view name, TFontFacePtr regular, TFontFacePtr bold,
    TFontFacePtr italic, TFontFacePtr boldItalic)
{
    TRegFont& entry = FindOrAddFont(name, kDefaultCharSet);
    entry.Given = { regular, bold, italic, boldItalic };
    entry.ResolvedDone = {};
    entry.Installed = 1;
    entry.IsSymbol = regular && regular->DesignMetrics().isSymbol;
    entry.CharSet = entry.IsSymbol ? kSymbolCharSet : kAnsiCharSet;
    entry.UsedFamily = regular ? regular->Family() : std::string();
    return entry;
}

void TFontManager::SetFavouriteFonts(std::vector<std::u16string> names)
{
    std::sort(
        names.begin(), names.end(), [](const auto& a, const auto& b) { return FoldName(a) < FoldName(b); });
    names.erase(std::unique(names.begin(), names.end(),
                    [](const auto& a, const auto& b) { return FoldName(a) == FoldName(b); }),
        names.end());
    FavouriteFonts = std::move(names);
}

std::vector<std::pair<std::u16string, TRegFont*>> TFontManager::GetFontNames(bool favouritesOnly) const
{
    std::vector<std::pair<std::u16string, TRegFont*>> out;
    std::set<const TRegFont*> favourites;
    for (const auto& name : FavouriteFonts)
        if (TRegFont* entry = FindFont(name)) {
            out.emplace_back(entry->Name, entry);
            favourites.insert(entry);
        }
    if (favouritesOnly)
        return out;
    // Names only documents used and nothing has drawn yet (look-alike question pending) are not
    // listed: asking the system about each of them would make opening the list slow.
    for (const auto& [key, entry] : byName_)
        if (entry->Installed && !favourites.count(entry.get()))
            out.emplace_back(entry->Name, entry.get());
    return out;
}

namespace {
// The optional message that asks whether to use a font this system does not have.
constexpr int kUnavailableFontQuestion = 7;
} // namespace

bool TFontManager::CheckFontName(
    int32_t& entry, std::u16string_view typedName, const std::function<void()>& focus)
{
    if (typedName.empty()) {
        if (entry == kUnset32)
            return true; // the field stays mixed
        ReportBlankValue(focus);
        return false;
    }
    if (!FindFont(typedName)) {
        if (focus)
            focus();
        const std::string text = FormatText(UiText(kTextFontUnavailable), Utf16ToUtf8(typedName));
        if (ShowOptionalMessageBox(text, TMessageKind::Confirm, kUnavailableFontQuestion) == mrNo)
            return false;
    }
    entry = int32_t(FindOrAddFont(typedName, kAnsiCharSet).Handle);
    return true;
}

// ---- faces and shared fonts

const TRegFont::TResolved& TFontManager::ResolveFace(TRegFont& entry, bool bold, bool italic)
{
    const int idx = StyleIndex(bold, italic);
    TRegFont::TResolved& r = entry.Resolved[size_t(idx)];
    if (entry.ResolvedDone[size_t(idx)])
        return r;
    entry.ResolvedDone[size_t(idx)] = true;
    r = {};
    if (entry.Given[0]) {
        if (entry.Given[size_t(idx)]) {
            r.face = entry.Given[size_t(idx)];
        } else {
            // The nearest given style, made bold or slanted as needed.
            const TFontFacePtr& b = entry.Given[1];
            const TFontFacePtr& i = entry.Given[2];
            if (bold && italic && b)
                r = { b, false, true };
            else if (bold && italic && i)
                r = { i, true, false };
            else
                r = { entry.Given[0], bold, italic };
        }
        return r;
    }
    if (enumerate_) {
        SettleLookAlike(entry);
        if (auto match = MatchSystemFace(entry.Name, bold, italic)) {
            r.face = LoadFontFace(match->file, match->index);
            r.syntheticBold = bold && !match->bold;
            r.syntheticItalic = italic && !match->italic;
            if (idx == 0 && r.face)
                entry.UsedFamily = match->family;
        }
        if (const TSymbolTable* table = SymbolTableOf(entry.Name);
            table && r.face && !r.face->DesignMetrics().isSymbol)
            r.face = SymbolStandIn(r.face, *table, bold, italic);
    }
    if (!r.face)
        r = { lastResort_, bold, italic };
    return r;
}

TFontFacePtr TFontManager::SymbolStandIn(
    const TFontFacePtr& matched, const std::array<char32_t, 256>& table, bool bold, bool italic) const
{
    // The system has no symbol-encoded face of the name: of the face it matched and the installed
    // faces that carry many symbols, the one that draws the most characters of the encoding stands in.
    TFontFacePtr best = matched;
    int32_t bestCoverage = SymbolTableCoverage(*matched, table);
    for (const char16_t* family : kSymbolStandIns) {
        const auto match = MatchSystemFace(family, bold, italic);
        if (!match || !EqualsIgnoringAsciiCase(Utf8ToUtf16(match->family), family))
            continue;
        if (TFontFacePtr face = LoadFontFace(match->file, match->index)) {
            const int32_t coverage = SymbolTableCoverage(*face, table);
            if (coverage > bestCoverage) {
                best = face;
                bestCoverage = coverage;
            }
        }
    }
    return SymbolMappedFace(best, table);
}

std::unique_ptr<TSharedFont> TFontManager::CreateSharedFont(const TCharFormat& record, int32_t height)
{
    auto font = std::make_unique<TSharedFont>();
    font->Key = FontKeyOf(record, height);
    TRegFont* entry = Font(TFontHandle(record[csFont]));
    if (!entry)
        entry = Font(defaultFont_);
    const bool bold = record[csBold] == 1;
    const bool italic = (record[csItalic] & 0xFF) != 0;
    const TRegFont::TResolved& face = ResolveFace(*entry, bold, italic);
    const TFaceDesignMetrics& dm = face.face->DesignMetrics();
    const int32_t upem = dm.unitsPerEm;
    const int32_t cell = std::max(1, dm.winAscent + dm.winDescent);
    // A positive height is the character cell (ascent + descent); a negative one the em size.
    const int32_t h = height > 0 ? height : height < 0 ? MulDiv(-height, cell, upem) : 1;

    TFontDesc& desc = font->Handle;
    desc.face = face.face;
    desc.emPixels = double(h) * upem / cell;
    desc.syntheticBold = face.syntheticBold;
    desc.syntheticItalic = face.syntheticItalic;
    desc.quality = Quality;
    // No part of the font feeds key material: encryption takes its randomness from the system.

    TTextMetric& m = font->Metrics;
    auto px = [&](double units) { return DesignToPixels(units, desc.emPixels, upem); };
    m.Height = h;
    m.Ascent = std::min(h, px(dm.winAscent));
    m.Descent = h - m.Ascent;
    m.InternalLeading = std::max(0, h - RoundHalfEven(desc.emPixels));
    m.ExternalLeading
        = std::max(0, px(dm.macLineGap - (dm.winAscent + dm.winDescent - (dm.macAscent - dm.macDescent))));
    m.AveCharWidth = px(dm.avgCharWidth);
    m.MaxCharWidth = px(dm.maxAdvance);
    m.Weight = bold ? 700 : 400;
    m.Italic = italic ? 1 : 0;
    m.FirstChar = dm.firstChar;
    m.LastChar = dm.lastChar;
    m.DefaultChar = dm.defaultChar;
    m.BreakChar = dm.breakChar;
    m.CharSet = uint8_t(entry->CharSet);
    m.PitchAndFamily = uint8_t(entry->PitchAndFamily);
    m.Overhang = face.syntheticBold ? 1 : 0;

    // A character scale other than 100 % makes the font again at a width of the average character
    // width times the scale.
    const int32_t scale = record[csScale];
    if (scale != 100 && scale != kUnset32 && scale > 0 && dm.avgCharWidth > 0) {
        const int32_t width = std::max(1, MulDiv(m.AveCharWidth, scale, 100));
        desc.scaleX = width / (double(dm.avgCharWidth) * desc.emPixels / upem);
        m.AveCharWidth = width;
        m.MaxCharWidth = DesignToPixels(dm.maxAdvance, desc.emPixels * desc.scaleX, upem);
    }

    // The line gap is split between ascent and descent, so that lines of one font stack at the
    // font's own line spacing.
    const int32_t macAscent = px(dm.macAscent);
    const int32_t macDescent = px(dm.macDescent); // negative
    const int32_t lineGap = px(dm.macLineGap);
    const int32_t half = lineGap / 2;
    const int32_t ascent = macAscent + half;
    const int32_t descent = lineGap - half - macDescent;
    font->ExtraAscent = ascent - m.Ascent;
    m.Ascent = ascent;
    m.Descent = descent;
    font->Descent = descent;
    font->LineHeight = ascent + descent;
    font->Widths.fill(kUnmeasuredWidth);
    return font;
}

TFontDesc TFontManager::MakeFontDesc(const TCharFormat& record, int32_t height)
{
    const TCharFormat key = FontKeyOf(record, height);
    if (current_ && SameFontKey(current_->Key, key))
        return current_->Handle;
    for (const auto& f : cache_)
        if (SameFontKey(f->Key, key))
            return f->Handle;
    return CreateSharedFont(record, height)->Handle;
}

TSharedFont& TFontManager::SelectSharedFont(
    const TCharFormat& record, int32_t height, bool select, TCanvas* canvas)
{
    const TCharFormat key = FontKeyOf(record, height);
    if (current_ && SameFontKey(current_->Key, key)) {
        // The canvas's own font decides, not its address: a canvas made where a freed one stood (a
        // page painted after another) or a restored drawing state holds some other font.
        if (select && canvas && (selectedIn_ != canvas || !(canvas->Font() == current_->Handle))) {
            canvas->SelectFont(current_->Handle);
            selectedIn_ = canvas;
        }
    } else {
        TSharedFont* found = nullptr;
        for (const auto& f : cache_)
            if (SameFontKey(f->Key, key)) {
                found = f.get();
                break;
            }
        if (found) {
            current_ = found;
            selectedIn_ = nullptr;
            if (select && canvas) {
                canvas->SelectFont(found->Handle);
                selectedIn_ = canvas;
            }
        } else {
            cache_.insert(cache_.begin(), CreateSharedFont(record, height));
            current_ = cache_.front().get();
            // Making a font leaves it selected where it was made.
            if (canvas)
                canvas->SelectFont(current_->Handle);
            selectedIn_ = canvas;
        }
    }
    ++current_->UseCount;
    return *current_;
}

int32_t TFontManager::GetCharWidthSlow(char32_t code)
{
    if (!current_)
        return 0;
    if (selectedIn_ != measuring_) {
        if (measuring_)
            measuring_->SelectFont(current_->Handle);
        selectedIn_ = measuring_;
    }
    return current_->GetCharWidth(code);
}

void TFontManager::ForgetCanvas(TCanvas* canvas)
{
    if (selectedIn_ == canvas)
        selectedIn_ = nullptr;
    if (measuring_ == canvas)
        measuring_ = nullptr;
}

void TFontManager::TrimCache()
{
    std::stable_sort(
        cache_.begin(), cache_.end(), [](const auto& a, const auto& b) { return a->UseCount > b->UseCount; });
    if (cache_.size() <= kMaxSharedFonts)
        return;
    std::vector<std::unique_ptr<TSharedFont>> kept;
    for (size_t i = 0; i < cache_.size(); ++i)
        if (i < kMaxSharedFonts || cache_[i].get() == current_)
            kept.push_back(std::move(cache_[i]));
    cache_ = std::move(kept);
}

TKerningPairs& TFontManager::SelectKerningPairs(
    const TCharFormat& record, int32_t height, TCanvas* /*canvas*/)
{
    const TCharFormat key = FontKeyOf(record, height);
    if (currentKerning_ && SameFontKey(currentKerning_->Key, key))
        return *currentKerning_;
    for (auto it = kerningTables_.rbegin(); it != kerningTables_.rend(); ++it)
        if (SameFontKey((*it)->Key, key)) {
            currentKerning_ = it->get();
            return *currentKerning_;
        }
    const TFontDesc desc = MakeFontDesc(record, height);
    kerningTables_.push_back(std::make_unique<TKerningPairs>(key, desc.face, desc.emPixels * desc.scaleX));
    currentKerning_ = kerningTables_.back().get();
    return *currentKerning_;
}

void TFontManager::FontsChanged()
{
    for (auto& [key, entry] : byName_) {
        entry->Installed = 0;
        entry->DirectWriteAvailable = 0;
        for (auto& a : entry->Attached)
            a.reset();
        entry->ResolvedDone = {};
        entry->Resolved = {};
    }
    cache_.clear();
    fallbackCache_.clear();
    current_ = nullptr;
    selectedIn_ = nullptr;
    kerningTables_.clear();
    currentKerning_ = nullptr;
    TrimFontFaceCache();
    if (enumerate_) {
        RescanSystemFonts();
        EnumerateFonts();
        // Names the system maps to look-alike faces count as installed again when they still map,
        // which is asked again when it is next needed.
        for (auto& [key, entry] : byName_)
            entry->LookAlikePending = !entry->Installed && !entry->Given[0] && !entry->Name.empty();
    } else {
        EnumerateFonts();
    }
    for (auto& listener : listeners_)
        listener();
}

// ---- model services

bool TFontManager::IsSymbolFont(TFontHandle font) const
{
    const TRegFont* entry = Font(font);
    return entry && entry->IsSymbol;
}

bool TFontManager::IsInstalledFont(TFontHandle font) const
{
    TRegFont* entry = Font(font);
    if (!entry)
        return true;
    SettleLookAlike(*entry);
    return entry->Installed;
}

void TFontManager::AddFontUser(TFontHandle font, int32_t docSerial)
{
    auto& users = missingUsers_[font];
    if (std::find(users.begin(), users.end(), docSerial) == users.end())
        users.push_back(docSerial);
}

void TFontManager::DropFontUsers(const std::function<bool(int32_t docSerial)>& gone)
{
    for (auto it = missingUsers_.begin(); it != missingUsers_.end();) {
        std::erase_if(it->second, gone);
        it = it->second.empty() ? missingUsers_.erase(it) : std::next(it);
    }
}

TFontHandle TFontManager::FindFontForChar(char32_t ch, TFontHandle font)
{
    // A format without a font of its own (nil, as the default format has) is drawn and measured in
    // the default font, so that font is the one to ask; asking the system for any face with the
    // character instead measured default text in another family than the one it is drawn in.
    TRegFont* entry = Font(font);
    if (!entry)
        entry = Font(defaultFont_);
    if (entry) {
        const TRegFont::TResolved& r = ResolveFace(*entry, false, false);
        if (r.face && r.face->HasChar(ch))
            return font;
    }
    if (!enumerate_)
        return kNilHandle;
    const uint64_t key = uint64_t(font) << 32 | uint32_t(ch);
    if (const auto it = fallbackCache_.find(key); it != fallbackCache_.end())
        return it->second;
    const std::u16string family = SystemFamilyForChar(ch, entry ? entry->Name : std::u16string());
    const TFontHandle found = family.empty() ? kNilHandle : FindOrAddFont(family, kDefaultCharSet).Handle;
    fallbackCache_.emplace(key, found);
    return found;
}

} // namespace vel
