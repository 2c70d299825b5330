/*
 * Turns the hits kept on the documents into what the Find/Replace panel shows: result rows,
 * caption, button states and links. ResultRows walks the documents in scope and gives their rows
 * links; a link becomes text in QuickFindLinkAddress, is read back by ParseQuickFindLink and is
 * resolved by QuickFindLinkTarget against the hits as they stand by then. The rebuild timing rests
 * on lastEdit_, lastBuild_ and builtComplete_: RebuildDue reads them, and Built has to follow a
 * rebuild so that a finished search ends the pending edit.
 */
#include "find/QuickFindPanel.h"

#include "document/doc/Doc.h"
#include "find/FindReplace.h"
#include "find/QuickFind.h"
#include "find/SearchPattern.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

// A whole decimal number of its own (no sign, no blanks); -1 otherwise.
int ParseIndex(std::string_view text)
{
    int value = -1;
    // Nine digits are the limit because 999999999 still fits a 32-bit int, so the conversion below
    // cannot overflow.
    if (text.empty() || text.size() > 9)
        return -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: "12x" stops at the x and gives -1.
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

TQuickFindResultRow MessageRow(const char* text)
{
    TQuickFindResultRow row;
    row.Text = Utf8ToUtf16(text);
    return row;
}

// The document's index among the open ones; 0 for one that is not open (it cannot be in scope).
int OpenIndex(const std::vector<TDoc*>& open, const TDoc* doc)
{
    const auto at = std::find(open.begin(), open.end(), doc);
    return at == open.end() ? 0 : int(at - open.begin());
}

} // namespace

std::string QuickFindLinkAddress(const TQuickFindLink& link)
{
    switch (link.What) {
    case TQuickFindLink::Fold:
        return "fold:" + std::to_string(link.Doc);
    case TQuickFindLink::Select:
        return "hit:" + std::to_string(link.Doc) + ":" + std::to_string(link.Hit);
    case TQuickFindLink::Replace:
        return "rep:" + std::to_string(link.Doc) + ":" + std::to_string(link.Hit);
    case TQuickFindLink::None:
        break;
    }
    return {};
}

// Reads back what QuickFindLinkAddress writes: "hit:2:5" splits into "hit", "2" and "5" and
// becomes Select with Doc 2 and Hit 5. The number of parts must fit the word in front, so
// "fold:2:5" is no link.
TQuickFindLink ParseQuickFindLink(std::string_view address)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t colon = address.find(':', start);
        // At the last part the count is npos, which takes the rest of the address. A trailing
        // colon thus leaves an empty last part, which ParseIndex refuses.
        parts.push_back(address.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    TQuickFindLink link;
    if (parts.size() == 2 && parts[0] == "fold") {
        link.Doc = ParseIndex(parts[1]);
        link.What = link.Doc >= 0 ? TQuickFindLink::Fold : TQuickFindLink::None;
    } else if (parts.size() == 3 && (parts[0] == "hit" || parts[0] == "rep")) {
        link.Doc = ParseIndex(parts[1]);
        link.Hit = ParseIndex(parts[2]);
        if (link.Doc >= 0 && link.Hit >= 0)
            link.What = parts[0] == "hit" ? TQuickFindLink::Select : TQuickFindLink::Replace;
    }
    // Doc or Hit may already be filled from a half-valid address; a fresh link keeps a refused
    // address equal to the default one.
    if (link.What == TQuickFindLink::None)
        return {};
    return link;
}

TQuickFindLinkTarget QuickFindLinkTarget(const TQuickFindLink& link, const std::vector<TDoc*>& open)
{
    TQuickFindLinkTarget target;
    // A link holds only indexes, so it may outlive the document or hit it was made for; both are
    // checked against the current lists before use.
    if (link.What == TQuickFindLink::None || link.Doc < 0 || size_t(link.Doc) >= open.size())
        return target;
    target.Doc = open[size_t(link.Doc)];
    if (link.What == TQuickFindLink::Fold)
        return target;
    const std::vector<TTextRange>& hits = QuickFindState(*target.Doc).Hits;
    if (link.Hit >= 0 && size_t(link.Hit) < hits.size())
        target.Hit = hits[size_t(link.Hit)];
    else
        target.Doc = nullptr;
    return target;
}

std::string GroupedHitCount(int64_t hits)
{
    std::string digits = std::to_string(hits);
    const size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
    // Blanks go in from the right, so an insertion never shifts a position still to come: 1234567
    // becomes "1234 567" at 4, then "1 234 567" at 1. Stopping above `sign` keeps "-123" from
    // getting a blank after its minus.
    for (int64_t i = int64_t(digits.size()) - 3; i > int64_t(sign); i -= 3)
        digits.insert(size_t(i), 1, ' ');
    return digits;
}

bool TQuickFindPanelModel::ProjectScopeOffered(bool project, size_t openDocs)
{
    return project && openDocs > 1;
}

bool TQuickFindPanelModel::SyncScope(bool projectOffered)
{
    if (projectOffered || Scope != qfsProject)
        return false;
    Scope = qfsCurrent;
    return true;
}

std::vector<TDoc*> TQuickFindPanelModel::ScopeDocs(
    const std::vector<TDoc*>& open, TDoc* active, bool projectOffered) const
{
    // The open project's documents are the open documents; a project that no longer has two of
    // them searches the current one: searching something beats searching nothing.
    if (Scope == qfsAll || (Scope == qfsProject && projectOffered))
        return open;
    if (active)
        return { active };
    return {};
}

std::u16string TQuickFindPanelModel::SearchText(std::u16string_view boxText)
{
    std::u16string text;
    text.reserve(boxText.size());
    for (const char16_t c : boxText)
        if (c == u'\t')
            text += u"^t";
        else
            text += c;
    return text;
}

bool TQuickFindPanelModel::RebuildDue(uint64_t now, bool complete) const
{
    if (Notice)
        return false;
    // While typing, at most once a second; a finished search shows at once.
    if (lastEdit_ != 0 && now < lastEdit_ + kRebuildMs && !(complete && !builtComplete_))
        return false;
    return complete || now >= lastBuild_ + kRebuildMs;
}

void TQuickFindPanelModel::Built(uint64_t now, bool complete, bool searching)
{
    lastBuild_ = now;
    // An unfinished build, or one without a search text, moves only lastBuild_. The edit then
    // stays pending, and LinksReact goes on answering false.
    if (searching && complete) {
        builtComplete_ = true;
        lastEdit_ = 0;
    }
}

std::string TQuickFindPanelModel::Caption(bool searching, int64_t hits, bool complete, uint64_t now)
{
    if (!searching)
        return "Results:";
    if (!complete) {
        // The frames are five characters wide, so the caption's character count stays steady while
        // the dots run right and back. At 1000 ms the frame is 1000 / 300 % 4 = 3, the last one.
        static const char* const kDots[] = { "...  ", " ... ", "  ...", " ... " };
        return "Results (" + (hits > 0 ? GroupedHitCount(hits) : std::string()) + kDots[(now / kDotsMs) % 4]
            + "):";
    }
    return hits > 0 ? "Results (" + GroupedHitCount(hits) + "):" : "Results:";
}

bool TQuickFindPanelModel::SelectAllEnabled(const std::vector<int64_t>& hitsPerDoc) const
{
    // One document within the cap is enough: counts of 40000 and 5 still enable the button, since
    // the cap applies per document, not to the sum.
    return !Notice && std::any_of(hitsPerDoc.begin(), hitsPerDoc.end(), [](int64_t n) {
        return n >= 1 && n <= kQuickFindSelectCap;
    });
}

bool TQuickFindPanelModel::ReplaceAllEnabled(bool complete, int64_t hits) const
{
    return !Notice && complete && hits > 0;
}

uint8_t TQuickFindPanelModel::SearchOptions(uint8_t windowOptions)
{
    return uint8_t(windowOptions & ~foBackward);
}

TSnippetParts SplitSnippet(std::u16string_view snippet)
{
    // What lies before the found text's first mark is the context before it, what follows its
    // second mark the context after it; the context marks themselves show nothing.
    TSnippetParts parts;
    // The count of hit marks passed picks the part: 0 is before, 1 is found, 2 or more is after. A
    // snippet without marks therefore ends up wholly in Before.
    int marks = 0;
    for (const char16_t c : snippet) {
        if (c == kSnippetHitMark) {
            ++marks;
            continue;
        }
        if (c == kSnippetContextMark)
            continue;
        // Two paragraphs joined in one part read as one line.
        const char16_t shown = c == u'\r' ? u' ' : c;
        (marks == 0 ? parts.Before : marks == 1 ? parts.Found : parts.After) += shown;
    }
    return parts;
}

std::vector<TQuickFindResultRow> TQuickFindPanelModel::ResultRows(
    const std::vector<TDoc*>& scoped, const std::vector<TDoc*>& open, bool searching) const
{
    if (!searching)
        return { MessageRow(findtext::kSpecifyText) };
    std::vector<TQuickFindResultRow> rows;
    const bool grouped = Scope != qfsCurrent;
    int64_t total = 0;
    for (TDoc* doc : scoped) {
        // Links need the position among the open documents, not in the scope: with only the third
        // open document in scope, the index is 2.
        const int docIndex = OpenIndex(open, doc);
        TQuickFindDocState& state = QuickFindState(*doc);
        const int64_t count = int64_t(state.Hits.size());
        // Counted before the skips below, so hits in a folded group or past the cap still prevent
        // the "No matches." answer.
        total += count;
        if (grouped) {
            TQuickFindResultRow group;
            group.What = TQuickFindResultRow::Group;
            group.Text = state.Folded ? u"[+]" : u"[-]";
            group.Title = Utf8ToUtf16(doc->GetFileName().filename().string());
            group.Number = count;
            group.Link = { TQuickFindLink::Fold, docIndex };
            rows.push_back(std::move(group));
            if (state.Folded)
                continue;
        }
        if (state.OmittedParts > 0) {
            TQuickFindResultRow note;
            note.What = TQuickFindResultRow::Note;
            note.Title = Utf8ToUtf16(quickfindtext::kNoteLead);
            std::string text = quickfindtext::kOmittedParts;
            // The text must keep its "%d": without it, find gives npos and replace throws.
            text.replace(text.find("%d"), 2, std::to_string(state.OmittedParts));
            note.Text = Utf8ToUtf16(text);
            rows.push_back(std::move(note));
        }
        if (count == 0)
            continue;
        if (count > kQuickFindSelectCap) {
            rows.push_back(MessageRow(quickfindtext::kTooMany));
            continue;
        }
        // Has to come before the loop, which reads one snippet per hit by index. The cap check
        // above must stay ahead of it, as no snippets are made for a list that is too long.
        // `state` is a reference, so the new snippets are seen through it.
        BuildPanelSnippets(*doc);
        for (int64_t i = 0; i < count; ++i) {
            TQuickFindResultRow hit;
            hit.What = TQuickFindResultRow::Hit;
            TSnippetParts parts = SplitSnippet(state.Snippets[size_t(i)]);
            hit.Before = std::move(parts.Before);
            hit.Found = std::move(parts.Found);
            hit.After = std::move(parts.After);
            hit.Number = i + 1;
            hit.Shaded = i % 2 == 0;
            hit.Link = { TQuickFindLink::Select, docIndex, int(i) };
            if (More)
                hit.ReplaceLink = { TQuickFindLink::Replace, docIndex, int(i) };
            rows.push_back(std::move(hit));
        }
    }
    // With no hit anywhere, the group headers and notes gathered so far are dropped and the
    // message stands alone.
    if (total == 0)
        return { MessageRow(quickfindtext::kNoMatches) };
    return rows;
}

} // namespace vel
