// The Bullets and Numbering dialog: the list format of the selected paragraphs, of a style or of a
// List Gallery entry as a simple bulleted, simple numbered or nine-level outline list, with the label
// text, number style, start number, alignment, indents and the character after the label of each
// level, and the List Gallery below it.
#pragma once

#include "commands/handlers/ListDialogHandlers.h"
#include "document/lists/AutoList.h"
#include "ui/widgets/StdDlgForm.h"

#include <QColor>
#include <QPixmap>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QWidget;

namespace vel {

class TDoc;
class TLevelTextEdit;
class TUpDownEdit;

// Flags of ShowListForm.
enum TListFormFlag : uint32_t {
    lffGallery = 1, // show the List Gallery
    lffNoListItem = 2, // a "(No list)" item first in the gallery
    lffOneKind = 4, // only the level-type tab of the current kind; OK always enabled
    lffApplyTo = 8, // show "Apply changes to"
};

class TListForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TListForm(TListFormRequest& request, TDoc& doc, uint32_t flags, QWidget* parent = nullptr);
    ~TListForm() override;
    void DlgButtonClick(QObject* sender) override;

    // The level record being edited, or null without a current list.
    TListLevel* CurrentLevel();
    TAutoList* CurrentList() const { return current_; }
    void SelectKind(int kind);
    void SelectLevel(int level);
    // The gallery commands 9500-9508 and the load of a gallery item.
    void RunGalleryCommand(int id);
    bool GalleryCommandEnabled(int id) const;

    QTabBar* kindTabs = nullptr;
    QListWidget* levelList = nullptr;
    QRadioButton* bulletedRadio = nullptr;
    QRadioButton* numberedRadio = nullptr;
    QStackedWidget* panels = nullptr;
    // Bulleted level.
    QLabel* bulletBox = nullptr;
    QPushButton* symbolButton = nullptr;
    QPushButton* bulletFontButton = nullptr;
    QPushButton* pictureButton = nullptr;
    QPushButton* pictureSizeButton = nullptr;
    QComboBox* followBulletBox = nullptr;
    TUpDownEdit* bulletIndentEdit = nullptr;
    TUpDownEdit* textIndentEdit = nullptr;
    // Numbered level.
    QComboBox* numberStyleBox = nullptr;
    QPushButton* numberFontButton = nullptr;
    TUpDownEdit* startAtEdit = nullptr;
    TLevelTextEdit* levelTextEdit = nullptr;
    QComboBox* prevLevelBox = nullptr;
    QComboBox* followNumberBox = nullptr;
    QCheckBox* restartBox = nullptr;
    QCheckBox* legalBox = nullptr;
    QComboBox* numberAlignBox = nullptr;
    TUpDownEdit* numberPosEdit = nullptr;
    TUpDownEdit* parTextIndentEdit = nullptr;
    QLabel* noListLabel = nullptr;
    // Gallery.
    QListWidget* gallery = nullptr;
    std::array<QToolButton*, 9> galleryButtons {};
    // The lower tabs: the List Gallery and, for a style, the lists other styles use.
    QTabBar* lowerTabs = nullptr;
    std::array<QToolButton*, 2> styleButtons {};
    TAutoList* Association() const { return association_; }
    QComboBox* applyBox = nullptr;
    QLabel* applyLabel = nullptr;
    QLabel* preview = nullptr;

private:
    void Refresh();
    void RefillGallery();
    void ControlChange(QObject* sender);
    void UpdateCommandStates();
    void RepaintPreviews();
    TAutoList* GalleryItemList(int row) const;
    bool OnStyleTab() const;
    // The list that becomes current and the levels the outline stores keep for a type switch.
    void LoadWorkingCopy(const TAutoList& list, bool withPictures);
    // The gallery and the preview box offer full previews of lists their thumbnails cut short.
    void RegisterFullPreviews();
    int galleryPreviewKey_ = 0;
    int boxPreviewKey_ = 0;
    TListFormRequest& request_;
    TDoc& doc_;
    uint32_t flags_;
    std::array<std::unique_ptr<TAutoList>, 3> copies_;
    std::array<TListLevel, kListLevelCount> bulletStore_ {};
    std::array<TListLevel, kListLevelCount> numberStore_ {};
    TAutoList* current_ = nullptr;
    bool mixed_ = false;
    TAutoList* association_ = nullptr;
    int level_ = 0;
    bool filling_ = false;
};

// Runs the dialog; true on OK with the answers in the request.
bool ShowListForm(
    TListFormRequest& request, TDoc& doc, const QString& caption, uint32_t flags, QWidget* parent);

// Gives the level a picture bullet from a picture file the user picks (starting at the last one, or in
// the clip library's bullets folder), loaded into the document; true when one was chosen.
bool ChooseBulletPicture(TListLevel& level, TDoc& doc, QWidget* parent);

// Puts the level's bullet picture on the clipboard; false without one.
bool CopyBulletPicture(const TListLevel& level);

// Picks a bullet character for the level (font and character), as "Choose bullet symbol" and the
// dialog's "Symbol..." do; true when one was chosen.
bool ChooseBulletSymbol(TListLevel& level, QWidget* parent);

// A list drawn as a thumbnail: each level its label and a bar for its text, the highlighted level's
// bar black, "D" on a kind's default gallery list; "(No list)" for none.
QPixmap ListThumbnail(const TDoc& doc, const TAutoList* list, int highlight, QSize size, bool isDefault);

// Whether a thumbnail of the size shows the whole list, and the size of a preview that does (all
// levels of an outline list; the rows the thumbnail shows start at FirstRowOffset).
struct TListPreviewInfo;
TListPreviewInfo ListThumbnailInfo(const TAutoList* list, int highlight, QSize size);

// The label of a level for its sample number, with placeholders filled.
std::u16string SampleLabel(const TDoc& doc, const TAutoList& list, int level, int row);

// The sample number one placeholder of a level's label shows (empty for a level without numbers).
std::u16string PlaceholderSample(
    const TDoc& doc, const TAutoList& list, int level, char16_t code, int row = 0);

// The colour of a level (0-8): the background of its placeholder in the level text editor.
QColor LevelColour(int level);

// The dialogs of the list commands.
class TQtListCommandDialogs final : public IListDialogs {
public:
    bool ListFormat(TListFormRequest& request, TDoc& doc) override;
    bool BulletSymbol(TListLevel& level) override;
    bool BulletPicture(TListLevel& level, TDoc& doc) override;
    bool CopyBulletPicture(const TListLevel& level) override;
};

// Registers Format > List (9315), the list-format pop-up commands and the lists panel's dialogs, and
// attaches the dialog to the engine's dialog service (the style list question's "Yes").
void InstallListCommandUi(QWidget& parent);

} // namespace vel
