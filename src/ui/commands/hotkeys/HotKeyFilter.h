// Keys of the main window reach the hot-key manager through this event filter, installed on the
// application: every key pressed while a widget of the main window has the focus is offered to the
// document window's own keys first, then to the hot-key manager, before Qt's shortcuts (the menu
// bar's access keys) and the widget itself see it. Text fields keep their keys. The filter also
// does for the manager what it asks of the window system: the keys registered as "system-wide" work
// in every window of the program, and Escape reaches the main window during long operations.
#pragma once

#include "commands/hotkeys/HotKeyManager.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QKeyEvent;
class QWidget;

namespace vel {

class THotKeyFilter final : public QObject, public IHotKeyActions {
    Q_OBJECT
public:
    // Installs itself on the application and as the manager's actions.
    THotKeyFilter(QWidget& mainWindow, THotKeyManager& manager);
    ~THotKeyFilter() override;

    // Whether the main window is in Full Screen (Escape then leaves it).
    std::function<bool()> isFullScreen;
    // Escape while registered as the system-wide key of long operations.
    std::function<void()> onEscapeHotKey;
    // The command bars are to show the new states.
    std::function<void()> refreshBars;
    // How many strokes have been offered to the hot-key manager (each key once, whichever widget
    // and parents saw it).
    int OfferedStrokes() const { return offered_; }
    // The last colours chosen for the font-colour (0) and highlight (1) tools.
    int32_t currentColor[2] = { 0, 0 };

    // IHotKeyActions
    bool GoToFastNavSlot(int digit) override;
    void ShowHelpTopic(uint32_t topic) override;
    void InsertSymbol(TDoc& doc, std::u16string_view font, int code) override;
    void SetCurrentColor(int kind, int32_t color) override;
    int PaletteEntryOfKey(THotKey key) override;
    void UsePaletteEntry(int entry, bool loadIntoBrush) override;
    std::string PaletteEntryName(int entry) override;
    void ClearPaletteHotKey(int entry) override;
    void RefreshCommandBars() override;
    void ShowRefusal(const std::string& text) override;
    bool RegisterSystemHotKey(int id, THotKey key) override;
    void UnregisterSystemHotKey(int id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakesKeysOf(QObject* watched) const;
    bool OfferKey(const QKeyEvent& event);
    bool RunSystemHotKey(const QKeyEvent& event);
    // True when the event is the one just seen, handed on from a child to its parent.
    bool IsPropagatedCopy(const QEvent* event, QWidget* widget);

    QPointer<QWidget> mainWindow_;
    THotKeyManager& manager_;
    std::map<int, THotKey> systemKeys_;
    // The stroke whose ShortcutOverride the manager took: its key press is swallowed.
    int swallowKey_ = 0;
    // The stroke already offered at its ShortcutOverride and not taken: its key press goes on.
    int offeredKey_ = 0;
    int offered_ = 0;
    // The key event seen last and where: the same stroke at a parent is its propagation.
    struct TSeenStroke {
        int type = 0;
        int key = 0;
        int modifiers = 0;
        quint64 time = 0;
        bool operator==(const TSeenStroke&) const = default;
    };
    TSeenStroke lastStroke_;
    QPointer<QWidget> lastWidget_;
};

// Long work that Escape stops: while a call is set, Escape pressed in any window of the program
// runs it (the key is registered with the hot-key manager, the call set on the main window's
// filter); an empty call ends the watch. One watch at a time.
void WatchEscapeKey(QWidget* mainWindow, std::function<void()> onEscape);

} // namespace vel
