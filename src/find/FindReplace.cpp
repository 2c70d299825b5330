/*
 * Runs searches and replacements over a document for one shared session, while the scope, start
 * position and last match are kept per document. A command goes through Begin, which compiles the
 * patterns, notes where the run started and fixes the scope; then one or more calls of Search walk
 * the paragraphs with a matcher, and End stores the caret for the next command. Replacements
 * happen inside an operation that is popped, followed by the view update and then committed. After
 * each edit the scope, the find start and the matcher's cached text and settings have to be
 * brought up to date before the search goes on.
 */
#include "find/FindReplace.h"

#include "document/fields/Field.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "editing/content/ParTextEditStep.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionAdjust.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/NullOperation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Clock.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vel {

namespace {

// Find All and Replace All show their progress when the scope spans more paragraphs than this.
constexpr int32_t kProgressParagraphs = 100;
// The window repaints and Escape is looked at this often while a search runs.
constexpr int64_t kPollIntervalMs = 1000;
// A selection shorter than this inside one paragraph, of fewer than kSearchTermWords words, is taken for
// the text to search rather than for the place to search in.
constexpr int32_t kSearchTermChars = 128;
constexpr int32_t kSearchTermWords = 6;
// The continue question is asked at most this often in one find.
constexpr int32_t kMaxQuestions = 16;

// A paragraph that cannot be fetched counts as empty. Callers that step to the last character then
// get offset -1, which Search does not match at but passes over.
int32_t ParLen(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

TTextRange EditableRange(const TDoc& doc)
{
    TTextRange range;
    GetEditableTextRange(doc, range);
    return range;
}

// Empty ranges are left out, so an empty result means that there is no selected text and the
// callers fall back to the caret.
std::vector<TTextRange> SelectionRanges(const TDoc& doc)
{
    std::vector<TTextRange> ranges;
    if (!doc.Selection)
        return ranges;
    for (int32_t i = 0; i < doc.Selection->Count(); ++i)
        if (!IsRangeEmpty((*doc.Selection)[i]))
            ranges.push_back((*doc.Selection)[i]);
    return ranges;
}

// Where a position goes when the text of `before` became the text of `after` (same start).
TTextPos AdjustPos(TTextPos pos, const TTextRange& before, const TTextRange& after)
{
    // A position at the start of the change stays put, one inside the old text goes to the end of
    // the new text, and later ones keep their distance from that end.
    if (ComparePositions(pos, before.Start) <= 0)
        return pos;
    if (ComparePositions(pos, before.End) < 0)
        return after.End;
    // Behind the change in its last paragraph the offset shifts too: if 5..8 became 5..10 in
    // paragraph 3, offset 12 becomes 10 + (12 - 8) = 14.
    if (pos.Par == before.End.Par) {
        pos.Offset = after.End.Offset + (pos.Offset - before.End.Offset);
        pos.Par = after.End.Par;
    } else {
        // Later paragraphs keep their offsets; just their index moves by the number of paragraphs
        // gained or lost.
        pos.Par += after.End.Par - before.End.Par;
    }
    return pos;
}

// Pattern codes turned back into what a user types, for the text insertion road.
char16_t TypedChar(char16_t code)
{
    // Apply this once per character: the two sets of codes overlap, so 7 becomes 11, and a second
    // pass would turn that 11 into 0xA0.
    switch (code) {
    case 2:
        return u'\r';
    case 6:
        return 14; // column break
    case 7:
        return 11;
    case 8:
        return 12;
    case 11:
        return 0xA0;
    case 12:
        return 0x2011;
    case 15:
        return 0xAD;
    default:
        return code;
    }
}

// The text is a printf format and may take at most one int. Results longer than 511 bytes are cut.
std::string Formatted(const char* text, int32_t value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, int(value));
    return buffer;
}

int32_t CountWords(std::u16string_view text)
{
    int32_t words = 0;
    bool inWord = false;
    // A word is counted where a delimiter, or the start of the text, is followed by a character
    // that is none, so runs of delimiters add nothing.
    for (char16_t c : text) {
        const bool word = !IsDelimiterChar(c);
        words += word && !inWord;
        inWord = word;
    }
    return words;
}

// Whether every character of the range (inside one paragraph) already has the format: formatting it
// again would change nothing but still cost an undo step.
bool RunHasFormat(TDoc& doc, const TTextRange& range, const TCharFormat& wanted)
{
    // False is the harmless answer here: the caller then formats the range, which costs a step but
    // gives the right result.
    if (range.Start.Par != range.End.Par)
        return false;
    const TPar* par = doc.ParAt(range.Start.Par);
    if (!par)
        return false;
    // The content holds formats as changes between characters, so the format at the range is known
    // only by applying the attribute codes from the start of the paragraph, beginning with the
    // default.
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(par->Content);
    TContentItem item;
    int32_t pos = 0;
    while (pos < range.End.Offset && reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            if (pos >= range.Start.Offset && !(format == wanted))
                return false;
            ++pos;
        } else if (IsAttributeCode(item.Entry.Code)) {
            format[item.Entry.Code] = int32_t(item.Entry.Value);
        }
    }
    // If the content ends before the range does, the characters were not all checked, and the
    // answer is false.
    return pos >= range.End.Offset;
}

// One piece of the replacement text: its characters and, for a group's copy, each character's format.
struct TPiece {
    // In a copy, Formats runs parallel to Text with one entry per UTF-16 unit, paragraph breaks
    // included. ReplaceHit indexes both with the same number.
    bool IsCopy = false;
    std::u16string Text;
    std::vector<TCharFormat> Formats; // empty: the common format of the match
};

// The replacement of a hit as plain text when it can go in as an exchange of text units: the hit is
// one stretch of text inside one run of format, the replacement is ordinary characters (and copies of
// the hit's own text) that the run's font draws. The text typed in its place would then take exactly
// the format the found text had. False when the hit needs the full replacement road.
bool PlainReplacementText(
    TDoc& doc, const TToken& replacement, const TMatch& match, const TTextRange& hit, std::u16string& text)
{
    if (hit.Start.Par != hit.End.Par)
        return false;
    const TPar* par = doc.ParAt(hit.Start.Par);
    if (!par || !RangeTakesExchange(*par, hit.Start.Offset, hit.End.Offset))
        return false;
    const auto copy = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            text += par->GetChar(i);
    };
    // The text is built up from nothing on each call. After a false result it may hold a part of
    // the replacement and must not be used.
    text.clear();
    for (const auto& t : replacement.Tokens) {
        if (t->Kind == tkGroupRef) {
            if (t->GroupIndex < 0) {
                copy(hit.Start.Offset, hit.End.Offset);
                continue;
            }
            // An optional group that took no part in the match adds nothing to the replacement.
            const TTokenSpan& group = match.Groups[size_t(t->GroupIndex)];
            if (!group.Set)
                continue;
            // The match can be wider than the hit, so a group may lie outside the text that was
            // checked above; such text takes the full road.
            if (group.Start.Par != hit.Start.Par || group.End.Par != hit.Start.Par
                || group.Start.Offset < hit.Start.Offset || group.End.Offset > hit.End.Offset)
                return false;
            copy(group.Start.Offset, group.End.Offset);
            continue;
        }
        // Clipboard text is read through the user interface, which this function does not have, so
        // ReplaceHit handles it.
        if (t->Kind != tkChar || t->Code == pcClipboard)
            return false;
        text += TypedChar(t->Code);
    }
    return TextFitsExchange(doc, *par, hit.Start.Offset, text);
}

} // namespace

TDocFindState& DocFindState(TDoc& doc)
{
    return doc.Extension<TDocFindState>();
}

// Clearing the flag is enough: the next RecordFindStartPosition takes the caret as it then is, and
// until then ReturnToFindStart does nothing.
void ResetFindStartPosition(TDoc& doc)
{
    DocFindState(doc).FindStartSet = false;
}

// Keeps the first start position over repeated searches as long as the caret is where End last
// noted it, so that a run of Find Next can return to where it began.
void RecordFindStartPosition(TDoc& doc)
{
    TDocFindState& state = DocFindState(doc);
    // The user moved the caret since the last search: a new run of searches begins here.
    if (state.FindStartSet && !PositionsEqual(state.CaretAfterSearch, doc.Caret))
        state.FindStartSet = false, state.LastSearchFound = false, state.ScopeMode = 0;
    if (!state.FindStartSet) {
        state.FindStart = doc.Caret;
        state.FindStartSet = true;
    }
}

// Puts the text first and removes its earlier entry: adding "b" to a, b, c gives b, a, c. The text
// must not refer to an entry of the history itself, because the erase moves the entries before the
// insertion reads it.
void AddToHistory(std::vector<std::u16string>& history, const std::u16string& text, bool exact, size_t limit)
{
    if (text.empty())
        return;
    const auto same = [&](const std::u16string& entry) {
        if (exact)
            return entry == text;
        if (entry.size() != text.size())
            return false;
        // Case is folded one UTF-16 unit at a time, which keeps the lengths comparable; characters
        // made of two units match only when their units are equal.
        for (size_t i = 0; i < entry.size(); ++i)
            if (u_foldCase(entry[i], U_FOLD_CASE_DEFAULT) != u_foldCase(text[i], U_FOLD_CASE_DEFAULT))
                return false;
        return true;
    };
    history.erase(std::remove_if(history.begin(), history.end(), same), history.end());
    history.insert(history.begin(), text);
    if (history.size() > limit)
        history.resize(limit);
}

// An empty result stands for no usable text: no selection, several ranges, more than one paragraph
// or more than 1024 characters.
std::u16string SelectionAsSearchText(TDoc& doc, bool wildcards)
{
    constexpr int32_t kLongestTaken = 1024;
    if (!HasSelection(doc) || doc.Selection->Count() != 1)
        return {};
    const TTextRange r = (*doc.Selection)[0];
    if (r.Start.Par != r.End.Par || r.End.Offset - r.Start.Offset > kLongestTaken)
        return {};
    return RangeAsPatternText(doc, r, wildcards);
}

std::u16string RangeAsPatternText(TDoc& doc, const TTextRange& range, bool wildcards)
{
    std::u16string out;
    if (range.Start.Par != range.End.Par)
        return out;
    const TPar* par = doc.ParAt(range.Start.Par);
    if (!par)
        return out;
    TParText text(*par);
    for (int32_t i = range.Start.Offset; i < range.End.Offset && i < par->CharCount; ++i) {
        const char16_t c = text[size_t(i)];
        // Codes below 32 without a case here are dropped, so the pattern can be shorter than the
        // range. The length of the result says nothing reliable about the length of the selection.
        switch (c) {
        case 2:
            out += u"^p";
            break;
        case 7:
            out += u"^l";
            break;
        case 9:
            out += u"^t";
            break;
        case 11:
            out += u"^s";
            break;
        case 12:
            out += u"^~";
            break;
        case 15:
            out += u"^-";
            break;
        default:
            // Ordinary characters are escaped so that one with a meaning in the pattern language
            // is searched for literally; which ones need it depends on the wildcards option.
            if (c >= 32)
                out += EscapeForPattern(std::u16string_view(&c, 1), wildcards);
        }
    }
    return out;
}

TFindSession::TFindSession() = default;

// The options, patterns and counters are shared by all documents and outlive a single command;
// what belongs to one document is in TDocFindState.
TFindSession& FindSession()
{
    static TFindSession session;
    return session;
}

void TFindSession::Inform(const std::string& text)
{
    if (ui_)
        ui_->Inform(text);
}

void TFindSession::ShowCount(const char* text, int32_t count)
{
    Inform(Formatted(text, count));
}

bool TFindSession::CompileFindPattern(bool quiet)
{
    // An empty text is a valid search when format criteria are set: any text with that format is
    // then looked for.
    const bool formatSearch = FindFormatChecked && !IsFindFormatEmpty(FindFormat);
    if (FindText.empty() && !formatSearch) {
        if (!quiet)
            Inform(FindFormatChecked ? findtext::kSpecifyTextFormat
                    : ShowMore       ? findtext::kSpecifyTextMore
                                     : findtext::kSpecifyText);
        return false;
    }
    // A find pattern has no other pattern to refer to. The context is a member because
    // MakeSettings reads SkipOptionalHyphens from it after the compilation.
    ctx_.FindPattern = nullptr;
    ctx_.FindFormat = &FindFormat;
    ctx_.WholeWords = (Options & foWholeWords) != 0;
    if (!CompilePattern(findPattern_, FindText, (Options & foWildcards) != 0, pmFind, ctx_)) {
        if (!quiet)
            Inform(ctx_.Error.empty() ? std::string(findtext::kFindInvalid)
                                      : std::string(findtext::kFindInvalid) + "\n\n" + ctx_.Error);
        return false;
    }
    return true;
}

// Needs a find pattern compiled just before, since group references are resolved against it and
// the groups they use are marked in it.
bool TFindSession::CompileReplacePattern(bool quiet)
{
    TPatternContext ctx;
    ctx.FindPattern = &findPattern_;
    ctx.FindFormat = &FindFormat;
    if (!CompilePattern(replacePattern_, ReplaceText, (Options & foWildcards) != 0, pmReplace, ctx)) {
        if (!quiet)
            Inform(ctx.Error.empty() ? std::string(findtext::kReplaceInvalid)
                                     : std::string(findtext::kReplaceInvalid) + "\n\n" + ctx.Error);
        return false;
    }
    for (const auto& t : replacePattern_.Tokens) {
        if (t->Kind != tkGroupRef)
            continue;
        // A negative index refers to the whole match, so the pattern itself is marked rather than
        // one of its groups.
        if (t->GroupIndex < 0)
            findPattern_.UsedByReplacement = true;
        else
            findPattern_.Groups[size_t(t->GroupIndex)]->UsedByReplacement = true;
    }
    return true;
}

// Once a stop was seen it holds until Begin clears it, so the nested loops can all leave by asking
// again. Otherwise the interface is asked at most once a second: after a poll at 5000 ms, a call
// at 5900 returns false at once and one at 6000 asks.
bool TFindSession::PollStop()
{
    if (stopped_)
        return true;
    const int64_t now = int64_t(GetTickMs());
    if (now - lastPoll_ < kPollIntervalMs)
        return false;
    lastPoll_ = now;
    if (ui_ && ui_->PollStop())
        stopped_ = true;
    return stopped_;
}

TMatchSettings TFindSession::MakeSettings(TDoc& doc, bool backward, const TTextPos& limit)
{
    TMatchSettings s;
    s.ExactMatch = (Options & foExactMatch) != 0;
    s.SkipOptionalHyphens = ctx_.SkipOptionalHyphens;
    if (FindFormatChecked)
        s.Criteria = FindFormat;
    // The editable end and the scope are taken as they are now. Whoever edits while a matcher
    // lives must set them again in its settings, as ReplaceHit and the gathered replacements do.
    s.EditableEnd = EditableRange(doc).End;
    s.Backward = backward;
    s.Limit = limit;
    s.Scope = DocFindState(doc).Scope;
    s.ShouldStop = [this] { return PollStop(); };
    return s;
}

// In mode 0 the scope is the whole editable text and can simply be read again after an edit. Modes
// 1 (the selection) and 2 (what lies outside it) have ranges of their own, which are moved along
// with AdjustPos instead.
void TFindSession::UpdateEditableScope(TDoc& doc)
{
    TDocFindState& state = DocFindState(doc);
    if (state.ScopeMode == 0)
        state.Scope = { EditableRange(doc) };
}

// Tries one position after another from the start until a match lies in the scope, and returns
// false at the end of the scope or on a stop. It changes neither caret nor selection, but records
// the match in the document's find state.
bool TFindSession::Search(
    TDoc& doc, TMatcher& matcher, TTextPos start, bool backward, TTextRange& found, TMatch& match)
{
    const std::vector<TTextRange>& scope = matcher.Settings().Scope;
    const TTextRange editable = EditableRange(doc);
    const int32_t firstPar = scope.empty() ? editable.Start.Par : scope.front().Start.Par;
    const int32_t lastPar = scope.empty() ? editable.End.Par : scope.back().End.Par;
    TTextPos pos = start;
    while (!stopped_) {
        // Only the outer paragraphs of the scope end the walk. Gaps between its ranges are walked
        // through as well, and matches there are refused below by IsInScope.
        if (backward ? pos.Par < firstPar : pos.Par > lastPar)
            return false;
        const int32_t len = int32_t(matcher.Text(pos.Par).size());
        // Forward, the positions where the pattern's first character cannot stand are passed over in
        // one scan of the paragraph rather than tried one by one.
        if (!backward && pos.Offset >= 0 && pos.Offset < len) {
            // Without a candidate the position goes to the last character, so that the ordinary
            // step below leads to the next paragraph: in one of 40 characters the walk tries
            // offset 39 and goes on.
            const int32_t next = matcher.NextCandidate(pos);
            pos.Offset = next < len ? next : len - 1;
        }
        if (pos.Offset >= 0 && pos.Offset < len && matcher.MayStartAt(pos) && matcher.MatchAt(pos, match)) {
            matcher.FoundRange(match, found);
            // Both ends of the match must be in the scope, but the found range, which may be
            // narrower, is what gets selected. An empty one is no hit, as it would leave nothing
            // to select or replace.
            if (matcher.IsInScope(match.Start) && matcher.IsInScope(match.End) && !IsRangeEmpty(found)
                && ComparePositions(found.Start, found.End) < 0) {
                // The match is kept rather than the found range, because Replace has to match
                // again from the same place, which can lie before the selected text.
                DocFindState(doc).LastMatchRange = TTextRange { match.Start, match.End };
                return true;
            }
        }
        // The matcher can be stopped in the middle of a long match; its failure then says nothing
        // about the text.
        if (matcher.Stopped())
            return false;
        if (!backward) {
            if (pos.Offset + 1 < len) {
                ++pos.Offset;
                continue;
            }
            pos = TTextPos { pos.Par + 1, 0, 0, 0 };
        } else {
            if (pos.Offset > 0) {
                // The start can lie behind the end of the paragraph: offset 50 in a paragraph of
                // 20 characters goes straight to 19.
                pos.Offset = std::min(pos.Offset - 1, len - 1);
                continue;
            }
            pos.Par -= 1;
            pos.Offset = pos.Par >= 0 ? ParLen(doc, pos.Par) - 1 : 0;
        }
        // Asked only between paragraphs, since the steps inside one are frequent and cheap; a long
        // match asks through ShouldStop.
        if (PollStop())
            return false;
    }
    return false;
}

// One search without messages, wrapping or selection; the find pattern must be compiled already.
// Backward, the given position is the limit and the first try is one character before it, so
// nothing is found at the very start of the text.
bool TFindSession::FindFrom(TDoc& doc, const TTextPos& from, TTextRange& found)
{
    const bool backward = (Options & foBackward) != 0;
    UpdateEditableScope(doc);
    TMatcher matcher(doc, findPattern_, MakeSettings(doc, backward, from));
    TMatch match;
    TTextPos start = from;
    if (backward) {
        if (start.Offset > 0)
            --start.Offset;
        else if (start.Par > 0)
            start = TTextPos { start.Par - 1, ParLen(doc, start.Par - 1) - 1, 0, 0 };
        else
            return false;
    }
    return Search(doc, matcher, start, backward, found, match);
}

// Returns the message for a hit that may not be replaced, or null when it may.
const char* TFindSession::ReplaceRefusal(TDoc& doc, const TTextRange& found) const
{
    const bool formatsOnly
        = replacePattern_.Tokens.empty() && !IsFindFormatEmpty(ReplaceFormat) && ReplaceFormatChecked;
    // Changing formats alone removes no text, so the ends of notes and stories are not at risk.
    if (formatsOnly)
        return nullptr;
    if (RangeHitsNoteEnd(doc, found))
        return findtext::kNoteEnd;
    const int story = doc.StoryOfPar(found.Start.Par);
    if (story < kStoryCount) {
        // The last paragraph of a story has to keep its end. With 10 characters in it, a hit that
        // ends at offset 10 is refused and one that ends at 9 is not.
        const int32_t last = doc.LastParOfStory(story);
        if (found.End.Par == last && found.End.Offset >= ParLen(doc, last))
            return findtext::kStoryEnd;
    }
    return nullptr;
}

// Replaces the text of one hit, then formats it, and returns the range where the new text stands.
// The caller must have an operation open to record the steps, and must go on from the returned
// range, since the old end no longer holds.
TTextRange TFindSession::ReplaceHit(
    TDoc& doc, TMatcher& matcher, const TMatch& match, const TTextRange& found)
{
    // With an empty replacement text and a format to set, the found text stays and is only
    // formatted; with neither, it is deleted.
    const bool replaceFormat = ReplaceFormatChecked && !IsFindFormatEmpty(ReplaceFormat);
    const int32_t parsBefore = doc.ParCount();
    TTextRange replaced = found;
    if (!replacePattern_.Tokens.empty() || !replaceFormat) {
        // The pieces of the new text, read before anything changes.
        std::vector<TPiece> pieces;
        // Stays false when the replacement copies nothing from the match; the inserted text then
        // keeps the format the insertion gave it and the runs below are not needed.
        bool copiesFormats = false;
        const auto capture = [&](const TTextRange& range) {
            TPiece piece;
            piece.IsCopy = true;
            // An offset behind the last character moves on to the next paragraph, so a range over
            // several paragraphs is read through. The copied paragraph end becomes a carriage
            // return, which the insertion takes as a break.
            for (TTextPos p = range.Start; ComparePositions(p, range.End) < 0;) {
                const std::u16string& text = matcher.Text(p.Par);
                if (p.Offset >= int32_t(text.size())) {
                    p = TTextPos { p.Par + 1, 0, 0, 0 };
                    continue;
                }
                const char16_t c = text[size_t(p.Offset)];
                piece.Text += c == 2 ? u'\r' : TypedChar(c);
                piece.Formats.push_back(doc.ParAt(p.Par)->CharFormatAt(p.Offset));
                ++p.Offset;
            }
            pieces.push_back(std::move(piece));
            copiesFormats = true;
        };
        for (const auto& t : replacePattern_.Tokens) {
            if (t->Kind == tkGroupRef) {
                if (t->GroupIndex < 0)
                    capture(found);
                else if (match.Groups[size_t(t->GroupIndex)].Set)
                    capture(TTextRange {
                        match.Groups[size_t(t->GroupIndex)].Start, match.Groups[size_t(t->GroupIndex)].End });
                continue;
            }
            // Ordinary characters in a row share one piece. They never go into a copied piece,
            // whose formats would then no longer match its text one to one.
            if (pieces.empty() || pieces.back().IsCopy)
                pieces.emplace_back();
            if (t->Kind == tkChar && t->Code == pcClipboard)
                pieces.back().Text += ui_ ? ui_->ClipboardText() : std::u16string();
            else if (t->Kind == tkChar)
                pieces.back().Text += TypedChar(t->Code);
        }
        // Read while the found text still stands, because the typed parts of the replacement are
        // to take its format afterwards.
        TCharFormat common {};
        if (copiesFormats)
            GetCommonCharFormat(doc, found, common);
        std::u16string text;
        for (const TPiece& piece : pieces)
            text += piece.Text;
        // The whole replacement goes in as one change; the formats are put on its parts
        // afterwards.
        ReplaceRangeWithText(doc, found.Start, found.End, text, 0);
        // Where each piece now stands: the text went in at the start of the found range as it is.
        TTextPos pos = found.Start;
        for (const TPiece& piece : pieces) {
            const TTextPos pieceStart = pos;
            std::vector<TTextRange> runs;
            for (size_t k = 0; k < piece.Text.size(); ++k) {
                const TTextPos at = pos;
                // Follows how the insertion laid out the text: a carriage return ends the
                // paragraph, and the next character is the first of the following one.
                if (piece.Text[k] == u'\r')
                    pos = TTextPos { pos.Par + 1, 0, 0, 0 };
                else
                    ++pos.Offset;
                if (!copiesFormats || piece.Text[k] == u'\r')
                    continue;
                if (piece.IsCopy) {
                    // Runs of one format each keep the format the group's text had.
                    if (k > 0 && !runs.empty() && piece.Formats[k] == piece.Formats[k - 1]
                        && runs.back().End.Par == at.Par && PositionsEqual(runs.back().End, at))
                        runs.back().End = pos;
                    else
                        runs.push_back(TTextRange { at, pos });
                }
            }
            if (!copiesFormats)
                continue;
            if (!piece.IsCopy) {
                if (ComparePositions(pieceStart, pos) < 0) {
                    const TTextRange range { pieceStart, pos };
                    if (!RunHasFormat(doc, range, common))
                        FormatCharacters(doc, nullptr, &range, common);
                }
                continue;
            }
            // Walks the piece's text in step with the runs, which hold no paragraph breaks. For
            // "ab", a break and "cd", the first run moves the index from 0 to 2; the second skips
            // the break and takes the format at 3, that of "c".
            size_t index = 0;
            for (const TTextRange& run : runs) {
                while (index < piece.Text.size() && piece.Text[index] == u'\r')
                    ++index;
                if (!RunHasFormat(doc, run, piece.Formats[index]))
                    FormatCharacters(doc, nullptr, &run, piece.Formats[index]);
                // Move the index past this run's characters.
                int32_t length = run.End.Offset - run.Start.Offset;
                while (length > 0 && index < piece.Text.size()) {
                    if (piece.Text[index] != u'\r')
                        --length;
                    ++index;
                }
            }
        }
        replaced = TTextRange { found.Start, pos };
    }
    // The scope and the find start follow the change.
    TDocFindState& state = DocFindState(doc);
    // The formatting below moves no text, so the ranges can be adjusted here, once, from the old
    // and the new extent.
    for (TTextRange& r : state.Scope) {
        r.Start = AdjustPos(r.Start, found, replaced);
        r.End = AdjustPos(r.End, found, replaced);
    }
    if (state.FindStartSet)
        state.FindStart = AdjustPos(state.FindStart, found, replaced);
    UpdateEditableScope(doc);
    if (replaceFormat && !IsRangeEmpty(replaced)) {
        // The style goes on first, so that the paragraph and character formats asked for are laid
        // over it. A style name the document does not know is passed over.
        if (!ReplaceFormat.Style.empty() && doc.Styles) {
            const int32_t style = doc.Styles->FindByDisplayName(ReplaceFormat.Style);
            if (style >= 0)
                ApplyStyle(doc, nullptr, &replaced, style, true, nullptr, nullptr);
        }
        if (!IsParFormatEmpty(ReplaceFormat.Par))
            FormatParagraphs(doc, nullptr, &replaced, ReplaceFormat.Par);
        if (!IsCharFormatEmpty(ReplaceFormat.Char))
            FormatCharacters(doc, nullptr, &replaced, ReplaceFormat.Char);
    }
    doc.Caret = replaced.End;
    CurrentPostActions(doc).NewCaret = replaced.End;
    // Replacing text in place leaves every other paragraph as it was: only those it touched (and
    // their neighbours, where a paragraph end may have been adjusted) are read again. A change of the
    // paragraph count or of styles and paragraph formats may shift or reach further: all is forgotten.
    if (doc.ParCount() == parsBefore && !replaceFormat)
        matcher.Invalidate(std::max(found.Start.Par - 1, 0), found.End.Par + 1);
    else
        matcher.Invalidate();
    // The matcher works with its own settings, so the shifted end and scope are handed to it
    // before the next search.
    matcher.Settings().EditableEnd = EditableRange(doc).End;
    matcher.Settings().Scope = state.Scope;
    return replaced;
}

// Returns the scope mode without storing it. A scope chosen earlier in the run stays, and a
// selection left by a successful search is a hit, not a place to search in.
int TFindSession::DecideSelectionScope(TDoc& doc)
{
    TDocFindState& state = DocFindState(doc);
    if (state.ScopeMode != 0)
        return state.ScopeMode;
    const std::vector<TTextRange> ranges = SelectionRanges(doc);
    if (ranges.empty() || state.LastSearchFound)
        return 0;
    int mode = 1;
    const TTextRange editable = EditableRange(doc);
    if (ranges.size() == 1 && RangesEqual(ranges[0], editable)) {
        // Text that spans paragraphs or several ranges cannot be a single search term here, so it
        // limits the search.
        mode = 0;
    } else if (ranges.size() > 1 || ranges[0].Start.Par != ranges[0].End.Par) {
        mode = 1;
    } else {
        const TTextRange& r = ranges[0];
        TParText text(*doc.ParAt(r.Start.Par));
        const std::u16string_view selected(
            text.Data() + r.Start.Offset, size_t(r.End.Offset - r.Start.Offset));
        // A selection of 3 words and 20 characters is a term and gives mode 0. One of 40 words is
        // a place to search, unless its text is just what is being searched for.
        if (r.End.Offset - r.Start.Offset < kSearchTermChars && CountWords(selected) < kSearchTermWords)
            mode = 0;
        else
            mode = RangeAsPatternText(doc, r, (Options & foWildcards) != 0) == FindText ? 0 : 1;
    }
    // A choice of the user overrides the guess; a negative value means that none was made.
    if (ui_ && ui_->ScopeChoice() >= 0)
        mode = ui_->ScopeChoice() == 1 ? 1 : 0;
    return mode;
}

void TFindSession::ApplySearchScope(TDoc& doc)
{
    TDocFindState& state = DocFindState(doc);
    const int mode = DecideSelectionScope(doc);
    const bool backward = (Options & foBackward) != 0;
    // Happens only on entering the mode; a repeated Find Next keeps its scope. The ranges are read
    // before Deselect, and the caret goes to the edge where the search begins, since the callers
    // no longer have a selection to start from.
    if (mode == 1 && state.ScopeMode == 0) {
        state.Scope = SelectionRanges(doc);
        doc.Caret = backward ? state.Scope.back().End : state.Scope.front().Start;
        Deselect(doc, ssNoBarRefresh);
    }
    state.ScopeMode = uint8_t(mode);
    if (mode == 0)
        state.Scope = { EditableRange(doc) };
}

// Returns true when the search is to go on, with the scope already changed. It passes from the
// selection (1) to the rest (2) and then to the whole text (0). The caller has to restart at the
// opposite end of the text.
bool TFindSession::AskToContinueSearch(TDoc& doc)
{
    if (QuestionCount >= kMaxQuestions || Browsing || stopped_)
        return false;
    TDocFindState& state = DocFindState(doc);
    const TTextRange editable = EditableRange(doc);
    // A text of hardly more than one empty paragraph has nothing at its other end worth asking
    // about.
    if (editable.End.Par - editable.Start.Par <= 1 && ParLen(doc, editable.Start.Par) <= 1)
        return false;
    // Long work is suspended while the question is open and resumed after it whatever the answer,
    // because the caller's TLongWork will still end it once.
    if (ui_)
        ui_->EndLongWork();
    const bool header = doc.EditedHeaderFooter != nullptr;
    std::string text;
    if (state.ScopeMode == 1)
        text = header
            ? "Velmoria has finished searching the selection.\nWould you like to search the remainder of "
              "the Header/Footer?"
            : "Velmoria has finished searching the selection.\nWould you like to search the remainder of "
              "this document?";
    else
        text = header
            ? "Velmoria has reached one end of the Header/Footer.\nWould you like to relaunch searching "
              "from the other end of the Header/Footer?"
            : "Velmoria has reached one end of the document.\nWould you like to relaunch searching from "
              "the other end of this document?";
    // Without a user interface nobody can agree, so the search ends.
    const bool yes = ui_ && ui_->Confirm(text, state.ScopeMode == 1 ? 30 : 14);
    if (ui_)
        ui_->BeginLongWork();
    if (!yes)
        return false;
    if (state.ScopeMode == 1) {
        TCompoundFragment rest;
        rest.SetCount(int32_t(state.Scope.size()));
        for (size_t i = 0; i < state.Scope.size(); ++i)
            rest[int32_t(i)] = state.Scope[i];
        // With paragraphs 3 and 4 selected of 0 to 9, what remains is the text before 3 and the
        // text after 4. If nothing remains, the selection was the whole text and the search is
        // over.
        ComplementRanges(doc, rest, editable);
        state.Scope.clear();
        for (int32_t i = 0; i < rest.Count(); ++i)
            if (!IsRangeEmpty(rest[i]))
                state.Scope.push_back(rest[i]);
        if (state.Scope.empty())
            return false;
        state.ScopeMode = 2;
    } else if (state.ScopeMode == 2) {
        state.ScopeMode = 0;
        state.Scope = { editable };
    } else {
        // Only restarts over the whole text count against the limit; the steps out of a selection
        // end by themselves.
        ++QuestionCount;
    }
    return true;
}

void TFindSession::ReturnToFindStart(TDoc& doc)
{
    TDocFindState& state = DocFindState(doc);
    if (!state.FindStartSet)
        return;
    const TTextRange editable = EditableRange(doc);
    TTextPos pos = state.FindStart;
    // Edits may have shortened the text since the position was noted, so it is brought back into
    // the editable range.
    if (ComparePositions(pos, editable.Start) < 0)
        pos = editable.Start;
    if (ComparePositions(pos, editable.End) > 0)
        pos = editable.End;
    // The caret stays before the last character of the paragraph: at most offset 9 for a length of
    // 10, and 0 for an empty one.
    pos.Offset = std::clamp(pos.Offset, 0, std::max(ParLen(doc, pos.Par) - 1, 0));
    doc.Caret = pos;
    Deselect(doc, 0);
    if (doc.Form)
        ScrollToSelection(doc);
}

// Marks the selection as a hit, so that DecideSelectionScope does not take it for a scope at the
// next search.
void TFindSession::SelectHit(TDoc& doc, const TTextRange& range)
{
    doc.Caret = range.End;
    SelectRange(doc, range, ssReplace);
    DocFindState(doc).LastSearchFound = true;
    if (doc.Form)
        ScrollToSelection(doc);
}

// The order matters: the replacement needs the compiled find pattern, and the start position is
// recorded before the scope moves the caret. On false the search has not begun, and the callers
// return without End.
bool TFindSession::Begin(TDoc& doc, bool replacing)
{
    stopped_ = false;
    lastPoll_ = int64_t(GetTickMs());
    if (!CompileFindPattern(false))
        return false;
    if (replacing && (!CompileReplacePattern(false) || doc.CheckReadOnly()))
        return false;
    RecordFindStartPosition(doc);
    QuestionCount = 0;
    ApplySearchScope(doc);
    return true;
}

void TFindSession::End(TDoc& doc)
{
    if (ui_)
        ui_->HideProgress();
    // Has to come after the last move of the caret, otherwise RecordFindStartPosition would take
    // the search's own move for one by the user and begin a new run.
    DocFindState(doc).CaretAfterSearch = doc.Caret;
}

// Pairs the begin and end of long work on each way out of a scope, exceptions included.
TFindSession::TLongWork::TLongWork(IFindUi* ui)
    : ui_(ui)
{
    if (ui_)
        ui_->BeginLongWork();
}

TFindSession::TLongWork::~TLongWork()
{
    if (ui_)
        ui_->EndLongWork();
}

bool TFindSession::FindNext(TDoc& doc)
{
    if (!Begin(doc, false))
        return false;
    const TLongWork work(ui_);
    TDocFindState& state = DocFindState(doc);
    const bool backward = (Options & foBackward) != 0;
    const TTextPos savedCaret = doc.Caret;
    // Read after Begin, so it is empty when the selection has just become the scope; the search
    // then starts at the caret that ApplySearchScope placed.
    const std::vector<TTextRange> savedSelection = SelectionRanges(doc);
    const bool hadHit = state.LastSearchFound;
    const TTextRange scopeRange { state.Scope.front().Start, state.Scope.back().End };
    TTextPos limit = savedSelection.empty() ? doc.Caret : savedSelection.front().Start;
    // Forward the search goes on behind the selection and backward before it, so that a selected
    // hit is not found again.
    TTextPos start = backward ? limit : (savedSelection.empty() ? doc.Caret : savedSelection.back().End);
    if (state.ScopeMode == 1 && savedSelection.empty())
        start = limit = doc.Caret;
    if (backward) {
        if (start.Offset > 0)
            --start.Offset;
        else if (start.Par > 0)
            start = TTextPos { start.Par - 1, ParLen(doc, start.Par - 1) - 1, 0, 0 };
    }
    // The start is already the scope's first position (forward) or its last character (backward).
    bool atBoundary = backward ? ComparePositions(start, scopeRange.End) >= 0
            || (start.Par >= scopeRange.End.Par && start.Offset >= ParLen(doc, scopeRange.End.Par) - 1)
                               : ComparePositions(start, scopeRange.Start) <= 0;
    bool found = false;
    while (true) {
        // Built anew for each pass, because a yes to the continue question changes the scope and,
        // backward, the limit.
        TMatcher matcher(doc, findPattern_, MakeSettings(doc, backward, limit));
        TMatch match;
        TTextRange hit;
        if (Search(doc, matcher, start, backward, hit, match)) {
            SelectHit(doc, hit);
            found = true;
            break;
        }
        if (stopped_)
            break;
        // From a start in the middle of the text, the question comes once and the second pass ends
        // here. From a selection, it goes from mode 1 to 2 to 0, and only a failure in mode 0 ends
        // the search without a question.
        if ((atBoundary && state.ScopeMode == 0) || !AskToContinueSearch(doc)) {
            // The user's own selection is put back when the first search of a run fails. After
            // earlier hits the caret goes back to where the run began instead.
            if (!hadHit && !savedSelection.empty()) {
                doc.Caret = savedCaret;
                SelectRange(doc, savedSelection.front(), ssReplace);
            } else if (!Browsing) {
                ReturnToFindStart(doc);
            }
            if (!Browsing && !stopped_)
                Inform(findtext::kNoMoreInstances);
            break;
        }
        const TTextRange editable = EditableRange(doc);
        // Starts at the far end even when just the rest of the text is to be searched; Search
        // passes over what lies outside the scope.
        start = backward ? TTextPos { editable.End.Par, ParLen(doc, editable.End.Par) - 1, 0, 0 }
                         : editable.Start;
        limit = backward ? editable.End : limit;
        atBoundary = true;
    }
    state.LastSearchFound = found;
    WindowUsed = true;
    LastAction = faFindNext;
    End(doc);
    return found;
}

// Replaces the selection if it is exactly what the pattern finds there, and then looks for the
// next hit. With any other selection it only searches.
void TFindSession::Replace(TDoc& doc, bool noFindNext)
{
    if (!Begin(doc, true))
        return;
    // Held in an optional so that it can end before FindNext, which opens long work of its own.
    std::optional<TLongWork> work(ui_);
    TDocFindState& state = DocFindState(doc);
    const std::vector<TTextRange> selection = SelectionRanges(doc);
    if (selection.size() == 1) {
        // After a search the match is repeated from its own start, since it may begin before the
        // text that was selected.
        const TTextPos from = state.LastSearchFound ? state.LastMatchRange.Start : selection.front().Start;
        TMatcher matcher(doc, findPattern_, MakeSettings(doc, false, from));
        TMatch match;
        TTextRange hit;
        if (Search(doc, matcher, from, false, hit, match) && RangesEqual(hit, selection.front())) {
            if (const char* refusal = ReplaceRefusal(doc, hit)) {
                Inform(refusal);
                End(doc);
                return;
            }
            TGuardedWork guard(doc);
            std::unique_ptr<TOperation> op;
            {
                TOperationScope scope(doc, kFindReplaceOperationKind);
                ReplaceHit(doc, matcher, match, hit);
                // CommitOperation frees an operation without steps, so a replacement that changed
                // nothing gets an empty step to keep its place in the undo history.
                if (scope.Operation().IsEmpty())
                    AddStep(doc, std::make_unique<TNullOperation>(doc, doc.Caret.Page));
                // Popped before the scope closes: the steps are now kept, and the view update
                // below is not recorded into this operation.
                op = scope.Pop();
            }
            if (doc.Form)
                UpdateAfterEdit(doc);
            CommitOperation(doc, std::move(op));
            // With the replacement done, FindNext must start at the caret behind the new text
            // rather than at the old selection.
            Deselect(doc, ssNoBarRefresh);
            state.LastSearchFound = false;
        }
    }
    // Called before FindNext, which then finds the caret where it was noted and keeps the run's
    // start position.
    End(doc);
    work.reset();
    UsedForReplace = true;
    if (!noFindNext)
        FindNext(doc);
    // Set last because FindNext records itself as the last action.
    LastAction = faReplace;
}

// Finds or replaces all hits in the scope. False means that the user stopped it; a search that
// could not begin returns true with a count of 0.
bool TFindSession::FindOrReplaceAll(TDoc& doc, bool replace, bool quiet, int32_t& count)
{
    count = 0;
    if (!Begin(doc, replace))
        return true;
    const TLongWork work(ui_);
    TDocFindState& state = DocFindState(doc);
    const bool backward = (Options & foBackward) != 0;
    const TTextPos savedCaret = doc.Caret;
    const std::vector<TTextRange> savedSelection = SelectionRanges(doc);
    const TTextRange scopeRange { state.Scope.front().Start, state.Scope.back().End };
    TTextPos start;
    if (!replace)
        start = backward ? scopeRange.End : scopeRange.Start;
    else if (!savedSelection.empty() && state.ScopeMode == 0)
        start = backward ? savedSelection.back().End : savedSelection.front().Start;
    else
        start = doc.Caret;
    // Determined before the backward step below, which would make a start at the very end look
    // like one inside the text.
    bool atBoundary = backward ? ComparePositions(start, scopeRange.End) >= 0
                               : ComparePositions(start, scopeRange.Start) <= 0;
    TTextPos limit = start;
    if (backward && start.Offset > 0)
        --start.Offset;
    else if (backward && start.Par > 0)
        start = TTextPos { start.Par - 1, ParLen(doc, start.Par - 1) - 1, 0, 0 };
    const TTextRange editable = EditableRange(doc);
    const bool showProgress = editable.End.Par - editable.Start.Par > kProgressParagraphs;
    std::vector<TTextRange> hits;
    bool capped = false;
    // Set once a pass has been committed; the operations of later passes are then chained to it.
    bool chain = false;
    // After a wrap, where the first pass began: the second pass ends there, so that no text is
    // replaced twice (a replacement that holds the searched text would grow at every pass). Edits
    // before a position move it, edits after it do not; its distance from the end of the editable
    // range (paragraphs) and of its paragraph (characters) behaves the other way round.
    using TFromEnd = std::pair<int32_t, int32_t>;
    const auto fromEnd = [&doc](const TTextPos& p) {
        // With the end in paragraph 20, offset 3 of a 10-character paragraph 5 gives 15 and 7. If
        // edits before it add two paragraphs, the way back leads from 22 to paragraph 7 and offset
        // 10 - 7 = 3.
        return TFromEnd { EditableRange(doc).End.Par - p.Par, ParLen(doc, p.Par) - p.Offset };
    };
    const auto atFromEnd = [&doc](const TFromEnd& d) {
        const int32_t par = std::max(EditableRange(doc).End.Par - d.first, 0);
        return TTextPos { par, ParLen(doc, par) - d.second, 0, 0 };
    };
    // Backward, the first pass edits before its start; forward, the second pass does.
    TFromEnd firstStartFromEnd = fromEnd(limit);
    TTextPos firstStart = limit;
    bool wrapped = false;
    const auto beforeWrapEnd = [&](const TTextRange& hit) {
        if (!wrapped)
            return true;
        if (backward)
            return ComparePositions(hit.Start, firstStart) >= 0;
        return ComparePositions(hit.Start, atFromEnd(firstStartFromEnd)) < 0;
    };
    // Each round is one pass over the text with an operation of its own; further rounds follow
    // when the user agrees to continue.
    while (true) {
        int32_t passCount = 0;
        if (ui_ && showProgress)
            ui_->ShowProgress(findtext::kSearching, 0);
        TGuardedWork guard(doc);
        std::unique_ptr<TOperation> op;
        {
            std::unique_ptr<TOperationScope> scope;
            if (replace)
                scope = std::make_unique<TOperationScope>(doc, kFindReplaceOperationKind);
            TMatcher matcher(doc, findPattern_, MakeSettings(doc, backward, limit));
            // Replacing never locks text: a document without locked ranges is not asked again per hit.
            bool anyLocked = false;
            if (replace) {
                const TCompoundFragment& locked = LockedRanges(doc);
                for (int32_t i = 0; i < locked.Count(); ++i)
                    anyLocked = anyLocked || !IsRangeEmpty(locked[i]);
            }
            TTextPos pos = start;
            TMatch match;
            TTextRange hit;
            // Forward, the replacements of one paragraph that are plain exchanges of text are
            // gathered and made together when the search leaves the paragraph: one change, one undo
            // step and one layout for the paragraph instead of one per occurrence. The search goes on
            // over the paragraph as it was, which reads the same as the changed one as long as no
            // occurrence starts right after the one before (then the gathered ones are made first and
            // the search looks again).
            const bool gather = replace && !backward && !wrapped && !anyLocked
                && !(ReplaceFormatChecked && !IsFindFormatEmpty(ReplaceFormat));
            int32_t gatheredPar = -1;
            // The paragraph last asked whether it takes text edits, and the answer.
            int32_t checkedPar = -1;
            bool checkedParTakesEdits = false;
            // The end of the last gathered hit, counted in the paragraph as it still is, not as it
            // will be.
            TTextPos gatheredEnd {};
            std::vector<TParTextEdit> gathered;
            // Makes the gathered exchanges as one step and returns the end of the last one in the
            // changed paragraph. Afterwards it refreshes the same state as ReplaceHit does after
            // an edit.
            const auto makeGathered = [&]() {
                const int32_t par = gatheredPar;
                int32_t delta = 0;
                TTextPos end {};
                for (const TParTextEdit& edit : gathered) {
                    // The gathered offsets belong to the unchanged paragraph. Two hits of 3
                    // characters at 2 and 10, each replaced by 5: the first raises delta to 2, so
                    // the second stands at 12 and ends at 17.
                    const int32_t at = edit.Offset + delta;
                    const TTextRange before { { par, at, 0, 0 }, { par, at + edit.Length, 0, 0 } };
                    const TTextRange after { { par, at, 0, 0 },
                        { par, at + int32_t(edit.Text.size()), 0, 0 } };
                    for (TTextRange& r : state.Scope) {
                        r.Start = AdjustPos(r.Start, before, after);
                        r.End = AdjustPos(r.End, before, after);
                    }
                    if (state.FindStartSet)
                        state.FindStart = AdjustPos(state.FindStart, before, after);
                    delta += int32_t(edit.Text.size()) - edit.Length;
                    end = after.End;
                }
                ExecuteStep(std::make_unique<TParTextEditStep>(doc, par, std::move(gathered)));
                // The vector was moved from, so it is cleared to a known empty state before hits
                // are gathered again.
                gathered.clear();
                gatheredPar = -1;
                UpdateEditableScope(doc);
                doc.Caret = end;
                CurrentPostActions(doc).NewCaret = end;
                matcher.Invalidate(std::max(par - 1, 0), par + 1);
                matcher.Settings().EditableEnd = EditableRange(doc).End;
                matcher.Settings().Scope = state.Scope;
                return end;
            };
            while (Search(doc, matcher, pos, backward, hit, match)) {
                if (!beforeWrapEnd(hit))
                    break;
                std::u16string plainText;
                bool plain = false;
                if (gather) {
                    if (hit.Start.Par != checkedPar) {
                        checkedPar = hit.Start.Par;
                        // Asked once per paragraph rather than per hit. A full replacement resets
                        // checkedPar, since it may have changed the answer.
                        checkedParTakesEdits = ParTakesTextEdits(doc, checkedPar);
                    }
                    plain = checkedParTakesEdits
                        && PlainReplacementText(doc, replacePattern_, match, hit, plainText);
                    if (!gathered.empty()) {
                        const bool samePar = hit.Start.Par == gatheredPar;
                        // The match can begin before the hit, and that leading text must not touch
                        // the previous exchange either, so the earlier of the two starts counts.
                        const TTextPos from
                            = ComparePositions(match.Start, hit.Start) < 0 ? match.Start : hit.Start;
                        // With the last gathered hit ending at 8, a match from 8 on forces the
                        // exchange first, while one from 9 on can still be gathered.
                        if (!samePar || !plain || ComparePositions(from, gatheredEnd) <= 0) {
                            // A hit in a later paragraph stays valid, because the exchange changes
                            // a single paragraph and leaves the paragraph indexes alone.
                            const TTextPos end = makeGathered();
                            // The paragraph changed under the hit: look again from the last
                            // replacement's end, as the search would have gone on from there.
                            if (samePar) {
                                pos = end;
                                continue;
                            }
                        }
                    }
                }
                if (replace) {
                    bool inLocked = false;
                    // Read again for each hit when there are locked ranges, since replacements
                    // before them shift their positions.
                    const TCompoundFragment& locked = anyLocked ? LockedRanges(doc) : TCompoundFragment();
                    for (int32_t i = 0; anyLocked && i < locked.Count(); ++i)
                        inLocked = inLocked
                            || (!IsRangeEmpty(locked[i]) && ComparePositions(locked[i].Start, hit.End) < 0
                                && ComparePositions(hit.Start, locked[i].End) < 0);
                    // Such hits are passed over without a message and are not counted.
                    if (inLocked || ReplaceRefusal(doc, hit)) {
                        pos = backward ? hit.Start : hit.End;
                        if (backward) {
                            matcher.Settings().Limit = hit.Start;
                            if (pos.Offset > 0)
                                --pos.Offset;
                            else if (pos.Par > 0)
                                pos = TTextPos { pos.Par - 1, ParLen(doc, pos.Par - 1) - 1, 0, 0 };
                            else
                                break;
                        }
                        continue;
                    }
                    if (plain) {
                        gatheredPar = hit.Start.Par;
                        gatheredEnd = hit.End;
                        gathered.push_back(TParTextEdit {
                            hit.Start.Offset, hit.End.Offset - hit.Start.Offset, std::move(plainText) });
                        // The text is still unchanged, so the search goes on behind the old hit.
                        pos = hit.End;
                    } else {
                        const TTextRange replaced = ReplaceHit(doc, matcher, match, hit);
                        // Forward the search resumes behind the new text, so a replacement that
                        // contains the searched text is not replaced again.
                        pos = backward ? hit.Start : replaced.End;
                        checkedPar = -1;
                    }
                } else {
                    hits.push_back(hit);
                    pos = backward ? hit.Start : hit.End;
                }
                ++passCount;
                if (backward) {
                    // Keeps the next backward match from reaching into the hit just handled.
                    matcher.Settings().Limit = hit.Start;
                    if (pos.Offset > 0)
                        --pos.Offset;
                    else if (pos.Par > 0)
                        pos = TTextPos { pos.Par - 1, ParLen(doc, pos.Par - 1) - 1, 0, 0 };
                    else
                        break;
                }
                // Only Find All is bounded, as it keeps each hit as a range of the selection.
                if (!replace && int32_t(hits.size()) >= kFindAllCap) {
                    capped = true;
                    break;
                }
                if (ui_ && showProgress && editable.End.Par > 0)
                    ui_->ShowProgress(findtext::kSearching, int(int64_t(pos.Par) * 100 / editable.End.Par));
            }
            // Must come before the Pop below, or the last paragraph's replacements would not be
            // recorded in this operation.
            if (!gathered.empty())
                makeGathered();
            if (scope)
                op = scope->Pop();
        }
        count += passCount;
        if (op && !op->IsEmpty()) {
            // Chained operations are undone together, so one Undo takes back all passes of the
            // command.
            if (chain)
                op->Flags |= ofChained;
            if (doc.Form)
                UpdateAfterEdit(doc);
            // Also reached after a stop: what was replaced until then stays and can be undone.
            CommitOperation(doc, std::move(op));
            chain = true;
        }
        if (ui_)
            ui_->HideProgress();
        if (!replace || stopped_)
            break;
        // A pass that began at the start of the whole document has covered all of it: there is no
        // other end to go on from.
        const bool wholeDocument = state.ScopeMode == 0;
        // A quiet run never asks and therefore makes a single pass.
        if (quiet || (atBoundary && wholeDocument) || !AskToContinueSearch(doc))
            break;
        const TTextRange now = EditableRange(doc);
        if (wholeDocument) {
            wrapped = true;
            // Each direction changes to the measure that the second pass leaves alone. Backward,
            // its edits lie behind the first start, so a plain position holds; forward, they lie
            // before it, so the distance from the end does.
            if (backward)
                firstStart = atFromEnd(firstStartFromEnd);
            else
                firstStartFromEnd = fromEnd(firstStart);
        }
        start = backward ? TTextPos { now.End.Par, ParLen(doc, now.End.Par) - 1, 0, 0 } : now.Start;
        limit = backward ? now.End : limit;
        atBoundary = true;
    }
    if (replace && count > 0) {
        if (!quiet)
            ReturnToFindStart(doc);
        if (!stopped_ && !quiet)
            ShowCount(findtext::kReplacedCount, count);
    } else if (!replace && count > 0) {
        EnsureFragment(doc.Selection);
        // The change notice is held back here and sent once by SelectionChanged, when all ranges
        // are in place.
        SelectRange(doc, hits.front(), ssReplace | ssNoSelectionChanged);
        doc.Selection->SetCount(int32_t(hits.size()));
        for (size_t i = 0; i < hits.size(); ++i)
            (*doc.Selection)[int32_t(i)] = hits[i];
        doc.NormalizeFragment(*doc.Selection);
        SelectionChanged(doc);
        state.LastSearchFound = true;
        // The first hit in search order, which is the last one in the text after a backward
        // search.
        doc.Caret = hits.front().Start;
        if (doc.Form) {
            ScrollToSelection(doc);
            RepaintView(doc);
        }
        if (!stopped_)
            ShowCount(capped ? findtext::kTooMany : findtext::kFoundCount, capped ? kFindAllCap : count);
    } else {
        // Nothing was found or replaced, so the caret and the selection noted at the start come
        // back.
        doc.Caret = savedCaret;
        if (!savedSelection.empty())
            SelectRange(doc, savedSelection.front(), ssReplace);
        if (!stopped_ && !quiet)
            Inform(findtext::kNoMoreInstances);
    }
    // The scope holds for one command only; the next one decides again from the selection.
    state.ScopeMode = 0;
    if (replace) {
        UsedForReplace = true;
        LastAction = faReplaceAll;
    }
    End(doc);
    return !stopped_;
}

} // namespace vel
