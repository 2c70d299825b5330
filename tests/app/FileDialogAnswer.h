// Answers a file dialog the program shows, as a user choosing a file does.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <filesystem>

namespace vel::test {

// QFileDialog::selectFile leaves the file-name box alone while that box has the keyboard focus, which
// it has whenever an earlier test left a window of the program active: the box is then filled in as a
// user types the name, so accepting the dialog opens or saves the file meant.
inline void ChooseFileInDialog(QFileDialog& dialog, const QString& file)
{
    dialog.selectFile(file);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && name->hasFocus())
        name->setText(file);
}

inline void ChooseFileInDialog(QFileDialog& dialog, const std::filesystem::path& file)
{
    ChooseFileInDialog(dialog, QString::fromStdString(file.string()));
}

} // namespace vel::test
