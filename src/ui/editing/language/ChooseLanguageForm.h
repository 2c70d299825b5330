// The language chooser: the languages the user chose last, a line, then every language the system
// names; the languages a spellchecker serves are marked and the given language is selected. The
// Language command, the find window's language criteria, the reveal panel and spelling ask it.
#pragma once

#include "ui/widgets/StdDlgForm.h"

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
    // How many recent languages head the list (the line is drawn under the last of them).
    int RecentCount() const { return recentCount_; }

private:
    QListWidget* list_ = nullptr;
    int recentCount_ = 0;
};

// Fills a list with the recent languages (a line under the last of them), the neutral entry with
// flag bit 0, then every language, and selects `language`; each item holds its id (Qt::UserRole).
// Answers how many recent languages head the list.
int FillLanguageList(QListWidget& list, int32_t language, uint32_t flags);

// Flags: bit 0 adds the neutral entry (1024); bit 1 answers true on OK even when the language did
// not change. The language is written back only when the answer is true.
bool ShowChooseLanguageDialog(
    int32_t& language, uint32_t flags, const QString& caption, uint32_t helpTopic, QWidget* parent = nullptr);

} // namespace vel
