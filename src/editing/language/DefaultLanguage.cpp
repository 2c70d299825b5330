/*
 * Changes a document's default language as an undoable step and picks the language for inserted
 * text, with 0 meaning that no default is set.
 */
#include "editing/language/DefaultLanguage.h"

#include "document/doc/Doc.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <utility>

namespace vel {

void TChangeDefLangOperation::Undo()
{
    // The swap leaves the replaced value in the step, so a second call reverses the first.
    std::swap(Doc.DefaultLanguage, Language);
}

void ChangeDefaultLanguage(TDoc& doc, int32_t language)
{
    if (language == doc.DefaultLanguage || OpenOperationDepth(doc) == 0)
        return;
    ExecuteStep(std::make_unique<TChangeDefLangOperation>(doc, language));
    KeepSelectionAfterEdit(doc);
}

int32_t GetInsertLanguage(const TDoc& doc, int32_t fallback)
{
    return doc.DefaultLanguage != 0 ? doc.DefaultLanguage : fallback;
}

void RegisterLanguageCommands()
{
    RegisterCommandWorker<dcChangeDefaultLanguage>([](TDoc& doc, const TChangeDefaultLanguageArgs& args) {
        ChangeDefaultLanguage(doc, args.Language);
        return true;
    });
}

} // namespace vel
