/*
 * Carries out document and window commands on the main form with Qt dialogs, the MDI area and
 * desktop services. The file choosers return an empty path or list when cancelled, and the
 * document chooser returns null, so callers can treat "nothing chosen" as one case. Showing a file
 * in its folder first asks the desktop's file manager over D-Bus and falls back to opening the
 * folder. Full Screen is the one command that keeps state between calls: whether the window was
 * maximised before.
 */
#include "ui/shell/dispatcher/DocCommandWindow.h"

#include "ui/formats/filecommands/ExFileDialog.h"

#include "document/doc/Doc.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/FormEx.h"
#include "ui/widgets/StdDlgForm.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace vel {

namespace {

// How long the file manager may take to answer the request to show a file.
constexpr int kFileManagerReplyMs = 3000;

QString ToQString(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// The list of open documents to choose one from: as wide as its longest entry, at most four fifths
// of the screen; a double click or Enter chooses.
class TChooseDocumentForm final : public TStdDlgForm {
public:
    // Copies the list of pointers, not the documents, so these must outlive the dialog. Rows are
    // added in the order of docs_, which lets Chosen use the row number as an index.
    TChooseDocumentForm(QWidget* parent, const QString& caption, const std::vector<TDoc*>& docs, TDoc* active)
        : TStdDlgForm(parent)
        , docs_(docs)
    {
        setObjectName(QStringLiteral("ChooseDocumentForm"));
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        // The bottom margin adds the height reserved for the standard buttons, so the list does
        // not run beneath them.
        layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
        auto* label = new QLabel(QStringLiteral("&Documents:"), this);
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("Documents"));
        label->setBuddy(list_);
        layout->addWidget(label);
        layout->addWidget(list_);
        int widest = 0;
        for (TDoc* doc : docs_) {
            const QString text = QString::fromStdU16String(doc->FileName.u16string());
            list_->addItem(text);
            widest = std::max(widest, list_->fontMetrics().horizontalAdvance(text));
            if (doc == active)
                list_->setCurrentRow(list_->count() - 1);
        }
        // No row is current yet when the active document is null or not in the list; the first row
        // then gives Enter something to choose.
        if (list_->currentRow() < 0 && list_->count() > 0)
            list_->setCurrentRow(0);
        // The result must be set before CloseIfResultSet; 1 is the value ChooseDocument takes as a
        // choice.
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
            SetModalResult(1);
            CloseIfResultSet();
        });
        // These limits hold only when no screen is found. A screen of 1920 by 1080 available
        // pixels gives 1536 and 720 instead.
        int limit = 800;
        int tallest = 600;
        if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
            limit = screen->availableGeometry().width() * 4 / 5;
            tallest = screen->availableGeometry().height() * 2 / 3;
        }
        // Names wider than the dialog can grow lose their middle, where long paths differ least.
        list_->setTextElideMode(Qt::ElideMiddle);
        // 300 pixels at 96 dpi, scaled with the display: 450 at 144 dpi.
        const int minimum = 300 * logicalDpiX() / 96;
        const int rows = std::max(15, list_->count());
        // An empty list has a row hint of -1, so the font height takes over.
        const int rowHeight = std::max(list_->sizeHintForRow(0), list_->fontMetrics().height());
        const int height = rows * rowHeight + label->sizeHint().height() + DlgButtons().ReservedHeight() + 40;
        // std::clamp needs its lower bound no greater than its upper one, hence the inner max for
        // a screen narrower than the minimum. With a minimum of 300 and a limit of 1536, a widest
        // name of 500 gives a width of 560.
        resize(std::clamp(widest + 60, minimum, std::max(minimum, limit)), std::min(height, tallest));
        list_->setFocus();
    }
    TDoc* Chosen() const
    {
        // With no current row the index is -1 and the result is null.
        const int row = list_->currentRow();
        return row >= 0 && size_t(row) < docs_.size() ? docs_[size_t(row)] : nullptr;
    }

private:
    std::vector<TDoc*> docs_;
    QListWidget* list_ = nullptr;
};

} // namespace

void TQtDocCommandWindow::SetFullScreen(bool on)
{
    if (on) {
        // Must be read before showFullScreen changes the window state; leaving full screen depends
        // on it.
        wasMaximized_ = form_.isMaximized();
        form_.showFullScreen();
    } else if (wasMaximized_) {
        form_.showMaximized();
    } else {
        // showNormal gives back the geometry the window had before it covered the screen.
        form_.showNormal();
    }
}

void TQtDocCommandWindow::OpenLocalPage(const fs::path& page)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(page)));
}

void TQtDocCommandWindow::ShowAbout(const std::string& text)
{
    TFormEx about(&form_);
    about.setObjectName(QStringLiteral("AboutForm"));
    about.setWindowTitle(QStringLiteral("About Velmoria"));
    about.setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(&about);
    auto* label = new QLabel(QString::fromStdString(text), &about);
    label->setObjectName(QStringLiteral("AboutText"));
    label->setWordWrap(true);
    // Lets the user select and copy the text with mouse or keyboard.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(label);
    auto* ok = new QPushButton(QStringLiteral("OK"), &about);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &about, [&about] {
        about.SetModalResult(1);
        about.accept();
    });
    layout->addWidget(ok, 0, Qt::AlignRight);
    about.resize(424, 319);
    // The selectable label can take the focus too, so it is given to the button explicitly.
    ok->setFocus();
    about.exec();
}

void TQtDocCommandWindow::ArrangeWindows(TArrangement arrangement)
{
    QMdiArea& area = form_.MdiArea();
    if (arrangement == waCascade) {
        area.cascadeSubWindows();
        return;
    }
    // Tiled one above the other (horizontal) or side by side (vertical); minimised windows stay.
    std::vector<QMdiSubWindow*> windows;
    // Creation order keeps each window's tile independent of which window is active or on top.
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window->isVisible())
            windows.push_back(window);
    if (windows.empty())
        return;
    const QRect client = area.viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[size_t(i)];
        // Takes a maximised window out of that state before it gets its tile's geometry.
        window->showNormal();
        if (arrangement == waTileHorizontal) {
            // Each size is the difference of two computed edges, so rounding leaves no gap: a
            // height of 100 for three windows gives tops 0, 33, 66 and heights 33, 33, 34.
            const int top = client.height() * i / count;
            window->setGeometry(0, top, client.width(), client.height() * (i + 1) / count - top);
        } else {
            // The same edge arithmetic across the width, so the last window ends exactly at the
            // right border.
            const int left = client.width() * i / count;
            window->setGeometry(left, 0, client.width() * (i + 1) / count - left, client.height());
        }
    }
}

TDoc* TQtDocCommandWindow::ChooseDocument(const std::string& caption, const TDoc* excluded)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return nullptr;
    std::vector<TDoc*> docs;
    for (const auto& doc : dispatcher->OpenDocs())
        if (doc.get() != excluded)
            docs.push_back(doc.get());
    if (docs.empty())
        return nullptr;
    // The active document may be the excluded one; the dialog then starts on its first row.
    TChooseDocumentForm dialog(&form_, QString::fromStdString(caption), docs, dispatcher->GetActiveDoc());
    // Activate Window has a help page of its own.
    constexpr uint32_t kActivateWindowHelp = 35000;
    // The help page hangs on the exact caption text, so a reworded caption at the caller loses it.
    if (caption == "Activate Window")
        dialog.SetHelpTopic(kActivateWindowHelp);
    if (dialog.exec() != 1)
        return nullptr;
    return dialog.Chosen();
}

std::vector<fs::path> TQtDocCommandWindow::ChooseDocumentsToOpen(bool& readOnly)
{
    // Cleared first, so a cancelled dialog also leaves a definite answer.
    readOnly = false;
    TExOpenDialog dialog(&form_, TMainForm2::DialogTitle(TFileDialogKind::OpenDoc), false);
    dialog.setObjectName(QStringLiteral("OpenDocumentDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = TMainForm2::DialogFilters(TFileDialogKind::OpenDoc);
    dialog.setNameFilters(filters);
    // The filter at this index, just after the first kDocFormatCount entries, is selected at the
    // start; a shorter list would give an empty string.
    dialog.selectNameFilter(filters.value(kDocFormatCount));
    // The field works both ways: set to true before Execute, it is read back afterwards as the
    // read-only answer.
    dialog.showCheckBox = true;
    if (!dialog.Execute())
        return {};
    readOnly = dialog.showCheckBox;
    return dialog.ChosenFiles();
}

fs::path TQtDocCommandWindow::ChooseTemplate(const fs::path& folder)
{
    QFileDialog dialog(&form_, QStringLiteral("Choose Template"));
    dialog.setObjectName(QStringLiteral("ChooseTemplateDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(TMainForm2::DialogFilters(TFileDialogKind::OpenDoc));
    dialog.setDirectory(ToQString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return fs::path(dialog.selectedFiles().front().toStdString());
}

fs::path TQtDocCommandWindow::ChooseZipFile(const fs::path& proposed)
{
    return form_.ChooseFile(TFileDialogKind::SaveAsZip, proposed);
}

fs::path TQtDocCommandWindow::ChooseProjectFile(bool save, const fs::path& proposed)
{
    // When saving, "plan" comes back as "plan.vdpr", while "plan.v2" stays as it is because it
    // already has an extension. A name chosen for opening is never changed, and a cancelled choice
    // stays empty.
    fs::path chosen = form_.ChooseFile(
        save ? TFileDialogKind::SaveDocProject : TFileDialogKind::OpenDocProject, proposed);
    // A name typed without its extension gets it, so the file is known as a project when opened.
    if (save && !chosen.empty() && chosen.extension().empty())
        chosen += ".vdpr";
    return chosen;
}

bool TQtDocCommandWindow::MoveToTrash(const fs::path& file)
{
    return QFile::moveToTrash(ToQString(file));
}

void TQtDocCommandWindow::ShowInFolder(const fs::path& file)
{
    // With the error code exists() does not throw; a path that cannot be examined counts as
    // missing and goes straight to the folder.
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // The desktop's file manager interface selects the file in its folder. The address goes as
        // one argument; a comma would split dbus-send's array, so it is escaped as in any URI.
        QString uri = QUrl::fromLocalFile(ToQString(file)).toString(QUrl::FullyEncoded);
        uri.replace(QLatin1Char(','), QStringLiteral("%2C"));
        QProcess process;
        process.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                QStringLiteral("array:string:") + uri, QStringLiteral("string:") });
        // Waiting fails both on a timeout and when dbus-send could not be started. Because of
        // --print-reply the tool waits for the answer, so exit code 0 means that the file manager
        // accepted the call. This wait blocks the calling thread.
        if (process.waitForFinished(kFileManagerReplyMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return;
        // Ends a dbus-send that is still waiting after the timeout; one that has already finished
        // is not affected.
        process.kill();
        Trace("no file manager selected the file; its folder opens instead");
    }
    OpenFolder(file.parent_path());
}

void TQtDocCommandWindow::OpenFolder(const fs::path& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(folder)));
}

void TQtDocCommandWindow::CloseProgram()
{
    // Goes through the form's normal close handling, which can still refuse.
    form_.close();
}

// Asks the window system for the keys held at this moment, not those of the last event handled.
bool TQtDocCommandWindow::ControlHeld()
{
    // Close All has no Ctrl key of its own; a user's hot key with Ctrl reads as "all but this one".
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

} // namespace vel
