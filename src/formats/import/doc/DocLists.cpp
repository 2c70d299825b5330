// Lists of the Word binary reader: the list definitions and their overrides of Word 97 files, the
// paragraphs that name them, and the numbering properties of Word 6/95 paragraphs.
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/HiddenText.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"

#include <algorithm>

namespace vel::docread {

namespace {

// The fixed part of a list definition, of a level, of an override and of an override's level.
constexpr size_t kLstfBytes = 28;
constexpr size_t kLvlfBytes = 28;
constexpr size_t kLfoBytes = 16;
constexpr size_t kLfoLvlBytes = 8;
// The characters of a level's number text that are kept.
constexpr size_t kMaxNumberTextUnits = 255;
// The smallest numbering properties of a Word 6/95 paragraph: the fields up to its text.
constexpr size_t kAnldFixedBytes = 20;

// A toggle of a level's character format as a plain value: "as the style" leaves the slot unset.
int32_t LevelToggle(int slot, int32_t value)
{
    // Other slots pass through unchanged, because 128 or 129 can be an ordinary value there, such
    // as a size.
    const bool toggle
        = (slot >= csBold && slot <= csDoubleStrike) || (slot >= csSmallCaps && slot <= csEngrave);
    if (!toggle)
        return value;
    if (value == 128)
        return kUnset32;
    // The opposite of the style is taken as plainly on, as the style is not looked up here.
    if (value == 129)
        return 1;
    return value;
}

} // namespace

// Reads one level at the given offset: the fixed part, paragraph properties, character properties,
// then the counted number text. On success the offset moves behind the level; on failure it stays
// put and the level is untouched, since every bounds check comes before the first write. ReadLists
// depends on both.
bool TDocReader::ReadListLevel(TBytes block, size_t& at, TListLevel& level, bool isOverride)
{
    // The first test keeps the unsigned subtraction from wrapping.
    if (at > block.size() || block.size() - at < kLvlfBytes) {
        MarkDamaged();
        return false;
    }
    const TBytes lvlf = block.subspan(at, kLvlfBytes);
    const size_t chpxBytes = lvlf[24];
    const size_t papxBytes = lvlf[25];
    const size_t textAt = at + kLvlfBytes + papxBytes + chpxBytes;
    if (textAt + 2 > block.size()) {
        MarkDamaged();
        return false;
    }
    const size_t units = Word16At(block, textAt);
    if (units > (block.size() - textAt - 2) / 2) {
        MarkDamaged();
        return false;
    }
    const TBytes papx = block.subspan(at + kLvlfBytes, papxBytes);
    const TBytes chpx = block.subspan(at + kLvlfBytes + papxBytes, chpxBytes);
    // With an offset of 100, 6 bytes of paragraph properties, 10 of character properties and 5
    // text units, the text starts at 144 and the next level at 156.
    at = textAt + 2 + 2 * units;

    // An override's level replaces the whole level; only its empty parts leave the list's own.
    level.SetStartAt(int32_t(Word32(lvlf.data())));
    level.NumberFormat = lvlf[4];
    level.Alignment = uint8_t(std::min(lvlf[5] & 3, 2));
    level.Legal = (lvlf[5] >> 2) & 1;
    level.NoRestart = (lvlf[5] >> 3) & 1;
    level.Follow = uint8_t(std::min<int>(lvlf[15], 2));

    // A list's own level always has its character slots written, even from empty properties; an
    // override with none keeps what the level already holds.
    if (!isOverride || !chpx.empty()) {
        TDocCharProps chr;
        chr.Clear();
        ApplyGrpprl(chpx, nullptr, &chr, nullptr, false);
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            level.CharFormat[slot] = LevelToggle(slot, chr.F[size_t(slot)]);
        // Files mark a picture bullet's character hidden; the label shows it all the same.
        SetHiddenFormat(level.CharFormat, false);
        // The picture of a picture bullet: its index among the document's bullet pictures, resolved
        // once the whole document is read.
        level.ReaderWork = kNoPendingPictureBullet;
        bool pictureBullet = false;
        uint32_t pictureIndex = 0;
        for (size_t i = 0; i + 2 <= chpx.size();) {
            const size_t length = SprmLength(chpx, i);
            // A length below 2 would stall the loop or land inside an operation code, so the walk
            // ends there.
            if (length < 2 || length > chpx.size() - i)
                break;
            const uint16_t op = Word16(chpx.data() + i);
            if (op == 0x4888)
                pictureBullet = (Word16At(chpx, i + 2) & 1) != 0;
            else if (op == 0x6887)
                pictureIndex = Word32At(chpx, i + 2);
            i += length;
        }
        // The flag and the index may come in either order, so they are combined only after the
        // walk. The index is stored one higher, 0 as 1, and the limit keeps that addition from
        // overflowing.
        if (pictureBullet && pictureIndex < uint32_t(INT32_MAX))
            level.ReaderWork = int32_t(pictureIndex) + 1;
    }
    if (!isOverride || !papx.empty()) {
        TDocParProps props;
        props.Clear();
        // The tab stops live in a member that outlasts this call, so stops left by an earlier
        // paragraph or level must go first.
        tabs_.Stops.clear();
        ApplyGrpprl(papx, &props, nullptr, nullptr, false);
        // Without stops the level must not count as setting tabs, or ApplyListOfLfo would treat it
        // as if it did.
        if (props.Par.Get(ppTabs) == 0)
            props.Par.Set(ppTabs, kUnset32);
        level.ParFormat = props.Par;
    }
    if (!isOverride || units != 0) {
        // Only the kept text is cut: of 300 units 255 remain, while the offset has already passed
        // all 300.
        const size_t kept = std::min(units, kMaxNumberTextUnits);
        level.NumberText.resize(kept);
        for (size_t i = 0; i < kept; ++i) {
            char16_t c = char16_t(Word16At(block, textAt + 2 + 2 * i));
            // Symbol-font characters stand in the private area; the font draws their low byte.
            if (!isOverride && c >= 0xF000 && c <= 0xF0FF)
                c = char16_t(c - 0xF000);
            level.NumberText[i] = c;
        }
    }
    return true;
}

// Fills listTemplates_ from the definitions, then gives each override a list of the document in
// lfoLists_, where ApplyListOfLfo looks it up. Levels carry no offsets in either table, so both
// are read strictly in order.
void TDocReader::ReadLists()
{
    if (!word97_)
        return;
    // The definitions run up to the overrides: their levels follow them without a size of their own.
    const uint32_t lstAt = FibLong(kFibPlcfLst);
    const uint32_t lfoAt = FibLong(kFibPlfLfo);
    if (kFibPlfLfo + 8 > fibLimit_ || lstAt == 0 || lfoAt <= lstAt || FibLong(kFibPlcfLst + 4) == 0)
        return;
    const TBytes lst = Block(streams_.Table, lstAt, lfoAt - lstAt);
    const TBytes lfo = Block(streams_.Table, lfoAt, FibLong(kFibPlfLfo + 4));
    if (lst.size() < 2 || lfo.size() < 4)
        return;

    size_t count = Word16(lst.data());
    if (count > (lst.size() - 2) / kLstfBytes || count > kMaxDocLists) {
        MarkDamaged();
        count = std::min<size_t>((lst.size() - 2) / kLstfBytes, kMaxDocLists);
    }
    // The levels start behind all the fixed parts: for 3 lists at 2 + 3 * 28 = 86.
    size_t at = 2 + count * kLstfBytes;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* lstf = lst.data() + 2 + i * kLstfBytes;
        auto list = NewAutoList();
        list->ListId = int32_t(Word32(lstf));
        const bool simple = (lstf[26] & 1) != 0;
        if (simple)
            list->ListKind |= 1;
        const int levels = simple ? 1 : kListLevelCount;
        bool complete = true;
        for (int l = 0; l < levels && complete; ++l)
            complete = ReadListLevel(lst, at, list->Levels[size_t(l)], false);
        listTemplates_.push_back(std::move(list));
        // Each level starts where the one before ended, so after a broken one no later list can be
        // found. The list read so far is kept.
        if (!complete)
            break;
    }

    size_t overrides = Word32(lfo.data());
    if (overrides > (lfo.size() - 4) / kLfoBytes || overrides > kMaxDocLists) {
        MarkDamaged();
        overrides = std::min<size_t>((lfo.size() - 4) / kLfoBytes, kMaxDocLists);
    }
    // Entries stay null when no definition has their id or reading stops early, and ApplyListOfLfo
    // then leaves the paragraph alone.
    lfoLists_.assign(overrides, nullptr);
    at = 4 + overrides * kLfoBytes;
    for (size_t i = 0; i < overrides; ++i) {
        const uint8_t* entry = lfo.data() + 4 + i * kLfoBytes;
        const int32_t lsid = int32_t(Word32(entry));
        const size_t levelCount = entry[12];
        struct TOverride {
            int32_t Start;
            int Level;
            bool StartAt;
            bool Formatting;
            size_t LevelAt;
        };
        std::vector<TOverride> levelOverrides;
        bool intact = true;
        for (size_t k = 0; k < levelCount && intact; ++k) {
            // Filler words of all ones may stand before an override's level and are stepped over.
            while (at + 4 <= lfo.size() && Word32(lfo.data() + at) == 0xFFFFFFFFu)
                at += 4;
            if (at + kLfoLvlBytes > lfo.size()) {
                MarkDamaged();
                intact = false;
                break;
            }
            // The low four bits give the level, held to 8, and two more bits tell what is
            // overridden: 0x32 is level 2 with both a start and formatting.
            TOverride over { int32_t(Word32(lfo.data() + at)), std::min(lfo[at + 4] & 15, 8),
                (lfo[at + 4] & 0x10) != 0, (lfo[at + 4] & 0x20) != 0, 0 };
            at += kLfoLvlBytes;
            if (over.Formatting) {
                // This first reading only moves the offset on, which is needed even if the list
                // turns out to be unknown. The noted place lets the level be read again onto the
                // cloned list; a level that fails here fails there too, before changing anything.
                over.LevelAt = at;
                TListLevel skipped;
                intact = ReadListLevel(lfo, at, skipped, true);
            }
            levelOverrides.push_back(over);
        }

        TAutoList* base = nullptr;
        // Searching from the back lets the last definition win when an id occurs twice.
        for (auto it = listTemplates_.rbegin(); it != listTemplates_.rend(); ++it)
            if ((*it)->ListId == lsid) {
                base = it->get();
                break;
            }
        if (base) {
            // An override with a start value needs a list that counts by itself. Others share the
            // list already made here for the same id: if overrides 1 and 2 both name id 7 without
            // a start, their paragraphs count on together.
            const bool restarts = std::any_of(levelOverrides.begin(), levelOverrides.end(),
                [](const TOverride& over) { return over.StartAt; });
            TAutoList* shared = nullptr;
            if (!restarts)
                for (auto it = doc_.Lists.rbegin(); it != doc_.Lists.rend(); ++it)
                    if ((*it)->ListId == lsid
                        && std::find(ownLists_.begin(), ownLists_.end(), it->get()) != ownLists_.end()) {
                        shared = it->get();
                        break;
                    }
            if (shared) {
                lfoLists_[i] = shared;
            } else {
                // A clone keeps the template unchanged for later overrides of the same definition.
                auto list = CloneAutoList(*base);
                list->ListId = lsid;
                for (const TOverride& over : levelOverrides) {
                    TListLevel& level = list->Levels[size_t(over.Level)];
                    if (over.Formatting) {
                        size_t levelAt = over.LevelAt;
                        // Reading the level also sets its start from the level's own data, so the
                        // override's start value has to be set afterwards.
                        ReadListLevel(lfo, levelAt, level, true);
                        if (over.StartAt)
                            level.SetStartAt(over.Start);
                    } else if (over.StartAt) {
                        level.SetStartAt(over.Start);
                    }
                }
                TAutoList* added = doc_.AddList(std::move(list));
                ownLists_.push_back(added);
                lfoLists_[i] = added;
            }
        }
        // The offset is no longer known after a damaged level, so the remaining overrides keep
        // their null entries.
        if (!intact)
            break;
    }
    state_.ListsRead = true;
    state_.ParListsComplete = true;
}

void TDocReader::ApplyListOfLfo(int32_t ilfo, TDocParProps& par)
{
    // Override 0 takes the paragraph out of the list its style numbers it in (a heading left
    // unnumbered); it must not count in that list.
    if (ilfo == 0) {
        par.Par.SetList(0);
        return;
    }
    // Override numbers count from 1, so number 3 is entry 2.
    if (ilfo < 0 || size_t(ilfo) > lfoLists_.size() || !lfoLists_[size_t(ilfo - 1)])
        return;
    TAutoList& list = *lfoLists_[size_t(ilfo - 1)];
    const int32_t levelNumber = std::clamp(par.Par.Get(ppListLevel), 0, kListLevelCount - 1);
    const TListLevel& level = list.LevelFor(levelNumber);
    // The paragraph's own stops are saved before the loop below, which may replace its tabs with
    // the level's.
    TTabTable merged;
    if (const TTabTable* own = TabManager().Table(par.Par.Get(ppTabs)))
        merged = *own;
    // What the level sets replaces the paragraph's values, except the list level and table
    // membership, which belong to the paragraph.
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (prop != ppListLevel && prop != ppInTable && !level.ParFormat.IsUnset(prop))
            CopyParAttr(par.Par, prop, level.ParFormat);
    // If the level has stops, they are added to the paragraph's own and tabs_ is kept in step. If
    // it sets tabs but has no table, the saved stops are put back after the loop overwrote them.
    // If it leaves tabs unset, nothing changes.
    if (const TTabTable* levelTabs = TabManager().Table(level.ParFormat.Get(ppTabs))) {
        for (const uint32_t stop : levelTabs->Stops)
            AddPackedTabStop(merged, stop);
        SortTabStops(merged);
        par.Par.Set(ppTabs, TabManager().InternTable(merged));
        tabs_ = merged;
    } else if (!level.ParFormat.IsUnset(ppTabs)) {
        par.Par.Set(ppTabs, TabManager().InternTable(merged));
    }
    par.Par.SetList(list.Handle());
}

// Builds a new list from one paragraph's numbering properties and puts the paragraph in it. Only
// the level the paragraph stands at is filled in.
void TDocReader::ApplyAnld(TBytes anld, TDocParProps& par)
{
    // The flag holds for a single call: it is cleared here, so the next numbering properties are
    // applied again.
    if (skipNextAnld_) {
        skipNextAnld_ = false;
        return;
    }
    if (anld.size() < kAnldFixedBytes || doc_.Lists.size() >= kMaxDocLists)
        return;
    const int32_t levelNumber = std::clamp(par.Par.Get(ppListLevel), 0, kListLevelCount - 1);
    auto list = NewAutoList();
    list->ReaderWork.clear();
    if (levelNumber == 0)
        list->ListKind |= 1;
    TListLevel& level = list->Levels[size_t(levelNumber)];
    level.NumberFormat = anld[0];
    level.SetStartAt(int16_t(Word16(anld.data() + 10)));
    level.Alignment = uint8_t(std::min(anld[3] & 3, 2));
    level.ShowPreviousLevels = (anld[3] >> 2) & 1;
    const size_t before = anld[1];
    const size_t after = anld[2];
    const TBytes text = anld.subspan(kAnldFixedBytes);
    // Prefix and suffix lie back to back in one text: with lengths 1 and 1, "()" gives "(" before
    // the number and ")" after it. A text shorter than the lengths just ends them early.
    for (size_t i = 0; i < before && i < text.size(); ++i)
        level.NumberPrefix.push_back(char(text[i]));
    for (size_t i = before; i < before + after && i < text.size(); ++i)
        level.NumberSuffix.push_back(char(text[i]));
    // This must come before the control characters are erased, which would leave the suffix empty
    // instead of a full stop.
    if (level.NumberSuffix.size() == 1 && level.NumberSuffix[0] == '\0')
        level.NumberSuffix = ".";
    // Control characters would become number placeholders in the label.
    std::erase_if(level.NumberPrefix, [](char c) { return uint8_t(c) < 32; });
    std::erase_if(level.NumberSuffix, [](char c) { return uint8_t(c) < 32; });

    const uint8_t set = anld[3];
    const uint8_t value = anld[4];
    // One bit says whether the property is given and another holds its value, so bold can be
    // switched off outright: 0x10 with value 0x08 is on, with value 0 off, and without 0x10 the
    // slot is left alone.
    if (set & 0x10)
        level.CharFormat[csBold] = (value >> 3) & 1;
    if (set & 0x20)
        level.CharFormat[csItalic] = (value >> 4) & 1;
    if (set & 0x40)
        level.CharFormat[csSmallCaps] = (value >> 5) & 1;
    if (set & 0x80)
        level.CharFormat[csAllCaps] = (value >> 6) & 1;
    // Strike and underline have their "given" bits in the value byte itself, not in the byte the
    // four above use.
    if (value & 0x01)
        level.CharFormat[csStrike] = (value >> 7) & 1;
    if (value & 0x02)
        level.CharFormat[csUnderline] = anld[5] & 7;
    // The upper five bits can reach 31, but only indexes 0 to 16 are taken as colours.
    if ((anld[5] >> 3) < 17)
        level.CharFormat[csColor] = ColorOfIndex(anld[5] >> 3);
    if (const TDocFont* font = FontAt(Word16(anld.data() + 6)))
        level.CharFormat[csFont] = int32_t(font->Handle);
    if (const uint16_t hps = Word16(anld.data() + 8); hps != 0)
        level.CharFormat[csSize] = hps;
    // The level takes the indents the paragraph has at this moment; later changes to the paragraph
    // do not reach it.
    CopyParAttr(level.ParFormat, ppFirstIndent, par.Par);
    CopyParAttr(level.ParFormat, ppLeftIndent, par.Par);
    par.Par.SetList(doc_.AddList(std::move(list))->Handle());
}

} // namespace vel::docread
