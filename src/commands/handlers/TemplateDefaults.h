// "&Default..." of the Font, Paragraph and Page Settings dialogs: what the user confirmed there
// becomes the format of the user's default document template, so every new document starts with it.
// The dialog only asks and answers the confirmed format; the command that opened it writes the
// template, through the writer the document dispatcher installs.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/pages/PageParams.h"

#include <functional>

namespace vel {

class TDoc;

// Loads the default template, gives it to `apply` and writes it back; true when the change was made.
using TDefaultTemplateWriter = std::function<bool(const std::function<void(TDoc&)>& apply)>;
void SetDefaultTemplateWriter(TDefaultTemplateWriter writer);

// The whole template's text takes the font (its language stays as the template has it), the
// paragraph format (without a paragraph's place: style, table, collapsed state) or the page setup.
// False when no writer is installed or the template could not be written.
bool WriteDefaultFont(TCharFormat format);
bool WriteDefaultParagraph(TParFormat format);
bool WriteDefaultPageSetup(const TPageParams& setup);

} // namespace vel
