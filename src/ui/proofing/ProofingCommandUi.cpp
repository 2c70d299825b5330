/*
 * Turns the spelling option bits into check boxes and back, and gives the proofing commands their
 * windows. The options page keeps the last option word it was given, so a host calls SetOptions
 * first, listens for Changed and reads Options when it needs the result. The dialogs class holds
 * no state beyond a guarded pointer to the main window, which it passes on as parent, translating
 * each window's answer into the value the command expects. InstallProofingCommandUi joins the two
 * sides by registering one such object with the command manager, which must exist by then.
 */
#include "ui/proofing/ProofingCommandUi.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"
#include "ui/proofing/AutocorrectForms.h"
#include "ui/proofing/HyphenationForms.h"
#include "ui/proofing/OverusedWordsForm.h"
#include "ui/proofing/SpellcheckEditForm.h"
#include "ui/proofing/ThesForm.h"
#include "ui/proofing/WordCompletionForms.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vel {

namespace {

// One row of the page. The position in the table is also the index into boxes_, and rows 0 and 1
// are addressed by number in the constructor and in UpdateEnabled, so reordering the table means
// changing those too.
struct TSpellBox {
    const char* caption;
    uint32_t bit;
};
// In the page's order: the two as-you-type boxes, then what the check ignores.
constexpr TSpellBox kOptionBoxes[TSpellOptionsPage::kBoxes] = {
    { "Spellcheck As-You-&Type", scCheckAsYouType },
    { "&Underline misspellings", scUnderline },
    { "Ignore &capitalized words", scIgnoreCapitalised },
    { "Ignore &all-caps words", scIgnoreUpperCase },
    { "Ignore words with &numbers", scIgnoreDigits },
    { "Ignore words with &mixed case", scIgnoreMixedCase },
    { "Ignore &Internet and file addresses", scIgnoreAddresses },
    { "Report &doubled words", scDoubledWords },
};

} // namespace

TSpellOptionsPage::TSpellOptionsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SpellOptionsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kBoxes; ++i) {
        boxes_[size_t(i)] = new QCheckBox(QString::fromUtf8(kOptionBoxes[i].caption), this);
        layout->addWidget(boxes_[size_t(i)]);
        // toggled also fires when SetOptions calls setChecked. The enabled state must follow in
        // both cases, but Changed goes out only for the user's own clicks.
        connect(boxes_[size_t(i)], &QCheckBox::toggled, this, [this] {
            UpdateEnabled();
            if (!filling_)
                Q_EMIT Changed();
        });
        if (i == 1)
            layout->addSpacing(8);
    }
    auto* dictionaries = new QPushButton(QStringLiteral("&Spellcheckers && Dictionaries..."), this);
    dictionaries->setObjectName(QStringLiteral("SCSysBtn"));
    layout->addSpacing(8);
    layout->addWidget(dictionaries, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(dictionaries, &QPushButton::clicked, this, [this] { ShowSpellcheckersDialog(this); });
    UpdateEnabled();
}

// Keeps the whole word, not just the bits that have a box, so that Options can hand the others
// back unchanged.
void TSpellOptionsPage::SetOptions(uint32_t options)
{
    options_ = options;
    filling_ = true;
    for (int i = 0; i < kBoxes; ++i)
        boxes_[size_t(i)]->setChecked((options & kOptionBoxes[i].bit) != 0);
    filling_ = false;
    UpdateEnabled();
}

void TSpellOptionsPage::UpdateEnabled()
{
    // Underlining is a part of checking as you type.
    boxes_[1]->setEnabled(boxes_[0]->isChecked());
}

// Starts from the stored word and overwrites only the bits in the table. A disabled underline box
// still counts by its check mark, so switching off as-you-type checking does not lose that choice.
// Since scCheckCase is always added, the result can differ from what SetOptions received even if
// nothing was clicked.
uint32_t TSpellOptionsPage::Options() const
{
    uint32_t out = options_;
    for (int i = 0; i < kBoxes; ++i)
        out = boxes_[size_t(i)]->isChecked() ? (out | kOptionBoxes[i].bit) : (out & ~kOptionBoxes[i].bit);
    // The case rule is always on.
    return out | scCheckCase;
}

TQtProofingDialogs::TQtProofingDialogs(QWidget* parent)
    : parent_(parent)
{
}

std::optional<THyphenationChoice> TQtProofingDialogs::Hyphenation(
    const THyphenationOptions& options, int32_t language)
{
    // A copy of the caller's options goes to the window, so the caller's own stay as they were
    // whatever happens there.
    THyphenationChoice choice { options, false };
    const int answer = ShowHyphenationOptions(choice.Options, language, parent_.data());
    if (answer == 1)
        return std::nullopt;
    // Answer 1 has already returned with no choice; 2 asks for manual hyphenation, and any other
    // value returns the options with Manual false.
    choice.Manual = answer == 2;
    return choice;
}

TManualHyphAnswer TQtProofingDialogs::ManualHyphenation(const TManualHyphQuestion& question)
{
    return ShowManualHyphenation(question, parent_.data());
}

std::optional<std::u16string> TQtProofingDialogs::Thesaurus(const std::u16string& word, int32_t language)
{
    // Handed back only when the window reports success; otherwise the caller gets nullopt, which
    // is distinct from an empty replacement.
    std::u16string replacement;
    if (!ShowThesaurus(word, language, replacement, parent_.data()))
        return std::nullopt;
    return replacement;
}

std::optional<std::vector<std::u16string>> TQtProofingDialogs::WordCompletion(
    TSpellchecker& checker, const std::vector<std::u16string>& words)
{
    return EditWordCompletion(checker, words, parent_.data());
}

void TQtProofingDialogs::AutocorrectOptions(int32_t language, const std::u16string& word)
{
    ShowAutocorrectOptions(parent_.data(), language, word);
}

void TQtProofingDialogs::OverusedWords()
{
    ShowOverusedWords(parent_.data());
}

bool TQtProofingDialogs::OverusedWordsAvailable()
{
    return !parent_.isNull();
}

void TQtProofingDialogs::BrowseOverused(bool sentences, bool next)
{
    // The parent is taken by reference here, so a destroyed main window has to be ruled out first;
    // the other calls can pass a null pointer.
    if (parent_)
        BrowseOverusedWords(*parent_, sentences, next);
}

void InstallProofingCommandUi(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtProofingDialogs> dialogs;
    // The order matters: the new set is registered while the old one is still alive, and the
    // assignment to dialogs then destroys the old one. Moving the unique_ptr does not move the
    // object, so the reference given to the handlers stays valid.
    auto made = std::make_unique<TQtProofingDialogs>(&mainWindow);
    RegisterProofingHandlers(*commands, *made);
    dialogs = std::move(made);
}

} // namespace vel
