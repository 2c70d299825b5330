#include "shell/mainwin/MainTimers.h"

#include "document/fonts/FontManager.h"
#include "document/paint/view/TypingAnimation.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <malloc.h>

namespace vel {

TMainTimers::TMainTimers(IMainTimerHost& host)
    : host_(host)
{
}

bool MainTimersMayRun()
{
    const TProcessState& state = ProcessState();
    return !state.startingUp && !state.terminate;
}

void TMainTimers::TrimMemory()
{
    const struct mallinfo2 info = ::mallinfo2();
    if (info.uordblks + info.hblkhd <= kHeapTrimBytes)
        return;
    // The engine keeps no pools of its own: what the allocator holds free goes back to the system.
    ::malloc_trim(0);
}

void TMainTimers::Frequent(TDocDispatcher& dispatcher, uint64_t now)
{
    if (!MainTimersMayRun() || dispatcher.InExceptionHandler())
        return;
    TrimMemory();
    if (host_.MainWindowEnabled()) {
        // Backup copies and Safe Copies, when the user pauses.
        dispatcher.SafeCopyTimer(now);
        if (dispatcher.TakeSettingsSaveRequest())
            settingsSavePending_ = true;
        if (settingsSavePending_) {
            settingsSavePending_ = false;
            host_.SaveSettings();
        }
    }
    if (TDoc* doc = dispatcher.GetActiveDoc()) {
        dispatcher.BackgroundLayoutStep(*doc);
        // Side by side, the other compared document follows.
        for (int i = 0; i < 2; ++i)
            if (TDoc* other = dispatcher.ComparedDoc(i); other && other != doc)
                dispatcher.BackgroundLayoutStep(*other);
    }
}

bool TMainTimers::TypingAnimation(TDocDispatcher& dispatcher)
{
    if (!MainTimersMayRun())
        return false;
    bool running = false;
    for (const std::unique_ptr<TDoc>& doc : dispatcher.OpenDocs())
        running = StepTypingAnimation(*doc) || running;
    return running;
}

void TMainTimers::Slow()
{
    if (!MainTimersMayRun())
        return;
    if (TFontManager* fonts = FontManager())
        fonts->TrimCache();
}

} // namespace vel
