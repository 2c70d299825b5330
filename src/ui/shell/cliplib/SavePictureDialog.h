// The "Save Picture As" dialog: one file type per picture form the program writes; choosing a type
// gives the proposed name that type's extension.
#pragma once

#include "shell/cliplib/SavePictures.h"
#include "ui/formats/filecommands/ExFileDialog.h"

namespace vel {

class TSavePictureDialog final : public TExSaveDialog {
    Q_OBJECT
public:
    TSavePictureDialog(const TSavePictureRequest& request, QWidget* parent = nullptr);
    // The type selected now (TSavedPictureType).
    int ChosenType() const;
};

// Runs the dialog on the request; false on Cancel.
bool ChooseSavedPicture(TSavePictureRequest& request, QWidget* parent);

} // namespace vel
