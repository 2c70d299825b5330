#include "ui/commands/hotkeys/HotKeyFilter.h"

#include "commands/CommandTexts.h"
#include "commands/manager/CommandManager.h"
#include "commands/palette/FormatPaletteUse.h"
#include "document/doc/Doc.h"
#include "document/styles/StyleList.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paste/Paste.h"
#include "formats/palette/FormatPalette.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/hotkeys/QtKeyMap.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace vel {

namespace {

// Whether a command's hint is on the screen: the tooltip, or the command bars' advanced hint window.
bool HintShown()
{
    if (QToolTip::isVisible())
        return true;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("advancedHint"))
            return true;
    return false;
}

} // namespace

namespace {

bool IsTextField(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        return true;
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

// A side panel's list names, in its "panelKeys" property, the keys it acts on itself (Delete, F2,
// Enter): pressed without Ctrl or Alt they reach the list, not the document's hot keys.
bool KeepsPanelKey(QObject* watched, const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QVariant keys = watched->property("panelKeys");
    return keys.isValid() && keys.toList().contains(QVariant(event.key()));
}

int StrokeId(const QKeyEvent& event)
{
    return event.key() ^ int(event.modifiers());
}

} // namespace

THotKeyFilter::THotKeyFilter(QWidget& mainWindow, THotKeyManager& manager)
    : QObject(&mainWindow)
    , mainWindow_(&mainWindow)
    , manager_(manager)
{
    manager_.SetActions(this);
    qApp->installEventFilter(this);
}

THotKeyFilter::~THotKeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
    manager_.SetActions(nullptr);
}

bool THotKeyFilter::TakesKeysOf(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !mainWindow_ || widget->window() != mainWindow_.data())
        return false;
    return !IsTextField(widget);
}

bool THotKeyFilter::OfferKey(const QKeyEvent& event)
{
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(event);
    if (!stroke)
        return false;
    ++offered_;
    TCommandManager* commands = GetCommandManager();
    if (ICommandTarget* target = commands ? commands->GetTarget() : nullptr) {
        if (target->HandleKeyBeforeHotKeys(stroke->shift, stroke->key))
            return true;
    }
    // A command bar's hint that has timed out or was hidden no longer owns F1.
    if (manager_.hintHelpTopic != 0 && !HintShown())
        manager_.hintHelpTopic = 0;
    bool taken = false;
    if (stroke->shift & ssAlt)
        taken = manager_.SysKeyDown(stroke->shift, stroke->key, stroke->numLock, stroke->rightAlt);
    else if (!stroke->rightAlt)
        taken = manager_.KeyDown(stroke->shift, stroke->key, isFullScreen && isFullScreen());
    if (taken && commands)
        commands->StampActivity();
    return taken;
}

bool THotKeyFilter::RunSystemHotKey(const QKeyEvent& event)
{
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(event);
    if (!stroke || systemKeys_.empty())
        return false;
    const THotKey key = MakeHotKey(stroke->shift, stroke->key);
    for (const auto& [id, registered] : systemKeys_) {
        if (registered != key)
            continue;
        if (id == kEscapeHotKeyId) {
            if (onEscapeHotKey)
                onEscapeHotKey();
        } else {
            RunCommand(id);
        }
        return true;
    }
    return false;
}

bool THotKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Qt hands a key nobody accepted on to each parent widget, and the application's filter sees it
    // at every step: the key has been offered already at the first one.
    if (IsPropagatedCopy(event, widget))
        return false;
    if (type == QEvent::KeyRelease) {
        if (!TakesKeysOf(watched) || !manager_.Collecting())
            return false;
        const std::optional<TKeyStroke> stroke = KeyStrokeOf(*key);
        return stroke && manager_.SysKeyUp(stroke->key);
    }
    // Keys registered as system-wide (Escape during a long search) work in every window of the
    // program, the document windows included, before any other use of the key.
    if (type == QEvent::KeyPress && RunSystemHotKey(*key))
        return true;
    if (!TakesKeysOf(watched) || KeepsPanelKey(watched, *key))
        return false;
    const int stroke = StrokeId(*key);
    if (type == QEvent::ShortcutOverride) {
        offeredKey_ = 0;
        swallowKey_ = 0;
        if (OfferKey(*key)) {
            // Accepting the override keeps Qt's shortcuts from running; the key press that follows
            // is swallowed.
            key->accept();
            swallowKey_ = stroke;
            return true;
        }
        offeredKey_ = stroke;
        return false;
    }
    if (swallowKey_ == stroke) {
        swallowKey_ = 0;
        return true;
    }
    if (offeredKey_ == stroke) {
        offeredKey_ = 0;
        return false;
    }
    return OfferKey(*key);
}

bool THotKeyFilter::IsPropagatedCopy(const QEvent* event, QWidget* widget)
{
    // Qt may hand the parents a copy of the event: the stroke is known by its type, key, modifiers
    // and time, and by going from a widget to one of its parents.
    const auto* key = static_cast<const QKeyEvent*>(event);
    const TSeenStroke seen { int(event->type()), key->key(), int(key->modifiers()), key->timestamp() };
    QWidget* last = lastWidget_.data();
    const bool propagated = seen == lastStroke_ && last && last != widget && widget->isAncestorOf(last);
    lastStroke_ = seen;
    lastWidget_ = widget;
    return propagated;
}

bool THotKeyFilter::GoToFastNavSlot(int digit)
{
    // Ctrl and a digit jump to the place marked in that slot; a free slot leaves the key to the
    // hot-key table.
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return false;
    dispatcher->ValidateSlots();
    return dispatcher->SlotDoc(digit) && dispatcher->GoToSlot(digit);
}

void THotKeyFilter::ShowHelpTopic(uint32_t topic)
{
    if (IHelpManager* help = ShellManagers().help.get())
        help->ShowTopic(topic);
}

void THotKeyFilter::InsertSymbol(TDoc& doc, std::u16string_view font, int code)
{
    // A symbol's hot key inserts it as Insert > Symbol does: one undo step, in its own font.
    const std::u16string name(font);
    ExecuteCommand<dcInsertSymbol>(doc, { .CharCode = char32_t(code), .Font = &name });
}

void THotKeyFilter::SetCurrentColor(int kind, int32_t color)
{
    if (kind == 0 || kind == 1)
        currentColor[kind] = color;
}

int THotKeyFilter::PaletteEntryOfKey(THotKey key)
{
    return FormatPalette().FindByHotKey(key);
}

void THotKeyFilter::UsePaletteEntry(int entry, bool loadIntoBrush)
{
    if (loadIntoBrush)
        LoadFormatPaletteEntryIntoBrush(entry);
    else
        ApplyFormatPaletteEntry(entry);
    RaiseCopiedFormatChanged();
}

std::string THotKeyFilter::PaletteEntryName(int entry)
{
    const TStyle* style = FormatPalette().Item(entry);
    return style ? Utf16ToUtf8(style->Name) : std::to_string(entry);
}

void THotKeyFilter::ClearPaletteHotKey(int entry)
{
    if (TStyle* style = FormatPalette().Item(entry)) {
        style->HotKey = 0;
        FormatPalette().SetModified();
        RaiseFormatPaletteChanged();
    }
}

void THotKeyFilter::RefreshCommandBars()
{
    if (refreshBars)
        refreshBars();
}

void THotKeyFilter::ShowRefusal(const std::string& text)
{
    ShowOptionalMessageBox(text, TMessageKind::Information, kRefusalMessage);
}

bool THotKeyFilter::RegisterSystemHotKey(int id, THotKey key)
{
    systemKeys_[id] = key;
    return true;
}

void THotKeyFilter::UnregisterSystemHotKey(int id)
{
    systemKeys_.erase(id);
}

void WatchEscapeKey(QWidget* mainWindow, std::function<void()> onEscape)
{
    const bool on = bool(onEscape);
    if (THotKeyManager* hotKeys = GetHotKeyManager()) {
        if (on)
            hotKeys->RegisterEscapeHotKey();
        else
            hotKeys->UnregisterEscapeHotKey();
    }
    if (mainWindow)
        if (auto* filter = mainWindow->findChild<THotKeyFilter*>())
            filter->onEscapeHotKey = std::move(onEscape);
}

} // namespace vel
