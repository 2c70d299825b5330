// Notifications: conditions that deserve the user's attention without interrupting the work (a new
// version, a failed update check, fonts missing from the system, files the program could not reach).
// They are posted into a queue, moved into the shown list by the main window's idle work, listed in a
// small window above the status bar's notification cell, and each offers links to act on it, to
// dismiss it for now or to stop that kind of message. Each kind is posted at most once per run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum TNotificationKind : uint8_t {
    nkNewVersion = 0,
    nkNews = 1,
    nkUpdateCheckFailed = 2,
    nkBackupsOff = 3,
    nkMessage = 4,
    nkUnused5 = 5,
    nkProofingModule = 6,
    nkSoundScheme = 7,
    nkSoundSchemeUpdate = 8,
    nkMissingFonts = 9,
};
inline constexpr int kNotificationKinds = 10;

// The links of the notification window.
enum TNotificationLink : int {
    nlDismissAll = 100,
    nlDismiss = 200,
    nlDoNotShowAgain = 300,
    nlCheckForUpdates = 400,
    nlNewsDetails = 500,
    nlFontsHelp = 600,
    nlToggleAutoCheck = 700,
    nlBackupOptions = 800,
    nlProofingModule = 900,
    nlSoundScheme = 1000,
    nlFindFont = 1100,
    nlSearchFont = 1200,
};

struct TNotification {
    uint8_t kind = nkMessage;
    std::string id; // a news item's id
    std::string url; // a news item's link
    std::string text; // the message of kind 4, the details of a news item, the version of kind 0
    uint8_t optionalMessage = 0;
    std::vector<std::string> fonts; // kind 9: the missing fonts, in name order
    bool read = false;
};

// The optional message that stops a kind (0: none).
uint8_t OptionalMessageOfKind(int kind);

// What the user reads: the text of a notification as plain text (the desktop's notification) and as
// the rich text of the window, with its links as "notify:<index>:<link>" and the fonts' search
// links. Text given by a poster is escaped.
std::string NotificationPlainText(const TNotification& n);

// The web search for a missing font: the words "download", the font's name and "font" joined by "+",
// each word URL-encoded, after the configured search address.
std::string FontSearchUrl(std::string_view searchBase, std::string_view fontName);
inline constexpr std::string_view kDefaultFontSearchBase = "https://duckduckgo.com/?q=";

// Hands a notification to the desktop's notification service, when the session has one.
class IDesktopNotifier {
public:
    virtual ~IDesktopNotifier() = default;
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

// The shown and queued notifications of the process.
class TNotificationCenter {
public:
    // Creates, queues and marks the kind handled.
    TNotification& Post(int kind, std::string text);
    // Queues a prepared notification (news items) and marks its kind handled.
    TNotification& Queue(TNotification notification);
    // The kind has not been handled in this run and its optional message is enabled.
    bool CanPost(int kind, int optionalMessage) const;
    // The condition is gone: cancel the kind; otherwise post it when allowed. Either way the kind
    // counts as handled.
    void SetCondition(int kind, int optionalMessage, bool gone, std::string text = {});
    // Removes the shown and queued notifications of the kind; the attention signal stops when a
    // shown one went.
    void Cancel(int kind);
    // Removes the shown and queued notifications of the kind that carry this id (a language's offer).
    void Cancel(int kind, std::string_view id);
    // Removes a shown notification; a news item counts as read.
    void Delete(const TNotification* n);
    void DeleteAll();
    // Moves the queued notifications into the shown list: read ones after the last read entry,
    // unread ones at the end. True when an unread one arrived (the caller sounds the event, starts
    // the attention signal and hands the new ones to the desktop notifier).
    bool ShowQueued();
    // Closing the window: every shown notification is read.
    void MarkAllRead();
    bool HasShown() const { return !shown_.empty(); }
    bool HasUnread() const;
    size_t QueuedCount() const { return queued_.size(); }
    const std::vector<std::unique_ptr<TNotification>>& Shown() const { return shown_; }
    bool KindHandled(int kind) const
    {
        return kind >= 0 && kind < kNotificationKinds && handled_[size_t(kind)];
    }

    // The window's text: rich text with the links as "notify:<index>:<link>" (index into Shown()).
    // `autoCheck` is the state of the automatic update check shown under the update notices.
    std::string WindowText(bool autoCheck) const;

    // A link clicked in the window: the window closes and the action runs later, from the idle work.
    void SetPendingLink(size_t index, int link);
    struct TPendingLink {
        const TNotification* notification; // nullptr for "Dismiss all"
        int link;
    };
    std::optional<TPendingLink> TakePendingLink();

    // The status bar's attention signal: the number of flashes left.
    int attention = 0;
    void SetDesktopNotifier(IDesktopNotifier* notifier) { desktop_ = notifier; }
    // Forgets everything (start-up and tests).
    void Reset();

private:
    void MarkHandled(int kind);
    std::vector<std::unique_ptr<TNotification>> shown_;
    std::vector<std::unique_ptr<TNotification>> queued_;
    bool handled_[kNotificationKinds] = {};
    std::vector<std::string> readNews_;
    std::optional<TPendingLink> pending_;
    IDesktopNotifier* desktop_ = nullptr;
};

TNotificationCenter& Notifications();

} // namespace vel
