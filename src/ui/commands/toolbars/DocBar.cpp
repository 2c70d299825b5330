/*
 * Shows the open documents as a strip of tabs, docked at an edge of the main window or embedded in
 * a tool band, and turns mouse actions on the tabs into document commands. Update is the entry
 * point: it collects the documents, picks place, rows and order, then calls Relayout, whose
 * rectangles in layout_ serve both painting and hit testing. Tab numbers index docs_ and
 * layout_.tabs alike, so a change to docs_ must be followed by Relayout. An embedded bar that runs
 * out of room hands the remaining documents to a second TDocBar in a popup, which it fills itself.
 * The documents belong to the dispatcher and docs_ holds plain pointers, so event drops closed
 * ones before an event is handled.
 */
#include "ui/commands/toolbars/DocBar.h"
#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ToolbarTables.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DockDrag.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/ScreenPlaceTrace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QIcon>
#include <QLayout>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Built from the left top corner and the size, because QRect::right() is left plus width minus one
// and must not be mixed with an edge that lies past the last pixel.
QRect ToQRect(const TRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The file type's icon names (its own, then its group's), found by the file's name alone: no file is
// made for a document that has not been saved yet.
std::pair<QString, QString> FileTypeIconNames(const TDoc& doc)
{
    static QMimeDatabase mimes;
    const QString name = QString::fromStdString(doc.GetFileName().filename().string());
    const QMimeType type = mimes.mimeTypeForFile(
        name.isEmpty() ? QStringLiteral("x.rtf") : name, QMimeDatabase::MatchExtension);
    return { type.iconName(), type.genericIconName() };
}

// The screen the widget shows on (the primary one before it shows).
QRect ScreenRect(const QWidget& widget)
{
    // The fixed size is the last resort when there is no screen at all, so that callers dividing
    // or clamping by it still get sensible numbers.
    QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Thickness of the strip along the bar's inner edge that the mouse can grab to resize it; the
// second part adds at least one pixel at small scales.
int32_t StripWidth()
{
    return ScaleToolbar(2) + std::max(1, ScaleToolbar(1));
}

int32_t ChevronWidth()
{
    return ScaleToolbar(14);
}

// True when the third toolbar setting is on and the second is off. Update then takes the row count
// from the toolbar's own setting, and UpdateOverflow may widen the drop-down.
bool BandAtSide()
{
    const TViewOptions& view = GetConfigMan().View();
    return view.toolbars[2] != 0 && view.toolbars[1] == 0;
}

} // namespace

// A bar with an owner is the overflow list of that owner: it counts as embedded, takes no drags
// and cannot be docked elsewhere. A bar without one gets a dock helper and stays hidden until
// Update decides whether it shows.
TDocBar::TDocBar(TToolbarManager& manager, QWidget* parent, TDocBar* owner)
    : QWidget(parent)
    , manager_(manager)
    , owner_(owner)
{
    setObjectName(owner ? QStringLiteral("docbaroverflow") : QStringLiteral("docbar"));
    setMouseTracking(true);
    setAcceptDrops(!owner);
    if (owner)
        position_ = dbpEmbedded;
    else {
        dock_ = new TDockDrag(TDockDrag::TKind::DocBar, *this);
        hide();
    }
}

TDocBar::~TDocBar() = default;

// Without a clipboard manager the answer is false, so the bank's tab shows its ordinary image.
bool TDocBar::BankCollects()
{
    const TClipboardManager* clipboard = GetClipboardManager();
    return clipboard && clipboard->BankCollects();
}

// The stem loses the last extension alone: "notes.tar.gz" becomes "notes.tar". Sorting and the
// place trace ask for the extension whatever the user's display option is.
QString TDocBar::TabCaption(const TDoc& doc, bool withExtension)
{
    std::filesystem::path file = doc.GetFileName();
    // An unsaved document has no file name, so its default name stands in. The cast is needed
    // because DefaultDocName is not const.
    if (file.empty())
        file = const_cast<TDoc&>(doc).DefaultDocName();
    const std::filesystem::path shown = withExtension ? file.filename() : file.stem();
    return QString::fromStdString(shown.string());
}

// Brings the bar in line with the settings and the open documents. The steps depend on each other:
// the place decides orientation and rows, the final order of docs_ decides active_, and the size
// must be set before Relayout reads it.
void TDocBar::Update(TMainForm2& form)
{
    if (owner_)
        return; // the overflow bar follows its embedded bar
    // The clip bank's tab tells whether the bank collects the clipboard.
    if (const bool collects = BankCollects(); collects != bankCollects_) {
        // The state is remembered so that a change alone causes this extra repaint; the overflow
        // bar is repainted too because the bank's tab may be there.
        bankCollects_ = collects;
        update();
        if (overflow_)
            overflow_->update();
    }
    const TViewOptions& view = GetConfigMan().View();
    TDocDispatcher* dispatcher = GetDocDispatcher();
    std::vector<TDoc*> docs;
    TDoc* active = dispatcher ? dispatcher->GetActiveDoc() : nullptr;
    if (dispatcher)
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    // In view.docBar, element 0 switches the bar on, element 1 is the place and element 2 the
    // number of rows.
    const int position = view.docBar[1];
    const bool shown = view.docBar[0] == 1 && !docs.empty()
        && (!(view.flags & kViewDocBarHidesWithSingleDoc) || docs.size() > 1);
    TCommandBarBand* band = manager_.Band();
    // Embedding needs a band that has the toolbar. Without it the bar goes to the top slot while
    // position_ stays dbpEmbedded, which is why the tests below ask for host_ as well.
    QWidget* host = position == dbpEmbedded && band ? band->Bar(kDocBarToolbar) : nullptr;
    if (host) {
        // Inside toolbar 31 of the tool bands.
        if (parentWidget() != host) {
            if (QLayout* owner = parentWidget() ? parentWidget()->layout() : nullptr)
                owner->removeWidget(this);
            // Changing the parent hides a widget in Qt; setVisible near the end of this method
            // shows it again.
            setParent(host);
            // The bar is not in a layout inside the host, so it watches the host's resize events
            // to follow its size.
            host->installEventFilter(this);
            host_ = host;
        }
        position_ = position;
    } else if (position != position_ || !parentWidget() || parentWidget() == &form
        || parentWidget() == host_) {
        // The filter has to come off while host_ still points at the old toolbar.
        if (host_)
            host_->removeEventFilter(this);
        host_ = nullptr;
        position_ = position;
        form.PlaceBar(this,
            position == dbpTop || position == dbpEmbedded ? TBarSlot::Top
                : position == dbpLeft                     ? TBarSlot::Left
                : position == dbpRight                    ? TBarSlot::Right
                                                          : TBarSlot::Bottom);
    }
    // A bar at the side stands its tabs on end unless the option forbids it; then the tabs lie
    // flat and the user sets the bar's width instead of a number of rows.
    const bool side = position_ == dbpLeft || position_ == dbpRight;
    vertical_ = side && !(view.flags & kViewDocBarNotVertical);
    if (position_ == dbpEmbedded && host_) {
        const TToolbarSettings& settings = manager_.ActiveSettings();
        rows_
            = std::max(1, BandAtSide() ? settings.GetToolbarRows(kDocBarToolbar) : int(settings.CommandRows));
    } else {
        // The stored number is bounded here, so a settings value of 0 gives one row and 9 gives
        // five.
        rows_ = std::clamp<int>(view.docBar[2], 1, 5);
    }
    if (view.flags & kViewDocBarSorted) {
        // By file name without folder, case-insensitively; equal names keep their order.
        std::stable_sort(docs.begin(), docs.end(), [](const TDoc* a, const TDoc* b) {
            return TabCaption(*a, true).compare(TabCaption(*b, true), Qt::CaseInsensitive) < 0;
        });
    }
    // The clip bank's window, while it shows, has the last tab (the dispatcher keeps it apart from
    // the documents).
    if (TDoc* bank = ShownClipBank(); bank && !docs.empty())
        docs.push_back(bank);
    // Sorting and the bank's tab come before this point, because active_ below is a position in
    // the finished list.
    docs_ = std::move(docs);
    active_ = int(std::find(docs_.begin(), docs_.end(), active) - docs_.begin());
    // A missing or null active document makes find return the end, which with four tabs gives
    // index 4; that becomes -1, meaning no active tab.
    if (active_ >= int(docs_.size()))
        active_ = -1;
    // A trial layout with no documents, made only for the thickness of rows_ rows. It is worked
    // out as for a top bar, so the result also serves as the width of a bar with tabs on end.
    const int32_t rowsExtent = LayoutDocBar({ 0, 0, 0, 0, rows_, dbpTop }).barExtent;
    if (position_ == dbpEmbedded && host_) {
        // Lifts the fixed height or width left from a docked place; otherwise the size set by
        // FitIntoHost would be held to the old limits.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        FitIntoHost();
    } else if (!side) {
        setFixedHeight(rowsExtent);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        // Tabs on end: as wide as their rows; otherwise as wide as the user made the bar.
        const int32_t widest = std::max(ScaleToolbar(kDocBarSmallestSize96), ScreenRect(*this).width() / 3);
        // The upper limit is itself at least the smallest size, even on a narrow screen, because
        // std::clamp requires that its low bound not exceed its high one.
        setFixedWidth(vertical_ ? rowsExtent
                                : std::clamp(view.docBarWidth, ScaleToolbar(kDocBarSmallestSize96), widest));
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // Visibility is settled before Relayout because TracePlaces reports nothing for a hidden bar.
    setVisible(shown);
    Relayout();
    update();
}

// Leaves two frame widths free at both ends: with a frame of 2 in a host 400 wide, the bar starts
// at 4 and is 392 wide. The size is kept at one pixel or more for a host not yet laid out.
void TDocBar::FitIntoHost()
{
    if (!host_)
        return;
    const int32_t f = manager_.Metrics().frame;
    setGeometry(2 * f, 0, std::max(1, host_->width() - 4 * f), std::max(1, host_->height()));
}

// The event is only observed and goes on to the base class, so the host still handles its own
// resize.
bool TDocBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize && position_ == dbpEmbedded)
        FitIntoHost();
    return QWidget::eventFilter(watched, event);
}

// The place of the mark that opens the drop-down, at the right end. It is empty when every
// document has been placed, and in the overflow bar itself, so an empty result also tells callers
// there is nothing to drop down.
QRect TDocBar::ChevronRect() const
{
    if (owner_ || position_ != dbpEmbedded || layout_.placed >= int(docs_.size()))
        return {};
    return QRect(width() - ChevronWidth(), 0, ChevronWidth(), height());
}

// The strip lies on the edge facing away from the side where the bar is docked: the bottom of a
// top bar, the right of a left bar. Embedded and hidden bars have none, since the host decides
// their size.
QRect TDocBar::ResizeStrip() const
{
    if (owner_ || position_ == dbpEmbedded || !isVisible())
        return {};
    const int s = StripWidth();
    switch (position_) {
    case dbpTop:
        return QRect(0, height() - s, width(), s);
    case dbpBottom:
        return QRect(0, 0, width(), s);
    case dbpLeft:
        return QRect(width() - s, 0, s, height());
    default:
        return QRect(0, 0, s, height());
    }
}

// Passes the documents that did not fit to the drop-down. With 10 documents and 7 placed, it gets
// those numbered 7 to 9, and an active index of 8 becomes 1 there.
void TDocBar::UpdateOverflow()
{
    const int n = int(docs_.size());
    const int rest = n - layout_.placed;
    if (rest <= 0 || position_ != dbpEmbedded) {
        if (overflowWindow_)
            overflowWindow_->hide();
        // The pointers are cleared along with hiding, so the hidden bar keeps no documents that
        // may close later.
        if (overflow_)
            overflow_->docs_.clear();
        return;
    }
    if (!overflow_) {
        // Made at the first need and then reused. The popup is a child of this bar and the
        // overflow bar a child of the popup, so Qt deletes both along with this one.
        overflowWindow_ = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
        overflowWindow_->setObjectName(QStringLiteral("docbaroverflowwindow"));
        overflow_ = new TDocBar(manager_, overflowWindow_, this);
    }
    const TToolbarMetrics& m = manager_.Metrics();
    const QRect screen = ScreenRect(*this);
    // Adds this bar's own offset, so the overflow bar knows how many documents come before its
    // first tab.
    overflow_->offset_ = offset_ + layout_.placed;
    overflow_->docs_.assign(docs_.begin() + layout_.placed, docs_.end());
    overflow_->active_ = active_ >= layout_.placed ? active_ - layout_.placed : -1;
    int32_t width = this->width();
    // Beside a tall band the drop-down grows sideways rather than down when many documents wait.
    if (BandAtSide() && rest >= 2 * layout_.placed && 2 * width < screen.width() / 3)
        width *= 2;
    // As many rows as the screen holds, 15 at most: a screen 1080 high with rows of 26 could hold
    // 41, so 15 is used. The inner maximum prevents a division by zero.
    overflow_->rows_ = std::max(1, std::min(15, screen.height() / std::max(1, m.button + m.gap)));
    // The width is set first because Relayout reads it from the widget; only that layout tells how
    // high the popup has to be, and the final geometry follows from it.
    overflow_->resize(width, overflow_->height());
    overflow_->Relayout();
    const int32_t height = std::max(1, overflow_->layout_.barExtent);
    overflow_->setGeometry(2 * m.frame, 0, width, height);
    overflowWindow_->resize(width + 4 * m.frame, height);
    overflow_->show();
    overflow_->update();
}

void TDocBar::ShowOverflow()
{
    if (!overflowWindow_ || ChevronRect().isEmpty())
        return;
    // Refreshed just before it opens, so the list matches the present tabs.
    UpdateOverflow();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    overflowWindow_->move(below);
    overflowWindow_->show();
}

// Computes the tab rectangles from the widget's current size and the fields set by Update. It runs
// after a resize, a change of documents or a scroll, and does not repaint by itself.
void TDocBar::Relayout()
{
    const TViewOptions& view = GetConfigMan().View();
    TDocBarInput in;
    in.documents = int(docs_.size());
    in.active = active_;
    in.width = width();
    in.height = height();
    in.rows = rows_;
    in.position = position_;
    in.centered = (view.flags & kViewDocBarCentered) != 0;
    in.firstShown = firstShown_;
    in.vertical = vertical_;
    const TToolbarMetrics& m = manager_.Metrics();
    in.button = m.button;
    in.gap = m.gap;
    in.frame = m.frame;
    // The overflow bar asks for a "More..." entry; a click on it opens the full list of documents.
    in.moreTab = owner_ != nullptr;
    layout_ = LayoutDocBar(in);
    // Whether the chevron is needed is known only after a first layout with the full width. If
    // documents are left over, a second layout gives up the chevron's width, which may push out
    // further tabs, so placed has to be read after it.
    if (!owner_ && position_ == dbpEmbedded && layout_.placed < in.documents) {
        // Room for the chevron that drops the rest.
        in.reserve = ChevronWidth();
        layout_ = LayoutDocBar(in);
    }
    // The layout may have chosen another first tab than asked for; its choice is kept as the start
    // for the next one.
    firstShown_ = layout_.firstShown;
    // The check on owner_ stops the recursion: UpdateOverflow calls Relayout on the overflow bar,
    // which must not try to build a drop-down of its own.
    if (!owner_)
        UpdateOverflow();
    TracePlaces();
}

// Writes one trace line for each visible tab with its screen position and size, and registers
// itself to run again when the window moves, as that changes screen positions without a new
// layout.
void TDocBar::TracePlaces()
{
    // Where each shown tab is on the screen, for runs followed from outside.
    RetraceWhenWindowMoves(this, [this] {
        // A closed document's tab goes first (that lays the tabs out and traces them again).
        DropClosedDocs();
        TracePlaces();
    });
    if (!isVisible())
        return;
    std::string text;
    for (size_t i = 0; i < docs_.size() && i < layout_.tabs.size(); ++i) {
        const TRect& r = layout_.tabs[i];
        if (r.IsEmpty())
            continue;
        const QPoint at = mapToGlobal(QPoint(r.left, r.top));
        text += "document tab \"" + TabCaption(*docs_[i], true).toStdString() + "\" at "
            + std::to_string(at.x()) + "," + std::to_string(at.y()) + " size " + std::to_string(r.Width())
            + "x" + std::to_string(r.Height()) + "\n";
    }
    // Layouts are repeated often with the same result, so the text is compared with the last one
    // and written only when something has changed.
    if (text == tracedPlaces_)
        return;
    tracedPlaces_ = text;
    size_t start = 0;
    // Every entry ends with a line break, so find succeeds in each round and the loop ends exactly
    // at the end of the text.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        Trace(text.substr(start, end - start));
        start = end + 1;
    }
}

void TDocBar::ScrollBy(int step)
{
    firstShown_ = std::max(0, firstShown_ + step);
    TDocBarInput in;
    Relayout();
    // The scroll moved the tabs; keep the active one where the user left it.
    layout_ = [&] {
        TDocBarInput again;
        again.documents = int(docs_.size());
        again.active = active_;
        again.width = width();
        again.height = height();
        again.rows = rows_;
        again.position = position_;
        again.firstShown = firstShown_;
        again.bringActiveIntoView = false;
        again.vertical = vertical_;
        again.centered = (GetConfigMan().View().flags & kViewDocBarCentered) != 0;
        return LayoutDocBar(again);
    }();
    firstShown_ = layout_.firstShown;
    update();
}

// Gives -1 between tabs and on empty space. Tabs that are not shown have empty rectangles and are
// passed over, but they still count, so the result remains an index into docs_.
int TDocBar::TabAt(const QPoint& point) const
{
    for (size_t i = 0; i < layout_.tabs.size(); ++i)
        if (!layout_.tabs[i].IsEmpty() && ToQRect(layout_.tabs[i]).contains(point))
            return int(i);
    return -1;
}

// The box keeps a small margin to the tab's edges. On a lying tab 100 wide at the origin, with a
// box of 12, right() is 99 and the box covers 85 to 96 across, starting at 2 from the top. An
// unknown tab gives an empty rectangle, which contains no point.
QRect TDocBar::CloseBoxRect(int tab) const
{
    if (tab < 0 || tab >= int(layout_.tabs.size()))
        return {};
    const QRect r = ToQRect(layout_.tabs[size_t(tab)]);
    const int box = ScaleToolbar(12);
    // On a tab standing on end the box goes to its far end, clear of the icon.
    if (vertical_)
        return QRect(r.right() - box - 2, r.bottom() - box - 2, box, box);
    return QRect(r.right() - box - 2, r.top() + 2, box, box);
}

// Paints background mark, icon and caption in the bar's coordinates. The painter's state is saved
// and restored because of the rotation and the pen.
void TDocBar::PaintTab(QPainter& p, int index, const QRect& r, bool extensions)
{
    TDoc* doc = docs_[size_t(index)];
    p.save();
    // A tab on end is painted as a lying one turned a quarter to the right: it reads downwards.
    QRect face = r;
    if (vertical_) {
        // The origin moves to the tab's top right corner before the turn. For a tab 24 wide and
        // 100 high at the origin, it moves to (24, 0), and the face becomes 100 by 24, its left
        // end at the top of the tab.
        p.translate(r.right() + 1, r.top());
        p.rotate(90);
        face = QRect(0, 0, r.height(), r.width());
    }
    const int icon = ScaleToolbar(16);
    const QRect iconRect(face.left() + 4, face.center().y() - icon / 2, icon, icon);
    if (doc->IsReadOnly()) {
        // Read-only: a green checker behind the icon.
        const int half = std::max(1, icon / 4);
        for (int y = 0; y < icon; y += half)
            for (int x = 0; x < icon; x += half)
                p.fillRect(QRect(iconRect.left() + x, iconRect.top() + y, half, half),
                    ((x + y) / half) % 2 ? QColor(59, 94, 53) : QColor(152, 251, 152));
    }
    if (doc->Flag(TModeFlag::ClipBankDocument))
        p.drawPixmap(iconRect, manager_.Image(BankCollects() ? tgClipBankCollecting : tgClipBankDoc, icon));
    else {
        // The desktop's icon theme, else Breeze's drawing of the type.
        const auto [own, generic] = FileTypeIconNames(*doc);
        // Four attempts in turn: the theme's icon for the type, the theme's icon for its group,
        // then the manager's drawing for the type and last the one for the group.
        QIcon themed = QIcon::fromTheme(own);
        if (themed.isNull())
            themed = QIcon::fromTheme(generic);
        if (!themed.isNull())
            themed.paint(&p, iconRect);
        else if (QPixmap drawn = manager_.ThemeImage(own.toStdString(), icon); !drawn.isNull())
            p.drawPixmap(iconRect, drawn);
        else
            p.drawPixmap(iconRect, manager_.ThemeImage(generic.toStdString(), icon));
    }
    // Dark on the white face: in dark schemes the colour effects turn it light.
    p.setPen(doc->Modified ? QColor(220, 0, 0) : QColor(Qt::black));
    // Leaves 4 pixels after the icon and about as many at the end. With a face from 0 to 99 and
    // the icon ending at 19, the text starts at 23 and is 72 wide. A very narrow tab gets width 0
    // instead of a negative one.
    const QRect textRect(
        iconRect.right() + 4, face.top(), std::max(0, face.right() - iconRect.right() - 8), face.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        p.fontMetrics().elidedText(TabCaption(*doc, extensions), Qt::ElideRight, textRect.width()));
    p.restore();
}

void TDocBar::PaintTabButton(QPainter& p, int index, const QRect& r, bool extensions, bool chosen)
{
    // A tab is a bar button: its face is drawn on white off-screen and takes the buttons' colour
    // effects (the active tab is the checked one, the chosen documents' tabs have the tint along
    // their edges), then the buttons' frame.
    const qreal ratio = devicePixelRatioF();
    // The image has real device pixels, so a tab of 100 by 24 at a ratio of 1.5 gets 150 by 36;
    // setting the ratio on it lets the painting below go on in logical units.
    QImage face(r.size() * ratio, QImage::Format_RGB32);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::white);
    {
        // The inner scope ends this painter before ApplyButtonLook changes the image's pixels.
        QPainter facePainter(&face);
        // A painter on an image does not take over the widget's font, so it is set by hand.
        facePainter.setFont(font());
        facePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Shifts the tab's corner to the image's origin, which lets PaintTab use the same
        // rectangle as on the bar.
        facePainter.translate(-r.topLeft());
        PaintTab(facePainter, index, r, extensions);
    }
    const bool isActive = index == active_;
    // Colour effects work on the image's own pixels, so the frame and the selection border are
    // converted from logical to device units.
    const int frame = std::max(1, int(std::lround(manager_.Metrics().frame * ratio)));
    TButtonLook look;
    look.brightness = manager_.ActiveSettings().IconBrightness;
    look.checkState = isActive ? 1 : 0;
    look.dark = IsDarkScheme();
    look.scheme = QApplication::palette().color(QPalette::Window);
    look.frame = frame;
    look.selectionBorder = chosen ? std::max(1, int(std::lround(ScaleToolbar(6) * ratio))) : 0;
    look.halfBoost = docs_[size_t(index)]->Modified;
    ApplyButtonLook(face, look);
    p.drawImage(r.topLeft(), face);
    // While dragged, a tab stays pressed wherever the mouse is; otherwise it looks pressed only
    // with the mouse still over it.
    const bool pressed = index == pressed_ && (dragging_ || index == hovered_);
    PaintButtonFrame(p, r, { pressed, index == hovered_, isActive }, *this);
}

// Paints from layout_ alone and computes no places itself, so the picture and the hit tests agree
// as long as layout_ is current.
void TDocBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& palette = QApplication::palette();
    p.fillRect(rect(), palette.color(QPalette::Window));
    if (position_ != dbpEmbedded) {
        p.setPen(palette.color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
    }
    TDocDispatcher* dispatcher = GetDocDispatcher();
    const std::vector<TDoc*> selected = dispatcher ? dispatcher->SelectedDocs() : std::vector<TDoc*>();
    const bool extensions = (GetConfigMan().View().flags & kViewDocBarExtensions) != 0;
    for (size_t i = 0; i < docs_.size() && i < layout_.tabs.size(); ++i) {
        if (layout_.tabs[i].IsEmpty())
            continue;
        // One pixel less on each side leaves a gap between neighbouring tabs; a tab too small for
        // that is skipped, as an empty image could not be painted on.
        const QRect r = ToQRect(layout_.tabs[i]).adjusted(1, 1, -1, -1);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const bool chosen = std::find(selected.begin(), selected.end(), docs_[i]) != selected.end();
        PaintTabButton(p, int(i), r, extensions, chosen);
        // The close box appears on the tab under the mouse and disappears during a drag, where
        // releasing means moving the tab rather than closing it.
        if (int(i) == hovered_ && !dragging_) {
            // A frameless bar button over the tab: greyed while Close cannot run, lighter under the
            // mouse, darker while pressed there.
            TCommandManager* commands = GetCommandManager();
            const bool enabled = isEnabled() && commands && commands->IsCommandEnabled(cmCloseActiveDocument);
            const bool hot = hotClose_ && QApplication::activeWindow() != nullptr;
            PaintFramelessButton(p, CloseBoxRect(int(i)), tgCloseBox, ScaleToolbar(12), enabled, hot,
                hot && pressed_ == int(i) && CloseBoxRect(int(i)).contains(pressPoint_));
        }
    }
    if (!layout_.more.IsEmpty()) {
        const QRect r = ToQRect(layout_.more).adjusted(1, 1, -1, -1);
        p.fillRect(r, palette.color(QPalette::Button));
        p.setPen(palette.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette.color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("More..."));
    }
    if (const QRect chevron = ChevronRect(); !chevron.isEmpty()) {
        p.setPen(palette.color(QPalette::ButtonText));
        p.drawText(chevron, Qt::AlignCenter, QStringLiteral("\u00BB"));
    }
    if (layout_.scrolling) {
        // Frameless bar buttons: greyed when there is nothing more that way, lighter under the mouse.
        const bool side = position_ == dbpLeft || position_ == dbpRight;
        // The step, -1 or 1, is also the value hotScroll_ has while the mouse is over that arrow,
        // so comparing the two finds the lit one.
        for (const auto& [rect, id, enabled, step] :
            { std::tuple { layout_.back, side ? tgScrollUp : tgScrollLeft, layout_.backEnabled, -1 },
                std::tuple {
                    layout_.forward, side ? tgScrollDown : tgScrollRight, layout_.forwardEnabled, 1 } })
            PaintFramelessButton(
                p, ToQRect(rect), id, ScaleToolbar(16), enabled, enabled && hotScroll_ == step, false);
    }
}

// Serves the close box and the scroll arrows. Like a tab, the glyph is drawn on a white image in
// device pixels, centred, and then given the colour effects; a disabled button does not light up
// under the mouse.
void TDocBar::PaintFramelessButton(
    QPainter& p, const QRect& r, int glyphId, int glyph, bool enabled, bool hot, bool pressed) const
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    QImage face(r.size() * ratio, QImage::Format_RGB32);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::white);
    {
        QPainter facePainter(&face);
        facePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        facePainter.drawPixmap(
            QRect(QPoint(r.width() / 2 - glyph / 2, r.height() / 2 - glyph / 2), QSize(glyph, glyph)),
            manager_.Image(glyphId, glyph, false));
    }
    TButtonLook look;
    look.brightness = manager_.ActiveSettings().IconBrightness;
    look.disabled = !enabled;
    look.dark = IsDarkScheme();
    look.frameless = true;
    look.hot = enabled && hot;
    look.pressed = pressed;
    look.scheme = QApplication::palette().color(QPalette::Window);
    look.frame = std::max(1, int(std::lround(manager_.Metrics().frame * ratio)));
    ApplyButtonLook(face, look);
    p.drawImage(r.topLeft(), face);
}

void TDocBar::resizeEvent(QResizeEvent*)
{
    Relayout();
}

// Removes tabs whose documents are gone from the dispatcher's list. The old pointers are only
// compared and not followed, because the documents behind them may already be destroyed.
void TDocBar::DropClosedDocs()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    const auto& open = dispatcher->OpenDocs();
    const TDoc* bank = ShownClipBank();
    const auto isOpen = [&open, bank](const TDoc* doc) {
        return doc == bank
            || std::any_of(open.begin(), open.end(), [doc](const auto& o) { return o.get() == doc; });
    };
    // The usual case, and it must stay cheap and free of side effects since it is checked for
    // every event.
    if (std::all_of(docs_.begin(), docs_.end(), isOpen))
        return;
    // The active document is remembered by pointer before the list shrinks, because its index can
    // shift: when the first of three closes, an active index of 2 becomes 1.
    TDoc* active = active_ >= 0 && active_ < int(docs_.size()) && isOpen(docs_[size_t(active_)])
        ? docs_[size_t(active_)]
        : nullptr;
    std::erase_if(docs_, [&isOpen](const TDoc* doc) { return !isOpen(doc); });
    const auto at = std::find(docs_.begin(), docs_.end(), active);
    active_ = active && at != docs_.end() ? int(at - docs_.begin()) : -1;
    // These indexes refer to the old list and could now name another tab or none, so hover and
    // press start afresh.
    hovered_ = -1;
    pressed_ = -1;
    Relayout();
}

bool TDocBar::event(QEvent* event)
{
    // A closed document's tab must not be painted or clicked before the bars catch up.
    DropClosedDocs();
    // Handled here because QWidget has no separate tooltip handler to override. The close box is
    // asked first, as it lies inside the tab; elsewhere the tab shows the document's full path.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int tab = TabAt(help->pos());
        if (tab >= 0 && CloseBoxRect(tab).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Close"), this);
        else if (tab >= 0)
            QToolTip::showText(
                help->globalPos(), QString::fromStdString(docs_[size_t(tab)]->GetFileName().string()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Tests the special areas before the tabs: resize strip, chevron, "More..." and scroll arrows each
// end the method. What remains is a press on a tab or on empty space, whose action waits for the
// move or release.
void TDocBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (ResizeStrip().contains(point)) {
            resizing_ = true;
            return;
        }
        if (ChevronRect().contains(point))
            return ShowOverflow();
        if (ToQRect(layout_.more).contains(point)) {
            // "More...": the list of every open document.
            if (window())
                window()->hide();
            // The command runs after the popup has been hidden, so the list does not open beneath
            // it.
            if (TCommandManager* commands = GetCommandManager())
                commands->Execute(cmActivateDocument);
            return;
        }
    }
    if (layout_.scrolling && event->button() == Qt::LeftButton) {
        if (layout_.backEnabled && ToQRect(layout_.back).contains(point))
            return ScrollBy(-1);
        if (layout_.forwardEnabled && ToQRect(layout_.forward).contains(point))
            return ScrollBy(1);
    }
    pressed_ = TabAt(point);
    pressPoint_ = point;
    dragging_ = false;
    update();
    // A press on empty space may begin dragging the whole bar to another place, except while the
    // toolbars are being customized.
    if (pressed_ < 0 && dock_ && event->button() == Qt::LeftButton && !manager_.Customizing())
        dock_->Press(event->globalPosition().toPoint());
    // The right button activates the document at once, so that the context menu that follows
    // applies to the tab under the mouse.
    if (pressed_ >= 0 && event->button() == Qt::RightButton)
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->ActivateDoc(*docs_[size_t(pressed_)]);
}

// Turns the pointer's place into a new row count or width. In a bottom bar 48 high, a pointer 10
// above its top edge has y = -10 and gives a size of 58.
void TDocBar::Resize(const QPoint& point)
{
    // The distance from the bar's far edge, which stays where it is.
    int32_t size = 0;
    switch (position_) {
    case dbpTop:
        size = point.y();
        break;
    case dbpBottom:
        size = height() - point.y();
        break;
    case dbpLeft:
        size = point.x();
        break;
    default:
        size = width() - point.x();
        break;
    }
    TViewOptions& view = GetConfigMan().View();
    const bool side = position_ == dbpLeft || position_ == dbpRight;
    if (!side || vertical_) {
        const int rows = DocBarRowsForSize(size);
        // Most moves do not reach another row count; leaving here avoids a full Update for them.
        if (rows == rows_)
            return;
        view.docBar[2] = uint8_t(rows);
    } else {
        const int32_t widest = std::max(ScaleToolbar(kDocBarSmallestSize96), ScreenRect(*this).width() / 3);
        const int32_t width = std::clamp(size, ScaleToolbar(kDocBarSmallestSize96), widest);
        if (width == this->width())
            return;
        view.docBarWidth = width;
    }
    // The new size goes into the settings first, and Update reads it back from there, so resizing
    // by mouse and by option take the same path.
    if (TMainForm2* form = GetMainForm())
        Update(*form);
}

// Handles, in this order, a resize in progress, a move of the whole bar, the dragging of a tab and
// plain hovering; the earlier ones return so that the later ones leave their state alone.
void TDocBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (resizing_) {
        // If the release was not delivered here, the missing button ends the resize at the next
        // move.
        if (event->buttons() & Qt::LeftButton)
            Resize(point);
        else
            resizing_ = false;
        return;
    }
    if (dock_ && (event->buttons() & Qt::LeftButton) && dock_->Move(event->globalPosition().toPoint()))
        return;
    // The cursor is left alone while the left button is down, because a tab drag sets its own.
    if (!(event->buttons() & Qt::LeftButton)) {
        const bool side = position_ == dbpLeft || position_ == dbpRight;
        if (ResizeStrip().contains(point))
            setCursor(side ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        else
            unsetCursor();
    }
    if (const bool hotClose = hovered_ >= 0 && CloseBoxRect(hovered_).contains(point);
        hotClose != hotClose_) {
        hotClose_ = hotClose;
        update();
    }
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A tab counts as dragged only beyond the system's drag distance, so a slightly shaky
        // click remains a click.
        if (!dragging_ && (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
            dragging_ = true;
        if (dragging_) {
            const bool sorted = (GetConfigMan().View().flags & kViewDocBarSorted) != 0;
            // The cursor announces the result: far off the bar the document will close, and the
            // forbidden sign marks a sorted bar or a slot on either side of the tab, where nothing
            // would move.
            setCursor(FarOff(point) ? Qt::DragMoveCursor
                    : sorted || SlotAt(point) == pressed_ || SlotAt(point) == pressed_ + 1
                    ? Qt::ForbiddenCursor
                    : Qt::ClosedHandCursor);
        }
        return;
    }
    const int hovered = TabAt(point);
    const int hotScroll = !layout_.scrolling       ? 0
        : ToQRect(layout_.back).contains(point)    ? -1
        : ToQRect(layout_.forward).contains(point) ? 1
                                                   : 0;
    if (hovered != hovered_ || hotScroll != hotScroll_) {
        hovered_ = hovered;
        hotScroll_ = hotScroll;
        // Worked out again for the new tab, since the test further up used the tab hovered before
        // this move.
        hotClose_ = hovered_ >= 0 && CloseBoxRect(hovered_).contains(point);
        update();
    }
}

// Far means more than twice the drag distance outside the bar: with a distance of 10, over 20
// pixels beyond an edge. Slipping slightly off the bar therefore does not close a document.
bool TDocBar::FarOff(const QPoint& point) const
{
    const int dx = 2 * QApplication::startDragDistance();
    return !rect().adjusted(-dx, -dx, dx, dx).contains(point);
}

// Slots are the gaps between tabs, numbered by the tab that follows. Over tab 3 the first half
// gives 3 and the second half 4; off the tabs the result is -1.
int TDocBar::SlotAt(const QPoint& point) const
{
    const int tab = TabAt(point);
    if (tab < 0)
        return -1;
    const QRect r = ToQRect(layout_.tabs[size_t(tab)]);
    const bool side = position_ == dbpLeft || position_ == dbpRight;
    const bool firstHalf = side ? point.y() < r.center().y() : point.x() < r.center().x();
    return firstHalf ? tab : tab + 1;
}

// Ends a tab's drag: it either closes the document or moves it in the dispatcher's order. The bar
// does not reorder docs_ itself but has the form update the bars afterwards.
void TDocBar::DropTab(int from, const QPoint& point)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TCommandManager* commands = GetCommandManager();
    if (!dispatcher || from < 0 || from >= int(docs_.size()))
        return;
    if (FarOff(point)) {
        // Dragged far off the bar: that document closes, asking about its changes as Close does.
        dispatcher->ActivateDoc(*docs_[size_t(from)]);
        if (commands)
            commands->Execute(cmCloseActiveDocument);
    } else {
        const bool sorted = (GetConfigMan().View().flags & kViewDocBarSorted) != 0;
        const int slot = SlotAt(point);
        // The slots just before and just after the dragged tab both mean its present place. A
        // sorted bar takes its order from the names, so a move would not show.
        if (sorted || slot < 0 || slot == from || slot == from + 1)
            return;
        // The clip bank's tab stays last: it is not in the dispatcher's list of documents.
        const int count = dispatcher->OpenDocCount();
        if (DocIndex(from) >= count)
            return;
        // Taking the tab out shifts the later ones down by one, so tab 1 dropped in slot 4 gets
        // index 3, while tab 4 dropped in slot 1 gets index 1. The minimum keeps a tab dropped
        // behind the clip bank's among the documents.
        dispatcher->MoveDoc(DocIndex(from), std::min(count - 1, DocIndex(slot > from ? slot - 1 : slot)));
    }
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

void TDocBar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (resizing_) {
        resizing_ = false;
        return;
    }
    if (dock_ && event->button() == Qt::LeftButton && dock_->Release(event->globalPosition().toPoint()))
        return;
    // The press state is copied and cleared first, because the commands below can update the bars
    // and with them the tab list.
    const int tab = pressed_;
    const bool dragged = dragging_;
    pressed_ = -1;
    dragging_ = false;
    unsetCursor();
    update();
    if (tab < 0 || event->button() != Qt::LeftButton)
        return;
    if (dragged)
        return DropTab(tab, point);
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    TDoc* doc = docs_[size_t(tab)];
    // Closing needs the release inside the box of the pressed tab. The document is activated first
    // because the command closes the active one.
    if (CloseBoxRect(tab).contains(point) && tab == hovered_) {
        dispatcher->ActivateDoc(*doc);
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(cmCloseActiveDocument);
        if (TMainForm2* form = GetMainForm())
            form->UpdateBarsNow();
        return;
    }
    // A reference to the dispatcher's own list, so the changes below apply there directly.
    std::vector<TDoc*>& selected = dispatcher->SelectedDocs();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift adds the range from the active tab to the clicked one and keeps what was chosen
        // already: active 2 and a click on 5 add 2, 3, 4 and 5. With no active tab the range
        // starts at the first.
        const int from = std::max(0, active_);
        for (int i = std::min(from, tab); i <= std::max(from, tab); ++i)
            if (std::find(selected.begin(), selected.end(), docs_[size_t(i)]) == selected.end())
                selected.push_back(docs_[size_t(i)]);
    } else if (event->modifiers() & Qt::ControlModifier) {
        // The first Ctrl click also takes in the active document, so that clicking a second tab
        // chooses both. A click on a chosen tab takes it out again.
        if (selected.empty() && active_ >= 0)
            selected.push_back(docs_[size_t(active_)]);
        const auto found = std::find(selected.begin(), selected.end(), doc);
        if (found == selected.end())
            selected.push_back(doc);
        else
            selected.erase(found);
    } else {
        selected.clear();
        // A document chosen from the drop-down: the drop-down has done its job.
        if (owner_ && window() != owner_->window())
            window()->hide();
        dispatcher->ActivateDoc(*doc);
        if (TMainForm2* form = GetMainForm())
            form->UpdateBarsNow();
        return;
    }
    // One chosen document is no group, so the list is emptied and the active document alone
    // counts.
    if (selected.size() == 1)
        selected.clear();
    update();
}

void TDocBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Load & Save option "double-click buttons of the Document Bar to save documents".
    constexpr int32_t kDoubleClickSaves = 1 << 12;
    const int tab = TabAt(event->position().toPoint());
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TCommandManager* commands = GetCommandManager();
    // The base class treats a double click as another press, so quick clicks on a scroll arrow
    // each count. When saving does take place, no press is recorded and the release that follows
    // finds no tab to act on.
    if (event->button() != Qt::LeftButton || tab < 0 || !dispatcher || !commands
        || !(GetConfigMan().General().flagsDOn & kDoubleClickSaves))
        return QWidget::mouseDoubleClickEvent(event);
    dispatcher->ActivateDoc(*docs_[size_t(tab)]);
    // The tab's document is saved even before its window has taken the focus.
    commands->PushTargetDoc(docs_[size_t(tab)]);
    commands->Execute(cmSaveDocument);
    // Must match the push above, otherwise later commands would still be aimed at this document.
    commands->PopTargetDoc();
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

void TDocBar::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse is about to leave for the menu, so no tab should keep its hover look and close
    // box.
    hovered_ = -1;
    TQtMenu menu("DOCBAR", this);
    menu.Popup(event->globalPos());
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

// Clears the hover state but keeps pressed_ and dragging_, since a drag goes on outside the bar.
void TDocBar::leaveEvent(QEvent*)
{
    hovered_ = -1;
    hotScroll_ = 0;
    hotClose_ = false;
    update();
}

void TDocBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken so that the moves come; the bar itself accepts no drop.
    event->accept();
    dropHover_ = -1;
}

// Resting on a tab for a second during a drag activates its document, so the user can go on and
// drop into its window. Moves within the same tab return early and do not restart the timer.
void TDocBar::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
    const int tab = TabAt(event->position().toPoint());
    if (tab == dropHover_)
        return;
    dropHover_ = tab;
    if (!dropHoverTimer_) {
        dropHoverTimer_ = new QTimer(this);
        dropHoverTimer_->setSingleShot(true);
        // The tab is read and checked when the time is up, not when the timer starts, because the
        // mouse may have moved on or the list become shorter meanwhile.
        connect(dropHoverTimer_, &QTimer::timeout, this, [this] {
            TDocDispatcher* dispatcher = GetDocDispatcher();
            if (!dispatcher || dropHover_ < 0 || dropHover_ >= int(docs_.size()) || dropHover_ == active_)
                return;
            dispatcher->ActivateDoc(*docs_[size_t(dropHover_)]);
            if (TMainForm2* form = GetMainForm())
                form->UpdateBarsNow();
        });
    }
    if (tab >= 0)
        dropHoverTimer_->start(1000);
    else
        dropHoverTimer_->stop();
}

void TDocBar::dragLeaveEvent(QDragLeaveEvent*)
{
    dropHover_ = -1;
    if (dropHoverTimer_)
        dropHoverTimer_->stop();
}

// Refuses the drop and clears the waiting tab as leaving does; dragLeaveEvent does not use its
// argument, so null will do.
void TDocBar::dropEvent(QDropEvent* event)
{
    event->ignore();
    dragLeaveEvent(nullptr);
}

} // namespace vel
