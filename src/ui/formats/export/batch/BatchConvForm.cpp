/*
 * Asks which documents to convert, to which format and between which folders, and hands the answer
 * back as a TBatchChoice without converting anything itself. The constructor builds the controls
 * from the tables of source types and targets, then sets the remembered subfolder and format
 * choices. A click on a dialog button goes through DlgButtonClick, which checks the input and
 * gathers the matching files into files_ before the dialog may end with result 1.
 * ShowBatchConversionDialog reads Choice() only after that result, when the file list is filled.
 */
#include "ui/formats/export/batch/BatchConvForm.h"

#include "ui/shell/mainwin/MainForm.h"

#include "commands/manager/CommandManager.h"
#include "formats/export/batch/BatchConvert.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "ui/formats/export/pdf/PdfForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vel {

TBatConvForm::TBatConvForm(const TBatchChoice& remembered, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(tr("Batch Conversion"));
    SetHelpTopic(kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Convert all documents of the following types:"), this));
    auto* types = new QHBoxLayout();
    // Box i stands for kBatchSourceTypes[i], and DlgButtonClick relies on that pairing to turn
    // ticks back into extensions. TypeChkBxs has 6 slots, so the table and the array must keep the
    // same length.
    for (size_t i = 0; i < kBatchSourceTypes.size(); ++i) {
        const std::string_view type = kBatchSourceTypes[i];
        TypeChkBxs[i] = new QCheckBox(QString::fromUtf8(type.data(), qsizetype(type.size())).toUpper(), this);
        types->addWidget(TypeChkBxs[i]);
    }
    layout->addLayout(types);
    auto* grid = new QGridLayout();
    SrcPathEdt = new QLineEdit(this);
    SrcBtn = new QPushButton(tr("Browse..."), this);
    grid->addWidget(new QLabel(tr("from folder:"), this), 0, 0);
    grid->addWidget(SrcPathEdt, 0, 1);
    grid->addWidget(SrcBtn, 0, 2);
    SubFoldChkBx = new QCheckBox(tr("include subfolders"), this);
    grid->addWidget(SubFoldChkBx, 1, 1);
    DestFmtCmbBx = new QComboBox(this);
    for (const TBatchTarget& target : kBatchTargets)
        DestFmtCmbBx->addItem(QString::fromUtf8(target.Name.data(), qsizetype(target.Name.size())));
    auto* format = new QHBoxLayout();
    format->addWidget(new QLabel(tr("to the"), this));
    format->addWidget(DestFmtCmbBx);
    format->addWidget(new QLabel(tr("format, and put converted files"), this));
    format->addStretch();
    grid->addLayout(format, 2, 0, 1, 3);
    DestPathEdt = new QLineEdit(this);
    DestBtn = new QPushButton(tr("Browse..."), this);
    grid->addWidget(new QLabel(tr("to folder:"), this), 3, 0);
    grid->addWidget(DestPathEdt, 3, 1);
    grid->addWidget(DestBtn, 3, 2);
    layout->addLayout(grid);
    // The dialog buttons are placed by PlaceButtons and not by this layout, so the bottom margin
    // keeps their height free.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);

    SubFoldChkBx->setChecked(remembered.Subfolders);
    // findText gives -1 for a format that is not in the list. The first target is chosen then,
    // because index -1 would leave the box blank and Choice() with an empty format.
    const int index = DestFmtCmbBx->findText(QString::fromStdString(remembered.Format));
    DestFmtCmbBx->setCurrentIndex(index >= 0 ? index : 0);
    connect(SrcBtn, &QPushButton::clicked, this,
        [this] { Browse(SrcPathEdt, tr("Choose a folder with documents to convert:")); });
    connect(DestBtn, &QPushButton::clicked, this,
        [this] { Browse(DestPathEdt, tr("Choose a folder to save converted documents to:")); });
    resize(420, 260);
    DlgButtons().PlaceButtons();
}

void TBatConvForm::Browse(QLineEdit* edit, const QString& title)
{
    // A cancelled folder dialog returns an empty string, and the path typed before stays.
    const QString folder = QFileDialog::getExistingDirectory(this, title, edit->text());
    if (!folder.isEmpty())
        edit->setText(folder);
}

// The base class handles the click first and sets the modal result, where 1 means OK. Each failed
// check puts it back to 0, which keeps the dialog open. The folder scan comes last, since it needs
// a type and usable folders.
void TBatConvForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    std::vector<std::string> extensions;
    for (size_t i = 0; i < TypeChkBxs.size(); ++i)
        if (TypeChkBxs[i]->isChecked())
            extensions.emplace_back(kBatchSourceTypes[i]);
    if (extensions.empty()) {
        ShowMessageBox(
            "Please choose at least one document type to convert.", TMessageKind::Information, mbOK);
        SetModalResult(0);
        return;
    }
    // Trimmed exactly as in Choice(), so the folders checked here are the ones the caller
    // receives.
    const std::filesystem::path source = SrcPathEdt->text().trimmed().toStdString();
    const std::filesystem::path target = DestPathEdt->text().trimmed().toStdString();
    if (const auto refusal = CheckBatchFolders(source, target)) {
        ShowMessageBox(*refusal, TMessageKind::Information, mbOK);
        SetModalResult(0);
        return;
    }
    // Choice() returns this list as it was found on OK; the folder is not searched again.
    files_ = CollectBatchFiles(source, extensions, SubFoldChkBx->isChecked());
    if (files_.empty()) {
        ShowMessageBox("The specified source folder doesn't contain document files of the requested type.",
            TMessageKind::Information, mbOK);
        SetModalResult(0);
    }
}

TBatchChoice TBatConvForm::Choice() const
{
    TBatchChoice choice;
    choice.Source = SrcPathEdt->text().trimmed().toStdString();
    choice.Target = DestPathEdt->text().trimmed().toStdString();
    choice.Format = DestFmtCmbBx->currentText().toStdString();
    choice.Subfolders = SubFoldChkBx->isChecked();
    choice.Files = files_;
    return choice;
}

std::optional<TBatchChoice> ShowBatchConversionDialog(const TBatchChoice& remembered, QWidget* parent)
{
    TBatConvForm form(remembered, parent);
    if (form.exec() != 1)
        return std::nullopt;
    return form.Choice();
}

} // namespace vel
