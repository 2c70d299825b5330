#include "find/QuickFindPanel.h"

#include "find/QuickFind.h"
#include "find/SearchPattern.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

// A whole decimal number of its own (no sign, no blanks); -1 otherwise.
int ParseIndex(std::string_view text)
{
    int value = -1;
    if (text.empty() || text.size() > 9)
        return -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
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

TQuickFindLink ParseQuickFindLink(std::string_view address)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t colon = address.find(':', start);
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
    if (link.What == TQuickFindLink::None)
        return {};
    return link;
}

std::string GroupedHitCount(int64_t hits)
{
    std::string digits = std::to_string(hits);
    const size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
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
        static const char* const kDots[] = { "...  ", " ... ", "  ...", " ... " };
        return "Results (" + (hits > 0 ? GroupedHitCount(hits) : std::string()) + kDots[(now / kDotsMs) % 4]
            + "):";
    }
    return hits > 0 ? "Results (" + GroupedHitCount(hits) + "):" : "Results:";
}

bool TQuickFindPanelModel::SelectAllEnabled(const std::vector<int64_t>& hitsPerDoc) const
{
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

} // namespace vel
