// The proofing windows as the proofing commands see them (IProofingDialogs), and the Spellcheck page
// of the Options dialog.
#pragma once

#include "commands/handlers/ProofingHandlers.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;

namespace vel {

// The Spellcheck page of the Options dialog: the spelling option bits (SCFlags).
class TSpellOptionsPage final : public QWidget {
    Q_OBJECT
public:
    explicit TSpellOptionsPage(QWidget* parent = nullptr);
    void SetOptions(uint32_t options);
    uint32_t Options() const;
    QCheckBox& Box(int i) const { return *boxes_[size_t(i)]; }
    static constexpr int kBoxes = 8;

Q_SIGNALS:
    // A box was clicked (not while the page is filled).
    void Changed();

private:
    void UpdateEnabled();
    std::array<QCheckBox*, kBoxes> boxes_ {};
    uint32_t options_ = 0;
    bool filling_ = false;
};

class TQtProofingDialogs final : public IProofingDialogs {
public:
    explicit TQtProofingDialogs(QWidget* parent);
    std::optional<THyphenationChoice> Hyphenation(
        const THyphenationOptions& options, int32_t language) override;
    TManualHyphAnswer ManualHyphenation(const TManualHyphQuestion& question) override;
    std::optional<std::u16string> Thesaurus(const std::u16string& word, int32_t language) override;
    std::optional<std::vector<std::u16string>> WordCompletion(
        TSpellchecker& checker, const std::vector<std::u16string>& words) override;
    void AutocorrectOptions(int32_t language, const std::u16string& word) override;
    void OverusedWords() override;
    bool OverusedWordsAvailable() override;
    void BrowseOverused(bool sentences, bool next) override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the proofing commands (RegisterProofingHandlers) with the windows over the main window.
void InstallProofingCommandUi(QWidget& mainWindow);

} // namespace vel
