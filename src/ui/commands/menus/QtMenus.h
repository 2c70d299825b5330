// Menus on screen: each menu of the program is a QMenu built from its menu model (commands/menus/)
// with one QAction per item, carrying the item's command id. Just before a menu drops down its
// dynamic lists are filled, the model is brought up to date (enabling, checks, captions, hot keys,
// access keys) and the QMenu follows it; a chosen action runs its command through the command
// manager. No action has a Qt shortcut: keys go through the hot-key manager (HotKeyFilter.h).
#pragma once

#include "commands/menus/Menu.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

namespace vel {

class TQtMenu final : public QObject {
    Q_OBJECT
public:
    // A pop-up menu built from the named menu description.
    TQtMenu(std::string_view name, QWidget* parent);
    // A pop-up menu of a model built by the caller (the document window's merged context menu).
    TQtMenu(TMenu model, QWidget* parent);
    // The main menu: the named menu's top-level items become the menu bar's menus.
    TQtMenu(std::string_view name, QMenuBar& bar);
    ~TQtMenu() override;

    TMenu& Model() { return model_; }
    // The QMenu of a model item with a submenu (the pop-up menu's own QMenu for the root).
    QMenu* MenuOf(const TMenuItem& item) const;
    QAction* ActionOf(const TMenuItem& item) const;
    // Fills the dynamic lists, updates the model below the item and shows the result in its QMenu.
    void Prepare(TMenuItem& item);
    // Pops the menu up at a screen point (pop-up menus); `fromCommandBar` for a button's drop-down.
    void Popup(const QPoint& globalPos, bool fromCommandBar = false);

private:
    void Build(TMenuItem& item, QMenu* menu);
    void Sync(TMenuItem& item);
    QMenu* NewMenu(TMenuItem& item, QWidget* parent);
    void Trigger(const TMenuItem& item);

    TMenu model_;
    QPointer<QMenu> popup_;
    bool fromCommandBar_ = false;
    std::map<const TMenuItem*, QPointer<QMenu>> menus_;
    // The items' actions, children of this object; an action goes when its item leaves the model.
    std::map<const TMenuItem*, QPointer<QAction>> actions_;
};

// Builds the main menu ("MAIN") into the window's menu bar; the window owns it.
TQtMenu* InstallMainMenu(QMainWindow& window);

} // namespace vel
