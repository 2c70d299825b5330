// The list tables of the Word binary writer: each list the document uses as a list definition with
// its levels, one override entry naming it (paragraphs refer to lists by the override's number), and
// the table of list names.
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/TabStops.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

#include <algorithm>
#include <array>

namespace vel::docwrite {

namespace {

// FIB offsets of the list tables.
constexpr size_t kFibPlfLst = 738;
constexpr size_t kFibPlfLfo = 746;
constexpr size_t kFibSttbListNames = 882;

// A list's identifier in the file: its save number above this base.
constexpr uint32_t kLsidBase = 0xFFFF;
constexpr uint16_t kNoStyle = 0x0FFF;
constexpr uint16_t kSprmPChgTabs = 0xC615;
constexpr uint16_t kSprmCPbiIBullet = 0x6887;
constexpr uint16_t kSprmCPbiGrf = 0x4888;
constexpr size_t kMaxGrpprl = 255; // the level's property lengths are bytes

} // namespace

// Where each level's number placeholders stand in its text: the 1-based position of the first
// occurrence of each level's placeholder, in level order.
std::array<uint8_t, 9> ListNumberPositions(const std::u16string& text)
{
    std::array<uint8_t, 9> positions {};
    size_t count = 0;
    for (char16_t level = 0; level < 9; ++level) {
        const size_t at = text.find(level);
        if (at != std::u16string::npos && at < 255)
            positions[count++] = uint8_t(at + 1);
    }
    return positions;
}

void TDocWriter::WriteListLevel(const TListLevel& level, TByteBuffer& out)
{
    // The paragraph properties: no style, and the level's stops as a stop change of their own.
    TParFormat par = level.ParFormat;
    for (const int prop : { ppStyle, ppTabs, ppList, ppListLevel, ppInTable })
        par.Set(prop, kUnset32);
    TByteBuffer papx;
    EncodeParProps(par, papx, false);
    if (const TTabTable* tabs = TabManager().Table(level.ParFormat.Get(ppTabs));
        tabs && !tabs->Stops.empty()) {
        const size_t count = std::min(tabs->Stops.size(), kMaxTabChanges);
        papx.Put16(kSprmPChgTabs);
        papx.Put8(uint32_t(2 + 3 * count));
        papx.Put8(0);
        papx.Put8(uint32_t(count));
        for (size_t i = 0; i < count; ++i)
            papx.Put16(uint16_t(ClampToInt16(TabStopPosition(tabs->Stops[i]))));
        for (size_t i = 0; i < count; ++i)
            papx.Put8(uint32_t(TabStopAlignment(tabs->Stops[i]) | TabStopLeader(tabs->Stops[i]) << 3));
    }
    if (papx.Size() > kMaxGrpprl)
        papx.Clear();
    TByteBuffer chpx;
    EncodeCharProps(level.CharFormat, chpx);
    if (chpx.Size() + 10 > kMaxGrpprl)
        chpx.Clear();
    // A picture bullet: its place among the pictures of "_PictureBullets".
    const int32_t picture = PictureBulletIndex(level);
    chpx.Put16(kSprmCPbiIBullet);
    chpx.Put32(uint32_t(std::max(picture, 0)));
    chpx.Put16(kSprmCPbiGrf);
    chpx.Put16(picture >= 0 ? 1 : 0);

    const std::u16string text = level.NumberText.substr(0, 0x7FFF);
    out.Put32(uint32_t(level.StartAt));
    out.Put8(ClampToByte(level.NumberFormat));
    out.Put8(uint32_t((level.Alignment & 3) | (level.Legal ? 4 : 0) | (level.NoRestart ? 8 : 0)));
    for (const uint8_t position : ListNumberPositions(text))
        out.Put8(position);
    out.Put8(std::min<uint32_t>(level.Follow, 2));
    out.Put32(0); // dxaIndentSav
    out.Put32(0);
    out.Put8(uint32_t(chpx.Size()));
    out.Put8(uint32_t(papx.Size()));
    out.Put8(0); // ilvlRestartLim
    out.Put8(0); // grfhic
    out.PutBytes(papx.Span());
    out.PutBytes(chpx.Span());
    out.Put16(uint32_t(text.size()));
    for (const char16_t c : text)
        out.Put16(c);
}

void TDocWriter::WriteListTables()
{
    const std::vector<const TAutoList*>& lists = out_.UsedLists;
    if (lists.empty())
        return;
    TByteBuffer lst;
    lst.Put16(uint32_t(lists.size()));
    for (const TAutoList* list : lists) {
        lst.Put32(uint32_t(out_.ListNumbers.at(list)) + kLsidBase);
        lst.Put32(0); // tplc
        for (int i = 0; i < 9; ++i)
            lst.Put16(kNoStyle);
        lst.Put8(list->IsSingleLevel() ? 1 : 0);
        lst.Put8(0); // grfhic
    }
    for (const TAutoList* list : lists) {
        const int levels = list->IsSingleLevel() ? 1 : kListLevelCount;
        for (int l = 0; l < levels; ++l)
            WriteListLevel(list->Levels[size_t(l)], lst);
    }
    PutTableBlock(kFibPlfLst, lst.Span());

    TByteBuffer lfo;
    lfo.Put32(uint32_t(lists.size()));
    for (const TAutoList* list : lists) {
        lfo.Put32(uint32_t(out_.ListNumbers.at(list)) + kLsidBase);
        lfo.PutZeros(12);
    }
    for (size_t i = 0; i < lists.size(); ++i)
        lfo.Put32(0xFFFFFFFFu);
    PutTableBlock(kFibPlfLfo, lfo.Span());

    TByteBuffer names;
    names.Put16(0xFFFF);
    names.Put16(uint32_t(lists.size()));
    names.Put16(0);
    for (size_t i = 0; i < lists.size(); ++i)
        names.Put16(0);
    PutTableBlock(kFibSttbListNames, names.Span());
}

} // namespace vel::docwrite
