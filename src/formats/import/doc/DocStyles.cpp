// The font table and the style sheet of the Word binary reader.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ImportServices.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/StyleRoutines.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel::docread {

namespace {

// The longest name kept, in UTF-16 units. CleanName also leans on it when a name has no NUL: find
// then gives npos, and the minimum falls back to 255.
constexpr size_t kMaxNameUnits = 255;

// Names stored as 8-bit text are Windows-1252, whose 0x80-0x9F are letters and signs, not controls.
std::u16string Name8(TBytes bytes)
{
    return CodePageToUtf16(bytes, 1252);
}

// Pairs bytes into units. An odd last byte is dropped, and NULs stay in, so that ReadFonts can
// still index the second name inside the result.
std::u16string Name16(TBytes bytes)
{
    std::u16string name;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        name.push_back(char16_t(Word16(bytes.data() + i)));
    return name;
}

// Up to the first NUL, without blanks and control characters at either end.
std::u16string CleanName(std::u16string name)
{
    name = name.substr(0, std::min(name.find(u'\0'), kMaxNameUnits));
    const auto blank = [](char16_t c) { return c <= u' '; };
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    size_t start = 0;
    while (start < name.size() && blank(name[start]))
        ++start;
    return name.substr(start);
}

} // namespace

// Null for a negative index or one past the table, which is how a missing default font (-1) passes
// through ReadStyleSheet without a check of its own.
const TDocFont* TDocReader::FontAt(int32_t index) const
{
    return index >= 0 && size_t(index) < fonts_.size() ? &fonts_[size_t(index)] : nullptr;
}

// Fills fonts_ in file order. A record without a usable name still gets an entry, with the default
// font's handle, because FontAt looks fonts up by position and a skipped one would shift all that
// follow.
void TDocReader::ReadFonts()
{
    const TBytes table = TableBlock(fbSttbfFfn);
    if (table.size() < 4)
        return;
    TFontManager* manager = FontManager();
    auto add = [&](std::u16string name, std::u16string alternative, int32_t charset) {
        TDocFont font;
        font.Charset = charset;
        font.Handle = uint32_t(state_.DefaultChar[csFont]);
        if (manager) {
            // A face this system lacks is asked for by its other name when the file gives one.
            if (!alternative.empty() && !name.empty()) {
                const TRegFont* known = manager->FindFont(name);
                if (!known || !manager->IsInstalledFont(known->Handle))
                    name = alternative;
            }
            if (!name.empty())
                font.Handle = uint32_t(manager->FindOrAddFont(name, charset).Handle);
        }
        fonts_.push_back(font);
    };
    if (word97_) {
        const size_t count = std::min<size_t>(Word32(table.data()), kMaxDocFonts);
        size_t at = 4;
        for (size_t i = 0; i < count && at < table.size(); ++i) {
            // The length byte does not count itself. A byte of 39 makes a record of 40 bytes,
            // which ends just where the name would start and so has none.
            const size_t size = size_t(table[at]) + 1;
            if (at + size > table.size())
                break;
            const TBytes ffn = table.subspan(at, size);
            at += size;
            int32_t charset = ByteAt(ffn, 4);
            if (charset == 77)
                charset = 0;
            // Where the other name starts, counted in units from the start of the first; 0 means
            // there is none. For "Arial", NUL, "Helv" it is 6, and CleanName cuts the first name
            // at the NUL.
            const size_t alt = ByteAt(ffn, 5);
            const std::u16string all = size > 40 ? Name16(ffn.subspan(40)) : std::u16string();
            add(CleanName(all), alt != 0 && alt < all.size() ? CleanName(all.substr(alt)) : std::u16string(),
                charset);
        }
    } else {
        // Here the table opens with its size in bytes, not a count of fonts, so records are read
        // until that size, or the end of the block if that comes sooner.
        const size_t size = std::min<size_t>(Word16(table.data()), table.size());
        size_t at = 2;
        while (at < size && fonts_.size() < kMaxDocFonts) {
            const size_t length = size_t(table[at]) + 1;
            if (at + length > size)
                break;
            const TBytes ffn = table.subspan(at, length);
            at += length;
            const size_t alt = ByteAt(ffn, 5);
            const std::u16string all = length > 6 ? Name8(ffn.subspan(6)) : std::u16string();
            add(CleanName(all), alt != 0 && alt < all.size() ? CleanName(all.substr(alt)) : std::u16string(),
                ByteAt(ffn, 4));
        }
    }
}

int32_t TDocReader::StyleIndexOfIstd(int32_t istd) const
{
    return doc_.Styles ? FindStyleById(*doc_.Styles, istd) : 0;
}

// Collects the entries, then for each kind adds all styles before filling them, so that a style
// can be based on one that stands later in the sheet. Paragraph styles go to the document's list,
// character styles to state_.ImportedStyles. The fonts must have been read before, or FontAt finds
// no default font.
void TDocReader::ReadStyleSheet()
{
    state_.ImportedStyles = std::make_unique<TStyleList>();
    if (!doc_.Styles)
        return;
    TStyleList& paragraphStyles = *doc_.Styles;
    TStyleList& charStyles = *state_.ImportedStyles;
    const TBytes stsh = TableBlock(fbStshf);
    struct TEntry {
        int32_t istd;
        // A view into the table block, at least 6 bytes long: shorter entries are never collected,
        // and the reads at offsets 0, 2 and 4 below depend on that.
        TBytes std;
        TStyle* style = nullptr;
    };
    std::vector<TEntry> entries;
    size_t baseSize = 0;
    int32_t defaultFont = -1;
    if (stsh.size() >= 4) {
        const size_t stshiSize = Word16(stsh.data());
        const TBytes stshi = stsh.subspan(2, std::min(stshiSize, stsh.size() - 2));
        const size_t count = std::min<size_t>(Word16At(stshi, 0), kMaxDocStyles);
        baseSize = Word16At(stshi, 2);
        if (stshi.size() >= 14)
            defaultFont = Word16At(stshi, 12);
        size_t at = 2 + stshiSize;
        // An empty slot still uses up its number: sizes 40, 0 and 52 give styles 0 and 2. Other
        // styles refer to these numbers, so they must not be closed up.
        for (size_t istd = 0; istd < count && at + 2 <= stsh.size(); ++istd) {
            const size_t size = Word16(stsh.data() + at);
            at += 2;
            // An entry running past the block ends the reading, since the start of the next one is
            // unknown; the entries before it are kept.
            if (size > stsh.size() - at) {
                MarkDamaged();
                break;
            }
            if (size >= 6)
                entries.push_back({ int32_t(istd), stsh.subspan(at, size) });
            at += size;
        }
    }
    if (!entries.empty())
        paragraphStyles.Clear();

    // The low four bits of an entry's second word tell its kind. Kinds other than 1 (paragraph)
    // and 2 (character) reach neither list.
    for (const int kind : { 1, 2 }) {
        TStyleList& list = kind == 1 ? paragraphStyles : charStyles;
        for (TEntry& e : entries) {
            if ((Word16(e.std.data() + 2) & 0xF) != kind)
                continue;
            TStyle& style = list.AddStyle();
            style.SourceNumber = e.istd;
            const int32_t sti = Word16(e.std.data()) & 0xFFF;
            style.BuiltInId = sti <= 90 ? sti : -1;
            // The pointer is kept while further styles are added, so this relies on the list not
            // moving its styles in memory.
            e.style = &style;
        }
        // ApplyPapx is given the base's paragraph format, which is still unfilled in the first
        // pass when the base stands later in the sheet. The second pass applies it again with the
        // base filled. Character styles have no such step and need one pass.
        for (int pass = 0; pass < (kind == 1 ? 2 : 1); ++pass) {
            for (TEntry& e : entries) {
                if (!e.style || (Word16(e.std.data() + 2) & 0xF) != kind)
                    continue;
                TStyle& style = *e.style;
                const TBytes std = e.std;
                const int32_t base = Word16(std.data() + 2) >> 4;
                style.BasedOn = -1;
                if (base != 0xFFF) {
                    // The base is a number of the file, while BasedOn is a position in the list;
                    // the two differ once slots were skipped. A word of 0x0031 means kind 1, based
                    // on style 3. A style naming itself, or a base not in this list, stays at -1.
                    for (int32_t i = 0; i < list.Count(); ++i)
                        if (list[i].SourceNumber == base && &list[i] != &style)
                            style.BasedOn = i;
                }
                // Still the file's number, not a list position, until ResolveNextStyles runs at
                // the end.
                style.NextStyle = Word16(std.data() + 4) >> 4;
                // The name, then the formats at even offsets after it.
                size_t at = baseSize;
                std::u16string name;
                if (word97_) {
                    const size_t length = Word16At(std, at);
                    const size_t bytes = std::min(2 * length, std.size() - std::min(std.size(), at + 2));
                    name = Name16(std.subspan(std::min(std.size(), at + 2), bytes));
                    // Moves by the stated length, not by what could be read, so a name that
                    // overruns the entry leaves no formats to read. With a base size of 10, "Body"
                    // takes 2 + 8 + 2 bytes and ends at 22.
                    at += 2 + 2 * length + 2;
                } else {
                    const size_t length = ByteAt(std, at);
                    const size_t bytes = std::min(length, std.size() - std::min(std.size(), at + 1));
                    name = Name8(std.subspan(std::min(std.size(), at + 1), bytes));
                    at += 1 + length + 1;
                }
                name = CleanName(name);
                if (style.BuiltInId >= 0) {
                    style.Name = CanonicalStyleName(style.BuiltInId);
                } else {
                    // Only the part before the first comma is kept: "Body,Text" becomes "Body". A
                    // name that starts with a comma is kept whole.
                    const size_t comma = name.find(u',');
                    style.Name = comma != std::u16string::npos && comma > 0 ? name.substr(0, comma) : name;
                }
                // Each call returns the next format and moves past it, so the calls must follow
                // the file's order: paragraph, then character. From offset 17 it skips to 18,
                // reads a size of 5, returns bytes 20 to 24 and leaves 25, which the next call
                // rounds up to 26. A size that overruns gives an empty format, and so do later
                // calls.
                auto nextUpx = [&]() -> TBytes {
                    at += at & 1;
                    if (at + 2 > std.size())
                        return {};
                    const size_t size = Word16(std.data() + at);
                    const size_t start = at + 2;
                    at = start + size;
                    return size <= std.size() - start ? std.subspan(start, size) : TBytes();
                };
                if (kind == 1) {
                    const TBytes papx = nextUpx();
                    TDocParProps props;
                    const TStyle* basedOn = list.At(style.BasedOn);
                    ApplyPapx(papx, props, true, basedOn ? &basedOn->ParFormat : nullptr);
                    style.ParFormat = props.Par;
                }
                TDocCharProps chr;
                ApplyChpx(nextUpx(), chr);
                for (int slot = 0; slot < kCharSlotCount; ++slot)
                    style.CharFormat[slot] = chr.F[size_t(slot)];
                // A paragraph style without a base has nothing to inherit a size from; one with a
                // base stays unset.
                if (kind == 1 && style.BasedOn < 0 && style.CharFormat[csSize] == kUnset32)
                    style.CharFormat[csSize] = 20;
            }
        }
        if (kind == 2) {
            // Waits until every character style is filled, as a base may stand after the styles
            // built on it.
            for (int32_t i = 0; i < charStyles.Count(); ++i) {
                TStyle& style = charStyles[i];
                if (style.BasedOn >= 0)
                    style.GetEffectiveFormat(&style.CharFormat, nullptr, efStartUnset);
            }
        } else if (const TDocFont* font = FontAt(defaultFont)) {
            for (int32_t i = 0; i < paragraphStyles.Count(); ++i) {
                TStyle& style = paragraphStyles[i];
                if (style.BasedOn < 0 && style.CharFormat[csFont] == kUnset32)
                    style.CharFormat[csFont] = int32_t(font->Handle);
            }
        }
    }
    haveCharStyles_ = charStyles.Count() > 0;

    // Reached also when the sheet held only character styles, as the list was cleared for them
    // too. One style is put in, so that the list is never left empty.
    if (paragraphStyles.Count() == 0) {
        if (HasStyleManager() && StyleManager().DefaultSheet.Count() > 0)
            paragraphStyles.Append(paragraphStyles.NewStyle(&StyleManager().DefaultSheet[0]));
        else
            paragraphStyles.AddStyle().Name = u"Normal";
        return;
    }
    ResolveNextStyles(state_);
    for (int32_t i = 0; i < paragraphStyles.Count(); ++i) {
        // Set before the copies below, so that OwnParFormat carries the style's index too. Both
        // copies are taken before ResolveStyleToggles and keep the formats as they stood until
        // then.
        paragraphStyles[i].ParFormat.Set(ppStyle, i);
        paragraphStyles[i].OwnCharFormat = paragraphStyles[i].CharFormat;
        paragraphStyles[i].OwnParFormat = paragraphStyles[i].ParFormat;
    }
    ResolveStyleToggles(state_);
}

} // namespace vel::docread
