/*
 * Builds the styles panel and the lists panel of a document's control board and connects both to
 * the command system. The user's choice is stored with the document's window, not in the widgets,
 * and the panels look up the target document again on each use. Refresh is the central step: it
 * compares the document with what was last shown, calls Rebuild on a difference, then updates the
 * buttons. While code fills the widgets, filling_ is set so that their signals are not taken for
 * choices by the user. Commands reach the panels through two adapter objects and a fact provider,
 * which InstallSidePanels registers.
 */
#include "ui/document/styles/SidePanels.h"

#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/StyleListPanelHandlers.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/interfaces/UiPresenters.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/styles/Style.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/lists/ListCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "formats/lists/ListGallery.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "ui/document/styles/StyleForms.h"
#include "ui/editing/lists/ListForm.h"
#include "ui/editing/navigation/DocMapPanel.h"
#include "ui/shell/cliplib/ClipLibPanel.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/TreeView.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace vel {

namespace {

// Both roles have the same value without clashing, because each is used on the items of a
// different list widget.
constexpr int kSidePanelsStyleRole = Qt::UserRole;
constexpr int kListRole = Qt::UserRole;
// Previews show styles between 4 and 14 points.
constexpr int kMinPreviewHalfPoints = 8;
constexpr int kMaxPreviewHalfPoints = 28;

// A button of a panel's bar: the command it runs, which also decides whether it is enabled, and
// its caption in UTF-8.
struct TBarButton {
    int Id;
    const char* Text;
};
constexpr TBarButton kStyleButtons[] = { { cmNewStyle, "New" }, { cmModifyStyle, "Modify" },
    { cmUpdateHighlightedStyleToMatchDocumentSelection, "Update" }, { cmDeleteStyle, "Delete" },
    { cmApplyStyleToDocumentSelection, "Apply" },
    { cmSelectParagraphsAssociatedWithHighlightedStyle, "Select" }, { cmImportStyles, "Import" } };
constexpr TBarButton kListButtons[]
    = { { cmSelectListInDocument, "Select" }, { cmAddSelectionToHighlightedList, "Include" },
          { cmNewListForSelection, "New..." }, { cmNewListFromHighlightedTemplate, "Template" },
          { cmEditHighlightedListFormat, "Edit..." }, { cmRemoveHighlightedListFormat, "Remove" } };

// The panels' choices in a document's window (extensions of the window): the highlighted style by its
// canonical name (empty: follow the selection) and the highlighted list.
struct TChosenStyle {
    // ChosenStyle turns the name into an index at each call, so no index is kept that could go out
    // of date when the sheet changes.
    std::u16string Name;
};
struct TChosenList {
    // Kept as a handle and resolved by ChosenList at each use, so no pointer to a list is held
    // between calls.
    TListHandle List = kNilHandle;
};

// Null when the document has no window, so callers must be ready for a missing choice as well as
// an empty one.
template <class T> const T* FoundChoice(const TDoc& doc)
{
    return doc.Form ? doc.Form->Extensions().Find<T>() : nullptr;
}

// Without a window there is nowhere to keep the choice, and the call does nothing.
void ChooseStyleName(const TDoc& doc, std::u16string name)
{
    if (doc.Form)
        doc.Form->Extensions().Get<TChosenStyle>().Name = std::move(name);
}

void ChooseListHandle(const TDoc& doc, TListHandle list)
{
    if (doc.Form)
        doc.Form->Extensions().Get<TChosenList>().List = list;
}

// Asked again at each use rather than stored, since the target can change between two signals.
// Null when there is no command manager or no target document.
TDoc* TargetDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// The table's length is deduced from the array, so adding an entry to kStyleButtons or
// kListButtons is enough to get another button. The buttons are returned for UpdateBar.
template <size_t N>
std::vector<QToolButton*> MakeBar(QWidget* owner, QLayout* layout, const TBarButton (&entries)[N])
{
    std::vector<QToolButton*> made;
    // The buttons wrap to a second row on a narrow board rather than being squeezed to fragments.
    auto* bar = new QWidget(owner);
    auto* row = new TFlowLayout(bar, 2);
    for (const TBarButton& entry : entries) {
        auto* button = new QToolButton(owner);
        button->setText(QString::fromUtf8(entry.Text));
        const int id = entry.Id;
        // The command manager is looked up at the click, not captured here, so the bar can be made
        // before there is one. The id is copied because the loop's entry is gone by then.
        QObject::connect(button, &QToolButton::clicked, owner, [id] {
            if (TCommandManager* commands = GetCommandManager())
                commands->Execute(id);
        });
        // UpdateBar reads the id back from this property to ask whether the command is enabled.
        button->setProperty("command", id);
        row->addWidget(button);
        made.push_back(button);
    }
    // A bar that wraps needs more height as it gets narrower, and the policy declares this
    // dependence to the surrounding layout.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    bar->setSizePolicy(policy);
    layout->addWidget(bar);
    return made;
}

// Without a command manager the buttons are all disabled. The enabled state can depend on the
// highlighted item, so this must run after a choice changes as well as after a refresh.
void UpdateBar(const std::vector<QToolButton*>& buttons)
{
    TCommandManager* commands = GetCommandManager();
    for (QToolButton* button : buttons)
        button->setEnabled(commands && commands->IsCommandEnabled(button->property("command").toInt()));
}

// The facts the command layer asks of the panels.
class TPanelFacts final : public ISidePanelFacts {
public:
    // Yes-or-no panel facts come back as 1 or 0. A panel may not have been made yet, so both
    // pointers can be null here. Facts not handled here are passed on to the control board with
    // their argument.
    int Fact(int fact, int arg) override
    {
        TStylePanel* styles = StylePanel();
        TListPanel* lists = ListPanel();
        TDoc* doc = TargetDoc();
        switch (THostFact(fact)) {
        case THostFact::StylesPanelChosen:
            return styles && styles->ChosenStyle() >= 0 ? 1 : 0;
        case THostFact::StylesPanelChosenIsDefault: {
            const int32_t chosen = styles ? styles->ChosenStyle() : -1;
            const TStyle* style = doc && doc->Styles ? doc->Styles->At(chosen) : nullptr;
            // The default style is recognized by its built-in id 0, not by its index or its name.
            return style && style->BuiltInId == 0 ? 1 : 0;
        }
        case THostFact::StylesPanelChosenHasPars:
            // Passing false counts the paragraphs without selecting them; asking for a fact must
            // not move the user's selection.
            return styles && styles->SelectStyleParagraphs(false) > 0 ? 1 : 0;
        case THostFact::ListsPanelExists:
            return lists ? 1 : 0;
        case THostFact::ListsPanelChosen:
            return lists && lists->ChosenList() ? 1 : 0;
        case THostFact::ListsPanelChosenOutsideSelection: {
            TAutoList* list = lists ? lists->ChosenList() : nullptr;
            // With no list highlighted the answer is 0, so a 1 means both that there is a list and
            // that it is not within the selection.
            return list && doc && !IsListWithinSelection(*doc, *list, kUnset32) ? 1 : 0;
        }
        case THostFact::ListsPanelSelectionBelongs: {
            TAutoList* list = lists ? lists->ChosenList() : nullptr;
            return list && doc && SelectionAllInList(*doc, *list) ? 1 : 0;
        }
        default:
            return ControlBoardFact(fact, arg);
        }
    }
    // Gives the display name, whereas the stored choice uses the style's Name; the two need not be
    // equal. Empty when no style is found.
    std::string StyleChosenName() override
    {
        TStylePanel* styles = StylePanel();
        TDoc* doc = TargetDoc();
        const int32_t chosen = styles ? styles->ChosenStyle() : -1;
        const TStyle* style = doc && doc->Styles ? doc->Styles->At(chosen) : nullptr;
        return style ? Utf16ToUtf8(style->DisplayName) : std::string();
    }
};

// Empty when the format sets no font or the font is not found; Rebuild then keeps the list
// widget's own family.
QString FontNameOf(const TCharFormat& format)
{
    TFontManager* fonts = FontManager();
    const TRegFont* font = fonts && format[csFont] != kUnset32 ? fonts->Font(format.Font()) : nullptr;
    return font ? Q16(font->Name) : QString();
}

} // namespace

// --- The styles panel ---

TStylePanel::TStylePanel(QWidget* parent)
    : TBoardPanelBase(bpStyles, QString(), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Styles:"), this));
    header->addStretch();
    treeRadio = new QRadioButton(QStringLiteral("tree"), this);
    listRadio = new QRadioButton(QStringLiteral("list"), this);
    header->addWidget(treeRadio);
    header->addWidget(listRadio);
    layout->addLayout(header);
    // The list and the tree share one area: the list fills it, the tree takes its rows' height up
    // to the area's.
    viewArea_ = new QWidget(this);
    viewArea_->installEventFilter(this);
    tree = new TTreeView(viewArea_);
    tree->setObjectName(QStringLiteral("StyleTree"));
    tree->HorizontalOffsetVar = &treeOffset_;
    tree->FirstRowVar = &treeFirstRow_;
    // Rebuild fills treeHints_ by style index, so the id is used as a style index here, and one
    // outside the table gives no hint.
    tree->Box().OnGetHint = [this](int id, int) {
        return id >= 0 && size_t(id) < treeHints_.size() ? treeHints_[size_t(id)] : QString();
    };
    list = new TListBoxEx(viewArea_);
    layout->addWidget(viewArea_, 1);
    hintsBox = new QCheckBox(QStringLiteral("Popup descriptions"), this);
    layout->addWidget(hintsBox);
    buttons = MakeBar(this, layout, kStyleButtons);
    // The starting state is set before the signals are connected, so toggled does not run Refresh
    // on a half-built panel. The tree has to be hidden by hand for the same reason.
    listRadio->setChecked(true);
    tree->hide();
    // One connection serves both radio buttons, since checking one unchecks the other. Clearing
    // cachedList_ makes the next Refresh rebuild, as no sheet has a null address.
    connect(treeRadio, &QRadioButton::toggled, this, [this](bool onTree) {
        tree->setVisible(onTree);
        list->setVisible(!onTree);
        cachedList_ = nullptr;
        Refresh();
    });
    // The check box changes the rows but is not among the things Refresh compares, so the cache
    // must be dropped for the change to show.
    connect(hintsBox, &QCheckBox::toggled, this, [this] {
        cachedList_ = nullptr;
        Refresh();
    });
    // Without the filling_ test, moving the highlight along with the caret would be recorded as a
    // choice, and the panel would stop following the caret.
    connect(list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_ && item)
            ItemChosen(item->data(kSidePanelsStyleRole).toInt());
    });
    connect(tree, &TTreeView::Changed, this, [this] {
        if (!filling_ && tree->SelectedData() >= 0)
            ItemChosen(tree->SelectedData());
    });
    connect(tree, &TTreeView::Toggled, this, [this] {
        // The closed nodes stay closed when the sheet is shown again.
        collapsed_.clear();
        // Goes down into closed nodes too, so a closed node inside another closed one is
        // remembered as well. Nodes are remembered by text because Rebuild replaces the node
        // objects.
        std::function<void(const TTreeNode&)> collect = [&](const TTreeNode& node) {
            for (const auto& child : node.children) {
                if (child->collapsed)
                    collapsed_.push_back(child->text);
                collect(*child);
            }
        };
        collect(tree->Root());
    });
    // A double click runs the same command as the Apply button.
    auto apply = [] {
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(cmApplyStyleToDocumentSelection);
    };
    connect(list, &QListWidget::itemDoubleClicked, this, apply);
    connect(tree, &TTreeView::DblClicked, this, apply);
}

// The list and the tree have no layout in their shared area, so they are sized here. For an area
// of 200 by 300 the list gets 200 by 300, while the tree gets the width 200, keeps its height for
// now and has 300 as its limit. MaxHeight is set before Rebuild so that the tree is rebuilt under
// the new limit. The event is passed on, not consumed.
bool TStylePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewArea_ && event->type() == QEvent::Resize) {
        const QSize size = viewArea_->size();
        list->setGeometry(0, 0, size.width(), size.height());
        tree->MaxHeight = size.height();
        tree->setGeometry(0, 0, size.width(), tree->height());
        tree->Rebuild();
    }
    return TBoardPanelBase::eventFilter(watched, event);
}

// Records the user's pick. The widget already shows it, so only the buttons need updating and no
// Refresh is run.
void TStylePanel::ItemChosen(int32_t index)
{
    TDoc* doc = TargetDoc();
    if (!doc || !doc->Styles || !doc->Styles->IsValidIndex(index))
        return;
    ChooseStyleName(*doc, (*doc->Styles)[index].Name);
    UpdateBar(buttons);
}

// An invalid index, such as -1, stores an empty name, which returns the panel to following the
// caret's paragraph. The cache is dropped so that Refresh rebuilds even when the sheet is
// unchanged.
void TStylePanel::ChooseStyle(int32_t index)
{
    TDoc* doc = TargetDoc();
    if (!doc || !doc->Styles)
        return;
    ChooseStyleName(*doc, doc->Styles->IsValidIndex(index) ? (*doc->Styles)[index].Name : std::u16string());
    cachedList_ = nullptr;
    Refresh();
}

int32_t TStylePanel::ChosenStyle() const
{
    TDoc* doc = TargetDoc();
    if (!doc)
        return -1;
    // Without a highlighted style the panel follows the style of the caret's paragraph.
    const TChosenStyle* chosen = FoundChoice<TChosenStyle>(*doc);
    // No stored choice and a stored empty name both arrive as an empty view and so mean the same
    // thing.
    return PanelChosenStyle(*doc, chosen ? std::u16string_view(chosen->Name) : std::u16string_view());
}

// Returns the number of paragraphs in the chosen style whether or not they are selected; 0 without
// a document or a style.
int TStylePanel::SelectStyleParagraphs(bool select)
{
    TDoc* doc = TargetDoc();
    const int32_t style = ChosenStyle();
    if (!doc || style < 0)
        return 0;
    const std::vector<int32_t> pars = StyleParagraphs(*doc, style);
    if (select)
        SelectWholeParagraphs(*doc, pars);
    return int(pars.size());
}

void TStylePanel::Refresh()
{
    TDoc* doc = TargetDoc();
    if (!doc || !doc->Styles) {
        // The widgets are emptied once, when the document goes away; later refreshes without a
        // document find cachedDoc_ null and just update the buttons.
        if (cachedDoc_) {
            tree->Root().children.clear();
            tree->SetSelectedData(-1);
            list->clear();
            cachedDoc_ = nullptr;
            cachedList_ = nullptr;
        }
        UpdateBar(buttons);
        return;
    }
    // The sheet is rebuilt only when the document or its styles changed: an idle refresh over an
    // unchanged sheet compares the cached references and nothing more.
    const TStyleList& styles = *doc->Styles;
    // The counts are compared before the elements, so the loop below cannot read past the cache:
    // with 5 cached styles and 6 in the sheet, stale is already true and the loop does not run.
    bool stale
        = doc != cachedDoc_ || &styles != cachedList_ || size_t(styles.Count()) != cachedStyles_.size();
    for (int32_t i = 0; !stale && i < styles.Count(); ++i)
        stale = cachedStyles_[size_t(i)] != styles.At(i);
    if (stale)
        Rebuild(*doc);
    // The highlighted item follows the chosen style (or the caret's paragraph's).
    const int32_t chosen = ChosenStyle();
    filling_ = true;
    // The list is skipped only while the tree is the visible view. When the whole panel is hidden
    // neither is visible, and the list is still kept up to date.
    if (list->isVisible() || !tree->isVisible()) {
        QListWidgetItem* current = list->currentItem();
        if (!current || current->data(kSidePanelsStyleRole).toInt() != chosen)
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(kSidePanelsStyleRole).toInt() == chosen)
                    list->setCurrentRow(row);
    }
    // Ancestors are opened so that a style under a closed node can be seen. Doing this only when
    // the selection differs lets the user close a branch without the next refresh opening it
    // again.
    if (tree->SelectedData() != chosen) {
        if (TTreeNode* node = tree->Root().FindByData(chosen))
            node->ExpandAncestors();
        tree->SetSelectedData(chosen);
        tree->ScrollIntoView(chosen);
    }
    filling_ = false;
    UpdateBar(buttons);
}

// Takes the snapshot that Refresh compares against, then fills the list and the tree from the same
// rows. It leaves the highlight unset; Refresh puts it back afterwards.
void TStylePanel::Rebuild(TDoc& doc)
{
    ++rebuilds_;
    filling_ = true;
    const TStyleList& styles = *doc.Styles;
    cachedDoc_ = &doc;
    cachedList_ = &styles;
    cachedStyles_.clear();
    for (int32_t i = 0; i < styles.Count(); ++i)
        cachedStyles_.push_back(styles.At(i));
    const std::vector<TStylePanelRow> rows
        = StylePanelRows(styles, hintsBox->isChecked(), [](const std::u16string& a, const std::u16string& b) {
              return QString::localeAwareCompare(Q16(a), Q16(b)) < 0;
          });
    list->clear();
    for (const TStylePanelRow& row : rows) {
        QString text = Q16(row.Name);
        // The hot key is added to the list's text only. Tree nodes carry the bare name, which is
        // what collapsed_ is matched against.
        if (!row.HotKey.empty())
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(row.HotKey));
        auto* item = new QListWidgetItem(text, list);
        item->setData(kSidePanelsStyleRole, row.Style);
        // The preview shows the style's own font at 4 to 14 points.
        const TCharFormat& effective = row.Effective;
        QFont font = list->font();
        if (const QString family = FontNameOf(effective); !family.isEmpty())
            font.setFamily(family);
        // Sizes are in half-points and are clamped before halving: 72 becomes 28 and shows at 14
        // points, 21 shows at 10.5. An unset size counts as 20, which is 10 points.
        const int32_t size = effective[csSize] == kUnset32 ? 20 : effective[csSize];
        font.setPointSizeF(std::clamp(size, kMinPreviewHalfPoints, kMaxPreviewHalfPoints) / 2.0);
        // Comparing with 1 makes an unset property count as off rather than as true.
        font.setBold(effective[csBold] == 1);
        font.setItalic(effective[csItalic] == 1);
        item->setFont(font);
        if (!row.Hint.empty())
            item->setToolTip(QString::fromStdString(row.Hint));
    }
    // The tree by based-on style: each style under its parent, in the order of the rows.
    tree->Root().children.clear();
    // Hints and nodes are indexed by style, not by row, because a row names its parent by style
    // index.
    treeHints_.assign(size_t(styles.Count()), QString());
    std::vector<std::unique_ptr<TTreeNode>> nodes(size_t(styles.Count()));
    for (const TStylePanelRow& row : rows) {
        auto node = std::make_unique<TTreeNode>();
        node->text = row.Name;
        node->data = row.Style;
        node->collapsed = std::find(collapsed_.begin(), collapsed_.end(), row.Name) != collapsed_.end();
        nodes[size_t(row.Style)] = std::move(node);
        treeHints_[size_t(row.Style)] = QString::fromStdString(row.Hint);
    }
    // Nodes are all made before any is linked, since a style's row may come before its parent's.
    // The raw pointers are needed because linking moves a node out of its slot: if style 1 is
    // linked first and style 4 is based on it, nodes[1] is already null but owners[1] still finds
    // the parent.
    std::vector<TTreeNode*> owners(nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
        owners[i] = nodes[i].get();
    for (const TStylePanelRow& row : rows) {
        // A style with no parent, or whose parent has no row, goes to the top level of the tree.
        TTreeNode& parent
            = row.Parent >= 0 && owners[size_t(row.Parent)] ? *owners[size_t(row.Parent)] : tree->Root();
        // Must come before the move on the next line, which leaves the slot null.
        nodes[size_t(row.Style)]->parent = &parent;
        parent.children.push_back(std::move(nodes[size_t(row.Style)]));
    }
    // Makes Refresh see a difference from a chosen style, so that it selects the style again and
    // scrolls to it among the new nodes.
    tree->SetSelectedData(-1);
    filling_ = false;
}

// --- The lists panel ---

TListPanel::TListPanel(QWidget* parent)
    : TBoardPanelBase(bpLists, QString(), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Lists:"), this));
    modeBox = new QComboBox(this);
    modeBox->addItems({ QStringLiteral("Bulleted"), QStringLiteral("Numbered"), QStringLiteral("Outline"),
        QStringLiteral("All kinds") });
    // The index serves as the mode: 0 to 2 are compared with a list's kind, and 3 is for all
    // kinds.
    modeBox->setCurrentIndex(3);
    header->addWidget(modeBox, 1);
    layout->addLayout(header);
    lists = new TListBoxEx(this);
    lists->setViewMode(QListView::IconMode);
    lists->setIconSize(QSize(ScaleByUiFont(96), ScaleByUiFont(72)));
    // Icon mode would by default let the user drag the thumbnails about; Static prevents that, and
    // Adjust lays them out again when the panel is resized.
    lists->setMovement(QListView::Static);
    lists->setResizeMode(QListView::Adjust);
    layout->addWidget(lists, 1);
    buttons = MakeBar(this, layout, kListButtons);
    // The activated signal comes from the user's picks only, so SetMode, which changes the index
    // from code, has to call Refresh itself.
    connect(modeBox, qOverload<int>(&QComboBox::activated), this, [this] { Refresh(); });
    // Unlike in the styles panel, a null item counts here: it clears the choice. The filling_ test
    // therefore keeps the clear() in Rebuild from wiping the stored list.
    connect(lists, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        TDoc* doc = TargetDoc();
        if (filling_ || !doc)
            return;
        ChooseListHandle(*doc, item ? TListHandle(item->data(kListRole).toULongLong()) : kNilHandle);
        UpdateBar(buttons);
    });
}

int TListPanel::Mode() const
{
    return modeBox->currentIndex();
}

// A mode out of range is brought to the nearest valid one: 7 becomes 3 and -1 becomes 0.
void TListPanel::SetMode(int mode)
{
    modeBox->setCurrentIndex(std::clamp(mode, 0, 3));
    Refresh();
}

// There is no fallback to the caret's paragraph here, unlike ChosenStyle: without a stored choice
// the result is null.
TAutoList* TListPanel::ChosenList() const
{
    TDoc* doc = TargetDoc();
    if (!doc)
        return nullptr;
    const TChosenList* chosen = FoundChoice<TChosenList>(*doc);
    return chosen ? ListOfHandle(chosen->List) : nullptr;
}

// Null clears the choice. The highlight is set in Rebuild and not in Refresh, so cachedDoc_ is
// cleared to force a rebuild.
void TListPanel::ChooseList(const TAutoList* list)
{
    TDoc* doc = TargetDoc();
    if (!doc)
        return;
    ChooseListHandle(*doc, list ? list->Handle() : kNilHandle);
    cachedDoc_ = nullptr;
    Refresh();
}

void TListPanel::Refresh()
{
    TDoc* doc = TargetDoc();
    if (!doc) {
        lists->clear();
        cachedDoc_ = nullptr;
        UpdateBar(buttons);
        return;
    }
    // The handles are compared in order, so a list added, removed or moved leads to a rebuild, as
    // does a change of document or mode.
    const std::vector<TAutoList*> used = ListsInUse(*doc);
    std::vector<TListHandle> handles;
    for (const TAutoList* list : used)
        handles.push_back(list->Handle());
    if (doc != cachedDoc_ || handles != cachedLists_ || Mode() != cachedMode_)
        Rebuild(*doc, used);
    UpdateBar(buttons);
}

void TListPanel::Rebuild(TDoc& doc, const std::vector<TAutoList*>& used)
{
    filling_ = true;
    cachedDoc_ = &doc;
    cachedMode_ = Mode();
    cachedLists_.clear();
    lists->clear();
    // Read after the widget is cleared, which works because filling_ has kept the stored choice
    // intact.
    const TAutoList* chosen = ChosenList();
    for (TAutoList* list : used) {
        // Recorded before the filter below, since Refresh compares against every list in use.
        // Recording just the shown ones would make a filtered panel rebuild at each refresh.
        cachedLists_.push_back(list->Handle());
        // Kinds outside 0 to 2 are brought into that range, so a list of kind 5 appears under mode
        // 2. A mode of kListKindCount or more skips the filter.
        if (Mode() < kListKindCount && std::clamp(list->GetKind(), 0, 2) != Mode())
            continue;
        auto* item = new QListWidgetItem(lists);
        item->setData(kListRole, qulonglong(list->Handle()));
        item->setIcon(QIcon(ListThumbnail(doc, list, -1, lists->iconSize(), false)));
        // A chosen list that the mode filters out gets no highlight, but it stays stored as the
        // choice.
        if (list == chosen)
            lists->setCurrentItem(item);
    }
    filling_ = false;
}

// --- Installation ---

TStylePanel* StylePanel()
{
    // Null while the board has no such panel, so callers test the result.
    return qobject_cast<TStylePanel*>(BoardPanel(bpStyles));
}

TListPanel* ListPanel()
{
    return qobject_cast<TListPanel*>(BoardPanel(bpLists));
}

namespace {

// The panels as their commands see them: the board makes a panel when it first shows it, so the
// commands reach it through the board.
class TQtStylePanelUi final : public IStylePanel {
public:
    bool Exists() const override { return StylePanel() != nullptr; }
    int32_t ChosenStyle() const override
    {
        const TStylePanel* panel = StylePanel();
        return panel ? panel->ChosenStyle() : -1;
    }
    void ChooseStyle(int32_t index) override
    {
        if (TStylePanel* panel = StylePanel())
            panel->ChooseStyle(index);
    }
    int SelectStyleParagraphs(bool select) override
    {
        TStylePanel* panel = StylePanel();
        return panel ? panel->SelectStyleParagraphs(select) : 0;
    }
    // The edit is made on the snapshot passed in. The dialog opens over the panel's window, or
    // without a parent when there is no panel.
    bool EditStyle(TFormatStyleListInfo& info, int32_t index, TDoc& doc, bool isNew) override
    {
        TStylePanel* panel = StylePanel();
        return EditStyleInSnapshot(info, index, doc, isNew, panel ? panel->window() : nullptr);
    }
    bool ImportStyles(TFormatStyleListInfo& info, TDoc& doc, int32_t& first) override
    {
        TStylePanel* panel = StylePanel();
        return ImportStylesIntoSnapshot(info, doc, first, panel ? panel->window() : nullptr);
    }
};

class TQtListPanelUi final : public IListPanel {
public:
    bool Exists() const override { return ListPanel() != nullptr; }
    TAutoList* ChosenList() const override
    {
        const TListPanel* panel = ListPanel();
        return panel ? panel->ChosenList() : nullptr;
    }
    void ChooseList(const TAutoList* list) override
    {
        if (TListPanel* panel = ListPanel())
            panel->ChooseList(list);
    }
    int Mode() const override
    {
        const TListPanel* panel = ListPanel();
        // Without a panel the mode is the value that Rebuild treats as no filter.
        return panel ? panel->Mode() : kListKindCount;
    }
    // Null when the dialog is not accepted; otherwise the caller owns the list returned. The
    // request holds just the address of the caller's list, which must stay alive while the dialog
    // runs.
    std::unique_ptr<TAutoList> AskListFormat(
        const TAutoList& list, TDoc& doc, const std::u16string& caption, bool oneKind) override
    {
        TListPanel* panel = ListPanel();
        TListFormRequest request;
        request.List = &list;
        if (!ShowListForm(request, doc, Q16(caption), lffGallery | (oneKind ? uint32_t(lffOneKind) : 0u),
                panel ? panel->window() : nullptr))
            return nullptr;
        return std::move(request.Chosen);
    }
};

// Static because the command handlers are registered with a reference to the object, which must
// outlive that call.
TQtStylePanelUi& StylePanelUi()
{
    static TQtStylePanelUi ui;
    return ui;
}

TQtListPanelUi& ListPanelUi()
{
    static TQtListPanelUi ui;
    return ui;
}

} // namespace

// The control board has to be installed first, because its dock is used below. The command manager
// must also exist by now, or the panels' commands are left unregistered.
void InstallSidePanels(QMainWindow& window)
{
    InstallControlBoard(window);
    InstallClipLibrary(window);
    static TPanelFacts facts;
    UiPresenters().Panels = &facts;
    // Withdraws the facts when the dock goes away. The test leaves the pointer alone if another
    // provider has been installed since.
    QObject::connect(ControlBoardDock(0), &QObject::destroyed, [] {
        if (UiPresenters().Panels == &facts)
            UiPresenters().Panels = nullptr;
    });

    if (TCommandManager* commands = GetCommandManager())
        RegisterStyleListPanelHandlers(*commands, StylePanelUi(), ListPanelUi());
}

} // namespace vel
