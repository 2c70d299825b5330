// "Add Word To Dictionary": before a word with capitals goes into a user dictionary, the user picks
// whether it is written in lower case (three patterns), always capitalised (two) or always in
// capitals (one).
#pragma once

#include "proofing/spelling/WordCase.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>

class QLabel;
class QRadioButton;

namespace vel {

class TAdjustWordCaseForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TAdjustWordCaseForm(const TWordCaseForms& forms, QWidget* parent = nullptr);
    // The checked option: 0 lower case, 1 capitalised, 2 capitals.
    int Chosen() const;
    QRadioButton& RadBtn(int index) const { return *radios_[size_t(index)]; }
    QLabel& Pattern(int index) const { return *patterns_[size_t(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QRadioButton*, 3> radios_ {};
    std::array<QLabel*, 3> patterns_ {};
};

// Installs the dialog as the program's way of asking (AskWordCase).
void InstallWordCaseAsker(QWidget& mainWindow);

} // namespace vel
