// TToolbarSettings: every choice the user made about the toolbars of one toolbar style (tool bands or
// classic toolbars): the look of the bars, the switched-off toolbars, and per toolbar its command
// list, width and rows. Stored as one binary record of tagged entries in the settings ("Toolbars" and
// "ToolbarsClassic" of the section "General"); tags this version does not know are skipped, so a
// record written by a later version still loads.
#pragma once

#include "commands/toolbars/ToolbarTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vel {

enum TToolbarKind : uint8_t { tkToolBands = 0, tkClassic = 1 };
enum TTooltipMode : uint8_t { ttBrief = 0, ttAdvanced = 1, ttBriefThenAdvanced = 2 };

// A user width of a combo box on a toolbar.
struct TComboWidthEntry {
    uint32_t toolbarCode = 0;
    uint32_t commandId = 0;
    int32_t width = 0;
    bool operator==(const TComboWidthEntry&) const = default;
};

// The record's tags.
enum TToolbarTag : int16_t {
    ttgCustomizeContext = 5,
    ttgIconBrightness = 10,
    ttgCommandRows = 20,
    ttgCompactSpacing = 30,
    ttgButtonSize = 35,
    ttgDisabled = 40,
    ttgShowNames = 50,
    ttgTooltipMode = 60,
    ttgShowPreviews = 62,
    ttgWidths = 70,
    ttgRows = 75,
    ttgCommands = 80,
    ttgSideWidth = 100,
    ttgComboWidths = 110,
};

class TToolbarSettings {
public:
    explicit TToolbarSettings(TToolbarKind kind = tkToolBands)
        : Kind(kind)
    {
        Reset();
    }

    TToolbarKind Kind;
    bool Modified = false;
    bool CustomizeContext = false;
    uint8_t IconBrightness = 1;
    uint8_t CommandRows = 3;
    bool CompactSpacing = true;
    uint8_t ButtonSize = bsNormal;
    bool ShowNames = true;
    uint8_t TooltipMode = ttAdvanced;
    bool ShowPreviews = true;
    std::vector<int> DisabledToolbars;
    std::array<int32_t, kToolbarCount> Widths {};
    std::array<int32_t, kToolbarCount> Rows {};
    std::array<std::optional<std::vector<int>>, kToolbarCount> Commands {};
    int32_t SideWidth = 0;
    std::vector<TComboWidthEntry> ComboWidths;

    // Whether the screen is wide enough (more than 13 inches of pixels at the screen's DPI) for the
    // Normal buttons that the tool bands start with; set before Reset.
    bool WideScreen = true;

    // The defaults of the object's kind; Modified becomes false.
    void Reset();
    // Reads a record (the bytes of the stored value). Modified := the record is not empty.
    void Load(std::span<const uint8_t> record);
    // The record of the current values (what Save writes while Modified).
    std::vector<uint8_t> Build() const;
    // The stored value after an exit: the record while Modified, else nothing.
    std::vector<uint8_t> Save() const { return Modified ? Build() : std::vector<uint8_t>(); }

    bool IsDisabled(int index) const;
    // The toolbar's command list: its own list, else its default list (the classic bar of the
    // classic style has its own default).
    std::vector<int> CommandList(int index) const;
    // The stored width of a combo box: the last matching entry, raised to two scroll-bar widths and
    // limited to a quarter of the monitor; without an entry the default width for the current button
    // size and spacing. Pixels at the current DPI.
    int32_t GetComboWidth(int index, int commandId, int32_t scrollBarWidth, int32_t monitorWidth) const;
    // Replaces the entries of that toolbar and command; a width of 0 or less only removes them.
    void SetComboWidth(int index, int commandId, int32_t width);
    // Rows of a toolbar in a side band.
    int GetToolbarRows(int index) const;
    // Width of the side band's column.
    int32_t GetSideBandWidth() const;
};

} // namespace vel
