// "&Default..." of the format dialogs: the dialog's values become those of the user's default
// document template, so every new document starts with them.
#pragma once

#include <functional>
#include <string_view>

namespace vel {

class TDoc;

// Asks the question (with a note that new documents follow the template) and, on Yes, loads the
// default template, gives it to `apply` and saves it. The template is written to a temporary file
// that replaces the old one only once complete, so a failed save leaves it as it was. An open
// document of the template takes the change as an edit instead. True when the change was made.
bool ApplyToDefaultTemplate(std::string_view question, const std::function<void(TDoc&)>& apply);

} // namespace vel
