// The dialogs of the navigation and reference commands: the Go To window (modeless, one for the
// program's run), the New Bookmark prompt with its name check, and the Table Of Contents dialog.
// The commands that open them (commands/handlers/ReferenceDialogHandlers) change the document with
// what the dialog answers, in one undo step, after OK.
#pragma once

#include "commands/handlers/ReferenceDialogHandlers.h"
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "ui/widgets/FormEx.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>

#include <functional>
#include <optional>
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
class QScrollArea;
class QSpinBox;
class QTreeWidget;

namespace vel {

class TDoc;
class TUpDownEdit;

class TGoToForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TGoToForm(QWidget* parent = nullptr);
    // Selects the type (the first when it is not listed) and brings the window up to date.
    void SelectType(int type);
    int SelectedType() const;
    // Brings the lists, numbers and buttons up to date for the active document.
    void UpdateState();

    QListWidget* typeList = nullptr;
    QLabel* numberLabel = nullptr;
    TUpDownEdit* numberEdit = nullptr;
    QComboBox* nameBox = nullptr;
    QLabel* sortLabel = nullptr;
    QRadioButton* sortByName = nullptr;
    QRadioButton* sortByLocation = nullptr;
    QPushButton* prevButton = nullptr;
    QPushButton* goButton = nullptr;
    QPushButton* closeButton = nullptr;

    void GoClick();
    void PrevClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    TDoc* Doc() const;
    int32_t current_ = 0;
    int32_t count_ = 0;
    bool updating_ = false;
};

// Shows the Go To window (created at first use), on the type given (-1 keeps the one shown).
TGoToForm& ShowGoToDialog(int type = -1);

class TBookmarkNameForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TBookmarkNameForm(const std::u16string& suggested, QWidget* parent = nullptr);
    // The same prompt under another title, its name checked on OK by `validator` instead (renaming
    // a bookmark, where the bookmark itself may keep its name).
    TBookmarkNameForm(const std::u16string& name, const QString& title,
        std::function<bool(const std::u16string&)> validator, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    std::u16string Name() const;
    QLineEdit* nameEdit = nullptr;
    // The answer to "already exists": the old bookmark goes first.
    bool replaceExisting = false;
    TDoc* doc = nullptr;

private:
    std::function<bool(const std::u16string&)> validator_;
};

// Picks one of a document's bookmarks by name (the hyperlink dialog's bookmark targets).
class TBookmarkForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TBookmarkForm(TDoc& doc, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    std::u16string Name() const;
    QLineEdit* nameEdit = nullptr;
    QListWidget* nameList = nullptr;
    QRadioButton* sortByName = nullptr;
    QRadioButton* sortByLocation = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill();
    void HighlightTyped();
    TDoc& doc_;
    bool updating_ = false;
};

// True with the chosen name when the user picks an existing bookmark of the document.
bool ShowBookmarkDialog(TDoc& doc, std::u16string& name);

// Entries Of Table Of Contents: outline levels or custom styles with a TOC level each, and the
// bookmark whose range the table collects from.
class TTocEntriesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTocEntriesForm(TDoc& doc, const TTOC_Options& options, QWidget* parent = nullptr);
    // The options given with the dialog's levels, styles and bookmark.
    TTOC_Options Options() const;
    void DlgButtonClick(QObject* sender) override;
    QRadioButton* outlineButton = nullptr;
    QRadioButton* customButton = nullptr;
    QSpinBox* levelsBox = nullptr;
    QCheckBox* directBox = nullptr;
    // The styles (column 0) with their TOC levels (column 1, empty for none).
    QTreeWidget* styleList = nullptr;
    // The level of the style chosen in the list ("" none, "1" to "9").
    QComboBox* levelBox = nullptr;
    QComboBox* bookmarkBox = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLevel(int row, int level);
    void Refresh();
    TDoc& doc_;
    TTOC_Options base_;
    std::vector<int32_t> order_; // style indices in list order
    std::vector<int32_t> levels_; // a level per style of the sheet
};

// Table Of Contents: the options of the table, the template whose TOC styles format it, and a preview
// laid out and painted as the table will be.
class TTocForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTocForm(TDoc& doc, const TTOC_Options& options, QWidget* parent = nullptr);
    TTOC_Options Options() const { return options_; }
    // The template chosen in "Use formats from" (empty for this document's own styles).
    TWorkDoc TakeFormats();
    QCheckBox* titleBox = nullptr;
    QLineEdit* titleEdit = nullptr;
    QCheckBox* pageNumbersBox = nullptr;
    QCheckBox* rightAlignBox = nullptr;
    QComboBox* leaderBox = nullptr;
    QComboBox* formatsBox = nullptr;
    QPushButton* entriesButton = nullptr;
    QScrollArea* previewArea = nullptr;
    QLabel* preview = nullptr;
    // Opens the Entries dialog (the button's action).
    void EditEntries();

private:
    void ListTemplates();
    void ChooseFormats(int index);
    void Refresh();
    void UpdatePreview();
    TDoc& doc_;
    TTOC_Options options_;
    QStringList templates_; // names relative to the templates folder, in box order after "This document"
    TWorkDoc formats_;
    bool updating_ = false;
};

// The windows of the reference commands.
class TQtReferenceDialogs final : public IReferenceDialogs {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    void GoTo(int type) override;
    std::optional<std::u16string> BookmarkName(TDoc& doc, const std::u16string& proposed) override;
    std::optional<TTOC_Options> TableOfContents(
        TDoc& doc, const TTOC_Options& options, TWorkDoc& formats) override;

private:
    QPointer<QWidget> parent_;
};

// Registers Go To (4500 and 203600), New Bookmark (4531, 4537) and Table Of Contents (4600, 4601).
void InstallReferenceCommandUi(QWidget& parent);

} // namespace vel
