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
#include "ui/proofing/HyphenationForms.h"
#include "ui/proofing/OverusedWordsForm.h"
#include "ui/proofing/SpellcheckEditForm.h"
#include "ui/proofing/ThesForm.h"
#include "ui/proofing/WordCompletionForms.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vel {

namespace {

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

// The thesaurus for the selected word, or the word at the caret; Insert replaces it.
void ThesaurusCommand(QWidget* parent)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (!doc)
        return;
    TSpellcheckManager& manager = SpellcheckManager();
    const TTextPos at = HasSelection(*doc) ? SelStartOrCaret(*doc) : doc->Caret;
    TSpellWord word = manager.WordAt(*doc, at);
    if (word.Length == 0 && at.Offset > 0)
        word = manager.WordAt(*doc, { at.Par, at.Offset - 1, 0, 0 });
    std::u16string text;
    if (word.Length > 0) {
        TParText chars(*doc->Pars[size_t(word.Par)]);
        text.assign(chars.Data() + word.Start, size_t(word.Length));
    }
    const int32_t language = word.Length > 0 ? word.Language : manager.LanguageAt(*doc, at);
    std::u16string replacement;
    if (!ShowThesaurus(text, language, replacement, parent) || commands->GetTargetDoc() != doc
        || replacement.empty())
        return;
    if (doc->CheckReadOnly())
        return;
    if (word.Length > 0)
        SetSelection(*doc, word.Par, word.Start, word.Par, word.Start + word.Length, 0);
    if (HasSelection(*doc))
        ReplaceSelectionForSpelling(*doc, replacement);
}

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

uint32_t TSpellOptionsPage::Options() const
{
    uint32_t out = options_;
    for (int i = 0; i < kBoxes; ++i)
        out = boxes_[size_t(i)]->isChecked() ? (out | kOptionBoxes[i].bit) : (out & ~kOptionBoxes[i].bit);
    // The case rule is always on.
    return out | scCheckCase;
}

void InstallProofingCommandUi(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    QPointer<QWidget> owner(&mainWindow);
    commands->RegisterHandler(cmThesaurus, [owner](int) { ThesaurusCommand(owner.data()); });
    InstallHyphenationCommandUi(mainWindow);
    InstallWordCompletionCommandUi(mainWindow);
    InstallOverusedWordsCommandUi(mainWindow);
}

} // namespace vel
