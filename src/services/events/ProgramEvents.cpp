/*
 * Looks up event numbers and names in a fixed table and hands each fired event to the registered
 * listeners, synchronously and in the order they were added. The free functions all act on one
 * shared dispatcher, so a suspension, a held-key count or a protected sound set in one place
 * affects events fired from anywhere else. An event passes the suspension test first, then is
 * judged as repeated or not, then reaches the listeners. The table is separate from this: an event
 * without a name is dispatched just the same.
 */
#include "services/events/ProgramEvents.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// Sorted by name in byte order: the lookup is a binary search.
constexpr TEventName kEvents[] = {
    { "ABOUT", 9000 },
    { "ACTIVATEDOC", 4400 },
    { "AUTOCORRECT", 2200 },
    { "AUTOSAVE", 2065 },
    { "AUTOSAVEDDOCSFOUND", 2070 },
    { "AUTOSAVEDDOCSRESTORED", 2075 },
    { "BOLD", 4200 },
    { "BULLET", 4100 },
    { "CALCULATE", 2660 },
    { "CENTER", 4001 },
    { "CLICK_URL", 10140 },
    { "CLIPBANK_APPEND", 2380 },
    { "CLIPBANK_CLEAR", 2400 },
    { "CLIPBANK_CUT", 2385 },
    { "CLIPBANK_PASTE", 2420 },
    { "CLOSEDOC", 2040 },
    { "CONFIRMATIONMSG", 1003 },
    { "COPY", 2320 },
    { "CUT", 2360 },
    { "DATETIME", 2460 },
    { "DELETE", 2300 },
    { "DRAGDROP", 10020 },
    { "EMAILDOC", 2120 },
    { "ERRORMSG", 1001 },
    { "EXIT", 220 },
    { "FORMATBYTEMPLATE", 10080 },
    { "HANDCAPTURE", 10040 },
    { "HANDRELEASE", 10060 },
    { "HELP", 8300 },
    { "HIDEALL", 3020 },
    { "INFORMATIONMSG", 1002 },
    { "INS", 2520 },
    { "ITALIC", 4220 },
    { "JUSTIFY", 4003 },
    { "LEFT", 4000 },
    { "MAGNGLASS_ENLARGE", 10120 },
    { "MAGNGLASS_SHRINK", 10100 },
    { "MISSPELLEDWORD", 2180 },
    { "MOUSE_CLICK", 13000 },
    { "MOUSE_DOUBLECLICK", 13100 },
    { "NEWDOC", 2000 },
    { "NOTIF", 900 },
    { "OPENDOC", 2020 },
    { "PASTE", 2340 },
    { "PRINTDOC", 2080 },
    { "PRINTPREVIEW", 2100 },
    { "RAZEDARID", 2190 },
    { "REDO", 2560 },
    { "RIGHT", 4002 },
    { "RULER_CHANGEMARGIN", 11020 },
    { "RULER_DRAGBOX", 11040 },
    { "RULER_DRAGTABSTOP", 11080 },
    { "RULER_PLACETABSTOP", 11060 },
    { "SAVEDOC", 2060 },
    { "START", 200 },
    { "STARTDRAG", 10000 },
    { "STATISTICS", 2160 },
    { "TAB_SWITCH", 11000 },
    { "TEXTFOUND", 2500 },
    { "TOOLBAR_COMBOBOX_LISTDROP", 410 },
    { "TOOLBAR_DROPDOWNMENU_DROP", 400 },
    { "TYPE_BREAK", 12400 },
    { "TYPE_CAPSLOCK", 12420 },
    { "TYPE_CAPS_NUM_LOCK_WARNING", 12470 },
    { "TYPE_DEFAULTKEY", 12000 },
    { "TYPE_ENDOFLINE_WARNING", 12500 },
    { "TYPE_KEY_0", 12200 },
    { "TYPE_KEY_1", 12201 },
    { "TYPE_KEY_2", 12202 },
    { "TYPE_KEY_3", 12203 },
    { "TYPE_KEY_4", 12204 },
    { "TYPE_KEY_5", 12205 },
    { "TYPE_KEY_6", 12206 },
    { "TYPE_KEY_7", 12207 },
    { "TYPE_KEY_8", 12208 },
    { "TYPE_KEY_9", 12209 },
    { "TYPE_KEY_A", 12100 },
    { "TYPE_KEY_B", 12101 },
    { "TYPE_KEY_C", 12102 },
    { "TYPE_KEY_D", 12103 },
    { "TYPE_KEY_E", 12104 },
    { "TYPE_KEY_F", 12105 },
    { "TYPE_KEY_G", 12106 },
    { "TYPE_KEY_H", 12107 },
    { "TYPE_KEY_I", 12108 },
    { "TYPE_KEY_J", 12109 },
    { "TYPE_KEY_K", 12110 },
    { "TYPE_KEY_L", 12111 },
    { "TYPE_KEY_M", 12112 },
    { "TYPE_KEY_N", 12113 },
    { "TYPE_KEY_O", 12114 },
    { "TYPE_KEY_P", 12115 },
    { "TYPE_KEY_Q", 12116 },
    { "TYPE_KEY_R", 12117 },
    { "TYPE_KEY_S", 12118 },
    { "TYPE_KEY_T", 12119 },
    { "TYPE_KEY_U", 12120 },
    { "TYPE_KEY_V", 12121 },
    { "TYPE_KEY_W", 12122 },
    { "TYPE_KEY_X", 12123 },
    { "TYPE_KEY_Y", 12124 },
    { "TYPE_KEY_Z", 12125 },
    { "TYPE_NUMLOCK", 12430 },
    { "TYPE_SPACE", 12300 },
    { "UNDERLINE", 4240 },
    { "UNDO", 2540 },
    { "WARNINGMSG", 1000 },
    { "WRITINGTARGET", 15000 },
};
// Guards only the number of entries. The order is not checked here, and an entry put in the wrong
// place can make the binary search miss names that are in the table.
static_assert(std::size(kEvents) == 108);

// The events whose sound is held back while a held key repeats them.
constexpr std::array<int, 4> kKeyRepeatedEvents = { peDelete, peCopy, pePaste, peTypeBreak };

} // namespace

std::span<const TEventName> EventNameTable()
{
    return kEvents;
}

// The search stops at the first entry not less than the name, which may be a different one: "COPX"
// stops at "COPY", fails the comparison and gives -1. A name past the last entry stops at the end,
// which must be tested before the entry is read.
int FindEventIdByName(std::string_view name)
{
    const auto it = std::lower_bound(std::begin(kEvents), std::end(kEvents), name,
        [](const TEventName& entry, std::string_view key) { return entry.name < key; });
    return it != std::end(kEvents) && it->name == name ? it->id : -1;
}

// Goes through the whole table because it is ordered by name, not by number. The returned view
// points into constant data and stays valid for the whole run.
std::string_view EventInternalName(int eventId)
{
    for (const TEventName& entry : kEvents) {
        if (entry.id == eventId)
            return entry.name;
    }
    return {};
}

void TProgramEvents::AddListener(IProgramEventListener* listener)
{
    // A second registration is ignored, so a listener hears each event once and a single removal
    // is enough. Only the pointer is kept; the listener still belongs to its caller.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TProgramEvents::RemoveListener(IProgramEventListener* listener)
{
    std::erase(listeners_, listener);
}

bool TProgramEvents::IsRepeated(int eventId) const
{
    // Safeguard copies count as repeated whatever the keyboard is doing.
    if (eventId == peSafeCopy)
        return true;
    // The first key-down of a press gives a count of 1 and sounds normally. From 2 on the listed
    // events are marked: with a count of 3, peDelete (2300) is repeated, while 2360 (CUT) is not.
    return keyDownCount_ > 1
        && std::find(kKeyRepeatedEvents.begin(), kKeyRepeatedEvents.end(), eventId)
        != kKeyRepeatedEvents.end();
}

void TProgramEvents::Fire(int eventId)
{
    // Events fired during a suspension are dropped, not kept for later.
    if (suspended_ > 0 || listeners_.empty())
        return;
    // Worked out once before the loop, so every listener gets the same answer even if one of them
    // changes the key count.
    const bool repeated = IsRepeated(eventId);
    // A listener may remove itself while it hears the event.
    const std::vector<IProgramEventListener*> listeners = listeners_;
    for (IProgramEventListener* listener : listeners)
        listener->OnProgramEvent(eventId, repeated);
}

void TProgramEvents::Reset()
{
    listeners_.clear();
    // A ResumeSounds still due from before the reset finds zero and leaves it there, so the count
    // cannot go negative.
    suspended_ = 0;
    keyDownCount_ = 0;
    protectCurrent_ = false;
}

TProgramEvents& ProgramEvents()
{
    // Built on the first call, so it is ready whenever other code first asks for it.
    static TProgramEvents events;
    return events;
}

void PlayEventSound(int eventId)
{
    ProgramEvents().Fire(eventId);
}

void PlayEventSoundUncut(int eventId)
{
    TProgramEvents& events = ProgramEvents();
    // The warning itself may take the place of a sound that plays; the next one may not take its.
    events.SetProtectCurrentSound(false);
    events.Fire(eventId);
    // Fire returns only after the listeners have run, so the mark is set after this sound's own
    // start and is left for the next sound to meet.
    events.SetProtectCurrentSound(true);
}

void SuspendSounds()
{
    ProgramEvents().SuspendSounds();
}

void ResumeSounds()
{
    ProgramEvents().ResumeSounds();
}

} // namespace vel
