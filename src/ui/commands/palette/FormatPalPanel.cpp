/*
 * Shows the format palette as a list of painted samples and gives the palette's commands their
 * view of it. The palette itself is a global object holding items numbered from 1; the list has
 * empty rows numbered from 0, and a delegate paints each from the palette. Changes reach the panel
 * through a changed flag that Refresh looks at, refilling the rows or just repainting them.
 * TQtFormatPaletteUi passes selection, dialogs and repaints between the commands and the panel,
 * and copes with a panel that does not exist yet. The name dialog checks a new name before it lets
 * OK through.
 */
#include "ui/commands/palette/FormatPalPanel.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/palette/FormatPaletteHandlers.h"
#include "commands/palette/FormatPaletteUse.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/styles/StyleList.h"
#include "editing/selection/SelectionFormats.h"
#include "formats/palette/FormatPalette.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/ParFormatForm.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

// General option bit: the list shows an item's description when the mouse rests on it.
constexpr int32_t kGfFormatPaletteHints = 0x400;
constexpr int kItemHeight = 28;

// Gives an empty text when the hot key is not wanted, the item does not exist or it has no hot
// key, so callers can pass the result on without checks.
std::u16string ItemHotKeyText(int32_t item, bool showHotKey)
{
    const TStyle* style = FormatPalette().Item(item);
    if (!showHotKey || !style || style->HotKey == 0)
        return {};
    return Utf8ToUtf16(HotKeyToText(style->HotKey));
}

} // namespace

// The palette draws the item through its own document onto a bitmap of the item's size, which is
// then copied to the widget.
void PaintFormatPaletteItem(
    QPainter& painter, const QRect& rect, int32_t item, bool highlighted, bool showHotKey)
{
    if (rect.isEmpty() || !FormatPalette().Item(item))
        return;
    TPaletteEntryLook look;
    look.HotKeyText = ItemHotKeyText(item, showHotKey);
    look.BrushFormat = IsFormatPaletteBrushEntry(item);
    look.Selected = highlighted;
    TBitmap bitmap(rect.width(), rect.height());
    {
        // The inner block ends the canvas, after a flush, before the bitmap's pixels are read
        // below.
        TCairoCanvas canvas(bitmap);
        FormatPalette().DrawEntry(item, canvas, TRect::FromBox(0, 0, rect.width(), rect.height()), look);
        canvas.Flush();
    }
    // This QImage borrows the bitmap's memory without copying it, so it has to be drawn while the
    // bitmap is still in scope.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32);
    painter.drawImage(rect.topLeft(), image);
}

int FormatPaletteItemWidth(int32_t item, bool showHotKey)
{
    if (!FormatPalette().Item(item))
        return 0;
    // Measures with the same hot key text that PaintFormatPaletteItem draws, so both must be given
    // the same showHotKey for the width to fit.
    return FormatPalette().MeasureEntry(item, ItemHotKeyText(item, showHotKey));
}

namespace {

bool BrushIsOn()
{
    const TCommandManager* commands = GetCommandManager();
    return commands && commands->toolMode == tmFormatBrush;
}

// Draws an item as its formatted name in a framed box: the list and the Format Brush's drop-down
// draw it alike.
class TPaletteDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The highlighted item is framed in blue only while the Format Brush is off: with the brush on
    // the brush's item is the one framed.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows count from 0 and palette items from 1: row 0 paints item 1. The list leaves out the
        // hot key, which its hint shows instead.
        PaintFormatPaletteItem(*painter, option.rect, index.row() + 1,
            (option.state & QStyle::State_Selected) != 0 && !BrushIsOn(), false);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kItemHeight);
    }
};

TDoc* FormatPalPanelActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// A selection may exist and still cover nothing, so the fragment is checked as well as the count.
bool FormatPalPanelHasSelection(TDoc* doc)
{
    return doc && doc->Selection && doc->Selection->Count() > 0 && !IsFragmentEmpty(doc->Selection.get());
}

// The highlighted item: the panel's, or the first item when the panel was never shown.
int32_t HighlightedItem()
{
    if (TFormatPalManager* panel = FormatPalPanel())
        return panel->Selected();
    return FormatPalette().Count() > 0 ? 1 : 0;
}

QWidget* DialogParent()
{
    if (TFormatPalManager* panel = FormatPalPanel())
        return panel->window();
    return nullptr;
}

// The panel as the palette's commands see it: the board makes the panel when it first shows it, so
// the commands reach it through the board.
class TQtFormatPaletteUi final : public IFormatPalettePanel {
public:
    int32_t Highlighted() const override { return HighlightedItem(); }
    // Select comes before Refresh so that a refill keeps the new row. After a sixth item is added
    // to a list of five, Select(6) sets row_ to 5 but cannot highlight it yet; Refresh sees the
    // differing counts, refills and highlights row 5.
    void Changed(int32_t select) override
    {
        if (TFormatPalManager* panel = FormatPalPanel()) {
            if (select > 0)
                panel->Select(select);
            panel->Refresh();
        }
    }
    void Repaint() override
    {
        if (TFormatPalManager* panel = FormatPalPanel())
            panel->list->viewport()->update();
    }
    void PopEditMenu() override
    {
        // One menu, owned by the panel (kept for the commands its items run).
        static QPointer<TQtMenu> menu;
        // The panel is the menu's parent, so the pointer turns null when the panel is destroyed
        // and the next call makes a new menu.
        if (!menu)
            menu = new TQtMenu("FMTPALEDIT", FormatPalPanel());
        menu->Popup(QCursor::pos(), true);
    }
    bool EditFont(TCharFormat& record) override
    {
        return ShowFontFormatDialog(record, ffoAllowUnset, 0, nullptr);
    }
    bool EditParagraph(TParFormat& record) override { return ShowParFormatDialog(record, pfoAllowUnset, 0); }
    // Returns no value on Cancel, which the commands can tell from a name. A name that comes back
    // has passed the checks in TFormatNameForm::DlgButtonClick.
    std::optional<std::u16string> AskName(int32_t item) override
    {
        TFormatNameForm form(item, DialogParent());
        if (form.exec() != 1)
            return std::nullopt;
        return U16(form.nameEdit->text());
    }
    bool EditHotKey(THotKey& key, const std::string& ownerName) override
    {
        // The vel:: is needed: inside the class the plain name finds this method, not the free
        // function.
        return vel::EditHotKey(DialogParent(), key, ownerName, true);
    }
};

TQtFormatPaletteUi& PaletteUi()
{
    static TQtFormatPaletteUi ui;
    return ui;
}

void PaletteChanged(int32_t select)
{
    FormatPaletteChanged(PaletteUi(), select);
}

} // namespace

TFormatPalListBox::TFormatPalListBox(QWidget* parent)
    : TListBoxEx(parent)
{
    setObjectName(QStringLiteral("FormatPalList"));
    // The samples have no text of their own: the hint is the item's description.
    CutOffHints = false;
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    setItemDelegate(new TPaletteDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
}

bool TFormatPalListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // Away from the rows the index is invalid and its row is -1, which asks for item 0; the
        // test below then hides the hint.
        const TStyle* style = FormatPalette().Item(index.row() + 1);
        if (!(GetConfigMan().General().flags & kGfFormatPaletteHints) || !index.isValid() || !style) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QString text = QString::fromStdString(style->Describe(false));
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        if (style->HotKey != 0)
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(HotKeyToText(style->HotKey)));
        QToolTip::showText(help->globalPos(), text, this, QRect(), 0);
        return true;
    }
    return TListBoxEx::viewportEvent(event);
}

TFormatPalManager::TFormatPalManager(QWidget* parent)
    : TBoardPanelBase(bpFormatPalette, QStringLiteral("FormatPalette"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The buttons that move the highlighted item stand beside the list's label, so that the option
    // below the list has the board's whole width for its words.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Formats:"), this), 1);
    layout->addLayout(row);
    list = new TFormatPalListBox(this);
    layout->addWidget(list, 1);
    hintsBox = new QCheckBox(QStringLiteral("Popup descriptions"), this);
    upButton = new QToolButton(this);
    upButton->setArrowType(Qt::UpArrow);
    upButton->setToolTip(QStringLiteral("Move highlighted format up"));
    downButton = new QToolButton(this);
    downButton->setArrowType(Qt::DownArrow);
    downButton->setToolTip(QStringLiteral("Move highlighted format down"));
    row->addWidget(upButton);
    row->addWidget(downButton);
    layout->addWidget(hintsBox);

    connect(upButton, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(downButton, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(hintsBox, &QCheckBox::toggled, this, [](bool on) {
        int32_t& flags = GetConfigMan().General().flags;
        flags = on ? flags | kGfFormatPaletteHints : flags & ~kGfFormatPaletteHints;
    });
    connect(list, &QListWidget::currentRowChanged, this, [this](int current) {
        // A row of -1 means that no row is current; row_ then keeps the last one, so the highlight
        // can come back.
        if (current >= 0)
            row_ = current;
        UpdateButtons();
    });
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // With the brush on, a click chooses the brush's format; the repaint moves the frame to
        // the item now loaded.
        if (BrushIsOn()) {
            LoadFormatPaletteEntryIntoBrush(list->row(item) + 1, false);
            list->viewport()->update();
        }
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        row_ = list->row(item);
        TCommandManager* commands = GetCommandManager();
        // With the brush on, the single click has already loaded the item, so a double click runs
        // no command. Otherwise it applies the format to the selection, or loads it into the brush
        // when nothing is selected.
        if (commands && !BrushIsOn()) {
            const int id = FormatPalPanelHasSelection(FormatPalPanelActiveDoc()) ? cmApplyPaletteFormat
                                                                                 : cmLoadPaletteFormat;
            if (commands->IsCommandEnabled(id))
                commands->Execute(id);
        }
        // The click took the focus to the panel; the document window is activated so that typing
        // can go on.
        if (TDoc* doc = FormatPalPanelActiveDoc(); doc && doc->Form)
            doc->Form->Activate();
    });
    // Raises the flag so that Refresh goes through Refill even for an empty palette, whose count
    // equals the new list's; Refill also sets the check box from the options.
    RaiseFormatPaletteChanged();
    Refresh();
}

int32_t TFormatPalManager::Selected() const
{
    const int32_t count = FormatPalette().Count();
    // Clamps because the palette may have shrunk since row_ was set: with row_ 5 and three items
    // left the answer is 3.
    return count > 0 ? std::clamp(row_, 0, count - 1) + 1 : 0;
}

void TFormatPalManager::Select(int32_t item)
{
    row_ = std::max(0, item - 1);
    if (list->count() > row_)
        list->setCurrentRow(row_);
}

// Makes one empty row for each palette item and restores the highlight and the scroll position.
// The top row is noted first, as clear() loses it, and the list's signals are blocked so that
// clearing does not call back into the panel.
void TFormatPalManager::Refill()
{
    const int top = list->indexAt(QPoint(1, 1)).row();
    QSignalBlocker block(list);
    list->clear();
    const int32_t count = FormatPalette().Count();
    for (int32_t i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(list);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    row_ = count > 0 ? std::clamp(row_, 0, count - 1) : 0;
    if (count > 0)
        list->setCurrentRow(row_);
    // The old top row goes back first; the second scroll then moves the list no further than
    // needed to show the highlighted row.
    if (top >= 0 && top < count)
        list->scrollToItem(list->item(top), QAbstractItemView::PositionAtTop);
    if (count > 0)
        list->scrollToItem(list->item(row_));
    // Blocked so that showing the option does not run the toggled handler, which would write it
    // back to the settings.
    QSignalBlocker blockHints(hintsBox);
    hintsBox->setChecked(GetConfigMan().General().flags & kGfFormatPaletteHints);
}

void TFormatPalManager::Refresh()
{
    if (TakeFormatPaletteChanged() || list->count() != FormatPalette().Count())
        Refill();
    else if (TakeCopiedFormatChanged())
        list->viewport()->update();
    // The result is dropped on purpose: after a refill the branch above did not ask, and the rows
    // are to be repainted anyway.
    TakeCopiedFormatChanged();
    UpdateButtons();
}

void TFormatPalManager::UpdateButtons()
{
    const int32_t count = FormatPalette().Count();
    upButton->setEnabled(count > 0 && row_ > 0);
    downButton->setEnabled(count > 0 && row_ < count - 1);
}

void TFormatPalManager::MoveSelected(int step)
{
    const int32_t item = Selected();
    if (item <= 0 || !FormatPalette().Move(item, step))
        return;
    // Follows the moved item: item 3 moved up gives 3 - 1 - 1 = 1, the row of item 2. The flag is
    // raised because a move leaves the count unchanged, and Refresh would otherwise see no reason
    // to refill.
    row_ = item - 1 + step;
    RaiseFormatPaletteChanged();
    Refresh();
    list->viewport()->update();
}

TFormatNameForm::TFormatNameForm(int32_t item, QWidget* parent)
    : TStdDlgForm(parent)
    , item_(item)
{
    setWindowTitle(QStringLiteral("Format Name"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Name:"), this);
    const TStyle* style = FormatPalette().Item(item);
    nameEdit = new QLineEdit(style ? Q16(style->Name) : QString(), this);
    nameEdit->selectAll();
    label->setBuddy(nameEdit);
    layout->addWidget(label);
    layout->addWidget(nameEdit);
    layout->addStretch();
    FitFormAboveButtons(*this, layout, 320, 110);
    nameEdit->setFocus();
}

// The base class handles the button first and sets the modal result; a blank or refused name then
// sets it back to 0, so that the dialog is not accepted, and puts the focus in the name box.
// Cancel is let through unchecked.
void TFormatNameForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = U16(nameEdit->text());
    if (name.empty()) {
        SetModalResult(0);
        ReportBlankValue([this] { nameEdit->setFocus(); });
        return;
    }
    const std::string problem = FormatPalette().CheckName(item_, name);
    if (!problem.empty()) {
        SetModalResult(0);
        ShowInfoBox(problem);
        nameEdit->setFocus();
    }
}

TFormatPalManager* FormatPalPanel()
{
    // Gives null both when the board has no such panel yet and when the panel is of another type,
    // so callers have to test the result.
    return qobject_cast<TFormatPalManager*>(BoardPanel(bpFormatPalette));
}

void PickFormatIntoPalette(TDoc& doc, int32_t par, int32_t offset)
{
    TCharFormat format;
    GetCharFormat(doc, par, offset, format);
    // A character style is the document's own; the palette item carries the look alone.
    format[csCharStyle] = kUnset32;
    PaletteChanged(FormatPalette().Add(&format));
}

int FormatPaletteFact(int fact)
{
    switch (THostFact(fact)) {
    case THostFact::FormatPaletteHasFormats:
        return FormatPalette().Count() > 0 ? 1 : 0;
    case THostFact::FormatPaletteIsDefault:
        return FormatPalette().IsDefault() ? 1 : 0;
    default:
        return -1;
    }
}

void InstallFormatPaletteCommands()
{
    // Without a command manager nothing is registered, so this has to run after the manager has
    // been made. The handlers get a reference to the static object in PaletteUi, which lasts until
    // the program ends.
    if (TCommandManager* commands = GetCommandManager())
        RegisterFormatPaletteHandlers(*commands, PaletteUi());
}

} // namespace vel
