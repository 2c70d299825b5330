/*
 * Turns a toolbar settings record, a run of tagged little-endian entries, into fields and back,
 * and answers what the bars ask of those fields. Reset sets the defaults, Load lays a record's
 * entries over the present values, and Build writes the fields in the same layout. Zero widths and
 * rows and an absent command list mean "not set", and the getters then fall back to a default.
 * Kind picks between two sets of defaults, so it has to be set before Reset or Load runs.
 */
#include "commands/toolbars/ToolbarSettings.h"
#include "commands/toolbars/ToolbarMetrics.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// Little-endian readers and writers of the record's fields.
int32_t ReadI32(std::span<const uint8_t> bytes, size_t at)
{
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24);
}

void PutI32(std::vector<uint8_t>& out, int32_t value)
{
    // The shifts work on the unsigned bits, so a negative value is stored in two's complement and
    // ReadI32 gets it back. 258 becomes the bytes 2, 1, 0, 0.
    const uint32_t v = uint32_t(value);
    out.insert(out.end(), { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) });
}

// Four bytes precede each entry's data: the tag, then the data's length without this header. A
// scalar entry thus takes 8 bytes in all.
void PutHeader(std::vector<uint8_t>& out, int16_t tag, size_t length)
{
    const uint16_t t = uint16_t(tag);
    const uint16_t n = uint16_t(length);
    out.insert(out.end(), { uint8_t(t), uint8_t(t >> 8), uint8_t(n), uint8_t(n >> 8) });
}

void PutScalar(std::vector<uint8_t>& out, int16_t tag, int32_t value)
{
    PutHeader(out, tag, 4);
    PutI32(out, value);
}

// The scalar tags carry an i32; one shorter than that is damaged and is skipped whole.
constexpr size_t kScalarLength = 4;

// Computed on each call because the toolbar DPI can change: at 144 DPI the limit is one and a half
// times its 96-DPI value.
int32_t SmallestStorableWidth()
{
    return ScaleToolbar(kSmallestStorableWidth96);
}

} // namespace

// Kind and WideScreen are read here but not changed; they decide the defaults that differ between
// the kinds.
void TToolbarSettings::Reset()
{
    const bool bands = Kind == tkToolBands;
    Modified = false;
    CustomizeContext = false;
    IconBrightness = bands ? 1 : 4;
    CommandRows = bands ? 3 : 2;
    CompactSpacing = true;
    ButtonSize = bands && WideScreen ? bsNormal : bsSmall;
    ShowNames = true;
    TooltipMode = ttAdvanced;
    ShowPreviews = true;
    DisabledToolbars.clear();
    if (bands)
        DisabledToolbars = { 7, 8, 9 };
    Widths.fill(0);
    Rows.fill(0);
    for (auto& list : Commands)
        list.reset();
    SideWidth = 0;
    ComboWidths.clear();
}

void TToolbarSettings::Load(std::span<const uint8_t> record)
{
    // Any non-empty record counts as modified, even when none of its entries can be used.
    Modified = !record.empty();
    const bool bands = Kind == tkToolBands;
    std::array<bool, kToolbarCount> listRead {};
    size_t p = 0;
    // p never passes the end, because each length is checked before p moves, so this unsigned
    // subtraction cannot wrap.
    while (record.size() - p >= 4) {
        const int16_t tag = int16_t(uint16_t(record[p]) | uint16_t(record[p + 1]) << 8);
        const size_t length = size_t(record[p + 2]) | size_t(record[p + 3]) << 8;
        const size_t start = p + 4;
        if (length > record.size() - start)
            break; // a truncated last entry is dropped
        // Moved on before the data is looked at, so a case may leave early without losing its
        // place in the record.
        p = start + length;
        const std::span<const uint8_t> data = record.subspan(start, length);
        const bool scalar = length >= kScalarLength;
        const int32_t value = scalar ? ReadI32(data, 0) : 0;
        switch (tag) {
        case ttgCustomizeContext:
            if (scalar)
                CustomizeContext = value != 0;
            break;
        case ttgIconBrightness:
            // Only the low byte is judged. Out of range falls back to Reset's default for the
            // kind: 5 becomes 1 for tool bands and 4 otherwise.
            if (scalar)
                IconBrightness = uint8_t(value) > 4 ? (bands ? 1 : 4) : uint8_t(value);
            break;
        case ttgCommandRows:
            if (scalar)
                CommandRows = uint8_t(value) == 0 || uint8_t(value) > 5 ? (bands ? 3 : 2) : uint8_t(value);
            break;
        case ttgCompactSpacing:
            if (scalar)
                CompactSpacing = value != 0;
            break;
        case ttgButtonSize:
            if (scalar)
                ButtonSize = std::min<uint8_t>(uint8_t(value), bsLarge);
            break;
        case ttgDisabled:
            // The entry replaces the whole list, so an empty one means that no toolbar is
            // disabled.
            DisabledToolbars.clear();
            for (size_t i = 0; i + 4 <= length; i += 4) {
                const uint8_t index = ToolbarCodeToIndex(ReadI32(data, i));
                if (index != kNoToolbar && index != kDocBarToolbar)
                    DisabledToolbars.push_back(index);
            }
            break;
        case ttgShowNames:
            if (scalar)
                ShowNames = value != 0;
            break;
        case ttgTooltipMode:
            // A mode beyond the three known delays is read as the default.
            if (scalar)
                TooltipMode = uint8_t(value) > ttBriefThenAdvanced ? uint8_t(ttAdvanced) : uint8_t(value);
            break;
        case ttgShowPreviews:
            if (scalar)
                ShowPreviews = value != 0;
            break;
        case ttgWidths:
        case ttgRows:
            for (size_t i = 0; i + 8 <= length; i += 8) {
                const uint8_t index = ToolbarCodeToIndex(ReadI32(data, i));
                const int32_t amount = ReadI32(data, i + 4);
                if (index == kNoToolbar || index == kHelpToolbar)
                    continue;
                // An amount too small to use is skipped, which leaves the field as it was.
                if (tag == ttgWidths && amount >= SmallestStorableWidth())
                    Widths[index] = amount;
                else if (tag == ttgRows && amount > 0)
                    Rows[index] = amount;
            }
            break;
        case ttgCommands: {
            if (!scalar)
                break;
            const uint8_t index = ToolbarCodeToIndex(value);
            // The first list for a toolbar wins; later ones in the same record are ignored. For
            // scalar tags the last entry wins.
            if (index == kNoToolbar || listRead[index])
                break;
            listRead[index] = true;
            std::vector<int> ids;
            for (size_t i = 4; i + 4 <= length; i += 4) {
                const int32_t id = ReadI32(data, i);
                if (id != 0) // 0 ends a list in the bars; it never belongs inside one
                    ids.push_back(id);
            }
            Commands[index] = std::move(ids);
            break;
        }
        case ttgSideWidth:
            if (scalar)
                SideWidth = std::max(SmallestStorableWidth(), value);
            break;
        case ttgComboWidths:
            // Each entry is three 4-byte fields. A length that is not a multiple of 12 drops them
            // all, whereas the other lists ignore only the odd bytes at their end.
            if (length % 12 == 0)
                for (size_t i = 0; i < length; i += 12)
                    ComboWidths.push_back(
                        { uint32_t(ReadI32(data, i)), uint32_t(ReadI32(data, i + 4)), ReadI32(data, i + 8) });
            break;
        default:
            // Skipped by its length and not remembered, so Build will not write it back.
            break; // a tag of a later version
        }
    }
}

std::vector<uint8_t> TToolbarSettings::Build() const
{
    std::vector<uint8_t> out;
    PutScalar(out, ttgCustomizeContext, CustomizeContext ? 1 : 0);
    PutScalar(out, ttgIconBrightness, IconBrightness);
    PutScalar(out, ttgCommandRows, CommandRows);
    PutScalar(out, ttgCompactSpacing, CompactSpacing ? 1 : 0);
    PutScalar(out, ttgButtonSize, ButtonSize);
    std::vector<int> disabled = DisabledToolbars;
    // Sorting a copy makes the bytes independent of the order in which toolbars were disabled.
    std::sort(disabled.begin(), disabled.end());
    // Written even when empty: without it, Load after Reset would leave the tool bands' default 7,
    // 8 and 9 disabled.
    PutHeader(out, ttgDisabled, 4 * disabled.size());
    for (int index : disabled)
        PutI32(out, ToolbarIndexToCode(index));
    PutScalar(out, ttgShowNames, ShowNames ? 1 : 0);
    PutScalar(out, ttgTooltipMode, TooltipMode);
    PutScalar(out, ttgShowPreviews, ShowPreviews ? 1 : 0);
    for (const auto& [tag, values] : { std::pair { ttgWidths, &Widths }, std::pair { ttgRows, &Rows } }) {
        // Counted first because the header needs the length. The test must match the one in the
        // loop below: two set toolbars give 16 bytes.
        const size_t used
            = size_t(std::count_if(values->begin(), values->end(), [](int32_t v) { return v != 0; }));
        if (used == 0)
            continue;
        PutHeader(out, tag, 8 * used);
        for (int i = 0; i < kToolbarCount; ++i)
            if ((*values)[size_t(i)] != 0) {
                PutI32(out, ToolbarIndexToCode(i));
                PutI32(out, (*values)[size_t(i)]);
            }
    }
    for (int i = 0; i < kToolbarCount; ++i) {
        const auto& list = Commands[size_t(i)];
        if (!list)
            continue;
        // The toolbar's code comes before the ids, hence the extra one: three ids give 16 bytes.
        // An empty list is still written, as it differs from no list.
        PutHeader(out, ttgCommands, 4 * (list->size() + 1));
        PutI32(out, ToolbarIndexToCode(i));
        for (int id : *list)
            PutI32(out, id);
    }
    // A written zero would be raised by Load to the smallest width instead of staying "not set".
    if (SideWidth > 0)
        PutScalar(out, ttgSideWidth, SideWidth);
    if (!ComboWidths.empty()) {
        PutHeader(out, ttgComboWidths, 12 * ComboWidths.size());
        for (const TComboWidthEntry& entry : ComboWidths) {
            PutI32(out, int32_t(entry.toolbarCode));
            PutI32(out, int32_t(entry.commandId));
            PutI32(out, entry.width);
        }
    }
    return out;
}

bool TToolbarSettings::IsDisabled(int index) const
{
    return std::find(DisabledToolbars.begin(), DisabledToolbars.end(), index) != DisabledToolbars.end();
}

std::vector<int> TToolbarSettings::CommandList(int index) const
{
    // A stored list is used even when empty, giving a bar without commands; only an absent one
    // brings the defaults.
    if (index >= 0 && index < kToolbarCount && Commands[size_t(index)])
        return *Commands[size_t(index)];
    const std::span<const int> list = Kind == tkClassic && index == kClassicBar
        ? ClassicToolbarCommands()
        : DefaultToolbarCommands(index);
    return { list.begin(), list.end() };
}

int32_t TToolbarSettings::GetComboWidth(
    int index, int commandId, int32_t scrollBarWidth, int32_t monitorWidth) const
{
    const uint32_t code = uint32_t(ToolbarIndexToCode(index));
    const TComboWidthEntry* found = nullptr;
    // No early exit, so the last of several entries for the same combo box counts.
    for (const TComboWidthEntry& entry : ComboWidths)
        if (entry.toolbarCode == code && entry.commandId == uint32_t(commandId))
            found = &entry;
    if (!found)
        return ScaleToolbar(DefaultComboWidth96(commandId, ButtonSize, CompactSpacing));
    // A stored width is not scaled by DPI but held between two scroll bars and a quarter of the
    // monitor. With 17 and 1920 the range is 34 to 480, so 600 gives 480. On a very narrow monitor
    // the lower bound wins.
    return std::min(
        std::max(found->width, 2 * scrollBarWidth), std::max(monitorWidth / 4, 2 * scrollBarWidth));
}

void TToolbarSettings::SetComboWidth(int index, int commandId, int32_t width)
{
    const uint32_t code = uint32_t(ToolbarIndexToCode(index));
    // Old entries go first, so one at most remains; a width of zero or less only removes, which
    // brings the default back.
    std::erase_if(ComboWidths, [&](const TComboWidthEntry& entry) {
        return entry.toolbarCode == code && entry.commandId == uint32_t(commandId);
    });
    if (width > 0)
        ComboWidths.push_back({ code, uint32_t(commandId), width });
    Modified = true;
}

int TToolbarSettings::GetToolbarRows(int index) const
{
    if (index >= 0 && index < kToolbarCount && Rows[size_t(index)] > 0)
        return Rows[size_t(index)];
    return DefaultSideRows(index);
}

int32_t TToolbarSettings::GetSideBandWidth() const
{
    return SideWidth > 0 ? SideWidth : ScaleToolbar(DefaultSideWidth96(ButtonSize, CompactSpacing));
}

} // namespace vel
