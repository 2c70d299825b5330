/*
 * Makes, removes, retexts and follows hyperlinks, each a field mark whose instruction names an
 * address, a location or both. Inserting types the display text where needed, lays the field's
 * codes around it and applies the configured colour and underline; deactivating deletes the mark
 * and takes those two slots from the surroundings. Following jumps to a bookmark when there is no
 * address, and otherwise resolves a file or web target for the opener. Successful jumps inside the
 * document enter a history of handles in the document's mark state, through which LinkHistoryBack
 * and LinkHistoryForward move a shared index.
 */
#include "editing/marks/Hyperlinks.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/LinkText.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/PostEdit.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kBrokenLinksQuestion = 31;

const char* const kNoteEndText
    = "This operation is not possible when the selection includes the last paragraph "
      "mark of a footnote/endnote.";
const char* const kBrokenLinksText
    = "One or several hyperlinks in this document are referring to bookmarks that no longer exist. Would you "
      "like Velmoria to select these hyperlinks?\r\rWhen they are selected, you can deactivate, or delete "
      "them "
      "all at one go.\r\rIf you want to deal with these hyperlinks one by one, do no forget to format the "
      "multiple selection in any suitable way first so that you do not lose track of the hyperlinks.";

int32_t HyperlinksParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// The fragment is created first if there is none, since the reset works on the object itself.
void ResetPostFragment(TDoc& doc)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    ResetFragment(*actions.NewFragment);
}

// The underline and colour a deactivated link's text takes: those of the paragraph's style when the
// link is the whole paragraph, else of the text after it when it starts the paragraph, else of the
// text at its start.
TCharFormat SurroundingLinkSlots(TDoc& doc, const TTextRange& range)
{
    TCharFormat around;
    const TPar* par = doc.ParAt(range.Start.Par);
    // The last character need not be covered for the link to count as the whole paragraph: with 11
    // characters, a link over offsets 0 to 10 does.
    if (par && range.Start.Offset == 0 && range.End.Par == range.Start.Par
        && range.End.Offset >= par->CharCount - 1) {
        const TStyle* style = par->GetStyle();
        if (style)
            style->GetEffectiveFormat(&around, nullptr);
        else
            around = DefaultCharFormat();
    } else if (range.Start.Offset == 0)
        GetCharFormat(doc, range.End.Par, range.End.Offset, around);
    else
        GetCharFormat(doc, range.Start.Par, range.Start.Offset - 1, around);
    // All other slots stay unset, so bold, size or font given to the link's text survive the
    // deactivation.
    TCharFormat slots = UnsetCharFormat();
    slots[csUnderline] = around[csUnderline];
    slots[csColor] = around[csColor];
    return slots;
}

bool RangeTakesNoteEnd(TDoc& doc, const TTextRange& range)
{
    return RangeHitsNoteEnd(doc, range);
}

// The link of a history entry while it is in the document. The history keeps handles, so a link
// whose mark was freed is simply passed over, and one whose text was deleted is skipped until an undo
// brings it back.
TField* LinkOfEntry(TDoc& doc, THandle handle)
{
    TField* link = MarkOfHandle(handle);
    return link && IsMarkInDocument(doc, link) ? link : nullptr;
}

} // namespace

// Only underline and colour are set, from the user's options, so applying this leaves the text's
// font and size alone.
TCharFormat HyperlinkCharFormat()
{
    TCharFormat format = UnsetCharFormat();
    const TEditOptions& options = GetConfigMan().Edit();
    format[csUnderline] = options.hLinkULine;
    format[csColor] = options.hLinkColor;
    return format;
}

void DeactivateHyperlink(TDoc& doc, TField& link)
{
    // The range has to be taken before the mark is deleted; afterwards nothing else tells which
    // text was the link. A link over no text just loses its mark.
    const TTextRange range = MarkRange(doc, link);
    DeleteMark(doc, link);
    if (!IsRangeEmpty(range)) {
        const TCharFormat slots = SurroundingLinkSlots(doc, range);
        FormatCharacters(doc, nullptr, &range, slots);
    }
    ResetPostFragment(doc);
}

void DeactivateHyperlinks(TDoc& doc)
{
    // The list is complete before the first deletion, so removing marks can't disturb the
    // collecting.
    const std::vector<TField*> links = CollectSelectionMarks(doc, kAnyFieldCode).Hyperlinks;
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        DeactivateHyperlink(doc, **it);
    KeepSelectionAfterEdit(doc);
}

// Without display text a selection keeps its own text and just gets the field, while at a bare
// caret the instruction is typed as the visible text. An empty display text also falls back to the
// instruction, and then replaces the selection.
void InsertHyperlink(TDoc& doc, const std::u16string& instruction, const std::u16string* displayText)
{
    // A range is never linked twice: the links already in the selection go first.
    {
        std::vector<TField*> old;
        if (HasSelection(doc))
            CollectMarks(doc, *doc.Selection, old, ftHyperlink, mkField);
        else if (TField* at = FindFieldAt(doc, doc.Caret, ftHyperlink))
            old.push_back(at);
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            DeleteMark(doc, **it);
    }
    const bool caretOnly = !HasSelection(doc);
    // Works from a copy, because the live selection is emptied below and reused for the typing of
    // each range.
    TFragmentPtr ranges = caretOnly ? nullptr : CloneFragment(*doc.Selection);
    std::vector<TTextRange> targets;
    if (caretOnly)
        targets.push_back(TTextRange { doc.Caret, doc.Caret });
    else
        for (int32_t i = 0; i < ranges->Count(); ++i)
            targets.push_back((*ranges)[i]);
    EnsureFragment(doc.Selection);
    ResetFragment(*doc.Selection);
    const TCharFormat linkFormat = HyperlinkCharFormat();
    // From the last range to the first, so text typed into a later range doesn't shift the ones
    // still to come.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        TTextRange range = *it;
        if (caretOnly || displayText) {
            const std::u16string text = displayText && !displayText->empty() ? *displayText : instruction;
            doc.Caret = range.Start;
            // The range is made the selection so that the typed text takes its place; an empty
            // range is typed at the caret.
            if (!IsRangeEmpty(range))
                doc.Selection->SetRange(range);
            doc.PushFlagSet(TModeFlag::TypingLinkText);
            TypeText(doc, text, 0);
            doc.PopFlag();
            ResetFragment(*doc.Selection);
            // The caret after typing marks the end of the new text. If it should lie before the
            // start, the range becomes empty and no field is made below.
            range.End = doc.Caret;
            if (ComparePositions(range.End, range.Start) < 0)
                range.End = range.Start;
            doc.Caret = range.End;
        }
        if (IsRangeEmpty(range))
            continue;
        auto field = NewField(ftHyperlink);
        field->Text = instruction;
        InsertMarkCodes(doc, std::move(field), range, TCodePlace::AfterOthers, TCodePlace::AfterOthers);
        FormatCharacters(doc, nullptr, &range, linkFormat);
    }
    // When text was typed, the ranges were handled backwards, so the caret ends up after the text
    // of the first one.
    CurrentPostActions(doc).NewCaret = doc.Caret;
    ResetPostFragment(doc);
}

void UpdateHyperlinkTexts(TDoc& doc)
{
    const std::vector<TField*> links = CollectSelectionMarks(doc, kAnyFieldCode).Hyperlinks;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        TField& link = **it;
        // Read anew for each link, since replacing the text of another link may have changed
        // positions.
        const TTextRange range = MarkRange(doc, link);
        if (RangeTakesNoteEnd(doc, range)) {
            ShowInfoBox(kNoteEndText);
            continue;
        }
        const std::u16string target = HyperlinkTarget(link);
        // A link that already shows its target is left alone, which spares it a needless edit.
        if (MarkDisplayText(doc, link) == target)
            continue;
        // Replacing across a paragraph end would join paragraphs, so a longer link has just its
        // part in the first paragraph replaced. With 20 characters there the replacement stops at
        // offset 19, before the last one.
        TTextRange inFirst = range;
        if (inFirst.End.Par != inFirst.Start.Par)
            inFirst.End = TTextPos { inFirst.Start.Par,
                std::max(HyperlinksParLength(doc, inFirst.Start.Par) - 1, 0), 0, 0 };
        doc.PushFlagSet(TModeFlag::KeepTypingLanguage);
        doc.PushFlagSet(TModeFlag::TypingLinkText);
        doc.PushFlagSet(TModeFlag::KeepLinkOverReplaced);
        // The link covers exactly the replaced text: it stays and covers the new text.
        TMarkState& marks = MarkState(doc);
        // This switch is not on the flag stack, so its former value is put back by hand. The three
        // pushed flags go together and their number must match the pops.
        const bool keptBefore = marks.KeepReplacedMark;
        marks.KeepReplacedMark = true;
        ReplaceRangeWithText(doc, inFirst.Start, inFirst.End, target, 0);
        marks.KeepReplacedMark = keptBefore;
        doc.PopFlags(3);
    }
    KeepSelectionAfterEdit(doc);
}

// Counts a link as broken when it has no address and its location names no bookmark. Links with an
// address are left out because their location belongs to the other target, and those in headers
// and footers are skipped.
std::vector<TField*> BrokenHyperlinks(TDoc& doc)
{
    std::vector<TField*> broken;
    for (TField* mark : MarkList(doc)) {
        if (mark->Kind != mkField || mark->FieldType != ftHyperlink
            || doc.StoryOfPar(mark->Range.Start.Par) == stHeadersFooters)
            continue;
        std::u16string address, location;
        ParseHyperlinkInstruction(mark->Text, address, location, nullptr);
        if (address.empty() && !location.empty() && !BookmarkByName(doc, location))
            broken.push_back(mark);
    }
    return broken;
}

// LinkIndex is the entry that going back would visit next, or -1 when there is none. Following the
// same link again adds nothing.
void RememberFollowedLink(TDoc& doc, TField* link)
{
    TMarkState& state = MarkState(doc);
    if (!link || state.Navigating)
        return;
    const THandle handle = link->Handle();
    if (state.LinkIndex >= 0 && size_t(state.LinkIndex) < state.LinkHistory.size()
        && state.LinkHistory[size_t(state.LinkIndex)] == handle)
        return;
    // Entries past the index are cut off before the new one is added: with A, B, C and index 0,
    // following D leaves A, D and index 1.
    ++state.LinkIndex;
    state.LinkHistory.resize(size_t(state.LinkIndex));
    state.LinkHistory.push_back(handle);
}

TLinkOutcome FollowHyperlink(TDoc& doc, TField& link, IDesktopLauncher& desktop, ILinkTargets& targets)
{
    std::u16string address, location;
    ParseHyperlinkInstruction(link.Text, address, location, nullptr);
    if (address.empty()) {
        // A jump is remembered only if the bookmark was found. Both cases return Nothing, since no
        // outside target was opened.
        if (!location.empty() && GoToBookmark(doc, location, false))
            RememberFollowedLink(doc, &link);
        return TLinkOutcome::Nothing;
    }
    std::u16string target = address;
    // A file is named relative to the document it is linked from; the opener then asks about it as
    // about any other file. Its location is a bookmark inside that file, which is no part of its name.
    if (const std::filesystem::path file = LinkTargetFile(doc, address); !file.empty())
        target = file.u16string();
    else if (const std::string scheme = UrlSchemeOf(Utf16ToUtf8(address));
             !location.empty() && (scheme == "http" || scheme == "https" || scheme.empty()))
        AppendLinkLocation(target, location);
    return OpenHyperlink(Utf16ToUtf8(target), GetConfigMan().TopLevelDomains(), desktop, targets);
}

std::u16string LinkPathForFile(
    const std::filesystem::path& picked, const std::filesystem::path& docFolder, bool relative)
{
    // A relative path needs two absolute ones to compare, so for an unsaved document with no
    // folder the full path is kept.
    if (!relative || docFolder.empty() || !picked.is_absolute() || !docFolder.is_absolute())
        return picked.u16string();
    // Works on the names alone, without touching the disk: /home/u/pics/a.png seen from
    // /home/u/docs becomes ../pics/a.png. The result is empty when the roots differ, as with two
    // drives, and the full path is used then.
    const std::filesystem::path path
        = picked.lexically_normal().lexically_relative(docFolder.lexically_normal());
    return path.empty() ? picked.u16string() : path.generic_u16string();
}

// An empty path means the address names no file that can be located, and FollowHyperlink then
// treats it as a web address. A path that is returned need not exist.
std::filesystem::path LinkTargetFile(const TDoc& doc, const std::u16string& address)
{
    const std::string text = Utf16ToUtf8(address);
    const std::string scheme = UrlSchemeOf(text);
    if (scheme == "file") {
        const std::filesystem::path path(StripFileScheme(text));
        return path.is_absolute() ? path : std::filesystem::path();
    }
    // Web-like addresses are ruled out before the text is taken as a path, since something like
    // example.com would also pass as a relative file name.
    if (!scheme.empty() || LooksLikeWebAddress(text, GetConfigMan().TopLevelDomains()))
        return {};
    std::filesystem::path path(text);
    if (path.is_absolute())
        return path;
    // Relative names count from the document's folder, so they can't be resolved until the
    // document has a file name.
    const std::filesystem::path folder = doc.FileName.parent_path();
    if (doc.FileName.empty() || !folder.is_absolute())
        return {};
    std::filesystem::path inFolder = (folder / path).lexically_normal();
    // A link written on a system that separates names with backslashes.
    std::error_code ec;
    // A backslash may be a real part of a file name on some systems, so the name is tried as
    // written first. When it isn't found, pics\a.png becomes pics/a.png. With the error code, a
    // failed check counts as not found instead of throwing.
    if (text.find('\\') != std::string::npos && !std::filesystem::exists(inFolder, ec)) {
        std::string slashed = text;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        inFolder = (folder / std::filesystem::path(slashed)).lexically_normal();
    }
    return inFolder;
}

bool LinkHistoryBack(TDoc& doc)
{
    TMarkState& state = MarkState(doc);
    doc.EditedHeaderFooter = nullptr;
    // Entries whose link is out of the document are stepped over but stay in the list, so they can
    // be used again after an undo.
    while (state.LinkIndex >= 0 && !LinkOfEntry(doc, state.LinkHistory[size_t(state.LinkIndex)]))
        --state.LinkIndex;
    if (state.LinkIndex < 0)
        return false;
    TField* link = LinkOfEntry(doc, state.LinkHistory[size_t(state.LinkIndex)]);
    const TTextRange range = MarkRange(doc, *link);
    // The caret returns to the start of the link that was followed. For a link in a header or
    // footer it stays where it is, yet the step still counts.
    if (doc.StoryOfPar(range.Start.Par) != stHeadersFooters)
        SetCaretPos(doc, range.Start, mcDropSelection);
    // The index now names the entry before: with A, B and index 1, the first call goes to B, the
    // second to A, and a third returns false at -1.
    --state.LinkIndex;
    return true;
}

bool LinkHistoryForward(TDoc& doc, IDesktopLauncher& desktop, ILinkTargets& targets)
{
    TMarkState& state = MarkState(doc);
    const int32_t count = int32_t(state.LinkHistory.size());
    while (state.LinkIndex + 1 < count && !LinkOfEntry(doc, state.LinkHistory[size_t(state.LinkIndex + 1)]))
        ++state.LinkIndex;
    if (state.LinkIndex + 1 >= count)
        return false;
    TField* link = LinkOfEntry(doc, state.LinkHistory[size_t(state.LinkIndex + 1)]);
    // While this is set, RememberFollowedLink does nothing. Otherwise following the link would cut
    // off the entries still ahead, so the index is moved on here instead.
    state.Navigating = true;
    FollowHyperlink(doc, *link, desktop, targets);
    state.Navigating = false;
    ++state.LinkIndex;
    return true;
}

// Connects the commands to the functions above. The workers return true even when there was
// nothing to do, such as no link at the caret.
void RegisterHyperlinkCommands()
{
    // The hyperlink at the caret (or the one given in Data).
    RegisterCommandWorker<dcDeactivateHyperlink>([](TDoc& doc, const TDeactivateHyperlinkArgs& args) {
        TField* link = args.Link;
        if (!link)
            link = FindFieldAtCaret(doc, nullptr, ftHyperlink);
        if (link)
            DeactivateHyperlink(doc, *link);
        return true;
    });
    RegisterCommandWorker<dcDeactivateHyperlinks>([](TDoc& doc) {
        DeactivateHyperlinks(doc);
        return true;
    });
    RegisterCommandWorker<dcInsertHyperlink>([](TDoc& doc, const TInsertHyperlinkArgs& args) {
        // A missing or empty instruction is ignored, as the field would have no target and no
        // fallback text to type.
        if (args.Instruction && !args.Instruction->empty())
            InsertHyperlink(doc, *args.Instruction, args.Display);
        return true;
    });
    RegisterCommandWorker<dcUpdateHyperlinkTexts>([](TDoc& doc) {
        UpdateHyperlinkTexts(doc);
        return true;
    });
}

} // namespace vel
