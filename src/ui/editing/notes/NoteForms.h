// The Footnote & Endnote dialog (insert a note; where notes go, how they are numbered and marked) and
// the Convert Notes dialog (every footnote to an endnote, every endnote to a footnote, or both swap).
#pragma once

#include "commands/handlers/NoteHandlers.h"
#include "ui/widgets/StdDlgForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vel {

class TDoc;

class TFootnoteForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TFootnoteForm(TDoc& doc, const TNoteDialogRequest& request, QWidget* parent = nullptr);
    void ControlChange(QObject* sender);
    void DlgButtonClick(QObject* sender) override;
    // The dialog's records, as OK (Insert) or Apply write them back.
    TNoteDialogRequest Request() const;
    // ndrInsert, ndrApply or ndrCancel, by the button that closed the dialog.
    int Result() const;

    QRadioButton* footBtn = nullptr;
    QRadioButton* endBtn = nullptr;
    QComboBox* footLocatBox = nullptr;
    QComboBox* endLocatBox = nullptr;
    QComboBox* numFmtBox = nullptr;
    QLineEdit* startEdt = nullptr;
    QComboBox* numberingBox = nullptr;
    QLineEdit* customMarkEdt = nullptr;
    QPushButton* symbolBtn = nullptr;
    QPushButton* fontBtn = nullptr;
    QPushButton* convertBtn = nullptr;
    QComboBox* applyToBox = nullptr;

private:
    TNoteOptions& Current();
    void UpdateControls(QObject* sender);
    // The start number the box shows in the current format; 0 when it shows none.
    int32_t StartValue() const;

    TDoc& doc_;
    TNoteDialogRequest request_;
    bool updating_ = false;
    bool markIsSymbol_ = false;
    int shownFormat_ = -1;
};

class TConvertNotesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TConvertNotesForm(bool footnotes, bool endnotes, QWidget* parent = nullptr);
    int Mode() const;

    QRadioButton* f2eBtn = nullptr;
    QRadioButton* e2fBtn = nullptr;
    QRadioButton* swapBtn = nullptr;
};

// The Convert Notes dialog on the document: true when OK was pressed.
bool ShowConvertNotesDialog(TDoc& doc, QWidget* parent = nullptr);

class TQtNoteDialogs final : public INoteDialogs {
public:
    int NoteDialog(TDoc& doc, TNoteDialogRequest& request) override;
};

// Installs Footnote & endnote and Note options.
void InstallNoteCommandUi(QWidget& parent);

} // namespace vel
