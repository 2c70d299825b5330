// The field dialogs: Date & Time (a format of a language, inserted as text or as an updating field),
// Field (a kind of field with its formatting switches), Mark Index Entry (an XE field for the
// selection, or for every occurrence of its text) and Index (the options of an INDEX field with a
// preview of the index they give). Each edits a copy; its command applies the result in one step.
#pragma once

#include "document/fields/FieldInstructions.h"
#include "editing/notes/NoteChoices.h"
#include "services/settings/SettingsRecords.h"
#include "shell/dispatcher/FieldCommands.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>

#include <array>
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
class QScrollArea;
class QSpinBox;

namespace vel {

class TDoc;

class TDateTimeForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TDateTimeForm(TDoc& doc, double moment, QWidget* parent = nullptr);
    QComboBox* languageBox = nullptr;
    QListWidget* formatList = nullptr;
    QComboBox* caseBox = nullptr;
    QCheckBox* updateBox = nullptr;
    QPushButton* defaultDateButton = nullptr;
    QPushButton* defaultTimeButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* restoreButton = nullptr;
    int32_t Language() const;
    // The chosen format's index in the language's list (formats not offered for the language are
    // not listed, so it may differ from the row); -1 with none.
    int FormatIndex() const;
    void SelectFormatIndex(int index);
    // The formats as the dialog left them (edited texts, defaults), stored by the caller on OK.
    const TDateTimeOptions& Options() const { return options_; }

private:
    void Refresh();
    void EditFormat();
    bool SelectionIsTime() const;
    TDoc& doc_;
    double moment_;
    TDateTimeOptions options_;
};

// Edits one date or time format: the picture, its preview in the language and the legend.
class TEditDateFormatForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TEditDateFormatForm(
        const std::u16string& format, bool time, int32_t language, double moment, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    std::u16string Format() const;

    QLineEdit* formatEdit = nullptr;
    QLabel* preview = nullptr;
    QLabel* legend = nullptr;

private:
    bool time_;
    int32_t language_;
    double moment_;
};

struct TFieldKind {
    const char* Name;
    uint8_t Code;
    const char16_t* Switch;
    uint8_t Flags; // 1 no case, 2 number format, 4 date, 8 time, 16 style, 32 search direction, 64 bookmark
};

class TFieldForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // code 255 inserts a new field; otherwise the fields' instructions are edited.
    TFieldForm(TDoc& doc, uint8_t code, const std::vector<std::u16string>& texts, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    const TFieldKind& Kind() const;
    uint8_t Code() const;
    // The arguments after the keyword for the chosen kind and formats.
    std::u16string Arguments(const std::u16string& oldText) const;

    QListWidget* kindList = nullptr;
    QLabel* description = nullptr;
    QComboBox* caseBox = nullptr;
    QComboBox* numberBox = nullptr;
    QComboBox* dateBox = nullptr;
    QComboBox* styleBox = nullptr;
    QCheckBox* bottomBox = nullptr;
    QComboBox* bookmarkBox = nullptr;
    QCheckBox* hyperlinkBox = nullptr;
    QCheckBox* relativeBox = nullptr;
    // Note Reference: the kind of note, its notes and "Insert formatted".
    QComboBox* noteKindBox = nullptr;
    QLabel* noteLabel = nullptr;
    QListWidget* noteList = nullptr;
    QCheckBox* formattedBox = nullptr;

private:
    void KindChanged();
    void FillNotes();
    bool NoteKind() const;
    TDoc& doc_;
    std::vector<TNoteChoice> notes_;
    std::vector<const TNoteChoice*> shownNotes_;
    std::u16string noteBookmark_;
    size_t fieldCount_ = 0;
    std::vector<std::u16string> dateFormats_;
    size_t firstTime_ = 0;
};

class TIndexEntryForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // Mark Index Entry, starting from the entry text.
    TIndexEntryForm(const std::u16string& entry, TDoc& doc, QWidget* parent = nullptr);
    // Mode 0: Mark Index Entry; mode 1: Modify Index Entry (OK in place of Mark All); both start
    // from the XE instruction.
    TIndexEntryForm(TDoc& doc, const std::u16string& instruction, int mode, QWidget* parent = nullptr);
    // 1 mark this entry (or OK), 8 mark all occurrences, 2 cancelled.
    int Answer() const { return answer_; }
    std::u16string Instruction() const;
    std::u16string EntryText() const;
    void DlgButtonClick(QObject* sender) override;

    QLineEdit* mainEdit = nullptr;
    QLineEdit* subEdit = nullptr;
    QRadioButton* pageButton = nullptr;
    QRadioButton* crossButton = nullptr;
    QLineEdit* crossEdit = nullptr;
    QRadioButton* rangeButton = nullptr;
    QComboBox* rangeBox = nullptr;
    QCheckBox* boldBox = nullptr;
    QCheckBox* italicBox = nullptr;
    QComboBox* idBox = nullptr;
    QPushButton* markAllButton = nullptr;

private:
    void Build(TDoc& doc, int mode);
    // The entry checks of Mark and Mark All; a refusal names its fault and keeps the dialog open.
    bool CheckEntry(bool all);
    TDoc& doc_;
    int answer_ = 2;
};

class TIndexForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // `doc`: the document the index is for (its caret section gives automatic columns and the line
    // between them in the preview).
    TIndexForm(const TIndexOptions& options, TDoc* doc, QWidget* parent = nullptr);
    TIndexOptions Options() const;
    QRadioButton* indentedButton = nullptr;
    QRadioButton* runInButton = nullptr;
    QSpinBox* columnsBox = nullptr;
    QCheckBox* headingsBox = nullptr;
    QCheckBox* rightAlignBox = nullptr;
    QComboBox* leaderBox = nullptr;
    QLineEdit* bookmarkEdit = nullptr;
    // The identifier whose entries the index takes (editable; lists those the document's entries use).
    QComboBox* idBox = nullptr;
    QComboBox* languageBox = nullptr;
    // The preview: the index the options make of a sample document, drawn by the document painter.
    QScrollArea* previewArea = nullptr;
    QLabel* preview = nullptr;
    // The instruction the preview was last built from.
    std::u16string PreviewInstruction() const;

private:
    void UpdatePreview();
    TIndexOptions base_;
    TDoc* doc_;
};

// Insert Page Numbers: where the numbers go, their alignment and whether the first page shows one.
class TPageNumForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // `settings`: position (0 top, 1 bottom), alignment (0-4), first page (0 or 1).
    TPageNumForm(const std::array<uint8_t, 3>& settings, QWidget* parent = nullptr);
    std::array<uint8_t, 3> Settings() const;

    QComboBox* positionBox = nullptr;
    QCheckBox* firstPageBox = nullptr;
    QComboBox* alignmentBox = nullptr;
    QPushButton* formatButton = nullptr;
    // A miniature of the caret's page with the number's place marked.
    QLabel* previewImage = nullptr;

private:
    void UpdatePreview();
};

// The dialogs of the field commands.
class TQtFieldDialogs final : public IFieldDialogs {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<TDateTimeAnswer> DateTime(TDoc& doc, double moment) override;
    std::optional<TFieldAnswer> Field(
        TDoc& doc, uint8_t code, const std::vector<std::u16string>& texts) override;
    std::optional<TIndexOptions> Index(const TIndexOptions& options, TDoc& doc) override;
    std::optional<TIndexEntryAnswer> IndexEntry(const std::u16string& entry, TDoc& doc) override;
    std::filesystem::path ConcordanceFile() override;
    std::optional<std::array<uint8_t, 3>> PageNumbers(const std::array<uint8_t, 3>& settings) override;

private:
    QPointer<QWidget> parent_;
};

// Registers Date & Time (3520), Insert field (3630), Modify field (4930), Index (5295, 5330), New
// index entry (5300, 5301), Index AutoMark (5303), Insert Page Numbers (15750) and the link commands that
// open addresses (4545, 4547).
void InstallFieldCommandUi(QWidget& parent);

} // namespace vel
