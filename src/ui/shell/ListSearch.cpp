#include "ui/shell/ListSearch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>

#include <limits>

namespace vel {

namespace {

struct TLastKey {
    QPointer<QAbstractItemView> view;
    quint64 typedAt = 0;
};

TLastKey& LastKey()
{
    static TLastKey last;
    return last;
}

} // namespace

TListSearchTiming::TListSearchTiming(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return;
    auto* view = qobject_cast<QAbstractItemView*>(receiver);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!view || key->timestamp() == 0 || key->text().isEmpty() || !key->text().front().isPrint())
        return;
    TLastKey& last = LastKey();
    const quint64 typedAt = key->timestamp();
    usual_ = QApplication::keyboardInputInterval();
    const bool goesOn
        = last.view == view && typedAt >= last.typedAt && typedAt - last.typedAt <= quint64(usual_);
    last.view = view;
    last.typedAt = typedAt;
    // The toolkit starts a new search when more than the interval has passed on its clock: never, for
    // a key typed in the run; always (but within the same millisecond), for one typed after a pause.
    QGuiApplication::styleHints()->setKeyboardInputInterval(goesOn ? std::numeric_limits<int>::max() : 0);
}

TListSearchTiming::~TListSearchTiming()
{
    if (usual_ >= 0)
        QGuiApplication::styleHints()->setKeyboardInputInterval(usual_);
}

} // namespace vel
