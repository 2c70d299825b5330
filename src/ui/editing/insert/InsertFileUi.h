// The window side of Insert | File and Insert | Picture: the program's own file dialogs the commands
// ask for the files to insert.
#pragma once

#include "commands/handlers/InsertFileHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtInsertFileDialogs final : public IInsertFileDialogs {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::filesystem::path ChooseFile() override;
    std::vector<std::filesystem::path> ChoosePictures(const std::u16string& proposed) override;

private:
    QPointer<QWidget> parent_;
};

// Registers the commands with the command manager; `parent` owns the dialogs.
void InstallInsertFileCommands(QWidget& parent);

} // namespace vel
