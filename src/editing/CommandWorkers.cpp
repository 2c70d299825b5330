/*
 * Gathers the registration functions of the editing features into one set-up call. The features
 * are reached only through these functions, declared in the included headers, and no state is kept
 * here.
 */
#include "editing/CommandWorkers.h"

#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/envelopes/Envelope.h"

#include "editing/fields/FieldUpdate.h"
#include "editing/formatting/FormatBrush.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/FormatTabsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "editing/insert/InsertCommands.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/lists/ListSteps.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkSteps.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReducePictureColors.h"
#include "editing/paste/DropText.h"
#include "editing/paste/Paste.h"
#include "editing/properties/PropertySteps.h"
#include "editing/references/Index.h"
#include "editing/references/TableOfContents.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/sections/SectionSteps.h"
#include "editing/shapes/ShapeCommands.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/typing/TypingCommands.h"

namespace vel {

// A group of commands missing from this list does not get its workers registered from here, so a
// new group needs both its header above and its call below. Naming each function also makes the
// linker bring in the object file that defines it, even from a static library. The calls take no
// arguments and no result is checked. There is no guard against a second call, which would run all
// the registrations again. InstallExecutorSteps is not called from here, so set-up has to call it
// separately.
void InstallCommandWorkers()
{
    RegisterPageCommands();
    RegisterFormatParsCommands();
    RegisterFormatFontCommands();
    RegisterFormatCommands();
    RegisterFormatBrushCommands();
    RegisterTabCommands();
    RegisterStyleCommands();
    RegisterTypingCommands();
    RegisterParagraphCommands();
    RegisterPictureColorCommands();
    RegisterConvertCommands();
    RegisterLanguageCommands();
    RegisterMarkCommands();
    RegisterBookmarkCommands();
    RegisterHyperlinkCommands();
    RegisterPropertyCommands();
    RegisterHyphenationCommands();
    RegisterListCommands();
    RegisterNoteCommands();
    RegisterTableCommands();
    RegisterSectionCommands();
    RegisterHeaderFooterCommands();
    RegisterDropTextCommand();
    RegisterSectionFormatCommands();
    RegisterFieldUpdateCommands();
    RegisterShapeCommands();
    RegisterPasteCommands();
    RegisterInsertCommands();
    RegisterTocCommands();
    RegisterIndexCommands();
    RegisterAutocorrectCommands();
    RegisterEnvelopeCommands();
}

} // namespace vel
