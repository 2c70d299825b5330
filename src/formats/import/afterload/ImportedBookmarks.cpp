// Bookmarks after loading: the hidden bookmark that carries picture bullets, the reserved bookmarks
// in which the program keeps the caret, the writing target and collapsed headings in DOC files, and
// names that are invalid or clash with the document a paste goes into.
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/interfaces/FindServices.h"
#include "document/model/ParContent.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "platform/AsciiCase.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vel {

namespace {

constexpr std::u16string_view kPictureBullets = u"_PictureBullets";
constexpr std::u16string_view kCursorPos = u"_CursorPos_";
constexpr std::u16string_view kWritingTarget = u"_WritingTarget_";
constexpr std::u16string_view kCollapsed = u"_collapsedh_";
constexpr std::u16string_view kRenameInfix = u"_vlm";
// The length a new name is cut to when a clash is resolved, suffix included.
constexpr size_t kMaxBookmarkName = 40;

bool StartsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Each underscore opens a new part, so a leading one yields an empty first part: "_CursorPos_12_5"
// gives "", "CursorPos", "12" and "5". That is why the callers read their numbers from index 2 on.
std::vector<std::u16string> SplitAtUnderscores(std::u16string_view name)
{
    std::vector<std::u16string> parts(1);
    for (char16_t c : name) {
        if (c == u'_')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A decimal number (an optional minus sign and digits only).
bool ParseNumber(const std::u16string& text, int32_t& out)
{
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F)
            return false;
        ascii += char(c);
    }
    if (ascii.empty())
        return false;
    const char* end = ascii.data() + ascii.size();
    // The parse stops at the first character that is no digit, so the text counts only if all of
    // it was used. "12x" has already stored 12 in out when false is returned, and a number too
    // large for int32_t fails too, so out is meaningful only after true.
    const auto result = std::from_chars(ascii.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool NameIn(const std::vector<std::u16string>& names, std::u16string_view name)
{
    return std::any_of(names.begin(), names.end(),
        [&](const std::u16string& n) { return EqualsIgnoringAsciiCase(n, name); });
}

// The name without a suffix this pass added earlier ("Intro_vlm3" gives "Intro").
std::u16string RenameBase(const std::u16string& name)
{
    size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= u'0'
        && name[name.size() - 1 - digits] <= u'9')
        ++digits;
    // Five is the four characters of the infix plus one, so the base that remains is never empty.
    if (digits == 0 || name.size() < digits + 5)
        return name;
    const std::u16string number = name.substr(name.size() - digits);
    int32_t value = 0;
    if (!ParseNumber(number, value) || value <= 0)
        return name;
    const size_t infixAt = name.size() - digits - kRenameInfix.size();
    if (std::u16string_view(name).substr(infixAt, kRenameInfix.size()) != kRenameInfix)
        return name;
    return name.substr(0, infixAt);
}

// Replaces the bookmark argument of a PAGEREF or NOTEREF instruction: the old name where it follows
// a space or a double quote.
bool ReplaceRefArgument(
    std::u16string& instruction, const std::u16string& oldName, const std::u16string& newName)
{
    for (size_t at = instruction.find(oldName); at != std::u16string::npos;
         at = instruction.find(oldName, at + 1)) {
        if (at == 0 || (instruction[at - 1] != u' ' && instruction[at - 1] != u'"'))
            continue;
        // The character behind the match is tested as well, so that renaming "Intro" does not
        // touch a reference to "Intro2". Only the first full match is replaced.
        const size_t after = at + oldName.size();
        if (after < instruction.size() && instruction[after] != u' ' && instruction[after] != u'"')
            continue;
        instruction.replace(at, oldName.size(), newName);
        return true;
    }
    return false;
}

// Compares the exact spelling and answers the first match, or null. The pointer leads into
// ctx.RenamedBookmarks and holds only until that list changes.
const std::u16string* NewNameOf(const TAfterLoadContext& ctx, const std::u16string& oldName)
{
    for (const auto& [from, to] : ctx.RenamedBookmarks)
        if (from == oldName)
            return &to;
    return nullptr;
}

// In page and note references only the name is exchanged, so the rest of the instruction survives
// as written; a hyperlink is taken apart and built anew from its location and tip.
void RewriteReferences(TAfterLoadContext& ctx)
{
    for (const auto& mark : ctx.Doc.Marks) {
        if (mark->Kind != mkField)
            continue;
        if (mark->FieldType == ftPageRef || mark->FieldType == ftNoteRef) {
            bool hyperlink = false, other = false;
            std::u16string bookmark;
            if (mark->FieldType == ftPageRef)
                ParsePageRefInstruction(mark->Text, hyperlink, other, bookmark);
            else
                ParseNoteRefInstruction(mark->Text, hyperlink, other, bookmark);
            if (const std::u16string* renamed = NewNameOf(ctx, bookmark))
                ReplaceRefArgument(mark->Text, bookmark, *renamed);
        } else if (mark->FieldType == ftHyperlink) {
            std::u16string address, location, tip;
            ParseHyperlinkInstruction(mark->Text, address, location, &tip);
            // A link with an address leads out of this document, so its location is not one of the
            // renamed bookmarks.
            if (!address.empty())
                continue;
            if (const std::u16string* renamed = NewNameOf(ctx, location))
                mark->Text = BuildHyperlinkInstruction(address, *renamed, tip);
        }
    }
}

} // namespace

// Collects the shape codes inside the hidden bookmark in text order; the place in that list is the
// index the list levels refer to. The pictures must be gathered before the bookmark's text is
// deleted at the end.
void ApplyPictureBullets(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    TField* holder = nullptr;
    for (TField* bookmark : DocBookmarks(doc))
        if (bookmark->Text == kPictureBullets) {
            holder = bookmark;
            break;
        }
    if (!holder)
        return;
    TCodeSpot start, end;
    FindMarkCodes(doc, *holder, start, end);
    std::vector<uint32_t> pictures;
    // Stays true while the range holds nothing but non-character codes.
    bool empty = true;
    if (start.Found() && end.Found()) {
        for (int32_t i = start.Par; i <= end.Par; ++i) {
            const TPar& par = *doc.Pars[size_t(i)];
            const size_t from = i == start.Par ? start.Offset : 0;
            const size_t to = i == end.Par ? end.Offset : par.Content.Size();
            TContentReader reader(par.Content.Data(), to, from);
            TContentItem item;
            while (reader.Next(item)) {
                if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                    empty = false;
                if (item.IsCode && item.Entry.Code == pcShape)
                    pictures.push_back(item.Entry.Value);
            }
        }
    }
    for (const auto& list : doc.Lists) {
        for (TListLevel& level : list->Levels) {
            if (level.ReaderWork == kNoPendingPictureBullet)
                continue;
            // The work word is the index plus one: 3 gives index 2, the third picture. The
            // subtraction is done in 64 bits so that an extreme value cannot wrap round into a
            // valid index.
            const int64_t index = int64_t(level.ReaderWork) - 1;
            if (index >= 0 && index < int64_t(pictures.size()))
                level.PictureBullet = pictures[size_t(index)];
            // Cleared even when the index lies beyond the pictures, in which case PictureBullet
            // keeps the value it had.
            level.ReaderWork = kNoPendingPictureBullet;
        }
    }
    // Without characters in the range only the mark goes and the paragraphs stay apart; otherwise
    // the characters are deleted and the paragraphs joined.
    if (empty)
        DeleteMark(doc, holder);
    else
        DeleteMarkWithText(doc, holder);
    ctx.MarksChanged = true;
}

// The data sits in the bookmark names themselves. Only the first caret bookmark and the first
// writing target are taken, and later ones stay in the document as bookmarks, while every
// collapsed-heading bookmark is used and removed.
void RestoreReservedBookmarks(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    // Paired with the PopFlag after the loop, so the loop must not return early.
    doc.PushFlagSet(TModeFlag::HeaderFooterEditLayout);
    bool cursorSeen = false, targetSeen = false;
    // DocBookmarks hands out a list of its own, so the marks can be deleted from the document
    // during the walk.
    for (TField* bookmark : DocBookmarks(doc)) {
        const std::u16string name = bookmark->Text;
        if (!cursorSeen && StartsWith(name, kCursorPos)) {
            cursorSeen = true;
            const auto parts = SplitAtUnderscores(name);
            int32_t par = 0, offset = 0;
            // "_CursorPos_12_5" gives paragraph 12 and offset 5. The numbers are passed on as
            // read, without a comparison with the document's size.
            if (parts.size() == 4 && ParseNumber(parts[2], par) && ParseNumber(parts[3], offset)) {
                ctx.CaretPar = par;
                ctx.CaretOffset = offset;
                ctx.CaretFromFile = true;
            }
            DeleteMark(doc, bookmark);
        } else if (!targetSeen && StartsWith(name, kWritingTarget)) {
            targetSeen = true;
            const auto parts = SplitAtUnderscores(name);
            TStoredWritingTarget target;
            // "_WritingTarget_2_500_120" means words, amount 500, baseline 120. Parsing goes into
            // a local target, so a name that fails halfway leaves ctx.WritingTarget unchanged.
            if (parts.size() == 5 && ParseNumber(parts[2], target.Unit)
                && ParseNumber(parts[3], target.Amount) && ParseNumber(parts[4], target.Baseline)) {
                target.Present = true;
                ctx.WritingTarget = target;
            }
            DeleteMark(doc, bookmark);
        } else if (StartsWith(name, kCollapsed)) {
            TCodeSpot start, end;
            FindMarkCodes(doc, *bookmark, start, end);
            // The paragraph with the start code is the collapsed heading; it has to be looked up
            // before DeleteMark erases that code.
            if (start.Found())
                doc.Pars[size_t(start.Par)]->Format.Set(ppCollapsed, 1);
            ctx.CollapsedRangesDirty = true;
            DeleteMark(doc, bookmark);
        }
    }
    doc.PopFlag();
}

// Makes invalid names valid first, then resolves clashes with the target document, so that the
// clash test sees the corrected names. References are rewritten once, after the last rename.
void RenameImportedBookmarks(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    std::vector<TField*> bookmarks = DocBookmarks(doc);
    // The pair is noted before the text changes, because the old name is read from the bookmark
    // itself.
    auto rename = [&](TField* bookmark, const std::u16string& name) {
        ctx.RenamedBookmarks.emplace_back(bookmark->Text, name);
        bookmark->Text = name;
    };
    IFindService& find = EngineService<IFindService>();
    for (auto it = bookmarks.rbegin(); it != bookmarks.rend(); ++it) {
        std::u16string name = (*it)->Text;
        if (find.MakeValidBookmarkName(name) && name != (*it)->Text)
            rename(*it, name);
    }
    if (!ctx.TargetBookmarks.empty()) {
        // One counter serves all bookmarks: if "Intro" and "Notes" both clash, they become
        // "Intro_vlm1" and "Notes_vlm2" when those names are free.
        int32_t counter = 0;
        // Reads the current names through the pointers, so names given earlier in this loop count
        // as used.
        auto usedHere = [&](std::u16string_view name) {
            return std::any_of(bookmarks.begin(), bookmarks.end(),
                [&](const TField* b) { return EqualsIgnoringAsciiCase(b->Text, name); });
        };
        for (TField* bookmark : bookmarks) {
            if (!NameIn(ctx.TargetBookmarks, bookmark->Text))
                continue;
            // Dropping an earlier suffix keeps repeated pastes from piling them up, as in
            // "Intro_vlm3_vlm1".
            const std::u16string base = RenameBase(bookmark->Text);
            // Ends because every round tries a new suffix, while the names to avoid are finite.
            for (;;) {
                const std::u16string suffix = std::u16string(kRenameInfix) + [&] {
                    const std::string digits = std::to_string(++counter);
                    return std::u16string(digits.begin(), digits.end());
                }();
                // The base gives way, not the suffix: "_vlm12" takes 6 characters, so at most 34
                // of the base remain.
                const size_t keep = suffix.size() >= kMaxBookmarkName ? 0 : kMaxBookmarkName - suffix.size();
                const std::u16string candidate = base.substr(0, std::min(base.size(), keep)) + suffix;
                if (!usedHere(candidate) && !NameIn(ctx.TargetBookmarks, candidate)) {
                    rename(bookmark, candidate);
                    break;
                }
            }
        }
    }
    if (!ctx.RenamedBookmarks.empty()) {
        ctx.MarksChanged = true;
        RewriteReferences(ctx);
    }
}

} // namespace vel
