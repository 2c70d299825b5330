// The arguments of the commands that take one (ids from 200000). Each such command names its record
// once, by a specialisation of TCommandArgOf below, and its row of the command table names the same
// kind of argument (the table checks that both agree when it compiles, the manager when a handler
// registers). The manager's calls take the record of the command they run: code that hands a command
// a wrong argument, or an argument to a command that takes none, does not compile, and a handler
// receives its own record rather than something it has to guess at.
#pragma once

#include "commands/manager/CommandRows.h"
#include "services/CommandIds.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>

namespace vel {

// A zoom: a percentage, or a fitting zoom.
struct TZoomArg {
    uint16_t percent = 100;
    uint8_t mode = 0; // 0 a percentage, else a fitting zoom (TZoomMode)
};

// The zoom step: in or out by `step` percentage points, keeping the document point under a window
// point where it shows: the given point (pixels from the document area's top left), or the area's
// centre when there is none.
struct TZoomStepArg {
    bool increase = true;
    bool atPoint = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t step = 10;
};

// The favourite link to write: the document and the subfolder (relative to the favourites folder;
// empty for the folder itself).
struct TAddToFavoritesOptions {
    std::filesystem::path document;
    std::filesystem::path subfolder;
};

// Every record an argument can be, in the order of TArgKind (CommandRows.h, after None). Inside the manager
// an argument travels as this variant; the typed calls put in and take out the command's own record.
using TCommandArg = std::variant<std::u16string, int32_t, TZoomArg, TZoomStepArg, TAddToFavoritesOptions>;

namespace detail {
template <typename T, typename TVariant> struct TArgIndex;
template <typename T, typename... TRecords> struct TArgIndex<T, std::variant<TRecords...>> {
    static constexpr size_t Find()
    {
        size_t index = 0;
        bool found = false;
        ((found = found || std::is_same_v<T, TRecords>, index += found ? 0 : 1), ...);
        return index;
    }
    static constexpr size_t value = Find();
};
} // namespace detail

// The kind of a record; a type that is no record of TCommandArg does not compile.
template <typename T> constexpr TArgKind ArgKindOfRecord()
{
    constexpr size_t index = detail::TArgIndex<T, TCommandArg>::value;
    static_assert(
        index < std::variant_size_v<TCommandArg>, "a command argument must be one of TCommandArg's records");
    return TArgKind(index + 1);
}
static_assert(ArgKindOfRecord<std::u16string>() == TArgKind::Text
        && ArgKindOfRecord<int32_t>() == TArgKind::Number && ArgKindOfRecord<TZoomArg>() == TArgKind::Zoom
        && ArgKindOfRecord<TZoomStepArg>() == TArgKind::ZoomStep
        && ArgKindOfRecord<TAddToFavoritesOptions>() == TArgKind::FavoriteLink,
    "TArgKind follows the order of TCommandArg's records");

// The record of each command that takes an argument; a command without a specialisation takes none.
template <TCommandId Id> struct TCommandArgOf;
template <typename TRecord> struct TTakesArg {
    using Type = TRecord;
};
// Add favourite link: the link to write.
template <> struct TCommandArgOf<cmAddFavoriteLink> : TTakesArg<TAddToFavoritesOptions> {
};
// Open link target: the link's target (an address, a file, a bookmark).
template <> struct TCommandArgOf<cmOpenLinkTarget> : TTakesArg<std::u16string> {
};
// Go to a place: 0 a page, 1 a section, 3 a line.
template <> struct TCommandArgOf<cmGoToPlace> : TTakesArg<int32_t> {
};
// Change case to a kind: a TCaseMode from Upper to Heading.
template <> struct TCommandArgOf<cmChangeCaseKind> : TTakesArg<int32_t> {
};
// Insert pictures: the folder the picture dialog proposes (empty: none).
template <> struct TCommandArgOf<cmInsertPictureFiles> : TTakesArg<std::u16string> {
};
template <> struct TCommandArgOf<cmZoom> : TTakesArg<TZoomArg> {
};
template <> struct TCommandArgOf<cmZoomStep> : TTakesArg<TZoomStepArg> {
};
// Style: the style's name.
template <> struct TCommandArgOf<cmStyle> : TTakesArg<std::u16string> {
};
// The Tabs dialog: the tab stop it selects first (kNoTabPosition for none).
template <> struct TCommandArgOf<cmTabsAt> : TTakesArg<int32_t> {
};
// Outline level: 0-8 for levels 1-9, 9 for body text.
template <> struct TCommandArgOf<cmOutlineLevel> : TTakesArg<int32_t> {
};
// Font: the font's name.
template <> struct TCommandArgOf<cmFont> : TTakesArg<std::u16string> {
};
// Font size: in half-points.
template <> struct TCommandArgOf<cmFontSize> : TTakesArg<int32_t> {
};
// Font colour, underline kind and underline colour: the value; -1 leaves the attribute as it is.
template <> struct TCommandArgOf<cmFontColorValue> : TTakesArg<int32_t> {
};
template <> struct TCommandArgOf<cmUnderlineKindValue> : TTakesArg<int32_t> {
};
template <> struct TCommandArgOf<cmUnderlineColorValue> : TTakesArg<int32_t> {
};
// Cell shading: the colour.
template <> struct TCommandArgOf<cmCellShadingValue> : TTakesArg<int32_t> {
};

// The command takes an argument; its record is TCommandArgRecord<Id>.
template <TCommandId Id>
concept CommandTakesArg = requires
{
    typename TCommandArgOf<Id>::Type;
};
template <TCommandId Id>
requires CommandTakesArg<Id>
using TCommandArgRecord = typename TCommandArgOf<Id>::Type;

} // namespace vel
