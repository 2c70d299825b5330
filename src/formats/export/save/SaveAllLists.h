// A bit of TDocSavingOptions::Flags beside those of DocSave.h: the save writes every list of the
// document's table, also those no paragraph uses (a list gallery is a table of lists and no text).
#pragma once

#include <cstdint>

namespace vel {

inline constexpr uint8_t sfAllLists = 1 << 7;

} // namespace vel
