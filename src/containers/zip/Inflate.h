#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vel {

// Inflates a zlib stream (with its header) into `out`, giving up (false) when the stream is damaged,
// ends early, is empty, or would grow beyond `limit` bytes. Pictures embedded compressed in documents
// use it, so a small file can never make us allocate more than the limit.
bool InflateZlibUpTo(std::span<const uint8_t> source, std::vector<uint8_t>& out, size_t limit);

} // namespace vel
