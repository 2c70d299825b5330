/*
 * Shows one spelling finding at a time in a modal dialog and carries the user's decision back to
 * the checking engine, which reaches it through the ISpellingUi object installed at the end.
 * ShowSpellingDialog copies the finding, fills the widgets and blocks in exec(); ButtonClick
 * passes the pressed button to the engine and, unless the dialog is to stay open, stores the
 * outcome and ends the loop. One form serves finding after finding, so what the previous word left
 * behind must be reset before exec().
 */
#include "ui/proofing/SpellcheckForm.h"

#include "commands/manager/CommandManager.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/languages/LanguageNames.h"
#include "services/startup/ProgramTrace.h"
#include "ui/editing/language/ChooseLanguageForm.h"
#include "ui/proofing/WordCaseForm.h"
#include "ui/widgets/StringListForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vel {

namespace {

constexpr uint32_t kSpellcheckHelpTopic = 20000;
// Limits both edits. QLineEdit also cuts text set from code, so a 70-character word shows its
// first 63 characters, while the finding passed to the engine keeps all 70.
constexpr int kMaxWordChars = 63;

QString SpellcheckFormQ(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string SpellcheckFormU(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString Fmt(const char* templ, const QString& a)
{
    return QString::fromUtf8(templ).arg(a);
}

// Both values go in with one arg call, which substitutes in a single pass. With arg(a).arg(b), a
// document word containing "%2" would get the replacement put inside it.
QString Fmt(const char* templ, const QString& a, const QString& b)
{
    return QString::fromUtf8(templ).arg(a, b);
}

// The main window owns the form as its parent. When the form is deleted with it the QPointer turns
// null, so a later finding makes a new form instead of using a dead pointer.
QPointer<TSpellcheckForm>& FormSlot()
{
    static QPointer<TSpellcheckForm> form;
    return form;
}

TDoc* SpellcheckFormTargetDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

} // namespace

TSpellcheckForm::TSpellcheckForm(QWidget* mainWindow)
    : TFormEx(mainWindow)
{
    SetHelpTopic(kSpellcheckHelpTopic);
    auto* grid = new QGridLayout(this);
    misspeltWordLbl_ = new QLabel(QStringLiteral("&Missing from the dictionary:"), this);
    misspeltWordEdt_ = new QLineEdit(this);
    misspeltWordEdt_->setReadOnly(true);
    misspeltWordEdt_->setMaxLength(kMaxWordChars);
    QPalette grey = misspeltWordEdt_->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    misspeltWordEdt_->setPalette(grey);
    misspeltWordLbl_->setBuddy(misspeltWordEdt_);
    auto* replacementLbl = new QLabel(QStringLiteral("Suggested &replacement:"), this);
    rplcWithEdt_ = new QLineEdit(this);
    rplcWithEdt_->setMaxLength(kMaxWordChars);
    replacementLbl->setBuddy(rplcWithEdt_);
    suggestLstBx_ = new QListWidget(this);
    suggestLstBx_->setUniformItemSizes(true);
    // A caption's position is its button's tag, which indexes buttons_ and is what the engine
    // receives. The order must match the sdb constants, or a button would do another one's work.
    const char* captions[] = { "&Change", "C&hange All", "&Ignore", "Ignore A&ll",
        "&Add Document Word to Dictionary", "Add R&eplacement to Dictionary", "E&dit...", "Close" };
    for (int tag = 0; tag < 8; ++tag) {
        buttons_[size_t(tag)] = new QPushButton(QString::fromUtf8(captions[tag]), this);
        connect(buttons_[size_t(tag)], &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    }
    buttons_[sdbChange]->setDefault(true);
    lexCmbBx_ = new QComboBox(this);

    grid->addWidget(misspeltWordLbl_, 0, 0);
    grid->addWidget(misspeltWordEdt_, 1, 0);
    grid->addWidget(replacementLbl, 2, 0);
    grid->addWidget(rplcWithEdt_, 3, 0);
    grid->addWidget(suggestLstBx_, 4, 0, 3, 1);
    grid->addWidget(buttons_[sdbChange], 1, 1);
    grid->addWidget(buttons_[sdbChangeAll], 1, 2);
    grid->addWidget(buttons_[sdbIgnore], 2, 1);
    grid->addWidget(buttons_[sdbIgnoreAll], 2, 2);
    grid->addWidget(buttons_[sdbAddWord], 3, 1, 1, 2);
    grid->addWidget(buttons_[sdbAddReplacement], 4, 1, 1, 2);
    auto* lexRow = new QHBoxLayout;
    lexRow->addWidget(lexCmbBx_, 1);
    lexRow->addWidget(buttons_[sdbEdit]);
    grid->addLayout(lexRow, 5, 1, 1, 2);
    grid->addWidget(buttons_[sdbClose], 6, 2);

    connect(misspeltWordEdt_, &QLineEdit::textChanged, this, [this] { UpdateHints(); });
    connect(rplcWithEdt_, &QLineEdit::textChanged, this, [this] { UpdateHints(); });
    connect(lexCmbBx_, &QComboBox::currentIndexChanged, this, [this] { UpdateHints(); });
    // Selecting a row from code sends no itemClicked, so the preselection in ShowSuggestions does
    // not overwrite typed text. The "(no suggestions)" row cannot be clicked, as its list is
    // disabled.
    connect(suggestLstBx_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { rplcWithEdt_->setText(item->text()); });
    // A double click is Change (the list's tag is 0).
    connect(suggestLstBx_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        rplcWithEdt_->setText(item->text());
        ButtonClick(sdbChange);
    });
    resize(sizeHint().expandedTo(QSize(364, 195)));
}

// Rows keep the order of UserLexicons(), so a row number serves as the dictionary index in
// ButtonClick and ShowSpellingDialog. Without a checker or user dictionaries the box is empty and
// disabled, and its currentIndex() is -1.
void TSpellcheckForm::FillLexicons()
{
    lexCmbBx_->clear();
    TSpellchecker* checker = finding_.Checker;
    const bool any = checker && !checker->UserLexicons().empty();
    if (any) {
        for (const auto& lexicon : checker->UserLexicons())
            lexCmbBx_->addItem(QString::fromStdString(lexicon->FileName().filename().string()));
        // Keeps a stored index inside the list: with two dictionaries, 5 selects row 1 and -1
        // selects row 0.
        lexCmbBx_->setCurrentIndex(std::clamp(checker->CurrentUserLexicon(), 0, lexCmbBx_->count() - 1));
    }
    lexCmbBx_->setEnabled(any);
    buttons_[sdbEdit]->setEnabled(any);
}

// Runs on changes of the two edits and the dictionary box. Other methods also call it directly,
// because setting the same text or index again sends no signal although the list or the buttons
// may need new hints.
void TSpellcheckForm::UpdateHints()
{
    const QString word = misspeltWordEdt_->text();
    const QString replacement = rplcWithEdt_->text();
    buttons_[sdbChange]->setToolTip(
        Fmt("Replace current document occurrence of \"%1\" with \"%2\"", word, replacement));
    buttons_[sdbChangeAll]->setToolTip(
        Fmt("Replace all document occurrences of \"%1\" with \"%2\"", word, replacement));
    buttons_[sdbIgnore]->setToolTip(Fmt("Ignore current document occurrence of \"%1\"", word));
    buttons_[sdbIgnoreAll]->setToolTip(Fmt("Ignore all document occurrences of \"%1\"", word));
    // A replacement already among the suggestions cannot be added, so its button goes off. A
    // disabled list is skipped, because its single row may be the "(no suggestions)" notice and
    // not a word.
    bool inList = false;
    if (suggestLstBx_->isEnabled())
        for (int i = 0; i < suggestLstBx_->count(); ++i)
            inList = inList || suggestLstBx_->item(i)->text() == replacement;
    buttons_[sdbAddReplacement]->setEnabled(!inList);
    if (lexCmbBx_->currentIndex() >= 0) {
        buttons_[sdbAddWord]->setToolTip(Fmt("Add document word \"%1\" to current user dictionary", word));
        buttons_[sdbAddReplacement]->setToolTip(
            !replacement.isEmpty() && !inList ? Fmt(
                "Suggested replacement \"%1\"\nis added to the current user dictionary\nand substitutes for "
                "the document word",
                replacement)
                                              : QString());
    } else {
        buttons_[sdbAddWord]->setToolTip(QString());
        buttons_[sdbAddReplacement]->setToolTip(QString());
    }
    for (QPushButton* button : buttons_)
        button->setStatusTip(button->toolTip());
}

// Runs when the dialog opens and again when pending suggestions have been looked up, so it
// rebuilds the list from finding_ instead of adding to it. A doubled word offers its Replacement
// as the single row.
void TSpellcheckForm::ShowSuggestions()
{
    suggestLstBx_->clear();
    const std::vector<std::u16string> shown
        = finding_.Doubled ? std::vector<std::u16string> { finding_.Replacement } : finding_.Suggestions;
    for (const std::u16string& s : shown)
        suggestLstBx_->addItem(SpellcheckFormQ(s));
    suggestLstBx_->setEnabled(!shown.empty());
    if (shown.empty() && !finding_.SuggestionsPending) {
        auto* none = new QListWidgetItem(QStringLiteral("(no suggestions)"), suggestLstBx_);
        none->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    } else if (!shown.empty()) {
        // Marks the proposed replacement, or the first row if it is not listed: with "ten", "the",
        // "tea" and "the" proposed, this is row 1.
        const auto at = std::find(shown.begin(), shown.end(), finding_.Replacement);
        suggestLstBx_->setCurrentRow(at == shown.end() ? 0 : int(at - shown.begin()));
    }
    // What the user typed meanwhile stays.
    if (!rplcWithEdt_->isModified()) {
        rplcWithEdt_->setText(SpellcheckFormQ(finding_.Replacement));
        rplcWithEdt_->selectAll();
    }
    UpdateHints();
}

// The outcome starts as sdrCancel, so closing the window without a button counts as cancelling.
// The finding is copied, but its Checker is a pointer and must stay alive until the dialog has
// ended.
int TSpellcheckForm::ShowSpellingDialog(const TSpellDialogFinding& finding, std::u16string& replacement)
{
    finding_ = finding;
    outcome_ = sdrCancel;
    setWindowTitle(Fmt("Spellcheck - %1", QString::fromStdString(GetLanguageName(finding.Language))));
    misspeltWordLbl_->setText(finding.Doubled ? QStringLiteral("&Doubled words:")
                                              : QStringLiteral("&Missing from the dictionary:"));
    misspeltWordEdt_->setText(SpellcheckFormQ(finding.Word));
    // Typing for the previous word may have left this flag set, and ShowSuggestions would then
    // keep the old replacement in the edit.
    rplcWithEdt_->setModified(false);
    ShowSuggestions();
    // The suggestions take far longer than the check: the dialog shows the word at once and fills
    // them in from the event loop, while the user reads it.
    if (finding_.SuggestionsPending)
        QTimer::singleShot(0, this, [this] {
            // Tested again, because a button pressed in the meantime may already have done the
            // lookup.
            if (!finding_.SuggestionsPending)
                return;
            LookUpSuggestions(finding_);
            ShowSuggestions();
        });
    buttons_[sdbIgnore]->setEnabled(!finding.OneWord);
    FillLexicons();
    UpdateHints();
    // Centred over the main window, its bottom on the window's bottom (above the status bar).
    if (QWidget* main = parentWidget()) {
        int bottom = main->geometry().bottom();
        // The program's own status bar (asking a main window for its Qt status bar would add an empty one).
        if (const QWidget* status = main->window()->findChild<QWidget*>(QStringLiteral("StatusBar"));
            status && status->isVisible())
            bottom -= status->height();
        // With a window reaching from 100 to 900 and a status bar 20 high, bottom is 880 and a
        // dialog 250 high starts at 630. A dialog too tall for that starts at the window's top.
        const QRect frame = frameGeometry();
        move(main->geometry().center().x() - frame.width() / 2,
            std::max(main->geometry().top(), bottom - frame.height()));
    }
    rplcWithEdt_->setFocus();
    SetModalResult(0);
    // Whoever follows the running program learns which word the dialog stands on (the same window
    // comes again for each word).
    Trace("spelling dialog: " + Utf16ToUtf8(finding.Word));
    exec();
    // The dictionary picked in the box is kept however the dialog ended, cancel included, and
    // FillLexicons selects it at this checker's next finding.
    if (finding_.Checker && lexCmbBx_->currentIndex() >= 0)
        finding_.Checker->SetCurrentUserLexicon(lexCmbBx_->currentIndex());
    replacement = replacement_;
    return outcome_;
}

// Lets the engine act on the button and follows its answer: the dialog stays on the same finding,
// or closes with outcome_ and replacement_ stored. ShowSpellingDialog reads those two and ignores
// the value of exec().
void TSpellcheckForm::ButtonClick(int tag)
{
    // A change asked for before the suggestions came takes the proposed one, as it would after.
    if (finding_.SuggestionsPending
        && (tag == sdbChange || tag == sdbChangeAll || tag == sdbAddReplacement)) {
        LookUpSuggestions(finding_);
        ShowSuggestions();
    }
    // Read after the lookup above, which may just have filled the edit. The dictionary index is -1
    // when there is no user dictionary.
    std::u16string replacement = SpellcheckFormU(rplcWithEdt_->text());
    const int lexicon = lexCmbBx_->currentIndex();
    if (tag == sdbAddReplacement && replacement.empty())
        rplcWithEdt_->setFocus();
    const int result = SpellDialogButtonClick(SpellcheckFormTargetDoc(), finding_, tag, replacement, lexicon);
    if (result == kSpellDialogStaysOpen) {
        // Add may have created the first user dictionary.
        if (tag == sdbAddWord || tag == sdbAddReplacement)
            FillLexicons();
        UpdateHints();
        return;
    }
    outcome_ = result;
    replacement_ = replacement;
    SetModalResult(result == sdrCancel ? 2 : 1);
    done(result == sdrCancel ? 2 : 1);
}

namespace {

class TQtSpellingUi final : public ISpellingUi {
public:
    explicit TQtSpellingUi(QWidget& main)
        : main_(&main)
    {
    }
    int ShowSpellingDialog(const TSpellDialogFinding& finding, std::u16string& replacement) override
    {
        if (!FormSlot())
            FormSlot() = new TSpellcheckForm(main_.data());
        return FormSlot()->ShowSpellingDialog(finding, replacement);
    }
    bool ChooseLanguage(int32_t& language) override
    {
        return ShowChooseLanguageDialog(language, 2, QStringLiteral("Language"), 16000, main_.data());
    }
    // Works on a copy, so words is unchanged when EditStringList returns false. The parent is the
    // modal dialog on top, if there is one: the editor can be opened from the spelling dialog and
    // has to appear above it.
    bool EditWordList(
        std::vector<std::u16string>& words, const std::string& title, const std::u16string& initial) override
    {
        QStringList list;
        for (const std::u16string& w : words)
            list.push_back(SpellcheckFormQ(w));
        TStringListEditorOptions options;
        options.title = QString::fromStdString(title);
        options.label = QStringLiteral("&Word:");
        options.initialEntry = SpellcheckFormQ(initial);
        options.fileButtons = true;
        QWidget* parent
            = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : main_.data();
        if (!EditStringList(list, options, parent))
            return false;
        words.clear();
        for (const QString& w : list)
            words.push_back(SpellcheckFormU(w));
        return true;
    }

private:
    QPointer<QWidget> main_;
};

} // namespace

// The object is static because SetSpellingUi gets a bare pointer that must outlast this call. A
// second call destroys the earlier object, so it must not come while that one is showing a dialog.
void InstallSpellingUi(QWidget& mainWindow)
{
    static std::unique_ptr<TQtSpellingUi> ui;
    ui = std::make_unique<TQtSpellingUi>(mainWindow);
    SetSpellingUi(ui.get());
    InstallWordCaseAsker(mainWindow);
}

TSpellcheckForm* SpellcheckFormInstance()
{
    return FormSlot().data();
}

} // namespace vel
