// AutoCorrect as an editing command: the rules that correct the text just typed (replacements,
// capitals, quotes, ordinals, fractions, web addresses, language rules) and the rules that restructure
// a paragraph ended with Enter (lists, horizontal lines). Command dcAutoCorrectTyped runs after a typed
// word delimiter; dcAutoCorrectAt runs one rule at one place for the document pass. Each run is one
// executor command, so each correction is one undo step and a run that changed nothing leaves none.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// The rules, by number.
enum TAutocorrectRule : int {
    arReplaceText = 0,
    arTwoInitialCaps = 1,
    arCapsLock = 2,
    arCapSentence = 3,
    arQuotes = 4,
    arRemoveSpaces = 5,
    arInsertSpaces = 6,
    arNoBreakSpaces = 7,
    arOrdinals = 8,
    arFractions = 9,
    arWebAddress = 10,
    arLists = 11,
    arLanguageRule1 = 12,
    arLanguageRule2 = 13,
    arLanguageRule3 = 14,
    arTable = 15,
    arHorizontalLine = 16,
    kAutocorrectRuleCount = 17,
};
inline constexpr uint32_t kTypingRuleSet = 0x1FF17;

// One formatting tag of a replacement value.
struct TReplacementFormatRun {
    int32_t Tag = 0;
    int32_t Slot = 0;
    int32_t Value = 0;
    int32_t Start = 0;
    int32_t Length = 0;
    bool Closed = false;
};

// What the last rule that ran did (read by the document pass to word its question).
struct TAutocorrectReport {
    int32_t PairIndex = -1;
    std::u16string Key;
    std::u16string RawValue;
    std::u16string Replacement;
    std::u16string MatchedText;
    int32_t MatchStart = 0;
    int32_t MatchEnd = 0;
    int32_t RemovedStart = 0;
    int32_t RemovedEnd = 0;
    bool SpaceBefore = false;
    bool SpaceAfter = false;
    char16_t TypedQuote = 0;
    char16_t ReplacingQuote = 0;
    bool ReformatFromParStart = false;
    std::vector<TReplacementFormatRun> Runs;
    std::u16string LastWord;
};
TAutocorrectReport& LastAutocorrect();

// Per rule, for the running document pass: 0 ask, 1 apply without asking, 2 skip.
std::array<uint8_t, kAutocorrectRuleCount>& AutocorrectRuleState();

// A replacement value with its tags ("[b]bold[/b]", "[sup]", "[size=14]"...) taken out: the plain text
// and the format runs the tags make. "[[" is a literal "[".
std::u16string ProcessReplacementTags(std::u16string_view value, std::vector<TReplacementFormatRun>& runs);

// The engine: runs the rules of the set at the position in ascending order; the position follows the
// changes made before it. `typing`: the run comes from typing (not from a single-rule run).
void RunAutocorrectRules(TDoc& doc, TTextPos& pos, uint32_t rules, int32_t language, bool typing);

// The Caps Lock key as the typing rule sees it: whether it is on, and switching it off. The program's
// window installs the real key; without one, Caps Lock counts as off and only a single-rule run
// corrects accidental capitals.
class ICapsLockKey {
public:
    virtual ~ICapsLockKey() = default;
    virtual bool IsOn() = 0;
    virtual void SwitchOff() = 0;
};
void SetCapsLockKey(ICapsLockKey* key);

// Whether AutoCorrect as you type looks at the text after this character is typed (the option is on
// and the character ends a word: a delimiter, an apostrophe or a paragraph end).
bool AutocorrectFollows(char16_t typed);

// Runs command 25 after a typed character when AutoCorrect as you type is on and the character ends
// a word (a delimiter or an apostrophe); `after` is the position just after it (for a break, the
// end of the paragraph it ended). True when AutoCorrect changed the document.
bool AutocorrectAfterTyping(TDoc& doc, char16_t typed, const TTextPos& after);

// dcAutoCorrectTyped and dcAutoCorrectAt; the capitalisation exceptions for sentence starts.
// The record of dcAutoCorrectTyped: the character just typed and the position after it.
struct TAutoCorrectTypedArgs {
    char16_t Typed = 0;
    const TTextPos* Pos = nullptr;
};
template <> struct TCommandArgsOf<dcAutoCorrectTyped> {
    using Type = TAutoCorrectTypedArgs;
};
// The record of dcAutoCorrectAt: the position and the one rule to run there.
struct TAutoCorrectAtArgs {
    const TTextPos* Pos = nullptr;
    int Rule = 0;
};
template <> struct TCommandArgsOf<dcAutoCorrectAt> {
    using Type = TAutoCorrectAtArgs;
};

void RegisterAutocorrectCommands();

} // namespace vel
