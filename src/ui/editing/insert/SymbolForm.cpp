/*
 * Lets the user choose a character from a font's character map or from a list of special
 * characters, either in a lasting window that inserts and copies or in a modal picker that returns
 * one character. The text of the code box, read with the current number base, is the chosen
 * character; the grid, the subset box and the hot key row follow it, and a choice in the grid is
 * written back to it. The flag updating_ stops these controls from answering each other's changes.
 * The functions behind the insert and copy buttons are shared by the whole module and are looked
 * up at each click.
 */
#include "ui/editing/insert/SymbolForm.h"

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/UnicodeBlocks.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/widgets/AdvComboBox.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/FormBases.h"
#include "ui/widgets/LabelBuddies.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace vel {

namespace {

constexpr uint32_t kSymbolHelp = 7000;
// A character's cell is its index in chars_ divided by 16, the remainder being the column: index
// 33 is row 2, column 1. The same arithmetic is used wherever a cell and an index are exchanged.
constexpr int kGridColumns = 16;
constexpr int kVisibleRows = 5;
int CellWidth()
{
    return ScaleByUiFont(30);
}
int CellHeight()
{
    return ScaleByUiFont(32);
}
// The range starts above 0, which leaves 0 free to mean "no valid code" in Code(), CheckedCode()
// and PickSymbol().
constexpr char32_t kFirstCode = 32;
constexpr char32_t kLastCode = 65535;
// Holds the character code in grid and favourite items but the command number in the special
// characters list. Favourites keep their font name in the next role, kCodeRole + 1.
constexpr int kCodeRole = Qt::UserRole;
// The section and paragraph signs have commands without names of their own.
constexpr int kInsertSection = 3023;
constexpr int kInsertParagraphSign = 3024;

struct TSpecialSymbol {
    char16_t Char;
    int Command;
    const char* Name;
};
// Char is only what the list displays. Several entries share the plain hyphen or space, so an
// entry is told apart by its Command, never by its character.
constexpr TSpecialSymbol kSpecialChars[] = { { 0x2014, cmInsertLongDash, "Long Dash" },
    { 0x2013, cmInsertShortDash, "Short Dash" }, { 0x2D, cmInsertNonbreakingHyphen, "Nonbreaking Hyphen" },
    { 0x2D, cmInsertOptionalHyphen, "Optional Hyphen" },
    { 0x20, cmInsertNonbreakingSpace, "Nonbreaking Space" }, { 0x20, cmInsertEmSpace, "Em Space" },
    { 0x20, cmInsertEnSpace, "En Space" }, { 0x20, cmInsert14EmSpace, "1/4 Em Space" },
    { 0xA9, cmSymbolCopyright, "Copyright" }, { 0xAE, cmSymbolRegistered, "Registered" },
    { 0x2122, cmSymbolTrademark, "Trademark" }, { 0xA7, kInsertSection, "Section" },
    { 0xB6, kInsertParagraphSign, "Paragraph" }, { 0x2026, cmInsertEllipsis, "Dots" },
    { 0x2018, cmInsertLeftQuote, "Left Quote" }, { 0x2019, cmInsertRightQuote, "Right Quote" },
    { 0x201C, cmInsertLeftDoubleQuote, "Left Double Quote" },
    { 0x201D, cmInsertRightDoubleQuote, "Right Double Quote" },
    { 0xAB, cmInsertLeftFrenchQuote, "Left French Quote" },
    { 0xBB, cmInsertRightFrenchQuote, "Right French Quote" },
    { 0x201E, cmInsertLeftGermanQuote, "Left German Quote" },
    { 0x201C, cmInsertRightGermanQuote, "Right German Quote" } };

// The pointer turns null by itself when the window is destroyed, for example along with its
// parent, and the next ShowInsertSymbolWindow then makes a new one.
QPointer<TInsertSymbolForm>& SymbolWindow()
{
    static QPointer<TInsertSymbolForm> window;
    return window;
}

QPointer<QWidget>& SymbolUiParent()
{
    static QPointer<QWidget> parent;
    return parent;
}

// What the window's Insert button does, as the Insert Symbol command set it.
TSymbolInserter& SymbolInserter()
{
    static TSymbolInserter insert;
    return insert;
}

// The characters the font's character map covers (a symbol font by its symbol map), in 32..65535.
std::vector<char32_t> FontCharacters(const QString& name, bool& symbolFont)
{
    symbolFont = false;
    // Filled in the order of the face's character map. The form looks codes up with lower_bound
    // and binary_search, so the list must be ascending.
    std::vector<char32_t> chars;
    TFontManager* fonts = FontManager();
    TRegFont* entry = fonts ? fonts->FindFont(U16(name)) : nullptr;
    if (entry) {
        symbolFont = entry->IsSymbol != 0;
        const TRegFont::TResolved& resolved = fonts->ResolveFace(*entry, false, false);
        if (resolved.face)
            for (const char32_t ch : resolved.face->CharacterMap())
                if (ch >= kFirstCode && ch <= kLastCode)
                    chars.push_back(ch);
    }
    // With no font manager, an unknown font or a face without usable characters, the grid still
    // gets 32..126 and 160..255, which is 191 characters. The control codes between the two ranges
    // are left out.
    if (chars.empty())
        for (char32_t ch = kFirstCode; ch < 0x100; ++ch)
            if (ch < 0x7F || ch >= 0xA0)
                chars.push_back(ch);
    return chars;
}

// What the clipboard and clip library buttons do, as the Insert Symbol command set it.
TSymbolCopier& SymbolCopier()
{
    static TSymbolCopier copy;
    return copy;
}

} // namespace

// The preview takes neither focus nor mouse input: presses, drags and double clicks go through it
// to the grid cell it covers.
TSymbolLargePreview::TSymbolLargePreview(QWidget* owner)
    : QWidget(owner,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput)
{
    // If showing it activated it, the grid would lose the focus, and the event filter hides the
    // preview on that very event.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A cell of 30 by 32 pixels gives a window of 50 by 53, which ShowLargePreview then moves up
    // and left by a third of a cell.
    setFixedSize(CellWidth() + 2 * CellWidth() / 3, CellHeight() + 2 * CellHeight() / 3);
}

void TSymbolLargePreview::SetCharacter(char32_t ch, const QString& font)
{
    char_ = ch;
    font_ = QFont(font);
    // 27 points: the grid's characters enlarged about two thirds again.
    font_.setPointSize(27);
    update();
}

void TSymbolLargePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setFont(font_);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&char_, 1));
}

TInsertSymbolForm::TInsertSymbolForm(int mode, QWidget* parent)
    : TFormEx(parent)
    , mode_(mode)
{
    setWindowTitle(QStringLiteral("Symbols & Characters"));
    SetHelpTopic(kSymbolHelp);
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    auto* mapPage = new QWidget(tabs);
    auto* map = new QGridLayout(mapPage);
    fontBox = new TAdvComboBox(mapPage);
    fontBox->setObjectName(QStringLiteral("FontCmbBx"));
    fontBox->setMaxVisibleItems(20);
    if (TFontManager* fonts = FontManager())
        for (const auto& [name, entry] : fonts->GetFontNames(false))
            fontBox->addItem(Q16(name));
    // The tip shows a sample of the highlighted font, whose name the list may cut off.
    fontHint = new TComboBoxHint(
        *fontBox,
        [this](QPainter& painter, const QRect& rect, int index) {
            // No item is highlighted, so there is no font to sample.
            if (index < 0)
                return;
            const QString name = fontBox->itemText(index);
            painter.setPen(QToolTip::palette().color(QPalette::ToolTipText));
            const QRect inner = rect.adjusted(4, 2, -4, -2);
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
            QFont sample(name);
            sample.setPixelSize(std::max(8, inner.height() / 2));
            painter.setFont(sample);
            painter.drawText(
                inner, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, QStringLiteral("AaBbYyZz 123"));
        },
        QSize(ScaleByUiFont(200), ScaleByUiFont(48)));
    subsetBox = new QComboBox(mapPage);
    // One item for each block, in the order of UnicodeBlocks(). ShowCode and CodeChanged use the
    // result of FindUnicodeBlock as an item index, so sorting or filtering this box would select
    // wrong subsets.
    for (const TUnicodeBlock& block : UnicodeBlocks())
        subsetBox->addItem(
            QString::fromUtf8(block.name.data(), qsizetype(block.name.size())), uint(block.first));
    map->addWidget(new QLabel(QStringLiteral("&Font:"), mapPage), 0, 0);
    map->addWidget(fontBox, 0, 1);
    map->addWidget(new QLabel(QStringLiteral("&Subset:"), mapPage), 0, 2);
    map->addWidget(subsetBox, 0, 3);
    grid = new QTableWidget(mapPage);
    largePreview = new TSymbolLargePreview(this);
    grid->setColumnCount(kGridColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid shows whole cells only: five rows of fixed cells, the box exactly that high, scrolled a
    // row at a time. A box stretched by the layout would cut its bottom row in half.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (QHeaderView* header : { grid->horizontalHeader(), grid->verticalHeader() }) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    grid->horizontalHeader()->setDefaultSectionSize(CellWidth());
    grid->verticalHeader()->setDefaultSectionSize(CellHeight());
    const int frame = 2 * grid->frameWidth();
    // The width is made of whole columns plus the scroll bar and the frame. The bar is kept always
    // on, so the space reserved for it is always used.
    grid->setFixedSize(CellWidth() * kGridColumns + grid->verticalScrollBar()->sizeHint().width() + frame,
        CellHeight() * kVisibleRows + frame);
    map->addWidget(grid, 1, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
    auto* favRow = new QHBoxLayout;
    favRow->addWidget(new QLabel(QStringLiteral("Fa&vorite symbols:"), mapPage));
    favourites = new QListWidget(mapPage);
    favourites->setFlow(QListView::LeftToRight);
    favourites->setMaximumHeight(ScaleByUiFont(36));
    favRow->addWidget(favourites, 1);
    addFavButton = new QPushButton(QStringLiteral("+"), mapPage);
    addFavButton->setToolTip(QStringLiteral("Add to Favorite symbols"));
    delFavButton = new QPushButton(QStringLiteral("-"), mapPage);
    delFavButton->setToolTip(QStringLiteral("Delete Favorite symbol"));
    favRow->addWidget(addFavButton);
    favRow->addWidget(delFavButton);
    map->addLayout(favRow, 2, 0, 1, 4);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Symbol &code:"), mapPage));
    codeEdit = new QLineEdit(mapPage);
    decButton = new QRadioButton(QStringLiteral("&decimal"), mapPage);
    hexButton = new QRadioButton(QStringLiteral("&hexadecimal"), mapPage);
    decButton->setChecked(true);
    codeRow->addWidget(codeEdit);
    codeRow->addWidget(decButton);
    codeRow->addWidget(hexButton);
    codeRow->addStretch();
    map->addLayout(codeRow, 3, 0, 1, 4);
    auto* hotKeyRow = new QHBoxLayout;
    hotKeyLabel_ = new QLabel(QStringLiteral("Hot key:"), mapPage);
    hotKeyEdit = new QLineEdit(mapPage);
    hotKeyEdit->setReadOnly(true);
    hotKeyEdit->setBackgroundRole(QPalette::Button);
    hotKeyButton = new QPushButton(QStringLiteral("Cha&nge..."), mapPage);
    hotKeyRow->addWidget(hotKeyLabel_);
    hotKeyRow->addWidget(hotKeyEdit, 1);
    hotKeyRow->addWidget(hotKeyButton);
    map->addLayout(hotKeyRow, 4, 0, 1, 4);
    // Room the window has beyond its controls stays below them.
    map->setRowStretch(5, 1);
    tabs->addTab(mapPage, QStringLiteral("Character Map"));
    specials = new QListWidget(tabs);
    // Rows must stay in table order, because CopySymbol uses the row number as an index into
    // kSpecialChars.
    for (const TSpecialSymbol& special : kSpecialChars) {
        auto* item = new QListWidgetItem(
            QString(QChar(special.Char)) + QStringLiteral("\t") + QString::fromUtf8(special.Name), specials);
        item->setData(kCodeRole, special.Command);
    }
    specials->setCurrentRow(0);
    tabs->addTab(specials, QStringLiteral("Special Characters"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QHBoxLayout;
    clipButton = new QPushButton(QStringLiteral("Add to Clip Li&brary"), this);
    copyButton = new QPushButton(QStringLiteral("S&end to Clipboard"), this);
    buttons->addWidget(clipButton);
    buttons->addWidget(copyButton);
    buttons->addStretch();
    insertButton = new QPushButton(mode_ == 0 ? QStringLiteral("Insert") : QStringLiteral("OK"), this);
    insertButton->setDefault(true);
    closeButton = new QPushButton(mode_ == 0 ? QStringLiteral("Close") : QStringLiteral("Cancel"), this);
    buttons->addWidget(insertButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    // Each label's letter goes to the control beside it (Alt+C to the code box).
    BuddyLabels(*this);
    // A picker chooses one character: no special characters, favourites or clips.
    if (mode_ != 0) {
        tabs->tabBar()->hide();
        for (QWidget* row : std::initializer_list<QWidget*> { favourites, addFavButton, delFavButton,
                 hotKeyLabel_, hotKeyEdit, hotKeyButton, clipButton, copyButton })
            row->hide();
    }

    connect(hotKeyButton, &QPushButton::clicked, this, [this] { ChangeHotKey(); });
    // textChanged also comes when ShowCode sets the text, so the hot key row follows choices made
    // in the grid as well as typing. The textEdited connection further down reacts to typing only,
    // which keeps a grid choice from being sent back to the grid.
    connect(codeEdit, &QLineEdit::textChanged, this, [this] { UpdateHotKeyRow(); });
    connect(fontBox, &TAdvComboBox::Change, this, [this] {
        FillGrid();
        CodeChanged();
    });
    // activated is emitted for a choice by the user, not for setCurrentIndex, so moving the box
    // from code does not jump the grid.
    connect(subsetBox, qOverload<int>(&QComboBox::activated), this, [this] {
        if (updating_)
            return;
        const char32_t first = char32_t(subsetBox->currentData().toUInt());
        // The first character at or after the start of the block. If the font has none in that
        // block, the next one it does have is taken, and ShowCode then moves the box to that
        // character's block. Past the last character nothing happens.
        const auto it = std::lower_bound(chars_.begin(), chars_.end(), first);
        if (it != chars_.end()) {
            ShowCode(*it);
            CodeChanged();
        }
    });
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        if (!updating_ && !item && row >= 0 && column >= 0 && !chars_.empty()) {
            // The cells after the last character hold nothing: a press there takes the nearest
            // character, a key the last one.
            const int index = QApplication::mouseButtons() != Qt::NoButton ? NearestCharacterCell(row, column)
                                                                           : int(chars_.size()) - 1;
            // Setting the cell calls this handler again with a real item, and that call shows the
            // code and the preview. This one has nothing left to do.
            grid->setCurrentCell(index / kGridColumns, index % kGridColumns);
            return;
        }
        if (!updating_ && item) {
            ShowCode(char32_t(item->data(kCodeRole).toUInt()));
            // Chosen in the grid by pointer or key: the character is shown enlarged over its cell.
            ShowLargePreview();
        }
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
        largePreview->hide();
        InsertClick();
    });
    // Scrolling moves the cell away from under the preview.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { largePreview->hide(); });
    grid->installEventFilter(this);
    // Dragging past an edge scrolls by the program's own rule below, not the view's.
    grid->setAutoScroll(false);
    // Mouse events arrive at the viewport and focus events at the grid itself, so the filter is
    // installed on both.
    grid->viewport()->installEventFilter(this);
    dragTimer_ = new QTimer(this);
    dragTimer_->setInterval(50);
    connect(dragTimer_, &QTimer::timeout, this, [this] { DragScrollStep(); });
    connect(codeEdit, &QLineEdit::textEdited, this, [this] { CodeChanged(); });
    connect(decButton, &QRadioButton::clicked, this, [this] { SetHexadecimal(false); });
    connect(hexButton, &QRadioButton::clicked, this, [this] { SetHexadecimal(true); });
    connect(addFavButton, &QPushButton::clicked, this, [this] { AddFavourite(); });
    connect(delFavButton, &QPushButton::clicked, this, [this] { DeleteFavourite(); });
    connect(favourites, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Selecting first brings back the favourite's own font and the map page. InsertClick reads
        // both the font and the code from the controls.
        SelectSymbol(item->data(kCodeRole + 1).toString(), char32_t(item->data(kCodeRole).toUInt()));
        InsertClick();
    });
    connect(specials, &QListWidget::itemDoubleClicked, this, [this] { InsertClick(); });
    connect(insertButton, &QPushButton::clicked, this, [this] { InsertClick(); });
    connect(clipButton, &QPushButton::clicked, this, [this] { CopySymbol(TSymbolCopyTarget::ClipLibrary); });
    connect(copyButton, &QPushButton::clicked, this, [this] { CopySymbol(TSymbolCopyTarget::Clipboard); });
    // The window is only hidden, so its favourites, font and position are still there when it is
    // shown again. The picker has to end its exec() instead.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (mode_ == 0)
            hide();
        else
            reject();
    });
    resize(ScaleByUiFont(560), ScaleByUiFont(440));
    // Fills the grid and brings every control into step, so it must come after all of them are
    // made and connected.
    SelectSymbol(QStringLiteral("Arial"), kFirstCode);
    delFavButton->setEnabled(false);
}

// Finds the character to select when the pointer is on one of the empty cells after the last one.
// With 191 characters, cell (11, 15) is empty; (10, 15) and (11, 14) are both one step away, and
// (10, 15), index 175, wins because it is read first. Callers make sure chars_ is not empty.
int TInsertSymbolForm::NearestCharacterCell(int row, int column) const
{
    // Among the rows in view, the fewest steps across and down; the first in reading order wins a tie.
    const int top = grid->rowAt(0);
    const int bottom = grid->rowAt(grid->viewport()->height() - 1);
    // The last character is the answer when no cell in view holds one.
    int best = int(chars_.size()) - 1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int r = std::max(0, top); r <= bottom && r >= 0; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            const int index = r * kGridColumns + c;
            const int distance = std::abs(r - row) + std::abs(c - column);
            if (index < int(chars_.size()) && distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
    return best;
}

// Puts the preview over the current cell, or hides it when there is no current item or the grid is
// not visible. The position is taken in viewport coordinates and turned into screen coordinates,
// since the preview is a window of its own.
void TInsertSymbolForm::ShowLargePreview()
{
    const QTableWidgetItem* item = grid->currentItem();
    if (!item || !grid->isVisible()) {
        largePreview->hide();
        return;
    }
    largePreview->SetCharacter(char32_t(item->data(kCodeRole).toUInt()), FontName());
    // Centred on the cell: a third of a cell beyond it on every side.
    const QPoint cell(grid->columnViewportPosition(item->column()), grid->rowViewportPosition(item->row()));
    largePreview->move(grid->viewport()->mapToGlobal(cell) - QPoint(CellWidth() / 3, CellHeight() / 3));
    largePreview->show();
    largePreview->update();
}

// Follows a drag with the left button over the grid. A press records the pointer and starts the
// timer, a move selects the cell under the pointer, and DragScrollStep scrolls while the pointer
// is held above or below the view. The press and the release also go on to the view, which selects
// the pressed cell itself.
bool TInsertSymbolForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton && !chars_.empty()) {
                dragging_ = true;
                dragPoint_ = mouse->position().toPoint();
                // Counting from the press makes the first scroll wait the full 150 ms too.
                lastDragStep_ = Clock().TickMs();
                dragTimer_->start();
            }
            break;
        case QEvent::MouseMove:
            if (dragging_) {
                // The pointer past an edge selects within the rows in view; the timer scrolls.
                dragPoint_ = mouse->position().toPoint();
                const QWidget* view = grid->viewport();
                // A pointer outside the view is pulled back to its edge, so rowAt and columnAt
                // still find a cell and the selection runs along the border.
                const int x = std::clamp(dragPoint_.x(), 0, view->width() - 2);
                const int y = std::clamp(dragPoint_.y(), 0, view->height() - 2);
                const int row = grid->rowAt(y);
                const int column = std::min(grid->columnAt(x), kGridColumns - 1);
                if (row >= 0 && column >= 0) {
                    const int index = grid->item(row, column) ? row * kGridColumns + column
                                                              : NearestCharacterCell(row, column);
                    grid->setCurrentCell(index / kGridColumns, index % kGridColumns);
                }
                // The move is kept from the view, whose own drag selection would otherwise compete
                // with the cell chosen here.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            dragTimer_->stop();
            break;
        default:
            break;
        }
    }
    if (watched == grid && event->type() == QEvent::FocusOut)
        largePreview->hide();
    return TFormEx::eventFilter(watched, event);
}

// Called by the timer every 50 ms, but moves at most one row per 150 ms. It acts only while the
// pointer is above or below the view and there are rows left in that direction; the column is kept
// where possible.
void TInsertSymbolForm::DragScrollStep()
{
    const QTableWidgetItem* item = grid->currentItem();
    const uint64_t now = Clock().TickMs();
    if (!dragging_ || !item || now - lastDragStep_ < 150)
        return;
    lastDragStep_ = now;
    const int top = grid->rowAt(0);
    const int bottom = grid->rowAt(grid->viewport()->height() - 1);
    int index = item->row() * kGridColumns + item->column();
    // Going up stops at index 0 and going down at the last character: with 191 characters, a step
    // down from index 175 would be 191 and becomes 190.
    if (dragPoint_.y() < 0 && top > 0)
        index = std::max(0, index - kGridColumns);
    else if (dragPoint_.y() > grid->viewport()->height() && bottom >= 0 && bottom < grid->rowCount() - 1)
        index = std::min(int(chars_.size()) - 1, index + kGridColumns);
    else
        return;
    grid->setCurrentCell(index / kGridColumns, index % kGridColumns);
    // Scrolling hides the preview through the scroll bar's signal, so the preview has to be shown
    // again after this, not before.
    grid->scrollToItem(grid->currentItem());
    ShowLargePreview();
}

// The preview stands at fixed screen coordinates and would stay behind when the window moves.
void TInsertSymbolForm::moveEvent(QMoveEvent* event)
{
    largePreview->hide();
    TFormEx::moveEvent(event);
}

// The button release may not reach a hidden grid, so a drag in progress is ended here along with
// its timer.
void TInsertSymbolForm::hideEvent(QHideEvent* event)
{
    largePreview->hide();
    dragging_ = false;
    dragTimer_->stop();
    TFormEx::hideEvent(event);
}

QString TInsertSymbolForm::FontName() const
{
    return fontBox->currentText();
}

// Rebuilds chars_ and the cells for the current font. Clearing the grid changes its current cell,
// and updating_ keeps that from being taken for a choice. No character is selected afterwards;
// callers follow with CodeChanged().
void TInsertSymbolForm::FillGrid()
{
    updating_ = true;
    bool symbolFont = false;
    chars_ = FontCharacters(FontName(), symbolFont);
    grid->clear();
    // Rounded up to whole rows: 191 characters need 12 rows, whose last cell stays without an
    // item.
    grid->setRowCount(int((chars_.size() + kGridColumns - 1) / kGridColumns));
    QFont font(FontName());
    font.setPixelSize(ScaleByUiFont(16));
    for (size_t i = 0; i < chars_.size(); ++i) {
        auto* item = new QTableWidgetItem(QString::fromUcs4(&chars_[i], 1));
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
        item->setData(kCodeRole, uint(chars_[i]));
        grid->setItem(int(i) / kGridColumns, int(i) % kGridColumns, item);
    }
    // A symbol font has no Unicode subsets to speak of.
    subsetBox->setVisible(!symbolFont && subsetBox->count() >= 2);
    updating_ = false;
}

// Brings the whole form to one font and character. A font not in the list is replaced by Arial,
// and by the first font if Arial is missing too.
void TInsertSymbolForm::SelectSymbol(const QString& font, char32_t ch)
{
    int index = fontBox->findText(font, Qt::MatchFixedString);
    if (index < 0)
        index = fontBox->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
    fontBox->setCurrentIndex(std::max(0, index));
    // Filled here directly, so the grid fits the font before the code is looked up, whether or not
    // the font box reported a change.
    FillGrid();
    tabs->setCurrentIndex(0);
    ShowCode(ch);
    CodeChanged();
}

// Writes a character into the code box in the current base, 65 as "65" or "0041", and moves the
// subset box to its block. It does not touch the grid; that is the part of CodeChanged().
void TInsertSymbolForm::ShowCode(char32_t ch)
{
    const QString text
        = hex_ ? QStringLiteral("%1").arg(uint(ch), 4, 16, QChar(u'0')) : QString::number(uint(ch));
    if (codeEdit->text() != text)
        codeEdit->setText(text);
    updating_ = true;
    const int32_t block = FindUnicodeBlock(ch);
    // A character outside the known blocks leaves the subset box as it was.
    if (block != kNoUnicodeBlock)
        subsetBox->setCurrentIndex(block);
    updating_ = false;
}

// Reads the code box in the current base and gives 0 for text that is empty, not a number or
// outside 32..65535. "20" is 32 in hexadecimal and valid, but 20 in decimal and so 0. Whether the
// font has the character is not checked here.
char32_t TInsertSymbolForm::Code() const
{
    const QString text = codeEdit->text().trimmed();
    if (text.isEmpty() || (hex_ && text.size() > 8))
        return 0;
    bool ok = false;
    const uint value = text.toUInt(&ok, hex_ ? 16 : 10);
    return ok && value >= kFirstCode && value <= kLastCode ? char32_t(value) : 0;
}

// Moves the grid and the subset box to the typed code. A code the font lacks leaves the grid's
// current cell alone.
void TInsertSymbolForm::CodeChanged()
{
    const char32_t code = Code();
    const auto it = std::lower_bound(chars_.begin(), chars_.end(), code);
    if (code != 0 && it != chars_.end() && *it == code) {
        const int i = int(it - chars_.begin());
        // Without the flag, the grid's handler would call ShowCode and rewrite the text while it
        // is being typed, turning a hexadecimal "41" into "0041", and would pop up the preview.
        updating_ = true;
        grid->setCurrentCell(i / kGridColumns, i % kGridColumns);
        grid->scrollToItem(grid->item(i / kGridColumns, i % kGridColumns));
        updating_ = false;
        const int32_t block = FindUnicodeBlock(code);
        if (block != kNoUnicodeBlock)
            subsetBox->setCurrentIndex(block);
    }
    addFavButton->setEnabled(!chars_.empty());
    UpdateHotKeyRow();
}

void TInsertSymbolForm::UpdateHotKeyRow()
{
    // A key belongs to a character of a known font: the character must be in the grid.
    const char32_t code = Code();
    const bool known = code != 0 && code <= 0xFFFF && std::binary_search(chars_.begin(), chars_.end(), code);
    THotKeyManager* keys = GetHotKeyManager();
    hotKeyButton->setEnabled(known && keys);
    if (!known || !keys) {
        hotKeyEdit->clear();
        return;
    }
    const THotKey key = keys->FindSymbolHotKey(int(code), FontName().toStdString());
    hotKeyEdit->setText(key ? QString::fromStdString(HotKeyToText(key)) : QStringLiteral("(None)"));
}

// Lets the user edit the key of the current character and font, then replaces its entry in the
// manager's list. If the key dialog is cancelled, the list stays as it was.
void TInsertSymbolForm::ChangeHotKey()
{
    THotKeyManager* keys = GetHotKeyManager();
    const char32_t code = Code();
    if (!keys || code == 0 || code > 0xFFFF)
        return;
    const std::string font = FontName().toStdString();
    THotKey key = keys->FindSymbolHotKey(int(code), font);
    char caption[320];
    std::snprintf(caption, sizeof caption, "'%s' symbol #%d", font.c_str(), int(code));
    if (!EditHotKey(this, key, caption, false))
        return;
    // An entry is the font name, the code and the key number, separated by tabs. The tab after the
    // code belongs to the prefix, so code 16 does not also match an entry for 169.
    const std::string prefix = font + "\t" + std::to_string(int(code)) + "\t";
    // Old entries go first, so that a character has at most one key in a font. A key of 0 adds
    // nothing and thereby removes the assignment.
    std::erase_if(keys->SymbolHotKeys(), [&](const std::string& line) { return line.starts_with(prefix); });
    if (key != 0)
        keys->SymbolHotKeys().push_back(prefix + std::to_string(key));
    UpdateHotKeyRow();
}

void TInsertSymbolForm::SetHexadecimal(bool hex)
{
    // Read before the base changes: "65" typed as decimal would otherwise be taken as hexadecimal,
    // which is 101.
    const char32_t code = Code();
    hex_ = hex;
    (hex ? hexButton : decButton)->setChecked(true);
    // Text that is no valid code stays as typed and is from now on read in the new base.
    if (code != 0)
        ShowCode(code);
}

// Acts on the page in front. A special character runs its own command, while a character of the
// map goes to the inserter with its font. The picker only closes here, and PickSymbol reads the
// choice afterwards.
void TInsertSymbolForm::InsertClick()
{
    if (tabs->currentIndex() == 1 && mode_ == 0) {
        const QListWidgetItem* item = specials->currentItem();
        TCommandManager* commands = GetCommandManager();
        if (item && commands)
            commands->Execute(item->data(kCodeRole).toInt());
        return;
    }
    const char32_t code = CheckedCode();
    if (code == 0)
        return;
    if (mode_ != 0) {
        accept();
        return;
    }
    // Until an inserter has been set, the button does nothing.
    if (SymbolInserter())
        SymbolInserter()({ char32_t(code), U16(FontName()) });
}

// The code for an action that needs a real character, or 0 after telling the user why there is
// none. A number that is invalid and one the font lacks get different messages, and only the first
// sends the focus back to the code box.
char32_t TInsertSymbolForm::CheckedCode()
{
    const char32_t code = Code();
    if (code == 0) {
        ShowMessageBox("The specified number is invalid.", TMessageKind::Warning, mbOKOnly);
        codeEdit->setFocus();
        return 0;
    }
    if (!std::binary_search(chars_.begin(), chars_.end(), code)) {
        ShowMessageBox("The selected font has no character with code " + codeEdit->text().toStdString() + ".",
            TMessageKind::Information, mbOKOnly);
        return 0;
    }
    return code;
}

// Builds the request from the page in front: a special character is described by its command and
// name, a map character by its code and font.
void TInsertSymbolForm::CopySymbol(TSymbolCopyTarget target)
{
    TSymbolClipRequest request;
    if (tabs->currentIndex() == 1) {
        const QListWidgetItem* item = specials->currentItem();
        if (!item)
            return;
        const TSpecialSymbol& special = kSpecialChars[specials->row(item)];
        request.SpecialCommand = special.Command;
        request.SpecialName = special.Name;
    } else {
        request.Symbol = { CheckedCode(), U16(FontName()) };
        // CheckedCode has already shown the message.
        if (request.Symbol.Code == 0)
            return;
    }
    if (SymbolCopier())
        SymbolCopier()(request, target);
}

void TInsertSymbolForm::AddFavourite()
{
    const char32_t code = Code();
    if (code == 0)
        return;
    // The same code in another font is a different favourite, so both are compared. An existing
    // one is selected instead of being added twice.
    for (int i = 0; i < favourites->count(); ++i)
        if (favourites->item(i)->data(kCodeRole).toUInt() == code
            && favourites->item(i)->data(kCodeRole + 1).toString() == FontName()) {
            favourites->setCurrentRow(i);
            return;
        }
    auto* item = new QListWidgetItem(QString::fromUcs4(&code, 1), favourites);
    item->setFont(QFont(FontName()));
    item->setData(kCodeRole, uint(code));
    item->setData(kCodeRole + 1, FontName());
    item->setToolTip(QStringLiteral("%1 #%2").arg(FontName()).arg(uint(code)));
    favourites->setCurrentItem(item);
    delFavButton->setEnabled(true);
}

void TInsertSymbolForm::DeleteFavourite()
{
    const int row = favourites->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete favourites->takeItem(row);
    if (favourites->count() == 0) {
        delFavButton->setEnabled(false);
        grid->setFocus();
        return;
    }
    // The favourite that moved into the gap is selected, or the new last one: after deleting row 2
    // of three, row 1.
    favourites->setCurrentRow(std::min(row, favourites->count() - 1));
}

// Runs the form as a modal picker. An empty font starts with Arial and a code of 0 with the space.
// On Cancel it returns 0 and leaves font unchanged.
char32_t PickSymbol(QString& font, char32_t initial, QWidget* parent)
{
    TInsertSymbolForm form(1, parent);
    form.setWindowTitle(QStringLiteral("Symbol"));
    form.SelectSymbol(font.isEmpty() ? QStringLiteral("Arial") : font, initial ? initial : kFirstCode);
    if (form.exec() != QDialog::Accepted)
        return 0;
    font = form.FontName();
    return form.Code();
}

// Shows the one lasting window, making it on first use or after the earlier one was destroyed. The
// parent counts only when a window is made.
TInsertSymbolForm& ShowInsertSymbolWindow(QWidget* parent)
{
    QPointer<TInsertSymbolForm>& window = SymbolWindow();
    const bool made = !window;
    if (made) {
        window = new TInsertSymbolForm(0, parent);
        // Set before show(), since changing window flags hides a widget that is already visible.
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    window->show();
    // Placed once, at its first showing (with its final size); later it stays where the user puts it.
    if (made && parent)
        PlaceAtBottom(*window, *parent->window(), 1);
    window->raise();
    window->activateWindow();
    return *window;
}

// Replaces the function for the whole module. A window that is already open uses the new one from
// its next click.
void TQtSymbolWindow::SetInserter(TSymbolInserter insert)
{
    SymbolInserter() = std::move(insert);
}

void TQtSymbolWindow::SetCopier(TSymbolCopier copy)
{
    SymbolCopier() = std::move(copy);
}

void TQtSymbolWindow::Show()
{
    ShowInsertSymbolWindow(SymbolUiParent().data());
}

// The parent is stored even when there is no command manager to register with. A later call with
// another parent affects only a window made after it.
void InstallSymbolCommandUi(QWidget& parent)
{
    SymbolUiParent() = &parent;
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // Static, so that the object passed to the handlers by reference outlives this call.
    static TQtSymbolWindow window;
    RegisterSymbolHandlers(*commands, window);
}

} // namespace vel
