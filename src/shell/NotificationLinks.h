// The deferred part of the notification window's links and the notifications the main window's idle
// work posts itself. The window only records the clicked link; the idle work runs it here.
#pragma once

#include "services/notify/Notifications.h"

namespace vel {

class IDesktopLauncher;

// Runs the link; true when the notification window should open again with what is left.
bool RunNotificationLink(
    TNotificationCenter& center, const TNotificationCenter::TPendingLink& link, IDesktopLauncher* launcher);

// Languages queued for a dictionary: while the download question has no remembered answer each gets
// a notification (kind nkProofingModule, once per language); with an answer the queue is downloaded
// as the answer says. The main window runs it when no dialog, menu or drag holds the user.
void OfferQueuedDictionaries(TNotificationCenter& center);

// The fonts used in open documents that this system lacks, in name order.
std::vector<std::string> MissingDocumentFonts();

// The idle work of the notifications: posts the missing-fonts notice once, moves queued notices into
// the shown list (once `showQueued`) and runs a clicked link. Returns what the window must do.
struct TNotificationIdle {
    bool changed = false; // the bars need an update, an open window its text
    bool reopenWindow = false;
};
TNotificationIdle NotificationIdleWork(
    TNotificationCenter& center, bool showQueued, IDesktopLauncher* launcher);

} // namespace vel
