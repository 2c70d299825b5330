/*
 * Calls a function again whenever the window around a widget moves or shows, by means of an event
 * filter on that window. RetraceWhenWindowMoves finds or creates the widget's watch, then has it
 * follow the window of the moment.
 */
#include "ui/widgets/ScreenPlaceTrace.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vel {
namespace {

// Watches the window a widget lies in; a child of the widget, so it goes with it.
class TWindowMoveWatch final : public QObject {
public:
    TWindowMoveWatch(QWidget* widget, std::function<void()> retrace)
        : QObject(widget)
        , widget_(widget)
        , retrace_(std::move(retrace))
    {
        setObjectName(QStringLiteral("velWindowMoveWatch"));
    }

    void Follow()
    {
        QWidget* window = widget_->window();
        if (window == watched_)
            return;
        // A window destroyed since the last call reads as null here, so there is no filter left to
        // remove.
        if (watched_)
            watched_->removeEventFilter(this);
        watched_ = window;
        if (window != widget_)
            window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == watched_ && (event->type() == QEvent::Move || event->type() == QEvent::Show))
            retrace_();
        return false;
    }

private:
    QWidget* widget_;
    QPointer<QWidget> watched_;
    std::function<void()> retrace_;
};

} // namespace

void RetraceWhenWindowMoves(QWidget* widget, std::function<void()> retrace)
{
    QObject* found
        = widget->findChild<QObject*>(QStringLiteral("velWindowMoveWatch"), Qt::FindDirectChildrenOnly);
    // The cast rests on the object name, so no other direct child may bear it. An existing watch
    // keeps its first `retrace`.
    auto* watch
        = found ? static_cast<TWindowMoveWatch*>(found) : new TWindowMoveWatch(widget, std::move(retrace));
    watch->Follow();
}

} // namespace vel
