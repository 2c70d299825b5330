// The style dialogs: the style editor ("Edit Style" / "New Style"), the style list dialog ("Style")
// with new, modify, delete, import and apply, "Import Styles", "Apply Document Template" and the
// style-name prompt. Every change is made on a snapshot of the document's sheet and committed by one
// dcApplyStyleList step, so one Undo restores the sheet and the paragraphs' styles.
#pragma once

#include "commands/handlers/StyleDialogHandlers.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/undo/UndoStack.h"
#include "ui/widgets/StdDlgForm.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class TAutoList;
class TDoc;
class TStyle;
class TWorkDoc;

class TEditStyleForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // `style` is a free copy linked to its style list (the snapshot's); it is changed in place.
    TEditStyleForm(TStyle& style, int32_t index, TDoc& doc, bool isNew, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    QLineEdit* nameEdit = nullptr;
    QComboBox* basedOnBox = nullptr;
    QComboBox* nextBox = nullptr;
    QLineEdit* hotKeyEdit = nullptr;
    QLabel* descLabel = nullptr;
    QPushButton* fontButton = nullptr;
    QPushButton* paragraphButton = nullptr;
    QPushButton* tabsButton = nullptr;
    QPushButton* listButton = nullptr;
    QPushButton* bordersButton = nullptr;
    // Lists chosen with "List..." that the document does not have yet (the snapshot takes them).
    std::vector<std::unique_ptr<TAutoList>> pendingLists;

private:
    void Fill();
    void ControlChange();
    void EditFont();
    void EditParagraph();
    void EditTabs();
    void EditList();
    void EditBorders();
    void Refresh();
    bool CheckHotKey();
    TStyle& style_;
    int32_t index_;
    TDoc& doc_;
    bool filling_ = false;
};

// Opens the style editor on a copy of the snapshot's style; on OK the copy is assigned back and the
// style marked changed.
bool EditStyleInSnapshot(TFormatStyleListInfo& info, int32_t index, TDoc& doc, bool isNew, QWidget* parent);

class TEditStyleListForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TEditStyleListForm(TDoc& doc, QWidget* parent = nullptr);
    ~TEditStyleListForm() override;
    void DlgButtonClick(QObject* sender) override;
    // The snapshot to commit after OK or Apply (an empty sheet when nothing changed).
    std::unique_ptr<TFormatStyleListInfo> TakeResult();

    void NewClick();
    void EditClick();
    void DeleteClick();
    void ImportClick();
    int32_t SelectedStyle() const;
    void SelectStyle(int32_t index);
    // A drop of one style onto another: the target becomes its based-on style when the sheet allows
    // it (not itself, not its based-on style already, not one of its descendants).
    bool RebaseStyle(int32_t style, int32_t base);

    QTreeWidget* tree = nullptr;
    QRadioButton* treeRadio = nullptr;
    QRadioButton* listRadio = nullptr;
    QLabel* descLabel = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* modifyButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* importButton = nullptr;

private:
    void Rebuild();
    void SelectionChange();
    TDoc& doc_;
    std::unique_ptr<TFormatStyleListInfo> info_;
    friend class TStyleTree;
};

// Runs "Import Styles" for the snapshot; `first` becomes the first imported style. True when styles
// were imported.
bool ImportStylesIntoSnapshot(TFormatStyleListInfo& info, TDoc& doc, int32_t& first, QWidget* parent);

class TImportStylesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TImportStylesForm(TDoc& target, QWidget* parent = nullptr);
    ~TImportStylesForm() override;
    void DlgButtonClick(QObject* sender) override;
    void ChooseCandidate(int row);
    TDoc* Source() const;
    std::vector<int32_t> Checked() const;

    QListWidget* docList = nullptr;
    QListWidget* styleList = nullptr;

private:
    TDoc& target_;
    std::vector<std::pair<QString, TDoc*>> candidates_;
    std::unique_ptr<TWorkDoc> loaded_;
};

class TApplyTemplateForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // The styles are applied to, and taken back from, the document of `styles`.
    TApplyTemplateForm(TTemplateStyles& styles, QWidget* parent = nullptr);
    ~TApplyTemplateForm() override;
    void DlgButtonClick(QObject* sender) override;
    // Applies the chosen candidate's styles (undoing a previous preview first).
    void ApplyChosen();
    // Undoes an applied preview and drops the redo history it made, keeping the user's own.
    void Revert();
    bool Applied() const { return styles_.Applied(); }

    QListWidget* docList = nullptr;
    QCheckBox* previewBox = nullptr;

protected:
    bool CloseQuery() override;

private:
    TTemplateStyles& styles_;
    std::vector<std::pair<QString, TDoc*>> candidates_;
};

class TStyleNameForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TStyleNameForm(TDoc& doc, const std::u16string& name, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    std::u16string Name() const;

    QLineEdit* edit = nullptr;
    QListWidget* list = nullptr;
    QPlainTextEdit* description = nullptr;

private:
    void EditChange();
    TDoc& doc_;
};

// The style name prompt; true on OK with the name (empty allowed).
bool ShowStyleNameDialog(TDoc& doc, std::u16string& name, QWidget* parent);

// The style of the caret's paragraph, -1 when it has none.
int32_t SelectionStyleOf(TDoc& doc);

// The windows of the Style and Apply Document Template commands.
class TQtStyleDialogs final : public IStyleDialogs {
public:
    std::unique_ptr<TFormatStyleListInfo> StyleList(TDoc& doc) override;
    void ApplyTemplate(TTemplateStyles& styles) override;
};

// Registers Format > Style (9300), the styles panel's new, modify, delete and import commands and
// Apply Document Template (15500) with the command manager.
void InstallStyleCommandUi(QWidget& parent);

} // namespace vel
