// The hyphenation windows: the options of a document (THyphOptForm), the editor of a language's
// exception words (TCustomizeHyphForm) and the manual hyphenation of one word (TManualHyphForm with
// its THyphenationBox), and the Hyphenation commands that run them.
#pragma once

#include "editing/hyphenation/HyphenateManually.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "ui/widgets/FormEx.h"
#include "ui/widgets/StdDlgForm.h"

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vel {

class TDecimalEdit;
class TLangHyphData;

class THyphOptForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // Answers of exec(): OK 1, Cancel 2, "&Manual..." kManualAnswer.
    static constexpr int kManualAnswer = 3;
    THyphOptForm(const THyphenationOptions& options, int32_t language, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    THyphenationOptions Options() const;

    QCheckBox* AutoBx = nullptr;
    QCheckBox* CapsBx = nullptr;
    TDecimalEdit* HyphZoneEdt = nullptr;
    TDecimalEdit* HyphLimitEdt = nullptr;
    QPushButton* CustomizeBtn = nullptr;
    QPushButton* ManualBtn = nullptr;

private:
    void ManualClick();
    THyphenationOptions options_;
    int32_t language_;
};

class TCustomizeHyphForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TCustomizeHyphForm(TLangHyphData& data, const std::u16string& pattern, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    // The normalised pattern of the edit: no blanks, U+00AD as "-", one "-" of each run, none at the
    // ends.
    static std::u16string NormalizePattern(std::u16string_view typed);
    // Replaces the lists by a file's lines (one form each) or writes the forms to a file.
    bool LoadFromFile(const QString& file);
    bool SaveToFile(const QString& file) const;
    // The first "Hyphenation Patterns N.txt" that does not exist in the folder.
    static QString FreeFileName(const QString& folder);

    const std::vector<std::u16string>& Forms() const { return forms_; }

    QLineEdit* PatternEdt = nullptr;
    QListWidget* PatternLstBx = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* SaveBtn = nullptr;

private:
    void PatternChanged(bool fromClick);
    void AddClick();
    void DelClick();
    void FillList();
    int RowOfWord(const std::u16string& plain) const;

    TLangHyphData& data_;
    std::vector<std::u16string> words_;
    std::vector<std::u16string> forms_;
    bool filling_ = false;
};

// The word with its characters' gaps: grey zones that must stay, the suggestions as red lines and
// the chosen gap marked in blue.
class THyphenationBox final : public QWidget {
    Q_OBJECT
public:
    explicit THyphenationBox(QWidget* parent = nullptr);
    void SetWord(
        const std::u16string& word, const std::vector<int32_t>& points, int32_t leftZone, int32_t rightZone);
    void SetPoints(const std::vector<int32_t>& points);
    int32_t Chosen() const { return chosen_; }
    void SetChosen(int32_t point);
    // The last suggestion inside the allowed range, or -1.
    int32_t LastAllowedSuggestion() const;
    // The gap nearest to an x position of the box, clamped into the allowed range.
    int32_t GapAt(int x) const;
    int GapX(int32_t gap) const;
    const std::vector<int32_t>& Points() const { return points_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void ChosenChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int32_t ClampToAllowed(int32_t gap) const;
    std::u16string word_;
    std::vector<int> lefts_; // left edge of each character, and the end
    std::vector<int32_t> points_;
    int32_t leftZone_ = 0;
    int32_t rightZone_ = 0;
    int32_t chosen_ = -1;
};

class TManualHyphForm final : public TFormEx {
    Q_OBJECT
public:
    // Answers of exec(): "&Hyphenate" kYes, "Do&n't Hyphenate" kNo, Cancel 2.
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    TManualHyphForm(const TManualHyphQuestion& question, QWidget* parent = nullptr);

    THyphenationBox* Box = nullptr;
    QLabel* HintLbl = nullptr;
    QPushButton* HyphenateBtn = nullptr;
    QPushButton* DontBtn = nullptr;
    QPushButton* CustomizeBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void UpdateButtons();
    void CustomizeClick();
    TManualHyphQuestion question_;
};

// 0 after OK (options updated), 2 after "&Manual..." (options updated), 1 after Cancel (exception
// edits made meanwhile undone).
int ShowHyphenationOptions(THyphenationOptions& options, int32_t language, QWidget* parent);
bool ShowHyphenationExceptions(TLangHyphData& data, const std::u16string& pattern, QWidget* parent);
TManualHyphAnswer ShowManualHyphenation(const TManualHyphQuestion& question, QWidget* parent);

} // namespace vel
