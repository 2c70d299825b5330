/*
 * Runs the modal dialogs for a document's styles: a single-style editor, the style list, style
 * import, template application and a style-name prompt. The editor and the style list work on
 * copies: the editor changes a copy of one style, and on acceptance that copy is written into a
 * TFormatStyleListInfo snapshot, which the style list hands to its caller through TakeResult.
 * Import writes into the same snapshot, and lists created on the way travel in its NewLists. The
 * template dialog instead acts through a TTemplateStyles object that can apply and revert. The
 * forms accept or refuse OK in DlgButtonClick, where the base class runs first and a modal result
 * of 0 takes the acceptance back. InstallStyleCommandUi connects the dialogs to the command
 * manager.
 */
#include "ui/document/styles/StyleForms.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/styles/Style.h"
#include "document/styles/StyleManager.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/lists/ListCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/ParFormatForm.h"
#include "ui/editing/lists/ListForm.h"
#include "ui/widgets/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr uint32_t kStyleEditorHelp = 13000;
constexpr uint32_t kStyleListHelp = 12000;
// Item data under this role is the style's index in its sheet, in the trees and in the import list
// alike. The rows are sorted by name, so a row number never stands for an index. The style tree
// also uses the next role, kStyleRole + 1, for the canonical name.
constexpr int kStyleRole = Qt::UserRole;

// Whether the style list dialog shows a flat list; kept while the program runs.
bool& StyleListAsList()
{
    static bool asList = false;
    return asList;
}

// The file of the source last accepted in Import Styles, kept while the program runs so that the
// next dialog can preselect it. The path is empty until an import has been accepted.
std::filesystem::path& LastStyleImportSource()
{
    static std::filesystem::path path;
    return path;
}

// Replaces the first "%s" and leaves later ones, so nested calls fill a text from left to right:
// the inner call puts in the hot key, the outer one the style name. A text without "%s" comes back
// unchanged.
std::string FillIn(std::string text, const std::string& value)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// Display names with their indexes, sorted by name.
std::vector<std::pair<std::u16string, int32_t>> SortedNames(const TStyleList& list)
{
    std::vector<std::pair<std::u16string, int32_t>> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.emplace_back(list[i].DisplayName, i);
    // The order follows the user's locale, not the sheet, which is why the index travels with the
    // name.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(Q16(a.first), Q16(b.first)) < 0;
    });
    return names;
}

// The candidates of Import Styles and Apply Document Template: the templates, then the open documents
// other than the target.
std::vector<std::pair<QString, TDoc*>> StyleSourceCandidates(const TDoc& target)
{
    std::vector<std::pair<QString, TDoc*>> candidates;
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    for (const fs::path& file : TDocDispatcher::ListTemplateFiles()) {
        // With an error code the call doesn't throw; if no relative path can be formed, the bare
        // file name serves as the label.
        std::error_code error;
        const fs::path relative = fs::relative(file, folder, error);
        const QString name = QString::fromStdString((error ? file.filename() : relative).string());
        candidates.emplace_back(QStringLiteral("Template \"%1\"").arg(name), nullptr);
        // A null document marks the entry as a template, and its full path follows the label after
        // a NUL: `Template "a"`, NUL, then the path. CandidateText cuts out field 0 for display
        // and LoadCandidate takes field 1 for loading.
        candidates.back().first.append(QChar(0)).append(QString::fromStdString(file.string()));
    }
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        for (const auto& open : dispatcher->OpenDocs())
            if (open.get() != &target)
                candidates.emplace_back(
                    QString::fromStdString(open->FileName.filename().string()), open.get());
    return candidates;
}

// The visible text of a candidate (a template's path rides after a NUL).
QString CandidateText(const QString& entry)
{
    return entry.section(QChar(0), 0, 0);
}

// Gives a working document for a candidate: an open document is borrowed, a template is loaded
// from the path behind the NUL. Without a dispatcher or a path the result is empty, so callers
// must test it before use.
TWorkDoc LoadCandidate(const std::pair<QString, TDoc*>& candidate)
{
    if (candidate.second)
        return TWorkDoc::Borrow(candidate.second);
    TDocDispatcher* dispatcher = GetDocDispatcher();
    const QString path = candidate.first.section(QChar(0), 1);
    if (!dispatcher || path.isEmpty())
        return {};
    return dispatcher->LoadTemplateDoc(fs::path(path.toStdString()));
}

} // namespace

// --- The style editor ---

TEditStyleForm::TEditStyleForm(TStyle& style, int32_t index, TDoc& doc, bool isNew, QWidget* parent)
    : TStdDlgForm(parent)
    , style_(style)
    , index_(index)
    , doc_(doc)
{
    setWindowTitle(isNew ? QStringLiteral("New Style") : QStringLiteral("Edit Style"));
    SetHelpTopic(kStyleEditorHelp);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    nameEdit = new QLineEdit(this);
    basedOnBox = new QComboBox(this);
    nextBox = new QComboBox(this);
    hotKeyEdit = new QLineEdit(this);
    hotKeyEdit->setPlaceholderText(QStringLiteral("e.g. Ctrl+Shift+1"));
    form->addRow(QStringLiteral("&Name:"), nameEdit);
    form->addRow(QStringLiteral("&Based on style:"), basedOnBox);
    form->addRow(QStringLiteral("Ne&xt paragraph style:"), nextBox);
    form->addRow(QStringLiteral("&Hot key:"), hotKeyEdit);
    layout->addLayout(form);
    descLabel = new QLabel(this);
    descLabel->setWordWrap(true);
    descLabel->setMinimumHeight(ScaleByUiFont(48));
    layout->addWidget(descLabel);
    auto* buttons = new QHBoxLayout;
    fontButton = new QPushButton(QStringLiteral("&Font..."), this);
    paragraphButton = new QPushButton(QStringLiteral("&Paragraph..."), this);
    tabsButton = new QPushButton(QStringLiteral("&Tabs..."), this);
    listButton = new QPushButton(QStringLiteral("&List..."), this);
    bordersButton = new QPushButton(QStringLiteral("B&orders && Shading..."), this);
    for (QPushButton* button : { fontButton, paragraphButton, tabsButton, listButton, bordersButton })
        buttons->addWidget(button);
    layout->addLayout(buttons);
    FitFormAboveButtons(*this, layout, 460, 250);
    // The controls are filled before the signals are connected, and the connected signals
    // (textEdited, activated) report user input, not changes made by code. ControlChange therefore
    // doesn't write the initial values back into the style.
    Fill();
    connect(nameEdit, &QLineEdit::textEdited, this, [this] { ControlChange(); });
    connect(basedOnBox, qOverload<int>(&QComboBox::activated), this, [this] { ControlChange(); });
    connect(nextBox, qOverload<int>(&QComboBox::activated), this, [this] { ControlChange(); });
    connect(fontButton, &QPushButton::clicked, this, [this] { EditFont(); });
    connect(paragraphButton, &QPushButton::clicked, this, [this] { EditParagraph(); });
    connect(tabsButton, &QPushButton::clicked, this, [this] { EditTabs(); });
    connect(listButton, &QPushButton::clicked, this, [this] { EditList(); });
    connect(bordersButton, &QPushButton::clicked, this, [this] { EditBorders(); });
    nameEdit->setFocus();
}

void TEditStyleForm::Fill()
{
    filling_ = true;
    const TStyleList& list = *style_.Owner;
    nameEdit->setText(Q16(style_.DisplayName));
    // The name can be typed for styles with a negative BuiltInId; for the others the field is
    // locked, so ControlChange never overwrites their canonical name.
    nameEdit->setEnabled(style_.BuiltInId < 0);
    basedOnBox->clear();
    basedOnBox->addItem(QStringLiteral("(None)"), -1);
    // The style itself and the styles derived from it are left out of the base choices, because
    // basing it on one of them would close a loop in the based-on chain.
    const std::vector<int32_t> derived = list.GetDerivedStyles(index_, true);
    for (const auto& [name, i] : SortedNames(list)) {
        const bool own = i == index_ || std::find(derived.begin(), derived.end(), i) != derived.end();
        if (!own)
            basedOnBox->addItem(Q16(name), i);
    }
    // findData gives -1 for a value without a row, and the max turns that into row 0, "(None)". A
    // BasedOn of -1 finds that same row directly.
    basedOnBox->setCurrentIndex(std::max(0, basedOnBox->findData(style_.BasedOn)));
    basedOnBox->setEnabled(style_.BuiltInId != 0);
    nextBox->clear();
    // The edited style is a copy, so the sheet may still hold its former name; its own row takes
    // the name from the copy.
    for (const auto& [name, i] : SortedNames(list))
        nextBox->addItem(Q16(i == index_ ? style_.DisplayName : name), i);
    // An index past the end of the sheet has no row from the loop, so one is added. The style can
    // then name itself as its next style, and ControlChange has a row to rename.
    if (index_ >= list.Count())
        nextBox->addItem(Q16(style_.DisplayName), index_);
    nextBox->setCurrentIndex(std::max(0, nextBox->findData(style_.NextStyle)));
    hotKeyEdit->setText(QString::fromStdString(HotKeyToText(style_.HotKey)));
    descLabel->setText(QString::fromStdString(style_.Describe(true)));
    filling_ = false;
}

void TEditStyleForm::ControlChange()
{
    if (filling_)
        return;
    // sender() works inside the connected lambdas because they were given this form as context
    // object. The control that sent the signal decides which field is written, so a hidden or
    // stale value in another control isn't stored along with it.
    const QObject* from = sender();
    if (from == nameEdit) {
        // Both names move together here, which is right for the styles whose name field is
        // enabled. The form's own entry in the next-style box is renamed as well, so that it keeps
        // showing what is being typed.
        style_.DisplayName = U16(nameEdit->text());
        style_.Name = style_.DisplayName;
        const int own = nextBox->findData(index_);
        if (own >= 0)
            nextBox->setItemText(own, nameEdit->text());
    } else if (from == basedOnBox) {
        style_.BasedOn = basedOnBox->currentData().toInt();
    } else if (from == nextBox) {
        style_.NextStyle = nextBox->currentData().toInt();
    }
    descLabel->setText(QString::fromStdString(style_.Describe(true)));
}

void TEditStyleForm::EditFont()
{
    // A style sets only what it names; every slot the user leaves blank stays unset. The language
    // is the text's own, so the dialog never offers it.
    TCharFormat record = style_.CharFormat;
    record[csLanguage] = kUnset32;
    const int32_t language = style_.CharFormat[csLanguage];
    if (!ShowFontFormatDialog(record, ffoAllowUnset, kFontDialogHelp, &doc_))
        return;
    // The language was blanked for the dialog and is put back before the record is stored; without
    // this, each font edit would erase the style's language. Until this point the work is on a
    // copy, so Cancel leaves the style as it was.
    record[csLanguage] = language;
    style_.CharFormat = record;
    Refresh();
}

void TEditStyleForm::EditParagraph()
{
    TParFormat record = style_.ParFormat;
    // The style index is the style's own; the dialog must neither show nor change it.
    const int32_t ownIndex = record.Get(ppStyle);
    record.Set(ppStyle, kUnset32);
    uint8_t options = pfoAllowUnset;
    if (style_.IsHeading())
        options |= pfoNoOutline;
    const bool ok = ShowParFormatDialog(record, options, kParDialogHelp);
    if (!ok)
        return;
    // The index hidden from the dialog has to return before the record replaces the style's
    // format, or the format would no longer name its own style.
    record.Set(ppStyle, ownIndex);
    style_.ParFormat = record;
    Refresh();
}

// The tabs dialog gets 0 where the style has no tabs set, and a 0 coming back is stored as unset
// again. A style without tabs of its own thus stays without them after a plain OK, instead of
// gaining an explicit 0.
void TEditStyleForm::EditTabs()
{
    int32_t tabs = style_.ParFormat.Get(ppTabs);
    if (tabs == kUnset32)
        tabs = 0;
    // The dialog wants a default width to work on, but a style stores none here, so the value is
    // dropped after the call.
    int32_t noDefaultWidth = 0;
    if (!ShowTabsDialog(noDefaultWidth, tabs, -1))
        return;
    style_.ParFormat.Set(ppTabs, tabs == 0 ? kUnset32 : tabs);
    Refresh();
}

void TEditStyleForm::EditBorders()
{
    int32_t borders = style_.ParFormat.Get(ppBorders);
    int32_t shading = style_.ParFormat.Get(ppShading);
    // The two values are edited in locals and written back together, so a cancelled dialog changes
    // neither borders nor shading.
    if (!ShowParBorderDialog(borders, shading, true))
        return;
    style_.ParFormat.Set(ppBorders, borders);
    style_.ParFormat.Set(ppShading, shading);
    Refresh();
}

// Redoes the description after a sub-dialog has changed the formats; the name, style boxes and hot
// key are not reloaded, so text typed there stays.
void TEditStyleForm::Refresh()
{
    descLabel->setText(QString::fromStdString(style_.Describe(true)));
}

void TEditStyleForm::EditList()
{
    TListFormRequest request;
    request.List = ListOfHandle(style_.ParFormat.List());
    int32_t level = style_.ParFormat.Get(ppListLevel);
    // An unset or out-of-range level needs a starting point: a heading takes the level of its
    // rank, counted from 0, so BuiltInId 3 gives level 2, and other styles start at 0.
    if (level < 0 || level >= kListLevelCount)
        level = style_.IsHeading() ? style_.BuiltInId - 1 : 0;
    request.Level = level;
    request.StyleName = style_.DisplayName;
    // The lists other styles use: the style may share one of them.
    if (const TStyleList* sheet = style_.Owner)
        request.StyleLists = ListsOfOtherStyles(*sheet, index_);
    // The association starts as the list the style uses now. After the dialog it is compared with
    // the chosen definition to tell sharing an existing list from having a new one.
    request.Association = const_cast<TAutoList*>(request.List);
    if (!ShowListForm(request, doc_, QStringLiteral("List"), lffGallery | lffNoListItem, this))
        return;
    // Sharing another style's list: the style refers to that list. A definition changed meanwhile
    // becomes the style's own list, so that the other styles and Undo keep theirs.
    if (request.Association && request.Chosen && request.Association->Equals(*request.Chosen)) {
        style_.ParFormat.SetList(request.Association->Handle());
        style_.ParFormat.Set(ppListLevel, request.Level);
        descLabel->setText(QString::fromStdString(style_.Describe(true)));
        return;
    }
    // No chosen list means the style shall have none. The level is unset together with the handle,
    // so that no level remains without a list.
    if (!request.Chosen) {
        style_.ParFormat.SetList(kNilHandle);
        style_.ParFormat.Set(ppListLevel, kUnset32);
    } else {
        // The handle must be read before the list is moved into pendingLists below, since
        // request.Chosen no longer holds the list afterwards.
        style_.ParFormat.SetList(request.Chosen->Handle());
        style_.ParFormat.Set(ppListLevel, request.Level);
        // The snapshot adds the new list when it is committed; until then the form keeps it.
        pendingLists.push_back(std::move(request.Chosen));
    }
    descLabel->setText(QString::fromStdString(style_.Describe(true)));
}

// Parses and checks the typed hot key and stores it if it passes. An empty field means key 0, no
// hot key, and skips the reserved and duplicate tests. On failure style_.HotKey keeps its former
// value, which DlgButtonClick then shows again.
bool TEditStyleForm::CheckHotKey()
{
    const QString text = hotKeyEdit->text().trimmed();
    uint32_t key = 0;
    if (!text.isEmpty()) {
        const std::optional<THotKey> parsed = TextToHotKey(text.toStdString());
        if (!parsed) {
            ShowMessageBox(
                "Please enter a hot key such as \"Ctrl+Shift+1\".", TMessageKind::Warning, mbOKOnly);
            return false;
        }
        key = *parsed;
    }
    if (key != 0) {
        const std::string keyText = HotKeyToText(key);
        if (IsReservedHotKey(key)) {
            ShowMessageBox(FillIn("The \"%s\" hot key is reserved. Please choose another hot key.", keyText),
                TMessageKind::Warning, mbOKOnly);
            return false;
        }
        const TStyleList& list = *style_.Owner;
        const int32_t owner = list.FindByHotKey(key);
        // Finding the key on this very style is no conflict; otherwise pressing OK without
        // touching the hot key would be refused.
        if (owner >= 0 && owner != index_) {
            ShowMessageBox(FillIn(FillIn("The \"%s\" hot key is already assigned to style \"%s\".", keyText),
                               Utf16ToUtf8(list[owner].DisplayName)),
                TMessageKind::Information, mbOKOnly);
            return false;
        }
    }
    style_.HotKey = key;
    return true;
}

void TEditStyleForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // Name and hot key are checked when the dialog is accepted, not during typing, because
    // half-typed values would fail. The name comes first; a bad one ends the check before the hot
    // key is stored.
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = U16(nameEdit->text());
    const std::string problem = CheckStyleName(*style_.Owner, index_, name);
    if (!problem.empty()) {
        ShowMessageBox(problem, TMessageKind::Warning, mbOKOnly);
        SetModalResult(0);
        nameEdit->setFocus();
        return;
    }
    if (!CheckHotKey()) {
        // The refused text gives way to the hot key the style still has, so a second OK without
        // further typing goes through with the old key.
        hotKeyEdit->setText(QString::fromStdString(HotKeyToText(style_.HotKey)));
        SetModalResult(0);
        hotKeyEdit->setFocus();
    }
}

// Edits the style at `index` in the snapshot through a copy, so that a cancelled dialog leaves the
// snapshot as it was. Returns false for an invalid index or a cancelled dialog, and true once the
// copy has been written back.
bool EditStyleInSnapshot(TFormatStyleListInfo& info, int32_t index, TDoc& doc, bool isNew, QWidget* parent)
{
    TStyleList& list = *info.Styles;
    if (!list.IsValidIndex(index))
        return false;
    std::unique_ptr<TStyle> copy = list.NewStyle(&list[index]);
    // The form reaches the sheet through the style's Owner, for the name lists and the checks for
    // duplicate names and hot keys, so the copy has to point at the snapshot's sheet before the
    // form is built.
    copy->Owner = &list;
    TEditStyleForm form(*copy, index, doc, isNew, parent);
    if (form.exec() != 1)
        return false;
    list[index].Assign(*copy);
    // The paragraph format was just replaced as part of the whole style, so its style index is set
    // to the slot the style occupies.
    list[index].ParFormat.Set(ppStyle, index);
    // Lists made in the form move to the snapshot after acceptance. The style already refers to
    // them by handle, so they have to go along with it; after Cancel they end with the form.
    for (auto& pending : form.pendingLists)
        info.NewLists.push_back(std::move(pending));
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(list);
    info.MarkStyleChanged(index);
    return true;
}

// --- The style list dialog ---

// The tree of the style list dialog: a drop makes the dragged style based on the target.
class TStyleTree final : public QTreeWidget {
public:
    TStyleTree(TEditStyleListForm& form)
        : QTreeWidget(&form)
        , form_(form)
    {
        setHeaderHidden(true);
        setDragDropMode(QAbstractItemView::InternalMove);
        setDragEnabled(true);
        setAcceptDrops(true);
    }

protected:
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The pointer's item would become the base and the tree's current item is the one being
        // dragged. CanBaseOn decides while the mouse moves, so the cursor shows a forbidden drop
        // before the button is released.
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        const bool allowed = target && dragged
            && form_.info_->Styles->CanBaseOn(
                dragged->data(0, kStyleRole).toInt(), target->data(0, kStyleRole).toInt());
        if (allowed)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        // The tree is rebuilt from the sheet; Qt must not move the item itself.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // Both indexes are read before RebaseStyle runs, because it rebuilds the tree and thereby
        // deletes these two items. They must not be used after the call.
        if (target && dragged)
            form_.RebaseStyle(dragged->data(0, kStyleRole).toInt(), target->data(0, kStyleRole).toInt());
    }

private:
    TEditStyleListForm& form_;
};

TEditStyleListForm::TEditStyleListForm(TDoc& doc, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , info_(std::make_unique<TFormatStyleListInfo>(&doc))
{
    setWindowTitle(QStringLiteral("Style"));
    SetHelpTopic(kStyleListHelp);
    DlgButtons().buttonSet = (1u << dbkOK) | (1u << dbkApply) | (1u << dbkCancel);
    DlgButtons().CreateButtons();
    if (DlgButtons().Button(dbkApply))
        DlgButtons().Button(dbkApply)->setText(QStringLiteral("&Apply"));
    const int32_t selectionStyle = SelectionStyleOf(doc);
    // The style at the caret is the initial choice; on acceptance DlgButtonClick overwrites it
    // according to the button pressed.
    info_->StyleToApply = selectionStyle;
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(new QLabel(QStringLiteral("View as ..."), this));
    treeRadio = new QRadioButton(QStringLiteral("&tree"), this);
    listRadio = new QRadioButton(QStringLiteral("&list"), this);
    viewRow->addWidget(treeRadio);
    viewRow->addWidget(listRadio);
    viewRow->addStretch();
    left->addLayout(viewRow);
    tree = new TStyleTree(*this);
    tree->setMinimumSize(ScaleByUiFont(250), ScaleByUiFont(257));
    left->addWidget(tree);
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    newButton = new QPushButton(QStringLiteral("&New..."), this);
    modifyButton = new QPushButton(QStringLiteral("&Modify..."), this);
    deleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    importButton = new QPushButton(QStringLiteral("&Import..."), this);
    for (QPushButton* button : { newButton, modifyButton, deleteButton, importButton })
        right->addWidget(button);
    descLabel = new QLabel(this);
    descLabel->setWordWrap(true);
    descLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    descLabel->setMinimumWidth(ScaleByUiFont(180));
    right->addWidget(descLabel, 1);
    layout->addLayout(right);
    (StyleListAsList() ? listRadio : treeRadio)->setChecked(true);
    FitFormAboveButtons(*this, layout, 520, 360);
    // One button's signal is enough, since the two radio buttons exclude each other and treeRadio
    // toggles on every switch; connecting both would rebuild twice. The connection follows the
    // initial setChecked, so that doesn't trigger a rebuild.
    connect(treeRadio, &QRadioButton::toggled, this, [this](bool) {
        StyleListAsList() = listRadio->isChecked();
        Rebuild();
    });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChange(); });
    // A double click stands for the Apply button, so it closes the dialog with the selected style
    // as the one to apply, not just with the sheet's changes.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (DlgButtons().Button(dbkApply))
            DlgButtons().Button(dbkApply)->click();
    });
    connect(newButton, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(modifyButton, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(importButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    Rebuild();
    SelectStyle(selectionStyle);
    tree->setFocus();
}

TEditStyleListForm::~TEditStyleListForm() = default;

int32_t TEditStyleListForm::SelectedStyle() const
{
    const QTreeWidgetItem* item = tree->currentItem();
    return item ? item->data(0, kStyleRole).toInt() : -1;
}

void TEditStyleListForm::SelectStyle(int32_t index)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, kStyleRole).toInt() == index) {
            tree->setCurrentItem(*it);
            tree->scrollToItem(*it);
            break;
        }
    // Called explicitly because setCurrentItem sends no signal when the item is already current,
    // and because an index without a row, such as -1, changes no item at all. The description and
    // the buttons have to be right in both cases.
    SelectionChange();
}

void TEditStyleListForm::Rebuild()
{
    const TStyleList& list = *info_->Styles;
    // The expanded nodes keep their state across rebuilds, by canonical name.
    QSet<QString> expanded;
    QTreeWidgetItemIterator before(tree);
    for (; *before; ++before)
        if ((*before)->isExpanded())
            expanded.insert((*before)->data(0, kStyleRole + 1).toString());
    // The selection and the expanded names are collected before clear(), which deletes the items.
    // Names identify the nodes because indexes can shift when a style is deleted.
    const int32_t selected = SelectedStyle();
    tree->clear();
    const bool flat = StyleListAsList();
    std::vector<QTreeWidgetItem*> items(size_t(list.Count()), nullptr);
    const auto names = SortedNames(list);
    // All items are created before any is linked, since the sort order ignores the hierarchy. With
    // "Body" based on "Normal", "Body" comes first and its parent's item must already exist when
    // the second loop reaches it. Adding in name order also keeps siblings sorted.
    for (const auto& [name, i] : names) {
        auto* item = new QTreeWidgetItem(QStringList(Q16(name)));
        item->setData(0, kStyleRole, i);
        item->setData(0, kStyleRole + 1, Q16(list[i].Name));
        items[size_t(i)] = item;
    }
    for (const auto& [name, i] : names) {
        const int32_t parent = list[i].BasedOn;
        // In the flat view, and for a style whose base is missing, invalid or itself, the item
        // goes to the top level, so no style drops out of the display.
        if (!flat && list.IsValidIndex(parent) && parent != i && items[size_t(parent)])
            items[size_t(parent)]->addChild(items[size_t(i)]);
        else
            tree->addTopLevelItem(items[size_t(i)]);
    }
    // Expansion waits until the items are in the tree; an item outside a tree widget ignores
    // setExpanded.
    for (QTreeWidgetItem* item : items)
        if (item && expanded.contains(item->data(0, kStyleRole + 1).toString()))
            item->setExpanded(true);
    // The saved index fits as long as the sheet's numbering hasn't changed. Callers that add,
    // delete or import styles select their own index after this.
    SelectStyle(selected);
}

void TEditStyleListForm::SelectionChange()
{
    const int32_t style = SelectedStyle();
    const TStyle* chosen = info_->Styles->At(style);
    descLabel->setText(chosen ? QString::fromStdString(chosen->Describe(true)) : QString());
    // Modify, Delete and Apply need a style to act on; New and Import don't and stay enabled.
    modifyButton->setEnabled(chosen != nullptr);
    deleteButton->setEnabled(chosen != nullptr);
    if (TDlgButton* apply = DlgButtons().Button(dbkApply))
        apply->setEnabled(chosen != nullptr);
    // Expand the ancestors so that the selection shows.
    if (QTreeWidgetItem* item = tree->currentItem())
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
}

// Makes `style` based on `base` in the snapshot, for drops in the tree. The indexes and CanBaseOn
// are tested again here, so a drop that the drag check didn't cover changes nothing and returns
// false.
bool TEditStyleListForm::RebaseStyle(int32_t style, int32_t base)
{
    if (!info_->Styles->IsValidIndex(style) || !info_->Styles->IsValidIndex(base)
        || !info_->Styles->CanBaseOn(style, base))
        return false;
    (*info_->Styles)[style].BasedOn = base;
    info_->MarkStyleChanged(style);
    Rebuild();
    SelectStyle(style);
    return true;
}

void TEditStyleListForm::NewClick()
{
    // The new style enters the snapshot before the editor opens, because the editor works on an
    // existing index. If the editor is cancelled, the style is deleted again and the tree needs no
    // rebuild.
    const int32_t index = AddNewStyleToSnapshot(*info_);
    if (EditStyleInSnapshot(*info_, index, doc_, true, this)) {
        Rebuild();
        SelectStyle(index);
    } else {
        info_->Styles->DeleteStyle(index);
    }
}

void TEditStyleListForm::EditClick()
{
    const int32_t index = SelectedStyle();
    if (EditStyleInSnapshot(*info_, index, doc_, false, this)) {
        Rebuild();
        SelectStyle(index);
    }
}

void TEditStyleListForm::DeleteClick()
{
    int32_t index = SelectedStyle();
    if (DeleteStyleFromSnapshot(*info_, index, false)) {
        Rebuild();
        // The row to select comes from `index` as it stands after the deletion, not from the
        // number Rebuild had saved beforehand.
        SelectStyle(index);
    }
}

void TEditStyleListForm::ImportClick()
{
    int32_t first = -1;
    if (ImportStylesIntoSnapshot(*info_, doc_, first, this)) {
        Rebuild();
        SelectStyle(first);
    }
}

void TEditStyleListForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    // Apply passes on the selected style, while OK passes -1: it keeps the changes to the sheet
    // but applies no style to the text. With Cancel the function has returned earlier.
    info_->StyleToApply = DlgButtons().LastClicked() == dbkApply ? SelectedStyle() : -1;
}

std::unique_ptr<TFormatStyleListInfo> TEditStyleListForm::TakeResult()
{
    // Nothing changed in the sheet: the step only applies the chosen style.
    if (info_->ChangedNames.empty() && info_->NewLists.empty()
        && info_->Styles->Count() == doc_.Styles->Count())
        info_->Styles->Clear();
    // Ownership leaves the form here. The other methods dereference info_, so this has to be the
    // last call, made after the dialog has closed.
    return std::move(info_);
}

// --- Import Styles ---

TImportStylesForm::TImportStylesForm(TDoc& target, QWidget* parent)
    : TStdDlgForm(parent)
    , target_(target)
    , candidates_(StyleSourceCandidates(target))
{
    setWindowTitle(QStringLiteral("Import Styles"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Import from:"), this));
    docList = new QListWidget(this);
    for (const auto& candidate : candidates_)
        docList->addItem(CandidateText(candidate.first));
    layout->addWidget(docList);
    auto* label = new QLabel(QStringLiteral("&Styles to import:"), this);
    styleList = new QListWidget(this);
    label->setBuddy(styleList);
    layout->addWidget(label);
    layout->addWidget(styleList, 1);
    FitFormAboveButtons(*this, layout, 380, 420);
    // Connected before the first setCurrentRow below, so that the initial row runs ChooseCandidate
    // and the style list is filled when the dialog opens.
    connect(docList, &QListWidget::currentRowChanged, this, [this](int row) { ChooseCandidate(row); });
    int first = candidates_.empty() ? -1 : 0;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const QString path = candidates_[i].first.section(QChar(0), 1);
        const fs::path file
            = candidates_[i].second ? candidates_[i].second->FileName : fs::path(path.toStdString());
        // The remembered source wins over row 0 if it is still among the candidates. The test for
        // an empty path keeps a document without a file name from matching before anything has
        // been imported.
        if (!LastStyleImportSource().empty() && file == LastStyleImportSource())
            first = int(i);
    }
    docList->setCurrentRow(first);
}

TImportStylesForm::~TImportStylesForm()
{
    // The loaded source lives as long as the form does. Code that uses Source() or the styles in
    // it must finish before the form goes out of scope, as ImportStylesIntoSnapshot does.
    if (loaded_)
        FreeDocUnlessOpen(*loaded_);
}

TDoc* TImportStylesForm::Source() const
{
    return loaded_ ? loaded_->Get() : nullptr;
}

void TImportStylesForm::ChooseCandidate(int row)
{
    styleList->clear();
    // The previous source is released before the row is checked, so with row -1 or a candidate
    // that can't be loaded the form ends up with an empty style list, not with the former
    // document's styles.
    if (loaded_)
        FreeDocUnlessOpen(*loaded_);
    loaded_.reset();
    if (row < 0 || size_t(row) >= candidates_.size())
        return;
    loaded_ = std::make_unique<TWorkDoc>(LoadCandidate(candidates_[size_t(row)]));
    TDoc* source = Source();
    if (!source || !source->Styles)
        return;
    for (const auto& [name, i] : SortedNames(*source->Styles)) {
        auto* item = new QListWidgetItem(Q16(name), styleList);
        item->setData(kStyleRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

std::vector<int32_t> TImportStylesForm::Checked() const
{
    std::vector<int32_t> checked;
    for (int i = 0; i < styleList->count(); ++i)
        if (styleList->item(i)->checkState() == Qt::Checked)
            checked.push_back(styleList->item(i)->data(kStyleRole).toInt());
    // The rows are in name order, but the result is in sheet order: checking "Body" with index 4
    // and "Heading" with index 1 gives 1, 4.
    std::sort(checked.begin(), checked.end());
    return checked;
}

void TImportStylesForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    // An acceptance without a checked style is taken back and the dialog stays usable. The source
    // is remembered after this test, so a refused or cancelled import doesn't change the next
    // preselection.
    if (Checked().empty()) {
        ShowMessageBox("Please select the styles to be imported.", TMessageKind::Information, mbOKOnly);
        SetModalResult(0);
        return;
    }
    if (TDoc* source = Source())
        LastStyleImportSource() = source->FileName;
}

// Imports the checked styles into the snapshot and gives them copies of the lists they use.
// Returns false, with `first` untouched, if the dialog is cancelled, there is no source sheet or
// nothing was imported; otherwise `first` is the index of the first imported style.
bool ImportStylesIntoSnapshot(TFormatStyleListInfo& info, TDoc& doc, int32_t& first, QWidget* parent)
{
    TImportStylesForm form(doc, parent);
    if (form.exec() != 1 || !form.Source() || !form.Source()->Styles)
        return false;
    TDoc& source = *form.Source();
    TImportStylesInfo request(source.Styles.get());
    request.Flags = kImportOverwrite;
    request.Requested = form.Checked();
    if (!info.Styles->ImportStyles(request, &info, true) || request.Imported.empty())
        return false;
    // Styles that bring a list of their source get one copy of it each, shared by the styles that
    // used the same source list.
    std::vector<std::pair<TListHandle, TListHandle>> copied;
    // An imported style still refers to its source's list, so the handle is exchanged for that of
    // a clone. If two styles use list A, the first adds a clone to NewLists and records the pair;
    // the second finds the pair and takes the same clone, so NewLists grows by one. Styles without
    // a list are skipped.
    for (const int32_t index : request.Imported) {
        TStyle& style = (*info.Styles)[index];
        const TListHandle from = style.ParFormat.List();
        const TAutoList* sourceList = ListOfHandle(from);
        if (!sourceList)
            continue;
        auto known
            = std::find_if(copied.begin(), copied.end(), [&](const auto& p) { return p.first == from; });
        TListHandle to = kNilHandle;
        if (known != copied.end()) {
            to = known->second;
        } else {
            info.NewLists.push_back(CloneAutoList(*sourceList));
            // The clone has already been moved into NewLists, so its handle is read from there.
            to = info.NewLists.back()->Handle();
            copied.emplace_back(from, to);
        }
        style.ParFormat.SetList(to);
    }
    first = request.Imported.front();
    return true;
}

// --- Apply Document Template ---

TApplyTemplateForm::TApplyTemplateForm(TTemplateStyles& styles, QWidget* parent)
    : TStdDlgForm(parent)
    , styles_(styles)
    , candidates_(StyleSourceCandidates(styles.Doc()))
{
    setWindowTitle(QStringLiteral("Apply Document Template"));
    auto* layout = new QVBoxLayout(this);
    docList = new QListWidget(this);
    for (const auto& candidate : candidates_)
        docList->addItem(CandidateText(candidate.first));
    layout->addWidget(docList, 1);
    previewBox = new QCheckBox(QStringLiteral("Enable &preview"), this);
    layout->addWidget(previewBox);
    FitFormAboveButtons(*this, layout, 380, 320);
    // The first row is chosen before the signals are connected, and preview starts unchecked, so
    // opening the dialog doesn't alter the document.
    if (!candidates_.empty())
        docList->setCurrentRow(0);
    connect(docList, &QListWidget::currentRowChanged, this, [this] {
        if (previewBox->isChecked())
            ApplyChosen();
    });
    connect(docList, &QListWidget::itemDoubleClicked, this, [this] {
        if (TDlgButton* ok = DlgButtons().Button(dbkOK))
            ok->click();
    });
    // Unchecking preview takes the applied styles back at once; checking it applies the current
    // row without waiting for another selection.
    connect(previewBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            Revert();
        else
            ApplyChosen();
    });
}

TApplyTemplateForm::~TApplyTemplateForm() = default;

// Loads the chosen candidate for the length of one Apply call and releases it right after, so the
// form holds no source between previews. A candidate without styles leaves the document as the
// last call left it.
void TApplyTemplateForm::ApplyChosen()
{
    const int row = docList->currentRow();
    if (row < 0 || size_t(row) >= candidates_.size())
        return;
    TWorkDoc source = LoadCandidate(candidates_[size_t(row)]);
    if (!source || !source->Styles)
        return;
    styles_.Apply(*source.Get());
    FreeDocUnlessOpen(source);
}

void TApplyTemplateForm::Revert()
{
    styles_.Revert();
}

void TApplyTemplateForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    // With preview on, the chosen styles are already in the document, and OK keeps them without
    // applying a second time. Without preview this is where they are applied.
    if (!styles_.Applied())
        ApplyChosen();
}

bool TApplyTemplateForm::CloseQuery()
{
    // The base class decides first: if it refuses to close, the preview stays in place, since the
    // dialog is still open.
    if (!TStdDlgForm::CloseQuery())
        return false;
    Revert();
    return true;
}

// --- The style-name prompt ---

TStyleNameForm::TStyleNameForm(TDoc& doc, const std::u16string& name, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Style"));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(Q16(name), this);
    layout->addWidget(edit);
    list = new QListWidget(this);
    if (doc.Styles)
        for (const auto& [display, i] : SortedNames(*doc.Styles))
            list->addItem(Q16(display));
    layout->addWidget(list, 1);
    auto* label = new QLabel(QStringLiteral("&Description:"), this);
    description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    description->setMaximumHeight(ScaleByUiFont(60));
    label->setBuddy(description);
    layout->addWidget(label);
    layout->addWidget(description);
    FitFormAboveButtons(*this, layout, 300, 360);
    // textChanged also fires for setText, so clicking a name in the list goes through EditChange
    // just like typing it. There is no loop, because the list reacts to clicks, not to a change of
    // its current row.
    connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { edit->setText(item->text()); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        edit->setText(item->text());
        if (TDlgButton* ok = DlgButtons().Button(dbkOK))
            ok->click();
    });
    EditChange();
    edit->setFocus();
}

std::u16string TStyleNameForm::Name() const
{
    // This is the text as typed. The checks ignore case, so it can differ from the style's display
    // name in case: "body" is accepted for "Body" and returned as "body".
    return U16(edit->text());
}

void TStyleNameForm::EditChange()
{
    // MatchFixedString compares the whole text without regard to case, so a partial name finds
    // nothing and clears the description. The style is then looked up by the text of the row
    // found, which has the sheet's own spelling.
    const QList<QListWidgetItem*> found = list->findItems(edit->text(), Qt::MatchFixedString);
    if (found.isEmpty() || edit->text().isEmpty()) {
        list->setCurrentRow(-1);
        description->clear();
        return;
    }
    list->setCurrentItem(found.front());
    const int32_t index = doc_.Styles ? doc_.Styles->FindByDisplayName(U16(found.front()->text())) : -1;
    const TStyle* style = doc_.Styles ? doc_.Styles->At(index) : nullptr;
    description->setPlainText(style ? QString::fromStdString(style->Describe(false)) : QString());
}

void TStyleNameForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    // An empty field is a valid answer and passes as an empty name; any other text has to match a
    // listed style, or the dialog stays open.
    if (!edit->text().isEmpty() && list->findItems(edit->text(), Qt::MatchFixedString).isEmpty()) {
        ShowMessageBox(
            FillIn("The \"%s\" style is not present in the active document.\r\rPlease choose a style "
                   "from the list, or clear the \"Style\" box.",
                edit->text().toStdString()),
            TMessageKind::Information, mbOKOnly);
        SetModalResult(0);
    }
}

bool ShowStyleNameDialog(TDoc& doc, std::u16string& name, QWidget* parent)
{
    TStyleNameForm form(doc, name, parent);
    if (form.exec() != 1)
        return false;
    name = form.Name();
    return true;
}

// --- Commands ---

int32_t SelectionStyleOf(TDoc& doc)
{
    // The paragraph at the caret decides, even if a selection spans paragraphs of several styles.
    // The result is -1 if there is no such paragraph, no sheet, or the paragraph's index isn't
    // valid in the sheet.
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!par || !doc.Styles)
        return -1;
    const int32_t style = par->StyleIndex();
    return doc.Styles->IsValidIndex(style) ? style : -1;
}

namespace {

QPointer<QWidget>& StyleUiParent()
{
    // The guarded pointer turns null when the widget is destroyed, so dialogs opened later get no
    // parent instead of a dangling one.
    static QPointer<QWidget> parent;
    return parent;
}

} // namespace

std::unique_ptr<TFormatStyleListInfo> TQtStyleDialogs::StyleList(TDoc& doc)
{
    TEditStyleListForm form(doc, StyleUiParent().data());
    if (form.exec() != 1)
        return nullptr;
    // The result is moved out of the form and outlives it; a null result from this function means
    // the dialog was cancelled.
    return form.TakeResult();
}

void TQtStyleDialogs::ApplyTemplate(TTemplateStyles& styles)
{
    TApplyTemplateForm form(styles, StyleUiParent().data());
    // The dialog's return value isn't needed, because the form applies and reverts through
    // `styles` while it runs.
    form.exec();
}

void InstallStyleCommandUi(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    StyleUiParent() = &parent;
    // The handlers receive this object by reference, so it is static and outlives the call. The
    // parent is set before the handlers are registered, and without a command manager neither
    // happens.
    static TQtStyleDialogs dialogs;
    RegisterStyleDialogHandlers(*commands, dialogs);
}

} // namespace vel
