// The fixed facts about the 32 toolbars: their codes in stored records, names, which ones follow the
// selection, their default command lists, rows and widths, and which commands get a drop arrow or a
// combo box. Everything here is data the settings record, the bars and the bands share.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vel {

inline constexpr int kToolbarCount = 32;
inline constexpr uint8_t kNoToolbar = 255;
inline constexpr int kFirstContextToolbar = 10;
inline constexpr int kLastContextToolbar = 29;
inline constexpr int kHelpToolbar = 30;
inline constexpr int kDocBarToolbar = 31;
inline constexpr int kTableToolbar = 19;
inline constexpr int kClassicBar = 7;
// A hidden row break inside a stored command list (a new row without a control).
inline constexpr int kHiddenRowBreak = -2;

// The code that names a toolbar in a stored record (1..32), and back (kNoToolbar for any other value).
int ToolbarIndexToCode(int index);
uint8_t ToolbarCodeToIndex(int32_t code);
// The toolbar's name; "\r" breaks it into lines. OneLineToolbarName puts a blank instead.
std::string_view ToolbarName(int index);
std::string ToolbarOneLineName(int index);
bool IsContextToolbar(int index);
// Rows of a toolbar when the bands stand at a side and the user set none.
int DefaultSideRows(int index);
// The commands a toolbar shows when the user gave it no list of its own.
std::span<const int> DefaultToolbarCommands(int index);
// The single bar of the classic style.
std::span<const int> ClassicToolbarCommands();

// Button sizes (settings byte).
enum TButtonSize : uint8_t { bsSmall = 0, bsNormal = 1, bsLarge = 2 };

// Default width at 96 DPI of a toolbar in the top band.
int32_t DefaultToolbarWidth96(int index, int buttonSize, bool compact);
// Width at 96 DPI of the side band's column when the user set none.
int32_t DefaultSideWidth96(int buttonSize, bool compact);
// The smallest width a stored toolbar width may have, at 96 DPI.
inline constexpr int32_t kSmallestStorableWidth96 = 36;

// The argument commands shown as combo boxes, their default widths and whether they take typing.
bool IsComboCommand(int id);
bool IsEditableCombo(int id);
int32_t DefaultComboWidth96(int id, int buttonSize, bool compact);

// Buttons with a separate drop arrow, and buttons whose whole face drops a menu.
bool IsSplitButton(int id);
bool IsMenuButton(int id);

// The Document Bar's bits of the View flags.
inline constexpr uint32_t kViewDocBarExtensions = 1u << 7; // file extensions on the tabs
inline constexpr uint32_t kViewDocBarHidesWithSingleDoc = 1u << 8;
inline constexpr uint32_t kViewDocBarSorted = 1u << 10;
inline constexpr uint32_t kViewDocBarNotVertical = 1u << 11; // vertical tabs while clear
inline constexpr uint32_t kViewDocBarCentered = 1u << 15;
inline constexpr uint32_t kViewDocBarMaximumWidth = 1u << 16;
// The View flag a Document Bar option command toggles (0 for other commands).
uint32_t DocBarOptionFlag(int id);

// The image of another command that a command shows (itself when it has no alias).
int ImageAlias(int id);

} // namespace vel
