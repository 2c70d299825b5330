/*
 * Mirrors a menu model into Qt menus and sends a clicked item back to the command manager. A
 * constructor loads or takes over the model and makes the top QMenu objects; when one is about to
 * show, Prepare fills the dynamic lists, updates the model and has Sync rebuild the QMenu from it.
 * Items and Qt objects are matched by the item's address in two maps, so a model item must stay at
 * its address while its menu or action can still be used. Without a command manager Prepare and
 * Trigger do nothing.
 */
#include "ui/commands/menus/QtMenus.h"

#include "commands/handlers/FindHandlers.h"
#include "commands/handlers/PasteHandlers.h"
#include "commands/handlers/SpellingHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/DynamicMenus.h"
#include "commands/menus/MenuUpdate.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"

#include <QAction>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <set>

namespace vel {

namespace {

// The widest a path in a menu may be, in average character widths.
constexpr int kMenuPathChars = 60;

QString ToQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Lets the menu code measure a path in the menu's own font without knowing Qt. The lambda holds
// its own copy of the metrics, so it does not depend on the widget afterwards; a null widget gives
// the application's default font.
TMenuPathFit PathFit(const QWidget* widget)
{
    TMenuPathFit fit;
    const QFontMetrics metrics(widget ? widget->font() : QFont());
    fit.textWidth = [metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    fit.width = metrics.averageCharWidth() * kMenuPathChars;
    return fit;
}

// Where each item of a pop-up menu shows on the screen: a test driving the program from outside
// points at the items it chooses from these lines.
void TraceItems(QMenu& menu)
{
    if (!menu.isVisible())
        return;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QRect r = menu.actionGeometry(action);
        const QPoint at = menu.mapToGlobal(r.topLeft());
        Trace("menu item " + std::to_string(action->data().toInt()) + " at " + std::to_string(at.x()) + ","
            + std::to_string(at.y()) + " size " + std::to_string(r.width()) + "x"
            + std::to_string(r.height()));
    }
}

} // namespace

TQtMenu::TQtMenu(std::string_view name, QWidget* parent)
    : QObject(parent)
{
    LoadMenu(model_, name);
    popup_ = NewMenu(model_.root, parent);
}

TQtMenu::TQtMenu(TMenu model, QWidget* parent)
    : QObject(parent)
    , model_(std::move(model))
{
    // The items' parent links point into the model; the root moved with it.
    for (const std::unique_ptr<TMenuItem>& item : model_.root.items)
        item->parent = &model_.root;
    popup_ = NewMenu(model_.root, parent);
}

TQtMenu::TQtMenu(std::string_view name, QMenuBar& bar)
    : QObject(&bar)
{
    // Set before NewMenu runs, which reads it to leave the item trace out of the menu bar's menus.
    model_.isMainMenu = true;
    LoadMenu(model_, name);
    for (const std::unique_ptr<TMenuItem>& item : model_.root.items) {
        QMenu* menu = NewMenu(*item, &bar);
        menu->setTitle(ToQt(item->caption));
        QAction* action = bar.addMenu(menu);
        actions_[item.get()] = action;
    }
    // The menu bar's own access keys are made unique once, before the first menu shows.
    if (TCommandManager* commands = GetCommandManager()) {
        PrepareMenu(*commands, model_);
        // PrepareMenu may have changed the captions after the bar's actions took theirs above, so
        // they are copied once more.
        for (const std::unique_ptr<TMenuItem>& item : model_.root.items) {
            if (QAction* action = actions_[item.get()])
                action->setText(ToQt(item->caption));
        }
    }
}

TQtMenu::~TQtMenu() = default;

QMenu* TQtMenu::NewMenu(TMenuItem& item, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    menus_[&item] = menu;
    TMenuItem* model = &item;
    connect(menu, &QMenu::aboutToShow, this, [this, model] { Prepare(*model); });
    // aboutToShow comes before the menu is on the screen, when its items have no final place yet.
    // The zero timer puts the trace off until the event loop runs again; with the menu as its
    // context it is dropped if the menu is gone by then.
    if (!model_.isMainMenu)
        connect(menu, &QMenu::aboutToShow, menu,
            [menu] { QTimer::singleShot(0, menu, [menu] { TraceItems(*menu); }); });
    return menu;
}

QMenu* TQtMenu::MenuOf(const TMenuItem& item) const
{
    const auto it = menus_.find(&item);
    return it == menus_.end() ? nullptr : it->second.data();
}

QAction* TQtMenu::ActionOf(const TMenuItem& item) const
{
    const auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second.data();
}

void TQtMenu::Prepare(TMenuItem& item)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    QMenu* menu = MenuOf(item);
    // The order matters: the lists are filled first so that their new items also get their state
    // from PrepareMenuItems, and Sync copies the finished model last.
    FillDynamicSections(*commands, item, PathFit(menu));
    PrepareMenuItems(*commands, model_, item, fromCommandBar_);
    Sync(item);
}

// Rebuilds the QMenu in model order by taking all its actions out and adding them back one by one.
// Actions are reused through actions_, so an item keeps its QAction from one showing to the next.
void TQtMenu::Sync(TMenuItem& item)
{
    QMenu* menu = MenuOf(item);
    if (!menu)
        return;
    const QList<QAction*> shown = menu->actions();
    for (QAction* action : shown)
        menu->removeAction(action);
    std::set<QAction*> added;
    for (const std::unique_ptr<TMenuItem>& child : item.items) {
        QAction* action = ActionOf(*child);
        // The click handler is connected once, when the action is made; it keeps a pointer to the
        // model item and reads the item's tag and kind at the time of the click.
        if (!action) {
            action = new QAction(this);
            const TMenuItem* model = child.get();
            connect(action, &QAction::triggered, this, [this, model] { Trigger(*model); });
        }
        actions_[child.get()] = action;
        action->setSeparator(child->IsSeparator());
        if (!child->IsSeparator()) {
            action->setText(ToQt(child->caption));
            action->setEnabled(child->enabled);
            action->setCheckable(child->checked);
            action->setChecked(child->checked);
            QFont font = action->font();
            font.setBold(child->isDefault);
            action->setFont(font);
            action->setData(child->tag);
        }
        action->setVisible(child->visible);
        // A submenu is made the first time its item has children and is filled here already; its
        // own aboutToShow prepares it again when it opens.
        if (!child->items.empty()) {
            QMenu* sub = MenuOf(*child);
            if (!sub)
                sub = NewMenu(*child, menu);
            action->setMenu(sub);
            Sync(*child);
        }
        menu->addAction(action);
        added.insert(action);
    }
    // An action not shown again belongs to an item a list refill dropped (a recent file, a saved
    // search no longer listed); it goes with it. Freed once control is back in the event loop, as it may
    // be the very action whose click is running.
    for (QAction* action : shown) {
        // Actions owned by another object are left alone, as this object did not make them.
        if (added.count(action) || action->parent() != this)
            continue;
        std::erase_if(actions_, [action](const auto& entry) { return entry.second == action; });
        action->deleteLater();
    }
    std::erase_if(actions_, [](const auto& entry) { return entry.second.isNull(); });
}

// Items of the dynamic lists carry a list position in their tag, not a command id, so the click
// kind decides how the tag is read. Suggestions and the clip history count downwards from -1: tag
// -1 is entry 0 and tag -3 is entry 2.
void TQtMenu::Trigger(const TMenuItem& item)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    switch (item.click) {
    case TMenuClick::RecentFile:
        RecentFileClick(*commands, item.tag);
        break;
    case TMenuClick::Favorite:
        FavoriteClick(*commands, item.tag);
        break;
    case TMenuClick::Suggestion:
        SpellingSuggestionClick(*commands, -item.tag - 1);
        break;
    case TMenuClick::AutocorrectSuggestion:
    case TMenuClick::SpellingLanguage:
    case TMenuClick::Language:
    case TMenuClick::UserDictionary:
        SpellingMenuClick(*commands, item);
        break;
    case TMenuClick::ClipHistory:
        ClipHistoryClick(*commands, -item.tag - 1);
        break;
    case TMenuClick::SavedSearch:
    case TMenuClick::BatchFindReplace:
        FindListClick(item);
        break;
    case TMenuClick::Command:
        // A tag of 0 means the item has no command, so the click does nothing.
        if (item.tag != 0)
            commands->CommandClick(item.tag, !model_.isMainMenu);
        break;
    }
}

void TQtMenu::Popup(const QPoint& globalPos, bool fromCommandBar)
{
    if (!popup_)
        return;
    fromCommandBar_ = fromCommandBar;
    // exec returns only after the menu has closed, so the flag holds while aboutToShow runs
    // Prepare, for the submenus too, and is cleared afterwards for the next showing.
    popup_->exec(globalPos);
    fromCommandBar_ = false;
}

TQtMenu* InstallMainMenu(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    bar->clear();
    // The menu bar becomes the parent of the new object and deletes it along with itself.
    return new TQtMenu("MAIN", *bar);
}

} // namespace vel
