/*
 * Builds the Sections panel and the objects through which commands and links reach it. The
 * highlighted section is asked of the document rather than of the list widget: a click on a row
 * sets it there, and Refresh reads it back to set the row and rebuild the text. A click on a link
 * goes through ActivateLink to RunSectionLink, which gets a small interface object for menus,
 * previews and dialogs. Hovering over a row starts a temporary preview in the document, and
 * Refresh leaves the panel alone until that preview ends.
 */
#include "ui/editing/sections/SectionPanel.h"

#include "commands/handlers/NoteHandlers.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/SectionPanelHandlers.h"
#include "commands/panels/SectionPanelModel.h"
#include "commands/panels/SectionPreview.h"
#include "commands/panels/SectionReport.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/NumberFormats.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pages/PaperSizes.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/insert/InsertCommands.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionState.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/notes/NoteForms.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/HyperBox.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <limits>

namespace vel {

namespace {

// The View option "Mouse Hover Previews".
constexpr int32_t kHoverPreviewFlag = 0x200;

// Returns a reference into the General settings, not a copy, so a write through it changes the
// setting itself.
uint8_t& ExpandedCategories()
{
    return GetConfigMan().General().cbCats[0];
}

} // namespace

TSectionPanel::TSectionPanel(QWidget* parent)
    : TBoardPanelBase(bpSections, QStringLiteral("SectionPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    caption = new QLabel(QStringLiteral("Sections:"), this);
    propsLabel = new QLabel(QStringLiteral("Section properties:"), this);
    for (QLabel* label : { caption, propsLabel }) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    list = new TListBoxEx(this);
    list->setObjectName(QStringLiteral("SectionList"));
    box = new THyperBox(this);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(propsLabel);
    layout->addWidget(box, 1);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        TDoc* doc = ActiveDoc();
        // Refresh fills the list and sets its row with filling_ on, and those signals must not
        // move the highlight. The row is also checked against the document because the list can
        // lag behind the section count until the next Refresh.
        if (filling_ || !doc || row < 0 || size_t(row) >= doc->SectionsByIndex.size())
            return;
        SetHighlightedSection(*doc, doc->SectionsByIndex[size_t(row)]);
        // A running preview makes Refresh return at once, so it has to end first or the text would
        // still describe the previous section.
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        RequestBarRefresh();
        Refresh();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [] { RunCommand(cmGoToHighlightedSectionStart); });
    // Without tracking, Qt sends moves only while a button is held, and eventFilter previews only
    // when none is, so no row would ever be previewed.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    connect(box, &THyperBox::LinkClicked, this, [this](const THyperBoxHLink& link, QPoint, int doubleClick) {
        // A single-click link ran on the first click of a double click; the second would undo a
        // toggle or open its dialog twice.
        if (!doubleClick || link.doubleClick)
            ActivateLink(link.id);
    });
    connect(box, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new TQtMenu("HYPERBOX", this);
        menu->Popup(box->mapToGlobal(at));
    });
    box->OnGetHint = [](int id, int) { return QString::fromStdString(SectionLinkHint(id)); };
}

// The floor of 20 pixels wins over the 40 % share below a height of 50: a panel 400 high gives
// min(100, 160) = 100, one 200 high gives 80, and one 40 high gives 20 instead of 16.
void TSectionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list never takes more than 100 pixels, nor more than 40 % of the panel.
    list->setFixedHeight(std::max(20, std::min(100, height() * 40 / 100)));
}

TSection* TSectionPanel::Highlighted() const
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return nullptr;
    return HighlightedSection(*doc);
}

void TSectionPanel::Highlight(TSection* section)
{
    if (TDoc* doc = ActiveDoc(); doc && section)
        SetHighlightedSection(*doc, section);
    Refresh();
}

const std::u16string& TSectionPanel::Text() const
{
    return box->Text;
}

void TSectionPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    if (!doc) {
        // Forgetting the document makes the next one count as new, so its rows and text are
        // rebuilt even if the section count happens to match.
        doc_ = nullptr;
        return;
    }
    if (SelectionPreviewRuns(*doc))
        return;
    TSection* highlighted = SectionPanelSection(*doc);
    // Both clear() and setCurrentRow() can emit currentRowChanged, so the flag must stay on until
    // the row is set.
    filling_ = true;
    const int count = int(doc->SectionsByIndex.size());
    // Row names depend on the index alone, so the rows are rebuilt only for another document or
    // another count: going from 3 sections to 4 refills the list, while a new margin changes just
    // the text below.
    if (list->count() != count || doc != doc_) {
        list->clear();
        for (int i = 0; i < count; ++i)
            list->addItem(Q16(SectionRowName(i)));
    }
    const int row = highlighted ? highlighted->Index : -1;
    if (list->currentRow() != row)
        list->setCurrentRow(row);
    filling_ = false;
    const std::u16string text = SectionPanelText(*doc, highlighted, ExpandedCategories());
    // The text is laid out again when it changes and when the board's width changed.
    if (text != box->Text || doc != doc_ || box->width() != formattedWidth_) {
        box->Text = text;
        box->FormatText();
        box->update();
        formattedWidth_ = box->width();
    }
    // Set last, since both comparisons above need the document of the previous Refresh.
    doc_ = doc;
}

// A row without a range, such as -1 for no row, ends the running preview instead of starting one.
void TSectionPanel::PreviewRow(int row)
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return;
    if (const std::optional<TTextRange> range = SectionRowPreview(*doc, row))
        BeginSelectionPreview(*doc, *range);
    else if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
}

bool TSectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const bool previews = (GetConfigMan().View().flags & kHoverPreviewFlag) != 0;
            if (previews && QApplication::mouseButtons() == Qt::NoButton && QApplication::activeWindow()) {
                const auto* move = static_cast<QMouseEvent*>(event);
                QListWidgetItem* item = list->itemAt(move->position().toPoint());
                const int row = item ? list->row(item) : -1;
                // Moves within one row do nothing, so going from row 1 to row 2 calls
                // PreviewRow(2) once, and going on to the blank area calls PreviewRow(-1).
                // Choosing a row by a click ends the preview but leaves hoverRow_, so it does not
                // start again until the pointer has been elsewhere.
                if (row != hoverRow_) {
                    hoverRow_ = row;
                    PreviewRow(row);
                }
            }
        } else if (event->type() == QEvent::Leave) {
            // Done whatever the hover option says, so a preview begun before the option was turned
            // off still ends.
            hoverRow_ = -1;
            PreviewRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TSectionPanel::FindLink(const std::u16string& text) const
{
    for (const THyperBoxHLink& link : box->Links()) {
        std::u16string shown;
        // Link ranges are half-open and are cut at the end of the text. Characters below 32 are
        // left out so that control codes inside a link do not break up a match; an empty search
        // text matches the first link.
        for (int32_t i = link.start; i < link.end && size_t(i) < box->Text.size(); ++i)
            if (box->Text[size_t(i)] >= 32)
                shown += box->Text[size_t(i)];
        if (shown.find(text) != std::u16string::npos)
            return link.id;
    }
    return -1;
}

bool TSectionPanel::ShowHeaderFooterPreview(TDoc& doc, TSection& section, int slot)
{
    // Laid out and painted as the pages of its section would print it.
    std::unique_ptr<TDoc> copy = MakeHeaderFooterPreviewDoc(doc, section, slot);
    if (!copy)
        return false;
    ShowDocPreview(*copy, this);
    FreeLayout(*copy);
    return true;
}

namespace {

// What the links need of the window: the break kinds menu, the preview of a header no page shows, the
// notes dialog and the panel's refresh.
class TQtSectionLinkUi final : public ISectionLinkUi {
public:
    explicit TQtSectionLinkUi(TSectionPanel& panel)
        : panel_(panel)
    {
    }
    void PopBreakMenu() override
    {
        auto* menu = new TQtMenu("SECTBREAK", &panel_);
        menu->Popup(QCursor::pos());
    }
    bool PreviewHeaderFooter(TDoc& doc, TSection& section, int slot) override
    {
        return panel_.ShowHeaderFooterPreview(doc, section, slot);
    }
    INoteDialogs& NoteDialogs() override { return notes_; }
    void Refresh() override { panel_.Refresh(); }

private:
    TSectionPanel& panel_;
    TQtNoteDialogs notes_;
};

} // namespace

void TSectionPanel::ActivateLink(int id)
{
    TDoc* doc = ActiveDoc();
    TSection* section = Highlighted();
    if (!doc || !section)
        return;
    // Lives only for this call and refers to the panel, so nothing that outlasts the call may keep
    // it.
    TQtSectionLinkUi ui(*this);
    RunSectionLink(*doc, *section, id, ui);
}

TSectionPanel* SectionPanel()
{
    // The cast passes a null through, so callers get null until the board has made the panel.
    return qobject_cast<TSectionPanel*>(BoardPanel(bpSections));
}

namespace {

// The panel as its commands see it: the board makes the panel when it first shows it, so the
// commands reach it through the board.
class TQtSectionPanelUi final : public ISectionPanel {
public:
    TSection* Highlighted() const override
    {
        const TSectionPanel* panel = SectionPanel();
        return panel ? panel->Highlighted() : nullptr;
    }
    void Refresh() override
    {
        if (TSectionPanel* panel = SectionPanel())
            panel->Refresh();
    }
    void PopInsertBreakMenu() override
    {
        QWidget* parent = SectionPanel();
        // The command can run before the panel exists, and the menu then belongs to the active
        // window.
        if (!parent)
            parent = QApplication::activeWindow();
        auto* menu = new TQtMenu("INSSECTBREAK", parent);
        menu->Popup(QCursor::pos(), true);
    }
};

} // namespace

void InstallSectionPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The panel keeps no state of its own here, so one serves every main window of the run.
    static TQtSectionPanelUi ui;
    RegisterSectionPanelHandlers(*commands, ui, ControlBoardPanels());
}

int SectionPanelChosen()
{
    TSectionPanel* panel = SectionPanel();
    // 0 stands for no choice, which is why indices are shifted by one: the section with index 2
    // gives 3.
    TSection* section = panel && IsControlBoardPanelShown(bpSections) ? panel->Highlighted() : nullptr;
    return section ? section->Index + 1 : 0;
}

} // namespace vel
