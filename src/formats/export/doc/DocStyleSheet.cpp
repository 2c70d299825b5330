// The style sheet and the font table of the Word binary writer: the numbers the file gives styles
// (istd) and fonts, the style definitions, and the font entries.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/lists/AutoList.h"
#include "document/model/ModelFontServices.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"
#include "platform/Charsets.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr size_t kFibStshf = 162;
constexpr size_t kFibSttbfFfn = 274;

// The writer's own character styles: their istds and built-in ids.
constexpr int32_t kDefaultParagraphFontIstd = 10;
constexpr int32_t kFootnoteReferenceIstd = 11;
constexpr int32_t kEndnoteReferenceIstd = 12;
constexpr int32_t kDefaultParagraphFontId = 65;
constexpr int32_t kFootnoteReferenceId = 38;
constexpr int32_t kEndnoteReferenceId = 42;
// Styles the file reserves numbers for; the document's other styles follow them.
constexpr int32_t kFixedIstds = 15;
constexpr int32_t kLastBuiltInSti = 90;
constexpr int32_t kUserSti = 0x0FFE;
constexpr uint16_t kStiHasUpe = 0x4000;
constexpr int32_t kNoIstd = 0xFFF;

constexpr uint16_t kStshiSize = 20;
constexpr uint16_t kStdBaseSize = 10;
constexpr uint16_t kStiMaxWhenSaved = 105;
constexpr uint16_t kBuiltInNamesVersion = 3;

// A font name longer than this does not fit the entry's size byte with room to spare.
constexpr size_t kMaxFontNameUnits = 64;
constexpr size_t kFfnHeaderSize = 40;

constexpr int32_t kParagraphStyle = 1;
constexpr int32_t kCharacterStyle = 2;

// A character style's own record, without the zero slots a record that was never filled holds.
TCharFormat CleanOwnChars(const TCharFormat& format)
{
    TCharFormat clean = format;
    if (clean[csFont] == 0)
        clean[csFont] = kUnset32;
    if (clean[csSize] != kUnset32 && clean[csSize] < 2)
        clean[csSize] = kUnset32;
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (clean[slot] == 0 && slot != csVertPos)
            clean[slot] = kUnset32;
    clean[csCharStyle] = kUnset32;
    return clean;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Fonts

void TDocWriter::NumberFonts()
{
    fontIndex_.clear();
    fonts_.clear();
    TFontManager* manager = FontManager();
    auto add = [&](const std::u16string& name, int32_t charset, TFontHandle handle) {
        if (handle != kNilHandle && fontIndex_.count(handle))
            return;
        const int32_t index = int32_t(fonts_.size());
        fonts_.emplace_back(name.substr(0, kMaxFontNameUnits), charset);
        if (handle != kNilHandle)
            fontIndex_[handle] = index;
    };
    auto handleOf = [&](std::u16string_view name) {
        const TRegFont* font = manager ? manager->FindFont(name) : nullptr;
        return font ? font->Handle : kNilHandle;
    };
    // The file's first two fonts are the ones its readers fall back on.
    add(u"Times New Roman", kAnsiCharSet, handleOf(u"Times New Roman"));
    add(u"Symbol", kSymbolCharSet, handleOf(u"Symbol"));
    // The fonts the text uses, and those SYMBOL fields name (their character is drawn in them
    // even when no text uses them), in the order of the font registry.
    std::map<TFontHandle, std::pair<std::u16string, bool>> used;
    for (const auto& [handle, use] : out_.Fonts)
        used[handle] = { use.Name, use.Symbol };
    for (const auto& mark : doc_.Marks) {
        std::u16string name;
        if (mark->Kind != mkField || mark->FieldType != ftSymbol || !manager)
            continue;
        ParseSymbolInstruction(mark->Text, name);
        if (name.empty())
            continue;
        const TRegFont& font = manager->FindOrAddFont(name, kDefaultCharSet);
        used.try_emplace(font.Handle, font.Name, font.IsSymbol != 0);
    }
    // The fonts of list labels (bullets are often in symbol fonts no text uses).
    for (const TAutoList* list : out_.UsedLists)
        for (const TListLevel& level : list->Levels) {
            if (level.CharFormat[csFont] == kUnset32 || !manager)
                continue;
            const TFontHandle handle = out_.ResolveFont(level.CharFormat[csFont]);
            if (const TRegFont* font = manager->Font(handle))
                used.try_emplace(handle, font->Name, font->IsSymbol != 0);
        }
    for (const auto& [handle, use] : used) {
        const TRegFont* font = manager ? manager->Font(handle) : nullptr;
        int32_t charset = font ? font->CharSet : kAnsiCharSet;
        if (charset == kDefaultCharSet)
            charset = use.second ? kSymbolCharSet : kAnsiCharSet;
        add(use.first, charset, handle);
    }
    const auto found = fontIndex_.find(out_.ResolveFont(kUnset32));
    defaultFontIndex_ = found != fontIndex_.end() ? found->second : 0;
}

int32_t TDocWriter::FontIndex(int32_t fontSlot) const
{
    const auto it = fontIndex_.find(out_.ResolveFont(fontSlot));
    return it != fontIndex_.end() ? it->second : defaultFontIndex_;
}

void TDocWriter::WriteFontTable()
{
    TByteBuffer table;
    table.Put16(uint32_t(fonts_.size()));
    table.Put16(0);
    for (const auto& [name, charset] : fonts_) {
        table.Put8(uint32_t(2 * name.size() + kFfnHeaderSize + 1));
        table.Put8(0); // pitch, TrueType flag, family
        table.Put16(0); // weight
        table.Put8(ClampToByte(charset));
        table.Put8(0); // no alternative name
        table.PutZeros(kFfnHeaderSize - 6); // panose and signature
        for (const char16_t c : name)
            table.Put16(c);
        table.Put16(0);
    }
    PutTableBlock(kFibSttbfFfn, table.Span());
}

// ---------------------------------------------------------------------------------------------------
// Styles

void TDocWriter::NumberStyles()
{
    const TStyleList& styles = *doc_.Styles;
    const int32_t count = styles.Count();
    styleChars_.assign(size_t(count), TCharFormat {});
    stylePars_.assign(size_t(count), TParFormat {});
    for (int32_t i = 0; i < count; ++i) {
        TCharFormat& chars = styleChars_[size_t(i)];
        TParFormat& par = stylePars_[size_t(i)];
        styles[i].GetEffectiveFormat(&chars, &par, efKeepLanguage);
        FillUnsetCharProps(chars, DefaultCharFormat());
        chars.SetFont(out_.ResolveFont(chars[csFont]));
        FillUnsetParProps(par, DefaultParFormat());
    }

    // Normal and the headings keep the numbers the file reserves for them; a sheet without Normal
    // gives number 0 to its first style, which every reader takes as the base of the document.
    istdOfStyle_.assign(size_t(count), 0);
    bool hasNormal = false;
    for (int32_t i = 0; i < count; ++i)
        hasNormal = hasNormal || styles[i].BuiltInId == 0;
    int32_t next = kFixedIstds;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = styles[i].BuiltInId;
        if ((id >= 0 && id <= 9) || (!hasNormal && i == 0))
            istdOfStyle_[size_t(i)] = id >= 0 && id <= 9 ? id : 0;
        else
            istdOfStyle_[size_t(i)] = next++;
    }

    const int32_t cstd = std::max(kFixedIstds, next);
    styles_.assign(size_t(cstd), TDocStyleEntry {});
    for (int32_t i = 0; i < count; ++i) {
        const TStyle& style = styles[i];
        TDocStyleEntry& entry = styles_[size_t(istdOfStyle_[size_t(i)])];
        entry = {};
        entry.StyleIndex = i;
        entry.BuiltInId = style.BuiltInId;
        entry.Name = style.BuiltInId >= 0 && style.BuiltInId <= kLastBuiltInSti
            ? CanonicalStyleName(style.BuiltInId)
            : style.Name;
        if (entry.Name.empty())
            entry.Name = style.Name;
        entry.BasedOnIstd = styles.IsValidIndex(style.BasedOn) && style.BasedOn != i
            ? istdOfStyle_[size_t(style.BasedOn)]
            : kNoIstd;
        entry.NextIstd = styles.IsValidIndex(style.NextStyle) ? istdOfStyle_[size_t(style.NextStyle)]
                                                              : istdOfStyle_[size_t(i)];
    }
    // Readers take style 0 as the base of every paragraph: a sheet without styles still has one.
    sheetlessChars_ = DefaultCharFormat();
    sheetlessChars_.SetFont(out_.ResolveFont(kUnset32));
    if (styles_[0].Name.empty()) {
        styles_[0].BuiltInId = 0;
        styles_[0].Name = CanonicalStyleName(0);
        styles_[0].NextIstd = 0;
    }
    // The character styles of note references, defined by the writer for this file only: the
    // document's style list is not touched, so nothing has to be taken back whatever happens.
    auto addCharStyle = [&](int32_t istd, int32_t id, int32_t basedOn, const TCharFormat& chars) {
        TDocStyleEntry& entry = styles_[size_t(istd)];
        entry = {};
        entry.BuiltInId = id;
        entry.CharacterStyle = true;
        entry.Name = CanonicalStyleName(id);
        entry.BasedOnIstd = basedOn;
        entry.NextIstd = istd;
        entry.OwnChars = chars;
    };
    addCharStyle(kDefaultParagraphFontIstd, kDefaultParagraphFontId, kNoIstd, UnsetCharFormat());
    addCharStyle(kFootnoteReferenceIstd, kFootnoteReferenceId, kDefaultParagraphFontIstd,
        CleanOwnChars(doc_.FootnoteRefFormat));
    addCharStyle(kEndnoteReferenceIstd, kEndnoteReferenceId, kDefaultParagraphFontIstd,
        CleanOwnChars(doc_.EndnoteRefFormat));
}

int32_t TDocWriter::IstdOfStyle(int32_t styleIndex) const
{
    return styleIndex >= 0 && size_t(styleIndex) < istdOfStyle_.size() ? istdOfStyle_[size_t(styleIndex)] : 0;
}

const TCharFormat& TDocWriter::StyleChars(int32_t styleIndex) const
{
    if (styleIndex >= 0 && size_t(styleIndex) < styleChars_.size())
        return styleChars_[size_t(styleIndex)];
    return styleChars_.empty() ? sheetlessChars_ : styleChars_.front();
}

const TParFormat& TDocWriter::StylePar(int32_t styleIndex) const
{
    if (styleIndex >= 0 && size_t(styleIndex) < stylePars_.size())
        return stylePars_[size_t(styleIndex)];
    return stylePars_.empty() ? DefaultParFormat() : stylePars_.front();
}

void TDocWriter::WriteStyleSheet()
{
    const TStyleList& styles = *doc_.Styles;
    TByteBuffer sheet;
    sheet.Put16(kStshiSize);
    sheet.Put16(uint32_t(styles_.size()));
    sheet.Put16(kStdBaseSize);
    sheet.Put16(1); // names of built-in styles are written
    sheet.Put16(kStiMaxWhenSaved);
    sheet.Put16(uint32_t(kFixedIstds));
    sheet.Put16(kBuiltInNamesVersion);
    sheet.PutZeros(8); // default fonts: the first of the font table

    TByteBuffer std;
    TByteBuffer props;
    for (const TDocStyleEntry& entry : styles_) {
        if (entry.Name.empty()) {
            sheet.Align(2);
            sheet.Put16(0);
            continue;
        }
        const bool paragraph = !entry.CharacterStyle;
        std.Clear();
        const int32_t sti = entry.BuiltInId >= 0 && entry.BuiltInId <= kLastBuiltInSti
            ? (entry.BuiltInId | kStiHasUpe)
            : kUserSti;
        std.Put16(uint32_t(sti));
        std.Put16(uint32_t((paragraph ? kParagraphStyle : kCharacterStyle) | entry.BasedOnIstd << 4));
        std.Put16(uint32_t((paragraph ? 2 : 1) | entry.NextIstd << 4));
        const size_t bchUpe = std.Size();
        std.Put16(0);
        std.Put16(0); // grfstd
        std.Put16(uint32_t(entry.Name.size()));
        for (const char16_t c : entry.Name)
            std.Put16(c);
        std.Put16(0);
        std.Align(2);
        if (paragraph && entry.StyleIndex < 0) {
            // The writer's own Normal: its number and the program's default character format.
            TParFormat own = UnsetParFormat();
            own.Set(ppStyle, 0);
            EncodeParProps(own, props, true);
            std.Put16(uint32_t(props.Size()));
            std.PutBytes(props.Span());
            std.Align(2);
            TCharFormat chars = UnsetCharFormat();
            for (const int slot : { csFont, csSize, csLanguage })
                chars[slot] = sheetlessChars_[slot];
            EncodeCharProps(chars, props);
        } else if (paragraph) {
            const int32_t index = entry.StyleIndex;
            const TStyle& style = styles[index];
            const TParFormat& effective = StylePar(index);
            TParFormat own = effective;
            const bool hasBase = styles.IsValidIndex(style.BasedOn) && style.BasedOn != index;
            RemoveEqualParProps(own, hasBase ? StylePar(style.BasedOn) : DefaultParFormat());
            for (const auto& [a, b] :
                { std::pair { ppFirstIndent, ppLeftIndent }, std::pair { ppLineSpacing, ppLineRule } })
                if (!own.IsUnset(a) || !own.IsUnset(b)) {
                    CopyParAttr(own, a, effective);
                    CopyParAttr(own, b, effective);
                }
            CopyParAttr(own, ppList, effective);
            own.Set(ppStyle, index);
            EncodeParProps(own, props, true);
            std.Put16(uint32_t(props.Size()));
            std.PutBytes(props.Span());
            std.Align(2);

            TCharFormat chars = StyleChars(index);
            if (hasBase) {
                RemoveEqualCharProps(chars, StyleChars(style.BasedOn));
            } else {
                // A style at the root of the sheet names its font, size and language: readers
                // would otherwise take the file's first font, 10 points and their own language.
                TCharFormat base = DefaultCharFormat();
                base[csFont] = kUnset32;
                base[csSize] = kUnset32;
                base[csLanguage] = kUnset32;
                RemoveEqualCharProps(chars, base);
            }
            chars[csCharStyle] = kUnset32;
            EncodeCharProps(chars, props);
        } else {
            EncodeCharProps(entry.OwnChars, props);
        }
        std.Put16(uint32_t(props.Size()));
        std.PutBytes(props.Span());
        std.Align(2);
        const size_t cbStd = std.Size();
        std.Set16(bchUpe, uint32_t(cbStd));
        sheet.Put16(uint32_t(cbStd));
        sheet.PutBytes(std.Span());
    }
    table_.Align(512);
    PutTableBlock(kFibStshf, sheet.Span());
}

} // namespace vel::docwrite
