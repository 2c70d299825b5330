/*
 * Keeps the numbered interface texts in a single store, created on first use, with one slot per id
 * from the first to the last. Lookups read the current slots, which begin as the compiled-in
 * English texts. Replacing puts them back to English and then points the translated ones into the
 * pack's block, so an id the pack leaves out shows its English text. The pointers given out are
 * borrowed from the store.
 */
#include "services/texts/UiTexts.h"

#include "velres/ResourceData.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// The runs of ids that make up the text-id table.
constexpr std::pair<int, int> kIdRuns[]
    = { { 100, 101 }, { 110, 110 }, { 115, 115 }, { 120, 120 }, { 125, 125 }, { 130, 130 }, { 135, 142 },
          { 145, 148 }, { 150, 160 }, { 170, 189 }, { 195, 199 }, { 205, 227 }, { 230, 1372 }, { 1374, 1723 },
          { 1727, 1727 }, { 1729, 2362 }, { 2364, 2397 }, { 2399, 2455 }, { 2457, 2505 } };

constexpr int kSlots = kLastTextId - kFirstTextId + 1;

struct TTextStore {
    // Slots hold bare pointers: to compiled-in texts here, and in `current` possibly into
    // packBlock, which must therefore not change while `current` still refers to it.
    std::array<const char*, kSlots> english {};
    std::array<const char*, kSlots> current {};
    std::array<bool, kSlots> inTable {};
    std::string packBlock;

    TTextStore()
    {
        for (const auto& [lo, hi] : kIdRuns) {
            for (int id = lo; id <= hi; ++id)
                inTable[size_t(id - kFirstTextId)] = true;
        }
        // Filling with "" first means no slot is ever null, so callers can dereference without a
        // check.
        english.fill("");
        for (size_t i = 0; i < res::kEnglishTextCount; ++i) {
            const int id = res::kEnglishTexts[i].id;
            if (id >= kFirstTextId && id <= kLastTextId)
                english[size_t(id - kFirstTextId)] = res::kEnglishTexts[i].text;
        }
        current = english;
    }
};

TTextStore& Store()
{
    static TTextStore store;
    return store;
}

} // namespace

bool IsTextId(int id)
{
    return id >= kFirstTextId && id <= kLastTextId && Store().inTable[size_t(id - kFirstTextId)];
}

const char* UiText(int id)
{
    if (id < kFirstTextId || id > kLastTextId)
        return "";
    return Store().current[size_t(id - kFirstTextId)];
}

int EnglishTextCount()
{
    const TTextStore& store = Store();
    int n = 0;
    // Gaps between the id runs are skipped even if a slot there holds a text.
    for (int i = 0; i < kSlots; ++i) {
        if (store.inTable[size_t(i)] && *store.english[size_t(i)])
            ++n;
    }
    return n;
}

void ReplaceUiTexts(std::string block, const std::vector<std::pair<int, size_t>>& entries)
{
    TTextStore& store = Store();
    // Going back to English before the block is exchanged drops the pointers into the old block,
    // which the next line invalidates.
    store.current = store.english;
    store.packBlock = std::move(block);
    for (const auto& [id, offset] : entries) {
        if (!IsTextId(id) || offset >= store.packBlock.size())
            continue;
        // The pointer is taken only after the block has reached its final place; c_str() also ends
        // the block's last text with a zero.
        store.current[size_t(id - kFirstTextId)] = store.packBlock.c_str() + offset;
    }
}

void ResetUiTexts()
{
    TTextStore& store = Store();
    // The pointers leave the block before its memory is released.
    store.current = store.english;
    store.packBlock.clear();
    store.packBlock.shrink_to_fit();
}

const std::vector<uint16_t>& TextIds()
{
    static const std::vector<uint16_t> ids = [] {
        std::vector<uint16_t> out;
        // The runs are ascending and do not overlap, so the list comes out sorted without
        // duplicates.
        for (const auto& [lo, hi] : kIdRuns) {
            for (int id = lo; id <= hi; ++id)
                out.push_back(uint16_t(id));
        }
        return out;
    }();
    return ids;
}

} // namespace vel
