/*
 * Builds the drop-downs of the toolbar buttons and runs what is picked in them. DropToolbarContent
 * maps a command id to one of the Drop functions, which fills a TDropGrid, a TColorPal or a QMenu,
 * hooks up its callbacks and places it at the anchor; the call returns while the pop-up is still
 * open. For a TDropGrid the cells, rows and cellSize must be set before Relayout, and Relayout
 * must come before ShowUnder, which measures the pop-up. A pick closes the pop-up first and then
 * goes through RunChoice, which looks up the target document afresh, reports errors and refreshes
 * the bars.
 */
#include "ui/commands/toolbars/ToolbarDropDowns.h"
#include "editing/sections/ColumnLayout.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/handlers/NavigationHandlers.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "commands/handlers/TableHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/palette/FormatPaletteUse.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/TableArgs.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/lists/ListGallery.h"
#include "formats/palette/FormatPalette.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"
#include "ui/commands/palette/FormatPalPanel.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/formatting/UnderlineSample.h"
#include "ui/editing/lists/ListForm.h"
#include "ui/shell/cliplib/ClipLibPanel.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace vel {

namespace {

// The commands that insert the current moment in format n of the language's list.
constexpr int kInsertDateTimeFirst = 4260;
// Inclusive upper end: ids 4260 to 4300 address 41 formats, and DateTimeChoices drops list entries
// beyond that.
constexpr int kInsertDateTimeLast = 4300;
// Upper limit used by DropDownRows; a grid that sets rows itself, such as the underline styles, is
// not bound by it.
constexpr int kMaxRowsPerColumn = 12;
// Height in pixels reserved for the caption at the bottom of a cell. The cell size and the painter
// both use it, so that picture and text do not overlap.
constexpr int kCaptionBand = 30;
constexpr int kThumbnailSide = 72;
constexpr int kQuickTableWidth = 250;
constexpr int kQuickTableHeight = 100;

TCommandManager* Commands()
{
    return GetCommandManager();
}

// Null both without a command manager and without a target document, so one check by the caller
// covers both.
TDoc* TargetDoc()
{
    TCommandManager* commands = Commands();
    return commands ? commands->GetTargetDoc() : nullptr;
}

void RefreshBars()
{
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

// Runs a choice the way a button runs its command: an error is shown, never swallowed.
void RunChoice(const std::function<void()>& action)
{
    // Exceptions derived from std::exception end here, so a failing command does not unwind
    // through the Qt event handler that delivered the click or key.
    try {
        action();
    } catch (const std::exception& error) {
        if (TMainForm2* form = GetMainForm())
            form->HandleException(error.what());
    }
    // Reached after a reported error too. RunChoice then returns normally, so callers go on to
    // call changed even when the action failed.
    RefreshBars();
}

// The id is a template argument, so the compiler checks that the value has the argument type of
// that command. Without a command manager the call does nothing.
template <TCommandId Id> void RunArg(const TCommandArgRecord<Id>& value)
{
    if (TCommandManager* commands = Commands())
        commands->ExecuteWithArg<Id>(value);
}

void ClickCommand(int id)
{
    if (TCommandManager* commands = Commands())
        commands->CommandClick(id, false);
}

// The pop-up that holds a drop-down's content, under the anchor and kept on its screen: above the
// anchor when there is no room below.
QWidget* ShowUnder(QWidget* anchor, QWidget* popup, QWidget* focus)
{
    // The size has to be settled before the pop-up is shown, because the placement below depends
    // on its width and height.
    popup->adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    QPoint at = below;
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Shifts the pop-up left when it would pass the right edge. With an area from 0 to 1919
        // and a width of 250, an anchor at 1800 gives x = 1669. The outer max comes last, so a
        // pop-up wider than the screen starts at the left edge.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - popup->width())));
        // Too tall for the space below, the pop-up ends at the anchor's top edge. If it does not
        // fit there either, it is held at the top of the area and may cover the anchor.
        if (at.y() + popup->height() > area.bottom())
            at.setY(std::max(area.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - popup->height()));
    }
    popup->move(at);
    popup->show();
    // The pop-up's content takes the focus so that arrow keys, Enter and Escape work without a
    // click first.
    if (focus)
        focus->setFocus();
    return popup;
}

// The room a long drop-down has: the larger of the space below the anchor and the space above it.
int FreeSpace(QWidget* anchor)
{
    const QScreen* screen = anchor->screen();
    // An assumed height in pixels for an anchor without a screen, enough for DropDownRows to work
    // with.
    if (!screen)
        return 600;
    const QRect area = screen->availableGeometry();
    const int top = anchor->mapToGlobal(QPoint(0, 0)).y();
    const int bottom = top + anchor->height();
    // Matches the two places ShowUnder can use. An anchor from y = 100 to 124 in an area from 0 to
    // 1039 has 915 below and 100 above, so the result is 915.
    return std::max(area.bottom() - bottom, top - area.top());
}

// Returns the pop-up and hands its empty grid back through the reference. The anchor's window is
// the parent of the pop-up, and the pop-up is the parent of the grid, so no caller deletes either.
QWidget* NewPopup(QWidget* anchor, TDropGrid*& grid)
{
    auto* popup = new QWidget(anchor->window(), Qt::Popup);
    // Closing the pop-up also disposes of it, with the grid and the callbacks stored in the grid.
    // Whatever must outlive the close has to be copied, as TDropGrid::Choose does.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("dropDown"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    grid = new TDropGrid(popup);
    layout->addWidget(grid);
    return popup;
}

// ---- colour grids ---------------------------------------------------------------------------------

void DropColours(int id, QWidget* anchor, const std::function<void()>& changed)
{
    // The document may be null here: the grid still opens and picks can set the highlight or font
    // colour. Only a missing command manager prevents the drop-down.
    TDoc* doc = TargetDoc();
    TCommandManager* commands = Commands();
    if (!commands)
        return;
    TGeneralOptions& general = GetConfigMan().General();
    auto* popup = new QWidget(anchor->window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("dropDown"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TColorPal(popup);
    layout->addWidget(grid);
    const QColor text = QApplication::palette().color(QPalette::Text);
    // Each case below replaces this. For highlight and font colour the mark comes from the
    // settings, for underline and shading from the document.
    int32_t current = TColorPal::kUnsetColour;
    switch (id) {
    case cmHighlight:
        grid->specialRows = { { QStringLiteral("No Highlight"), kAutoColor, QColor() } };
        current = general.hiliteCol;
        break;
    case cmFontColor:
        grid->specialRows = { { QStringLiteral("Automatic"), kAutoColor, text } };
        current = general.fontCol;
        break;
    case cmUnderlineColor: {
        grid->specialRows = { { QStringLiteral("Auto"), kAutoColor, text } };
        const int32_t colour
            = doc ? CurrentCharFormat(*commands, *doc, cmUnderlineColorValue)[csUnderlineColor] : kUnset32;
        // An underline colour that cannot be told, including the case of no document, is marked as
        // "Auto".
        current = colour == kUnset32 ? kAutoColor : colour;
        break;
    }
    default: { // cell shading
        grid->specialRows = { { QStringLiteral("(None)"), kAutoColor, QColor() } };
        const int32_t shading = doc ? SelectedCellShading(*doc) : kUnset32;
        // Unlike the underline colour, an unknown shading becomes kUnsetColour and not kAutoColor,
        // which keeps it distinct from the "(None)" row.
        current = shading == kUnset32 ? TColorPal::kUnsetColour : shading;
        break;
    }
    }
    grid->selected = current;
    // Comes after specialRows and selected, since the rebuild has to see both.
    grid->Rebuild();
    // Holds id and changed by value because it runs long after DropColours has returned. The
    // command manager and the document are fetched again inside, so the pick goes to the document
    // that is the target at that moment.
    auto choose = [id, changed](int32_t value) {
        RunChoice([id, value] {
            TCommandManager* commands = Commands();
            TDoc* doc = TargetDoc();
            if (!commands)
                return;
            TGeneralOptions& options = GetConfigMan().General();
            switch (id) {
            case cmHighlight:
                // The colour becomes the tool's; with a selection it goes on at once, otherwise
                // the tool waits for the next selection.
                options.hiliteCol = value;
                if (doc && HasSelection(*doc)) {
                    // Ends a tool mode left waiting by an earlier pick, since the colour is
                    // applied to the selection directly.
                    commands->toolMode = tmNone;
                    ClickCommand(cmApplyHighlight);
                } else {
                    commands->toolMode = tmHighlight;
                }
                break;
            case cmFontColor:
                // The colour becomes the last used one; a selection takes it as the font colour
                // command's argument, one step (text that has it already keeps it); at a caret the
                // Font Color mode waits for the next selection.
                options.fontCol = value;
                if (doc && HasSelection(*doc)) {
                    commands->toolMode = tmNone;
                    RunArg<cmFontColorValue>(value);
                } else {
                    commands->toolMode = tmFontColor;
                }
                break;
            case cmUnderlineColor: {
                // The colour goes first and the underline kind is looked at afterwards. With a
                // selection only the colour changes, and text in it that is not underlined stays
                // so.
                RunArg<cmUnderlineColorValue>(value);
                // At the caret a colour alone would not show: the text typed next is underlined.
                doc = TargetDoc();
                if (doc && !HasSelection(*doc)) {
                    const int32_t kind
                        = CurrentCharFormat(*commands, *doc, cmUnderlineKindValue)[csUnderline];
                    // Kind 0 or an undefined kind becomes kind 1; any other kind is kept, so
                    // picking a colour does not replace, say, kind 3.
                    if (kind == 0 || kind == kUnset32)
                        RunArg<cmUnderlineKindValue>(1);
                }
                break;
            }
            default:
                RunArg<cmCellShadingValue>(value);
                break;
            }
        });
        if (changed)
            changed();
    };
    grid->onChange = [popup, choose](int32_t value) {
        // The pop-up goes away before the command runs, so an error message or a dialog does not
        // appear beneath an open pop-up.
        popup->close();
        choose(value);
    };
    grid->onMoreColors = [popup, choose, current] {
        popup->close();
        // Automatic and unset are markers and not real colours, so the dialog starts at black for
        // them.
        const QColor start = current == kAutoColor || current == TColorPal::kUnsetColour ? QColor(Qt::black)
                                                                                         : ToQColor(current);
        // An empty result changes nothing: neither the command nor changed is called.
        if (const std::optional<QColor> picked = ChooseMoreColor(start))
            choose(FromQColor(*picked));
    };
    ShowUnder(anchor, popup, grid);
}

// ---- underline styles ----------------------------------------------------------------------------

void DropUnderlineStyles(QWidget* anchor, const std::function<void()>& changed)
{
    // The order here is the order from top to bottom in the drop-down. Each value serves as the
    // cell's tag, which is both drawn as the sample and sent as the argument of
    // cmUnderlineKindValue.
    static constexpr int32_t kStyles[] = { 0, 2, 1, 3, 6, 4, 20, 7, 23, 39, 55, 9, 25, 10, 26, 11, 27, 43 };
    TCommandManager* commands = Commands();
    TDoc* doc = TargetDoc();
    const int32_t current
        = commands && doc ? CurrentCharFormat(*commands, *doc, cmUnderlineKindValue)[csUnderline] : kUnset32;
    TDropGrid* grid = nullptr;
    QWidget* popup = NewPopup(anchor, grid);
    for (const int32_t style : kStyles)
        grid->cells.push_back({ QString(), style, style == current, {} });
    // As many rows as styles, so all 18 stand in a single column.
    grid->rows = int(std::size(kStyles));
    const QFontMetrics metrics(grid->font());
    // Wide enough for the measured text with 20 pixels to spare, and at least 100; the height
    // leaves 3 pixels above and below a line of text.
    grid->cellSize = QSize(std::max(100, metrics.horizontalAdvance(QStringLiteral("Words only")) + 20),
        metrics.height() + 2 * 3);
    // The pen's colour is the window text colour that TDropGrid::paintEvent sets before each cell,
    // so the samples follow the colour scheme.
    grid->paintCell = [](QPainter& p, const QRect& r, const TDropGrid::TCell& cell) {
        DrawUnderlineSample(p, r.adjusted(5, 0, -5, 0), cell.tag, true, p.pen().color());
    };
    grid->onChoose = [changed](int32_t style) {
        RunChoice([style] { RunArg<cmUnderlineKindValue>(style); });
        if (changed)
            changed();
    };
    grid->Relayout();
    ShowUnder(anchor, popup, grid);
}

// ---- column presets ------------------------------------------------------------------------------

// The page in miniature with the preset's columns as lines of text: the paper, its margins and the
// columns in their widths.
QImage PresetThumbnail(const TPageParams& page, const TSectionFormat& format, QSize size)
{
    // The paper frame takes 3 pixels on each side, so anything under 8 leaves no usable paper.
    // Callers get a null image.
    if (size.width() < 8 || size.height() < 8)
        return {};
    QImage image(size, QImage::Format_RGB32);
    const QPalette& palette = QApplication::palette();
    image.fill(palette.color(QPalette::Window));
    QPainter p(&image);
    const QRect paper(3, 3, size.width() - 6, size.height() - 6);
    p.fillRect(paper, Qt::white);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(paper.adjusted(0, 0, -1, -1));
    // Only a complete set of page measures is scaled. If one is missing, all margins fall back to
    // an eighth of the paper's width and a tenth of its height.
    const bool known = page.PageWidth > 0 && page.PageHeight > 0 && page.LeftMargin != kUnset32
        && page.RightMargin != kUnset32 && page.TopMargin != kUnset32 && page.BottomMargin != kUnset32;
    // Pixels per page unit, separately across and down. A page 12000 units wide on 60 pixels of
    // paper gives 0.005, so a margin of 1000 units becomes 5 pixels.
    const double sx = known ? double(paper.width()) / page.PageWidth : 0;
    const double sy = known ? double(paper.height()) / page.PageHeight : 0;
    const int left = paper.left() + (known ? int(page.LeftMargin * sx) : paper.width() / 8);
    const int right = paper.right() - (known ? int(page.RightMargin * sx) : paper.width() / 8);
    const int top = paper.top() + (known ? int(page.TopMargin * sy) : paper.height() / 10);
    const int bottom = paper.bottom() - (known ? int(page.BottomMargin * sy) : paper.height() / 10);
    // At least one pixel, even when the margins together are wider than the page.
    const int textWidth = std::max(1, right - left);
    // The columns' widths in the text width: even ones share it, Left and Right as recorded.
    std::vector<std::pair<int, int>> columns;
    const int count = std::max(1, int(format.ColumnCount));
    if (format.EvenlySpaced != 0 || count < 2) {
        // The gap is a sixth of a column's even share. With a text width of 48 and three columns
        // the gap is 48 / 18 = 2 and each column is (48 - 4) / 3 = 14 wide, starting at offsets 0,
        // 16 and 32.
        const int gap = count > 1 ? std::max(1, textWidth / (count * 6)) : 0;
        const int each = (textWidth - gap * (count - 1)) / count;
        for (int i = 0; i < count; ++i)
            columns.emplace_back(left + i * (each + gap), each);
    } else {
        // The recorded widths and the gaps between them, without the space after the last column.
        // This sum is what the text width is divided by.
        int32_t total = 0;
        for (int i = 0; i < count; ++i)
            total += format.Columns[i].Width + (i + 1 < count ? format.Columns[i].SpaceAfter : 0);
        int x = left;
        for (int i = 0; i < count; ++i) {
            // Scales by the share of the total. Widths 2880 and 5760 with a gap of 720 make 9360;
            // in a text width of 52 they become 16, 32 and 4, which fill it exactly. The product
            // is formed in 64 bits so that it cannot overflow, and the max avoids a division by
            // zero.
            const int w = int(int64_t(format.Columns[i].Width) * textWidth / std::max<int32_t>(1, total));
            columns.emplace_back(x, w);
            x += w + int(int64_t(format.Columns[i].SpaceAfter) * textWidth / std::max<int32_t>(1, total));
        }
    }
    p.setPen(QColor(150, 150, 150));
    // One line every 3 pixels. A column whose width was rounded down to nothing is skipped, as its
    // end point would lie left of its start.
    for (int y = top; y <= bottom; y += 3)
        for (const auto& [x, w] : columns)
            if (w > 0)
                p.drawLine(x, y, x + w - 1, y);
    return image;
}

// Does nothing without a document or in a read-only one, and otherwise changes the sections
// through ApplySectionFormat.
void ApplyColumnPreset(const TColumnPreset& preset)
{
    TDoc* doc = TargetDoc();
    if (!doc || doc->IsReadOnly())
        return;
    // The view is switched before the section lookups, so they see the document as it stands after
    // that command.
    if (doc->ViewMode != TViewMode::PrintLayout)
        ClickCommand(cmPrintLayoutView);
    // The lookups by paragraph below rely on the section ranges being up to date.
    UpdateSectionRanges(*doc);
    // With a selection its first range decides the section, otherwise the caret does. Selection is
    // read only after HasSelection has confirmed that there is one.
    const int32_t par = HasSelection(*doc) ? (*doc->Selection)[0].Start.Par : doc->Caret.Par;
    const TSection* section = SectionOfPar(*doc, par);
    // Two lookups: the first only confirms that the paragraph has a section, the second supplies
    // the page setup whose text width the columns must fill.
    const TSection* page = PageSectionOfPar(*doc, par);
    if (!section || !page)
        return;
    // The mask names the four scopes allowed here, one bit each. The result is the scope to use; a
    // negative one is replaced by the whole document below.
    int applyTo = FillApplyToChoices(*doc, nullptr,
        (1u << atWholeDocument) | (1u << atThisSection) | (1u << atSelectedSections)
            | (1u << atSelectedText));
    if (applyTo < 0)
        applyTo = atWholeDocument;
    const TSectionFormat change = ColumnPresetFormat(preset, page->PageSetup.TextWidth);
    ApplySectionFormat(*doc, applyTo, nullptr, sfkSectionFormat, &change);
}

void DropColumnPresets(QWidget* anchor, const std::function<void()>& changed)
{
    TDoc* doc = TargetDoc();
    // Stays like this without a document or a page section. The drop-down still opens, as the
    // thumbnail and ColumnPresetFormat have fallbacks for missing measures.
    TPageParams page {};
    if (doc) {
        UpdateSectionRanges(*doc);
        if (const TSection* section = PageSectionOfPar(*doc, doc->Caret.Par))
            page = section->PageSetup;
    }
    TDropGrid* grid = nullptr;
    QWidget* popup = NewPopup(anchor, grid);
    // The thumbnail is 72 in the page's larger dimension, the other in the page's proportion.
    QSize thumb(kThumbnailSide * 3 / 4, kThumbnailSide);
    // Integer arithmetic: a page of 12240 by 15840 gives 72 * 12240 / 15840 = 55, so 55 by 72
    // pixels. The lower limit of 8 is the smallest side PresetThumbnail will draw.
    if (page.PageWidth > 0 && page.PageHeight > 0) {
        if (page.PageWidth >= page.PageHeight)
            thumb = QSize(kThumbnailSide, std::max(8, kThumbnailSide * page.PageHeight / page.PageWidth));
        else
            thumb = QSize(std::max(8, kThumbnailSide * page.PageWidth / page.PageHeight), kThumbnailSide);
    }
    const QFontMetrics metrics(grid->font());
    // All cells share one width: that of the thumbnail with 3 pixels on each side, or of the
    // widest caption with 6 on each side.
    int width = thumb.width() + 6;
    const std::vector<TColumnPreset>& presets = ColumnPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const QString caption = QString::fromUtf8(presets[i].caption);
        width = std::max(width, metrics.horizontalAdvance(caption) + 2 * 6);
        // The tag is the index into ColumnPresets, and onChoose uses it to find the preset again.
        grid->cells.push_back({ caption, int32_t(i), false,
            PresetThumbnail(page, ColumnPresetFormat(presets[i], page.TextWidth), thumb) });
    }
    // Cells run down the columns, so the eight presets make two columns of four, in the order in
    // which ColumnPresets lists them.
    grid->rows = 4;
    grid->cellSize = QSize(width, thumb.height() + 6 + kCaptionBand);
    grid->paintCell = [](QPainter& p, const QRect& r, const TDropGrid::TCell& cell) {
        // QRect::bottom is the last row inside the rectangle, hence the + 1 for a band of exactly
        // kCaptionBand rows.
        const QRect band(r.left(), r.bottom() - kCaptionBand + 1, r.width(), kCaptionBand);
        if (!cell.picture.isNull())
            p.drawImage(QPoint(r.center().x() - cell.picture.width() / 2, r.top() + 3), cell.picture);
        p.drawText(band, Qt::AlignCenter, cell.caption);
    };
    grid->onChoose = [changed](int32_t index) {
        const std::vector<TColumnPreset>& all = ColumnPresets();
        if (index < 0 || size_t(index) >= all.size())
            return;
        // The preset is copied into the action, so the action does not depend on the index or the
        // grid.
        RunChoice([preset = all[size_t(index)]] { ApplyColumnPreset(preset); });
        if (changed)
            changed();
    };
    grid->Relayout();
    ShowUnder(anchor, popup, grid);
}

// ---- Quick Tables --------------------------------------------------------------------------------

// The previews of the Quick Table files, made again only when the files or their times change.
struct TQuickTableCache {
    // Path and write time of each file, in the order of QuickTableFiles. This is the key that
    // tells whether the previews still hold.
    std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> files;
    // Parallel to files: entry i belongs to file i. A file without a preview keeps its place with
    // a null image.
    std::vector<QImage> previews;
};

TQuickTableCache& QuickTableCache()
{
    static TQuickTableCache cache;
    return cache;
}

// The table's first page at the top of a 250 x 100 picture in the window colour, its lower third
// fading into that colour.
QImage QuickTablePreview(const std::filesystem::path& file)
{
    // A null image is passed on; the cell is then drawn with its caption alone.
    const QImage content = ClipDocumentPreview(file, true);
    if (content.isNull())
        return {};
    const QColor window = QApplication::palette().color(QPalette::Window);
    QImage preview(kQuickTableWidth, kQuickTableHeight, QImage::Format_RGB32);
    preview.fill(window);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // loop below writes to the pixels directly.
        QPainter p(&preview);
        // Content wider than 238 pixels is scaled down to that; narrower content keeps its size
        // and is centred. What reaches below the picture is cut off.
        const QImage shown = content.width() > kQuickTableWidth - 12
            ? content.scaledToWidth(kQuickTableWidth - 12, Qt::SmoothTransformation)
            : content;
        p.drawImage(QPoint((kQuickTableWidth - shown.width()) / 2, 6), shown);
    }
    const int h = kQuickTableHeight;
    const int k = h / 3;
    const int w[3] = { window.red(), window.green(), window.blue() };
    // Covers rows 67 to 99, as k is 33. The content's share is (99 - y) / 33, from 32/33 in the
    // first row to nothing in the last. With a window value of 240 and a black pixel in row 83, it
    // is 16 * -240 / 33 + 240 = 124.
    for (int y = h - k; y < h; ++y) {
        // Valid because Format_RGB32 stores each pixel as one 32-bit QRgb.
        auto* line = reinterpret_cast<QRgb*>(preview.scanLine(y));
        for (int x = 0; x < preview.width(); ++x) {
            const QRgb c = line[x];
            const int in[3] = { qRed(c), qGreen(c), qBlue(c) };
            int out[3];
            for (int i = 0; i < 3; ++i)
                out[i] = (h - y - 1) * (in[i] - w[i]) / k + w[i];
            line[x] = qRgb(out[0], out[1], out[2]);
        }
    }
    return preview;
}

void DropQuickTables(QWidget* anchor, const std::function<void()>& changed)
{
    const std::filesystem::path folder = ClipLibrary().Folder() / std::string(kClipTablesFolder);
    const std::vector<std::filesystem::path> files = QuickTableFiles(folder);
    TQuickTableCache& cache = QuickTableCache();
    decltype(cache.files) found;
    for (const std::filesystem::path& file : files) {
        std::error_code error;
        // With the error code a file that vanishes or cannot be read between listing and this call
        // does not throw.
        found.emplace_back(file, std::filesystem::last_write_time(file, error));
    }
    // One added, removed, renamed or rewritten file makes all previews anew, which keeps them
    // aligned with the files by index.
    if (found != cache.files) {
        cache.files = found;
        cache.previews.clear();
        for (const std::filesystem::path& file : files)
            cache.previews.push_back(QuickTablePreview(file));
    }
    if (files.empty()) {
        // Nothing to offer: one disabled item says so.
        auto* menu = new QMenu(anchor->window());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("dropDown"));
        menu->addAction(QStringLiteral("(Empty)"))->setEnabled(false);
        // QMenu::popup returns at once, and the menu deletes itself when it closes.
        menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
        return;
    }
    TDropGrid* grid = nullptr;
    QWidget* popup = NewPopup(anchor, grid);
    grid->cellSize = QSize(kQuickTableWidth + 4, kQuickTableHeight + kCaptionBand + 4);
    for (size_t i = 0; i < files.size(); ++i)
        grid->cells.push_back({ QString::fromStdString(files[i].stem().string()), int32_t(i), false,
            i < cache.previews.size() ? cache.previews[i] : QImage() });
    // More tables than the screen's width holds end in "More...", which like "Edit Quick Tables..."
    // opens the Clip Library's Tables folder.
    const QScreen* screen = anchor->screen();
    // How many columns fit side by side, at least one: 1920 pixels give 1920 / 250 = 7. Without a
    // screen, 1280 is assumed.
    const int maxColumns
        = std::max(1, (screen ? screen->availableGeometry().width() : 1280) / kQuickTableWidth);
    // The + 1 counts the closing cell. With 100 files and 900 pixels of free height, six cells of
    // 134 fit in a column, so rows is 6 and seven columns hold 42 cells.
    int rows = DropDownRows(int(grid->cells.size()) + 1, grid->cellSize.height(), FreeSpace(anchor));
    const int capacity = maxColumns * rows;
    QString last = QStringLiteral("Edit Quick Tables...");
    if (int(grid->cells.size()) + 1 > capacity) {
        // Keeps one place for the closing cell: with a capacity of 42, 41 tables remain and
        // "More..." is the last. Tags are indexes into files, and cutting the end leaves them
        // valid.
        grid->cells.resize(size_t(std::max(0, capacity - 1)));
        last = QStringLiteral("More...");
    }
    grid->cells.push_back({ last, -1, false, {} });
    // Worked out again, since the number of cells may have just shrunk.
    grid->rows = DropDownRows(int(grid->cells.size()), grid->cellSize.height(), FreeSpace(anchor));
    grid->paintCell = [](QPainter& p, const QRect& r, const TDropGrid::TCell& cell) {
        // The closing cell has tag -1 and is plain centred text without a picture or caption band.
        if (cell.tag < 0) {
            p.drawText(r, Qt::AlignCenter, cell.caption);
            return;
        }
        if (!cell.picture.isNull())
            p.drawImage(r.topLeft() + QPoint(2, 2), cell.picture);
        p.drawText(QRect(r.left(), r.bottom() - kCaptionBand + 1, r.width(), kCaptionBand), Qt::AlignCenter,
            cell.caption);
    };
    // Keeps its own copy of the file list, so an index stands for the same file even if the folder
    // or the cache changes while the drop-down is open.
    grid->onChoose = [files, changed](int32_t index) {
        if (index < 0) {
            // The closing cell inserts nothing, and changed is not called for it.
            RunChoice([] { ClickCommand(cmEditQuickTables); });
            return;
        }
        if (size_t(index) >= files.size())
            return;
        RunChoice([file = files[size_t(index)]] {
            // The insert command is started by its id alone, so the file has to be recorded as the
            // recent clip beforehand.
            SetRecentClip(file);
            ClickCommand(cmInsertClip);
        });
        if (changed)
            changed();
    };
    grid->Relayout();
    ShowUnder(anchor, popup, grid);
}

// ---- date and time formats -----------------------------------------------------------------------

void DropDateTimeFormats(int id, QWidget* anchor)
{
    // Without a document the menu gets no formats and ends up with the disabled "(Empty)" item.
    TDoc* doc = TargetDoc();
    auto* menu = new QMenu(anchor->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("dropDown"));
    if (doc) {
        for (const TDateTimeChoice& choice :
            DateTimeChoices(DocLanguage(*doc), id == cmInsertCurrentTime, FieldClockNow())) {
            QAction* action = menu->addAction(QString::fromStdU16String(choice.text));
            action->setData(choice.command);
            action->setCheckable(true);
            action->setChecked(choice.isDefault);
            // The id is copied because the choice belongs to a list that is gone once the loop
            // ends, long before an item is triggered.
            const int command = choice.command;
            // With the menu as context object, the connection ends together with the menu.
            QObject::connect(action, &QAction::triggered, menu,
                [command] { RunChoice([command] { ClickCommand(command); }); });
        }
    }
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("(Empty)"))->setEnabled(false);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// ---- list gallery --------------------------------------------------------------------------------

// The cell of a gallery list of each kind (bulleted, numbered, outline), at 96 DPI.
constexpr QSize kGalleryCells[kListKindCount] = { { 70, 50 }, { 90, 120 }, { 120, 200 } };

void DropListGallery(int id, QWidget* anchor, const std::function<void()>& changed)
{
    TDoc* doc = TargetDoc();
    if (!doc)
        return;
    // Relies on cmBullets, cmNumbering and cmOutlineList being consecutive ids in that order. The
    // result, 0 to 2, indexes both the gallery and kGalleryCells, so no other id may be passed in.
    const int kind = id - cmBullets;
    TListGallery& gallery = LoadListGallery();
    const std::vector<TAutoList*>& lists = gallery.Kind(kind);
    // Index of the list at the caret, compared with the tags below; -1 marks "None".
    const int32_t current = ListGalleryEntryAtCaret(*doc, kind);
    TDropGrid* grid = nullptr;
    QWidget* popup = NewPopup(anchor, grid);
    grid->cellSize = kGalleryCells[kind];
    // The 3 pixels on each side that paintCell leaves around a picture.
    const QSize inner = grid->cellSize - QSize(6, 6);
    // The first cell takes the paragraphs out of their list.
    grid->cells.push_back({ QStringLiteral("None"), -1, current == -1, {} });
    for (size_t i = 0; i < lists.size(); ++i)
        grid->cells.push_back({ QString(), int32_t(i), current == int32_t(i),
            ListThumbnail(gallery.Doc(), lists[i], -1, inner, gallery.IsDefault(*lists[i])).toImage() });
    grid->rows = DropDownRows(int(grid->cells.size()), grid->cellSize.height(), FreeSpace(anchor));
    grid->paintCell = [](QPainter& p, const QRect& r, const TDropGrid::TCell& cell) {
        const QRect inside = r.adjusted(3, 3, -3, -3);
        p.fillRect(inside, Qt::white);
        if (cell.picture.isNull())
            p.drawText(inside, Qt::AlignCenter, cell.caption);
        else
            p.drawImage(inside.topLeft(), cell.picture);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(inside.adjusted(0, 0, -1, -1));
        if (cell.checked) {
            // The list the caret's paragraph has now.
            p.setPen(QColor(0, 255, 255));
            p.drawRect(r.adjusted(1, 1, -2, -2));
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
    };
    grid->onChoose = [kind, changed](int32_t entry) {
        RunChoice([kind, entry] {
            // Looked up when the pick is made; if the document is gone by then, nothing happens.
            // An entry of -1 comes from the "None" cell.
            if (TDoc* target = TargetDoc())
                ApplyListGalleryEntry(*target, kind, entry);
        });
        if (changed)
            changed();
    };
    grid->Relayout();
    ShowUnder(anchor, popup, grid);
}

// ---- Format Brush --------------------------------------------------------------------------------

constexpr int kPaletteItemHeight = 28;

// Palette items are numbered from 1, and that number is the cell's tag. An empty palette gives an
// empty pop-up the size of one cell.
void DropFormatPalette(QWidget* anchor, const std::function<void()>& changed)
{
    TDropGrid* grid = nullptr;
    QWidget* popup = NewPopup(anchor, grid);
    const int32_t count = FormatPalette().Count();
    // The widest item decides, between 50 and 300 pixels; longer samples are clipped.
    int width = 50;
    for (int32_t item = 1; item <= count; ++item) {
        grid->cells.push_back({ QString(), item, false, {} });
        // The sample is clipped 3 pixels inside the item's frame.
        width = std::max(width, std::min(300, FormatPaletteItemWidth(item, true) + 3));
    }
    grid->cellSize = QSize(width, kPaletteItemHeight);
    grid->rows = DropDownRows(int(grid->cells.size()), kPaletteItemHeight, FreeSpace(anchor));
    // The item under the mouse or the keys is drawn highlighted, as the palette highlights its own.
    grid->paintCell = [grid](QPainter& p, const QRect& r, const TDropGrid::TCell& cell) {
        // The painter is given the cell but not its index, so the highlighted cell is recognised
        // by its tag, which is unique here. The captured grid pointer holds, as the grid itself
        // owns and calls this function.
        const int hot = grid->Hot();
        const bool isHot
            = hot >= 0 && size_t(hot) < grid->cells.size() && grid->cells[size_t(hot)].tag == cell.tag;
        PaintFormatPaletteItem(p, r, cell.tag, isHot, true);
    };
    // With a selection the item formats it at once; without one it becomes the brush's format.
    grid->onChoose = [changed](int32_t item) {
        // Whether there is a selection is checked at the pick and not when the drop-down opens.
        RunChoice([item] {
            TDoc* doc = TargetDoc();
            if (doc && HasSelection(*doc))
                ApplyFormatPaletteEntry(item);
            else
                LoadFormatPaletteEntryIntoBrush(item);
        });
        if (changed)
            changed();
    };
    grid->Relayout();
    ShowUnder(anchor, popup, grid);
}

} // namespace

// ---- the grid ------------------------------------------------------------------------------------

TDropGrid::TDropGrid(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends mouse moves only while a button is held, and the highlight would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("dropGrid"));
}

// Rounds up, so a partly filled last column counts: 14 cells in rows of 6 give (14 + 5) / 6 = 3.
// An empty grid still has one column.
int TDropGrid::Columns() const
{
    const int perColumn = std::max(1, rows);
    return std::max(1, (int(cells.size()) + perColumn - 1) / perColumn);
}

// Fixes the widget's size, so it has to be called again after a change to cells, rows or cellSize.
// Three cells with rows = 12 make a grid three cells high. The highlight starts on the checked
// cell, which lets the arrow keys continue from the current value.
void TDropGrid::Relayout()
{
    setFixedSize(Columns() * cellSize.width(),
        std::min(std::max(1, rows), std::max(1, int(cells.size()))) * cellSize.height());
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].checked)
            hot_ = int(i);
}

// Cells fill a column from top to bottom before the next one starts: with 4 rows, index 7 is
// column 1, row 3.
QRect TDropGrid::CellRect(int index) const
{
    const int perColumn = std::max(1, rows);
    return QRect(index / perColumn * cellSize.width(), index % perColumn * cellSize.height(),
        cellSize.width(), cellSize.height());
}

// Gives -1 for the blank space below the last cell of an unfinished column.
int TDropGrid::IndexAt(QPoint at) const
{
    for (size_t i = 0; i < cells.size(); ++i)
        if (CellRect(int(i)).contains(at))
            return int(i);
    return -1;
}

// The only path by which mouse and keys move the highlight; it repaints only when the index really
// changes.
void TDropGrid::SetHot(int index)
{
    if (index != hot_) {
        hot_ = index;
        update();
    }
}

void TDropGrid::Choose(int index)
{
    // Takes in -1, which a click on blank space or Enter without a highlighted cell leads to; the
    // pop-up then stays open.
    if (index < 0 || size_t(index) >= cells.size())
        return;
    const int32_t tag = cells[size_t(index)].tag;
    // Tag and callback are copied before the close, because closing a pop-up that deletes itself
    // puts an end to this grid and its members.
    const std::function<void(int32_t)> choose = onChoose;
    // Only an enclosing pop-up is closed. A grid placed in an ordinary window, or standing as a
    // window itself, leaves that window open.
    if (QWidget* top = window(); top && top != this && top->windowFlags().testFlag(Qt::Popup))
        top->close();
    if (choose)
        choose(tag);
}

void TDropGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& palette = QApplication::palette();
    p.fillRect(rect(), palette.color(QPalette::Window));
    for (size_t i = 0; i < cells.size(); ++i) {
        const QRect r = CellRect(int(i));
        const bool hot = int(i) == hot_;
        if (hot) {
            // A tint of the selection colour keeps the cell's own drawing readable in light and
            // dark schemes alike.
            QColor tint = palette.color(QPalette::Highlight);
            tint.setAlpha(70);
            p.fillRect(r.adjusted(1, 1, -1, -1), tint);
            p.setPen(palette.color(QPalette::Highlight));
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        p.setPen(palette.color(QPalette::WindowText));
        if (paintCell) {
            // Each cell painter may change pen and brush freely: the state is restored afterwards,
            // and the clip keeps it from drawing over its neighbours.
            p.save();
            p.setClipRect(r);
            paintCell(p, r, cells[i]);
            p.restore();
        }
        // Drawn after the cell's content, so the frame stays visible over a picture.
        if (cells[i].checked) {
            p.setPen(palette.color(QPalette::Highlight));
            p.drawRect(r.adjusted(1, 1, -2, -2));
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
    }
}

void TDropGrid::mouseMoveEvent(QMouseEvent* event)
{
    SetHot(IndexAt(event->position().toPoint()));
}

void TDropGrid::leaveEvent(QEvent*)
{
    // With no highlight left, Enter chooses nothing and the next arrow key starts at the first
    // cell.
    SetHot(-1);
}

void TDropGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Choose(IndexAt(event->position().toPoint()));
}

void TDropGrid::keyPressEvent(QKeyEvent* event)
{
    const int count = int(cells.size());
    const int perColumn = std::max(1, rows);
    int next = hot_;
    switch (event->key()) {
    case Qt::Key_Down:
        // Follows the index, so Down at the foot of a column goes on to the head of the next, and
        // stops at the last cell.
        next = hot_ < 0 ? 0 : std::min(count - 1, hot_ + 1);
        break;
    case Qt::Key_Up:
        next = hot_ < 0 ? 0 : std::max(0, hot_ - 1);
        break;
    case Qt::Key_Right:
        // One column over means perColumn further on. If no cell is there the highlight stays:
        // with 14 cells in rows of 6, Right from 9 would be 15 and is ignored.
        next = hot_ < 0 ? 0 : (hot_ + perColumn < count ? hot_ + perColumn : hot_);
        break;
    case Qt::Key_Left:
        next = hot_ < 0 ? 0 : (hot_ - perColumn >= 0 ? hot_ - perColumn : hot_);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Returns at once, since Choose may have closed the pop-up that holds this grid.
        Choose(hot_);
        return;
    case Qt::Key_Escape:
        if (QWidget* top = window(); top && top != this)
            top->close();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SetHot(next);
}

// ---- helpers -------------------------------------------------------------------------------------

int DropDownRows(int items, int itemHeight, int freeSpace)
{
    if (items <= 0)
        return 1;
    // Leaves 6 pixels for the pop-up's edges. At least one row results, even when an item is
    // taller than the space.
    const int fit = std::max(1, (freeSpace - 6) / std::max(1, itemHeight));
    const int perColumn = std::min(kMaxRowsPerColumn, fit);
    // The fewest columns that hold the items; the next line then spreads the items evenly over
    // them. For 14 items of 28 pixels in 400, 14 rows fit and 12 are allowed, which takes 2
    // columns, so the result is 7 rows and not 12 and 2.
    const int columns = (items + perColumn - 1) / perColumn;
    return (items + columns - 1) / columns;
}

const std::vector<TColumnPreset>& ColumnPresets()
{
    // Each entry is caption, column count and narrow side: 1 for a narrow left column, 2 for a
    // narrow right one, 0 for even columns. The order suits a grid of four rows, with the first
    // four entries in the left column.
    static const std::vector<TColumnPreset> presets
        = { { "1 column", 1, 0 }, { "3 columns", 3, 0 }, { "5 columns", 5, 0 }, { "Left", 2, 1 },
              { "2 columns", 2, 0 }, { "4 columns", 4, 0 }, { "6 columns", 6, 0 }, { "Right", 2, 2 } };
    return presets;
}

TSectionFormat ColumnPresetFormat(const TColumnPreset& preset, int32_t textWidth)
{
    // The Columns dialog's patterns: the same layouts from either place.
    const int pattern = preset.narrow == 1 ? cpLeft
        : preset.narrow == 2               ? cpRight
                                           : std::clamp(preset.count, 1, int(cpSix) + 1) - 1;
    // Even presets use count - 1 as the pattern, so "3 columns" is pattern 2; this needs the even
    // patterns to be numbered from 0 without gaps. A text width that is not positive is replaced
    // by 9360.
    const TSectionFormat format = ColumnPreset(pattern, textWidth > 0 ? textWidth : 9360);
    // Starts from a change with nothing set, so that besides the column fields filled in below the
    // section's other settings are left alone.
    TSectionFormat change = UnsetSectionFormatChange();
    change.ColumnCount = format.ColumnCount;
    change.EvenlySpaced = format.EvenlySpaced;
    change.Spacing = format.Spacing;
    // Set explicitly, so choosing a preset also removes a line between the columns.
    change.LineBetween = 0;
    // Single widths are passed on only for uneven layouts; even columns are described by count and
    // spacing.
    if (format.EvenlySpaced == 0)
        for (int i = 0; i < format.ColumnCount; ++i)
            change.Columns[i] = format.Columns[i];
    return change;
}

// Lists either the date part or the time part of the language's formats, written out for the given
// moment. Formats that write the same text are merged into one choice.
std::vector<TDateTimeChoice> DateTimeChoices(int32_t language, bool time, double moment)
{
    size_t firstTime = 0;
    const std::vector<std::u16string> formats = DateTimeFormatList(language, firstTime);
    const int fallback = DefaultDateTimeFormat(GetConfigMan().dateTime, language, time);
    // The formats form one list in which the time formats begin at firstTime, so the two menus
    // take the two sides of that index.
    const size_t from = time ? firstTime : 0;
    const size_t to = time ? formats.size() : std::min(firstTime, formats.size());
    std::vector<TDateTimeChoice> choices;
    // The index counts from the start of the whole list for times as well, as the command id is
    // derived from it: if times begin at 10, the first one is command 4270.
    for (size_t i = from; i < to && kInsertDateTimeFirst + int(i) <= kInsertDateTimeLast; ++i) {
        std::u16string text = FormatDateTimeText(language, int(i), moment, 0);
        if (text.empty())
            continue;
        const bool isDefault = int(i) == fallback;
        const auto same = std::find_if(
            choices.begin(), choices.end(), [&text](const TDateTimeChoice& c) { return c.text == text; });
        // The first of several equal texts stays in place, and later ones add no item.
        if (same != choices.end()) {
            // The default keeps its place among formats that write the same text.
            same->isDefault = same->isDefault || isDefault;
            // The item then runs the default format's command and not that of the first format
            // with this text.
            if (isDefault)
                same->command = kInsertDateTimeFirst + int(i);
            continue;
        }
        choices.push_back({ std::move(text), kInsertDateTimeFirst + int(i), isDefault });
    }
    return choices;
}

// Looks at the folder itself and not its subfolders. A folder that is missing or cannot be opened
// gives an empty list, which DropQuickTables shows as "(Empty)".
std::vector<std::filesystem::path> QuickTableFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error code variants of the constructor and of increment report failure through error,
    // which ends the loop with the files found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::string extension = it->path().extension().string();
        // Makes ".RTF" match ".rtf". The lambda takes an unsigned char because tolower is
        // undefined for negative values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
            [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".rtf" || extension == ".doc" || extension == ".docx")
            files.push_back(it->path());
    }
    // Directory order is unspecified, and a fixed order is what lets the preview cache compare its
    // list with a new one. Upper and lower case count as different, so "Zeta" comes before
    // "alpha".
    std::sort(files.begin(), files.end(),
        [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

// Returns true when the id has a drop-down, even if none opened for lack of a command manager or
// document, and false for other ids or a null anchor. The changed function is called later, once a
// pick has run, and may be empty.
bool DropToolbarContent(int id, QWidget* anchor, std::function<void()> changed)
{
    if (!anchor)
        return false;
    switch (id) {
    case cmHighlight:
    case cmFontColor:
    case cmUnderlineColor:
    case cmCellShading:
        DropColours(id, anchor, changed);
        return true;
    case cmUnderline:
        DropUnderlineStyles(anchor, changed);
        return true;
    case cmColumns:
        DropColumnPresets(anchor, changed);
        return true;
    case cmInsertTable:
        DropQuickTables(anchor, changed);
        return true;
    case cmInsertCurrentDate:
    case cmInsertCurrentTime:
        // The date and time menus are not given changed, so a caller gets no call back from them.
        DropDateTimeFormats(id, anchor);
        return true;
    case cmBullets:
    case cmNumbering:
    case cmOutlineList:
        DropListGallery(id, anchor, changed);
        return true;
    case cmFormatBrush:
        DropFormatPalette(anchor, changed);
        return true;
    default:
        return false;
    }
}

} // namespace vel
