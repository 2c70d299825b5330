// The page and section dialogs: Page Settings (paper, orientation, margins, line numbers), Columns,
// Page Numbering Format and Document Properties.
#pragma once

#include "commands/handlers/SectionHandlers.h"
#include "document/doc/Doc.h"
#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"
#include "editing/insert/InsertCommands.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace vel {

class TDecimalEdit;

class TPageSetupForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TPageSetupForm(const TPageParams& setup, const TApplyToChoices& applyTo, QWidget* parent = nullptr);
    TPageParams Setup() const;
    int ApplyTo() const;
    void ControlChange(QObject* sender);
    // OK with margins the default printer cannot print asks whether to widen them.
    void DlgButtonClick(QObject* sender) override;

    // Some section of the document has a header or a footer: their distances must be printable too.
    bool hasHeaders = false;
    QComboBox* paperBox = nullptr;
    TDecimalEdit* widthEdt = nullptr;
    TDecimalEdit* heightEdt = nullptr;
    QRadioButton* portraitBtn = nullptr;
    QRadioButton* landscapeBtn = nullptr;
    std::array<TDecimalEdit*, 4> marginEdts {}; // left, right, top, bottom
    TDecimalEdit* headerEdt = nullptr;
    TDecimalEdit* footerEdt = nullptr;
    QCheckBox* lineNumbersCheck = nullptr;
    TDecimalEdit* countByEdt = nullptr;
    TDecimalEdit* startAtEdt = nullptr;
    QComboBox* restartBox = nullptr;
    QComboBox* applyToBox = nullptr;

private:
    TPageParams setup_;
    int32_t width_;
    int32_t height_;
    bool ready_ = false;
};

class TColumnEditForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TColumnEditForm(const TSectionFormat& format, int32_t textWidth, const TApplyToChoices& applyTo,
        QWidget* parent = nullptr);
    TSectionFormat Format() const;
    int ApplyTo() const;

    TDecimalEdit* countEdt = nullptr;
    TDecimalEdit* spacingEdt = nullptr;
    QCheckBox* lineCheck = nullptr;
    QComboBox* applyToBox = nullptr;

private:
    TSectionFormat format_;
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
    bool PageSettings(TPageParams& setup, TApplyToChoices& applyTo, bool hasHeaders) override;
    bool Columns(TSectionFormat& format, int32_t textWidth, TApplyToChoices& applyTo) override;
    bool PageNumberFormat(TPageNumbers& numbers) override;
    bool DocProperties(TDocProperties& props) override;
};

void InstallSectionCommandUi(QWidget& parent);

} // namespace vel
