/*
 * Maps command ids to the routines that save the document or toggle its read-only state, with
 * RunFileCommand as the common entry for direct calls and registered handlers.
 */
#include "formats/filecommands/FileCommandHandlers.h"
#include "document/doc/ModeFlags.h"

#include "document/doc/Doc.h"
#include "formats/filecommands/FileCommands.h"

#include <array>

namespace vel {

namespace {

// An id added here needs a case in RunFileCommand as well, or the command reports true without
// doing anything.
constexpr std::array<int, 5> kFileCommands { fcReadOnly, fcSave, fcSaveAs, fcSaveCopyAs, fcSaveAsTemplate };

} // namespace

bool IsFileCommand(int id)
{
    for (int command : kFileCommands) {
        if (command == id)
            return true;
    }
    return false;
}

bool RunFileCommand(int id, TDoc* doc)
{
    if (!doc || !IsFileCommand(id))
        return false;
    switch (id) {
    case fcReadOnly:
        doc->SetFlag(TModeFlag::ReadOnly, !doc->Flag(TModeFlag::ReadOnly));
        ApplyReadOnlyChange(*doc);
        break;
    case fcSave:
        FileSave(*doc);
        break;
    case fcSaveAs:
        FileSaveAs(*doc, doc->FileName, true);
        break;
    case fcSaveCopyAs:
        SaveCopyAs(*doc);
        break;
    case fcSaveAsTemplate:
        SaveAsTemplate(*doc);
        break;
    }
    return true;
}

void RegisterFileCommands(const TFileCommandRegistrar& registerHandler, std::function<TDoc*()> targetDoc)
{
    // Each handler keeps its own copy of targetDoc and asks it at run time; a null answer makes
    // the command do nothing.
    for (int id : kFileCommands)
        registerHandler(id, [targetDoc](int command) { RunFileCommand(command, targetDoc()); });
}

} // namespace vel
