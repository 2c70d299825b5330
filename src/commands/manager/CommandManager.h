// TCommandManager: the one road by which every feature runs. Menus, toolbar buttons, hot keys, panels
// and dialogs hand it a command id (and, from 200000 up, the command's argument record, CommandArgs.h);
// it hides the typing pop-ups,
// ends a selection preview, asks the enabling check and passes the id to the handler of its family.
//
// The handlers of the families live with the features (file commands, editing, view, paragraph,
// font, object, window and help commands) and register themselves here by id. A command whose handler
// is not in the program is refused by the enabling check with its own reason, so menus show it
// disabled and a hot key says why, instead of doing nothing.
#pragma once

#include "commands/manager/CommandArgs.h"
#include "commands/manager/CommandHost.h"
#include "document/interfaces/CommandServices.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class THotKeyManager;

using TCommandHandler = std::function<void(int id)>;
// The handler of a command with an argument receives the command's own record.
template <TCommandId Id>
requires CommandTakesArg<Id>
using TArgHandlerOf = std::function<void(int id, const TCommandArgRecord<Id>& arg)>;

// The families of command ids, each with its own handlers and enabling rules.
enum class TCommandFamily : int {
    None = -1,
    File, // 100-2999
    Edit, // 3000-5999
    View, // 6000-8999
    Paragraph, // 9000-11999
    Font, // 12000-14999
    Object, // 15000-17999
    Window, // 90000-92999
    Help, // 100000-102999
    WithArg, // 200000-217999
};
TCommandFamily CommandFamily(int id);
// Ids that only lay out toolbars and panels (150100 up to 200000); never run.
bool IsLayoutItemId(int id);

// Tool modes: the mouse tool that commands 700-706 select.
enum TToolMode : uint8_t {
    tmNone = 0,
    tmEasyHand = 1,
    tmFormatBrush = 2,
    tmMagnifyingGlass = 3,
    tmHighlight = 4,
    tmFontColor = 5,
    tmPickFormat = 6,
};

// The formats the Format Brush carries, with the attributes it leaves alone.
struct TFormatBrush {
    TCharFormat charFormat {};
    TParFormat parFormat {};
    std::u16string styleName;
    // Bits of TBrushAttribute: the brush does not change these attributes of the text it is applied to.
    uint32_t excluded = 0;
    bool HasFormat() const;
};
enum TBrushAttribute : uint32_t {
    baHighlight = 1u << 0,
    baFontColor = 1u << 1,
    baBold = 1u << 2,
    baItalic = 1u << 3,
    baUnderline = 1u << 4,
    baStrikeout = 1u << 5,
    baDoubleStrikeout = 1u << 6,
    baVertical = 1u << 7,
    baSmallCaps = 1u << 8,
    baAllCaps = 1u << 9,
    baShadow = 1u << 10,
    baFont = 1u << 11,
    baFontSize = 1u << 12,
    baAlignment = 1u << 13,
    baLineSpacing = 1u << 14,
    baParFlags = 1u << 15,
    baList = 1u << 16,
    baStyle = 1u << 17,
};

// The reason codes of refused commands (the texts are numbered interface texts, Reasons.h).
inline constexpr int kReasonNoDocument = 0;
inline constexpr int kReasonNotAvailable = 112; // no handler of the command is built into the program

class TCommandManager final : public ICommandService {
public:
    TCommandManager();
    ~TCommandManager() override;
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;

    // --- The shell ---
    // The program shell's answers; null restores the default that has no windows.
    void SetHost(ICommandHost* host);
    ICommandHost& Host() const { return *host_; }

    // --- Execution ---
    // Runs a command id below 200000; a disabled command or an id outside the families does
    // nothing. The last-activity stamp is recorded unless a handler raises.
    void Execute(int id);
    // Runs a command id from 200000 with its argument, the record the command declares.
    template <TCommandId Id>
    requires CommandTakesArg<Id>
    void ExecuteWithArg(const TCommandArgRecord<Id>& arg)
    {
        ExecuteArg(Id, TCommandArg(std::in_place_type<TCommandArgRecord<Id>>, arg));
    }
    // The click of a menu item or button that carries the id: a pop-up menu's item runs with the
    // context-menu flag set.
    void CommandClick(int id, bool fromPopupMenu);
    bool ContextMenuFlag() const { return contextMenu_; }

    // --- Handlers ---
    void RegisterHandler(int id, TCommandHandler handler);
    void RegisterHandler(int firstId, int lastId, TCommandHandler handler);
    // The handler of a command with an argument. The command's row in the command table must name the
    // kind of its record: a table that disagrees fails here, at set-up, rather than at the first run.
    template <TCommandId Id>
    requires CommandTakesArg<Id>
    void RegisterArgHandler(TArgHandlerOf<Id> handler)
    {
        using TRecord = TCommandArgRecord<Id>;
        RegisterAnyArgHandler(
            Id, ArgKindOfRecord<TRecord>(), [handler = std::move(handler)](int id, const TCommandArg& arg) {
                handler(id, std::get<TRecord>(arg));
            });
    }
    void UnregisterHandler(int id);
    bool HasHandler(int id) const;
    // The registrar whose handler runs the command (TRegistrar::None when none does, Unnamed for a
    // handler registered outside every registrar's scope).
    TRegistrar RegistrarOf(int id) const;
    // Holds the registrations against the command table's handler column: every command must be run
    // by the registrar its row names and by no other, and a row naming a registrar must have its
    // handler. Throws std::logic_error listing every command that disagrees. The program's start
    // calls it once the windows have registered their handlers: an engine handler that stands in
    // until a window registers its own (the table of contents and index without their dialogs, the
    // zoom without the dispatcher) is replaced by then, and the row names the one that runs.
    void CheckHandlersAgainstTable() const;

    // --- The target document ---
    // The pushed override, else the host's active document.
    TDoc* GetTargetDoc() const;
    void PushTargetDoc(TDoc* doc);
    void PopTargetDoc();
    // The window of the target document as a command target, or null.
    ICommandTarget* GetTarget() const;
    // Ends the editing of a header or footer in the target document (runs 7200 when one is edited).
    void LeaveHeaderFooterEditing();

    // --- Activity ---
    // The clock's tick of the last command or handled key (milliseconds; 64 bits, so sums never wrap).
    uint64_t LastActivityTick() const { return lastActivity_; }
    void StampActivity();
    // True when no command ran and no key was handled for at least ms milliseconds.
    bool IdleFor(uint32_t ms) const;

    // --- Enabling and states (enabling/) ---
    bool IsCommandEnabled(int id);
    // A submenu carrying an id opens rather than runs: its rules decide, not whether a handler runs it.
    bool IsSubmenuEnabled(int id);
    // 0 off, 1 on, 2 mixed.
    int GetCommandState(int id) override;
    // The reason of the last outermost refusal.
    int LastReason() const { return reasons_[1]; }
    // The reason text of the last outermost refusal, its number or style name filled in.
    std::string GetReasonText();
    // The paste variant plain Paste means at the caret (3360, 3381, 3382 or 3383) and its caption.
    int GetTablePasteCommand();
    std::string GetTablePasteCaption(int id);
    // While the main window brings its bars up to date, selection properties are computed once.
    void BeginBarsUpdate();
    void EndBarsUpdate();
    // Reason slots of the question being asked (for the rules).
    void SetReason(int reason);

    // --- Names and hints (names/) ---
    enum TNameFlags : int { cnWithHotKey = 1, cnEmptyWhenUnknown = 2 };
    std::string GetCommandName(int id, int flags = 0);
    std::string GetHotKeyText(int id);
    // The composed rich-viewer hint and the command's help topic (0 when none).
    std::string GetCommandHint(int id, uint32_t& helpTopic);
    // (name, id) of every command of the groups whose bits are set, each id once, appended to list.
    void AddGroupCommands(std::vector<std::pair<std::string, int>>& list, uint32_t groupBits);
    // The hot-key manager whose keys names and menus show; null shows no keys.
    void SetHotKeyManager(THotKeyManager* manager) { hotKeys_ = manager; }
    THotKeyManager* HotKeys() const { return hotKeys_; }

    // --- Program-wide command state ---
    TToolMode toolMode = tmNone;
    TFormatBrush formatBrush;

    // --- ICommandService (what the document model asks) ---
    void MarkStatesForRefresh() override;
    void RunCommand(int commandId) override { Execute(commandId); }
    void RecordUnavailableReason(int reason) override { SetReason(reason); }

private:
    friend class TRegistrarScope;
    struct TRangeHandler {
        int first;
        int last;
        TCommandHandler handler;
        TRegistrar registrar;
    };

    // Inside the manager an argument travels as the variant of every record; only the typed calls above
    // put one in and take one out, so the record a handler gets is always its command's.
    using TAnyArgHandler = std::function<void(int id, const TCommandArg& arg)>;
    friend class TEnabling;
    void ExecuteArg(int id, const TCommandArg& arg);
    void RegisterAnyArgHandler(int id, TArgKind kind, TAnyArgHandler handler);
    const TCommandHandler* FindHandler(int id) const;
    void Dispatch(int id);

    ICommandHost* host_;
    std::unique_ptr<ICommandHost> defaultHost_;
    THotKeyManager* hotKeys_ = nullptr;
    std::map<int, TCommandHandler> handlers_;
    std::vector<TRangeHandler> rangeHandlers_;
    std::map<int, TAnyArgHandler> argHandlers_;
    // The registrar of each handler registered by id (commands with and without an argument).
    std::map<int, TRegistrar> registeredBy_;
    TRegistrar registrar_ = TRegistrar::Unnamed;
    std::vector<TDoc*> targetStack_;
    std::vector<bool> overrideFlags_;
    TDoc* targetOverride_ = nullptr;
    bool hasOverride_ = false;
    uint64_t lastActivity_ = 0;
    bool contextMenu_ = false;

    // Reason slots: level 0 is never written by a question; the outermost question writes level 1.
    static constexpr int kReasonLevels = 32;
    std::array<uint8_t, kReasonLevels> reasons_ {};
    int reasonLevel_ = 0;

    // The selection properties cached during a bars update (255 = not yet computed).
    bool propsCacheValid_ = false;
    std::array<uint8_t, 10> propsCache_ {};
    TDoc* propsCacheDoc_ = nullptr;
};

// Names the registrar of the handlers registered while it lives: the first statement of a topic's
// Register… function. Scopes nest; the inner one names the registrar until it ends.
class TRegistrarScope {
public:
    TRegistrarScope(TCommandManager& commands, TRegistrar registrar)
        : commands_(commands)
        , previous_(commands.registrar_)
    {
        commands.registrar_ = registrar;
    }
    ~TRegistrarScope() { commands_.registrar_ = previous_; }
    TRegistrarScope(const TRegistrarScope&) = delete;
    TRegistrarScope& operator=(const TRegistrarScope&) = delete;

private:
    TCommandManager& commands_;
    TRegistrar previous_;
};

// The single manager; null outside the engine's set-up (the command table unit creates it).
TCommandManager* GetCommandManager();
// RunCommand and RunCommandWithArg: the way code starts a feature. Nothing happens without a manager.
void RunCommand(int id);
template <TCommandId Id>
requires CommandTakesArg<Id>
void RunCommandWithArg(const TCommandArgRecord<Id>& arg)
{
    if (TCommandManager* manager = GetCommandManager())
        manager->ExecuteWithArg<Id>(arg);
}
bool IsCommandEnabled(int id);

} // namespace vel
