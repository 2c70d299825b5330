/*
 * Keeps a style sheet in which a style's position is its number, so whatever shifts or copies
 * styles must also rewrite the based-on links, next-style links and style property that hold such
 * numbers. Import runs through a helper that matches styles by name, appends or overwrites them,
 * and follows their links recursively, translating source indices to destination indices. A
 * confirmed import works on a copy that is written back at the end. Recognition of built-in names
 * comes next, and repair of duplicate names and hot keys last, because recognition can itself make
 * two names equal.
 */
#include "document/styles/StyleList.h"

#include "document/descriptions/FormatDescription.h"
#include "document/descriptions/ModelTexts.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleManager.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <unordered_set>

namespace vel {

namespace {

// Cuts characters up to U+0020 from both ends, so tabs and control characters go too, while a
// no-break space (U+00A0) stays. Text made of such characters alone gives an empty string.
std::u16string Trim(std::u16string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && text[b] <= u' ')
        ++b;
    while (e > b && text[e - 1] <= u' ')
        --e;
    return std::u16string(text.substr(b, e - b));
}

// Dependencies of an import (parents of parents...) are followed at most this deep; a sheet from a
// file cannot exhaust the stack with an absurd chain.
constexpr int kMaxImportDepth = 256;

// The state of one ImportStyles run.
class TStyleImporter {
public:
    TStyleImporter(TStyleList& dest, TImportStylesInfo& info, bool ask)
        : dest_(dest)
        , info_(info)
        , asking_(ask)
    {
    }

    bool Cancelled() const { return cancelled_; }

    // The destination index that stands for source style `s`, or -1 for a bad source index.
    int32_t Import(int32_t s, bool topLevel, int depth)
    {
        const TStyleList& source = *info_.Source;
        // Depth starts at 0, so a link at depth 256 is still followed and one at 257 is not. The
        // -1 is not an error for the caller: MapLinks turns it into "no parent" or "followed by
        // itself".
        if (!source.IsValidIndex(s) || depth > kMaxImportDepth)
            return -1;
        const TStyle& src = source[s];
        int32_t d = dest_.FindByName(src.Name);
        if (d < 0) {
            // The style is appended before its links are followed. If A and B are based on each
            // other in the source, the second visit to A finds it here by name and returns its
            // index, which ends the recursion.
            dest_.Append(dest_.NewStyle(&src));
            d = dest_.Count() - 1;
            handled_.insert(d);
            info_.Imported.push_back(d);
            MapLinks(d, src, depth);
            return d;
        }
        // A dependency reached through a link is not top level, so a style of that name already in
        // the destination is linked to as it stands. Only a requested style can replace one, and
        // at most once per run.
        const bool mayOverwrite
            = (info_.Flags & kImportOverwrite) && !handled_.count(d) && !noToAll_ && topLevel;
        if (!mayOverwrite)
            return d;
        // Marked before the question is asked, so a second request that leads to the same
        // destination style neither asks again nor overwrites it, whatever the answer was.
        handled_.insert(d);
        if (asking_) {
            MessageBoxes().SetNextLastButton(uint8_t(ButtonIndexOfResult(mrCancel)));
            const int answer = ShowMessageBoxFmtW(ModelText(txt::kStyleReplace), src.DisplayName,
                TMessageKind::Confirm, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
            switch (answer) {
            case mrYes:
                break;
            case mrYesToAll:
                asking_ = false;
                break;
            case mrNoToAll:
                noToAll_ = true;
                asking_ = false;
                return d;
            case mrNo:
                return d;
            default:
                // Ends the request loop in ImportStyles, which then drops its working copy.
                cancelled_ = true;
                return d;
            }
        }
        TStyle& target = dest_[d];
        target.Assign(src);
        // Whatever style number the assigned paragraph format brings along, the property must
        // equal this style's position in the destination.
        target.ParFormat.Set(ppStyle, d);
        info_.Imported.push_back(d);
        MapLinks(d, src, depth);
        return d;
    }

private:
    // The copied definition still holds the source's indices; they become destination indices.
    // Styles are only ever appended during an import, so index d stays this style's index.
    void MapLinks(int32_t d, const TStyle& src, int depth)
    {
        if (src.BasedOn != -1) {
            // Suppose source style 4 is based on source style 2, whose name the destination
            // already has at index 7: the copy arrives with BasedOn 2 and leaves here with 7.
            const int32_t parent = Import(src.BasedOn, false, depth + 1);
            // A style based on itself in the source is given no parent rather than a loop.
            dest_[d].BasedOn = parent == d ? -1 : parent;
        }
        if (cancelled_)
            return;
        if (src.NextStyle != -1) {
            const int32_t next = Import(src.NextStyle, false, depth + 1);
            // A next style that could not be resolved makes the style follow itself, as a new
            // empty style does.
            dest_[d].NextStyle = next < 0 ? d : next;
        }
    }

    TStyleList& dest_;
    TImportStylesInfo& info_;
    bool asking_;
    // Holds for the rest of the run, but stops overwriting alone: styles whose names are new to
    // the destination are still appended.
    bool noToAll_ = false;
    bool cancelled_ = false;
    // Destination indices appended, overwritten or asked about in this run.
    std::unordered_set<int32_t> handled_;
};

} // namespace

// A copy keeps the BasedOn and NextStyle numbers of its source. They fit as they are only if both
// lists number their styles alike; otherwise the caller must translate them, as the importer does.
std::unique_ptr<TStyle> TStyleList::NewStyle(const TStyle* source)
{
    auto style = std::make_unique<TStyle>(this);
    if (source) {
        style->Assign(*source);
    } else {
        style->SourceNumber = -1;
        style->BuiltInId = -1;
        style->BasedOn = -1;
        style->AltSourceNumber = -1;
        // In a list of five styles (0 to 4) the new one will be number 5. This holds only if
        // nothing else is appended before it.
        style->NextStyle = Count();
    }
    style->CopiedFromIndex = -1;
    return style;
}

TStyle& TStyleList::Append(std::unique_ptr<TStyle> style)
{
    style->Owner = this;
    // Must precede push_back: until then Count() is the index the style is about to get.
    style->ParFormat.Set(ppStyle, Count());
    styles_.push_back(std::move(style));
    // The vector holds pointers, so this reference survives later appends; it ends when the style
    // is deleted or the list is cleared.
    return *styles_.back();
}

TStyle& TStyleList::AddStyle(const TStyle* source)
{
    return Append(NewStyle(source));
}

void TStyleList::Assign(const TStyleList& other)
{
    // Without this test the clear below would destroy the styles about to be copied.
    if (&other == this)
        return;
    styles_.clear();
    // Copying in order gives each style its old index, so the copied links need no translation.
    // Doc is not taken over.
    for (const auto& style : other.styles_)
        AddStyle(style.get());
}

void TStyleList::DeleteStyle(int32_t n)
{
    if (!IsValidIndex(n))
        return;
    // The children's new parent, as it will be numbered once N is gone. A style based on itself
    // leaves its children without a parent rather than pointing them at a removed style.
    int32_t parent = styles_[size_t(n)]->BasedOn;
    if (parent == n || !IsValidIndex(parent))
        parent = -1;
    else if (parent > n)
        --parent;
    // Links are rewritten while the old numbering still holds, so this comes before the erase.
    // Deleting style 2, which was based on 5, gives its children parent 4, and a link to 6 becomes
    // 5.
    for (int32_t i = 0; i < Count(); ++i) {
        if (i == n)
            continue;
        TStyle& s = *styles_[size_t(i)];
        // The parent is already in the new numbering, so the two branches must exclude each other;
        // otherwise it would be lowered twice.
        if (s.BasedOn == n)
            s.BasedOn = parent;
        else if (s.BasedOn > n)
            --s.BasedOn;
        // Here the old index is stored and the next test lowers it if needed. With style 2
        // deleted, style 5 that was followed by it gets 5 and then 4, its own new number.
        if (s.NextStyle == n)
            s.NextStyle = i;
        if (s.NextStyle > n)
            --s.NextStyle;
    }
    styles_.erase(styles_.begin() + n);
    // Styles behind the removed one have moved down by one, and their style property must follow.
    // Style numbers held outside this list are not touched here.
    for (int32_t i = 0; i < Count(); ++i)
        styles_[size_t(i)]->ParFormat.Set(ppStyle, i);
}

int32_t TStyleList::FindByName(std::u16string_view name) const
{
    const std::u16string folded = FoldCase(name);
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (EqualsFolded(styles_[size_t(i)]->Name, folded))
            return i;
    return -1;
}

int32_t TStyleList::FindByDisplayName(std::u16string_view name) const
{
    const std::u16string folded = FoldCase(name);
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (EqualsFolded(styles_[size_t(i)]->DisplayName, folded))
            return i;
    return -1;
}

// A match by name beats a match by display name, even when the latter sits at a higher index.
int32_t TStyleList::FindStyle(std::u16string_view name) const
{
    const int32_t i = FindByName(name);
    return i >= 0 ? i : FindByDisplayName(name);
}

// User styles carry -1, so asking for -1 finds the last user style rather than nothing.
int32_t TStyleList::FindByKind(int32_t builtInId) const
{
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (styles_[size_t(i)]->BuiltInId == builtInId)
            return i;
    return -1;
}

int32_t TStyleList::FindByHotKey(uint32_t hotKey) const
{
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (styles_[size_t(i)]->HotKey == hotKey)
            return i;
    return -1;
}

// Looks at the style's own paragraph format without walking up its based-on chain.
int32_t TStyleList::FindByListLevel(TListHandle list, int32_t level) const
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TParFormat& f = styles_[size_t(i)]->ParFormat;
        if (f.Get(ppList) == int32_t(list) && f.Get(ppListLevel) == level)
            return i;
    }
    return -1;
}

void TStyleList::GetBasedOnChain(int32_t index, std::vector<int32_t>& chain) const
{
    if (!IsValidIndex(index))
        return;
    std::vector<bool> seen(size_t(Count()), false);
    // The start counts as seen, so a style based on itself yields nothing. With links 3 to 1, 1 to
    // 0 and 0 back to 1, starting at 3 appends 1 and 0 and then stops.
    seen[size_t(index)] = true;
    for (int32_t next = styles_[size_t(index)]->BasedOn; IsValidIndex(next) && !seen[size_t(next)];
         next = styles_[size_t(next)]->BasedOn) {
        seen[size_t(next)] = true;
        chain.push_back(next);
    }
}

void TStyleList::GetDerivedStyles(int32_t index, std::vector<int32_t>& list, bool recursive) const
{
    // Depth-first with an explicit stack, so neither a cycle nor a very long chain can recurse
    // without end; every style is reported once.
    std::vector<bool> seen(size_t(Count()), false);
    // An invalid index marks nothing; -1 then collects the styles without a parent and,
    // recursively, their descendants.
    if (IsValidIndex(index))
        seen[size_t(index)] = true;
    auto children = [&](int32_t parent) {
        std::vector<int32_t> found;
        for (int32_t i = Count() - 1; i >= 0; --i)
            if (styles_[size_t(i)]->BasedOn == parent && !seen[size_t(i)]) {
                // Marked when found, not when visited, so no style can enter the stack twice.
                seen[size_t(i)] = true;
                found.push_back(i);
            }
        return found;
    };
    if (!recursive) {
        for (int32_t i : children(index))
            list.push_back(i);
        return;
    }
    std::vector<int32_t> stack;
    // The stack is read from its end, so reversing the children brings the highest index out
    // first. If 5 and 3 are based on 1, and 4 on 5, the order for 1 is 5, 4, 3.
    auto pushReversed
        = [&](const std::vector<int32_t>& v) { stack.insert(stack.end(), v.rbegin(), v.rend()); };
    pushReversed(children(index));
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        list.push_back(i);
        pushReversed(children(i));
    }
}

std::vector<int32_t> TStyleList::GetDerivedStyles(int32_t index, bool recursive) const
{
    std::vector<int32_t> list;
    GetDerivedStyles(index, list, recursive);
    return list;
}

// Tells whether style a may be given b as a new parent. The present parent is refused too, since
// nothing would change; b = -1 is accepted unless a already has no parent.
bool TStyleList::CanBaseOn(int32_t a, int32_t b) const
{
    if (b == a)
        return false;
    if (IsValidIndex(a) && styles_[size_t(a)]->BasedOn == b)
        return false;
    // Basing a style on one of its descendants would close a loop: if 4 is based on 2, then 2
    // cannot be based on 4.
    const auto derived = GetDerivedStyles(a, true);
    return std::find(derived.begin(), derived.end(), b) == derived.end();
}

void TStyleList::GetDisplayNames(std::vector<std::pair<std::u16string, int32_t>>& names) const
{
    names.clear();
    names.reserve(size_t(Count()));
    for (int32_t i = Count() - 1; i >= 0; --i)
        names.emplace_back(styles_[size_t(i)]->DisplayName, i);
}

bool TStyleList::ParseTocStyles(std::u16string_view text, std::vector<int32_t>& levels) const
{
    levels.assign(size_t(Count()), 0);
    std::vector<std::u16string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(u',', start);
        items.push_back(Trim(text.substr(
            start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start)));
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
    // Names and levels must pair up, or the whole text is refused. A trailing comma adds an empty
    // item, so "Body,1," has three items and fails. The levels are already sized and zeroed at
    // this point.
    if (text.empty() || items.size() % 2 != 0)
        return false;
    bool matched = false;
    // Pairs are read from last to first, so the earliest one wins for a style named twice:
    // "Body,2,Body,3" writes 3, then 2.
    for (size_t p = items.size(); p >= 2; p -= 2) {
        const std::u16string& name = items[p - 2];
        const std::u16string& levelText = items[p - 1];
        if (levelText.size() != 1 || levelText[0] < u'1' || levelText[0] > u'9')
            continue;
        const int32_t i = FindStyle(name);
        if (i < 0)
            continue;
        // The built-in contents levels and contents title are passed over, and their entries stay
        // 0.
        const int32_t id = styles_[size_t(i)]->BuiltInId;
        if ((id >= bs::kToc1 && id <= bs::kToc9) || id == bs::kTocTitle)
            continue;
        levels[size_t(i)] = levelText[0] - u'0';
        matched = true;
    }
    return matched;
}

std::u16string TStyleList::MakeUniqueName() const
{
    std::unordered_set<std::u16string> taken;
    int next = 1;
    return MakeUniqueName(taken, next);
}

std::u16string TStyleList::MakeUniqueName(std::unordered_set<std::u16string>& taken, int& next) const
{
    // Every name and display name of the list is taken; the set is filled once, so renaming many
    // styles of a damaged sheet costs one pass per style instead of one look-up per candidate.
    if (taken.empty())
        for (const auto& style : styles_) {
            // Entries are case-folded because the look-ups ignore letter case; a new name
            // differing only in case would not be unique.
            taken.insert(FoldCase(style->Name));
            taken.insert(FoldCase(style->DisplayName));
        }
    for (;; ++next) {
        std::u16string name
            = Utf8ToUtf16(FillTemplate(ModelText(txt::kStyleNumbered), { std::to_string(next) }));
        // The insert both tests the candidate and reserves it for later calls with the same set.
        // The template has to include the number, because a fixed text would give the loop no new
        // candidate.
        if (taken.insert(FoldCase(name)).second) {
            ++next;
            return name;
        }
    }
}

void TStyleList::FixNamesAndHotKeys()
{
    std::unordered_set<std::u16string> seenNames;
    std::unordered_set<uint32_t> seenKeys;
    // Holds the names of the whole list once the first rename fills it, whereas seenNames holds
    // only those passed so far. A new name therefore cannot clash with a style further down.
    std::unordered_set<std::u16string> taken;
    int next = 1;
    for (auto& style : styles_) {
        const std::u16string folded = FoldCase(style->Name);
        if (style->Name.empty() || seenNames.count(folded)) {
            style->Name = MakeUniqueName(taken, next);
            style->DisplayName = style->Name;
            // A renamed style is no longer the built-in style it was named after.
            style->BuiltInId = -1;
        }
        seenNames.insert(FoldCase(style->Name));
        // Zero means no hot key and may repeat. Of several styles sharing a key, the first keeps
        // it.
        if (style->HotKey != 0 && !seenKeys.insert(style->HotKey).second)
            style->HotKey = 0;
    }
}

void TStyleList::EnsureBuiltInStyles()
{
    // A sheet that starts with exactly this name, letter case included, needs recognition only.
    if (Count() > 0 && Utf16ToCodePage(styles_[0]->Name, 1252) == "Normal") {
        if (HasStyleManager())
            StyleManager().RecognizeBuiltInStyles(*this);
        return;
    }
    if (!HasStyleManager())
        return;
    TImportStylesInfo info(&StyleManager().DefaultSheet);
    // Index 0 is the normal style, which BuildDefaultSheet adds first. Flags stay 0, so a style of
    // that name already present is not overwritten.
    info.Requested.push_back(0);
    ImportStyles(info, nullptr, false);
}

bool TStyleList::ImportStyles(TImportStylesInfo& info, IStyleChangeSink* snapshot, bool ask)
{
    if (!info.Source)
        return false;
    // With confirmation the work happens on a copy, so a cancel leaves this list as it was.
    std::unique_ptr<TStyleList> copy;
    if (ask) {
        copy = std::make_unique<TStyleList>();
        copy->Assign(*this);
    }
    TStyleList& work = ask ? *copy : *this;
    TStyleImporter importer(work, info, ask);
    while (!info.Requested.empty() && !importer.Cancelled()) {
        const int32_t s = info.Requested.front();
        // Requests are consumed as they are handled, so after a cancel the list holds those not
        // yet reached.
        info.Requested.erase(info.Requested.begin());
        importer.Import(s, true, 0);
    }
    const bool cancelled = importer.Cancelled();
    const bool result = !cancelled && !info.Imported.empty();
    if (result && ask) {
        // The copy began with this list's numbering and only grew, so equal indices mean the same
        // style. Existing style objects are assigned in place; beyond them, Count() grows with
        // each added style and matches i every time.
        for (int32_t i = 0; i < work.Count(); ++i) {
            if (i < Count())
                (*this)[i].Assign(work[i]);
            else
                AddStyle(&work[i]);
        }
    }
    if (result && snapshot)
        for (auto it = info.Imported.rbegin(); it != info.Imported.rend(); ++it)
            snapshot->MarkStyleChanged(*it);
    // Runs even when nothing was imported, but not after a cancel. Recognition replaces localised
    // and French names by canonical ones, which can create duplicates, so the name repair has to
    // follow it.
    if (!cancelled) {
        if (HasStyleManager())
            StyleManager().RecognizeBuiltInStyles(*this);
        FixNamesAndHotKeys();
    }
    return result;
}

} // namespace vel
