// Builds a compound file (the container of Word binary documents) in memory from named streams,
// through libgsf's writer, which is opened on first use as for reading. The caller hands the bytes to
// the save method's output, so a document's file is only ever replaced by a complete one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct TCompoundStream {
    std::string Name; // "WordDocument", "\005SummaryInformation" ...
    std::span<const uint8_t> Bytes;
};

// The compound file holding the streams at its root, in the order given; false (and `out` empty)
// when libgsf is missing or refuses.
bool BuildCompoundFile(std::span<const TCompoundStream> streams, std::vector<uint8_t>& out);

} // namespace vel
