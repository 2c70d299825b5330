/*
 * Shows and edits the autocorrect settings of a language, and asks the user about single
 * corrections during a pass. The options dialog and its sub-dialogs write straight into the live
 * settings, so the options dialog keeps snapshots from its construction and puts them back on
 * Cancel. Its replacement list is a model over the options' pair vector: code that changes the
 * vector rebuilds the model before it selects a row. For the prompt, BeginPass blocks the other
 * windows, Ask waits in a local event loop for an answer, and EndPass gives the windows back.
 */
#include "ui/proofing/AutocorrectForms.h"
#include "ui/proofing/X11CapsLock.h"

#include "editing/spelling/DocSpellcheck.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "editing/typing/TypeText.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"
#include "ui/widgets/StringListForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
std::u16string U(const QString& text)
{
    return text.toStdU16String();
}

QString AutocorrectFormsLanguageCaption(int32_t language)
{
    return QString::fromStdString(GetLanguageName(language));
}

void Fit(TStdDlgForm& form, QLayout* layout)
{
    layout->setContentsMargins(8, 8, 8, form.DlgButtons().ReservedHeight() + 8);
    form.resize(form.sizeHint());
    form.DlgButtons().PlaceButtons();
}

bool HasControlChar(const QString& text)
{
    // Tab (0x09) is among these characters. A pair is kept as one string of key, tab and value,
    // and is saved as one line, so a tab in the key or a line break in either half would change
    // how it is split or read back.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

} // namespace

TAutocorrectDisplay& AutocorrectDisplay()
{
    return GetConfigMan().autocorrect.display;
}

bool EditAutocorrectStringList(QWidget* parent, const QString& title, const QString& label,
    std::vector<std::u16string>& items, const std::function<bool(const std::u16string&)>& accept)
{
    QStringList list;
    for (const std::u16string& item : items)
        list << QString::fromStdU16String(item);
    TStringListEditorOptions options;
    options.title = title;
    options.label = label;
    if (accept)
        options.addCheck = [accept](const QString& text) { return accept(text.toStdU16String()); };
    if (!EditStringList(list, options, parent))
        return false;
    items.clear();
    for (const QString& item : list)
        items.push_back(item.toStdU16String());
    return true;
}

// ---- language-specific flags ----

TLangSpecificFlagsForm::TLangSpecificFlagsForm(
    const QString& caption, const std::vector<std::string>& items, uint32_t flags, QWidget* parent)
    : TStdDlgForm(parent)
    , flags_(flags)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    list = new QListWidget(this);
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(items[i]), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState((flags & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    Fit(*this, layout);
}

uint32_t TLangSpecificFlagsForm::Flags() const
{
    // Starts from the flags passed in, so bits without a list entry come back unchanged. With
    // three entries and flags 0x12, checking entry 0 and clearing entry 1 gives 0x11: bit 4 has no
    // entry and stays.
    uint32_t flags = flags_;
    for (int i = 0; i < list->count() && i < 32; ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            flags |= 1u << i;
        else
            flags &= ~(1u << i);
    }
    return flags;
}

bool EditLangSpecificFlags(
    QWidget* parent, const QString& caption, const std::vector<std::string>& items, uint32_t& flags)
{
    TLangSpecificFlagsForm form(caption, items, flags, parent);
    if (form.exec() != 1)
        return false;
    flags = form.Flags();
    return true;
}

// ---- the list model ----

TReplacementModel::TReplacementModel(
    TAutocorrectLangOptions& options, std::vector<std::u16string> builtIn, QObject* parent)
    : QAbstractListModel(parent)
    , options_(options)
    , builtIn_(std::move(builtIn))
{
    // Rebuild looks up each pair with a binary search, which needs this order. It is plain string
    // order and need not match the order of the options' own list.
    std::sort(builtIn_.begin(), builtIn_.end());
    Rebuild();
}

void TReplacementModel::Rebuild()
{
    // Divides the pairs into user-added and built-in ones. Both vectors hold positions in RplcTxt,
    // so they are stale after a change to it until this runs again. The whole string is compared,
    // value included, so a built-in key with a changed value counts as user-added. The reset makes
    // the view lose its current row, and callers that want one select it again.
    beginResetModel();
    user_.clear();
    builtInRows_.clear();
    for (int32_t i = 0; i < int32_t(options_.RplcTxt.size()); ++i)
        (std::binary_search(builtIn_.begin(), builtIn_.end(), options_.RplcTxt[size_t(i)]) ? builtInRows_
                                                                                           : user_)
            .push_back(i);
    endResetModel();
}

int TReplacementModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(options_.RplcTxt.size());
}

int32_t TReplacementModel::PairOfRow(int row) const
{
    // Turns a view row into an index in RplcTxt, or -1 outside the list. With user items first,
    // user_ {1, 4} and builtInRows_ {0, 2, 3}, row 1 is pair 4, and row 3 is entry 3 - 2 = 1 of
    // the built-in rows, pair 2.
    if (row < 0 || row >= int(options_.RplcTxt.size()))
        return -1;
    if (!AutocorrectDisplay().UserFirst)
        return row;
    return row < int(user_.size()) ? user_[size_t(row)] : builtInRows_[size_t(row) - user_.size()];
}

int TReplacementModel::RowOfPair(int32_t pair) const
{
    // The inverse of PairOfRow: with the same vectors, pair 2 is at position 1 of the built-in
    // rows and gives row 2 + 1 = 3. A negative pair, as from a failed search, gives -1.
    if (pair < 0)
        return -1;
    if (!AutocorrectDisplay().UserFirst)
        return pair;
    for (size_t r = 0; r < user_.size(); ++r)
        if (user_[r] == pair)
            return int(r);
    for (size_t r = 0; r < builtInRows_.size(); ++r)
        if (builtInRows_[r] == pair)
            return int(user_.size() + r);
    return -1;
}

bool TReplacementModel::IsUserAdded(int32_t pair) const
{
    return std::find(user_.begin(), user_.end(), pair) != user_.end();
}

bool TReplacementModel::BuiltInMissing() const
{
    // A built-in item that was deleted or given another value is no longer matched in Rebuild, so
    // fewer rows than built-in items means there is something to restore.
    return builtInRows_.size() < builtIn_.size();
}

QVariant TReplacementModel::data(const QModelIndex& index, int role) const
{
    const int32_t pair = PairOfRow(index.row());
    if (pair < 0)
        return {};
    if (role == Qt::DisplayRole) {
        // Works on a copy of the pair: a nonbreaking space is shown as a degree sign to make it
        // visible, while the stored value and the edit fields keep the real character.
        TReplaceText_Pair p = options_.GetPair(pair);
        std::replace(p.Value.begin(), p.Value.end(), u'\u00A0', u'\u00B0');
        return Q(p.Key) + QStringLiteral("\t") + Q(p.Value);
    }
    if (role == Qt::FontRole && AutocorrectDisplay().UserBold && IsUserAdded(pair)) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

// ---- the options dialog ----

TAutocorrectOptionsForm::TAutocorrectOptionsForm(int32_t language, QWidget* parent)
    : TStdDlgForm(parent)
    , options(AutocorrectLangOptions(language))
    , copy_(options.CreateCopy())
    , flags_(AutocorrectFlags())
    , bullets_(AutoBulletFlags())
    , fileExts_(GetConfigMan().autocorrect.fileExts)
    , display_(AutocorrectDisplay())
{
    // By now copy_, flags_, bullets_, fileExts_ and display_ hold the settings as they were. A
    // further setting that is edited in place here needs its own snapshot and a line in the Cancel
    // branch of DlgButtonClick.
    setWindowTitle(QStringLiteral("AutoCorrect Options: %1").arg(AutocorrectFormsLanguageCaption(language)));
    SetHelpTopic(20150);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto box = [&](const char* caption, int row, int column) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), this);
        grid->addWidget(b, row, column);
        connect(b, &QCheckBox::toggled, this, [this] {
            if (!filling_) {
                ReadFlags();
                RefreshControls();
            }
        });
        return b;
    };
    auto button = [&](const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        // Push buttons in a dialog are auto-default in Qt, so without this Return in an edit field
        // could press one of them.
        b->setAutoDefault(false);
        return b;
    };
    asYouType = box("Autocorrect as you &type", 0, 0);
    initCaps = box("Correct TWo INitial CApita&ls", 1, 0);
    capSent = box("Capitalize first letter of &sentences", 2, 0);
    capSentExceptions = button("Except&ions...");
    grid->addWidget(capSentExceptions, 2, 1);
    capsLock = box("Correct accidental use of &cAPS LOCK key", 3, 0);
    smartSpaces = box("Smart space mana&gement", 4, 0);
    rules = button("Rules...");
    grid->addWidget(rules, 4, 1);
    replaceQuotes = box("Replace \"&quotes\" with", 5, 0);
    auto* quotes = new QHBoxLayout;
    const char* quoteCaptions[4] = { "\u201C \u201D", "\u00AB \u00BB", "\u201E \u201C", "\u00BB \u00AB" };
    for (int i = 0; i < 4; ++i) {
        quoteStyles[i] = new QRadioButton(QString::fromUtf8(quoteCaptions[i]), this);
        quotes->addWidget(quoteStyles[i]);
        connect(quoteStyles[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !filling_)
                options.QuoteStyle = uint8_t(i);
        });
    }
    grid->addLayout(quotes, 5, 1);
    formatUrl = box("Format Internet addresses with &hyperlinks", 6, 0);
    fileExtensions = button("Supp&orted File Extensions...");
    grid->addWidget(fileExtensions, 6, 1);
    ordinals = box("Format ordinals (&1st, 2nd, etc) with superscript", 7, 0);
    ordinalsButton = button("Ordi&nals...");
    grid->addWidget(ordinalsButton, 7, 1);
    fractions = box("Format fractions (1/2) with s&uperscript and subscript (\u00BD)", 8, 0);
    otherExceptions = button("Other E&xceptions...");
    grid->addWidget(otherExceptions, 8, 1);
    numbering = box("Automatic &bulleted and numbered lists", 9, 0);
    bulletOptions = new QToolButton(this);
    bulletOptions->setText(QStringLiteral("..."));
    bulletOptions->setToolTip(QStringLiteral("Options"));
    grid->addWidget(bulletOptions, 9, 1, Qt::AlignLeft);
    horizontalLine = box("Replace h&yphens with horizontal line", 10, 0);
    moreOptions = button("More Options...");
    grid->addWidget(moreOptions, 10, 1);
    replaceText = box("R&eplace text", 11, 0);
    replaceOptions = new QToolButton(this);
    replaceOptions->setText(QStringLiteral("..."));
    replaceOptions->setToolTip(QStringLiteral("Options"));
    grid->addWidget(replaceOptions, 11, 1, Qt::AlignLeft);

    auto* edits = new QGridLayout;
    layout->addLayout(edits);
    replaceEdit = new QLineEdit(this);
    replaceEdit->setMaxLength(32);
    withEdit = new QLineEdit(this);
    auto* replaceLabel = new QLabel(QStringLiteral("&Replace:"), this);
    replaceLabel->setBuddy(replaceEdit);
    auto* withLabel = new QLabel(QStringLiteral("&With:"), this);
    withLabel->setBuddy(withEdit);
    edits->addWidget(replaceLabel, 0, 0);
    edits->addWidget(withLabel, 0, 1);
    edits->addWidget(replaceEdit, 1, 0);
    edits->addWidget(withEdit, 1, 1);
    pairList = new QListView(this);
    model = new TReplacementModel(options, BuiltInReplacements(options.Language), this);
    pairList->setModel(model);
    pairList->setUniformItemSizes(true);
    edits->addWidget(pairList, 2, 0, 1, 2);
    auto* pairButtons = new QHBoxLayout;
    addButton = button("&Add");
    replaceButton = button("Re&place");
    deleteButton = button("&Delete");
    loadButton = button("Load Fro&m File...");
    saveButton = button("Sa&ve To File...");
    restoreButton = button("Restore De&fault...");
    for (QPushButton* b : { addButton, replaceButton, deleteButton, loadButton, saveButton, restoreButton })
        pairButtons->addWidget(b);
    layout->addLayout(pairButtons);

    // textEdited comes from typing, not from setText. The selection handler below can therefore
    // fill both fields without starting a search that would move the selection again.
    connect(replaceEdit, &QLineEdit::textEdited, this, [this] { OnEdited(false); });
    connect(withEdit, &QLineEdit::textEdited, this, [this] { OnEdited(true); });
    // setModel creates the selection model, so this connection has to follow it. SelectPair sets
    // filling_ while it moves the current row, which keeps this handler from overwriting what the
    // user is typing; a click or an arrow key in the list does load the pair into the fields.
    connect(pairList->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& index) {
            if (filling_)
                return;
            const TReplaceText_Pair pair = options.GetPair(model->PairOfRow(index.row()));
            replaceEdit->setText(Q(pair.Key));
            withEdit->setText(Q(pair.Value));
            RefreshControls();
        });
    connect(addButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(replaceButton, &QPushButton::clicked, this, [this] { ReplacePair(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { Delete(); });
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (ShowMessageBox(
                "Do you want to restore the default \"Replace With\" items?", TMessageKind::Confirm, mbYesNo)
            == mrYes)
            RestoreDefault();
    });
    connect(loadButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Load From File"), {}, QStringLiteral("Plain text (*.txt);;All files (*)"));
        if (!file.isEmpty() && !LoadFromFile(file))
            ShowErrorBox("The file could not be read.");
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        QString name = windowTitle();
        name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save To File"),
            name + QStringLiteral(".txt"), QStringLiteral("Plain text (*.txt)"));
        if (!file.isEmpty() && !SaveToFile(file))
            ShowErrorBox("The file could not be written.");
    });
    connect(rules, &QPushButton::clicked, this, [this] { ShowAutocorrectRules(this, options); });
    connect(moreOptions, &QPushButton::clicked, this, [this] {
        EditLangSpecificFlags(this, QStringLiteral("AutoCorrect - Additional Options"),
            options.LanguageRuleTexts(), options.Flags);
    });
    connect(capSentExceptions, &QPushButton::clicked, this, [this] {
        EditAutocorrectStringList(this, QStringLiteral("AutoCorrect Exceptions"),
            QStringLiteral("Do&n't capitalize after:"), options.CapSentEx, [](const std::u16string& item) {
                // An exception has at least two characters and ends in a full stop, exclamation
                // mark or question mark. Before the last character a delimiter is refused unless
                // it is a hyphen or full stop. So "e.g." passes, "etc" fails for its last letter
                // and "." for its length.
                if (item.size() < 2
                    || std::u16string_view(u".!?").find(item.back()) == std::u16string_view::npos)
                    return false;
                for (size_t i = 0; i + 1 < item.size(); ++i)
                    if (IsDelimiterChar(item[i]) && item[i] != u'-' && item[i] != u'.')
                        return false;
                return true;
            });
    });
    connect(otherExceptions, &QPushButton::clicked, this, [this] {
        EditAutocorrectStringList(this, QStringLiteral("AutoCorrect Exceptions"),
            QStringLiteral("Do&n't correct:"), options.OtherEx, [](const std::u16string&) { return true; });
    });
    connect(ordinalsButton, &QPushButton::clicked, this, [this] {
        if (EditAutocorrectStringList(this, QStringLiteral("AutoCorrect Ordinals"),
                QStringLiteral("&Superscript ordinals terminated with:"), options.Ordinals,
                [](const std::u16string&) { return true; }))
            options.OrdinalsSorted = false;
    });
    connect(fileExtensions, &QPushButton::clicked, this, [this] {
        // This list belongs to the whole configuration, not to the language. Extensions are
        // entered without the dot: "doc" is taken, ".doc" is not.
        EditAutocorrectStringList(this, QStringLiteral("Supported File Extensions"),
            QStringLiteral("File e&xtensions:"), GetConfigMan().autocorrect.fileExts,
            [](const std::u16string& item) { return !item.empty() && item[0] != u'.'; });
    });
    connect(bulletOptions, &QToolButton::clicked, this, [this] { ShowBulletMenu(); });
    connect(replaceOptions, &QToolButton::clicked, this, [this] { ShowReplaceMenu(); });

    // Filling must not reach ReadFlags. The first box to be checked would otherwise write back the
    // state of all boxes, the rest still unchecked, and so clear acReplaceQuotes in options.Flags2
    // before it is read a few lines down.
    filling_ = true;
    const uint32_t f = AutocorrectFlags();
    asYouType->setChecked(f & afAsYouType);
    initCaps->setChecked(f & afTwoInitialCaps);
    capSent->setChecked(f & afCapSentences);
    capsLock->setChecked(f & afCapsLock);
    smartSpaces->setChecked(f & afSmartSpaces);
    replaceQuotes->setChecked(options.Flags2 & acReplaceQuotes);
    // The mask keeps the index within the four buttons: a stored style of 6 selects button 2.
    quoteStyles[options.QuoteStyle & 3]->setChecked(true);
    formatUrl->setChecked(f & afWebAddresses);
    ordinals->setChecked(f & afOrdinals);
    fractions->setChecked(f & afFractions);
    numbering->setChecked(f & afLists);
    horizontalLine->setChecked(f & afHorizontalLine);
    replaceText->setChecked(f & afReplaceText);
    filling_ = false;
    Fit(*this, layout);
    RefreshControls();
    // Opened by its command it starts on its first option (the form base's choice); opened on a
    // key, the replacement of that key gets the keyboard.
}

TAutocorrectOptionsForm::~TAutocorrectOptionsForm() = default;

void TAutocorrectOptionsForm::ReadFlags()
{
    // Starts from the current flags rather than zero, so bits that have no box here are kept, such
    // as afChangeAllAdds, which the replace menu switches. The quotes box is handled apart because
    // its bit lies in the language's own Flags2, where the bits set by the rules dialog must
    // survive.
    uint32_t f = AutocorrectFlags();
    auto set = [&f](QCheckBox* b, uint32_t bit) { f = b->isChecked() ? (f | bit) : (f & ~bit); };
    set(asYouType, afAsYouType);
    set(initCaps, afTwoInitialCaps);
    set(capSent, afCapSentences);
    set(capsLock, afCapsLock);
    set(smartSpaces, afSmartSpaces);
    set(formatUrl, afWebAddresses);
    set(ordinals, afOrdinals);
    set(fractions, afFractions);
    set(numbering, afLists);
    set(horizontalLine, afHorizontalLine);
    set(replaceText, afReplaceText);
    AutocorrectFlags() = f;
    options.Flags2 = replaceQuotes->isChecked() ? (options.Flags2 | acReplaceQuotes)
                                                : (options.Flags2 & ~acReplaceQuotes);
}

void TAutocorrectOptionsForm::RefreshControls()
{
    capSentExceptions->setEnabled(capSent->isChecked());
    rules->setEnabled(smartSpaces->isChecked());
    for (QRadioButton* r : quoteStyles)
        r->setEnabled(replaceQuotes->isChecked());
    ordinals->setEnabled(!options.Ordinals.empty());
    static const int32_t kNoOrdinalsButton[] = { 5, 7, 10, 11, 16, 20, 22 };
    ordinalsButton->setVisible(options.OrdinalsStored
        && std::find(std::begin(kNoOrdinalsButton), std::end(kNoOrdinalsButton), options.Language)
            == std::end(kNoOrdinalsButton));
    moreOptions->setVisible(!options.LanguageRuleTexts().empty());
    const QString key = replaceEdit->text();
    const QString value = withEdit->text();
    // Has the form of an item in RplcTxt, so one comparison covers key and value. Say the list
    // holds "teh" for "the": typing exactly that enables neither button, "teh" with "ten" enables
    // Replace, and a key not in the list enables Add, even with an empty value. The tests on exact
    // exclude each other, so Add and Replace are not enabled together.
    const std::u16string item = U(key) + u'\t' + U(value);
    const int32_t exact = options.FindPairExact(U(key));
    const bool controls = HasControlChar(key) || HasControlChar(value);
    addButton->setEnabled(!controls && !key.isEmpty() && exact < 0);
    replaceButton->setEnabled(!controls && exact >= 0 && options.RplcTxt[size_t(exact)] != item);
    deleteButton->setEnabled(pairList->currentIndex().isValid());
    restoreButton->setEnabled(model->UserAddedCount() > 0 || model->BuiltInMissing());
}

void TAutocorrectOptionsForm::SelectPair(int32_t pair)
{
    // Moves the list to a pair without touching the edit fields, since filling_ silences the
    // selection handler; a pair of -1 clears the current row. filling_ ends up false whatever it
    // was before, so a call from inside another fill would end that fill early.
    const int row = model->RowOfPair(pair);
    filling_ = true;
    if (row >= 0) {
        const QModelIndex index = model->index(row);
        pairList->setCurrentIndex(index);
        pairList->scrollTo(index);
    } else {
        pairList->setCurrentIndex(QModelIndex());
    }
    filling_ = false;
}

void TAutocorrectOptionsForm::OnEdited(bool fromWith)
{
    const std::u16string key = U(replaceEdit->text());
    const std::u16string value = U(withEdit->text());
    // With an empty key the search goes by value. For typed "th" against the values "to", "the"
    // and "that" the shared beginnings are 1, 2 and 2; a later value must beat the best length, so
    // "the" is selected. When nothing matches, best stays -1 and the selection is cleared.
    if (fromWith && key.empty() && !value.empty()) {
        // The pair whose value begins most like the typed text.
        int32_t best = -1;
        size_t bestLength = 0;
        for (int32_t i = 0; i < int32_t(options.RplcTxt.size()); ++i) {
            const std::u16string v = options.GetPair(i).Value;
            size_t n = 0;
            while (n < v.size() && n < value.size() && v[n] == value[n])
                ++n;
            if (n > bestLength) {
                best = i;
                bestLength = n;
            }
        }
        SelectPair(best);
    } else {
        // An exact key goes first, and FindPair is the fallback for a key without one. Either way
        // the typed text stays, and RefreshControls sets Add and Replace by the exact match alone.
        int32_t pair = options.FindPairExact(key);
        if (pair < 0)
            pair = options.FindPair(key);
        SelectPair(pair);
    }
    RefreshControls();
}

void TAutocorrectOptionsForm::StartWithKey(const std::u16string& key)
{
    // setText does not emit textEdited, so the search that typing would start is called directly.
    replaceEdit->setText(Q(key));
    OnEdited(false);
    withEdit->setFocus();
}

void TAutocorrectOptionsForm::Add()
{
    if (!addButton->isEnabled())
        return;
    const std::u16string key = U(replaceEdit->text());
    options.SetPair(key, U(withEdit->text()));
    model->Rebuild();
    // The index is looked up after the change, since the new pair may stand anywhere in the list,
    // and after Rebuild, since SelectPair needs the new rows.
    SelectPair(options.FindPairExact(key));
    RefreshControls();
}

void TAutocorrectOptionsForm::ReplacePair()
{
    if (!replaceButton->isEnabled())
        return;
    Add();
    const std::u16string key = U(replaceEdit->text());
    options.SetPair(key, U(withEdit->text()));
    model->Rebuild();
    SelectPair(options.FindPairExact(key));
    RefreshControls();
}

void TAutocorrectOptionsForm::Delete()
{
    const QModelIndex index = pairList->currentIndex();
    if (!index.isValid())
        return;
    // The row is taken before Rebuild, whose reset makes the index invalid. The same number then
    // selects what moved up into the gap: after deleting row 2 of 5 it is the new row 2, after
    // deleting row 4 it is min(4, 3) = 3, the last one. SelectPair does not load the fields, so
    // they are set by hand. If the list is now empty, the fields keep their text.
    const int row = index.row();
    options.DeletePair(model->PairOfRow(row));
    model->Rebuild();
    const int rows = model->rowCount();
    if (rows > 0) {
        const int32_t pair = model->PairOfRow(std::min(row, rows - 1));
        SelectPair(pair);
        const TReplaceText_Pair p = options.GetPair(pair);
        replaceEdit->setText(Q(p.Key));
        withEdit->setText(Q(p.Value));
    }
    RefreshControls();
}

void TAutocorrectOptionsForm::RestoreDefault()
{
    // Replaces the whole list, so pairs added by the user go too, though Cancel still brings them
    // back from copy_. The model holds the built-in items in plain string order, and SortPairs
    // puts them in the order of the options.
    options.RplcTxt = model->BuiltIn();
    options.SortPairs();
    model->Rebuild();
    RefreshControls();
}

bool TAutocorrectOptionsForm::LoadFromFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&in);
    std::vector<std::u16string> items;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        // Lines without a tab are no pairs and are skipped without a message. The list is replaced
        // rather than extended, so a readable file with no pairs leaves it empty, while a file
        // that cannot be opened changes nothing.
        if (!line.isEmpty() && line.contains(QLatin1Char('\t')))
            items.push_back(U(line));
    }
    options.RplcTxt = std::move(items);
    options.SortPairs();
    model->Rebuild();
    RefreshControls();
    return true;
}

bool TAutocorrectOptionsForm::SaveToFile(const QString& file) const
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream stream(&out);
    // Rows are written in the order shown, so user-added pairs lead in the file when the list has
    // them first. The stored strings are written, not the display text with its degree signs.
    for (int row = 0; row < model->rowCount(); ++row)
        stream << Q(options.RplcTxt[size_t(model->PairOfRow(row))]) << '\n';
    return stream.status() == QTextStream::Ok;
}

void TAutocorrectOptionsForm::ShowBulletMenu()
{
    QMenu menu(this);
    QAction* heading = menu.addAction(QStringLiteral("Create a bulleted list when a paragraph starts with:"));
    heading->setEnabled(false);
    const char* captions[5] = { "&asterisk (*)", "grea&ter-than sign (>)", "&dash (-)", "small &picture",
        "character formatted with a \"&symbol\" font" };
    for (int i = 0; i < 5; ++i) {
        QAction* a = menu.addAction(QString::fromUtf8(captions[i]));
        a->setCheckable(true);
        // Entry i is bit i of the bullet flags, so the captions must keep the order of the bits. A
        // click flips the bit in the live settings at once.
        a->setChecked(AutoBulletFlags() & (1u << i));
        connect(a, &QAction::triggered, this, [i] { AutoBulletFlags() ^= 1u << i; });
    }
    menu.exec(bulletOptions->mapToGlobal(QPoint(0, bulletOptions->height())));
}

void TAutocorrectOptionsForm::ShowReplaceMenu()
{
    QMenu menu(this);
    QAction* first
        = menu.addAction(QStringLiteral("Show user-added items (%1) &first").arg(model->UserAddedCount()));
    first->setCheckable(true);
    first->setChecked(AutocorrectDisplay().UserFirst);
    connect(first, &QAction::triggered, this, [this] {
        AutocorrectDisplay().UserFirst = !AutocorrectDisplay().UserFirst;
        // This switch changes which pair each row stands for, so the model must be reset. The bold
        // switch below changes just the font, and a repaint is enough.
        model->Rebuild();
    });
    QAction* bold = menu.addAction(QStringLiteral("Display user-added items in &bold"));
    bold->setCheckable(true);
    bold->setChecked(AutocorrectDisplay().UserBold);
    connect(bold, &QAction::triggered, this, [this] {
        AutocorrectDisplay().UserBold = !AutocorrectDisplay().UserBold;
        pairList->viewport()->update();
    });
    QAction* changeAll = menu.addAction(QStringLiteral("&Spellchecker's \"Change All\" adds new items"));
    changeAll->setCheckable(true);
    changeAll->setChecked(AutocorrectFlags() & afChangeAllAdds);
    connect(changeAll, &QAction::triggered, this, [] { AutocorrectFlags() ^= afChangeAllAdds; });
    menu.exec(replaceOptions->mapToGlobal(QPoint(0, replaceOptions->height())));
}

void TAutocorrectOptionsForm::DlgButtonClick(QObject* sender)
{
    // The base class comes first because the modal result is read right after it: 1 is OK and 2 is
    // Cancel.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1) {
        // A pair typed but not added is easy to lose.
        if (addButton->isEnabled()
            && ShowMessageBoxFmtW(
                   "Are you sure that you want close this dialog without adding \"%s\" to the list?",
                   U(replaceEdit->text()), TMessageKind::Confirm, mbYesNo)
                != mrYes) {
            // Takes the OK back, so the dialog stays open with the typed pair still in its fields.
            SetModalResult(0);
            return;
        }
        ReadFlags();
    } else if (ModalResult() == 2) {
        // Also undoes what sub-dialogs and menus have changed in the meantime, since they write to
        // the same settings.
        options.Assign(*copy_);
        AutocorrectFlags() = flags_;
        AutoBulletFlags() = bullets_;
        GetConfigMan().autocorrect.fileExts = fileExts_;
        AutocorrectDisplay() = display_;
    }
}

bool ShowAutocorrectOptions(QWidget* parent, int32_t language, const std::u16string& initialKey)
{
    TAutocorrectOptionsForm form(language, parent);
    if (!initialKey.empty())
        form.StartWithKey(initialKey);
    return form.exec() == 1;
}

// ---- the rules dialog ----

namespace {

QString SpacedChars(const TCharSet& set)
{
    // The set holds characters that get no space, and the field shows the others: a character
    // appears when it is editable and not in the set. If , ; : were the editable ones and the set
    // held , and ( the field would read "; :".
    QString out;
    for (const char16_t c : EditableSpacingChars())
        if (!set.Contains(c)) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            out += QChar(c);
        }
    return out;
}

TCharSet SetFromEdit(const TCharSet& old, const QString& text)
{
    const std::u16string editable = EditableSpacingChars();
    std::vector<char16_t> codes;
    // The reverse of SpacedChars, in two parts: old members that the field cannot show are kept,
    // and editable characters missing from the text are added. In the example there, typing "; ,"
    // keeps ( and adds : as the new set. Typed characters that are not editable have no effect.
    // The parts together are out of order, hence the sort.
    for (const char16_t c : old.Codes())
        if (editable.find(c) == std::u16string::npos)
            codes.push_back(c);
    const std::u16string typed = U(text);
    for (const char16_t c : editable)
        if (typed.find(c) == std::u16string::npos)
            codes.push_back(c);
    std::sort(codes.begin(), codes.end());
    return TCharSet(std::move(codes));
}

} // namespace

TAutocorrectRulesForm::TAutocorrectRulesForm(TAutocorrectLangOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
{
    setWindowTitle(QStringLiteral("Smart Space Management"));
    SetHelpTopic(20175);
    auto* layout = new QVBoxLayout(this);
    const QFont font(QStringLiteral("Times New Roman"), 10);
    auto* beforeLabel = new QLabel(QStringLiteral("Space &BEFORE the following characters:"), this);
    before = new QLineEdit(SpacedChars(options.SR), this);
    before->setFont(font);
    beforeLabel->setBuddy(before);
    auto* afterLabel = new QLabel(QStringLiteral("Space &AFTER the following characters:"), this);
    after = new QLineEdit(SpacedChars(options.SL), this);
    after->setFont(font);
    afterLabel->setBuddy(after);
    twoSpaces = new QCheckBox(QStringLiteral("Allow double &space between sentences"), this);
    twoSpaces->setChecked(options.Flags2 & acDoubleSpaceAfterSentence);
    noBreak = new QCheckBox(QStringLiteral("Use &nonbreaking spaces when required"), this);
    noBreak->setChecked(options.Flags2 & acNoBreakSpaces);
    thinLabel = new QLabel(QStringLiteral("Thin nonbreaking space with:"), this);
    thin1 = new QCheckBox(QStringLiteral("; ! ?"), this);
    thin1->setChecked(options.Flags2 & acThinSpacePunctuation);
    thin2 = new QCheckBox(QString::fromUtf8("\u00AB \u00BB"), this);
    thin2->setChecked(options.Flags2 & acThinSpaceGuillemets);
    thin3 = new QCheckBox(QStringLiteral(":"), this);
    thin3->setChecked(options.Flags2 & acThinSpaceColon);
    for (QWidget* w : std::initializer_list<QWidget*> {
             beforeLabel, before, afterLabel, after, twoSpaces, noBreak, thinLabel, thin1, thin2, thin3 })
        layout->addWidget(w);
    const bool french = options.Language == plFrench;
    auto refresh = [this, french] {
        for (QWidget* w : std::initializer_list<QWidget*> { thinLabel, thin1, thin2, thin3 }) {
            // For other languages the thin-space boxes are hidden but still filled from the flags,
            // so DlgButtonClick writes their bits back as they were. Switching off nonbreaking
            // spaces disables the boxes and leaves their check marks alone.
            w->setVisible(french);
            w->setEnabled(noBreak->isChecked());
        }
    };
    connect(noBreak, &QCheckBox::toggled, this, refresh);
    refresh();
    Fit(*this, layout);
}

void TAutocorrectRulesForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    options_.SR = SetFromEdit(options_.SR, before->text());
    options_.SL = SetFromEdit(options_.SL, after->text());
    // Flags2 is built anew from the boxes; the mask carries over the quotes bit, which belongs to
    // the options dialog, and the bits of 0x18. A bit neither in the mask nor set below is cleared
    // on OK, so a new flag without a box here must join the mask.
    uint8_t f = options_.Flags2 & (acReplaceQuotes | 0x18);
    if (twoSpaces->isChecked())
        f |= acDoubleSpaceAfterSentence;
    if (noBreak->isChecked())
        f |= acNoBreakSpaces;
    if (thin1->isChecked())
        f |= acThinSpacePunctuation;
    if (thin2->isChecked())
        f |= acThinSpaceGuillemets;
    if (thin3->isChecked())
        f |= acThinSpaceColon;
    options_.Flags2 = f;
}

bool ShowAutocorrectRules(QWidget* parent, TAutocorrectLangOptions& options)
{
    TAutocorrectRulesForm form(options, parent);
    return form.exec() == 1;
}

// ---- the prompt ----

namespace {

// The message's width in average characters: a short sentence on one line.
constexpr int kMessageColumns = 48;

} // namespace

TAutocorrectForm::TAutocorrectForm(QWidget* parent)
    : TFormEx(parent)
{
    SetHelpTopic(20100);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Suggested correction:"), this));
    message = new QLabel(this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setTextFormat(Qt::PlainText);
    // A message of a sentence's width whose words run on and wrap there, not a column of its words.
    message->setWordWrap(true);
    message->setMinimumWidth(message->fontMetrics().averageCharWidth() * kMessageColumns);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    addException = new QToolButton(this);
    addException->setText(QStringLiteral("+"));
    optionsButton = new QToolButton(this);
    optionsButton->setText(QStringLiteral("..."));
    optionsButton->setToolTip(QStringLiteral("AutoCorrect Options..."));
    row->addWidget(addException);
    row->addWidget(optionsButton);
    const char* captions[6]
        = { "&Accept", "Accept A&ll", "A&utoCorrect All", "&Reject", "R&eject All", "Cancel" };
    // The position of a caption gives the answer: Accept is 1, Cancel is 6, and 0 means no answer
    // yet. The captions must therefore keep the order of the aa constants.
    for (int i = 0; i < 6; ++i) {
        buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        row->addWidget(buttons[i]);
        connect(buttons[i], &QPushButton::clicked, this, [this, i] { answer = i + 1; });
    }
    buttons[0]->setDefault(true);
    layout->addLayout(row);
    connect(addException, &QToolButton::clicked, this, [this] {
        // Uses the language and word of the current question, read at the click. The exception is
        // stored at once, and the answer is then Reject, so the correction in question is refused
        // too.
        TAutocorrectLangOptions& o = AutocorrectLangOptions(language_);
        o.OtherEx.push_back(word_);
        TAutocorrectLangOptions::SortTextList(o.OtherEx);
        answer = aaReject;
    });
    connect(optionsButton, &QToolButton::clicked, this, [this] { ShowAutocorrectOptions(this, language_); });
}

void TAutocorrectForm::SetQuestion(
    const std::u16string& text, const std::u16string& word, int32_t language, bool modeless)
{
    // Puts the form into one of two states. With a question all six buttons work and Accept has
    // the focus; between questions (modeless) Cancel alone stays enabled and the tool buttons are
    // hidden.
    word_ = word;
    language_ = language;
    setWindowTitle(QStringLiteral("AutoCorrect: %1").arg(AutocorrectFormsLanguageCaption(language)));
    // The descriptions break their lines where a narrow box would; here the words flow.
    QString shown = Q(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    message->setText(shown);
    addException->setToolTip(QStringLiteral("Add \"%1\" to the exceptions").arg(Q(word)));
    addException->setVisible(!modeless && !word.empty());
    optionsButton->setVisible(!modeless);
    // Between questions only Cancel answers; the keyboard waits on the form itself, so that Return
    // there does nothing rather than press Cancel, and each question starts on its default button.
    if (modeless)
        setFocus();
    for (int i = 0; i < 5; ++i)
        buttons[i]->setEnabled(!modeless);
    if (!modeless)
        buttons[0]->setFocus();
    answer = 0;
}

void TAutocorrectForm::closeEvent(QCloseEvent* event)
{
    answer = aaCancel;
    event->accept();
}

void TAutocorrectForm::reject()
{
    // Escape and closing the window answer Cancel.
    answer = aaCancel;
    hide();
}

TAutocorrectPrompt::TAutocorrectPrompt(QWidget* owner)
    : owner_(owner)
{
}

TAutocorrectPrompt::~TAutocorrectPrompt()
{
    // EndPass comes first: it enables the windows again and stops the Escape watch even if a pass
    // was cut short. The form has no parent to delete it, so that is done here; deleting null does
    // nothing.
    EndPass();
    delete form_.data();
}

TAutocorrectForm* TAutocorrectPrompt::Form()
{
    if (!form_) {
        // A window of its own: the main window it stands over is kept from input during the pass,
        // which would keep a child window from input too.
        form_ = new TAutocorrectForm(nullptr);
        form_->setWindowFlag(Qt::Dialog);
    }
    return form_.data();
}

void TAutocorrectPrompt::BeginPass()
{
    TAutocorrectForm* form = Form();
    form->answer = 0;
    // Just visible, enabled windows are noted, so EndPass does not enable one that was disabled
    // for another reason. The prompt is passed over, since it must take the answers.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != form && w->isVisible() && w->isEnabled()) {
            // Disabling a window takes the focus from its control; it gets it back at the end.
            disabled_.push_back({ w, w->focusWidget() });
            w->setEnabled(false);
        }
    // Escape stops the pass from any window of the program, the prompt shown or not.
    watchingEscape_ = true;
    // The callback stays in place after this call, so it holds the form through a QPointer, which
    // turns null if the form is deleted. It sets the same answer as closing the prompt, and Ask
    // reads it in both of its modes.
    WatchEscapeKey(owner_ ? owner_->window() : nullptr, [form = QPointer<TAutocorrectForm>(form)] {
        if (form)
            form->answer = aaCancel;
    });
}

void TAutocorrectPrompt::EndPass()
{
    for (const auto& [w, focus] : disabled_)
        if (w) {
            w->setEnabled(true);
            // Where the keys went before the pass, the document's text as a rule: without it the
            // window would take the keys typed after the pass itself, and lose them.
            if (focus && focus->window() == w && !w->focusWidget())
                focus->setFocus(Qt::OtherFocusReason);
        }
    // With the list empty and watchingEscape_ off, a second call restores nothing more, as when
    // the destructor follows a finished pass.
    disabled_.clear();
    if (watchingEscape_) {
        watchingEscape_ = false;
        WatchEscapeKey(owner_ ? owner_->window() : nullptr, nullptr);
    }
    if (form_)
        form_->hide();
}

namespace {

constexpr int kBlinkTickMs = 200;

} // namespace

int TAutocorrectPrompt::Ask(
    const std::u16string& message, const std::u16string& word, int32_t language, bool modeless)
{
    TAutocorrectForm* form = Form();
    if (modeless) {
        // Between questions nothing is waited for: pending events are handled, so that Cancel or
        // Escape gets through, and the result is aaCancel or 0 for carrying on. The message and
        // word are not used.
        QCoreApplication::processEvents();
        return form->answer == aaCancel ? aaCancel : 0;
    }
    form->SetQuestion(message, word, language, false);
    if (owner_) {
        // Centred over the main window, at its bottom.
        const QRect frame = owner_->window()->geometry();
        // The size must be settled before the position is worked out from it. For a window of 1200
        // by 900 at the origin, a form of 500 by 200 goes to x = 599 - 250 = 349 and y = 899 - 200
        // - 40 = 659.
        form->adjustSize();
        form->move(frame.center().x() - form->width() / 2, frame.bottom() - form->height() - 40);
    }
    form->show();
    form->raise();
    // The change blinks while the prompt waits: every seventh tick of 200 ms shows the text as it was,
    // the next tick the change again (counted on the program's clock).
    const uint64_t asked = Clock().TickMs();
    QTimer blink;
    blink.setInterval(kBlinkTickMs);
    QObject::connect(&blink, &QTimer::timeout, [asked] {
        // Whole ticks since the question came up: at 1400 ms tick 7 shows the old text, at 1600 ms
        // tick 8 the change. Tick 0 is tested apart because 0 % 7 is 0 too, which would begin with
        // the old text.
        const uint64_t tick = (Clock().TickMs() - asked) / kBlinkTickMs;
        ShowAutocorrectChange(tick == 0 || tick % 7 != 0);
    });
    blink.start();
    QEventLoop loop;
    // Input is handled in here, so the caller stays blocked until a handler sets answer or the
    // form is hidden.
    while (form->answer == 0 && form->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    blink.stop();
    // Read before SetQuestion, which sets answer back to 0. A form hidden without an answer counts
    // as Cancel. The empty modeless question then puts the form in its state between questions.
    const int answer = form->answer == 0 ? aaCancel : form->answer;
    form->SetQuestion(u"", u"", language, true);
    form->answer = 0;
    return answer;
}

// ---- commands ----

void InstallAutocorrectCommandUi(QWidget& parent)
{
    // Static because SetAutocorrectPrompt is given a bare pointer, and the prompt must outlive
    // this function.
    static std::unique_ptr<TAutocorrectPrompt> prompt;
    prompt = std::make_unique<TAutocorrectPrompt>(&parent);
    SetAutocorrectPrompt(prompt.get());
    InstallX11CapsLockKey();
    QObject::connect(&parent, &QObject::destroyed, [] {
        // The registered pointer is withdrawn before the prompt is destroyed, so that it does not
        // point to a deleted object.
        SetAutocorrectPrompt(nullptr);
        prompt.reset();
    });
}

} // namespace vel
