// Insert | File and Insert | Picture: the file chosen in a file dialog is pasted at the caret of the
// command's target document (a picture file as a picture). The dialogs are asked through
// IInsertFileDialogs, which the program's windows install.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;

class IInsertFileDialogs {
public:
    virtual ~IInsertFileDialogs() = default;
    // The document file to insert; empty on Cancel.
    virtual std::filesystem::path ChooseFile() = 0;
    // The picture files to insert, in the order chosen, starting at `proposed` (a folder or a file;
    // empty: where the dialog was last); none on Cancel.
    virtual std::vector<std::filesystem::path> ChoosePictures(const std::u16string& proposed) = 0;
};

// Insert picture (15020), Insert picture files (204500, with a proposed file or folder), the Clipart
// Gallery (the "Images" folder of the clip library) and Insert file. The dialogs must outlive the
// manager's handlers.
void RegisterInsertFileHandlers(TCommandManager& commands, IInsertFileDialogs& dialogs);

} // namespace vel
