// The page and section dialogs: Page Settings (paper, orientation, margins, line numbers), Columns,
// Page Numbering Format and Document Properties.
#pragma once

#include "commands/handlers/SectionHandlers.h"
#include "document/doc/Doc.h"
#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"
#include "editing/insert/InsertCommands.h"
#include "editing/sections/ColumnLayout.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QWidget;

namespace vel {

class TDecimalEdit;

// Page Settings: margins (mirrored, with the header and footer distances), the paper and its
// orientation, the layout of headers and footers, endnotes and line numbers, a preview, and Copy,
// Paste and Default for the whole setup. Every box is bound to its field of the record.
class TPageSetupForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TPageSetupForm(const TPageParams& setup, const TApplyToChoices& applyTo, QWidget* parent = nullptr);
    TPageParams Setup() const { return setup_; }
    // The setup the user confirmed with "&Default..." to become the default template's, if any.
    const std::optional<TPageParams>& AsDefault() const { return asDefault_; }
    int ApplyTo() const;
    void ControlChange(QObject* sender);
    // OK with margins the default printer cannot print asks whether to widen them.
    void DlgButtonClick(QObject* sender) override;

    // Some section of the document has a header or a footer: their distances must be printable too.
    bool hasHeaders = false;
    QTabWidget* tabs = nullptr;
    QComboBox* paperBox = nullptr;
    TDecimalEdit* widthEdt = nullptr;
    TDecimalEdit* heightEdt = nullptr;
    QRadioButton* portraitBtn = nullptr;
    QRadioButton* landscapeBtn = nullptr;
    std::array<TDecimalEdit*, 4> marginEdts {}; // left (inside), right (outside), top, bottom
    QLabel* leftLbl = nullptr;
    QLabel* rightLbl = nullptr;
    TDecimalEdit* headerEdt = nullptr;
    TDecimalEdit* footerEdt = nullptr;
    QCheckBox* mirrorCheck = nullptr;
    QCheckBox* oddEvenCheck = nullptr;
    QCheckBox* firstPageCheck = nullptr;
    QCheckBox* endnotesCheck = nullptr;
    QPushButton* lineNumbersBtn = nullptr;
    QPushButton* defaultBtn = nullptr;
    QPushButton* copyBtn = nullptr;
    QPushButton* pasteBtn = nullptr;
    QComboBox* applyToBox = nullptr;
    QLabel* previewImg = nullptr;

private:
    void Refresh(QObject* sender);
    void DrawPreview();
    bool BoxesValid();
    TPageParams setup_;
    std::optional<TPageParams> asDefault_;
    bool ready_ = false;
};

// Line Numbers: on or off, the first number, the distance from the text ("Auto" for the default) in
// the user's unit, every how many lines a number shows, and when counting starts again.
class TLineNumForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TLineNumForm(const TPageParams& setup, QWidget* parent = nullptr);
    // The record with the dialog's line numbering.
    TPageParams Setup() const { return setup_; }
    void DlgButtonClick(QObject* sender) override;

    QCheckBox* enableCheck = nullptr;
    TDecimalEdit* startEdt = nullptr;
    TDecimalEdit* distanceEdt = nullptr;
    TDecimalEdit* countByEdt = nullptr;
    QRadioButton* pageBtn = nullptr;
    QRadioButton* sectionBtn = nullptr;
    QRadioButton* continuousBtn = nullptr;

private:
    void ControlChange(QObject* sender);
    void Refresh();
    TPageParams setup_;
    bool ready_ = false;
};

// Runs the Line Numbers dialog on the record's line numbering; true on OK.
bool ShowLineNumbersDialog(TPageParams& setup, QWidget* parent);

// The Columns dialog: five patterns, the count (1 to 64), the width and spacing of each column (three
// rows at a time, a scroll bar for more), equal widths, a line between, and a preview of the page.
class TColumnEditForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TColumnEditForm(const TSectionFormat& format, const TPageParams& page, const TApplyToChoices& applyTo,
        QWidget* parent = nullptr);
    TSectionFormat Format() const { return edit_.Format(); }
    int ApplyTo() const;
    // OK asks every shown box for a valid value first.
    void DlgButtonClick(QObject* sender) override;
    // A pattern box clicked (or given the focus by its label's key); a double click also confirms.
    void ChoosePattern(int box, bool confirm);
    // The row offset: the column shown in the first row.
    int RowOffset() const { return rowOffset_; }

    static constexpr int kRows = 3;
    static constexpr int kPatterns = 5;
    std::array<QWidget*, kPatterns> patternBoxes {};
    TDecimalEdit* countEdt = nullptr;
    QCheckBox* lineCheck = nullptr;
    QScrollBar* scrollBar = nullptr;
    QLabel* colNoLbl = nullptr;
    QLabel* colWidthLbl = nullptr;
    QLabel* colSpacingLbl = nullptr;
    std::array<QLabel*, kRows> rowLbls {};
    std::array<TDecimalEdit*, kRows> widthEdts {};
    std::array<TDecimalEdit*, kRows> spacingEdts {};
    QCheckBox* equalCheck = nullptr;
    QComboBox* applyToBox = nullptr;
    QLabel* previewImg = nullptr;

private:
    void ControlChange(QObject* sender);
    void UpdateControls(QObject* sender);
    void DrawPreview();
    TColumnLayoutEdit edit_;
    TPageParams page_;
    int rowOffset_ = 0;
    bool ready_ = false;
};

class TPgnFmtForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TPgnFmtForm(const TPageNumbers& numbers, QWidget* parent = nullptr);
    TPageNumbers Numbers() const;

    QComboBox* formatBox = nullptr;
    QRadioButton* continueBtn = nullptr;
    QRadioButton* startAtBtn = nullptr;
    TDecimalEdit* startEdt = nullptr;

private:
    TPageNumbers numbers_;
};

class TDocPropertiesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TDocPropertiesForm(const TDocProperties& props, QWidget* parent = nullptr);
    TDocProperties Props() const;
    // Title, subject, author, manager, company, category, keywords; the comments take several lines.
    std::array<QLineEdit*, 7> edits {};
    QPlainTextEdit* comments = nullptr;
    // The longest text each box takes.
    static constexpr int kMaxLength = 2048;

private:
    TDocProperties props_;
};

class TQtSectionDialogs final : public ISectionDialogs {
public:
    bool PageSettings(TPageParams& setup, TApplyToChoices& applyTo, bool hasHeaders,
        std::optional<TPageParams>& asDefault) override;
    bool Columns(TSectionFormat& format, const TPageParams& page, TApplyToChoices& applyTo) override;
    bool PageNumberFormat(TPageNumbers& numbers) override;
    bool DocProperties(TDocProperties& props) override;
};

void InstallSectionCommandUi(QWidget& parent);

} // namespace vel
