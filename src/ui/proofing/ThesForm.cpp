/*
 * Lets the user wander through a thesaurus from a document word and hands back the word they
 * settle on. The state is lookup_, the current word, and history_, the words to go back to;
 * typing, a click in the list and a followed link change these and then call Refresh, which
 * rebuilds the list, the definitions and the Insert button from them. ShowThesaurus finds or
 * downloads the data file, runs the dialog and returns the trimmed word.
 */
#include "ui/proofing/ThesForm.h"

#include "commands/controls/HyperText.h"
#include "platform/TextConv.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "ui/widgets/HyperBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace vel {

namespace {

constexpr uint32_t kThesaurusHelpTopic = 228050;
constexpr int32_t kLinkSynonym = 0;
constexpr int32_t kLinkGoBack = 1;

QString ThesFormQ(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string ThesFormU(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Strips blanks and tabs at both ends; text of nothing else becomes empty. In "  big house\t" a is
// 2 and b is 10, so 9 characters are kept: "big house".
std::u16string Trim(std::u16string_view s)
{
    const size_t a = s.find_first_not_of(u" \t");
    if (a == std::u16string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(u" \t");
    return std::u16string(s.substr(a, b - a + 1));
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return ThesFormQ(a).compare(ThesFormQ(b), Qt::CaseInsensitive) == 0;
}

QPointer<TThesForm>& Running()
{
    static QPointer<TThesForm> form;
    return form;
}

} // namespace

// The form keeps a reference to data, which must outlive it. documentWord_ stays as given for
// comparison, while lookup_ starts as the same word and moves on.
TThesForm::TThesForm(const TThesData& data, int32_t language, const std::u16string& word, QWidget* parent)
    : TStdDlgForm(parent)
    , data_(data)
    , documentWord_(word)
    , lookup_(word)
{
    SetHelpTopic(kThesaurusHelpTopic);
    setWindowTitle(QStringLiteral("Thesaurus - %1").arg(QString::fromStdString(GetLanguageName(language))));
    DlgButtons().Button(dbkOK)->setText(QStringLiteral("Insert"));
    // Enter in the lookup box inserts the word looked up.
    DlgButtons().Button(dbkOK)->setDefault(true);
    DlgButtons().Button(dbkCancel)->setText(QStringLiteral("Close"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, DlgButtons().ReservedHeight());
    auto* lookupLbl = new QLabel(QStringLiteral("&Lookup:"), this);
    lookupEdt_ = new QLineEdit(this);
    lookupLbl->setBuddy(lookupEdt_);
    lookupBx_ = new QListWidget(this);
    defLbl_ = new QLabel(QStringLiteral("Definitions:"), this);
    defBox_ = new THyperBox(this);
    grid->addWidget(lookupLbl, 0, 0);
    grid->addWidget(defLbl_, 0, 1);
    grid->addWidget(lookupEdt_, 1, 0);
    grid->addWidget(defBox_, 1, 1, 2, 1);
    grid->addWidget(lookupBx_, 2, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    // textEdited comes from the user's typing and not from setText, so Refresh can write a
    // followed word into the edit without wiping the history here.
    connect(lookupEdt_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing starts over: the way back is forgotten.
        lookup_ = ThesFormU(text);
        history_.clear();
        Refresh();
    });
    connect(lookupBx_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!ready_ || !lookupBx_->isEnabled())
            return;
        if (!lookup_.empty())
            history_.push_back(lookup_);
        // The text has to be copied before Refresh, which clears the list and thereby deletes the
        // item.
        lookup_ = ThesFormU(item->text());
        Refresh();
    });
    connect(defBox_, &THyperBox::LinkClicked, this,
        [this](const THyperBoxHLink& link, QPoint, int) { FollowLink(link.id, link.param); });
    resize(630, 380);
    ready_ = true;
    Refresh();
    // The user starts by typing another word to look up.
    lookupEdt_->setFocus();
    lookupEdt_->selectAll();
}

// A word without an entry gets a plain message and no way back. Otherwise the text is the "Go
// back" link, if there is a history, followed by the meanings, numbered when there are two or
// more.
std::u16string TThesForm::DefinitionsText() const
{
    const std::u16string word = Trim(lookup_);
    const int32_t index = data_.Find(word);
    std::u16string out;
    if (index < 0) {
        const std::string text = word.empty()
            ? std::string("Specify text to lookup.")
            : FormatText("No definitions for \"%s\".", ThesFormQ(word).toStdString());
        return Utf8ToUtf16(text);
    }
    if (!history_.empty())
        out += std::u16string(1, hb::kBold) + MakeHyperBoxLink(kLinkGoBack, u"<-- Go back") + hb::kBold
            + hb::kBreak + hb::kBreak;
    const std::vector<std::u16string_view> meanings = data_.Meanings(size_t(index));
    for (size_t m = 0; m < meanings.size(); ++m) {
        const TThesMeaning meaning = SplitMeaning(meanings[m]);
        if (meanings.size() >= 2)
            out += std::u16string(1, hb::kBold) + Utf8ToUtf16(std::to_string(m + 1) + ". ") + hb::kBold;
        // Of a label with a parenthesised part that part alone is shown: "fast (adj)" gives
        // "(adj)". Without a "(" followed by the first ")" the whole label is used.
        const size_t open = meaning.Label.find(u'('), close = meaning.Label.find(u')');
        if (open != std::u16string_view::npos && close != std::u16string_view::npos && close > open)
            out += std::u16string(meaning.Label.substr(open, close - open + 1)) + u" ";
        else
            out += std::u16string(meaning.Label) + u" ";
        for (size_t s = 0; s < meaning.Synonyms.size(); ++s) {
            if (s > 0)
                out += u", ";
            const std::u16string_view synonym = meaning.Synonyms[s];
            // The remark in parentheses stays outside the link; blanks around the word too.
            const size_t paren = synonym.find(u'(');
            // For " quick (informal)" the body is " quick ", the name "quick" and lead 1, so the
            // output is a blank, the link "quick", a blank and then "(informal)". Without a
            // parenthesis the body is the whole synonym.
            const std::u16string_view body = synonym.substr(0, paren);
            const std::u16string name = Trim(body);
            const size_t lead = body.find(name.empty() ? u" " : std::u16string_view(name));
            const int32_t target = name.empty() ? -1 : data_.Find(name);
            // A link needs a headword to lead to, and one to the word already shown would lead
            // nowhere new. The link carries the headword's index, which FollowLink turns back into
            // the word.
            if (target >= 0 && !EqualNoCase(name, word)) {
                out += std::u16string(body.substr(0, lead));
                out += MakeHyperBoxLinkParam(kLinkSynonym, target, name);
                out += std::u16string(body.substr(std::min(body.size(), lead + name.size())));
            } else {
                out += std::u16string(body);
            }
            if (paren != std::u16string_view::npos)
                out += std::u16string(synonym.substr(paren));
        }
        out += std::u16string(2, hb::kBreak);
    }
    return out;
}

void TThesForm::Refresh()
{
    ready_ = false;
    // After typing, the edit already equals lookup_ and is left alone, because setText would move
    // the cursor to the end. After a link or a list click it is updated.
    if (ThesFormU(lookupEdt_->text()) != lookup_) {
        lookupEdt_->setText(ThesFormQ(lookup_));
        scroll_ = 0;
    }
    const std::u16string word = Trim(lookup_);
    matches_ = data_.PrefixMatches(word);
    lookupBx_->clear();
    for (const int32_t i : matches_)
        lookupBx_->addItem(ThesFormQ(data_.Headword(size_t(i))));
    lookupBx_->setEnabled(!matches_.empty());
    if (matches_.empty())
        lookupBx_->addItem(QStringLiteral("(No suggestions)"));
    defBox_->Text = DefinitionsText();
    defBox_->FormatText(0, &scroll_);
    defBox_->update();
    // Insert is off while the lookup is still exactly the document word, as when the dialog opens,
    // since there is nothing to replace.
    DlgButtons().Button(dbkOK)->setEnabled(lookup_ != documentWord_);
    ready_ = true;
}

// Going back takes the last word off the history; a synonym puts the current word on it first. An
// unknown id, an index out of range or an empty history changes nothing.
void TThesForm::FollowLink(int32_t id, int32_t param)
{
    if (id == kLinkGoBack) {
        if (history_.empty())
            return;
        lookup_ = history_.back();
        history_.pop_back();
    } else if (id == kLinkSynonym && param >= 0 && size_t(param) < data_.Count()) {
        history_.push_back(lookup_);
        lookup_ = std::u16string(data_.Headword(size_t(param)));
    } else {
        return;
    }
    scroll_ = 0;
    Refresh();
}

// Formats the definitions again for the new size but, unlike a change of word, does not reset
// scroll_. The box is null until the constructor has made it.
void TThesForm::resizeEvent(QResizeEvent* event)
{
    TStdDlgForm::resizeEvent(event);
    if (defBox_)
        defBox_->FormatText(0, &scroll_);
}

// Returns true only when the dialog ends with 1; in the other cases replacement is left as it was.
bool ShowThesaurus(const std::u16string& word, int32_t language, std::u16string& replacement, QWidget* parent)
{
    if (!HasThesaurus(language)) {
        ShowWarningBoxFmt(
            "Sorry, but the thesaurus tool is not yet available for language %s.", GetLanguageName(language));
        return false;
    }
    // A thesaurus comes with its language's dictionary archive: a missing one is offered for
    // download once, and after a declined or failed download there is nothing more to say.
    std::filesystem::path file;
    // The first pass may download, and the second checks again and gives up if the file is still
    // missing. The name is asked for in both passes, as it may be empty at first.
    for (int attempt = 0;; ++attempt) {
        file = ThesaurusFileName(language);
        std::error_code ec;
        if (!file.empty() && std::filesystem::exists(file, ec))
            break;
        if (attempt > 0)
            return false;
        CancelDictionaryDownload(language);
        QueueDictionaryDownload(language);
        DownloadQueuedDictionary(false);
    }
    const TThesData& data = LoadThesaurus(file);
    TThesForm form(data, language, word, parent);
    Running() = &form;
    const bool ok = form.exec() == 1;
    Running() = nullptr;
    if (!ok)
        return false;
    replacement = Trim(form.LookupWord());
    return true;
}

TThesForm* ThesFormInstance()
{
    return Running().data();
}

} // namespace vel
