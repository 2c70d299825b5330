/*
 * Shows the clip library in a side panel: a folder tree picks the folder, the folder fills the
 * list, and the chosen row becomes the recent clip, which the preview, drags and commands work
 * from. The tree's nodes carry indexes into a table of folder pointers, and the list's rows follow
 * the order of the folder's files, so tree, table and list must be refilled in step. Refresh
 * brings the panel in line with the library on disk, and UpdateSelection then passes the choice
 * on. While code fills the widgets it holds ready_ false, so that their signals are not taken for
 * the user's choices. The dialogs of the clip commands and the adapter through which those
 * commands reach the panel are here too.
 */
#include "ui/shell/cliplib/ClipLibPanel.h"

#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/TrimBitmap.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ImportServices.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"
#include "shell/cliplib/ClipLibHandlers.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/shell/cliplib/SavePictureDialog.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/TreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include <unistd.h>

namespace vel {

namespace {

// Bits of the flags word that ClipFlags() gives. Bit 0x4 of the same word belongs to the options
// dialog below, so a new flag must not reuse it.
constexpr uint8_t kClipThumbnails = 0x1;
constexpr uint8_t kClipPreview = 0x2;
constexpr int kPreviewHeight = 117;
constexpr const char* kNone = "(None)";
constexpr int kPreviewZoomPercent = 100;
constexpr uint32_t kClipLibraryOptionsHelp = 37200;

// Gives a reference into the settings: an assignment to the result changes the setting itself, and
// there is no copy to write back.
int32_t& ClipFlags()
{
    return GetConfigMan().clipLib.flags;
}

// The QImage made from a pointer only borrows the bitmap's rows. The copy() gives the result
// pixels of its own, so it stays valid when the bitmap is freed or painted over.
QImage ImageOf(const TBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32)
        .copy();
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), qsizetype(text.size()));
}

// The first page of a document clip painted as printed, narrowed to its ink (with a small margin),
// with the margins the ink leaves on the page's left and right. A table clip is painted with its gridlines,
// so that its ink is the whole table.
struct TDocPreview {
    QImage content;
    int left = 0;
    int right = 0;
};

// Shows table gridlines in a page painted for the preview, for the time of the painting.
class TPreviewGridlines {
public:
    // Remembers the option as it was and puts it back when the scope ends, also on an early
    // return. The option is shared by other painting, so a changed value left behind would show
    // there.
    explicit TPreviewGridlines(bool on)
        : saved_(PaintOptions().PreviewGridlines)
    {
        PaintOptions().PreviewGridlines = on;
    }
    ~TPreviewGridlines() { PaintOptions().PreviewGridlines = saved_; }
    TPreviewGridlines(const TPreviewGridlines&) = delete;
    TPreviewGridlines& operator=(const TPreviewGridlines&) = delete;

private:
    bool saved_;
};

// Gives an empty result when the clip cannot be loaded or its page cannot be painted; callers test
// content.isNull() to tell. The work is a full load, layout and painting of a document, which is
// why the panel avoids repeating it for an unchanged clip.
TDocPreview DocumentPreview(const std::filesystem::path& clip, bool table)
{
    const std::unique_ptr<TDoc> doc = LoadClipDocument(clip);
    if (!doc)
        return {};
    // Pages get their place in a view only in a document with a window: without one the first
    // page's rectangle stays empty and the picture shrinks to a single pixel. The clip gets a window
    // of its own that nobody sees, and is laid out as page pictures are.
    doc->Form = std::make_unique<THeadlessDocWindow>();
    doc->SetFlag(TModeFlag::HasWindow, true);
    doc->SetFlag(TModeFlag::Building, false);
    LayOutForPagePictures(*doc, kPreviewZoomPercent);
    std::unique_ptr<TBitmap> page;
    {
        // The braces around this end the gridlines as soon as the page is painted, before the
        // trimming starts.
        TPreviewGridlines gridlines(table);
        if (!doc || !PaintPagePicture(*doc, 0, kPreviewZoomPercent, page) || !page)
            return {};
    }
    // The ink, with the small margin the trimming keeps, against the colour the page picture was
    // painted with (its corner), which need not be the screen palette's page colour.
    const uint32_t corner = page->Row(0)[0] & 0xFFFFFF;
    // The page's pixels hold red in the high byte, while the trimming is given the colour with red
    // in the low one, so the outer bytes change places: a corner of 0x112233 becomes 0x332211. For
    // white or any grey the two are equal, so a mistake here would show only on coloured pages.
    const uint32_t blank = ((corner & 0xFF) << 16) | (corner & 0xFF00) | ((corner >> 16) & 0xFF);
    const TRect ink = TrimBitmapMargins(*page, blank);
    TDocPreview preview;
    preview.content = ImageOf(*page).copy(ink.left, ink.top, ink.Width(), ink.Height());
    preview.left = ink.left;
    preview.right = page->Width() - ink.right;
    return preview;
}

} // namespace

QImage ClipDocumentPreview(const std::filesystem::path& clip, bool table)
{
    return DocumentPreview(clip, table).content;
}

namespace {

// The QPointer turns null by itself when the panel is destroyed, so a command that comes later
// finds no panel instead of a dangling pointer.
QPointer<TClipLibPanel>& PanelInstance()
{
    static QPointer<TClipLibPanel> panel;
    return panel;
}

// Delete in the clip list deletes the highlighted clip: the filter, installed after the main
// window's hot-key filter, sees the key before the hot keys would delete text of the document.
class TClipListKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // One press of Delete comes in two steps. Accepting the ShortcutOverride tells the toolkit
    // that the key is wanted as plain input, so no shortcut runs for it; the KeyPress that follows
    // then runs the command and is swallowed. Delete with Shift or Ctrl, and keys for other
    // objects, pass on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier
            || !qobject_cast<TClipListBox*>(watched))
            return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        RunCommand(cmDeleteClip);
        return true;
    }
};

} // namespace

// Reads what MakeClipDragData wrote: the process number, a line feed, the path. From
// "4711\n/clips/a.png" the cut is at 4 and the path starts at 5. Data of another kind, without a
// line feed or from another process gives an empty path. Only the first line feed separates, so
// one inside the file name survives.
std::filesystem::path DraggedClip(const QMimeData& data)
{
    if (!data.hasFormat(QString::fromLatin1(kClipLibMimeType)))
        return {};
    const QString text = QString::fromUtf8(data.data(QString::fromLatin1(kClipLibMimeType)));
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    if (cut < 0 || text.left(cut).toLongLong() != qlonglong(getpid()))
        return {};
    return std::filesystem::path(text.mid(cut + 1).toStdString());
}

// The caller owns the result until it hands it on; in startDrag the QDrag takes it over. The
// process number in front lets DraggedClip refuse a drag that began in another running copy of the
// program.
QMimeData* MakeClipDragData(const std::filesystem::path& clip)
{
    auto* data = new QMimeData;
    const QByteArray bytes
        = QByteArray::number(qlonglong(getpid())) + '\n' + QByteArray::fromStdString(clip.string());
    data->setData(QString::fromLatin1(kClipLibMimeType), bytes);
    return data;
}

// ---- the list ----

TClipListBox::TClipListBox(QWidget* parent)
    : TListBoxEx(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void TClipListBox::keyPressEvent(QKeyEvent* event)
{
    // The key filter takes this key earlier when it is installed; a Delete that still reaches the
    // list has the same effect.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RunCommand(cmDeleteClip);
        event->accept();
        return;
    }
    TListBoxEx::keyPressEvent(event);
}

void TClipListBox::startDrag(Qt::DropActions)
{
    constexpr int32_t kEditDragAndDrop = 1 << 0;
    // The drag carries the recent clip rather than reading the current item, whose text is only
    // the name without folder or extension. UpdateSelection keeps the recent clip in step with the
    // current row.
    const std::filesystem::path clip = RecentClip();
    if (clip.empty() || !(GetConfigMan().Edit().flags & kEditDragAndDrop))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeClipDragData(clip));
    // Only a picture for the pointer: without an icon the drag still goes ahead.
    if (QListWidgetItem* item = currentItem(); item && !item->icon().isNull())
        drag->setPixmap(item->icon().pixmap(32, 32));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- the panel ----

TClipLibPanel::TClipLibPanel(QWidget* parent)
    : TBoardPanelBase(bpClipLibrary, QString(), parent)
{
    PanelInstance() = this;
    // The panel is the filter's parent, so the filter leaves the application together with the
    // panel.
    qApp->installEventFilter(new TClipListKeyFilter(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* foldersLabel = new QLabel(QStringLiteral("<b>Clip folders:</b>"), this);
    layout->addWidget(foldersLabel);
    tree = new TTreeView(this);
    tree->setObjectName(QStringLiteral("ClipFolderTree"));
    tree->HorizontalOffsetVar = &treeOffset_;
    tree->FirstRowVar = &treeFirstRow_;
    // The tree takes the height of its rows, up to about a quarter of the panel.
    layout->addWidget(tree);
    auto* clipsRow = new QHBoxLayout;
    clipsRow->addWidget(new QLabel(QStringLiteral("<b>Clips:</b>"), this));
    clipsRow->addStretch();
    thumbnailsBox = new QCheckBox(QStringLiteral("Thumbnails"), this);
    // Set before the signals are connected below, so restoring the saved state does not run the
    // handler that a click would.
    thumbnailsBox->setChecked((ClipFlags() & kClipThumbnails) != 0);
    clipsRow->addWidget(thumbnailsBox);
    layout->addLayout(clipsRow);
    list = new TClipListBox(this);
    layout->addWidget(list, 3);
    auto* bottom = new QHBoxLayout;
    previewBox = new QCheckBox(QStringLiteral("Show preview"), this);
    previewBox->setChecked((ClipFlags() & kClipPreview) != 0);
    bottom->addWidget(previewBox);
    bottom->addStretch();
    previewButton = new QToolButton(this);
    previewButton->setText(QStringLiteral("Preview"));
    previewButton->setToolTip(QStringLiteral("Preview"));
    bottom->addWidget(previewButton);
    layout->addLayout(bottom);
    previewPane = new QScrollArea(this);
    previewPane->setFixedHeight(kPreviewHeight);
    previewPicture = new QLabel(previewPane);
    previewPicture->setAlignment(Qt::AlignCenter);
    previewPane->setWidget(previewPicture);
    previewPane->setWidgetResizable(true);
    layout->addWidget(previewPane);

    // Opening or closing a branch can move the selection as well, so both signals lead to
    // FolderChanged, which returns at once when the folder is still the same.
    connect(tree, &TTreeView::Changed, this, [this] { FolderChanged(); });
    connect(tree, &TTreeView::Toggled, this, [this] { FolderChanged(); });
    connect(tree, &TTreeView::DblClicked, this, [this] { ToggleFolder(); });
    connect(list, &QListWidget::currentRowChanged, this, [this] {
        if (ready_)
            UpdateSelection();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [] { RunCommand(cmInsertClip); });
    connect(thumbnailsBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!ready_)
            return;
        ClipFlags() = on ? (ClipFlags() | kClipThumbnails) : (ClipFlags() & ~kClipThumbnails);
        // FillList clears the list and with it the current row. The row is kept here and set again
        // afterwards, which also makes the clip the recent one again.
        const int row = list->currentRow();
        FillList();
        list->setCurrentRow(row);
    });
    connect(previewBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!ready_)
            return;
        ClipFlags() = on ? (ClipFlags() | kClipPreview) : (ClipFlags() & ~kClipPreview);
        // Forgetting the painted clip makes UpdateSelection see a difference and paint. Otherwise
        // a pane switched on again would count as up to date although the clip is the same.
        previewedClip_.clear();
        UpdateSelection();
    });
    // RenderPreview does nothing while the preview is switched off, so the flag is raised for this
    // one call and put back. The button therefore works with the pane hidden and leaves the
    // setting as it was.
    connect(previewButton, &QToolButton::clicked, this, [this] {
        const int32_t flags = ClipFlags();
        ClipFlags() |= kClipPreview;
        previewedClip_.clear();
        RenderPreview();
        ClipFlags() = flags;
        if (!previewShown_)
            return;
        // The full-size view: the clip as the pane shows it, in a window of its own.
        auto* window = new QScrollArea;
        // The window has no parent and no pointer to it is kept, so it must delete itself when the
        // user closes it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(Q(RecentClip().filename().string()));
        auto* label = new QLabel;
        // RenderPreview leaves the picture under this property without the canvas around it. A
        // picture clip has its own size there, not the one it was scaled to for the pane.
        label->setPixmap(previewPicture->property("full").value<QPixmap>());
        window->setWidget(label);
        // Room for the frame and scroll bars, up to a limit: a 400 by 300 picture opens at 430 by
        // 330, one of 1200 by 1000 at 900 by 700 and scrolls.
        window->resize(
            std::min(900, label->sizeHint().width() + 30), std::min(700, label->sizeHint().height() + 30));
        window->show();
    });
    // From here on the handlers act on changes. The tree and the list are still empty at this
    // point; Refresh fills them.
    ready_ = true;
    RequestClipLibraryUpdate();
}

// The selected node's data is an index into folders_. No selection (-1) or an index past the end
// gives null, and callers must expect that. The folder belongs to the library, not to the panel.
TClipLibFolder* TClipLibPanel::CurrentFolder() const
{
    const int32_t row = tree->SelectedData();
    return row >= 0 && size_t(row) < folders_.size() ? folders_[size_t(row)] : nullptr;
}

void TClipLibPanel::resizeEvent(QResizeEvent* event)
{
    TBoardPanelBase::resizeEvent(event);
    const int maxHeight = MulDiv(height(), 26, 100);
    // The tree is rebuilt only when its limit really changes, not for a change of width alone. A
    // panel 500 high allows the tree 130.
    if (maxHeight != tree->MaxHeight) {
        tree->MaxHeight = maxHeight;
        tree->Rebuild();
    }
}

void TClipLibPanel::ToggleFolder()
{
    TTreeNode* node = tree->Root().FindByData(tree->SelectedData());
    // A folder without subfolders has nothing to open or close, so a double click on it does
    // nothing.
    if (!node || node->children.empty())
        return;
    node->collapsed = !node->collapsed;
    tree->Rebuild();
}

// Rescans when an update was asked for or no library is loaded yet, then finds the former choice
// again: the recent clip's folder, or the root if that is gone, and in it the recent clip, or the
// first one. A rescan answer of 0 leaves the tree and the list alone, 2 rebuilds the tree, and
// another value only refills the list.
void TClipLibPanel::Refresh()
{
    TClipLibrary& library = ClipLibrary();
    TClipLibRequests& requests = library.Requests();
    if (requests.Update || !library.Root()) {
        int answer = library.Rescan();
        // A tree without nodes must be built whatever the rescan answered, as must one whose
        // rebuilding was asked for; 2 stands for that below.
        if (requests.Rebuild || tree->Root().children.empty()) {
            requests.Rebuild = false;
            answer = 2;
        }
        ready_ = false;
        if (answer != 0) {
            if (answer == 2)
                RebuildTree();
            const std::filesystem::path recent = RecentClip();
            TClipLibFolder* folder
                = recent.empty() ? nullptr : FindClipFolder(library.Root(), recent.parent_path());
            if (!folder)
                folder = library.Root();
            // The folder has to be chosen before the clip, because ChooseClip searches the folder
            // selected in the tree. ChooseFolder also refills the list from the rescanned files.
            ChooseFolder(folder);
            ready_ = false;
            if (folder && folder->HasClips() && !ChooseClip(recent.filename().string()))
                list->setCurrentRow(0);
            // A file can have new contents under its old name. With the painted path forgotten,
            // UpdateSelection at the end paints the preview again even for the same clip.
            previewedClip_.clear();
        }
        ready_ = true;
        requests.Update = false;
    }
    if (requests.PreviewRefresh) {
        requests.PreviewRefresh = false;
        previewedClip_.clear();
    }
    UpdateSelection();
}

// Builds the nodes and folders_ together, each folder before its subfolders. With folders A
// (holding B) and C under the root, the root gets 0, A 1, B 2 and C 3. These numbers are the only
// tie between tree and folders, so neither may be changed without the other.
void TClipLibPanel::RebuildTree()
{
    const bool wasReady = ready_;
    ready_ = false;
    tree->Root().children.clear();
    folders_.clear();
    TClipLibFolder* root = ClipLibrary().Root();
    if (root) {
        // The library is open; the folders below it start closed.
        std::function<void(TClipLibFolder&, TTreeNode&, bool)> add = [&](TClipLibFolder& folder,
                                                                         TTreeNode& parent, bool top) {
            // The node takes the table's present size as its number, so it must be added before
            // push_back puts its folder at that very index.
            TTreeNode& node = parent.Add(Q(top ? std::string("Clip Library") : folder.Name).toStdU16String(),
                int32_t(folders_.size()));
            folders_.push_back(&folder);
            node.collapsed = !top;
            for (const auto& sub : folder.Folders)
                add(*sub, node, false);
        };
        add(*root, tree->Root(), true);
        tree->SetSelectedData(0);
    } else {
        tree->SetSelectedData(-1);
    }
    // With no current path, the next folder chosen counts as new, even one with the same path as
    // before, and its list is filled.
    currentPath_.clear();
    ready_ = wasReady;
}

// Selects a folder from code. A null folder, or one that is not in folders_, leaves everything as
// it was.
void TClipLibPanel::ChooseFolder(TClipLibFolder* folder)
{
    if (!folder)
        return;
    for (size_t i = 0; i < folders_.size(); ++i)
        if (TTreeNode* node = folders_[i] == folder ? tree->Root().FindByData(int32_t(i)) : nullptr) {
            // The former state is restored at the end rather than set to true: called from
            // Refresh, which has ready_ false already, this stays silent and leaves the update to
            // its caller.
            const bool wasReady = ready_;
            ready_ = false;
            node->ExpandAncestors();
            tree->SetSelectedData(node->data);
            tree->ScrollIntoView(node->data);
            // Recorded here so that a later signal from the tree for this folder finds it current
            // in FolderChanged and does not fill the list again.
            currentPath_ = folder->Path;
            FillList();
            if (folder->HasClips())
                list->setCurrentRow(0);
            ready_ = wasReady;
            if (ready_)
                UpdateSelection();
            return;
        }
}

// Compares the whole file name, extension included, and gives false without touching the choice
// when the folder lacks it. The index found serves as the list's row, which holds because FillList
// adds one item per file in the same order.
bool TClipLibPanel::ChooseClip(const std::string& fileName)
{
    TClipLibFolder* folder = CurrentFolder();
    if (!folder)
        return false;
    for (size_t i = 0; i < folder->Files.size(); ++i)
        if (folder->Files[i].Name == fileName) {
            list->setCurrentRow(int(i));
            // Called outright because setCurrentRow signals nothing when the row is current
            // already, and its handler does nothing while ready_ is false.
            UpdateSelection();
            return true;
        }
    return false;
}

// The user's way into a folder. A signal that comes during filling, without a folder or for the
// folder already shown ends here, so the chosen clip is not reset to the first one.
void TClipLibPanel::FolderChanged()
{
    TClipLibFolder* folder = CurrentFolder();
    if (!ready_ || !folder || folder->Path == currentPath_)
        return;
    ready_ = false;
    currentPath_ = folder->Path;
    FillList();
    if (folder->HasClips())
        list->setCurrentRow(0);
    ready_ = true;
    UpdateSelection();
    if (TControlBoard* board = GetControlBoard())
        board->RefreshCurrentPanel();
}

QIcon TClipLibPanel::IconOf(const std::filesystem::path& clip)
{
    // Clips of one type share the icon fetched first for it; icon files show themselves.
    std::string key = clip.extension().string();
    // Lower case makes ".PNG" and ".png" share one icon. The cast to uint8_t keeps bytes above 127
    // from reaching tolower as negative numbers, for which it is undefined.
    for (char& c : key)
        c = char(std::tolower(uint8_t(c)));
    if (key == ".ico")
        return QIcon(Q(clip.string()));
    auto it = icons_.find(key);
    if (it == icons_.end()) {
        static QFileIconProvider provider;
        QIcon icon = provider.icon(QFileInfo(Q(clip.string())));
        // A type the provider has no icon for gets the plain file icon, and that is remembered for
        // the type as well.
        if (icon.isNull())
            icon = provider.icon(QFileIconProvider::File);
        it = icons_.emplace(key, icon).first;
    }
    return it->second;
}

// Fills the list for the tree's current folder and leaves no row chosen: the caller picks one
// afterwards. The signals of clearing are not held back here, so callers that must stay silent
// lower ready_ first.
void TClipLibPanel::FillList()
{
    TClipLibFolder* folder = CurrentFolder();
    const bool pictures
        = folder && folder->HasClips() && (IsInImagesFolder(folder) || IsInSymbolsFolder(folder));
    thumbnailsBox->setVisible(pictures);
    // The thumbnail setting counts only in picture folders. Elsewhere the list shows names and the
    // setting waits unchanged.
    thumbnails_ = pictures && (ClipFlags() & kClipThumbnails);
    list->clear();
    if (thumbnails_) {
        // The grid cell adds 8 to this, giving 42 for symbols and 50 for images.
        const int side = IsInSymbolsFolder(folder) ? 34 : 42;
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(TInlinePreviewCache::kSize, TInlinePreviewCache::kSize));
        list->setGridSize(QSize(side + 8, side + 8));
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
    } else {
        list->setViewMode(QListView::ListMode);
        list->setIconSize(QSize(16, 16));
        // An invalid size takes away the fixed grid that icon mode may have left, so rows get
        // their natural height again.
        list->setGridSize(QSize());
    }
    if (!folder || !folder->HasClips()) {
        // This line stands in for an empty list and is no clip. The list is disabled so that it
        // cannot be chosen, and row checks elsewhere go by the folder's files, not by the number
        // of items.
        list->addItem(QString::fromLatin1(kNone));
        list->setEnabled(false);
        return;
    }
    list->setEnabled(true);
    for (size_t i = 0; i < folder->Files.size(); ++i) {
        const std::filesystem::path clip = folder->ClipPath(i);
        auto* item = new QListWidgetItem;
        const QString stem = Q(clip.stem().string());
        if (thumbnails_) {
            item->setIcon(QIcon(QPixmap::fromImage(ImageOf(InlinePreviewCache().GetPreview(clip, folder)))));
            const std::string hint = InlinePreviewCache().GetHint(clip);
            // Without a hint of its own a thumbnail shows the file's name, which icon mode
            // displays nowhere else. Carriage returns in a hint become line feeds, so that its
            // lines break in the tooltip.
            item->setToolTip(hint.empty() ? stem : Q(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        } else {
            // A name cut off by the panel's edge shows whole in the list's hint.
            item->setText(stem);
            item->setIcon(IconOf(clip));
        }
        list->addItem(item);
    }
}

// Carries the current row over to the recent clip, sets the preview controls to match the settings
// and paints the preview if the clip differs from the painted one. Calling it again without a
// change is cheap.
void TClipLibPanel::UpdateSelection()
{
    const bool wasReady = ready_;
    ready_ = false;
    TClipLibFolder* folder = CurrentFolder();
    const int row = list->currentRow();
    std::filesystem::path recent;
    if (folder && row >= 0 && size_t(row) < folder->Files.size())
        recent = folder->ClipPath(size_t(row));
    // A folder without clips leaves the recent clip as it was. In a folder with clips but no valid
    // row, the recent clip becomes empty.
    if (folder && folder->HasClips())
        SetRecentClip(recent);
    // Setting the box can emit toggled; ready_ is false here, so that handler returns instead of
    // calling this method again.
    previewBox->setChecked((ClipFlags() & kClipPreview) != 0);
    previewButton->setVisible(folder != nullptr && folder->HasClips());
    previewPane->setVisible((ClipFlags() & kClipPreview) != 0);
    ready_ = wasReady;
    if (RecentClip() != previewedClip_)
        RenderPreview();
}

void TClipLibPanel::ShowNoPreview()
{
    previewPicture->setPixmap(QPixmap());
    previewPicture->setText(QString::fromLatin1(kNone));
    // Keeps the Preview button from opening a window when there is nothing to show.
    previewShown_ = false;
}

// Paints the recent clip into the pane in one of two ways: picture files and clips in the image
// and symbol folders as a picture centred on a canvas of the pane's size, others as a document
// page cut down to its ink. Either way the uncomposed picture goes into the "full" property for
// the large view.
void TClipLibPanel::RenderPreview()
{
    if (!(ClipFlags() & kClipPreview))
        return;
    const std::filesystem::path clip = RecentClip();
    // Noted before the painting is tried, so a clip that cannot be shown is not loaded anew at
    // each update; clearing previewedClip_ asks for another try.
    previewedClip_ = clip;
    if (clip.empty() || !CurrentFolder() || !CurrentFolder()->HasClips()) {
        ShowNoPreview();
        return;
    }
    TClipLibFolder* folder = FindClipFolder(ClipLibrary().Root(), clip.parent_path());
    const QSize pane = previewPane->viewport()->size();
    QImage image;
    QPixmap shown;
    if (IsPictureClip(clip) || IsInImagesFolder(folder) || IsInSymbolsFolder(folder)) {
        if (IsPictureClip(clip))
            image.load(Q(clip.string()));
        else
            image = ImageOf(InlinePreviewCache().GetPreview(clip, folder));
        if (image.isNull()) {
            ShowNoPreview();
            return;
        }
        // The picture fills the pane on the window colour, by the preview's own size rules.
        const QSize size
            = IsPictureClip(clip) ? PreviewPictureSize(image.size(), pane, logicalDpiX()) : image.size();
        // At least one pixel each way: a pixmap of no size cannot be painted on.
        QPixmap canvas(pane.expandedTo(QSize(1, 1)));
        canvas.fill(palette().color(QPalette::Base));
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage scaled = size == image.size()
            ? image
            : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(
            (canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2, scaled);
        painter.end();
        previewPicture->setProperty("full", QPixmap::fromImage(image));
        shown = canvas;
    } else {
        const bool table = IsInTopFolder(folder, kClipTablesFolder);
        TDocPreview preview = DocumentPreview(clip, table);
        if (preview.content.isNull()) {
            ShowNoPreview();
            return;
        }
        const int sx = previewPane->verticalScrollBar()->sizeHint().width();
        const int sy = previewPane->horizontalScrollBar()->sizeHint().height();
        const int w = pane.width() - 4, h = pane.height() - 4;
        // A table clip is shown at the pane's width, whatever its width on the page.
        if (table && preview.content.width() != w - sx && w - sx > 2)
            preview.content = preview.content.scaledToWidth(w - sx, Qt::SmoothTransformation);
        const int cw = preview.content.width(), ch = preview.content.height();
        // Each scroll bar takes room that can make the other necessary. With w 200, h 100 and bars
        // of 16, a content of 190 by 150 is too high, so a vertical bar comes; that leaves 184
        // across, less than 190, so a horizontal one comes too.
        const bool horizontalBar = cw > w || (ch > h && cw > w - sx);
        const bool verticalBar = ch > h || (cw > w && ch > h - sy);
        // The canvas fills what the bars leave free, but is never smaller than the content. In the
        // same case it is 190 by 150: the larger of 184 and 190, and of 84 and 150.
        const int width = std::max(verticalBar ? w - sx : w, cw);
        const int height = std::max(horizontalBar ? h - sy : h, ch);
        QPixmap canvas(std::max(width, 1), std::max(height, 1));
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(
            table ? 0 : PreviewContentX(width, cw, preview.left, preview.right), 0, preview.content);
        painter.end();
        previewPicture->setProperty("full", QPixmap::fromImage(preview.content));
        shown = canvas;
    }
    previewPicture->setText(QString());
    previewPicture->setPixmap(shown);
    previewShown_ = true;
}

// Fits a picture into the area less 2 pixels each way, keeping its proportions. At 96 dpi one that
// fits already stays as it is; at another dpi it is first converted to screen pixels and then
// fitted, which can also enlarge it. At 96 dpi, 400 by 200 in an area of 202 by 102 gives 50
// percent, so 200 by 100. A picture without width or height comes back unchanged, which also keeps
// the divisions below from dividing by zero.
QSize PreviewPictureSize(QSize picture, QSize area, int dpi)
{
    int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return picture;
    if (w <= area.width() - 2 && h <= area.height() - 2 && dpi == 96)
        return picture;
    if (dpi > 0 && dpi != 96) {
        w = std::max(1, w * dpi / 96);
        h = std::max(1, h * dpi / 96);
    }
    // The smaller percentage decides, so both sides fit. The division rounds down; for a very long
    // picture it can reach 0, and the lower limit of 2 pixels below then applies.
    const int p = std::min((area.height() - 2) * 100 / h, (area.width() - 2) * 100 / w);
    auto mulDiv = [](int a, int b, int c) { return int((int64_t(a) * b + c / 2) / c); };
    return QSize(std::max(2, mulDiv(w, p, 100)), std::max(2, mulDiv(h, p, 100)));
}

// Places content of width cw on the canvas as it lay on the page, l and r being its page margins.
// With width 200 and cw 120, margins of 10 and 12 differ by at most 3 and centre it at 40; 50 and
// 10 put it to the right at 80; 10 and 50 leave it at 0.
int PreviewContentX(int width, int cw, int l, int r)
{
    if (width <= cw)
        return 0;
    if (std::abs(l - r) <= 3)
        return (width - cw) / 2;
    return r < l ? width - cw : 0;
}

TClipLibPanel* ClipLibPanel()
{
    return PanelInstance().data();
}

// Answers 1 for yes, 0 for no and -1 for a fact that is not about the clip library, so a caller
// can tell "no" from "not mine".
int ClipLibraryFact(int fact)
{
    switch (THostFact(fact)) {
    case THostFact::ClipLibraryHasClips: {
        TClipLibPanel* panel = ClipLibPanel();
        return panel && IsControlBoardPanelShown(bpClipLibrary) && panel->CurrentFolder()
                && panel->CurrentFolder()->HasClips()
            ? 1
            : 0;
    }
    case THostFact::ClipLibraryChosen: {
        std::error_code error;
        // The recent clip may have been deleted or renamed since it was chosen, so the disk is
        // asked. With the error code, a path that cannot be examined counts as no instead of
        // throwing.
        return !RecentClip().empty() && std::filesystem::is_regular_file(RecentClip(), error) ? 1 : 0;
    }
    default:
        return -1;
    }
}

// ---- dialogs ----

TOrganizeClipLibForm::TOrganizeClipLibForm(QWidget* parent)
    : TFormEx(parent)
{
    setWindowTitle(QStringLiteral("Clip Library Options"));
    SetHelpTopic(kClipLibraryOptionsHelp);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Clip Library &Folder:"), this);
    locatEdt = new QLineEdit(Q(ClipLibrary().Folder().string()), this);
    locatEdt->setReadOnly(true);
    label->setBuddy(locatEdt);
    auto* view = new QPushButton(QStringLiteral("&View..."), this);
    row->addWidget(label);
    row->addWidget(locatEdt, 1);
    row->addWidget(view);
    layout->addLayout(row);
    rplcChkBx = new QCheckBox(QStringLiteral("&Replace clip names As-You-Type"), this);
    rplcChkBx->setChecked((ClipFlags() & 0x4) != 0);
    layout->addWidget(rplcChkBx);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Written to the settings at the click: the dialog has only a Close button, so there is
    // nothing to confirm or cancel.
    connect(rplcChkBx, &QCheckBox::toggled, this,
        [](bool on) { ClipFlags() = on ? (ClipFlags() | 0x4) : (ClipFlags() & ~0x4); });
    connect(view, &QPushButton::clicked, this, [] {
        std::error_code ignored;
        // The folder may not exist yet, and then there would be nothing to open. A failure here is
        // ignored and the launcher is asked all the same.
        std::filesystem::create_directories(ClipLibrary().Folder(), ignored);
        if (IDesktopLauncher* desktop = DesktopLauncher())
            desktop->OpenPath(ClipLibrary().Folder());
    });
    resize(420, 120);
}

TRenameClipForm::TRenameClipForm(const std::filesystem::path& clip, QWidget* parent)
    : QDialog(parent)
    , clip_(clip)
{
    setWindowTitle(QStringLiteral("Rename Clip"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&New name:"), this));
    // Only the stem is offered for editing; the extension is not part of the text the user
    // changes.
    nameEdit = new QLineEdit(Q(clip.stem().string()), this);
    nameEdit->selectAll();
    layout->addWidget(nameEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TRenameClipForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(320, 110);
}

// Closes the dialog only for a name that CheckClipName has no objection to; otherwise the reason
// is shown and the dialog stays open with the text as typed. AskClipName trims the text in the
// same way, so the name checked here is the name it returns.
void TRenameClipForm::accept()
{
    const std::string problem = CheckClipName(clip_, nameEdit->text().trimmed().toStdU16String());
    if (!problem.empty()) {
        ShowInfoBox(problem);
        nameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

namespace {

// A line of the paste list and the clipboard types it can stand for, in order of preference: the
// first one the clipboard offers is the one pasted.
struct TPasteFormat {
    const char* Name;
    std::vector<const char*> Mimes;
};
const TPasteFormat kPasteFormats[] = {
    { "Plain Text", { "text/plain", "text/plain;charset=utf-8" } },
    { "Rich Text Format", { "text/rtf", "application/rtf" } },
    { "HTML", { "text/html" } },
    { "Metafile", { "image/x-emf", "image/x-wmf" } },
    { "Bitmap", { "image/png", "image/bmp", "image/jpeg", "image/gif" } },
    { "Files", { "text/uri-list" } },
};
// The format chosen last, for the rest of the run.
std::string gLastPasteFormat;

} // namespace

TPasteSpecialForm::TPasteSpecialForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Paste Special"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Paste contents of clipboard &as:"), this);
    lstBx = new QListWidget(this);
    label->setBuddy(lstBx);
    layout->addWidget(label);
    layout->addWidget(lstBx);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Needed before FillList runs for the first time, which enables or disables this button.
    okButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!ChosenFormat().empty()) {
            gLastPasteFormat = ChosenFormat();
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstBx, &QListWidget::itemDoubleClicked, this, [this] {
        gLastPasteFormat = ChosenFormat();
        accept();
    });
    // While the dialog is open the list follows the clipboard.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TPasteSpecialForm::FillList);
    FillList();
    resize(290, 200);
}

// Lists the formats the clipboard offers now, in the table's order, and chooses one: the format
// accepted last if it is there, else the first. Since it also runs when the clipboard changes, a
// choice not yet confirmed is replaced by that default.
void TPasteSpecialForm::FillList()
{
    lstBx->clear();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data) {
        for (const TPasteFormat& format : kPasteFormats) {
            for (const char* mime : format.Mimes)
                if (data->hasFormat(QString::fromLatin1(mime))) {
                    auto* item = new QListWidgetItem(QString::fromLatin1(format.Name), lstBx);
                    item->setData(Qt::UserRole, QString::fromLatin1(mime));
                    // The first item is chosen as it is added, and a later one that matches the
                    // remembered type takes over. The comparison is of text, since one side is a
                    // std::string, and of the clipboard type, not of the name shown.
                    if (mime == gLastPasteFormat || lstBx->count() == 1)
                        lstBx->setCurrentItem(item);
                    // One line per format, even if the clipboard offers it under several types:
                    // text/rtf and application/rtf together give a single entry.
                    break;
                }
        }
    }
    okButton->setEnabled(lstBx->count() > 0);
}

// Gives the clipboard type stored with the chosen line, not its visible name, and an empty string
// when no line is chosen.
std::string TPasteSpecialForm::ChosenFormat() const
{
    QListWidgetItem* item = lstBx->currentItem();
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// ---- commands ----

namespace {

// The panel and the clip dialogs as the clip commands see them: the board makes the panel when it
// first shows it, so the commands reach it through the board; the dialogs belong to the main window.
class TQtClipLibUi final : public IClipLibPanel {
public:
    // Turns null if the main window is destroyed; a dialog opened after that simply has no parent.
    QPointer<QMainWindow> owner;
    bool Exists() const override { return ClipLibPanel() != nullptr; }
    TClipLibFolder* CurrentFolder() const override
    {
        const TClipLibPanel* panel = ClipLibPanel();
        return panel ? panel->CurrentFolder() : nullptr;
    }
    void Refresh() override
    {
        if (TClipLibPanel* panel = ClipLibPanel())
            panel->Refresh();
    }
    void ChooseFolder(TClipLibFolder* folder) override
    {
        if (TClipLibPanel* panel = ClipLibPanel())
            panel->ChooseFolder(folder);
    }
    bool KeepsClipFormatting() const override
    {
        // Read at the moment of asking, so the answer depends on Ctrl being held while the command
        // runs.
        return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    }
    std::optional<std::u16string> AskClipName(const std::filesystem::path& clip) override
    {
        TRenameClipForm form(clip, owner.data());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.nameEdit->text().trimmed().toStdU16String();
    }
    void EditOptions() override
    {
        TOrganizeClipLibForm form(owner.data());
        form.exec();
    }
    bool ChooseSavedPicture(TSavePictureRequest& request) override
    {
        // The qualified name is needed: inside the class the bare one would find this method
        // instead of the free function.
        return vel::ChooseSavedPicture(request, owner.data());
    }
    std::optional<std::string> AskPasteFormat() override
    {
        TPasteSpecialForm form(owner.data());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.ChosenFormat();
    }
};

} // namespace

// Connects the clip commands to this interface. Without a command manager it does nothing. The
// handlers are given the ui object by name, and its static lifetime keeps it there for as long as
// commands can run; a later call only changes the window that owns the dialogs and registers
// again.
void InstallClipLibrary(QMainWindow& window)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One set serves the run; the dialogs belong to the latest main window.
    static TQtClipLibUi ui;
    ui.owner = &window;
    RegisterClipLibHandlers(*commands, ui, ControlBoardPanels());
}

} // namespace vel
