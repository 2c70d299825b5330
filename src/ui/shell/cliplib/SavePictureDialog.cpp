/*
 * Builds a save dialog whose name filters stand in the order of the picture types, so a filter's
 * index is also its type. ChooseSavedPicture fills the dialog from the request, runs it, and
 * writes the name and type back only after a file was accepted. In between, a change of filter
 * rewrites the extension of the selected name.
 */
#include "ui/shell/cliplib/SavePictureDialog.h"

namespace vel {

namespace {

constexpr const char* kTypeNames[sptCount] = { "Bitmaps", "Enhanced Metafiles", "Metafiles", "JPEG Images",
    "PNG Images", "GIF Images", "SVG Images" };

QString Filter(int type)
{
    QString patterns = QStringLiteral("*") + QString::fromLatin1(SavedPictureExtension(type).data());
    if (type == sptJpeg)
        patterns += QStringLiteral(" *.jpeg");
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kTypeNames[type]), patterns);
}

} // namespace

TSavePictureDialog::TSavePictureDialog(const TSavePictureRequest& request, QWidget* parent)
    : TExSaveDialog(parent, QStringLiteral("Save Picture As"), true)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    // SVG is the last type, so the filters' indexes stay the types' when it is left out.
    for (int type = 0; type < sptCount; ++type)
        if (type != sptSvg || request.AllowSvg)
            filters << Filter(type);
    setNameFilters(filters);
    // value() gives an empty string instead of failing when the type has no filter, as for SVG
    // when it was left out.
    selectNameFilter(filters.value(request.Type));
    selectFile(QString::fromStdString(request.FileName.string()));
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return;
        fs::path name = fs::path(chosen.front().toStdString()).filename();
        if (name.empty())
            return;
        // Only the last extension is swapped: "photo.v2.png" keeps "photo.v2" and takes the new
        // type's ending.
        name.replace_extension(std::string(SavedPictureExtension(ChosenType())));
        selectFile(QString::fromStdString(name.string()));
    });
}

int TSavePictureDialog::ChosenType() const
{
    // A filter text that is not in the list gives -1, which falls back to PNG.
    const int index = int(nameFilters().indexOf(selectedNameFilter()));
    return index >= 0 && index < sptCount ? index : int(sptPng);
}

bool ChooseSavedPicture(TSavePictureRequest& request, QWidget* parent)
{
    TSavePictureDialog dialog(request, parent);
    if (!dialog.Execute() || dialog.selectedFiles().isEmpty())
        return false;
    request.FileName = dialog.selectedFiles().front().toStdString();
    request.Type = dialog.ChosenType();
    return true;
}

} // namespace vel
