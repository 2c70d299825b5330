#include "ui/formats/filecommands/QtFileCommandUi.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/text/TextDecoding.h"
#include "services/EngineServices.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "services/settings/SettingsLocation.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/formats/filecommands/TextConvForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>

namespace vel {

namespace {

// The document formats in the order of the save dialog's file types.
constexpr int32_t kFormatsInDialog[] = { 0, 1, 2, 4, 6 };

QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The file type as the open dialog names it, so both dialogs speak of a format the same way.
QString FilterOf(int32_t format)
{
    const TDocFormatInfo& info = DocFormatInfo(format);
    return QString::fromStdString(FilterText(
        { std::string(info.filterName), { "*" + std::string(DefaultExtensionOfFormat(format)) } }));
}

} // namespace

TSaveDocDialog::TSaveDocDialog(const TSaveDialogRequest& request, QWidget* parent)
    : TExSaveDialog(parent, QString::fromStdString(request.Title), false)
{
    setObjectName(QStringLiteral("SaveDocumentDialog"));
    QStringList filters;
    if (request.Mode == sdmPdf) {
        // An export writes one kind of file; the document keeps its own format.
        formats_.push_back(request.Format);
        filters << QStringLiteral("PDF (*.pdf)");
        setNameFilters(filters);
        setDefaultSuffix(QStringLiteral("pdf"));
    } else {
        for (int32_t format : kFormatsInDialog) {
            if (!CanSaveFormat(format))
                continue;
            formats_.push_back(format);
            filters << FilterOf(format);
        }
        setNameFilters(filters);
        // A name typed without an extension gets the one of the file type it is saved as.
        connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
            setDefaultSuffix(QString::fromLatin1(DefaultExtensionOfFormat(ChosenFormat()) + 1));
        });
        for (size_t i = 0; i < formats_.size(); ++i) {
            if (formats_[i] == request.Format)
                selectNameFilter(filters[qsizetype(i)]);
        }
        setDefaultSuffix(QString::fromLatin1(DefaultExtensionOfFormat(ChosenFormat()) + 1));
    }
    if (request.FileName.has_parent_path())
        setDirectory(Q(request.FileName.parent_path()));
    selectFile(Q(request.FileName.filename()));
    showCheckBox = request.MoveOffered;
}

int32_t TSaveDocDialog::PreviewFormat() const
{
    // A PDF is not read back: its preview shows the document's own format.
    return formats_.size() > 1 ? ChosenFormat() : 7;
}

int32_t TSaveDocDialog::ChosenFormat() const
{
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    return index >= 0 && size_t(index) < formats_.size() ? formats_[size_t(index)] : formats_.front();
}

std::filesystem::path TSaveDocDialog::ChosenFile() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::filesystem::path() : std::filesystem::path(files.front().toStdString());
}

bool TQtFileCommandUi::RunSaveDialog(TSaveDialogRequest& request)
{
    TSaveDocDialog dialog(request, QApplication::activeWindow());
    if (!dialog.Execute() || dialog.ChosenFile().empty())
        return false;
    request.FileName = dialog.ChosenFile();
    request.Format = dialog.ChosenFormat();
    request.MoveTicked = request.MoveOffered && dialog.showCheckBox;
    return true;
}

bool TQtFileCommandUi::AskTextSaveEncoding(TTextSaveEncodingRequest& request)
{
    TTextConvParams params;
    params.direction = TTextConvParams::Saving;
    params.text = request.Sample;
    params.encoding = std::clamp(request.Encoding, 0, int32_t(teCp1257));
    params.lineEnding = uint8_t(std::clamp(request.LineBreakStyle, 0, int32_t(lbLfCr)));
    params.fontName = request.FontName;
    if (!RunTextConversion(params, QApplication::activeWindow()))
        return false;
    request.Encoding = params.encoding;
    request.LineBreakStyle = params.lineEnding;
    Trace("text save: encoding " + std::to_string(request.Encoding) + ", line ends "
        + std::to_string(request.LineBreakStyle));
    return true;
}

bool TQtFileCommandUi::EditDocProperties(TDocProperties& properties)
{
    TDocPropertiesForm form(properties, QApplication::activeWindow());
    Trace("save: document properties asked");
    if (form.exec() != 1)
        return false;
    properties = form.Props();
    return true;
}

void TQtFileCommandUi::AddRecentDocument(const std::filesystem::path& file)
{
    // The same lists the dispatcher feeds when it opens a file: a saved document is a recent one,
    // and its folder is where the next file dialog may start.
    if (GetConfigMan().General().histories <= 0 || file.empty())
        return;
    FileLists().recentDocs.AddRecent(file);
    FileLists().recentlyClosed.Remove(file);
    FileLists().docPaths.AddRecent(file.parent_path());
}

void TQtFileCommandUi::RenameRecentDocument(
    const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Saved under another name: the old name leaves the list only when its file is gone with it.
    std::error_code ec;
    if (from != to && !std::filesystem::exists(from, ec))
        FileLists().recentDocs.Remove(from);
    AddRecentDocument(to);
}

void TQtFileCommandUi::UpdateDocCaptions(TDoc& doc)
{
    // The window's caption follows the document's new name (and with it the main window's title).
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        dispatcher->UpdateDocCaptions(&doc);
    else if (IDocShell* shell = (&EngineService<IDocShell>()))
        shell->RequestUpdateBars();
    if (doc.Form)
        doc.Form->Invalidate();
}

std::filesystem::path TQtFileCommandUi::TemplatesFolder() const
{
    return UserDataFolder() / "Templates";
}

void TQtFileCommandUi::PlayEventSound(int eventId)
{
    vel::PlayEventSound(eventId);
}

void InstallFileCommandUi()
{
    static TQtFileCommandUi ui;
    UiPresenters().FileUi = &ui;
}

} // namespace vel
