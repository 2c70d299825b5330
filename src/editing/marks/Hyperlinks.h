// Hyperlinks in the text: HYPERLINK fields over their displayed text. Inserting one gives the text the
// link format; deactivating one turns it back into plain text with the underline and colour of the
// text around it; updating the texts makes each link show its target. Following a link goes to a
// bookmark of this document or hands the address to the desktop's safe opener; the links followed are
// kept in a history the user can step back and forward through.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"
#include "services/links/Links.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

// The character format inserted links take: underline and colour from the settings, nothing else.
TCharFormat HyperlinkCharFormat();

// Takes the link away; its text takes the underline and colour of the text around it.
void DeactivateHyperlink(TDoc& doc, TField& link);
// Every hyperlink of the selection (or at the caret), the last first.
void DeactivateHyperlinks(TDoc& doc);
// A HYPERLINK field with the instruction over each selected range, or over the display text typed at
// the caret (or over each range, when a display text is given). Links already there go first.
void InsertHyperlink(TDoc& doc, const std::u16string& instruction, const std::u16string* displayText);
// Each hyperlink of the selection shows its target (address, "#" and location) as its text.
void UpdateHyperlinkTexts(TDoc& doc);
// The links outside headers and footers that name only a location whose bookmark does not exist.
std::vector<TField*> BrokenHyperlinks(TDoc& doc);

// The target a file picked for a link becomes: with `relative`, the path from the document's folder
// to the file ("/" between the names, "../" to climb); otherwise, or when the document has no folder,
// the path as picked.
std::u16string LinkPathForFile(
    const std::filesystem::path& picked, const std::filesystem::path& docFolder, bool relative);
// The file a link's address names when it is no web or mail address: a relative name is taken in the
// document's folder (a link written as "sub\x.rtf" on another system too), as links in documents are
// meant; empty for a web or mail address, another scheme, or a relative name in a document without a
// folder.
std::filesystem::path LinkTargetFile(const TDoc& doc, const std::u16string& address);

// Follows a link: a location alone goes to the bookmark here; anything with an address is handed to
// OpenHyperlink, which opens web and mail addresses, opens documents the program reads, and asks
// before anything else; it never runs a program. A relative file name is the file in the document's
// folder (LinkTargetFile). Answers what the opener did (Nothing when a bookmark of this document was
// the target).
TLinkOutcome FollowHyperlink(TDoc& doc, TField& link, IDesktopLauncher& desktop, ILinkTargets& targets);

// The link history: a followed link becomes the current entry (the entries after it go); back puts
// the caret at the current entry and steps back; forward follows the next entry again.
void RememberFollowedLink(TDoc& doc, TField* link);
bool LinkHistoryBack(TDoc& doc);
bool LinkHistoryForward(TDoc& doc, IDesktopLauncher& desktop, ILinkTargets& targets);

// The executor's workers of the hyperlink commands.
// The record of dcDeactivateHyperlink: the link (null: the one at the caret).
struct TDeactivateHyperlinkArgs {
    TField* Link = nullptr;
};
template <> struct TCommandArgsOf<dcDeactivateHyperlink> {
    using Type = TDeactivateHyperlinkArgs;
};
template <> struct TCommandArgsOf<dcDeactivateHyperlinks> : TTakesNoArgs {
};
// The record of dcInsertHyperlink: the HYPERLINK instruction and the display text (or null), as
// InsertHyperlink takes them.
struct TInsertHyperlinkArgs {
    const std::u16string* Instruction = nullptr;
    const std::u16string* Display = nullptr;
};
template <> struct TCommandArgsOf<dcInsertHyperlink> {
    using Type = TInsertHyperlinkArgs;
};
template <> struct TCommandArgsOf<dcUpdateHyperlinkTexts> : TTakesNoArgs {
};

void RegisterHyperlinkCommands();

} // namespace vel
