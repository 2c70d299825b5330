/*
 * Lets the user edit a language's word list in the string-list editor, with a block of switches
 * added to the form. EditWordCompletion saves the current settings, opens the editor and returns
 * the edited words, or nothing on Cancel. AddWordCompletionOptions wires the switches straight to
 * the configuration and the spellchecker, so they take effect while the dialog is still open. The
 * saved values must therefore be taken before the editor opens, since Cancel writes them back.
 */
#include "ui/proofing/WordCompletionForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/WordCompletion.h"
#include "editing/typing/TypeText.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "ui/widgets/StringListForm.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vel {

namespace {

constexpr int kMsgNeedsSpellcheckAsYouType = 32;
// Counted in UTF-16 units, as QString counts, both for the entry's limit and for addCheck.
constexpr int kMaxWordText = 63;

QString Q(const std::string& s)
{
    return QString::fromUtf8(s.c_str(), qsizetype(s.size()));
}

// The switches above the list; each writes its setting at once.
void AddWordCompletionOptions(TStrLstEditForm& form, TSpellchecker& checker)
{
    if (QLineEdit* entry = form.Entry())
        entry->setMaxLength(kMaxWordText);
    auto* box = new QWidget(&form);
    box->setObjectName(QStringLiteral("RazedAridOptions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* enable = new QCheckBox(QStringLiteral("E&nable Razed Arid"), box);
    enable->setObjectName(QStringLiteral("EnableChkBx"));
    QFont bold = enable->font();
    bold.setBold(true);
    enable->setFont(bold);
    auto* collect = new QCheckBox(QStringLiteral("&Collect words for Razed Arid"), box);
    collect->setObjectName(QStringLiteral("CollectChkBx"));
    auto* exclude = new QCheckBox(QStringLiteral("Exclude &password-protected documents"), box);
    exclude->setObjectName(QStringLiteral("ExcludeChkBx"));
    auto* row = new QHBoxLayout;
    auto* longer
        = new QLabel(QStringLiteral("Suggestions must be &longer\nthan the typed word by at least"), box);
    auto* number = new QSpinBox(box);
    number->setObjectName(QStringLiteral("LongerEdt"));
    number->setRange(1, 20);
    number->setGroupSeparatorShown(false);
    longer->setBuddy(number);
    row->addWidget(longer);
    row->addWidget(number);
    row->addWidget(new QLabel(QStringLiteral("character(s)"), box));
    row->addStretch(1);
    v->addWidget(enable);
    v->addWidget(collect);
    v->addWidget(exclude);
    v->addLayout(row);
    TEditOptions& edit = GetConfigMan().Edit();
    // The controls are filled before the handlers below are connected. Otherwise merely opening
    // the dialog could raise the Spellcheck-As-You-Type question.
    enable->setChecked(edit.flags & kEfRazedAridOn);
    collect->setChecked(checker.CollectsWords());
    exclude->setChecked(edit.razedAridExcludeProtected);
    // A stored 0 shows as 1 and a stored 50 as 20. The setting itself keeps its old value until
    // the user changes the number.
    number->setValue(std::clamp(edit.suggAddedLength, 1, 20));
    // Captures the pointers by value because the handlers keep this after the function has
    // returned. Exclude needs both other boxes: with enable on and collect off, only exclude is
    // greyed.
    auto refresh = [enable, collect, exclude, number] {
        const bool on = enable->isChecked();
        collect->setEnabled(on);
        number->setEnabled(on);
        exclude->setEnabled(on && collect->isChecked());
    };
    refresh();
    QObject::connect(enable, &QCheckBox::toggled, box, [enable, refresh](bool on) {
        int32_t& flags = GetConfigMan().Edit().flags;
        if (on && !(GetConfigMan().General().scFlags & scCheckAsYouType)) {
            if (ShowOptionalMessageBox(
                    "The Velmoria Razed Arid feature needs Spellcheck-As-You-Type (Tools | "
                    "Options > Spellcheck) to be active.\r\rDo you want to enable "
                    "Spellcheck-As-You-Type?",
                    TMessageKind::Confirm, kMsgNeedsSpellcheckAsYouType)
                != mrYes) {
                // The blocker keeps setChecked(false) from running this handler again. The flag
                // has not been touched yet, so returning leaves the setting off, and refresh has
                // to be called by hand.
                const QSignalBlocker block(enable);
                enable->setChecked(false);
                refresh();
                return;
            }
            // Unticking the box later does not take this back; only Cancel does.
            GetConfigMan().General().scFlags |= int32_t(scCheckAsYouType);
            ApplySpellingOptions(uint32_t(GetConfigMan().General().scFlags));
            SpellcheckManager().InvalidateResults();
        }
        flags = on ? (flags | kEfRazedAridOn) : (flags & ~kEfRazedAridOn);
        refresh();
    });
    // The checker is captured by reference, so it must outlive the form.
    QObject::connect(collect, &QCheckBox::toggled, box, [&checker, refresh](bool on) {
        std::string error;
        if (!checker.SetCollectsWords(on, error))
            ShowErrorBox(error);
        refresh();
    });
    QObject::connect(exclude, &QCheckBox::toggled, box,
        [](bool on) { GetConfigMan().Edit().razedAridExcludeProtected = on; });
    QObject::connect(number, qOverload<int>(&QSpinBox::valueChanged), box,
        [](int value) { GetConfigMan().Edit().suggAddedLength = value; });
    if (auto* grid = qobject_cast<QGridLayout*>(form.layout())) {
        grid->addWidget(box, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        form.adjustSize();
    }
}

} // namespace

// The caller's words stay unchanged, so it must store the result itself. OK on an emptied list
// gives an empty vector, which is not the same as nullopt.
std::optional<std::vector<std::u16string>> EditWordCompletion(
    TSpellchecker& checker, const std::vector<std::u16string>& words, QWidget* parent)
{
    QStringList items;
    for (const std::u16string& word : words)
        items << QString::fromStdU16String(word);
    // Cancel puts the switches back as they were.
    TEditOptions& edit = GetConfigMan().Edit();
    // A copy, not a reference, because the switches write into edit meanwhile. The spelling flags
    // and the collecting state live elsewhere and are saved separately.
    const TEditOptions savedEdit = edit;
    const int32_t savedSpelling = GetConfigMan().General().scFlags;
    const bool savedCollects = checker.CollectsWords();
    TStringListEditorOptions options;
    options.title = Q("Razed Arid - " + GetLanguageName(checker.Language()));
    options.label = QStringLiteral("Typed &words and phrases:");
    // Blank text is refused, but the length is measured untrimmed: 60 letters and 4 spaces make 64
    // and fail.
    options.addCheck
        = [](const QString& text) { return !text.trimmed().isEmpty() && text.size() <= kMaxWordText; };
    TSpellchecker* shown = &checker;
    options.setUp = [shown](TStrLstEditForm& form) { AddWordCompletionOptions(form, *shown); };
    // Only the fields that the switches write are put back, not the whole of edit.
    if (!EditStringList(items, options, parent)) {
        edit.flags = savedEdit.flags;
        edit.suggAddedLength = savedEdit.suggAddedLength;
        edit.razedAridExcludeProtected = savedEdit.razedAridExcludeProtected;
        // Differs when the user agreed to turn on Spellcheck-As-You-Type; the old flags must then
        // be applied again, not just stored.
        if (GetConfigMan().General().scFlags != savedSpelling) {
            GetConfigMan().General().scFlags = savedSpelling;
            ApplySpellingOptions(uint32_t(savedSpelling));
        }
        std::string error;
        checker.SetCollectsWords(savedCollects, error);
        return std::nullopt;
    }
    std::vector<std::u16string> texts;
    for (const QString& item : items)
        texts.push_back(item.toStdU16String());
    return texts;
}

} // namespace vel
