// The "Clip Library" panel of the control board: the library's folders as a tree, the clips of the
// chosen folder as a list of names with file icons or as a grid of thumbnails, and a preview of the
// highlighted clip with a button for a full-size view. A clip dragged from the list into a document
// is inserted there through the paste. Also the clip dialogs (Clip Library Options, Rename Clip)
// and Paste Special, and the commands of the panel's bar.
#pragma once

#include "ui/widgets/FormEx.h"

#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMimeData;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vel {

class TClipLibFolder;
class TDoc;
class TTreeView;

// The MIME type of a clip dragged from the panel: the clip's path, offered only to this running
// program (the process id goes with it).
inline constexpr const char* kClipLibMimeType = "application/x-velmoria-cliplib";
// The clip a drag of this program carries, or empty (another program's, or no clip at all).
std::filesystem::path DraggedClip(const QMimeData& data);

// The size a picture of w x h pixels is shown at in a preview area of areaW x areaH at `dpi` dots per
// inch: a picture that fits, at 96 dpi, keeps its size; otherwise it is first scaled to the screen's
// resolution, then scaled (up or down) to fill the area less a pixel each side, keeping its aspect.
QSize PreviewPictureSize(QSize picture, QSize area, int dpi);
// Where a document clip's content of width cw is placed in a preview bitmap of width `width`: left,
// centred when its left and right margins on the page (l, r) are within 3 pixels of each other, or
// right-aligned when its right margin is the smaller.
int PreviewContentX(int width, int cw, int l, int r);
QMimeData* MakeClipDragData(const std::filesystem::path& clip);

// The clip list: starts drags of the highlighted clip and takes Delete.
class TClipListBox final : public TListBoxEx {
    Q_OBJECT
public:
    explicit TClipListBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
};

class TClipLibPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TClipLibPanel(QWidget* parent = nullptr);
    // The board's refresh: serves the library's requests (rescan, rebuild, preview).
    void Refresh() override;
    // The folder of the tree's selected row, or null.
    TClipLibFolder* CurrentFolder() const;
    std::filesystem::path CurrentFolderPath() const { return currentPath_; }
    // Chooses a folder in the tree (and fills the list).
    void ChooseFolder(TClipLibFolder* folder);
    // Highlights the clip of the current folder with the file name; false when it is not listed.
    bool ChooseClip(const std::string& fileName);
    bool ThumbnailsShown() const { return thumbnails_; }
    bool PreviewShown() const { return previewShown_; }
    void RenderPreview();

    // The folders; each row's data is the folder's place in Folders().
    TTreeView* tree = nullptr;
    const std::vector<TClipLibFolder*>& Folders() const { return folders_; }
    QCheckBox* thumbnailsBox = nullptr;
    TClipListBox* list = nullptr;
    QCheckBox* previewBox = nullptr;
    QToolButton* previewButton = nullptr;
    QScrollArea* previewPane = nullptr;
    QLabel* previewPicture = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RebuildTree();
    // Opens or closes the selected folder (the tree's double click and Return).
    void ToggleFolder();
    void FillList();
    void UpdateSelection();
    void FolderChanged();
    void ShowNoPreview();
    QIcon IconOf(const std::filesystem::path& clip);

    bool ready_ = false;
    bool thumbnails_ = false;
    bool previewShown_ = false;
    std::filesystem::path currentPath_;
    std::filesystem::path previewedClip_;
    std::vector<TClipLibFolder*> folders_;
    // The tree's scroll positions, kept across its rebuilds.
    int treeOffset_ = 0;
    int treeFirstRow_ = 0;
    // One icon per file type, fetched once.
    std::map<std::string, QIcon> icons_;
};

// Clip Library Options: where the library is, a button that opens it, and the names-as-you-type box.
class TOrganizeClipLibForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TOrganizeClipLibForm(QWidget* parent = nullptr);
    QLineEdit* locatEdt = nullptr;
    QCheckBox* rplcChkBx = nullptr;
};

// The new name of a clip, checked before OK is taken.
class TRenameClipForm final : public QDialog {
    Q_OBJECT
public:
    TRenameClipForm(const std::filesystem::path& clip, QWidget* parent = nullptr);
    void accept() override;
    QLineEdit* nameEdit = nullptr;

private:
    std::filesystem::path clip_;
};

// Paste Special: the formats on the clipboard, refilled while the dialog is open.
class TPasteSpecialForm final : public QDialog {
    Q_OBJECT
public:
    explicit TPasteSpecialForm(QWidget* parent = nullptr);
    void FillList();
    // The MIME type of the chosen item, or empty.
    std::string ChosenFormat() const;
    QListWidget* lstBx = nullptr;
    QPushButton* okButton = nullptr;
};

TClipLibPanel* ClipLibPanel();
// The board's panel factory makes the panel; this registers the clip commands.
void InstallClipLibrary(QMainWindow& window);
// The panel's facts for the command rules: -1 for facts it does not answer.
int ClipLibraryFact(int fact);
// The first page of a document clip as printed, cut to its ink; a table clip shows its gridlines.
// Null when the clip cannot be read.
QImage ClipDocumentPreview(const std::filesystem::path& clip, bool table);

} // namespace vel
