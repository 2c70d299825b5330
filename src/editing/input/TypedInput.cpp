#include "editing/input/TypedInput.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/TypingAnimation.h"
#include "document/text/SpellState.h"
#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/content/FontFallback.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/Executor.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/MarkList.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/typing/OvertypeSelection.h"
#include "editing/typing/TypingCommands.h"
#include "editing/typing/TypingState.h"
#include "editing/typing/WritingTime.h"
#include "editing/undo/KeyUpdateHold.h"
#include "editing/undo/Operation.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unicode/uchar.h>
#include <vector>

namespace vel {

namespace {

// The glyphs the OEM code page shows for the control codes 1-31.
constexpr char16_t kOemControlGlyphs[31] = { 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC };

// The soft hyphen of the code pages is the program's optional hyphen.
constexpr char16_t kSoftHyphen = 173;
constexpr char16_t kOptionalHyphenInput = 31;

constexpr int kKeystrokeDefault = 12000;
constexpr int kKeystrokeLetter = 12100;
constexpr int kKeystrokeDigit = 12200;
constexpr int kKeystrokeSpace = 12300;
constexpr int kAutocorrectEvent = 2200;
// A word the spelling check finds misspelt has just been ended by a delimiter.
constexpr int kMisspelledWordEvent = 2180;

bool IsHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void TypeText(TDoc& doc, std::u16string_view text)
{
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

// The typed character of a code in a mode (0 OEM, 1 ANSI, 2 Unicode).
char32_t ConvertCode(uint32_t value, int mode, const TCharCodePages& pages)
{
    if (mode == 2)
        return value;
    if (mode == 0 && value < 32)
        return kOemControlGlyphs[value - 1];
    const uint8_t byte = uint8_t(value);
    const std::u16string text = CodePageToUtf16(
        std::string_view(reinterpret_cast<const char*>(&byte), 1), mode == 0 ? pages.oem : pages.ansi);
    if (text.size() != 1)
        return 0;
    return text[0] == kSoftHyphen ? kOptionalHyphenInput : text[0];
}

bool TypeCodedChar(TDoc& doc, char32_t ch)
{
    UpdateTypingFormat(doc, doc.Caret, 0);
    if (ch != kOptionalHyphenInput && !FindFontForText(doc, ch, nullptr, true))
        return false;
    if (ch > 0xFFFF)
        return false;
    TypeCharacter(doc, char16_t(ch));
    return true;
}

// Alt+X: the hexadecimal digits before the caret (or selected) become their character; otherwise
// the character before the caret (or the selected one) becomes its code.
TCharCodeResult ToggleCharCode(TDoc& doc, const TCharCodePages& pages)
{
    TTextRange range {};
    if (HasSelection(doc)) {
        if (doc.Selection->Count() != 1)
            return TCharCodeResult::Ignored;
        range = doc.Selection->GetRange(0);
        if (range.Start.Par != range.End.Par)
            return TCharCodeResult::Ignored;
    } else {
        if (doc.Caret.Offset == 0)
            return TCharCodeResult::Ignored;
        range.End = doc.Caret;
        range.Start = doc.Caret;
        range.Start.Offset = std::max(0, doc.Caret.Offset - 4);
    }
    const TPar* par = doc.ParAt(range.Start.Par);
    if (!par)
        return TCharCodeResult::Ignored;
    std::u16string text;
    {
        TParText chars(*par);
        for (int32_t i = range.Start.Offset; i < range.End.Offset && i < par->CharCount; ++i)
            text += chars[size_t(i)];
    }
    if (!HasSelection(doc)) {
        // Only the hexadecimal digits that end at the caret count.
        size_t first = text.size();
        while (first > 0 && IsHexDigit(text[first - 1]))
            --first;
        if (text.size() - first >= 2) {
            range.Start.Offset += int32_t(first);
            text.erase(0, first);
        }
    }
    bool allHex = text.size() >= 2;
    for (char16_t c : text)
        allHex = allHex && IsHexDigit(c);
    if (allHex) {
        const uint32_t value = uint32_t(std::stoul(Utf16ToUtf8(text), nullptr, 16));
        if (value >= 32 && value <= 0xFFFF) {
            SetSelection(
                doc, range.Start.Par, range.Start.Offset, range.End.Par, range.End.Offset, ssReplace);
            std::string digits = Utf16ToUtf8(text);
            while (digits.rfind("00", 0) != 0)
                digits.insert(0, "0");
            const std::optional<char32_t> ch = CharOfCode("X" + digits, pages);
            if (!ch || !TypeCodedChar(doc, *ch))
                return TCharCodeResult::NoFont;
            return TCharCodeResult::Toggled;
        }
    }
    // The single character before the caret, or the one selected, becomes its code.
    TTextRange one = range;
    if (!HasSelection(doc))
        one.Start.Offset = one.End.Offset - 1;
    if (one.End.Offset - one.Start.Offset != 1)
        return TCharCodeResult::Ignored;
    char16_t c = 0;
    {
        TParText chars(*par);
        c = chars[size_t(one.Start.Offset)];
    }
    if (c < 32)
        return TCharCodeResult::Ignored;
    char code[8];
    std::snprintf(code, sizeof code, "%.4x", unsigned(c));
    SetSelection(doc, one.Start.Par, one.Start.Offset, one.End.Par, one.End.Offset, ssReplace);
    TypeText(doc, Utf8ToUtf16(code));
    return TCharCodeResult::Toggled;
}

// The placeholders a multi-range overtype left at the start of each range, in text order.
std::vector<TField*> OvertypeHolders(TDoc& doc)
{
    std::vector<TField*> holders;
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkBookmark && (mark->MarkFlags & mfOvertypeHolder))
            holders.push_back(mark);
    std::sort(holders.begin(), holders.end(), [](const TField* a, const TField* b) {
        return ComparePositions(a->Range.Start, b->Range.Start) < 0;
    });
    return holders;
}

// Typing while several ranges are overtyped: the text goes in after what was typed at every
// placeholder, each range in the format at its own place, all of it one undo step with the deletion
// of the ranges.
void TypeIntoHolders(TDoc& doc, std::u16string_view text)
{
    std::vector<TField*> holders = OvertypeHolders(doc);
    if (holders.empty()) {
        DeactivateOvertypeMulSelection(doc);
        TypeText(doc, text);
        return;
    }
    const int32_t typed = TypingState(doc).OvertypeTyped;
    TTextPos caret {};
    // The last range first, so that the places of the ranges before it stay as they are. Each
    // range's text is typed at its own place as any typing is, in the format found there.
    for (size_t i = holders.size(); i-- > 0;) {
        TTextPos at = holders[i]->Range.Start;
        at.Offset += typed;
        at.Line = 0;
        LocatePos(doc, at);
        MoveCaret(doc, at, mcDropSelection | mcNoDisplay);
        CaretFormatsChanged(doc);
        SetForcedOperationKind(doc, okTextInput);
        TypeText(doc, text);
        if (TOperation* op = CommandMadeOperation(doc) ? NewestOperation(doc) : nullptr)
            op->Flags |= ofChained;
        if (i == 0)
            caret = { at.Par, at.Offset + int32_t(text.size()), 0, 0 };
    }
    TypingState(doc).OvertypeTyped = typed + int32_t(text.size());
    // Every range took the text; the caret stands after the first one's.
    doc.SetFlag(TModeFlag::OvertypeMultiSelection, true);
    MoveCaret(doc, caret, mcDropSelection);
}

} // namespace

int KeystrokeEvent(uint32_t value)
{
    if (value == 32)
        return kKeystrokeSpace;
    if (value >= '0' && value <= '9')
        return kKeystrokeDigit + int(value - '0');
    if (value >= 'A' && value <= 'Z')
        return kKeystrokeLetter + int(value - 'A');
    if (value == 96)
        return kKeystrokeDigit;
    if (value >= 'a' && value <= 'z')
        return kKeystrokeLetter + int(value - 'a');
    return kKeystrokeDefault;
}

bool TypeCharacter(TDoc& doc, char16_t ch)
{
    if (ch < 32 || doc.CheckReadOnly())
        return false;
    AddEditingTime(doc);
    CountTypedCharacters(doc, 1);
    const char16_t text[1] = { ch };
    // Typing over a selection of several ranges replaces every range at once.
    if (doc.Selection && doc.Selection->Count() > 1 && HasSelection(doc)) {
        SetForcedOperationKind(doc, okTextInput);
        ExecuteCommand<dcBeginOvertypeMulSelection>(doc);
        TypingState(doc).OvertypeTyped = 0;
    }
    if (doc.Flag(TModeFlag::OvertypeMultiSelection)) {
        TypeIntoHolders(doc, std::u16string_view(text, 1));
        return true;
    }
    // The typing animation shows the character large first; it never holds the insertion up.
    const bool animated = (GetConfigMan().General().flagsDOff & kDOffTypingAnimation) != 0;
    if (animated)
        StartTypingAnimation(doc, ch);
    // A character that ends a word lets AutoCorrect look at it, as a step of its own. The paragraph
    // is laid out and the window updated once for the character and the correction.
    std::optional<TKeyUpdateHold> hold;
    if (AutocorrectFollows(ch) && !HasSelection(doc))
        hold.emplace(doc);
    TypeText(doc, std::u16string_view(text, 1));
    // A key that changed nothing has no update to share.
    if (!CommandMadeOperation(doc))
        hold.reset();
    // Typed characters undo a word with its space at a time.
    if (TOperation* op = CommandMadeOperation(doc) ? NewestOperation(doc) : nullptr)
        op->Flags |= ch == u' ' ? ofSeparator : ofWordChar;
    // A change AutoCorrect makes is heard out, not cut off by the next key.
    if (AutocorrectAfterTyping(doc, ch, doc.Caret))
        PlayEventSoundUncut(kAutocorrectEvent);
    hold.reset();
    // The word being typed is checked once the caret leaves it.
    MarkWordForSpellcheck(doc);
    // A delimiter that ends a word the check finds misspelt lets the user hear it.
    if (!u_isalnum(UChar32(ch)) && ch != u'\'' && ch != u'\u2019' && doc.Caret.Offset >= 2)
        if (const TPar* par = doc.ParAt(doc.Caret.Par)) {
            const int32_t end = doc.Caret.Offset - 1;
            bool extra = false;
            if (IsSpellCheckCurrent(*par, end - 1, end))
                for (const TMisspelling& m : GetMisspellings(*par, extra))
                    if (m.Start + m.Length == end) {
                        PlayEventSound(kMisspelledWordEvent);
                        break;
                    }
        }
    if (animated)
        SettleTypingAnimation(doc);
    return true;
}

bool TypeCharacters(TDoc& doc, std::u16string_view text)
{
    if (text.size() == 1)
        return TypeCharacter(doc, text[0]);
    std::u16string typed;
    for (char16_t c : text)
        if (c >= 32)
            typed += c;
    if (typed.empty() || doc.CheckReadOnly())
        return false;
    AddEditingTime(doc);
    CountTypedCharacters(doc, int32_t(typed.size()));
    TypeText(doc, typed);
    return true;
}

std::optional<char32_t> CharOfCode(std::string_view code, const TCharCodePages& pages)
{
    bool hex = false;
    if (!code.empty() && (code[0] == 'X' || code[0] == 'x')) {
        hex = true;
        code.remove_prefix(1);
    }
    int mode = 0;
    if (!code.empty() && code[0] == '0') {
        mode = 1;
        code.remove_prefix(1);
        if (!code.empty() && code[0] == '0') {
            mode = 2;
            code.remove_prefix(1);
        }
    }
    if (code.empty() || code.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : code) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + uint32_t(digit);
    }
    if (value >= 256 && value <= 0xFFFD)
        mode = 2;
    const bool accepted
        = (mode == 0 ? value > 0 : value >= 32) && (mode == 2 ? value <= 0xFFFD : value < 256);
    if (!accepted)
        return std::nullopt;
    const char32_t ch = ConvertCode(value, mode, pages);
    if (ch == 0)
        return std::nullopt;
    return ch;
}

TCharCodeResult InsertCharCode(TDoc& doc, std::string_view code, const TCharCodePages& pages)
{
    if (code.empty() || doc.CheckReadOnly())
        return TCharCodeResult::Ignored;
    if (code == "X" || code == "x")
        return ToggleCharCode(doc, pages);
    const std::optional<char32_t> ch = CharOfCode(code, pages);
    if (!ch)
        return TCharCodeResult::Ignored;
    return TypeCodedChar(doc, *ch) ? TCharCodeResult::Typed : TCharCodeResult::NoFont;
}

std::string NoFontForCodeMessage(std::string_view code)
{
    return "No font on your system has a character with code " + std::string(code) + ".";
}

void InsertSymbolOfKey(TDoc& doc, std::u16string_view font, char32_t code)
{
    const std::u16string name(font);
    ExecuteCommand<dcInsertSymbol>(doc, { .CharCode = code, .Font = &name });
}

} // namespace vel
