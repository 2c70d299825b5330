/*
 * Builds and runs the one or two docked side boards of the main window, each with a header, a bar
 * of panel buttons, the current panel and a bar of command buttons. InstallControlBoard creates
 * the docks and a timer; each tick matches the docks' visibility to the active document and
 * refreshes the panels in view. Which panel sits on which board, which is current and how wide a
 * board is live in the view options, so the functions here read and write those rather than keep
 * copies. The widgets are shared through Boards(), and PlaceBoards leads through Relayout and
 * ShowPanel to RefreshCurrentPanel, which creates a panel when it is first needed.
 */
#include "ui/shell/mainwin/ControlBoard.h"

#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/BoardLayout.h"
#include "document/doc/Doc.h"
#include "editing/selection/SelectionPreview.h"
#include "find/FindReplace.h"
#include "find/SameWordHighlight.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/commands/palette/FormatPalPanel.h"
#include "ui/document/styles/SidePanels.h"
#include "ui/editing/marks/BookmarkPanel.h"
#include "ui/editing/navigation/DocMapPanel.h"
#include "ui/editing/references/IndexPanel.h"
#include "ui/editing/reveal/RevealPanel.h"
#include "ui/editing/sections/SectionPanel.h"
#include "ui/editing/selection/SelPanel.h"
#include "ui/find/FindPanel.h"
#include "ui/shell/cliplib/ClipLibPanel.h"

#include "ui/widgets/FlowLayout.h"
#include <QDockWidget>
#include <QGridLayout>
#include <QGuiApplication>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

namespace vel {

namespace {

// How often the current panels look at the active document while the program idles.
constexpr int kRefreshMilliseconds = 250;
// Bit of the view options' flags that ControlBoardFact reports for cmPanelsMouseHoverPreviews.
constexpr int32_t kHoverPreviewFlag = 0x200;
// The least width of a board button in pixels. Panel buttons ask for three times this, and the
// narrowest board has room for seven.
constexpr int kButtonSize = 24;
constexpr int kGap = 2;
// Each slice of the same-word search ends after about this long.
constexpr int64_t kSameWordSliceMs = 30;

// The commands of each panel's bottom bar (0 ends a row). The Styles and Lists panels keep their own
// button rows inside the panel.
constexpr std::array<std::array<int, 7>, kBoardPanelCount> kBottomRows { {
    { cmPromoteHeadings, cmDemoteHeadings, cmDeleteHeadings, cmDeleteHeadingsAndAssociatedBodyText,
        cmConvertHeadingsToBodyText, cmSelectHeadingsInDocumentWindow, cmSelectHeadingsWithBodyText },
    { cmNewBookmarkAlias, cmRenameBookmark, cmDeleteBookmark, cmLinkSelectionToBookmark,
        cmSortBookmarksByName, cmSortBookmarksByLocation, cmGoToBookmark },
    { cmNewIndexEntryAlias, cmEditIndexEntry, cmDeleteIndexEntry, cmIndexAutoMark,
        cmSortIndexEntriesAlphabetically, cmSortIndexEntriesByLocation, cmGoToIndexEntry },
    { cmInsertSectionBreak, cmDeleteSection, cmMergeHighlightedAndPreviousSection,
        cmMergeHighlightedAndNextSection, cmSelectSectionInDocumentWindow, 0 },
    {},
    {},
    { cmFindSimilarFontFormatting, cmFindSimilarParagraphFormatting, cmFindSimilarFontAndParagraphFormatting,
        cmCompareFormatting, 0 },
    { cmLockSelection, cmIncludeInLockedSelection, cmExcludeFromLockedSelection, cmDeleteLockedFragment,
        cmCopyLockedFragment, cmReselectLockedFragment, 0 },
    {},
    { cmAddNewFormat, cmEditPropertiesOfHighlightedFormat, cmDeleteFormatHighlightedAbove,
        cmRestoreDefaultFormatPalette, cmLoadPaletteFormat, cmApplyPaletteFormat, 0 },
    { cmInsertClip, cmEditClip, cmRenameClip, cmDeleteClip, cmCopyToClipboard,
        cmAddDocumentSelectionToClipLibrary, cmClipLibraryOptions },
} };

// Short labels of the bottom-bar buttons; the hint is the command's name.
const char* BottomLabel(int id)
{
    // A command added to kBottomRows needs a case here, or its button reads "?".
    switch (id) {
    case cmPromoteHeadings:
        return "\u2190";
    case cmDemoteHeadings:
        return "\u2192";
    case cmDeleteHeadings:
        return "Del";
    case cmDeleteHeadingsAndAssociatedBodyText:
        return "Del+";
    case cmConvertHeadingsToBodyText:
        return "Body";
    case cmSelectHeadingsInDocumentWindow:
        return "Sel";
    case cmSelectHeadingsWithBodyText:
        return "Sel+";
    case cmLockSelection:
        return "Lock";
    case cmIncludeInLockedSelection:
        return "+";
    case cmExcludeFromLockedSelection:
        return "\u2212";
    case cmDeleteLockedFragment:
        return "Del";
    case cmCopyLockedFragment:
        return "Copy";
    case cmReselectLockedFragment:
        return "Sel";
    case cmInsertClip:
        return "Insert";
    case cmEditClip:
        return "Edit";
    case cmRenameClip:
        return "Ren";
    case cmDeleteClip:
        return "Del";
    case cmCopyToClipboard:
        return "Copy";
    case cmAddDocumentSelectionToClipLibrary:
        return "Add";
    case cmClipLibraryOptions:
        return "Opt";
    case cmNewBookmarkAlias:
        return "New";
    case cmRenameBookmark:
        return "Ren";
    case cmDeleteBookmark:
        return "Del";
    case cmLinkSelectionToBookmark:
        return "Link";
    case cmSortBookmarksByName:
        return "A-Z";
    case cmSortBookmarksByLocation:
        return "1-9";
    case cmGoToBookmark:
        return "Go";
    case cmNewIndexEntryAlias:
        return "New";
    case cmEditIndexEntry:
        return "Edit";
    case cmDeleteIndexEntry:
        return "Del";
    case cmIndexAutoMark:
        return "Auto";
    case cmSortIndexEntriesAlphabetically:
        return "A-Z";
    case cmSortIndexEntriesByLocation:
        return "1-9";
    case cmGoToIndexEntry:
        return "Go";
    case cmFindSimilarFontFormatting:
        return "\u2261F";
    case cmFindSimilarParagraphFormatting:
        return "\u2261P";
    case cmFindSimilarFontAndParagraphFormatting:
        return "\u2261FP";
    case cmCompareFormatting:
        return "Cmp";
    case cmGoToHighlightedSectionStart:
        return "Go";
    case cmSelectSectionInDocumentWindow:
        return "Sel";
    case cmInsertSectionBreak:
        return "Brk";
    case cmDeleteSection:
        return "Del";
    case cmMergeHighlightedAndPreviousSection:
        return "\u2191Mrg";
    case cmMergeHighlightedAndNextSection:
        return "\u2193Mrg";
    case cmAddNewFormat:
        return "Add";
    case cmEditPropertiesOfHighlightedFormat:
        return "Edit";
    case cmDeleteFormatHighlightedAbove:
        return "Del";
    case cmRestoreDefaultFormatPalette:
        return "Dflt";
    case cmLoadPaletteFormat:
        return "Brush";
    case cmApplyPaletteFormat:
        return "Apply";
    default:
        return "?";
    }
}

// A board button whose words are cut short with an ellipsis when the board is narrow (the tooltip
// keeps the whole name); it asks for the room its words need but gets by with much less.
class TBoardButton final : public QToolButton {
public:
    // A button of `width` asks for that width whatever its words, so that a row of them shares the
    // room evenly; 0: the width its words need.
    TBoardButton(const QString& text, int width, QWidget* parent)
        : QToolButton(parent)
        , width_(width)
    {
        setText(text);
    }
    // Only the width is replaced; the height stays what the style asks for. The panel buttons pass
    // 72 (3 * 24), so long and short names start from the same width.
    QSize sizeHint() const override
    {
        const QSize whole = QToolButton::sizeHint();
        return width_ > 0 ? QSize(width_, whole.height()) : whole;
    }
    // Lets a layout squeeze the button down to kButtonSize, far below what its words need.
    // paintEvent then shortens the words to fit.
    QSize minimumSizeHint() const override
    {
        return { kButtonSize, QToolButton::minimumSizeHint().height() };
    }

protected:
    // Draws the button as the style would, but with shortened words in the style option. text()
    // itself stays whole, so a later paint in a wider button shows the full words again.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect label
            = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
        // The style's own padding around the words, as in the size the button asks for.
        const QSize whole = QToolButton::sizeHint();
        // The qualified sizeHint() call skips the override above, so `whole` is the room the words
        // really need. If that is 60 and the words take 44, the padding is 16; in a label area of
        // 40 the words are then elided to 24.
        const int padding = whole.width() - fontMetrics().horizontalAdvance(text());
        if (label.width() < whole.width())
            option.text
                = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, label.width() - padding));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    int width_ = 0;
};

// The widgets shared by the functions here. Qt parents own them, and each QPointer turns null when
// its widget is destroyed, so users test before use. There is one instance of each panel for both
// boards, indexed by panel number; it is reparented when its panel changes boards.
struct TBoards {
    QPointer<QMainWindow> window;
    std::array<QPointer<QDockWidget>, 2> docks;
    std::array<QPointer<TControlBoard>, 2> boards;
    std::array<QPointer<TBoardPanelBase>, kBoardPanelCount> panels;
    QPointer<QTimer> timer;
    bool installing = false;
};

TBoards& Boards()
{
    static TBoards boards;
    return boards;
}

TViewOptions& View()
{
    return GetConfigMan().View();
}

int Mode()
{
    return BoardMode(View());
}

bool IsHidden(int n)
{
    return IsBoardPanelOff(View(), n);
}

bool IsOnSecond(int n)
{
    return IsBoardPanelOnSecond(View(), n);
}

int BoardOf(int n)
{
    return BoardOfPanel(View(), n);
}

// Returns a reference into the view options, so assigning to the result changes the board's stored
// current panel.
int32_t& CurrentOf(int board)
{
    return CurrentBoardPanel(View(), board);
}

// Null when there is no command manager or it has no target document; callers take both to mean
// that no document is active.
TDoc* ControlBoardActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// The new panel belongs to `parent`. An unknown number gives null, which RefreshCurrentPanel
// accepts by leaving the container empty.
TBoardPanelBase* CreatePanel(int n, QWidget* parent)
{
    switch (n) {
    case bpHeadings:
        return new TDocMapPanel(parent);
    case bpBookmarks:
        return new TBookmarkPanel(parent);
    case bpIndex:
        return new TIndexPanel(parent);
    case bpReveal:
        return new TRevealPanel(parent);
    case bpSections:
        return new TSectionPanel(parent);
    case bpStyles:
        return new TStylePanel(parent);
    case bpLists:
        return new TListPanel(parent);
    case bpSelection:
        return new TSelPanel(parent);
    case bpFind:
        return new TFindPanel(parent);
    case bpClipLibrary:
        return new TClipLibPanel(parent);
    case bpFormatPalette:
        return new TFormatPalManager(parent);
    default:
        return nullptr;
    }
}

// Does nothing for a panel that has not been created yet. The index is not checked here, so `n`
// must lie in 0 to kBoardPanelCount - 1.
void RefreshPanel(int n)
{
    if (TBoardPanelBase* panel = Boards().panels[size_t(n)])
        panel->Refresh();
}

// The boards show while they are switched on and a document is active, but not in print preview.
bool BoardsWanted()
{
    const TDoc* doc = ControlBoardActiveDoc();
    return View().controlBoard[0] != 0 && doc && !doc->PrintPreview;
}

// Half the width of the window's screen, but never below the minimum width: 960 on a screen 1920
// wide. The primary screen stands in while there is no window, and 800 is used without any screen.
int MaxBoardWidth()
{
    const QMainWindow* window = Boards().window;
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? std::max(ControlBoardMinWidth(), screen->geometry().width() / 2) : 800;
}

int ExtraWidth(int board)
{
    return BoardExtraWidth(View(), board);
}

// What is stored is the width beyond ControlBoardMinWidth(), not the whole width: a board 300 wide
// is stored as 300 - 184 = 116.
void SetExtraWidth(int board, int extra)
{
    SetBoardExtraWidth(View(), board, extra);
}

// Docks and shows the boards as the state says.
void PlaceBoards()
{
    TBoards& all = Boards();
    if (!all.window)
        return;
    // Comes first because the mode, the areas and the widths below are all read from this layout.
    NormalizeBoardLayout(View());
    const bool on = BoardsWanted();
    for (int board = 0; board < 2; ++board) {
        QDockWidget* dock = all.docks[size_t(board)];
        if (!dock)
            continue;
        // The first board shows in every mode, the second only in mode 2.
        const bool wanted = on && (board == 0 || Mode() == 2);
        // Mode 1 puts the first board on the right; otherwise it goes left. The second board's
        // place is on the right.
        const Qt::DockWidgetArea area
            = board == 1 || Mode() == 1 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
        // A dock already in its area is left alone, so calling this again does not insert it anew.
        if (wanted && all.window->dockWidgetArea(dock) != area)
            all.window->addDockWidget(area, dock);
        if (wanted) {
            // The stored extra width is capped by the present screen: an extra of 116 gives 184 +
            // 116 = 300, while a width stored on a larger screen is cut to half of this one.
            const int width = std::min(MaxBoardWidth(), ControlBoardMinWidth() + ExtraWidth(board));
            all.window->resizeDocks({ dock }, { width }, Qt::Horizontal);
        }
        dock->setVisible(wanted);
        // Rebuilds the button bar, since panels may have been hidden or moved to the other board.
        // Relayout also ends in ShowPanel, which brings up the current panel.
        if (wanted && all.boards[size_t(board)])
            all.boards[size_t(board)]->Relayout();
    }
}

// ShowPanel calls this after switching, so a preview that is running in the active document does
// not carry on under another panel.
void EndPreviewOfActive()
{
    if (TDoc* doc = ControlBoardActiveDoc(); doc && SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
}

// Same-word highlighting follows the selection while the program idles: a new selection starts a
// search, which then runs in short slices; the count goes to the status bar once it is done.
void SameWordIdle(TDoc& doc)
{
    const int32_t flags = GetConfigMan().Edit().flags;
    if (flags & kSameWordOffFlag) {
        // A Pos of -1 means there is nothing to cancel, which spares the call on each later tick
        // while the option is off.
        if (SameWordState(doc).Pos != -1)
            CancelSameWordHits(doc);
        return;
    }
    // A changed selection only starts the search here; its first slice runs on a later tick.
    if (!SameWordHighlightCurrent(doc)) {
        StartSameWordHighlight(doc, (flags & kSameWordExactFlag) != 0);
        return;
    }
    TSameWordState& state = SameWordState(doc);
    // A negative position means no search is under way, so there is no slice to run and no message
    // to repeat.
    if (state.Pos < 0)
        return;
    // The step stands first in the condition so that the search advances even when the document
    // has no form to show the count in.
    if (SameWordHighlightStep(doc, kSameWordSliceMs) && doc.Form) {
        const std::string text = SameWordStatusText(doc);
        if (!text.empty())
            doc.Form->ShowStatusMessage(text);
    }
}

} // namespace

// Called on each timer tick. Comparing the first dock's visibility with the wanted state avoids
// resizing the docks and rebuilding the buttons when they already agree. Before installation the
// dock is null and nothing happens.
void SyncControlBoard()
{
    const QDockWidget* dock = Boards().docks[0];
    if (dock && dock->isVisible() != BoardsWanted())
        PlaceBoards();
}

// The width the boards will take from the window once a document becomes active. It is 0 when they
// are switched off, when a document is already active or before installation.
int ControlBoardWidthToCome()
{
    TBoards& all = Boards();
    if (!all.window || View().controlBoard[0] == 0 || ControlBoardActiveDoc())
        return 0;
    int width = 0;
    for (int board = 0; board < 2; ++board) {
        const QDockWidget* dock = all.docks[size_t(board)];
        // A visible dock already has its room, and the second board counts only in mode 2.
        if (!dock || dock->isVisible() || (board == 1 && Mode() != 2))
            continue;
        // Uses the same width rule as PlaceBoards, so the forecast matches what it will ask for,
        // plus the separator beside the dock. A board of 300 with a separator of 6 adds 306.
        width += std::min(MaxBoardWidth(), ControlBoardMinWidth() + ExtraWidth(board))
            + all.window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, all.window);
    }
    return width;
}

// Seven buttons of the least size, each with a gap, and one closing gap: 7 * (24 + 2) + 2 = 184.
// Seven is also the longest row kBottomRows can hold.
int ControlBoardMinWidth()
{
    return 7 * (kButtonSize + kGap) + kGap;
}

// Sets up the frame only: header, empty panel bar, one page per panel and empty bottom bar.
// Relayout and ShowPanel fill it in later. `number` is 0 for the first board and 1 for the second,
// and selects its share of the view options.
TControlBoard::TControlBoard(int number, QWidget* parent)
    : QWidget(parent)
    , number_(number)
{
    setObjectName(number == 0 ? QStringLiteral("ControlBoard") : QStringLiteral("ControlBoard2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(kGap);
    auto* header = new QHBoxLayout;
    caption_ = new QLabel(QStringLiteral("Control Board"), this);
    settingsButton_ = new QToolButton(this);
    settingsButton_->setText(QStringLiteral("\u2261"));
    settingsButton_->setToolTip(QStringLiteral("Control Board settings"));
    closeButton_ = new QToolButton(this);
    closeButton_->setText(QStringLiteral("\u00D7"));
    closeButton_->setToolTip(QStringLiteral("Close"));
    header->addWidget(caption_, 1);
    header->addWidget(settingsButton_);
    header->addWidget(closeButton_);
    layout->addLayout(header);
    panelBar_ = new QWidget(this);
    panelBarLayout_ = new QGridLayout(panelBar_);
    panelBarLayout_->setContentsMargins(0, 0, 0, 0);
    panelBarLayout_->setSpacing(kGap);
    layout->addWidget(panelBar_);
    stack_ = new QStackedWidget(this);
    // Each board gets a container for every panel number, even for panels on the other board, so
    // containers_ can be indexed by panel number. Each container has a layout, which
    // RefreshCurrentPanel relies on when it adds the panel.
    for (int n = 0; n < kBoardPanelCount; ++n) {
        auto* container = new QWidget(stack_);
        auto* containerLayout = new QVBoxLayout(container);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        stack_->addWidget(container);
        containers_.push_back(container);
    }
    layout->addWidget(stack_, 1);
    bottomBar_ = new QWidget(this);
    bottomLayout_ = new TFlowLayout(bottomBar_, kGap);
    layout->addWidget(bottomBar_);
    setMinimumWidth(ControlBoardMinWidth());
    setMaximumWidth(MaxBoardWidth());

    connect(settingsButton_, &QToolButton::clicked, this, [this] {
        // The menu made on the first click stays a direct child of the board and is found here on
        // later clicks, so it is neither built nor renumbered twice.
        if (auto* made = findChild<TQtMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            made->Popup(settingsButton_->mapToGlobal(QPoint(0, settingsButton_->height())), true);
            return;
        }
        auto* menu = new TQtMenu("CBOARD", this);
        if (number_ == 1) {
            // The second board's panel items run 6450 + N.
            std::function<void(TMenuItem&)> renumber = [&](TMenuItem& item) {
                // Shifts the 30 tags from cmPanelsHeadings on by 30, so cmPanelsHeadings + 2
                // becomes cmPanelsHeadings + 32. Other items keep their tags and act the same from
                // both boards.
                if (item.tag >= cmPanelsHeadings && item.tag < cmPanelsHeadings + 30)
                    item.tag += 30;
                for (auto& child : item.items)
                    renumber(*child);
            };
            // Must come before the menu pops up, or the second board's menu would send the first
            // board's panel commands.
            renumber(menu->Model().root);
        }
        menu->Popup(settingsButton_->mapToGlobal(QPoint(0, settingsButton_->height())), true);
    });
    // Relies on the second board's close command directly following cmCloseLeftBoard.
    connect(closeButton_, &QToolButton::clicked, this, [this] { RunCommand(cmCloseLeftBoard + number_); });
    // Until this is set, resizeEvent leaves the stored width alone, so sizes met during
    // construction cannot overwrite it.
    sizeLayout_ = true;
}

int TControlBoard::CurrentPanel() const
{
    return CurrentOf(number_);
}

// Lists the panels that are built, not hidden and assigned to this board, as command ids. The ids
// from cmHeadings on must run in panel order, because Relayout and ShowPanel subtract cmHeadings
// to get the panel number back.
std::vector<int> TControlBoard::PanelButtons() const
{
    std::vector<int> ids;
    for (int n = 0; n < kBoardPanelCount; ++n)
        if (IsBoardPanelBuilt(n) && !IsHidden(n) && BoardOf(n) == number_)
            ids.push_back(cmHeadings + n);
    return ids;
}

std::vector<int> TControlBoard::BottomBarCommands() const
{
    std::vector<int> ids;
    // The clamp keeps the index valid even if the stored panel number is out of range.
    for (const int id : kBottomRows[size_t(std::clamp(CurrentPanel(), 0, kBoardPanelCount - 1))]) {
        // Unfilled places of the array are 0 too, so a panel with an empty row yields no commands.
        // A row with all seven places filled has no 0 and ends with the array.
        if (id == 0)
            break;
        ids.push_back(id);
    }
    return ids;
}

// Rebuilds the panel buttons for the present width and panel settings, then shows the current
// panel again. PlaceBoards calls it for each board it shows.
void TControlBoard::Relayout()
{
    if (width() < 1 || height() < 1) {
        // Not laid out yet: the panel still becomes current.
    } else {
        SetExtraWidth(number_, std::max(0, width() - ControlBoardMinWidth()));
    }
    setMaximumWidth(MaxBoardWidth());
    // The panel buttons, in rows of equal length.
    while (QLayoutItem* item = panelBarLayout_->takeAt(0)) {
        // takeAt hands over the layout item, and deleting the item does not delete its widget, so
        // both are deleted here.
        delete item->widget();
        delete item;
    }
    const std::vector<int> ids = PanelButtons();
    // How many buttons of 72 plus a gap of 2 fit: at the minimum width (184 - 2) / 74 = 2, at 300
    // it is 298 / 74 = 4. A board not laid out yet counts as having the minimum width.
    const int perRow
        = std::max(1, (std::max(width(), ControlBoardMinWidth()) - kGap) / (kButtonSize * 3 + kGap));
    const int rows = std::max(1, (int(ids.size()) + perRow - 1) / perRow);
    // Spreads the buttons over the rows found above instead of filling each row to the limit. Five
    // buttons with four to a row need two rows, so three columns are used and the rows hold 3 and
    // 2, not 4 and 1.
    const int columns = std::max(1, (int(ids.size()) + rows - 1) / rows);
    TCommandManager* commands = GetCommandManager();
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        // The id itself serves as the name when there is no command manager.
        const QString name
            = commands ? QString::fromStdString(commands->GetCommandName(id)) : QString::number(id);
        auto* button = new TBoardButton(name, kButtonSize * 3, panelBar_);
        button->setToolTip(name);
        button->setCheckable(true);
        button->setChecked(id - cmHeadings == CurrentPanel());
        // ShowPanel reads this property to tell which panel a button stands for.
        button->setProperty("command", id);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, id] {
            ShowPanel(id - cmHeadings);
            // Gives control back to the document after the click, so the user can go on working in
            // it.
            if (TDoc* doc = ControlBoardActiveDoc(); doc && doc->Form)
                doc->Form->Activate();
        });
        // Division gives the row and the remainder the column: with three columns, button 4 goes
        // to row 1, column 1, counting from 0.
        panelBarLayout_->addWidget(button, int(i) / columns, int(i) % columns);
    }
    // Columns of one width: a long name is cut short rather than widening its column.
    for (int c = 0; c < panelBarLayout_->columnCount(); ++c)
        panelBarLayout_->setColumnStretch(c, c < columns ? 1 : 0);
    // Forces ShowPanel past its shortcut for a panel already shown, so that the bottom bar is
    // rebuilt as well.
    shown_ = -1;
    ShowPanel(CurrentPanel());
}

// Makes a panel the current one of this board. A panel that is out of range, not built, hidden or
// assigned to the other board is ignored, and the current one stays.
void TControlBoard::ShowPanel(int panel)
{
    if (panel < 0 || panel >= kBoardPanelCount || !IsBoardPanelBuilt(panel) || IsHidden(panel))
        return;
    if (BoardOf(panel) != number_)
        return;
    // Stored before the calls below, because UpdateBottomBar and RefreshCurrentPanel both take the
    // panel from CurrentPanel().
    CurrentOf(number_) = panel;
    // When the panel is already in front, a refresh is enough; the bottom bar is not rebuilt and a
    // running preview goes on.
    if (shown_ == panel && stack_->currentWidget() == containers_[size_t(panel)]) {
        RefreshCurrentPanel();
        return;
    }
    shown_ = panel;
    UpdateBottomBar();
    stack_->setCurrentWidget(containers_[size_t(panel)]);
    // The buttons are in no exclusive group, so switching panels has to clear the former panel's
    // button here as well as set the new one.
    for (int i = 0; i < panelBarLayout_->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(panelBarLayout_->itemAt(i)->widget()))
            button->setChecked(button->property("command").toInt() - cmHeadings == panel);
    RefreshCurrentPanel();
    EndPreviewOfActive();
}

// Runs on each timer tick for a visible board as well as from ShowPanel. It makes sure the current
// panel exists and sits in this board's container, then refreshes its contents and the state of
// the bottom buttons.
void TControlBoard::RefreshCurrentPanel()
{
    const int panel = CurrentPanel();
    if (panel < 0 || panel >= kBoardPanelCount || !IsBoardPanelBuilt(panel))
        return;
    TBoards& all = Boards();
    QWidget* container = containers_[size_t(panel)];
    QPointer<TBoardPanelBase>& instance = all.panels[size_t(panel)];
    // Panels are created only when first shown. The pointer is shared by both boards, so the
    // second board finds a panel that the first one made.
    if (!instance) {
        instance = CreatePanel(panel, container);
        if (instance)
            container->layout()->addWidget(instance);
    } else if (instance->parentWidget() != container) {
        // The panel moved to the other board.
        instance->setParent(container);
        container->layout()->addWidget(instance);
        // setParent hides a widget, so without this the panel would stay invisible on its new
        // board.
        instance->show();
    }
    RefreshPanel(panel);
    TCommandManager* commands = GetCommandManager();
    // Command states are polled here, so a bottom button follows its command within about one
    // timer interval. Without a command manager all of them are disabled.
    for (int i = 0; i < bottomLayout_->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(bottomLayout_->itemAt(i)->widget()))
            button->setEnabled(commands && commands->IsCommandEnabled(button->property("command").toInt()));
}

// Replaces the bottom buttons with those of CurrentPanel(), so the current panel must be stored
// before the call.
void TControlBoard::UpdateBottomBar()
{
    while (QLayoutItem* item = bottomLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<int> ids = BottomBarCommands();
    TCommandManager* commands = GetCommandManager();
    for (const int id : ids) {
        // Width 0 lets each button ask for the room its short label needs, unlike the equally wide
        // panel buttons.
        auto* button = new TBoardButton(QString::fromUtf8(BottomLabel(id)), 0, bottomBar_);
        button->setToolTip(commands ? QString::fromStdString(commands->GetCommandName(id)) : QString());
        button->setProperty("command", id);
        connect(button, &QToolButton::clicked, this, [id] { RunCommand(id); });
        bottomLayout_->addWidget(button);
    }
    // Panels without commands in kBottomRows leave the whole height to the panel itself.
    bottomBar_->setVisible(!ids.empty());
}

// Records the new width when the user drags the dock's edge, so PlaceBoards can restore it: at 250
// wide the stored extra is 250 - 184 = 66.
void TControlBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sizeLayout_ && width() > 0)
        SetExtraWidth(number_, std::max(0, width() - ControlBoardMinWidth()));
}

// Qt passes a key event up to the board only when the focused child has not accepted it. A release
// of Delete that gets this far activates the document's form; other keys get the default handling.
void TControlBoard::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        if (TDoc* doc = ControlBoardActiveDoc(); doc && doc->Form) {
            doc->Form->Activate();
            event->accept();
            return;
        }
    }
    QWidget::keyReleaseEvent(event);
}

TControlBoard* GetControlBoard()
{
    return Boards().boards[0];
}

// Null unless the mode is 2, although the second board's widget exists in the other modes too.
TControlBoard* GetSecondControlBoard()
{
    return Mode() == 2 ? Boards().boards[1].data() : nullptr;
}

// Null for a number other than 0 or 1, and before InstallControlBoard has run.
QDockWidget* ControlBoardDock(int board)
{
    return board == 0 || board == 1 ? Boards().docks[size_t(board)].data() : nullptr;
}

// Null for a number out of range and for a panel that has not been shown yet, since panels are
// created on first use.
QWidget* BoardPanel(int panel)
{
    return panel >= 0 && panel < kBoardPanelCount ? Boards().panels[size_t(panel)].data() : nullptr;
}

bool IsControlBoardPanelShown(int panel)
{
    const TBoards& all = Boards();
    for (int board = 0; board < 2; ++board) {
        const QDockWidget* dock = all.docks[size_t(board)];
        // Being current is not enough: the dock must be visible too, and the second board's
        // current panel counts only in mode 2.
        if (dock && dock->isVisible() && CurrentOf(board) == panel && (board == 0 || Mode() == 2))
            return true;
    }
    return false;
}

// Brings a panel up even if it was hidden or the boards were switched off. With no active document
// the docks stay hidden, but the settings are kept and the panel becomes current for when they
// appear.
void ShowControlBoardPanel(int panel)
{
    if (!IsBoardPanelBuilt(panel))
        return;
    TViewOptions& v = View();
    // Clears the panel's bit, for panel 3 the value 8. This must precede the calls below, because
    // ShowPanel ignores hidden panels.
    v.disabledPanels &= ~(1 << panel);
    CurrentOf(BoardOf(panel)) = panel;
    v.controlBoard[0] = 1;
    PlaceBoards();
    if (TControlBoard* board = Boards().boards[size_t(BoardOf(panel))])
        board->ShowPanel(panel);
}

// Answers questions about the boards' state as numbers: 1 or 0 for yes and no, a count for chosen
// rows, or a level. Asking does not create a panel; facts about one that does not exist yet give
// 0.
int ControlBoardFact(int fact, int arg)
{
    auto* map = qobject_cast<TDocMapPanel*>(BoardPanel(bpHeadings));
    switch (THostFact(fact)) {
    case THostFact::ControlBoardShown:
        return View().controlBoard[0] ? 1 : 0;
    case THostFact::ControlBoardMode:
        return Mode();
    case THostFact::ControlBoardPanelOff:
        // A panel on the second board also counts as off here; ControlBoardPanelSecond tells the
        // two cases apart.
        return arg >= 0 && arg < kBoardPanelCount && (IsHidden(arg) || IsOnSecond(arg)) ? 1 : 0;
    case THostFact::ControlBoardPanelSecond:
        return arg >= 0 && arg < kBoardPanelCount && IsOnSecond(arg) ? 1 : 0;
    case THostFact::HeadingDepth:
        return std::clamp(View().docMapLvls, 0, 8);
    case THostFact::HeadingsPanelShown:
        return IsControlBoardPanelShown(bpHeadings) && map ? 1 : 0;
    case THostFact::HeadingsPanelHasHeadings:
        // Rows belonging to a document other than the active one are not counted, so the result is
        // 0 until the panel has caught up.
        return map && map->Doc() == ControlBoardActiveDoc() ? int(map->Rows().size()) : 0;
    case THostFact::HeadingsSelectedAtLevel1:
    case THostFact::HeadingsSelectedAtDeepest: {
        if (!map || !map->Doc())
            return 0;
        // A delta of -1 moves headings towards level 1 and +1 makes them deeper. The result is the
        // reverse of the check: 1 means the chosen headings cannot be shifted any further that
        // way.
        const int32_t delta = THostFact(fact) == THostFact::HeadingsSelectedAtLevel1 ? -1 : 1;
        return CanShiftDocMapLevels(
                   *map->Doc(), map->TargetHeadings(), delta, std::clamp(View().docMapLvls, 0, 8))
            ? 0
            : 1;
    }
    case THostFact::FindPanelSearchActive: {
        return IsControlBoardPanelShown(bpFind) && !FindSession().FindText.empty() ? 1 : 0;
    }
    case THostFact::BookmarksPanelChosen: {
        auto* bookmarks = qobject_cast<TBookmarkPanel*>(BoardPanel(bpBookmarks));
        return bookmarks && IsControlBoardPanelShown(bpBookmarks) ? int(bookmarks->Chosen().size()) : 0;
    }
    case THostFact::IndexPanelChosen: {
        auto* index = qobject_cast<TIndexPanel*>(BoardPanel(bpIndex));
        return index && IsControlBoardPanelShown(bpIndex) ? int(index->Chosen().size()) : 0;
    }
    case THostFact::IndexOrderByLocation:
        // The set bit means alphabetical order, so it gives 0.
        return (GetConfigMan().General().flags & 0x40000) ? 0 : 1;
    case THostFact::SectionsPanelChosen:
        return SectionPanelChosen();
    case THostFact::SelectionPanelChosen:
        return int(SelectionPanelChosenRows().size());
    case THostFact::ToggleSetting:
        if (arg == cmPanelsMouseHoverPreviews)
            return (View().flags & kHoverPreviewFlag) ? 1 : 0;
        if (arg == cmDocMapLargerFonts)
            return DocMapLook().LargeFonts ? 1 : 0;
        if (arg == cmDocMapLevel1InBold)
            return DocMapLook().BoldTopLevel ? 1 : 0;
        // Tells the caller that the setting is not one of those known here, as distinct from 0 for
        // switched off.
        return -1;
    default:
        // A negative answer means the fact does not concern the format palette, and it is then
        // passed to the clip library.
        if (const int palette = FormatPaletteFact(fact); palette >= 0)
            return palette;
        return ClipLibraryFact(fact);
    }
}

namespace {

// The boards' windows as the engine's board commands and panel commands reach them.
class TQtControlBoard final : public IControlBoard {
public:
    bool IsShown(int panel) const override { return IsControlBoardPanelShown(panel); }
    void Show(int panel) override { ShowControlBoardPanel(panel); }
    void Refresh(int panel) override
    {
        // RefreshPanel indexes without a check, so numbers arriving through the interface are
        // tested here.
        if (panel >= 0 && panel < kBoardPanelCount)
            RefreshPanel(panel);
    }
    bool IsOn() const override
    {
        // The first dock stands for both boards, since the second never shows without it.
        const QDockWidget* dock = Boards().docks[0];
        return dock && dock->isVisible();
    }
    void Place() override { PlaceBoards(); }
    void FocusMainWindow() override
    {
        if (Boards().window)
            Boards().window->setFocus();
    }
};

TQtControlBoard& QtControlBoard()
{
    // Static, so the reference given to the command handlers stays valid after installation.
    static TQtControlBoard board;
    return board;
}

} // namespace

IBoardPanels& ControlBoardPanels()
{
    return QtControlBoard();
}

// Sets up both boards once for the main window. The window must outlive their use, and it owns the
// docks and the timer.
void InstallControlBoard(QMainWindow& window)
{
    TBoards& all = Boards();
    // Set before the boards are made, because their constructor asks MaxBoardWidth(), which looks
    // for the window's screen.
    all.window = &window;
    for (int board = 0; board < 2; ++board) {
        auto* dock = new QDockWidget(QStringLiteral("Control Board"), &window);
        dock->setObjectName(
            board == 0 ? QStringLiteral("ControlBoardDock") : QStringLiteral("ControlBoardDock2"));
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        // An empty widget replaces Qt's title bar; the board's own header carries the caption and
        // the close button.
        dock->setTitleBarWidget(new QWidget(dock));
        all.boards[size_t(board)] = new TControlBoard(board, dock);
        dock->setWidget(all.boards[size_t(board)]);
        window.addDockWidget(board == 0 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, dock);
        // Both docks start hidden. The first tick that finds the boards switched on and a document
        // active brings them up.
        dock->hide();
        all.docks[size_t(board)] = dock;
    }
    all.timer = new QTimer(&window);
    all.timer->setInterval(kRefreshMilliseconds);
    // With the window as context, Qt drops the connection when the window is destroyed.
    QObject::connect(all.timer, &QTimer::timeout, &window, [] {
        TBoards& boards = Boards();
        // The boards follow the program's state: shown with an active document, hidden without.
        SyncControlBoard();
        // Follows the sync, so a board that has just been shown is refreshed in the same tick and
        // a hidden one costs nothing.
        for (int board = 0; board < 2; ++board)
            if (boards.docks[size_t(board)] && boards.docks[size_t(board)]->isVisible()
                && boards.boards[size_t(board)])
                boards.boards[size_t(board)]->RefreshCurrentPanel();
        // Hover previews come up once the mouse has rested long enough.
        TDoc* doc = ControlBoardActiveDoc();
        // While a preview runs it gets the tick to itself, and the same-word search waits until
        // the preview has ended.
        if (doc && SelectionPreviewRuns(*doc)) {
            SelectionPreviewStep(*doc, GetTickMs());
            return;
        }
        if (doc)
            SameWordIdle(*doc);
    });
    all.timer->start();

    TCommandManager* commands = GetCommandManager();
    // Without a command manager the boards and the timer still work, but no board or panel
    // commands are registered.
    if (!commands)
        return;
    RegisterControlBoardHandlers(*commands, QtControlBoard());
    InstallDocMapCommands();
    InstallBookmarkPanelCommands();
    InstallIndexPanelCommands();
    InstallRevealPanelCommands();
    InstallSectionPanelCommands();
    InstallSelectionPanelCommands();
    InstallFormatPaletteCommands();
}

} // namespace vel
