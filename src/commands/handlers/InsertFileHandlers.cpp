#include "commands/handlers/InsertFileHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/insert/InsertCommands.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <system_error>

namespace vel {

void RegisterInsertFileHandlers(TCommandManager& commands, IInsertFileDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::InsertFile);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(
        cmInsertPicture, [manager](int) { manager->ExecuteWithArg<cmInsertPictureFiles>(u""); });
    // The Clipart Gallery is the "Images" folder of the clip library, made when it is missing.
    commands.RegisterHandler(cmInsertPictureClipartGallery, [manager](int) {
        const std::filesystem::path folder = GetConfigMan().clipLib.folder / "Images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        manager->ExecuteWithArg<cmInsertPictureFiles>(folder.u16string());
    });
    // Each chosen picture is pasted in the order chosen, each as its own step.
    commands.RegisterArgHandler<cmInsertPictureFiles>(
        [manager, &dialogs](int, const std::u16string& proposed) {
            TDoc* doc = manager->GetTargetDoc();
            if (!doc)
                return;
            const std::vector<std::filesystem::path> files = dialogs.ChoosePictures(proposed);
            for (const std::filesystem::path& file : files) {
                // The dialog ran its own event loop: the document may have gone meanwhile.
                if (manager->GetTargetDoc() != doc)
                    return;
                InsertFile(*doc, file);
            }
        });
    commands.RegisterHandler(cmInsertFile, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const std::filesystem::path file = dialogs.ChooseFile();
        if (file.empty() || manager->GetTargetDoc() != doc)
            return;
        InsertFile(*doc, file);
    });
}

} // namespace vel
