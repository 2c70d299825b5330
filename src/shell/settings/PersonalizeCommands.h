// Quick Personalization's command. The wizard is asked through IPersonalizeDialog with what its pages
// start from (the typeface and size of new documents, the spelling languages) and shows each choice
// on the running program at once; it answers what the user finished with. Everything else is done
// here: on Finish the typeface and size go into the default template, the spellcheckers are fetched
// or removed and the settings are saved; on Cancel everything the wizard changed on the program is
// put back and nothing is written.
#pragma once

#include "commands/toolbars/ToolbarSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TSoundManager;

// One row of the wizard's list of spelling languages.
struct TSpellingLanguageOffer {
    int32_t language = 0;
    bool installed = false; // a spellchecker of the language is there
    bool operator==(const TSpellingLanguageOffer&) const = default;
};

struct TPersonalizeOpening {
    // Offered at the program's first start: the wizard's Cancel question says that the defaults are
    // used, and the first start's hints follow it.
    bool firstRun = false;
    // The typeface and size (half-points) of the default template's text; "" and 0 when there is
    // none.
    std::u16string fontName;
    int32_t fontSize = 0;
    // The languages spellcheckers can be had for and those installed, sorted by their names.
    std::vector<TSpellingLanguageOffer> languages;
    // The user's own language among them, checked and shown at first; 0 when it is not offered.
    int32_t ownLanguage = 0;
};

struct TPersonalizeAnswer {
    bool finished = false; // false: the user cancelled
    // The typeface and size (half-points) chosen for new documents; "" or 0: none chosen.
    std::u16string fontName;
    int32_t fontSize = 0;
    // The spelling languages left checked.
    std::vector<int32_t> checkedLanguages;
};

class IPersonalizeDialog {
public:
    virtual ~IPersonalizeDialog() = default;
    // Runs the wizard. Its choices act on the program while it is open (the bars, rulers, colours,
    // sounds and options); the documents it opens to show them are closed before it answers.
    virtual TPersonalizeAnswer Personalize(const TPersonalizeOpening& opening) = 0;
    // The records of both toolbar styles (button size and spacing among them) as the bars have them,
    // and the bars made again from records given back.
    virtual std::vector<TToolbarSettings> ToolbarLooks() = 0;
    virtual void SetToolbarLooks(const std::vector<TToolbarSettings>& looks) = 0;
};

// The typewriter sounds of the wizard's document text step, switched at once. Switched on without a
// sound scheme, the keys take the program's own one from the user data folder: "Standard.vsn", else
// "Basic.vsn".
void SetTypingSounds(TSoundManager& sounds, bool on);
// What the wizard's pages start from, read from the default template and the spellcheckers.
TPersonalizeOpening PersonalizeOpening(bool firstRun);
// Runs the wizard as the command does: keeps what the user finished with, puts back everything the
// wizard changed when the answer is Cancel; on the first run the hints follow. True on Finish.
bool RunQuickPersonalization(IPersonalizeDialog& dialog, bool firstRun);

// Registers Quick Personalization (the first start offers it once at most). The dialog must outlive
// the manager's handlers.
void RegisterPersonalizeHandler(TCommandManager& commands, IPersonalizeDialog& dialog);

} // namespace vel
