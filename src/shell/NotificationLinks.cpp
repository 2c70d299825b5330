/*
 * Posts notices during idle time and acts on the links clicked in them. NotificationIdleWork first
 * lets the update check and the setting conditions run, then moves queued notices into the shown
 * list, and last takes the pending link and hands it to RunNotificationLink, whose result says
 * whether the window opens again. OfferQueuedDictionaries is a separate entry that queues offers
 * whose id the link handler later reads back as a language. These functions work on the
 * TNotificationCenter the caller passes in.
 */
#include "shell/NotificationLinks.h"

#include "commands/manager/CommandManager.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ProofingServices.h"
#include "platform/TextConv.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/sound/SoundManager.h"
#include "services/startup/CommandLine.h"
#include "services/startup/ProcessEnvironment.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/UpdateCommands.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kOfferDownloadMessage = 40;
constexpr uint32_t kInstallingFontsTopic = 225500;
constexpr int32_t kAutoCheckFlag = 1 << 4;
constexpr const char* kOptionalDisabledText
    = "You have just disabled an optional message.\r\rTo re-enable it, choose the \"Tools | Options...\" "
      "menu "
      "command, and click the \"Optional Messages...\" button on the \"General\" tab.";

// Stores the answer as 0x80 plus the button index, so index 1 becomes 0x81 and even index 0 leaves
// a nonzero byte. Message 0, a number past the table or a result without a button stores nothing.
void RememberAnswer(int optionalMessage, int modalResult)
{
    auto& answers = MessageBoxes().Answers();
    const int index = ButtonIndexOfResult(modalResult);
    if (optionalMessage > 0 && size_t(optionalMessage) < answers.size() && index >= 0)
        answers[size_t(optionalMessage)] = uint8_t(0x80 | index);
}

// A dictionary came: the open documents are checked again with it.
void RecheckOpenDocuments()
{
    if (TDocDispatcher* docs = GetDocDispatcher())
        for (const auto& doc : docs->OpenDocs())
            EngineService<IProofingService>().RestartSpellcheckIfStarted(*doc);
}

} // namespace

// Languages that want a dictionary: while the question has no remembered answer, each gets a
// notification of its own (offered once); once it has one, the queue is downloaded as that answer
// says.
void OfferQueuedDictionaries(TNotificationCenter& center)
{
    if (DictionaryDownloadBusy() || NextDictionaryDownload() >= DictionaryDownloadQueue().size())
        return;
    if (!MessageBoxes().IsOptionalMessageEnabled(kOfferDownloadMessage)) {
        if (DownloadQueuedDictionary(false))
            RecheckOpenDocuments();
        return;
    }
    for (const int32_t language : TakeDictionaryOffers()) {
        TNotification n;
        n.kind = nkProofingModule;
        // The language travels as decimal text in the id; the nlProofingModule link parses it
        // back, so both sides must keep this form.
        n.id = std::to_string(language);
        n.text = GetLanguageName(language);
        n.optionalMessage = kOfferDownloadMessage;
        center.Queue(std::move(n));
    }
}

bool RunNotificationLink(
    TNotificationCenter& center, const TNotificationCenter::TPendingLink& link, IDesktopLauncher* launcher)
{
    const TNotification* n = link.notification;
    // Comes before the null test because dismissing everything needs no notification.
    if (link.link == nlDismissAll) {
        center.DeleteAll();
        return false;
    }
    if (!n)
        return false;
    // Font links carry their index in the code: nlSearchFont * 1000 + 2 opens the search for
    // fonts[2]. An index past the list opens nothing.
    if (link.link >= nlSearchFont * 1000) {
        const size_t font = size_t(link.link - nlSearchFont * 1000);
        if (font < n->fonts.size() && launcher)
            launcher->OpenUrl(FontSearchUrl(kDefaultFontSearchBase, n->fonts[font]));
        return false;
    }
    switch (link.link) {
    case nlDismiss:
        center.Delete(n);
        return center.HasShown();
    case nlDoNotShowAgain: {
        // Copied now, since n itself can be among the notifications deleted below.
        const int message = n->optionalMessage;
        // News and notices without a message number have no answer to remember, so just this one
        // goes.
        if (n->kind == nkNews || message == 0) {
            center.Delete(n);
            return center.HasShown();
        }
        // Turning off message 40, the dictionary download offer, is remembered as No; other
        // messages are remembered as OK.
        RememberAnswer(message, message == 40 ? mrNo : mrOk);
        // The matches are gathered first because Delete changes the list that Shown() walks.
        std::vector<const TNotification*> same;
        for (const auto& shown : center.Shown())
            if (shown->optionalMessage == message)
                same.push_back(shown.get());
        for (const TNotification* s : same)
            center.Delete(s);
        ShowInfoBox(kOptionalDisabledText);
        return center.HasShown();
    }
    case nlCheckForUpdates:
        RunCommand(cmCheckForUpdates);
        return false;
    case nlNewsDetails:
        // News links come from the update server: only web addresses open.
        if (launcher && (UrlSchemeOf(n->url) == "https" || UrlSchemeOf(n->url) == "http"))
            launcher->OpenUrl(n->url);
        return false;
    case nlFontsHelp:
        if (IHelpManager* help = ShellManagers().help.get())
            help->ShowTopic(kInstallingFontsTopic);
        return false;
    case nlToggleAutoCheck:
        // The XOR flips the one bit and leaves the other flags alone. The notification stays, and
        // true brings the window back.
        GetConfigMan().General().flags ^= kAutoCheckFlag;
        return true;
    case nlBackupOptions:
        center.Delete(n);
        RunCommand(cmBackupOptions);
        return false;
    case nlProofingModule: {
        int32_t language = 0;
        // An id that is not a number makes stol throw; language 0 then skips the download, though
        // the notification still goes.
        try {
            language = int32_t(std::stol(n->id));
        } catch (...) {
            language = 0;
        }
        // The language was read before this, as the id belongs to the deleted notification.
        center.Delete(n);
        if (language > 0 && DownloadDictionaryNow(language))
            RecheckOpenDocuments();
        return center.HasShown();
    }
    case nlSoundScheme:
        // The scheme file is replaced: another running copy of the program may hold it open.
        if (ProcessState().anotherInstanceRuns) {
            // Returns ahead of Delete, so the offer stays in the center and can be clicked again.
            ShowInfoBox("Please close other running instances of Velmoria.");
            return false;
        }
        center.Delete(n);
        // Sounds stop before the download replaces the scheme file.
        if (TSoundManager* sounds = SoundManager())
            sounds->StopAll();
        if (DownloadStandardScheme(true))
            RunCommand(cmSoundSettings);
        return false;
    default:
        return false;
    }
}

std::vector<std::string> MissingDocumentFonts()
{
    std::vector<std::string> names;
    TFontManager* fonts = FontManager();
    if (!fonts)
        return names;
    for (const auto& [handle, users] : fonts->MissingFontUsers()) {
        // A handle that no document uses any more does not count as missing.
        if (users.empty())
            continue;
        if (const TRegFont* entry = fonts->Font(handle); entry && !entry->Name.empty())
            names.push_back(Utf16ToUtf8(entry->Name));
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first; two handles
    // with the same name then give one entry.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TNotificationIdle NotificationIdleWork(
    TNotificationCenter& center, bool showQueued, IDesktopLauncher* launcher)
{
    TNotificationIdle result;
    StartupUpdateCheck().IdleStep(center);
    if (!CmdLine().Has(csDontLoadSettings)) {
        constexpr int kBackupsOffMessage = 8;
        constexpr int kSoundSchemeMessage = 46;
        center.SetCondition(
            nkBackupsOff, kBackupsOffMessage, (GetConfigMan().LoadSave().flags & kLsfMakeBackups) != 0);
        // The standard scheme is offered only where there is a server to fetch it from.
        if (TSoundManager* sounds = SoundManager(); sounds && !GetConfigMan().webServer.baseUrl.empty())
            center.SetCondition(nkSoundScheme, kSoundSchemeMessage,
                sounds->Settings().schemeFile.filename() == "Standard.vsn");
    }
    if (showQueued) {
        constexpr int kMissingFontsMessage = 48;
        // Asked first, so the font list is not gathered on passes that could not post the notice.
        if (center.CanPost(nkMissingFonts, kMissingFontsMessage)) {
            std::vector<std::string> missing = MissingDocumentFonts();
            if (!missing.empty()) {
                TNotification n;
                n.kind = nkMissingFonts;
                n.fonts = std::move(missing);
                center.Queue(std::move(n));
            }
        }
        // Runs after the posting above, so a missing-fonts notice queued in this pass is shown in
        // the same pass.
        if (center.QueuedCount() > 0) {
            center.ShowQueued();
            result.changed = true;
        }
    }
    // Taking the link removes it from the center, so a click runs once. The pass counts as changed
    // even when the link had nothing to do.
    if (const auto link = center.TakePendingLink()) {
        result.reopenWindow = RunNotificationLink(center, *link, launcher);
        result.changed = true;
    }
    return result;
}

} // namespace vel
