/*
 * Turns mouse presses, moves and releases on the empty part of a bar into one of the placement
 * commands. Press arms the drag; Move starts it and then calls Track, which asks Places for the
 * candidates, lets NearestDockPlace choose one and shows it in an overlay on the main window.
 * Release tracks once more, clears the state through Cancel and queues the chosen command.
 * Candidates are rebuilt at each step from the current geometry and settings, in main window
 * coordinates, while the mouse comes in global ones.
 */
#include "ui/commands/toolbars/DockDrag.h"

#include "commands/manager/CommandManager.h"
#include "commands/toolbars/BarLayout.h"
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DocBar.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vel {

namespace {

// The landing frame is drawn this many times thicker than the dragged bar's frame.
constexpr int kLandingFrameTimes = 3;

// Paints the two frames over the whole main window; the mouse goes through it.
class TDockFrames final : public QWidget {
public:
    explicit TDockFrames(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("DockDragFrames"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QRect dragged;
    QRect landing;
    int width = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!dragged.isEmpty())
            DrawControlFrame(p, dragged, width);
        if (!landing.isEmpty())
            DrawControlFrame(p, landing, width * kLandingFrameTimes);
    }
};

QRect InForm(const QWidget& widget, const QWidget& form)
{
    return QRect(widget.mapTo(&form, QPoint(0, 0)), widget.size());
}

// Measures to the line the edge lies on, so only one coordinate counts: a Left place starting at x
// 0 is 30 away from a point at x 30, whatever its y. Inside places get the largest int, which the
// strict comparison in NearestDockPlace can never accept.
int EdgeDistance(const TDockPlace& place, QPoint point)
{
    switch (place.edge) {
    case TDockPlace::TEdge::Top:
        return std::abs(point.y() - place.rect.top());
    case TDockPlace::TEdge::Bottom:
        return std::abs(place.rect.bottom() - point.y());
    case TDockPlace::TEdge::Left:
        return std::abs(point.x() - place.rect.left());
    case TDockPlace::TEdge::Right:
        return std::abs(place.rect.right() - point.x());
    case TDockPlace::TEdge::Inside:
        break;
    }
    return std::numeric_limits<int>::max();
}

bool BandsAtSide()
{
    const TViewOptions& view = GetConfigMan().View();
    return view.toolbars[1] == 0 && view.toolbars[2] != 0;
}

} // namespace

void DrawControlFrame(QPainter& p, const QRect& r, int width)
{
    p.save();
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen paints one column and row beyond the rectangle's size, hence the extra -1:
    // for a bar 10 wide, the first pass draws a 9-wide rectangle over columns 0 to 9 and the
    // second covers 1 to 8.
    for (int i = 0; i < std::max(1, width); ++i)
        p.drawRect(r.adjusted(i, i, -i - 1, -i - 1));
    p.restore();
}

const TDockPlace* NearestDockPlace(const std::vector<TDockPlace>& places, QPoint point)
{
    for (const TDockPlace& place : places)
        if (place.edge == TDockPlace::TEdge::Inside && place.rect.contains(point))
            return &place;
    const TDockPlace* nearest = nullptr;
    int best = std::numeric_limits<int>::max();
    // On equal distances the earlier place wins: at 10 from both the top and the left edge, Top is
    // chosen because Places lists it first.
    for (const TDockPlace& place : places)
        if (const int distance = EdgeDistance(place, point); distance < best) {
            best = distance;
            nearest = &place;
        }
    return nearest;
}

TDockDrag::TDockDrag(TKind kind, QWidget& bar)
    : QObject(&bar)
    , kind_(kind)
    , bar_(bar)
{
}

TDockDrag::~TDockDrag()
{
    // The overlay belongs to the main window, not to the bar, so it would outlive a bar destroyed
    // in mid-drag; the QPointer is null if the window took it first.
    if (overlay_)
        delete overlay_.data();
}

// Adds the stored placement to the first command of its group, which needs the command ids to run
// in the order of the stored values.
int TDockDrag::CurrentCommand() const
{
    const TViewOptions& view = GetConfigMan().View();
    if (kind_ == TKind::Band)
        return cmMainTop + view.toolbars[2];
    return cmDocBarEmbeddedInToolbars + view.docBar[1];
}

std::vector<TDockPlace> TDockDrag::Places() const
{
    std::vector<TDockPlace> places;
    TMainForm2* form = GetMainForm();
    TToolbarManager* manager = GetToolbarManager();
    QWidget* central = form ? form->centralWidget() : nullptr;
    if (!form || !manager || !central)
        return places;
    const QRect client = InForm(*central, *form);
    const TToolbarSettings& s = manager->ActiveSettings();
    const TToolbarMetrics& m = manager->Metrics();
    using TEdge = TDockPlace::TEdge;
    if (kind_ == TKind::Band) {
        // Classic toolbars stay at the top.
        if (GetConfigMan().View().toolbars[1] != 0)
            return places;
        // The height of a band at a side says nothing about the top, so it is worked out from the
        // rows: 2 rows of 24-pixel buttons with gaps of 2 give 2 * 26 + 2 = 54.
        const int top = BandsAtSide() ? s.CommandRows * (m.button + m.gap) + m.gap : bar_.height();
        const int side = s.GetSideBandWidth();
        // At a side the band stands beside the document area, above the status bar.
        int bottom = client.bottom();
        if (QWidget* row = form->MdiArea().parentWidget(); row && row != central)
            bottom = InForm(*row, *form).bottom();
        const int tall = bottom - client.top() + 1;
        places.push_back({ cmMainTop, QRect(client.topLeft(), QSize(client.width(), top)), TEdge::Top });
        places.push_back({ cmMainLeft, QRect(client.topLeft(), QSize(side, tall)), TEdge::Left });
        places.push_back({ cmMainRight,
            QRect(QPoint(client.right() - side + 1, client.top()), QSize(side, tall)), TEdge::Right });
        return places;
    }
    // The Document Bar stands beside the document area, which the tool band does not share.
    QRect area = client;
    TCommandBarBand* band = manager->Band();
    const bool bandShown = band && band->isVisible();
    if (bandShown) {
        const QRect b = InForm(*band, *form);
        if (!BandsAtSide())
            area.setTop(b.bottom() + 1);
        else if (GetConfigMan().View().toolbars[2] == 1)
            area.setLeft(b.right() + 1);
        else
            area.setRight(b.left() - 1);
    }
    const auto* docBar = qobject_cast<const TDocBar*>(&bar_);
    const int position = docBar ? docBar->Position() : dbpBottom;
    const bool across = position == dbpTop || position == dbpBottom;
    const bool beside = position == dbpLeft || position == dbpRight;
    const TViewOptions& view = GetConfigMan().View();
    const int rows = std::clamp<int>(view.docBar[2], 1, 5);
    // The thickness is worked out for a bar that does not lie across now: a frame of 1, 2 rows of
    // 20 and margins of 2 give 1 + 40 + 4 = 45.
    const int rowsThick = m.frame + rows * ScaleToolbar(kDocBarRowHeight96) + 2 * m.margin;
    const int thick = across ? bar_.height() : rowsThick;
    // At a side the tabs stand on end unless the user laid them down; then the bar has its own width.
    const bool vertical = (uint32_t(view.flags) & kViewDocBarNotVertical) == 0;
    const int wide = beside ? bar_.width()
        : vertical          ? rowsThick
                            : std::max(ScaleToolbar(kDocBarSmallestSize96), view.docBarWidth);
    // At a side the bar is as tall as the document area's row (the status bar stays below it).
    QRect row = area;
    if (QWidget* rowWidget = form->MdiArea().parentWidget(); rowWidget && rowWidget != central) {
        const QRect r = InForm(*rowWidget, *form);
        // A bar at the top or bottom stands outside this row. Its height is added back so that the
        // candidates cover the space it would free: with the row at 120 and a bar of 30 at the
        // top, the places start at 90.
        row.setTop(r.top() - (position == dbpTop ? bar_.height() : 0));
        row.setBottom(r.bottom() + (position == dbpBottom ? bar_.height() : 0));
    }
    area = row;
    if (bandShown)
        places.push_back({ cmDocBarEmbeddedInToolbars, InForm(*band, *form), TEdge::Inside });
    places.push_back({ cmDocBarTop, QRect(area.topLeft(), QSize(area.width(), thick)), TEdge::Top });
    places.push_back({ cmDocBarBottom,
        QRect(QPoint(area.left(), area.bottom() - thick + 1), QSize(area.width(), thick)), TEdge::Bottom });
    places.push_back({ cmDocBarLeft, QRect(area.topLeft(), QSize(wide, area.height())), TEdge::Left });
    places.push_back({ cmDocBarRight,
        QRect(QPoint(area.right() - wide + 1, area.top()), QSize(wide, area.height())), TEdge::Right });
    return places;
}

void TDockDrag::Press(QPoint global)
{
    pressed_ = true;
    dragging_ = false;
    pressAt_ = global;
}

bool TDockDrag::Move(QPoint global)
{
    if (!pressed_)
        return false;
    if (!dragging_) {
        // Both axes add up: with a distance of 10, a move of 6 right and 4 down starts the drag.
        if ((global - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return false;
        TMainForm2* form = GetMainForm();
        if (!form || Places().empty()) {
            // With pressed_ cleared, later moves of the same press stop at the first test instead
            // of building the places again.
            pressed_ = false;
            return false;
        }
        dragging_ = true;
        auto* frames = new TDockFrames(form);
        frames->setGeometry(form->rect());
        overlay_ = frames;
        bar_.setCursor(Qt::SizeAllCursor);
        // Escape gives up wherever the keyboard focus is.
        qApp->installEventFilter(this);
    }
    Track(global);
    return true;
}

void TDockDrag::Track(QPoint global)
{
    TMainForm2* form = GetMainForm();
    auto* frames = static_cast<TDockFrames*>(overlay_.data());
    if (!form || !frames)
        return;
    const std::vector<TDockPlace> places = Places();
    // The pointer refers to the local vector, so target_ takes a copy; with no place it goes back
    // to command 0 and an empty rectangle, which draws no landing frame.
    const TDockPlace* place = NearestDockPlace(places, form->mapFromGlobal(global));
    target_ = place ? *place : TDockPlace {};
    const TToolbarManager* manager = GetToolbarManager();
    frames->width = manager ? std::max(1, manager->Metrics().frame) : 1;
    frames->dragged = InForm(bar_, *form);
    frames->landing = target_.rect;
    frames->setGeometry(form->rect());
    frames->raise();
    frames->show();
    frames->update();
}

bool TDockDrag::Release(QPoint global)
{
    const bool dragged = dragging_;
    int command = 0;
    if (dragging_) {
        // The release point decides even when no move event came for it. The command is taken
        // before Cancel, which clears target_.
        Track(global);
        command = target_.command;
    }
    Cancel();
    // Landing where it stands changes nothing.
    // The bar moves once the mouse event that moved it has finished (it changes parents).
    if (command != 0 && command != CurrentCommand())
        QTimer::singleShot(0, qApp, [command] {
            Trace("dock drag: command " + std::to_string(command));
            if (TCommandManager* commands = GetCommandManager())
                commands->Execute(command);
        });
    return dragged;
}

void TDockDrag::Cancel()
{
    if (dragging_) {
        qApp->removeEventFilter(this);
        bar_.unsetCursor();
    }
    // Moving on after Escape with the button still down does not start a new drag, because Move
    // needs a new Press first.
    pressed_ = false;
    dragging_ = false;
    target_ = {};
    if (overlay_)
        overlay_->deleteLater();
    // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared
    // now; FrameWindow would otherwise still return it.
    overlay_ = nullptr;
}

bool TDockDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (dragging_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        // Swallows the key, so the focused widget does not act on the same Escape.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vel
