/*
 * Shows a list of languages and applies the chosen one to the text of the target document. The
 * command handler reads the language at the selection, runs the dialog with it, and formats the
 * characters with a record in which only the language is set. The dialog function can also be
 * called on its own: it changes the caller's language only when it answers true, and its flags
 * decide which rows appear and whether an unchanged choice counts.
 */
#include "dialogs/ChooseLanguageForm.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {
// Marks the absence of a language: the list gets no row for it, Selected() returns it when no row
// is current, and the command never applies it.
constexpr int32_t kNotSet = int32_t(0x80000000u);
// The undo list names the step "change language".
constexpr uint8_t kChangeLanguageKind = 38;
constexpr uint32_t kLanguageHelpTopic = 16000;

void LanguageCommand(TCommandManager& commands, QWidget* parent)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const TCharFormat current = CurrentCharFormat(commands, *doc, cmLanguage);
    int32_t language = current[csLanguage];
    // The target is compared again because the program keeps handling events while the dialog is
    // open, and `doc` may no longer be the target.
    if (!ShowChooseLanguageDialog(language, 0, QStringLiteral("Language"), kLanguageHelpTopic, parent)
        || commands.GetTargetDoc() != doc || language == kNotSet)
        return;
    // Only the language changes; every other slot stays as the text has it.
    TCharFormat record = UnsetCharFormat();
    record[csLanguage] = language;
    // Remembered so that the step is renamed only if the command put a new operation there;
    // otherwise an earlier, unrelated step would take the name.
    const TOperation* before = OperationAtUndoIndex(*doc);
    doc->ExecuteCommand(dcFormatCharacters, 0, 0, PtrArg(&record), 0);
    if (TOperation* done = OperationAtUndoIndex(*doc); done && done != before)
        done->Kind = kChangeLanguageKind;
}

} // namespace

TChooseLangForm::TChooseLangForm(int32_t language, uint32_t flags, QWidget* parent)
    : TStdDlgForm(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 10, 9, DlgButtons().ReservedHeight());
    list_ = new QListWidget(this);
    layout->addWidget(list_);
    std::vector<std::pair<std::string, int32_t>> items;
    for (const int32_t id : KnownLanguageIds())
        items.emplace_back(GetLanguageName(id), id);
    // Sorted by name, then by id for equal names. The neutral entry is inserted afterwards so that
    // it stays on top.
    std::sort(items.begin(), items.end());
    if (flags & 1)
        items.insert(items.begin(), { GetLanguageName(kLanguageNone), kLanguageNone });
    // Looked up after the neutral entry went in, so that entry is not added twice. A language
    // missing from the list gets a row at the end, so the current value can still be selected.
    const bool known
        = std::any_of(items.begin(), items.end(), [language](const auto& i) { return i.second == language; });
    if (!known && language != 0 && language != kNotSet)
        items.emplace_back(GetLanguageName(language), language);
    TSpellcheckManager& spelling = SpellcheckManager();
    for (const auto& [name, id] : items) {
        // A spellchecker serves the marked languages.
        const bool served = id != kLanguageNone && spelling.HasSpellchecker(id);
        auto* item = new QListWidgetItem(QString::fromUtf8((served ? "\u2713 " : "    ") + name), list_);
        // The id travels with the row, so Selected() does not depend on the text, which carries
        // the mark or padding.
        item->setData(Qt::UserRole, id);
        if (id == language)
            list_->setCurrentItem(item);
    }
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(list_); });
    resize(320, 240);
}

int32_t TChooseLangForm::Selected() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : kNotSet;
}

bool ShowChooseLanguageDialog(
    int32_t& language, uint32_t flags, const QString& caption, uint32_t helpTopic, QWidget* parent)
{
    TChooseLangForm form(language, flags, parent);
    form.setWindowTitle(caption);
    form.SetHelpTopic(helpTopic);
    if (form.exec() != 1)
        return false;
    const int32_t chosen = form.Selected();
    // With 1033 passed in and 1033 chosen, flags 0 answers false and flags 2 answers true. An
    // empty selection is not filtered out, so callers must check for 0x80000000 themselves.
    if (chosen == language && !(flags & 2))
        return false;
    language = chosen;
    return true;
}

void InstallLanguageCommand(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The QPointer turns null if the window is destroyed, and the dialog then opens without a
    // parent.
    commands->RegisterHandler(cmLanguage, [commands, owner = QPointer<QWidget>(&mainWindow)](int) {
        LanguageCommand(*commands, owner.data());
    });
}

} // namespace vel
