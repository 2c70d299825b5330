/*
 * Edits a style sheet snapshot for the style commands and checks the names users type. Adding and
 * deleting work on the snapshot alone, and the caller commits it later. ApplyStyleByName goes all
 * the way: it applies a known style directly, or builds a snapshot with one new style and hands it
 * to dcApplyStyleList, which exchanges the sheet and applies the style. Snapshot edits must keep
 * indexes, changed names and StyleToApply in step, as the commit relies on them.
 */
#include "editing/formatting/StyleSnapshot.h"

#include "document/doc/Doc.h"
#include "document/styles/StyleManager.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/StyleListStep.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"

#include <algorithm>

namespace vel {

namespace {

std::string Replace(std::string text, std::string_view mark, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the mark itself is
    // not replaced again and the loop ends.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

std::string JoinDisplayNames(const TStyleList& list, const std::vector<int32_t>& indexes)
{
    std::string joined;
    for (const int32_t i : indexes) {
        if (!joined.empty())
            joined += ", ";
        joined += Utf16ToUtf8(list[i].DisplayName);
    }
    return joined;
}

// The canonical name wins when one style's name equals another's display name.
int32_t FindStyleByAnyName(const TStyleList& list, const std::u16string& name)
{
    const int32_t byName = list.FindStyle(name);
    return byName >= 0 ? byName : list.FindByDisplayName(name);
}

} // namespace

int32_t AddNewStyleToSnapshot(TFormatStyleListInfo& info)
{
    TStyleList& list = *info.Styles;
    const std::u16string name = list.MakeUniqueName();
    TStyle& style = list.AddStyle();
    style.Name = name;
    style.DisplayName = name;
    // In a sheet of 12 styles the new one gets index 12, is based on style 0 and is followed by
    // itself. In an empty sheet it is style 0 and has no base.
    style.BasedOn = list.Count() > 1 ? 0 : -1;
    style.NextStyle = list.Count() - 1;
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(list);
    return list.Count() - 1;
}

bool DeleteStyleFromSnapshot(TFormatStyleListInfo& info, int32_t& index, bool silent)
{
    TStyleList& list = *info.Styles;
    if (!list.IsValidIndex(index))
        return false;
    if (list[index].BuiltInId == 0) {
        if (!silent)
            ShowMessageBox("This style cannot be deleted.", TMessageKind::Information, mbOKOnly);
        return false;
    }
    std::vector<int32_t> doomed { index };
    const std::vector<int32_t> derived = list.GetDerivedStyles(index, true);
    if (!derived.empty()) {
        // A silent call counts as "Yes", so the derived styles go as well.
        int answer = mrYes;
        if (!silent) {
            std::string text
                = "The following styles are based on the \"%s\" style:\r\r\r%d\r\r\rClick \"Yes\" "
                  "to delete \"%s\" with all its derivatives.\r\rClick \"No\" to delete \"%s\" alone.";
            text = Replace(text, "%d", JoinDisplayNames(list, derived));
            text = Replace(text, "%s", Utf16ToUtf8(list[index].DisplayName));
            answer = ShowMessageBox(text, TMessageKind::Confirm, mbYesNoCancel);
        }
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            doomed.insert(doomed.end(), derived.begin(), derived.end());
    }
    // Descending order also keeps the renumbering below right. With 3, 5 and 7 deleted, a
    // StyleToApply of 6 passes 7 unchanged, becomes 5 at 5 and 4 at 3. Ascending, with 5 and 6
    // deleted, 7 would drop to 6 and then be mistaken for a deleted style.
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    int32_t basedOn = list[index].BasedOn;
    for (const int32_t d : doomed) {
        // Must come before the deletions, while the indexes still fit. It also records derived
        // styles that stay after a "No", since they lose their base.
        info.MarkStyleChanged(d);
        if (info.StyleToApply == d)
            info.StyleToApply = -1;
        else if (info.StyleToApply > d)
            --info.StyleToApply;
        if (basedOn > d)
            --basedOn;
    }
    // Deleting from the highest index down keeps the lower indexes of the list valid.
    for (const int32_t d : doomed)
        list.DeleteStyle(d);
    index = list.IsValidIndex(basedOn) ? basedOn : -1;
    return true;
}

std::string CheckStyleName(const TStyleList& list, int32_t index, const std::u16string& name)
{
    if (name.empty())
        return "Please enter a value.";
    if (name.size() > kMaxStyleNameLength)
        return Replace(
            "Style name cannot be longer than %d characters.", "%d", std::to_string(kMaxStyleNameLength));
    const int32_t other = FindStyleByAnyName(list, name);
    // A style may keep its own name. With index -1, for a style not yet in the list, every match
    // is refused.
    if (other >= 0 && other != index)
        return Replace("Style \"%s\" is already present in the style list.", "%s", Utf16ToUtf8(name));
    return {};
}

bool ApplyStyleByName(TDoc& doc, const std::u16string& name)
{
    if (!doc.Styles)
        return false;
    if (name.empty()) {
        ReportBlankValue();
        return false;
    }
    const int32_t found = FindStyleByAnyName(*doc.Styles, name);
    if (found >= 0) {
        ExecuteCommand<dcApplyStyle>(doc, { .Style = found, .WithFormats = true });
        return true;
    }
    const std::string question
        = Replace("Style with name \"%s\" is absent from the document style list.\rAdd as "
                  "new style to the document style list using the formatting of the "
                  "selected text?",
            "%s", Utf16ToUtf8(name));
    if (ShowMessageBox(question, TMessageKind::Confirm, mbYesNo) != mrYes)
        return false;
    if (name.size() > kMaxStyleNameLength) {
        ShowMessageBox(CheckStyleName(*doc.Styles, -1, name), TMessageKind::Warning, mbOKOnly);
        return false;
    }
    // The new style is made from what the selection shows, based on the selection's style.
    const TEditState& state = EditState(doc);
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyleList& list = *info->Styles;
    const int32_t selectionStyle = state.SelParFormat.Get(ppStyle);
    TStyle& style = list.AddStyle();
    const int32_t index = list.Count() - 1;
    style.Name = name;
    style.DisplayName = name;
    // The new style is already in the list, so its own index would pass as valid; the second test
    // stops it from being based on itself.
    style.BasedOn = list.IsValidIndex(selectionStyle) && selectionStyle != index ? selectionStyle : -1;
    style.NextStyle = index;
    style.CharFormat = state.SelCharFormat;
    style.ParFormat = state.SelParFormat;
    // List membership, table and collapsed state belong to the selected paragraphs, not to a
    // reusable style.
    for (const int slot : { int(ppList), int(ppListLevel), int(ppInTable), int(ppCollapsed) })
        style.ParFormat.Set(slot, kUnset32);
    style.ParFormat.Set(ppStyle, index);
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(list);
    // Needs the name set above, because names are what gets recorded.
    info->MarkStyleChanged(index);
    info->StyleToApply = index;
    ExecuteCommand<dcApplyStyleList>(doc, { .Info = std::move(info) });
    return true;
}

} // namespace vel
