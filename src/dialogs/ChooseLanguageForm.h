// The language chooser: a list of every language the system names, the languages a spellchecker
// serves marked, the given language selected. Spelling asks it for the language of uncoded text.
#pragma once

#include "commands/ui/StdDlgForm.h"

#include <cstdint>

class QListWidget;

namespace vel {

class TChooseLangForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TChooseLangForm(int32_t language, uint32_t flags, QWidget* parent = nullptr);
    QListWidget& LangLstBx() const { return *list_; }
    // The selected item's language, 0x80000000 when none is selected.
    int32_t Selected() const;

private:
    QListWidget* list_ = nullptr;
};

// Flags: bit 0 adds the neutral entry (1024); bit 1 answers true on OK even when the language did
// not change. The language is written back only when the answer is true.
bool ShowChooseLanguageDialog(
    int32_t& language, uint32_t flags, const QString& caption, uint32_t helpTopic, QWidget* parent = nullptr);

// Tools > Language (and the links of the panels that change the language of text): the chooser,
// starting at the language of the selection, sets the chosen one on the selection (at a caret, on
// the text typed next) as one undo step.
void InstallLanguageCommand(QWidget& mainWindow);

} // namespace vel
