// Asking the user for the password of a password-protected document, with the choices to remember
// it for the rest of the run. The dialogs come through the window layer's IPasswordPrompts; without
// one (tools, quiet work) nothing can be asked and the answer is Cancel.
#pragma once

#include "formats/cod/Secret.h"

namespace vel {

// The password of an encrypted document being opened (UTF-8). Its check box starts with "ReuseEncPass"
// bit 0 and sets it on OK; when ticked, the password is remembered (scrambled) and tried on every
// encrypted document opened afterwards. False on Cancel.
bool AskOpenPassword(TSecret& password);

// The password a document is saved with (UTF-8). With "ReuseEncPass" bit 1 both edits start with the
// remembered saving password; OK sets the bit from the check box and, when ticked, remembers the
// password for the next saving dialog of this run. False on Cancel.
bool AskSavePassword(TSecret& password);

} // namespace vel
