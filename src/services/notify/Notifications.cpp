/*
 * Carries notifications from their posters to the window and carries the clicked links back. Post
 * and Queue fill the queue, ShowQueued moves it into the shown list and raises the signals, and
 * WindowText renders that list as HTML. Each link holds a position in the shown list, so the text
 * must be rendered again after the list changes. SetPendingLink turns a clicked position into a
 * pointer, and TakePendingLink hands it out later if that notification is still shown. The handled
 * flags make CanPost refuse a kind that has already come up. Nothing here locks, so calls must not
 * overlap between threads.
 */
#include "services/notify/Notifications.h"

#include "platform/MarkupEscape.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kNotificationEvent = 900;
constexpr int kAttentionFlashes = 14;

constexpr const char* kDetailsLink = "Click here for details.";
constexpr const char* kUpdateFailedText
    = "Check for updates failed. Please make sure that your computer is online, and your security software "
      "(antivirus, firewall, etc) does not prevent Velmoria from accessing the internet.";
constexpr const char* kBackupsOffText
    = "The Backup Files tool of Velmoria has been turned off. Enabling the Backup Files is recommended to "
      "improve safety. When the Backup Files is enabled, Velmoria can create automatic and regular backups "
      "of your documents as you work on them. Successive versions of each document are saved to a special "
      "backup folder. In this way, you will always be able to go back to earlier versions of any document.";
constexpr const char* kMissingFontsText
    = "The following fonts used in your documents are unavailable on this system:";
constexpr const char* kSubstituteText
    = "The corresponding document fragments are currently displayed using substitute fonts.";

// Note texts are HTML: a line break of the text is a break of the note.
std::string Escaped(std::string_view text)
{
    // Quotes are escaped too, because Link places the result inside a quoted title attribute.
    return MarkupEscaped(text, meAngles | meQuotes | meBreaksAsBr);
}

// The address carries position and action: for entry 2 and nlDismiss it is "notify:2:200".
std::string Link(size_t index, int link, std::string_view text, std::string_view title = {})
{
    std::string out = "<a href=\"notify:" + std::to_string(index) + ":" + std::to_string(link) + "\"";
    if (!title.empty())
        out += " title=\"" + Escaped(title) + "\"";
    return out + ">" + Escaped(text) + "</a>";
}

// Must run before Escaped, which then turns the line breaks into breaks of the note. The search
// resumes at the inserted break, which cannot match again, so "|||" becomes one break and a "|".
std::string NewsDetails(const std::string& text)
{
    std::string out = text;
    for (size_t at = 0; (at = out.find("||", at)) != std::string::npos;)
        out.replace(at, 2, "\n");
    return out;
}

constexpr const char* kSoundSchemeText
    = "The \"Standard\" sound scheme available for download from the Velmoria site includes sounds for "
      "various events plus the sounds of multiple typewriters.";
constexpr const char* kSoundSchemeUpdateText
    = "The updated version of the \"Standard\" sound scheme is available for download from the Velmoria "
      "site.";

// A language without its proofing module (the language's name is the notification's text).
std::string ProofingModuleText(const TNotification& n)
{
    // Returned unescaped, as the plain text uses it directly; KindText escapes it for the window.
    return "The proofing module for language " + n.text + " is unavailable or not completely installed.";
}

// The text of one notification in the window.
std::string KindText(const TNotification& n, size_t index)
{
    // Text from a poster goes through Escaped or Link, while the constant texts are inserted as
    // they stand and so must be valid HTML themselves.
    switch (n.kind) {
    case nkNewVersion:
        return "New version of Velmoria - <b><span style=\"color:#ff0000\">" + Escaped(n.text)
            + "</span></b> - is available.<br><br>" + Link(index, nlCheckForUpdates, kDetailsLink);
    case nkNews:
        return Escaped(NewsDetails(n.text)) + "<br><br>" + Link(index, nlNewsDetails, kDetailsLink);
    case nkUpdateCheckFailed:
        return std::string("<span style=\"color:#c05000\">") + kUpdateFailedText + "</span>";
    case nkBackupsOff:
        return std::string(kBackupsOffText) + "<br><br>"
            + Link(index, nlBackupOptions, "Click here to enable and customize the Backup Files tool.");
    case nkSoundScheme:
    case nkSoundSchemeUpdate:
        return std::string(n.kind == nkSoundScheme ? kSoundSchemeText : kSoundSchemeUpdateText) + "<br><br>"
            + Link(index, nlSoundScheme, "Click here to download and install it now.");
    case nkProofingModule:
        return Escaped(ProofingModuleText(n)) + "<br><br>"
            + Link(index, nlProofingModule, "Click here to download and install it now.");
    case nkMissingFonts: {
        std::string out = kMissingFontsText;
        out += "<div style=\"margin-left:12px\">";
        for (const std::string& font : n.fonts) {
            // The link number carries the font's position as well: the third font gets 1200 * 1000
            // + 2 = 1200002, so dividing by 1000 gives the action and the remainder gives the
            // font. This holds for positions below 1000. The position comes from the element's
            // address, so the loop must go by reference and not by copy.
            out += "<br>" + Escaped(font) + "&nbsp;"
                + Link(index, nlSearchFont * 1000 + int(&font - n.fonts.data()), "[search the Web]",
                    "Search for the \"" + font + "\" font on the Web");
        }
        out += "</div><br>" + std::string(kSubstituteText) + "<br><br>"
            + Link(index, nlFontsHelp, "Click here for information on installing fonts.");
        return out;
    }
    default:
        return Escaped(n.text);
    }
}

} // namespace

uint8_t OptionalMessageOfKind(int kind)
{
    // Indexed by kind, so the entries must follow the order of TNotificationKind. WindowText picks
    // its wording by the values 40 and 48, which have to change in both places together. A kind
    // out of range has no optional message.
    static constexpr uint8_t kMessages[kNotificationKinds] = { 0, 0, 0, 8, 45, 21, 40, 46, 47, 48 };
    return kind >= 0 && kind < kNotificationKinds ? kMessages[kind] : 0;
}

// Gives the same wording as KindText without links or markup, and nothing is escaped because the
// result is not HTML. ShowQueued passes it to the desktop notifier.
std::string NotificationPlainText(const TNotification& n)
{
    switch (n.kind) {
    case nkNewVersion:
        return "New version of Velmoria - " + n.text + " - is available.";
    case nkNews:
        return NewsDetails(n.text);
    case nkUpdateCheckFailed:
        return kUpdateFailedText;
    case nkBackupsOff:
        return kBackupsOffText;
    case nkSoundScheme:
        return kSoundSchemeText;
    case nkSoundSchemeUpdate:
        return kSoundSchemeUpdateText;
    case nkProofingModule:
        return ProofingModuleText(n);
    case nkMissingFonts: {
        std::string out = kMissingFontsText;
        for (const std::string& font : n.fonts)
            out += "\n" + font;
        return out;
    }
    default:
        return n.text;
    }
}

std::string FontSearchUrl(std::string_view searchBase, std::string_view fontName)
{
    // Each word is encoded on its own so that a name with "&", "#" or "+" stays one search word
    // instead of changing the query; spaces join the words with "+".
    static const char kHex[] = "0123456789ABCDEF";
    std::string query = "download+";
    // The bytes are read as unsigned so that the shift below gives an index from 0 to 15 for
    // non-ASCII bytes too. "R&B Sans" becomes "R%26B+Sans", and the whole query
    // "download+R%26B+Sans+font".
    for (const unsigned char c : fontName) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~')
            query += char(c);
        else if (c == ' ')
            query += '+';
        else {
            query += '%';
            query += kHex[c >> 4];
            query += kHex[c & 15];
        }
    }
    return std::string(searchBase) + query + "+font";
}

void TNotificationCenter::MarkHandled(int kind)
{
    // A kind outside the array is ignored here, and KindHandled reports it as not handled.
    if (kind >= 0 && kind < kNotificationKinds)
        handled_[size_t(kind)] = true;
}

// Does not ask CanPost; a caller that wants the once-per-run rule must check first, as
// SetCondition does. The kind must fit into eight bits.
TNotification& TNotificationCenter::Post(int kind, std::string text)
{
    TNotification n;
    n.kind = uint8_t(kind);
    n.text = std::move(text);
    return Queue(std::move(n));
}

TNotification& TNotificationCenter::Queue(TNotification notification)
{
    MarkHandled(notification.kind);
    // Each notification has its own heap block, so the returned reference stays valid while the
    // vectors grow and when ShowQueued moves it to the shown list. It ends when the notification
    // is removed.
    queued_.push_back(std::make_unique<TNotification>(std::move(notification)));
    // The handled flag is not tested, so several notifications of one kind, such as news items,
    // can be queued one after another.
    return *queued_.back();
}

bool TNotificationCenter::CanPost(int kind, int optionalMessage) const
{
    // An optional message of 0 means that the kind has none and cannot be switched off this way.
    return !KindHandled(kind)
        && (optionalMessage == 0 || MessageBoxes().IsOptionalMessageEnabled(optionalMessage));
}

void TNotificationCenter::SetCondition(int kind, int optionalMessage, bool gone, std::string text)
{
    if (gone)
        Cancel(kind);
    else if (CanPost(kind, optionalMessage))
        Post(kind, std::move(text));
    // Cancel and Post have already marked the kind, so this matters when CanPost refused because
    // the optional message is off: switching the message on later does not bring up this condition
    // in the same run.
    MarkHandled(kind);
}

void TNotificationCenter::Cancel(int kind)
{
    const auto ofKind = [kind](const std::unique_ptr<TNotification>& n) { return n->kind == kind; };
    std::erase_if(queued_, ofKind);
    // Queued notifications have not raised the signal yet, so only the removal of a shown one
    // stops it. It stops even if other unread ones remain.
    if (std::erase_if(shown_, ofKind) > 0)
        attention = 0;
    MarkHandled(kind);
}

// Unlike the cancel by kind alone, this leaves the handled flag as it is and touches no
// notification with a different id.
void TNotificationCenter::Cancel(int kind, std::string_view id)
{
    const auto matching
        = [kind, id](const std::unique_ptr<TNotification>& n) { return n->kind == kind && n->id == id; };
    std::erase_if(queued_, matching);
    if (std::erase_if(shown_, matching) > 0)
        attention = 0;
}

void TNotificationCenter::Delete(const TNotification* n)
{
    // Looked up by address, so a pointer that is no longer in the list is ignored without being
    // read.
    const auto it = std::find_if(shown_.begin(), shown_.end(), [n](const auto& p) { return p.get() == n; });
    if (it == shown_.end())
        return;
    if ((*it)->kind == nkNews && !(*it)->id.empty())
        readNews_.push_back((*it)->id);
    shown_.erase(it);
}

void TNotificationCenter::DeleteAll()
{
    // Taking the last entry each time avoids shifting the others, and each call shortens the list
    // by one, so the loop ends.
    while (!shown_.empty())
        Delete(shown_.back().get());
}

bool TNotificationCenter::ShowQueued()
{
    bool unread = false;
    // These plain pointers stay valid when the owners move to the shown list, since the
    // notifications themselves stay in place. Nothing may remove one of them until the desktop
    // loop below is done.
    std::vector<const TNotification*> arrived;
    for (auto& n : queued_) {
        // Set from the table for each arrival, so a value given by the poster is overwritten.
        n->optionalMessage = OptionalMessageOfKind(n->kind);
        if (n->read) {
            // Finds the place behind the last read entry: with one read and one unread shown, a
            // read arrival goes between them. WindowText relies on this order.
            auto after = shown_.begin();
            for (auto it = shown_.begin(); it != shown_.end(); ++it)
                if ((*it)->read)
                    after = it + 1;
            shown_.insert(after, std::move(n));
        } else {
            unread = true;
            // The pointer has to be taken before the move on the next line empties the queue's
            // entry.
            arrived.push_back(n.get());
            shown_.push_back(std::move(n));
        }
    }
    // The entries are empty pointers by now, and Cancel would dereference them, so they are
    // cleared before the sound and the desktop are called.
    queued_.clear();
    if (unread) {
        // One sound and one round of flashes serve the whole batch, while the desktop gets each
        // unread notification separately. Read arrivals cause none of this.
        PlayEventSound(kNotificationEvent);
        attention = kAttentionFlashes;
        if (desktop_)
            for (const TNotification* n : arrived)
                desktop_->Notify("Velmoria", NotificationPlainText(*n));
    }
    return unread;
}

// Marks the entries where they stand and leaves the attention count alone.
void TNotificationCenter::MarkAllRead()
{
    for (auto& n : shown_) {
        if (!n->read && n->kind == nkNews && !n->id.empty())
            readNews_.push_back(n->id);
        n->read = true;
    }
}

bool TNotificationCenter::HasUnread() const
{
    // Only shown entries count; one still waiting in the queue does not.
    return std::any_of(shown_.begin(), shown_.end(), [](const auto& n) { return !n->read; });
}

std::string TNotificationCenter::WindowText(bool autoCheck) const
{
    std::string out;
    // With a single entry its own dismiss link is enough. The position 0 is only a filler, as
    // SetPendingLink accepts this link whatever the position.
    if (shown_.size() > 1)
        out += "<p align=\"right\">" + Link(0, nlDismissAll, "Dismiss all for now") + "</p>";
    // Unread first, newest first: the shown list keeps read entries before unread ones.
    bool autoCheckShown = false;
    // The test comes before the decrement, so the unsigned counter goes from the last entry down
    // to 0 without wrapping, and an empty list gives an empty text.
    for (size_t i = shown_.size(); i-- > 0;) {
        const TNotification& n = *shown_[i];
        if (i + 1 != shown_.size())
            out += "<hr>";
        out += std::string("<p><span style=\"color:") + (n.read ? "#808080" : "#ff0000")
            + "\">&#9679;</span> " + KindText(n, i);
        // Relies on the enum order: kinds 0 to 2 are the version, news and failed-check notices.
        // The check box appears once, under the topmost of them.
        if (n.kind <= nkUpdateCheckFailed && !autoCheckShown) {
            autoCheckShown = true;
            out += "<br><br>" + Link(i, nlToggleAutoCheck, std::string(autoCheck ? "\u2611" : "\u2610"))
                + " Automatically check for updates and news at startup";
        }
        out += "</p><p align=\"right\">" + Link(i, nlDismiss, "Dismiss for now");
        // News has no optional message in the table, so it is named here to get the link as well.
        if (n.kind == nkNews || n.optionalMessage != 0) {
            const char* text = n.optionalMessage == 40 ? "Do not suggest to install missing proofing modules"
                : n.optionalMessage == 48              ? "Do not report missing fonts"
                                                       : "Do not show again";
            out += "&nbsp;&nbsp;" + Link(i, nlDoNotShowAgain, text);
        }
        out += "</p>";
    }
    return out;
}

// Stores the notification's address instead of its position, because positions can shift before
// the action runs. A position beyond the list is ignored, except for "Dismiss all", which needs no
// entry. A second click before the first is taken replaces it.
void TNotificationCenter::SetPendingLink(size_t index, int link)
{
    const TNotification* n = index < shown_.size() ? shown_[index].get() : nullptr;
    if (link != nlDismissAll && !n)
        return;
    pending_ = TPendingLink { n, link };
}

std::optional<TNotificationCenter::TPendingLink> TNotificationCenter::TakePendingLink()
{
    // Cleared before the check, so a click is handed out at most once, even when its notification
    // has gone. The check compares addresses only and does not read the old object.
    auto p = pending_;
    pending_.reset();
    // The notification may have gone meanwhile (cancelled by its poster).
    if (p && p->notification && std::none_of(shown_.begin(), shown_.end(), [&](const auto& n) {
            return n.get() == p->notification;
        }))
        return std::nullopt;
    return p;
}

// Clearing the handled flags lets every kind be posted again. The desktop notifier stays set.
void TNotificationCenter::Reset()
{
    shown_.clear();
    queued_.clear();
    std::fill(std::begin(handled_), std::end(handled_), false);
    readNews_.clear();
    pending_.reset();
    attention = 0;
}

TNotificationCenter& Notifications()
{
    // Created at the first call, so it can be used during start-up regardless of the order in
    // which other globals are initialised.
    static TNotificationCenter center;
    return center;
}

} // namespace vel
