// The font table, the colour table and the style sheet of an RTF header.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/styles/StyleManager.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/load/StyleRoutines.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <set>

namespace vel {

namespace {

// A font name takes no more text characters once it is this long, and a style name is cut to this
// length after its semicolons and leading blanks are gone.
constexpr size_t kMaxNameLength = 255;
// The file number that "sbasedon" gives for a style without a base. It is compared before any
// lookup, so a style that really has this number cannot serve as a base.
constexpr int32_t kNoBaseStyle = 222;

// The character set a font is kept with: a Mac Roman font is a Western one. The text written in it is
// still decoded as Mac Roman (the entry keeps the set the file names).
int32_t FontCharsetOf(int32_t charset)
{
    return charset == kMacCharSet ? kAnsiCharSet : charset;
}

// Converts one run of bytes as a whole. Each call has its own converter, so nothing carries over
// from one run to the next.
std::u16string Decode(const std::string& bytes, int codePage)
{
    std::u16string out;
    TRtfTextConverter converter;
    converter.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), codePage, out);
    return out;
}

// Line ends, other control characters up to 0x0D, blanks and semicolons go from the end, but only
// blanks from the front: "  Arial ;" becomes "Arial". A name made of nothing else ends up empty,
// which Commit takes as no entry.
void TrimName(std::u16string& name)
{
    while (!name.empty() && (name.back() <= 0x0D || name.back() == u' ' || name.back() == u';'))
        name.pop_back();
    while (!name.empty() && name.front() == u' ')
        name.erase(name.begin());
}

// The entries of a font table, flat ("\f0 Arial;") or grouped ("{\f0 Arial;}").
class TFontTableReader {
public:
    TFontTableReader(TRtfProps& props, TLoadInput& in)
        : props_(props)
        , walker_(in)
    {
    }

    // Depth 0 is the table's own group, 1 a grouped entry, and below 0 means the table's closing
    // brace has been read. Several events can end one entry: in "{\f0 Arial;}" the semicolon
    // stores it, and the brace calls Commit again with an empty name, which adds nothing.
    void Read()
    {
        for (;;) {
            const auto event = walker_.Next();
            if (event == TRtfGroupWalker::End)
                break;
            if (event == TRtfGroupWalker::Close) {
                if (walker_.Depth() < 0)
                    break;
                if (walker_.Depth() == 0)
                    Commit();
                continue;
            }
            if (event == TRtfGroupWalker::Open) {
                // A starred group inside an entry is passed over whole, since its text would
                // otherwise run into the font's name.
                if (walker_.Starred) {
                    walker_.SkipGroup();
                } else if (walker_.Depth() == 1) {
                    // A new grouped entry must not inherit a name, number or character set left
                    // over from flat text before it.
                    Commit();
                }
                continue;
            }
            if (event == TRtfGroupWalker::Word) {
                const int32_t n = ParseControlWordParam(walker_.token);
                if (walker_.keyword == rk_f) {
                    // A new number also ends an entry that lacks its semicolon: "\f0 Arial\f1
                    // Times;" gives two fonts. Commit must run before the number is set because it
                    // resets the number. With no name yet, only the number changes and a character
                    // set already read is kept.
                    if (!name_.empty())
                        Commit();
                    number_ = n;
                } else if (walker_.keyword == rk_fcharset) {
                    charset_ = n;
                    // The name follows in the font's own character set, so its code page is put
                    // into DocCodePage, which the decoding below uses. It stays in force until
                    // another set changes it. A symbol set leaves the page as it is.
                    if (charset_ != kSymbolCharSet) {
                        if (const int page = CodePageOfCharset(charset_); page > 0)
                            props_.DocCodePage = page;
                    }
                } else if (walker_.keyword == rk_u) {
                    // RTF writes code units above 32767 as negative numbers: -10179 masked to 16
                    // bits is 0xD83D. A character outside the basic plane comes as two such words,
                    // each adding one unit.
                    name_ += char16_t(uint32_t(n) & 0xFFFF);
                    // The substitute character written for older readers is skipped, or it would
                    // appear in the name after the real one.
                    walker_.SkipUnicodeFallback(1);
                }
                continue;
            }
            if (event == TRtfGroupWalker::Text) {
                const std::u16string text = Decode(walker_.bytes, props_.DocCodePage);
                for (char16_t c : text) {
                    // Characters past the length limit are dropped one by one while the loop goes
                    // on, so the semicolon that ends an overlong name is still found.
                    if (c == u';') {
                        Commit();
                    } else if (name_.size() < kMaxNameLength) {
                        name_ += c;
                    }
                }
            }
        }
        // Stores a last entry that had no semicolon before the table or the input ended.
        Commit();
    }

private:
    // Stores the entry only if it has both a name and a number, but resets the fields in either
    // case, so that each entry starts from the ANSI set and no number.
    void Commit()
    {
        TrimName(name_);
        if (!name_.empty() && number_ != kUnset32) {
            TRtfFontEntry entry;
            entry.Number = number_;
            entry.Name = name_;
            entry.Charset = charset_;
            entries.push_back(std::move(entry));
        }
        name_.clear();
        number_ = kUnset32;
        charset_ = kAnsiCharSet;
    }

    TRtfProps& props_;
    TRtfGroupWalker walker_;
    std::u16string name_;
    int32_t number_ = kUnset32;
    int32_t charset_ = kAnsiCharSet;

public:
    // In file order and with repeated numbers still in it; RtfReadFontTable sorts these out.
    std::vector<TRtfFontEntry> entries;
};

} // namespace

// Replaces the document's font table and gives the current text the default font. If no entry was
// usable, the fonts and the current format stay as they were.
void RtfReadFontTable(TRtfProps& props, TLoadInput& in, TRtfPropTarget& current)
{
    // Reading the entries changes DocCodePage to decode their names; the document's own page has
    // to be back before body text is read.
    const int32_t savedCodePage = props.DocCodePage;
    TFontTableReader reader(props, in);
    reader.Read();
    props.DocCodePage = savedCodePage;
    if (reader.entries.empty())
        return;
    // Without a font manager every entry gets the font of the default character format, so each
    // number still leads to a font.
    TFontManager* fonts = FontManager();
    for (TRtfFontEntry& entry : reader.entries)
        entry.Font = fonts ? fonts->FindOrAddFont(entry.Name, FontCharsetOf(entry.Charset)).Handle
                           : DefaultCharFormat().Font();
    // Later entries of one number replace earlier ones.
    std::vector<TRtfFontEntry> table;
    std::set<int32_t> numbers;
    // Walking backwards makes the last entry of a number the first one inserted: f0 Arial, f1
    // Times, f0 Courier keeps Courier for 0 and Times for 1.
    for (auto it = reader.entries.rbegin(); it != reader.entries.rend(); ++it)
        if (numbers.insert(it->Number).second)
            table.push_back(*it);
    // The backward walk has lost the order. Numbers are unique by now, so the sort need not be
    // stable.
    std::sort(table.begin(), table.end(),
        [](const TRtfFontEntry& a, const TRtfFontEntry& b) { return a.Number < b.Number; });
    // The default is the entry the header's \deff names, else the first real entry.
    const auto named = std::find_if(table.begin(), table.end(),
        [&](const TRtfFontEntry& e) { return e.Number == props.DefaultFontNumber; });
    // The fallback is the first entry of the file, not the lowest number: with f5 Arial before f1
    // Times and no match, Arial is the default.
    TRtfFontEntry defaultEntry = named != table.end() ? *named : reader.entries.front();
    defaultEntry.Number = kDefaultFontNumber;
    // Added after the sort so that it is the last element, which is where RtfSetDefaultFont looks
    // for it. The font also keeps its entry under its own number.
    table.push_back(defaultEntry);
    props.Fonts = std::move(table);
    current.Sink.SetCharSlot(current.Char, csFont, int32_t(defaultEntry.Font));
}

// Before the font table only the number is remembered, and RtfReadFontTable looks it up.
// Afterwards the default entry is replaced at once; if no font has the number, that entry stays as
// it is.
void RtfSetDefaultFont(TRtfProps& props, int32_t number, TRtfPropTarget& current)
{
    props.DefaultFontNumber = number;
    // A \deff after the font table (rare) still changes the default entry it made.
    if (props.Fonts.empty() || props.Fonts.back().Number != kDefaultFontNumber)
        return;
    for (const TRtfFontEntry& e : props.Fonts)
        if (e.Number == number) {
            // Works on a copy, so the entry found keeps its own number.
            TRtfFontEntry entry = e;
            entry.Number = kDefaultFontNumber;
            props.Fonts.back() = entry;
            current.Sink.SetCharSlot(current.Char, csFont, int32_t(entry.Font));
            return;
        }
}

// Appends one colour for each semicolon. Colours are referred to by position, so an empty entry
// must be stored too: ";\red255\green0\blue0;" gives the automatic colour and then 0x0000FF.
// Components without a closing semicolon add nothing.
void RtfReadColorTable(TRtfProps& props, TLoadInput& in)
{
    TRtfGroupWalker walker(in);
    int32_t rgb[3] = { 0, 0, 0 };
    bool given = false;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < 0))
            return;
        if (event == TRtfGroupWalker::Open) {
            walker.SkipGroup();
        } else if (event == TRtfGroupWalker::Word) {
            // Only the low eight bits count, so a component cannot spill into its neighbour when
            // the three are packed.
            const int32_t n = ParseControlWordParam(walker.token) & 0xFF;
            if (walker.keyword == rk_red)
                rgb[0] = n, given = true;
            else if (walker.keyword == rk_green)
                rgb[1] = n, given = true;
            else if (walker.keyword == rk_blue)
                rgb[2] = n, given = true;
        } else if (event == TRtfGroupWalker::Text) {
            for (char c : walker.bytes) {
                if (c != ';')
                    continue;
                // Red is the low byte: red 255, green 128, blue 0 gives 0x0080FF. An entry that
                // names no component is automatic, which differs from a black written as three
                // zeros.
                props.Colors.push_back(given ? rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) : kAutoColor);
                // A component left out of the next entry counts as 0 instead of repeating this
                // one's.
                rgb[0] = rgb[1] = rgb[2] = 0;
                given = false;
            }
        }
    }
}

// --- style sheet

namespace {

// One style as the file gives it. Number, CharNumber, BasedOn and Next are file numbers, not list
// indexes, and kUnset32 means the word was absent, which is not the same as 0.
struct TStyleEntry {
    // Owned here until RtfReadStyleSheet moves a numbered paragraph style into the document; the
    // pointer is null after that.
    std::unique_ptr<TStyle> Style;
    int32_t Number = kUnset32; // "s"
    int32_t CharNumber = kUnset32; // "cs"
    bool Section = false; // "ds"
    int32_t BasedOn = kUnset32;
    int32_t Next = kUnset32;
    std::u16string Name;
};

class TStyleSheetReader {
public:
    TStyleSheetReader(TRtfProps& props, TLoadInput& in)
        : props_(props)
        , in_(in)
        , walker_(in)
    {
    }

    // Each group directly inside the style sheet is one style. ReadEntry consumes the group's
    // closing brace, so a depth below 0 here is the end of the sheet itself.
    void Read()
    {
        for (;;) {
            const auto event = walker_.Next();
            if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker_.Depth() < 0))
                return;
            if (event == TRtfGroupWalker::Open)
                ReadEntry();
        }
    }

    std::vector<TStyleEntry> entries;

private:
    void ReadEntry()
    {
        TStyleEntry entry;
        // Made by the document's style list but not yet added to it. Both formats start unset, so
        // that what the style states can be told from what it leaves to its base.
        entry.Style = props_.Doc.Styles->NewStyle();
        entry.Style->CharFormat = UnsetCharFormat();
        entry.Style->ParFormat = UnsetParFormat();
        const int depth = walker_.Depth();
        TStoringCharSink sink;
        for (;;) {
            const auto event = walker_.Next();
            if (event == TRtfGroupWalker::End)
                break;
            if (event == TRtfGroupWalker::Close) {
                if (walker_.Depth() < depth)
                    break;
                continue;
            }
            TRtfPropTarget target { entry.Style->CharFormat, entry.Style->ParFormat, sink,
                TRtfPropTarget::StyleSheet };
            if (event == TRtfGroupWalker::Open) {
                ReadInnerGroup(entry, target);
                continue;
            }
            if (event == TRtfGroupWalker::Text) {
                // A name can come in pieces, split by Unicode words or inner groups, so text is
                // appended.
                entry.Name += Decode(walker_.bytes, props_.DocCodePage);
                continue;
            }
            if (event != TRtfGroupWalker::Word)
                continue;
            const int32_t n = ParseControlWordParam(walker_.token);
            switch (walker_.keyword) {
            case rk_s:
                entry.Number = n;
                // Still the file's number; RtfReadStyleSheet replaces it with the list index once
                // all styles are known.
                entry.Style->ParFormat.Set(ppStyle, n);
                break;
            case rk_cs:
                entry.CharNumber = n;
                break;
            case rk_ds:
                entry.Section = true;
                break;
            case rk_sbasedon:
                entry.BasedOn = n;
                break;
            case rk_snext:
                entry.Next = n;
                break;
            case rk_u:
                entry.Name += char16_t(uint32_t(n) & 0xFFFF);
                walker_.SkipUnicodeFallback(1);
                break;
            default:
                RtfApplyPropertyWord(props_, target, walker_.keyword, walker_.token);
                break;
            }
        }
        RtfStorePendingParProps(props_, entry.Style->ParFormat);
        while (!entry.Name.empty() && entry.Name.back() == u';')
            entry.Name.pop_back();
        // A name written after a group (our writer puts the style's overrides last) follows a blank
        // that only separates it: "envelope address" must stay the built-in style it names.
        entry.Name.erase(0, std::min(entry.Name.find_first_not_of(u' '), entry.Name.size()));
        if (entry.Name.size() > kMaxNameLength)
            entry.Name.resize(kMaxNameLength);
        entries.push_back(std::move(entry));
    }

    // Called just after the group's opening brace. The first event decides what the group is, and
    // every path has to leave the walker past its closing brace, because ReadEntry finds its own
    // end by depth.
    void ReadInnerGroup(TStyleEntry& entry, TRtfPropTarget& target)
    {
        const int depth = walker_.Depth();
        const bool starred = walker_.Starred;
        const auto first = walker_.Next();
        if (first == TRtfGroupWalker::Close || first == TRtfGroupWalker::End)
            return;
        if (first != TRtfGroupWalker::Word) {
            walker_.SkipGroup();
            // The first skip ended the nested group, the second ends the group around it.
            if (first == TRtfGroupWalker::Open)
                walker_.SkipGroup();
            return;
        }
        const std::string_view word = walker_.token.Name();
        if (starred && word == "keycode") {
            ReadHotKey(entry, depth);
        } else if (!starred && walker_.keyword == rk_pn) {
            RtfReadOldNumbering(props_, in_, entry.Style->ParFormat);
            // The numbering reader took the group's closing brace straight from the input. The
            // walker must be told, or its depth would stay one too high and the style's end would
            // be missed.
            walker_.ClosedElsewhere();
        } else if (starred && word == "stloverrides") {
            // The overrides replace the formats read so far; only the style number is carried
            // over. The formats are assigned in place because the target still refers to them.
            const int32_t style = entry.Style->ParFormat.Get(ppStyle);
            entry.Style->ParFormat = UnsetParFormat();
            entry.Style->ParFormat.Set(ppStyle, style);
            entry.Style->CharFormat = UnsetCharFormat();
            for (;;) {
                const auto event = walker_.Next();
                if (event == TRtfGroupWalker::End
                    || (event == TRtfGroupWalker::Close && walker_.Depth() < depth))
                    return;
                if (event == TRtfGroupWalker::Open)
                    walker_.SkipGroup();
                else if (event == TRtfGroupWalker::Word)
                    RtfApplyPropertyWord(props_, target, walker_.keyword, walker_.token);
            }
        } else {
            walker_.SkipGroup();
        }
    }

    // Builds the key as modifier bits above a key code in the low byte: shift 1, alt 2, ctrl 4.
    // Ctrl+Shift+A gives 0x541.
    void ReadHotKey(TStyleEntry& entry, int depth)
    {
        uint32_t modifiers = 0, key = 0;
        for (;;) {
            const auto event = walker_.Next();
            if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker_.Depth() < depth))
                break;
            if (event == TRtfGroupWalker::Open) {
                walker_.SkipGroup();
            } else if (event == TRtfGroupWalker::Word) {
                // Function keys become Windows virtual key codes: F1 is 1 + 111 = 112 (0x70), F5
                // is 116 (0x74).
                if (walker_.keyword == rk_shift)
                    modifiers |= 1;
                else if (walker_.keyword == rk_alt)
                    modifiers |= 2;
                else if (walker_.keyword == rk_ctrl)
                    modifiers |= 4;
                else if (walker_.keyword == rk_fn)
                    key = uint32_t(ParseControlWordParam(walker_.token) + 111) & 0xFF;
            } else if (event == TRtfGroupWalker::Text) {
                // Blanks only separate; of several other characters the last one counts.
                for (char c : walker_.bytes)
                    if (c != ' ')
                        key = uint8_t(c);
            }
        }
        // Modifiers without a key set no hot key.
        if (key != 0)
            entry.Style->HotKey = (modifiers << 8) | key;
    }

    TRtfProps& props_;
    TLoadInput& in_;
    TRtfGroupWalker walker_;
};

// The index of the style with a file number in the list, or -1.
int32_t IndexOfNumber(const TStyleList& styles, int32_t number)
{
    // The first match wins when a number occurs twice.
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (styles[i].SourceNumber == number)
            return i;
    return -1;
}

// Cuts every based-on chain that would lead back to a style already on it.
void BreakBasedOnCycles(TStyleList& styles)
{
    // With 1 based on 2, 2 on 3 and 3 on 1, the walk from 1 meets 1 again at style 3 and cuts
    // there, leaving 1 on 2 on 3. Only the link that closes the loop goes, and walks from later
    // styles then come to an end.
    for (int32_t i = 0; i < styles.Count(); ++i) {
        std::set<int32_t> seen { i };
        for (int32_t at = i; styles.IsValidIndex(styles[at].BasedOn);) {
            const int32_t base = styles[at].BasedOn;
            if (!seen.insert(base).second) {
                styles[at].BasedOn = -1;
                break;
            }
            at = base;
        }
    }
}

} // namespace

// Works in two passes, because a style may name one that comes later in the file. The first adds
// the styles and notes their file numbers in a parallel list; the second turns these numbers into
// indexes.
void RtfReadStyleSheet(TRtfProps& props, TLoadInput& in)
{
    TDoc& doc = props.Doc;
    if (!doc.Styles)
        return;
    TStyleList& styles = *doc.Styles;
    // Stays set until the links are resolved and the built-in styles recognized, not just while
    // the group is read.
    props.InStyleSheet = true;
    // Style 0 must exist before the entries are handled: "Normal" is written into it, and unknown
    // bases fall back to it.
    if (styles.Count() == 0) {
        if (HasStyleManager() && StyleManager().DefaultSheet.Count() > 0) {
            styles.Append(styles.NewStyle(&StyleManager().DefaultSheet[0]));
        } else {
            TStyle& normal = styles.AddStyle();
            normal.Name = u"Normal";
            normal.BuiltInId = 0;
        }
        styles[0].SourceNumber = 0;
    }
    TStyleSheetReader reader(props, in);
    reader.Read();
    // Style 0 is the one of paragraphs that name none; files name it by number, older ones by name.
    const auto isNormal = [](const TStyleEntry& e) { return !e.Section && e.CharNumber == kUnset32; };
    auto normalEntry = std::find_if(reader.entries.begin(), reader.entries.end(),
        [&](const TStyleEntry& e) { return isNormal(e) && e.Number == 0; });
    if (normalEntry == reader.entries.end())
        normalEntry = std::find_if(reader.entries.begin(), reader.entries.end(),
            [&](const TStyleEntry& e) { return isNormal(e) && e.Number == kUnset32 && e.Name == u"Normal"; });
    // Copied now, since the loop below moves styles out of their entries.
    if (normalEntry != reader.entries.end())
        props.NormalChar = normalEntry->Style->CharFormat;
    std::vector<std::pair<int32_t, int32_t>> links; // per document style: based-on and next numbers
    // Must stay as long as the style list, element for element; each Append to the list below
    // therefore has its push_back.
    links.resize(size_t(styles.Count()), { kUnset32, kUnset32 });
    for (TStyleEntry& entry : reader.entries) {
        TStyle& style = *entry.Style;
        style.Name = entry.Name;
        if (entry.Section)
            continue;
        // Character styles go to the imported styles alone, and CharStyles records their positions
        // there. They never become paragraph styles of the document.
        if (entry.CharNumber != kUnset32) {
            style.SourceNumber = entry.CharNumber;
            auto copy = props.ImportedStyles->NewStyle(&style);
            copy->SourceNumber = entry.CharNumber;
            props.ImportedStyles->Append(std::move(copy));
            props.CharStyles.push_back(props.ImportedStyles->Count() - 1);
            continue;
        }
        // Found by name, whatever its number, and written over style 0 instead of being added. If
        // the file calls it 15, SourceNumber becomes 15 and styles based on 15 find index 0. Its
        // own base is ignored, as style 0 is the root.
        if (entry.Name == u"Normal") {
            TStyle& normal = styles[0];
            normal.CharFormat = style.CharFormat;
            normal.ParFormat = style.ParFormat;
            normal.ParFormat.Set(ppStyle, 0);
            normal.BasedOn = -1;
            normal.SourceNumber = entry.Number == kUnset32 ? 0 : entry.Number;
            normal.HotKey = style.HotKey;
            links[0] = { kUnset32, entry.Next };
            auto copy = props.ImportedStyles->NewStyle(&normal);
            copy->SourceNumber = normal.SourceNumber;
            props.ImportedStyles->Append(std::move(copy));
            continue;
        }
        // Without a number no paragraph or style could refer to it, so it is left out of both
        // lists.
        if (entry.Number == kUnset32)
            continue;
        style.SourceNumber = entry.Number;
        // The copy is taken before the style moves into the document and before its links become
        // indexes.
        auto copy = props.ImportedStyles->NewStyle(&style);
        copy->SourceNumber = entry.Number;
        props.ImportedStyles->Append(std::move(copy));
        styles.Append(std::move(entry.Style));
        links.push_back({ entry.BasedOn, entry.Next });
    }
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        const auto [basedOn, next] = links[size_t(i)];
        if (next != kUnset32)
            style.NextStyle = IndexOfNumber(styles, next);
        // With no next style, or one whose number is unknown, the style is followed by itself.
        if (style.NextStyle < 0)
            style.NextStyle = i;
        style.ParFormat.Set(ppStyle, i);
        // No base word, or 222, means no base; a number that no style has falls back to style 0.
        if (i == 0)
            style.BasedOn = -1;
        else if (basedOn == kUnset32 || basedOn == kNoBaseStyle)
            style.BasedOn = -1;
        else
            style.BasedOn = std::max(IndexOfNumber(styles, basedOn), 0);
        // A style that names its own number as base gets none.
        if (style.BasedOn == i)
            style.BasedOn = -1;
    }
    // Runs after the loop, because a chain may pass through styles whose links are set later in
    // it.
    BreakBasedOnCycles(styles);
    if (props.Load)
        ResolveStyleToggles(*props.Load);
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(styles);
    props.InStyleSheet = false;
}

} // namespace vel
