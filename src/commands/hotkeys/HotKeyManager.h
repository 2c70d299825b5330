// THotKeyManager: keys to commands. A key with its shift state, or a two-stroke chord such as Ctrl+K
// followed by a letter, runs a command through the command manager after the enabling check; a key
// bound to a disabled command tells the user why. Besides commands a key can carry a complex command
// (a font, font size, font colour or highlight colour), a symbol, a paragraph style of the document or
// a Format Palette entry. The built-in bindings come from the compiled key table; the user's changes
// are an override block kept in the settings.
//
// The manager knows keys only as the program's key codes (HotKeyValue.h): the window layer turns its
// key events into these codes in one place and hands them to KeyDown, SysKeyDown, SysKeyUp and
// SysChar.
#pragma once

#include "commands/hotkeys/HotKeyValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
struct TGeneralOptions;

// What a hot key does outside the command table; the program shell implements it.
class IHotKeyActions {
public:
    virtual ~IHotKeyActions() = default;
    // Jumps to the fast-navigation slot of a digit; false when the slot is not set.
    virtual bool GoToFastNavSlot(int digit) = 0;
    virtual void ShowHelpTopic(uint32_t topic) = 0;
    // Inserts a character in a font into the target document.
    virtual void InsertSymbol(TDoc& doc, std::u16string_view font, int code) = 0;
    // The current colour of the font-colour (kind 0) or highlight (kind 1) tools.
    virtual void SetCurrentColor(int kind, int32_t color) = 0;
    // The Format Palette entry bound to a key, or -1; applying it to the selection or loading it into
    // the Format Brush.
    virtual int PaletteEntryOfKey(THotKey key) = 0;
    virtual void UsePaletteEntry(int entry, bool loadIntoBrush) = 0;
    // The name of a Format Palette entry, and taking its key away (the Hot Keys dialog reassigns it).
    virtual std::string PaletteEntryName(int entry) { return std::to_string(entry + 1); }
    virtual void ClearPaletteHotKey(int entry) { (void)entry; }
    // The command bars show the new states.
    virtual void RefreshCommandBars() = 0;
    // The user's answer to the refusal message (kind Information, optional message 43).
    virtual void ShowRefusal(const std::string& text) = 0;
    // Registers a key as a system-wide hot key with an id (the main window handles it); false when
    // another program owns it.
    virtual bool RegisterSystemHotKey(int id, THotKey key) = 0;
    virtual void UnregisterSystemHotKey(int id) = 0;
};

// The complex-command lists: value, a tab, the hot key in decimal.
enum TComplexList : int { clFont = 0, clFontSize = 1, clFontColor = 2, clHighlight = 3 };

struct TComplexCommand {
    int list = -1;
    int line = -1;
    std::string value;
};

struct TSymbolHotKey {
    std::string font;
    int code = 0;
};

class THotKeyManager {
public:
    THotKeyManager();

    // The shell's actions; null runs none of them (keys then only reach commands).
    void SetActions(IHotKeyActions* actions) { actions_ = actions; }
    IHotKeyActions* Actions() const { return actions_; }

    // --- Bindings ---
    // The command bound to a key, or -1.
    int FindCommand(THotKey key) const;
    // The command's current keys: its override record when it has one, else its built-in keys.
    std::vector<THotKey> GetCommandHotKeys(int id) const;
    std::vector<THotKey> GetDefaultHotKeys(int id) const;
    // The first current key of a command (after the aliases of commands that share a key), or 0.
    THotKey FirstHotKey(int id) const;
    // Replaces the command's key list by an override record (an empty list unbinds every key).
    void SetCommandHotKeys(int id, const std::vector<THotKey>& keys);
    void AddHotKey(int id, THotKey key);
    void RemoveHotKey(int id, THotKey key);
    // The built-in keys apply again.
    void DeleteOverride(int id);
    static bool IsChordPrefix(THotKey key) { return IsChordPrefixKey(key); }

    // The override block as stored: records {id, n, n keys} (32-bit little-endian), closed by a zero.
    std::vector<uint8_t> OverrideBlock() const;
    // Reads a stored block; a malformed block is dropped whole (the built-in keys apply) and false
    // returned.
    bool LoadOverrideBlock(const std::vector<uint8_t>& block);

    // --- Complex commands and symbols ---
    std::optional<TComplexCommand> FindComplexCommand(THotKey key) const;
    THotKey FindComplexHotKey(int list, std::string_view value) const;
    void AddComplexHotKey(int list, std::string_view value, THotKey key);
    std::array<std::vector<std::string>, 4>& ComplexLists() { return complex_; }
    // The key of a symbol, 0 when none; the symbol of a key. Malformed lines are removed when met.
    THotKey FindSymbolHotKey(int code, std::string_view font);
    std::optional<TSymbolHotKey> FindSymbolByKey(THotKey key);
    std::vector<std::string>& SymbolHotKeys() { return symbols_; }

    // --- Settings ---
    // Takes the override block, the complex lists and the symbol keys from the early settings.
    void LoadSettings(const TGeneralOptions& general);
    // Writes them back into the settings record (before the settings are saved).
    void StoreSettings(TGeneralOptions& general) const;

    // --- Captions ---
    // The caption up to its first tab, then a tab and the text of the command's first key.
    std::string AppendHotKeyToCaption(int id, std::string_view caption) const;

    // --- Keys ---
    // Runs a key with its shift state; true when it was taken.
    bool HandleKey(uint8_t shift, uint8_t key);
    // A key-down forwarded by the document window or another control of the main window.
    bool KeyDown(uint8_t shift, uint8_t key, bool fullScreen);
    // A key pressed while Alt is held (the keypad flags tell how the key was typed).
    bool SysKeyDown(uint8_t shift, uint8_t key, bool numLock, bool rightAltHeld);
    // A key released while Alt keys are being collected; Alt itself ends the collection.
    bool SysKeyUp(uint8_t key);
    // The character of an Alt stroke whose key-down was not taken; `key` is its key code in the
    // active keyboard layout.
    bool SysChar(uint8_t shift, uint8_t key);
    THotKey PendingKey() const { return pending_; }
    // The last Alt key press was a numeric-keypad key (the document window reads it).
    bool KeypadEntry() const { return keypadEntry_; }
    bool Collecting() const { return collecting_; }
    // The help topic of the hint a command bar shows now (0 none); F1 opens it.
    uint32_t hintHelpTopic = 0;

    // --- System-wide keys ---
    // Registers the first key of each listed command as a system-wide hot key (after unregistering
    // the previous ones).
    void RegisterGlobalHotKeys(const std::vector<int>& ids);
    void UnregisterGlobalHotKeys();
    const std::vector<int>& RegisteredIds() const { return registered_; }
    // Escape as system-wide hot key 50, around long operations and mouse captures.
    void RegisterEscapeHotKey();
    void UnregisterEscapeHotKey();
    bool EscapeRegistered() const { return escapeRegistered_; }

private:
    bool ExecuteKey(THotKey key);
    bool ExecuteComplex(const TComplexCommand& complex);
    void PrepareRefusal(int id);
    // The override record of a command: index of its id word in the block, or -1.
    struct TOverride {
        int id;
        std::vector<THotKey> keys;
    };
    const TOverride* FindOverride(int id) const;

    IHotKeyActions* actions_ = nullptr;
    std::vector<THotKey> defaultKeys_;
    std::vector<int> defaultCommands_;
    std::vector<int> registered_;
    THotKey pending_ = 0;
    std::vector<TOverride> overrides_; // newest first, at most one per command
    std::array<std::vector<std::string>, 4> complex_;
    std::vector<std::string> symbols_;
    std::vector<std::string> favouriteSymbols_;
    bool lastKeyHandled_ = false;
    bool executing_ = false;
    bool keypadEntry_ = false;
    bool collecting_ = false;
    bool escapeRegistered_ = false;
    std::string digits_;
    std::string refusal_;
};

// The optional message that tells why a key did nothing.
inline constexpr int kRefusalMessage = 43;

// The system-wide hot-key id of Escape.
inline constexpr int kEscapeHotKeyId = 50;

// The single manager; null outside the engine's set-up (the hot-key unit creates it).
THotKeyManager* GetHotKeyManager();

// The built-in key table: 169 keys followed by 169 command ids (32-bit little-endian), sorted by id.
struct TDefaultHotKeys {
    std::vector<THotKey> keys;
    std::vector<int> commands;
};
TDefaultHotKeys ReadHotKeyTable(const uint8_t* bytes, size_t size);

} // namespace vel
