/*
 * Turns key presses into commands and keeps the tables that say which key belongs to what.
 * Built-in keys come from a resource table; the user's changes lie over it as one record per
 * command, and tab-separated text lines hold the keys of fonts, sizes, colours and symbols. Key
 * events arrive through the KeyDown and Sys methods, HandleKey joins the strokes of a chord, and
 * ExecuteKey searches the possible owners in a fixed order and runs the first. A refused command
 * leaves its message in refusal_, which is shown only after execution has ended. Stored keys take
 * effect once LoadSettings has run, and a hook writes them back before each save.
 */
#include "commands/hotkeys/HotKeyManager.h"

#include "commands/CommandTexts.h"
#include "commands/enabling/Enabling.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"
#include "document/styles/StyleList.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"
#include "velres/CommandResources.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

// Owns the manager; the command manager gets only a raw pointer to it.
std::unique_ptr<THotKeyManager> gHotKeyManager;
int gBeforeSaveHook = 0;

void SetUpHotKeyManager()
{
    gHotKeyManager = std::make_unique<THotKeyManager>();
    // The user's keys go into the settings record whenever the settings are written.
    gBeforeSaveHook = GetConfigMan().AddBeforeSaveHook([] {
        // The hook asks for the manager anew at each save instead of capturing it, so it does
        // nothing when there is none.
        if (const THotKeyManager* manager = GetHotKeyManager())
            manager->StoreSettings(GetConfigMan().General());
    });
    if (TCommandManager* commands = GetCommandManager())
        commands->SetHotKeyManager(gHotKeyManager.get());
}

void FreeHotKeyManager()
{
    // The hook and the command manager's pointer go first, so neither can reach the manager once
    // it is destroyed.
    GetConfigMan().RemoveBeforeSaveHook(gBeforeSaveHook);
    if (TCommandManager* commands = GetCommandManager())
        commands->SetHotKeyManager(nullptr);
    gHotKeyManager.reset();
}

// The commands whose keys fail without a message: closing, saving, undo and redo, and the browse keys.
bool FailsSilently(int id)
{
    return id == cmCloseActiveDocument || id == cmSaveDocument || id == cmSaveAllDocuments || id == cmUndo
        || id == cmRedo || id == cmBrowsePrevious || id == cmBrowseNext;
}

uint32_t ReadWord(const uint8_t* bytes)
{
    // The lowest byte comes first: 2C 01 00 00 reads as 300. Each byte is widened before the
    // shift, so a high top byte does not shift into the sign of an int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    // The inverse of ReadWord: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A line "value<tab>number" or "font<tab>code<tab>number": the parts, or nothing when malformed.
std::vector<std::string_view> HotKeyManagerSplitTabs(std::string_view line)
{
    // The parts are views into the line, so the line must outlive them. Empty parts are kept:
    // "a<tab>" gives "a" and "", and an empty line gives one empty part. Callers therefore check
    // the count before they use a part.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return parts;
}

std::optional<int64_t> ToNumber(std::string_view text)
{
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x", " 12" and an empty text give nothing, while "-5"
    // is accepted.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::HotKeys, "hot-key manager", SetUpHotKeyManager, FreeHotKeyManager);

THotKeyManager* GetHotKeyManager()
{
    return gHotKeyManager.get();
}

TDefaultHotKeys ReadHotKeyTable(const uint8_t* bytes, size_t size)
{
    TDefaultHotKeys table;
    // The table holds all keys first and then all commands, four bytes each. With 24 bytes count
    // is 3: the keys fill bytes 0-11 and their commands bytes 12-23. Up to seven bytes left over
    // after the division are ignored.
    const size_t count = size / 8;
    for (size_t i = 0; i < count; ++i) {
        table.keys.push_back(ReadWord(bytes + 4 * i));
        table.commands.push_back(int32_t(ReadWord(bytes + 4 * (count + i))));
    }
    return table;
}

THotKeyManager::THotKeyManager()
{
    TDefaultHotKeys table = ReadHotKeyTable(res::kHotKeyTable, res::kHotKeyTableSize);
    defaultKeys_ = std::move(table.keys);
    defaultCommands_ = std::move(table.commands);
}

// The pointer goes straight into overrides_, so it must not be kept across a change of the
// overrides.
const THotKeyManager::TOverride* THotKeyManager::FindOverride(int id) const
{
    for (const TOverride& o : overrides_) {
        if (o.id == id)
            return &o;
    }
    return nullptr;
}

std::vector<THotKey> THotKeyManager::GetDefaultHotKeys(int id) const
{
    // The keys keep their table order, which matters because FirstHotKey takes the front one for
    // captions and system-wide keys.
    std::vector<THotKey> keys;
    // The table is sorted by command: a binary search finds the first key of the command.
    const auto first = std::lower_bound(defaultCommands_.begin(), defaultCommands_.end(), id);
    for (auto it = first; it != defaultCommands_.end() && *it == id; ++it)
        keys.push_back(defaultKeys_[size_t(it - defaultCommands_.begin())]);
    return keys;
}

std::vector<THotKey> THotKeyManager::GetCommandHotKeys(int id) const
{
    // An override replaces the whole built-in list and is not merged with it. One with no keys
    // leaves the command without any.
    if (const TOverride* o = FindOverride(id))
        return o->keys;
    return GetDefaultHotKeys(id);
}

THotKey THotKeyManager::FirstHotKey(int id) const
{
    // A command with an argument and the command that opens its list box share one key, and so do
    // the commands that close what another one opened.
    switch (id) {
    case cmClosePrintPreview:
        id = cmPrintPreview;
        break;
    case cmCloseHeaderFooter:
        id = cmHeaderFooter;
        break;
    case cmZoom:
        id = cmOpenZoomListBox;
        break;
    case cmStyle:
        id = cmOpenStyleListBox;
        break;
    case cmFont:
        id = cmOpenFontListBox;
        break;
    case cmFontSize:
        id = cmOpenFontSizeListBox;
        break;
    default:
        break;
    }
    const std::vector<THotKey> keys = GetCommandHotKeys(id);
    // 0 stands for no key throughout; the callers test for it before they use the result.
    return keys.empty() ? 0 : keys.front();
}

int THotKeyManager::FindCommand(THotKey key) const
{
    // Overrides come first, so a key the user gave to another command beats its built-in owner. If
    // the table binds a key to command 5 and an override gives it to command 9, the result is 9.
    for (const TOverride& o : overrides_) {
        if (std::find(o.keys.begin(), o.keys.end(), key) != o.keys.end())
            return o.id;
    }
    const auto it = std::find(defaultKeys_.begin(), defaultKeys_.end(), key);
    if (it == defaultKeys_.end())
        return -1;
    const int id = defaultCommands_[size_t(it - defaultKeys_.begin())];
    // An override that dropped the built-in key unbinds it.
    const std::vector<THotKey> current = GetCommandHotKeys(id);
    // Without this check, a built-in key the user removed would still run its command, as the
    // table itself never changes.
    return std::find(current.begin(), current.end(), key) != current.end() ? id : -1;
}

void THotKeyManager::SetCommandHotKeys(int id, const std::vector<THotKey>& keys)
{
    // Erasing before inserting keeps one record per command. The new record goes to the front,
    // where FindCommand looks first, so the latest change wins if two records hold the same key.
    // The keys passed in must not refer to a list inside overrides_, because the erase comes
    // first.
    std::erase_if(overrides_, [id](const TOverride& o) { return o.id == id; });
    overrides_.insert(overrides_.begin(), TOverride { id, keys });
}

void THotKeyManager::AddHotKey(int id, THotKey key)
{
    // Starts from the current keys, so the first change to a command copies its built-in keys into
    // the override and they stay bound. A key already present is not added twice. Other commands
    // that hold the key are not touched here.
    std::vector<THotKey> keys = GetCommandHotKeys(id);
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
    SetCommandHotKeys(id, keys);
}

void THotKeyManager::RemoveHotKey(int id, THotKey key)
{
    std::vector<THotKey> keys = GetCommandHotKeys(id);
    std::erase(keys, key);
    // Removing the last key stores an empty override, which keeps the command unbound. Dropping
    // the record instead would bring the built-in keys back.
    SetCommandHotKeys(id, keys);
}

void THotKeyManager::DeleteOverride(int id)
{
    // With its record gone, the command falls back to the built-in table.
    std::erase_if(overrides_, [id](const TOverride& o) { return o.id == id; });
}

std::vector<uint8_t> THotKeyManager::OverrideBlock() const
{
    // Each record is the command id, the number of keys and the keys, all as four-byte words; an
    // id of 0 ends the block. Command 7 with one key gives the words 7, 1, key, 0, which is 16
    // bytes. Records are written front to back, so their precedence survives a reload.
    std::vector<uint8_t> block;
    for (const TOverride& o : overrides_) {
        PutWord(block, uint32_t(o.id));
        PutWord(block, uint32_t(o.keys.size()));
        for (const THotKey k : o.keys)
            PutWord(block, k);
    }
    PutWord(block, 0);
    return block;
}

bool THotKeyManager::LoadOverrideBlock(const std::vector<uint8_t>& block)
{
    // The old overrides go before the block is checked, so a malformed block leaves the built-in
    // keys in force, not the previous overrides.
    overrides_.clear();
    if (block.empty())
        return true;
    // Records are gathered aside and taken over only when the closing 0 is reached; a block cut
    // short is never half applied.
    std::vector<TOverride> records;
    size_t at = 0;
    for (;;) {
        if (at + 4 > block.size())
            return false;
        const int id = int32_t(ReadWord(&block[at]));
        at += 4;
        if (id == 0)
            break;
        if (at + 4 > block.size())
            return false;
        const uint32_t n = ReadWord(&block[at]);
        at += 4;
        // The count is compared with the words that remain, since multiplying it by 4 could
        // overflow. With 12 bytes left, 3 keys pass and 4 are refused.
        if (n > (block.size() - at) / 4)
            return false;
        TOverride record { id, {} };
        for (uint32_t i = 0; i < n; ++i, at += 4)
            record.keys.push_back(ReadWord(&block[at]));
        // A command keeps one record: the first one stored wins.
        if (std::none_of(records.begin(), records.end(), [id](const TOverride& r) { return r.id == id; }))
            records.push_back(std::move(record));
    }
    overrides_ = std::move(records);
    return true;
}

std::optional<TComplexCommand> THotKeyManager::FindComplexCommand(THotKey key) const
{
    for (int list = 0; list < 4; ++list) {
        const std::vector<std::string>& lines = complex_[size_t(list)];
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::vector<std::string_view> parts = HotKeyManagerSplitTabs(lines[i]);
            // Malformed lines are skipped but still counted, so the returned line index matches
            // the position in the stored list. The first line with the key wins, going through
            // lists 0 to 3.
            if (parts.size() != 2)
                continue;
            const std::optional<int64_t> k = ToNumber(parts[1]);
            if (k && THotKey(*k) == key)
                return TComplexCommand { list, int(i), std::string(parts[0]) };
        }
    }
    return std::nullopt;
}

// The reverse lookup, from a value to its key. It gives 0 for a list outside 0-3 and for a value
// without a readable line. The value must match the stored text exactly.
THotKey THotKeyManager::FindComplexHotKey(int list, std::string_view value) const
{
    if (list < 0 || list > 3)
        return 0;
    for (const std::string& line : complex_[size_t(list)]) {
        const std::vector<std::string_view> parts = HotKeyManagerSplitTabs(line);
        if (parts.size() == 2 && parts[0] == value) {
            if (const std::optional<int64_t> k = ToNumber(parts[1]))
                return THotKey(*k);
        }
    }
    return 0;
}

// Appends without looking for an older line of the same value. FindComplexHotKey returns the first
// match, so the caller must remove the old line for the new key to be found. The key is stored as
// a decimal number.
void THotKeyManager::AddComplexHotKey(int list, std::string_view value, THotKey key)
{
    if (list >= 0 && list <= 3)
        complex_[size_t(list)].push_back(std::string(value) + "\t" + std::to_string(key));
}

THotKey THotKeyManager::FindSymbolHotKey(int code, std::string_view font)
{
    THotKey found = 0;
    // The search also tidies the list, which is why the method is not const: lines without three
    // parts, with unreadable numbers or with a code outside 32-65535 are dropped on the way.
    // Returning true erases a line, so a match must return false to stay.
    std::erase_if(symbols_, [&](const std::string& line) {
        const std::vector<std::string_view> parts = HotKeyManagerSplitTabs(line);
        const std::optional<int64_t> c = parts.size() == 3 ? ToNumber(parts[1]) : std::nullopt;
        const std::optional<int64_t> k = parts.size() == 3 ? ToNumber(parts[2]) : std::nullopt;
        if (!c || !k || *c < 32 || *c > 65535)
            return true;
        if (!found && *c == code && parts[0] == font)
            found = THotKey(*k);
        return false;
    });
    return found;
}

std::optional<TSymbolHotKey> THotKeyManager::FindSymbolByKey(THotKey key)
{
    std::optional<TSymbolHotKey> found;
    // Applies the same tidying as FindSymbolHotKey, so looking up a key can also shorten the list.
    // The first valid line with the key wins, and the later ones are still checked.
    std::erase_if(symbols_, [&](const std::string& line) {
        const std::vector<std::string_view> parts = HotKeyManagerSplitTabs(line);
        const std::optional<int64_t> c = parts.size() == 3 ? ToNumber(parts[1]) : std::nullopt;
        const std::optional<int64_t> k = parts.size() == 3 ? ToNumber(parts[2]) : std::nullopt;
        if (!c || !k || *c < 32 || *c > 65535)
            return true;
        if (!found && THotKey(*k) == key)
            found = TSymbolHotKey { std::string(parts[0]), int(*c) };
        return false;
    });
    return found;
}

void THotKeyManager::LoadSettings(const TGeneralOptions& general)
{
    // The result is not needed here: after a failure there are simply no overrides, and the other
    // lists load regardless.
    LoadOverrideBlock(general.hotKeyOverridesEx);
    complex_ = general.complexCmdHotKeys;
    symbols_ = general.symbolHotKeys;
    favouriteSymbols_ = general.favSymbols;
}

void THotKeyManager::StoreSettings(TGeneralOptions& general) const
{
    // No overrides are stored as an empty block, not as a lone closing word; LoadOverrideBlock
    // reads both as none.
    general.hotKeyOverridesEx = overrides_.empty() ? std::vector<uint8_t> {} : OverrideBlock();
    general.complexCmdHotKeys = complex_;
    general.symbolHotKeys = symbols_;
    general.favSymbols = favouriteSymbols_;
}

std::string THotKeyManager::AppendHotKeyToCaption(int id, std::string_view caption) const
{
    // Anything from the first tab on is cut, so calling this again on a finished caption replaces
    // the key text and does not add a second one.
    std::string text(caption.substr(0, caption.find('\t')));
    if (const THotKey key = FirstHotKey(id))
        text += "\t" + HotKeyToText(key);
    return text;
}

bool THotKeyManager::HandleKey(uint8_t shift, uint8_t key)
{
    // A modifier alone must not reach pending_, or pressing Ctrl between the two strokes would end
    // the chord.
    if (key == vkShift || key == vkControl || key == vkMenu)
        return false;
    // Clear is treated as keypad 5, so both share one binding, except with Alt alone.
    if (key == vkClear && shift != ssAlt)
        key = vkNumpad5;
    // The second stroke adds only its key to the pending prefix; its modifiers are ignored, so it
    // counts the same with Ctrl held or released.
    if (IsChordPrefix(pending_))
        pending_ = WithSecondStroke(pending_, key);
    else
        pending_ = MakeHotKey(shift, key);
    const bool taken = ExecuteKey(pending_);
    // Only a prefix survives to the next key press. A finished or unknown chord is cleared, so the
    // key after it starts afresh.
    if (!IsChordPrefix(pending_))
        pending_ = 0;
    return taken;
}

// Builds the message but does not show it. The reason is read from the command manager's last
// check, so this must directly follow the IsCommandEnabled call that refused.
void THotKeyManager::PrepareRefusal(int id)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands || FailsSilently(id))
        return;
    const std::string name = commands->GetCommandName(id, TCommandManager::cnEmptyWhenUnknown);
    const std::string reason = commands->GetReasonText();
    if (commands->LastReason() == kReasonBeingRead) {
        refusal_ = DocBeingReadMessage();
    } else if (name.empty()) {
        refusal_ = FormatText(UiText(ctRefusalUnnamed), reason);
    } else {
        // The name goes into the first "%s", the reason into the second.
        std::string text = UiText(ctRefusalNamed);
        const size_t first = text.find("%s");
        if (first != std::string::npos) {
            text.replace(first, 2, name);
            // The search goes on behind the inserted name, so a "%s" inside the name itself is not
            // taken for the place of the reason.
            const size_t second = text.find("%s", first + name.size());
            if (second != std::string::npos)
                text.replace(second, 2, reason);
        }
        refusal_ = text;
    }
}

bool THotKeyManager::ExecuteComplex(const TComplexCommand& complex)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return false;
    switch (complex.list) {
    case clFont:
    case clFontSize: {
        const int id = complex.list == clFont ? cmFont : cmFontSize;
        // A refused command still counts as taken, so the key is not passed on as ordinary input.
        if (!commands->IsCommandEnabled(id))
            PrepareRefusal(id);
        else if (id == cmFont)
            commands->ExecuteWithArg<cmFont>(Utf8ToUtf16(complex.value));
        else
            commands->ExecuteWithArg<cmFontSize>(FontSizeHalfPointsOfText(Utf8ToUtf16(complex.value)));
        return true;
    }
    case clFontColor:
    case clHighlight: {
        const std::optional<int64_t> color = ToNumber(complex.value);
        if (!color)
            return false;
        const bool font = complex.list == clFontColor;
        // The colour is set first because the commands below run without an argument.
        if (actions_)
            actions_->SetCurrentColor(font ? 0 : 1, int32_t(*color));
        TDoc* doc = commands->GetTargetDoc();
        const bool inMode = commands->toolMode == (font ? tmFontColor : tmHighlight);
        const bool selection = doc && doc->Selection && !IsFragmentEmpty(doc->Selection.get());
        // The apply command is chosen only when the matching colour tool is already active and
        // text is selected. In other cases the plain tool command runs.
        const int id = inMode && selection ? (font ? cmApplyFontColor : cmApplyHighlight)
                                           : (font ? cmFontColor : cmHighlight);
        if (commands->IsCommandEnabled(id))
            commands->Execute(id);
        else
            PrepareRefusal(id);
        return true;
    }
    default:
        return false;
    }
}

bool THotKeyManager::ExecuteKey(THotKey key)
{
    if (key == 0)
        return false;
    // While a hint offers a help topic, the help key opens that topic before any binding is looked
    // up.
    if (hintHelpTopic != 0 && key == kHelpKey) {
        if (actions_)
            actions_->ShowHelpTopic(hintHelpTopic);
        return true;
    }
    // Ctrl with a digit, as a single stroke, tries the slot of that number first: Ctrl+3 asks for
    // slot 3. If the slot does not take it, the key goes on to the normal search.
    if (HotKeyShift(key) == ssCtrl && HotKeySecond(key) == 0 && HotKeyKey(key) >= vk0 && HotKeyKey(key) <= vk9
        && actions_ && actions_->GoToFastNavSlot(HotKeyKey(key) - vk0))
        return true;
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return false;
    refusal_.clear();
    executing_ = true;
    bool taken = false;
    try {
        // Commands win over everything that follows. Styles, symbols, complex values and palette
        // entries need a target document and are tried in that order.
        const int id = FindCommand(key);
        if (id >= 0) {
            taken = true;
            // A chord prefix finds command 0, which only keeps the prefix pending.
            if (id != 0) {
                if (commands->IsCommandEnabled(id))
                    commands->Execute(id);
                else
                    PrepareRefusal(id);
            }
        } else if (TDoc* doc = commands->GetTargetDoc()) {
            ICommandTarget* target = commands->GetTarget();
            // A target that is not ready blocks these lookups, and the key stays untaken.
            if (!target || target->IsReady()) {
                const int32_t style = doc->Styles ? doc->Styles->FindByHotKey(key) : -1;
                // Each lookup is skipped once an earlier one has matched, so a key shared by a
                // style and a symbol applies the style.
                const std::optional<TSymbolHotKey> symbol = style >= 0 ? std::nullopt : FindSymbolByKey(key);
                const std::optional<TComplexCommand> complex
                    = style >= 0 || symbol ? std::nullopt : FindComplexCommand(key);
                if (style >= 0) {
                    taken = true;
                    if (commands->IsCommandEnabled(cmStyle))
                        commands->ExecuteWithArg<cmStyle>(doc->Styles->At(style)->Name);
                    else
                        PrepareRefusal(cmStyle);
                } else if (symbol) {
                    taken = true;
                    if (commands->IsCommandEnabled(cmInsertSymbol) && actions_)
                        actions_->InsertSymbol(*doc, Utf8ToUtf16(symbol->font), symbol->code);
                    else
                        PrepareRefusal(cmInsertSymbol);
                } else if (complex) {
                    taken = ExecuteComplex(*complex);
                } else if (const int entry = actions_ ? actions_->PaletteEntryOfKey(key) : -1; entry >= 0) {
                    taken = true;
                    const bool selection = doc->Selection && !IsFragmentEmpty(doc->Selection.get());
                    // With a selection, and the format brush not active, the entry is applied at
                    // once; otherwise it is loaded. Each case checks its own command.
                    if (selection && commands->toolMode != tmFormatBrush) {
                        if (commands->IsCommandEnabled(cmApplyPaletteFormat))
                            actions_->UsePaletteEntry(entry, false);
                        else
                            PrepareRefusal(cmApplyPaletteFormat);
                    } else if (commands->IsCommandEnabled(cmLoadPaletteFormat)) {
                        actions_->UsePaletteEntry(entry, true);
                    } else {
                        PrepareRefusal(cmLoadPaletteFormat);
                    }
                }
                commands->StampActivity();
            }
        }
    } catch (...) {
        // The flag must be cleared on this path too, or the manager would seem to be executing for
        // good after an exception.
        executing_ = false;
        throw;
    }
    executing_ = false;
    if (actions_)
        actions_->RefreshCommandBars();
    if (!refusal_.empty()) {
        // The text is moved out and the member cleared before the message appears, so a key
        // handled while it is open starts without an old refusal.
        const std::string text = std::move(refusal_);
        refusal_.clear();
        if (actions_)
            actions_->ShowRefusal(text);
        else
            ShowOptionalMessageBox(text, TMessageKind::Information, kRefusalMessage);
    }
    return taken;
}

bool THotKeyManager::KeyDown(uint8_t shift, uint8_t key, bool fullScreen)
{
    // Plain Escape in full screen is taken before any binding or pending chord is considered.
    if (fullScreen && key == vkEscape && shift == 0) {
        RunCommand(cmFullScreen);
        return true;
    }
    return HandleKey(shift, key);
}

bool THotKeyManager::SysKeyDown(uint8_t shift, uint8_t key, bool numLock, bool rightAltHeld)
{
    // Reset on each key down, because SysChar reads it to tell whether this key has already been
    // dealt with.
    lastKeyHandled_ = false;
    const bool altAlone = (shift & ssAlt) && !(shift & ssShift) && !(shift & ssCtrl);
    const bool keypadDigit = key >= vkNumpad0 && key <= vkNumpad9;
    // With Num Lock off the keypad sends movement keys: 5 arrives as Clear, 0 as Insert, and the
    // others between Prior and Down.
    const bool keypadMove = key == vkClear || (key >= vkPrior && key <= vkDown) || key == vkInsert;
    keypadEntry_ = altAlone && (numLock ? keypadDigit : keypadMove);
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (key == vkX && doc && altAlone) {
        // Alt+X converts a character code only while no command holds that key; a user's binding
        // takes precedence.
        if (FindCommand(MakeHotKey(ssAlt, vkX)) < 0) {
            lastKeyHandled_ = true;
            if (ICommandTarget* target = commands->GetTarget())
                target->InsertCharCode("X");
            return true;
        }
        return HandleKey(shift, key);
    }
    if (doc && altAlone && numLock && keypadDigit) {
        // The first digit of a new code discards what an abandoned one left behind. Alt with 6 and
        // then 5 collects "65", which SysKeyUp hands over when Alt is released.
        if (!collecting_)
            digits_.clear();
        collecting_ = true;
        digits_ += char('0' + (key - vkNumpad0));
        return true;
    }
    // A lock key or a repeated Alt between the digits does not end the code (some keyboards and
    // input tools toggle Num Lock around each keypad key).
    if (collecting_ && (key == vkNumLock || key == vkCapital || key == vkMenu))
        return true;
    // Any other key abandons the code, so releasing Alt later inserts nothing.
    collecting_ = false;
    // Keys with the right Alt are left to the system, since many keyboard layouts type characters
    // with it.
    if (key == vkShift || key == vkControl || key == vkMenu || rightAltHeld)
        return false;
    const bool taken = HandleKey(shift, key);
    lastKeyHandled_ = taken;
    return taken;
}

bool THotKeyManager::SysKeyUp(uint8_t key)
{
    if (!collecting_)
        return false;
    // While a code is being collected, the release of a digit key is swallowed; only releasing Alt
    // completes the code.
    if (key != vkMenu)
        return true;
    collecting_ = false;
    TCommandManager* commands = GetCommandManager();
    if (ICommandTarget* target = commands ? commands->GetTarget() : nullptr)
        target->InsertCharCode(digits_);
    digits_.clear();
    return true;
}

bool THotKeyManager::SysChar(uint8_t shift, uint8_t key)
{
    // Without this test, a key already run by SysKeyDown would run a second time when its
    // character message arrives.
    if (lastKeyHandled_)
        return false;
    return HandleKey(shift, key);
}

void THotKeyManager::RegisterGlobalHotKeys(const std::vector<int>& ids)
{
    // The old registrations go first, so calling this again after the keys have changed leaves
    // none of them behind.
    UnregisterGlobalHotKeys();
    for (const int id : ids) {
        const THotKey key = FirstHotKey(id);
        if (key == 0)
            continue;
        // Only successful registrations are noted, so unregistering never releases an id that was
        // refused. Just the first key of each command is registered.
        if (actions_ && actions_->RegisterSystemHotKey(id, key))
            registered_.push_back(id);
    }
}

void THotKeyManager::UnregisterGlobalHotKeys()
{
    for (const int id : registered_) {
        if (actions_)
            actions_->UnregisterSystemHotKey(id);
    }
    registered_.clear();
}

void THotKeyManager::RegisterEscapeHotKey()
{
    if (escapeRegistered_)
        return;
    // The flag takes the result of the attempt, so a failed registration can be tried again, while
    // a successful one is not repeated.
    escapeRegistered_ = actions_ && actions_->RegisterSystemHotKey(kEscapeHotKeyId, MakeHotKey(0, vkEscape));
}

void THotKeyManager::UnregisterEscapeHotKey()
{
    // Repeated calls are harmless: the key is released only if it was registered.
    if (!escapeRegistered_)
        return;
    if (actions_)
        actions_->UnregisterSystemHotKey(kEscapeHotKeyId);
    escapeRegistered_ = false;
}

} // namespace vel
